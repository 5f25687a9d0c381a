// The one table hosts translate X11 keysyms through, and what the keys do
// to the tools and views of a session on a real X window.
#include "EditorRig.h"
#include "engine/core/Random.h"
#include "support/DisplayCheck.h"

#include "game/shell/editor/EditorKeys.h"
#include "game/world/map/ILight.h"
#include "game/world/system/GameSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// By number: the codes are the editor's historical ones, which every host
// sends.
TEST(EditorKeys, KeysymsBecomeTheEditorsCodes)
{
    using namespace EditorKeys;
    const struct {
        unsigned long keysym;
        unsigned code;
    } table[] = {{'v', 0x56},    {'V', 0x56},    {'3', 0x33},    {0x20, 0x20},    {0xffff, 0x2E}, {0x2b, 0xBB},
                 {0xffab, 0x6B}, {0x2d, 0xBD},   {0xffad, 0x6D}, {0xff51, 0x25},  {0xffe4, 0x11}, {0xffe1, 0x10},
                 {0xffe9, 0x12}, {0xfe03, 0x12}, {0xffbe, 0x70}, {0x1008ff11, 0}, {0xff08, 0x08}, {0xff09, 0x09},
                 {0xff0d, 0x0D}, {0xff8d, 0x0D}, {0xff1b, 0x1B}, {0xff9f, 0x2E},  {0xff50, 0x24}, {0xff97, 0x26},
                 {0xff53, 0x27}, {0xff99, 0x28}, {0xff55, 0x21}, {0xff56, 0x22},  {0xff57, 0x23}, {0xffaa, 0x6A},
                 {0xffaf, 0x6F}, {0xffb3, 0x63}, {0xffc9, 0x7B}, {0xffe3, 0x11},  {0xffe8, 0x12}, {0x3d, 0xBB},
                 {0x5f, 0xBD},   {0xffe2, 0x10}, {0xffea, 0x12}, {0xffb0, 0x60},  {0xff52, 0x26}, {0xff54, 0x28}};
    for (const auto& k : table)
        EXPECT_EQ(EditorKeyFromKeysym(k.keysym), k.code) << std::hex << k.keysym;
    EXPECT_TRUE(IsPlus(0x2B) && IsPlus(OemPlus) && IsPlus(Add) && IsMinus(0x2D) && !IsMinus(Delete));
}

using namespace EditorKeys;
using namespace EditorTest;

