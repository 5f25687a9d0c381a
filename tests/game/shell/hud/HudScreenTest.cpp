#include "../ScreenGame.h"
#include "../protocol/MemoryConnection.h"
#include "support/EngineFakes.h"

#include "engine/audio/AudioEnvironment.h"
#include "game/shell/hud/HudFrame.h"
#include "game/shell/menu/ChatMenu.h"
#include "game/shell/menu/KickMenu.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/shell/protocol/ClientHandler.h"
#include "game/shell/protocol/ServerHandler.h"
#include "game/world/map/World.h"
#include "game/world/modes/GameMod.h"
#include "game/world/net/GameMessage.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/Inventory.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "support/GameFolder.h"

#include <array>
#include <utility>

namespace {

namespace In = WindowInput;

constexpr int kRifle = 78905344;
constexpr int kGrenade = 79691776;
constexpr int kSmokeGrenade = 79953920;
constexpr int kMine = 80478208;
constexpr int kDetonator = 81002496;

// Hosting a default level at noon as "Pekka", who picks Finland from the
// team menu with the digit 1. Frames are drawn with the view away from the
// level, so that only what lies over it shows, and with the clock held.
class HudScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!screen.StartDisplay())
            GTEST_SKIP() << "no Xvfb";
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        game = &screen.GetGame();
        game->CreateInGameMenus();
        scene = &game->Scene(), state = game->GetGameSystem();
        screen.GetEngine().heldFrameTime = 0.0f;
        game->GetEngine()->SetMasterServer(u"127.0.0.1:1");
        IGameOptions& options = state->Options();
        options.SetPlayerName(u"Pekka"), options.SetServerLevel(level), options.SetServerMode(mode);
        options.SetServerLighting(0), options.SetServerBalanced(false);
        server = game->GetServerHandler();
        server->SetHostsOwnPlayer(true);
        ASSERT_TRUE(state->StartServer(TestSupport::FreeUdpPort()));
        ASSERT_TRUE(server->StartLevel());
        player = Hud::LocalPlayer(state, server);
        ASSERT_NE(player, nullptr);
        // The pointer away from the menus' controls.
        In::MoveTo(1000, 740);
        Take();
        Draw();
        ASSERT_EQ(game->Scene().overlay, OverlayMode::TeamSelect) << "a player without a team is asked for one";
        Press(SDLK_1);
        Draw();
        ASSERT_EQ(player->GetTeam(), GameMod::kFinland);
        Release(SDLK_1);
        Play();
        ASSERT_EQ(game->Scene().overlay, OverlayMode::None);
        ASSERT_FALSE(game->Scene().keyLatch);
        for (int i = 0; i < 3; ++i)
            state->Messages(i) = MessageContainer();
        // A red that stays while the clock is held: what darkens the
        // screen shows over it.
        game->Scene().damageFlash = 0.3f;
        game->Scene().cursorX = game->Scene().cursorY = 0.0f;
    }

    // The window's events since the last frame.
    void Take() { screen.renderer->Present(); }
    void Press(int sym, char16_t unicode = 0) { In::Key(sym, true, unicode), Take(); }
    void Release(int sym) { In::Key(sym, false), Take(); }
    void Draw()
    {
        state->Camera().x = -100000.0f;
        state->Camera().y = -100000.0f;
        game->DrawScene();
    }
    // A step of play and its frame.
    void Play(int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            EXPECT_FALSE(game->StepScene());
            Draw();
        }
    }
    // A key held for two steps, which must act once, and let go; the step
    // after lets the key latch go.
    void Tap(int sym, char16_t unicode = 0)
    {
        Press(sym, unicode);
        Play(2);
        Release(sym);
        Play(2);
    }
    Picture Shot(const std::string& name) { return screen.Frame("hud", name); }
    // The map view, opened in the frame M is pressed, in the next; the
    // frame after it is let go closes it.
    Picture HeldMap(const std::string& name)
    {
        Press('m');
        Draw();
        EXPECT_EQ(game->Scene().overlay, OverlayMode::Map);
        Draw();
        const Picture shown = Shot(name);
        Release('m');
        Draw();
        EXPECT_EQ(game->Scene().overlay, OverlayMode::None);
        return shown;
    }

    // A player joined over a connection of its own, on a team, standing at
    // (x, y) of the level.
    Player* Join(MemoryConnection* link, const char16_t* name, int choice, float x, float y)
    {
        server->AcceptConnection(link);
        Player* p = server->AcceptJoin(link, name, "");
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        state->GetGameMode()->SetPlayerTeam(p, choice, false, true);
        server->UpdatePlayer(p->GetNetworkId(), x, y, -1, 0, nullptr);
        return p;
    }

    const char16_t* level = u"levels/tdm_riotcity.lvl";
    int mode = 0;
    ScreenGame screen;
    Game* game = nullptr;
    SceneState* scene = nullptr;
    GameSystem* state = nullptr;
    ServerHandler* server = nullptr;
    Player* player = nullptr;
};

