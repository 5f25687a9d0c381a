/*
 * Builds PNG files byte by byte for the reader's tests, and wraps the engine's reader and writer
 * so tests can compare results. A Picture's samples go through Scanlines, which lays out each row
 * (or each Adam7 pass's rows) behind a filter byte chosen by a FilterChoice. Zlib compresses that
 * stream, and Assemble frames it as IHDR, one or more IDAT chunks and IEND, each chunk carrying a
 * zlib CRC. ExpectedPixels works out, from the same Picture, what the reader should return. Decode
 * runs the reader over a MemoryFile, and Encode runs the writer and hands back the bytes it wrote.
 */
#include "engine/png/PngBuilder.h"

#include "engine/files/MemoryFile.h"
#include "engine/png/PngImage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace PngTest {

int Picture::Channels() const
{
    // By colour type: grey, -, truecolour, palette, grey and alpha, -, truecolour and alpha.
    static const int kChannels[7] = {1, 1, 3, 1, 2, 1, 4};
    // Any type of 7 or more falls back to one channel, as do the unused slots 1 and 5, so the
    // table is never indexed out of range.
    return colorType < 7 ? kChannels[colorType] : 1;
}

Picture RandomPicture(int width, int height, uint8_t colorType, uint8_t bitDepth, uint32_t seed)
{
    Picture p;
    p.width = width, p.height = height, p.colorType = colorType, p.bitDepth = bitDepth;
    // The sample buffer holds width × height × BytesPerPixel bytes; e.g. 4 × 4 at colour type 6
    // and depth 8 gives 4 × 4 × 4 = 64 bytes.
    p.samples = TestSupport::PseudoRandomBytes(size_t(width) * height * p.BytesPerPixel(), seed);
    return p;
}

FilterChoice AlwaysFilter(int type)
{
    return [type](int, int) { return type; };
}

FilterChoice CyclingFilters()
{
    // Row y of pass p gets filter (p + y) % 5, so neighbouring rows differ and all five types
    // appear; e.g. pass 0 row 4 uses Paeth (4), pass 2 row 4 uses Sub (1).
    return [](int pass, int row) { return (pass + row) % 5; };
}

namespace {

// The textbook predictor, written apart from the reader's.
uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c)
{
    // p is the estimate a + b − c, and the neighbour closest to it wins, ties going to a, then b.
    // E.g. a = 10, b = 20, c = 15: p = 15, distances 5, 5 and 0, so c.
    int p = int(a) + int(b) - int(c), pa = std::abs(p - int(a));
    int pb = std::abs(p - int(b)), pc = std::abs(p - int(c));
    if (pa <= pb && pa <= pc)
        return a;
    if (pb <= pc)
        return b;
    return c;
}

void FilterRow(int type, const uint8_t* row, const uint8_t* prior, size_t n, int bpp, Bytes& out)
{
    out.push_back(uint8_t(type));
    for (size_t i = 0; i < n; ++i) {
        // a is the same channel of the previous pixel, bpp bytes to the left, and c is that byte
        // in the prior row; both are 0 for the row's first pixel.
        uint8_t a = i >= size_t(bpp) ? row[i - bpp] : 0;
        uint8_t b = prior[i];
        uint8_t c = i >= size_t(bpp) ? prior[i - bpp] : 0;
        // None, Sub, Up, Average and Paeth; other types predict nothing.
        const uint8_t predicted[5] = {0, a, b, uint8_t((int(a) + int(b)) / 2), PaethPredictor(a, b, c)};
        // The difference wraps modulo 256 through the cast, and the reader undoes it by adding.
        // The Average sums as int, so 250 + 252 = 502 halves to 251 without overflowing a byte. A
        // type outside 0..4 still goes out as the row's type byte, over unfiltered data.
        out.push_back(uint8_t(row[i] - (type >= 0 && type < 5 ? predicted[type] : 0)));
    }
}

