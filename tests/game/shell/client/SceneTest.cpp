// The loading screen, the grenade charge, the kick table and the host's keys
// on the client in a real window over the build tree's game folder.
#include "../protocol/MemoryClient.h"
#include "../protocol/ServerFixture.h"
#include "PlayRig.h"
#include "support/EngineFakes.h"

#include "game/shell/menu/ChatMenu.h"
#include "game/shell/menu/KickMenu.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/shell/menu/MenuList.h"
#include "game/shell/protocol/ClientHandler.h"
#include "game/shell/protocol/ServerHandler.h"
#include "game/world/net/GameMessage.h"
#include "game/world/net/IPlayerRoster.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/player/Player.h"
#include "game/world/resources/Inventory.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using namespace PlayTest;

class Scene : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        ASSERT_NO_FATAL_FAILURE(rig_.Open(VORNHAL_BUILD_DIR, true));
    }

    // One frame of the window, to take its events, with what is drawn in it.
    void Pump(const std::function<void()>& draw = nullptr)
    {
        IRenderer* r = rig_.renderer;
        if (r->PrepareTextures()) {
            r->BeginScene();
            if (draw)
                draw();
            r->EndScene();
        }
        r->Present();
    }

    ScreenGame rig_;
};

// The loading screen's foot: the last five lines of its log in grey and,
// only while it is asked for, the password typed into its field.
TEST_F(Scene, TheLoadingScreenShowsTheLastFiveLinesAndThePasswordTyped)
{
    Game& game = rig_.GetGame();
    rig_.GetEngine().heldFrameTime = 0.0f;
    game.ClearLoadingLog();
    for (int i = 1; i <= 6; ++i)
        game.ShowLoadingText(Util::Format(u"Line %d of the log", i).c_str(), true);
    EXPECT_EQ(std::u16string(game.GetLoadingLine(0)) + u"/" + game.GetLoadingLine(4),
              u"Line 2 of the log/Line 6 of the log");
    rig_.TakeScreenshot("loading", "log");
    game.DrawLoadingScreen(false); // nothing asked: no field
    const Picture log = rig_.Shot(rig_.TakenScreenshot());
    for (char c : std::string("secret")) {
        WindowInput::Key(c, true, char16_t(c));
        WindowInput::Key(c, false);
    }
    game.DrawLoadingScreen(true); // takes the keys
    rig_.TakeScreenshot("loading", "password");
    game.DrawLoadingScreen(true);
    EXPECT_EQ(std::u16string(game.GetPlayState().password->edit->GetText()), u"secret");
    Sheet sheet;
    sheet.Add(log, 0, 680, 520, 88);
    sheet.Add(rig_.Shot(rig_.TakenScreenshot()), 0, 680, 520, 88);
    sheet.ExpectGolden("game/shell/client/golden", "loading");
}

// What the outside options dialog reads of the game's levels, in any order
// the folder lists them.
TEST_F(Scene, TheLevelCatalogueListsTheLevelsByMode)
{
    Game& game = rig_.GetGame();
    auto text = [](auto a, auto b) { return "[" + Util::Narrow(a) + " " + Util::Narrow(b) + "]"; };
    std::vector<std::string> rows{Util::Format("before listing: %d", game.CountLevelsOfMode(0))};
    game.ListLevels();
    for (int i = 0; i < game.LevelCount(); ++i)
        rows.push_back(std::to_string(game.LevelMode(i)) + " " + text(game.LevelName(i), game.LevelFile(i)));
    for (int mode = 0; mode < 4; ++mode)
        rows.push_back(Util::Format("mode %d: %d, ", mode, game.CountLevelsOfMode(mode)) +
                       text(game.ModeLevelName(mode, 0), game.ModeLevelFile(mode, 0)) + ", " +
                       text(game.ModeLevelName(mode, 1), game.ModeLevelFile(mode, 1)));
    std::sort(rows.begin(), rows.end());
    std::string all;
    for (const std::string& row : rows)
        all += row + "\n";
    TestSupport::ExpectMatchesGoldenText("game/shell/client/golden", "levels", all);
}

