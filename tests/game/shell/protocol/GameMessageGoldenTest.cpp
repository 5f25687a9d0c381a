// Every message type written through its sender, compared byte for byte with
// its layout, then taken from the stream and read back.
#include "FakeRoster.h"
#include "MemoryConnection.h"
#include "game/world/net/GameMessage.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace GameMessages;

// Everything a reader hands back; each row's reader fills what it reads.
struct Got {
    // Each default differs from what any row writes, so Show can tell which fields a reader
    // changed. A reader that stores a value equal to its default would not show up.
    bool ok = true;
    uint32_t a = 0xA5A5A5A5u, b = 0xA5A5A5A5u;
    int16_t s = -99, t = -99;
    uint8_t flag = 0xAA;
    float f[4] = {};
    std::u16string text = u"-";
    const uint8_t* data = nullptr;
    int size = -1;
    // Sized for the most records a status or table reader may fill.
    SlotRecord r[kMaxRecords];
    JoinRequest join;
    FirstChunk chunk;
};
using Read = std::function<void(GamePacket&, Got&)>;

struct Row {
    const char* name;
    std::function<void(GamePacket&)> write;
    Read read;
};

// Every value is followed by a space, so Join(3, "|") gives "3 | ".
template <class... T> std::string Join(const T&... values)
{
    std::ostringstream o;
    ((o << values << " "), ...);
    return o.str();
}

// Each UTF-16 unit is cut to one char, which keeps ASCII as it is.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// What the reader changed, by name.
std::string Show(const Got& g)
{
    // A fresh Got holds the defaults that each field is compared with.
    const Got none;
    std::ostringstream o;
    auto put = [&o](bool changed, const char* name, auto value) {
        if (changed)
            o << name << "=" << value << " ";
    };
    put(!g.ok, "refused", 1);
    put(g.a != none.a, "a", g.a), put(g.b != none.b, "b", g.b), put(g.s != none.s, "s", g.s);
    put(g.t != none.t, "t", g.t), put(g.flag != none.flag, "flag", int(g.flag)),
        put(g.text != none.text, "text", Narrow(g.text));
    // The floats start at zero, so each non-zero one is printed, in order, as its own "f=".
    for (int i = 0; i < 4; ++i)
        put(g.f[i] != 0.0f, "f", g.f[i]);
    put(g.size != none.size, "size", g.size);
    // Data bytes are printed only when the reader set a pointer, and only up to the size it gave.
    for (int i = 0; i < g.size && g.data; ++i)
        put(true, "data", int(g.data[i]));
    // A record is shown only when the first one got a non-zero id. Its fields appear in the order
    // id, x, y, value, team.
    put(g.r[0].id != 0, "record", Join(g.r[0].id, g.r[0].x, g.r[0].y, g.r[0].value, g.r[0].team));
    put(g.join.flag || g.join.uid[0], "join", Join(g.join.uid, Narrow(g.join.name), g.join.flag));
    // The third data byte is printed when the chunk has more than two bytes, otherwise -1.
    put(g.chunk.size, "chunk",
        Join(g.chunk.total, Narrow(g.chunk.name), g.chunk.size, g.chunk.size > 2 ? int(g.chunk.data[2]) : -1));
    return o.str();
}

Read Floats(int n)
{
    // The count is captured, so Floats(4) and Floats(1) give readers of different lengths. The
    // result comes from ReadFloats.
    return [n](GamePacket& p, Got& g) { g.ok = ReadFloats(p, g.f, n); };
}

const Read kValue = [](GamePacket& p, Got& g) { g.a = ReadValue(p); };
const Read kPair = [](GamePacket& p, Got& g) { ReadPair(p, &g.a, &g.b); };
const Read kFlagged = [](GamePacket& p, Got& g) { g.ok = ReadFlaggedText(p, &g.flag, &g.text); };
const Read kNothing = [](GamePacket&, Got&) {};

