#include "../ScreenGame.h"
#include "MenuFakes.h"
#include "engine/core/IEngine.h"
#include "engine/core/StringKit.h"
#include "engine/files/FileManager.h"
#include "engine/render/Renderer_SDL.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture_SDL.h"
#include "game/shell/menu/MenuButton.h"
#include "game/shell/menu/MenuDropdown.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/shell/menu/MenuList.h"
#include "game/shell/menu/MenuSystem.h"
#include "platform/ui/Clipboard.h"
#include "support/DisplayCheck.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Script = std::map<int, std::function<void()>>;

// Pointer to (x, y), then the button down and up, a frame each.
void Click(int x, int y, Script& script, int frame)
{
    script[frame] = [=] { WindowInput::MoveTo(x, y); };
    script[frame + 1] = [] { WindowInput::Button(1, true); };
    script[frame + 2] = [] { WindowInput::Button(1, false); };
}

// The button pressed at (x0, y0), moved to (x1, y1) over a few frames and
// let go there.
void Drag(int x0, int y0, int x1, int y1, Script& script, int frame)
{
    script[frame] = [=] { WindowInput::MoveTo(x0, y0); };
    script[frame + 1] = [] { WindowInput::Button(1, true); };
    for (int i = 1; i <= 3; ++i)
        script[frame + 1 + i] = [=] { WindowInput::MoveTo(x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3); };
    script[frame + 5] = [] { WindowInput::Button(1, false); };
}

struct Screen : MenuSystem {
    using MenuSystem::MenuSystem;
    MenuButton* button = nullptr;
    MenuButton* box = nullptr;
    MenuEdit* edit = nullptr;
    MenuEdit* grey = nullptr;
    MenuDropdown* drop = nullptr;
    MenuList* list = nullptr;
    TableData teams;
    Script script;
    int frame = 0;

    void Build() override
    {
        button = AddButton(100, 100, 120, 30);
        box = AddCheckBox(100, 150);
        edit = AddEdit(100, 200, 150, 22);
        grey = AddEdit(100, 240, 150, 22);
        grey->SetText(u"greyed");
        grey->enabled = false, drop = AddDropdown(100, 300);
        for (int i = 1; i <= 15; ++i)
            drop->AddItem(Util::Format(u"Item %d", i).c_str(), 100 + i);
        // Thirty rows of a team, an order number and a wide column.
        for (int i = 0; i < 30; ++i)
            teams.rows.push_back({std::vector<std::u16string>{u"Russia", u"Finland", u"Spectators"}[size_t(i % 3)],
                                  Util::IntToString16(i), u"wide"});
        list = new MenuList(&teams, 450, 100, 500, 300);
        controls.push_back(list);
        list->AddColumn(u"Team", 200);
        list->AddColumn(u"Order", 100);
        list->AddColumn(u"Wide", 300);
        list->Sort();
    }
    void Frame() override
    {
        IRenderer* r = host->GetMenuRenderer();
        r->DrawRect(button->x, button->y, button->x + button->width, button->y + button->height, 190, 139, 66);
        box->DrawCheckBox(r);
        edit->Draw(r);
        grey->Draw(r);
        drop->Draw(r, host->GetMenuArrows());
        list->Draw(r, host->GetMenuArrows());
        drop->DrawList(r);
        auto step = script.find(frame);
        if (step != script.end())
            step->second();
        ++frame;
    }
};

