#include "ArmsFixture.h"

#include "game/shell/protocol/MemoryConnection.h"
#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/BulletProjectile.h"
#include "game/world/arms/Projectile.h"
#include "game/world/arms/Trap.h"
#include "game/world/map/ILight.h"
#include "game/world/net/GameMessage.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/RecordingOutput.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/system/ObjectFactory.h"
#include "support/EngineFakes.h"

#include <tuple>

using namespace armstest;
using weapontest::Int;
using weapontest::Word;

namespace {

constexpr int kExplosion = int(GameMessage::Explosion);

// A breakable crate with a polygon body, 100 health.
int Crate(Match& m)
{
    ObjectResource* crate = m.resources.CreateObjectResource(ResourceClass::Furniture);
    crate->SetId(200 << 18);
    const float outline[8] = {0, 0, 30, 0, 30, 30, 0, 30};
    crate->LoadParameters(outline, 4);
    weapontest::AddParam(crate, u"health", {Int(100)});
    return 200 << 18;
}

} // namespace

TEST(Arms, BulletStopsAtAWallAndHitsAnObjectInTheOpen)
{
    Match m;
    for (int y = 0; y < 16; ++y)
        m.Wall(10, y);
    int crateId = Crate(m);
    m.resources.BuildIndex();
    m.Ready();
    Object* shielded = CreateObjectByType(crateId, 400.0f, 100.0f); // beyond the wall at x 320..352
    Object* open = CreateObjectByType(crateId, 200.0f, 300.0f);
    ASSERT_TRUE(shielded && open);
    RecordingOutput dust;
    IObjectOutput* output = std::exchange(Services().output, &dust);

    // Angle 90 flies along +x.
    BulletProjectile* atWall = CreateBullet(100.0f, 110.0f, 90.0f, 1, 0.0f);
    atWall->SetDamage(40.0f);
    BulletProjectile* atCrate = CreateBullet(100.0f, 315.0f, 90.0f, 1, 0.0f);
    atCrate->SetDamage(40.0f);
    m.Frames(20, 0.02f);
    Services().output = output;

    EXPECT_FALSE(m.Alive(atWall));
    EXPECT_FALSE(m.Alive(atCrate));
    EXPECT_EQ(shielded->GetHealth(), 100.0f);
    // One hit only, at a fifth of its damage from that far; a bullet's
    // damage falls off in steps with the distance it flew in its frame.
    EXPECT_EQ(open->GetHealth(), 92.0f);
    const auto factor = [](float d) { return BulletProjectile::DistanceFactor(d); };
    EXPECT_EQ((std::vector<float>{factor(0), factor(8), factor(12), factor(16)}),
              (std::vector<float>{1.0f, 0.7f, 0.5f, 0.2f}));
    // Struck on its face on the bullet's line, the dust blowing back at the shooter.
    EXPECT_EQ(dust.puffs, (std::vector<std::vector<float>>{{200.0f, 315.0f, 270.0f}}));
}

TEST(Arms, GrenadeBlastReachesThePlayerInTheOpenNotTheOneBehindAWall)
{
    Match m;
    for (int y = 0; y < 16; ++y)
        m.Wall(10, y);
    int grenade = m.Weapon(7001, {{u"w_damage", {Int(80)}},
                                  {u"w_behaviour", {Word(u"explode"), Int(8), Int(0)}},
                                  {u"w_detonation", {Word(u"time"), Int(1000)}}});
    m.resources.BuildIndex();
    m.Ready();
    StandInPlayer* thrower = m.Player(11, 0, 40.0f, 400.0f);
    StandInPlayer* exposed = m.Player(12, 1, 200.0f, 100.0f);
    StandInPlayer* covered = m.Player(13, 1, 400.0f, 100.0f);

    // Thrown with no strength, it lies where it fell.
    GrenadeProjectile* g = CreateGrenade(grenade, 300.0f, 100.0f, 0);
    g->SetOwnerId(11);
    m.Frames(10);
    EXPECT_TRUE(m.Alive(g));
    EXPECT_EQ(m.server.Count(kExplosion), 0);
    // A host with a screen lights the blast for itself.
    RecordingRenderer screen;
    IRenderer* none = std::exchange(Services().renderer, &screen);
    m.Frames(11);
    Services().renderer = none;
    std::vector<ILight*> lights;
    Services().objects->ForEachLight([&](ILight* l) { lights.push_back(l); });
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->GetSize(), 300.0f);
    EXPECT_NEAR(lights[0]->GetX(), 300.0f, 2.0f);

    EXPECT_GT(exposed->taken, 0.0f); // the thrower stands beyond the radius
    EXPECT_EQ(
        std::make_tuple(m.Alive(g), m.server.Count(kExplosion), exposed->creditedTo, covered->taken, thrower->taken),
        std::make_tuple(false, 1, 11, 0.0f, 0.0f));
}

