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
using Read = std::function<std::string(GamePacket&)>;

struct Row {
    const char* name;
    std::function<void(GamePacket&)> write;
    Read read; // what a reader takes back, as text
};

template <class... T> std::string Join(const T&... values)
{
    std::ostringstream o;
    ((o << values << " "), ...);
    return o.str();
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

Read Floats(int n)
{
    return [n](GamePacket& p) {
        std::vector<float> v(size_t(n), 0.0f);
        std::string text = Join(ReadFloats(p, v.data(), n));
        for (float f : v)
            text += Join(f);
        return text;
    };
}

Read Pair()
{
    return [](GamePacket& p) {
        uint32_t a = 0, b = 0;
        ReadPair(p, &a, &b);
        return Join(a, b);
    };
}

Read Value()
{
    return [](GamePacket& p) { return Join(ReadValue(p)); };
}

Read Text(bool (*read)(GamePacket&, std::u16string*))
{
    return [read](GamePacket& p) {
        std::u16string s;
        bool ok = read(p, &s);
        return Join(ok, Narrow(s));
    };
}

Read Flagged()
{
    return [](GamePacket& p) {
        uint8_t flag = 0xAA;
        std::u16string s;
        bool ok = ReadFlaggedText(p, &flag, &s);
        return Join(ok, int(flag), Narrow(s));
    };
}

std::vector<Row> Rows()
{
    return {
        {"LevelStart", [](GamePacket& p) { WriteLevelStart(p, u"ab"); }, Text(ReadLevelStart)},
        {"Join", [](GamePacket& p) { WriteJoin(p, u"u1", u"Bo", 1); },
         [](GamePacket& p) {
             JoinRequest j;
             bool ok = ReadJoin(p, &j);
             return Join(ok, j.uid, Narrow(j.name), j.flag);
         }},
        {"PlayerId", [](GamePacket& p) { WritePlayerId(p, 42); }, Value()},
        {"Message", [](GamePacket& p) { WriteFlaggedText(p, GameMessage::Message, 1, u"hi"); }, Flagged()},
        {"Chat", [](GamePacket& p) { WriteFlaggedText(p, GameMessage::Chat, 0, u"ok"); }, Flagged()},
        {"AmmoUpdate", [](GamePacket& p) { WriteAmmoUpdate(p, 3, -2); },
         [](GamePacket& p) {
             uint32_t type = 0;
             int16_t amount = 0;
             ReadAmmoUpdate(p, &type, &amount);
             return Join(type, amount);
         }},
        {"WeaponUpdate", [](GamePacket& p) { WriteWeaponUpdate(p, 7, 30, -1); },
         [](GamePacket& p) {
             uint32_t id = 0;
             int16_t ammo = 0, clip = 0;
             ReadWeaponUpdate(p, &id, &ammo, &clip);
             return Join(id, ammo, clip);
         }},
        {"PlayerEntry", [](GamePacket& p) { WritePlayerEntry(p, 101, u"Al"); },
         [](GamePacket& p) {
             uint32_t id = 0;
             std::u16string name;
             ReadPlayerEntry(p, &id, &name);
             return Join(id, Narrow(name));
         }},
        {"PlayerSlotUpdate", [](GamePacket& p) { WritePlayerSlotUpdate(p, 101, 55, 7); },
         [](GamePacket& p) {
             SlotRecord r;
             ReadPlayerSlotUpdate(p, &r);
             return Join(r.id, r.value, r.team);
         }},
        {"PlayerRemoved", [](GamePacket& p) { WritePlayerRemoved(p, 101); }, Value()},
        {"Blast", [](GamePacket& p) { WriteBlast(p, 1.5f, 2.0f, 100.0f, 0.5f); }, Floats(4)},
        {"WallStateRequest", [](GamePacket& p) { WriteWallStateRequest(p, 9); }, Value()},
        {"WallState",
         [](GamePacket& p) {
             const uint8_t pairs[2] = {0xFF, 0x02};
             WriteWallState(p, 0, 5, pairs, 2);
         },
         [](GamePacket& p) {
             uint32_t start = 1, next = 0;
             const uint8_t* data = nullptr;
             int size = 0;
             ReadWallState(p, &start, &next, &data, &size);
             return Join(start, next, size, size == 2 ? int(data[0]) : -1);
         }},
        {"InventoryClear", [](GamePacket& p) { WriteEmpty(p, GameMessage::InventoryClear); },
         [](GamePacket& p) { return Join(p.GetLength()); }},
        {"ThrowRequest", [](GamePacket& p) { WriteThrowRequest(p, 200); },
         [](GamePacket& p) { return Join(int(ReadThrowRequest(p))); }},
        {"SelectWeapon", [](GamePacket& p) { WriteSelectWeapon(p, -1); }, Value()},
        {"RemoveWeapon", [](GamePacket& p) { WriteRemoveWeapon(p, 5); }, Value()},
        {"PlayerStatus",
         [](GamePacket& p) {
             const SlotRecord r{101, 1.5f, 2.0f, 80};
             WritePlayerStatus(p, &r, 1);
         },
         [](GamePacket& p) {
             SlotRecord r[kMaxRecords];
             int n = ReadPlayerStatus(p, r);
             return Join(n, r[0].id, r[0].x, r[0].y, r[0].value);
         }},
        {"Notice", [](GamePacket& p) { WriteNotice(p, u"go"); }, Text(ReadNotice)},
        {"TeamChange", [](GamePacket& p) { WriteTeamChange(p, 2); }, Value()},
        {"LevelCheck", [](GamePacket& p) { WriteLevelCheck(p, 0xDEADBEEF); }, Value()},
        {"LevelReady", [](GamePacket& p) { WriteLevelReady(p, 2); },
         [](GamePacket& p) { return Join(ReadLevelReady(p)); }},
        {"FileChunk first",
         [](GamePacket& p) {
             const uint8_t data[3] = {1, 2, 3};
             WriteFirstChunk(p, 3, u"l.v", data, 3);
         },
         [](GamePacket& p) {
             FirstChunk c;
             bool ok = ReadFirstChunk(p, &c);
             return Join(ok, c.total, Narrow(c.name), c.size, c.size == 3 ? int(c.data[2]) : -1);
         }},
        {"FileChunk later",
         [](GamePacket& p) {
             const uint8_t data[2] = {9, 8};
             WriteChunk(p, data, 2);
         },
         [](GamePacket& p) {
             const uint8_t* data = nullptr;
             int size = 0;
             ReadChunk(p, &data, &size);
             return Join(size, size == 2 ? int(data[1]) : -1);
         }},
        {"DownloadAbort", [](GamePacket& p) { WriteEmpty(p, GameMessage::DownloadAbort); },
         [](GamePacket&) { return std::string(); }},
        {"LevelMismatch", [](GamePacket& p) { WriteEmpty(p, GameMessage::LevelMismatch); },
         [](GamePacket&) { return std::string(); }},
        {"MissionItemTaken", [](GamePacket& p) { WriteMissionItemTaken(p, 101, 300); }, Pair()},
        {"MissionItemRemoved", [](GamePacket& p) { WriteMissionItemRemoved(p, 101, 300); }, Pair()},
        {"MissionItemsDropped", [](GamePacket& p) { WriteMissionItemsDropped(p, 101); }, Value()},
        {"PlayerTable",
         [](GamePacket& p) {
             const SlotRecord r{101, -1000.0f, -1000.0f, 55, 7};
             WritePlayerTable(p, &r, 1);
         },
         [](GamePacket& p) {
             SlotRecord r[kMaxRecords];
             int n = ReadPlayerTable(p, r);
             return Join(n, r[0].id, r[0].value, r[0].team);
         }},
        {"Countdown", [](GamePacket& p) { WriteCountdown(p, 2.0f); }, Floats(1)},
        {"Explosion", [](GamePacket& p) { WriteExplosion(p, 1.5f, 2.0f, 3); },
         [](GamePacket& p) {
             float x = 0, y = 0;
             uint8_t size = 0;
             bool ok = ReadExplosion(p, &x, &y, &size);
             return Join(ok, x, y, int(size));
         }},
        {"Blood", [](GamePacket& p) { WriteBlood(p, 1.5f, 2.0f, 0.5f); }, Floats(3)},
        {"Smoke", [](GamePacket& p) { WriteSmoke(p, 1.5f, 2.0f, 100.0f); }, Floats(3)},
        {"ObjectNotice", [](GamePacket& p) { WriteValue(p, GameMessage::ObjectNotice, 7); }, Value()},
        {"GameModeTime", [](GamePacket& p) { WriteGameModeTime(p, 2.0f); }, Floats(1)},
        {"GameModeData", [](GamePacket& p) { WriteGameModeData(p, 20, 100); }, Pair()},
        {"GameModeCapture", [](GamePacket& p) { WriteGameModeCapture(p, 7); }, Value()},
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
    for (const Row& row : Rows()) {
        MemoryConnection link;
        GamePacket packet;
        row.write(packet);
        ASSERT_TRUE(packet.Send(&link)) << row.name;
        TestSupport::WriteFuzzSeed("game_messages", row.name, link.sent);
        stream.insert(stream.end(), link.sent.begin(), link.sent.end());
        text += row.name + std::string(":");
        for (uint8_t byte : link.sent)
            text += (std::snprintf(hex, sizeof hex, " %02x", byte), hex);
        link.inbound = link.sent;
        GamePacket* in = handler.ReceiveNext(&link);
        ASSERT_NE(in, nullptr) << row.name;
        const std::string read = Join(in->GetType(), "|") + row.read(*in);
        text += "\n  " + read + Join("|", in->GetRemaining(), link.inbound.size()) + "\n";
    }
    TestSupport::WriteFuzzSeed("game_messages", "every_type", stream);
    TestSupport::ExpectMatchesGoldenText("game/shell/protocol/golden", "game_messages", text);
}

// Short messages read as the defaults; texts over their limit are ignored.
TEST(GameMessageGolden, ShortAndOverlongPayloads)
{
    GamePacket p;
    p.Begin(uint16_t(GameMessage::WeaponUpdate));
    const uint8_t six[6] = {7, 0, 0, 0, 12, 0};
    p.WriteBytes(six, 6);
    uint32_t id = 0;
    int16_t ammo = 0, clip = 0;
    ReadWeaponUpdate(p, &id, &ammo, &clip);
    EXPECT_EQ(std::make_pair(ammo, clip), std::make_pair(int16_t(12), int16_t(0)));

    p.Begin(uint16_t(GameMessage::PlayerSlotUpdate));
    p.WriteBytes(six, 6);
    SlotRecord r;
    ReadPlayerSlotUpdate(p, &r);
    EXPECT_EQ(r.team, 65535);

    // 70 bytes: five whole records.
    p.Begin(uint16_t(GameMessage::PlayerStatus));
    for (int i = 0; i < 70; ++i)
        p.WriteByte(1);
    SlotRecord records[kMaxRecords];
    EXPECT_EQ(ReadPlayerStatus(p, records), 5);

    // Chat: 511 bytes (flag and 255 units) shown, 512 ignored.
    std::u16string text(255, u'x');
    uint8_t flag = 0;
    std::u16string out;
    p.Begin(uint16_t(GameMessage::Chat));
    p.WriteByte(0);
    p.WriteChars(text.c_str(), 255);
    EXPECT_TRUE(ReadFlaggedText(p, &flag, &out) && out.size() == 255u);
    p.WriteByte(0);
    p.SetReceived(uint16_t(GameMessage::Chat), 512);
    EXPECT_FALSE(ReadFlaggedText(p, &flag, &out));

    // A blast that is not finite is refused; an item that does not fit is
    // skipped whole while later ones still go in.
    WriteBlast(p, 1.0f, std::numeric_limits<float>::infinity(), 1.0f, 1.0f);
    float v[4];
    EXPECT_FALSE(ReadFloats(p, v, 4));
    p.Begin(1);
    std::u16string big(509, u'a');
    EXPECT_EQ(
        (std::vector<int>{p.WriteChars(big.c_str(), 509), p.Write32(1), p.Write16(2), p.WriteByte(3), p.GetLength()}),
        (std::vector<int>{1, 0, 1, 0, 1020}));

    // A 64-unit uid fills the field with no zero byte; a long name is cut to
    // 63 units so that the server never ignores the join.
    std::u16string uid(70, u'k'), name(80, u'n');
    WriteJoin(p, uid.c_str(), name.c_str(), 0);
    EXPECT_EQ(p.GetLength(), 68 + 126);
    EXPECT_EQ(std::string(p.GetPayload(), p.GetPayload() + 64), std::string(64, 'k'));
    // A join received shorter than its fixed part, or with a name past 63
    // units, is refused before anything is read.
    JoinRequest j;
    p.SetReceived(uint16_t(GameMessage::Join), 68 + 126);
    EXPECT_TRUE(ReadJoin(p, &j));
    for (int length : {67, 68 + 128}) {
        p.SetReceived(uint16_t(GameMessage::Join), length);
        EXPECT_FALSE(ReadJoin(p, &j)) << length;
    }
}

} // namespace
