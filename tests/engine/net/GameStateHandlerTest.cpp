/*
 * Drives pairs of TestConnection ends by hand: Deliver feeds one datagram in, Update advances
 * time, SendNow sends at once, and each end's outbox collects what it sent, which a test inspects
 * or passes to the other end. Data datagrams are read back with MpapiDatagram::ParseDataBody
 * through Parse, and are built by hand with ChunkPacket and AckPacket. The tests cover client
 * state streaming, resends and acknowledgements, both streams filling up, pings and pongs,
 * time-outs and closes, malformed input, sequence wrap, debug text and ClientStateBlock. Some
 * tests also write seeds for the mpapi_datagram fuzz target.
 */
#include "FuzzSeeds.h"
#include "TestConnection.h"
#include "engine/core/StringKit.h"
#include "engine/net/MpapiDatagram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

using MPAPI::IConnection;
using MPAPI::MpapiDatagram;
using NetTest::Datagram;
using NetTest::TestConnection;

namespace {

// Uses EXPECT rather than ASSERT so the caller keeps going; if parsing fails the zero-initialized
// header is returned.
MpapiDatagram::DataHeader Parse(const Datagram& d)
{
    MpapiDatagram::DataHeader h{};
    EXPECT_GE(d.size(), 2u);
    EXPECT_EQ(d[0], 0x40);
    EXPECT_TRUE(MpapiDatagram::ParseDataBody(d.data() + 1, int(d.size()) - 1, &h));
    return h;
}

// Byte 1 is an acknowledgement count of 0, then packet sequence, chunk sequence and chunk length,
// each 16-bit little-endian, then the bytes; ChunkPacket(7, 2, "abc") is 40 00 07 00 02 00 03 00
// then "abc", 11 bytes.
Datagram ChunkPacket(uint16_t packet, uint16_t chunk, const std::string& bytes)
{
    Datagram d = {0x40, 0x00};
    for (size_t v : {size_t(packet), size_t(chunk), bytes.size()})
        d.push_back(uint8_t(v)), d.push_back(uint8_t(v >> 8));
    d.insert(d.end(), bytes.begin(), bytes.end());
    return d;
}

Datagram AckPacket(uint16_t ack)
{
    uint8_t d[8];
    // WriteAcksOnly returns how many bytes it wrote; eight bytes of room are enough for one
    // acknowledgement.
    int n = MpapiDatagram::WriteAcksOnly(d, &ack, 1);
    return Datagram(d, d + n);
}

// Leaves out pings and the other control forms.
std::vector<Datagram> PacketsOnly(const std::vector<Datagram>& all)
{
    std::vector<Datagram> out;
    for (const Datagram& d : all)
        if (d.size() >= 2 && d[1] <= MpapiDatagram::kMaxAcks)
            out.push_back(d);
    return out;
}

std::string ReadAllWaiting(TestConnection& c)
{
    std::string s(size_t(c.GetReceivedSize()), '\0');
    // Receive is called only for a non-empty string, so &s[0] always names a real byte.
    if (!s.empty())
        c.Receive(&s[0], int(s.size()));
    return s;
}

struct Connected : ::testing::Test {
    // The constructor argument selects the server end (true) or the client end (false).
    TestConnection server{true};
    TestConnection client{false};
    // Both ends start connected in every test of this fixture.
    void SetUp() override { server.OnConnected(), client.OnConnected(); }
};

TEST_F(Connected, StreamingClientSendsItsStateUnacknowledgedEverySecondUpdate)
{
    // The client answers 0x14 with 0x15 and starts streaming.
    ASSERT_TRUE(client.Deliver(Datagram{0x40, 0x14}));
    ASSERT_EQ(client.outbox.size(), 1u);
    EXPECT_EQ(client.outbox[0], (Datagram{0x40, 0x15}));
    EXPECT_TRUE(client.IsStreaming());
    client.outbox.clear();
    for (int i = 0; i < 8; ++i)
        client.Update(0.01f);
    // Eight updates send four datagrams, one every second update.
    ASSERT_EQ(client.outbox.size(), 4u);
    for (const Datagram& d : client.outbox) {
        MpapiDatagram::DataHeader h = Parse(d);
        // Each carries packet sequence 1, chunk sequence 0, a 6-byte head and 36 bytes of state,
        // the size a ClientStateBlock writes in WritesWholeOrNothing.
        EXPECT_EQ(std::make_tuple(h.packetSequence, h.chunkSequence, d.size()), std::make_tuple(1, 0, 6u + 36u));
        server.Deliver(d);
    }
    // Sequence 1 is never acknowledged.
    EXPECT_EQ(std::make_tuple(client.GetSlotsInFlight(), server.blocksRead, server.outbox.size()),
              std::make_tuple(0, 4, 0u));
}

TEST_F(Connected, NothingToCarryMeansNoPacket)
{
    for (int i = 0; i < 10; ++i) {
        server.Update(0.01f), client.Update(0.01f);
    }
    EXPECT_TRUE(server.outbox.empty());
    EXPECT_TRUE(client.outbox.empty());
}

TEST_F(Connected, UnacknowledgedChunkIsResentEverySecondWithANewPacketSequence)
{
    ASSERT_TRUE(client.Send("hello", 5));
    client.SendNow();
    ASSERT_EQ(client.outbox.size(), 1u);
    MpapiDatagram::DataHeader first = Parse(client.outbox[0]);
    // The first data packet uses packet and chunk sequence 2 and takes one slot.
    EXPECT_EQ(std::make_tuple(first.packetSequence, first.chunkSequence, client.GetSlotsInFlight()),
              std::make_tuple(2, 2, 1));
    uint16_t previous = first.packetSequence;
    for (int resend = 0; resend < 3; ++resend) {
        client.outbox.clear();
        // Four updates of 0.25 s add up to the one-second resend interval.
        for (int i = 0; i < 4; ++i)
            client.Update(0.25f);
        // PacketsOnly drops the pings, so exactly one data packet must be left.
        std::vector<Datagram> packets = PacketsOnly(client.outbox);
        ASSERT_EQ(packets.size(), 1u) << resend;
        MpapiDatagram::DataHeader h = Parse(packets[0]);
        EXPECT_EQ(h.chunkSequence, first.chunkSequence);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.chunk), size_t(h.chunkLength)), "hello");
        EXPECT_NE(h.packetSequence, previous);
        ASSERT_FALSE(client.forgotten.empty());
        // Each resend takes a new packet sequence, and the previous one is reported as forgotten.
        EXPECT_EQ(client.forgotten.back(), previous);
        previous = h.packetSequence;
    }
    // The acknowledgement of the last copy frees the slot.
    ASSERT_TRUE(client.Deliver(AckPacket(previous)));
    EXPECT_EQ(std::make_tuple(client.GetSlotsInFlight(), client.acked.back()), std::make_tuple(0, previous));
}

