#include "../ScreenGame.h"
#include "MenuFakes.h"

#include "engine/core/Engine.h"
#include "engine/core/StringKit.h"
#include "game/shell/client/Game.h"
#include "game/shell/menu/HostMenu.h"
#include "game/shell/menu/MenuButton.h"
#include "game/shell/menu/MenuDropdown.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/world/system/GameSystem.h"
#include "support-game/RendererRig.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace {

struct Form {
    std::u16string name, players, frags, teamFrags, time;
    int mode;
    bool locked;
    std::u16string password;
};

// Every check of the host form, with what reaches the settings: a refused
// form writes nothing, a passing one writes its numbers.
TEST(HostForm, ChecksNumbersAndTextsBeforeWriting)
{
    setenv("VORNHAL_UI", "headless", 1);
    std::unique_ptr<Engine> engine(NewEngineIn(VORNHAL_BUILD_DIR));
    Game game;
    game.Init(engine.get());
    IGameOptions& options = game.GetGameSystem()->Options();
    // The form opens on the configured level's mode, else on the first mode
    // and level; a locked server's password is shown.
    for (auto [path, locked, mode] : {std::tuple{u"levels/ctf_harbour.lvl", false, 1}, {u"levels/gone.lvl", true, 0}}) {
        options.SetServerLevel(path), options.SetServerLocked(locked), options.SetServerPassword(u"pw");
        MenuHost host;
        HostMenu menu(&host, game.GetScreenContext());
        menu.Build();
        EXPECT_EQ(std::make_tuple(menu.gameMode->selected, menu.level->selected, menu.passwordOn->checked,
                                  std::u16string(menu.password->GetText())),
                  std::make_tuple(mode, 0, locked, std::u16string(locked ? u"pw" : u"")));
    }
    const std::u16string n64(64, u'n'), n65(65, u'n');
    const Form forms[] = {
        {u"abc", u"8", u"10", u"20", u"15", 0, false, u""},
        {n65, u"8", u"10", u"20", u"15", 0, false, u""},
        {n64, u"1", u"0", u"0", u"0", 0, false, u""},
        {u"abcd", u"32", u"9999", u"9999", u"9999", 1, false, u""},
        {u"abcd", u"0", u"10", u"20", u"15", 0, false, u""},
        {u"abcd", u"33", u"10", u"20", u"15", 0, false, u""},
        {u"abcd", u"x12", u"10", u"20", u"15", 0, false, u""},
        {u"abcd", u"4294967298", u"10", u"20", u"15", 0, false, u""},
        {u"abcd", u"12abc", u"10", u"20", u"15", 0, false, u""},
        {u"abcd", u"8", u"", u"20", u"15", 0, false, u""},
        {u"abcd", u"8", u"-5", u"20", u"15", 0, false, u""},
        {u"abcd", u"8", u"10000", u"20", u"15", 0, false, u""},
        {u"abcd", u"8", u"4294967306", u"20", u"15", 0, false, u""},
        {u"abcd", u"8", u"10", u"abc", u"15", 0, false, u""},
        {u"abcd", u"8", u"10", u"20", u"100000", 0, false, u""},
        // King of the hill greys the frag limits: a bad one there keeps the setting.
        {u"abcd", u"8", u"oops", u"5", u"15", 2, false, u""},
        {u"abcd", u"8", u"10", u"20", u"15", 0, true, u""},
        {u"abcd", u"8", u"10", u"20", u"15", 0, true, n65},
        {u"abcd", u"8", u"10", u"20", u"15", 0, true, n64},
    };
    // Start, Quit and the join tab take turns; what each form left is kept:
    // the screen's result, its refusal (gone after its time), the settings.
    std::string outcomes;
    for (const Form& form : forms) {
        const std::string what = Util::Narrow(form.name.substr(0, 8) + u"/" + form.players + u"/" + form.frags + u"/" +
                                              form.teamFrags + u"/" + form.time + u"/" + form.password.substr(0, 8));
        options.SetServerName(u"Sentinel"), options.SetServerMaxPlayers(7), options.SetServerFragLimit(11);
        options.SetServerTeamFragLimit(22), options.SetServerTimeLimit(33), options.SetServerLocked(false);
        MenuHost host;
        HostMenu menu(&host, game.GetScreenContext());
        menu.Build();
        for (auto [field, text] : {std::pair{menu.name, &form.name},
                                   {menu.maxPlayers, &form.players},
                                   {menu.fragLimit, &form.frags},
                                   {menu.teamFragLimit, &form.teamFrags},
                                   {menu.timeLimit, &form.time},
                                   {menu.password, &form.password}})
            field->SetText(text->c_str());
        menu.gameMode->selected = form.mode;
        menu.FillLevels();
        menu.passwordOn->checked = form.locked, menu.lighting->selected = int(&form - forms) % 2;
        if (&form == &forms[18])
            menu.level->selected = -1; // no level chosen: the one before is not kept
        // Where each control takes the pointer, and one refused form drawn
        // whole, every list open at once and the name selected.
        const bool pictured = &form == &forms[16];
        if (pictured)
            menu.gameMode->open = menu.level->open = menu.lighting->open = menu.name->focused = true,
            menu.name->anchor = 1;

        const int turn = int(&form - forms) % 3;
        (turn == 0 ? menu.start : turn == 1 ? menu.quit : menu.joinTab)->clicked = true;
        menu.Frame();
        if (pictured)
            TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "host_form_drawn",
                                                 Places(menu) + host.renderer.Text());
        const std::string refusal = Util::Narrow(menu.GetMessage() ? menu.GetMessage() : u"-");
        host.dt = HostMenu::kMessageSeconds;
        menu.Frame();
        outcomes += Util::Format(
            "%s: %d %s%s | %s %d %d %d %d %d %s %d %d %s\n", what.c_str(), menu.result, refusal.c_str(),
            menu.GetMessage() ? " (kept)" : "", Util::Narrow(options.GetServerName()).c_str(),
            options.GetServerMaxPlayers(), options.GetServerFragLimit(), options.GetServerTeamFragLimit(),
            options.GetServerTimeLimit(), options.GetServerMode(), Util::Narrow(options.GetServerLevel()).c_str(),
            options.GetServerLighting(), options.GetServerLocked(), Util::Narrow(options.GetServerPassword()).c_str());
    }
    TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "host_form_outcomes", outcomes);
    game.Shutdown();
}

