#include "PlayerFixture.h"

#include "engine/core/StringKit.h"
#include "game/world/arms/WeaponFire.h"
#include "game/world/net/GameMessage.h"
#include "game/world/objects/RecordingOutput.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/system/PlayerRoster.h"
#include "support/Golden.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace playertest;
namespace In = PlayerInputFlags;

namespace {

constexpr float kFrame = 1.0f / 64.0f; // exact in binary, so timers land on whole frames

void Frames(Player* p, uint32_t flags, int frames)
{
    p->SetInputState(flags, 0, 0, 0, 0);
    for (int i = 0; i < frames; ++i)
        p->Update(kFrame);
}

float Distance(Player* p, float x0, float y0) { return std::hypot(p->GetX() - x0, p->GetY() - y0); }

} // namespace

// Each leg starts the player afresh and runs its keys; the trace keeps the
// whole motion state after it: place, velocity, walk and strafe, spread,
// breath and health. Diagonals are normalised, sprint and crouch scale, water
// slows, a wall stops the step across and keeps the part along it, the map's
// edge holds, relative moving turns the keys with the facing, a crouched
// diver loses breath, then health each second until he drowns, and the
// dead stand still, or fly over the map looking around.
TEST(PlayerMovement, EveryLegOfKeysLeavesItsExactMotionState)
{
    PlayerWorld w;
    Player* p = w.Spawn(0, 100, 100);
    struct Leg {
        float x, y, angle;
        uint32_t keys;
        int frames, relative;
    };
    const Leg legs[] = {{100, 100, 0, In::Up | In::Left, 32, 0},
                        {100, 100, 0, In::Down | In::Sprint, 16, 0},
                        {100, 100, 0, In::Down | In::Sprint | In::Crouch, 16, 0},
                        {100, 400, 0, In::Right, 8, 0},
                        {230, 150, 0, In::Right | In::Down, 64, 0},
                        {30, 30, 0, In::Up | In::Left, 16, 0},
                        {490, 490, 0, In::Down | In::Right, 16, 0},
                        {100, 100, 45, In::Up, 16, 1},
                        {100, 100, 200, In::Left, 16, 1},
                        {100, 100, 90, In::Right | In::Down, 24, 0},
                        {100, 400, 0, In::Crouch, 1024, 0},
                        {100, 400, 0, In::Crouch, 512, 0},
                        {100, 100, 0, In::Right, 10, 2},
                        {100, 100, 0, In::LookAround | In::Right | In::Down, 10, 3},
                        {100, 100, 0, In::LookAround | In::Left | In::Up, 20, 3}};
    std::string trace;
    for (const Leg& leg : legs) {
        p->SetJoinFlag(leg.relative);
        if (leg.relative >= 2)
            p->SetHealth(0);
        if (leg.relative == 3) // the host's own, looking around
            w.server.SetLocalPlayerId(p->GetNetworkId());
        p->SetPositionAngle(leg.x, leg.y, leg.angle);
        Frames(p, leg.keys, leg.frames);
        float x, y, vx, vy;
        p->GetPosition(&x, &y);
        p->GetVelocity(&vx, &vy);
        trace += Util::Format("%.2f %.2f v %.2f %.2f walk %.3f %d spread %.3f breath %.2f health %.1f kills %d\n", x, y,
                              vx, vy, p->GetWalkPhase(), int(p->IsStrafing()), p->GetDispersionValue(), p->GetBreath(),
                              p->GetHealth(), w.mode->kills);
    }
    TestSupport::ExpectMatchesGoldenText("game/world/player/golden", "movement", trace);
}

