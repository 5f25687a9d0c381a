/*
 * Sets up a ResourceManager with no host, engine or audio and creates five object resources with
 * fixed ids, giving only the water floor a "water" parameter of 0.6. It then indexes them and
 * builds a World of the requested size covered in grass variant 0. Wall lays a block at a cell and
 * writes a damage value into it.
 */
#pragma once

#include "game/world/map/World.h"
#include "game/world/resources/ObjectResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/WeaponTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// A resource index of two floors (the second is water), two walls and a
// start point, without scripts, renderer or audio.
struct MapFixture {
    // Index positions of the blocks, in creation order.
    enum { kGrass = 0, kWater = 1, kBrick = 2, kStone = 3, kStart = 4 };
    static constexpr int kIds[5] = {1, 6, 51, 54, 26214400};

    ResourceManager resources{nullptr, nullptr, nullptr};
    std::unique_ptr<World> world;

    MapFixture(int width = 16, int height = 16)
    {
        const int classes[5] = {ResourceClass::Floor, ResourceClass::Floor, ResourceClass::Wall, ResourceClass::Wall,
                                ResourceClass::StartPoint};
        for (int i = 0; i < 5; ++i) {
            ObjectResource* r = resources.CreateObjectResource(classes[i]);
            r->SetId(kIds[i]);
            // Tests read this parameter back as the water depth, 0.6.
            if (i == kWater)
                weapontest::AddParam(r, u"water", {weapontest::Real(0.6f)});
        }
        resources.BuildIndex();
        world.reset(new World(&resources));
        world->Resize(width, height, 0, 0, 0, 0, -1, -1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                world->SetTileVariant(x, y, kGrass, 0);
    }

    void Wall(int x, int y, int damage = 0, int block = kBrick)
    {
        world->SetTile(x, y, block);
        // The mask keeps only the stored bits, dropping any old damage, and the new damage is
        // shifted in above them.
        world->SetCell(x, y, (world->GetCell(x, y) & World::kStoredMask) | (uint32_t(damage) << World::kDamageShift));
    }
};
