/*
 * Tests the PNG writer by encoding pixel arrays with the test-support Encode helper and decoding
 * them again. Some tests also drive PngImage directly against a File whose writes run out. The
 * checks cover colour and alpha handling, the bottom-to-top row order of the source, and the exact
 * chunk layout. They also check how the writer behaves when writes fail or the input is invalid.
 * The last test goes through a FileManager memory file, writing first and then seeking back to
 * read. Some encoded outputs are stored as fuzz seeds for the PNG reader.
 */
#include "engine/files/File.h"
#include "engine/files/FileManager.h"
#include "engine/files/MemoryFile.h"
#include "engine/png/PngBuilder.h"
#include "engine/png/PngImage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

using namespace PngTest;

namespace {

const uint8_t* Bytes4(const std::vector<uint32_t>& pixels, size_t index)
{
    // Views one 32-bit pixel as its four bytes in memory order, so [0] is the byte that sits first
    // in memory, not the high byte of the value.
    return reinterpret_cast<const uint8_t*>(pixels.data() + index);
}

// A file whose backend refuses writes after a number of bytes.
class FailingFile : public File {
public:
    // The limit counts bytes across every RawWrite call. A write that would pass the limit is
    // refused whole and is not counted in written.
    explicit FailingFile(int allowed) : File(u"failing", 0), allowed_(allowed) {}
    int written = 0;

protected:
    int RawTell() override { return written; }
    void RawSeek(int) override {}
    int RawSkip(int) override { return 0; }
    // Reads always fail, so this file only serves as an output target.
    int RawRead(void*, int) override { return -1; }
    bool RawWrite(const void*, int length) override
    {
        // For example, with allowed 20, writes of 8 and then 13 bytes give 8 and then a refusal,
        // because 8 + 13 = 21 is over 20.
        if (written + length > allowed_)
            return false;
        written += length;
        return true;
    }
    void RawClose() override {}

private:
    int allowed_;
};

} // namespace

TEST(PngWriter, OnePixelKeepsColourAndGainsOpaqueAlpha)
{
    const uint8_t rgba[4] = {12, 200, 77, 3};
    uint32_t pixel;
    std::memcpy(&pixel, rgba, 4);
    Bytes png = Encode(1, 1, {pixel});
    Decoded d = Decode(png);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.pixels.size(), 1u);
    // The bytes 12, 200 and 77 are 0x0C, 0xC8 and 0x4D. The decoded value keeps them in that order
    // below a 0xFF top byte, so the source alpha of 3 is replaced by opaque.
    EXPECT_EQ(d.pixels[0], 0xFF0CC84Du);
    TestSupport::WriteFuzzSeed("png_reader", "written_1x1.png", png);
}

// The source runs bottom to top: its last row is the file's first.
TEST(PngWriter, RoundTripKeepsOrientationAndColours)
{
    // The sizes include a one-pixel-wide picture, a one-pixel-tall picture and a large one, so row
    // reversal is checked at its edge cases.
    for (auto size : {std::pair<int, int>{37, 23}, {1, 5}, {64, 1}, {200, 150}}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(w);
        std::vector<uint32_t> source = RandomSource(w, h, uint32_t(w * 7 + h));
        const uint8_t magenta[4] = {255, 0, 255, 255};
        std::memcpy(&source[0], magenta, 4); // the colour key also applies to written files
        Bytes png = Encode(w, h, source);
        Decoded d = Decode(png);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Decoded row y comes from source row h - 1 - y. For example, with h 23, file row
                // 0 is source row 22.
                const uint8_t* s = Bytes4(source, size_t(h - 1 - y) * w + x);
                ASSERT_EQ(d.pixels[size_t(y) * w + x], ExpectedPixel(s[0], s[1], s[2], 255)) << x << "," << y;
            }
        // Source pixel 0 is the bottom-left corner, so it lands on the file's last row at x 0.
        // Being magenta, it decodes to 0 there, where the loop above compared it with
        // ExpectedPixel.
        EXPECT_EQ(d.pixels[size_t(h - 1) * w], 0u);
        if (w == 37)
            TestSupport::WriteFuzzSeed("png_reader", "written_37x23.png", png);
    }
}

