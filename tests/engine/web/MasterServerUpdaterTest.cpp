#include "engine/web/MasterServerUpdater.h"
#include "engine/core/Engine.h"
#include "engine/files/FileManager.h"
#include "engine/web/Base64.h"
#include "engine/web/ScoreRecord.h"
#include "engine/web/ServerStatusFile.h"

#include "ScriptedServer.h"
#include "StandIn.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <tuple>
#include <vector>

namespace {

using TestSupport::WaitFor;

} // namespace

TEST(ScoreRecord, LayoutScrambleAndBase64)
{
    ScoreRecord r;
    r.uid = 0x01020304, r.score = -2, r.fragsTotal = 70000;
    r.deaths = 70000; // cut to 16 bits
    r.suicides = -1, r.captures = 2, r.roundA = 3, r.roundB = 4, r.roundC = 5, r.objectivePoints = 6;
    uint8_t raw[ScoreRecord::kSize];
    r.Write(raw);
    // The expected bytes show the layout. The uid, score and frags are 32-bit little-endian, so
    // 0x01020304 becomes 4,3,2,1 and -2 becomes FE FF FF FF. Then come seven 16-bit little-endian
    // fields, so 70000 (0x11170) keeps only 0x1170 and -1 becomes FF FF.
    const uint8_t want[ScoreRecord::kSize] = {4,    3,    2,    1, 0xFE, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00, 0x70,
                                              0x11, 0xFF, 0xFF, 2, 0,    3,    0,    4,    0,    5,    0,    6,    0};
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 26), std::vector<uint8_t>(want, want + 26));
    uint8_t scrambled[ScoreRecord::kSize];
    std::copy(raw, raw + 26, scrambled);
    ScoreRecord::Scramble(scrambled);
    // Scramble must change every single byte, and Unscramble must give back the raw bytes exactly.
    for (size_t i = 0; i < ScoreRecord::kSize; ++i)
        EXPECT_NE(scrambled[i], raw[i]) << "byte " << i << " left as it was";
    ScoreRecord::Unscramble(scrambled);
    EXPECT_EQ(std::vector<uint8_t>(scrambled, scrambled + 26), std::vector<uint8_t>(raw, raw + 26));
    // Reading the record back yields the truncated 70000 - 65536 = 4464, not the value that was
    // set.
    EXPECT_EQ(ScoreRecord::Read(raw).deaths, 70000 - 65536);

    // The 26 bytes make eight full groups of three with two bytes left over, so the text is 36
    // characters with one '='. The leftover bytes 6 and 0 encode as "BgA=", so it ends in "A=".
    std::string one = Util::Base64Encode(raw, 26);
    EXPECT_EQ(one.size(), 36u);
    EXPECT_EQ(one.substr(34), "A=");
    uint8_t two[52] = {};
    // The 52 bytes leave one byte over after 17 full groups, so 18 groups give 72 characters
    // ending in "==".
    std::string both = Util::Base64Encode(two, 52);
    EXPECT_EQ(both.size(), 72u);
    EXPECT_EQ(both.substr(70), "==");
    EXPECT_EQ(Util::Base64Encode(reinterpret_cast<const uint8_t*>("foobar"), 6), "Zm9vYmFy");
    EXPECT_EQ(Util::Base64Encode(reinterpret_cast<const uint8_t*>("fo"), 2), "Zm8=");
}