// Hosting the harbour, whose two flags the map view shows.
class HudFlagScreen : public HudScreen {
protected:
    HudFlagScreen() { level = u"levels/ctf_harbour.lvl", mode = 1; }
};

// Everything the status bar and the message areas show for an armed player
// just hurt: the red flash, the numbers, the icons and bars, a brightness
// readout and the crosshair round the aim point.
TEST_F(HudScreen, AnArmedPlayerJustHurt)
{
    Inventory* inventory = state->GetInventory();
    inventory->SetWeapon(kRifle, 23, 1450);
    inventory->SelectWeapon(kRifle);
    inventory->SetWeapon(kGrenade, 1, 2);
    inventory->SetWeapon(kSmokeGrenade, 1, 3);
    inventory->SelectWeapon(kGrenade);
    // Nine tenths gone: 115 of the bar's 128 pixels.
    state->StartCountdown(2.0f);
    state->countdown = 0.2f, scene->damageFlash = 0.0f, scene->lastHealth = 120.0f;
    player->SetHealth(87.0f);
    player->SetArmour(1200.0f);
    scene->stamina = 6.0f;
    // Up from a dive: the breath indicator fades out.
    scene->breathFade = 0.5f, scene->grenadeCharge = 200.0f, scene->brightnessReadout = 0.5f; // its last half second
    state->Options().SetBrightness(0.45f);
    scene->cursorX = 150.0f, scene->cursorY = -100.0f;
    state->Messages(0).AddMessage(u"Ville: forward", false);
    state->Messages(0).AddMessage(u"", false);
    state->Messages(0).AddMessage(u"\x01Player Aino entered the game", false);
    state->Messages(1).AddMessage(u"Picked up armour", false);
    state->Messages(1).AddMessage(u"Picked up grenades", false);
    state->Messages(2).AddMessage(u"Finland leads 3 - 1", false);
    state->Messages(2).AddMessage(u"Time left 4:00", false);
    // Charging a throw: the right button held.
    In::Button(3, true), Take(), Draw();
    Sheet sheet;
    sheet.Add(Shot("armed"), 0, 0, 1024, 768);
    In::Button(3, false), Take();
    EXPECT_EQ(std::make_pair(scene->damageFlash, scene->stamina), std::make_pair(0.3f, 6.0f));
    // Without the bar's picture the red reaches the screen's foot; the
    // button let go, the throw's charge shows no more.
    ITexture* const bar = std::exchange(game->GetMedia()->textures[CommonMedia::GuiBar], nullptr);
    Draw();
    const Picture bare = Shot("no_bar");
    EXPECT_TRUE(Near(bare.At(1023, 767), 0x2B0000u, 8) && Near(bare.At(500, 749), 0x2B0000u, 8));
    game->GetMedia()->textures[CommonMedia::GuiBar] = bar;

    // Sprinting with any move key drains the bar, 10 in 3 s; sprinting
    // standing still refills it as fast.
    screen.GetEngine().heldFrameTime = 0.3f;
    Press(SDLK_LSHIFT);
    for (int sym : {int('w'), int('s'), int('a'), int('d'), int(SDLK_LCTRL)}) {
        Press(sym);
        Draw();
        EXPECT_NEAR(scene->stamina, 5.0f, 1e-4f) << sym;
        Release(sym);
        Draw();
        EXPECT_NEAR(scene->stamina, 6.0f, 1e-4f) << sym;
    }
    Release(SDLK_LSHIFT);
    // Three seconds on, the brightness readout is gone.
    sheet.Add(Shot("readout_gone"), 790, 12, 190, 24);
    sheet.ExpectGolden("game/shell/hud/golden", "armed");

    // The last explosive held is kept; one used up is dropped and the next one taken.
    inventory->SetWeapon(kMine, 1, 0), inventory->SelectWeapon(kMine), Draw();
    EXPECT_EQ(inventory->GetSelectedExplosive(), kMine);
    inventory->SetWeapon(kMine, 0, 0), Draw();
    EXPECT_EQ(std::make_pair(inventory->HasWeapon(kMine), inventory->GetSelectedExplosive()),
              std::make_pair(false, -1));
    Draw();
    EXPECT_NE(inventory->GetSelectedExplosive(), -1);

    // The panels' oldest lines go: the pick-ups' every 3 s, the others' every 10 s.
    std::string panels;
    for (float dt : {10.0f, 2.75f, 0.25f, 7.0f}) {
        screen.GetEngine().heldFrameTime = dt;
        Play();
        for (int i = 0; i < 15; ++i)
            panels += Util::Narrow(state->Messages(i / 5).GetLine(i % 5)) + (i % 5 == 4 ? "\n" : "|");
    }
    TestSupport::ExpectMatchesGoldenText("game/shell/hud/golden", "aging", panels);
}

