/*
 * Tests for the object manager and the world queries, run on the shared GameState fixture (game_,
 * world_, server_, client_). The first test drives Probe objects through one game update, where
 * each probe deletes itself, deletes another or adds a new one. It then checks the counts and the
 * removals the server handler was told about. The other two tests print every answer to a fixed
 * text form: the queries over a small built scene, and the field table of each replicated kind.
 * Each print is compared whole against a golden file, so any change in output order or format
 * shows up as a failure.
 */
#include "game/world/system/StateFixture.h"

#include "game/world/objects/MissionItem.h"
#include "game/world/objects/Object.h"
#include "game/world/objects/ObjectKind.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/state/ObjectManager.h"
#include "game/world/state/WorldQueries.h"
#include "game/world/state/WorldServices.h"
#include "game/world/system/ObjectFactory.h"
#include "support/Golden.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <tuple>

namespace StateTest {
namespace {

// Definition ids handed to CreateObjectByType, CreateObject and the field-table dump; the tests
// use them only as ids.
constexpr int kCrate = 39321600, kBarrel = 39583744, kSandbags = 39845888;
constexpr int kPistol = 78643200, kGrenade = 79691776, kRocket = 80216064, kMine = 80478208, kJeep = 44564480;

// An object that does, in its update, what world objects do: delete
// itself, delete another, or bring a new one into the world.
class Probe : public Object {
public:
    // updates may be null, and then the probe counts nothing; the -1 passed to Object is the same
    // for every probe.
    explicit Probe(int kind, int* updates = nullptr) : Object(kind, -1), updates_(updates) {}
    // The table is a single value-initialised record, static so the returned pointer stays valid
    // after the call.
    const MPAPI::FieldRecord* GetFieldTable() override
    {
        static const MPAPI::FieldRecord end = {};
        return &end;
    }
    void Update(float) override
    {
        // The count comes first, so a probe that deletes itself below is still counted.
        if (updates_)
            ++*updates_;
        // victim is cleared before the delete, so a later update cannot delete the same object
        // twice.
        if (Object* doomed = victim) {
            victim = nullptr;
            delete doomed;
        }
        // spawn is reset first so one spawner adds exactly one probe; the child shares the same
        // counter.
        if (spawn) {
            spawn = false;
            Services().objects->AddObject(new Probe(0, updates_));
        }
        // This must stay last: nothing of the probe may be read once it is gone.
        if (selfDelete)
            delete this;
    }
    Object* victim = nullptr;
    bool spawn = false, selfDelete = false;

private:
    // Borrowed from the test, which keeps the counter alive for the probe's lifetime.
    int* updates_;
};

} // namespace

TEST_F(GameState, UpdatesSurviveDeletionAndSpawningDuringTheWalk)
{
    ObjectManager& objects = *Services().objects;
    // With the server as handler, each removal is recorded in server_.removed.
    game_->SetActiveHandler(&server_);
    int updates = 0;
    auto* killer = new Probe(0, &updates);
    auto* killed = new Probe(0, &updates);
    auto* quitter = new Probe(0, &updates);
    auto* spawner = new Probe(0, &updates);
    auto* player = new Probe(2, &updates);
    killer->victim = killed, quitter->selfDelete = true, spawner->spawn = true;
    for (Object* o : {killer, killed, quitter, spawner, player})
        objects.AddObject(o);
    // Trace: killer, quitter, spawner, player and the spawned probe update; killed is deleted
    // before its turn, giving 5. Left are killer, spawner and the new probe (3 objects) plus the
    // player (1).
    game_->Update(0.01f);
    // killed went before its turn; the new one was reached in the same walk.
    EXPECT_EQ(std::make_tuple(updates, objects.CountObjects(), objects.CountPlayers()), std::make_tuple(5, 3, 1));
    // Removals arrive in deletion order: killed during killer's update, quitter during its own.
    EXPECT_EQ(server_.removed, (std::vector<MPAPI::Object*>{killed, quitter}));

    player->SetNetworkId(7);
    spawner->SetNetworkId(7);
    // Two objects share id 7 and the lookup must return the player; an id nobody holds gives null.
    EXPECT_TRUE(objects.FindObject(7) == player && !objects.FindObject(8));
    // A walk from the back that deletes as it goes leaves no holes behind.
    objects.ForEachObjectReversed([](Object* o) { delete o; });
    // The notification count is taken here, so the check after Clear shows it added none.
    const size_t told = server_.removed.size();
    EXPECT_EQ(objects.Objects().size(), 0u);
    // Clearing deletes everything once and tells nobody.
    objects.Clear();
    EXPECT_EQ(std::make_pair(objects.CountObjects() + objects.CountPlayers(), server_.removed.size()),
              std::make_pair(0, told));
}

// Every query of the live world over one scene, compared whole: moves
// against the border, a wall and the props (head on and sliding), sight,
// cover, blast shelter, free places, flag spacing and a blast's damage.
TEST_F(GameState, WorldQueriesAnswerWhole)
{
    // An empty 20 by 20 grid, so only the wall column and the props below can block anything.
    ASSERT_TRUE(world_->ReplaceCells(20, 20, {}));
    for (int y = 8; y < 12; ++y)
        world_->SetTileVariant(14, y, BlockIndex(51), 0);
    // Wall bodies are built after the tiles are set and dropped again before the test ends.
    world_->BuildWallBodies();
    game_->SetActiveHandler(&server_);
    Object* props[] = {CreateObjectByType(kCrate, 200, 200),    CreateObjectByType(kBarrel, 400, 200),
                       CreateObjectByType(kSandbags, 300, 400), CreateObjectByType(kTable, 100, 450),
                       CreateObjectByType(kBush, 40, 40),       CreateObjectByType(kCrate, 470, 222)};
    for (Object* prop : props)
        prop->Update(0.0f);
    std::ostringstream o;
    // Two fixed decimals keep the golden text stable against tiny float differences.
    o << std::fixed << std::setprecision(2);
    // Prints one line: the label, then each value after a space.
    auto out = [&o](const char* what, std::initializer_list<float> values) {
        o << what;
        for (float v : values)
            o << " " << v;
        o << "\n";
    };
    // From (x, y) with a radius, moves one after another: a mover stopped against a face and pressing on
    // slides along it, or stays when the way along is shut within 15 (the crate beside the wall).
    const struct {
        float x, y, radius;
        std::vector<float> steps;
    } moves[] = {{100, 100, 0, {-500, 30}},       {100, 100, 8, {30, 700}},        {150, 216, 8, {60, 0}},
                 {150, 216, 8, {60, 20}},         {216, 150, 8, {5, 60}},          {216, 150, 8, {-5, 60}},
                 {180, 180, 4, {40, 40}},         {416, 170, 10, {0, 40}},         {400, 300, 8, {0, 0}},
                 {430, 292, 8, {20, 4, 20, 4}},   {430, 300, 8, {60, -30}},        {NAN, 1, 0, {2, 3}},
                 {320, 380, 6, {8, 30, 8, 30}},   {90, 420, 6, {30, 30}},          {180, 204, 8, {20, 6, 20, 6}},
                 {340, 380, 6, {-8, 30}},         {410, 160, 2, {10, 40, 10, 40}}, {428, 170, 2, {0, 40, 0, 40}},
                 {310, 380, 6, {0, 30, 4, 12}},   {420, 290, 8, {30, 0, 10, 4}},   {420, 300, 8, {30, 0, 10, -4}},
                 {320, 440, 6, {0, -40, 6, -12}}, {450.5f, 220, 8, {6, 30}}};
    for (const auto& m : moves) {
        float x = m.x, y = m.y;
        out("move", {x, y, m.radius});
        // Steps are read in pairs; an odd trailing value is ignored. Each step starts where the
        // last one stopped, and the dx, dy the call leaves behind are printed after the position.
        // For example {100, 100, 0, {-500, 30}} makes one step.
        for (size_t i = 0; i + 1 < m.steps.size(); i += 2) {
            float dx = m.steps[i], dy = m.steps[i + 1];
            MoveWithCollision(&x, &y, &dx, &dy, m.radius);
            out(" by", {m.steps[i], m.steps[i + 1], x, y, dx, dy});
        }
    }
    float corner[4] = {441.49976f, 255.9935f, 10, -20}; // on a wall's corner, pressed at a slant: it slides off
    MoveWithCollision(&corner[0], &corner[1], &corner[2], &corner[3], 6.5f);
    out("corner", {corner[0], corner[1], corner[2], corner[3]});
    // The NAN entry records how every sight query answers a non-finite start point.
    const float lines[][4] = {{50, 50, 51.5f, 48.5f}, {NAN, 50, 60, 60},    {150, 216, 260, 216}, {150, 150, 260, 150},
                              {380, 216, 460, 216},   {300, 300, 300, 450}, {400, 300, 500, 300}, {400, 250, 500, 350},
                              {100, 300, 200, 330},   {120, 430, 120, 500}, {216, 100, 216, 300}, {150, 260, 260, 180},
                              {216, 175, 216, 320},   {216, 175, 330, 175}, {170, 216, 350, 230}, {332, 370, 332, 520},
                              {150, 216, 440, 216},   {332, 520, 332, 370}, {216, 260, 216, 120}, {170, 216, 800, 216}};
    for (const auto& l : lines)
        out("sight", {l[0], l[1], l[2], l[3], GetLineOfSight(l[0], l[1], l[2], l[3]),
                      GetObjectsVisibility(l[0], l[1], l[2], l[3]), GetCoverVisibility(l[0], l[1], l[2], l[3]),
                      IsShieldedFromBlast(l[0], l[1], l[2], l[3])});
    // The segment runs from 0 to 10 on x, and the point sits 3 above it. The values fall before
    // the start, at it, inside, at the end and past it, with the inside flag printed beside the
    // projection.
    for (float along : {-5.0f, 0.0f, 4.0f, 10.0f, 12.0f}) {
        float px = -1, py = -1;
        bool inside = ProjectOntoSegment(0, 0, 10, 0, along, 3, &px, &py);
        out("project", {along, float(inside), px, py});
    }
    // Each x is checked at y 216 with radius 40: by kind with props[0] passed and not passed, and
    // by definition for the crate and the barrel.
    for (float x : {160.0f, 170.0f, 230.0f, 260.0f})
        out("free", {x, float(IsPlaceFree(x, 216, 40, ObjectKind::Prop, nullptr)),
                     float(IsPlaceFree(x, 216, 40, ObjectKind::Prop, props[0])),
                     float(IsPlaceFreeOfDefinition(x, 216, 40, kCrate, nullptr)),
                     float(IsPlaceFreeOfDefinition(x, 216, 40, kBarrel, nullptr))});
    // The first two sets differ by one unit of distance, so the golden pins the exact point where
    // spacing starts to hold. The last set feeds a NAN position.
    const std::vector<std::vector<FlagPlace>> flagSets = {
        {{MissionItem::Finnish, 0, 0}, {MissionItem::Russian, 319, 0}},
        {{MissionItem::Finnish, 0, 0}, {MissionItem::Russian, 320, 0}},
        {{MissionItem::Finnish, 0, 0}, {MissionItem::Blank, 200, 0}, {MissionItem::Russian, 0, 400}},
        {{MissionItem::Blank, 0, 0}, {MissionItem::Blank, 99, 0}},
        {{MissionItem::Blank, 0, 0}, {MissionItem::Finnish, 0, 100}, {MissionItem::Russian, 60, 60}},
        {{MissionItem::Finnish, 0, 0}, {MissionItem::Finnish, NAN, 0}}};
    for (const auto& flags : flagSets)
        out("flags",
            {float(FlagSpacingHolds(0, flags)), float(FlagSpacingHolds(1, flags)), float(FlagSpacingHolds(2, flags)),
             float(IsFlagSpacingFree(flags, 10, 10, 150, 0)), float(IsFlagSpacingFree(flags, 10, 10, 151, 5))});
    // Two blasts, then each prop's remaining health is printed, in the same order as props.
    ApplyExplosionDamage(300, 300, 100, 200, 0, 0);
    ApplyExplosionDamage(440, 300, 100, 200, 0, 0);
    for (Object* prop : props)
        out("health", {prop->GetHealth()});
    world_->ForgetWallBodies();
    TestSupport::ExpectMatchesGoldenText("game/world/state/golden", "world_queries", o.str());
}

// Each replicated kind's field table whole, as a client makes it and as a
// level makes the rest: the types, where each member lives and which
// fields are sent until delivered.
TEST_F(GameState, FieldTablesOfEveryKind)
{
    // Kinds are created through the client handler; only the level-made props below go through the
    // server.
    game_->SetActiveHandler(&client_);
    // Each pair is a kind and the id passed to CreateObject.
    const std::pair<int, int> kinds[] = {{2, 0},          {3, -1},        {4, -1},        {7, kRocket},   {8, kGrenade},
                                         {9, kPistol},    {11, kJeep},    {12, 36700160}, {13, 34078720}, {14, kDoor},
                                         {15, 55050240},  {16, 57671680}, {17, kPistol},  {18, kMine},    {19, 0},
                                         {20, 838860800}, {21, 29097984}, {21, 4}};
    std::vector<MPAPI::Object*> made;
    for (auto [kind, id] : kinds)
        made.push_back(game_->CreateObject(kind, id));
    for (int type : {3, 5, 6})
        made.push_back(game_->CreateEffectObject(type, 0));
    game_->SetActiveHandler(&server_);
    for (int id : {kTable, kBush, kStartPoint})
        made.push_back(CreateObjectByType(id, 10, 10));
    std::ostringstream o;
    for (MPAPI::Object* object : made) {
        ASSERT_NE(object, nullptr);
        o << object->GetTypeId() << ":";
        const MPAPI::FieldRecord* f = object->GetFieldTable();
        // Every record up to, and not including, the kFieldEnd terminator is printed as type,
        // member, flags, zero, extra.
        for (; f->type != MPAPI::kFieldEnd; ++f)
            o << " " << f->type << "," << f->member << "," << f->flags << "," << f->zero << "," << f->extra;
        o << "\n";
    }
    // The loop leaves out the last three entries, the ones made by CreateObjectByType.
    for (size_t i = 0; i + 3 < made.size(); ++i)
        delete made[i];
    TestSupport::ExpectMatchesGoldenText("game/world/state/golden", "field_tables", o.str());
}

} // namespace StateTest