// A client's own player: its input and aim go out as its client state, and
// a grenade held charges at any frame rate.
TEST_F(Scene, TheClientReportsItsInputAndAimAndAGrenadeChargesAtAnyFrameRate)
{
    MemoryConnection connection;
    MemoryClient client(&connection);
    ClientHandler* handler = rig_.GetGame().GetClientHandler();
    handler->SetClient(&client);
    GameSystem& state = rig_.State();
    state.SetActiveHandler(handler);
    // The own player, as replication brings it; a server may number it 1.
    const int32_t ownId = 1;
    MPAPI::Object* made = state.CreateObject(ObjectKind::Player, 0);
    made->SetNetworkId(ownId);
    state.OnObjectReady(made);
    auto* own = static_cast<Player*>(made);
    own->SetTeam(GameMod::kFinland);
    own->SetPosition(300.0f, 200.0f);
    handler->SetLocalPlayerId(ownId);
    WindowInput::Button(3, true), Pump();
    // Held for 0.2 s of the frame clock (not the wall's, which a busy machine
    // spends elsewhere), in steps far faster than 600 a second when idle.
    rig_.GetEngine().UpdateFrameTime1();
    int steps = 0;
    float heldFor = 0.0f;
    while (heldFor < 0.2f) {
        EXPECT_FALSE(rig_.GetGame().StepScene());
        heldFor += rig_.GetEngine().GetFrameTime1();
        ++steps;
    }
    // The player where it is; the aim at the cursor, kept on the screen,
    // from the middle of the view that follows the player 27 pixels lower.
    const MemoryClient::State held = client.state;
    EXPECT_TRUE(std::fabs(state.aimOffsetX) <= 512.0f && std::fabs(state.aimOffsetY) <= 384.0f);
    EXPECT_EQ(std::make_tuple(held.flags, held.x, held.y, held.u, held.v, held.value, held.a),
              std::make_tuple(int(PlayerInputFlags::Throw), 300.0f, 200.0f, 300.0f + state.aimOffsetX,
                              227.0f + state.aimOffsetY, own->GetAngle(), state.GetInventory()->GetSelectedWeapon()));
    EXPECT_EQ(client.states, steps);
    WindowInput::Button(3, false), Pump(), rig_.GetGame().StepScene();
    // Pushed far past the corner, the aim stops at the view's edge.
    WindowInput::MoveTo(1020, 760, 3000, 3000), Pump(), rig_.GetGame().StepScene();
    EXPECT_EQ(std::make_pair(state.aimOffsetX - state.viewOffsetX, state.aimOffsetY - state.viewOffsetY),
              std::make_pair(512.0f, 384.0f));
    // The HUD takes the same player for its own: dead, it holds the trigger,
    // and the trigger held keeps it till it is let go.
    own->SetHealth(0.0f);
    rig_.GetGame().Scene().fireLatch = false;
    Pump([&] { rig_.GetGame().DrawHud(); });
    WindowInput::Button(1, true), Pump(), rig_.GetGame().StepScene();
    EXPECT_TRUE(rig_.GetGame().Scene().fireLatch);
    WindowInput::Button(1, false), Pump();
    // Thrown, the next throw charges from nothing; with no player of its own
    // the client reports no place and no heading.
    handler->SetLocalPlayerId(0);
    rig_.GetGame().StepScene();
    const SceneState& after = rig_.GetGame().Scene();
    const MemoryClient::State& none = client.state;
    EXPECT_EQ(std::make_tuple(none.flags, after.grenadeCharging, after.grenadeCharge, none.x, none.y, none.value),
              std::make_tuple(0, false, 0.0f, 0.0f, 0.0f, 100.0f));
    handler->SetClient(nullptr);
    state.SetActiveHandler(nullptr);

    int throws = 0, power = -1;
    for (const ServerTest::Msg& m : ServerTest::Drain(&connection))
        if (m.type == GameMessage::ThrowRequest && m.payload.size() == 1)
            ++throws, power = m.payload[0];
    // Once, at 600 a second for the time held, whole or not per step.
    EXPECT_TRUE(throws == 1 && power >= 100 && power <= int(600.0f * heldFor) + 1) << throws << " at " << power;
}

