// A client without the level gets it from a serving game state over real
// connections on loopback: greeted, checked, uploaded in chunks, then told
// the level is ready.
#include "../../../engine/net/MpapiTestObjects.h"
#include "FakeRoster.h"
#include "game/shell/protocol/ServerFixture.h"

#include "engine/net/ServerManager.h"

using namespace ServerTest;

TEST_F(Serving, AClientWithoutTheLevelGetsItInChunksOverLoopback)
{
    // The level's bytes are read back, extended with 12000 pseudo-random bytes and rewritten, so
    // the file served needs several chunks.
    std::vector<uint8_t> level = WriteLevelFile("levels/a.lvl");
    // Padding past the level's end: an upload of several chunks.
    std::vector<uint8_t> padding = TestSupport::PseudoRandomBytes(12000, 5);
    level.insert(level.end(), padding.begin(), padding.end());
    TestSupport::WriteAll(dir_.File("levels/a.lvl"), level);
    Cycle({u"levels/a.lvl"});
    ASSERT_TRUE(game_->StartServer(0));
    ASSERT_TRUE(handler_->StartLevel());
    auto* server = static_cast<MPAPI::ServerManager*>(handler_->GetServer());

    NetTest::Listener listener;
    MPAPI::ClientManager client;
    client.SetListener(&listener);
    MPAPI::IConnection* up = client.Connect(u"127.0.0.1", server->GetPort(), nullptr);
    ASSERT_NE(up, nullptr);

    RecordingHandler reader;
    std::u16string announced;
    std::vector<uint8_t> got;
    uint32_t total = 0;
    int chunks = 0, ready = 0;
    // Each pass runs one server Frame, one client Update and a 1 ms sleep. The loop ends after the
    // first LevelReady or after 3000 passes.
    for (int frame = 0; frame < 3000 && !ready; ++frame) {
        Frame();
        client.Update(0.02f);
        while (GamePacket* p = reader.ReceiveNext(up)) {
            const uint8_t* data = nullptr;
            int size = 0;
            switch (GameMessage(p->GetType())) {
            case GameMessage::LevelStart:
                ASSERT_TRUE(GameMessages::ReadLevelStart(*p, &announced));
                // Each LevelStart is answered at once with a level check built with 0, sent on the
                // same connection.
                GameMessages::WriteLevelCheck(packet_, 0);
                ASSERT_TRUE(packet_.Send(up));
                break;
            case GameMessage::FileChunk:
                ASSERT_LE(p->GetLength(), ServerHandler::kChunkBytes);
                // Only the first chunk carries the level name and the total size next to its data.
                // Later chunks hold data alone. Both branches set data and size, which are
                // appended below.
                if (chunks++ == 0) {
                    GameMessages::FirstChunk first;
                    ASSERT_TRUE(GameMessages::ReadFirstChunk(*p, &first));
                    EXPECT_EQ(first.name, announced);
                    total = first.total, data = first.data, size = first.size;
                } else {
                    GameMessages::ReadChunk(*p, &data, &size);
                }
                got.insert(got.end(), data, data + size);
                break;
            case GameMessage::LevelReady:
                ++ready;
                break;
            default:
                ADD_FAILURE() << "unexpected message " << p->GetType();
            }
        }
        Os::SleepMs(1);
    }
    // The first chunk holds 1000-4-13 = 983 level bytes and each later one holds 1000. For a
    // 12500-byte level: (12500-983+999)/1000 = 12, giving 13 chunks. No upload may still be
    // counted once the loop is done.
    EXPECT_EQ(std::make_tuple(announced, ready, size_t(total), chunks, got, handler_->CountUploads()),
              std::make_tuple(std::u16string(u"levels/a.lvl"), 1, level.size(),
                              int(1 + (level.size() - (1000 - 4 - 13) + 999) / 1000), level, 0));
}
