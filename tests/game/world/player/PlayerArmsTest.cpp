#include "PlayerFixture.h"

#include "../resources/WeaponTestSupport.h"
#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/BulletProjectile.h"
#include "game/world/arms/Projectile.h"
#include "game/world/arms/Trap.h"
#include "game/world/arms/Vehicle.h"
#include "game/world/arms/WeaponFire.h"
#include "game/world/net/GameMessage.h"
#include "game/world/objects/MissionItem.h"
#include "game/world/objects/ObjectContacts.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/Pickups.h"
#include "game/world/objects/RecordingOutput.h"
#include "game/world/objects/StartPoint.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/state/ObjectManager.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using namespace playertest;
using weapontest::Int;
using weapontest::Word;
namespace In = PlayerInputFlags;

namespace {

enum : int { kGun = 40 << 18, kGrenade = 41 << 18, kMine = 42 << 18, kRemote = 43 << 18, kPistol = 44 << 18 };
enum : int { kRocket = 45 << 18, kSmokeRocket = 46 << 18 };

// The world's players, weapons and arms on a served match, with the real
// player side installed by the game state.
struct Armed : PlayerWorld {
    Armed()
    {
        Arm(kGun, 2, 10, {{u"w_shspeed", {Int(100)}}, {u"w_damage", {Int(600)}}});
        Arm(kGrenade, 4, 1,
            {{u"w_type", {Int(1)}},
             {u"w_damage", {Int(300)}},
             {u"w_behaviour", {Word(u"explode"), Int(4)}},
             {u"w_detonation", {Word(u"time"), Int(1000)}}});
        for (int id : {kMine, kRemote})
            Arm(id, 4, 1,
                {{u"w_type", {Int(id == kMine ? 2 : 3)}},
                 {u"w_damage", {Int(300)}},
                 {u"w_range", {Int(3)}},
                 {u"w_detonation", {Word(u"click")}}});
        Arm(kPistol, 1, 7, {{u"w_addonspawn", {Int(1)}}});
        for (int id : {kRocket, kSmokeRocket})
            Arm(id, 3, 1, {{u"w_speed", {Int(100)}}, {u"w_effect", {Word(id == kRocket ? u"none" : u"smoke")}}}, true);
        resources.BuildIndex();
    }
    // A pick-up gives a full clip.
    void Arm(int id, int category, int clip,
             std::initializer_list<std::pair<const char16_t*, std::initializer_list<ParameterValue>>> params,
             bool flies = false)
    {
        ObjectResource* block = Make(ResourceClass::Weapon, id);
        if (flies) { // a weapon with a projectile picture fires missiles
            GraphicsResource* picture = resources.CreateGraphicsResource(nullptr, 0, 0, 8, 8);
            picture->SetFileNameA("projectile");
            block->AddGraphicsLink(picture);
        }
        for (auto [name, value] : {std::pair{u"w_category", category}, {u"w_clip", clip}, {u"w_pickclip", clip}})
            weapontest::AddParam(block, name, {Int(value)});
        for (auto& p : params)
            weapontest::AddParam(block, p.first, p.second);
        Services().weapons->AddWeapon(block);
    }
    // What lies in the world is taken only with a picture of it.
    void Picture(int id) { static_cast<ObjectResource*>(resources.GetById(id))->SetGraphics(picture); }
    FakeTexture texture;
    GraphicsResource* picture = resources.CreateGraphicsResource(&texture, 0, 0, 32, 32);
    void Frames(int n, float dt = 1.0f / 64.0f)
    {
        for (int i = 0; i < n; ++i)
            game->Update(dt);
    }
    int CountKind(int kind)
    {
        int n = 0;
        Services().objects->ForEachObject([&](Object* o) { n += o->GetKind() == kind; });
        return n;
    }
    // The player's last trap, or other arms of his of that kind.
    template <class T = Trap> T* Owned(int owner, int kind = ObjectKind::Trap)
    {
        T* found = nullptr;
        Services().objects->ForEachObject([&](Object* o) {
            if (o->GetKind() == kind && static_cast<T*>(o)->GetOwnerId() == owner)
                found = static_cast<T*>(o);
        });
        return found;
    }
};

// Fires the weapon in hand once through the player's own update.
void Pull(Armed& w, Player* p, int weapon)
{
    p->PickUpWeapon(weapon, -1);
    p->SelectWeapon(weapon);
    p->SetInputState(In::Shoot, 0, 0, 0, 0);
    w.Frames(1);
    p->SetInputState(0, 0, 0, 0, 0);
}

} // namespace

