#include "ArmsFixture.h"

#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/BulletProjectile.h"
#include "game/world/arms/Projectile.h"
#include "game/world/arms/Trap.h"
#include "game/world/arms/Vehicle.h"
#include "game/world/phys/Object.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/state/WorldQueries.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

using namespace armstest;

namespace {

std::ostringstream puffs;
void KeepPuff(float x, float y, float a, float s) { puffs << x << "," << y << " " << a << " " << s << "|"; }

} // namespace

TEST(Arms, VehicleFollowsItsBodyWhenServingAndLeadsItOnAClient)
{
    Match m;
    FakeTexture texture;
    GraphicsResource* hull = m.resources.CreateGraphicsResource(&texture, 0, 0, 64, 32);
    GraphicsResource* turret = m.resources.CreateGraphicsResource(&texture, 0, 0, 16, 16);
    GraphicsResource* wheel = m.resources.CreateGraphicsResource(&texture, 0, 0, 8, 8);
    GraphicsResource* gun = m.resources.CreateGraphicsResource(&texture, 0, 0, 8, 4);
    hull->AddSubImage(turret);
    turret->AddSubImage(gun);
    hull->AddSubImage(wheel);
    std::vector<GraphicsResource*> chain = {gun};
    for (int i = 0; i < 8; ++i)
        chain.push_back(m.resources.CreateGraphicsResource(&texture, 0, 0, 2, 2)), chain[i]->AddSubImage(chain.back());
    ObjectResource* jeep = m.resources.CreateObjectResource(ResourceClass::Vehicle);
    jeep->SetId(300 << 18), jeep->SetGraphics(hull);
    weapontest::AddParam(jeep, u"height", {weapontest::Int(40)});
    ObjectResource* bare = m.resources.CreateObjectResource(ResourceClass::Vehicle);
    bare->SetId(301 << 18), m.resources.BuildIndex(), m.Ready();

    Vehicle* v = CreateVehicle(300 << 18, 100.0f, 120.0f);
    v->SetHealth(100.0f);
    ASSERT_TRUE(v->GetBody());
    // All children of the hull come before the turret's gun; the chain below it is cut eight levels down.
    ASSERT_EQ(v->GetPartCount(), 9);
    EXPECT_TRUE(v->GetPart(2)->resource == gun && v->GetPart(2)->parent == v->GetPart(0));
    EXPECT_EQ(v->GetBody()->GetPose().x, 100.0f);
    EXPECT_FLOAT_EQ(GetLineOfSight(100.0f, 60.0f, 100.0f, 180.0f), 0.0f) << "no seeing through a vehicle";
    // One without graphics has no parts.
    EXPECT_EQ(CreateVehicle(301 << 18, 0.0f, 0.0f)->GetPartCount(), 0);

    v->GetBody()->SetAngle(30.0f), v->GetBody()->MoveBy(50.0f, -20.0f), m.Frames(1);
    // There it is; a body gone wrong then leaves the vehicle where it was.
    v->GetBody()->MoveBy(3.0e38f, 0.0f), v->GetBody()->MoveBy(3.0e38f, 0.0f), m.Frames(1);
    ASSERT_FALSE(std::isfinite(v->GetBody()->GetPose().x));
    EXPECT_EQ((std::vector<float>{v->GetX(), v->GetY(), v->GetAngle()}), (std::vector<float>{150.0f, 100.0f, 30.0f}));

    EXPECT_FALSE(v->IsWrecked());
    v->SetHealth(-5.0f), m.Frames(1);
    v->SetHealth(50.0f), m.Frames(1);
    EXPECT_TRUE(v->IsWrecked());

    RecordingClient client;
    m.game->SetHandlers(&m.server, &client);
    m.game->SetActiveHandler(&client);
    v->SetPositionAngle(400.0f, 300.0f, 90.0f), m.Frames(1); // as replication writes it
    EXPECT_EQ(std::make_pair(v->GetBody()->GetPose().x, v->GetBody()->GetPose().y), std::make_pair(400.0f, 300.0f));
    // What a client takes from the network: up to a million units out and
    // ten turns, a unit beyond held there; anything but a number is the origin.
    auto arrived = [&](float x, float y, float angle) {
        v->SetPositionAngle(x, y, angle), m.Frames(1);
        return std::vector<float>{v->GetX(), v->GetY(), v->GetAngle()};
    };
    EXPECT_EQ(arrived(-1000001.0f, 1000001.0f, 3601.0f), (std::vector<float>{-1.0e6f, 1.0e6f, 3600.0f}));
    EXPECT_EQ(arrived(1000001.0f, -1000001.0f, -3601.0f), (std::vector<float>{1.0e6f, -1.0e6f, -3600.0f}));
    EXPECT_EQ(arrived(std::nanf(""), INFINITY, -INFINITY), (std::vector<float>{0.0f, 0.0f, 0.0f}));

    // A client's copy is built once, when its members have arrived.
    MPAPI::Object* copy = m.game->CreateObject(ObjectKind::Vehicle, 300 << 18);
    m.game->OnObjectReady(copy);
    EXPECT_EQ(static_cast<Vehicle*>(copy)->GetPartCount(), 9);
}

