/*
 * Exercises the UDP sockets and the multiplayer manager's receive thread over the loopback
 * interface. Server sockets bind port 0 to get a free port from the system, and client sockets are
 * aimed at that port. The tests check payloads, reported addresses and byte counters in both
 * directions, batched sends, dropped oversize and empty datagrams, refused opens, and the
 * one-second receive wait with its interrupt. RecordingManager runs a real receive thread and
 * checks that every dispatch happens under the manager lock.
 */
#include "engine/net/ClientSocket.h"
#include "engine/net/MultiplayerManager.h"
#include "engine/net/ServerSocket.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using MPAPI::ClientSocket;
using MPAPI::ServerSocket;

namespace {

uint32_t Loopback() { return htonl(0x7F000001u); }

TEST(Socket, ClientAndServerExchangeDatagramsOnLoopback)
{
    ServerSocket server;
    // Port 0 lets the system choose, so GetLocalPort must then report a nonzero port.
    ASSERT_TRUE(server.Open(0));
    int port = server.GetLocalPort();
    ASSERT_NE(port, 0);
    ClientSocket client;
    ASSERT_TRUE(client.Open(u"127.0.0.1", port));
    EXPECT_EQ(client.GetServerAddress(), Loopback());
    EXPECT_EQ(client.GetServerPort(), port);

    EXPECT_TRUE(client.Send("ping", 4));
    EXPECT_EQ(client.GetBytesSent(), 4);
    uint8_t buffer[1400];
    uint32_t ip = 0;
    int from = 0;
    ASSERT_EQ(server.Receive(buffer, sizeof buffer, &ip, &from), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "ping");
    // Receive reports the sender through its out parameters and also keeps them as the last
    // address and port; the byte counter holds the 4 bytes received.
    EXPECT_EQ(std::make_tuple(ip, from, server.GetLastAddress(), server.GetLastPort(), server.GetBytesReceived()),
              std::make_tuple(Loopback(), client.GetLocalPort(), ip, from, 4));

    EXPECT_FALSE(server.Send("x", 1)); // a server only answers
    // SendTo returns the count sent, and the reply goes to the address and port just learned from
    // the ping.
    EXPECT_EQ(server.SendTo("pong!", 5, ip, from), 5);
    EXPECT_EQ(server.GetBytesSent(), 5);
    ASSERT_EQ(client.Receive(buffer, sizeof buffer, &ip, &from), 5);
    EXPECT_EQ(from, port);
}

// A batch keeps its order past the point where it must flush, and one
// datagram the system refuses (port 0) does not take the rest with it.
TEST(Socket, ABatchArrivesWholeAndInOrder)
{
    ServerSocket sender, receiver;
    ASSERT_TRUE(sender.Open(0) && receiver.Open(0));
    sender.BeginBatch();
    // The 150 datagrams carry their index in two bytes, low byte first; number 70 goes to port 0
    // and is still expected to be reported as sent.
    for (int i = 0; i < 150; ++i) {
        uint8_t d[2] = {uint8_t(i), uint8_t(i >> 8)};
        EXPECT_EQ(sender.SendTo(d, 2, Loopback(), i == 70 ? 0 : receiver.GetLocalPort()), 2);
    }
    sender.EndBatch();
    uint8_t buffer[1400];
    std::vector<int> got;
    // Stops at 149 datagrams or at any receive that does not give 2 bytes, such as a timed-out
    // wait returning 0.
    while (got.size() < 149 && receiver.Receive(buffer, sizeof buffer, nullptr, nullptr) == 2)
        got.push_back(buffer[0] | buffer[1] << 8);
    ASSERT_EQ(got.size(), 149u);
    // Index 70 is missing, so got[70] is 71 and got[148] is 149.
    for (int i = 0; i < 149; ++i)
        EXPECT_EQ(got[size_t(i)], i < 70 ? i : i + 1);
}

TEST(Socket, OversizeAndEmptyDatagramsAreDropped)
{
    ServerSocket server;
    ASSERT_TRUE(server.Open(0));
    ClientSocket client;
    ASSERT_TRUE(client.Open(u"localhost", server.GetLocalPort()));
    // 1500 bytes is larger than the 1400-byte receive buffer used below.
    std::vector<uint8_t> big(1500, 0xAB);
    client.Send(big.data(), int(big.size())), client.Send("", 0);
    client.Send("ok", 2);
    uint8_t buffer[1400];
    uint32_t ip;
    int port;
    // The oversize datagram and the empty one each give 0, and neither is counted in
    // GetBytesReceived.
    EXPECT_EQ(server.Receive(buffer, sizeof buffer, &ip, &port), 0);
    EXPECT_EQ(server.Receive(buffer, sizeof buffer, &ip, &port), 0);
    EXPECT_EQ(server.Receive(buffer, sizeof buffer, &ip, &port), 2);
    EXPECT_EQ(server.GetBytesReceived(), 2);
}

TEST(Socket, OpenersRefuseWhatTheyCannotUse)
{
    ClientSocket c;
    EXPECT_FALSE(c.Open(nullptr, 1));
    EXPECT_FALSE(c.Open(u"", 1));
    // A host name as long as the host buffer is refused, as are null and empty names, and a failed
    // open leaves the socket closed.
    std::u16string longHost(ClientSocket::kHostBuffer, u'a');
    EXPECT_FALSE(c.Open(longHost.c_str(), 1));
    EXPECT_FALSE(c.IsOpen());

    ServerSocket first;
    ASSERT_TRUE(first.Open(0));
    ServerSocket second;
    // A second socket cannot bind the port that the first one holds.
    EXPECT_FALSE(second.Open(first.GetLocalPort()));
    EXPECT_FALSE(second.IsOpen());
}

TEST(Socket, ReceiveGivesUpAfterItsWaitOrWhenInterrupted)
{
    ServerSocket server;
    ASSERT_TRUE(server.Open(0));
    uint8_t buffer[16];
    uint32_t ip;
    int port;
    EXPECT_EQ(server.Receive(buffer, sizeof buffer, &ip, &port), 0); // the one-second wait

    std::atomic<int> result{-1};
    std::thread waiter([&] { result = server.Receive(buffer, sizeof buffer, &ip, &port); });
    // Interrupt from this thread ends the waiter's receive with 0, and after ClearInterrupt the
    // same socket receives normally again.
    server.Interrupt(), waiter.join();
    EXPECT_EQ(result, 0);
    server.ClearInterrupt();
    ClientSocket client;
    ASSERT_TRUE(client.Open(u"127.0.0.1", server.GetLocalPort()));
    client.Send("a", 1);
    EXPECT_EQ(server.Receive(buffer, sizeof buffer, &ip, &port), 1);
}

// A manager that records what its receive thread hands it.
class RecordingManager : public MPAPI::MultiplayerManager {
public:
    // Stops the receive thread in this destructor, before seen and seenMutex are destroyed, since
    // the thread calls OnDatagram, which uses them.
    ~RecordingManager() override { StopReceiveThread(); }
    bool Listen()
    {
        auto* s = new ServerSocket();
        // The socket is deleted here only when it fails to open, because it has not yet been
        // handed to SetSocket.
        if (!s->Open(0)) {
            delete s;
            return false;
        }
        SetSocket(s);
        StartReceiveThread();
        return true;
    }
    void Update(float) override {}
    void OnDatagram(const uint8_t* data, int length, uint32_t, int) override
    {
        // Whoever dispatches holds the manager lock: another thread cannot
        // take it meanwhile.
        bool heldElsewhere = false;
        // The probe must run on another thread, because try_lock on a std::mutex that the calling
        // thread already owns is undefined behaviour. A failed try_lock there means the
        // dispatching thread holds the lock.
        std::thread probe([&] {
            if (GetManagerMutex().try_lock())
                GetManagerMutex().unlock();
            else
                heldElsewhere = true;
        });
        probe.join();
        EXPECT_TRUE(heldElsewhere);
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> lock(seenMutex);
        // Returns a copy taken under seenMutex, so the test reads a snapshot while the receive
        // thread may still append.
        return seen;
    }

private:
    std::mutex seenMutex;
    std::vector<std::string> seen;
};

TEST(MultiplayerManager, ReceiveThreadDispatchesEveryDatagramAndStopsWithItsOwner)
{
    auto* m = new RecordingManager();
    ASSERT_TRUE(m->Listen());
    EXPECT_TRUE(m->IsReceiveThreadRunning());
    ClientSocket client;
    ASSERT_TRUE(client.Open(u"127.0.0.1", m->GetSocket()->GetLocalPort()));
    client.Send("one", 3), client.Send("two", 3);
    TestSupport::WaitFor([&] { return m->Seen().size() >= 2; });
    EXPECT_EQ(m->Seen(), (std::vector<std::string>{"one", "two"}));

    const uint8_t injected[3] = {'i', 'n', 'j'};
    // Three entries right after these calls show that InjectDatagram dispatches before returning
    // and that the zero-length datagram adds no entry.
    m->InjectDatagram(injected, 3, 0, 0), m->InjectDatagram(injected, 0, 0, 0);
    EXPECT_EQ(m->Seen().size(), 3u);
    EXPECT_EQ(m->Seen().back(), "inj");

    // Listening again replaces the socket under a stopped thread.
    ASSERT_TRUE(m->Listen());
    EXPECT_TRUE(m->IsReceiveThreadRunning());
    // The destructor is virtual, so this runs ~RecordingManager, which stops the thread before the
    // members are destroyed.
    delete m; // joins the thread, which is blocked in its one-second wait
}

} // namespace