TEST(PlayerArms, AShotKillsTheEnemyOnceOnTheServerAndStopsAtAWall)
{
    Armed w;
    Player* shooter = w.Spawn(0, 100, 420);
    shooter->SetAngle(90); // along +x
    Player* enemy = w.Spawn(7, 200, 420);
    Player* mate = w.Spawn(0, 150, 420);
    Pull(w, shooter, kGun);
    EXPECT_EQ(w.CountKind(ObjectKind::Bullet), 1) << "the shot is a bullet of the gun";
    w.Frames(20);
    EXPECT_FLOAT_EQ(mate->GetHealth(), 100.0f) << "team mates are shot through";
    // The corpse stays.
    EXPECT_EQ(std::make_tuple(enemy->IsAlive(), w.mode->kills, w.mode->lastKiller, w.CountKind(ObjectKind::Bullet),
                              w.CountKind(ObjectKind::DeadPlayer)),
              std::make_tuple(false, 1, shooter, 0, 1));

    // Behind the wall column (x 256..288) nobody is hit.
    Player* covered = w.Spawn(7, 330, 200);
    shooter->SetPositionAngle(200, 200, 90);
    shooter->SetFireCooldown(0);
    Pull(w, shooter, kGun);
    w.Frames(40);
    EXPECT_EQ(std::make_pair(covered->GetHealth(), w.CountKind(ObjectKind::Bullet)), std::make_pair(100.0f, 0))
        << "wall";

    // A client's copy of a bullet decides nothing.
    w.game->SetActiveHandler(&w.client);
    BulletProjectile* copy = CreateBullet(300, 200, 90, kGun, 0);
    copy->SetOwnerId(shooter->GetNetworkId());
    copy->SetDamage(300);
    w.Frames(20);
    EXPECT_EQ(std::make_pair(covered->GetHealth(), w.mode->kills), std::make_pair(100.0f, 1));

    // A shot scattered over 2.5 degrees off the facing flies only 200 units;
    // one less far off (2.4) goes the aimed distance.
    w.game->SetActiveHandler(&w.server);
    Player* far = w.Spawn(7, 380, 480);
    shooter->SetPositionAngle(80, 470, 90);
    const WeaponDef& gun = *Services().weapons->FindWeapon(kGun);
    CreateProjectile(gun, shooter, 80, 470, 93, 0, 400);
    w.Frames(5, 0.01995f);
    EXPECT_EQ(w.CountKind(ObjectKind::Bullet), 2) << "199.5 units out it flies on, beside the client's copy";
    w.Frames(20);
    EXPECT_FLOAT_EQ(far->GetHealth(), 100.0f);
    CreateProjectile(gun, shooter, 80, 470, 92.4f, 0, 400);
    w.Frames(20);
    EXPECT_FALSE(far->IsAlive());
    // Point-blank: a body half a unit ahead of the shot's start, 10 beside it.
    Player* close = w.Spawn(7, 80.5f, 480);
    CreateProjectile(gun, shooter, 80, 470, 90, 0, 400);
    w.Frames(1);
    EXPECT_FALSE(close->IsAlive());
    // One standing just before the wall, both within the bullet's first step, is hit.
    Player* before = w.Spawn(7, 244, 300);
    CreateProjectile(gun, shooter, 200, 300, 90, 0, 400);
    w.Frames(1);
    EXPECT_FALSE(before->IsAlive());
}

// A rocket leaves along its shooter's aim as his; on a client a smoke rocket
// trails puffs along its flight, a plain one none.
TEST(PlayerArms, ARocketFliesAsItsShootersAndOnlyASmokeRocketTrails)
{
    Armed w;
    static std::vector<float> puffs; // the angles puffs were laid along
    auto spawnPuff = std::exchange(MissileProjectile::spawnTrailPuff,
                                   [](float, float, float angle, float) { puffs.push_back(angle); });
    std::vector<float> angles; // each shooter's rocket's; -1 for none of his
    for (auto [weapon, angle] : {std::pair{kRocket, 90.0f}, {kSmokeRocket, 180.0f}}) {
        Player* shooter = w.Spawn(0, 100, 420);
        shooter->SetAngle(angle);
        Pull(w, shooter, weapon);
        auto* rocket = w.Owned<MissileProjectile>(shooter->GetNetworkId(), ObjectKind::Missile);
        angles.push_back(rocket ? rocket->GetAngle() : -1.0f);
    }
    w.game->SetActiveHandler(&w.client);
    w.Frames(1, 0.25f);
    MissileProjectile::spawnTrailPuff = spawnPuff;
    EXPECT_EQ(angles, (std::vector<float>{90.0f, 180.0f}));
    EXPECT_EQ(puffs, std::vector<float>(3, 180.0f)) << "one every 10 of the 25 flown";
}

