// Admission: who the server lets in, and every status the client reports.
#include "LossyRelay.h"
#include "MpapiTestObjects.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace NetTest;
using MPAPI::ClientManager;
using MPAPI::IClient;
using MPAPI::IConnection;
using MPAPI::ServerManager;

namespace {

uint32_t Loopback() { return htonl(0x7F000001u); }

// Starts listening on port 0 in its constructor, and Port() reads back the port the server
// reports, which every request in these tests is sent to.
struct Server {
    ServerManager server;
    Server() { EXPECT_TRUE(server.Listen(0)); }
    int Port() const { return server.GetPort(); }
};

// Sends one raw datagram to the server and returns the one-byte reply, or
// -1 when none came.
int RawRequest(int port, const std::vector<uint8_t>& bytes, Net::UdpSocket* reuse = nullptr)
{
    // The local socket is opened and bound only when no socket is passed in; a socket that is
    // passed in must already be open and bound.
    Net::UdpSocket own;
    Net::UdpSocket& s = reuse ? *reuse : own;
    if (!reuse) {
        EXPECT_TRUE(s.Open());
        EXPECT_TRUE(s.Bind(Loopback(), 0));
    }
    // The request is sent once and never resent. The loop then polls up to 100 times with 20 ms
    // waits, about two seconds, and skips any reply that is not exactly one byte long.
    s.SendTo(bytes.data(), int(bytes.size()), Loopback(), port);
    for (int i = 0; i < 100; ++i) {
        if (s.Wait(20) == 1) {
            uint8_t b[16];
            uint32_t ip;
            int p;
            int n = s.ReceiveFrom(b, sizeof b, &ip, &p);
            if (n == 1)
                return b[0];
        }
    }
    return -1;
}

// SetMaxPlayers returns the clamped value: 0 and -5 give 1, 40 gives 32, and 7 stays 7. AddBan
// returns the entry's index, and adding an address again returns its existing index (2 gives 1)
// without adding it.
TEST(MpapiAdmission, SettingsClampAndBanListKeepsOrder)
{
    ServerManager s;
    EXPECT_EQ((std::vector<int>{s.SetMaxPlayers(0), s.SetMaxPlayers(-5), s.SetMaxPlayers(40), s.SetMaxPlayers(7)}),
              (std::vector<int>{1, 1, 32, 7}));
    EXPECT_EQ((std::vector<int>{s.AddBan(1), s.AddBan(2), s.AddBan(3), s.AddBan(2)}), (std::vector<int>{0, 1, 2, 1}));
    // This removes the address 1, not the index 1: the list becomes [2, 3], so 3 is at index 1 and
    // 2 is at index 0. Removing index 1 would have made AddBan(2) append at index 2.
    s.RemoveBan(1);
    EXPECT_EQ((std::vector<int>{s.AddBan(3), s.AddBan(2)}), (std::vector<int>{1, 0}));
}

TEST(MpapiAdmission, RawRequestsGetTheirReplies)
{
    Server s;
    // With two slots, the two accepted cases below fill the server.
    s.server.SetMaxPlayers(2);
    struct Case {
        std::vector<uint8_t> bytes;
        int reply;
    } cases[] = {
        {{0xB2, 0x60, 0x0B}, 2},        // wrong version
        {{0xB2, 0x61, 0x09, 'a'}, 2},   // wrong version with a password
        {{0xB2, 0x60, 0x0A, 0x00}, -1}, // B2 60 must be exactly 3 bytes
        {{0xB2, 0x17}, -1},             // ignored
        {{0xB2, 0x60, 0x0A}, 1},        // accepted
        {{0xB2, 0x61, 0x0A}, 1},        // password form, none set
    };
    // Each call opens its own socket on a new port, so each accepted request is a separate peer
    // holding a slot.
    for (const Case& c : cases)
        EXPECT_EQ(RawRequest(s.Port(), c.bytes), c.reply) << int(c.bytes.size()) << " bytes";
    // Both slots are held by handshaking requests now.
    EXPECT_EQ(RawRequest(s.Port(), {0xB2, 0x60, 0x0A}), 0);

    s.server.SetPassword(u"Secret");
    // The password is set first. Then time moves past the handshake timeout, which frees the two
    // slots that were never confirmed with B2 39.
    s.server.Update(ServerManager::kHandshakeTimeOut + 1.0f); // frees the unconfirmed slots
    EXPECT_EQ(RawRequest(s.Port(), {0xB2, 0x60, 0x0A}), 3);
    // The prefix "Secre" and the case-changed "SecreT" both get 3, so only an exact,
    // case-sensitive match gets 1.
    EXPECT_EQ(RawRequest(s.Port(), {0xB2, 0x61, 0x0A, 'S', 'e', 'c', 'r', 'e'}), 3);
    EXPECT_EQ(RawRequest(s.Port(), {0xB2, 0x61, 0x0A, 'S', 'e', 'c', 'r', 'e', 'T'}), 3);
    EXPECT_EQ(RawRequest(s.Port(), {0xB2, 0x61, 0x0A, 'S', 'e', 'c', 'r', 'e', 't'}), 1);
    // The correct password still gets 4 once the address is banned.
    s.server.AddBan(Loopback());
    EXPECT_EQ(RawRequest(s.Port(), {0xB2, 0x61, 0x0A, 'S', 'e', 'c', 'r', 'e', 't'}), 4);
}

TEST(MpapiAdmission, ClientStatusFollowsTheServer)
{
    Server s;
    s.server.SetPassword(u"pw");
    Listener l;
    ClientManager c;
    c.SetListener(&l);
    // A braced initializer evaluates left to right, so each GetStatus reads the status left by the
    // Connect just before it. The status is NoAnswer before any attempt, and WrongPassword for
    // both no password and a wrong one.
    EXPECT_EQ((std::tuple{c.GetStatus(), c.Connect(u"127.0.0.1", s.Port(), nullptr) == nullptr, c.GetStatus(),
                          c.Connect(u"127.0.0.1", s.Port(), u"nope") == nullptr, c.GetStatus()}),
              std::make_tuple(IClient::kStatusNoAnswer, true, IClient::kStatusWrongPassword, true,
                              IClient::kStatusWrongPassword));
    IConnection* conn = c.Connect(u"127.0.0.1", s.Port(), u"pw");
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(c.GetStatus(), IClient::kStatusConnected);
    EXPECT_EQ(conn->GetState(), IConnection::kConnected);
    IConnection* accepted = nullptr;
    // The lambda keeps the first non-null connection, so later polls that return null cannot
    // overwrite it while Pump keeps both ends running.
    ASSERT_TRUE(Pump(s.server, {&c}, [&] { return (accepted = accepted ? accepted : s.server.NextNewConnection()); }));
    EXPECT_EQ(accepted->GetRemoteAddress(), Loopback());

    // Lowering the limit to 1 while one client is connected makes the next request get Full.
    s.server.SetMaxPlayers(1);
    ClientManager second;
    second.SetListener(&l);
    EXPECT_EQ(second.Connect(u"127.0.0.1", s.Port(), u"pw"), nullptr);
    EXPECT_EQ(second.GetStatus(), IClient::kStatusFull);

    // The address is now both banned and over the limit, and the client reports Banned.
    s.server.AddBan(Loopback());
    EXPECT_EQ(second.Connect(u"127.0.0.1", s.Port(), u"pw"), nullptr);
    EXPECT_EQ(second.GetStatus(), IClient::kStatusBanned);

    // conn is still read after Disconnect. It reports Closed, and the client's status goes back to
    // NoAnswer.
    c.Disconnect();
    EXPECT_EQ(c.GetStatus(), IClient::kStatusNoAnswer);
    EXPECT_EQ(conn->GetState(), IConnection::kClosed);
}

// A stand-in server that answers every request with one fixed byte, for the
// statuses a real server of this version never gives.
TEST(MpapiAdmission, EveryReplyByteMapsToItsStatus)
{
    // Reply 1 is absent because the server uses it for acceptance, as the raw cases show.
    const struct {
        int reply;
        int status;
    } table[] = {{0, IClient::kStatusFull},
                 {2, IClient::kStatusWrongVersion},
                 {3, IClient::kStatusWrongPassword},
                 {4, IClient::kStatusBanned}};
    for (auto row : table) {
        Net::UdpSocket fake;
        ASSERT_TRUE(fake.Open());
        ASSERT_TRUE(fake.Bind(Loopback(), 0));
        std::atomic<bool> stop{false};
        // Answers only 3-byte datagrams, the size of a connect request with no password, with the
        // row's byte. The 10 ms wait lets it notice stop soon after it is set.
        std::thread answer([&] {
            uint8_t b[64];
            while (!stop) {
                if (fake.Wait(10) != 1)
                    continue;
                uint32_t ip;
                int port;
                if (fake.ReceiveFrom(b, sizeof b, &ip, &port) == 3) {
                    uint8_t r = uint8_t(row.reply);
                    fake.SendTo(&r, 1, ip, port);
                }
            }
        });
        ClientManager c;
        // Connect returns null for every refusal and leaves the reason in GetStatus.
        EXPECT_EQ(c.Connect(u"127.0.0.1", fake.GetLocalPort(), nullptr), nullptr);
        EXPECT_EQ(c.GetStatus(), row.status) << "reply " << row.reply;
        // stop must be set before join, or the thread would never leave its loop.
        stop = true;
        answer.join();
    }
}

TEST(MpapiAdmission, NoServerMeansNoAnswerAndDefaultPortIs8887)
{
    EXPECT_EQ(IClient::kDefaultPort, 8887);
    Net::UdpSocket silent; // bound, never answers
    ASSERT_TRUE(silent.Open());
    ASSERT_TRUE(silent.Bind(Loopback(), 0));
    ClientManager c;
    EXPECT_EQ(c.Connect(u"127.0.0.1", silent.GetLocalPort(), nullptr), nullptr);
    EXPECT_EQ(c.GetStatus(), IClient::kStatusNoAnswer);
    // Even after a failed Connect, GetConnection returns an object, in the Closed state.
    EXPECT_EQ(c.GetConnection()->GetState(), IConnection::kClosed);
}

TEST(MpapiAdmission, ThirtyTwoClientsFillTheServer)
{
    Server s;
    Listener l;
    std::vector<std::unique_ptr<ClientManager>> clients(32);
    std::vector<std::thread> threads;
    std::atomic<int> connected{0};
    for (auto& c : clients) {
        c = std::make_unique<ClientManager>();
        c->SetListener(&l);
    }
    // Each thread captures its own client pointer p. All 32 connect at once, and the atomic
    // counter counts the successes.
    for (auto& c : clients)
        threads.emplace_back([&, p = c.get()] {
            if (p->Connect(u"127.0.0.1", s.Port(), nullptr))
                ++connected;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(connected.load(), 32);
    ClientManager extra;
    // A 33rd client is refused as Full, so by default the server takes 32 players.
    EXPECT_EQ(extra.Connect(u"127.0.0.1", s.Port(), nullptr), nullptr);
    EXPECT_EQ(extra.GetStatus(), IClient::kStatusFull);
    int accepted = 0;
    std::vector<ClientManager*> raw;
    for (auto& c : clients)
        raw.push_back(c.get());
    // Several connections can be ready in one pass, so each pass drains NextNewConnection
    // completely before checking the count.
    Pump(s.server, raw, [&] {
        while (s.server.NextNewConnection())
            ++accepted;
        return accepted == 32;
    });
    EXPECT_EQ(accepted, 32);
}

TEST(MpapiAdmission, LostConfirmationIsReplacedByTheFirstDataDatagram)
{
    Server s;
    LossProfile none;
    // The filter drops every B2 39 confirm on its way to the server and lets everything else
    // through. The server must therefore admit the client when its first data datagram arrives.
    LossyRelay relay(s.Port(), none, 7, [](const uint8_t* d, int n, bool toServer) {
        return toServer && n == 2 && d[0] == 0xB2 && d[1] == 0x39;
    });
    ASSERT_TRUE(relay.Ok());
    ClientManager c;
    IConnection* conn = c.Connect(u"127.0.0.1", relay.GetPort(), nullptr);
    ASSERT_NE(conn, nullptr);
    IConnection* accepted = nullptr;
    // The client's pings are its first data datagrams.
    ASSERT_TRUE(Pump(s.server, {&c}, [&] { return (accepted = accepted ? accepted : s.server.NextNewConnection()); }));
    const char msg[] = "hello";
    // Five bytes are sent without the terminating null, and the read below waits until all five
    // arrive.
    ASSERT_TRUE(conn->Send(msg, 5));
    char got[5] = {};
    ASSERT_TRUE(Pump(s.server, {&c}, [&] { return accepted->Receive(got, 5) == 5; }));
    EXPECT_EQ(std::string(got, 5), "hello");
}

} // namespace
