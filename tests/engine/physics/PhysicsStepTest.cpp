/*
 * Drives a PhysicsSW world one step or pass at a time and checks the numbers it gives. The tests
 * throw balls and outlines at static walls and circles and check bounce speed, penetration and who
 * blocks whom. They also check single-body impulse and friction arithmetic, adding and removing
 * bodies, and how RunPass times a pass against a scripted clock. Each test or case builds its own
 * Physics world, so no state passes between them. Speeds are given as impulses divided by
 * Object::kInverseMass, so the velocity a body ends up with equals the wanted speed.
 */
#include "BodyReadings.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using PhysicsSW::Object;
using PhysicsSW::Physics;

// Step length used throughout; at 300 units/s a ball moves 1.5 units per step.
constexpr float kDt = 0.005f;
// Box and polygon forms of one 32-unit square wall; at the origin the tests expect either to cover
// x from 0 to 32.
const float kWallEdges[4] = {32.0f, 0.0f, 0.0f, 32.0f};
// Corners in counter-clockwise order; the through-wall test also rotates them to get a moving
// body's outline in world space.
const float kWallPolygon[8] = {0.0f, 0.0f, 32.0f, 0.0f, 32.0f, 32.0f, 0.0f, 32.0f};

// Unchecked down-cast to reach the three-part GetVelocity, relying on every body passed here
// having come from a Physics world.
Object* AsBody(IPhysObject* body) { return static_cast<Object*>(body); }

// A circle of radius 10 at (x, 16) moving along +x at speed.
IPhysObject* Ball(Physics& world, float x, float speed)
{
    IPhysObject* ball = Circle(world, 10.0f);
    // Starting at x = -30 with radius 10, the ball's leading edge sits 20 units before a wall at
    // 0, so at 300 units/s it reaches the wall in about 13 steps.
    ball->SetPosition(x, 16.0f), ball->ApplyImpulse(x, 16.0f, speed / Object::kInverseMass, 0.0f);
    return ball;
}

struct Wall {
    const char* name;
    bool polygon;
    float restitution;
};

class BallAgainstWall : public ::testing::TestWithParam<Wall> {};

TEST_P(BallAgainstWall, BouncesBackScaledByRestitutionWithoutEntering)
{
    const Wall& w = GetParam();
    Physics world;
    IPhysObject* wall = w.polygon ? world.AddStaticPolygon(4, kWallPolygon) : world.AddStaticBox(kWallEdges);
    IPhysObject* ball = Ball(world, -30.0f, 300.0f);
    ball->SetRestitution(w.restitution);

    // before is refreshed ahead of each step, so when the loop ends it holds the velocity from
    // just before the step that reversed the ball.
    float before = VelocityX(ball);
    int bounces = 0;
    // The loop stops at the first step that leaves the ball with negative x velocity, so bounces
    // can only be 0 or 1.
    for (int step = 0; step < 400 && bounces == 0; ++step) {
        before = VelocityX(ball);
        world.StepOnce(kDt);
        EXPECT_LT(PositionX(ball), 0.0f) << "the ball's centre entered the wall";
        if (VelocityX(ball) < 0.0f)
            ++bounces;
    }
    ASSERT_EQ(bounces, 1);
    // Reversed and scaled at the contact, then slowed by the step's friction.
    float friction = kDt * 2000.0f * Object::kInverseMass;
    // Friction comes off the rebound speed after restitution has scaled it, so the expected value
    // is -(e * before - friction), not -e * (before - friction).
    EXPECT_NEAR(VelocityX(ball), -(w.restitution * before - friction), 1e-3f);
    float wx = 0, wy = 0;
    wall->GetPosition(&wx, &wy);
    // The contact must not move the static wall at all.
    EXPECT_EQ(wx, 0.0f);
    EXPECT_FALSE(wall->IsMoving());
}

