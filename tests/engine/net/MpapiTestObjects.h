/*
 * Supplies fake replicated objects and listeners for the networking tests. Thing and Spark
 * describe their fields through static record tables that are built once and shared by every
 * instance, and they report position and nearness so relevance can be judged around a viewer.
 * Listener plays the game side of a client: it creates those objects on request, tracks which are
 * ready in a set that a Thing's destructor updates through its onGone callback, and counts calls
 * made off the thread that constructed it. Pump drives a server and its clients frame by frame,
 * while SameValues and Consistent compare a client's copies against the server's live things.
 */
#pragma once

#include "engine/net/ClientManager.h"
#include "engine/net/IClientListener.h"
#include "engine/net/IServerListener.h"
#include "engine/net/Object.h"
#include "engine/net/ServerManager.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace NetTest {

constexpr int kThingType = 42;
constexpr int kEffectType = 77;
// Thing treats this as a radius that includes the edge, and Spark as a square half-width that
// excludes it. A viewer 999 away on both axes is near a Spark but far from a Thing, since 999² +
// 999² = 1,996,002 exceeds 1,000,000.
constexpr float kNearRange = 1000.0f;

// A game-free replicated object with one field of every record type.
class Thing : public MPAPI::Object {
public:
    explicit Thing(int subType = 0) : subType_(subType) {}
    ~Thing() override
    {
        // Reports destruction to whoever set the callback; the Listener uses it to drop the
        // pointer from its ready set, so the set never keeps a deleted Thing.
        if (onGone)
            onGone(this);
    }

    const MPAPI::FieldRecord* GetFieldTable() override { return Table(this); }
    bool IsAlwaysRelevant() override { return always; }
    int GetTypeId() override { return kThingType; }
    int GetSubTypeId() override { return subType_; }
    float GetX() override { return x; }
    float GetY() override { return y; }
    // Compares squared distances, so no square root is needed. A viewer at (600, 800) and a Thing
    // at the origin give 360,000 + 640,000 = 1,000,000, which still counts as near. When far is
    // given, it receives the opposite answer.
    bool IsNear(float vx, float vy, bool* far) override
    {
        bool nearBy = (vx - x) * (vx - x) + (vy - y) * (vy - y) <= kNearRange * kNearRange;
        if (far)
            *far = !nearBy;
        return nearBy;
    }
    void OnNetUpdate() override { ++updates; }
    void OnNetStale() override { ++stales; }
    // Places the thing at the given position plus the offset, so px 10 with dx 2 sets x to 12.
    void SetNetPosition(float px, float py, float dx, float dy) override { x = px + dx, y = py + dy; }

    static const MPAPI::FieldRecord* Table(const Thing* t)
    {
        // Function-local statics with call_once make one table for the whole class, filled from
        // the offsets of whichever Thing asks first; every later call returns the same array.
        static MPAPI::FieldRecord table[12];
        static std::once_flag once;
        std::call_once(once, [t] {
            using namespace MPAPI;
            FieldRecord r[12] = {
                {kHeaderReplicated, 0, 0, 0, 0},
                {kFieldByte, t->OffsetOf(&t->byteValue), 0, 0, 0},
                {kFieldInt16, t->OffsetOf(&t->shortValue), 0, 0, 0},
                {kFieldInt32, t->OffsetOf(&t->intValue), 0, 0, 0},
                {kFieldWord, t->OffsetOf(&t->initialOnly), 1, 0, 0},
                {kFieldBool, t->OffsetOf(&t->flag), 0, 0, 0},
                {kFieldFloat, t->OffsetOf(&t->health), 0, 0, 0},
                {kFieldVector, t->OffsetOf(&t->x), 0, 0, t->OffsetOf(&t->force)},
                {kFieldVector, t->OffsetOf(&t->y), 0, 0, 0},
                {kFieldVector, t->OffsetOf(&t->vx), 0, 0, 0},
                {kFieldVector, t->OffsetOf(&t->vy), 0, 0, 0},
                {0, 0, 0, 0, 0},
            };
            std::copy(r, r + 12, table);
        });
        return table;
    }

    uint8_t byteValue = 0;
    int16_t shortValue = 0;
    int32_t intValue = 0, initialOnly = 0;
    bool flag = false;
    float health = 0;
    float x = 0, y = 0, vx = 0, vy = 0;
    bool force = false, always = false;
    std::atomic<int> updates{0};
    std::atomic<int> stales{0};
    std::function<void(Thing*)> onGone;

private:
    int subType_;
};

// A one-shot effect: header 2, a byte and a 32-bit value.
class Spark : public MPAPI::Object {
public:
    const MPAPI::FieldRecord* GetFieldTable() override
    {
        static MPAPI::FieldRecord table[4];
        static std::once_flag once;
        // As in Thing, the table is static and built once, from the first Spark that asks; its
        // fourth and last record is all zeros.
        std::call_once(once, [this] {
            table[0] = {MPAPI::kHeaderEffect, 0, 0, 0, 0};
            table[1] = {MPAPI::kFieldByte, OffsetOf(&power), 0, 0, 0};
            table[2] = {MPAPI::kFieldInt32, OffsetOf(&colour), 0, 0, 0};
            table[3] = {0, 0, 0, 0, 0};
        });
        return table;
    }
    int GetTypeId() override { return kEffectType; }
    float GetX() override { return x; }
    float GetY() override { return y; }
    bool IsNear(float vx, float vy, bool* far) override
    {
        bool nearBy = std::fabs(vx - x) < kNearRange && std::fabs(vy - y) < kNearRange;
        if (far)
            *far = !nearBy;
        return nearBy;
    }
    void SetNetPosition(float, float, float, float) override {}