TEST(MasterServerUpdater, ScoreIncrementIsComputedInFloat)
{
    // The expected values show a ceiling of weight times points taken in float. For example, 0.2f
    // x 5 rounds to exactly 1.0 in float and gives 1, where a double product would give 2. Also,
    // 1.5 x 3 = 4.5 gives 5, negative points give 0, and an overflowing product stops at INT_MAX.
    struct Case {
        float weight;
        int points;
        int add;
    } cases[] = {{1.0f, 5, 5}, {0.2f, 1, 1}, {0.2f, 5, 1}, {0.6f, 5, 3},  {0.6f, 10, 6},
                 {0.7f, 3, 3}, {1.5f, 3, 5}, {0.2f, 0, 0}, {1.0f, -5, 0}, {1e10f, 1000, 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(MasterServerUpdater::ScoreIncrement(c.weight, c.points), c.add) << c.weight << " x " << c.points;
}

TEST(MasterServerUpdater, StatusFileByteForByte)
{
    TestSupport::TempDir dir;
    FileManager files;
    MasterServerUpdater updater(&files);
    updater.SetHost(u"127.0.0.1:1"); // look-ups fail at once
    std::u16string path = U(dir.File("status.xml"));
    updater.SetStatusFilePath(path.c_str());
    // The second name carries XML special characters, so the golden file fixes how the updater
    // writes them out.
    updater.AddPlayer(1, u"Anna", "a");
    updater.AddPlayer(2, u"B<&>\"", "b");
    updater.QueueAnnouncement(u"My server", u"dm_x", 0, 27015, 2, 16);
    // The file is compared right after these calls with no wait, so writing it cannot depend on
    // the updater's thread or on the failing look-ups.
    EXPECT_EQ(TestSupport::ReadText(dir.File("status.xml")),
              TestSupport::ReadText(VORNHAL_SOURCE_DIR "/tests/engine/web/golden/status.xml"));
    EXPECT_EQ(updater.GetAnnouncementsQueued(), 1);
}

TEST(MasterServerUpdater, StatusFileStopsListingPlayersAfter4000Units)
{
    std::vector<std::u16string> names(200, std::u16string(40, u'n'));
    std::string text = ServerStatusFile::BuildText(u"s", u"l", 200, 200, names);
    // Each listed player costs 38 bytes of framing plus its 40-character name, so 78 bytes.
    const size_t entry = 38 + 40;
    // Listing stops at the first entry that takes the text to 4000 or beyond. The size is
    // therefore at least 4000 and less than one entry over.
    EXPECT_LT(text.size(), 4000 + entry);
    EXPECT_GE(text.size(), 4000u);
    // After the cut no closing </players> is written; the text ends on the last </player>.
    EXPECT_EQ(text.find("</players>\n", text.size() - 12), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 10), "</player>\n");
}

class UpdaterStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alice gets id 11, score 100, frags 7 and rank 3; Bob gets id 12, score 50, frags 1 and
        // rank 9. The look-ups and uploads below are checked against these numbers.
        server_.reset(new StandIn({}, [](StandInState& s) {
            StandIn::AddAccount(s, "alice", "pw", "Alice", "uidA", 11, true, 100, 7, 3);
            StandIn::AddAccount(s, "bob", "pw", "Bob", "uidB", 12, true, 50, 1, 9);
        }));
        ASSERT_TRUE(server_->Running());
        updater_.SetHost(server_->Host().c_str());
    }

    // What the stand-in holds once the updater thread is done.
    std::vector<AcceptedScore> Scores()
    {
        // This is EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_TRUE(WaitFor([&] { return updater_.IsSettled(); }));
        // This is a snapshot, so uploads made after this call do not show in the returned vector.
        return server_->State().Scores();
    }
    void Settle()
    {
        ASSERT_TRUE(WaitFor([&] { return updater_.IsSettled(); }));
    }

    std::unique_ptr<StandIn> server_;
    FileManager files_;
    MasterServerUpdater updater_{&files_};
};

