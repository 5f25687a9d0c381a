/*
 * Checks drawing and reading tiles by index position through a ResourceManager whose host carries
 * a RecordingRenderer. The fixture creates seven resources in the positions that the enum names,
 * wires their tiles and image, and builds the index. Each test turns the renderer calls into one
 * string and compares it. Tiles are 32 pixels square on 128 x 96 sheets: the sheet row gives the y
 * and a column argument gives the x. Bad positions, a missing renderer, host or index, and rows
 * below the sheet must draw nothing, and reads must leave their outputs untouched.
 */
#include "RecordingRenderer.h"

#include "game/world/geometry/Quad.h"
#include "game/world/resources/BlockResource.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceManager.h"
#include "support-game/FakeResourceHost.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Index positions of the fixture's resources.
enum {
    kFloor = 0,     // floor block on sheet row 2, with a bump tile
    kWall = 1,      // wall block on sheet row 1, no bump
    kImage = 2,     // a graphics resource: no block at all
    kTree = 3,      // a block whose main graphics is an image
    kBare = 4,      // a block without main graphics
    kNoSheet = 5,   // a floor whose tile sheet failed to load
    kPastSheet = 6, // a floor whose row lies below the sheet
};

class TileDrawing : public ::testing::Test {
protected:
    // Members are built in declaration order, so host and engine exist before m uses them. The
    // enum follows this creation order, so the first seven creations must stay first and in this
    // order.
    TileDrawing() : sheet(128, 96), bumpSheet(128, 96), m(&host, &engine, nullptr)
    {
        host.renderer = &renderer;
        ObjectResource* floor = m.CreateObjectResource(ResourceClass::Floor);
        ObjectResource* wall = m.CreateObjectResource(ResourceClass::Wall);
        GraphicsResource* image = m.CreateGraphicsResource(&sheet, 0, 0, 32, 32);
        ObjectResource* tree = m.CreateObjectResource(ResourceClass::Tree);
        m.CreateObjectResource(ResourceClass::Floor);
        ObjectResource* noSheet = m.CreateObjectResource(ResourceClass::Floor);
        ObjectResource* past = m.CreateObjectResource(ResourceClass::Floor);
        floorTile = m.CreateBlockResource(&sheet, 2);
        bumpTile = m.CreateBlockResource(&bumpSheet, 2);
        wallTile = m.CreateBlockResource(&sheet, 1);
        floor->SetGraphics(floorTile);
        // The floor's bump binding receives this block resource itself, which Log names "bump";
        // the wall has none and binds null.
        floor->SetWreckedGraphics(bumpTile);
        wall->SetGraphics(wallTile);
        tree->SetGraphics(image);
        // This tile has no sheet; the next one, at row 3, would start at y 96, below the 96-pixel
        // sheet.
        noSheet->SetGraphics(m.CreateBlockResource(nullptr, 0));
        past->SetGraphics(m.CreateBlockResource(&sheet, 3));
        // Positions used by the draw calls only resolve after the index is built.
        m.BuildIndex();
    }

    // The calls as "name(ints|floats|textures)", the textures by name.
    std::string Log() const
    {
        std::ostringstream o;
        o << std::setprecision(9);
        for (const RecordingRenderer::Call& c : renderer.calls) {
            // Calls are separated by single spaces; the first is found by comparing addresses.
            o << (&c == &renderer.calls[0] ? "" : " ") << c.name << "(";
            for (size_t i = 0; i < c.ints.size(); ++i)
                o << (i ? "," : "") << c.ints[i];
            o << "|";
            for (size_t i = 0; i < c.floats.size(); ++i)
                o << (i ? "," : "") << c.floats[i];
            o << "|";
            for (const void* p : c.pointers)
                o << (p == &sheet ? "sheet" : p == bumpTile ? "bump" : p ? "other" : "null");
            o << ")";
        }
        return o.str();
    }

    // Every bad position: out of range, not a block, no tile.
    std::vector<int> BadPositions() const { return {-1, 999, 100000, kImage, kTree, kBare, kNoSheet}; }

    RecordingEngine engine;
    FakeTexture sheet;
    FakeTexture bumpSheet;
    RecordingRenderer renderer;
    FakeHost host;
    ResourceManager m;
    BlockResource* floorTile;
    BlockResource* bumpTile;
    BlockResource* wallTile;
};

} // namespace