TEST_F(Connected, RepeatedChunkIsAcknowledgedEachTimeAndStoredOnce)
{
    Datagram d = ChunkPacket(7, 2, "abc");
    ASSERT_TRUE(server.Deliver(d));
    ASSERT_TRUE(server.Deliver(d));
    // The second copy is acknowledged but not stored again.
    EXPECT_EQ(ReadAllWaiting(server), "abc");
    // Both acknowledgements ride in the next packet.
    server.SendNow();
    ASSERT_EQ(server.outbox.size(), 1u);
    MpapiDatagram::DataHeader h = Parse(server.outbox[0]);
    EXPECT_EQ(std::vector<int>(h.acks, h.acks + h.ackCount), (std::vector<int>{7, 7}));
}

TEST_F(Connected, FullIncomingStreamLeavesTheChunkUnacknowledged)
{
    std::string chunk(1300, 'x');
    uint16_t q = 2;
    // Ten chunks of 1300 bytes fill the 13000-byte incoming stream.
    for (int i = 0; i < 10; ++i, ++q)
        ASSERT_TRUE(server.Deliver(ChunkPacket(q, q, chunk)));
    ASSERT_EQ(server.GetReceivedSize(), 13000);
    // The extra chunk is accepted as a datagram but not stored, so its packet sequence 100 must
    // not be acknowledged.
    ASSERT_TRUE(server.Deliver(ChunkPacket(100, q, "y")));
    server.SendNow();
    ASSERT_EQ(server.outbox.size(), 1u);
    MpapiDatagram::DataHeader h = Parse(server.outbox[0]);
    ASSERT_EQ(h.ackCount, 10);
    for (int i = 0; i < h.ackCount; ++i)
        EXPECT_NE(h.acks[i], 100);
    // Once read, the resent chunk is taken.
    ReadAllWaiting(server);
    // The same chunk under a new packet sequence is stored once room has been made.
    ASSERT_TRUE(server.Deliver(ChunkPacket(101, q, "y")));
    EXPECT_EQ(ReadAllWaiting(server), "y");
}

