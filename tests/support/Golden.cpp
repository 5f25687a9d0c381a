/*
 * Test helpers for pictures and text compared with reference files kept under the source tree's
 * tests folder. Pixels travel top to bottom through these helpers: WritePng flips them for the
 * engine's writer, ReadFrame flips what GL returns, and ReadPng passes on what the engine's reader
 * decodes. ExpectMatchesGolden and ExpectMatchesGoldenText first ask FindGolden for the stored
 * file. FindGolden writes one when none exists and writing is allowed. Only when a stored file
 * already existed do they compare, reporting through gtest's non-fatal failures.
 */
#include "support/Golden.h"

#include "engine/files/FileManager.h"
#include "engine/files/IFile.h"
#include "engine/png/PngImage.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace TestSupport {

bool WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& rgbaTopDown)
{
    // SetPixels is given rows bottom to top, so row y lands at row h-1-y: with h=3 the top row
    // becomes the last one.
    std::vector<uint32_t> bottomUp(rgbaTopDown.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bottomUp[size_t(h - 1 - y) * w + x] = rgbaTopDown[size_t(y) * w + x];
    FileManager files;
    std::unique_ptr<IFile> file(files.Open(std::u16string(path.begin(), path.end()).c_str(), 1, 1));
    PngImage png(file.get());
    png.SetPixels(w, h, bottomUp.data());
    // A null file, a failed encode or a failed flush all give false, and each is recorded as a
    // test failure naming the path.
    const bool written = file && png.Write() && file->Flush();
    EXPECT_TRUE(written) << path;
    return written;
}

bool ReadPng(IFile* file, int* w, int* h, std::vector<uint32_t>* pixels)
{
    if (!file)
        return false;
    PngImage png(file);
    // Read decodes the pixels only when the caller wants them; a caller that asks for them still
    // gets false if the decoder left none.
    if (!png.Read(pixels != nullptr) || (pixels && !png.GetPixels()))
        return false;
    *w = png.GetWidth();
    *h = png.GetHeight();
    // The decoder's buffer is read as exactly w*h values.
    if (pixels)
        pixels->assign(png.GetPixels(), png.GetPixels() + size_t(*w) * size_t(*h));
    return true;
}

bool ReadPng(const std::string& path, int* w, int* h, std::vector<uint32_t>* pixels)
{
    FileManager files;
    std::unique_ptr<IFile> file(files.Open(std::u16string(path.begin(), path.end()).c_str(), 0, 1 | 2));
    return ReadPng(file.get(), w, h, pixels);
}

std::vector<uint32_t> ReadFrame(int x, int y, int w, int h, int frameHeight)
{
    std::vector<uint32_t> bottomUp(size_t(w) * h), topDown(size_t(w) * h);
    // Four-byte RGBA pixels leave no row padding under an alignment of 4, so the buffer holds
    // exactly w*h values.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL counts rows from the bottom of the frame: with frameHeight 768, y=0 and h=100, the read
    // starts at GL row 668, the rectangle's bottom edge.
    glReadPixels(x, frameHeight - (y + h), w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // Row r of the result is row h-1-r of what GL returned, which turns bottom-up into top-down.
    for (int r = 0; r < h; ++r)
        std::copy_n(&bottomUp[size_t(h - 1 - r) * w], w, &topDown[size_t(r) * w]);
    return topDown;
}

namespace {

// The golden's path; false when there is none to compare with: then it is
// written, unless under CI or after a failure in the test, which fail.
bool FindGolden(const std::string& folder, const std::string& file,
                const std::function<void(const std::string&)>& write, std::string* path)
{
    const std::filesystem::path dir = std::filesystem::path(VORNHAL_SOURCE_DIR) / "tests" / folder;
    *path = (dir / file).string();
    // Only an existing golden leads to a comparison; every other path returns false, so the caller
    // compares nothing.
    if (std::filesystem::exists(*path))
        return true;
    // Only the exact value "true" counts as CI.
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") {
        ADD_FAILURE() << "golden missing: " << *path;
        return false;
    }
    // What a test that already failed made is no reference.
    if (testing::Test::HasFailure()) {
        ADD_FAILURE() << "golden not written, the test failed: " << *path;
        return false;
    }
    // The test's folder under tests may not exist yet; the write callback then stores the current
    // output as the reference.
    std::filesystem::create_directories(dir);
    write(*path);
    std::printf("wrote golden %s\n", path->c_str());
    return false;
}

// Splits on newlines. A trailing newline adds no empty last line, an empty text gives no lines,
// and a carriage return stays part of its line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace

void ExpectMatchesGoldenText(const std::string& folder, const std::string& name, const std::string& text)
{
    std::string path;
    auto write = [&](const std::string& to) { WriteAll(to, text.data(), text.size()); };
    if (!FindGolden(folder, name + ".txt", write, &path))
        return;
    const std::vector<uint8_t> bytes = ReadAll(path);
    const std::vector<std::string> want = Lines(std::string(bytes.begin(), bytes.end())), got = Lines(text);
    int shown = 0;
    // Walks to the longer list, so lines present on one side only show as (none); at most five
    // differences are reported.
    for (size_t i = 0; i < std::max(want.size(), got.size()) && shown < 5; ++i) {
        const std::string* w = i < want.size() ? &want[i] : nullptr;
        const std::string* g = i < got.size() ? &got[i] : nullptr;
        if (w && g && *w == *g)
            continue;
        ++shown;
        ADD_FAILURE() << name << ", line " << i + 1 << ":\n  golden: " << (w ? *w : "(none)")
                      << "\n  now:    " << (g ? *g : "(none)");
    }
    // Line counts are checked on their own, so extra or missing lines fail even beyond the five
    // reported.
    EXPECT_EQ(got.size(), want.size()) << name << ": lines";
}

void ExpectMatchesGolden(const std::string& folder, const std::string& name, const std::vector<uint32_t>& pixels, int w,
                         int h, int tolerance)
{
    std::string path;
    if (!FindGolden(
            folder, name + ".png", [&](const std::string& to) { WritePng(to, w, h, pixels); }, &path))
        return;
    int gw = 0, gh = 0;
    std::vector<uint32_t> golden;
    // ASSERT returns on a decode failure or a size mismatch, before the loop indexes golden by the
    // capture's positions.
    ASSERT_TRUE(ReadPng(path, &gw, &gh, &golden)) << path;
    ASSERT_EQ(gw, w);
    ASSERT_EQ(gh, h);
    // Drawing here is bit-exact from run to run: a handful of stray pixels
    // is allowed for a driver's rounding, not a colour moved by one over a
    // fill or a line of text.
    const int kStray = 16;
    int bad = 0, slight = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The capture's red (low byte) pairs with bits 16-23 of the golden, and blue the other way
        // round; alpha is never compared.
        const uint32_t p = pixels[i], g = golden[i]; // g is 0xAARRGGBB
        const int d[3] = {int(p & 255) - int((g >> 16) & 255), int((p >> 8) & 255) - int((g >> 8) & 255),
                          int((p >> 16) & 255) - int(g & 255)};
        const int most = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
        // bad counts every pixel past tolerance but reports only the first five; slight counts
        // differences from 1 to tolerance and prints two. With tolerance 8, a pixel off by 3 is
        // slight, and seventeen such pixels fail the check below.
        if (most > tolerance && bad++ < 5)
            ADD_FAILURE() << name << ": pixel (" << i % w << ", " << i / w << ") differs by " << most;
        if (most > 0 && most <= tolerance && slight++ < 2)
            std::printf("%s: pixel (%zu, %zu) differs by %d\n", name.c_str(), i % w, i / w, most);
    }
    EXPECT_EQ(bad, 0) << name;
    EXPECT_LE(slight, kStray) << name << ": pixels a little off";
}

} // namespace TestSupport