// Lying still a second, a smoke grenade puffs once 10 behind itself, as the
// clients are told to the byte; a fire grenade leaves one fire where it lay.
TEST(Arms, SmokeAndFireGrenadesLeaveTheirEffectOnce)
{
    Match m;
    int smoke =
        m.Weapon(7005, {{u"w_behaviour", {Word(u"smoke"), Int(2)}}, {u"w_detonation", {Word(u"time"), Int(1000)}}});
    int fire = m.Weapon(
        7006, {{u"w_behaviour", {Word(u"fire"), Int(2), Int(3000)}}, {u"w_detonation", {Word(u"time"), Int(1000)}}});
    m.resources.BuildIndex();
    m.Ready();
    MemoryConnection link, expected;
    m.server.connections.push_back(&link);
    CreateGrenade(smoke, 100.0f, 100.0f, 0)->SetAngle(180.0f);
    CreateGrenade(fire, 300.0f, 200.0f, 0);
    m.Frames(30);
    m.server.connections.clear();
    GamePacket puff;
    GameMessages::WriteSmoke(puff, 110.0f, 100.0f, 180.0f);
    puff.Send(&expected);
    EXPECT_EQ(link.sent, expected.sent);
    std::vector<std::vector<float>> fires;
    Services().objects->ForEachObject([&](Object* o) {
        if (auto* f = dynamic_cast<Fire*>(o))
            fires.push_back({f->originX, f->originY, f->size, f->lifetime});
    });
    EXPECT_EQ(fires, (std::vector<std::vector<float>>{{300.0f, 200.0f, 64.0f, 3.0f}}));
}

TEST(Arms, MineGoesOffForWhoeverStepsOnItOnceArmed)
{
    Match m;
    int mine = m.Weapon(
        7002, {{u"w_damage", {Int(50)}}, {u"w_range", {Int(3)}}, {u"w_behaviour", {Word(u"explode"), Int(3), Int(0)}}});
    m.resources.BuildIndex();
    m.Ready();
    m.Player(21, 0, 500.0f, 300.0f);
    StandInPlayer* mate = m.Player(22, 0, 600.0f, 300.0f);
    Trap* trap = CreateTrap(mine, 100.0f, 100.0f);
    trap->SetOwnerId(21);
    trap->SetPlacementMode(2);

    // Nobody near: it arms, but goes off only two seconds after it was
    // laid, and then for the placer's own side as for anyone.
    m.Frames(1);
    EXPECT_TRUE(trap->IsArmed());
    mate->SetPosition(105.0f, 95.0f);
    m.Frames(30);
    EXPECT_TRUE(m.Alive(trap));
    m.Frames(10);
    EXPECT_FALSE(m.Alive(trap));
    EXPECT_EQ(m.server.Count(kExplosion), 1);
    EXPECT_GT(mate->taken, 0.0f);
    EXPECT_EQ(mate->creditedTo, 21);
}

TEST(Arms, RemoteChargeGoesOffOnItsHoldersKeyOnce)
{
    Match m;
    int charge = m.Weapon(7003, {{u"w_damage", {Int(50)}},
                                 {u"w_behaviour", {Word(u"explode"), Int(3), Int(0)}},
                                 {u"w_detonation", {Word(u"click"), Int(0)}}});
    int flare = m.Weapon(
        7004, {{u"w_behaviour", {Word(u"light"), Int(3), Int(0)}}, {u"w_detonation", {Word(u"click"), Int(0)}}});
    m.resources.BuildIndex();
    m.Ready();
    Trap* trap = CreateTrap(charge, 100.0f, 100.0f);
    trap->SetOwnerId(31);
    trap->SetPlacementMode(3);
    Trap* light = CreateTrap(flare, 200.0f, 100.0f);
    light->SetOwnerId(31);
    light->SetPlacementMode(3);
    m.Frames(5);
    EXPECT_TRUE(m.Alive(trap));

    // The detonator changes hands: the old owner's key does nothing, and
    // key 0 (every unparked trap) claims nothing.
    EXPECT_TRUE(ParkOwnedTraps(31, 7));
    TriggerOwnedTraps(31);
    EXPECT_FALSE(ClaimParkedTraps(32, 0));
    m.Frames(2);
    EXPECT_TRUE(m.Alive(trap));
    EXPECT_TRUE(ClaimParkedTraps(32, 7));
    EXPECT_EQ(trap->GetOwnerId(), 32);

    TriggerOwnedTraps(32);
    m.Frames(1);
    EXPECT_FALSE(m.Alive(trap));
    EXPECT_EQ(m.server.Count(kExplosion), 1);
    // A detonation that removes nothing is spent, not repeated.
    ASSERT_TRUE(m.Alive(light));
    EXPECT_TRUE(light->IsSpent());
}