TEST(PlayerFiring, RateClipChangeAndSpreadFollowTheWeapon)
{
    PlayerWorld w;
    Player* p = w.Spawn(0, 100, 100);
    ASSERT_TRUE(p->PickUpWeapon(kRifle, -1));
    int ammo = 0;
    EXPECT_EQ(std::make_pair(Clip(p, kRifle, &ammo), ammo), std::make_pair(5, 5)) << "the rest is ammunition";
    p->SelectWeapon(kRifle);
    w.server.SetLocalPlayerId(p->GetNetworkId()); // the host's own: its screen shows the reload bar
    Frames(p, In::Shoot, 20);                     // 125 ms between shots: frames 0, 8 and 16
    // The state word as it goes to peers: firing alone is 2. Only a charge brings its detonator.
    EXPECT_EQ(std::make_tuple(Clip(p, kRifle), p->GetStateFlags(), p->GetInventory().HasWeapon(kDetonator)),
              std::make_tuple(2, uint16_t(2), false));
    Frames(p, In::Shoot, 14);
    EXPECT_EQ(std::make_pair(Clip(p, kRifle), p->GetReloadTimer() > 0.0f), std::make_pair(0, true))
        << "an empty clip starts the clip change";
    // The game's frames run the clip change and the bar's time left alike.
    auto frames = [&](int n) {
        p->SetInputState(0, 0, 0, 0, 0);
        for (int i = 0; i < n; ++i)
            w.game->Update(kFrame);
    };
    frames(20);
    EXPECT_EQ(std::make_pair(Clip(p, kRifle), w.game->countdown), std::make_pair(0, 0.5f - 20 * kFrame))
        << "the clip change takes 0.5 s";
    frames(12);
    EXPECT_EQ(std::make_tuple(w.game->countdown, Clip(p, kRifle, &ammo), ammo), std::make_tuple(0.0f, 5, 0));
    Frames(p, In::Reload, 40);
    EXPECT_EQ(p->GetReloadTimer(), 0.0f) << "no ammunition, no clip change";
    // A held trigger on an empty clip clicks once, and not while a round is left to load.
    RecordingOutput heard;
    IObjectOutput* output = std::exchange(Services().output, &heard);
    p->GetInventory().FindWeapon(kRifle, false)->clip = 0;
    Frames(p, In::Shoot, 3);
    Frames(p, 0, 1);
    p->GetInventory().FindAmmo(kRifleAmmo)->amount = 1;
    Frames(p, In::Shoot, 1);
    Services().output = output;
    EXPECT_EQ(heard.named.size(), 1u);

    // Spread: base plus the player's dispersion; recoil adds up to max - base.
    Player* q = w.Spawn(0, 150, 100);
    q->PickUpWeapon(kRifle, -1);
    const auto shot = [q] {
        float spread = -2;
        return FireWeapon(q, kRifle, 0, 0, &spread) ? spread : -1.0f;
    };
    std::vector<float> spreads{shot(), shot()}; // the second within the cooldown
    q->SetFireCooldown(0);
    spreads.push_back(shot());
    for (int i = 0; i < 8; ++i, q->SetFireCooldown(0))
        FireWeapon(q, kRifle, 0, 0);
    spreads.push_back(q->GetDispersionValue());
    q->SetInputState(In::Sprint, 0, 0, 0, 0);
    q->GetInventory().FindWeapon(kRifle, false)->clip = 1;
    spreads.push_back(shot());
    EXPECT_EQ(spreads, (std::vector<float>{2, -1, 3, 4, 10})) << "sprinting doubles the player's part";

    // One press starts a round-by-round clip change that loads a round per change up to a full clip.
    Player* s = w.Spawn(7, 200, 100);
    s->PickUpWeapon(kShotgun, -1);
    s->GetInventory().FindWeapon(kShotgun, false)->clip = 2;
    s->SelectWeapon(kShotgun);
    Frames(s, In::Reload, 1);
    Frames(s, 0, 19); // one change of 0.3 s
    const int once = Clip(s, kShotgun, &ammo), ammoOnce = ammo;
    Frames(s, 0, 100);
    EXPECT_EQ(std::make_tuple(once, ammoOnce, Clip(s, kShotgun, &ammo), ammo), std::make_tuple(3, 5, 6, 2));

    // Extended values (crouched, standing, moving) set the spread at rest, in shallow water too, and on each shot.
    enum : int { kShallow = 7, kSteady = 14 << 18, kSettled = 16 << 18 };
    Param(w.Make(ResourceClass::Floor, kShallow), u"water", {0.8f});
    Player* r = w.Spawn(0, 400, 400);
    for (auto [id, moving] : {std::pair{kSteady, 0.5f}, {kSettled, 0.0f}}) { // either end alone, however small
        w.Weapon(id, 2, 0, u"rifle_ammo", 5, 0, 500);
        w.resources.BuildIndex();
        auto* block = static_cast<ObjectResource*>(w.resources.GetById(id));
        Param(block, u"w_dispersion_ex", {0.5f - moving, 3.0f, moving});
        Services().weapons->AddWeapon(block);
        r->PickUpWeapon(id, -1);
    }
    w.world->SetTileVariant(12, 12, w.resources.GetIndexOfId(kShallow), 0);
    for (int id : {kSettled, kSteady}) {
        r->SelectWeapon(id);
        Frames(r, 0, 1);
        EXPECT_FLOAT_EQ(r->GetDispersionValue(), 3.0f - 20.0f * kFrame) << "the stand value, less a frame's drop";
    }
    r->SetInputState(In::Left, 0, 0, 0, 0);
    FireWeapon(r, kSteady, 0, 0);
    const float walking = r->GetDispersionValue();
    Frames(r, In::Crouch, 1);
    FireWeapon(r, kSteady, 0, 0);
    const float crouched = r->GetDispersionValue();
    FireWeapon(r, kSettled, 0, 0);
    EXPECT_EQ(std::make_tuple(walking, crouched, r->GetDispersionValue()), std::make_tuple(0.5f, 0.0f, 0.5f))
        << "moving, then crouched with each";

    // Nothing fires on a client.
    w.game->SetActiveHandler(&w.client);
    s->SetFireCooldown(0);
    EXPECT_FALSE(FireWeapon(s, kShotgun, 0, 0));
}

