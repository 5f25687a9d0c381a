#include "ArmsFixture.h"

#include "engine/net/FieldLayout.h"
#include "game/shell/protocol/MemoryConnection.h"
#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/BulletProjectile.h"
#include "game/world/arms/Projectile.h"
#include "game/world/arms/Trap.h"
#include "game/world/map/ILight.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/objects/RecordingOutput.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/system/ObjectFactory.h"
#include "support/Golden.h"

#include <iomanip>
#include <sstream>
#include <tuple>

using namespace armstest;
using weapontest::Int;
using weapontest::Word;

namespace {

// A breakable crate with a polygon body, 100 health; as cover, far shots pass at half strength.
int Crate(Match& m, int id, bool cover = false)
{
    ObjectResource* crate = m.resources.CreateObjectResource(ResourceClass::Furniture);
    crate->SetId(id);
    const float outline[8] = {0, 0, 30, 0, 30, 30, 0, 30};
    crate->LoadParameters(outline, 4);
    weapontest::AddParam(crate, u"health", {Int(100)});
    if (cover)
        weapontest::AddParam(crate, u"cover", {Int(16), Int(100), Int(50)});
    return id;
}

} // namespace

// Bullets and missiles flown by the server on a map split by a wall: where
// each is every frame, then the crates' health, what the players took, the
// dust and every byte the clients were sent, whole. A bullet stops at the
// wall or the first crate, its damage falling off in steps with the
// distance it flew in its frame; a missile goes off at a wall, a crate or a
// player of the other side, or slows and expires; one without a range
// keeps its speed. Grenades lie where thrown and go off after a second: a
// blast reaches the player in the open, not those behind the wall, and a
// host with a screen lights it for itself. A mine arms with nobody near,
// and goes off two seconds after it was laid for anyone close, the
// placer's own side too. A remote charge changes
// hands parked on a key (key 0 claims nothing) and goes off on its new
// holder's trigger once; a flare set off beside it is spent, not repeated.
TEST(Arms, BulletsAndMissilesFlyAndStrikeWhole)
{
    Match m;
    for (int y = 0; y < 16; ++y)
        m.Wall(10, y);
    m.Wall(29, 1);
    int crateId = Crate(m, 200 << 18), coverId = Crate(m, 201 << 18, true);
    int rocket = m.Weapon(7010, {{u"w_damage", {Int(60)}},
                                 {u"w_speed", {Int(400)}},
                                 {u"w_range", {Int(6)}},
                                 {u"w_behaviour", {Word(u"explode"), Int(2), Int(0)}}});
    int steady = m.Weapon(7011, {{u"w_speed", {Int(100)}}, {u"w_behaviour", {Word(u"explode"), Int(2), Int(0)}}});
    int frag = m.Weapon(7001, {{u"w_damage", {Int(80)}},
                               {u"w_behaviour", {Word(u"explode"), Int(8), Int(0)}},
                               {u"w_detonation", {Word(u"time"), Int(1000)}}});
    int mine = m.Weapon(7002, {{u"w_damage", {Int(50)}},
                               {u"w_range", {Int(3)}},
                               {u"health", {Int(30)}},
                               {u"w_behaviour", {Word(u"explode"), Int(3), Int(0)}}});
    int charge = m.Weapon(7003, {{u"w_damage", {Int(50)}},
                                 {u"w_range", {Int(4)}},
                                 {u"w_behaviour", {Word(u"explode"), Int(3), Int(0)}},
                                 {u"w_detonation", {Word(u"click"), Int(0)}}});
    int flare = m.Weapon(
        7004, {{u"w_behaviour", {Word(u"light"), Int(3), Int(0)}}, {u"w_detonation", {Word(u"click"), Int(0)}}});
    int smoke =
        m.Weapon(7005, {{u"w_behaviour", {Word(u"smoke"), Int(2)}}, {u"w_detonation", {Word(u"time"), Int(1000)}}});
    int fire = m.Weapon(
        7006, {{u"w_behaviour", {Word(u"fire"), Int(2), Int(3000)}}, {u"w_detonation", {Word(u"time"), Int(1000)}}});
    m.resources.BuildIndex();
    m.Ready();
    // Lying still a second, a smoke grenade puffs once 10 behind itself; a
    // fire grenade leaves one fire where it lay.
    CreateGrenade(smoke, 285, 170, 0)->SetAngle(180);
    CreateGrenade(fire, 800, 150, 0);
    std::vector<Object*> crates = {CreateObjectByType(crateId, 400, 100), CreateObjectByType(crateId, 200, 300),
                                   CreateObjectByType(crateId, 120, 200), CreateObjectByType(coverId, 160, 380),
                                   CreateObjectByType(crateId, 240, 380)};
    m.Player(41, 0, 20, 480);
    StandInPlayer* foe = m.Player(42, 1, 290, 460);
    StandInPlayer* hidden = m.Player(43, 1, 150, 212); // behind the nearest crate
    std::vector<StandInPlayer*> players = {foe,
                                           hidden,
                                           m.Player(44, 0, 1000, 480),
                                           m.Player(45, 1, 640, 420),
                                           m.Player(46, 1, 300, 330),
                                           m.Player(47, 0, 910.5f, 60),
                                           m.Player(48, 1, 915.5f, 250)};
    GrenadeProjectile* grenade = CreateGrenade(frag, 520, 380, 0);
    grenade->SetOwnerId(44);
    RecordingRenderer screen;
    IRenderer* none = std::exchange(Services().renderer, &screen);
    RecordingOutput dust;
    IObjectOutput* output = std::exchange(Services().output, &dust);
    MemoryConnection link;
    m.server.connections.push_back(&link);
    std::vector<Object*> flying = {grenade};
    // Two mines, a remote charge, a flare, smoke that puffs once a second after it was laid, and two
    // mines in the charge's reach: its blast sets off the near one, stronger than its health, not the far one.
    const int traps[][5] = {{mine, 900, 60, 41, 2},  {mine, 900, 250, 41, 2}, {charge, 700, 60, 31, 3},
                            {flare, 760, 60, 31, 3}, {smoke, 820, 60, 0, 1},  {mine, 740, 60, 41, 2},
                            {mine, 640, 60, 41, 2}};
    for (auto [definition, x, y, owner, mode] : traps) {
        Trap* trap = CreateTrap(definition, float(x), float(y));
        trap->SetOwnerId(owner), trap->SetPlacementMode(mode), flying.push_back(trap);
    }
    for (auto [x, y, range] : {std::tuple{100.0f, 110.0f, 0.0f}, {100, 315, 0}, {40, 250, 150}, {100, 395, 0}}) {
        BulletProjectile* b = CreateBullet(x, y, 90, 1, range); // angle 90 flies along +x
        b->SetDamage(40.0f);
        b->SetOwnerId(y == 395.0f ? 41 : 0); // its shooter stands far from the cover on its way
        flying.push_back(b);
    }
    // One without an owner passes the foe and goes off at the wall beside it.
    const float missiles[][4] = {
        {100, 140, 90, 41}, {20, 205, 90, 41}, {40, 462, 90, 41}, {60, 20, 180, 41}, {40, 440, 90, 0}};
    for (auto [x, y, angle, owner] : missiles) {
        MissileProjectile* missile = CreateMissile(rocket, x, y, false);
        missile->SetAngle(angle), missile->SetOwnerId(int(owner)), flying.push_back(missile);
    }
    flying.push_back(CreateMissile(steady, 560, 300, false)), flying.back()->SetAngle(90);
    std::vector<int> kinds;
    std::ostringstream o;
    // What each sends: a record's type, whether sent only once, its value.
    for (Object* f : flying) {
        kinds.push_back(f->GetKind());
        for (const MPAPI::FieldRecord* r = f->GetFieldTable() + 1; r->type != MPAPI::kFieldEnd; ++r)
            o << r->type << "/" << r->flags << "=" << MPAPI::FieldLayout::ReadMember(f, *r)
              << (r[1].type == MPAPI::kFieldEnd ? "\n" : " ");
    }
    o << std::fixed << std::setprecision(2);
    for (int frame = 0; frame < 44; ++frame) {
        m.Frames(1, 0.05f);
        EXPECT_TRUE(frame > 0 || static_cast<Trap*>(flying[1])->IsArmed());
        if (frame == 5) {
            o << "parked " << ParkOwnedTraps(31, 7) << " claimed by no key " << ClaimParkedTraps(32, 0) << "\n";
            TriggerOwnedTraps(31);
        } else if (frame == 7) {
            o << "claimed " << ClaimParkedTraps(32, 7) << " by " << static_cast<Trap*>(flying[3])->GetOwnerId() << "\n";
            TriggerOwnedTraps(32);
        }
        o << frame << ":";
        for (size_t i = 0; i < flying.size(); ++i) {
            // Once gone for good: a new object may take the same address.
            if (flying[i] && !(m.Alive(flying[i]) && flying[i]->GetKind() == kinds[i]))
                flying[i] = nullptr;
            if (flying[i])
                o << " " << flying[i]->GetX() << "," << flying[i]->GetY();
            else
                o << " -";
        }
        Services().objects->ForEachLight([&o](ILight* l) {
            o << " light " << l->GetX() << "," << l->GetY() << " " << l->GetSize() << " " << l->GetPower();
        });
        o << " particles " << Services().particles->Count() << "\n"; // a large blast's lasts a second
    }
    Services().output = output;
    Services().renderer = none;
    o << "flare spent " << static_cast<Trap*>(flying[4])->IsSpent() << "\n";
    for (int y = 0; y < 16; ++y)
        o << m.world->GetDamage(10, y) << (y == 15 ? " wall damage\n" : " ");
    o << m.world->GetDamage(29, 1) << " beside the mine\n";
    for (Object* crate : crates)
        o << "crate " << (m.Alive(crate) ? crate->GetHealth() : -1.0f) << "\n";
    for (StandInPlayer* p : players)
        o << "player took " << p->taken << " from " << p->creditedTo << "\n";
    for (float d : {0.0f, 6.0f, 8.0f, 12.0f, 16.0f})
        o << "bullet at " << d << " strikes with " << BulletProjectile::DistanceFactor(d) << "\n";
    Services().objects->ForEachObject([&o](Object* f) {
        if (auto* fire = dynamic_cast<Fire*>(f))
            o << "fire " << fire->originX << "," << fire->originY << " size " << fire->size << " for " << fire->lifetime
              << "\n";
    });
    for (const auto& puff : dust.puffs)
        o << "dust " << puff[0] << "," << puff[1] << " towards " << puff[2] << "\n";
    o << std::hex;
    for (uint8_t byte : link.sent)
        o << " " << int(byte);
    TestSupport::ExpectMatchesGoldenText("game/world/arms/golden", "bullets_and_missiles", o.str() + "\n");
}
