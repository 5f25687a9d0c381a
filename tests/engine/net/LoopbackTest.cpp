/*
 * Runs a server and a client LoopbackPeer over loopback UDP, with a LossyRelay in between when a
 * loss profile is given. The tests check the handshake, client state, closing, and byte-exact
 * streams in both directions. Pair::Start listens on a system-chosen port and connects the client
 * to whichever port is in front. Exchange plays the game loop for both ends, and StreamCheck
 * compares every received byte with the bytes it generated. The lossy cases move both ends'
 * sequences near the wrap before streaming.
 */
#include "LoopbackPeer.h"
#include "LossyRelay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

using MPAPI::IConnection;
using NetTest::LoopbackPeer;
using NetTest::LossProfile;
using NetTest::LossyRelay;

namespace {

// Generous guard against a hang; never a measure of speed.
constexpr auto kHangGuard = std::chrono::seconds(30);

// One direction of a byte-exact stream check: random-sized messages in,
// the same bytes out in order.
struct StreamCheck {
    // The full expected stream; sent and received are offsets into it.
    std::vector<uint8_t> bytes;
    size_t sent = 0, received = 0;
    // Goes false on the first mismatch, or on bytes beyond the expected total.
    bool intact = true;
    std::mt19937 rng;

    // Both the stream content and the piece sizes come from seed, so a run repeats exactly.
    StreamCheck(size_t total, uint32_t seed) : bytes(TestSupport::PseudoRandomBytes(total, seed)), rng(seed) {}

    void Push(IConnection& c)
    {
        while (sent < bytes.size()) {
            // Pieces are 1 to 700 bytes, clipped to what is left. For example, a draw with
            // rng()%700 = 299 gives 300, but with 50 bytes left the piece is 50.
            size_t piece = std::min<size_t>(1 + rng() % 700, bytes.size() - sent);
            // A refused Send leaves sent unchanged. The next Push resumes at the same offset, with
            // a newly drawn size.
            if (!c.Send(bytes.data() + sent, int(piece)))
                return;
            sent += piece;
        }
    }

    void Pull(IConnection& c)
    {
        uint8_t buffer[4096];
        int n;
        // Reads in chunks of at most 4096 bytes until nothing is waiting.
        while ((n = std::min(c.GetReceivedSize(), int(sizeof buffer))) > 0) {
            ASSERT_EQ(c.Receive(buffer, n), n);
            // An overrun marks the stream broken, and the short-circuit then skips memcmp.
            if (received + size_t(n) > bytes.size() || std::memcmp(buffer, bytes.data() + received, size_t(n)) != 0)
                intact = false;
            received += size_t(n);
        }
    }

    bool Done() const { return received >= bytes.size(); }
};

// Runs the game side of both ends until both streams are through. dt is
// the frame time handed to the connections; frames run faster than that so
// that resends come quickly in wall time.
bool Exchange(LoopbackPeer& client, LoopbackPeer& server, StreamCheck& up, StreamCheck& down, float dt)
{
    auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!(up.Done() && down.Done()) && std::chrono::steady_clock::now() < deadline) {
        // Pushes first, then updates both ends so data and resends go out, then pulls what has
        // arrived.
        up.Push(client.connection), down.Push(server.connection);
        client.Update(dt), server.Update(dt);
        up.Pull(server.connection), down.Pull(client.connection);
        // Stops at the first corruption rather than running on to the guard.
        if (!up.intact || !down.intact)
            return false;
        // Each frame advances the connections by dt of game time but takes only a little over 1 ms
        // of wall time.
        Os::SleepMs(1);
    }
    // False here means the hang guard ran out.
    return up.Done() && down.Done();
}

// Members are destroyed in reverse order: the relay stops first, then the client, then the server.
struct Pair {
    LoopbackPeer server{true};
    LoopbackPeer client{false};
    std::unique_ptr<LossyRelay> relay;

    bool Start(const LossProfile* profile = nullptr, uint32_t seed = 1, LossyRelay::Filter filter = nullptr)
    {
        // Port 0 lets the system pick a free port.
        if (!server.Listen(0))
            return false;
        int port = server.GetPort();
        if (profile) {
            relay.reset(new LossyRelay(port, *profile, seed, std::move(filter)));
            if (!relay->Ok())
                return false;
            // The client is pointed at the relay, which forwards to the server's real port.
            port = relay->GetPort();
        }
        return client.Connect(u"127.0.0.1", port);
    }

    bool WaitServerConnected()
    {
        return TestSupport::WaitFor([&] {
            // Only the client is driven, so the server must finish its handshake from what the
            // client sends.
            client.Update(0.05f);
            return server.connection.IsHandshakeDone();
        });
    }
};

