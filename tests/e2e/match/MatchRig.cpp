#include "MatchRig.h"

#include "HeadlessGame.h"
#include "support/GameFolder.h"

#include <filesystem>

namespace fs = std::filesystem;

std::vector<uint8_t> MatchRig::OpenLevel(const std::string& shipped)
{
    // The game state is process-wide: one at a time, gone before the match.
    TestSupport::TempDir scratch;
    TestGame::HeadlessGame game(scratch.Path());
    // A failed headless game yields an empty level, which is then written as an empty file.
    return game.Ok() ? game.WithoutDoors(shipped) : std::vector<uint8_t>();
}

MatchRig::MatchRig(int mode, const std::vector<std::string>& levels, const std::vector<Account>& accounts)
    : master_({},
              [&](StandInState& s) {
                  // Every account gets the password "pw", the one AddPlayer passes to --login.
                  for (const Account& a : accounts)
                      StandIn::AddAccount(s, a.user, "pw", a.nick, "uid-" + a.user, a.id);
              }),
      mode_(mode), levels_(levels)
{
    const fs::path build = VORNHAL_BUILD_DIR;
    const fs::path folder = dir_.File("server");
    fs::create_directories(folder / "levels"), fs::copy_file(build / "game.data", folder / "game.data");
    fs::copy_file(build / "game.opt", folder / "game.opt");
    // Each level of the cycle under its own name: a level change is seen.
    std::vector<std::string> cycle;
    for (size_t i = 0; i < levels.size(); ++i) {
        // The mode indexes this table, so it must be 0, 1 or 2; with mode 1 and levels
        // {"ctf_first.lvl", "ctf_second.lvl"}, both files hold ctf_harbour.lvl and the cycle is
        // levels/ctf_first.lvl, levels/ctf_second.lvl.
        static const char* shipped[] = {"tdm_riotcity.lvl", "ctf_harbour.lvl", "koh_quarry.lvl"};
        levelBytes_.push_back(OpenLevel(shipped[mode]));
        TestSupport::WriteAll((folder / "levels" / levels[i]).string(), levelBytes_.back());
        cycle.push_back("levels/" + levels[i]);
    }
    port_ = TestSupport::FreeUdpPort();
    SetOption("serverport", std::to_string(port_));
    SetOption("masterserver", "127.0.0.1:" + std::to_string(master_.Port()));
    SetOption("servermode", std::to_string(mode));
    // The level list must not be empty: its first entry is the starting level.
    SetOption("serverlevel", "levels/" + levels.front());
    TestSupport::SetMapCycle(folder.string(), mode, cycle);
}

void MatchRig::SetOption(const std::string& key, const std::string& value)
{
    TestSupport::SetGameOption(dir_.File("server"), key, value);
}

bool MatchRig::StartServer()
{
    server_ = std::make_unique<TestSupport::ChildProcess>(std::string(VORNHAL_BUILD_DIR) + "/server",
                                                          std::vector<std::string>{}, dir_.File("server"));
    return server_->Started() && server_->WaitFor("Playing level levels/" + levels_.front() + ".", 30000);
}

TestSupport::ChildProcess& MatchRig::AddPlayer(const Account& who, int team, bool withLevels, const std::string& role)
{
    const NetTest::LossProfile loss{0.1, 0.05, 0.05, 20};
    // Relay numbers count from 1, so the first player's relay is 1.
    relays_.push_back(std::make_unique<NetTest::LossyRelay>(port_, loss, uint32_t(players_.size() + 1)));
    // A late copy of the connect request closes the link it opened (the
    // server takes it for a client that started over): the handshake
    // passes clean, the loss starts after it.
    relays_.back()->PassFirst(3);
    // The folder is numbered before the player is added, so player 0 lives in "player0", the
    // folder PlayerFile(0, ...) names.
    const std::string folder = dir_.File("player" + std::to_string(players_.size()));
    fs::create_directories(folder + "/levels");
    if (withLevels)
        for (size_t i = 0; i < levels_.size(); ++i)
            TestSupport::WriteAll(folder + "/levels/" + levels_[i], levelBytes_[i]);
    const std::string port = std::to_string(relays_.back()->GetPort());
    const std::string master = "127.0.0.1:" + std::to_string(master_.Port());
    std::vector<std::string> args = {"--port",  port,      "--name", who.nick, "--team", std::to_string(team),
                                     "--trace", "--login", who.user, "pw",     master};
    if (!role.empty())
        args.push_back(role);
    players_.push_back(std::make_unique<TestSupport::ChildProcess>(
        std::string(VORNHAL_BUILD_DIR) + "/tests/headless_player", args, folder));
    // The reference outlives later additions, because the vector holds pointers to the processes.
    return *players_.back();
}

std::string MatchRig::PlayerFile(size_t player, const std::string& relative) const
{
    return dir_.File("player" + std::to_string(player) + "/" + relative);
}