TEST_F(Connected, StreamReadOperations)
{
    ASSERT_TRUE(server.Deliver(ChunkPacket(2, 2, "0123456789")));
    char buf[16] = {};
    auto got = [&](int n) { return std::string(buf, size_t(std::max(n, 0))); }; // what a read put in buf
    // Reading 11 bytes with 10 waiting reads nothing and returns 0. The calls in a std::tuple{...}
    // braced list run left to right, so the size is taken after the read.
    EXPECT_EQ((std::tuple{server.Receive(buf, 11), server.GetReceivedSize()}), std::make_tuple(0, 10));
    EXPECT_EQ(got(server.Peek(buf, 4)), "0123");
    // PeekAt reads from an offset without consuming; offset 6 with 4 bytes reaches exactly the
    // end.
    EXPECT_EQ(got(server.PeekAt(buf, 6, 4)), "6789");
    EXPECT_EQ((std::tuple{server.PeekAt(buf, 7, 4), server.PeekAt(buf, -1, 2), server.Skip(11)}),
              std::make_tuple(0, 0, false));
    EXPECT_TRUE(server.Skip(2));
    EXPECT_EQ(got(server.Receive(buf, 3)), "234");
    // A negative length reads nothing; the 5 bytes after "234" are still waiting.
    EXPECT_EQ((std::tuple{server.Receive(buf, -5), server.GetReceivedSize()}), std::make_tuple(0, 5));
}

TEST_F(Connected, FullOutgoingStreamRefusesAndAppendsNothing)
{
    std::vector<uint8_t> bytes = TestSupport::PseudoRandomBytes(13000, 3);
    EXPECT_EQ(client.GetSendSpace(), 13000);
    ASSERT_TRUE(client.Send(bytes.data(), 12990));
    EXPECT_EQ(client.GetSendSpace(), 10);
    // A send larger than the room left is refused whole and the room stays 10.
    EXPECT_EQ((std::tuple{client.Send(bytes.data() + 12990, 11), client.GetSendSpace()}), std::make_tuple(false, 10));
    // A null buffer and a negative length are refused.
    EXPECT_EQ((std::tuple{client.Send(nullptr, 5), client.Send(bytes.data(), -1)}), std::make_tuple(false, false));
    ASSERT_TRUE(client.Send(bytes.data() + 12990, 10));
    EXPECT_EQ(client.GetSendSpace(), 0);

    // What went in comes out whole and once, with nothing of the refused sends.
    std::string got;
    // Shuttles datagrams both ways until everything arrives, bounded at 200 rounds so a stall
    // fails instead of hanging.
    for (int round = 0; round < 200 && got.size() < bytes.size(); ++round) {
        client.Update(0.01f);
        for (const Datagram& d : client.outbox)
            server.Deliver(d);
        client.outbox.clear(), server.Update(0.01f);
        for (const Datagram& d : server.outbox)
            client.Deliver(d);
        server.outbox.clear();
        got += ReadAllWaiting(server);
    }
    ASSERT_EQ(got.size(), bytes.size());
    EXPECT_EQ(std::memcmp(got.data(), bytes.data(), bytes.size()), 0);
    // The seed holds chunks out of order, an acknowledgement and a repeated chunk.
    NetTest::WriteDatagramSeed("chunks_and_acks", {ChunkPacket(2, 2, "abc"), ChunkPacket(3, 4, "early"),
                                                   ChunkPacket(4, 3, "late"), AckPacket(2), ChunkPacket(2, 2, "abc")});
}