TEST(PngWriter, WritesTheFixedLayout)
{
    const int w = 3, h = 2;
    std::vector<uint32_t> source = RandomSource(w, h, 99);
    Bytes png = Encode(w, h, source);
    // The minimum is the 8-byte signature, the 25-byte IHDR chunk (length, type, 13 data bytes and
    // CRC), an empty IDAT chunk's 12 bytes and the 12-byte IEND chunk.
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);

    const Bytes signature = {137, 80, 78, 71, 13, 10, 26, 10};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    const Bytes ihdr = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2, 8, 2, 0, 0, 0};
    EXPECT_TRUE(std::equal(ihdr.begin(), ihdr.end(), png.begin() + 8));
    // The IHDR CRC sits at 8 + 4 + 4 + 13 = 29 and covers the type and data, which are 17 bytes
    // starting at offset 12.
    EXPECT_EQ(BE32(png, 29), uint32_t(crc32(0, png.data() + 12, 17)));

    // IDAT starts right after the signature and IHDR: 8 + 25 = 33.
    const size_t idat = 33;
    const uint32_t n = BE32(png, idat);
    // The whole file is IDAT's 12 framing bytes plus its n data bytes plus IEND, with nothing else
    // between them.
    ASSERT_EQ(png.size(), idat + 12 + n + 12); // one IDAT, then IEND
    EXPECT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    EXPECT_EQ(BE32(png, idat + 8 + n), uint32_t(crc32(0, png.data() + idat + 4, n + 4)));
    EXPECT_EQ(png[idat + 8], 0x78); // level 9, 32 KiB window
    EXPECT_EQ(png[idat + 9], 0xDA);
    const Bytes iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    EXPECT_TRUE(std::equal(iend.begin(), iend.end(), png.end() - 12));

    // The rows inflate to filter byte 0 and RGB, top row first.
    Bytes raw(h * (1 + w * 3) + 16);
    uLongf rawSize = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, png.data() + idat + 8, n), Z_OK);
    ASSERT_EQ(rawSize, uLongf(h * (1 + w * 3)));
    for (int i = 0; i < h; ++i) {
        // Each row is 1 + w * 3 = 10 bytes for w 3, and its first byte is the filter type.
        EXPECT_EQ(raw[i * (1 + w * 3)], 0);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(raw[i * (1 + w * 3) + 1 + x * 3 + c], Bytes4(source, size_t(h - 1 - i) * w + x)[c]);
    }
}

TEST(PngWriter, FailedWritesAndMissingPixelsReturnFalse)
{
    std::vector<uint32_t> source = RandomSource(16, 16, 4);
    // Each limit stops the write partway through the file. The roomy file below shows the same
    // picture succeeds once the limit is out of the way.
    for (int allowed : {0, 8, 20, 40, 60}) {
        FailingFile file(allowed);
        PngImage image(&file);
        image.SetPixels(16, 16, source.data());
        EXPECT_FALSE(image.Write()) << allowed;
    }
    // The same picture fits when the file takes everything.
    FailingFile roomy(1 << 20);
    PngImage fits(&roomy);
    fits.SetPixels(16, 16, source.data());
    EXPECT_TRUE(fits.Write());

    MemoryFile file(0);
    PngImage image(&file);
    EXPECT_FALSE(image.Write());
    // The pairs are a zero width, a zero height, a negative width, and a width one past
    // kMaxDimension. Each must leave the image with no pixels and width 0.
    for (auto args : {std::pair<int, int>{0, 4}, {4, 0}, {-1, 4}, {PngImage::kMaxDimension + 1, 1}}) {
        image.SetPixels(args.first, args.second, source.data());
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_FALSE(image.Write());
    }
    // Valid dimensions with a null pointer still give nothing to write.
    image.SetPixels(4, 4, nullptr);
    EXPECT_FALSE(image.Write());
    // None of the rejected calls wrote any byte to the memory file.
    EXPECT_EQ(file.GetSize(), 0);
}

// The engine hands the codec the file manager's memory files.
TEST(PngWriter, RoundTripThroughFileManagerMemoryFile)
{
    FileManager manager;
    std::unique_ptr<IFile> file(manager.CreateMemoryFile(0));
    ASSERT_TRUE(file);
    std::vector<uint32_t> source = RandomSource(512, 512, 8);
    PngImage writer(file.get());
    writer.SetPixels(512, 512, source.data());
    ASSERT_TRUE(writer.Write());
    // The written bytes are flushed before the file is rewound and read back.
    ASSERT_TRUE(file->Flush());

    file->Seek(0);
    PngImage header(file.get());
    // Read(false) parses the header only: the width is known but no pixel buffer is made.
    ASSERT_TRUE(header.Read(false));
    EXPECT_EQ(header.GetWidth(), 512);
    EXPECT_EQ(header.GetPixels(), nullptr);

    file->Seek(0);
    PngImage reader(file.get());
    ASSERT_TRUE(reader.Read(true));
    // Index 511 * 512 + 5 is x 5 of the last source row, which becomes the file's top row and so
    // reader pixel 5.
    const uint8_t* s = Bytes4(source, 511 * 512 + 5);
    EXPECT_EQ(reader.GetPixels()[5], ExpectedPixel(s[0], s[1], s[2], 255));
}
