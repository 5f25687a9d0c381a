#include "engine/core/Random.h"
#include "engine/render/IVertexBuffer.h"
#include "game/world/objects/ParticleBatch.h"
#include "game/world/objects/ParticleSystem.h"
#include "game/world/resources/CommonMedia.h"
#include "game/world/resources/RecordingRenderer.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/GameSystem.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

class BufferRenderer : public RecordingRenderer, public IVertexBuffer {
public:
    IVertexBuffer* CreateVertexBuffer(int) override { return made++ ? nullptr : this; }
    void NoOp() override {}
    void SetLayeredQuads(const Quad*, const float*, const float*, const float*, const int*, int) override {}
    void SetQuads(const Quad* q, int count) override { quads.assign(q, q + count); }
    void DrawAll() override {}
    void Bind() override { calls.push_back({"Bind", {}, {}, {}}); }
    void Unbind() override { calls.push_back({"Unbind", {}, {}, {}}); }
    void DrawRange(int first, int count) override { calls.push_back({"Draw", {first, count}, {}, {}}); }
    int made = 0;
    std::vector<Quad> quads;
};

} // namespace

// What only a caller could hand it: no picture or no alpha draws nothing,
// and more than full alpha is full.
TEST(ParticleBatch, SkipsTheUnseenAndCapsAlpha)
{
    FakeTexture smoke;
    auto* renderer = new BufferRenderer(); // the batch deletes its buffer
    ParticleBatch batch;
    for (auto [texture, alpha] : {std::pair<ITexture*, float>{nullptr, 1.0f}, {&smoke, 0.0f}, {&smoke, 3.0f}})
        batch.Add(texture, Quad(), alpha);
    batch.Flush(renderer);
    ASSERT_EQ(renderer->quads.size(), 1u);
    EXPECT_EQ(renderer->quads[0].a, 255);
}

// Every effect's whole life, frame by frame until it is gone: how many
// particles live, how much two lines of sight through a smoke cloud's path
// see and whether a point lies in it, and what each pass draws (pictures in
// runs, each a range of one upload, the sums of the quads' centres, sizes,
// first texture column and alpha; quads with no alpha are dropped).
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
    Services().media = &media;
    auto* renderer = new BufferRenderer(); // the batch deletes its buffer
    Services().renderer = renderer;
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
                                           : c.name == "Bind" ? " [" : " ]";
        float s[6] = {};
        for (const Quad& q : renderer->quads) {
            s[0] += q.topLeft.x + q.bottomRight.x, s[1] += q.topLeft.y + q.bottomRight.y, s[5] += q.a;
            s[2] += q.bottomRight.x - q.topLeft.x, s[3] += q.bottomRight.y - q.topLeft.y, s[4] += q.texLeft * 256;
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
    // Along +x, and along +y onto whole pixels.
    live("blood", [] { SpawnBlood(500.5f, 400.5f, 90.0f), SpawnBlood(100.5f, 100.5f, 180.0f); }, {{0.05f, 44}});
    live("smoke", [] { SpawnSmoke(500.0f, 500.0f, 30.0f, 40.0f); }, {{0.5f, 62}, {14.5f, 2}, {0.5f, 1}});
    live("smoke trail", [] { SpawnSmokeTrail(480.0f, 500.0f, 45.0f, 200.0f); }, {{0.125f, 72}, {23.0f, 2}, {0.25f, 1}});
    live("fires",
         [] {
             for (int i = 0; i < 3; ++i)
                 SpawnFireParticle(100.0f + 150.0f * i, 500.0f);
         },
         {{0.1f, 102}});
    live("dust", [] { SpawnDust(100.0f, 100.0f, 1), SpawnDust(200.0f, 100.0f, 2); }, {{0.05f, 13}});
    TestSupport::ExpectMatchesGoldenText("game/world/objects/golden", "effect_lives", text);
}