TEST(PlayerArms, AThrownGrenadeKillsInTheOpenButNotThroughAWall)
{
    Armed w;
    Player* thrower = w.Spawn(0, 200, 100);
    // A server numbers the objects it makes while playing from 0x80000000.
    thrower->SetNetworkId(int32_t(0x80000005u));
    thrower->SetAngle(180); // down the screen
    Player* open = w.Spawn(7, 200, 180);
    Player* covered = w.Spawn(7, 310, 120); // beyond the wall column
    thrower->PickUpWeapon(kGrenade, -1);
    thrower->SetCurrentExplosive(kGrenade);
    thrower->RequestThrow(255);
    w.Frames(1);
    ASSERT_EQ(w.CountKind(ObjectKind::Grenade), 1);
    Projectile* grenade = w.Owned<Projectile>(thrower->GetNetworkId(), ObjectKind::Grenade);
    // It leaves 20 units ahead, along the facing turned with the game's 3.1516.
    EXPECT_LT(std::hypot(grenade->GetX() - 199.9f, grenade->GetY() - 120.0f), 0.01f);
    w.server.sent.clear();
    w.Frames(70); // a one-second fuse
    // The blast is credited to the thrower.
    EXPECT_EQ(std::make_tuple(w.CountKind(ObjectKind::Grenade), open->IsAlive(), w.mode->lastKiller,
                              covered->GetHealth(),
                              std::count(w.server.sent.begin(), w.server.sent.end(), int(GameMessage::Explosion))),
              std::make_tuple(0, false, static_cast<Object*>(thrower), 100.0f, 1L));

    // Asked for more, a throw goes at full power, 255; killed with a grenade
    // armed in hand, a player lets it go at power 30.
    const_cast<WeaponDef*>(Services().weapons->FindWeapon(kGrenade))->speed = 255;
    covered->PickUpWeapon(kGrenade, -1);
    covered->SetCurrentExplosive(kGrenade);
    covered->RequestThrow(300);
    w.Frames(1);
    EXPECT_FLOAT_EQ(w.Owned<Projectile>(covered->GetNetworkId(), ObjectKind::Grenade)->GetSpeed(), 255.0f);
    // The thrown one's place is taken from the spare ones.
    covered->GetInventory().SetWeapon(kGrenade, 0, 1), w.Frames(1);
    int spare = -1;
    EXPECT_EQ(std::make_pair(Clip(covered, kGrenade, &spare), spare), std::make_pair(1, 0));
    covered->SetCurrentExplosive(kGrenade);
    covered->SetInputState(PlayerInputFlags::Crouch, 0, 0, 0, 0), w.Frames(1);
    EXPECT_FALSE(covered->IsGrenadeArmed()) << "the throw key arms it, crouching does not";
    covered->SetInputState(PlayerInputFlags::Throw, 0, 0, 0, 0);
    w.Frames(1);
    covered->Kill(open, false, kGrenade, false);
    grenade = w.Owned<Projectile>(covered->GetNetworkId(), ObjectKind::Grenade);
    ASSERT_NE(grenade, nullptr);
    EXPECT_FLOAT_EQ(grenade->GetSpeed(), 30.0f);
}