INSTANTIATE_TEST_SUITE_P(Shapes, BallAgainstWall,
                         ::testing::Values(Wall{"box elastic", false, 1.0f}, Wall{"box grenade", false, 0.4f},
                                           Wall{"polygon elastic", true, 1.0f}, Wall{"polygon grenade", true, 0.4f}),
                         [](const auto& info) {
                             // Spaces become underscores because gtest parameter names allow only
                             // letters, digits and underscores.
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == ' ')
                                     c = '_';
                             return n;
                         });

// Runs a ball at a wall for a while; true when it came back.
bool Bounced(Physics& world, IPhysObject* ball)
{
    // 200 steps is one second at kDt, far more than the roughly 13 steps a Ball from -30 needs to
    // reach a wall at 0.
    for (int step = 0; step < 200; ++step) {
        world.StepOnce(kDt);
        if (VelocityX(ball) < 0.0f)
            return true;
    }
    return false;
}

TEST(PhysicsStep, WhoBlocksWhom)
{
    struct Case {
        const char* name;
        bool wallEnabled;
        bool wallExcludable;
        float zoneX; // the ball's exclusion zone centre, radius 100
        bool ballEnabled;
        bool bounces;
    };
    const Case cases[] = {
        {"plain wall", true, false, 1e9f, true, true},
        {"disabled wall", false, false, 1e9f, true, false},
        {"excludable wall inside the zone", true, true, 0.0f, true, false},
        {"excludable wall outside the zone", true, true, 500.0f, true, true},
        {"wall without zone exclusion inside the zone", true, false, 0.0f, true, true},
        {"disabled ball", true, false, 1e9f, false, false},
    };
    for (const Case& c : cases) {
        Physics world;
        IPhysObject* wall = world.AddStaticBox(kWallEdges);
        wall->SetEnabled(c.wallEnabled);
        if (c.wallExcludable)
            wall->EnableZoneExclusion();
        IPhysObject* ball = Ball(world, -30.0f, 300.0f);
        // A zone of radius 100 centred at x = 0 covers the wall at the origin, while one centred
        // at 500 does not.
        if (c.zoneX < 1e8f)
            ball->SetExclusionZone(c.zoneX, 0.0f, 100.0f);
        ball->SetEnabled(c.ballEnabled);
        EXPECT_EQ(Bounced(world, ball), c.bounces) << c.name;
        // Every case that does not bounce must carry the ball past x = 0, so none may stop against
        // the wall without reversing.
        EXPECT_EQ(PositionX(ball) > 0.0f, !c.bounces) << c.name << ": passed through";
    }
}

TEST(PhysicsStep, TwoMovingCirclesPassThroughEachOther)
{
    Physics world;
    IPhysObject* a = Ball(world, -30.0f, 300.0f);
    IPhysObject* b = Ball(world, 30.0f, -300.0f);
    for (int step = 0; step < 60; ++step)
        world.StepOnce(kDt);
    // Each ball ends beyond the other's starting point, so the two moving circles never pushed
    // each other apart.
    EXPECT_GT(PositionX(a), 20.0f);
    EXPECT_LT(PositionX(b), -20.0f);
}

TEST(PhysicsStep, MovingBoxIsHeldBackByARestingCircle)
{
    // The box moves, the circle does not: the contact must push the box.
    auto run = [](bool withCircle, float* circleX) {
        // Each run builds a fresh world; the first leaves the circle disabled, which gives the
        // unhindered box speed to compare against.
        Physics world;
        const float radius = 10.0f;
        IPhysObject* circle = world.AddStaticCircle(&radius);
        circle->SetPosition(60.0f, 16.0f), circle->SetEnabled(withCircle);
        IPhysObject* box = world.AddBoxBody(kWallEdges);
        // The box's right face at 32 meets the circle's left side at 50 after 18 units, about 18
        // of the 40 steps at 200 units/s.
        box->ApplyImpulse(0.0f, 0.0f, 200.0f / Object::kInverseMass, 0.0f);
        for (int step = 0; step < 40; ++step)
            world.StepOnce(kDt);
        *circleX = PositionX(circle);
        return VelocityX(box);
    };
    float circleX = 0;
    float free = run(false, &circleX);
    float held = run(true, &circleX);
    EXPECT_LT(held, free - 20.0f);
    // circleX is overwritten by the second run, so this checks that the enabled static circle
    // stayed at 60.
    EXPECT_EQ(circleX, 60.0f);
}