TEST_F(Connected, SilenceTimesOutAndTheResetKeepsTheTimeOut)
{
    // Forty-one updates of 5 s give 205 s of silence.
    for (int i = 0; i < 41; ++i)
        server.Update(5.0f);
    // PeekState reports the time-out without taking the pending reset; GetState then takes it.
    EXPECT_EQ((std::tuple{server.PeekState(), server.IsResetPending(), server.GetState()}),
              std::make_tuple(IConnection::kTimedOut, true, IConnection::kTimedOut));
    // After GetState the reset is no longer pending and the handshake is undone, but the state
    // stays kTimedOut.
    EXPECT_EQ((std::tuple{server.IsResetPending(), server.IsHandshakeDone(), server.GetState()}),
              std::make_tuple(false, false, IConnection::kTimedOut));
}

TEST_F(Connected, MatchingPongKeepsTheLinkAlive)
{
    for (int i = 0; i < 100; ++i) {
        // The fixture's clock is moved by hand so the ping time can be measured.
        server.clock += 5.0;
        server.Update(5.0f);
        for (const Datagram& d : server.outbox) {
            if (d.size() == 3 && d[1] == 0x11) {
                client.Deliver(d);
                // Each answer arrives 0.0255 s after its ping, which the test expects reported as
                // a ping of 25.
                server.clock += 0.0255;
                for (const Datagram& answer : client.outbox)
                    server.Deliver(answer);
                client.outbox.clear();
            }
        }
        server.outbox.clear();
    }
    EXPECT_EQ((std::tuple{server.GetState(), server.GetPing()}), std::make_tuple(IConnection::kConnected, 25));
}

TEST_F(Connected, DisconnectFromThePeerClosesAndResets)
{
    ASSERT_TRUE(server.Send("pending", 7));
    // The peer's 0x13 is answered with the same two bytes and closes the connection even with data
    // queued.
    EXPECT_EQ((std::tuple{server.Deliver(Datagram{0x40, 0x13}), server.PeekState(), server.outbox}),
              std::make_tuple(true, IConnection::kClosed, std::vector<Datagram>{{0x40, 0x13}}));
    // Nothing more is taken until the game has seen the close.
    EXPECT_FALSE(server.Deliver(ChunkPacket(2, 2, "late")));
    // Once the game has read the closed state, the reset has run: full send space, nothing
    // received, no packets counted.
    EXPECT_EQ((std::tuple{server.GetState(), server.IsHandshakeDone(), server.GetSendSpace(), server.GetReceivedSize(),
                          server.GetPacketsSent()}),
              std::make_tuple(IConnection::kClosed, false, 13000, 0, 0));
}

TEST_F(Connected, ControlFormsAreAnsweredAndShortOnesDropped)
{
    // Resends in the last second raise the own loss estimate sent in pongs.
    ASSERT_TRUE(server.Send("z", 1));
    // The data packet goes out and is resent after 1 s, so there is a resend in the last second.
    server.RequestSend(), server.Update(0.01f), server.Update(1.0f), server.outbox.clear();
    // A ping numbered 0x2A is answered with a 7-byte pong: the same three bytes with code 0x12,
    // then the loss as a float.
    ASSERT_TRUE(server.Deliver(Datagram{0x40, 0x11, 0x2A}));
    ASSERT_EQ(server.outbox.size(), 1u);
    const Datagram& pong = server.outbox[0];
    ASSERT_EQ(pong.size(), 7u);
    EXPECT_EQ(Datagram(pong.begin(), pong.begin() + 3), (Datagram{0x40, 0x12, 0x2A}));
    float loss;
    std::memcpy(&loss, pong.data() + 3, 4);
    EXPECT_FLOAT_EQ(loss, 0.2f);

    server.outbox.clear();
    struct Case {
        const char* name;
        Datagram d;
    };
    // Pings and pongs of the wrong length and unknown codes are all dropped and never answered.
    const Case dropped[] = {
        {"ping without sequence", {0x40, 0x11}},
        {"pong of 6 bytes", {0x40, 0x12, 0x00, 0, 0, 0}},
        {"pong of 8 bytes", {0x40, 0x12, 0x00, 0, 0, 0, 0, 0}},
        {"ignored code", {0x40, 0x18, 0x01, 0x02}},
        {"ignored code 255", {0x40, 0xFF}},
    };
    for (const Case& c : dropped) {
        EXPECT_FALSE(server.Deliver(c.d)) << c.name;
    }
    EXPECT_TRUE(server.outbox.empty());

    // 0x16 leaves own streaming off, 0x15 marks the peer as streaming and 0x17 clears that again;
    // the list's calls run in order.
    EXPECT_EQ(
        (std::tuple{server.Deliver(Datagram{0x40, 0x16}), server.IsStreaming(), server.Deliver(Datagram{0x40, 0x15}),
                    server.IsPeerStreaming(), server.Deliver(Datagram{0x40, 0x17}), server.IsPeerStreaming()}),
        std::make_tuple(true, false, true, true, true, false));
    // The only datagram sent across these three deliveries is {0x40, 0x17}.
    EXPECT_EQ(server.outbox, (std::vector<Datagram>{{0x40, 0x17}}));
}

