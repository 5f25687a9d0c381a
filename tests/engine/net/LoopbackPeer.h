/*
 * Wraps one TestConnection in a MultiplayerManager that owns a real UDP socket, so tests can run
 * connections end to end over loopback. A server-side peer opens a listening socket with Listen
 * and takes its single peer from the first connect request it can parse. A client-side peer opens
 * a client socket with Connect, sends requests and polls reply, which OnClientDatagram sets from
 * the one-byte answer. Incoming datagrams come in through OnDatagram and are routed by side. The
 * connection's outgoing bytes go back out through its sink to SendToPeer.
 */
#pragma once

#include "TestConnection.h"
#include "engine/net/ClientSocket.h"
#include "engine/net/MpapiDatagram.h"
#include "engine/net/MultiplayerManager.h"
#include "engine/net/ServerSocket.h"
#include "platform/os/Os.h"

#include <atomic>
#include <mutex>

namespace NetTest {

// A one-connection manager over real UDP sockets with the least handshake
// that gets a connection going: enough to run connections end to end before
// the real client and server managers exist. A server-side peer takes a
// valid data datagram from its handshaking client as the confirmation, so
// a lost B2 39 does not leave the link dead.
class LoopbackPeer : public MPAPI::MultiplayerManager {
public:
    using D = MPAPI::MpapiDatagram;

    // The connection is built with the manager's recursive mutex, the same one Update and Connect
    // hold while they touch it.
    explicit LoopbackPeer(bool serverSide) : connection(serverSide, &GetManagerMutex()), serverSide_(serverSide)
    {
        // Every datagram the connection produces goes out through SendToPeer, which drops it until
        // a peer port is known.
        connection.sink = [this](const uint8_t* data, int length) { SendToPeer(data, length); };
        connection.realClock = true;
    }

    // Stops the receive thread while connection and the peer fields still exist.
    ~LoopbackPeer() override { StopReceiveThread(); }

    TestConnection connection;
    // Holds -1 until a reply byte is taken. After that it holds that reply code, because
    // OnClientDatagram only accepts a reply while this is still negative.
    std::atomic<int> reply{-1};
    // Counts every datagram that reaches OnDatagram, including ones that are then ignored.
    std::atomic<int> datagramsSeen{0};

    bool Listen(int port)
    {
        auto* s = new MPAPI::ServerSocket();
        // On failure the socket is deleted here. On success it is handed to SetSocket.
        if (!s->Open(port)) {
            delete s;
            return false;
        }
        SetSocket(s);
        StartReceiveThread();
        return true;
    }

    // Returns 0 when no socket is set. After Listen(0) it reports the port the system chose.
    int GetPort() const { return GetSocket() ? GetSocket()->GetLocalPort() : 0; }

    // Blocks up to attempts x 1 s, as the real client does.
    bool Connect(const char16_t* host, int port, int attempts = 5)
    {
        auto* s = new MPAPI::ClientSocket();
        if (!s->Open(host, port)) {
            delete s;
            return false;
        }
        SetSocket(s);
        {
            // Peer address, connection state and reply are set before the receive thread starts,
            // so the first reply is checked against the right address.
            std::lock_guard<std::recursive_mutex> lock(GetManagerMutex());
            peerIp_ = s->GetServerAddress(), peerPort_ = port;
            connection.Reset(), connection.SetConnecting();
            reply = -1;
        }
        StartReceiveThread();
        uint8_t d[D::kMaxSize];
        // Each attempt sends a connect request and then polls reply up to ten times at 100 ms.
        // With the default 5 attempts, this waits about 5 s at most.
        for (int attempt = 0; attempt < attempts; ++attempt) {
            SendToPeer(d, D::WriteConnectRequest(d, nullptr));
            for (int i = 0; i < 10 && reply < 0; ++i)
                Os::SleepMs(100);
            // Accepted: the confirmation is sent once and not awaited. If it is lost, the server
            // completes on the first valid data datagram instead.
            if (reply == D::kReplyAccepted) {
                SendToPeer(d, D::WriteConfirm(d));
                return true;
            }
            // Any other reply code is final, so no further attempts are made.
            if (reply >= 0)
                return false;
        }
        return false;
    }

