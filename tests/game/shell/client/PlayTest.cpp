// A player joins a password-protected dedicated server through the client's
// connect flow, fetches and plays its copy of the level through a level
// change, and is back at the main menu when the server closes; a host behind
// a password does not count his own player, and closes the window.
#include "../../../engine/web/StandIn.h"
#include "HeadlessGame.h"
#include "PlayRig.h"
#include "support-game/RendererRig.h"
#include "support/ChildProcess.h"

#include "engine/files/FileManager.h"
#include "engine/net/ClientManager.h"
#include "engine/net/ServerManager.h"
#include "engine/web/IPlayerScores.h"
#include "game/shell/protocol/ServerHandler.h"
#include "game/world/player/Player.h"
#include "platform/os/OsText.h"

#include <algorithm>
#include <functional>

namespace {

using namespace PlayTest;
namespace fs = std::filesystem;

constexpr const char* kLevel = "levels/tdm_fetched.lvl";

// A client's game folder whose package holds the shipped data and, as
// kLevel, another level than the server's.
void PackClientData(const std::string& dir, const std::vector<uint8_t>& packedLevel)
{
    fs::create_directories(dir + "/levels");
    fs::copy_file(fs::path(VORNHAL_BUILD_DIR) / "game.opt", dir + "/game.opt");
    TestSupport::WriteAll(dir + "/" + kLevel, packedLevel);
    std::unique_ptr<FileManager> files;
    {
        TestSupport::ScopedChdir in(dir);
        files.reset(new FileManager());
    }
    files->BeginPackage(1);
    ASSERT_TRUE(files->AddPackageToPackage(Util::FromOs(VORNHAL_BUILD_DIR "/game.data").c_str()));
    files->AddFileToPackage(Util::FromOs(kLevel).c_str(), 0);
    ASSERT_TRUE(files->SavePackage(Util::FromOs(dir + "/game.data").c_str(), nullptr));
    fs::remove(dir + "/" + kLevel);
}

size_t CountFrom(const std::vector<std::string>& lines, size_t from, size_t to, const std::string& prefix)
{
    return size_t(std::count_if(lines.begin() + long(std::min(from, lines.size())),
                                lines.begin() + long(std::min(to, lines.size())),
                                [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; }));
}

// The game opened over dir, set to join the server on this machine's port.
void OpenAimedAt(ScreenGame& rig, const std::string& dir, int port)
{
    ScreenWatch::Path(); // named before the game's first line
    ASSERT_NO_FATAL_FAILURE(rig.Open(dir, true));
    Util::StrCopy(rig.State().connectAddress, 256, u"127.0.0.1");
    rig.State().connectPort = port;
    rig.State().runMode = 3;
}

TEST(Play, JoinsWithThePasswordFetchesTheLevelOnceAndLeavesWhenTheServerCloses)
{
    REQUIRE_DISPLAY();
    TestSupport::TempDir serverDir, clientDir, scratch;
    const int port = TestSupport::LayOutGameFolder(
        serverDir.Path(),
        {{"serverlocked", "true"}, {"serverpassword", "secret"}, {"serverlevel", kLevel}, {"level", kLevel}});
    // The server plays a level that the client's package holds under the
    // same name with other contents.
    std::vector<uint8_t> level;
    {
        TestGame::HeadlessGame maker(scratch.Path());
        ASSERT_TRUE(maker.Ok());
        level = maker.MakeLevel("tdm_riotcity.lvl", 9000, 7);
    }
    ASSERT_FALSE(level.empty());
    TestSupport::WriteAll(serverDir.File(kLevel), level);
    TestSupport::ChildProcess server(VORNHAL_BUILD_DIR "/server", {}, serverDir.Path());
    ASSERT_TRUE(server.WaitFor("Playing level levels/tdm_fetched.lvl.", 30000)) << server.Output();
    ASSERT_NO_FATAL_FAILURE(PackClientData(clientDir.Path(), TestGame::HeadlessGame::ShippedLevel("tdm_riotcity.lvl")));
    ScreenGame rig;
    ASSERT_NO_FATAL_FAILURE(OpenAimedAt(rig, clientDir.Path(), port));
    GameSystem& state = rig.State();

    ScreenWatch watch;
    bool prompted = false, played = false, changed = false, left = false;
    std::thread person([&] {
        prompted = watch.WaitFor("password", 20000);
        if (prompted)
            Type("secret\r");
        played = prompted && watch.WaitFor("playing", 60000);
        if (played)
            server.Type("changemap\n");
        changed = played && watch.WaitFor("playing", 60000);
        // A player without a team is shown the team menu; Finland it is.
        // Each key is held until the screen answers it.
        Hold(watch, SDLK_1, '1', "overlay: none");
        server.Type("quit\n");
        left = watch.WaitFor("left", 60000);
        // A game stuck anywhere else is closed.
        for (int i = 0; !left && i < 3; ++i, std::this_thread::sleep_for(std::chrono::seconds(1)))
            WindowInput::Close();
    });
    rig.GetGame().Play();
    person.join();

    EXPECT_EQ(std::make_tuple(prompted, played, changed, left, state.runMode,
                              rig.GetGame().GetClientHandler()->GetClient() == nullptr),
              std::make_tuple(true, true, true, true, 0, true))
        << "its connection let go";
    const std::vector<std::string> lines = watch.Lines();
    const size_t firstPlay = size_t(std::find(lines.begin(), lines.end(), "playing") - lines.begin());
    const std::string shown = watch.Text();
    EXPECT_EQ(shown.find("loading:"), shown.find("loading: Connecting...\n")) << shown;
    // Refused without a password, asked once, let in with it.
    EXPECT_EQ(CountFrom(lines, 0, lines.size(), "loading: Enter password:"), 1u) << shown;
    EXPECT_EQ(CountFrom(lines, 0, lines.size(), "loading: Invalid password."), 0u) << shown;
    EXPECT_EQ(CountFrom(lines, firstPlay, lines.size(), "loading: Disconnected"), 1u) << shown;
    // The download's progress is on the loading screen before play; the
    // level change finds the fetched copy and fetches nothing.
    const std::string downloading = "loading: Downloading levels/tdm_fetched.lvl: ";
    EXPECT_GE(CountFrom(lines, 0, firstPlay, downloading), 1u) << shown;
    EXPECT_EQ(CountFrom(lines, firstPlay, lines.size(), downloading), 0u) << shown;
    for (const char* step : {"loading: Loading level...", "loading: Optimizing level..."})
        EXPECT_GE(CountFrom(lines, firstPlay, lines.size(), step), 1u) << shown;
    EXPECT_EQ(TestSupport::ReadAll(clientDir.File(kLevel)), level);
}

// A server that sends no levels plays one the client lacks and lets it go:
// the join ends on the loading screen, back at the server browser.
TEST(Play, ALevelTheServerWillNotSendEndsTheJoin)
{
    REQUIRE_DISPLAY();
    TestSupport::TempDir serverDir, clientDir;
    const int port = TestSupport::LayOutGameFolder(
        serverDir.Path(), {{"serveruploading", "false"}, {"serverlevel", kLevel}, {"level", kLevel}});
    fs::copy_file(serverDir.File("levels/tdm_riotcity.lvl"), serverDir.File(kLevel));
    TestSupport::ChildProcess server(VORNHAL_BUILD_DIR "/server", {}, serverDir.Path());
    ASSERT_TRUE(server.WaitFor("Playing level levels/tdm_fetched.lvl.", 30000)) << server.Output();
    TestSupport::LayOutGameFolder(clientDir.Path());
    ScreenGame rig;
    ASSERT_NO_FATAL_FAILURE(OpenAimedAt(rig, clientDir.Path(), port));
    GameSystem& state = rig.State();
    ScreenWatch watch;
    rig.GetGame().Play();
    EXPECT_EQ(state.runMode, 0);
    const std::string shown = watch.Text();
    EXPECT_EQ(shown.find("playing"), std::string::npos) << shown;
    EXPECT_NE(shown.find("loading: Disconnected\n"), std::string::npos) << shown;
}

// A game that has no window yet draws nothing, plays nothing and goes back
// to the main menu; its player's name is the settings'.
TEST(Play, WithoutAWindowGoesBackToTheMainMenu)
{
    std::unique_ptr<Engine> engine(NewEngineIn(VORNHAL_BUILD_DIR));
    Game game;
    game.Init(engine.get());
    game.GetGameSystem()->runMode = 3;
    game.Play();
    EXPECT_EQ(game.GetGameSystem()->runMode, 0);
    game.DrawScene();
    game.DrawHud();
    game.RenderMiniMap(0);
    game.DrawMiniMap(0, 200, 200);
    game.DrawGameMap(0, 512, 512);
    game.RenderGameMap();
    EXPECT_FALSE(game.DrawLoadingScreen(true));
    game.ClearLoadingLog();
    EXPECT_EQ(std::u16string(game.GetLoadingLine(0)), u"");
    game.SetPlayerName(u"Aino");
    EXPECT_EQ(std::u16string(game.GetGameSystem()->Options().GetPlayerName()), u"Aino");
    game.SetPlayerName(nullptr);
    EXPECT_EQ(std::u16string(game.GetPlayerName()), u"");
}

// A wrong password, then a full server: each refusal is shown with the
// server's reason and the player is back at the main menu. What was typed
// before the second prompt is not taken for its password.
TEST(Play, IsTurnedAwayWithTheServersReason)
{
    REQUIRE_DISPLAY();
    TestSupport::TempDir serverDir;
    const int port = TestSupport::LayOutGameFolder(
        serverDir.Path(), {{"serverlocked", "true"}, {"serverpassword", "secret"}, {"servermaxplayers", "1"}});
    TestSupport::ChildProcess server(VORNHAL_BUILD_DIR "/server", {}, serverDir.Path());
    ASSERT_TRUE(server.WaitFor("Playing level", 30000)) << server.Output();
    ScreenGame rig;
    ASSERT_NO_FATAL_FAILURE(OpenAimedAt(rig, VORNHAL_BUILD_DIR, port));
    GameSystem& state = rig.State();
    auto attempt = [&](const std::string& password, const std::string& before = "") {
        ScreenWatch watch;
        state.runMode = 3;
        Type(before);
        std::thread person([&] {
            if (watch.WaitFor("password", 20000))
                Type(password + "\r");
        });
        rig.GetGame().Play();
        person.join();
        EXPECT_EQ(state.runMode, 0);
        return std::u16string(rig.GetGame().GetLoadingLine(4));
    };
    EXPECT_EQ(attempt("wrong"), u"Invalid password.");
    MPAPI::ClientManager occupant;
    ASSERT_NE(occupant.Connect(u"127.0.0.1", port, u"secret"), nullptr);
    EXPECT_EQ(attempt("secret", "x"), u"Server is full.");
}

TEST(Play, HostsBehindItsPasswordWithoutCountingItsOwnPlayerAndLeavesWhenClosed)
{
    REQUIRE_DISPLAY();
    TestSupport::TempDir dir;
    const int port = TestSupport::LayOutGameFolder(dir.Path(), {{"servermaxplayers", "3"},
                                                                {"serverlocked", "true"},
                                                                {"serverpassword", "pw"},
                                                                {"serverInfoFile", dir.File("status.xml")}});
    ScreenGame rig;
    ScreenWatch::Path();
    ASSERT_NO_FATAL_FAILURE(rig.Open(dir.Path(), true));
    GameSystem& state = rig.State();
    state.runMode = 4;
    // The host is logged in under an operator's account.
    StandIn master({}, [](StandInState& s) { StandIn::AddAccount(s, "boss", "pw", "Boss", "uid-boss", 77); });
    ASSERT_TRUE(master.Running());
    rig.GetEngine().SetMasterServer(master.Host().c_str());
    int login = 0;
    ASSERT_TRUE(rig.GetEngine().Login(u"boss", u"pw", &login));
    GameOptions& options = state.Options();
    options.SetPlayerName(u"Boss");
    options.AddOperator(u"Boss");
    options.SetOperatorAccount(0, 77);
    // A zoomed view eases back, 2 to 1.55 in a held quarter second; moves before play aim nowhere.
    state.viewScale = 2.0f;
    float eased = 0.0f;
    rig.GetEngine().heldFrameTime = 0.25f;
    rig.GetEngine().onFrameTime2 = [&] {
        if (eased == 0.0f && state.viewScale != 2.0f) {
            eased = state.viewScale;
            rig.GetEngine().heldFrameTime = -1.0f;
        }
    };
    WindowInput::MoveTo(800, 600, 300, 200);

    // Three places, one the host's: two players come in, the third is
    // turned away; without the password nobody is let in. The server
    // says so in its status file.
    ScreenWatch watch;
    std::vector<int> statuses;
    std::string status;
    std::thread person([&] {
        if (watch.WaitFor("playing", 60000)) {
            MPAPI::ClientManager first, second, third;
            for (auto [client, password] : {std::pair<MPAPI::ClientManager*, const char16_t*>{&first, nullptr},
                                            {&first, u"pw"},
                                            {&second, u"pw"},
                                            {&third, u"pw"}}) {
                client->Connect(u"127.0.0.1", port, password);
                statuses.push_back(client->GetStatus());
            }
            auto until = [](const std::function<bool()>& seen) {
                for (int i = 0; i < 500 && !seen(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            };
            until([&] {
                return !(status = TestSupport::ReadText(dir.File("status.xml"))).empty() && state.viewScale == 1.0f;
            });
            // Once the account is confirmed, the host's "!" line is a command.
            until([&] {
                Player* own = rig.GetGame().GetServerHandler()->GetOwnPlayer();
                return own && own->GetScores() && own->GetScores()->GetAccountId() == 77;
            });
            if (Hold(watch, SDLK_1, '1', "overlay: none") && Hold(watch, SDLK_t, 't', "overlay: chat")) {
                Type("!fraglimit 9\r");
                // The command runs at the end of the frame that took the line.
                until([&] { return options.GetServerFragLimit() == 9; });
            }
        }
        WindowInput::Close();
    });
    rig.GetGame().Play();
    person.join();
    EXPECT_EQ(statuses, (std::vector<int>{MPAPI::IClient::kStatusWrongPassword, MPAPI::IClient::kStatusConnected,
                                          MPAPI::IClient::kStatusConnected, MPAPI::IClient::kStatusFull}));
    EXPECT_NE(status.find("<name>Vornhal server</name>\n\t<level>Riot City</level>"), std::string::npos) << status;
    EXPECT_NE(status.find("<maxPlayers>3</maxPlayers>"), std::string::npos) << status;
    EXPECT_EQ(std::make_tuple(eased, state.viewScale, state.aimOffsetX, state.aimOffsetY, options.GetServerFragLimit(),
                              state.runMode, rig.GetGame().GetServerHandler()->GetServer() == nullptr),
              std::make_tuple(1.55f, 1.0f, 0.0f, 0.0f, 9, 0, true));
    EXPECT_TRUE(watch.WaitFor("left", 0));
    // What the launcher's options dialog changes is written back.
    options.SetServerTimeLimit(13);
    EXPECT_TRUE(rig.GetGame().SaveOptions());
    EXPECT_NE(TestSupport::ReadText(dir.File("game.opt")).find("<servertimelimit>13</servertimelimit>"),
              std::string::npos);

    // The settings' bans hold from the start.
    options.AddBan(u"Local", 0x0100007F);
    options.AddBan(u"Far", 0x0302010A);
    state.runMode = 4;
    int banned = -1;
    std::thread stranger([&] {
        if (watch.WaitFor("playing", 60000)) {
            MPAPI::ClientManager client;
            MPAPI::IConnection* in = client.Connect(u"127.0.0.1", port, u"pw");
            banned = in ? -2 : client.GetStatus();
        }
        WindowInput::Close();
    });
    rig.GetGame().Play();
    stranger.join();
    EXPECT_EQ(banned, MPAPI::IClient::kStatusBanned);

    // A port already taken sends the host back to its form; so does a
    // level that does not load, which lets the port go.
    {
        MPAPI::ServerManager holder;
        ASSERT_TRUE(holder.Listen(port));
        state.runMode = 4;
        rig.GetGame().Play();
    }
    EXPECT_EQ(state.runMode, 1);
    EXPECT_EQ(std::u16string(rig.GetGame().GetLoadingLine(4)), Util::Format(u"Unable to listen UDP port %d", port));
    options.SetServerLevel(u"levels/missing.lvl");
    options.ClearMapCycle();
    state.runMode = 4;
    rig.GetGame().Play();
    MPAPI::ServerManager after;
    EXPECT_EQ(std::make_pair(state.runMode, after.Listen(port)), std::make_pair(1, true));
}

} // namespace
