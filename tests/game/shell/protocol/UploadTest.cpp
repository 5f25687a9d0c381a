// Level checks and uploads as a client sees them on its stream.
#include "ServerFixture.h"

#include "engine/files/FileManager.h"

#include <algorithm>

using namespace ServerTest;

namespace {

// A level check carrying the client's check value; tests send 0 to force a mismatch.
void Check(GamePacket& p, uint32_t value) { GameMessages::WriteLevelCheck(p, value); }

} // namespace

TEST_F(Serving, UploadGoesInChunksOnlyWithRoomAndEndsWithLevelReady)
{
    const std::u16string path = u"levels/abcdefghij.lvl"; // 21 units, 22 name bytes
    // 2975 bytes go out as 974 after the size and name in the first 1000-byte chunk, then 1000,
    // 1000 and 1.
    std::vector<uint8_t> level = TestSupport::PseudoRandomBytes(2975, 7);
    TestSupport::WriteAll(dir_.File("levels/abcdefghij.lvl"), level);
    Link link;
    // An upload needs a connection.
    EXPECT_FALSE(handler_->StartUpload(nullptr, path.c_str()));
    // A level there under a path past 255 units is not sent.
    TestSupport::WriteAll(dir_.File("levels/" + std::string(249, 'x')), level);
    // "levels/" plus 249 units is 256, one past the limit.
    EXPECT_FALSE(handler_->StartUpload(&link, (u"levels/" + std::u16string(249, u'x')).c_str()));
    ASSERT_TRUE(handler_->StartUpload(&link, path.c_str()));
    std::vector<Msg> first = Drain(&link);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(std::make_tuple(first[0].type, first[0].payload.size(), first[0].U32()),
              std::make_tuple(GameMessage::FileChunk, size_t(1000), 2975u));
    // Skips the 4-byte total size and the 22 name bytes, leaving the level data.
    std::vector<uint8_t> got(first[0].payload.begin() + 4 + 22, first[0].payload.end());

    // The first chunk went out at the start; each later one waits for 5000 free bytes.
    link.sendSpace = 4999;
    Frame();
    EXPECT_TRUE(Drain(&link).empty()) << "a chunk went out with under 5000 bytes free";
    link.sendSpace = 5000;
    std::vector<size_t> sizes;
    for (int frame = 0; frame < 6 && handler_->CountUploads() > 0; ++frame) {
        Frame();
        std::vector<Msg> m = Drain(&link);
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m[0].type, GameMessage::FileChunk);
        sizes.push_back(m[0].payload.size());
        got.insert(got.end(), m[0].payload.begin(), m[0].payload.end());
        // The frame that sends the last chunk also sends LevelReady, so it drains two messages.
        EXPECT_EQ(m.size(), handler_->CountUploads() == 0 ? 2u : 1u);
    }
    EXPECT_EQ(std::make_pair(sizes, got), std::make_pair(std::vector<size_t>{1000, 1000, 1}, level));
}

TEST_F(Serving, RepeatedChecksStartOneUpload)
{
    std::vector<uint8_t> level = WriteLevelFile("levels/a.lvl");
    Cycle({u"levels/a.lvl"});
    ASSERT_TRUE(handler_->StartLevel());
    Link* c = Connect();
    ASSERT_EQ(Drain(c).at(0).type, GameMessage::LevelStart);
    // A check value of 0 does not match the level, so each delivery asks for it.
    Check(packet_, 0);
    for (int i = 0; i < 3; ++i)
        Deliver(c, packet_);
    // The first chunk still goes out, since the start of an upload does not wait for room.
    c->sendSpace = 4999; // the upload stays at its first chunk
    Frame();
    EXPECT_EQ(handler_->CountUploads(), 1);
    std::vector<Msg> m = Drain(c);
    ASSERT_EQ(m.size(), 1u) << "each check read the level again";
    EXPECT_EQ(m[0].U32(), uint32_t(level.size()));
    // Starting it again replaces it: the client hears of one level ready.
    ASSERT_TRUE(handler_->StartUpload(c, u"levels/a.lvl"));
    c->sendSpace = 5000;
    for (int i = 0; i < 10 && handler_->CountUploads() > 0; ++i)
        Frame();
    std::vector<Msg> after = Drain(c);
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const Msg& x) { return x.type == GameMessage::LevelReady; }),
              1);
}