TEST_F(Scene, TheKickTableOutlivesTheHandlerItShowed)
{
    ClientHandler* handler = rig_.GetGame().GetClientHandler();
    rig_.State().SetActiveHandler(handler);
    const char16_t* names[] = {u"Ville", u"Aino", u"Olli"};
    KickMenu* kick = rig_.GetGame().GetKickMenu();
    ASSERT_NE(kick, nullptr);
    for (int i = 0; i < 3; ++i) {
        handler->AddPlayer(i + 1, names[i], nullptr);
        handler->UpdatePlayer(i + 1, -1000.0f, -1000.0f, 0, 0, nullptr);
        Pump([&] { kick->Step(); });
        kick->SetSelectedRow(2); // past the end of a table of one row, its only row
        ASSERT_EQ(std::make_pair(kick->GetLastCount(), kick->GetSelectedRow()), std::make_pair(i + 1, std::min(i, 2)));
    }
    EXPECT_EQ(std::u16string(kick->GetCellText(kick->GetDataRow(0), 0)), u"Aino");

    // The next join begins with no handler; the table drawn meanwhile keeps
    // its rows until it is stepped.
    rig_.State().SetActiveHandler(nullptr);
    EXPECT_EQ(std::make_pair(std::u16string(kick->GetCellText(2, 0)), kick->CompareRows(0, 1, 0)),
              std::make_pair(std::u16string(), 0));
    Pump([&] { kick->Step(); });
    EXPECT_EQ(std::make_tuple(kick->GetLastCount(), kick->table->rowOrder.empty(), kick->GetSelectedRow()),
              std::make_tuple(0, true, -1));
    handler->ClearPlayerSlots();
}

