// Effects live out their lives frame by frame: the particles, and a
// client's fragments of breaks and hits, a corpse and a moving fire.
#include "game/world/objects/ParticleBatch.h"
#include "engine/core/Random.h"
#include "engine/render/IParticle.h"
#include "engine/render/IParticlePainter.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/objects/WorldEffects.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/KeptSprites.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "support-game/RecordingHandlers.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace {

struct KeptParticle : IParticle {
    KeptParticle(float x0, float y0, int c) : x(x0), y(y0), cell(c) {}
    void SetPosition(float px, float py) override { x = px, y = py; }
    void SetAngle(float degrees) override { angle = degrees; }
    void Init(float, float, int, int, int, int) override {}
    float x, y, angle = 0.0f;
    int cell;
};

struct KeptParticles : IParticlePainter {
    bool Init(int, int, int, int, int) override { return true; }
    void Clear() override {}
    IParticle* CreateParticle(float x, float y, int tx0, int, int, int, ITexture*) override
    {
        return &made.emplace_back(x, y, tx0);
    }
    void DestroyParticle(IParticle*) override {}
    void Draw(int, int, int, int, bool) override {}
    std::deque<KeptParticle> made;
};

} // namespace

// Every effect's whole life, frame by frame until it is gone: how many
// particles live, how much two lines of sight through a smoke cloud's path
// see and whether a point lies in it, and what each pass draws (pictures in
// runs, each a range of one upload, the sums of the quads' centres, sizes,
// middle texture column and alpha; quads with no alpha are dropped).
TEST(ParticleBatch, EffectsLiveOutTheirLives)
{
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    CommonMedia media;
    FakeTexture sheets[2] = {FakeTexture(1024, 128), FakeTexture(1024, 64)}, t[11];
    ITexture** slots[] = {&media.bloodPools[0], &media.bloodPools[1],  &media.bloodPools[2], &media.bloodDrop,
                          &media.smokePuff,     &media.smokeTrails[0], &media.flames[0],     &media.flames[1],
                          &media.flames[2],     &media.dust[0],        &media.dust[1]};
    std::map<const void*, std::string> names = {{media.explosionLarge = &sheets[0], "large"},
                                                {media.explosionSmall = &sheets[1], "small"}};
    const char* slotNames[] = {"pool0",  "pool1",  "pool2",  "drop",  "puff", "trail",
                               "flame0", "flame1", "flame2", "dust0", "dust1"};
    for (int i = 0; i < 11; ++i)
        names[*slots[i] = &t[i]] = slotNames[i];
    auto* renderer = new BufferRenderer(); // the batch deletes its buffer
    Services().media = &media, Services().renderer = renderer;
    ParticleSystem& particles = *Services().particles;
    std::string text;
    char line[160];
    auto pass = [&](void (ParticleSystem::*draw)()) {
        renderer->Clear();
        renderer->quads.clear();
        (particles.*draw)();
        for (const RecordingRenderer::Call& c : renderer->calls)
            text += c.name == "SetTexture" ? " " + names[c.pointers[0]]
                    : c.name == "Draw"     ? "@" + std::to_string(c.ints[0]) + "*" + std::to_string(c.ints[1])
                    : c.name == "Bind"     ? " ["
                                           : " ]";
        float s[6] = {};
        for (const Quad& q : renderer->quads) {
            s[0] += q.topLeft.x + q.bottomRight.x, s[1] += q.topLeft.y + q.bottomRight.y, s[5] += q.a;
            s[2] += q.bottomRight.x - q.topLeft.x, s[3] += q.bottomRight.y - q.topLeft.y,
                s[4] += (q.texLeft + q.texRight) * 128;
        }
        if (!renderer->quads.empty())
            text += (std::snprintf(line, sizeof line, " x %.2f y %.2f w %.2f h %.2f u %.2f a %.0f", s[0] / 2, s[1] / 2,
                                   s[2], s[3], s[4], s[5]),
                     line);
    };
    auto live = [&](const char* name, std::function<void()> spawn, std::vector<std::pair<float, int>> steps) {
        particles.Clear();
        Util::SeedRandom(11);
        spawn();
        text += std::string("== ") + name + "\n";
        double time = 0.0;
        for (auto [dt, n] : steps)
            for (int i = 0; i < n; ++i) {
                particles.Update(dt);
                text += (std::snprintf(line, sizeof line, "%.3f n %d vis %.4f %.4f in %d | draw", time += dt,
                                       particles.Count(), particles.GetVisibility(540.0f, 520.0f, 160.0f, 310.0f),
                                       particles.GetVisibility(150.0f, 500.0f, 450.0f, 260.0f),
                                       int(particles.IsInside(350.0f, 415.0f, 10.0f))),
                         line);
                pass(&ParticleSystem::Draw);
                text += " | ground";
                pass(&ParticleSystem::DrawGround);
                text += "\n";
            }
    };
    live(
        "large and small blasts, and one unseen",
        [] { SpawnExplosion(100.0f, 100.0f, 2), SpawnExplosion(400.0f, 100.0f, 3), SpawnExplosion(700.0f, 100.0f, 1); },
        {{0.125f, 17}});
    // Along +x, and along +y onto whole pixels; a still first frame throws no drop.
    live("blood", [] { SpawnBlood(500.5f, 400.5f, 90.0f), SpawnBlood(100.5f, 100.5f, 180.0f); },
         {{0.0f, 1}, {0.05f, 44}});
    live("smoke", [] { SpawnSmoke(500.0f, 500.0f, 30.0f, 40.0f); }, {{0.5f, 62}, {14.5f, 2}, {0.5f, 1}});
    // A trail over the probed point hides no one standing there.
    live("smoke trail", [] { SpawnSmokeTrail(350.0f, 430.0f, 45.0f, 200.0f); }, {{0.125f, 72}, {23.0f, 2}, {0.25f, 1}});
    live(
        "fires",
        [] { SpawnFireParticle(100.0f, 500.0f), SpawnFireParticle(250.0f, 500.0f), SpawnFireParticle(400.0f, 500.0f); },
        {{0.1f, 102}});
    live("dust", [] { SpawnDust(100.0f, 100.0f, 1), SpawnDust(200.0f, 100.0f, 2); }, {{0.05f, 13}});
    TestSupport::ExpectMatchesGoldenText("game/world/objects/golden", "effect_lives", text);
    const int before = particles.Count(); // a place either of whose parts is no number makes nothing
    SpawnDust(NAN, 100.0f, 1), SpawnExplosion(100.0f, NAN, 2);
    EXPECT_EQ(particles.Count(), before);
    for (int i = 0; i < 5000; ++i) // a storm keeps its newest 4096
        SpawnDust(100.0f, 100.0f, 1);
    EXPECT_EQ(particles.Count(), 4096);
}

