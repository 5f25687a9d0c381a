/*
 * Encodes and decodes the payloads of the game protocol on a GamePacket. Each Write function
 * starts the packet with the message's type number through Begin and appends fields in a fixed
 * order, and the matching Read function consumes them in the same order. Outgoing texts are cut to
 * a unit limit with BoundedLength; incoming ones are size-checked and passed through Printable.
 * Readers of raw bytes hand back a pointer into the packet's own payload and skip past it.
 */
#include "game/world/net/GameMessage.h"

#include "engine/core/StringKit.h"

#include <cmath>
#include <cstring>

namespace GameMessages {

namespace {

void Begin(GamePacket& p, GameMessage type) { p.Begin(uint16_t(type)); }

// Counts units up to the first zero, stopping at max; a null text counts as 0.
size_t BoundedLength(const char16_t* text, size_t max)
{
    size_t n = 0;
    while (text && n < max && text[n])
        ++n;
    return n;
}

// The rest of the payload as text, refused when it is over maxBytes.
bool ReadRestText(GamePacket& p, int maxBytes, int maxUnits, std::u16string* out)
{
    // Checking the remaining byte count first refuses an overlong text outright instead of cutting
    // it: with maxBytes 510 and maxUnits 255, a notice of 255 units passes and one of 256 is
    // refused.
    if (p.GetRemaining() > maxBytes)
        return false;
    char16_t buffer[GamePacket::kMaxPayload / 2];
    int n = p.ReadRestChars(buffer, maxUnits);
    // With a null out the text is still consumed.
    if (out)
        *out = Printable(buffer, size_t(n));
    return true;
}

} // namespace

std::u16string Printable(const char16_t* text, size_t count)
{
    std::u16string out;
    for (size_t i = 0; text && i < count; ++i)
        if (text[i] >= 0x20 && text[i] != 0x7F && !(text[i] >= 0x80 && text[i] < 0xA0))
            out.push_back(text[i]);
    return out;
}

void WriteEmpty(GamePacket& p, GameMessage type) { Begin(p, type); }

void WriteValue(GamePacket& p, GameMessage type, uint32_t value)
{
    Begin(p, type);
    p.Write32(value);
}

uint32_t ReadValue(GamePacket& p, uint32_t fallback)
{
    // The fallback is itself the destination, so a payload too short for the value returns it
    // unchanged.
    p.Read32(&fallback);
    return fallback;
}

void WritePair(GamePacket& p, GameMessage type, uint32_t a, uint32_t b)
{
    Begin(p, type);
    p.Write32(a);
    p.Write32(b);
}

void ReadPair(GamePacket& p, uint32_t* a, uint32_t* b)
{
    p.Read32(a);
    p.Read32(b);
}

void WriteFloats(GamePacket& p, GameMessage type, const float* values, int count)
{
    Begin(p, type);
    for (int i = 0; i < count; ++i)
        p.WriteFloat(values[i]);
}

bool ReadFloats(GamePacket& p, float* values, int count)
{
    bool finite = true;
    // Every float is read even after a non-finite one, so the read position always ends after all
    // count fields.
    for (int i = 0; i < count; ++i) {
        p.ReadFloat(&values[i]);
        finite = finite && std::isfinite(values[i]);
    }
    return finite;
}

void WriteLevelStart(GamePacket& p, const char16_t* path)
{
    Begin(p, GameMessage::LevelStart);
    // The path is bounded here by half the payload size, while ReadLevelStart refuses more than
    // kPathUnits units.
    p.WriteChars(path, int(BoundedLength(path, GamePacket::kMaxPayload / 2)));
}

bool ReadLevelStart(GamePacket& p, std::u16string* path) { return ReadRestText(p, kPathUnits * 2, kPathUnits, path); }

void WriteJoin(GamePacket& p, const char16_t* uid, const char16_t* name, uint32_t flag)
{
    Begin(p, GameMessage::Join);
    uint8_t field[kUidBytes] = {};
    // The uid becomes a fixed kUidBytes field: each unit keeps its low 8 bits, and unused bytes
    // stay zero.
    for (size_t i = 0, n = BoundedLength(uid, kUidBytes); i < n; ++i)
        field[i] = uint8_t(uid[i]);
    p.WriteBytes(field, kUidBytes);
    p.WriteChars(name, int(BoundedLength(name, kNameUnits)));
    p.Write32(flag);
}

bool ReadJoin(GamePacket& p, JoinRequest* out)
{
    // Everything past kJoinFixedBytes is the name: a length of 78 leaves 10 name bytes, 5 units; a
    // length of 79 leaves 11 bytes, still 5 units.
    int nameBytes = p.GetLength() - kJoinFixedBytes;
    // Too short for a uid, a name and the flag: nothing to accept.
    if (nameBytes < 0 || nameBytes > kNameUnits * 2)
        return false;
    p.ReadBytes(out->uid, kUidBytes);
    // The uid field carries no terminator of its own, so one is put after its last byte.
    out->uid[kUidBytes] = 0;
    char16_t name[kNameUnits];
    p.ReadChars(name, nameBytes / 2);
    p.Skip(nameBytes % 2); // an odd byte belongs to no code unit
    out->name = Printable(name, size_t(nameBytes / 2));
    p.Read32(&out->flag);
    return true;
}

void WriteFlaggedText(GamePacket& p, GameMessage type, uint8_t flag, const char16_t* text)
{
    Begin(p, type);
    p.WriteByte(flag);
    p.WriteChars(text, int(BoundedLength(text, kTextUnits)));
}

bool ReadFlaggedText(GamePacket& p, uint8_t* flag, std::u16string* text)
{
    // The whole message is limited to 511 bytes: the flag byte and at most 510 bytes of text, that
    // is 255 units.
    if (p.GetLength() > 511 || !p.ReadByte(flag))
        return false;
    return ReadRestText(p, 511, kTextUnits, text);
}

void WriteNotice(GamePacket& p, const char16_t* text)
{
    Begin(p, GameMessage::Notice);
    p.WriteChars(text, int(BoundedLength(text, kTextUnits)));
}

bool ReadNotice(GamePacket& p, std::u16string* text) { return ReadRestText(p, 510, kTextUnits, text); }

void WriteAmmoUpdate(GamePacket& p, uint32_t ammoType, int16_t amount)
{
    Begin(p, GameMessage::AmmoUpdate);
    p.Write32(ammoType);
    p.Write16(uint16_t(amount));
}

bool ReadAmmoUpdate(GamePacket& p, uint32_t* ammoType, int16_t* amount)
{
    if (!p.Read32(ammoType))
        return false;
    // a starts as the caller's value, so a missing amount leaves *amount as it was; the uint16
    // round trip keeps the sign, with -1 travelling as 0xFFFF.
    uint16_t a = uint16_t(*amount);
    p.Read16(&a);
    *amount = int16_t(a);
    return true;
}

void WriteWeaponUpdate(GamePacket& p, uint32_t weaponId, int16_t ammo, int16_t clip)
{
    Begin(p, GameMessage::WeaponUpdate);
    p.Write32(weaponId);
    p.Write16(uint16_t(ammo));
    p.Write16(uint16_t(clip));
}

bool ReadWeaponUpdate(GamePacket& p, uint32_t* weaponId, int16_t* ammo, int16_t* clip)
{
    if (!p.Read32(weaponId))
        return false;
    uint16_t a = uint16_t(*ammo), c = uint16_t(*clip);
    p.Read16(&a);
    p.Read16(&c);
    *ammo = int16_t(a);
    *clip = int16_t(c);
    return true;
}

void WritePlayerEntry(GamePacket& p, int32_t id, const char16_t* name)
{
    Begin(p, GameMessage::PlayerEntry);
    p.Write32(uint32_t(id));
    p.WriteChars(name, int(BoundedLength(name, kNameUnits)));
}

void ReadPlayerEntry(GamePacket& p, uint32_t* id, std::u16string* name)
{
    p.Read32(id);
    char16_t buffer[kNameUnits];
    // Whatever follows the id is the name, cut to kNameUnits units with no refusal for excess.
    int n = p.ReadRestChars(buffer, kNameUnits);
    *name = Printable(buffer, size_t(n));
}

void WritePlayerSlotUpdate(GamePacket& p, int32_t id, uint16_t value, uint16_t team)
{
    Begin(p, GameMessage::PlayerSlotUpdate);
    p.Write32(uint32_t(id));
    p.Write16(value);
    p.Write16(team);
}

void ReadPlayerSlotUpdate(GamePacket& p, SlotRecord* out)
{
    p.Read32(&out->id);
    p.Read16(&out->value);
    p.Read16(&out->team);
}

void WriteWallState(GamePacket& p, uint32_t start, uint32_t next, const uint8_t* data, int size)
{
    Begin(p, GameMessage::WallState);
    p.Write32(start);
    p.Write32(next);
    p.WriteBytes(data, size);
}

void ReadWallState(GamePacket& p, uint32_t* start, uint32_t* next, const uint8_t** data, int* size)
{
    p.Read32(start);
    p.Read32(next);
    *data = p.GetPayload() + p.GetReadPosition();
    *size = p.GetRemaining();
    p.Skip(*size);
}

void WriteThrowRequest(GamePacket& p, uint8_t power)
{
    Begin(p, GameMessage::ThrowRequest);
    p.WriteByte(power);
}

uint8_t ReadThrowRequest(GamePacket& p)
{
    // 0 when the packet carries no power byte.
    uint8_t v = 0;
    p.ReadByte(&v);
    return v;
}

void WritePlayerStatus(GamePacket& p, const SlotRecord* records, int count)
{
    Begin(p, GameMessage::PlayerStatus);
    // At most kMaxRecords records of 14 bytes each (id, x, y, value), matching kStatusRecordBytes.
    for (int i = 0; i < count && i < kMaxRecords; ++i) {
        p.Write32(records[i].id);
        p.WriteFloat(records[i].x);
        p.WriteFloat(records[i].y);
        p.Write16(records[i].value);
    }
}

int ReadPlayerStatus(GamePacket& p, SlotRecord* out)
{
    int n = 0;
    // Only whole records are read, and a trailing part shorter than kStatusRecordBytes is left
    // unread; out must have room for kMaxRecords entries.
    for (; n < kMaxRecords && p.GetRemaining() >= kStatusRecordBytes; ++n) {
        SlotRecord& r = out[n];
        // Reset first so that team, which this message does not carry, stays kNoTeam.
        r = SlotRecord();
        p.Read32(&r.id);
        p.ReadFloat(&r.x);
        p.ReadFloat(&r.y);
        p.Read16(&r.value);
        // -1000 is the SlotRecord default, which stands for no position.
        if (!std::isfinite(r.x) || !std::isfinite(r.y))
            r.x = r.y = -1000.0f;
    }
    return n;
}

void WritePlayerTable(GamePacket& p, const SlotRecord* records, int count)
{
    Begin(p, GameMessage::PlayerTable);
    // 8-byte records (id, value, team), matching kTableRecordBytes.
    for (int i = 0; i < count && i < kMaxRecords; ++i) {
        p.Write32(records[i].id);
        p.Write16(records[i].value);
        p.Write16(records[i].team);
    }
}

int ReadPlayerTable(GamePacket& p, SlotRecord* out)
{
    int n = 0;
    for (; n < kMaxRecords && p.GetRemaining() >= kTableRecordBytes; ++n) {
        out[n] = SlotRecord();
        p.Read32(&out[n].id);
        p.Read16(&out[n].value);
        p.Read16(&out[n].team);
    }
    return n;
}

void WriteFirstChunk(GamePacket& p, uint32_t total, const char16_t* name, const uint8_t* data, int size)
{
    Begin(p, GameMessage::FileChunk);
    p.Write32(total);
    // The name goes as the low bytes of at most 255 units, then a zero that ReadFirstChunk
    // searches for.
    size_t n = BoundedLength(name, 255);
    for (size_t i = 0; i < n; ++i)
        p.WriteByte(uint8_t(name[i]));
    p.WriteByte(0);
    // Data fills only what kChunkBytes leaves after the fields already written, and a negative
    // size writes nothing.
    int room = kChunkBytes - p.GetLength();
    p.WriteBytes(data, size < room ? (size < 0 ? 0 : size) : room);
}

bool ReadFirstChunk(GamePacket& p, FirstChunk* out)
{
    if (!p.Read32(&out->total))
        return false;
    const uint8_t* rest = p.GetPayload() + p.GetReadPosition();
    // Without a zero in the rest of the payload the name has no end, so the message is refused.
    const void* end = std::memchr(rest, 0, size_t(p.GetRemaining()));
    if (!end)
        return false;
    int nameBytes = int(static_cast<const uint8_t*>(end) - rest);
    out->name = Util::Widen(reinterpret_cast<const char*>(rest), size_t(nameBytes));
    // Skips the name and its terminator, so ReadChunk takes exactly the file data.
    p.Skip(nameBytes + 1);
    ReadChunk(p, &out->data, &out->size);
    return true;
}

void ReadChunk(GamePacket& p, const uint8_t** data, int* size)
{
    *data = p.GetPayload() + p.GetReadPosition();
    *size = p.GetRemaining();
    p.Skip(*size);
}

void WriteChunk(GamePacket& p, const uint8_t* data, int size)
{
    Begin(p, GameMessage::FileChunk);
    // Data past kChunkBytes is not written.
    p.WriteBytes(data, size < kChunkBytes ? size : kChunkBytes);
}

void WriteExplosion(GamePacket& p, float x, float y, uint8_t size)
{
    Begin(p, GameMessage::Explosion);
    p.WriteFloat(x);
    p.WriteFloat(y);
    p.WriteByte(size);
}

bool ReadExplosion(GamePacket& p, float* x, float* y, uint8_t* size)
{
    // Bitwise & rather than && makes sure the y float is read even when x is not finite, so the
    // size byte is read from its own position.
    bool finite = ReadFloats(p, x, 1) & ReadFloats(p, y, 1);
    p.ReadByte(size);
    return finite;
}

} // namespace GameMessages