TEST_F(UpdaterStandIn, ScoresCountFromTwoPlayersAndUploadDecoded)
{
    IPlayerScores* alice = updater_.AddPlayer(1, u"Alice", "uidA");
    Settle();
    // Score 100 and rank 3 come from Alice's seeded account.
    EXPECT_EQ(alice->GetScore(), 100); // from the look-up
    EXPECT_EQ(alice->GetRank(), 3);
    alice->AddPoints(5);
    // Kill stats gained while alone don't count either: the uploaded frags below are 9 = 7 + 2,
    // taken from the later call only.
    alice->AddKillStats(2, 2, 2);
    EXPECT_EQ(alice->GetPoints(), 0); // alone on the server

    IPlayerScores* bob = updater_.AddPlayer(2, u"Bob", "uidB");
    Settle();
    alice->AddPoints(5);
    // The arguments are frags, deaths and suicides, as the upload shows; the 70000 deaths are cut
    // to 16 bits in the record.
    alice->AddKillStats(2, 70000, 1);
    alice->AddCaptures(4);
    alice->AddRoundStats(1, 2, 3);
    alice->AddObjectivePoints(9);
    EXPECT_EQ(alice->GetPoints(), 5);
    EXPECT_EQ(alice->GetCaptures(), 4);

    updater_.SetScoreWeight(0.6f);
    // The flush applies the 0.6 weight to the 5 pending points, so 100 + 3 = 103, and it clears
    // the pending points.
    updater_.FlushScores(true, 0);
    Settle();
    EXPECT_EQ(alice->GetScore(), 103); // ceil(0.6f x 5) in float is 3
    EXPECT_EQ(alice->GetPoints(), 0);
    EXPECT_EQ(bob->GetScore(), 50);

    auto scores = Scores();
    ASSERT_EQ(scores.size(), 1u); // bob had nothing pending
    const AcceptedScore& s = scores[0];
    // The fields are id 11, score 103, frags 7 + 2, deaths 4464, suicides 1, captures 4, round
    // stats 1, 2, 3 and objective 9.
    EXPECT_EQ(std::vector<int>({s.id, s.score, s.frags, s.deaths, s.suicides, s.captures, s.a, s.b, s.c, s.objective}),
              std::vector<int>({11, 103, 9, 70000 - 65536, 1, 4, 1, 2, 3, 9}));
    EXPECT_TRUE(server_->State().Rejections().empty());

    // Nothing pending: nothing more goes up.
    updater_.FlushScores(true, 0);
    EXPECT_EQ(Scores().size(), 1u);

    // Removing a player uploads what it still had.
    bob->AddPoints(10);
    updater_.SetScoreWeight(1.0f);
    // Bob's 10 points at weight 1.0 go up on removal: 50 + 10 = 60 under id 12.
    updater_.RemovePlayer(2);
    EXPECT_EQ(updater_.GetPlayerCount(), 1);
    scores = Scores();
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(std::make_pair(scores[1].id, scores[1].score), std::make_pair(12, 60));
}

TEST_F(UpdaterStandIn, SameAccountAgainAndUnknownAccounts)
{
    IPlayerScores* first = updater_.AddPlayer(1, u"Alice", "uidA");
    updater_.AddPlayer(2, u"Bob", "uidB");
    // This uid holds '&' and '=' and matches no seeded account, so its look-up finds nothing.
    IPlayerScores* stranger = updater_.AddPlayer(3, u"Who", "no&such=uid");
    Settle();
    first->AddPoints(10);
    stranger->AddPoints(10);
    updater_.SetScoreWeight(1.0f);

    // The account joins again: its old record uploads first and then stops.
    IPlayerScores* again = updater_.AddPlayer(4, u"Alice", "uidA");
    auto scores = Scores();
    ASSERT_EQ(scores.size(), 1u);
    // The 10 points at weight 1.0 make 100 + 10 = 110, uploaded for id 11, and the new record
    // starts from that total.
    EXPECT_EQ(std::make_tuple(scores[0].id, scores[0].score, again->GetScore()), std::make_tuple(11, 110, 110));
    auto uid = [](IPlayerScores* p) { return static_cast<MasterServerUpdater::PlayerInfo*>(p)->GetUid(); };
    // The old record drops to account id 0, like the stranger that never had one; only the newest
    // record keeps 11.
    EXPECT_EQ((std::vector<int>{uid(first), uid(again), uid(stranger)}), (std::vector<int>{0, 11, 0}));

    // These points land on the record that has just lost its account id.
    first->AddPoints(5);
    updater_.ClearPlayers();
    EXPECT_EQ(updater_.GetPlayerCount(), 0);
    EXPECT_EQ(Scores().size(), 1u); // neither the old record nor the stranger uploads
    EXPECT_TRUE(server_->State().Rejections().empty());
}

