// The client's reading of object sections and its per-frame apply, fed
// with hand-built server packets through the receive path.
#include "MpapiTestObjects.h"
#include "TestConnection.h"
#include "engine/net/PacketBuffer.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace NetTest;
using MPAPI::ClientManager;
using MPAPI::PacketBuffer;

namespace {

// Builds one server data packet: no acknowledgements, no chunk, then the
// object section written by the test.
class Packet {
public:
    // Every packet starts with its sequence number. The readers later check that a newer sequence
    // replaces an older one.
    explicit Packet(uint16_t sequence) { StartData(p, sequence); }
    // Writes the object id as 32 bits and the operation in 2 bits. These tests use 0 for update, 1
    // for create and 3 for remove.
    Packet& Head(uint32_t id, int op)
    {
        p.WriteU32(id), p.WriteBits(2, uint32_t(op));
        return *this;
    }
    // Every field of a Thing, its vector with or without x and y.
    Packet& ThingFields(uint8_t b, int32_t i, float x, float vx, bool withVector = true)
    {
        // The short is written as uint16_t(-5) and must read back as int16_t -5. The value 77 is
        // the field that the first test reads as initialOnly.
        p.WriteBit(true), p.WriteU8(b), p.WriteBit(true), p.WriteU16(uint16_t(-5));
        p.WriteBit(true), p.WriteU32(uint32_t(i)), p.WriteBit(true), p.WriteU32(77);
        p.WriteBit(true), p.WriteBit(true), p.WriteBit(true), p.WriteFloat(2.5f);
        if (withVector) {
            p.WriteBit(true), p.WriteFloat(x), p.WriteFloat(vx), p.WriteBit(true), p.WriteFloat(0), p.WriteFloat(0);
        } else {
            p.WriteBit(false), p.WriteBit(false);
        }
        p.WriteBit(false), p.WriteBit(false);
        return *this;
    }
    // A create of a Thing with every field.
    Packet& Create(uint32_t id, uint8_t b, int32_t i, float x, uint32_t subType = 0)
    {
        Head(id, 1), p.WriteU32(kThingType), p.WriteU32(subType);
        return ThingFields(b, i, x, 0);
    }
    // An update that carries only a new x with no velocity. The clear bits before it leave every
    // other field unchanged.
    Packet& XAlone(float x)
    {
        for (int k = 0; k < 6; ++k)
            p.WriteBit(false);
        p.WriteBit(false), p.WriteBit(false), p.WriteBit(true), p.WriteFloat(x), p.WriteBit(false);
        return *this;
    }
    // An update that carries x together with a velocity, and nothing else.
    Packet& XWithVelocity(float x, float vx)
    {
        for (int k = 0; k < 6; ++k)
            p.WriteBit(false);
        p.WriteBit(true), p.WriteFloat(x), p.WriteFloat(vx), p.WriteBit(false), p.WriteBit(false), p.WriteBit(false);
        return *this;
    }
    // After the last object it writes a zero 32-bit word, then finishes the packet and trims cut
    // bytes from the end. It always keeps at least one byte: with a size of 40 and a cut of 100,
    // 39 bytes are removed.
    std::vector<uint8_t> End(size_t cut = 0)
    {
        p.WriteU32(0), p.Finish();
        std::vector<uint8_t> b(p.GetData(), p.GetData() + p.GetSize());
        b.resize(b.size() - std::min(cut, b.size() - 1));
        return b;
    }
    PacketBuffer p;
};

class ClientReader : public ::testing::Test {
protected:
    // Marking the handler connected lets injected data packets be read as if they came from a live
    // link.
    void SetUp() override { client_.SetListener(&listener_), client_.GetHandler().OnConnected(); }
    void Feed(const std::vector<uint8_t>& d) { client_.InjectDatagram(d.data(), int(d.size()), 0, 0); }
    // The cast holds only for ids created with kThingType.
    Thing* Find(uint32_t id) { return static_cast<Thing*>(client_.GetHandler().FindObject(int32_t(id))); }