TEST(Loopback, HandshakeThenStreamsAndClientStateBothWays)
{
    Pair p;
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.client.reply, 1);
    ASSERT_TRUE(p.WaitServerConnected());
    EXPECT_EQ(p.client.connection.GetState(), IConnection::kConnected);
    EXPECT_EQ(p.server.connection.GetState(), IConnection::kConnected);

    // The object stream is asked for and acknowledged over the wire.
    ASSERT_TRUE(p.client.connection.SetStreaming(true));
    EXPECT_TRUE(p.client.connection.IsStreaming());
    EXPECT_TRUE(p.server.connection.IsStreaming());

    // Client state is set before the exchange so it travels with the stream traffic.
    p.client.connection.SetClientFlags(0x55), p.client.connection.SetClientPosition(12.5f, -3.0f);
    p.client.connection.SetClientPoint(1.0f, 2.0f);
    StreamCheck up(20000, 11), down(20000, 12);
    ASSERT_TRUE(Exchange(p.client, p.server, up, down, 0.01f));
    EXPECT_TRUE(up.intact);
    EXPECT_TRUE(down.intact);
    float u = 0, v = 0;
    p.server.connection.GetClientPoint(&u, &v);
    // All five values are compared at once, so a failure shows every field.
    EXPECT_EQ(std::make_tuple(p.server.connection.GetClientFlags(), p.server.connection.GetClientX(),
                              p.server.connection.GetClientY(), u, v),
              std::make_tuple(0x55, 12.5f, -3.0f, 1.0f, 2.0f));
    EXPECT_GT(p.server.connection.GetPacketsReceived(), 0);
    EXPECT_GT(p.client.connection.GetPacketsSent(), 0);

    ASSERT_TRUE(p.client.connection.SetStreaming(false));
    EXPECT_FALSE(p.server.connection.IsStreaming());
}

TEST(Loopback, ClosingOneEndClosesTheOther)
{
    Pair p;
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitServerConnected());
    p.client.connection.Disconnect();
    EXPECT_EQ(p.client.connection.GetState(), IConnection::kClosed);
    // The wait's result is not asserted; the checks below report a timeout.
    TestSupport::WaitFor([&] { return p.server.connection.PeekState() == IConnection::kClosed; });
    EXPECT_EQ(p.server.connection.GetState(), IConnection::kClosed);
    EXPECT_FALSE(p.server.connection.IsHandshakeDone());
}

TEST(Loopback, LostConfirmationDoesNotLeaveTheLinkDead)
{
    LossProfile none;
    Pair p;
    // Drops only the two-byte confirmation datagram on its way to the server.
    auto dropConfirm = [](const uint8_t* d, int n, bool toServer) {
        return toServer && n == 2 && d[0] == 0xB2 && d[1] == 0x39;
    };
    // The profile is empty, so the filter is the only source of loss.
    ASSERT_TRUE(p.Start(&none, 5, dropConfirm));
    StreamCheck up(3000, 21), down(3000, 22);
    // The streams can only complete if the server finished its handshake from data alone.
    ASSERT_TRUE(Exchange(p.client, p.server, up, down, 0.01f));
    EXPECT_TRUE(p.server.connection.IsHandshakeDone());
    EXPECT_EQ(p.relay->GetCounts(true).dropped, 1); // the confirmation, and only it
}

class LossyLoopback : public ::testing::TestWithParam<NetTest::LossCase> {};

// Byte-exact in both directions through loss, duplication and reordering,
// with every sequence starting just short of the wrap so that packets and
// chunks both run through it.
TEST_P(LossyLoopback, ReliableStreamArrivesIntactAcrossTheWrap)
{
    // 5% duplication, 5% reordering, and delays of up to 3 ms. A reordered first copy waits
    // maxDelay + 1 more, 4 to 7 ms in all.
    const LossProfile profile{GetParam().loss, 0.05, 0.05, 3};
    Pair p;
    ASSERT_TRUE(p.Start(&profile, 7));
    ASSERT_TRUE(p.WaitServerConnected());
    {
        // Both mutexes are held so that neither side's Update or delivery touches a connection
        // while its sequences change.
        std::lock_guard<std::recursive_mutex> a(p.client.GetManagerMutex());
        std::lock_guard<std::recursive_mutex> b(p.server.GetManagerMutex());
        p.client.connection.StartSequencesAt(0xFFF0, 0xFFF8), p.server.connection.StartSequencesAt(0xFFF0, 0xFFF8);
    }
    StreamCheck up(200000, 31), down(200000, 32);
    ASSERT_TRUE(Exchange(p.client, p.server, up, down, 0.02f));
    EXPECT_TRUE(up.intact);
    EXPECT_TRUE(down.intact);
    LossyRelay::Counts toServer = p.relay->GetCounts(true);
    LossyRelay::Counts toClient = p.relay->GetCounts(false);
    // Duplication and reordering are expected in every case, drops only when loss is above zero.
    EXPECT_GT(toServer.duplicated + toClient.duplicated, 0);
    EXPECT_GT(toServer.reordered + toClient.reordered, 0);
    if (profile.loss > 0) {
        EXPECT_GT(toServer.dropped + toClient.dropped, 0);
    }
    EXPECT_EQ(p.client.connection.GetState(), IConnection::kConnected);
}

// One test per entry in kLossCases, each named by its case.
INSTANTIATE_TEST_SUITE_P(Loss, LossyLoopback, ::testing::ValuesIn(NetTest::kLossCases), NetTest::LossCaseName());

} // namespace
