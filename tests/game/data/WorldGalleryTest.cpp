// Every kind the world draws, each in a telling state, on a small field of
// the shipped blocks: by day as a player sees it, and its lit corner by
// night as the editor shows it, with the editor's marks. Compared with
// golden pictures.
#include "ScreenRig.h"

#include "engine/core/Random.h"
#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/Projectile.h"
#include "game/world/arms/Trap.h"
#include "game/world/arms/Vehicle.h"
#include "game/world/map/Light.h"
#include "game/world/modes/MissionItemFlag.h"
#include "game/world/objects/Door.h"
#include "game/world/objects/MissionItem.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/objects/Scenery.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/WeaponTable.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "game/world/system/ObjectFactory.h"

#include <SDL.h>

namespace {

// Definitions of the shipped scripts.
enum : int {
    kGrass = 1,
    kConcrete = 3,
    kBrick = 51,
    kRifle = 78905344,
    kMachineGun = 79167488,
    kGrenade = 79691776,
    kSmokeGrenade = 79953920,
    kRocketLauncher = 80216064,
    kMine = 80478208,
    kCharge = 80740352,
    kWhiteFlag = 28835840,
    kFinnishFlag = 29097984,
    kRussianFlag = 29360128,
    kWoodenDoor = 31457280,
    kMetalDoor = 31719424,
    kWindow = 34078720,
    kPine = 36700160,
    kBirch = 36962304,
    kCrate = 39321600,
    kBarrel = 39583744,
    kSandbags = 39845888,
    kStreetLamp = 41943040,
    kJeep = 44564480,
    kFinnishStart = 26214400,
    kRussianStart = 26476544,
    kPistolBox = 55050240,
    kMedkit = 57671680,
    kArmour = 58195968,
};
constexpr int kFinland = 0, kRussia = 7;
constexpr int kWidth = 18, kHeight = 13; // tiles

class WorldGallery : public testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveDisplay())
            GTEST_SKIP() << "no display";
        {
            // Some shared pictures load once per process: drawn by the
            // second game of its process, as every test's after the first.
            ScreenRig first;
            ASSERT_NO_FATAL_FAILURE(first.Open());
            CommonMedia(first.engine.get(), first.resources.get()).Load();
        }
        ASSERT_NO_FATAL_FAILURE(rig.Open());
        media = std::make_unique<CommonMedia>(rig.engine.get(), rig.resources.get());
        media->Load();
        ASSERT_TRUE(rig.renderer->PrepareTextures());
        world = std::make_unique<World>(rig.resources.get());
        game = std::make_unique<GameSystem>(rig.engine.get(), world.get(), rig.resources.get(), media.get(), nullptr);
        game->SetHandlers(&server, &client);
        ASSERT_TRUE(rig.resources->ApplyItemDefinitions(Services().weapons));
        game->SetRenderer(rig.renderer);
        game->InitObjectRenderBuffers();
        game->SetActiveHandler(&server);
        LayField();
        Util::SeedRandom(10); // a fire with flames of every heat
    }

    // Grass with a concrete yard, a brick wall along its right side and a
    // doorway in it.
    void LayField()
    {
        world->Resize(kWidth, kHeight, 0, 0, 0, 0, -1, -1);
        const int grass = rig.resources->GetIndexOfId(kGrass), concrete = rig.resources->GetIndexOfId(kConcrete),
                  brick = rig.resources->GetIndexOfId(kBrick);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                world->SetTileVariant(x, y, x >= 11 ? concrete : grass, (x * 3 + y) % 4);
        for (int y = 0; y < kHeight; ++y)
            if (y != 6)
                world->SetTileVariant(15, y, brick, 0);
        Services().physics->SetArea(kWidth * 32.0f, kHeight * 32.0f);
        world->BuildMeshes(true);
        world->SetIsHost(true);
        world->BuildWallBodies();
    }

    Player* AddPlayer(int team, float x, float y, float angle, uint32_t input, const char16_t* name, int weapon)
    {
        Player* player = CreatePlayer();
        player->SetTeam(team);
        player->SetPositionAngle(x, y, angle);
        EXPECT_TRUE(player->PickUpWeapon(weapon, -1));
        player->SelectWeapon(weapon);
        player->SetInputState(input, 0.0f, -1, -1, 0.0f);
        player->Update(0.01f);
        client.AddPlayer(player->GetNetworkId(), name, nullptr);
        return player;
    }

    ScreenRig rig;
    std::unique_ptr<CommonMedia> media;
    std::unique_ptr<World> world;
    RecordingServer server;
    RecordingClient client;
    std::unique_ptr<GameSystem> game;
};

} // namespace