// Distance of a point from a convex outline of four corners, negative inside.
float SignedDistance(const float* c, float px, float py)
{
    float best = 1e9f;
    int inside = 0;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        float sx = c[2 * i], sy = c[2 * i + 1], ex = c[2 * j] - sx, ey = c[2 * j + 1] - sy;
        // t is the projection of the point onto the edge, clamped to 0..1 so the nearest point
        // stays on the segment.
        float t = std::fmin(1.0f, std::fmax(0.0f, ((px - sx) * ex + (py - sy) * ey) / (ex * ex + ey * ey)));
        best = std::fmin(best, std::hypot(px - sx - t * ex, py - sy - t * ey));
        // Each edge adds +1 or -1 by the sign of its cross product, so a point inside scores 4 or
        // -4 whichever way the corners wind. For the unrotated square and the point (16, 16), all
        // four edges give +1 and the result is -16; for (60, 16) the right edge gives -1 and the
        // result is +28.
        inside += ex * (py - sy) - ey * (px - sx) > 0.0f ? 1 : -1;
    }
    return (inside == 4 || inside == -4) ? -best : best;
}

TEST(PhysicsStep, MovingOutlinesNeverPassThroughARestingCircle)
{
    // A 32 x 32 box or square polygon at 600 units/s (3 a step) runs at a
    // circle of radius 10 from every height where they meet, centre-on to
    // grazing. Off-centre hits turn the body; it must still not go through.
    for (bool polygon : {false, true}) {
        for (float restitution : {1.0f, 0.4f}) {
            for (int k = 0; k < 10; ++k) {
                // Heights run -6, -1, ..., 39. The body's y is the height minus 16 taken from 16,
                // so the circle's centre starts 6 above the top edge (overlapping it by 4) and
                // ends 7 past the bottom edge (overlapping it by 3).
                float height = -6.0f + 5.0f * float(k); // of the circle's centre below the top edge
                Physics world;
                const float radius = 10.0f;
                world.AddStaticCircle(&radius)->SetPosition(60.0f, 16.0f);
                IPhysObject* body = polygon ? world.AddPolygonBody(4, kWallPolygon) : world.AddBoxBody(kWallEdges);
                body->SetPosition(0.0f, 16.0f - height), body->SetRestitution(restitution);
                body->ApplyImpulse(0.0f, 16.0f - height, 600.0f / Object::kInverseMass, 0.0f);
                float closest = 1e9f;
                for (int step = 0; step < 300; ++step) {
                    world.StepOnce(kDt);
                    float x, y;
                    body->GetPosition(&x, &y);
                    float a = body->GetRotation() * Object::kDegreesToRadians;
                    float corners[8];
                    for (int i = 0; i < 4; ++i) {
                        float px = kWallPolygon[2 * i], py = kWallPolygon[2 * i + 1];
                        // Rotates each outline corner about the body's position and adds the
                        // position, assuming the position is the outline's first corner, as in the
                        // unrotated setup.
                        corners[2 * i] = x + px * std::cos(a) - py * std::sin(a);
                        corners[2 * i + 1] = y + py * std::cos(a) + px * std::sin(a);
                    }
                    closest = std::fmin(closest, SignedDistance(corners, 60.0f, 16.0f));
                }
                // No deeper than about one step's travel.
                EXPECT_GT(closest, radius - 4.0f)
                    << (polygon ? "polygon" : "box") << ", restitution " << restitution << ", height " << height;
            }
        }
    }
}

