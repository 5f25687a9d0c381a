#include "../ScreenGame.h"
#include "MenuFakes.h"

#include "engine/web/StandIn.h"
#include "game/shell/menu/MainMenu.h"
#include "game/shell/menu/MenuButton.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/shell/menu/MenuList.h"
#include "game/world/system/GameSystem.h"
#include "support/Golden.h"

#include <ctime>

namespace {

TEST(JoinAddress, HostPortAndRefusals)
{
    // Each text's verdict, host, port and refusal; ports the socket layer
    // would wrap into another one are refused, and so are hosts past 255.
    const std::u16string longHost(256, u'h');
    std::string parsed;
    for (const std::u16string& text :
         {std::u16string(u"example.org:9000"), std::u16string(u"example.org"), std::u16string(u"example.org:"),
          std::u16string(u"10.0.0.1:12:34"), std::u16string(u"10.0.0.1:65535x"), std::u16string(),
          std::u16string(u"10.0.0.1:65536"), std::u16string(u"10.0.0.1:4294967297"), longHost.substr(0, 255) + u":1",
          longHost + u":1"}) {
        const JoinAddress a = ParseJoinAddress(text.c_str());
        parsed +=
            Util::Format("%s -> %d %s %d %s\n", Util::Narrow(text).c_str(), int(a.verdict),
                         Util::Narrow(a.host).c_str(), a.port, a.Refusal() ? Util::Narrow(a.Refusal()).c_str() : "-");
    }
    TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "join_addresses", parsed);
}

