// What the world draws, on a small field of the shipped blocks, compared
// with golden pictures: every kind in a telling state by day as a player
// sees it and by night as the editor shows it; players at night in their
// flashlights; the night lit by coloured lamps, a fire and a blast.
#include "ScreenRig.h"

#include "engine/core/Random.h"
#include "game/world/arms/ArmsFactory.h"
#include "game/world/arms/Projectile.h"
#include "game/world/arms/Trap.h"
#include "game/world/map/Light.h"
#include "game/world/modes/GameMod.h"
#include "game/world/modes/MissionItemFlag.h"
#include "game/world/objects/MissionItem.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/player/Player.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "game/world/system/ObjectFactory.h"

#include <SDL.h>

namespace {

// Definitions of the shipped scripts.
constexpr int kGrass = 1, kConcrete = 3, kBrick = 51, kFinnishStart = 26214400, kRussianStart = 26476544;
constexpr int kRifle = 78905344, kMachineGun = 79167488, kGrenade = 79691776, kSmokeGrenade = 79953920;
constexpr int kRocketLauncher = 80216064, kMine = 80478208, kCharge = 80740352, kPistolBox = 55050240;
constexpr int kWhiteFlag = 28835840, kFinnishFlag = 29097984, kRussianFlag = 29360128, kMedkit = 57671680;
constexpr int kWoodenDoor = 31457280, kMetalDoor = 31719424, kWindow = 34078720, kPine = 36700160, kBirch = 36962304;
constexpr int kCrate = 39321600, kBarrel = 39583744, kSandbags = 39845888, kStreetLamp = 41943040, kJeep = 44564480;
constexpr int kArmour = 58195968, kFinland = 0, kRussia = 7;
constexpr int kWidth = 18, kHeight = 13; // tiles

class WorldGallery : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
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

    // The pointer at (x, y) of the view, as the next frame reads it.
    void PointAt(int x, int y)
    {
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION, motion.motion.x = x, motion.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&motion), 0);
        rig.renderer->Present();
    }

    void ExpectGolden(const char* name, int x, int y, int w, int h, const std::function<void()>& overlay = {})
    {
        TestSupport::ExpectMatchesGolden("game/data/golden", name, DrawFrame(rig.renderer, *game, x, y, w, h, overlay),
                                         w, h);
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
    AddPlayer(kRussia, 262, 318, 270, 0, u"Petrov", kRifle)->SetHealth(40.0f);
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
        p->SetHealth(0.0f), p->Kill(nullptr, false, -1, false);
        static_cast<Object*>(server.added.back())->Update(ages[i % 3] - 0.5f);
    }
    Player* torn = AddPlayer(kRussia, 350, 120, 0, 0, u"", kRifle);
    torn->SetHealth(-50.0f), torn->Kill(nullptr, false, -1, true, 330, 110, -1);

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
    CreateGrenade(kGrenade, 230, 190, 255)->SetAngle(120);
    CreateGrenade(kSmokeGrenade, 420, 330, 255)->SetAngle(200);
    CreateTrap(kMine, 310, 180);
    CreateTrap(kCharge, 350, 180);
    CreateMissionItemOfType(MissionItem::DroppedFinnish, 140, 320);
    CreateMissionItemOfType(MissionItem::DroppedRussian, 180, 320);
    const int placed[][3] = {{kWhiteFlag, 10, 320},     {kFinnishFlag, 50, 320},  {kRussianFlag, 90, 320},
                             {kRifle, 20, 380},         {kPistolBox, 70, 380},    {kMedkit, 120, 380},
                             {kArmour, 170, 380},       {kPine, 356, -8},         {kBirch, 520, 340},
                             {kWindow, 360, 200},       {kCrate, 240, 370},       {kBarrel, 290, 375},
                             {kSandbags, 330, 380},     {kStreetLamp, 440, 340},  {kCrate, 520, 130},
                             {kFinnishStart, 404, 380}, {kRussianStart, 440, 380}};
    for (const int* p : placed)
        CreateObjectByType(p[0], float(p[1]), float(p[2]));
    CreateObjectByType(kWindow, 420, 200)->TakeHit(100, false, 0, 436, 206, 0);
    CreateObjectByType(kWoodenDoor, 480, 192)->SetAngle(30); // its sun's shadow beyond it, none toward the sun
    CreateObjectByType(kMetalDoor, 530, 40)->SetAngle(110);
    CreateObjectByType(kJeep, 370, 240)->SetAngle(25);
    CreateLight(456, 356)->SetSize(300);
    // A second hill four tenths taken by a Finn: its capture bar.
    AddPlayer(kFinland, 60, 200, 90, 0, u"Nieminen", kRifle);
    auto* contested = new MissionItemFlag(kWhiteFlag);
    contested->LoadProperties();
    contested->SetPositionAngle(40, 170, 0);
    AddToWorld(contested);
    contested->Update(4.0f);
    game->Update(0.02f);

    game->SetActiveHandler(&client);
    ASSERT_NO_FATAL_FAILURE(PointAt(264, 320)); // on Petrov
    ExpectGolden("gallery_day", 0, 0, kWidth * 32, kHeight * 32);
    world->SetLighting(2);
    game->SetActiveHandler(nullptr);
    // The flag modes' map marks at a quarter scale, capture's then the hill's.
    std::unique_ptr<GameMod> capture(CreateGameModeObject(1)), hills(CreateGameModeObject(2));
    const auto marks = [&] {
        int mode = 0;
        Services().objects->ForEachObject([&](Object* o) {
            if (o->GetKind() == ObjectKind::Prop)
                o->DrawEditorMarker(1 + mode++ % 2);
        });
        capture->DrawMapFlags(0, 0, 0.25f, 0.25f);
        hills->DrawMapFlags(200, 0, 0.25f, 0.25f);
    };
    // The view scrolled: everything, the markers too, moves with it.
    game->Camera() = CameraPos{224.0f, 128.0f};
    ExpectGolden("gallery_night", 0, 0, 352, 288, marks);
}