struct PassShape {
    int row, column, rowStep, columnStep;
};
// The seven Adam7 passes in order. For a 1 × 1 image only pass 0 has a pixel; pass 1, for example,
// starts at column 4.
const PassShape kPasses[7] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                              {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};

} // namespace

void PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

uint32_t BE32(const Bytes& b, size_t at)
{
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

std::vector<size_t> ChunksOf(const Bytes& png, const char* type)
{
    std::vector<size_t> found;
    // The walk starts after the 8-byte signature and hops length + 12 bytes (length, type and CRC
    // fields). It stops once fewer than 8 bytes remain for a length and a type, so a length that
    // runs past the end ends the loop.
    for (size_t at = 8; at + 8 <= png.size(); at += 12 + size_t(BE32(png, at)))
        if (std::equal(type, type + 4, png.begin() + long(at) + 4))
            found.push_back(at);
    return found;
}

Bytes Scanlines(const Picture& picture, bool interlaced, const FilterChoice& filters)
{
    const int bpp = picture.BytesPerPixel();
    Bytes out;
    const PassShape whole = {0, 0, 1, 1};
    const int passes = interlaced ? 7 : 1;
    for (int p = 0; p < passes; ++p) {
        const PassShape& s = interlaced ? kPasses[p] : whole;
        Bytes row, prior;
        for (int y = s.row; y < picture.height; y += s.rowStep) {
            row.clear();
            for (int x = s.column; x < picture.width; x += s.columnStep) {
                // Samples are row-major from the top, so pixel (x, y) starts at byte (y × width +
                // x) × bpp.
                const uint8_t* px = &picture.samples[(size_t(y) * picture.width + x) * bpp];
                row.insert(row.end(), px, px + bpp);
            }
            // A pass whose first column lies beyond the width has no pixels in any of its rows, so
            // leaving at the first row is enough; e.g. width 3 skips pass 1, which starts at
            // column 4.
            if (row.empty())
                break; // an empty pass has no bytes
            // Each pass starts from an all-zero prior row, so Up, Average and Paeth see zeros
            // above its first row.
            if (prior.empty())
                prior.assign(row.size(), 0);
            FilterRow(filters(p, y), row.data(), prior.data(), row.size(), bpp, out);
            prior = row;
        }
    }
    return out;
}

Bytes Zlib(const Bytes& raw, int level)
{
    // compressBound sizes the buffer for the worst case. compress2 writes the real size back into
    // size, and the buffer shrinks to it. A failure returns an empty vector.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), level) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

Bytes Signature() { return {137, 80, 78, 71, 13, 10, 26, 10}; }

Bytes PngOf(std::initializer_list<Bytes> pieces)
{
    Bytes out = Signature();
    for (const Bytes& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

Bytes Chunk(const char* type, const Bytes& data)
{
    Bytes out(12 + data.size());
    PutBE32(out.data(), uint32_t(data.size()));
    std::memcpy(out.data() + 4, type, 4);
    if (!data.empty())
        std::memcpy(out.data() + 8, data.data(), data.size());
    // The CRC covers the type and the data but not the length field, as the PNG format defines it.
    uLong crc = crc32(0, out.data() + 4, uInt(4 + data.size()));
    PutBE32(out.data() + 8 + data.size(), uint32_t(crc));
    return out;
}

Bytes HeaderData(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, uint8_t interlace)
{
    // Bytes 10 and 11 (compression and filter method) stay 0; tests that want other values
    // overwrite them.
    Bytes d(13, 0);
    PutBE32(d.data(), width);
    PutBE32(d.data() + 4, height);
    d[8] = depth, d[9] = colorType, d[12] = interlace;
    return d;
}

Bytes Assemble(const Bytes& headerData, const Bytes& zlibData, size_t idatSize)
{
    Bytes out = PngOf({Chunk("IHDR", headerData)});
    // With idatSize 0, one chunk holds everything. The at == 0 clause makes an empty stream still
    // give one empty IDAT, and the break stops that case, where step is 0, from looping. E.g. 100
    // bytes split at 40 give chunks of 40, 40 and 20.
    size_t step = idatSize ? idatSize : zlibData.size();
    for (size_t at = 0; at < zlibData.size() || at == 0; at += step) {
        size_t n = std::min(step, zlibData.size() - at);
        Bytes idat = Chunk("IDAT", Bytes(zlibData.begin() + at, zlibData.begin() + at + n));
        out.insert(out.end(), idat.begin(), idat.end());
        if (zlibData.empty())
            break;
    }
    Bytes iend = Chunk("IEND", {});
    out.insert(out.end(), iend.begin(), iend.end());
    return out;
}

Bytes BuildPng(const Picture& picture, bool interlaced, const FilterChoice& filters, size_t idatSize)
{
    Bytes header = HeaderData(uint32_t(picture.width), uint32_t(picture.height), picture.bitDepth, picture.colorType,
                              interlaced ? 1 : 0);
    return Assemble(header, Zlib(Scanlines(picture, interlaced, filters)), idatSize);
}

uint32_t ExpectedPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // Pure magenta is a colour key: it, and any pixel with alpha 0, comes out as 0. E.g. (255, 0,
    // 255, 128) gives 0, while (10, 20, 30, 1) gives 0x010A141E.
    if ((r == 255 && g == 0 && b == 255) || a == 0)
        return 0;
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

std::vector<uint32_t> ExpectedPixels(const Picture& picture)
{
    // sample is the number of bytes per channel, so with 16-bit samples px[sample] lands on the
    // next channel's high byte (big-endian). 16-bit grey uses only px[0].
    const int bpp = picture.BytesPerPixel(), sample = picture.bitDepth / 8;
    std::vector<uint32_t> out;
    for (size_t i = 0; i < size_t(picture.width) * picture.height; ++i) {
        const uint8_t* px = &picture.samples[i * bpp];
        switch (picture.colorType) {
        case 0:
            out.push_back(ExpectedPixel(px[0], px[0], px[0], 255));
            break;
        case 2:
            out.push_back(ExpectedPixel(px[0], px[sample], px[2 * sample], 255));
            break;
        default:
            out.push_back(ExpectedPixel(px[0], px[sample], px[2 * sample], px[3 * sample]));
            break;
        }
    }
    return out;
}

Decoded Decode(const Bytes& png, bool withPixels)
{
    // The bytes are written into a MemoryFile, which is rewound so that PngImage reads from the
    // start.
    MemoryFile file(0);
    file.Write(png.data(), int(png.size()));
    file.Seek(0);
    PngImage image(&file);
    Decoded d;
    d.ok = image.Read(withPixels), d.width = image.GetWidth(), d.height = image.GetHeight();
    // Pixels are copied only when the reader kept a buffer, so a header-only read leaves them
    // empty. Width and height are taken even when Read fails.
    if (image.GetPixels())
        d.pixels.assign(image.GetPixels(), image.GetPixels() + size_t(d.width) * d.height);
    return d;
}

// Source pixels as the writer takes them: bytes R, G, B, A, bottom row first.
std::vector<uint32_t> RandomSource(int width, int height, uint32_t seed)
{
    Bytes bytes = TestSupport::PseudoRandomBytes(size_t(width) * height * 4, seed);
    std::vector<uint32_t> pixels(size_t(width) * height);
    // Each uint32_t takes four consecutive bytes, so in memory they keep their R, G, B, A order
    // whatever the machine's byte order.
    std::memcpy(pixels.data(), bytes.data(), bytes.size());
    return pixels;
}

Bytes Encode(int width, int height, const std::vector<uint32_t>& pixels)
{
    MemoryFile file(0);
    PngImage image(&file);
    image.SetPixels(width, height, pixels.data());
    EXPECT_TRUE(image.Write());
    Bytes out(size_t(file.GetSize()));
    // The written file is read back after rewinding. The EXPECT checks record a failure without
    // ending the test.
    file.Seek(0);
    EXPECT_EQ(file.Read(out.data(), int(out.size())), int(out.size()));
    return out;
}

} // namespace PngTest
