// The codec against libpng: files libpng writes decode to the pixels libpng
// reads from them, and libpng (which checks CRCs and the zlib stream) takes
// the files the engine writes.
#ifdef VORNHAL_HAVE_LIBPNG

#include "engine/png/PngBuilder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

using namespace PngTest;

namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t n)
{
    // The io pointer given to png_set_write_fn is the output Bytes, and each block libpng emits is
    // appended, so the vector ends up holding the whole file.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Nothing is buffered here, so there is nothing to flush.
void NoFlush(png_structp) {}

struct Source {
    const Bytes* bytes;
    size_t at;
};

void ReadFromBytes(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    // Asking for more than remains calls png_error, which longjmps back to LibpngRead's setjmp. A
    // truncated file therefore makes LibpngRead return false instead of reading out of bounds.
    if (n > src->bytes->size() - src->at)
        png_error(png, "read past the end");
    std::memcpy(out, src->bytes->data() + src->at, n);
    src->at += n;
}

bool LibpngWrite(const Picture& picture, int filters, bool interlaced, size_t bufferSize, Bytes* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes samples = picture.samples;
    std::vector<png_bytep> rows(size_t(picture.height));
    // Row pointers go into a copy of the samples, stride bytes apart; e.g. 61 pixels of 8-bit RGBA
    // make 244 bytes a row.
    const size_t stride = size_t(picture.width) * picture.BytesPerPixel();
    for (int y = 0; y < picture.height; ++y)
        rows[y] = samples.data() + y * stride;
    // libpng reports errors by a longjmp to this point, where the structs are freed and false is
    // returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), picture.bitDepth,
                 picture.colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // filters is a mask of PNG_FILTER_* values, and PNG_ALL_FILTERS lets libpng pick one per row.
    // The compression buffer size sets how many bytes each IDAT chunk holds.
    png_set_filter(png, 0, filters), png_set_compression_buffer_size(png, bufferSize);
    png_write_info(png, info), png_write_image(png, rows.data());
    png_write_end(png, nullptr), png_destroy_write_struct(&png, &info);
    return true;
}

// 8-bit RGBA as libpng reads the file (16-bit samples cut to their high byte).
bool LibpngRead(const Bytes& file, int* width, int* height, Bytes* rgba)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Source source = {&file, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The transforms are set after png_read_info and take effect at png_read_update_info. They
    // bring every format to 8-bit RGBA: the high byte of each 16-bit sample, grey copied into R, G
    // and B, and a 0xFF alpha added after the colour when the type has none.
    png_set_read_fn(png, &source, ReadFromBytes), png_read_info(png, info);
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    const int colorType = png_get_color_type(png, info);
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Interlace handling makes png_read_image run all seven passes, so the rows come out in their
    // final positions.
    png_set_interlace_handling(png), png_read_update_info(png, info);
    rgba->assign(size_t(*width) * *height * 4, 0), rows.resize(size_t(*height));
    // Rows are width × 4 bytes apart in rgba; e.g. 300 wide gives 1200.
    for (int y = 0; y < *height; ++y)
        rows[y] = rgba->data() + size_t(y) * *width * 4;
    png_read_image(png, rows.data()), png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

std::vector<uint32_t> KeyedPixels(const Bytes& rgba)
{
    std::vector<uint32_t> out;
    // The same magenta and alpha-0 rule as ExpectedPixels is applied to libpng's RGBA, four bytes
    // a pixel, so the two decoders are compared on the same terms.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.push_back(ExpectedPixel(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
    return out;
}

} // namespace

// Every filter libpng can be told to use (and its own choice per row), both
// interlace methods, and IDAT split small enough to give many chunks, or at
// libpng's default 8 KiB on a picture big enough for several.
TEST(PngLibpng, FilesWrittenByLibpngDecodeToLibpngsPixels)
{
    struct Format {
        int colorType, bitDepth;
        const char* name;
    };
    const Format formats[] = {{PNG_COLOR_TYPE_GRAY, 8, "grey8"},
                              {PNG_COLOR_TYPE_GRAY, 16, "grey16"},
                              {PNG_COLOR_TYPE_RGB, 8, "rgb8"},
                              {PNG_COLOR_TYPE_RGB_ALPHA, 8, "rgba8"}};
    const struct {
        int mask;
        const char* name;
    } filters[] = {{PNG_FILTER_NONE, "none"}, {PNG_FILTER_SUB, "sub"},     {PNG_FILTER_UP, "up"},
                   {PNG_FILTER_AVG, "avg"},   {PNG_FILTER_PAETH, "paeth"}, {PNG_ALL_FILTERS, "all"}};
    // seed advances with every case, so each combination gets a different picture.
    uint32_t seed = 500;
    for (const Format& f : formats)
        for (const auto& filter : filters)
            for (bool interlaced : {false, true})
                for (size_t bufferSize : {size_t(64), size_t(8192)}) {
                    std::string name = std::string(f.name) + "_" + filter.name + (interlaced ? "_adam7" : "") +
                                       "_idat" + std::to_string(bufferSize);
                    SCOPED_TRACE(name);
                    // The 64-byte buffer goes with a 61 × 37 picture and the 8192-byte one with
                    // 300 × 200, so each pairing gives several IDAT chunks.
                    const bool small = bufferSize == 64;
                    Picture picture = RandomPicture(small ? 61 : 300, small ? 37 : 200, uint8_t(f.colorType),
                                                    uint8_t(f.bitDepth), seed++);
                    // Smooth areas beside the noise, so that every filter gets rows to win.
                    for (size_t i = 0; i < picture.samples.size() / 2; ++i)
                        picture.samples[i] = uint8_t(i / 7);
                    Bytes png;
                    ASSERT_TRUE(LibpngWrite(picture, filter.mask, interlaced, bufferSize, &png));
                    // This confirms the split took place: more than 10 chunks at 64 bytes, more
                    // than 2 at 8192.
                    EXPECT_GT(int(ChunksOf(png, "IDAT").size()), small ? 10 : 2);
                    int w = 0, h = 0;
                    Bytes rgba;
                    ASSERT_TRUE(LibpngRead(png, &w, &h, &rgba));
                    Decoded d = Decode(png);
                    ASSERT_TRUE(d.ok);
                    ASSERT_EQ(d.width, w);
                    ASSERT_EQ(d.height, h);
                    // Both checks must hold: the engine matches libpng's decoding, and it also
                    // matches the source samples through ExpectedPixels.
                    EXPECT_EQ(d.pixels, KeyedPixels(rgba));
                    // The hand-built picture and libpng agree too.
                    EXPECT_EQ(d.pixels, ExpectedPixels(picture));
                    // Only the small 8-bit files are kept as fuzz seeds.
                    if (small && f.bitDepth == 8)
                        TestSupport::WriteFuzzSeed("png_reader", "libpng_" + name + ".png", png);
                }
}

TEST(PngLibpng, LibpngReadsTheEngineWriter)
{
    for (auto size : {std::pair<int, int>{1, 1}, {3, 2}, {640, 480}}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(w);
        std::vector<uint32_t> pixels = RandomSource(w, h, uint32_t(w + h));
        uint8_t* source = reinterpret_cast<uint8_t*>(pixels.data());
        // The first third of the source bytes becomes a repeating 0..250 ramp, so part of the
        // image compresses well and the rest stays noise; e.g. 3 × 2 has 6 × 4 / 3 = 8 ramp bytes.
        for (size_t i = 0; i < pixels.size() * 4 / 3; ++i)
            source[i] = uint8_t(i % 251); // compressible stretch
        const Bytes png = Encode(w, h, pixels);

        int rw = 0, rh = 0;
        Bytes rgba;
        ASSERT_TRUE(LibpngRead(png, &rw, &rh, &rgba));
        ASSERT_EQ(rw, w);
        ASSERT_EQ(rh, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The writer takes rows bottom first, so libpng's row y is source row h − 1 −
                    // y. Alpha is expected to be 255 whatever the source's fourth byte was.
                    uint8_t want = c == 3 ? 255 : source[(size_t(h - 1 - y) * w + x) * 4 + c];
                    ASSERT_EQ(rgba[(size_t(y) * w + x) * 4 + c], want) << x << "," << y << "," << c;
                }
    }
}

#endif // VORNHAL_HAVE_LIBPNG
