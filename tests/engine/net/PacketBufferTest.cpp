/*
 * Tests the bit-level packet buffer: writes fill each byte from its low bit upward, multi-byte
 * values go low byte first, and writes past the capacity or a set limit fail whole. Reader tests
 * set up a buffer over received bytes and check that reads beyond them return zero, flag an
 * overrun and consume nothing. Another test checks that rolling back to a saved position restores
 * the exact earlier bytes.
 */
#include "engine/net/PacketBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

using MPAPI::PacketBuffer;

namespace {

// Copies only GetSize() bytes, the finished length, not the whole capacity.
std::vector<uint8_t> Bytes(const PacketBuffer& p)
{
    return std::vector<uint8_t>(p.GetData(), p.GetData() + p.GetSize());
}

// Clears, then pads with zero bytes and zero bits to reach the given byte and bit position.
void MoveTo(PacketBuffer& p, int bytePos, int bitPos)
{
    p.Clear();
    for (int i = 0; i < bytePos; ++i)
        ASSERT_TRUE(p.WriteBits(8, 0));
    for (int i = 0; i < bitPos; ++i)
        ASSERT_TRUE(p.WriteBit(false));
}

TEST(PacketBuffer, U8AtBitThreeStraddlesIntoTheNextByte)
{
    PacketBuffer p;
    p.WriteBits(3, 0b101);
    ASSERT_TRUE(p.WriteU8(0xAB)); // 1010 1011
    // 3 bits plus 8 make 11, which is byte 1 at bit 3.
    EXPECT_EQ(std::make_pair(p.GetBytePosition(), p.GetBitPosition()), std::make_pair(1, 3));
    p.Finish();
    // Low 5 bits of 0xAB (01011) sit in bits 3..7, high 3 bits (101) in bits 0..2.
    EXPECT_EQ(Bytes(p), (std::vector<uint8_t>{uint8_t(0b01011101), 0b101}));
}

TEST(PacketBuffer, MixedWritesGiveExactBytesAndReadBack)
{
    PacketBuffer p;
    p.WriteU8(0x40), p.WriteBit(true);
    p.WriteU16(0x1234), p.WriteU32(0xDEADBEEF);
    p.WriteFloat(1.5f), p.WriteBits(2, 3);
    const uint8_t raw[3] = {1, 2, 3};
    p.WriteBytes(3, raw), p.Finish();
    // 8 + 1 + 16 + 32 + 32 + 2 + 24 = 115 bits, which Finish rounds up to 15 bytes.
    ASSERT_EQ(p.GetSize(), 15);
    // The first byte is aligned; everything after it is shifted by one bit.
    EXPECT_EQ(p.GetData()[0], 0x40);
    // The true bit fills bit 0 of byte 1, and 0x34, the low byte of 0x1234, follows it: 0x68 | 1 =
    // 0x69.
    EXPECT_EQ(p.GetData()[1], uint8_t((0x34 << 1) | 1));

    PacketBuffer r;
    ASSERT_TRUE(r.SetupReader(p.GetData(), p.GetSize()));
    // Braces keep the reads in order.
    EXPECT_EQ((std::tuple{r.ReadU8(), r.ReadBit(), r.ReadU16(), r.ReadU32(), r.ReadFloat(), r.Read2Bits()}),
              std::make_tuple(0x40, true, 0x1234, 0xDEADBEEFu, 1.5f, 3));
    uint8_t back[3];
    EXPECT_TRUE(r.ReadBytes(3, back));
    EXPECT_EQ(std::memcmp(back, raw, 3), 0);
    EXPECT_FALSE(r.Overrun());
}

TEST(PacketBuffer, Read2BitsTakesTheFirstBitAsLow)
{
    PacketBuffer p;
    p.WriteBit(false), p.WriteBit(true);
    p.Finish();
    PacketBuffer r;
    r.SetupReader(p.GetData(), p.GetSize());
    // The first bit is 0 and the second is 1, so the result is 0 + 1 × 2 = 2.
    EXPECT_EQ(r.Read2Bits(), 2);
}

TEST(PacketBuffer, RoomTestsNearTheLimit)
{
    PacketBuffer p;
    // Starts at byte 1398. The refused U16 leaves the position there, so the first U8 still fits,
    // and only after it is a whole byte refused.
    MoveTo(p, 1398, 0);
    // No room for a second byte at 1399, but for a bit.
    EXPECT_EQ((std::tuple{p.WriteU16(1), p.GetBytePosition(), p.WriteU8(1), p.WriteU8(1), p.WriteBit(true),
                          p.GetBitPosition()}),
              std::make_tuple(false, 1398, true, false, true, 1));

    MoveTo(p, 1396, 0);
    // From byte 1396, four-byte writes are refused while three raw bytes still go in, matching the
    // one-byte case above.
    EXPECT_FALSE(p.WriteU32(7));
    EXPECT_FALSE(p.WriteFloat(1.0f));
    uint8_t bytes[4] = {};
    EXPECT_FALSE(p.WriteBytes(4, bytes));
    EXPECT_TRUE(p.WriteBytes(3, bytes));

    // A narrowed limit holds the same way.
    p.Clear(), p.SetLimit(4);
    // A 4-byte limit refuses the U32 yet takes the U16, which leaves the position at byte 2.
    EXPECT_FALSE(p.WriteU32(1));
    EXPECT_TRUE(p.WriteU16(1));
    EXPECT_EQ(p.GetBytePosition(), 2);
}

TEST(PacketBuffer, FailedWriteLeavesTheBufferAsItWas)
{
    PacketBuffer p;
    MoveTo(p, 1397, 5);
    // The snapshot spans the whole capacity, so stray bits written past the position would show as
    // well.
    std::vector<uint8_t> before(p.GetData(), p.GetData() + PacketBuffer::kCapacity);
    EXPECT_FALSE(p.WriteU32(0xFFFFFFFF));
    // Both writes need more bits than remain from byte 1397, bit 5, and neither may leave a
    // partial write behind.
    EXPECT_FALSE(p.WriteBits(24, 0xFFFFFF));
    EXPECT_EQ(std::make_pair(p.GetBytePosition(), p.GetBitPosition()), std::make_pair(1397, 5));
    EXPECT_EQ(std::vector<uint8_t>(p.GetData(), p.GetData() + PacketBuffer::kCapacity), before);
}

TEST(PacketBuffer, RollBackRestoresTheSavedBufferBitForBit)
{
    PacketBuffer p;
    p.WriteU8(0x40), p.WriteBits(5, 0b10110);
    // The position is saved at byte 1, bit 5, after 13 bits, and Finish fixes the size that
    // RollBack must restore.
    p.SavePosition(), p.Finish();
    std::vector<uint8_t> saved(p.GetData(), p.GetData() + PacketBuffer::kCapacity);
    int savedSize = p.GetSize();

    p.WriteU32(0xFFFFFFFF), p.WriteU32(0x12345678);
    p.WriteBit(true), p.RollBack();
    EXPECT_EQ(p.GetSize(), savedSize);
    EXPECT_EQ(std::make_pair(p.GetBytePosition(), p.GetBitPosition()), std::make_pair(1, 5));
    EXPECT_EQ(std::vector<uint8_t>(p.GetData(), p.GetData() + PacketBuffer::kCapacity), saved);

    // Writing again after the roll-back ORs into clean bits.
    p.WriteU8(0x00), p.Finish();
    // Byte 2 was filled with ones by the first U32 before the roll-back. Reading 0 here shows that
    // RollBack cleared those bits rather than only moving the position.
    EXPECT_EQ(p.GetData()[2], 0);
}

TEST(PacketBuffer, ReadsNeverPassTheReceivedBytes)
{
    const uint8_t data[3] = {0xFF, 0xFF, 0xFF};
    struct Case {
        const char* name;
        int skipBits;
        int (*read)(PacketBuffer&);
    };
    // The 3 bytes hold 24 bits, and each case asks for at least one bit more than remains. For
    // example, a u16 from bit 9 needs bits 9 to 24, and three bytes from bit 1 need bits 1 to 24.
    const Case cases[] = {
        {"u32 of 3 bytes", 0, [](PacketBuffer& r) { return int(r.ReadU32()); }},
        {"u16 from bit 9", 9, [](PacketBuffer& r) { return int(r.ReadU16()); }},
        {"u8 from bit 17", 17, [](PacketBuffer& r) { return int(r.ReadU8()); }},
        {"float of 3 bytes", 0, [](PacketBuffer& r) { return int(r.ReadFloat()); }},
        {"bit past the end", 24, [](PacketBuffer& r) { return int(r.ReadBit()); }},
        {"bytes from bit 1", 1,
         [](PacketBuffer& r) {
             uint8_t out[3];
             return int(r.ReadBytes(3, out));
         }},
    };
    for (const Case& c : cases) {
        PacketBuffer r;
        ASSERT_TRUE(r.SetupReader(data, 3));
        for (int i = 0; i < c.skipBits; ++i)
            r.ReadBit();
        int bitsBefore = r.BitsLeft();
        EXPECT_EQ(c.read(r), 0) << c.name;
        EXPECT_TRUE(r.Overrun()) << c.name;
        // A failed read must return 0 and leave the count of unread bits where it was.
        EXPECT_EQ(r.BitsLeft(), bitsBefore) << c.name;
    }
}

TEST(PacketBuffer, StaleBytesOfAnEarlierDatagramAreNotRead)
{
    PacketBuffer r;
    const uint8_t big[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    r.SetupReader(big, 8);
    const uint8_t small[1] = {9};
    r.SetupReader(small, 1);
    EXPECT_EQ(r.ReadU8(), 9);
    // The length comes from the latest setup, so the second read overruns instead of returning 2
    // from the earlier datagram.
    EXPECT_EQ(r.ReadU8(), 0);
    EXPECT_TRUE(r.Overrun());
}

TEST(PacketBuffer, ReaderRefusesOversizeInput)
{
    std::vector<uint8_t> big(PacketBuffer::kCapacity + 1, 0xFF);
    PacketBuffer r;
    EXPECT_FALSE(r.SetupReader(big.data(), int(big.size())));
    // A refused setup leaves an empty reader, so even its first bit read fails.
    EXPECT_EQ(r.GetSize(), 0);
    EXPECT_FALSE(r.ReadBit());
}

} // namespace