TEST(PhysicsStep, BallInsideAWallLeavesByTheNearestSide)
{
    // 4 units in from the right side and heading further in: pushed back
    // out on the right, not drawn through to the left.
    for (bool polygon : {false, true}) {
        Physics world;
        polygon ? world.AddStaticPolygon(4, kWallPolygon) : world.AddStaticBox(kWallEdges);
        // Radius 10 with its centre at 28 puts the ball 4 units inside from the right face at 32,
        // and it moves left at 100 units/s.
        IPhysObject* ball = Ball(world, 28.0f, -100.0f);
        for (int step = 0; step < 100; ++step)
            world.StepOnce(kDt);
        EXPECT_GT(PositionX(ball), 32.0f) << (polygon ? "polygon" : "box");
    }
}

TEST(PhysicsStep, TurnedWallIsMetWhereItLies)
{
    // Turned by 90 degrees the wall covers x from -32 to 0.
    Physics world;
    IPhysObject* wall = world.AddStaticBox(kWallEdges);
    wall->SetRotation(90.0f);
    EXPECT_EQ(wall->GetRotation(), 90.0f);
    IPhysObject* ball = Ball(world, -70.0f, 300.0f);
    ASSERT_TRUE(Bounced(world, ball));
    // The turned wall's face is at -32, so a radius-10 ball reverses with its centre near -42; the
    // range allows for a little penetration or early rebound.
    EXPECT_LT(PositionX(ball), -41.0f);
    EXPECT_GT(PositionX(ball), -46.0f);
}

TEST(PhysicsStep, RestingBodiesAndStaticBodiesStayPut)
{
    Physics world;
    world.AddStaticBox(kWallEdges);
    // Zero speed still creates the body overlapping the wall, to show that overlap alone does not
    // push a resting body.
    IPhysObject* resting = Ball(world, -5.0f, 0.0f); // overlapping the wall, not moving
    const float radius = 4.0f;
    IPhysObject* fixed = world.AddStaticCircle(&radius);
    fixed->SetPosition(100.0f, 100.0f);
    fixed->ApplyImpulse(100.0f, 100.0f, 150.0f, 0.0f); // velocity, but static bodies never move
    for (int step = 0; step < 20; ++step)
        world.StepOnce(kDt);
    EXPECT_FALSE(resting->IsMoving());
    EXPECT_EQ(PositionX(resting), -5.0f);
    EXPECT_EQ(PositionX(fixed), 100.0f);
}

TEST(PhysicsBody, ImpulseTurnsAndPushes)
{
    struct Case {
        float px, py, ix, iy;
        float vx, vy, angular;
    };
    // The rows expect an impulse of 15 to give a speed of 1, and a spin of k times the cross
    // product of the offset from (10, 20) with the impulse. For example, row four has offset (3,
    // 4) and impulse (-15, 45), giving (3 * 45 - 4 * -15) * k = 195k.
    const float k = Object::kInverseInertia * 0.3f;
    const Case cases[] = {
        {10, 20, 15, 0, 1, 0, 0},
        {12, 20, 0, 15, 0, 1, 2 * 15 * k},
        {10, 23, 30, 0, 2, 0, -3 * 30 * k},
        {13, 24, -15, 45, -1, 3, (3 * 45 - 4 * -15) * k},
    };
    for (const Case& c : cases) {
        Physics world;
        IPhysObject* body = Circle(world, 5.0f);
        body->SetPosition(10.0f, 20.0f);
        EXPECT_FALSE(body->IsMoving());
        body->ApplyImpulse(c.px, c.py, c.ix, c.iy);
        float vx, vy, w;
        AsBody(body)->GetVelocity(&vx, &vy, &w);
        EXPECT_NEAR(vx, c.vx, 1e-5f);
        EXPECT_NEAR(vy, c.vy, 1e-5f);
        EXPECT_NEAR(w, c.angular, 1e-5f);
        EXPECT_TRUE(body->IsMoving());
    }
}