TEST(PlayerLife, ArmourDeathScoredOnceOnlyWhileServingAndRespawnAfterFiveSeconds)
{
    PlayerWorld w;
    Player* a = w.Spawn(0, 100, 100);
    for (auto [armour, health, left] :
         {std::tuple{0.f, 50.f, 0.f}, {10.f, 60.f, 0.f}, {40.f, 90.f, 0.f}, {100.f, 90.f, 60.f}}) {
        a->SetHealth(100);
        a->SetArmour(armour);
        a->TakeBulletDamage(50, 0, nullptr, 0, 0, false, kRifle);
        EXPECT_EQ(std::make_pair(a->GetHealth(), a->GetArmour()), std::make_pair(health, left)) << armour;
    }
    a->SetHealth(100);
    a->SetArmour(5);
    a->TakeBlastDamageFrom(0, 0, 30, nullptr, -1);
    Player* spectator = w.Spawn(-1, 300, 300);
    spectator->TakeBulletDamage(50, 0, a, 0, 0, false, kRifle);
    EXPECT_EQ(std::make_pair(a->GetHealth(), spectator->GetHealth()), std::make_pair(75.0f, 100.0f));

    Player* victim = w.Spawn(7, 400, 100);
    victim->PickUpWeapon(kRifle, -1);
    victim->SelectWeapon(kRifle);
    w.game->SetActiveHandler(&w.client);
    victim->TakeBulletDamage(500, 0, a, 0, 0, false, kRifle);
    EXPECT_FLOAT_EQ(victim->GetHealth(), 100.0f) << "a client decides no hits";
    w.game->SetActiveHandler(&w.server);
    w.server.sent.clear();
    victim->TakeBulletDamage(500, 0, a, 0, 0, true, kRifle);
    victim->TakeBulletDamage(500, 0, a, 0, 0, true, kRifle);
    victim->TakeBlastDamageFrom(0, 0, 500, a, -1);
    EXPECT_EQ(w.server.sent, std::vector<int>{int(GameMessage::Blood)}) << "blood even for the killing hit";
    EXPECT_EQ(std::make_tuple(w.mode->kills, w.mode->lastKiller, victim->GetCurrentWeapon(),
                              victim->GetInventory().GetWeaponCount()),
              std::make_tuple(1, a, -1, 0));

    Frames(victim, In::Respawn | In::Right, 319); // 4.98 s
    EXPECT_EQ(std::make_tuple(victim->IsAlive(), Distance(victim, 400, 100), w.mode->spawns),
              std::make_tuple(false, 0.0f, 0));
    Frames(victim, In::Respawn, 1);
    // Back at the mode's start point of team 7.
    EXPECT_EQ(std::make_tuple(victim->IsAlive(), w.mode->spawns, victim->GetHealth(), victim->GetArmour(),
                              victim->GetBreath(), Distance(victim, 400, 80), w.mode->kills),
              std::make_tuple(true, 1, 100.0f, 0.0f, 100.0f, 0.0f, 1));
}