uint8_t SentPing(const TestConnection& c)
{
    // Returns the number of the first ping in the outbox (3 bytes, code 0x11), recording a failure
    // when there is none.
    for (const Datagram& d : c.outbox)
        if (d.size() == 3 && d[1] == 0x11)
            return d[2];
    ADD_FAILURE() << "no ping sent";
    return 0;
}

// Only a peer that reads our pings knows their numbers: a blind run through
// every number proves nothing, even when it ends on the right one; nor does
// acknowledging packet 2, which anyone can guess.
TEST_F(Connected, OnlyTheRightPongCountsAsAnAnswer)
{
    ASSERT_TRUE(server.Send("hello", 5));
    server.SendNow();
    ASSERT_EQ(server.GetSlotsInFlight(), 1);
    // Acknowledging packet 2 frees the slot but must not count as an answer.
    server.Deliver(AckPacket(2));
    EXPECT_EQ(server.GetSlotsInFlight(), 0);
    server.Update(2.0f);
    uint8_t sent = SentPing(server);
    EXPECT_FALSE(server.HasPeerAnswered());
    // uint8_t(sent + 256) equals sent, so the run covers every number and ends on the right one.
    for (int k = 1; k <= 256; ++k)
        server.Deliver(Datagram{0x40, 0x12, uint8_t(sent + k), 0, 0, 0, 0});
    EXPECT_FALSE(server.HasPeerAnswered());

    // A fresh end gets a single pong with the number it sent, which counts as an answer.
    TestConnection honest{true};
    honest.OnConnected(), honest.Update(2.0f);
    honest.Deliver(Datagram{0x40, 0x12, SentPing(honest), 0, 0, 0, 0});
    EXPECT_TRUE(honest.HasPeerAnswered());
}

TEST_F(Connected, PongWithALossThatIsNotFiniteCountsAsNoLoss)
{
    server.Update(2.0f);
    Datagram pong = {0x40, 0x12, SentPing(server), 0, 0, 0, 0};
    float nan = std::numeric_limits<float>::quiet_NaN();
    // The pong's loss field is set to a quiet NaN; GetPacketLoss must then read 0.
    std::memcpy(pong.data() + 3, &nan, 4);
    ASSERT_TRUE(server.Deliver(pong));
    EXPECT_EQ(server.GetPacketLoss(), 0.0f);
}

TEST_F(Connected, MalformedDataDatagramsAreDroppedAndTheStreamGoesOn)
{
    const Datagram bad[] = {
        {0x40, 0x03, 0x02, 0x00},                              // three acks announced, one half there
        {0x40, 0x00, 0x02, 0x00, 0x02, 0x00, 0x10, 0x00, 'a'}, // chunk longer than the datagram
        {0x40, 0x00, 0x02, 0x00, 0x02, 0x00, 0x15, 0x05},      // chunk length 1301
        {0x40, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00},      // empty chunk
        {0x40, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 'a'}, // chunk sequence off the ring
        {0x40, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 'a'}, // chunk sequence 1
        {0x40, 0x00, 0x02},                                    // packet sequence cut
    };
    for (const Datagram& d : bad) {
        EXPECT_FALSE(server.Deliver(d));
        // The seed name carries the case's index in the array.
        NetTest::WriteDatagramSeed("malformed_" + std::to_string(&d - bad), {d});
    }
    // None of the bad datagrams stored data or changed the state.
    EXPECT_EQ(std::make_tuple(server.GetReceivedSize(), server.PeekState()),
              std::make_tuple(0, IConnection::kConnected));
    ASSERT_TRUE(server.Deliver(ChunkPacket(2, 2, "ok")));
    EXPECT_EQ(ReadAllWaiting(server), "ok");
    // Garbage past a valid head is only payload; a server end reads it as a
    // client-state block, which too short a tail never becomes.
    Datagram tail = ChunkPacket(3, 3, "!");
    // Three bytes follow the chunk; the server tries to read them as a client-state block, which
    // is too short, so no block is counted.
    tail.insert(tail.end(), {0x01, 0x00, 0x00});
    ASSERT_TRUE(server.Deliver(tail));
    EXPECT_EQ(ReadAllWaiting(server), "!");
    EXPECT_EQ(server.blocksRead, 0);
}