TEST(PhysicsBody, FrictionSlowsThenStops)
{
    struct Case {
        const char* name;
        float speed;   // along (3, 4) / 5
        float angular; // built from an off-centre impulse
        float amount;
        float speedAfter;
        float angularAfter;
    };
    const Case cases[] = {
        {"slows", 10.0f, 0.0f, 15.0f, 9.0f, 0.0f},
        {"stops exactly", 10.0f, 0.0f, 150.0f, 0.0f, 0.0f},
        {"more than the speed", 10.0f, 0.0f, 1000.0f, 0.0f, 0.0f},
        {"crawling", 0.00005f, 0.0f, 0.0f, 0.0f, 0.0f},
        {"spin slows", 0.0f, 5.0f, 2.0f, 0.0f, 3.0f},
        {"spin stops at zero", 0.0f, -5.0f, 10.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Physics world;
        IPhysObject* body = Circle(world, 5.0f);
        float impulse = c.speed / Object::kInverseMass;
        // Splits the impulse along the direction (3, 4) / 5, so the resulting speed equals
        // c.speed.
        body->ApplyImpulse(0.0f, 0.0f, impulse * 0.6f, impulse * 0.8f);
        if (c.angular != 0.0f) {
            // A pure turn: equal and opposite pushes on either side.
            float push = c.angular / (Object::kInverseInertia * 0.3f) / 2.0f;
            body->ApplyImpulse(1.0f, 0.0f, 0.0f, push), body->ApplyImpulse(-1.0f, 0.0f, 0.0f, -push);
        }
        // Per the rows, friction takes amount * kInverseMass off the speed (150 stops a speed of
        // 10 exactly), takes amount off the spin, never reverses either, and zeroes a crawling
        // speed even with no friction.
        body->ApplyFriction(c.amount);
        float vx, vy, w;
        AsBody(body)->GetVelocity(&vx, &vy, &w);
        EXPECT_NEAR(std::sqrt(vx * vx + vy * vy), c.speedAfter, 1e-3f) << c.name;
        if (c.speedAfter > 0.0f) {
            EXPECT_NEAR(vy / vx, 4.0f / 3.0f, 1e-4f) << c.name << ": direction kept";
        }
        EXPECT_NEAR(w, c.angularAfter, 1e-3f) << c.name;
    }
}

TEST(PhysicsBody, IntegrationAppliesStepFrictionThenMoves)
{
    Physics world;
    IPhysObject* body = Circle(world, 5.0f);
    body->ApplyImpulse(0.0f, 0.0f, 15.0f * 15.0f, 0.0f); // 15 units/s
    body->ApplyImpulse(0.0f, -1.0f, 12000.0f, 0.0f);     // and a spin of about 100 degrees/s
    float vx0, w0;
    AsBody(body)->GetVelocity(&vx0, nullptr, &w0);
    world.StepOnce(0.01f);
    // Step friction is 0.01 * 2000 scaled by kInverseMass for speed but unscaled for spin. It is
    // taken off before the move, so the displacement uses the reduced values.
    float speed = vx0 - 0.01f * 2000.0f * Object::kInverseMass, spin = w0 - 0.01f * 2000.0f;
    EXPECT_NEAR(PositionX(body), 0.01f * speed, 1e-5f);
    EXPECT_NEAR(body->GetRotation(), 0.01f * spin, 1e-5f);
}

TEST(PhysicsWorld, AddRemoveAndClear)
{
    Physics world;
    const float radius = 3.0f;
    // A missing shape makes the add call return null instead of creating a body.
    EXPECT_EQ(world.AddCircleBody(nullptr), nullptr);
    EXPECT_EQ(world.AddStaticBox(nullptr), nullptr);
    IPhysObject* a = world.AddCircleBody(&radius);
    IPhysObject* b = world.AddStaticPolygon(4, kWallPolygon);
    // A polygon body with no corners still counts as a body, and stepping it alongside another
    // body must not fail.
    IPhysObject* c = world.AddPolygonBody(0, nullptr); // no outline: never touched
    ASSERT_EQ(world.GetBodyCount(), 3);

    Physics other;
    IPhysObject* foreign = other.AddCircleBody(&radius);
    // A body from another world is ignored by RemoveObject and stays in its own world.
    world.RemoveObject(foreign); // not this world's: left alone
    world.RemoveObject(nullptr);
    EXPECT_EQ(world.GetBodyCount(), 3);
    EXPECT_EQ(other.GetBodyCount(), 1);

    world.RemoveObject(b);
    EXPECT_EQ(world.GetBodyCount(), 2);
    c->SetPosition(1, 1), a->SetPosition(1, 1);
    world.StepOnce(kDt), world.Clear();
    EXPECT_EQ(world.GetBodyCount(), 0);
    world.SetParameter(0.5f);
    EXPECT_EQ(world.GetParameter(), 0.5f);
}

TEST(PhysicsPass, StepTimeFollowsThePasses)
{
    struct Case {
        const char* name;
        float dt;
        std::vector<float> readings; // the pass, then the sleep when there is one
        int sleptMs;                 // -1: no sleep
        float nextDt;
    };
    const Case cases[] = {
        {"overrun", 0.005f, {0.008f}, -1, 0.008f},
        {"nominal", 0.005f, {0.001f, 0.005f}, 5, 0.005f},
        {"nominal, overslept", 0.005f, {0.001f, 0.0072f}, 5, 0.0072f},
        {"exactly on time", 0.005f, {0.005f, 0.005f}, 5, 0.005f},
        {"long step", 0.02f, {0.005f, 0.015f}, 15, 0.005f},
        {"long step, short pass", 0.02f, {0.0001f, 0.0199f}, 19, 0.0059f},
        {"clock gave nothing", 0.005f, {0.001f, 0.0f}, 5, 0.0f},
        {"stalled in the pass", 0.005f, {2.0f}, -1, Physics::kMaxStep},
        {"stalled in the sleep", 0.005f, {0.001f, 2.0f}, 5, Physics::kMaxStep},
    };
    for (const Case& c : cases) {
        std::vector<int> sleeps;
        const std::vector<float>& r = c.readings;
        // The scripted timer returns readings[n] on its nth call and 0 once they run out, and the
        // sleep hook records each requested sleep in milliseconds.
        Physics world(new ScriptedTimer([&r](int n) { return n < int(r.size()) ? r[size_t(n)] : 0.0f; }),
                      [&](int ms) { sleeps.push_back(ms); });
        IPhysObject* body = Circle(world, 1.0f);
        body->ApplyImpulse(0.0f, 0.0f, 1000.0f * 15.0f, 0.0f);
        // A pass reading of 2.0 is expected to be capped at Physics::kMaxStep whether the stall
        // happens in the pass or in the sleep.
        float next = world.RunPass(c.dt);
        EXPECT_NEAR(next, c.nextDt, 1e-6f) << c.name;
        EXPECT_EQ(sleeps, c.sleptMs < 0 ? std::vector<int>{} : std::vector<int>{c.sleptMs}) << c.name;
        float speed = 1000.0f - c.dt * 2000.0f * Object::kInverseMass;
        // Whatever the clock says, the body's motion shows that the step itself used c.dt, less
        // the same step friction as in the integration test.
        EXPECT_NEAR(PositionX(body), c.dt * speed, 1e-4f) << c.name << ": the step used dt";
        // Each RunPass call counts as exactly one pass.
        EXPECT_EQ(world.GetPassCount(), 1);
    }
}

} // namespace
