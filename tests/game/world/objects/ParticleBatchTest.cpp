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

#include <gtest/gtest.h>

#include <set>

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

// A spray's pool lies ahead of the wound; a large blast draws from the
// large sheet, a small one from the small; a fire's flames take the hottest
// picture close to its heart, cooler ones further out.
TEST(ParticleBatch, EffectsDrawTheirPicturesInPlace)
{
    GameSystem game(nullptr, nullptr, nullptr, nullptr, nullptr);
    FakeTexture pool(40, 20), large(1024, 128), small(1024, 64), flames[3];
    CommonMedia media;
    std::fill(std::begin(media.bloodPools), std::end(media.bloodPools), &pool);
    media.explosionLarge = &large;
    media.explosionSmall = &small;
    for (int i = 0; i < 3; ++i)
        media.flames[i] = &flames[i];
    Services().media = &media;
    auto* renderer = new BufferRenderer(); // the batch deletes its buffer
    Services().renderer = renderer;
    SpawnBlood(500.5f, 400.5f, 90.0f);  // along +x
    SpawnBlood(100.5f, 100.5f, 180.0f); // along +y; the pool lies on whole pixels
    for (int i = 0; i < 10; ++i)
        game.Update(0.1f);
    Services().particles->DrawGround();
    std::set<std::pair<float, float>> centres;
    for (const Quad& q : renderer->quads)
        centres.insert({(q.topLeft.x + q.bottomRight.x) / 2.0f, (q.topLeft.y + q.bottomRight.y) / 2.0f});
    EXPECT_EQ(centres, (std::set<std::pair<float, float>>{{535.0f, 400.0f}, {100.0f, 135.0f}}));

    auto drawn = [&] {
        renderer->Clear();
        Services().particles->Draw();
        std::vector<const void*> pictures;
        for (const RecordingRenderer::Call& c : renderer->Named("SetTexture"))
            pictures.push_back(c.pointers[0]);
        return pictures;
    };
    Services().particles->Clear();
    SpawnExplosion(100.0f, 100.0f, 2);
    SpawnExplosion(400.0f, 100.0f, 3);
    EXPECT_EQ(drawn(), (std::vector<const void*>{&large, &small}));
    Services().particles->Clear();
    // A fire's heart lies at random near it: one of ten has flames near it.
    Util::SeedRandom(7);
    for (int i = 0; i < 10; ++i)
        SpawnFireParticle(100.0f + 150.0f * i, 500.0f);
    std::set<const void*> seen;
    for (int i = 0; i < 40; ++i) {
        game.Update(0.05f);
        for (const void* picture : drawn())
            seen.insert(picture);
    }
    Services().renderer = nullptr;
    Services().media = nullptr;
    EXPECT_EQ(seen, (std::set<const void*>{&flames[0], &flames[1], &flames[2]}));
}
