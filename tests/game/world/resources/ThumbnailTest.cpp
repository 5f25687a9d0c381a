/*
 * Checks how graphics, block and object resources build 64 x 64 thumbnails. Each cell of the
 * golden text names the source pixel shown there, so scaling and centring can be read straight off
 * the output. The fake texture counts pixel fetches, frees and the rectangles fetched. The tests
 * check that only the needed rectangle is fetched and that every fetch is freed, including a
 * failed one. Missing textures, failed fetches, degenerate rectangles and rows outside the sheet
 * are covered too.
 */
#include "game/world/resources/BlockResource.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Side length of every thumbnail, which therefore holds kSize * kSize pixels.
constexpr int kSize = 64;

// Every pixel of a thumbnail, a row a line: the source pixel it shows as
// yyyxxx in hex (see FakeTexture::PixelAt), or "-" where it is blank.
void ExpectThumbnail(const char* name, const uint32_t* t)
{
    std::string text;
    char cell[16];
    for (int i = 0; i < kSize * kSize; ++i) {
        // A zero pixel counts as blank; any other pixel prints its low 24 bits as six hex digits.
        std::snprintf(cell, sizeof cell, t[i] ? "%06x" : "-", unsigned(t[i] & 0xffffff));
        // A newline follows every 64th cell, so each thumbnail row becomes one text line.
        text += cell + std::string(i % kSize == kSize - 1 ? "\n" : " ");
    }
    TestSupport::ExpectMatchesGoldenText("game/world/resources/golden", std::string("thumbnail_") + name, text);
}

} // namespace

TEST(GraphicsThumbnail, WidePictureIsCentredWithBlankBandsAboveAndBelow)
{
    FakeTexture tex(200, 100);
    GraphicsResource g(nullptr, &tex, 10, 20, 110, 70); // 100 x 50
    const uint32_t* t = g.CreateThumbnail();
    ASSERT_NE(t, nullptr);
    // Rows 16-47 drawn. Steps 99/64 and 49/32 are exact: column j samples
    // floor(j * 1.546875), row i floor(i * 1.53125), from the corner.
    ExpectThumbnail("wide", t);

    // Only the resource's own rectangle is fetched, once, and it is freed once.
    EXPECT_EQ(std::make_tuple(tex.loads, tex.frees, tex.loadRects),
              std::make_tuple(1, 1, std::vector<std::vector<int>>{{10, 20, 110, 70}}));
}

TEST(GraphicsThumbnail, TallPictureGetsBlankColumnsAndIsRebuiltAtEveryCall)
{
    FakeTexture tex(50, 100);
    GraphicsResource g(nullptr, &tex, 0, 0, 50, 100);
    // 50 x 100 scales to 32 x 64, leaving (64 - 32) / 2 = 16 blank columns on each side.
    ASSERT_NE(g.CreateThumbnail(), nullptr);
    const uint32_t* t = g.CreateThumbnail();
    ASSERT_NE(t, nullptr);
    ExpectThumbnail("tall", t); // columns 16-47
    // Two calls mean two fetches and two frees, so nothing is cached between calls.
    EXPECT_EQ(std::make_pair(tex.loads, tex.frees), std::make_pair(2, 2));
    g.FreeThumbnail();
}

TEST(GraphicsThumbnail, OddScaledSizeStaysInsideTheRectangle)
{
    // 128 x 66 scales to 64 x 33: the truncated margin draws 34 rows.
    FakeTexture tex(128, 66);
    GraphicsResource g(nullptr, &tex, 0, 0, 128, 66);
    const uint32_t* t = g.CreateThumbnail();
    ASSERT_NE(t, nullptr);
    ExpectThumbnail("odd", t); // rows 15-48
}

TEST(GraphicsThumbnail, WithoutTextureEveryPixelIsGrey)
{
    // With no texture there is no fetch, yet a filled buffer is still returned rather than null.
    GraphicsResource g(nullptr, nullptr, 0, 0, 100, 50);
    const uint32_t* t = g.CreateThumbnail();
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < kSize * kSize; ++i)
        ASSERT_EQ(t[i], 0x80808080u) << i;
}

TEST(GraphicsThumbnail, FailedFetchGivesNullAndReleasesThePixels)
{
    FakeTexture tex(100, 100);
    // The fetch fails, but the pixels are still freed once and the result is null.
    tex.failLoads = true;
    GraphicsResource g(nullptr, &tex, 0, 0, 100, 50);
    EXPECT_EQ(g.CreateThumbnail(), nullptr);
    EXPECT_EQ(std::make_pair(tex.loads, tex.frees), std::make_pair(1, 1));
}