    uint8_t power = 0;
    int32_t colour = 0;
    float x = 0, y = 0;
};

// The game side of a client: makes things and sparks, and checks that the
// game-object calls arrive on the game thread.
class Listener : public MPAPI::IClientListener {
public:
    Listener() : gameThread_(std::this_thread::get_id()) {}
    ~Listener() override
    {
        // Iterates over a copy because deleting a Thing runs its onGone callback, which erases
        // from ready_ and would invalidate an iterator over the set itself.
        for (MPAPI::Object* o : std::set<MPAPI::Object*>(ready_))
            delete o;
    }

    MPAPI::Object* CreateObject(int typeId, int subTypeId) override
    {
        // Only kThingType is made here, and any other id yields null; CreateEffectObject does the
        // same for kEffectType.
        if (typeId != kThingType)
            return nullptr;
        auto* t = new Thing(subTypeId);
        // Made far away, as the game does, until the first state arrives.
        t->x = t->y = -10000.0f;
        t->onGone = [this](Thing* gone) { Gone(gone); };
        return t;
    }
    MPAPI::Object* CreateEffectObject(int typeId, int) override
    {
        if (typeId != kEffectType)
            return nullptr;
        ++effectsMade;
        return new Spark();
    }
    void OnObjectReady(MPAPI::Object* object) override
    {
        // gameThread_ is the thread that built the listener, so a call arriving from any other
        // thread is counted rather than failing at once.
        if (std::this_thread::get_id() != gameThread_)
            ++wrongThread;
        // set::insert reports false for a pointer already present, so a second ready call for the
        // same object is counted.
        if (!ready_.insert(object).second)
            ++readyTwice;
        if (object->GetTypeId() == kEffectType)
            ++effectsReady;
    }
    void Gone(MPAPI::Object* o)
    {
        if (std::this_thread::get_id() != gameThread_)
            ++wrongThread;
        ready_.erase(o);
    }
    // Counts only Things, since ready Sparks share the same set.
    int ReadyThings() const
    {
        int n = 0;
        for (MPAPI::Object* o : ready_)
            n += o->GetTypeId() == kThingType ? 1 : 0;
        return n;
    }

    std::set<MPAPI::Object*> ready_;
    std::atomic<int> effectsMade{0};
    int effectsReady = 0, wrongThread = 0;
    int readyTwice = 0;

private:
    std::thread::id gameThread_;
};

class ServerListener : public MPAPI::IServerListener {
public:
    void OnClientFlagsChanged(MPAPI::IConnection* c) override
    {
        ++changes;
        lastFlags = c->GetClientFlags();
    }
    // Atomic counters let the test read them without a lock.
    std::atomic<int> changes{0};
    std::atomic<int> lastFlags{0};
};

// Runs frames of the server and the clients with a short real sleep until
// done() holds or the frames run out; true when done() held.
inline bool Pump(MPAPI::ServerManager& server, const std::vector<MPAPI::ClientManager*>& clients,
                 const std::function<bool()>& done, int frames = 3000, float dt = 0.02f)
{
    // Each frame updates the server before every client, in the given order, then tests done().
    // The defaults allow 3000 frames of 0.02 s, which is 60 simulated seconds, plus at least 6
    // real seconds of 2 ms sleeps if the frames run out.
    for (int i = 0; i < frames; ++i) {
        server.Update(dt);
        for (MPAPI::ClientManager* c : clients)
            c->Update(dt);
        if (done())
            return true;
        Os::SleepMs(2);
    }
    // Checked once more so that a condition which became true during the last sleep still counts.
    return done();
}

inline bool SameValues(const Thing& a, const Thing& b)
{
    // Velocity, force, always and the update counters are left out of the comparison.
    return a.byteValue == b.byteValue && a.shortValue == b.shortValue && a.intValue == b.intValue &&
           a.initialOnly == b.initialOnly && a.flag == b.flag && a.health == b.health && a.x == b.x && a.y == b.y;
}

// Every live thing near the player is on the client, ready, with the
// server's values, and the client has no thing ready that is not live.
inline bool Consistent(MPAPI::ClientManager& client, const Listener& listener, const Thing& player,
                       const std::map<int32_t, Thing*>& live)
{
    for (auto& [id, t] : live) {
        // Things out of the player's range are skipped, so they need not be on the client at all.
        if (!t->IsNear(player.x, player.y, nullptr))
            continue;
        // The cast assumes that each id in live maps to a Thing on the client. A missing object,
        // differing values or an object never reported ready each fail the check.
        auto* c = static_cast<Thing*>(client.GetHandler().FindObject(id));
        if (!c || !SameValues(*c, *t) || !listener.ready_.count(c))
            return false;
    }
    // Checks the reverse direction against every ready Thing, near or not, so a client that keeps
    // an object the server has dropped fails.
    for (MPAPI::Object* o : listener.ready_)
        if (o->GetTypeId() == kThingType && !live.count(o->GetNetworkId()))
            return false;
    return true;
}

} // namespace NetTest