// The server browser in a real window over the stand-in master service,
// worked through the window's events: thirty servers sorted by name down, by
// players (no order), by mode both ways, both thumbs dragged, a row clicked;
// the picture against a golden one. A port too large is refused; Return joins.
TEST(MainMenuScreen, ListsTheMasterServersAndJoinsTheOneClicked)
{
    ScreenGame screen;
    if (!screen.StartDisplay())
        GTEST_SKIP() << "no Xvfb";
    StandIn master({}, [](StandInState& s) {
        for (int i = 0; i < 30; ++i) {
            // The last one's texts are longer than a cell holds.
            const std::string more(i == 29 ? 300 : 0, '0');
            AnnouncedServer& a = s.ServerAt("10.0.0." + std::to_string(i + 1) + more, 27015 + i);
            a.name = "Server " + std::string(1, char('A' + (i * 7) % 26)) + std::to_string(i) + more;
            a.level = (i % 2 ? "Riot city" : "Harbour") + more;
            a.mode = i % 4, a.players = i % 9, a.maxPlayers = 16, a.lastSeen = int64_t(std::time(nullptr));
        }
    });
    ASSERT_TRUE(master.Running());
    ASSERT_NO_FATAL_FAILURE(screen.Open());
    screen.GetEngine().heldFrameTime = 0.0f;
    Game& game = screen.GetGame();
    game.GetEngine()->SetMasterServer(master.Host().c_str());
    GameSystem* state = game.GetGameSystem();
    state->Options().SetDefaultAddress(u"");

    Driven<MainMenu> menu(&game, game.GetScreenContext(), &game.GetScreens().smoke);
    IRenderer* r = screen.renderer;
    IInput* in = screen.input;
    Script& s = menu.script;
    auto drag = [&](int x0, int y0, int x1, int y1, std::function<bool()> done) {
        s.Add([=] { WindowInput::MoveTo(x0, y0); },
              [=] {
                  int mx = -1, my = -1;
                  r->GetMousePosition(&mx, &my);
                  return mx == x0 && my == y0;
              });
        s.Add([] { WindowInput::Button(1, true); }, [in] { return in->IsMouseButtonDown(0); });
        s.Add([=] { WindowInput::MoveTo(x1, y1); }, std::move(done));
        s.Add([] { WindowInput::Button(1, false); }, [in] { return !in->IsMouseButtonDown(0); });
    };
    std::vector<Picture> shots;
    auto shoot = [&] { screen.Shoot(s, shots, "main_menu"); };
    shoot(); // sorted by name as it opens
    const int modeHeader = 15 + 300 + 70 + 40 + 20;
    s.Click(r, in, 100, 195, [&] { return menu.table->columns.Get(0)->sort == 1; });
    s.Click(r, in, 15 + 300 + 35, 195, [&] { return menu.table->columns.Get(1)->sort == 2; });
    s.Click(r, in, modeHeader, 195, [&] { return menu.table->columns.Get(3)->sort == 2; });
    s.Click(r, in, modeHeader, 195, [&] { return menu.table->columns.Get(3)->sort == 1; });
    drag(697, 230, 697, 330, [&] { return menu.table->vbar.scroll > 0; });
    drag(60, 695, 160, 695, [&] { return menu.table->hbar.scroll > 0; });
    s.Click(r, in, 300, 211 + 5 + 18 * 2 + 9, [&] { return menu.address->GetLength() > 0; });
    s.Add([] { WindowInput::MoveTo(80, 724); }, [&] { return menu.refresh->hovered; });
    shoot();
    // A port past the last is refused, the address kept for mending.
    s.Add([&] { menu.address->SetText(u"10.0.0.2:70000"); }, [&] { return menu.address->GetLength() == 14; });
    s.Click(r, in, 630, 724, [&] { return menu.GetRefusal() != nullptr; });
    shoot();
    // Hovered, then pressed (the pointer on its face's last row and column),
    // each button shows that face; let go off it, it does nothing.
    for (auto [which, rows] : {std::pair{&MainMenu::quit, 36}, {&MainMenu::hostTab, 37}, {&MainMenu::refresh, 28}}) {
        auto b = [&menu, which = which] { return menu.*which; };
        s.Add([b, rows = rows] { WindowInput::MoveTo(b()->x + b()->width - 1, b()->y + rows - 1); },
              [b] { return b()->hovered; });
        shoot();
        s.Add([] { WindowInput::Button(1, true); }, [b] { return b()->pressed; });
        shoot();
        s.Add([] { WindowInput::MoveTo(800, 400); }, [b] { return !b()->hovered; });
        s.Add([] { WindowInput::Button(1, false); }, [b] { return !b()->pressed; });
    }
    // Refresh keeps the typed address and fetches the list again.
    s.Add([&] { menu.address->SetText(u"10.0.0.3"); }, [&] { return menu.address->GetLength() == 8; });
    s.Click(r, in, 80, 724, [&] {
        return std::u16string(state->Options().GetDefaultAddress()) == u"10.0.0.3" && menu.GetRowCount() == 30;
    });
    s.Add([&] { menu.address->SetText(u"10.0.0.2:27016"); }, [&] { return menu.address->GetLength() == 14; });
    s.Click(r, in, 500, 727, [&] { return menu.address->focused; });
    s.Add([] { WindowInput::Key(SDLK_RETURN, true); }, [&] { return menu.result != MenuSystem::kRunning; });
    MenuSystem::Run(&menu);
    WindowInput::Key(SDLK_RETURN, false);

    ASSERT_TRUE(menu.script.Finished()) << "stuck after step " << menu.script.StepsDone();
    EXPECT_EQ(std::make_tuple(state->runMode, std::u16string(state->connectAddress), state->connectPort,
                              std::u16string(state->Options().GetDefaultAddress())),
              std::make_tuple(3, std::u16string(u"10.0.0.2"), 27016, std::u16string(u"10.0.0.2:27016")));
    // Where each control takes the pointer (a button over its picture), then
    // every cell in the order shown: mode descending, the name descending
    // among equal modes; the long texts cut to their first 255 characters.
    std::string cells;
    for (int row = 0; row < menu.GetRowCount(); ++row)
        for (int column = 0; column < 6; ++column)
            cells += Util::Narrow(menu.GetCellText(menu.table->GetDataRow(row), column)) + (column < 5 ? "|" : "\n");
    TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "servers", Places(menu) + cells);
    // A row ties with itself by name and by map: the order falls to the next column.
    EXPECT_EQ(std::make_pair(menu.CompareRows(3, 3, 0), menu.CompareRows(3, 3, 4)), std::make_pair(0, 0));
    // Chosen, the long address fills the field as far as the cell holds.
    for (int row = 0; row < menu.GetRowCount(); ++row)
        if (std::u16string(menu.GetCellText(row, 0)).size() > 10)
            menu.OnRowSelected(row);
    EXPECT_EQ(menu.address->GetLength(), 255);
    // The host tab and Quit keep the typed address as they leave.
    for (auto [b, mode] : {std::pair{menu.hostTab, 1}, {menu.quit, 5}}) {
        const std::u16string typed = Util::Format(u"10.0.0.%d", mode);
        menu.address->SetText(typed.c_str()), menu.address->focused = false, b->clicked = true, menu.Frame();
        EXPECT_EQ(std::make_pair(menu.result, std::u16string(state->Options().GetDefaultAddress())),
                  std::make_pair(mode, typed));
    }
    // A refusal stands for ten seconds and goes after them.
    screen.GetEngine().heldFrameTime = 5.0f;
    menu.address->SetText(u"10.0.0.2:70000"), menu.join->clicked = true, menu.Frame(), menu.Frame();
    const bool shown = menu.GetRefusal() != nullptr;
    screen.GetEngine().heldFrameTime = 0.5f, menu.Frame();
    EXPECT_EQ(std::make_pair(shown, menu.GetRefusal()), std::make_pair(true, (const char16_t*)nullptr));
    ASSERT_EQ(shots.size(), 9u);
    // The refusal stands on the panel's own colour, over whatever rows.
    EXPECT_TRUE(NearAround(shots[2], 685, 670, 0x181612, 0));
    Sheet sheet;
    const int parts[][5] = {{0, 0, 0, 1024, 768},   {1, 10, 140, 702, 610}, {1, 880, 15, 135, 47},
                            {2, 15, 655, 692, 50},  {3, 880, 15, 135, 47},  {4, 880, 15, 135, 47},
                            {5, 195, 140, 215, 50}, {6, 195, 140, 215, 50}, {7, 20, 700, 125, 45},
                            {8, 20, 700, 125, 45}};
    for (const int* p : parts)
        sheet.Add(shots[size_t(p[0])], p[1], p[2], p[3], p[4]);
    sheet.ExpectGolden("game/shell/menu/golden", "main_menu");
}

} // namespace