TEST(GraphicsThumbnail, DegenerateRectanglesDrawNothing)
{
    FakeTexture tex(100, 100);
    // The cases are zero height, zero size, a right edge left of the left edge, a width past the
    // 100-pixel texture, and a single column.
    const int rects[][4] = {{0, 0, 100, 0}, {0, 0, 0, 0}, {50, 50, 10, 60}, {0, 0, 1000, 10}, {0, 0, 1, 100}};
    for (const auto& r : rects) {
        GraphicsResource g(nullptr, &tex, r[0], r[1], r[2], r[3]);
        const uint32_t* t = g.CreateThumbnail();
        // A degenerate rectangle may give null. When it does not, every drawn pixel must lie
        // inside the rectangle.
        if (!t)
            continue;
        for (int y = 0; y < kSize; ++y) {
            // A one-pixel-wide picture scales to width 1 or 0; anything drawn
            // must come from inside the rectangle.
            for (int x = 0; x < kSize; ++x) {
                const uint32_t p = t[y * kSize + x];
                if (p == 0)
                    continue;
                ASSERT_GE(FakeTexture::XOf(p), r[0]);
                ASSERT_LT(FakeTexture::XOf(p), r[2]);
                ASSERT_LT(FakeTexture::YOf(p), r[3]);
            }
        }
    }
    // Two pixels across scale to one: that line is still drawn, with the
    // one line more an odd size draws.
    GraphicsResource thin(nullptr, &tex, 0, 0, 2, 100), flat(nullptr, &tex, 0, 0, 100, 2);
    const uint32_t *column = thin.CreateThumbnail(), *row = flat.CreateThumbnail();
    ASSERT_TRUE(column && row);
    ExpectThumbnail("thin", column), ExpectThumbnail("flat", row);
    // Fetches and frees still balance after all the degenerate cases.
    EXPECT_EQ(tex.frees, tex.loads);
}

TEST(BlockThumbnail, SamplesTheFirstTileOfItsRow)
{
    FakeTexture sheet(128, 96);
    // Tiles are 32 pixels square and the first tile of the row is used: row 1 fetches x 0 to 32, y
    // 32 to 64.
    BlockResource b(nullptr, &sheet, 1);
    const uint32_t* t = b.CreateThumbnail();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::make_tuple(sheet.loadRects, sheet.frees),
              std::make_tuple(std::vector<std::vector<int>>{{0, 32, 32, 64}}, 1));
    ExpectThumbnail("block", t); // source n * 31 / 64, truncated
}

TEST(BlockThumbnail, RowOutsideTheSheetFetchesNothing)
{
    FakeTexture sheet(128, 96);
    // The 96-pixel sheet holds rows 0 to 2. Row 3 would start at y 96, and it is refused without a
    // fetch, as are -1 and the largest int.
    BlockResource past(nullptr, &sheet, 3);
    BlockResource negative(nullptr, &sheet, -1);
    BlockResource huge(nullptr, &sheet, 0x7fffffff);
    EXPECT_EQ(std::make_tuple(past.CreateThumbnail(), negative.CreateThumbnail(), huge.CreateThumbnail(), sheet.loads),
              std::make_tuple(nullptr, nullptr, nullptr, 0));

    // Row 2 spans y 64 to 96, exactly the bottom of the sheet, so it still draws.
    BlockResource last(nullptr, &sheet, 2);
    EXPECT_NE(last.CreateThumbnail(), nullptr);
    EXPECT_EQ(sheet.frees, sheet.loads);
}

TEST(BlockThumbnail, MissingSheetOrFailedFetchGivesNull)
{
    BlockResource none(nullptr, nullptr, 0);
    EXPECT_EQ(none.CreateThumbnail(), nullptr);

    FakeTexture sheet(32, 32);
    sheet.failLoads = true;
    BlockResource b(nullptr, &sheet, 0);
    EXPECT_EQ(std::make_tuple(b.CreateThumbnail(), sheet.loads, sheet.frees), std::make_tuple(nullptr, 1, 1));
}

TEST(ObjectThumbnail, ShowsItsMainGraphics)
{
    FakeTexture sheet(32, 64);
    BlockResource tile(nullptr, &sheet, 1);
    // Without main graphics an object gives null; once a tile is set, its thumbnail is that
    // tile's, starting from the top-left pixel of row 1, at (0, 32).
    ObjectResource floor(nullptr, ResourceClass::Floor);
    EXPECT_EQ(floor.CreateThumbnail(), nullptr);
    floor.SetGraphics(&tile);
    const uint32_t* t = floor.CreateThumbnail();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0], FakeTexture::PixelAt(0, 32));
    floor.FreeThumbnail();
}
