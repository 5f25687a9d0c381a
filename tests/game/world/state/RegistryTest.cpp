#include "game/world/system/StateFixture.h"

#include "game/world/objects/Object.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"

#include <cmath>
#include <tuple>

namespace StateTest {
namespace {

// An object that does, in its update, what world objects do: delete
// itself, delete another, or bring a new one into the world.
class Probe : public Object {
public:
    explicit Probe(int kind, int* updates = nullptr) : Object(kind, -1), updates_(updates) {}
    const MPAPI::FieldRecord* GetFieldTable() override
    {
        static const MPAPI::FieldRecord end = {};
        return &end;
    }
    void Update(float) override
    {
        if (updates_)
            ++*updates_;
        if (Object* doomed = victim) {
            victim = nullptr;
            delete doomed;
        }
        if (spawn) {
            spawn = false;
            Services().objects->AddObject(new Probe(0, updates_));
        }
        if (selfDelete)
            delete this;
    }
    Object* victim = nullptr;
    bool spawn = false;
    bool selfDelete = false;

private:
    int* updates_;
};

} // namespace

TEST_F(GameState, UpdatesSurviveDeletionAndSpawningDuringTheWalk)
{
    ObjectManager& objects = *Services().objects;
    game_->SetActiveHandler(&server_);
    int updates = 0;
    auto* killer = new Probe(0, &updates);
    auto* killed = new Probe(0, &updates);
    auto* quitter = new Probe(0, &updates);
    auto* spawner = new Probe(0, &updates);
    auto* player = new Probe(2, &updates);
    killer->victim = killed;
    quitter->selfDelete = true;
    spawner->spawn = true;
    for (Object* o : {killer, killed, quitter, spawner, player})
        objects.AddObject(o);
    game_->Update(0.01f);
    // killed went before its turn; the new one was reached in the same walk.
    EXPECT_EQ(std::make_tuple(updates, objects.CountObjects(), objects.CountPlayers()), std::make_tuple(5, 3, 1));
    EXPECT_EQ(server_.removed, (std::vector<MPAPI::Object*>{killed, quitter}));

    player->SetNetworkId(7);
    spawner->SetNetworkId(7);
    EXPECT_TRUE(objects.FindObject(7) == player && !objects.FindObject(8));
    // Clearing deletes everything once and tells nobody.
    objects.Clear();
    EXPECT_EQ(std::make_pair(objects.CountObjects() + objects.CountPlayers(), server_.removed.size()),
              std::make_pair(0, size_t(2)));
}

TEST_F(GameState, PointsMoveInsideTheMapAndSeeEachOtherUpClose)
{
    world_->ReplaceCells(10, 10, {});
    float x = 100, y = 100, dx = -500, dy = 30, px = -1, py = -1;
    MoveWithCollision(&x, &y, &dx, &dy);
    EXPECT_EQ(std::make_tuple(x, y, dx), std::make_tuple(16.0f, 130.0f, -84.0f));
    EXPECT_EQ(std::make_pair(GetLineOfSight(50, 50, 51.5f, 48.5f), GetLineOfSight(NAN, 50, 60, 60)),
              std::make_pair(1.0f, 0.0f));
    std::vector<float> projected;
    for (float along : {-5.0f, 4.0f})
        projected.insert(projected.end(), {float(ProjectOntoSegment(0, 0, 10, 0, along, 3, &px, &py)), px, py});
    EXPECT_EQ(projected, (std::vector<float>{0, 0, 0, 1, 4, 0}));
}

} // namespace StateTest