TEST_F(WorldGallery, EveryKindByDayAndTheLightsByNight)
{
    const uint32_t light = PlayerInputFlags::Light;
    Player* local = AddPlayer(kFinland, 40, 40, 90, light, u"Aho", kRifle);
    AddPlayer(kFinland, 100, 40, 180, PlayerInputFlags::Crouch, u"Virtanen", kRifle);
    AddPlayer(kRussia, 160, 40, 200, PlayerInputFlags::Shoot, u"Orlova", kMachineGun);
    AddPlayer(kFinland, 230, 110, 0, PlayerInputFlags::Up, u"Laine", kRifle);
    AddPlayer(kRussia, 360, 40, 180, PlayerInputFlags::Left, u"Sokolov", kRifle);
    Player* holder = AddPlayer(kRussia, 262, 318, 270, 0, u"Petrov", kRifle);
    holder->SetHealth(40.0f);
    client.SetLocalPlayerId(local->GetNetworkId());
    Player* carrier = AddPlayer(kFinland, 440, 100, 45, 0, u"Mäki", kRifle);
    auto* flag = static_cast<MissionItem*>(CreateObjectByType(kRussianFlag, 430, 80));
    ASSERT_TRUE(carrier->TakeMissionItem(flag));
    auto* hill = new MissionItemFlag(kWhiteFlag);
    hill->LoadProperties();
    hill->SetPositionAngle(220, 304, 0);
    AddToWorld(hill);
    hill->Update(5.0f), hill->Update(5.0f); // taken by Petrov

    // Corpses of both sides, just fallen, at the end of their fall and a
    // while after with a pool; a body torn by a blast.
    const float ages[] = {0.3f, 0.9f, 5.0f};
    for (int i = 0; i < 6; ++i) {
        Player* p = AddPlayer(i < 3 ? kFinland : kRussia, 30.0f + 55.0f * i, 120.0f, 40.0f * i, 0, u"", kRifle);
        p->SetHealth(0.0f);
        p->Kill(nullptr, false, -1, false);
        static_cast<Object*>(server.added.back())->Update(ages[i % 3] - 0.5f);
    }
    Player* torn = AddPlayer(kRussia, 350, 120, 0, 0, u"", kRifle);
    torn->SetHealth(-50.0f);
    torn->Kill(nullptr, false, -1, true, 330, 110, -1);

    // Half a second of frames at 60 a second: the effects at their ages.
    for (int frame = 0; frame < 30; ++frame) {
        if (frame == 12) {
            SpawnSmoke(150, 260, 30, 40);
            SpawnFireParticle(220, 260);
            SpawnBloodPool(90, 260);
        }
        if (frame == 20) // into the wall, the crate beyond it sheltered
            CreateMissile(kRocketLauncher, 400, 160, true)->SetAngle(80);
        if (frame == 23)
            SpawnExplosion(290, 260, 2);
        if (frame == 24) {
            SpawnExplosion(350, 260, 3);
            SpawnBlood(30, 260, 100);
            CreateDust(20, 390, 30, 1);
        }
        if (frame == 26) {
            CreateMissile(kRocketLauncher, 150, 200, true)->SetAngle(60);
            CreateBullet(420, 160, 100, kRifle, 0);
        }
        game->Update(1.0f / 60.0f);
    }
    Util::SeedRandom(1); // what stands still does not hang on what the effects drew
    CreateBullet(20, 180, 100, kRifle, 0);
    if (auto* grenade = CreateGrenade(kGrenade, 230, 190, 255))
        grenade->SetAngle(120);
    if (auto* grenade = CreateGrenade(kSmokeGrenade, 420, 330, 255))
        grenade->SetAngle(200);
    CreateTrap(kMine, 310, 180);
    CreateTrap(kCharge, 350, 180);
    CreateMissionItemOfType(MissionItem::DroppedFinnish, 140, 320);
    CreateMissionItemOfType(MissionItem::DroppedRussian, 180, 320);
    for (auto [id, x, y] : {std::tuple{kWhiteFlag, 10, 320},
                            {kFinnishFlag, 50, 320},
                            {kRussianFlag, 90, 320},
                            {kRifle, 20, 380},
                            {kPistolBox, 70, 380},
                            {kMedkit, 120, 380},
                            {kArmour, 170, 380},
                            {kPine, 356, -8},
                            {kBirch, 520, 340},
                            {kWindow, 360, 200},
                            {kCrate, 240, 370},
                            {kBarrel, 290, 375},
                            {kSandbags, 330, 380},
                            {kStreetLamp, 440, 340},
                            {kCrate, 520, 130},
                            {kFinnishStart, 404, 380},
                            {kRussianStart, 440, 380}})
        CreateObjectByType(id, float(x), float(y));
    Object* broken = CreateObjectByType(kWindow, 420, 200);
    broken->TakeHit(100, false, 0, 436, 206, 0);
    if (Object* door = CreateObjectByType(kWoodenDoor, 480, 192))
        door->SetAngle(30);
    if (Object* door = CreateObjectByType(kMetalDoor, 530, 40))
        door->SetAngle(110);
    if (Object* jeep = CreateObjectByType(kJeep, 370, 240))
        jeep->SetAngle(25);
    ILight* lamp = CreateLight(456, 356);
    lamp->SetSize(300);
    game->Update(0.02f);

    game->SetActiveHandler(&client);
    SDL_Event motion = {}; // the pointer on Petrov
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 264;
    motion.motion.y = 320;
    ASSERT_EQ(SDL_PushEvent(&motion), 0);
    rig.renderer->Present();
    const std::vector<uint32_t> day = DrawFrame(rig.renderer, *game, 0, 0, kWidth * 32, kHeight * 32);
    TestSupport::ExpectMatchesGolden("game/data/golden", "gallery_day", day, kWidth * 32, kHeight * 32);
    world->SetLighting(2);
    game->SetActiveHandler(nullptr);
    const auto marks = [&] {
        int mode = 0;
        Services().objects->ForEachObject([&](Object* o) {
            if (o->GetKind() == ObjectKind::Prop)
                o->DrawEditorMarker(1 + mode++ % 2);
        });
    };
    const std::vector<uint32_t> night = DrawFrame(rig.renderer, *game, 224, 128, 352, 288, marks);
    TestSupport::ExpectMatchesGolden("game/data/golden", "gallery_night", night, 352, 288);
}