TEST_F(TileDrawing, MaskedTileBindsSheetAndBumpThenDrawsLit)
{
    m.DrawTileMasked(kFloor, 10.7f, -3.9f, 3, 0.5f, 0.25f, 2.0f);
    // Column 3 gives x 96 and floor row 2 gives y 64. The floats are cut toward zero: 10.7 becomes
    // 10 and -3.9 becomes -3.
    EXPECT_EQ(Log(), "SetTexture(0||sheet) SetBumpTexture(||bump) DrawTileLit(96,64|10,-3,0.5,0.25,2|)");

    renderer.Clear();
    m.DrawTileMasked(kWall, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(Log(), "SetTexture(0||sheet) SetBumpTexture(||null) DrawTileLit(0,32|0,0,0,0,1|)");
}

TEST_F(TileDrawing, QuadBindsFourSheetsAndPassesFourRows)
{
    m.DrawTileQuad(kFloor, kWall, kWall, kFloor, 64.9f, 32.1f, 2, 5);
    // Column 2 gives x 64, followed by the y of each of the four rows: floor 64, wall 32, wall 32,
    // floor 64.
    EXPECT_EQ(Log(), "SetTexture(0||sheet) SetTexture(1||sheet) SetTexture(2||sheet) SetTexture(3||sheet) "
                     "DrawFloorTile(64,64,32,32,64,0,5|64,32|)");

    renderer.Clear();
    // A bad position in any one of the four places stops the whole quad before anything is bound.
    for (int bad : BadPositions()) {
        m.DrawTileQuad(bad, kFloor, kFloor, kFloor, 0, 0, 0, 0);
        m.DrawTileQuad(kFloor, bad, kFloor, kFloor, 0, 0, 0, 0);
        m.DrawTileQuad(kFloor, kFloor, bad, kFloor, 0, 0, 0, 0);
        m.DrawTileQuad(kFloor, kFloor, kFloor, bad, 0, 0, 0, 0);
    }
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(TileDrawing, TileAtDrawsTheBigFormWithoutBinding)
{
    m.DrawTileAt(kWall, 20.5f, 30.2f, true);
    EXPECT_EQ(Log(), "DrawFloorTile(0,0,0,0,0,1,0|4,14|)");
}

TEST_F(TileDrawing, TintedAndPreparedTilesUseTheSheet)
{
    m.DrawTileTinted(kFloor, -5.5f, 7.9f, 1, 3, -4);
    // Column 1 gives x 32 and floor row 2 gives y 64, while -5.5 and 7.9 are cut toward zero to -5
    // and 7.
    EXPECT_EQ(Log(), "SetTexture(0||sheet) DrawFloorTileDetail(32,64,3,-4|-5,7|)");

    renderer.Clear();
    m.PrepareTileTexture(kWall, 2);
    EXPECT_EQ(Log(), "BindTexture(0||sheet)");
}

TEST_F(TileDrawing, BadPositionsDrawNothing)
{
    for (int bad : BadPositions()) {
        m.DrawTileMasked(bad, 0, 0, 0, 0, 0, 1);
        m.DrawTileAt(bad, 0, 0, false);
        m.DrawTileTinted(bad, 0, 0, 0, 0, 0);
        m.PrepareTileTexture(bad, 0);
    }
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(TileDrawing, NoRendererOrNoIndexDrawsNothing)
{
    ResourceManager fresh(&host, &engine, nullptr);
    ObjectResource* floor = fresh.CreateObjectResource(ResourceClass::Floor);
    floor->SetGraphics(fresh.CreateBlockResource(&sheet, 0));
    // fresh never built its index, so position 0 resolves to nothing and no call is made.
    fresh.DrawTileMasked(0, 0, 0, 0, 0, 0, 1);
    fresh.DrawTileAt(0, 0, 0, false);
    Quad q;
    EXPECT_EQ(fresh.ReadTilePixels(0, 0, &q), nullptr) << "positions mean the index";
    EXPECT_TRUE(renderer.calls.empty());

    // With no renderer on the host, all five draw calls on a fully built manager do nothing.
    host.renderer = nullptr;
    m.DrawTileMasked(kFloor, 0, 0, 0, 0, 0, 1);
    m.DrawTileQuad(kFloor, kFloor, kFloor, kFloor, 0, 0, 0, 0);
    m.DrawTileTinted(kFloor, 0, 0, 0, 0, 0);
    m.PrepareTileTexture(kFloor, 0);
    m.DrawTileAt(kFloor, 0, 0, false);
    EXPECT_TRUE(renderer.calls.empty());

    // A manager with no host draws nothing even after its index is built.
    ResourceManager noHost(nullptr, &engine, nullptr);
    ObjectResource* f = noHost.CreateObjectResource(ResourceClass::Floor);
    f->SetGraphics(noHost.CreateBlockResource(&sheet, 0));
    noHost.BuildIndex();
    noHost.DrawTileMasked(0, 0, 0, 0, 0, 0, 1);
    EXPECT_TRUE(renderer.calls.empty());
}

TEST_F(TileDrawing, ReadTilePixelsGivesTheTileRectangle)
{
    Quad q;
    // Column 1 and floor row 2 give the rectangle 32,64 to 64,96, which is divided by the 128 x 96
    // sheet size to give 0.25, 2/3, 0.5 and 1.
    EXPECT_EQ(m.ReadTilePixels(kFloor, 1, &q), &sheet);
    EXPECT_EQ(sheet.texCoordRects, (std::vector<std::vector<int>>{{32, 64, 64, 96}}));
    EXPECT_EQ((std::vector<float>{q.texLeft, q.texTop, q.texRight, q.texBottom}),
              (std::vector<float>{32.0f / 128.0f, 64.0f / 96.0f, 64.0f / 128.0f, 1.0f}));
    EXPECT_TRUE(renderer.calls.empty()) << "reads need no renderer";

    Quad untouched;
    untouched.texLeft = untouched.texTop = untouched.texRight = untouched.texBottom = -7.0f;
    for (int bad : BadPositions())
        EXPECT_EQ(m.ReadTilePixels(bad, 0, &untouched), nullptr) << bad;
    EXPECT_EQ(m.ReadTilePixels(kPastSheet, 0, &untouched), nullptr) << "row below the sheet";
    // A null output quad also gives null.
    EXPECT_EQ(m.ReadTilePixels(kFloor, 0, nullptr), nullptr);
    EXPECT_EQ((std::vector<float>{untouched.texLeft, untouched.texTop, untouched.texRight, untouched.texBottom}),
              (std::vector<float>(4, -7.0f)));
    EXPECT_EQ(std::make_tuple(sheet.texCoordRects.size(), sheet.loads), std::make_tuple(1u, 0))
        << "no pixels are fetched for coordinates";
}

TEST_F(TileDrawing, ReadTilePixelsPartFillsThreeArrays)
{
    float a[4] = {}, b[4] = {}, c[4] = {};
    // Column 2 gives x 64 to 96 for all three tiles, with rows at y 64, 32 and 64. Each array
    // holds left, top, right and bottom, so a[0] is 64/128 = 0.5 and c[2] is 96/128 = 0.75.
    EXPECT_TRUE(m.ReadTilePixelsPart(kFloor, kWall, kFloor, 2, a, b, c));
    EXPECT_EQ(sheet.texCoordRects,
              (std::vector<std::vector<int>>{{64, 64, 96, 96}, {64, 32, 96, 64}, {64, 64, 96, 96}}));
    EXPECT_EQ((std::vector<float>{a[0], a[1], b[1], b[3], c[2]}),
              (std::vector<float>{0.5f, 64.0f / 96.0f, 32.0f / 96.0f, 64.0f / 96.0f, 0.75f}));

    float x[4] = {-1, -1, -1, -1};
    std::vector<int> bads = BadPositions();
    bads.push_back(kPastSheet);
    for (int bad : bads) {
        EXPECT_FALSE(m.ReadTilePixelsPart(bad, kWall, kFloor, 0, x, x, x));
        EXPECT_FALSE(m.ReadTilePixelsPart(kWall, bad, kFloor, 0, x, x, x));
        EXPECT_FALSE(m.ReadTilePixelsPart(kWall, kFloor, bad, 0, x, x, x));
    }
    // A null output array fails as well.
    EXPECT_FALSE(m.ReadTilePixelsPart(kWall, kFloor, kFloor, 0, x, nullptr, x));
    // All checks come before any coordinates are fetched, so a failed call neither fetches nor
    // writes anything.
    EXPECT_EQ(sheet.texCoordRects.size(), 3u) << "a failed check writes nothing";
    EXPECT_EQ(x[0], -1.0f);
}