// The form worked in a real window through its events: King of the Hill
// chosen greys the frag limits and lists its levels, a password typed,
// balancing unticked, a short name refused; the form's picture then, with the
// level list open over it and the pointer on the quit button, against a
// golden one; the name mended, the start writes the form.
TEST(HostFormScreen, ChoosesAModeTypesAPasswordIsRefusedAndStarts)
{
    ScreenGame screen;
    if (!screen.StartDisplay())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_NO_FATAL_FAILURE(screen.Open());
    screen.GetEngine().heldFrameTime = 0.0f;
    Game& game = screen.GetGame();
    IGameOptions& options = game.GetGameSystem()->Options();
    options.SetServerName(u"Riverside");
    options.SetServerLevel(u"levels/tdm_riotcity.lvl");
    options.SetServerLocked(false);
    options.SetServerBalanced(true);
    options.SetServerLighting(1);
    Driven<HostMenu> menu(&game, game.GetScreenContext());
    IRenderer* r = screen.renderer;
    IInput* in = screen.input;
    Script& s = menu.script;
    s.Click(r, in, 415, 233, [&] { return menu.gameMode->open; });
    s.Click(r, in, 250, 242 + 36 + 9, [&] { return menu.gameMode->selected == 2 && !menu.fragLimit->enabled; });
    s.Click(r, in, 118, 410, [&] { return menu.passwordOn->checked && menu.password->enabled; });
    s.Click(r, in, 300, 408, [&] { return menu.password->focused; });
    s.Type(u"sesame", [&] { return menu.password->GetLength() == 6; });
    s.Click(r, in, 432, 308, [&] { return !menu.balancing->checked; });
    // The whole name selected by a drag to its start, and typed over.
    auto rename = [&](const std::u16string& name) {
        s.Add([] { WindowInput::MoveTo(420, 208), WindowInput::Button(1, true); }, [&] { return menu.name->focused; });
        s.Add([] { WindowInput::MoveTo(178, 208); }, [&] { return menu.name->anchor == 0; });
        s.Add([] { WindowInput::Button(1, false); }, [in] { return !in->IsMouseButtonDown(0); });
        s.Type(name, [&, name] { return menu.name->GetText() == name; });
    };
    rename(u"abc");
    s.Click(r, in, 647, 724, [&] { return menu.GetMessage() != nullptr; });
    std::vector<Picture> shots;
    auto shoot = [&] { screen.Shoot(s, shots, "host_form"); };
    // The exit button's last row is 56.
    s.Add([&] { WindowInput::MoveTo(950, 56); }, [&] { return menu.quit->hovered; });
    shoot();
    s.Add([&] { WindowInput::MoveTo(950, 57); }, [&] { return !menu.quit->hovered; });
    s.Click(r, in, 415, 258, [&] { return menu.level->open; });
    s.Add([&] { WindowInput::MoveTo(100, 165); }, [&] { return menu.joinTab->hovered; });
    shoot();
    // The tab's lower edge: its last row is 184.
    s.Add([&] { WindowInput::MoveTo(100, 185); }, [&] { return !menu.joinTab->hovered; });
    s.Click(r, in, 800, 500, [&] { return !menu.level->open; });
    // The tab held down shows its pressed face; let go off it, it is not chosen.
    s.Add([] { WindowInput::MoveTo(100, 165), WindowInput::Button(1, true); }, [&] { return menu.joinTab->pressed; });
    shoot();
    s.Add([] { WindowInput::MoveTo(100, 190); }, [&] { return !menu.joinTab->hovered; });
    s.Add([] { WindowInput::Button(1, false); }, [in] { return !in->IsMouseButtonDown(0); });
    rename(u"Pekka game");
    s.Add([] { WindowInput::MoveTo(647, 724); }, [&] { return menu.start->hovered; });
    shoot();
    s.Add([] { WindowInput::Button(1, true); }, [&] { return menu.start->pressed; });
    shoot();
    s.Add([] { WindowInput::Button(1, false); }, [&] { return menu.result != MenuSystem::kRunning; });
    MenuSystem::Run(&menu);

    ASSERT_TRUE(menu.script.Finished()) << "stuck after step " << menu.script.StepsDone();
    EXPECT_EQ(std::make_tuple(game.GetGameSystem()->runMode, std::u16string(options.GetServerName()),
                              options.GetServerMode(), std::u16string(options.GetServerLevel()),
                              options.GetServerLighting(), options.GetServerBalanced(), options.GetServerLocked(),
                              std::u16string(options.GetServerPassword())),
              std::make_tuple(4, std::u16string(u"Pekka game"), 2, std::u16string(u"levels/koh_quarry.lvl"), 1, false,
                              true, std::u16string(u"sesame")));
    ASSERT_EQ(shots.size(), 5u);
    Sheet sheet;
    // The form, then the level list open over it.
    const int parts[][5] = {{0, 0, 0, 1024, 768},   {1, 170, 240, 260, 235}, {1, 10, 145, 195, 42},
                            {3, 590, 700, 110, 45}, {4, 590, 700, 110, 45},  {2, 10, 145, 195, 42}};
    for (const int* p : parts)
        sheet.Add(shots[size_t(p[0])], p[1], p[2], p[3], p[4]);
    sheet.ExpectGolden("game/shell/menu/golden", "host_form");
}

} // namespace
