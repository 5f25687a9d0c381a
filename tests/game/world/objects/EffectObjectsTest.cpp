// A client's fragments of breaks and hits, a corpse and a moving fire, frame
// by frame: where each fragment and sprite is, and when each settles or goes.
#include "engine/core/Random.h"
#include "engine/render/IParticle.h"
#include "engine/render/IParticlePainter.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/KeptSprites.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "support-game/RecordingHandlers.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// Keeps the last position, angle and texture cell it was given, so that the test can sum them.
// Init is ignored.
struct KeptParticle : IParticle {
    void SetPosition(float px, float py) override { x = px, y = py; }
    void SetAngle(float degrees) override { angle = degrees; }
    void Init(float, float, int, int, int, int) override {}
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    int cell = 0;
};

// Keeps every particle it creates in made, in creation order. DestroyParticle does nothing, so
// every particle stays readable until the painter itself is deleted.
struct KeptParticles : IParticlePainter {
    bool Init(int, int, int, int, int) override { return true; }
    void Clear() override {}
    IParticle* CreateParticle(float x, float y, int tx0, int, int, int, ITexture*) override
    {
        // The index in made is the order of creation, and the per-set offsets kept in firsts
        // depend on that order.
        KeptParticle* p = made.emplace_back(new KeptParticle()).get();
        p->x = x, p->y = y, p->cell = tx0;
        return p;
    }
    void DestroyParticle(IParticle*) override {}
    void Draw(int, int, int, int, bool) override {}
    std::vector<std::unique_ptr<KeptParticle>> made;
};

} // namespace

TEST(EffectObjects, FragmentsCorpsesAndFiresLiveOutTheirLives)
{
    RecordingServer server;
    RecordingClient client;
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    game.SetHandlers(&server, &client);
    game.SetActiveHandler(&client);
    FakeTexture fragments(48, 8), pool(64, 64), bodies[2] = {FakeTexture(512, 74), FakeTexture(512, 80)};
    CommonMedia media;
    media.fragmentWood = media.fragmentMetal = media.fragmentWall = media.fragmentGlass = &fragments;
    std::fill(std::begin(media.bloodPools), std::end(media.bloodPools), &pool);
    media.deadBodies[0] = &bodies[0], media.deadBodies[1] = &bodies[1];
    Services().media = &media;
    // The game state deletes both painters.
    auto* painter = new KeptParticles();
    Services().particlePainter = painter;
    auto* sprites = new KeptPainter();
    Services().spritePainter = sprites;
    // A fixed seed makes the random draws of the effects repeat, so the transcript can match its
    // golden text.
    Util::SeedRandom(5);

    // Pushed by a blast, two hits' one or two, unpushed, and a glass pane blown hard.
    std::vector<Object*> sets;
    // Each tuple gives x, the blast's x, the amount and the type; y is 200 for all five.
    for (auto [x, blastX, amount, type] : {std::tuple{200.0f, 150.0f, 50.0f, 1},
                                           {350.0f, 0.0f, 0.0f, 22},
                                           {450.0f, 0.0f, 0.0f, 24},
                                           {600.0f, 0.0f, 0.0f, 3},
                                           {800.0f, 790.0f, 400.0f, 4}})
        sets.push_back(CreateBreakParticle(x, 200.0f, blastX, 200.0f, amount, type));
    auto* corpse = new DeadPlayer();
    corpse->SetPositionAngle(300.0f, 400.0f, 30.0f);
    corpse->playerId = 7;
    // The team entry for player 7 is placed in the recording server before the corpse loads its
    // properties.
    server.teams[7] = 1;
    corpse->LoadProperties();
    AddToWorld(corpse);
    Object* fire = CreateFire(100.0f, 600.0f, 0.6f, 0.8f, 50.0f, 12.0f, 2.5f, 5.0f, 0, 0);

    std::string text;
    char line[200];
    double time = 0.0;
    // The index in painter->made of each set's first particle, filled in on the first frame as a
    // running sum of counts. For example, if set 0 holds 5 particles and set 1 holds 3, set 2
    // starts at 8.
    std::vector<size_t> firsts;
    // Three phases: 40 frames of 0.1 s, 6 of 1 s and 4 of 0.5 s, so 12 s in all.
    for (auto [dt, n] : {std::pair{0.1f, 40}, {1.0f, 6}, {0.5f, 4}})
        for (int i = 0; i < n; ++i) {
            game.Update(dt);
            // The time is summed as a double and printed to three places, so the many 0.1 steps
            // print steadily.
            time += dt;
            std::snprintf(line, sizeof line, "%.3f", time);
            text += line;
            for (size_t s = 0; s < sets.size(); ++s) {
                auto* set = static_cast<BreakParticle*>(sets[s]);
                // Draw runs before the sums are taken, so any positions and angles it sets on the
                // kept particles are this frame's.
                set->Draw();
                if (firsts.size() <= s)
                    firsts.push_back(s ? firsts[s - 1] + static_cast<BreakParticle*>(sets[s - 1])->GetCount() : 0);
                double sum[3] = {};
                for (int k = 0; k < set->GetCount(); ++k) {
                    const KeptParticle& p = *painter->made[firsts[s] + k];
                    // Angle and cell are added into one figure, a single checksum per set for the
                    // golden text.
                    sum[0] += p.x, sum[1] += p.y, sum[2] += p.angle + p.cell;
                }
                std::snprintf(line, sizeof line, " | %d%s%s x %.2f y %.2f ac %.0f", set->GetCount(),
                              set->IsSettled() ? " settled" : "", set->IsFrozen() ? " frozen" : "", sum[0], sum[1],
                              sum[2]);
                text += line;
            }
            corpse->Draw();
            for (auto& sprite : sprites->sprites) {
                const Quad& q = sprite->quad;
                // Only visible sprites are printed, so a hidden sprite drops out of the line
                // without shifting anything else.
                if (sprite->visible)
                    text += (std::snprintf(line, sizeof line, " | sprite %.2f,%.2f %.2f,%.2f u %.4f %.2f %.2f %.2f",
                                           q.topLeft.x, q.topLeft.y, q.bottomRight.x, q.bottomRight.y, q.texLeft,
                                           sprite->params[0], sprite->params[1], sprite->params[2]),
                             line);
            }
            // The fire is printed only while the count equals the five sets plus the corpse and
            // the fire. Once any object leaves the world, the fire is no longer read.
            if (Services().objects->CountObjects() == int(sets.size()) + 2)
                text += (std::snprintf(line, sizeof line, " | fire %.2f,%.2f", fire->GetX(), fire->GetY()), line);
            // The total number of live particles in the particle system on this frame.
            text += " | flames " + std::to_string(Services().particles->Count()) + "\n";
        }
    TestSupport::ExpectMatchesGoldenText("game/world/objects/golden", "effect_objects", text);
}
