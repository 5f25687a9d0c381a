/*
 * A test harness that runs a real ServerHandler over a GameSystem on an 8 by 8 map, in a temporary
 * game folder with real engine files, behind a FakeServer and Link connections whose streams are
 * byte vectors. A test queues a Link through Connect, and the handler takes it from
 * FakeServer::waiting on its next update. Deliver appends sealed packets to the link's inbound
 * bytes, Frame runs one handler update and then its network pass, and Drain splits what the
 * handler sent into Msg records. Each Connect and delivery is also written to seed_, which
 * TearDown saves as a fuzz seed for the server handler target.
 */
#pragma once

// A serving game state in a game folder of its own: real engine files, a
// small world, real levels, and connections whose streams are byte vectors.
#include "engine/core/Engine.h"
#include "engine/core/StringKit.h"
#include "engine/files/IFile.h"
#include "engine/files/IFileManager.h"
#include "engine/net/IServer.h"
#include "engine/net/Object.h"
#include "game/shell/protocol/MemoryConnection.h"
#include "game/shell/protocol/ServerHandler.h"
#include "game/world/map/LevelFile.h"
#include "game/world/map/MapFixture.h"
#include "game/world/modes/GameMod.h"
#include "game/world/net/GameMessage.h"
#include "game/world/net/IPlayerRoster.h"
#include "game/world/system/GameSystem.h"
#include "support-game/RendererRig.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ServerTest {

class FakeServer : public MPAPI::IServer {
public:
    // Connections that NextNewConnection hands out first in, first out; tests push onto it and the
    // handler picks them up on its next update.
    std::vector<MPAPI::IConnection*> waiting;
    std::vector<uint32_t> bans;
    // Network id given to the next added object; AddObject numbers them 100, 101 and so on.
    int32_t nextId = 100;
    // Runs in a level start after the old level is torn down.
    std::function<void()> onResetStreams;
    void SetListener(MPAPI::IServerListener*) override {}
    int SetMaxPlayers(int n) override { return n; }
    void SetUpstreamBandwidth(int) override {}
    void SetPassword(const char16_t*) override {}
    // Records every banned address and reports 0; RemoveBan removes every copy of an address.
    int AddBan(uint32_t ip) override
    {
        bans.push_back(ip);
        return 0;
    }
    void RemoveBan(uint32_t ip) override { bans.erase(std::remove(bans.begin(), bans.end(), ip), bans.end()); }
    MPAPI::IConnection* NextNewConnection() override
    {
        if (waiting.empty())
            return nullptr;
        MPAPI::IConnection* c = waiting.front();
        waiting.erase(waiting.begin());
        return c;
    }
    bool Listen(int) override { return true; }
    void DisconnectAll() override {}
    void Update(float) override {}
    void ResetObjectStreams() override
    {
        if (onResetStreams)
            onResetStreams();
    }
    void AddObject(MPAPI::Object* o) override { o->SetNetworkId(nextId++); }
    void AddObjectUnlocked(MPAPI::Object*) override {}
    void RemoveObject(MPAPI::Object* o) override { removed.push_back(o->GetNetworkId()); }
    // Network ids of removed objects, in the order they were removed.
    std::vector<int32_t> removed; // network ids
    void RemoveAllObjects() override { ++removeAll; }
    // How many times RemoveAllObjects was called.
    int removeAll = 0;
    void SendNow(MPAPI::IConnection*, MPAPI::Object*) override {}
};

struct Link : MemoryConnection {
    uint32_t address = 0x0100007F;
    int port = 0;
    std::u16string debugText;
    uint32_t GetRemoteAddress() override { return address; }
    int GetRemotePort() override { return port; }
    // Copies the text only up to the caller's buffer size.
    void GetDebugText(char16_t* buffer, int size) override { Util::StrCopy(buffer, size_t(size), debugText.c_str()); }
};

struct Msg {
    GameMessage type;
    std::vector<uint8_t> payload;
    // Little-endian word at offset at; a payload too short for four bytes there reads as 0, so a
    // cut message fails a comparison instead of reading past the end.
    uint32_t U32(size_t at = 0) const
    {
        return payload.size() < at + 4
                   ? 0
                   : uint32_t(payload[at] | payload[at + 1] << 8 | payload[at + 2] << 16 | payload[at + 3] << 24);
    }
};

inline bool operator==(const Msg& a, const Msg& b) { return a.type == b.type && a.payload == b.payload; }

// The messages in what a link sent.
inline std::vector<Msg> Messages(const std::vector<uint8_t>& b)
{
    std::vector<Msg> out;
    // Each message is a 4-byte header, a little-endian 16-bit type and then a 16-bit length,
    // followed by that many bytes; for example 3,0,4,0,100,0,0,0 reads as type 3 with the payload
    // 100,0,0,0. Fewer than four trailing bytes are not read.
    for (size_t at = 0; at + 4 <= b.size();) {
        const size_t n = std::min(size_t(b[at + 2] | b[at + 3] << 8), b.size() - at - 4); // a cut one as it came
        out.push_back({GameMessage(b[at] | b[at + 1] << 8), {b.begin() + long(at + 4), b.begin() + long(at + 4 + n)}});
        at += 4 + n;
    }
    return out;
}

