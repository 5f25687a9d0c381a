#include "MapFixture.h"

#include "game/world/phys/PhysicsEngine.h"

#include <random>
#include <vector>

namespace {

// Output with a canary tail: the encoder must never touch bytes past 1000.
struct Output {
    uint8_t bytes[World::kWallDamageBytes + 8];
    Output() { std::fill(std::begin(bytes), std::end(bytes), 0xEE); }
    bool TailIntact() const
    {
        return std::all_of(bytes + World::kWallDamageBytes, std::end(bytes), [](uint8_t b) { return b == 0xEE; });
    }
};

// Sends the whole grid from host to client the way messages 12 and 13 do,
// and checks it arrived whole.
void Transfer(const World& host, World& client)
{
    int start = 0, rounds = 0;
    const int n = host.GetWidth() * host.GetHeight();
    while (start < n && rounds++ < 100000) {
        Output out;
        int next = -1;
        const int length = host.EncodeWallDamage(start, out.bytes, &next);
        ASSERT_TRUE(out.TailIntact());
        ASSERT_LE(length, World::kWallDamageBytes);
        ASSERT_GT(next, start) << "no progress";
        client.DecodeWallDamage(out.bytes, length, start);
        start = next;
    }
    for (int y = 0; y < host.GetHeight(); ++y)
        for (int x = 0; x < host.GetWidth(); ++x)
            ASSERT_EQ(client.GetCell(x, y), host.GetCell(x, y)) << "at " << x << "," << y;
}

} // namespace

TEST(WallDamageCode, LongRunsSplitAt255AndAFullMessageResumesAfterIt)
{
    // 500 full runs fill the first message exactly; the rest follows.
    MapFixture host(360, 360), client(360, 360);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 360; ++x) {
            host.Wall(x, y, 7);
            client.Wall(x, y, 0);
        }
    Output out;
    int next = 0;
    ASSERT_EQ(host.world->EncodeWallDamage(0, out.bytes, &next), World::kWallDamageBytes);
    EXPECT_EQ(std::vector<int>(out.bytes + 996, out.bytes + 1000), (std::vector<int>{7, 255, 7, 255}));
    Transfer(*host.world, *client.world);
    // A change after 499 full runs: the message ends on the new damage with no count, to resume there.
    for (int i = 499 * 255; i < 360 * 360; ++i)
        host.Wall(i % 360, i / 360, 9);
    EXPECT_EQ(host.world->EncodeWallDamage(0, out.bytes, &next), World::kWallDamageBytes);
    EXPECT_EQ((std::vector<int>{out.bytes[998], out.bytes[999], next}), (std::vector<int>{9, 0, 499 * 255}));
    Transfer(*host.world, *client.world);
}

TEST(WallDamageCode, AnyGridCrossesIntactInBoundedMessages)
{
    // Runs of 255, changes right after a full run, and enough variety to
    // fill many messages up to the limit.
    std::mt19937 rng(17);
    for (int variant = 0; variant < 3; ++variant) {
        MapFixture host(96, 96), client(96, 96);
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x) {
                if (variant < 2 && rng() % 5 == 0)
                    continue; // floor
                int damage;
                if (variant == 0)
                    damage = int(rng() % 254);
                else if (variant == 1)
                    damage = (y * 96 + x) / 255 % 2 ? 30 : 31; // runs that close at 255 then change
                else
                    damage = ((y * 96 + x) % 255 == 0) ? 3 : 4;
                host.Wall(x, y, damage);
                client.Wall(x, y, 0);
            }
        Transfer(*host.world, *client.world);
    }
}

TEST(WallDamageCode, HostileStartsAndRunsStayInTheGrid)
{
    MapFixture map(8, 8);
    for (int x = 0; x < 8; ++x)
        map.Wall(x, 7, 10);
    Output out;
    int next = 12345;
    const uint8_t runs[] = {200, 255, 200, 255, 9}, odd[] = {50, 1, 99, 3}; // odd given as 3 bytes: half a run is none
    World& w = *map.world;
    std::vector<int> answers = {w.EncodeWallDamage(-5, out.bytes, &next), next,
                                w.EncodeWallDamage(64, out.bytes, &next), w.EncodeWallDamage(1 << 30, out.bytes, &next),
                                out.TailIntact(),
                                // Runs far longer than the grid, odd lengths and bad starts.
                                w.DecodeWallDamage(runs, sizeof runs, -1), w.DecodeWallDamage(runs, sizeof runs, 64),
                                w.DecodeWallDamage(runs, -3, 0), w.DecodeWallDamage(runs, sizeof runs, 0)};
    for (int x = 0; x < 8; ++x)
        answers.push_back(w.GetDamage(x, 7));
    answers.push_back(w.GetDamage(0, 0)); // floors take no damage
    answers.push_back(w.DecodeWallDamage(odd, 3, 56));
    answers.push_back(w.GetDamage(0, 7));
    answers.push_back(w.GetDamage(1, 7));
    EXPECT_EQ(answers,
              (std::vector<int>{0, 64, 0, 0, 1, 0, 64, 0, 64, 200, 200, 200, 200, 200, 200, 200, 200, 0, 57, 50, 200}));

    // Only 255 destroys a wall and takes its body; a destroyed wall stays
    // destroyed whatever arrives later.
    PhysEng::PhysicsEngine physics;
    w.SetPhysics(&physics, nullptr), w.BuildWallBodies();
    const uint8_t nearly[] = {254, 1}, destroy[] = {255, 1}, heal[] = {0, 8};
    w.DecodeWallDamage(nearly, 2, 56);
    const int bodies = w.GetWallBodyCount();
    w.DecodeWallDamage(destroy, 2, 56), w.DecodeWallDamage(heal, 2, 0);
    EXPECT_EQ(std::make_tuple(bodies, w.GetWallBodyCount(), w.GetDamage(0, 7), w.GetDamage(1, 7)),
              std::make_tuple(8, 7, 255, 0));
    physics.Clear(); // the wall bodies are the physics engine's
}
