/*
 * Checks the exact bytes of the handshake, control and data datagrams, written either by
 * MpapiDatagram directly or by a TestConnection into its outbox, and which bodies the parse
 * functions accept or reject. Each golden datagram is also saved as a seed for the datagram fuzz
 * target.
 */
#include "engine/net/MpapiDatagram.h"
#include "FuzzSeeds.h"
#include "TestConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using MPAPI::MpapiDatagram;
using NetTest::Datagram;
using NetTest::TestConnection;

namespace {

// Adapts a writer that takes only a buffer and returns its length into a Datagram of that many
// bytes.
Datagram Written(int (*write)(uint8_t*))
{
    uint8_t d[MpapiDatagram::kMaxSize];
    int n = write(d);
    return Datagram(d, d + n);
}

// A golden datagram, also left as a seed for the datagram fuzz target.
void ExpectGolden(const std::string& name, const Datagram& got, const Datagram& expected)
{
    EXPECT_EQ(got, expected) << name;
    // The seed is the produced bytes, and it is written whether or not the comparison passed.
    NetTest::WriteDatagramSeed(name, {got});
}

TEST(MpapiDatagram, HandshakeFormsAreByteExact)
{
    uint8_t d[MpapiDatagram::kMaxSize];
    const std::pair<const char16_t*, Datagram> requests[] = {
        {nullptr, {0xB2, 0x60, 0x0A}}, {u"", {0xB2, 0x60, 0x0A}}, {u"ab\u0143", {0xB2, 0x61, 0x0A, 'a', 'b', 0x43}}};
    for (const auto& [password, expected] : requests)
        EXPECT_EQ(Datagram(d, d + MpapiDatagram::WriteConnectRequest(d, password)), expected);
    std::u16string longPassword(70, u'x');
    // A 70-character password is cut to 65 bytes after the 3-byte header, giving 68 bytes.
    EXPECT_EQ(MpapiDatagram::WriteConnectRequest(d, longPassword.c_str()), 3 + 65);
    EXPECT_EQ(Written(MpapiDatagram::WriteConfirm), (Datagram{0xB2, 0x39}));
    // A reply is the code byte alone, for every code from 0 through 4.
    for (uint8_t r = 0; r <= 4; ++r) {
        EXPECT_EQ(MpapiDatagram::WriteReply(d, r), 1);
        EXPECT_EQ(d[0], r);
    }
}

TEST(MpapiDatagram, ControlFormsAreByteExact)
{
    uint8_t d[MpapiDatagram::kMaxSize];
    ExpectGolden("ping", Datagram(d, d + MpapiDatagram::WritePing(d, 7)), {0x40, 0x11, 0x07});
    // The 0.25f appears as its little-endian IEEE bytes 00 00 80 3E after the id 7.
    ExpectGolden("pong", Datagram(d, d + MpapiDatagram::WritePong(d, 7, 0.25f)),
                 {0x40, 0x12, 0x07, 0x00, 0x00, 0x80, 0x3E});
    for (uint8_t code : {0x13, 0x14, 0x15, 0x16, 0x17})
        ExpectGolden("control_" + std::to_string(code), Datagram(d, d + MpapiDatagram::WriteControl(d, code)),
                     {0x40, code});
    const uint16_t acks[2] = {5, 0xFFFE};
    // Each acknowledgement is 16 bits little-endian, so 0xFFFE is written FE FF.
    ExpectGolden("acks_only", Datagram(d, d + MpapiDatagram::WriteAcksOnly(d, acks, 2)),
                 {0x40, 0x02, 0x05, 0x00, 0xFE, 0xFF, 0x00, 0x00});
}

TEST(MpapiDatagram, DataPacketsFromAConnectionAreByteExact)
{
    // A server-side end sends its first chunk as packet 2, chunk 2.
    TestConnection server(true);
    server.OnConnected();
    ASSERT_TRUE(server.Send("abc", 3));
    // SendNow flushes the queued chunk at once, with no Update needed.
    server.SendNow();
    ASSERT_EQ(server.outbox.size(), 1u);
    ExpectGolden("data_chunk", server.outbox[0], {0x40, 0x00, 0x02, 0x00, 0x02, 0x00, 0x03, 0x00, 'a', 'b', 'c'});

    // A client with its object stream on and nothing queued sends its state
    // block in a packet of sequence 1.
    TestConnection client(false);
    client.OnConnected();
    const uint8_t start[1] = {0x14};
    // A 0x14 data datagram turns the client's object stream on. Clearing the outbox drops anything
    // produced so far, so only the state packet is counted.
    client.OnDataDatagram(start, 1), client.outbox.clear();
    client.SetClientFlags(0x21), client.SetClientPosition(1.0f, -2.0f);
    client.SetClientValue(0.5f), client.SetClientIntA(3);
    client.SetClientIntB(-1), client.SetClientPoint(4.0f, 8.0f);
    client.Update(0.0f);
    ASSERT_EQ(client.outbox.size(), 1u);
    ExpectGolden("client_state", client.outbox[0], {0x40, 0x00, 0x01, 0x00, 0x00, 0x00, // no acks, sequence 1, no chunk
                                                    0x01, 0x00, 0x00, 0x00,             // block sequence 1
                                                    0x21, 0x00, 0x00, 0x00,             // flags
                                                    0x00, 0x00, 0x00, 0x3F,             // value 0.5
                                                    0x00, 0x00, 0x80, 0x3F,             // x 1.0
                                                    0x00, 0x00, 0x00, 0xC0,             // y -2.0
                                                    0x03, 0x00, 0x00, 0x00,             // int A
                                                    0xFF, 0xFF, 0xFF, 0xFF,             // int B
                                                    0x00, 0x00, 0x80, 0x40,             // u 4.0
                                                    0x00, 0x00, 0x00, 0x41});           // v 8.0
}

TEST(MpapiDatagram, DataBodyParsingChecksEveryField)
{
    struct Case {
        const char* name;
        Datagram body;
        bool ok;
    };
    // Chunk sequences 1 and 0xFFFF are rejected and 2 is accepted. The length bytes 15 05 are the
    // little-endian 1301.
    const Case cases[] = {
        {"ack only", {0x01, 0x07, 0x00, 0x00, 0x00}, true},
        {"unacknowledged, no chunk", {0x00, 0x01, 0x00, 0x00, 0x00}, true},
        {"chunk of 2", {0x00, 0x02, 0x00, 0x05, 0x00, 0x02, 0x00, 'h', 'i'}, true},
        {"empty", {}, false},
        {"acks cut short", {0x02, 0x07, 0x00, 0x08}, false},
        {"no packet sequence", {0x00, 0x02}, false},
        {"no chunk sequence", {0x00, 0x02, 0x00}, false},
        {"chunk sequence 1", {0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 'x'}, false},
        {"chunk sequence 0xFFFF", {0x00, 0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 'x'}, false},
        {"chunk length 0", {0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00}, false},
        {"chunk length past the body", {0x00, 0x02, 0x00, 0x02, 0x00, 0x05, 0x00, 'x'}, false},
        {"chunk length 1301", {0x00, 0x02, 0x00, 0x02, 0x00, 0x15, 0x05}, false},
        {"control code", {0x11, 0x01}, false},
        {"ignored code", {0x18, 0x00, 0x00}, false},
    };
    for (const Case& c : cases) {
        MpapiDatagram::DataHeader h;
        EXPECT_EQ(MpapiDatagram::ParseDataBody(c.body.data(), int(c.body.size()), &h), c.ok) << c.name;
    }
    // Traced: one acknowledgement of 9, packet 5, chunk 2 of length 2 holding "hi" at offset 9.
    // The trailing 0xAA starts the payload at offset 11.
    Datagram body = {0x01, 0x09, 0x00, 0x05, 0x00, 0x02, 0x00, 0x02, 0x00, 'h', 'i', 0xAA};
    MpapiDatagram::DataHeader h;
    ASSERT_TRUE(MpapiDatagram::ParseDataBody(body.data(), int(body.size()), &h));
    const uint8_t* chunk = body.data() + 9;
    EXPECT_EQ(std::make_tuple(h.ackCount, h.acks[0], h.packetSequence, h.chunkSequence, h.chunkLength, h.chunk,
                              h.payloadOffset),
              std::make_tuple(1, 9, 5, 2, 2, chunk, 11));
}

TEST(MpapiDatagram, ConnectRequestForms)
{
    MpapiDatagram::ConnectRequest r;
    const Datagram plain = {0xB2, 0x60, 0x0A};
    ASSERT_TRUE(MpapiDatagram::ParseConnectRequest(plain.data(), 3, &r));
    EXPECT_EQ(std::make_tuple(r.withPassword, int(r.version)), std::make_tuple(false, 0x0A));
    const Datagram longPlain = {0xB2, 0x60, 0x0A, 0x00};
    // The plain form is rejected at any length other than 3. In the password form, the bytes after
    // the version are the password, 2 in this case.
    EXPECT_FALSE(MpapiDatagram::ParseConnectRequest(longPlain.data(), 4, &r));
    const Datagram withPassword = {0xB2, 0x61, 0x0B, 'p', 'w'};
    ASSERT_TRUE(MpapiDatagram::ParseConnectRequest(withPassword.data(), 5, &r));
    EXPECT_EQ(std::make_tuple(r.withPassword, int(r.version), r.passwordLength), std::make_tuple(true, 0x0B, 2));
    EXPECT_FALSE(MpapiDatagram::ParseConnectRequest(plain.data(), 2, &r));
    const Datagram confirm = {0xB2, 0x39};
    EXPECT_TRUE(MpapiDatagram::IsConfirm(confirm.data(), 2));
    const Datagram ignored = {0xB2, 0x17};
    // Only B2 39 counts as a confirm, and B2 17 is neither a confirm nor a request.
    EXPECT_FALSE(MpapiDatagram::IsConfirm(ignored.data(), 2));
    EXPECT_FALSE(MpapiDatagram::ParseConnectRequest(ignored.data(), 2, &r));
}

} // namespace