// The host's own keys, held one step each as the settings bind them: its
// admin pages kick the player highlighted in the sorted table, balance and
// change the level; its chat reaches all or its team; it walks; it leaves
// through the exit question.
TEST_F(Scene, TheHostsKeysKickTheChosenPlayerChatAndLeave)
{
    Game& game = rig_.GetGame();
    GameSystem& state = rig_.State();
    GameOptions& options = state.Options();
    FakeInput keys;
    IInput* input = game.GetInput();
    game.SetInput(&keys);
    ServerHandler* server = game.GetServerHandler();
    auto* network = new ServerTest::FakeServer();
    server->SetServer(network);
    server->SetHostsOwnPlayer(true);
    options.SetPlayerName(u"Host");
    state.SetActiveHandler(server);
    ASSERT_TRUE(server->StartLevel());
    const std::vector<uint8_t> level = TestSupport::ReadAll(VORNHAL_BUILD_DIR "/levels/tdm_riotcity.lvl");
    std::vector<std::unique_ptr<ServerTest::Link>> links;
    auto join = [&](const char16_t* name, uint32_t team) {
        ServerTest::Link* l = links.emplace_back(std::make_unique<ServerTest::Link>()).get();
        network->waiting.push_back(l), server->Update(0.01f);
        GamePacket p;
        auto deliver = [&] {
            p.SealHeader();
            l->inbound.insert(l->inbound.end(), p.GetBlock(), p.GetBlock() + p.GetLength() + 4);
        };
        GameMessages::WriteLevelCheck(p, uint32_t(LevelCheckValue(level.data(), level.size()))), deliver();
        GameMessages::WriteJoin(p, u"uid", name, 0), deliver();
        GameMessages::WriteTeamChange(p, team), deliver();
        server->ProcessNetwork();
        return l;
    };
    ServerTest::Link *ville = join(u"Ville", 1), *aino = join(u"Aino", 2), *olli = join(u"Olli", 1),
                     *ada = join(u"Ada", 1);
    ASSERT_EQ(server->CountPlayers(), 4);
    auto texts = [](ServerTest::Link* l) {
        std::vector<std::u16string> got;
        for (const ServerTest::Msg& m : ServerTest::Drain(l))
            if (m.type == GameMessage::Message) {
                got.emplace_back(1, char16_t(u'0' + m.payload[0]));
                for (size_t i = 1; i + 1 < m.payload.size(); i += 2)
                    got.back() += char16_t(m.payload[i] | m.payload[i + 1] << 8);
            }
        return got;
    };
    // A step with the keys held, then one with none, which frees the latch.
    std::set<int> held; // fixed keys down through every step
    auto press = [&](std::set<int> bound, std::set<int> fixed = {}) {
        keys.keys = bound, keys.actions = fixed, keys.actions.insert(held.begin(), held.end());
        const bool leave = game.StepScene();
        keys.keys.clear(), keys.actions = held;
        EXPECT_TRUE(leave || !game.StepScene());
        return leave;
    };
    const int kF1 = 282, kF2 = 283, kF3 = 284, kReturn = 13, kEscape = 27, kT = 116, kY = 121;
    SceneState& scene = game.Scene();
    auto connected = [&] {
        std::string c;
        for (ServerTest::Link* l : {ville, aino, olli, ada})
            c += l->state == MPAPI::IConnection::kConnected ? 'c' : 'x';
        return c;
    };

    // Before the host has a team it is no row: Ada, Aino, Olli, Ville. The
    // first row goes; the last one, past the table's end once Ada has
    // left, takes nobody.
    press({kF1});
    press({kReturn});
    EXPECT_EQ(connected(), "cccx");
    for (int i = 0; i < 4; ++i)
        press({kF1});
    server->ProcessNetwork();
    press({kReturn});
    EXPECT_EQ(connected(), "cccx");
    server->RequestTeamChange(2);
    Player* own = server->GetOwnPlayer();
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->GetTeam(), GameMod::kRussia);
    for (auto& l : links)
        texts(l.get());

    // The table is sorted by name: Aino, Host, Olli, Ville. Round once,
    // then the third row goes.
    press({kF1});
    EXPECT_EQ(scene.overlay, OverlayMode::AdminKick);
    for (int i = 0; i < 6; ++i)
        press({kF1});
    press({kReturn});
    EXPECT_EQ(std::make_pair(scene.overlay, connected()), std::make_pair(OverlayMode::None, std::string("ccxx")));

    // Balance: now, then auto-balance on, then off; Escape leaves the page.
    // After each key: the page open (3 with the pointer shown), its line, a
    // balance due, auto-balance.
    options.SetServerBalanced(false);
    std::string seen;
    held = {4}; // Delete, which no key waits for
    for (int key : {kF2, kReturn, kF2, kReturn, kF2, kReturn, kF2, kEscape}) {
        press({key});
        seen += {char('0' + (scene.overlay == OverlayMode::AdminBalance) + 2 * SDL_ShowCursor(SDL_QUERY)),
                 char('0' + scene.balanceItem), char('0' + state.GetGameMode()->IsBalancePending()),
                 char('0' + options.GetServerBalanced()), ' '};
    }
    EXPECT_EQ(seen, "3000 3010 3110 3111 3211 3210 3010 0010 ");
    held.clear();

    // A line to all, one to the team, and an empty one that says nothing.
    MenuEdit* line = game.GetChatMenu()->edit;
    for (auto [key, text] : {std::pair<int, const char16_t*>{kT, u"hello all"}, {kY, u"psst"}, {kT, u""}, {kT, u"k"}}) {
        press({key});
        EXPECT_EQ(scene.overlay, key == kT ? OverlayMode::Chat : OverlayMode::TeamChat);
        line->SetText(text);
        line->submitted = true;
        press({});
        EXPECT_EQ(scene.overlay, OverlayMode::None);
    }
    EXPECT_EQ(texts(ville), (std::vector<std::u16string>{u"0<Host> hello all", u"0<Host> k"}));
    EXPECT_EQ(texts(aino), (std::vector<std::u16string>{u"0<Host> hello all", u"1<Host> psst", u"0<Host> k"}));

    // The weapon keys choose by class; a shot ends a choice in progress.
    const WeaponTable* table = Services().weapons;
    int pistol = -1, rifle = -1, grenade = -1, mine = -1;
    for (int i = 0; i < table->GetWeaponCount(); ++i) {
        const WeaponDef* w = table->GetWeaponAt(i);
        int& slot = w->category == 2   ? pistol
                    : w->category == 3 ? rifle
                    : w->category == 4 ? (grenade == -1 ? grenade : mine)
                                       : i;
        if (slot == -1)
            slot = w->id;
    }
    ASSERT_TRUE(pistol != -1 && rifle != -1 && mine != -1 && table->GetWeaponAt(0)->category == 1);
    Inventory& inventory = *state.GetInventory();
    inventory.Clear();
    for (int id : {grenade, mine, rifle, pistol})
        inventory.SetWeapon(id, 5, 10);
    inventory.SelectWeapon(grenade);
    // After each key: the weapon chosen, the one in hand, the explosive.
    // The grenade key steps on from the explosive chosen before.
    std::vector<std::array<int, 3>> chosen;
    for (int key : {int('2'), int('3'), int('4'), 1000}) {
        press({key});
        chosen.push_back(
            {inventory.GetSelectedWeapon(), inventory.GetCurrentWeapon(), inventory.GetSelectedExplosive()});
    }
    EXPECT_EQ(chosen, (std::vector<std::array<int, 3>>{
                          {pistol, pistol, grenade}, {rifle, rifle, grenade}, {rifle, mine, mine}, {rifle, -1, mine}}));
    // An empty weapon in hand gives way to one with rounds, which the
    // trigger still held does not fire; the view follows the player, 27
    // pixels lower.
    inventory.SetWeapon(rifle, 0, 0);
    keys.keys = {1000};
    game.StepScene();
    EXPECT_EQ(own->GetInputFlags() & PlayerInputFlags::Shoot, 0u);
    press({});
    EXPECT_EQ(
        std::make_tuple(inventory.GetSelectedWeapon(), inventory.HasWeapon(rifle), state.Camera().x, state.Camera().y),
        std::make_tuple(pistol, true, own->GetX() - 512.0f, own->GetY() - 384.0f + 27.0f));
    // Nothing left to fire: in a frame so slow that every try steps, the
    // wheel's hundred tries end one past the first of three.
    inventory.Clear();
    for (int id : {table->GetWeaponAt(0)->id, rifle, pistol})
        inventory.SetWeapon(id, 0, 0);
    const int first = inventory.GetWeapons().front().id, second = std::next(inventory.GetWeapons().begin())->id;
    inventory.SelectWeapon(first);
    rig_.GetEngine().heldFrameTime = Inventory::kRepeatTime, keys.wheel = 1.0f;
    press({});
    EXPECT_EQ(inventory.GetSelectedWeapon(), second);
    press({'1'});
    EXPECT_EQ(inventory.GetSelectedWeapon(), first);
    // Back, in frames too quick to step on, to one with rounds, of id 0.
    inventory.SetWeapon(0, 5, 0), rig_.GetEngine().heldFrameTime = 0.0f, keys.wheel = -1.0f;
    press({});
    EXPECT_EQ(inventory.GetSelectedWeapon(), 0);
    // A spent detonator stays in hand, though other weapons have rounds; so
    // does a rifle whose last round is in its clip. A spent mine or remote
    // charge, which a weapons file may list among the main weapons, leaves the pack.
    const int detonator = 81002496, landmine = 80478208, charge = 80740352;
    for (auto [id, rounds] : {std::pair{rifle, 1}, {pistol, 5}, {detonator, 0}, {landmine, 0}, {charge, 0}})
        inventory.SetWeapon(id, rounds, 0);
    inventory.FindWeapon(landmine, false)->category = inventory.FindWeapon(charge, false)->category = 3;
    for (int held : {detonator, rifle, landmine, charge}) {
        inventory.CancelCycle();
        inventory.SelectWeapon(held);
        press({});
        const bool kept = held != landmine && held != charge;
        EXPECT_EQ(std::make_pair(inventory.GetSelectedWeapon() == held, inventory.HasWeapon(held)),
                  std::make_pair(kept, kept));
    }
    // A grenade let go leaves the host's own hand.
    inventory.SetWeapon(grenade, 5, 10), inventory.SelectWeapon(grenade), own->PickUpWeapon(grenade, -1);
    press({1002});
    state.Update(0.01f);
    int thrown = 0;
    Services().objects->ForEachObject([&](Object* o) { thrown += o->GetKind() == ObjectKind::Grenade; });
    EXPECT_EQ(thrown, 1);

    // One picture for each press, however long it is held.
    TestSupport::TempDir shots;
    options.SetScreenshotPath(Util::Widen(shots.Path().c_str()).c_str());
    auto pictures = [&] {
        Pump();
        return std::distance(std::filesystem::directory_iterator(shots.Path()), std::filesystem::directory_iterator());
    };
    keys.keys = {292};
    game.StepScene();
    EXPECT_EQ(pictures(), 1);
    game.StepScene();
    press({});
    press({292});
    EXPECT_EQ(pictures(), 2);

    // The next level of the cycle, for everyone still there.
    press({kF3});
    EXPECT_EQ(scene.overlay, OverlayMode::AdminChangeMap);
    ville->sent.clear();
    press({kReturn});
    EXPECT_EQ(scene.overlay, OverlayMode::None);
    ASSERT_GE(ville->sent.size(), 4u);
    EXPECT_EQ(ville->sent[0], uint8_t(GameMessage::LevelStart));
    // A cycle with no level that loads: play goes on, and the chat says so.
    // An empty entry ends the search and is no file to report.
    for (auto cycle : {std::vector<const char16_t*>{u"levels/missing.lvl", u""}, {u""}}) {
        options.ClearMapCycle();
        for (const char16_t* level : cycle)
            options.AddMapCycleLevel(options.GetServerMode(), level);
        press({kF3});
        press({kReturn});
    }
    std::vector<std::u16string> said;
    for (int i = 0; i < 3; ++i)
        said.emplace_back(state.Messages(0).GetLine(i));
    EXPECT_EQ(said, (std::vector<std::u16string>{u"Unable to load level.", u"Unable to load level.", u"<Host> k"}));
    EXPECT_EQ(ville->state, MPAPI::IConnection::kConnected);

    // No, then yes. Escape held asks once: the question stays.
    keys.keys = {kEscape};
    EXPECT_FALSE(game.StepScene() || game.StepScene());
    EXPECT_EQ(scene.overlay, OverlayMode::ExitQuestion);
    keys.keys.clear();
    EXPECT_FALSE(game.StepScene());
    keys.actions = {FixedKey::N};
    EXPECT_FALSE(game.StepScene());
    EXPECT_EQ(scene.overlay, OverlayMode::None);
    // Escape pressed in the very next step: every key was up in between.
    keys.actions.clear();
    EXPECT_FALSE(press({kEscape}));
    EXPECT_EQ(scene.overlay, OverlayMode::ExitQuestion);
    EXPECT_TRUE(press({}, {FixedKey::Y}));

    game.SetInput(input);
    state.SetActiveHandler(nullptr);
    server->Stop();
    server->SetHostsOwnPlayer(false);
}

} // namespace