std::vector<Row> Rows()
{
    // These arrays are copied into the [=] lambdas, so the writers can still use them after Rows
    // returns.
    const uint8_t pairs[2] = {0xFF, 0x02}, three[3] = {1, 2, 3}, two[2] = {9, 8};
    const SlotRecord status{101, 1.5f, 2.0f, 80}, table{101, -1000.0f, -1000.0f, 55, 7};
    return {
        {"LevelStart", [](GamePacket& p) { WriteLevelStart(p, u"ab"); },
         [](GamePacket& p, Got& g) { g.ok = ReadLevelStart(p, &g.text); }},
        {"Join", [](GamePacket& p) { WriteJoin(p, u"u1", u"Bo", 1); },
         [](GamePacket& p, Got& g) { g.ok = ReadJoin(p, &g.join); }},
        {"PlayerId", [](GamePacket& p) { WritePlayerId(p, 42); }, kValue},
        {"Message", [](GamePacket& p) { WriteFlaggedText(p, GameMessage::Message, 1, u"hi"); }, kFlagged},
        {"Chat", [](GamePacket& p) { WriteFlaggedText(p, GameMessage::Chat, 0, u""); }, kFlagged},
        {"AmmoUpdate", [](GamePacket& p) { WriteAmmoUpdate(p, 3, -2); },
         [](GamePacket& p, Got& g) { ReadAmmoUpdate(p, &g.a, &g.s); }},
        {"WeaponUpdate", [](GamePacket& p) { WriteWeaponUpdate(p, 7, 30, -1); },
         [](GamePacket& p, Got& g) { ReadWeaponUpdate(p, &g.a, &g.s, &g.t); }},
        {"PlayerEntry", [](GamePacket& p) { WritePlayerEntry(p, 101, u"Al"); },
         [](GamePacket& p, Got& g) { ReadPlayerEntry(p, &g.a, &g.text); }},
        {"PlayerSlotUpdate", [](GamePacket& p) { WritePlayerSlotUpdate(p, 101, 55, 7); },
         [](GamePacket& p, Got& g) { ReadPlayerSlotUpdate(p, &g.r[0]); }},
        {"PlayerRemoved", [](GamePacket& p) { WritePlayerRemoved(p, 101); }, kValue},
        {"Blast", [](GamePacket& p) { WriteBlast(p, 1.5f, 2.0f, 100.0f, 0.5f); }, Floats(4)},
        {"WallStateRequest", [](GamePacket& p) { WriteWallStateRequest(p, 9); }, kValue},
        {"WallState", [=](GamePacket& p) { WriteWallState(p, 0, 5, pairs, 2); },
         [](GamePacket& p, Got& g) { ReadWallState(p, &g.a, &g.b, &g.data, &g.size); }},
        {"InventoryClear", [](GamePacket& p) { WriteEmpty(p, GameMessage::InventoryClear); }, kNothing},
        {"ThrowRequest", [](GamePacket& p) { WriteThrowRequest(p, 200); },
         [](GamePacket& p, Got& g) { g.a = ReadThrowRequest(p); }},
        {"SelectWeapon", [](GamePacket& p) { WriteSelectWeapon(p, -1); }, kValue},
        {"RemoveWeapon", [](GamePacket& p) { WriteRemoveWeapon(p, 5); }, kValue},
        {"PlayerStatus", [=](GamePacket& p) { WritePlayerStatus(p, &status, 1); },
         [](GamePacket& p, Got& g) { g.size = ReadPlayerStatus(p, g.r); }},
        {"Notice", [](GamePacket& p) { WriteNotice(p, u"go"); },
         [](GamePacket& p, Got& g) { g.ok = ReadNotice(p, &g.text); }},
        {"TeamChange", [](GamePacket& p) { WriteTeamChange(p, 2); }, kValue},
        {"LevelCheck", [](GamePacket& p) { WriteLevelCheck(p, 0xDEADBEEF); }, kValue},
        {"LevelReady", [](GamePacket& p) { WriteLevelReady(p, 2); },
         [](GamePacket& p, Got& g) { g.a = ReadLevelReady(p); }},
        {"FileChunk first", [=](GamePacket& p) { WriteFirstChunk(p, 3, u"l.v", three, 3); },
         [](GamePacket& p, Got& g) { g.ok = ReadFirstChunk(p, &g.chunk); }},
        {"FileChunk later", [=](GamePacket& p) { WriteChunk(p, two, 2); },
         [](GamePacket& p, Got& g) { ReadChunk(p, &g.data, &g.size); }},
        {"DownloadAbort", [](GamePacket& p) { WriteEmpty(p, GameMessage::DownloadAbort); }, kNothing},
        {"LevelMismatch", [](GamePacket& p) { WriteEmpty(p, GameMessage::LevelMismatch); }, kNothing},
        {"MissionItemTaken", [](GamePacket& p) { WriteMissionItemTaken(p, 101, 300); }, kPair},
        {"MissionItemRemoved", [](GamePacket& p) { WriteMissionItemRemoved(p, 101, 300); }, kPair},
        {"MissionItemsDropped", [](GamePacket& p) { WriteMissionItemsDropped(p, 101); }, kValue},
        {"PlayerTable", [=](GamePacket& p) { WritePlayerTable(p, &table, 1); },
         [](GamePacket& p, Got& g) { g.size = ReadPlayerTable(p, g.r); }},
        {"Countdown", [](GamePacket& p) { WriteCountdown(p, 2.0f); }, Floats(1)},
        {"Explosion", [](GamePacket& p) { WriteExplosion(p, 1.5f, 2.0f, 3); },
         [](GamePacket& p, Got& g) { g.ok = ReadExplosion(p, &g.f[0], &g.f[1], &g.flag); }},
        {"Blood", [](GamePacket& p) { WriteBlood(p, 1.5f, 2.0f, 0.5f); }, Floats(3)},
        {"Smoke", [](GamePacket& p) { WriteSmoke(p, 1.5f, 2.0f, 100.0f); }, Floats(3)},
        {"ObjectNotice", [](GamePacket& p) { WriteValue(p, GameMessage::ObjectNotice, 7); }, kValue},
        {"GameModeTime", [](GamePacket& p) { WriteGameModeTime(p, 2.0f); }, Floats(1)},
        {"GameModeData", [](GamePacket& p) { WriteGameModeData(p, 20, 100); }, kPair},
        {"GameModeCapture", [](GamePacket& p) { WriteGameModeCapture(p, 7); }, kValue},
    };
}