TEST_F(Connected, AcknowledgementsOverflowingEveryListGoOutAtOnce)
{
    // 64 chunk packets fill all four lists; the 65th flushes the first list.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(server.Deliver(ChunkPacket(uint16_t(10 + i), uint16_t(2 + i), "a")));
    EXPECT_TRUE(server.outbox.empty());
    ASSERT_TRUE(server.Deliver(ChunkPacket(74, 66, "a")));
    ASSERT_EQ(server.outbox.size(), 1u);
    MpapiDatagram::DataHeader h = Parse(server.outbox[0]);
    std::vector<int> acks(16);
    // The flushed list holds the first sixteen packet sequences, 10 to 25.
    std::iota(acks.begin(), acks.end(), 10);
    EXPECT_EQ(h.packetSequence, 0);
    EXPECT_EQ(std::vector<int>(h.acks, h.acks + h.ackCount), acks);
    // The next update sends the three other lists as acknowledgement-only
    // datagrams and the first slot's list in a packet.
    server.outbox.clear(), server.SendNow();
    ASSERT_EQ(server.outbox.size(), 4u);
    int total = 0;
    for (const Datagram& d : server.outbox)
        total += Parse(d).ackCount;
    // 65 acknowledgements came in and 16 went out with the flush, leaving 49 across the four
    // datagrams.
    EXPECT_EQ(total, 49);
}

TEST_F(Connected, AResendWithNothingLeftToCarryFreesItsSlot)
{
    // A server packet that carried only acknowledgements is in flight; when
    // it is due again there is nothing to write, so the slot comes free.
    ASSERT_TRUE(server.Deliver(ChunkPacket(9, 2, "a")));
    // The acknowledgement for packet 9 goes out in a packet that takes a slot.
    server.SendNow();
    ASSERT_EQ(server.outbox.size(), 1u);
    EXPECT_EQ(server.GetSlotsInFlight(), 1);
    server.outbox.clear(), server.Update(1.0f);
    // When the resend is due there is nothing to carry, so the slot is freed without sending data.
    EXPECT_EQ(server.GetSlotsInFlight(), 0);
    for (const Datagram& d : server.outbox)
        EXPECT_EQ(d[1], 0x11) << "only a ping goes";
}

TEST_F(Connected, SequencesWrapFromFFFEToTwo)
{
    // Both ends start both sequences at 0xFFFE.
    client.StartSequencesAt(0xFFFE, 0xFFFE), server.StartSequencesAt(0xFFFE, 0xFFFE);
    std::vector<uint16_t> packets, chunks;
    for (int i = 0; i < 3; ++i) {
        std::string piece = "p" + std::to_string(i);
        ASSERT_TRUE(client.Send(piece.data(), int(piece.size())));
        client.SendNow();
        ASSERT_EQ(client.outbox.size(), 1u);
        MpapiDatagram::DataHeader h = Parse(client.outbox[0]);
        packets.push_back(h.packetSequence), chunks.push_back(h.chunkSequence);
        server.Deliver(client.outbox[0]), client.outbox.clear(), client.Deliver(AckPacket(h.packetSequence));
    }
    // After 0xFFFE the next sequence is 2: 0xFFFF, 0 and 1 are skipped.
    EXPECT_EQ(packets, (std::vector<uint16_t>{0xFFFE, 2, 3}));
    EXPECT_EQ(chunks, (std::vector<uint16_t>{0xFFFE, 2, 3}));
    // The chunks keep their order across the wrap.
    EXPECT_EQ(ReadAllWaiting(server), "p0p1p2");
}