// A blast falls off from its damage at the centre to nothing at its radius
// (4 tiles: 128); walls take a quarter of it; below -40 health a blast gibs.
TEST(PlayerArms, ABlastFallsOffToItsRadiusCracksWallsAndGibsBelowMinusForty)
{
    Armed w;
    Player* edge = w.Spawn(0, 48, 208);       // 128 off the blast at (176, 208)
    Player* grazed = w.Spawn(0, 176, 335.5f); // 127.5 off
    Player* killed = w.Spawn(0, 176, 144);    // 64 off
    CreateGrenade(kGrenade, 176, 208, 0);
    w.Frames(70);
    ASSERT_EQ(w.CountKind(ObjectKind::Grenade), 0);
    // Walls 96 and 115.4 off.
    EXPECT_EQ(std::make_tuple(edge->GetHealth(), grazed->GetHealth(), killed->IsAlive(), w.world->GetDamage(8, 6),
                              w.world->GetDamage(8, 8)),
              std::make_tuple(100.0f, 100.0f - 300.0f * 0.5f / 128, false, 18, 7));

    // 140 everywhere at once: 100 health is left lying at -40, 98.8 gibbed;
    // blasts 100 apart over the whole map crack the walls far off too.
    const int debris = w.CountKind(ObjectKind::Mess), blasts = w.server.blasts;
    ASSERT_EQ(w.world->GetDamage(8, 2), 0);
    FakeAudioBuffer gib;
    CommonMedia media;
    media.gibs[0] = media.gibs[1] = media.gibs[2] = &gib;
    RecordingOutput heard;
    CommonMedia* noMedia = std::exchange(Services().media, &media);
    IObjectOutput* output = std::exchange(Services().output, &heard);
    w.game->DamageEverything(14);
    Services().media = noMedia, Services().output = output;
    EXPECT_EQ(heard.played, (std::vector<std::vector<float>>{{176, 335.5f, 0.3f}})) << "only the gibbed is heard";
    EXPECT_EQ(std::make_tuple(w.CountKind(ObjectKind::DeadPlayer), w.CountKind(ObjectKind::Mess), w.server.blasts,
                              w.server.lastBlast),
              std::make_tuple(1, debris + 6, blasts + 36, std::vector<float>{500, 500, 140, 200}));
    EXPECT_GT(w.world->GetDamage(8, 2), 0);

    // Fire burns 200 less the distance into whoever lives within 200 and in
    // sight of it, for a player that exists.
    Player* burner = w.Spawn(7, 300, 100); // the wall between it and (200, 100)
    Player *near = w.Spawn(0, 150, 460), *mid = w.Spawn(0, 250, 460), *far = w.Spawn(0, 299.5f, 460),
           *out = w.Spawn(0, 300.5f, 460);
    const int id = burner->GetNetworkId();
    out->SetHealth(90); // just beyond the reach nothing is healed either
    IPlayerContacts* fire = Services().contacts;
    EXPECT_EQ(std::make_tuple(fire->ApplyFireDamage(id + 99, 100, 460, kGun), fire->ApplyFireDamage(id, NAN, 460, kGun),
                              fire->ApplyFireDamage(id, 100, 460, kGun), fire->ApplyFireDamage(id, 200, 100, kGun)),
              std::make_tuple(false, false, true, true));
    EXPECT_EQ(std::make_tuple(near->IsAlive(), mid->GetHealth(), far->GetHealth(), out->GetHealth(),
                              burner->GetHealth(), w.mode->lastKiller),
              std::make_tuple(false, 50.0f, 99.5f, 90.0f, 100.0f, static_cast<Object*>(burner)));
}

TEST(PlayerArms, AMineGoesOffForWhoeverStepsOnIt)
{
    Armed w;
    Player* placer = w.Spawn(0, 100, 420);
    placer->SetAngle(135);
    Pull(w, placer, kMine);
    Trap* mine = w.Owned(placer->GetNetworkId());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetAngle(), 135.0f) << "it lies as its placer faced";
    placer->SetPositionAngle(100, 300, 0);
    w.Frames(10);
    EXPECT_TRUE(mine->IsArmed()) << "armed once nobody stands on it";
    // The placer's own side is not spared.
    Player* mate = w.Spawn(0, 100, 420);
    w.Frames(200);
    EXPECT_TRUE(!w.Owned(placer->GetNetworkId()) && !mate->IsAlive() && w.mode->lastKiller == placer);
}