// Every control of the toolkit in a real window, worked by the window's
// own events: the pictures at two moments against golden ones, and what
// each control holds at the end.
TEST(MenuScreen, SynthesisedEventsDriveARealScreenAndItsPicture)
{
    // A display of its own: no other window comes under its pointer.
    ScreenGame display;
    if (!display.StartDisplay())
        GTEST_SKIP() << "no Xvfb";
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.File("gfx"));
    // Two 9 x 8 arrows: white, and grey with a white tip.
    std::vector<uint32_t> pixels(18 * 8, 0xFFFFFFFFu);
    for (int y = 0; y < 8; ++y)
        for (int x = 9; x < 17; ++x)
            pixels[size_t(y) * 18 + size_t(x)] = 0xFF808080u;
    ASSERT_TRUE(TestSupport::WritePng(dir.File("gfx/arrows.png"), 18, 8, pixels));
    TestSupport::ScopedChdir in(dir.Path());
    FileManager files;
    Renderer_SDL r(GetEngine(), &files);
    r.SetUseFonts(true);
    ASSERT_TRUE(r.Init(1024, 768, 32, false, false));
    // The drop-down's items and the list's rows grow with a taller font.
    const int extra = TextLayout::Extra(&r), item = 18 + extra, top = 317 + extra;
    Texture_SDL* arrows = r.NewTexture();
    arrows->SetImagePath(u"gfx/arrows.png");
    arrows->SetSize(18, 8);
    MenuHost host;
    host.r = &r, host.in = &r, host.arrows = arrows, host.dt = 0.05f;

    Screen screen(&host);
    Script& script = screen.script;
    Click(105, 155, script, 1); // the check box
    Click(110, 210, script, 4); // focus the field
    script[7] = [] { WindowInput::Type(u"hi there"); };
    script[8] = [] { WindowInput::Key(SDLK_BACKSPACE, true); };
    script[9] = [] {
        WindowInput::Key(SDLK_BACKSPACE, false);
        WindowInput::Type(u"ok");
        WindowInput::Close(); // which does not end a menu screen
    };
    Drag(114, 210, 130, 210, script, 11);   // select a few letters
    Click(100 + 250 - 10, 308, script, 17); // open the drop-down
    // The pointer leaves and comes back with the button up: still open.
    script[20] = [] { WindowInput::MoveTo(700, 600); };
    script[21] = [] { WindowInput::Button(5, true); };                    // the wheel down a step
    Drag(100 + 250 - 10, top + 60, 100 + 250 - 10, top + 80, script, 22); // the thumb down
    // Held on the second item shown, then below the list: it scrolls.
    script[28] = [=] { WindowInput::MoveTo(150, top + item + 9); };
    script[29] = [] { WindowInput::Button(1, true); };
    script[30] = [=] { WindowInput::MoveTo(150, top + 200 + 20); };
    // The frames pictured, by number; a picture is taken beside what the
    // script does in its frame.
    std::map<int, Picture> shots;
    const std::string kept = (std::filesystem::path(VORNHAL_BUILD_DIR) / "screenshots" / "menu").string();
    auto shoot = [&](int at) {
        std::function<void()> act = script[at], next = script[at + 1];
        script[at] = [&, act] {
            if (act)
                act();
            std::filesystem::remove_all(kept + "/.taking-menu");
            std::filesystem::create_directories(kept + "/.taking-menu");
            r.SaveScreenshot(Util::FromOs(kept + "/.taking-menu").c_str());
        };
        script[at + 1] = [&, at, next] {
            if (next)
                next();
            for (const auto& entry : std::filesystem::directory_iterator(kept + "/.taking-menu"))
                EXPECT_TRUE(shots[at].Read(&files, Util::FromOs(entry.path().string()), 1 | 2));
        };
    };
    shoot(34);
    script[36] = [=] { WindowInput::MoveTo(150, top + 100); };
    script[37] = [] { WindowInput::Button(1, false); }; // chooses the item under it
    Click(460 + 200, 110, script, 39);                  // sort by order
    Click(460 + 200, 110, script, 42);                  // and the other way
    // The vertical thumb down, the horizontal one right.
    Drag(450 + 500 - 10, 126 + 20, 450 + 500 - 10, 126 + 80, script, 45);
    Drag(450 + 40, 126 + 254 + 10, 450 + 90, 126 + 254 + 10, script, 51);
    Click(600, 126 + extra + 5 + item + 4, script, 57); // the second row shown
    Click(100 + 250 - 10, 308, script, 60);             // the drop-down again: its choice lit
    script[63] = [] { WindowInput::MoveTo(500, 110); }; // over a header
    shoot(65);
    // The pointer on the drop-down's thumb lights it.
    script[67] = [&] { WindowInput::MoveTo(340, top + 10 + screen.drop->bar.ThumbPosition(screen.drop->listHeight)); };
    shoot(69);
    // A text far wider than its field, the caret at its start; End shows its end.
    std::u16string typed;
    int typedAnchor = 0, typedCursor = 0;
    script[71] = [&] {
        typed = screen.edit->GetText(), typedAnchor = screen.edit->anchor, typedCursor = screen.edit->cursor;
        screen.edit->SetText(std::u16string(8 * 10, u'8').c_str());
        screen.edit->cursor = 0, screen.edit->focused = true;
    };
    script[72] = [] {
        WindowInput::Key(SDLK_END, true);
        WindowInput::Key(SDLK_END, false);
    };
    shoot(74);
    script[77] = [&] { screen.result = 5; };
    // The thumbs held: the drop-down's, the list's upright one, then the
    // list's flat one, the upright one lit once let go.
    for (int at : {25, 48, 51, 54})
        shoot(at);
    MenuSystem::Run(&screen);

    // A few letters selected; End took the caret to the long text's end.
    EXPECT_EQ(std::make_tuple(host.runMode, screen.box->checked, screen.button->clicked, typed,
                              typedAnchor != typedCursor, screen.edit->cursor, screen.drop->open),
              std::make_tuple(5, true, false, std::u16string(u"hi therok"), true, 80, true));
    // Item heights other than the built-in font's scroll by other steps.
    if (extra == 0)
        EXPECT_EQ(screen.drop->selected, 7) << "scrolled by the wheel, the thumb and the held button";
    else
        EXPECT_GT(screen.drop->selected, 1) << "scrolled by the wheel, the thumb and the held button";
    EXPECT_EQ(
        std::make_tuple(screen.list->columns.Get(1)->sort, screen.list->vbar.scroll > 0, screen.list->hbar.scroll > 0),
        std::make_tuple(1, true, true));
    // The row under the click, the rows scrolled up.
    EXPECT_EQ(screen.list->selectedRow, (item + 4 + screen.list->vbar.scroll) / item);
    EXPECT_EQ(screen.teams.selected, screen.list->GetDataRow(screen.list->selectedRow));
    ASSERT_EQ(shots.size(), 8u);
    // A picture of text holds only on the font it was taken with.
    if (r.GetTextHeight() == TextLayout::kDesignHeight) {
        Sheet sheet;
        for (int at : {34, 65})
            sheet.Add(shots[at], 0, 0, 1024, 768);
        // The lit thumb of the drop-down, the text's end beside the caret.
        for (int at : {25, 48, 51, 54, 69, 74})
            sheet.Add(shots[at], 80, 80, 900, 450);
        sheet.ExpectGolden("game/shell/menu/golden", "controls");
    }
    r.Shutdown();
}

// The clipboard through the X server: another process owns it, this one
// pastes; then this one owns it and the other pastes.
TEST(MenuClipboard, TextCrossesProcessesThroughTheXServer)
{
    REQUIRE_DISPLAY();
    unsetenv("VORNHAL_UI");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        Ui::SetClipboardBytes("gr\xFC\xDF"
                              "e 1");
        (void)!write(ready[1], "x", 1);
        for (int i = 0; i < 1500; ++i) {
            Ui::PumpClipboard();
            usleep(2000);
        }
        _exit(0);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    std::string got;
    EXPECT_TRUE(Ui::GetClipboardBytes(&got) && got == "gr\xFC\xDF\x65 1") << got;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    // Owning it ourselves, we read our own copy.
    ASSERT_TRUE(Ui::SetClipboardBytes("mine"));
    EXPECT_TRUE(Ui::GetClipboardBytes(&got) && got == "mine") << got;
}

} // namespace