// The keys held become the player's input bits, all of them in plain play
// (sprint on half a bar) and only the moves and the trigger while the map is
// held; the brightness and volume keys step through the normal values.
TEST_F(HudScreen, HeldKeysBecomeInputBitsAndStepBrightnessAndVolume)
{
    namespace F = PlayerInputFlags;
    scene->stamina = 5.0f;
    const int keys[] = {'w', 'd', 'e', 'r', 'q', 'f', 'c', 'g', SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT, SDLK_SPACE};
    for (int sym : keys)
        In::Key(sym, true);
    In::Button(1, true), Take(), Play();
    // The bits as they go to the server: all but Left, Down and Throw.
    EXPECT_EQ(player->GetInputFlags(), 0x1FEF6u);
    Press('m');
    Play(); // opens the map view
    Play();
    ASSERT_EQ(scene->overlay, OverlayMode::Map);
    EXPECT_EQ(player->GetInputFlags(), F::Up | F::Right | F::Shoot);
    for (int sym : keys)
        In::Key(sym, false);
    In::Key('m', false);
    In::Button(1, false), Take(), Play(2);
    EXPECT_EQ(player->GetInputFlags(), 0u);

    // The sound follows: a crouching player in shallow water hears the
    // underwater reverb, the forest's again once up; the volume steps reach
    // the device.
    FakeAudio audio;
    AudioEnvironment underwater, forest;
    WorldServices& services = Services();
    struct Restore {
        WorldServices& services;
        const WorldServices was;
        ~Restore() { services = was; }
    } restore{services, services};
    services.audio = &audio, services.environments[0] = &underwater, services.environments[1] = &forest;
    World* world = game->GetWorld();
    bool wet = false;
    for (int y = 16; y < 32 * world->GetHeight() && !wet; y += 32)
        for (int x = 16; x < 32 * world->GetWidth() && !wet; x += 32) {
            float depth = 1.0f;
            if (world->GetWaterAt(x, y, &depth) && depth <= 0.6f)
                player->SetPosition(float(x), float(y)), wet = true;
        }
    ASSERT_TRUE(wet) << "the level has shallow water";
    Press(SDLK_LCTRL);
    Play(2);
    EXPECT_EQ(audio.environment, &underwater);
    // Under water the breath runs out and its bar fades in; up, it fills
    // again and the bar fades out.
    screen.GetEngine().heldFrameTime = 0.25f;
    std::string breaths;
    auto breathe = [&](float dt) {
        player->Update(dt);
        Draw();
        breaths += Util::Format("%g %g, ", player->GetBreath(), scene->breathFade);
    };
    breathe(1.0f);
    breathe(1.5f);
    Sheet sheet;
    sheet.Add(Shot("breath"), 240, 680, 190, 30);
    Release(SDLK_LCTRL);
    Play(2);
    EXPECT_EQ(audio.environment, &forest);
    for (int i = 0; i < 3; ++i)
        breathe(7.0f);
    EXPECT_EQ(breaths, "100 0, 85 0.5, 15 1, 100 0.5, 100 0, ");

    IGameOptions& options = state->Options();
    options.SetBrightness(0.4f);
    options.SetMasterVolume(95.0f);
    // After each key, a second on: brightness, volume and their readouts,
    // each of which replaces the other, as held and as shown. Space held
    // meanwhile, or plus let go as minus is pressed, holds no key back.
    In::Key(SDLK_SPACE, true);
    std::string steps;
    int held = '-';
    for (int key : {SDLK_F5, SDLK_F5, SDLK_F5, SDLK_F6, SDLK_F6, SDLK_F6, SDLK_F8, SDLK_F8, SDLK_F7}) {
        In::Key(std::exchange(held, '+' + '-' - held), false);
        In::Key(held, true);
        Tap(key);
        sheet.Add(Shot("readout"), 790, 12, 190, 24);
        steps += Util::Format("%.2f %g %g %g, ", options.GetBrightness(), options.GetMasterVolume(),
                              scene->brightnessReadout, scene->volumeReadout);
    }
    In::Key(SDLK_SPACE, false);
    EXPECT_EQ(steps, "0.35 95 2 0, 0.25 95 2 0, 0.15 95 2 0, 0.25 95 2 0, 0.35 95 2 0, 0.45 95 2 0, 0.45 100 0 2, "
                     "0.45 100 0 2, 0.45 95 0 2, ");
    EXPECT_EQ(audio.volumes, (std::vector<float>{100.0f, 100.0f, 95.0f}));
    options.SetMasterVolume(0.0f), scene->volumeReadout = 1.0f, Draw(); // the volume as it comes: "Normal"
    sheet.Add(Shot("volume_normal"), 790, 12, 190, 24);
    sheet.ExpectGolden("game/shell/hud/golden", "breath_readouts");
}

