// The operator's commands: replies byte for byte, and what each one asks of
// the handler and the settings.
#include "game/shell/console/ConsoleCommand.h"
#include "CapturingWriter.h"
#include "engine/core/StringKit.h"
#include "game/shell/console/ConsoleWords.h"
#include "game/shell/console/IMessageWriter.h"
#include "game/shell/protocol/MultiplayerHandler.h"
#include "game/world/modes/GameMod.h"
#include "game/world/system/GameSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records each call the console makes as a short string. UnbanPlayer succeeds only for "known",
// StartLevel returns levelLoads, and the address and port are fixed so player info prints the same
// every run.
class RecordingHandler : public MultiplayerHandler {
public:
    void RemoveObject(MPAPI::Object*) override {}
    void AddObject(MPAPI::Object*) override {}
    void AddLevelObject(MPAPI::Object*) override {}
    void KickPlayer(int32_t id) override { calls.push_back("kick " + std::to_string(id)); }
    // The comma operator records the call and then returns true.
    bool BanPlayer(const char16_t* name) override { return calls.push_back("ban " + Util::Narrow(name)), true; }
    bool UnbanPlayer(const char16_t* name) override
    {
        calls.push_back("unban " + Util::Narrow(name));
        return Util::StrEqual(name, u"known");
    }
    bool StartLevel() override { return calls.push_back("start"), levelLoads; }
    void SetPassword(const char16_t* p) override { calls.push_back("password " + Util::Narrow(p)); }
    void BroadcastMessage(const char16_t* text, int team, bool notice, bool teamOnly) override
    {
        // Text, a bar, the team number, then "n" for a notice and "t" for team only: ("hi", 2,
        // notice, not team-only) is recorded as "hi|2n".
        calls.push_back(Util::Narrow(text) + "|" + std::to_string(team) + (notice ? "n" : "") + (teamOnly ? "t" : ""));
    }
    uint32_t GetPlayerAddress(int32_t) override { return 0xF105A9C1; } // 193.169.5.241: every byte odd
    int GetPlayerPort(int32_t) override { return 50123; }
    std::vector<std::string> calls;
    bool levelLoads = true;
};

class ConsoleCommand : public testing::Test {
protected:
    // The game has no services; only the handler is set. Player 12 is added but never updated, and
    // player 5 has a name outside ASCII.
    ConsoleCommand() : game_(nullptr, nullptr, nullptr, nullptr, nullptr)
    {
        game_.SetActiveHandler(&handler_), handler_.AddPlayer(3, u"Bob", nullptr);
        handler_.UpdatePlayer(3, -1000.0f, -1000.0f, 40, 0, nullptr), handler_.AddPlayer(9, u"Ivan", nullptr);
        handler_.UpdatePlayer(9, -1000.0f, -1000.0f, 40, 7, nullptr);
        handler_.AddPlayer(12, u"Joining", nullptr); // no team yet: not listed
        handler_.AddPlayer(5, u"\u00c4ij\u00e4", nullptr);
        handler_.UpdatePlayer(5, -1000.0f, -1000.0f, 40, 0, nullptr);
    }
    // The reply of one line; its handler calls joined by ";".
    std::string Run(const char16_t* line, std::string* calls = nullptr, bool* quit = nullptr)
    {
        CapturingWriter writer;
        // The record is cleared on every run, so calls report only this line's effects.
        handler_.calls.clear();
        // The console fuzz target reads a line as UTF-16 units, low byte first.
        std::vector<uint8_t> seed;
        for (const char16_t* c = line; *c; ++c)
            seed.insert(seed.end(), {uint8_t(*c), uint8_t(*c >> 8)});
        // The file name comes from a hash of the line, so the same line always writes the same
        // seed file.
        TestSupport::WriteFuzzSeed("console_command", "line_" + std::to_string(std::hash<std::u16string>()(line)),
                                   seed);
        bool q = ExecuteConsoleCommand(line, &writer, &game_, &levelLost_);
        // Calls are joined only when the caller asked for them: "kick 3" and "start" become "kick
        // 3;start".
        for (size_t i = 0; calls && i < handler_.calls.size(); ++i)
            *calls += (i ? ";" : "") + handler_.calls[i];
        if (quit)
            *quit = q;
        return writer.text;
    }
    GameSystem game_;
    RecordingHandler handler_;
    bool levelLost_ = false;
};

// What each line prints and asks of the handler, as one transcript.
TEST_F(ConsoleCommand, EveryReplyAndCallByteForByte)
{
    // Each line adds "> line", the reply, then "calls: " with the joined calls, and " quit" when
    // the command returned true. The whole transcript must equal the golden file byte for byte.
    std::string transcript;
    // The lines, each ended by '|'; the last is empty.
    const std::u16string script =
        u"help|gamemode tdm|gamemode CTF|lighting dusk|lighting night|playerinfo|playerinfo ivan|"
        u"playerinfo nobody|changeteam bob|changeteam nobody red|kick|kick BOB|kick nobody|ban|ban ivan|"
        u"ban nobody|unban|unban stranger|unban known|op|op nobody|deop|balance|autobalance|"
        u"autobalance x|password|password s3cret|timelimit|timelimit abc|timelimit 99999999999|fraglimit|"
        u"fraglimit 25|chat|chat   hello   there  all|makedamage|debug|debug nobody|giveallammo|"
        u"changemap|frobnicate| help||";
    // Splits on '|'. The final "||" yields one empty line, and nothing after the last '|' is run.
    for (size_t from = 0, end; (end = script.find(u'|', from)) != std::u16string::npos; from = end + 1) {
        const std::u16string line = script.substr(from, end - from);
        std::string calls;
        bool quit = true;
        const std::string reply = Run(line.c_str(), &calls, &quit);
        transcript += "> " + Util::Narrow(line) + "\n" + reply + "calls: " + calls + (quit ? " quit\n" : "\n");
    }
    const std::vector<uint8_t> golden =
        TestSupport::ReadAll(VORNHAL_SOURCE_DIR "/tests/dedicated/console/golden/replies.txt");
    EXPECT_EQ(transcript, std::string(golden.begin(), golden.end()));
}

