#include "engine/web/MasterServices.h"
#include "engine/core/Engine.h"
#include "engine/core/StringKit.h"
#include "engine/files/FileManager.h"
#include "engine/web/IDownloadListener.h"
#include "engine/web/IServerInfo.h"
#include "engine/web/IUpdateFile.h"
#include "engine/web/LoginParser.h"
#include "engine/web/ServerList.h"
#include "engine/web/ServerListParser.h"
#include "engine/web/UpdateParser.h"
#include "engine/xml/ReadXml.h"

#include "ScriptedServer.h"
#include "StandIn.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// kind: the fuzz target's handler (0 login, 1 server list, 2 updates).
void Read(const std::u16string& text, nsParser::XMLInterface* handler, int kind)
{
    // Parses first, then saves the same text as a seed named kind-length. Seed byte 0 is 0x80 with
    // the handler kind in its low bits, followed by each UTF-16 unit cut to its low byte, so only
    // ASCII text survives unchanged.
    ReadXml(text.c_str(), int(text.size()), handler);
    std::string seed(1, char(0x80 | kind));
    for (char16_t c : text)
        seed.push_back(char(c));
    TestSupport::WriteFuzzSeed("web_reply", std::to_string(kind) + "-" + std::to_string(text.size()), seed.data(),
                               seed.size());
}

struct Progress : IDownloadListener {
    std::vector<int> totals;
    int stopAfter = -1;
    // Records each total and returns false to cancel once stopAfter calls are recorded. For
    // example, stopAfter 1 cancels on the first call; a negative value never cancels.
    bool OnProgress(int bytesSoFar) override
    {
        totals.push_back(bytesSoFar);
        return stopAfter < 0 || int(totals.size()) < stopAfter;
    }
};

// Turns bytes into a string so a mismatch prints as text.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A listed server as "name, level, address, mode, port, players/maximum",
// an update as "name, notes, version, address, size".
std::string Row(IServerInfo* s)
{
    return Util::Narrow(s->GetName()) + ", " + Util::Narrow(s->GetLevel()) + ", " + Util::Narrow(s->GetAddress()) +
           ", " + std::to_string(s->GetGameMode()) + ", " + std::to_string(s->GetPort()) + ", " +
           std::to_string(s->GetPlayers()) + "/" + std::to_string(s->GetMaxPlayers());
}
std::string Row(IUpdateFile* f)
{
    return Util::Narrow(f->GetName()) + ", " + Util::Narrow(f->GetNotes()) + ", " + std::to_string(f->GetVersion()) +
           ", " + Util::Narrow(f->GetFileUrl()) + ", " + std::to_string(f->GetFileSize());
}

} // namespace

TEST(ReplyParsers, ServerListEntriesComeFromEndTags)
{
    struct Case {
        const char16_t* reply;
        int count;
    } cases[] = {
        {u"</server name=\"Alpha\" level=\"dm_one\" mode=2 ip=\"1.2.3.4\" port=27015 players=3 maxplayers=16>", 1},
        {u"<server name=\"Alpha\" level=\"dm_one\" mode=2 ip=\"1.2.3.4\" port=27015 players=3 maxplayers=16>", 0},
        {u"<servers></servers>", 1},
        {u"</server name=\"x\"", 0},
    };
    for (const Case& c : cases) {
        ServerList list;
        {
            // The parser lives only in this block, so each case starts with a fresh parser and
            // list, and the parser is gone before the count is read.
            ServerListParser parser(&list);
            Read(c.reply, &parser, 1);
        }
        // An entry comes from a closed end tag, even </servers> and even with attributes on it. A
        // start tag adds nothing, and neither does an end tag missing its '>'.
        ASSERT_EQ(list.GetCount(), c.count);
        // An index equal to the count is out of range and yields nullptr.
        EXPECT_EQ(list.GetServer(list.GetCount()), nullptr);
    }
    ServerList list;
    ServerListParser parser(&list);
    Read(cases[0].reply, &parser, 1);
    EXPECT_EQ(Row(list.GetServer(0)), "Alpha, dm_one, 1.2.3.4, 2, 27015, 3/16");
}