// Dead: the red screen, "You are dead" and the seconds left; after five seconds
// the click to respawn. With nothing to shoot, "Out of ammo" then and alive under a point of health,
// where a hit flashes dark red; a last round in the clip is something to shoot.
TEST_F(HudScreen, DeathCountsDownThenAsksForTheClick)
{
    Inventory* inventory = state->GetInventory();
    inventory->SetWeapon(kRifle, 0, 0);
    inventory->SelectWeapon(kRifle);
    scene->stamina = SceneState::kFullStamina;
    player->SetHealth(0.0f);
    screen.GetEngine().heldFrameTime = 0.25f;
    scene->deathTime = 2.5f;
    scene->lastHealth = scene->damageFlash = 0.0f; // no hit to flash: the red is the dying screen's
    Draw();
    Sheet sheet;
    sheet.Add(Shot("dying"), 0, 370, 1024, 398);
    EXPECT_EQ(std::make_pair(scene->deathTime, scene->fireLatch), std::make_pair(2.75f, true));
    scene->deathTime = 5.0f, scene->damageFlash = 0.0f;
    Draw();
    sheet.Add(Shot("dead"), 0, 370, 1024, 398);
    player->SetHealth(0.5f);
    Draw();
    EXPECT_EQ(scene->deathTime, 0.0f);
    player->SetHealth(0.25f);
    Draw();
    sheet.Add(Shot("barely_alive"), 0, 370, 1024, 398);
    inventory->SetWeapon(kRifle, 1, 0);
    Draw();
    sheet.Add(Shot("last_round"), 420, 680, 604, 88);
    // A detonator counts no rounds, and nothing held shows none: neither shows numbers nor "Out of ammo".
    inventory->SetWeapon(kDetonator, 0, 0), inventory->SelectWeapon(kDetonator), Draw();
    sheet.Add(Shot("detonator"), 420, 680, 604, 88);
    inventory->SelectWeapon(-1), Draw();
    sheet.Add(Shot("unarmed"), 420, 680, 604, 88);
    sheet.ExpectGolden("game/shell/hud/golden", "dead");
}

