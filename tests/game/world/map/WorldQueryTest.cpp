#include "MapFixture.h"

#include "engine/core/Random.h"
#include "game/world/phys/PhysicsEngine.h"
#include "support/Golden.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <set>
#include <sstream>

// Sight along a set of lines, whole, as walls come: through a wall top to
// bottom and from the leftmost column, across its top-left corner (159, 159)
// 8 px off the line, from inside its box, across the bottom side of another
// 3 px deep at its corner (319, 353), down the left side of a column of two
// walls past the upper one's corner, lines not finite, far out or 0.5 px long.
TEST(WorldSight, LineVisibilityCases)
{
    MapFixture map;
    World& w = *map.world;
    const float c = 318.0f + 8.0f * std::sqrt(2.0f), nan = std::numeric_limits<float>::quiet_NaN();
    const float lines[][4] = {
        {10, 10, 400, 300},           {10, 10, 10, 10},      {176, 100, 176, 260},  {10, 176, 300, 176},
        {100, c - 100, c - 100, 100}, {176, 176, 400, 176},  {257, 344, 381, 356},  {92, 112, 100, 204},
        {nan, 0, 100, 100},           {0, 0, INFINITY, 100}, {-1e30f, 5, 1e30f, 5}, {10, 10, 10.5f, 10}};
    std::ostringstream o;
    o << std::fixed << std::setprecision(3);
    auto stage = [&](const char* name) {
        o << name << ":";
        for (auto [x0, y0, x1, y1] : lines)
            o << " " << w.GetLineVisibility(x0, y0, x1, y1);
        o << "\n";
    };
    stage("open ground");
    map.Wall(5, 5); // box 159..193 on both axes
    stage("a wall");
    map.Wall(3, 4), map.Wall(3, 5);
    stage("walls a tile further off leave the corner open");
    map.Wall(4, 4);
    stage("the wall diagonally beside it closes it");
    w.SetTile(4, 4, MapFixture::kGrass), map.Wall(4, 5);
    stage("so does the one beside it");
    map.Wall(10, 10), map.Wall(9, 9);
    stage("a wall up and to the left is no neighbour of a bottom side");
    TestSupport::ExpectMatchesGoldenText("game/world/map/golden", "line_visibility", o.str());
    EXPECT_FLOAT_EQ(w.CastRay(nullptr, nullptr, nan, 0, 10, 10, nullptr, nullptr, nullptr), -1.0f);
}

// A small map's answers whole: each cell with a ring outside the map, the
// light box bits as set, as the boxes give them and after one box is
// cleared, the floor tint at night, and sight and rays between points on a
// grid that reaches into the last column and row.
TEST(WorldSight, ASmallMapAnswersWhole)
{
    MapFixture map(8, 6);
    World& w = *map.world;
    for (auto [x, y] : {std::pair{2, 1}, {3, 1}, {5, 1}, {5, 3}, {7, 2}, {4, 5}, {7, 5}, {0, 3}, {2, 3}, {6, 1}})
        map.Wall(x, y, x == 6 ? 255 : 0);
    w.SetCell(2, 3, w.GetCell(2, 3) | World::kWindow);
    w.SetTileVariant(0, 5, MapFixture::kWater, 0);
    w.SetTile(1, 5, -1);
    auto* first = new World::LightBox(150, 90, 256, 192);
    first->SetColor(1.0f, 0.5f, 2.0f);
    first->SetBrightness(0.8f);
    auto* second = new World::LightBox(100, 60, 200, 120);
    for (World::LightBox* box : {first, second}) {
        w.AddLightBox(box);
        w.SetLightBoxBits(box);
    }
    w.SetLighting(2);
    std::ostringstream o;
    o << std::fixed << std::setprecision(3);
    for (int y = -1; y <= 6; ++y) {
        for (int x = -1; x <= 8; ++x)
            o << (w.IsSolidWallAt(x, y)                   ? '#'
                  : w.GetCell(x, y) & World::kWall        ? 'o'
                  : w.GetWaterAt(x * 32, y * 32, nullptr) ? '~'
                  : w.GetBlockAt(x, y) < 0                ? ' '
                                                          : '.');
        o << " |";
        for (int x = 0; x < 8; ++x)
            o << (w.GetCell(x, y) & World::kInLightBox ? 'L' : '.') << (w.IsInLightBox(x, y) ? 'B' : '.');
        o << " |";
        for (int x = 0; x < 8; ++x) {
            float r, g, b;
            w.GetFloorTintAt(x * 32 + 16, y * 32 + 16, &r, &g, &b);
            o << " " << int(r * 100 + 0.5f) << "," << int(g * 100 + 0.5f) << "," << int(b * 100 + 0.5f);
        }
        o << "\n";
    }
    w.ClearLightBoxBits(first);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            o << (w.GetCell(x, y) & World::kInLightBox ? 'L' : '.') << (x == 7 ? "\n" : "");
    // Lines between points, a tile's last pixel before a wall diagonally
    // beside it among them.
    const float xs[] = {16, 112, 136, 159.5f, 176, 248}, ys[] = {12, 84, 95.5f, 132, 186};
    for (int a = 0; a < 30 * 30; ++a) {
        const float x0 = xs[a / 30 % 6], y0 = ys[a / 180], x1 = xs[a % 6], y1 = ys[a % 30 / 6];
        float hx = 0, hy = 0;
        int tx = 0, ty = 0, side = 0;
        const float ray = w.CastRay(&hx, &hy, x0, y0, x1, y1, &tx, &ty, &side);
        o << x0 << "," << y0 << " to " << x1 << "," << y1 << ": sight " << w.GetLineVisibility(x0, y0, x1, y1)
          << " ray " << ray;
        if (ray >= 0)
            o << " at " << tx << "," << ty << " side " << side << " " << hx << "," << hy;
        o << "\n";
    }
    TestSupport::ExpectMatchesGoldenText("game/world/map/golden", "small_map", o.str());
}

