#include "game/world/geometry/Intersect.h"
#include "game/world/geometry/Position.h"
#include "game/world/geometry/Quad.h"
#include "game/world/geometry/Vector2.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Every field of the record: corners, both texture rectangles, colour, depth.
std::string Text(const Quad& q)
{
    std::ostringstream o;
    for (const Vector2& p : {q.topLeft, q.topRight, q.bottomLeft, q.bottomRight})
        o << p.x << "," << p.y << " ";
    o << "tex " << q.texLeft << "," << q.texTop << "," << q.texRight << "," << q.texBottom << " tex2 " << q.tex2Left
      << "," << q.tex2Top << "," << q.tex2Right << "," << q.tex2Bottom << " rgba " << int(q.r) << "," << int(q.g) << ","
      << int(q.b) << "," << int(q.a) << " depth " << q.depth;
    return o.str();
}

} // namespace

TEST(Vector2Test, NormalizeUnitAndZero)
{
    Vector2 v{3.0f, 4.0f}, zero;
    EXPECT_EQ(std::make_tuple(v.Normalize(), v.x, v.y), std::make_tuple(5.0f, 0.6f, 0.8f));
    EXPECT_EQ(std::make_tuple(zero.Normalize(), zero.x, zero.y), std::make_tuple(0.0001f, 0.0f, 0.0f));
}

// The whole record after each turn, by the game's 3.1416 rather than pi:
// the angle is never wrapped, cos and sin are the last turn's, and a reset
// starts over.
TEST(PositionTest, TurnsAboutAPointAndReset)
{
    Position p;
    std::ostringstream o;
    auto record = [&] { o << p.x << "," << p.y << " " << p.angle << " " << p.cos << " " << p.sin << "\n"; };
    record();
    p.x = 10;
    for (float degrees : {90.0f, 45.0f, 45.0f, 720.0f}) {
        p.RotateAbout(0, 0, degrees);
        record();
    }
    p.Reset();
    record();
    p.x = 12, p.y = 5;
    p.RotateAbout(2, 5, 180);
    record();
    EXPECT_EQ(o.str(), "0,0 0 1 0\n"
                       "-3.6732e-05,10 90 -3.67321e-06 1\n"
                       "-7.07111,7.07103 135 0.707105 0.707108\n"
                       "-10,-7.39098e-05 180 0.707105 0.707108\n"
                       "-10,-0.000367766 900 1 2.93856e-05\n"
                       "0,0 0 1 0\n"
                       "-8,4.99993 180 -1 -7.34641e-06\n");
}

TEST(QuadTest, BuildersFillCornersTextureColourAndDepth)
{
    Quad q;
    q.r = 1;
    q.depth = 7;
    q.tex2Left = 0.5f; // left as it was
    FakeTexture t(64, 32);
    std::string o;
    auto keep = [&] { o += Text(q) + "\n"; };
    q.SetFromTexture(nullptr), keep();
    q.SetFromTexture(&t), keep();
    q.SetFromTextureRect(&t, 16, 8, 48, 24), keep();
    q.SetSize(10, 20), keep();
    q.SetFromSize(128, 64, 32, 32), keep();
    q.SetFromSize(0, 0, 32, 32), keep(); // no texture size: no rectangle, no infinities
    EXPECT_EQ(o, "0,0 1,0 0,1 1,1 tex 0,0,0,0 tex2 0.5,0,0,0 rgba 255,255,255,255 depth -1\n"
                 "0,0 64,0 0,32 64,32 tex 0,0,1,1 tex2 0.5,0,0,0 rgba 255,255,255,255 depth -1\n"
                 "0,0 32,0 0,16 32,16 tex 0.25,0.25,0.75,0.75 tex2 0.5,0,0,0 rgba 255,255,255,255 depth -1\n"
                 "0,0 10,0 0,20 10,20 tex 0,0,1,1 tex2 0.5,0,0,0 rgba 255,255,255,255 depth -1\n"
                 "0,0 32,0 0,32 32,32 tex 0,0,0.25,0.5 tex2 0.5,0,0,0 rgba 255,255,255,255 depth -1\n"
                 "0,0 32,0 0,32 32,32 tex 0,0,0,0 tex2 0.5,0,0,0 rgba 255,255,255,255 depth -1\n");
}