TEST(PlayerArms, DroppingADetonatorHandsOverOnlyItsOwnersCharges)
{
    Armed w;
    Player* a = w.Spawn(0, 60, 420);
    Player* b = w.Spawn(7, 200, 420);
    Pull(w, a, kRemote);
    Pull(w, b, kRemote);
    Trap* charge = w.Owned(a->GetNetworkId());
    Trap* other = w.Owned(b->GetNetworkId());
    ASSERT_TRUE(charge && other && charge != other);
    ASSERT_TRUE(a->GetInventory().HasWeapon(kDetonator)) << "a charge comes with its detonator";

    // The detonator in hand leaves by the drop key.
    w.Picture(kDetonator), w.Picture(kGun);
    a->SelectWeapon(kDetonator);
    a->SetInputState(In::Drop, 0, 0, 0, 0);
    w.Frames(1);
    const int tag = charge->GetParkedKey();
    EXPECT_EQ(std::make_tuple(a->GetInventory().HasWeapon(kDetonator), w.CountKind(ObjectKind::Weapon), tag != 0,
                              charge->GetOwnerId(), other->GetOwnerId()),
              std::make_tuple(false, 1, true, 0, b->GetNetworkId()))
        << "another player's charge stays its own";

    // Whoever picks the detonator up, once its dropper stepped off it, takes over exactly the parked charge.
    auto lyingOf = [](int id) {
        Object* found = nullptr;
        Services().objects->ForEachObject([&](Object* o) { found = o->GetDefinitionId() == id ? o : found; });
        return found;
    };
    Object* lying = lyingOf(kDetonator);
    ASSERT_NE(lying, nullptr);
    a->SetPosition(60, 300);
    Player* c = w.Spawn(7, lying->GetX() + 16, lying->GetY() + 16);
    Services().contacts->ClaimParkedTraps(c, 0); // claims nothing
    w.Frames(2);
    EXPECT_EQ(charge->GetOwnerId(), c->GetNetworkId()) << "the other charge is seen kept below";
    EXPECT_EQ(DetonateRemoteCharges(c), 1);
    w.Frames(1);
    EXPECT_EQ(w.Owned(c->GetNetworkId()), nullptr) << "set off by its new holder";
    EXPECT_EQ(w.Owned(b->GetNetworkId()), other);

    // Killed with a gun in hand, a holder leaves both, his charge parked;
    // the gun keeps the rounds left in its clip for whoever takes it.
    b->PickUpWeapon(kGun, 4);
    b->SelectWeapon(kGun);
    b->Kill(a, false, kGun, false);
    EXPECT_EQ(std::make_tuple(w.CountKind(ObjectKind::Weapon), other->GetOwnerId(), other->GetParkedKey() != 0),
              std::make_tuple(3, 0, true));
    Object* gun = lyingOf(kGun);
    ASSERT_NE(gun, nullptr);
    Player* taker = w.Spawn(0, gun->GetX() + 16, gun->GetY() + 16);
    w.Frames(2);
    EXPECT_EQ(std::make_pair(taker->GetInventory().HasWeapon(kGun), Clip(taker, kGun)), std::make_pair(true, 4));
}

TEST(PlayerArms, APickUpGoesOnceToTheFirstOfTwoPlayers)
{
    Armed w;
    w.Picture(kRifleBox);
    // Reach is a square of 15 about the box's centre (116, 116), its edge outside.
    Player* first = w.Spawn(0, 131, 116);
    Player* second = w.Spawn(7, 116, 101);
    auto* box = static_cast<Ammo*>(CreateObjectByType(kRifleBox, 100, 100));
    ASSERT_NE(box, nullptr);
    w.Frames(2);
    EXPECT_FALSE(box->IsTaken());
    first->SetPosition(130.5f, 101.5f); // a corner, beyond a circle of 15
    second->SetPosition(118, 118);
    w.Frames(30);
    const int taken = first->GetInventory().FindAmmo(kRifleAmmo)->amount;
    w.Frames(30);
    // The box's 25 rounds, to the first and once.
    EXPECT_EQ(std::make_tuple(box->IsTaken(), taken, second->GetInventory().FindAmmo(kRifleAmmo)->amount,
                              first->GetInventory().FindAmmo(kRifleAmmo)->amount),
              std::make_tuple(true, 25, 0, 25));

    // With six explosives carried a charge on the ground is refused and stays.
    static_cast<ObjectResource*>(w.resources.GetById(kCharge))->SetGraphics(box->GetDefinition()->GetGraphics());
    for (int i = 0; i < 3; ++i)
        second->PickUpWeapon(kCharge, -1);
    auto* charge = static_cast<::Weapon*>(CreateObjectByType(kCharge, 102, 102));
    w.Frames(2);
    EXPECT_EQ(std::make_pair(charge->IsTaken(), second->GetInventory().CountExplosives()), std::make_pair(false, 6));
}