TEST(PlayerPickUps, WeaponAmmunitionAndItemRules)
{
    PlayerWorld w;
    Player* p = w.Spawn(0, 100, 100);
    Inventory* host = w.game->GetInventory();
    host->SetWeapon(kShotgun, 6, 0);
    host->SelectWeapon(kShotgun);
    p->PickUpWeapon(kRifle, -1);
    EXPECT_EQ(host->GetSelectedWeapon(), kShotgun) << "another player's first firearm leaves the host's choice";
    EXPECT_FALSE(p->PickUpWeapon(kRifle, -1)) << "the same firearm with rounds left";
    p->GetInventory().FindWeapon(kRifle, false)->clip = 0;
    p->GetInventory().FindAmmo(kRifleAmmo)->amount = 0;
    EXPECT_TRUE(p->PickUpWeapon(kRifle, -1)) << "an empty one refills";
    EXPECT_EQ(Clip(p, kRifle), 5);

    // One weapon of category 3 is carried, explosives aside; a knife is taken again.
    EXPECT_EQ(
        (std::vector<bool>{p->PickUpWeapon(kCharge, -1), p->PickUpWeapon(kShotgun, -1), p->PickUpWeapon(kShotgun, -1),
                           p->PickUpWeapon(kCharge, -1), p->PickUpWeapon(kKnife, -1), p->PickUpWeapon(kKnife, -1)}),
        (std::vector<bool>{true, true, false, true, true, true}));
    p->GetInventory().FindAmmo(kCharges)->amount += 1; // five carried
    EXPECT_TRUE(p->PickUpWeapon(kCharge, -1)) << "one of the two, up to six";
    EXPECT_EQ(p->GetInventory().CountExplosives(), 6);
    EXPECT_FALSE(p->PickUpWeapon(kCharge, -1)) << "six explosives at most";
    // Two secondary weapons of a kind other than the rifle's, a third refused.
    for (int id : {60 << 18, 61 << 18, 62 << 18})
        Services().weapons->AddWeapon(w.Weapon(id, 2, 1, nullptr, 1, 500, 0));
    EXPECT_EQ((std::vector<bool>{p->PickUpWeapon(60 << 18, -1), p->PickUpWeapon(61 << 18, -1),
                                 p->PickUpWeapon(62 << 18, -1)}),
              (std::vector<bool>{true, true, false}));

    Player* first = w.Spawn(0, 100, 100);
    Player* second = w.Spawn(7, 100, 100);
    MemoryConnection told;
    first->SetConnection(&told);
    first->PickUpWeapon(kKnife, -1);
    first->PickUpWeapon(kRifle, -1); // a knife carried: the rifle is not chosen for him
    second->PickUpWeapon(kRifle, -1);
    int taken = 0;
    for (Player* who : {first, first, first, first, second})
        taken += who->PickUpAmmo(kRifleBox);
    EXPECT_EQ(taken, 4) << "5 + 25 + 25 + 5 reach the maximum of 60; the second player gets his own";
    // The owner is told of each weapon taken (the knife chosen), then each new amount of his ammunition type 80.
    EXPECT_EQ(told.sent, (std::vector<uint8_t>{7, 0, 8, 0, 0, 0,  60, 0, 0,  0, 1, 0, 17, 0, 4, 0, 0,  0,  60, 0,  7,
                                               0, 8, 0, 0, 0, 40, 0,  5, 0,  5, 0, 6, 0,  6, 0, 0, 0,  80, 0,  30, 0,
                                               6, 0, 6, 0, 0, 0,  80, 0, 55, 0, 6, 0, 6,  0, 0, 0, 80, 0,  60, 0}));
    first->SetConnection(nullptr);

    p->SetHealth(60);
    // Health and armour up to full, then nothing left to gain.
    std::vector<float> gained;
    for (int i = 0; i < 3; ++i)
        gained.insert(gained.end(), {float(p->PickUpItem(kMedkit)), p->GetHealth(), p->GetArmour()});
    EXPECT_EQ(gained, (std::vector<float>{1, 85, 50, 1, 100, 100, 0, 100, 100}));
}

