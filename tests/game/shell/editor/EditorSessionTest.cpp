// A level made from nothing through the editing interface alone, as the
// editor program drives it with a view on a real X window: the map sized,
// painted, filled and lit, start points, flags, a door, a window and a
// light placed, moved, cloned and deleted, then saved. The file reads back
// as made, the real server hosts it and headless players download it and
// play.
#include "EditorRig.h"
#include "support/DisplayCheck.h"

#include "HostedLevel.h"
#include "engine/core/Random.h"
#include "engine/files/FileManager.h"
#include "engine/render/ITexture.h"
#include "game/shell/editor/EditorKeys.h"
#include "game/world/map/ILight.h"
#include "game/world/map/LevelFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using namespace EditorKeys;
using namespace EditorTest;

constexpr struct {
    int w, h, count;
} kCrop{240, 180, 9};

int CountObjects()
{
    int count = 0;
    Services().objects->ForEachObject([&](Object*) { ++count; });
    return count;
}

Object* OnlyObjectOf(IResource* definition)
{
    Object* found = nullptr;
    int count = 0;
    Services().objects->ForEachObject([&](Object* o) {
        if (o->GetDefinitionId() == definition->GetId())
            found = o, ++count;
    });
    return count == 1 ? found : nullptr;
}

} // namespace

