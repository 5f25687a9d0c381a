#include "engine/web/Base64.h"
#include "engine/web/HTTPConnection.h"
#include "engine/web/IServerInfo.h"
#include "engine/web/LoginParser.h"
#include "engine/web/MasterServices.h"
#include "engine/web/ScoreRecord.h"
#include "engine/web/ServerList.h"
#include "platform/net/TcpSocket.h"

#include "engine/web/StandIn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>

namespace {

bool Announce(StandIn& s, const char16_t* name, int port)
{
    // A fresh connection per call, so parameters from an earlier announce never carry over.
    HTTPUtils::HTTPConnection c;
    c.AddParam(u"name", name);
    c.AddParam(u"level", u"dm_a");
    c.AddParam(u"gamemode", 0);
    c.AddParam(u"port", port);
    c.AddParam(u"players", 1);
    c.AddParam(u"maxplayers", 8);
    // True only when the request went through and the reply reported success; a transport failure
    // and a refusal both give false.
    return c.Get(s.Url("/addserver.php").c_str(), true) && c.Succeeded();
}

// A game server's UDP port, held open while the object lives.
struct Listening {
    // The socket is made in the member initializer, before the constructor body binds it; if bind
    // or getsockname fails, port stays 0.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int port = 0;
    Listening()
    {
        sockaddr_in a{};
        // sin_port is left zero by the value-initialization, so the kernel picks a free port;
        // getsockname then reads back which one.
        a.sin_family = AF_INET, a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port = ntohs(a.sin_port);
    }
    // Closing the descriptor frees the port, which the silent-server test uses to play a game
    // server that has quit.
    ~Listening() { close(fd); }
};

std::vector<std::u16string> Listed(StandIn& s)
{
    std::vector<std::u16string> names;
    // The list is owned here; a null list from a failed fetch gives an empty vector instead of a
    // crash.
    std::unique_ptr<ServerList> list(MasterServices::GetServerList(s.Host()));
    for (int i = 0; list && i < list->GetCount(); ++i)
        names.push_back(list->GetServer(i)->GetName());
    return names;
}

} // namespace

// Both raw connections stay open for the whole test, one silent and one sending header bytes that
// never end, while three logins must each complete.
TEST(StandInService, IdleAndTricklingClientsBlockNoOne)
{
    StandIn s({"--add-account", "dave", "pw", "Dave", "uidD"});
    ASSERT_TRUE(s.Running());
    Net::TcpSocket idle, trickling;
    ASSERT_TRUE(idle.Connect("127.0.0.1", s.Port(), 2000));
    ASSERT_TRUE(trickling.Connect("127.0.0.1", s.Port(), 2000));
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        // A header that never ends, one byte at a time.
        while (!stop && trickling.SendAll("G", 1, 1000))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    for (int i = 0; i < 3; ++i) {
        HTTPUtils::HTTPConnection c;
        c.AddParam(u"username", u"dave");
        c.AddParam(u"password", u"pw");
        LoginParser reply;
        ASSERT_TRUE(MasterServices::FetchXml(c, s.Url("/login.php").c_str(), &reply)) << i;
        EXPECT_EQ(reply.GetStatus(), 1);
        EXPECT_EQ(std::u16string(reply.GetNick()), u"Dave");
    }
    // Set before joining, or the thread would keep sending for as long as the connection lasts.
    stop = true;
    trickle.join();
}

TEST(StandInService, SilentAndQuitServersLeaveTheListAndTheFile)
{
    StandIn s({"--server-timeout", "180"});
    ASSERT_TRUE(s.Running());
    std::atomic<int64_t> now{1000000};
    // The injected clock starts at 1000000 and moves only when the test adds to now, so expiry
    // depends on no real time.
    s.Server().SetClock([&] { return now.load(); });
    auto steady = std::make_unique<Listening>();
    Listening gone;
    ASSERT_TRUE(Announce(s, u"Steady", steady->port));
    ASSERT_TRUE(Announce(s, u"Gone", gone.port));
    EXPECT_EQ(Listed(s), (std::vector<std::u16string>{u"Steady", u"Gone"}));
    // Steady re-announces at 1000060, 1000120 and 1000180; at the last of these Gone has been
    // silent exactly 180 s, the timeout, and is still listed.
    for (int minute = 1; minute <= 3; ++minute) {
        now += 60;
        ASSERT_TRUE(Announce(s, u"Steady", steady->port));
    }
    EXPECT_EQ(Listed(s).size(), 2u); // three minutes of silence are still within the time
    now += 60;
    // At 1000240 Gone is 240 s silent, past the 180 s limit, so this look drops it.
    ASSERT_TRUE(Announce(s, u"Steady", steady->port));
    EXPECT_EQ(Listed(s), std::vector<std::u16string>{u"Steady"});
    StandInState reloaded(s.StatePath());
    ASSERT_TRUE(reloaded.Load());
    ASSERT_EQ(reloaded.Servers().size(), 1u);
    // lastSeen is the last announce, 1000240, and the count is 5: the first announce, three in the
    // loop and one more.
    EXPECT_EQ((std::tuple{reloaded.Servers()[0].lastSeen, reloaded.Servers()[0].announcements}),
              std::make_tuple(now.load(), 5));

    // A server that quit has no port any more: it goes at the next look.
    steady.reset();
    // Only the closed port changed, yet Steady disappears from both the list and the reloaded
    // file.
    EXPECT_TRUE(Listed(s).empty());
    StandInState after(s.StatePath());
    ASSERT_TRUE(after.Load());
    EXPECT_TRUE(after.Servers().empty());
}