// The host's admin pages through the keys: the kick table sorted by name,
// F1 again choosing the next row, the balance page's highlighted and
// current lines, and the map page. The player kicked is the one clicked in
// the sorted table.
TEST_F(HudScreen, AdminPagesKickThePlayerChosenInTheSortedTable)
{
    MemoryConnection ville, aino, olli;
    Join(&ville, u"Ville", GameMod::kChooseFinland, 100.0f, 100.0f);
    Join(&aino, u"Aino", GameMod::kChooseRussia, 200.0f, 100.0f);
    Join(&olli, u"Olli", GameMod::kChooseFinland, 300.0f, 100.0f);
    KickMenu* kick = game->GetKickMenu();
    Sheet sheet;
    // After each key: the page, the kick table's row and the balance line.
    std::vector<std::array<int, 3>> pages;
    scene->cursorX = -300.0f, scene->cursorY = -200.0f; // no crosshair over the pages
    In::Key('w', true);
    for (int key : {SDLK_F1, SDLK_F1, SDLK_F2, SDLK_F2, SDLK_F3}) {
        Tap(key);
        if (!pages.empty())
            sheet.Add(Shot("admin"), 45, 40, 430, 395);
        pages.push_back({int(scene->overlay), kick->GetSelectedRow(), scene->balanceItem});
    }
    EXPECT_EQ(std::make_pair(std::u16string(kick->GetCellText(kick->GetDataRow(1), 0)), player->GetInputFlags()),
              std::make_pair(std::u16string(u"Olli"), 0u))
        << "no walking on a page, forward held";
    const int k = int(OverlayMode::AdminKick), b = int(OverlayMode::AdminBalance), m = int(OverlayMode::AdminChangeMap);
    EXPECT_EQ(pages, (std::vector<std::array<int, 3>>{{k, 0, 0}, {k, 1, 0}, {b, 1, 0}, {b, 1, 1}, {m, 1, 1}}));
    sheet.ExpectGolden("game/shell/hud/golden", "admin");

    // Back on the kick page, a click on the third row of the table (Pekka,
    // the host) and one on the second (Olli).
    In::Key('w', false), Tap(SDLK_F1);
    for (int row : {2, 1}) {
        In::MoveTo(120, 70 + 26 + 5 + 18 * row + 9);
        for (bool down : {true, false})
            In::Button(1, down), Take(), Play();
        EXPECT_EQ(kick->GetSelectedRow(), row);
    }
    Tap(SDLK_RETURN);
    EXPECT_EQ(std::make_tuple(scene->overlay, olli.state, ville.state, aino.state),
              std::make_tuple(OverlayMode::None, int(MPAPI::IConnection::kClosed), int(MPAPI::IConnection::kConnected),
                              int(MPAPI::IConnection::kConnected)));
    server->ProcessNetwork();
    EXPECT_EQ(server->CountPlayers(), 3);

    // Escape leaves an admin page without asking to leave the game.
    Tap(SDLK_F3);
    Tap(SDLK_ESCAPE);
    EXPECT_EQ(scene->overlay, OverlayMode::None);
}

// The map view while M is held: the level's picture in its black frame and
// the marks of the own team only, the host's own apart, and the flags; the
// crosshair and a volume readout drawn over it at twice the view scale.
TEST_F(HudFlagScreen, MapViewShowsTheFlagsAndOnlyTheOwnTeamWhileMIsHeld)
{
    World* world = game->GetWorld();
    state->Camera() = CameraPos{123.0f, 45.0f};
    // The editor's way of drawing tiles, which the small picture needs.
    auto remap = [&] { world->BuildMeshes(false), game->RenderGameMap(), world->BuildMeshes(true); };
    remap();
    EXPECT_EQ(
        std::make_tuple(game->GetScreens().gameMapMade, world->GetViewScale(), state->Camera().x, state->Camera().y),
        std::make_tuple(true, 1.0f, 123.0f, 45.0f));

    MemoryConnection ville, aino;
    Join(&ville, u"Ville", GameMod::kChooseFinland, 640.0f, 320.0f);
    Join(&aino, u"Aino", GameMod::kChooseRussia, 960.0f, 320.0f);
    server->UpdatePlayer(player->GetNetworkId(), 320.0f, 640.0f, -1, 0, nullptr);
    state->viewScale = 2.0f;
    scene->cursorX = -200.0f, scene->cursorY = 100.0f, scene->volumeReadout = 2.0f, scene->stamina = 9.95f;
    state->Options().SetMasterVolume(-15.0f);

    const Picture shown = HeldMap("map");
    // The whole picture with the marks, the flags and the crosshair; the
    // readout.
    Sheet sheet;
    sheet.Add(shown, 250, 245, 524, 272);
    sheet.Add(shown, 790, 12, 190, 24);

    // Without a player of one's own every mark shows as another's, the
    // numbers read 0 and the stamina bar all but full.
    ClientHandler* client = game->GetClientHandler();
    state->SetActiveHandler(client);
    client->AddPlayer(1, u"Ville", nullptr);
    client->UpdatePlayer(1, 640.0f, 320.0f, 0, GameMod::kFinland, nullptr);
    client->AddPlayer(2, u"Aino", nullptr);
    client->UpdatePlayer(2, 960.0f, 320.0f, 0, GameMod::kRussia, nullptr);
    // A mark left of the level, as a server might send it, is not drawn.
    client->UpdatePlayer(3, -8.0f, 320.0f, 0, GameMod::kFinland, nullptr);
    Play();
    const Picture all = HeldMap("map_all");
    client->ClearPlayerSlots();
    state->SetActiveHandler(server);
    sheet.Add(all, 250, 245, 524, 272);
    sheet.Add(all, 0, 720, 440, 48);
    // Tab held shows the scoreboard over play.
    Draw();
    Press(SDLK_TAB);
    Draw();
    sheet.Add(Shot("scores"), 290, 110, 430, 390);
    Release(SDLK_TAB);
    // A square level and one taller than wide, cut from the level's right:
    // the picture takes the full height, centred.
    const int h = world->GetHeight();
    for (int side : {h, h / 2}) {
        const int w = world->GetWidth();
        world->Resize(side, h, 0, 0, w - side, 0, w - 1, h - 1);
        remap();
        Play();
        sheet.Add(HeldMap("map_tall"), 250, 115, 530, 540);
    }
    sheet.ExpectGolden("game/shell/hud/golden", "map");
}

