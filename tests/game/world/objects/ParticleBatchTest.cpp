// A pass's particle quads reach the renderer in one upload and one draw per
// run of a texture, in the order they came, each with its alpha; the
// effects draw their own pictures in place.
#include "game/world/objects/ParticleBatch.h"
#include "engine/core/Random.h"
#include "engine/render/IVertexBuffer.h"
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
#include <memory>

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

TEST(ParticleBatch, DrawsRunsOfATextureInOrderWithTheirAlpha)
{
    FakeTexture smoke(32, 32), flame(16, 16);
    auto* renderer = new BufferRenderer(); // the batch deletes its buffer
    {
        ParticleBatch batch;
        Quad q;
        for (auto [texture, alpha] : {std::pair<ITexture*, float>{&smoke, 0.5f},
                                      {&smoke, 1.0f},
                                      {&flame, 0.0f},
                                      {&flame, 1.0f},
                                      {&smoke, 3.0f}}) {
            q.topLeft.x += 1.0f;
            batch.Add(texture, q, alpha);
        }
        batch.Flush(renderer);
        ASSERT_EQ(renderer->quads.size(), 4u); // the invisible one is dropped
        EXPECT_EQ(renderer->quads[0].a, 128);
        EXPECT_EQ(renderer->quads[3].a, 255);
        EXPECT_EQ(renderer->quads[2].topLeft.x, 4.0f);
        std::vector<std::string> order;
        for (const RecordingRenderer::Call& c : renderer->calls)
            order.push_back(c.name == "SetTexture" ? (c.pointers[0] == &smoke ? "smoke" : "flame")
                            : c.name == "Draw"     ? std::to_string(c.ints[0]) + "+" + std::to_string(c.ints[1])
                                                   : c.name);
        EXPECT_EQ(order, (std::vector<std::string>{"Bind", "smoke", "0+2", "flame", "2+1", "smoke", "3+1", "Unbind"}));
        renderer->Clear();
        batch.Flush(renderer);
        EXPECT_TRUE(renderer->calls.empty()) << "an empty pass drew";
    }
}

// Every effect's whole life, frame by frame until it is gone: how many
// particles live, and what each pass draws (pictures in runs, the sums of
// the quads' centres, sizes, first texture column and alpha); a smoke
// cloud's hold on sight along a line through it as well.
TEST(ParticleBatch, EffectsLiveOutTheirLives)
{
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    CommonMedia media;
    const struct {
        const char* name;
        int w, h;
        ITexture** slot;
    } pictures[] = {{"pool0", 40, 20, &media.bloodPools[0]},  {"pool1", 44, 22, &media.bloodPools[1]},
                    {"pool2", 48, 24, &media.bloodPools[2]},  {"large", 1024, 128, &media.explosionLarge},
                    {"small", 1024, 64, &media.explosionSmall}, {"drop", 4, 4, &media.bloodDrop},
                    {"puff", 32, 32, &media.smokePuff},        {"trail", 256, 32, &media.smokeTrails[0]},
                    {"flame0", 16, 16, &media.flames[0]},      {"flame1", 16, 16, &media.flames[1]},
                    {"flame2", 16, 16, &media.flames[2]},      {"dust0", 16, 16, &media.dust[0]},
                    {"dust1", 16, 16, &media.dust[1]}};
    std::vector<std::unique_ptr<FakeTexture>> textures;
    std::map<const void*, std::string> names;
    for (const auto& picture : pictures) {
        *picture.slot = textures.emplace_back(new FakeTexture(picture.w, picture.h)).get();
        names[*picture.slot] = picture.name;
    }
    Services().media = &media;
    auto* renderer = new BufferRenderer(); // the batch deletes its buffer
    Services().renderer = renderer;
    ParticleSystem& particles = *Services().particles;
    char line[160];
    auto pass = [&](void (ParticleSystem::*draw)()) {
        renderer->Clear();
        renderer->quads.clear();
        (particles.*draw)();
        std::string text;
        for (const RecordingRenderer::Call& c : renderer->calls)
            if (c.name == "SetTexture")
                text += " " + names[c.pointers[0]];
            else if (c.name == "Draw")
                text += "*" + std::to_string(c.ints[1]);
        double sum[6] = {};
        for (const Quad& q : renderer->quads) {
            const double add[6] = {q.topLeft.x + q.bottomRight.x, q.topLeft.y + q.bottomRight.y,
                                   q.bottomRight.x - q.topLeft.x, q.bottomRight.y - q.topLeft.y,
                                   q.texLeft * 256.0, double(q.a)};
            for (int i = 0; i < 6; ++i)
                sum[i] += add[i];
        }
        char sums[100];
        std::snprintf(sums, sizeof sums, " x %.2f y %.2f w %.2f h %.2f u %.2f a %.0f", sum[0] / 2, sum[1] / 2, sum[2],
                      sum[3], sum[4], sum[5]);
        return text + (renderer->quads.empty() ? "" : sums);
    };
    std::string text;
    auto live = [&](const char* name, std::function<void()> spawn, std::vector<std::pair<float, int>> steps) {
        particles.Clear();
        Util::SeedRandom(11);
        spawn();
        text += std::string("== ") + name + "\n";
        double time = 0.0;
        for (auto [dt, n] : steps)
            for (int i = 0; i < n; ++i) {
                particles.Update(dt);
                time += dt;
                std::snprintf(line, sizeof line, "%.3f n %d vis %.4f %.4f in %d", time, particles.Count(),
                              particles.GetVisibility(540.0f, 520.0f, 160.0f, 310.0f),
                              particles.GetVisibility(150.0f, 500.0f, 450.0f, 260.0f),
                              int(particles.IsInside(350.0f, 415.0f, 10.0f)));
                text += line;
                text += " | draw" + pass(&ParticleSystem::Draw);
                text += " | ground" + pass(&ParticleSystem::DrawGround) + "\n";
            }
    };
    live("large and small blasts, and one unseen", [] {
        SpawnExplosion(100.0f, 100.0f, 2);
        SpawnExplosion(400.0f, 100.0f, 3);
        SpawnExplosion(700.0f, 100.0f, 1);
    }, {{0.125f, 17}});
    // Along +x, and along +y onto whole pixels.
    live("blood", [] { SpawnBlood(500.5f, 400.5f, 90.0f), SpawnBlood(100.5f, 100.5f, 180.0f); }, {{0.05f, 44}});
    live("smoke", [] { SpawnSmoke(500.0f, 500.0f, 30.0f, 40.0f); }, {{0.5f, 62}, {1.0f, 1}});
    live("smoke trail", [] { SpawnSmokeTrail(480.0f, 500.0f, 45.0f, 200.0f); }, {{0.125f, 72}, {25.5f, 2}, {0.125f, 1}});
    live("fires", [] {
        for (int i = 0; i < 3; ++i)
            SpawnFireParticle(100.0f + 150.0f * i, 500.0f);
    }, {{0.1f, 102}});
    live("dust", [] { SpawnDust(100.0f, 100.0f, 1), SpawnDust(200.0f, 100.0f, 2); }, {{0.05f, 13}});
    TestSupport::ExpectMatchesGoldenText("game/world/objects/golden", "effect_lives", text);
    particles.Clear();
    Services().renderer = nullptr;
    Services().media = nullptr;
}