TEST_F(Connected, DebugTextListsThePacketsInFlight)
{
    ASSERT_TRUE(server.Send("abc", 3));
    server.SendNow(), server.Update(0.25f);
    char16_t text[256];
    server.GetDebugText(text, 256);
    // After one packet in flight and 0.25 s, the text lists its time-out and response count, the
    // number of packets in flight and the connect time-out.
    EXPECT_EQ(Util::Narrow(text),
              "Packet 0 time out: 0.250, responses: 0\nSending 1 packets\nConnect time out: 0.250\n");
    char16_t small[8];
    server.GetDebugText(small, 8);
    // With room for 8 units, the text is cut to 7 characters plus the terminator.
    EXPECT_EQ(Util::Narrow(small), "Packet ");
    // ToggleDebug returns the new setting: on, then off.
    EXPECT_TRUE(server.ToggleDebug());
    EXPECT_FALSE(server.ToggleDebug());
}

TEST(GameStateHandler, StreamingBeforeTheHandshakeOnlyStoresTheFlag)
{
    TestConnection c(false);
    // Closed, before any handshake: SetStreaming succeeds and stores the flag but sends nothing.
    EXPECT_EQ((std::tuple{c.GetState(), c.SetStreaming(true), c.IsStreaming(), c.outbox.empty()}),
              std::make_tuple(IConnection::kClosed, true, true, true));
    c.SetConnecting();
    // While connecting the flag can still be cleared.
    EXPECT_EQ((std::tuple{c.PeekState(), c.SetStreaming(false), c.IsStreaming()}),
              std::make_tuple(IConnection::kConnecting, true, false));
}

TEST(ClientStateBlock, StaleBlocksAreSkippedAndTheWrapCountsAsNewer)
{
    using MPAPI::ClientStateBlock;
    // A block is stale only if its sequence is older than the last one read; an equal sequence is
    // not stale, and 1 after 0xFFFF is newer across the wrap.
    EXPECT_EQ((std::vector<bool>{ClientStateBlock::IsStale(9, 10), ClientStateBlock::IsStale(10, 10),
                                 ClientStateBlock::IsStale(11, 10), ClientStateBlock::IsStale(1, 0xFFFF)}),
              (std::vector<bool>{true, false, false, false}));
    // The sequence after 0xFFFF is 1, skipping 0.
    EXPECT_EQ(ClientStateBlock::NextSequence(0xFFFF), 1u);

    TestConnection server(true);
    server.OnConnected(), server.Deliver(NetTest::StateDatagram(0xFFFE, 1, 1.0f));
    // Sequence 0xFFF0 is older than 0xFFFE, so it is skipped and the flags stay 1.
    server.Deliver(NetTest::StateDatagram(0xFFF0, 2, 2.0f)); // older: skipped
    EXPECT_EQ(server.GetClientFlags(), 1);
    server.Deliver(NetTest::StateDatagram(1, 3, 3.0f)); // wrapped: newer
    EXPECT_EQ(std::make_tuple(server.GetClientFlags(), server.GetClientX()), std::make_tuple(3, 3.0f));
    // A block with an infinite value is not taken; the flags stay 3.
    server.Deliver(NetTest::StateDatagram(2, 4, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(server.GetClientFlags(), 3);
    Datagram cut = NetTest::StateDatagram(3, 5, 5.0f);
    cut.resize(cut.size() - 1), server.Deliver(cut);
    // A block cut short by one byte is not read, so only the blocks with sequences 0xFFFE and 1
    // were counted.
    EXPECT_EQ(std::make_tuple(server.GetClientFlags(), server.blocksRead), std::make_tuple(3, 2));
}

TEST(ClientStateBlock, WritesWholeOrNothing)
{
    MPAPI::PacketBuffer p;
    p.SetLimit(30); // room for fewer than nine fields
    p.WriteU8(0x40);
    MPAPI::ClientStateBlock b;
    // The block does not fit under the limit of 30, so nothing is written and the position stays
    // after the leading byte.
    EXPECT_EQ((std::tuple{b.Write(p, 1), p.GetBytePosition()}), std::make_tuple(false, 1));
    p.SetLimit(1400);
    // With room, the block writes its 36 bytes, ending at 37.
    EXPECT_EQ((std::tuple{b.Write(p, 1), p.GetBytePosition()}), std::make_tuple(true, 37));
}

} // namespace