TEST(Arms, MissileTrailAfterALongFrameIsCapped)
{
    Match m;
    int rocket = m.Weapon(7005, {{u"w_speed", {weapontest::Int(1000)}}, {u"w_range", {weapontest::Int(100)}}});
    m.resources.BuildIndex();
    RecordingClient client;
    m.game->SetHandlers(&m.server, &client);
    MissileProjectile missile(rocket, true);
    missile.SetPositionAngle(100.0f, 200.0f, 90.0f);
    MissileProjectile::spawnTrailPuff = KeepPuff;
    missile.Update(0.05f); // the server leaves no trail
    m.game->SetActiveHandler(&client);
    missile.Update(0.05f); // from 10 behind it: a puff every 10
    EXPECT_EQ(puffs.str(),
              "140,200 90 999.219|150,200 90 999.219|160,200 90 999.219|170,200 90 999.219|180,200 90 999.219|");
    puffs.str("");
    missile.Update(30.0f); // capped, 10 apart to the last
    const std::string flood = puffs.str();
    EXPECT_EQ(std::make_pair(std::count(flood.begin(), flood.end(), '|'),
                             flood.substr(flood.rfind('|', flood.size() - 2) + 1)),
              std::make_pair(long(MissileProjectile::kMaxTrailPuffs), std::string("379.961,200 90 998.438|")));
    MissileProjectile::spawnTrailPuff = nullptr;
    // A speed a peer sent backwards or broken leaves no trail.
    EXPECT_EQ(MissileProjectile::TrailPuffs(0.05f, -1000.0f) + MissileProjectile::TrailPuffs(0.05f, std::nanf("")), 0);

    // Whatever the server sent, what a client flies and draws stays within
    // the world's bounds.
    GrenadeProjectile grenade(rocket, 255);
    BulletProjectile bullet(1);
    Trap mine(rocket);
    std::ostringstream kept;
    kept.precision(9); // a unit past the bound shows
    for (Object* o : std::initializer_list<Object*>{&missile, &grenade, &bullet, &mine})
        for (float v : {std::nanf(""), 1.0e30f, -1.0e30f}) {
            o->SetPositionAngle(v, -v, v);
            o->Update(0.01f); // the bullet flies on a little
            kept << o->GetX() << " " << o->GetY() << " " << o->GetAngle() << "|";
        }
    EXPECT_EQ(kept.str(),
              "0 0 0|1000000 -1000000 3600|-1000000 1000000 -3600|0 0 0|1000000 -1000000 3600|-1000000 1000000 -3600|"
              "-7.23998019e-05 -20 0|1000000 -1000020 3600|-1000000 999980 -3600|"
              "0 0 0|1000000 -1000000 3600|-1000000 1000000 -3600|");
}