TEST(ReplyParsers, UpdateListAndLoginReply)
{
    Util::List<IUpdateFile> files;
    UpdateParser parser(&files);
    // The second updateFile lacks notes, fileUrl and fileSize, so they come out empty and 0. The
    // stray <name> outside any updateFile adds no entry.
    Read(u"<updates><updateFile><name>a</name><notes>n1</notes><version>3</version><fileUrl>http://h/a</fileUrl>"
         u"<fileSize>12345</fileSize></updateFile><updateFile><name>b</name><version>4</version></updateFile>"
         u"<name>stray</name></updates>",
         &parser, 2);
    ASSERT_EQ(files.GetCount(), 2);
    EXPECT_EQ(Row(files[0]), "a, n1, 3, http://h/a, 12345");
    EXPECT_EQ(Row(files[1]), "b, , 4, , 0");
    // Deletes the parsed entries, which the list holds as pointers.
    files.DeleteAll();

    LoginParser login;
    Read(u"<login><status>1</status></login>", &login, 0);
    // With only a status in the reply, both nick and uid flags stay false.
    EXPECT_EQ(std::make_tuple(login.GetStatus(), login.HasNick(), login.HasUid()), std::make_tuple(1, false, false));
}

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alice comes from the command line with a password holding '&', '#' and '%', which need
        // encoding in a request. Carol is seeded as an inactive account with id 13.
        server_.reset(new StandIn({"--add-account", "alice", "s3cret&#%", "Alice", "uidA"}, [](StandInState& s) {
            StandIn::AddAccount(s, "carol", "pw", "Carol", "uidC", 13, false);
            const char* names[] = {"First one", "Second", "Third"};
            const char* levels[] = {"dm_a", "ctf_b", "koh_c"};
            int players[] = {3, 0, 5}, maxPlayers[] = {16, 8, 5};
            for (int i = 0; i < 3; ++i) {
                AnnouncedServer& a = s.ServerAt("10.0.0." + std::to_string(i + 1), 27015 + i);
                a.name = names[i], a.level = levels[i], a.mode = i;
                a.players = players[i], a.maxPlayers = maxPlayers[i], a.lastSeen = int64_t(std::time(nullptr));
            }
        }));
        ASSERT_TRUE(server_->Running());
        engine_ = static_cast<Engine*>(GetEngine());
        engine_->SetMasterServer(server_->Host().c_str());
        // Login and the server list go to the master server, and update checks to the update host,
        // so both must point here.
        MasterServices::SetUpdateHost(server_->Host().c_str());
    }
    void TearDown() override
    {
        // Both hosts are process-wide, so leaving them set would leak into later tests.
        engine_->SetMasterServer(nullptr);
        MasterServices::SetUpdateHost(nullptr);
    }

    std::unique_ptr<StandIn> server_;
    Engine* engine_ = nullptr;
};

TEST_F(StandInTest, LoginStatusesAndKeptStrings)
{
    // A login, then a wrong password and unknown or inactive accounts, which
    // keep the earlier nick and uid.
    int status = -1;
    struct Case {
        const char16_t* user;
        const char16_t* password;
        int status;
    } cases[] = {{u"alice", u"s3cret&#%", 1}, {u"alice", u"s3cret", 0}, {u"bob", u"x", 2}, {u"carol", u"pw", 2}};
    for (const Case& c : cases) {
        // Login returns true whenever a reply came back, even with status 0 or 2.
        ASSERT_TRUE(engine_->Login(c.user, c.password, &status));
        EXPECT_EQ(
            std::make_tuple(status, std::u16string(engine_->GetLoginNick()), std::u16string(engine_->GetLoginUid())),
            std::make_tuple(c.status, std::u16string(u"Alice"), std::u16string(u"uidA")))
            << Util::Narrow(c.user);
    }

    engine_->SetMasterServer(u"127.0.0.1:1");
    status = -1;
    // With an unreachable host, Login returns false and sets status to 0.
    EXPECT_FALSE(engine_->Login(u"alice", u"s3cret&#%", &status));
    EXPECT_EQ(status, 0);
}