TEST_F(UpdaterStandIn, ThreadSendsAnnouncementsAndIsJoined)
{
    // Setting a port starts the updater's thread, as IsRunning confirms.
    updater_.SetServerPort(27015);
    ASSERT_TRUE(updater_.IsRunning());
    updater_.AddPlayer(1, u"Alice", "uidA");
    updater_.QueueAnnouncement(u"Server & co", u"ctf_x", 1, 27015, 1, 12);
    ASSERT_TRUE(WaitFor([&] { return updater_.GetAnnouncementsSent() == 1; }));
    auto servers = server_->State().Servers();
    ASSERT_EQ(servers.size(), 1u);
    const AnnouncedServer& s = servers[0];
    EXPECT_EQ(
        std::tie(s.ip, s.port, s.name, s.level, s.mode, s.players, s.maxPlayers),
        std::make_tuple(std::string("127.0.0.1"), 27015, std::string("Server & co"), std::string("ctf_x"), 1, 1, 12));
    // Stop joins the thread, so IsRunning is false straight after.
    updater_.Stop();
    EXPECT_FALSE(updater_.IsRunning());
}

TEST(EngineHeartbeat, AnnouncesEverySixtySecondsAndAtOnceWhenForced)
{
    StandIn server;
    ASSERT_TRUE(server.Running());
    Engine* e = static_cast<Engine*>(GetEngine());
    MasterServerUpdater& updater = e->GetMasterServerUpdater();
    e->SetMasterServer(server.Host().c_str());

    // Port 0 stands for no game server, so no announcement is queued.
    updater.SetServerPort(0);
    int queued = updater.GetAnnouncementsQueued();
    e->ForceHeartbeat();
    e->MasterServerTick(0.01f, u"S", u"L", 0, 1, 8); // no server: nothing, but the sum restarts
    EXPECT_EQ(updater.GetAnnouncementsQueued(), queued);
    EXPECT_EQ(e->GetHeartbeatSum(), 0.0f);

    updater.SetServerPort(27999);
    int sent = updater.GetAnnouncementsSent();
    e->ForceHeartbeat();
    // A forced heartbeat queues at once, whatever the sum.
    e->MasterServerTick(0.01f, u"S", u"L", 2, 3, 8);
    EXPECT_EQ(updater.GetAnnouncementsQueued(), queued + 1);
    ASSERT_TRUE(WaitFor([&] { return updater.GetAnnouncementsSent() == sent + 1; }));

    // Adding 30 + 29.9 gives 59.9 s, still under the sixty-second period, so nothing is queued.
    // The next 0.1 s reaches it.
    e->MasterServerTick(30.0f, u"S", u"L", 2, 3, 8);
    e->MasterServerTick(29.9f, u"S", u"L", 2, 3, 8);
    EXPECT_EQ(updater.GetAnnouncementsQueued(), queued + 1);
    e->MasterServerTick(0.1f, u"S", u"L", 2, 4, 8);
    EXPECT_EQ(updater.GetAnnouncementsQueued(), queued + 2);
    ASSERT_TRUE(WaitFor([&] { return updater.GetAnnouncementsSent() == sent + 2; }));

    e->ForceHeartbeat();
    // Forcing queues even on a zero time step.
    e->MasterServerTick(0.0f, u"S", u"L", 2, 5, 8);
    EXPECT_EQ(updater.GetAnnouncementsQueued(), queued + 3);
    ASSERT_TRUE(WaitFor([&] { return updater.GetAnnouncementsSent() == sent + 3; }));

    auto servers = server.State().Servers();
    // All three announcements merge into one record for this address and port, which holds the
    // latest count of 5 players.
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(std::make_tuple(servers[0].port, servers[0].players, servers[0].announcements),
              std::make_tuple(27999, 5, 3));

    // The engine is process-wide, so its port and master server are reset for later tests.
    updater.SetServerPort(0);
    e->SetMasterServer(nullptr);
}