// Where each fragment and sprite (of a corpse, a scorch and a piece of
// debris) is, and when each settles or goes.
TEST(EffectObjects, FragmentsCorpsesAndFiresLiveOutTheirLives)
{
    RecordingServer server;
    RecordingClient client;
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    game.SetHandlers(&server, &client);
    game.SetActiveHandler(&client);
    FakeTexture fragments(48, 8), bodies[2] = {FakeTexture(512, 74), FakeTexture(512, 80)},
                                  pools[3] = {FakeTexture(64, 64), FakeTexture(60, 60), FakeTexture(56, 56)};
    CommonMedia media;
    media.fragmentWood = media.fragmentMetal = media.fragmentWall = media.fragmentGlass = &fragments;
    media.bloodPools[0] = &pools[0], media.bloodPools[1] = &pools[1], media.bloodPools[2] = &pools[2];
    media.deadBodies[0] = &bodies[0], media.deadBodies[1] = &bodies[1];
    Services().media = &media;
    // The game state deletes both painters.
    auto* painter = new KeptParticles();
    auto* sprites = new KeptPainter();
    Services().particlePainter = painter, Services().spritePainter = sprites;
    Util::SeedRandom(5);

    // Pushed by a blast, two hits' one or two, one on no material, a pane blown hard; past 1e6 nothing is made.
    std::vector<BreakParticle*> sets;
    for (auto [x, blastX, amount, type] : {std::tuple{200.0f, 150.0f, 50.0f, 1},
                                           {350.0f, 0.0f, 0.0f, 22},
                                           {450.0f, 0.0f, 0.0f, 24},
                                           {600.0f, 0.0f, 0.0f, 20},
                                           {800.0f, 790.0f, 400.0f, 4},
                                           {999999.5f, 0.0f, 0.0f, 21},
                                           {1000000.5f, 0.0f, 0.0f, 21}})
        sets.push_back(static_cast<BreakParticle*>(CreateBreakParticle(x, 200.0f, blastX, 200.0f, amount, type)));
    auto* corpse = new DeadPlayer();
    corpse->SetPositionAngle(300.0f, 400.0f, 30.0f);
    corpse->playerId = 7, server.teams[7] = 1;
    corpse->LoadProperties();
    AddToWorld(corpse);
    CreateMess(1, 500.0f, 400.0f, 0.0f), CreateMess(4, 560.0f, 400.0f, 30.0f); // a scorch and a piece
    Object* fire = CreateFire(100.0f, 600.0f, 0.6f, 0.8f, 50.0f, 12.0f, 2.5f, 5.0f, 0, 0);
    EXPECT_EQ(CreateFire(100.0f, NAN, 0.6f, 0.8f, 50.0f, 12.0f, 2.5f, 5.0f, 0, 0), nullptr) << "a place not a number";

    std::string text;
    char line[200];
    double time = 0.0;
    for (auto [dt, n, cameraX] : {std::tuple{0.1f, 40, -600.0f}, {1.0f, 6, -600.0f}, {0.5f, 4, 0.0f}})
        for (int i = 0; i < n; ++i) {
            game.Camera().x = cameraX; // the pane lands unseen: its sprites stay where made
            game.Update(dt);
            Services().objects->ForEachObject([](Object* o) { o->Draw(); });
            Services().objects->ForEachObject([](Object* o) { o->drawn = false; }); // as the draw pass does
            text += (std::snprintf(line, sizeof line, "%.3f", time += dt), line);
            auto p = painter->made.begin();
            for (BreakParticle* set : sets) {
                double sum[3] = {};
                for (int k = 0; k < set->GetCount(); ++k, ++p)
                    sum[0] += p->x, sum[1] += p->y, sum[2] += p->angle + p->cell;
                text += (std::snprintf(line, sizeof line, " | %d%s%s x %.2f y %.2f ac %.0f", set->GetCount(),
                                       set->IsSettled() ? " settled" : "", set->IsFrozen() ? " frozen" : "", sum[0],
                                       sum[1], sum[2]),
                         line);
            }
            for (auto& sprite : sprites->sprites) {
                const Quad& q = sprite->quad;
                if (sprite->visible)
                    text += (std::snprintf(line, sizeof line, " | sprite %.2f,%.2f %.2f,%.2f u %.4f %.2f %.2f %.2f",
                                           q.topLeft.x, q.topLeft.y, q.bottomRight.x, q.bottomRight.y, q.texLeft,
                                           sprite->params[0], sprite->params[1], sprite->params[2]),
                             line);
            }
            if (Services().objects->CountObjects() == int(sets.size()) + 4)
                text += (std::snprintf(line, sizeof line, " | fire %.2f,%.2f", fire->GetX(), fire->GetY()), line);
            text += " | flames " + std::to_string(Services().particles->Count()) + "\n";
        }
    TestSupport::ExpectMatchesGoldenText("game/world/objects/golden", "effect_objects", text);
}