    void Update(float seconds) override
    {
        std::lock_guard<std::recursive_mutex> lock(GetManagerMutex());
        // The connection only gets time after its handshake and while no reset is pending.
        if (connection.IsHandshakeDone() && !connection.IsResetPending())
            connection.Update(seconds);
    }

    void OnDatagram(const uint8_t* data, int length, uint32_t ip, int port) override
    {
        ++datagramsSeen;
        if (serverSide_)
            OnServerDatagram(data, length, ip, port);
        else
            OnClientDatagram(data, length, ip, port);
    }

private:
    void SendToPeer(const uint8_t* data, int length)
    {
        std::lock_guard<std::recursive_mutex> lock(GetSocketMutex());
        // Sends are skipped until a peer port is set. The server sets it from the first connect
        // request, the client in Connect.
        if (GetSocket() && peerPort_ != 0)
            GetSocket()->SendTo(data, length, peerIp_, peerPort_);
    }

    void OnClientDatagram(const uint8_t* data, int length, uint32_t ip, int port)
    {
        // Anything not from the server's address and port is ignored.
        if (ip != peerIp_ || port != peerPort_)
            return;
        if (!connection.IsHandshakeDone() || connection.IsResetPending()) {
            // Before the handshake ends, only a single reply byte up to kReplyBanned counts, and
            // only the first one. OnConnected runs before reply is stored, so Connect never sees
            // accepted ahead of the connected state.
            if (length == 1 && data[0] <= D::kReplyBanned && reply < 0) {
                if (data[0] == D::kReplyAccepted)
                    connection.OnConnected();
                reply = data[0];
            }
            return;
        }
        // Only data datagrams of at least two bytes reach the connection.
        if (length >= 2 && data[0] == D::kData)
            connection.Deliver(data, length);
    }

    void OnServerDatagram(const uint8_t* data, int length, uint32_t ip, int port)
    {
        D::ConnectRequest request;
        // The first parsed request fixes the peer. Later requests find peerPort_ nonzero and are
        // not answered.
        if (peerPort_ == 0 && D::ParseConnectRequest(data, length, &request)) {
            uint8_t r[1];
            peerIp_ = ip, peerPort_ = port;
            connection.Reset();
            // A version mismatch is still answered, with kReplyWrongVersion, and the peer stays
            // fixed.
            SendToPeer(r, D::WriteReply(r, request.version == D::kProtocolVersion ? D::kReplyAccepted
                                                                                  : D::kReplyWrongVersion));
            return;
        }
        if (ip != peerIp_ || port != peerPort_ || connection.IsResetPending())
            return;
        if (!connection.IsHandshakeDone()) {
            D::DataHeader h;
            // Valid means the second byte lies strictly between kMaxAcks and kFirstIgnoredCode, or
            // the rest parses as a data body.
            bool validData = length >= 2 && data[0] == D::kData &&
                             ((data[1] > D::kMaxAcks && data[1] < D::kFirstIgnoredCode) ||
                              D::ParseDataBody(data + 1, length - 1, &h));
            // Either the confirmation or valid data completes the handshake. The confirmation
            // itself is never delivered.
            if (D::IsConfirm(data, length) || validData)
                connection.OnConnected();
            if (!validData)
                return;
        }
        if (length >= 2 && data[0] == D::kData)
            connection.Deliver(data, length);
    }

    bool serverSide_;
    // A port of 0 means there is no peer yet. SendToPeer and the server's first-request branch
    // both test this.
    uint32_t peerIp_ = 0;
    int peerPort_ = 0;
};

} // namespace NetTest