// Sight between scattered points over three maps, a quarter or a fifth
// walls, one letter a line: '-' blind, '#' clear, 'a'..'j' tenths of a
// glimpse past a corner. Between them they turn every pair of corners a
// line may graze.
TEST(WorldSight, ScatteredWallsAnswerWhole)
{
    std::string o;
    for (auto [start, density] : {std::pair{4u, 4u}, {52u, 4u}, {40u, 5u}}) {
        MapFixture map(16, 12);
        unsigned seed = start;
        auto next = [&seed](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                if (next(density) == 0)
                    map.Wall(x, y);
        std::vector<std::pair<float, float>> points;
        while (points.size() < 48) {
            const float x = float(next(512)), y = float(next(384));
            if (!map.world->IsSolidWallAt(int(x) / 32, int(y) / 32))
                points.push_back({x, y});
        }
        for (auto [x0, y0] : points) {
            for (auto [x1, y1] : points) {
                const float v = map.world->GetLineVisibility(x0, y0, x1, y1);
                o += v <= 0.0f ? '-' : v >= 1.0f ? '#' : char('a' + int(v * 10.0f));
            }
            o += '\n';
        }
    }
    TestSupport::ExpectMatchesGoldenText("game/world/map/golden", "scattered_sight", o);
}

// A small map through a run of edits, whole after each: the blocks (capital
// in a light box), the used bounds, the blend flags of floors and the wall
// alpha cells of walls; outlines and fills that reach the first column and
// the last row, a lone cell outlined, grids grown and cropped by source
// rectangles reaching past the map, sizes out of range refused.
TEST(WorldEdit, EditsAndNeighboursWhole)
{
    MapFixture map(8, 6);
    World& w = *map.world;
    std::set<uint32_t> variants;
    for (int i = 0; i < 64; ++i) {
        w.SetTile(1, 1, MapFixture::kGrass);
        variants.insert(w.GetCell(1, 1) & World::kVariantMask);
    }
    EXPECT_GT(variants.size(), 1u) << "floor variants are drawn at random";
    std::ostringstream o;
    auto dump = [&w, &o](const char* step) {
        int x0, y0, x1, y1;
        w.GetUsedBounds(&x0, &y0, &x1, &y1);
        o << step << " " << w.GetWidth() << "x" << w.GetHeight() << " used " << x0 << "," << y0 << " " << x1 << ","
          << y1 << "\n";
        for (int y = 0; y < w.GetHeight(); ++y) {
            std::ostringstream near;
            for (int x = 0; x < w.GetWidth(); ++x) {
                const int block = w.GetBlockAt(x, y);
                o << (block < 0 ? ' ' : char(".wbs"[block] - (w.GetCell(x, y) & World::kInLightBox ? 32 : 0)));
                uint32_t nb[3] = {0, 0, 0};
                int flags = 0, col = 0, row = 0;
                w.GetBlendNeighbours(x, y, block, &nb[0], &nb[1], &nb[2], &flags);
                w.GetWallAlphaCell(x, y, &col, &row);
                near << " " << flags << col << row << w.GetDamage(x, y);
            }
            o << " |" << near.str() << "\n";
        }
    };
    for (auto [x, y] : {std::pair{0, 2}, {1, 2}, {2, 2}, {2, 3}, {2, 4}, {5, 0}, {6, 0}, {6, 1}})
        map.Wall(x, y, x == 6 ? 90 : 0);
    w.SetCell(6, 0, w.GetCell(6, 0) | World::kWindow);
    w.SetTileVariant(0, 5, MapFixture::kWater, 0);
    w.SetTileVariant(1, 4, MapFixture::kWater, 0);
    w.SetTile(7, 5, -1);
    auto* box = new World::LightBox(150, 90, 230, 170);
    w.AddLightBox(box), w.SetLightBoxBits(nullptr), w.ClearLightBoxBits(nullptr); // no box marks nothing
    w.SetTile(5, 3, MapFixture::kWater);
    w.SetTile(6, 4, MapFixture::kStone);
    dump("laid");
    for (auto [x, y, block, step] : {std::tuple{0, 4, MapFixture::kStone, "outlined from the corner pool"},
                                     {3, 1, MapFixture::kStone, "outlined the open ground"},
                                     {7, 5, MapFixture::kBrick, "outlined the lone empty cell"}})
        w.PaintRegionOutline(x, y, block), dump(step);
    w.FillRegion(0, 0, MapFixture::kWater);
    dump("filled from the first column");
    w.FillRegion(0, 0, MapFixture::kWater); // holds it already: nothing to do
    w.FillRegion(7, 5, -1);
    dump("emptied");
    w.Resize(11, 8, 2, 1, 1, 1, 100, 100);
    dump("grown past the map");
    w.Resize(4, 3, 0, 0, 5, 4, 20, 6);
    dump("cropped to the corner");
    EXPECT_FALSE(w.ReplaceCells(4, 4, std::vector<uint32_t>(12, 0)));
    EXPECT_TRUE(w.ReplaceCells(3, 2, {}));
    for (auto [rw, rh] : {std::pair{0, 2}, {3, 0}, {World::kMaxSide + 1, 2}, {3, World::kMaxSide + 1}}) {
        w.Resize(rw, rh, 0, 0, 0, 0, 9, 9);
        EXPECT_FALSE(w.ReplaceCells(rw, rh, {}));
    }
    dump("replaced empty, then sizes out of range refused");
    w.SetTile(0, 1, MapFixture::kGrass);
    dump("only the first column used");
    TestSupport::ExpectMatchesGoldenText("game/world/map/golden", "edits", o.str());

    // A floor blends unless its "blending" says not, as a whole number or as a real.
    std::vector<int> blends;
    for (ParameterValue v : {weapontest::Int(1), weapontest::Real(1.0f), weapontest::Int(0), weapontest::Real(0.5f)}) {
        MapFixture m(2, 1);
        weapontest::AddParam(m.resources.GetAt(MapFixture::kGrass), u"blending", {v});
        m.world->SetTileVariant(1, 0, MapFixture::kWater, 0);
        uint32_t nb[3] = {};
        int flags = -1;
        m.world->GetBlendNeighbours(0, 0, MapFixture::kGrass, &nb[0], &nb[1], &nb[2], &flags);
        blends.push_back(flags);
    }
    EXPECT_EQ(blends, (std::vector<int>{1, 1, 0, 0}));
    // A light box past the right edge clears its own cells, not the first of the next row.
    MapFixture two(2, 2);
    auto *edge = new World::LightBox(40, 0, 100, 20), *below = new World::LightBox(0, 40, 20, 60);
    two.world->AddLightBox(edge), two.world->AddLightBox(below);
    two.world->SetLightBoxBits(edge), two.world->SetLightBoxBits(below), two.world->ClearLightBoxBits(edge);
    EXPECT_EQ(
        std::make_pair(two.world->GetCell(1, 0) & World::kInLightBox, two.world->GetCell(0, 1) & World::kInLightBox),
        std::make_pair(0u, uint32_t(World::kInLightBox)));
}

TEST(WorldEdit, FillOfAHugeMazeNeedsNoDeepStack)
{
    MapFixture map(1, 1);
    World w(&map.resources); // a new map: empty, 1024 square
    ASSERT_EQ(std::make_pair(w.GetWidth(), w.GetHeight()), std::make_pair(1024, 1024));
    // A serpentine corridor: wall rows with a gap at alternating ends.
    for (int y = 1; y < 1024; y += 2)
        for (int x = 0; x < 1024; ++x)
            if (x != ((y / 2) % 2 ? 0 : 1023))
                w.SetTileVariant(x, y, MapFixture::kBrick, 0);
    w.FillRegion(0, 0, MapFixture::kWater);
    EXPECT_EQ(w.GetBlockAt(1023, 1022), MapFixture::kWater);
    EXPECT_EQ(w.GetBlockAt(0, 1023), MapFixture::kWater) << "the last gap";
    EXPECT_EQ(w.GetBlockAt(5, 1), MapFixture::kBrick);
    // A ray along the open top row finds a wall a thousand cells on.
    w.SetTileVariant(999, 0, MapFixture::kBrick, 0);
    int tx = -1;
    EXPECT_GT(w.CastRay(nullptr, nullptr, 16, 16, 1023 * 32, 16, &tx, nullptr, nullptr), 0.0f);
    EXPECT_EQ(tx, 999);
}

TEST(WorldQueries, WaterAtNegativePixels)
{
    MapFixture map(4, 4);
    map.world->SetTile(0, 0, MapFixture::kWater);
    float depth = 0; // truncation toward zero gives tile 0
    const bool at[] = {map.world->GetWaterAt(-31, -1, &depth), map.world->GetWaterAt(40, 0, nullptr),
                       map.world->GetWaterAt(-32, 0, nullptr)};
    EXPECT_EQ(std::make_tuple(at[0], at[1], at[2], depth), std::make_tuple(true, false, false, 0.6f));
}

// Blasts over a walled map, each wall's damage whole after each ('r' rubble)
// and the wall bodies left: walls behind others are spared, destroyed ones
// lose their body, and blasts that are not finite are ignored.
TEST(WorldBlast, DamageReachesOnlyOpenWallsAndDestroysBodies)
{
    MapFixture map(12, 10);
    World& w = *map.world;
    for (int i = 1; i < 9; ++i) {
        map.Wall(3, i);
        map.Wall(11, i, i * 20);
        if (i > 2 && i < 7)
            map.Wall(7, i);
    }
    map.Wall(5, 5), map.Wall(6, 5), map.Wall(0, 0), map.Wall(5, 9);
    EXPECT_TRUE(w.BuildWallBodies()) << "without a physics engine there is nothing to build";
    EXPECT_EQ(w.GetWallBodyCount(), 0);
    PhysEng::PhysicsEngine physics;
    w.SetPhysics(&physics, nullptr);
    ASSERT_TRUE(w.BuildWallBodies());
    Util::SeedRandom(11);
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    const float blasts[][4] = {{150, 176, 400, 10},         {176, 100, 300, 80},   {300, 176, 900, 150},
                               {150, 176, 1e9f, 40},        {nan, 176, 400, 100},  {150, 176, inf, 100},
                               {-3e38f, 3e38f, 400, 3e38f}, {-40, -40, 5000, 200}, {380, 300, 2000, 90},
                               {176, 100, -1e7f, 80},       {150, 290, 3000, 100}, {150, 176, 3000, 100}};
    std::ostringstream o;
    for (auto [x, y, power, radius] : blasts) {
        w.ApplyBlastDamage(x, y, power, radius);
        o << "blast " << x << "," << y << " power " << power << " radius " << radius << ": bodies "
          << w.GetWallBodyCount() << " " << physics.GetBodyCount() << "\n";
        for (int ty = 0; ty < 10; ++ty) {
            for (int tx = 0; tx < 12; ++tx)
                if (w.GetCell(tx, ty) & World::kWall)
                    o << std::setw(4) << w.GetDamage(tx, ty) << (w.GetCell(tx, ty) & World::kRubble ? 'r' : ' ');
                else
                    o << "    .";
            o << "\n";
        }
    }
    TestSupport::ExpectMatchesGoldenText("game/world/map/golden", "blasts", o.str());
    physics.Clear(); // the wall bodies are the physics engine's
}
