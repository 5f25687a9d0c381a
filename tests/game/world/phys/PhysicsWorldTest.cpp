#include "engine/physics/Physics.h"
#include "game/world/objects/ObjectFixture.h"
#include "game/world/phys/BoxHull.h"
#include "game/world/phys/HitObjects.h"
#include "game/world/phys/MovingObject.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/phys/PolygonHull.h"
#include "game/world/phys/SphereHull.h"
#include "game/world/phys/StaticObject.h"
#include "game/world/state/WorldServices.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

using namespace PhysEng;

namespace {

StaticObject* Wall(PhysicsEngine& world, float x, float y, ::Object* owner = nullptr)
{
    StaticObject* body = world.NewStaticObject();
    body->SetOwner(owner);
    body->ResetPose(x, y);
    body->Attach(new BoxHull(32, 32));
    return body;
}

struct Move {
    float x, y, sx, sy;
    IntersectionPacket packet;
};

Move MoveFrom(PhysicsEngine& world, float x, float y, float mx, float my, PhysEng::Object* ignored = nullptr)
{
    Move m{mx, my, 0, 0, IntersectionPacket()};
    IntersectionPacket* packet = world.NewPacket();
    packet->ignoredBody = ignored;
    world.MoveCircle(x, y, &m.x, &m.y, 10.0f, true, true, false, &m.sx, &m.sy, packet);
    m.packet = *packet;
    return m;
}

} // namespace

// Circle moves against a row of walls, whole: a long slanted move ends
// touching the wall, not through it; one touching it and pressing in at a
// slant stays and slides along it by the move times 1 - |cos|; the body that
// stopped a move is skipped by the next one given it; moving away is free;
// a window never stops a move, and a move from no number moves nothing.
TEST(PhysicsWorld, CircleStopsAtWallAndSlidesAlongIt)
{
    PhysicsEngine world;
    world.SetArea(640, 640);
    for (int i = 0; i < 20; ++i)
        Wall(world, i * 32.0f, 320.0f);
    ProbeObject window(ObjectKind::Window);
    std::unique_ptr<StaticObject> pane(Wall(world, 196, 420, &window));
    const float nan = std::numeric_limits<float>::quiet_NaN(), touching = 309.9995f;
    std::ostringstream o;
    o << std::fixed << std::setprecision(4);
    PhysEng::Object* last = nullptr;
    const float moves[][5] = {{100, 200, 60, 150, 0},     {100, touching, 3, 4, 0}, {100, touching, 0, 4, 1},
                              {100, touching, 0, -50, 0}, {300, 250, -40, 80, 0},   {625, 300, 30, 30, 0},
                              {20, 420, 5, -120, 0},      {200, 400, 0, 100, 0},    {nan, 400, 0, 100, 0}};
    for (auto [x, y, mx, my, skip] : moves) {
        Move m = MoveFrom(world, x, y, mx, my, skip > 0 ? last : nullptr);
        const IntersectionPacket& p = m.packet;
        o << x << "," << y << " by " << mx << "," << my << ": moved " << m.x << "," << m.y << " slide " << m.sx << ","
          << m.sy << " hit " << p.hit << " body " << world.GetBodies().IndexOf(p.hitBody) << " kept "
          << world.GetBodies().IndexOf(p.ignoredBody) << " at " << p.hitX << "," << p.hitY << " travel " << p.distance
          << " normal " << p.normalX << "," << p.normalY << " side " << p.side << "\n";
        last = p.hitBody;
    }
    TestSupport::ExpectMatchesGoldenText("game/world/phys/golden", "circle_moves", o.str());
    EXPECT_FALSE(world.IntersectSegment(nullptr, 0, nan, 500, 336, world.NewPacket(), nullptr));

    // A box turned on its corner, shot half a pixel from that corner.
    StaticObject* turned = Wall(world, 100, 100);
    turned->SetAngle(45.0f);
    EXPECT_TRUE(world.IntersectSegment(nullptr, 50, 100.5f, 150, 100.5f, world.NewPacket(), nullptr));
}