// Each message's bytes on the wire, then its type, what the reader takes
// back and what is left unread of the message and of the stream.
TEST(GameMessageGolden, EveryTypeHasItsLayoutAndReadsBack)
{
    RecordingHandler handler;
    std::vector<uint8_t> stream;
    std::string text;
    char hex[4];
    // Each row gets a fresh connection, so what is left in link.inbound afterwards belongs to that
    // row's message alone.
    for (const Row& row : Rows()) {
        MemoryConnection link;
        GamePacket packet;
        row.write(packet);
        ASSERT_TRUE(packet.Send(&link)) << row.name;
        // One seed per message type, and the whole stream below as one more.
        TestSupport::WriteFuzzSeed("game_messages", row.name, link.sent);
        stream.insert(stream.end(), link.sent.begin(), link.sent.end());
        text += row.name + std::string(":");
        for (uint8_t byte : link.sent)
            text += (std::snprintf(hex, sizeof hex, " %02x", byte), hex);
        // The sent bytes are fed back as received, so ReceiveNext parses exactly what the sender
        // wrote.
        link.inbound = link.sent;
        GamePacket* in = handler.ReceiveNext(&link);
        ASSERT_NE(in, nullptr) << row.name;
        Got got;
        row.read(*in, got);
        text +=
            "\n  " + Join(in->GetType(), "|") + Show(got) + Join("|", in->GetRemaining(), link.inbound.size()) + "\n";
    }
    TestSupport::WriteFuzzSeed("game_messages", "every_type", stream);
    // The whole text must match the stored golden file, so any change to a layout or a reader
    // shows up as a diff.
    TestSupport::ExpectMatchesGoldenText("game/shell/protocol/golden", "game_messages", text);
}