namespace {

// The shared spawn rule: a start point of the team and the spawn weapons.
class StartPointMode : public CountingMode {
public:
    void SpawnPlayer(Player* p) override
    {
        if (StartPoint* point = PickStartPoint(p->GetTeam()))
            p->SetPosition(point->GetX(), point->GetY());
        Services().game->GiveSpawnWeapons(p);
        ++spawns;
    }
};

} // namespace

TEST(PlayerArms, DeathLeavesACorpseAndRespawnIsAtAStartPointOfTheTeam)
{
    Armed w;
    auto* mode = new StartPointMode();
    w.game->SetGameMode(mode);
    Param(w.Make(ResourceClass::StartPoint, 50 << 18), u"team_id", {1.0f});
    Param(w.Make(ResourceClass::StartPoint, 51 << 18), u"team_id", {8.0f});
    w.resources.BuildIndex();
    CreateObjectByType(50 << 18, 64, 64);
    CreateObjectByType(51 << 18, 448, 448);
    Player* victim = w.Spawn(7, 150, 300);
    victim->TakeBulletDamage(500, 0, nullptr, 150, 300, false, kGun);
    EXPECT_EQ(w.CountKind(ObjectKind::DeadPlayer), 1);
    victim->SetInputState(In::Respawn, 0, 0, 0, 0);
    w.Frames(330);
    ASSERT_TRUE(victim->IsAlive());
    EXPECT_EQ(std::make_tuple(mode->spawns, victim->GetX(), victim->GetY()), std::make_tuple(1, 448.0f, 448.0f));
    EXPECT_TRUE(victim->GetInventory().HasWeapon(kPistol)) << "handed out at spawn";

    // In water nobody leaves a corpse.
    Player* swimmer = w.Spawn(0, 3 * 32 + 16, 12 * 32 + 16);
    swimmer->TakeBulletDamage(500, 0, nullptr, 0, 0, false, kGun);
    EXPECT_EQ(w.CountKind(ObjectKind::DeadPlayer), 1);
}

TEST(PlayerArms, AFlagIsCarriedUntilDeathAndAVehicleSeatNeverOutlivesItsPlayer)
{
    Armed w;
    ObjectResource* flag = w.Make(ResourceClass::MissionItem, 60 << 18);
    flag->SetGraphics(w.picture);
    Param(flag, u"type", {}, u"flag_blank");
    w.resources.BuildIndex();
    Player* carrier = w.Spawn(0, 216, 101);
    Object* item = CreateObjectByType(60 << 18, 200, 100);
    ASSERT_NE(item, nullptr);
    w.Frames(2);
    EXPECT_EQ(carrier->GetMissionItemCount(), 0) << "15 off the flag's centre is out of reach";
    carrier->SetPosition(230.5f, 130.5f);
    w.Frames(1);
    ASSERT_EQ(carrier->GetMissionItemCount(), 1);
    Pull(w, carrier, kMine);
    EXPECT_EQ(std::make_pair(static_cast<Object*>(carrier->GetMissionItem(0)), w.CountKind(ObjectKind::Trap)),
              std::make_pair(item, 0))
        << "no charge beside a flag";

    carrier->SetPositionAngle(100, 140, 0);
    w.server.sent.clear();
    carrier->TakeBulletDamage(500, 0, nullptr, 0, 0, false, kGun);
    // Dropped on the centre of the tile underfoot.
    EXPECT_EQ(std::make_tuple(carrier->GetMissionItemCount(), item->GetX(), item->GetY()),
              std::make_tuple(0, 112.0f, 144.0f));
    EXPECT_EQ(std::count(w.server.sent.begin(), w.server.sent.end(), int(GameMessage::MissionItemsDropped)), 1);

    // Seats and players let go of each other whichever goes first.
    auto* car = new Vehicle(-1);
    Player* driver = w.Spawn(0, 300, 300);
    car->GetSeat(0)->occupant = driver;
    driver->SetVehicle(car);
    w.Frames(1);
    const uint16_t seated = driver->GetStateFlags(); // as it goes to peers
    delete car;
    w.Frames(1);
    EXPECT_EQ(std::make_tuple(driver->GetVehicle(), seated, driver->GetStateFlags()),
              std::make_tuple(nullptr, uint16_t(0x10), uint16_t(0)));
    auto* bus = new Vehicle(-1);
    bus->GetSeat(1)->occupant = driver;
    driver->SetVehicle(bus);
    delete driver;
    EXPECT_EQ(bus->GetSeat(1)->occupant, nullptr);
    delete bus;
}