// Players of both teams at night, seen by a Finnish player: bodies, the
// flashlights ahead of them and the name tag under the pointer.
TEST_F(WorldGallery, PlayersAtNightInTheirFlashlights)
{
    world->SetLighting(2);
    const uint32_t light = PlayerInputFlags::Light;
    // The local Finn and his crouching mate on the left, a wounded Russian
    // and one firing on the right.
    Player* local = AddPlayer(kFinland, 60, 70, 90, light, u"Aho", kRifle);
    AddPlayer(kFinland, 60, 170, 180, light | PlayerInputFlags::Crouch, u"Virtanen", kRifle);
    AddPlayer(kRussia, 210, 160, 270, light, u"Petrov", kRifle)->SetHealth(50.0f);
    AddPlayer(kRussia, 210, 60, 0, light | PlayerInputFlags::Shoot, u"Orlova", kRifle);
    client.SetLocalPlayerId(local->GetNetworkId());
    game->SetActiveHandler(&client);
    // Just off Petrov's centre: his tag, his rank's insignia, half his health.
    ASSERT_NO_FATAL_FAILURE(PointAt(215, 166));
    ExpectGolden("players_night", 0, 0, 288, 256);
}

// The night lit by coloured lamps, a fire, smoke and a blast with its light
// and debris, 0.3 s on.
TEST_F(WorldGallery, TheNightLitByLampsFireSmokeAndABlast)
{
    world->SetLighting(2);
    game->SetActiveHandler(&client);
    const float colours[4][3] = {{1, 0.3f, 0.2f}, {0.2f, 1, 0.3f}, {0.3f, 0.4f, 1}, {1, 0.9f, 0.4f}};
    for (int i = 0; i < 4; ++i) {
        ILight* lamp = CreateLight(60.0f + 90.0f * i, 60.0f);
        lamp->SetColor(colours[i][0], colours[i][1], colours[i][2]);
        lamp->SetSize(300.0f);
    }
    CreateTimedLight(280, 220, 1.0f, 500.0f, 2.0f);
    auto* fire = new Fire();
    Services().objects->AddObject(fire);
    fire->Start(80, 220, 0, 0, 0, 40, 30, 0);
    SpawnFireParticle(80, 220);
    SpawnSmoke(180, 260, 0, 40);
    SpawnExplosion(280, 220, 2);
    CreateBreakParticle(280, 220, 260, 200, 50, 2);
    for (int i = 0; i < 15; ++i)
        game->Update(0.02f);
    ExpectGolden("effects_night", 32, 112, 320, 208);
}