TEST_F(StandInTest, ServerListOfSeveralServers)
{
    // The caller owns the returned list.
    std::unique_ptr<IServerList> list(engine_->GetServerList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(Row(list->GetServer(0)), "First one, dm_a, 10.0.0.1, 0, 27015, 3/16");
    EXPECT_EQ(Row(list->GetServer(1)), "Second, ctf_b, 10.0.0.2, 1, 27016, 0/8");
    EXPECT_EQ(Row(list->GetServer(2)), "Third, koh_c, 10.0.0.3, 2, 27017, 5/5");
    EXPECT_EQ(list->GetServer(3), nullptr);

    engine_->SetMasterServer(u"127.0.0.1:1");
    // An unreachable master server gives nullptr, not an empty list.
    EXPECT_EQ(engine_->GetServerList(), nullptr);
}

TEST_F(StandInTest, UpdateListIsRefetchedIntoTheSameList)
{
    std::u16string fileUrl = server_->Url("/files/p3.data");
    std::string xml = "<?xml version=\"1.0\"?>\n<updates>\n"
                      "<updateFile><name>Patch 3</name><notes>Fixes</notes><version>3</version>"
                      "<fileUrl>" +
                      std::string(fileUrl.begin(), fileUrl.end()) +
                      "</fileUrl><fileSize>12345</fileSize></updateFile>\n"
                      "<updateFile><name>Patch 4</name><version>4</version><fileSize>7</fileSize></updateFile>\n"
                      "</updates>\n";
    TestSupport::WriteAll(server_->FilesDir() + "/updates.xml", xml.data(), xml.size());
    for (int round = 0; round < 3; ++round) {
        // The count stays 2 on every round, so a new fetch replaces the old entries instead of
        // appending to them. The list is not deleted here.
        Util::List<IUpdateFile>* list = engine_->CheckUpdates();
        ASSERT_EQ(list->GetCount(), 2) << round;
        EXPECT_EQ(Row(list->Get(0)), "Patch 3, Fixes, 3, " + Util::Narrow(fileUrl) + ", 12345");
        EXPECT_EQ(Row(list->Get(1)), "Patch 4, , 4, , 7");
    }
    MasterServices::SetUpdateHost(u"127.0.0.1:1");
    // An unreachable update host gives an empty list, not nullptr.
    EXPECT_EQ(engine_->CheckUpdates()->GetCount(), 0);
}

TEST_F(StandInTest, DownloadsReportProgressAndHonourCancel)
{
    std::vector<uint8_t> payload = TestSupport::PseudoRandomBytes(5000, 5);
    TestSupport::MakeDirs(server_->FilesDir() + "/files");
    TestSupport::WriteAll(server_->FilesDir() + "/files/p3.data", payload);
    TestSupport::TempDir out;
    std::u16string whole = U(out.File("whole.data"));

    Progress all;
    ASSERT_TRUE(engine_->DownloadFile(server_->Url("/files/p3.data").c_str(), whole.c_str(), &all));
    EXPECT_EQ(Bytes(TestSupport::ReadAll(out.File("whole.data"))), Bytes(payload));
    ASSERT_FALSE(all.totals.empty());
    EXPECT_EQ(all.totals.back(), 5000);
    // Each step adds between 1 and 1024 bytes.
    for (size_t i = 0; i < all.totals.size(); ++i) {
        int step = all.totals[i] - (i ? all.totals[i - 1] : 0);
        EXPECT_GT(step, 0);
        EXPECT_LE(step, 1024);
    }

    Progress first;
    first.stopAfter = 1;
    std::u16string part = U(out.File("part.data"));
    // Cancelling on the first call still returns true and leaves a file holding exactly the bytes
    // reported so far.
    ASSERT_TRUE(engine_->DownloadFile(server_->Url("/files/p3.data").c_str(), part.c_str(), &first));
    ASSERT_EQ(first.totals.size(), 1u);
    EXPECT_EQ(Bytes(TestSupport::ReadAll(out.File("part.data"))), Bytes(payload).substr(0, size_t(first.totals[0])));

    // A 404 page is no file: false, and what was at the path stays.
    TestSupport::WriteAll(out.File("kept.data"), "old", 3);
    std::u16string kept = U(out.File("kept.data"));
    EXPECT_FALSE(engine_->DownloadFile(server_->Url("/files/missing.data").c_str(), kept.c_str(), nullptr));
    EXPECT_EQ(Bytes(TestSupport::ReadAll(out.File("kept.data"))), "old");
}

TEST(Download, TruncatedOrChunkedReplies)
{
    FileManager files;
    TestSupport::TempDir out;
    std::u16string path = U(out.File("f.data"));

    // The header announces 3000 bytes but 1000 arrive before the close, so progress is reported
    // yet the download fails.
    ScriptedServer truncated({"HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + std::string(1000, 'x')});
    Progress p;
    EXPECT_FALSE(MasterServices::DownloadFile(&files, U(truncated.Url("/f")).c_str(), path.c_str(), &p));
    EXPECT_FALSE(p.totals.empty());
    EXPECT_TRUE(TestSupport::ReadAll(out.File("f.data")).empty()); // no partial file left

    ScriptedServer chunked(
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", "2\r\nde\r\n0\r\n\r\n"});
    EXPECT_TRUE(MasterServices::DownloadFile(&files, U(chunked.Url("/f")).c_str(), path.c_str(), nullptr));
    EXPECT_EQ(Bytes(TestSupport::ReadAll(out.File("f.data"))), "abcde");

    // With HTTP/1.0 and no length, the body runs until the connection closes, across two sends.
    ScriptedServer closeDelimited({"HTTP/1.0 200 OK\r\n\r\nwhole", " file"});
    EXPECT_TRUE(MasterServices::DownloadFile(&files, U(closeDelimited.Url("/f")).c_str(), path.c_str(), nullptr));
    EXPECT_EQ(Bytes(TestSupport::ReadAll(out.File("f.data"))), "whole file");
}

TEST(Download, StallsAndOversizedRepliesEndInTime)
{
    FileManager files;
    TestSupport::TempDir out;
    std::u16string path = U(out.File("f.data"));
    DownloadLimits limits;
    // Each limit is small, so every case below ends within a second or so.
    limits.headerMs = 300, limits.bodyIdleMs = 300, limits.maxBytes = 3000;

    // A header trickled a byte at a time, then a body of framing alone.
    std::string header = "HTTP/1.1 200 OK\r\n" + std::string(60, 'X') + ": y\r\nContent-Length: 1\r\n\r\nz";
    std::vector<std::string> bytes;
    for (char c : header)
        bytes.push_back(std::string(1, c));
    // The header is 104 bytes sent one byte every 20 ms, so about 2 s in all. The 300 ms header
    // limit must end it before half has been sent.
    ScriptedServer trickle(bytes, false, nullptr, 20);
    Progress p;
    EXPECT_FALSE(MasterServices::DownloadFile(&files, U(trickle.Url("/f")).c_str(), path.c_str(), &p, limits));
    EXPECT_LT(trickle.PiecesSent(), int(bytes.size()) / 2);

    // After 3 body bytes and the zero chunk, trailer lines keep coming 20 ms apart, each inside
    // the 300 ms idle limit. The download must still end before 50 of the 101 pieces are sent.
    std::vector<std::string> trailers = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n"};
    for (int i = 0; i < 100; ++i)
        trailers.push_back("X-Trailer: t\r\n");
    ScriptedServer framing(trailers, false, nullptr, 20);
    EXPECT_FALSE(MasterServices::DownloadFile(&files, U(framing.Url("/f")).c_str(), path.c_str(), &p, limits));
    EXPECT_LT(framing.PiecesSent(), 50);
    // Only the 3 body bytes are reported.
    EXPECT_EQ(p.totals, std::vector<int>{3});
    EXPECT_FALSE(std::filesystem::exists(out.File("f.data")));

    // Too large, announced or not: no listener call, no file.
    ScriptedServer huge({"HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n" + std::string(100, 'x')}, true);
    Progress none;
    EXPECT_FALSE(MasterServices::DownloadFile(&files, U(huge.Url("/f")).c_str(), path.c_str(), &none, limits));
    EXPECT_TRUE(none.totals.empty());
    // With no length, the 4000 body bytes pass the 3000 limit. The download fails, and no reported
    // total goes over the limit.
    ScriptedServer unannounced({"HTTP/1.0 200 OK\r\n\r\n", std::string(2000, 'x'), std::string(2000, 'y')});
    EXPECT_FALSE(MasterServices::DownloadFile(&files, U(unannounced.Url("/f")).c_str(), path.c_str(), &none, limits));
    for (int total : none.totals)
        EXPECT_LE(total, limits.maxBytes);
    EXPECT_FALSE(std::filesystem::exists(out.File("f.data")));
}