TEST(StandInService, OneStaleRecordCostsOnlyItself)
{
    // The accounts are seeded before the server starts, with ids 11 and 12 and scores 100 and 500.
    StandIn s({}, [](StandInState& st) {
        StandIn::AddAccount(st, "a", "pw", "A", "uidA", 11, true, 100, 10);
        StandIn::AddAccount(st, "b", "pw", "B", "uidB", 12, true, 500, 50);
    });
    ASSERT_TRUE(s.Running());
    std::vector<uint8_t> bytes;
    // Each record is written to its fixed size, scrambled and appended; the whole upload is the
    // Base64 of all records together.
    auto add = [&](int uid, int score, int frags) {
        ScoreRecord r;
        r.uid = uid, r.score = score, r.fragsTotal = frags, r.deaths = 2;
        uint8_t raw[ScoreRecord::kSize];
        r.Write(raw);
        ScoreRecord::Scramble(raw);
        bytes.insert(bytes.end(), raw, raw + ScoreRecord::kSize);
    };
    add(11, 105, 12);
    add(12, 400, 50); // older than what the account has
    add(99, 1, 1);    // no such account
    std::string text = Util::Base64Encode(bytes.data(), bytes.size());
    HTTPUtils::HTTPConnection c;
    ASSERT_TRUE(c.Post(s.Url("/updatescores.php").c_str(), int(text.size()), text.data()));
    EXPECT_TRUE(c.Succeeded());

    StandInState st = s.State();
    ASSERT_EQ(st.Scores().size(), 1u);
    // Only uid 11's record is kept, setting score 105 and deaths 2; account 12 keeps 500; the
    // stale record and the unknown uid give two rejections.
    EXPECT_EQ((std::tuple{st.Scores()[0].id, st.FindId(11)->score, st.FindId(11)->deaths, st.FindId(12)->score,
                          st.Rejections().size()}),
              std::make_tuple(11, 105, 2, 500, 2u));
}

TEST(StandInService, AccountsFromTheCommandLine)
{
    StandInOptions o;
    std::string error;
    // Refused: --add-account with three values instead of four.
    EXPECT_FALSE(ParseStandInArguments({"--state", "f", "--add-account", "u", "p", "n"}, &o, &error));
    EXPECT_FALSE(ParseStandInArguments({"--add-account", "u", "p", "n", "i"}, &o, &error)); // no state
    // Refused: port 70000 is above 65535, the largest TCP port.
    EXPECT_FALSE(ParseStandInArguments({"--state", "f", "--port", "70000"}, &o, &error));
    ASSERT_TRUE(
        ParseStandInArguments({"--state", "f", "--add-account", "u", "p", "n", "i", "--port", "5"}, &o, &error));
    ASSERT_EQ(o.accounts.size(), 1u);
    // The fourth value of --add-account becomes the uid, and --port sets the port.
    EXPECT_EQ((std::tuple{o.accounts[0].uid, o.port}), std::make_tuple("i", 5));

    TestSupport::TempDir dir;
    std::string path = dir.File("state.txt");
    // Two starts against the same file, each with a different password for eve.
    for (const char* password : {"first", "second"}) {
        StandInState st(path);
        ASSERT_TRUE(ParseStandInArguments({"--state", path, "--add-account", "eve", password, "Eve", "uidE",
                                           "--add-account", "fay", "pw", "Fay", "uidF"},
                                          &o, &error));
        ASSERT_TRUE(PrepareStandInState(o, &st, &error)) << error;
    }
    StandInState st(path);
    ASSERT_TRUE(st.Load());
    ASSERT_EQ(st.Accounts().size(), 2u); // the second start changed, not doubled, them
    // eve has the second run's password; fay, added second, has id 2 after both runs.
    EXPECT_EQ((std::tuple{st.FindUser("eve")->password, st.FindUid("uidF")->id}), std::make_tuple("second", 2));
}

TEST(StandInService, StateFileKeepsItsModeAndLeavesNoTemporaryFile)
{
    // Every field carries a tab, a newline or a percent sign, which must come back unchanged after
    // a reload.
    StandIn s({"--add-account", "x\ty", "p\nw", "N%ck", "uidX"});
    ASSERT_TRUE(s.Running());
    // Set before the announce rewrites the file, so the check below shows that the rewrite keeps
    // the mode.
    ASSERT_EQ(::chmod(s.StatePath().c_str(), 0640), 0);
    ASSERT_TRUE(Announce(s, u"Kept", 27015));
    struct stat st;
    ASSERT_EQ(::stat(s.StatePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(s.Dir().Path()))
        files += entry.is_regular_file();
    // Only the state file may remain in the directory after the rewrite.
    EXPECT_EQ(files, 1);
    StandInState reloaded(s.StatePath());
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.Text(), s.State().Text());
    ASSERT_NE(reloaded.FindUser("x\ty"), nullptr);
    EXPECT_EQ(reloaded.FindUser("x\ty")->password, "p\nw");
}
