/*
 * Builds a serving game for player tests. PlayerWorld's constructor registers floor, wall,
 * ammunition, weapon, item and furniture definitions, then indexes them. It lays a 16 x 16 grass
 * map with a brick column and one water tile. It then creates the GameSystem, applies item
 * definitions, builds wall bodies, syncs physics and installs the recording handlers, the server
 * active, with a CountingMode. Tests then place players with Spawn and read weapon state with
 * Clip.
 */
#pragma once

// A serving game state on a 16 x 16 map with a wall column and a water tile,
// a rifle, a round-by-round shotgun, a knife, their ammunition and a medkit.
#include "game/shell/protocol/MemoryConnection.h"
#include "game/world/map/World.h"
#include "game/world/modes/GameMod.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/player/Player.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/WeaponTestSupport.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "game/world/system/ObjectFactory.h"
#include "support-game/RecordingHandlers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace playertest {

// Tiles, then definitions: weapons, ammunition, pick-ups.
enum : int { kGrass = 1, kWater = 6, kBrick = 51 };
// Weapon definition ids; Weapon's category argument groups them (2 rifle, 3 shotgun, 4 charge, 5
// detonator, 1 knife).
enum : int { kRifle = 10 << 18, kShotgun = 11 << 18, kCharge = 12 << 18, kDetonator = 13 << 18, kKnife = 15 << 18 };
enum : int { kRifleAmmo = 20 << 18, kShells = 21 << 18, kRifleBox = 22 << 18, kCharges = 23 << 18 };
enum : int { kMedkit = 30 << 18, kSandbags = 40 << 18 };

// Counts kills; places spawning players at a fixed point of their team.
class CountingMode : public GameMod {
public:
    MissionItem* CreateFlagObject(int) override { return nullptr; }
    // Tests read kills and lastKiller to check that a death is scored once and credited to the
    // right shooter.
    void OnKill(Player*, Object* killer, int, int) override { ++kills, lastKiller = killer; }
    void SpawnPlayer(Player* p) override
    {
        // Team 0 lands at (80, 80) and every other team, spectators included, at (400, 80), so a
        // respawn is checked by distance to that point.
        p->SetPosition(p->GetTeam() == 0 ? 80.0f : 400.0f, 80.0f);
        ++spawns;
    }
    int kills = 0, spawns = 0;
    Object* lastKiller = nullptr;
};

// The client state a connection hands the server.
class ClientStateConnection : public MemoryConnection {
public:
    // Each getter returns a public field, so a test scripts the next client report by assigning
    // fields before running a frame.
    int GetClientFlags() override { return flags; }
    float GetClientX() override { return x; }
    float GetClientY() override { return y; }
    float GetClientValue() override { return facing; }
    int GetClientIntA() override { return weapon; }
    int GetClientIntB() override { return explosive; }
    void GetClientPoint(float* u, float* v) override { *u = aimX, *v = aimY; }
    // weapon and explosive start at -1, which the tests also use for "no weapon in hand".
    int flags = 0, weapon = -1, explosive = -1;
    float x = 0, y = 0, facing = 0, aimX = 0, aimY = 0;
};

// Makes a numeric record from values and appends text as one extra value after the numbers. For
// example, {} with u"shells" gives a record holding only the string.
inline void Param(ObjectResource* block, const char16_t* name, std::initializer_list<float> values,
                  const char16_t* text = nullptr)
{
    ParameterRecord* record = weapontest::Numbers(name, values);
    if (text)
        record->values[record->valueCount++] = weapontest::Str(text);
    block->AddItem(record);
}

// The weapon's clip, and its spare ammunition in `ammo`.
inline int Clip(Player* p, int weapon, int* ammo = nullptr)
{
    // If GetWeaponAmmo leaves the clip unwritten, -99 comes back, which no real clip equals.
    int a = 0, c = -99;
    p->GetInventory().GetWeaponAmmo(weapon, &a, &c);
    if (ammo)
        *ammo = a;
    return c;
}

struct PlayerWorld : weapontest::Blocks {
    // A reference to the inherited manager, so blocks from Make and the world share one resource
    // set.
    ResourceManager& resources = manager;
    std::unique_ptr<World> world;
    std::unique_ptr<GameSystem> game;
    RecordingServer server;
    RecordingClient client;
    CountingMode* mode = new CountingMode();