// What the other end was sent since the last call.
inline std::vector<Msg> Drain(MemoryConnection* link)
{
    std::vector<Msg> out = Messages(link->sent);
    // Cleared so the next Drain sees only what was sent after this one.
    link->sent.clear();
    return out;
}

// Rules that let players be made while the real modes are elsewhere.
struct PlainMode : GameMod {
    MissionItem* CreateFlagObject(int) override { return nullptr; }
    void OnKill(Player*, Object*, int, int) override {}
};

class Serving : public testing::Test {
protected:
    void SetUp() override
    {
        // The levels folder exists before the engine is made in this directory.
        TestSupport::MakeDirs(dir_.File("levels"));
        engine_.reset(NewEngineIn(dir_.Path()));
        game_ = std::make_unique<GameSystem>(engine_.get(), map_.world.get(), &map_.resources, nullptr, nullptr);
        handler_ = std::make_unique<ServerHandler>(game_.get());
        game_->SetHandlers(handler_.get(), nullptr);
        game_->SetActiveHandler(handler_.get());
        server_ = new FakeServer();
        handler_->SetServer(server_);
        game_->Options().SetServerMode(0);
        game_->Options().SetServerUploading(true);
    }
    void TearDown() override
    {
        // Saved before the handler is torn down, so the seed holds only what the test itself sent.
        TestSupport::WriteFuzzSeed("server_handler", testing::UnitTest::GetInstance()->current_test_info()->name(),
                                   seed_);
        handler_->SetServer(nullptr);
        // The game goes first, while the handler it was given still exists.
        game_.reset();
        handler_.reset();
    }

    // A loadable level in the game folder; its bytes.
    std::vector<uint8_t> WriteLevelFile(const std::string& name, int mode = 0,
                                        const std::vector<LevelObject>& objects = {})
    {
        LevelHeader header;
        header.name = u"Test", header.gameMode = mode;
        IFileManager* files = engine_->GetFileManager();
        // Written through the engine's file manager, then read back from the folder, so the
        // returned bytes are exactly those on disk.
        IFile* out = files->Open(Util::Widen(name.c_str()).c_str(), kOpenWrite, 0);
        EXPECT_NE(out, nullptr);
        EXPECT_TRUE(WriteLevel(out, files, header, {}, *map_.world, objects, {}, nullptr));
        delete out;
        return TestSupport::ReadAll(dir_.File(name));
    }
    void Cycle(std::initializer_list<const char16_t*> paths)
    {
        // Replaces the whole cycle; StartLevel then loads its levels.
        game_->Options().ClearMapCycle();
        for (const char16_t* p : paths)
            game_->Options().AddMapCycleLevel(0, p);
    }
    // A client greeted by the next handler frame.
    Link* Connect()
    {
        // A connect is operation 0; once any link exists it also carries a link byte, so the first
        // Connect records only {0} and every later one {0, 0}.
        seed_.push_back(0);
        if (!links_.empty())
            seed_.push_back(0);
        links_.push_back(std::make_unique<Link>());
        server_->waiting.push_back(links_.back().get());
        // The handler takes the new link in this update; its greeting, such as LevelStart, waits
        // in link->sent.
        handler_->Update(0.01f);
        return links_.back().get();
    }
    void Deliver(Link* link, GamePacket& p)
    {
        // Sealing writes the header, so the length read here is final; the header's 4 bytes are
        // sent along with the body.
        p.SealHeader();
        link->inbound.insert(link->inbound.end(), p.GetBlock(), p.GetBlock() + p.GetLength() + 4);
        RecordDelivery(link, p.GetBlock(), size_t(p.GetLength()) + 4);
    }
    // The test's client streams as the server handler fuzz target reads
    // them: an operation byte, a link byte once there are links, then the
    // operation's bytes; deliveries go in pieces of at most 255.
    void RecordDelivery(Link* link, const uint8_t* data, size_t size)
    {
        uint8_t index = 0;
        while (index < links_.size() && links_[index].get() != link)
            ++index;
        // A 600-byte delivery is recorded as three pieces, of 255, 255 and 90 bytes, each headed
        // by 1, the link index and the piece's length.
        for (size_t at = 0; at < size; at += 255) {
            const size_t n = std::min<size_t>(255, size - at);
            seed_.insert(seed_.end(), {1, index, uint8_t(n)});
            seed_.insert(seed_.end(), data + at, data + at + n);
        }
    }
    void Frame()
    {
        // The handler update comes before the network pass, so connections it accepts are read in
        // the same frame.
        handler_->Update(0.01f);
        handler_->ProcessNetwork();
    }

    TestSupport::TempDir dir_;
    MapFixture map_{8, 8};
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<GameSystem> game_;
    std::unique_ptr<ServerHandler> handler_;
    FakeServer* server_ = nullptr;
    std::vector<std::unique_ptr<Link>> links_;
    // Reused for each outgoing test message; each Write call rebuilds it.
    GamePacket packet_;
    std::vector<uint8_t> seed_;
};

} // namespace ServerTest