TEST(PhysicsWorld, ShotPassesCoverAndHitsWhatLiesBehind)
{
    PhysicsEngine world;
    world.SetArea(640, 640);
    Services().physics = &world;
    auto definition = Definition({Numbers(u"cover", {16, 0, 50})});
    const float square[] = {0, 0, 32, 0, 32, 32, 0, 32};
    definition->LoadParameters(square, 4);
    ProbeObject shooter;
    shooter.SetPosition(0, 16);
    auto* crate = new ProbeObject(ObjectKind::Prop, definition.get());
    crate->LoadProperties();
    crate->SetPosition(40, 0);
    crate->Update(0.0f);
    ASSERT_NE(crate->GetBody(), nullptr);
    StaticObject* wall = Wall(world, 200, 0);

    auto shot = [&world](HitObjects* list, ::Object* from) {
        IntersectionPacket* p = world.NewPacket();
        std::ostringstream o;
        o << std::fixed << std::setprecision(3) << world.IntersectSegment(list, 0, 16, 300, 16, p, from) << " body "
          << world.GetBodies().IndexOf(p->hitBody) << " at " << p->hitX << " after " << p->distance;
        return o.str();
    };
    // The shooter stands within the crate's cover: the shot passes it, and
    // meets it once only.
    HitObjects hits;
    EXPECT_EQ(shot(&hits, &shooter), "1 body 1 at 200.000 after 200.000");
    shot(&hits, &shooter);
    ASSERT_EQ(hits.objects.GetCount(), 1);
    EXPECT_EQ(std::make_pair(hits.objects[0], hits.maxCover), std::make_pair(static_cast<::Object*>(crate), 0.5f));
    // Without a shooter nothing passes: the nearest body is the hit.
    EXPECT_EQ(shot(nullptr, nullptr), "1 body 0 at 40.000 after 40.000");

    // Disabled bodies are not there; the packet is left cleared.
    crate->GetBody()->SetEnabled(false), wall->SetEnabled(false);
    IntersectionPacket* packet = world.NewPacket();
    packet->hit = true, packet->distance = 5;
    EXPECT_FALSE(world.IntersectSegment(nullptr, 0, 16, 300, 16, packet, nullptr));
    EXPECT_EQ(std::make_tuple(packet->hit, packet->distance, packet->hitBody),
              std::make_tuple(false, 0.0f, static_cast<PhysEng::Object*>(nullptr)));

    crate->GetBody()->MoveBy(0, 100); // gone before it is filed where it went
    delete crate;
    EXPECT_EQ(std::make_pair(world.GetBodyCount(), shot(nullptr, nullptr)),
              std::make_pair(1, std::string("0 body -1 at 0.000 after 0.000")));
    Services().physics = nullptr;
}