TEST_F(ConsoleCommand, SettingsFollowTheWords)
{
    IGameOptions& o = game_.Options();
    Run(u"gamemode koh");
    Run(u"lighting evening");
    // The result reads 21 for mode 2 with lighting 1.
    EXPECT_EQ(o.GetServerMode() * 10 + o.GetServerLighting(), 21);
    Run(u"autobalance 0");
    EXPECT_FALSE(o.GetServerBalanced());
    // "1x" still switches balancing on.
    Run(u"autobalance 1x");
    EXPECT_TRUE(o.GetServerBalanced());
    const std::u16string password(70, u'p');
    Run((u"password " + password).c_str()); // the word ends where the line's first 65 units do
    // Of the 70 units, 56 are kept as the password.
    EXPECT_TRUE(o.GetServerLocked() && o.GetServerPassword() == password.substr(0, 56));
    Run(u"password");
    EXPECT_FALSE(o.GetServerLocked());
    o.AddOperator(u"Alice"), o.AddOperator(u"Boris");
    Run(u"deop Alice");
    EXPECT_TRUE(!o.IsOperator(u"Alice") && o.IsOperator(u"Boris"));
    // The mode balances the teams at its next chance.
    game_.SetGameMode(new GameMod());
    Run(u"balance");
    EXPECT_TRUE(game_.GetGameMode()->IsBalancePending());
}

TEST_F(ConsoleCommand, QuitInAnyCaseAndFailedLevelChangeIsReported)
{
    // Quit matches in any letter case and returns true even without a writer.
    EXPECT_TRUE(ExecuteConsoleCommand(u"QuIt", nullptr, &game_));
    handler_.levelLoads = false;
    EXPECT_EQ(Run(u"changemap"), "Unable to load level.\n");
    EXPECT_TRUE(levelLost_) << "no server handler plays a level";
    // Without a writer (an operator's chat line) nothing is printed, but the
    // effects are the same.
    EXPECT_FALSE(ExecuteConsoleCommand(u"gamemode ctf", nullptr, &game_));
    EXPECT_EQ(game_.Options().GetServerMode(), 1);
    EXPECT_FALSE(ExecuteConsoleCommand(u"changemap", nullptr, &game_));
    // A command that needs the handler, run while there is none, stops the
    // server with the reason on its error output.
    game_.SetActiveHandler(nullptr);
    // The process exits with code 255 and exactly that line on its error output.
    EXPECT_EXIT(Run(u"kick Bob"), testing::ExitedWithCode(255), "^mpHandler not set\n$");
}

// The buffer of 1100 units covers the largest max used below.
std::u16string Word(int max, const char16_t* line, int n, bool rest)
{
    char16_t out[1100];
    GetConsoleWord(max, line, n, out, rest);
    return out;
}

TEST(ConsoleWords, EdgeCases)
{
    // A leading blank makes word 0 empty, so "kick" is word 1.
    EXPECT_EQ(Word(65, u" kick bob", 0, false), u"");
    EXPECT_EQ(Word(65, u" kick bob", 1, false), u"kick");
    EXPECT_EQ(Word(65, u"kick    bob   x", 1, false), u"bob");
    EXPECT_EQ(Word(65, u"kick    bob   x", 2, false), u"x");
    EXPECT_EQ(Word(65, u"kick    bob   x", 3, false), u"");
    EXPECT_EQ(Word(65, u"chat  a  b ", 1, true), u"a  b ");
    // max counts the terminator: a max of 4 keeps 3 units.
    EXPECT_EQ(Word(4, u"kickban", 0, false), u"kic");
    std::u16string far = u"kick" + std::u16string(60, u' ') + u"bob";
    // Only the first 65 units of the line are read, so a word starting at 64 keeps one unit and
    // one starting at 65 is empty.
    EXPECT_EQ(Word(65, far.c_str(), 1, false), u"b"); // starts at 64
    far = u"kick" + std::u16string(61, u' ') + u"bob";
    EXPECT_EQ(Word(65, far.c_str(), 1, false), u""); // starts at 65
    std::u16string longWord(300, u'w');
    EXPECT_EQ(Word(65, longWord.c_str(), 0, false), longWord.substr(0, 64));
    std::u16string blanks = u"a" + std::u16string(1024, u' ') + u"b"; // b at 1025
    // Even with a max of 1100, a word starting at 1025 is not found.
    EXPECT_EQ(Word(1100, blanks.c_str(), 1, false), u"");
}

} // namespace