// Chat typed into the line: "Chat (team):" with the field, the line sent to
// the own team only and shown to the host; then the exit question.
TEST_F(HudScreen, ATeamLineReachesTheTeamOnlyAndTheExitQuestionAsks)
{
    MemoryConnection ville, aino;
    Join(&ville, u"Ville", GameMod::kChooseFinland, 100.0f, 100.0f);
    Join(&aino, u"Aino", GameMod::kChooseRussia, 200.0f, 100.0f);
    Tap('y', u'y');
    ASSERT_EQ(scene->overlay, OverlayMode::TeamChat);
    for (char16_t c : std::u16string(u"hold B")) {
        In::Key(c == u'B' ? 'b' : c, true, c);
        In::Key(c == u'B' ? 'b' : c, false);
        Take();
        Play();
    }
    EXPECT_EQ(std::u16string(game->GetChatMenu()->edit->GetText()), u"hold B");
    Sheet sheet;
    sheet.Add(Shot("team_chat"), 0, 590, 520, 40);
    sheet.Add(Shot("team_chat"), 40, 140, 200, 120); // and no team menu
    Tap(SDLK_RETURN, 13);
    EXPECT_EQ(scene->overlay, OverlayMode::None);
    auto heard = [](MemoryConnection& link) {
        const std::string bytes(link.sent.begin(), link.sent.end());
        return bytes.find(std::string("h\0o\0l\0d\0 \0B", 11)) != std::string::npos;
    };
    EXPECT_EQ(std::make_pair(heard(ville), heard(aino)), std::make_pair(true, false));
    sheet.Add(Shot("chat_sent"), 0, 500, 520, 90);

    Tap(SDLK_ESCAPE);
    ASSERT_EQ(scene->overlay, OverlayMode::ExitQuestion);
    sheet.Add(Shot("exit_question"), 300, 370, 420, 40);
    Tap('n');
    EXPECT_EQ(scene->overlay, OverlayMode::None);
    // O opens the team menu, which stays once let go.
    Tap('o');
    ASSERT_EQ(scene->overlay, OverlayMode::TeamSelect);
    sheet.Add(Shot("team_select"), 40, 140, 250, 90);
    sheet.ExpectGolden("game/shell/hud/golden", "chat");
    // While it is open the keys of play do nothing.
    Press('e'), Play(), Release('e');
    EXPECT_EQ(player->GetInputFlags(), 0u);
    // A digit chooses a team and closes the menu, but not while O is held.
    Press('o');
    Tap(SDLK_2);
    EXPECT_EQ(std::make_pair(scene->overlay, player->GetTeam()),
              std::make_pair(OverlayMode::TeamSelect, GameMod::kFinland));
    Release('o');
    Tap(SDLK_2);
    EXPECT_EQ(std::make_pair(scene->overlay, player->GetTeam()), std::make_pair(OverlayMode::None, GameMod::kRussia));
    Tap('o');
    Tap(SDLK_5); // the last digit the menu takes
    EXPECT_EQ(scene->overlay, OverlayMode::None);
}

} // namespace