TEST(PhysicsWorld, BlastPushesLiveBoxBodiesOnly)
{
    PhysicsSW::Physics engine;
    PhysicsEngine world;
    world.SetPhysics(&engine);
    auto body = [&](float x, float y, Hull* hull, bool live) {
        MovingObject* b = world.NewMovingObject();
        b->Attach(hull); // placed with its engine body
        b->ResetPose(x, y);
        b->SetLive(live);
        return b;
    };
    MovingObject* vehicle = body(100, -10, new BoxHull(20, 20), true);
    body(0, 100, new SphereHull(10), true);
    body(-120, -10, new BoxHull(20, 20), false);
    body(-10, -40, new BoxHull(20, 30), true); // the blast half a pixel off its edge
    ASSERT_EQ(engine.GetBodyCount(), 4);
    // Where every body is after a blast and a step, to a thousandth.
    auto blast = [&](float x, float y) {
        world.ApplyBlast(x, y, 100000);
        engine.StepOnce(0.01f);
        world.SyncFromEngine();
        std::ostringstream o;
        o << std::fixed << std::setprecision(3);
        for (int i = 0; i < world.GetBodyCount(); ++i)
            o << world.GetBodies()[i]->GetPose().x << "," << world.GetBodies()[i]->GetPose().y << ","
              << world.GetBodies()[i]->GetPose().angle << " ";
        return o.str();
    };
    EXPECT_EQ(blast(std::numeric_limits<float>::infinity(), 0),
              "100.000,-10.000,0.000 0.000,100.000,0.000 -120.000,-10.000,0.000 -10.000,-40.000,0.000 ");
    EXPECT_EQ(blast(0, -9.5f),
              "101.320,-10.000,0.000 0.000,100.000,0.000 -120.000,-10.000,0.000 -10.000,-173.320,-165.317 ");
    // The pushed body is found where the engine put it.
    IntersectionPacket* packet = world.NewPacket();
    const float x = vehicle->GetPose().x + 10;
    EXPECT_TRUE(world.IntersectSegment(nullptr, x, -50, x, 50, packet, nullptr) && packet->hitBody == vehicle);

    world.Clear();
    EXPECT_EQ(std::make_pair(world.GetBodyCount(), engine.GetBodyCount()), std::make_pair(0, 0));
    // On a level's grid, so is one thrown cells away.
    world.SetArea(640, 640);
    MovingObject* thrown = body(300, 260, new BoxHull(20, 30), true);
    EXPECT_TRUE(world.IntersectSegment(nullptr, 200, 265, 400, 265, packet, nullptr) && packet->hitBody == thrown);
    blast(310, 290.5f);
    EXPECT_TRUE(world.IntersectSegment(nullptr, 200, 115, 400, 115, packet, nullptr) && packet->hitBody == thrown);
}

// A placed body ends where the three setters would put it, and so does its
// engine body, whichever argument changed; placed the same again after
// another setter moved it, it goes back; a shot finds it where it is now.
TEST(PhysicsWorld, PlacedBodyFollowsItsObject)
{
    PhysicsSW::Physics engine;
    PhysicsEngine world;
    world.SetPhysics(&engine);
    StaticObject* placed = Wall(world, 0, 0);
    StaticObject* stepwise = Wall(world, 0, 0);
    auto placeAt = [&](float px, float py, float degrees, float x, float y) {
        placed->Place(px, py, degrees, x, y);
        stepwise->ResetPose(0, 0);
        stepwise->RotateAbout(px, py, degrees);
        stepwise->MoveBy(x, y);
        const Position &a = placed->GetPose(), &b = stepwise->GetPose();
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.angle == b.angle && a.cos == b.cos && a.sin == b.sin);
        float ex = 0, ey = 0;
        placed->GetEngineBody()->GetPosition(&ex, &ey);
        EXPECT_TRUE(ex == b.x && ey == b.y && placed->GetEngineBody()->GetRotation() == b.angle);
    };
    // Each argument changed alone, down to what a record never written holds; a pivot of no number turns nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float places[][5] = {{16, 16, 30, 500, 200},  {0, 16, 30, 500, 200},  {0, 0, 30, 500, 200},
                               {0, 0, 0, 500, 200},     {0, 0, 0, 0, 200},      {0, 0, 0, 0, 0},
                               {nan, 16, 30, 500, 200}, {16, 16, 30, 700, 200}, {16, 16, 30, 200, 200}};
    for (auto [px, py, degrees, x, y] : places)
        placeAt(px, py, degrees, x, y);
    placed->SetAngle(90);
    placeAt(16, 16, 30, 700, 200);
    // Two alike at one place, one taken out of a real grid and put back
    // last: a shot finds the one a scan of the list would.
    IntersectionPacket* packet = world.NewPacket();
    world.SetArea(1024, 1024), placed->ResetPose(-5000, 0),
        world.IntersectSegment(nullptr, 0, 0, 1, 1, packet, nullptr);
    placeAt(16, 16, 30, 700, 200);
    EXPECT_TRUE(world.IntersectSegment(nullptr, 650, 230, 800, 230, packet, nullptr) && packet->hitBody == stepwise);
    stepwise->ResetPose(-5000, 0);
    for (auto [x, y] : {std::pair{nan, 0.0f}, {0.0f, nan}})
        stepwise->ResetPose(x, y); // a pose from no number is dropped
    EXPECT_EQ(stepwise->GetPose().x, -5000.0f);
    EXPECT_TRUE(world.IntersectSegment(nullptr, 650, 230, 800, 230, packet, nullptr) && packet->hitBody == placed);
}