TEST(PlayerClientState, UntrustedValuesAreRejectedAndHeldKeysSendOnce)
{
    PlayerWorld w;
    Player* p = w.Spawn(0, 100, 100);
    ClientStateConnection c;
    p->SetConnection(&c);
    p->PickUpWeapon(kRifle, -1);
    p->PickUpWeapon(kCharge, -1);
    p->GetInventory().FindAmmo(kCharges)->amount = 0;
    c.sent.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    c.x = nan, c.y = 120, c.facing = nan, c.weapon = kShotgun, c.aimX = nan;
    Frames(p, 0, 1);
    // A weapon the player does not carry is not taken.
    EXPECT_EQ(std::make_tuple(Distance(p, 100, 100), std::isnan(p->GetAngle()), p->GetCurrentWeapon()),
              std::make_tuple(0.0f, false, -1));
    // A small turn spreads the aim by its size and the frame, less crouched.
    c.facing = 0.5f;
    Frames(p, 0, 1);
    EXPECT_FLOAT_EQ(p->GetDispersionValue(), 50.3125f / 64 - 20 * kFrame);
    c.facing = 0, c.flags = In::Crouch;
    Frames(p, 0, 1);
    EXPECT_FLOAT_EQ(p->GetDispersionValue(), (50.3125f + 30.3125f) / 64 - 40 * kFrame);
    EXPECT_EQ(p->GetStateFlags(), uint16_t(4)) << "crouching, as peers get it";
    c.flags = 0, c.x = 1e9f, c.y = -5, c.weapon = kRifle;
    Frames(p, 0, 1);
    EXPECT_EQ(std::make_pair(Distance(p, 512, 0), p->GetCurrentWeapon()), std::make_pair(0.0f, int(kRifle)))
        << "on the map";

    // A placed player takes reports only near his new place; the rifle put away is out of hand.
    p->SetPosition(300, 300);
    c.x = 100, c.y = 100, c.weapon = -1;
    Frames(p, 0, 3);
    EXPECT_EQ(std::make_pair(Distance(p, 300, 300), p->GetCurrentWeapon()), std::make_pair(0.0f, -1));
    for (auto [x, y] : {std::pair{305.0f, 295.0f}, {150.0f, 150.0f}})
        c.x = x, c.y = y, Frames(p, 0, 1);
    EXPECT_FLOAT_EQ(Distance(p, 150, 150), 0.0f);

    // Placing a charge gives the detonator, and says so; holding the remote key removes it once.
    c.weapon = kCharge, c.flags = In::Shoot;
    c.sent.clear();
    Frames(p, 0, 1);
    constexpr uint8_t kUpdate = uint8_t(GameMessage::WeaponUpdate);
    EXPECT_EQ(c.sent, (std::vector<uint8_t>{kUpdate, 0, 8, 0, 0, 0, 48, 0, 0, 0, 0, 0,
                                            kUpdate, 0, 8, 0, 0, 0, 52, 0, 0, 0, 0, 0}))
        << "the charge spent, then the detonator given";
    c.flags = In::Remote;
    c.sent.clear();
    Frames(p, 0, 30);
    // One message: weapon 13 << 18 removed.
    EXPECT_EQ(std::make_pair(c.sent, p->GetInventory().HasWeapon(kDetonator)),
              std::make_pair(std::vector<uint8_t>{int(GameMessage::RemoveWeapon), 0, 4, 0, 0, 0, 52, 0}, false));
    // As does shooting with it in hand.
    p->PickUpWeapon(kCharge, -1);
    c.weapon = kCharge, c.flags = In::Shoot;
    Frames(p, 0, 1);
    const bool placed = p->GetInventory().HasWeapon(kDetonator);
    c.weapon = kDetonator;
    Frames(p, 0, 1);
    EXPECT_EQ(std::make_pair(placed, p->GetInventory().HasWeapon(kDetonator)), std::make_pair(true, false));

    // The facing towards an aim point: half a unit below is down, not the
    // default 0, and half a unit above is up; then to the right, the left and down the right diagonal.
    const auto facing = [](float x, float y) { return std::lround(AngleBetweenPoints(0, 0, x, y) * 10.0f); };
    EXPECT_EQ((std::vector<long>{facing(0, 0.5f), facing(0, -0.5f), facing(1, 0), facing(-1, 0), facing(1, 1)}),
              (std::vector<long>{1800, 3600, 900, 2700, 1350}));

    // Replication makes a player for type id 2, of this wire layout: per
    // field its type, delivery flag, zero and whether a member forces it.
    std::unique_ptr<Object> replica(CreateReplicatedObject(2, -1));
    ASSERT_EQ(replica ? replica->GetKind() : -1, 2);
    std::string layout;
    for (const MPAPI::FieldRecord* f = replica->GetFieldTable(); layout.empty() || f[-1].type; ++f)
        layout += Util::Format("%d %d %d %d\n", f->type, f->flags, f->zero, int(f->extra != 0));
    TestSupport::ExpectMatchesGoldenText("game/world/player/golden", "wire_layout", layout);
    p->SetConnection(nullptr);
}