TEST(QuadTest, LayoutIsTheSharedRecord)
{
    EXPECT_EQ((std::vector<size_t>{offsetof(Quad, topLeft), offsetof(Quad, bottomRight), offsetof(Quad, texLeft),
                                   offsetof(Quad, tex2Left), offsetof(Quad, r), offsetof(Quad, depth)}),
              (std::vector<size_t>{0, 24, 32, 48, 64, 68}));
}

TEST(QuadTest, TransformsMoveCornersOnly)
{
    Quad q;
    q.SetSize(10, 10);
    q.texRight = 0.5f;
    q.Translate(5, -5);
    q.Scale(2, 3);
    EXPECT_EQ(Text(q), "10,-15 30,-15 10,15 30,15 tex 0,0,0.5,1 tex2 0,0,0,0 rgba 255,255,255,255 depth -1");

    // Turned by the game's 3.1416: about the origin, and about the centre,
    // where the corners swap places.
    Quad r, u;
    r.SetSize(10, 0);
    r.RotateAboutOrigin(90);
    u.SetSize(10, 10);
    u.Rotate(5, 5, 180);
    EXPECT_EQ(Text(r) + "\n" + Text(u),
              "-0,0 -3.6732e-05,10 -0,0 -3.6732e-05,10 tex 0,0,1,1 tex2 0,0,0,0 rgba 255,255,255,255 depth -1\n"
              "9.99996,10 -3.67165e-05,9.99996 10,3.67165e-05 3.67165e-05,-3.67165e-05 tex 0,0,1,1 tex2 0,0,0,0 rgba "
              "255,255,255,255 depth -1");
}

// Through the centre, tangent, a miss, from inside (the smaller root),
// behind the ray, with no direction, and radii of nothing and less.
TEST(IntersectTest, RayCircle)
{
    std::ostringstream o;
    for (const std::vector<float>& c : std::vector<std::vector<float>>{{0, 0, 1, 0, 10},
                                                                       {0, 10, 1, 0, 10},
                                                                       {0, 50, 1, 0, 10},
                                                                       {20, 0, 1, 0, 10},
                                                                       {40, 0, 1, 0, 10},
                                                                       {0, 0, 0, 0, 10},
                                                                       {0, 0, 1, 0, 0},
                                                                       {0, 0, 1, 0, -5}})
        o << IntersectRayCircle(c[0], c[1], c[2], c[3], 20, 0, c[4]) << " ";
    EXPECT_EQ(o.str(), "10 -1 -1 -10 -30 -1 -1 -1 ");
}

// Lines a*x + b*y + c = 0 are one-sided: a ray running along the normal,
// parallel to the line or meeting it behind the origin misses and leaves the
// hit point alone.
TEST(IntersectTest, RayLineIsOneSided)
{
    std::ostringstream o;
    for (const std::vector<float>& c : std::vector<std::vector<float>>{{0, 0, 1, 0, 1, 0, -10},
                                                                       {0, 3, 1, 0, -1, 0, 10},
                                                                       {0, 0, 0, 1, -1, 0, 10},
                                                                       {20, 0, 1, 0, -1, 0, 10},
                                                                       {10, 7, 1, 0, -1, 0, 10}}) {
        float hx = 123, hy = 456;
        o << IntersectRayLine(c[0], c[1], c[2], c[3], c[4], c[5], c[6], &hx, &hy) << " at " << hx << "," << hy << "\n";
    }
    EXPECT_EQ(o.str(), "-1 at 123,456\n10 at 10,3\n-1 at 123,456\n-1 at 123,456\n0 at 10,7\n");
}