TEST(EditorSession, ALevelFromNothingIsSavedHostedAndPlayed)
{
    REQUIRE_DISPLAY();
    TestSupport::TempDir dir;
    const std::string folder = dir.File("editor"), saved = folder + "/levels/editor_made.lvl";
    // A folder of its own: the Editor program's tests keep theirs beside it.
    const std::string shots = std::string(VORNHAL_BUILD_DIR) + "/screenshots/editor/session";
    fs::remove_all(shots);
    fs::create_directories(shots);
    boxes.clear();
    Ui::SetMessageBackend(RecordBox);
    std::vector<uint8_t> level;
    int finland = 0, russia = 0;
    {
        EditorTest::Session s;
        std::string why;
        ASSERT_TRUE(s.Open(folder, &why)) << why;
        // Painted floors take random variants: the same ones every run.
        Util::SeedRandom(41);
        IEditorUI* ui = s.ui;
        EditorTest::View* view = s.view.get();
        Driver drive{ui, view};
        World* world = s.game->GetWorld();
        ASSERT_EQ(s.palette.pages.size(), 3u);

        // A new map: sizes nobody can hold change nothing; an empty map is used whole. The object tool's
        // preview goes with the old map and comes back.
        s.Pick(u"Objects", u"metal barrel"), ui->MouseMove(view, 600, 300);
        ui->NewLevel();
        ui->ResizeLevel(40, 30, 0, 0);
        ui->MouseMove(view, 610, 300);
        EXPECT_EQ(CountObjects(), 1);
        for (auto bad : {std::pair<int, int>{0, 30}, {-3, 30}, {5000, 30}, {40, 0}, {40, 5000}})
            ui->ResizeLevel(bad.first, bad.second, 0, 0);
        int w = 0, h = 0, l = -1, t = -1, r = -1, b = -1;
        ui->GetLevelSize(&w, &h);
        ui->GetUsedArea(&l, &t, &r, &b);
        EXPECT_EQ(std::vector<int>({w, h, l, t, r, b}), std::vector<int>({40, 30, 0, 0, 39, 29}));
        ui->SetLevelName(u"Editor made, with a name longer than the sixty-four units a level keeps");
        EXPECT_EQ(std::u16string(ui->GetLevelName()).size(), 64u);
        ui->SetLevelName(u"Editor Made");
        ui->SetGameMode(1);
        ui->SetCompressBlocks(true);

        // Grass over everything with the fill tool, a concrete yard by a
        // rectangle, a brick wall by a line, dirt with a wide brush.
        s.Pick(u"Floors", u"grass");
        EXPECT_EQ(ui->GetTool(), 2);
        drive.Key(Letter('F'));
        ui->MiniMapChanged();
        drive.Click(100, 100);
        EXPECT_TRUE(ui->TakeLevelEdit());
        drive.Click(100, 100);
        EXPECT_FALSE(ui->TakeLevelEdit()) << "a fill over its own block changes nothing";
        EXPECT_TRUE(ui->MiniMapChanged() && !ui->MiniMapChanged()) << "the first fill lost, or drawn twice";
        s.Pick(u"Floors", u"concrete");
        EXPECT_EQ(ui->GetTool(), 9) << "a palette pick keeps the fill tool";
        drive.Key(Letter('B'));
        drive.Key(Ctrl, [&] { drive.Drag(15 * 32 + 5, 8 * 32 + 5, 20 * 32 + 5, 12 * 32 + 5); });
        s.Pick(u"Walls", u"brick wall");
        ui->KeyDown(view, Shift);
        ui->MouseMove(view, 10 * 32 + 5, 5 * 32 + 5);
        ui->LeftButtonDown(view, 10 * 32 + 5, 5 * 32 + 5);
        ui->MouseMove(view, 11 * 32 + 5, 20 * 32 + 5);
        ui->KeyUp(view, Shift);
        ui->LeftButtonUp(view, 11 * 32 + 5, 20 * 32 + 5);
        s.Pick(u"Floors", u"dirt");
        for (int i = 0; i < 18; ++i) // up to the largest, 10, and down to 3
            drive.Key(i == 0 ? OemPlus : i < 11 ? Add : OemMinus);
        ui->MouseMove(view, 2 * 32 + 5, 24 * 32 + 5);
        ui->LeftButtonDown(view, 2 * 32 + 5, 24 * 32 + 5);
        for (int x : {5, 8})
            ui->MouseMove(view, float(x * 32 + 5), 24 * 32 + 5);
        ui->LeftButtonUp(view, 8 * 32 + 5, 24 * 32 + 5);
        EXPECT_TRUE(ui->TakeLevelEdit());
        // A pan there and back holds the pointer while it lasts and edits nothing.
        drive.Key(Letter('P'));
        drive.Drag(500, 400, 510, 400);
        drive.Drag(500, 400, 490, 400);
        ui->RightButtonDown(view, 500, 400);
        ui->RightButtonUp(view, 500, 400);
        EXPECT_FALSE(ui->TakeLevelEdit());
        drive.Key(Letter('B'));
        ui->MouseMove(view, 300, 200);
        // The engine's own input has the mouse: the view's moves do nothing.
        ASSERT_TRUE(ui->AttachInput(s.window));
        EXPECT_FALSE(ui->MouseMove(view, 10, 10));
        EXPECT_TRUE(ui->DetachInput() && !ui->IsInputAttached());
        // One Minus undoes one Plus: the brush is two tiles square below.
        drive.Key(OemMinus);
        // Grass, the yard, the wall's column, dirt three tiles square at each
        // stop, each tile its own variant, the press's too.
        TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "session_map", MapText(world));

        // A light area, its menu, and its brightness.
        drive.Key(Letter('A'));
        drive.Drag(66, 60, 250, 200);
        ASSERT_EQ(world->GetLightBoxCount(), 1);
        EXPECT_TRUE(ui->TakeLevelEdit());
        World::LightBox* box = world->GetLightBox(0);
        EXPECT_EQ(std::vector<float>({box->x0, box->y0, box->x1, box->y1}), std::vector<float>({64, 64, 256, 192}));
        EXPECT_TRUE(world->GetCell(3, 3) & World::kInLightBox);
        ui->RightButtonDown(view, 250, 200);
        EXPECT_FALSE(ui->TakeLevelEdit());
        ASSERT_EQ(ui->GetLightBoxAtCursor(), box);
        view->areaMenuChoice = [&] { ui->GetLightBoxAtCursor()->SetBrightness(0.5f); };
        ui->RightButtonDown(view, 250, 200);
        EXPECT_TRUE(ui->TakeLevelEdit()) << "a brightness chosen from the menu";
        view->areaMenuChoice = nullptr;

        // Start points and flags of both teams, a door and a window in the wall.
        struct Place {
            const char16_t* name;
            float x, y;
        };
        const Place places[] = {{u"finland start", 96, 96},  {u"russia start", 896, 640}, {u"finland flag", 160, 100},
                                {u"russian flag", 832, 640}, {u"wooden door", 384, 512},  {u"window", 320, 384},
                                {u"metal barrel", 704, 192}};
        std::map<std::u16string, IResource*> placed;
        for (const Place& p : places) {
            placed[p.name] = s.Pick(u"Objects", p.name);
            EXPECT_EQ(ui->GetTool(), 3);
            drive.Click(p.x, p.y);
        }
        // A resize moves the placed objects with the map; sizes nobody can
        // hold move nothing.
        Object* flag = OnlyObjectOf(placed[u"finland flag"]);
        ASSERT_NE(flag, nullptr);
        ui->ResizeLevel(41, 30, 1, 0);
        EXPECT_EQ(flag->GetX(), 192.0f);
        for (auto bad : {std::pair<int, int>{0, 30}, {5000, 30}, {40, 5000}})
            ui->ResizeLevel(bad.first, bad.second, 5, 5);
        ui->ResizeLevel(40, 30, 0, 0);
        EXPECT_EQ(std::make_pair(flag->GetX(), flag->GetY()), std::make_pair(160.0f, 96.0f));
        auto windowRows = [&] {
            std::string rows;
            for (int y = 0; y < 30; ++y)
                rows += (world->GetCell(10, y) & World::kWindow) ? '#' : '.';
            return rows;
        };
        const std::string rows = windowRows();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), '#'), 1) << "the window covers one wall cell";
        // A window's preview on the wall takes its mark away with it, and
        // the barrel's shown before it.
        s.Pick(u"Objects", u"metal barrel");
        ui->MouseMove(view, 320, 576);
        s.Pick(u"Objects", u"window");
        ui->MouseMove(view, 320, 576);
        EXPECT_EQ(CountObjects(), 8) << "seven placed and the preview";
        drive.Key(Letter('L'));
        EXPECT_EQ(CountObjects(), 7) << "the preview goes with its tool";
        EXPECT_TRUE(ui->TakeLevelEdit());
        drive.Click(500, 400);
        EXPECT_EQ(std::make_pair(Services().objects->CountLights(), ui->TakeLevelEdit()), std::make_pair(1, true));

        // The move tool: the door dragged 64 pixels right and turned, the
        // light picked, moved, cloned through its menu, the clone deleted.
        drive.Key(Letter('V'));
        Object* barrel = OnlyObjectOf(placed[u"metal barrel"]);
        ASSERT_NE(barrel, nullptr);
        drive.Click(barrel->GetX() + 8, barrel->GetY() + 8);
        EXPECT_FALSE(ui->TakeLevelEdit()) << "a selection is no edit";
        drive.Key(Delete);
        EXPECT_EQ(std::make_pair(CountObjects(), ui->TakeLevelEdit()), std::make_pair(6, true));
        drive.Key(Delete);
        EXPECT_EQ(CountObjects(), 6) << "one object a press";
        EXPECT_FALSE(ui->TakeLevelEdit());
        // The one placed object of a kind and its picture's centre.
        const auto centre = [&](const char16_t* kind) {
            Object* o = OnlyObjectOf(placed[kind]);
            ITexture* image = o ? placed[kind]->GetImage() : nullptr;
            if (!image)
                return std::make_tuple(static_cast<Object*>(nullptr), 0.0f, 0.0f);
            return std::make_tuple(o, o->GetX() + float(image->GetWidth()) / 2,
                                   o->GetY() + float(image->GetHeight()) / 2);
        };
        const auto [door, cx, cy] = centre(u"wooden door");
        ASSERT_NE(door, nullptr);
        EXPECT_TRUE(ui->MouseMove(view, cx, cy)) << "hovered";
        drive.Drag(cx, cy, cx + 64, cy);
        EXPECT_EQ(std::make_pair(door->GetX(), door->GetY()), std::make_pair(448.0f, 512.0f));
        EXPECT_TRUE(ui->TakeLevelEdit());
        // The window dragged a cell down its wall covers that cell instead;
        // back, the door chosen again.
        const auto [pane, wx, wy] = centre(u"window");
        ASSERT_NE(pane, nullptr);
        for (float dy : {32.0f, 0.0f}) {
            ui->MouseMove(view, wx, wy + 32 - dy);
            drive.Drag(wx, wy + 32 - dy, wx, wy + dy);
            EXPECT_EQ(windowRows(), dy > 0 ? "." + rows.substr(0, 29) : rows);
            EXPECT_TRUE(ui->TakeLevelEdit());
        }
        ui->MouseMove(view, cx + 64, cy);
        drive.Click(cx + 64, cy);
        // Turned by the right button: back 30 degrees for 30 pixels right, the
        // pointer put back and let go; then Right turns to the next 45, a
        // whole turn being none.
        ui->RightButtonDown(view, cx + 64, cy);
        ui->MouseMove(view, cx + 94, cy);
        EXPECT_EQ(door->GetAngle(), 330.0f);
        ui->MouseMove(view, cx + 64, cy); // the warp's own motion
        EXPECT_EQ(door->GetAngle(), 330.0f);
        ui->RightButtonUp(view, cx + 64, cy);
        EXPECT_TRUE(ui->TakeLevelEdit()) << "a turn is an edit";
        std::vector<float> turned; // and Left back
        for (int key : {Right, Right, Left, Right})
            drive.Key(key), turned.push_back(door->GetAngle());
        EXPECT_EQ(turned, (std::vector<float>{0, 45, 0, 45}));
        drive.Drag(700, 100, 760, 100); // a press on bare ground lets the door go
        EXPECT_EQ(std::make_pair(door->GetX(), door->GetY()), std::make_pair(448.0f, 512.0f));
        ui->LeftButtonDown(view, 498, 402);
        ASSERT_NE(ui->GetSelectedLight(), nullptr);
        ui->MouseMove(view, 560, 420);
        ui->LeftButtonUp(view, 560, 420);
        EXPECT_EQ(ui->GetSelectedLight()->GetX(), 560.0f);
        // The clone takes all the light's properties say; all but the turn
        // are put back after, for the picture, and the turn is saved.
        ILight* first = ui->GetSelectedLight();
        const int type = first->GetType();
        const float angle = first->GetAngle(), power = first->GetPower(), size = first->GetSize();
        float red = 0, green = 0, blue = 0;
        first->GetColor(&red, &green, &blue);
        first->SetType(type + 1);
        first->SetAngle(angle + 90.0f);
        first->SetPower(power / 2);
        first->SetSize(size + 50.0f);
        first->SetColor(0.25f, 0.5f, 0.75f);
        ui->RightButtonDown(view, 560, 420);
        drive.Key(Clone);
        EXPECT_EQ(std::make_pair(Services().objects->CountLights(), ui->TakeLevelEdit()), std::make_pair(2, true));
        ui->LeftButtonDown(view, 610, 420);
        ui->LeftButtonUp(view, 610, 420);
        EXPECT_FALSE(ui->TakeLevelEdit());
        {
            ILight* clone = ui->GetSelectedLight();
            ASSERT_NE(clone, nullptr);
            ASSERT_NE(clone, first);
            float cr = 0, cg = 0, cb = 0;
            clone->GetColor(&cr, &cg, &cb);
            // Type, angle, power, size and colour as changed; a clone stands 50 to the right.
            EXPECT_EQ(std::vector<float>({float(clone->GetType()), clone->GetAngle(), clone->GetPower(),
                                          clone->GetSize(), cr, cg, cb, clone->GetX(), clone->GetY()}),
                      std::vector<float>({float(type + 1), angle + 90.0f, power / 2, size + 50.0f, 0.25f, 0.5f, 0.75f,
                                          first->GetX() + 50.0f, first->GetY()}));
            first->SetType(type);
            first->SetPower(power);
            first->SetSize(size);
            first->SetColor(red, green, blue);
        }
        drive.Key(Delete);
        EXPECT_EQ(std::make_pair(Services().objects->CountLights(), ui->TakeLevelEdit()), std::make_pair(1, true));
        ui->LeftButtonDown(view, 560, 420);
        ui->LeftButtonUp(view, 560, 420);
        EXPECT_EQ(ui->GetSelectedLight()->GetX(), 560.0f) << "the first light stays";
        // The door selected again for the picture.
        drive.Click(cx + 64, cy);

        // A Space pan moves the view 4 pixels a mouse pixel; the motion the
        // cursor's warp back makes is no movement.
        ui->KeyDown(view, Space);
        EXPECT_EQ(view->cursor, 1) << "the hand before the pointer moves";
        ui->LeftButtonDown(view, 500, 400);
        ui->MouseMove(view, 550, 425);
        ui->Update();
        const size_t reported = view->coordinates.size();
        EXPECT_FALSE(ui->MouseMove(view, 500, 400));
        EXPECT_FALSE(ui->Update()) << "the warp's motion asks for no frame";
        EXPECT_EQ(view->coordinates.size(), reported);
        // Once 40 ms of frames went by a pan that moves draws at once; one
        // that did not move leaves it to the timer.
        for (const auto since = std::chrono::steady_clock::now();
             std::chrono::steady_clock::now() - since < std::chrono::milliseconds(50);)
            std::this_thread::yield();
        EXPECT_FALSE(ui->MouseMove(view, 500, 400));
        EXPECT_TRUE(ui->Update());
        EXPECT_TRUE(ui->MouseMove(view, 499, 400));
        ui->MouseMove(view, 500, 400); // the warp's own motion
        ui->MouseMove(view, 501, 400);
        ui->LeftButtonUp(view, 500, 400);
        EXPECT_FALSE(ui->RightButtonDown(view, 520, 410)) << "a tool took a press while Space pans";
        ui->RightButtonUp(view, 520, 410);
        ui->KeyUp(view, Space);
        EXPECT_EQ(view->cursor, 0);
        EXPECT_FALSE(ui->TakeLevelEdit());
        ui->MouseMove(view, 300, 200);

        // A draw too soon after another is owed, not dropped.
        ui->Draw(s.window);
        ui->Draw(s.window);
        EXPECT_TRUE(ui->Update());
        // The view with each tool's marks on the level, against its golden
        // picture; the camera stands at (-200, -100).
        std::vector<uint32_t> strip(size_t(kCrop.w) * kCrop.count * kCrop.h);
        int crops = 0;
        auto frame = [&](int x, int y) {
            int w = 0, h = 0;
            const std::vector<uint32_t> pixels = NextFrame(s, shots + "/frame", &w, &h);
            ASSERT_EQ(std::make_pair(w, h), std::make_pair(1024, 768));
            for (int row = 0; row < kCrop.h; ++row)
                std::copy_n(&pixels[size_t(y + row) * size_t(w) + size_t(x)], kCrop.w,
                            &strip[size_t(row) * kCrop.w * kCrop.count + size_t(crops) * kCrop.w]);
            ++crops;
        };
        // The selected door's outline, the light's circle and red mark.
        frame(560, 490);
        // The light area under the cursor in red, its start cross in blue.
        drive.Key(Letter('A'));
        ui->MouseMove(view, 328, 228);
        frame(220, 130);
        // Dragged down from there: a cross at either end, the blue line
        // between them and the area yellow; a line makes no area.
        ui->LeftButtonDown(view, 328, 228);
        ui->MouseMove(view, 328, 288);
        frame(220, 130);
        ui->LeftButtonUp(view, 328, 288);
        // Nor does a click that drags nothing.
        ui->MouseMove(view, 420, 250), ui->LeftButtonDown(view, 420, 250), ui->LeftButtonUp(view, 420, 250);
        EXPECT_EQ(world->GetLightBoxCount(), 1);
        // Another tool shows no start cross; a rectangle of concrete being dragged, the two-tile brush square.
        drive.Key(Letter('B'));
        frame(220, 130);
        s.Pick(u"Floors", u"concrete");
        ui->MouseMove(view, 650, 300);
        ui->KeyDown(view, Ctrl);
        ui->LeftButtonDown(view, 650, 300);
        ui->MouseMove(view, 780, 360);
        frame(630, 270);
        ui->LeftButtonUp(view, 780, 360);
        ui->KeyUp(view, Ctrl);
        drive.Key(OemMinus);
        EXPECT_EQ(world->GetBlockAt(18, 8), world->GetBlockAt(15, 8));
        // A line of brick wall being dragged, on its upper row.
        s.Pick(u"Walls", u"brick wall");
        ui->MouseMove(view, 650, 430);
        ui->KeyDown(view, Shift);
        ui->LeftButtonDown(view, 650, 430);
        ui->MouseMove(view, 780, 470);
        frame(630, 400);
        ui->LeftButtonUp(view, 780, 470);
        ui->KeyUp(view, Shift);
        // The object tool's door turned by 45 degrees, a whole turn on, at the cursor.
        s.Pick(u"Objects", u"wooden door");
        for (int turns = 0; turns < 9; ++turns)
            drive.Key(Right);
        ui->MouseMove(view, 400, 600);
        frame(330, 520);
        // The light tool's circle at the level's top-left corner.
        drive.Key(Letter('L'));
        ui->MouseMove(view, 260, 190);
        frame(180, 80);
        // A light area's start cross on the level's top-left corner.
        drive.Key(Letter('A'));
        ui->MouseMove(view, 200, 100);
        frame(180, 80);
        ASSERT_EQ(crops, kCrop.count);
        TestSupport::ExpectMatchesGolden("game/shell/editor/golden", "view_tools", strip, kCrop.w * kCrop.count,
                                         kCrop.h);
        drive.Key(Letter('V'));
        const std::u16string picture = Util::Widen((shots + "/gamemap.png").c_str());
        EXPECT_TRUE(ui->ExportGameMap(picture.c_str()));
        // A picture that will not load is refused; the exported one loads back.
        EXPECT_FALSE(ui->ImportGameMap((picture + u".none").c_str()));
        EXPECT_TRUE(ui->ImportGameMap(picture.c_str()));

        // Saved through a descriptor.
        ASSERT_TRUE(SaveTo(ui, saved));
        EXPECT_TRUE(boxes.empty()) << "the flags stand far enough apart";
        level = TestSupport::ReadAll(saved);
        // A file removed while open has no name to be replaced under: the
        // level is written through the descriptor itself.
        {
            const std::string gone = folder + "/gone.lvl";
            const int fd = ::open(gone.c_str(), O_RDWR | O_CREAT, 0644);
            ::unlink(gone.c_str());
            EXPECT_TRUE(fd >= 0 && ui->SaveLevel(fd));
            std::vector<uint8_t> written(level.size() + 1);
            written.resize(size_t(std::max(ssize_t(0), ::pread(fd, written.data(), written.size(), 0))));
            ::close(fd);
            EXPECT_EQ(written, level);
        }

        // A file that fails to load leaves the level as it was.
        const std::string broken = folder + "/levels/broken.lvl";
        TestSupport::WriteAll(broken, level.data(), level.size() - 40);
        EXPECT_FALSE(ui->LoadLevelByName(Util::Widen(broken.c_str()).c_str()));
        ASSERT_TRUE(SaveTo(ui, folder + "/again.lvl"));
        EXPECT_EQ(TestSupport::ReadAll(folder + "/again.lvl"), level);

        // A save that cannot be written whole keeps the file it was to replace.
        drive.Key(Letter('B'));
        s.Pick(u"Walls", u"brick wall");
        drive.Click(20 * 32 + 200 + 5, 3 * 32 + 100 + 5); // the view starts at (-200, -100)
        ASSERT_TRUE(world->GetCell(20, 3) & World::kWall);
        EXPECT_FALSE(TestSupport::WriteCappedAt(level.size() / 2, [&] { return SaveTo(ui, saved); }));
        EXPECT_EQ(TestSupport::ReadAll(saved), level);

        // Loaded back into the editor, the level saves to the same bytes.
        const int fd = ::open(saved.c_str(), O_RDONLY);
        ASSERT_TRUE(ui->LoadLevel(fd));
        ::close(fd);
        EXPECT_EQ(CountObjects(), 6) << "what stood before the load is gone";
        ASSERT_TRUE(SaveTo(ui, folder + "/again.lvl"));
        EXPECT_EQ(TestSupport::ReadAll(folder + "/again.lvl"), level);
        // The scatter brush with no radius: one pine per stroke, and none
        // where a pine already stands within the range.
        IResource* pine = s.palette.Find(u"Objects", u"pine");
        ASSERT_NE(pine, nullptr);
        ui->AddClipboardItem(pine->GetId());
        ui->SetScatterOptions(true, 0, 2, 32);
        Util::SeedRandom(2); // a draw that turns it
        drive.Key(Letter('S'));
        for (int stroke = 0; stroke < 2; ++stroke) {
            drive.Click(700, 300);
            drive.Key(Letter('B')); // drops the preview shown after the stroke
            drive.Key(Letter('S'));
        }
        drive.Key(Letter('B'));
        // The one pine jittered to one of the eight directions, with all else placed.
        TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "session_objects", ObjectsText());
        // What the view showed the whole session: the pointer held by brush
        // strokes, pans and turns, the hand while Space pans, warps, tiles, menus.
        TestSupport::ExpectMatchesGoldenText("game/shell/editor/golden", "session_view", view->log);
        finland = placed[u"finland start"]->GetId(), russia = placed[u"russia start"]->GetId();
    }
    Ui::SetMessageBackend(nullptr);

    // Read back as made; the bytes the level format writes are its own
    // tests' concern.
    LevelContents contents;
    ASSERT_TRUE(TestGame::ReadLevelFile(saved, &contents));
    ASSERT_GT(contents.picture.size(), 8u) << "the game map's picture";
    EXPECT_EQ(std::string(contents.picture.begin() + 1, contents.picture.begin() + 4), "PNG");
    const auto starts = std::count_if(contents.objects.begin(), contents.objects.end(), [&](const LevelObject& o) {
        return o.definitionId == finland || o.definitionId == russia;
    });
    // Capture the flag, 40 x 30, compressed; an area, six objects (two starts), a light.
    EXPECT_EQ(std::make_tuple(contents.header.name, contents.header.gameMode, contents.world.width,
                              contents.world.height, contents.world.compressed, contents.world.boxes.size(),
                              contents.objects.size(), starts, contents.lights.size()),
              std::make_tuple(std::u16string(u"Editor Made"), 1, 40, 30, true, size_t(1), size_t(6), 2l, size_t(1)));

    // The real server hosts it; a player of each team downloads it and plays.
    TestSupport::TempDir hosting;
    TestGame::HostAndPlay(hosting.Path(), "editor_made.lvl", level, 1, {1, 2});
}