// Short messages read as the defaults; texts over their limit are ignored.
TEST(GameMessageGolden, ShortAndOverlongPayloads)
{
    // One packet is reused: each Begin, SetReceived or writer starts the next case.
    GamePacket p;
    // 69 bytes: four whole records of 14, and a part that is not read; as a table, 39 bytes are four of 8.
    p.Begin(uint16_t(GameMessage::PlayerStatus));
    // 69 is 4 × 14 + 13, so the reader gets four records.
    for (int i = 0; i < 69; ++i)
        p.WriteByte(1);
    SlotRecord records[kMaxRecords];
    EXPECT_EQ(ReadPlayerStatus(p, records), 4);
    p.Begin(uint16_t(GameMessage::PlayerTable));
    for (int i = 0; i < 39; ++i)
        p.WriteByte(1);
    // 39 is 4 × 8 + 7: again four.
    EXPECT_EQ(ReadPlayerTable(p, records), 4);

    // Chat: 511 bytes (flag and 255 units) shown, 512 ignored, and none without its flag.
    std::u16string text(255, u'x');
    uint8_t flag = 0;
    std::u16string out;
    p.Begin(uint16_t(GameMessage::Chat));
    // One flag byte and 255 units of two bytes make 511 bytes.
    p.WriteByte(0);
    p.WriteChars(text.c_str(), 255);
    EXPECT_TRUE(ReadFlaggedText(p, &flag, &out) && out.size() == 255u);
    // One more byte brings the length to 512, and SetReceived makes the packet read as a received
    // Chat of that length.
    p.WriteByte(0);
    p.SetReceived(uint16_t(GameMessage::Chat), 512);
    EXPECT_FALSE(ReadFlaggedText(p, &flag, &out));
    // With length 0 not even the flag is there.
    p.SetReceived(uint16_t(GameMessage::Message), 0);
    EXPECT_FALSE(ReadFlaggedText(p, &flag, &out));
    // A notice: 510 bytes (255 units) shown, 511 ignored.
    WriteNotice(p, text.c_str());
    EXPECT_TRUE(ReadNotice(p, &out) && out.size() == 255u);
    p.WriteByte(0), p.SetReceived(uint16_t(GameMessage::Notice), 511);
    EXPECT_FALSE(ReadNotice(p, &out));
    WriteLevelReady(p, 3); // a lighting the client does not know reads as noon
    EXPECT_EQ(ReadLevelReady(p), 0u);

    // A blast that is not finite is refused; an item that does not fit is
    // skipped whole while later ones still go in.
    WriteBlast(p, 1.0f, std::numeric_limits<float>::infinity(), 1.0f, 1.0f);
    float v[4];
    EXPECT_FALSE(ReadFloats(p, v, 4));
    p.Begin(1);
    std::u16string big(509, u'a');
    // A braced list is evaluated left to right. The 509 units take 1018 bytes; four more do not
    // fit, two do, and then one does not, so the length stops at 1020.
    EXPECT_EQ(
        (std::vector<int>{p.WriteChars(big.c_str(), 509), p.Write32(1), p.Write16(2), p.WriteByte(3), p.GetLength()}),
        (std::vector<int>{1, 0, 1, 0, 1020}));

    // A 64-unit uid fills the field with no zero byte; a long name is cut to
    // 63 units so that the server never ignores the join.
    std::u16string uid(70, u'k'), name(80, u'n');
    // The uid field is 64 bytes, one per unit, and the flag takes 4, which gives the fixed 68. The
    // name is cut to 63 units, or 126 bytes.
    WriteJoin(p, uid.c_str(), name.c_str(), 0);
    EXPECT_EQ(p.GetLength(), 68 + 126);
    EXPECT_EQ(std::string(p.GetPayload(), p.GetPayload() + 64), std::string(64, 'k'));
    // A join received shorter than its fixed part, or with a name past 63
    // units, is refused before anything is read.
    JoinRequest j;
    // The length the writer produced reads back.
    p.SetReceived(uint16_t(GameMessage::Join), 68 + 126);
    EXPECT_TRUE(ReadJoin(p, &j));
    // 67 is one byte short of the fixed part. 128 name bytes are 64 units, one past the limit.
    for (int length : {67, 68 + 128}) {
        p.SetReceived(uint16_t(GameMessage::Join), length);
        EXPECT_FALSE(ReadJoin(p, &j)) << length;
    }
}

} // namespace