TEST(MasterServerUpdater, JoinWaitsForNoLookUp)
{
    // While this gate stays false, the scripted server holds back its reply.
    std::atomic<bool> answer{false};
    std::string reply = "<user><id>11</id><score>100</score><rank>4</rank></user>";
    ScriptedServer slow({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) + "\r\n\r\n" + reply},
                        false, &answer);
    FileManager files;
    MasterServerUpdater updater(&files);
    updater.SetHost(U("127.0.0.1:" + std::to_string(slow.Port())).c_str());
    // The master server has not answered, yet the join and the game's score
    // calls go on.
    auto* p = static_cast<MasterServerUpdater::PlayerInfo*>(updater.AddPlayer(1, u"Alice", "uidA"));
    p->AddObjectivePoints(1);
    // The score stays 0 until the look-up answers.
    EXPECT_EQ(p->GetScore(), 0);
    EXPECT_FALSE(updater.IsSettled());
    answer = true;
    ASSERT_TRUE(WaitFor([&] { return updater.IsSettled(); }));
    EXPECT_EQ(std::make_tuple(p->GetUid(), p->GetScore(), p->GetRank()), std::make_tuple(11, 100, 4));
    // The space after "uidA" shows the uid is the last thing in the request target.
    EXPECT_NE(slow.Request().find("/getuserid.php?uid=uidA "), std::string::npos);
}

// A login uid is the client's word: sent raw, "&uid=" in it would name
// another account to the look-up and bind its operator rights.
TEST_F(UpdaterStandIn, ClaimedUidCannotNameAnotherAccount)
{
    IPlayerScores* alice = updater_.AddPlayer(1, u"Alice", "uidA");
    // The "&uid=uidA" must reach the look-up as part of a single value, so it matches no account
    // and gets id 0 while Alice gets her own.
    IPlayerScores* mallory = updater_.AddPlayer(2, u"Mallory", "x&uid=uidA");
    Settle();
    EXPECT_GT(alice->GetAccountId(), 0);
    EXPECT_EQ(mallory->GetAccountId(), 0);
}

// A master server that trickles its reply (a byte every 200 ms, a minute in
// all) holds the shutdown a few seconds, not the minute.
TEST(MasterServerUpdater, StopBoundsTheWaitOnATricklingMasterServer)
{
    std::vector<std::string> pieces(300, "x");
    // One header with Content-Length 1000 is followed by 299 single-byte pieces, 200 ms apart.
    pieces.front() = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
    ScriptedServer trickler(pieces, false, nullptr, 200);
    FileManager files;
    MasterServerUpdater updater(&files);
    updater.SetHost(U("127.0.0.1:" + std::to_string(trickler.Port())).c_str());
    updater.SetServerPort(27015);
    updater.QueueAnnouncement(u"S", u"L", 0, 27015, 0, 8);
    // Waiting for three pieces ensures the thread is in the middle of reading the reply when Stop
    // is called.
    ASSERT_TRUE(WaitFor([&] { return trickler.PiecesSent() >= 3; }));
    auto start = std::chrono::steady_clock::now();
    updater.Stop();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The 2000 ms on top of the bound leaves room for the join and for the machine's timing.
    EXPECT_LT(ms.count(), MasterServerUpdater::kStopWaitMs + 2000);
    // At 200 ms a piece, fewer than 100 pieces means the read ended well before 20 s.
    EXPECT_LT(trickler.PiecesSent(), 100);
}
