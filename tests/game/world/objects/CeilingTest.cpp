// A storm of effects cannot grow memory without bound: timed lights and
// particles stop at their ceilings, and particles that spawn others while
// the system trims stay safe.
#include "game/world/map/Light.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(EffectCeilings, TimedLightsRampAndStopAtTheCeiling)
{
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    ObjectManager& objects = *Services().objects;
    ILight* first = CreateTimedLight(10.0f, 10.0f, 1.0f, 100.0f, 1.0f);
    ASSERT_NE(first, nullptr);
    std::vector<long> steps; // thousandths of power, and 10000 once done
    for (int i = 0; i < 10; ++i) {
        const bool done = first->Update(0.1f);
        steps.push_back(10000 * done + std::lround(first->GetPower() * 1000));
    }
    steps.push_back(first->Update(0.1f));
    EXPECT_EQ(steps, (std::vector<long>{0, 200, 400, 600, 800, 0, 200, 400, 600, 10800, 1}));
    delete first;
    EXPECT_EQ(objects.CountLights(), 0);

    int made = 0;
    for (int i = 0; i < 500; ++i)
        made += CreateTimedLight(float(i), 0.0f, 0.5f, 100.0f, 0.8f) != nullptr;
    EXPECT_EQ(std::make_pair(made, objects.CountLights()), std::make_pair(64, 64));
    // Placed lights are not capped; bad positions make none; a colour
    // stays between nothing and full; a size that is no number is none.
    ILight* placed = CreateLight(0.0f, 0.0f);
    ASSERT_NE(placed, nullptr);
    placed->SetColor(1.5f, -2.0f, 0.25f), placed->SetSize(std::nanf(""));
    float rgb[3];
    placed->GetColor(&rgb[0], &rgb[1], &rgb[2]);
    EXPECT_EQ((std::vector<float>{rgb[0], rgb[1], rgb[2], placed->GetSize()}), (std::vector<float>{1, 0, 0.25f, 0}));
    EXPECT_EQ(CreateLight(std::nanf(""), 0.0f), nullptr);
    game.Update(0.6f);
    EXPECT_EQ(std::make_pair(objects.CountLights(), Light::LiveTimedLights()), std::make_pair(1, 0));
    for (float time : {std::nanf(""), HUGE_VALF, 0.0f}) // a time that is no number, endless or none
        EXPECT_EQ(CreateTimedLight(0.0f, 0.0f, time, 1.0f, 1.0f), nullptr) << time;
    EXPECT_NE(CreateTimedLight(0.0f, 0.0f, 0.5f, 100.0f, 0.8f), nullptr);
    objects.Clear();
    EXPECT_EQ(Light::LiveTimedLights(), 0);
}

TEST(EffectCeilings, ParticlesStopAtTheCeilingAndExpire)
{
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    ParticleSystem& particles = *Services().particles;
    for (int i = 0; i < 3 * ParticleSystem::kMaxParticles; ++i)
        SpawnExplosion(float(i), 0.0f, 3);
    SpawnExplosion(std::nanf(""), 0.0f, 3);
    EXPECT_EQ(particles.Count(), 4096);
    game.Update(2.01f);
    EXPECT_EQ(particles.Count(), 0);

    // Every spray leaves a pool on its first update, doubling the list while
    // it is walked; the oldest (the sprays being updated) go only after.
    for (int i = 0; i < ParticleSystem::kMaxParticles; ++i)
        SpawnBlood(float(i), 0.0f, 90.0f);
    game.Update(0.1f);
    EXPECT_EQ(particles.Count(), 4096);
    game.Update(5.0f);
    EXPECT_EQ(particles.Count(), 4096) << "pools stay until the level goes";
}