    // Every weapon gets a pick-up clip of twice its clip (rifle 5 gives 10) and dispersion {2, 1,
    // 6}. It gets an ammunition type only when ammo is given. clipChange is written as an integer
    // beside the mode word: 500 for the rifle is the 0.5 s change the tests expect, and u"parts"
    // makes the shotgun load round by round.
    ObjectResource* Weapon(int id, int category, int type, const char16_t* ammo, int clip, int shspeed, int clipChange,
                           const char16_t* mode = u"once")
    {
        ObjectResource* b = Make(ResourceClass::Weapon, id);
        Param(b, u"w_category", {float(category)});
        Param(b, u"w_type", {float(type)});
        Param(b, u"w_clip", {float(clip)});
        Param(b, u"w_pickclip", {float(clip * 2)});
        Param(b, u"w_shspeed", {float(shspeed)});
        Param(b, u"w_dispersion", {2.0f, 1.0f, 6.0f});
        if (ammo)
            Param(b, u"w_ammotype", {}, ammo);
        weapontest::AddParam(b, u"w_clipchange", {weapontest::Int(clipChange), weapontest::Word(mode)});
        return b;
    }

    PlayerWorld()
    {
        Make(ResourceClass::Floor, kGrass);
        Param(Make(ResourceClass::Floor, kWater), u"water", {0.5f});
        Make(ResourceClass::Wall, kBrick);
        // Carried-ammunition maxima: 60 rifle rounds, 20 shells, 10 charges.
        Param(Make(ResourceClass::AmmoDef, kRifleAmmo, "rifle_ammo"), u"a_maxammo", {60.0f});
        Param(Make(ResourceClass::AmmoDef, kShells, "shells"), u"a_maxammo", {20.0f});
        Param(Make(ResourceClass::AmmoDef, kCharges, "charges"), u"a_maxammo", {10.0f});
        ObjectResource* box = Make(ResourceClass::Ammo, kRifleBox);
        Param(box, u"a_type", {}, u"rifle_ammo");
        Param(box, u"a_add", {1.0f, 25.0f});
        Param(box, u"a_maxammo", {60.0f});
        Weapon(kRifle, 2, 0, u"rifle_ammo", 5, 100, 500);
        Weapon(kShotgun, 3, 0, u"shells", 6, 800, 300, u"parts");
        Weapon(kCharge, 4, 3, u"charges", 1, 500, 0);
        Weapon(kDetonator, 5, 8, nullptr, 0, 500, 0);
        Weapon(kKnife, 1, 4, nullptr, 1, 500, 0);
        ObjectResource* medkit = Make(ResourceClass::Item, kMedkit);
        Param(medkit, u"health_add", {25.0f});
        Param(medkit, u"armor_add", {50.0f});
        Param(Make(ResourceClass::Furniture, kSandbags), u"cover", {40.0f, 0.0f, 0.0f}); // radius 40
        // The index is built before any GetIndexOfId lookup and before the world is created from
        // these resources.
        resources.BuildIndex();
        world = std::make_unique<World>(&resources);
        world->Resize(16, 16, 0, 0, 0, 0, -1, -1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                world->SetTileVariant(x, y, resources.GetIndexOfId(kGrass), 0);
        for (int y = 2; y < 12; ++y)
            world->SetTile(8, y, resources.GetIndexOfId(kBrick)); // x 256..288
        world->SetTileVariant(3, 12, resources.GetIndexOfId(kWater), 0);
        game = std::make_unique<GameSystem>(nullptr, world.get(), &resources, nullptr, nullptr);
        resources.ApplyItemDefinitions(Services().weapons);
        world->BuildWallBodies();
        Services().physics->SyncFromEngine();
        game->SetHandlers(&server, &client);
        // With the server active, hits and shots are decided here; tests switch to the client
        // handler to see them refused.
        game->SetActiveHandler(&server);
        game->SetGameMode(mode);
    }

    // A player of the team at (x, y), registered in the world.
    Player* Spawn(int team, float x, float y)
    {
        // Input is zeroed so the new player starts with no keys held and facing 0.
        Player* p = CreatePlayer();
        p->SetTeam(team);
        p->SetPositionAngle(x, y, 0.0f);
        p->SetInputState(0, 0, 0, 0, 0);
        return p;
    }
};

} // namespace playertest