TEST_F(Serving, AnUploadDiesWithItsConnectionAndNeverReachesTheNextInTheSlot)
{
    TestSupport::WriteAll(dir_.File("levels/big.lvl"), TestSupport::PseudoRandomBytes(20000, 3));
    WriteLevelFile("levels/a.lvl");
    Cycle({u"levels/a.lvl"});
    ASSERT_TRUE(handler_->StartLevel());
    Link* c = Connect();
    Drain(c);
    ASSERT_TRUE(handler_->StartUpload(c, u"levels/big.lvl"));
    EXPECT_EQ(Drain(c).at(0).U32(), 20000u) << "the file asked for, not the level played";
    // A timed-out connection is dropped in the next frame, and its upload goes with it.
    c->state = MPAPI::IConnection::kTimedOut;
    Frame();
    EXPECT_EQ(std::make_pair(handler_->CountUploads(), handler_->CountConnections()), std::make_pair(0, 0));
    // The engine hands the same connection object to the next client.
    c->state = MPAPI::IConnection::kConnected;
    Drain(c);
    server_->waiting.push_back(c);
    // Enough frames that a surviving upload would send more chunks to the reused object; only the
    // new client's LevelStart may appear.
    for (int i = 0; i < 25; ++i)
        Frame();
    const std::vector<Msg> m = Drain(c);
    EXPECT_TRUE(m.size() == 1 && m[0].type == GameMessage::LevelStart) << m.size();
}

TEST_F(Serving, ThePackagesCopyPlayedIsTheCopyUploaded)
{
    const std::vector<uint8_t> level = WriteLevelFile("levels/packed.lvl");
    {
        // Packed apart: the game's own files have not looked for a package yet.
        TestSupport::ScopedChdir in(dir_.Path());
        FileManager packer;
        packer.BeginPackage(1);
        packer.AddFileToPackage(u"levels/packed.lvl", 0);
        ASSERT_TRUE(packer.SavePackage(u"game.data", nullptr));
    }
    // The copy on disk is damaged; the package's is the one played.
    TestSupport::WriteAll(dir_.File("levels/packed.lvl"), std::vector<uint8_t>(level.begin(), level.begin() + 40));
    Cycle({u"levels/packed.lvl"});
    ASSERT_TRUE(handler_->StartLevel());
    Link* c = Connect();
    Drain(c);
    Check(packet_, 0);
    Deliver(c, packet_);
    Frame();
    std::vector<Msg> m = Drain(c);
    ASSERT_TRUE(!m.empty() && m[0].type == GameMessage::FileChunk);
    EXPECT_EQ(m[0].U32(), uint32_t(level.size()));
    // The data follows the 4-byte size and the name with its terminator: 4 + 17 + 1 = 22 bytes.
    const size_t data = 4 + std::string("levels/packed.lvl").size() + 1;
    ASSERT_GT(m[0].payload.size(), data);
    EXPECT_TRUE(std::equal(m[0].payload.begin() + long(data), m[0].payload.end(), level.begin()));
}

TEST_F(Serving, AMatchingCheckIsReadyAndAMismatchWithoutUploadingDisconnects)
{
    // Before any level a client is turned away.
    std::vector<std::u16string> lines;
    // Collects console lines so the drop message can be checked.
    handler_->SetConsolePrinter([&](const std::u16string& l) { lines.push_back(l); });
    game_->Options().SetServerLevel(u"");
    EXPECT_FALSE(handler_->StartLevel()) << "no level named at all, quietly";
    Link* early = Connect();
    EXPECT_EQ(std::make_tuple(early->state, Drain(early).empty(), lines, handler_->CountConnections()),
              std::make_tuple(int(MPAPI::IConnection::kClosed), true,
                              std::vector<std::u16string>{u"No level. Player dropped.\n"}, 0));

    std::vector<uint8_t> level = WriteLevelFile("levels/a.lvl");
    Cycle({u"levels/a.lvl"});
    game_->Options().SetServerLighting(2);
    ASSERT_TRUE(handler_->StartLevel());
    Link *good = Connect(), *bad = Connect();
    Drain(good), Drain(bad);
    // good's check matches the level file, so it needs no upload.
    Check(packet_, uint32_t(LevelCheckValue(level.data(), level.size())));
    Deliver(good, packet_);
    // Uploading is off before bad's mismatch is read, so bad is closed instead of being sent the
    // level.
    game_->Options().SetServerUploading(false);
    Check(packet_, 0);
    Deliver(bad, packet_);
    Frame();
    std::vector<Msg> m = Drain(good);
    ASSERT_EQ(m.size(), 1u);
    // LevelReady's first word carries the server lighting, set to 2 above.
    EXPECT_EQ(std::make_tuple(m[0].type, m[0].U32(), bad->state, Drain(bad).empty()),
              std::make_tuple(GameMessage::LevelReady, 2u, int(MPAPI::IConnection::kClosed), true));
}