TEST(PlayerRoster, AJoinMakesAPlayerOfTheModeWithItsConnection)
{
    PlayerWorld w;
    ClientStateConnection c;
    Player* p = w.server.AcceptJoin(&c, u"Anna", "uid-1");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->GetConnection() == &c && c.GetPlayerObject() == p);
    EXPECT_FALSE(p->IsAlive()) << "a joined player is a spectator";
    EXPECT_EQ(w.server.AcceptJoin(nullptr, u"anna", "uid-2"), nullptr) << "the name is taken";
    // The handlers' view: figures whole, input and facing passed on.
    PlayerRoster roster;
    roster.SetTeam(p, 1, true, true);
    roster.SetRelativeMoving(p, true);
    roster.SetInput(p, In::Up | In::Shoot, 135.0f, 0, kCharge, 0, 0);
    p->AddFrags(3);
    p->SetPositionAngle(96.5f, 40.25f, p->GetAngle());
    const IPlayerRoster::Figures f = roster.GetFigures(p);
    EXPECT_EQ(std::make_tuple(f.team, f.frags, f.captures, f.rank, f.health, f.x, f.y, p->GetInputFlags(),
                              p->GetAngle(), p->GetCurrentExplosive(), p->GetStateFlags() & Player::RelativeMoving),
              std::make_tuple(0, 3, 0, 0, 100.0f, 96.5f, 40.25f, uint32_t(In::Up | In::Shoot), 135.0f, kCharge, 0x40));
    p->SetConnection(nullptr);
    w.game->SetGameMode(nullptr);
    EXPECT_EQ(w.server.AcceptJoin(nullptr, u"Bert", "uid-3"), nullptr) << "no game mode, no player";
}