// The keys that change how the tools act, the view's edges, a second
// window's own view and the minimap's pace, on a 60 x 40 map.
TEST(EditorSession, KeysStepTheToolsAndEachWindowKeepsItsView)
{
    REQUIRE_DISPLAY();
    TestSupport::TempDir dir;
    const std::string folder = dir.File("editor");
    EditorTest::Session s;
    std::string why;
    ASSERT_TRUE(s.Open(folder, &why)) << why;
    IEditorUI* ui = s.ui;
    EditorTest::View* view = s.view.get();
    Driver drive{ui, view};
    World* world = s.game->GetWorld();
    auto variant = [&](int x, int y) {
        return int((world->GetCell(x, y) & World::kVariantMask) >> World::kVariantShift);
    };
    ui->NewLevel();
    ui->ResizeLevel(60, 40, 0, 0);
    // The tiles' variants are drawn at random; the minimap's picture is golden.
    Util::SeedRandom(7);

    // A held 1 or 4 paints the first or fourth variant where the pointer
    // goes, until let go, whatever other digit is tapped: on row 4, then 7.
    s.Pick(u"Floors", u"grass");
    for (int d : {4, 1}) {
        const int y = 8 - d;
        ui->MouseMove(view, 5 * 32 + 5, float(y * 32 + 5));
        drive.Key(Digit(d), [&] {
            drive.Key(Digit(5 - d));
            ui->MouseMove(view, 6 * 32 + 5, float(y * 32 + 5));
        });
        ui->MouseMove(view, 7 * 32 + 5, float(y * 32 + 5));
        EXPECT_EQ(std::vector<int>({variant(5, y), variant(6, y), world->GetBlockAt(7, y)}),
                  std::vector<int>({d - 1, d - 1, -1}));
    }
    // Not while a drag pans the view.
    drive.Key(Space, [&] { ui->LeftButtonDown(view, 5, 5), drive.Key(Digit(2)), ui->LeftButtonUp(view, 5, 5); });
    // With R held a line takes every third cell, on the upper row of its drag.
    s.Pick(u"Walls", u"brick wall");
    drive.Key(Letter('R'),
              [&] { drive.Key(Shift, [&] { drive.Drag(2 * 32 + 5, 12 * 32 + 5, 11 * 32 + 5, 10 * 32 + 5); }); });
    // E with the fill tool paints the empty region's cells along its edges
    // with other blocks.
    s.Pick(u"Floors", u"grass");
    drive.Key(Letter('F'));
    ui->MouseMove(view, 30 * 32, 30 * 32);
    drive.Key(Letter('E'));

    // X keeps the object tool's preview on its row, Y on its column.
    s.Pick(u"Objects", u"metal barrel");
    ui->MouseMove(view, 400, 300);
    drive.Key(Letter('X'), [&] { ui->MouseMove(view, 500, 380); });
    drive.Key(Letter('Y'), [&] { ui->MouseMove(view, 600, 420); });
    ui->LeftButtonDown(view, 600, 420);
    ui->LeftButtonUp(view, 600, 420);
    IResource* barrel = s.palette.Find(u"Objects", u"metal barrel");
    IResource* pine = s.palette.Find(u"Objects", u"pine");
    ASSERT_TRUE(barrel && pine);
    // A pine on the barrel: clicks there take each in turn; Delete takes the pine.
    s.Pick(u"Objects", u"pine");
    drive.Click(496, 416);
    drive.Key(Letter('V'));
    drive.Click(500, 420);
    drive.Click(500, 420);
    drive.Key(Delete);
    EXPECT_EQ(ObjectsText(), std::to_string(barrel->GetId()) + " 496 416 0\n");
    // The scatter brush held down places again once past 32 pixels: 32 is not enough, 33 is.
    ui->AddClipboardItem(barrel->GetId());
    ui->SetScatterOptions(false, 0, 1, 0);
    drive.Key(Letter('S'));
    drive.Drag(1000, 200, 1020, 200);
    ui->LeftButtonDown(view, 1020, 200);
    ui->MouseMove(view, 1052, 200);
    ui->MouseMove(view, 1085, 200);
    ui->LeftButtonUp(view, 1060, 200);
    drive.Key(Letter('V'));
    TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "keys_objects", ObjectsText());

    // Ctrl with a letter picks no tool; Alt and Ctrl together (AltGr) are no
    // Ctrl. A brush stroke paints the tiles it passes once each, the right
    // button empties them.
    drive.Key(Letter('B'));
    s.Pick(u"Floors", u"grass");
    ui->KeyDown(view, Ctrl);
    drive.Key(Letter('V'));
    EXPECT_EQ(ui->GetTool(), 2);
    ui->KeyDown(view, Alt);
    drive.Key(Letter('F'));
    EXPECT_EQ(ui->GetTool(), 9) << "Ctrl and then Alt are no Ctrl either";
    ui->KeyUp(view, Alt), ui->KeyUp(view, Ctrl);
    drive.Key(Letter('B'));
    ui->KeyDown(view, Alt), ui->KeyDown(view, Ctrl);
    ui->MouseMove(view, 20 * 32 + 5, 20 * 32 + 5);
    ui->LeftButtonDown(view, 20 * 32 + 5, 20 * 32 + 5);
    EXPECT_FALSE(ui->MouseMove(view, 20 * 32 + 20, 20 * 32 + 20)) << "the same tile";
    EXPECT_TRUE(ui->MouseMove(view, 22 * 32 + 5, 22 * 32 + 5));
    ui->LeftButtonUp(view, 22 * 32 + 5, 22 * 32 + 5);
    ui->KeyUp(view, Ctrl), ui->KeyUp(view, Alt);
    ui->RightButtonDown(view, 22 * 32 + 5, 22 * 32 + 5), ui->RightButtonUp(view, 22 * 32 + 5, 22 * 32 + 5);
    // A click after the stroke ended paints the tile again, whatever tile.
    s.Pick(u"Walls", u"brick wall");
    drive.Click(5, 5);
    EXPECT_TRUE(world->GetCell(0, 0) & World::kWall);
    s.Pick(u"Floors", u"grass");
    drive.Key(Digit(1));
    EXPECT_EQ(world->GetBlockAt(0, 0), world->GetBlockAt(5, 5));
    // The object tool with a block picked places nothing; it forgets the
    // brush's cell, so a digit paints nowhere until the pointer moves.
    const std::string placed = ObjectsText();
    drive.Key(Letter('O')), drive.Click(10, 10), drive.Key(Letter('B')), drive.Key(Digit(2));
    EXPECT_EQ(std::make_pair(ObjectsText(), variant(0, 0)), std::make_pair(placed, 0));
    // Delete with the light area tool takes the areas at its start point;
    // the cells it shared with the area that stays keep their mark.
    drive.Key(Letter('A'));
    drive.Drag(64, 64, 192, 192);
    drive.Drag(160, 64, 448, 192);
    ASSERT_EQ(world->GetLightBoxCount(), 2);
    ui->MouseMove(view, 100, 100);
    drive.Key(Delete);
    ASSERT_EQ(world->GetLightBoxCount(), 1);
    EXPECT_EQ(std::make_pair(world->GetLightBox(0)->x0, (world->GetCell(5, 3) & World::kInLightBox) != 0),
              std::make_pair(160.0f, true));
    // The tool taken up again starts with no point.
    ui->MouseMove(view, 400, 100);
    EXPECT_NE(ui->GetLightBoxAtCursor(), nullptr);
    drive.Key(Letter('V'));
    drive.Key(Letter('A'));
    EXPECT_EQ(ui->GetLightBoxAtCursor(), nullptr);
    // The level's only area goes too, and no cell stays in one.
    ui->MouseMove(view, 400, 100);
    drive.Key(Delete);
    EXPECT_EQ(world->GetLightBoxCount(), 0);
    // The three rows, the fill's edges, the one tile left of the stroke.
    TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "keys_map", MapText(world));

    // The light tool's size stops at 16 and 1024, a placed light's at 32.
    drive.Key(Letter('L'));
    for (int i = 0; i < 30; ++i)
        drive.Key(OemMinus);
    drive.Click(200, 600);
    for (int i = 0; i < 110; ++i)
        drive.Key(Add);
    drive.Click(800, 600);
    drive.Key(Letter('V'));
    drive.Click(206, 600);
    EXPECT_EQ(ui->GetSelectedLight(), nullptr) << "a light is picked within 6 pixels";
    drive.Click(205, 595);
    ASSERT_NE(ui->GetSelectedLight(), nullptr);
    EXPECT_EQ(ui->GetSelectedLight()->GetSize(), 16.0f);
    drive.Key(Subtract);
    EXPECT_EQ(ui->GetSelectedLight()->GetSize(), 32.0f);
    drive.Click(800, 600);
    EXPECT_EQ(ui->GetSelectedLight()->GetSize(), 1024.0f);
    drive.Key(0x2B);
    EXPECT_EQ(ui->GetSelectedLight()->GetSize(), 1024.0f);

    // A rectangle drag scrolls 32 pixels a move within 20 pixels of the
    // left and top and past 10 of the right and bottom, once it left them,
    // and not past the level's edge, from a view half a tile off it.
    ui->SetViewSize(640, 480);
    ui->CenterViewOnMiniMap(35, 26);
    drive.Key(Letter('B'));
    ui->KeyDown(view, Ctrl);
    ui->MouseMove(view, 10, 10);
    ui->LeftButtonDown(view, 10, 10);
    for (auto p : {std::pair<int, int>{5, 5}, {20, 20}, {19, 19}, {631, 471}, {630, 470}})
        ui->MouseMove(view, float(p.first), float(p.second));
    ui->LeftButtonUp(view, 630, 470);
    EXPECT_EQ(s.game->GetGameSystem()->Camera().x, 32.0f);
    // Begun on one edge only, it does not scroll along it either.
    drive.Drag(5, 200, 5, 300);
    ui->KeyUp(view, Ctrl);
    // Without R a floor's line takes every cell, each of a variant drawn for it.
    s.Pick(u"Floors", u"concrete"), drive.Key(Letter('B'));
    drive.Key(Shift, [&] { drive.Drag(2 * 32 + 5, 14 * 32 + 5, 11 * 32 + 5, 14 * 32 + 5); });
    std::set<int> drawn;
    for (int x = 3; x <= 12; ++x) // a tile on from the view, on the rectangle's grass
        drawn.insert(world->GetBlockAt(x, 15) != world->GetBlockAt(x, 14) ? variant(x, 15) : -1);
    EXPECT_TRUE(!drawn.count(-1) && drawn.size() > 2) << "all concrete, of more variants than two";
    // A second window pans alone; closed and opened again, it starts afresh.
    const unsigned long second = s.windows.Make(320, 240);
    ASSERT_NE(second, 0u);
    EditorTest::View other(second);
    drive.Key(Letter('P'));
    int w = 0, h = 0;
    const std::vector<uint32_t> main = NextFrame(s, dir.File("main"), &w, &h);
    for (int round = 0; round < 2; ++round) {
        ui->MouseMove(&other, 50, 50);
        ui->LeftButtonDown(&other, 100, 100);
        ui->MouseMove(&other, 90, 90);
        ui->LeftButtonUp(&other, 90, 90);
        ui->MouseMove(&other, 50, 50);
        EXPECT_TRUE(round || NextFrame(s, dir.File("again"), &w, &h) == main) << "drawn by its own view";
        ui->MouseMove(view, 0, 0);
        ui->ReleaseWindow(second);
    }
    TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "other_window", other.log);

    // The minimap draws a resized level at once, a changed tile at the
    // hundredth quiet tick, and its frame again once the view moved.
    EXPECT_TRUE(ui->MiniMapTick(s.window));
    world->SetTile(0, 0, -1);
    int ticks = 1;
    while (!ui->MiniMapTick(s.window) && ticks < 200)
        ++ticks;
    EXPECT_EQ(ticks, 100);
    // Its point (100, 50) of a 60 x 40 map is (960, 480), centred in the view.
    ui->CenterViewOnMiniMap(100, 50);
    EXPECT_TRUE(ui->MiniMapTick(s.window));
    ui->MouseMove(view, 0, 0); // a pointer move alone moves no view
    EXPECT_FALSE(ui->MiniMapTick(s.window));

    TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "keys_view", view->log);
    // Capture-the-flag flags too close: said when saving, saved all the same.
    ui->SetGameMode(1);
    s.Pick(u"Objects", u"finland flag"), drive.Click(1200, 800);
    s.Pick(u"Objects", u"russian flag"), drive.Click(1300, 800);
    drive.Key(Letter('V'));
    boxes.clear(), Ui::SetMessageBackend(RecordBox);
    EXPECT_TRUE(SaveTo(ui, dir.File("close.lvl")));
    Ui::SetMessageBackend(nullptr);
    EXPECT_EQ(boxes,
              std::vector<std::u16string>(
                  {u"Save level: Flag's distance to other flag must be at least 320 pixels.\nLevel can't be played"}));

    // The grid's line at 1600 pixels and the map's top and right edges,
    // with the camera at (1408, -96); a size the interface was not told of
    // yet gives way to the window's own.
    ui->SetViewSize(1024, 768);
    ui->CenterViewOnMiniMap(200, 50);
    const std::vector<uint32_t> low = NextFrame(s, dir.File("low"), &w, &h);
    EXPECT_NE(std::count(&low[188], &low[196], 0xFF0000B4u), 0) << "below the map's top, it reaches the window's top";
    // A brush of two held over the tile before the level's first paints the first.
    s.Pick(u"Floors", u"grass"), drive.Key(Letter('B'));
    ui->CenterViewOnMiniMap(0, 0), ui->MouseMove(view, 500, 370); // over the tile (-1, -1)
    for (int i = 0; i < 11; ++i)
        drive.Key(i < 9 ? OemMinus : i < 10 ? Add : Digit(3));
    EXPECT_EQ(std::make_pair(world->GetBlockAt(0, 0) >= 0, variant(0, 0)), std::make_pair(true, 2));
    world->SetTile(0, 0, -1);
    ui->CenterViewOnMiniMap(200, 30);
    ui->SetViewSize(640, 480);
    // A barrel's preview under the pointer on the level's top pixel row, in a level with no window or tree.
    s.Pick(u"Objects", u"metal barrel");
    ui->MouseMove(view, 300, 96);
    const std::vector<uint32_t> pixels = NextFrame(s, dir.File("frame"), &w, &h);
    ASSERT_EQ(std::make_pair(w, h), std::make_pair(1024, 768));
    EXPECT_NE(std::count(&pixels[size_t(760 * w + 188)], &pixels[size_t(760 * w + 196)], 0xFF0000B4u), 0)
        << "the grid's line reaches the window's foot";
    std::vector<uint32_t> crop;
    for (int y = 40; y < 160; ++y)
        crop.insert(crop.end(), &pixels[size_t(y * w + 100)], &pixels[size_t(y * w + 580)]);
    TestSupport::ExpectMatchesGolden("game/shell/editor/golden", "grid", crop, 480, 120);
    // Light areas less than a pixel past the view's top and right edges are
    // not outlined on them.
    drive.Key(Letter('A'));
    world->AddLightBox(new World::LightBox(1500, -200, 1600, -96.5f));
    world->AddLightBox(new World::LightBox(1408 + 1024.5f, 0, 2500, 100));
    const std::vector<uint32_t> edges = NextFrame(s, dir.File("edges"), &w, &h);
    ASSERT_EQ(edges.size(), pixels.size());
    int yellow = 0;
    for (int i = 0; i < w; ++i)
        yellow += (edges[size_t(i)] & 0xFFFFFFu) == 0x01EAFFu;
    for (int y = 0; y < h; ++y)
        yellow += (edges[size_t(y * w + w - 1)] & 0xFFFFFFu) == 0x01EAFFu;
    EXPECT_EQ(yellow, 0);
    // On a level taller than the grid's step its line crosses the view too:
    // at 1600 pixels, 320 above the level's foot.
    ui->ResizeLevel(60, 60, 0, 0), ui->CenterViewOnMiniMap(50, 167);
    const std::vector<uint32_t> tall = NextFrame(s, dir.File("tall"), &w, &h);
    std::vector<int> across;
    for (int y = 0; y < h; ++y)
        if (std::count(&tall[size_t(y * w + 300)], &tall[size_t(y * w + 340)], 0xFF0000B4u) == 40)
            across.push_back(y);
    EXPECT_EQ(across, std::vector<int>({381, 701}));
    ui->ResizeLevel(60, 40, 0, 0);

    // A level smaller than the minimap frames the view a pixel a pixel: the
    // frame's far corner, the camera's (-896, -672) and a player's 1024 x
    // 768 screen, is at (128, 96) in the picture, not (133, 100).
    ui->CenterViewOnMiniMap(-40, -30);
    ui->ResizeLevel(6, 4, 0, 0);
    const unsigned long mini = s.windows.Make(200, 200);
    ASSERT_NE(mini, 0u);
    ui->MiniMapTick(mini);
    const std::vector<uint32_t> map =
        NextFrame(s, dir.File("minimap"), &w, &h, [&] { ui->DrawMiniMap(mini, 200, 200); });
    ASSERT_EQ(map.size(), size_t(200 * 200));
    TestSupport::ExpectMatchesGolden("game/shell/editor/golden", "minimap", map, 200, 200);
    // With the view shown closed, a click on the minimap still moves its frame.
    ui->ReleaseWindow(s.window);
    ui->CenterViewOnMiniMap(10, 10);
    EXPECT_TRUE(ui->MiniMapTick(mini));
}