    Listener listener_;
    ClientManager client_;
};

TEST_F(ClientReader, RepeatedCreateMakesOneObjectAndTakesTheNewValues)
{
    // Both creates use id 0x80000001 and subtype 3. The second, with sequence 11, carries b = 2
    // and i = 200, and those are the values the single object must end with.
    Feed(Packet(10).Create(0x80000001u, 1, 100, 10, 3).End());
    Feed(Packet(11).Create(0x80000001u, 2, 200, 10, 3).End());
    client_.Update(0.02f);
    Thing* t = Find(0x80000001u);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(listener_.ReadyThings(), 1);
    EXPECT_EQ(std::make_tuple(int(t->byteValue), t->intValue, t->shortValue, t->flag, t->health, t->initialOnly,
                              t->GetSubTypeId(), t->x),
              std::make_tuple(2, 200, int16_t(-5), true, 2.5f, 77, 3, 10.0f));
}

// Traced from x = 0. A target 150 away makes x jump to 150. A target 50 away with no velocity
// moves x by 15 × 0.02 × 50 = 15, to 165. A target 35 away with velocity 10 moves x by only 3 ×
// 0.02 × 35 = 2.1. Far again, x jumps to 400 and then advances by 0.02 × 10.
TEST_F(ClientReader, VectorSmoothingJumpsFarAndEasesNear)
{
    Feed(Packet(20).Create(7, 0, 0, 0).End());
    client_.Update(0.02f);
    Thing* t = Find(7);
    ASSERT_NE(t, nullptr);
    struct Step {
        float target, velocity, dt, expected;
        bool alone;
    } steps[] = {
        {150.0f, 0, 0.02f, 150.0f, true},                          // 150 away: jumps
        {200.0f, 0, 0.02f, 150.0f + 15 * 0.02f * 50.0f, false},    // standing: 15 x dt
        {200.0f, 10.0f, 0.02f, 165.0f + 3 * 0.02f * 35.0f, false}, // moving: 3 x dt
        // Far again: jumps, and the settled axis moves on by dt x velocity.
        {400.0f, 10.0f, 0.02f, 400.0f + 0.02f * 10.0f, false},
    };
    // Sequences continue from the create's 20, so each update is newer than the packet before it.
    uint16_t seq = 21;
    for (const Step& s : steps) {
        Packet u(seq++);
        u.Head(7, 0);
        if (s.alone)
            u.XAlone(s.target);
        else
            u.XWithVelocity(s.target, s.velocity);
        Feed(u.End());
        client_.Update(s.dt);
        EXPECT_NEAR(t->x, s.expected, 1e-3) << "target " << s.target;
    }
}

TEST_F(ClientReader, UnknownUpdateStopsTheSectionAndBadFloatsAreIgnored)
{
    Packet a(30);
    a.Head(999, 0).ThingFields(1, 1, 1, 0);
    // The update for the unknown id 999 comes before the create in the same packet. The reader
    // cannot skip its fields, so it stops there and object 8 is never made.
    Feed(a.Create(8, 1, 1, 1).End());
    client_.Update(0.02f);
    EXPECT_EQ(Find(8), nullptr);

    Feed(Packet(31).Create(8, 1, 1, 40).End());
    client_.Update(0.02f);
    Thing* t = Find(8);
    ASSERT_NE(t, nullptr);
    // Neither a NaN x nor an infinite x with a velocity may move the object from 40.
    Feed(Packet(32).Head(8, 0).XAlone(std::numeric_limits<float>::quiet_NaN()).End());
    Feed(Packet(33).Head(8, 0).XWithVelocity(std::numeric_limits<float>::infinity(), 1.0f).End());
    client_.Update(0.02f);
    EXPECT_EQ(t->x, 40.0f);

    // Sections cut anywhere are read up to the cut and no further.
    std::vector<uint8_t> whole = Packet(34).Create(9, 5, 5, 5).End();
    // Feeds every truncation from 1 byte up to size − 8 bytes. readyTwice stays 0, so no partial
    // read announces an object a second time.
    for (size_t cut = 1; cut + 7 < whole.size(); ++cut)
        Feed(std::vector<uint8_t>(whole.begin(), whole.end() - long(cut)));
    client_.Update(0.02f);
    EXPECT_EQ(listener_.readyTwice, 0);
}

TEST_F(ClientReader, EffectsAreDeliveredOnceAndRemovedObjectsStayGone)
{
    // Three packets carry the same effect create. The effect must be made and announced once, with
    // colour 0x123.
    for (uint16_t seq = 40; seq < 43; ++seq) { // the create is resent
        Packet a(seq);
        a.Head(0x80000010u, 1), a.p.WriteU32(kEffectType);
        a.p.WriteBit(true), a.p.WriteU8(9), a.p.WriteBit(true), a.p.WriteU32(0x123);
        Feed(a.End());
        client_.Update(0.02f);
    }
    EXPECT_EQ(listener_.effectsMade.load(), 1);
    EXPECT_EQ(listener_.effectsReady, 1);
    for (MPAPI::Object* o : listener_.ready_) {
        if (o->GetTypeId() == kEffectType) {
            EXPECT_EQ(static_cast<Spark*>(o)->colour, 0x123);
        }
    }

    std::vector<uint8_t> late = Packet(50).Create(11, 1, 1, 1).End();
    Feed(late);
    client_.Update(0.02f);
    ASSERT_NE(Find(11), nullptr);
    // Operation 3 removes object 11.
    Feed(Packet(51).Head(11, 3).End());
    client_.Update(0.02f);
    EXPECT_EQ(Find(11), nullptr);
    EXPECT_EQ(listener_.ReadyThings(), 0);
    // The create from sequence 50 is older than the remove, so replaying it must not bring the
    // object back. The create at 52 is newer and does.
    Feed(late); // a duplicate of the old create comes late
    client_.Update(0.02f);
    EXPECT_EQ(listener_.ReadyThings(), 0);
    // A newer create of the same id is a new object.
    Feed(Packet(52).Create(11, 3, 3, 3).End());
    client_.Update(0.02f);
    ASSERT_NE(Find(11), nullptr);
    EXPECT_EQ(Find(11)->intValue, 3);
}

} // namespace