// The grid must answer exactly as a visit of every body would: the same
// world without an area has one cell.
TEST(PhysicsWorld, GridAnswersAsAFullScan)
{
    PhysicsEngine indexed, scanned;
    indexed.SetArea(1024, 1024);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> pos(-200, 1200), size(4, 64), angle(0, 360);
    for (int i = 0; i < 400; ++i) {
        float x = pos(rng), y = pos(rng), w = size(rng), h = size(rng), a = angle(rng);
        for (PhysicsEngine* world : {&indexed, &scanned}) {
            StaticObject* body = world->NewStaticObject();
            body->ResetPose(x, y);
            body->Attach(i % 3 ? static_cast<Hull*>(new BoxHull(w, h)) : nullptr);
            if (i % 3 == 0) {
                auto* polygon = new PolygonHull();
                const float tri[] = {0, 0, w, h / 2, 0, h};
                polygon->SetPoints(tri, 3);
                body->Attach(polygon);
            }
            body->SetAngle(a);
        }
    }
    // The area set again takes every body in anew, unchanged cells too. Then move, turn or give a larger hull to
    // some after they were indexed; a few only down, their bottom row changed, not their top.
    indexed.IntersectSegment(nullptr, 0, 0, 1, 1, indexed.NewPacket(), nullptr);
    indexed.SetArea(1024, 1024);
    indexed.IntersectSegment(nullptr, 0, 0, 1, 1, indexed.NewPacket(), nullptr);
    for (int i = 0; i < 400; i += 7)
        for (PhysicsEngine* world : {&indexed, &scanned}) {
            if (i % 2)
                world->GetBodies()[i]->MoveBy(i % 3 ? 150 : 0, i % 3 ? -90 : 40);
            else if (i % 4)
                world->GetBodies()[i]->Attach(new BoxHull(160, 120));
            else
                world->GetBodies()[i]->SetAngle(float(i));
        }
    for (int q = 0; q < 400; ++q) {
        float x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng);
        IntersectionPacket a = IntersectionPacket(), b = IntersectionPacket();
        bool ha = indexed.IntersectSegment(nullptr, x0, y0, x1, y1, &a, nullptr);
        bool hb = scanned.IntersectSegment(nullptr, x0, y0, x1, y1, &b, nullptr);
        ASSERT_EQ(std::make_tuple(ha, indexed.GetBodies().IndexOf(a.hitBody), a.distance),
                  std::make_tuple(hb, scanned.GetBodies().IndexOf(b.hitBody), b.distance))
            << q;
        IntersectionPacket each = IntersectionPacket();
        PhysEng::Object* nearest = nullptr;
        for (int i = 0; i < scanned.GetBodyCount(); ++i)
            if (scanned.GetBodies()[i]->IntersectSegment(x0, y0, x1, y1, &each))
                nearest = scanned.GetBodies()[i];
        ASSERT_EQ(nearest, b.hitBody) << q;
        float mx = (x1 - x0) / 8, my = (y1 - y0) / 8;
        Move ma = MoveFrom(indexed, x0, y0, mx, my), mb = MoveFrom(scanned, x0, y0, mx, my);
        ASSERT_EQ(std::make_tuple(ma.x, ma.y, ma.sx, indexed.GetBodies().IndexOf(ma.packet.hitBody)),
                  std::make_tuple(mb.x, mb.y, mb.sx, scanned.GetBodies().IndexOf(mb.packet.hitBody)))
            << q;
        // Every body swept, none passed over: the same nearest contact.
        IntersectionPacket all = IntersectionPacket();
        for (int i = 0; i < scanned.GetBodyCount(); ++i)
            scanned.GetBodies()[i]->IntersectCircle(x0, y0, mx, my, 10.0f, &all);
        ASSERT_EQ(all.hitBody, mb.packet.hitBody) << q;
    }
}
