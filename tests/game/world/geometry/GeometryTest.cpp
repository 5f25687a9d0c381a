#include "game/world/geometry/Intersect.h"
#include "game/world/geometry/Position.h"
#include "game/world/geometry/Quad.h"
#include "game/world/geometry/Vector2.h"
#include "support/EngineFakes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The conversion the game uses, 3.1416 rather than pi.
float Cos16(double deg) { return float(std::cos(deg / 180.0 * 3.1416)); }
float Sin16(double deg) { return float(std::sin(deg / 180.0 * 3.1416)); }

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

TEST(PositionTest, NewAndResetState)
{
    Position p;
    auto all = [&p] { return std::make_tuple(p.x, p.y, p.angle, p.cos, p.sin); };
    EXPECT_EQ(all(), std::make_tuple(0.0f, 0.0f, 0.0f, 1.0f, 0.0f));
    p.x = 5;
    p.RotateAbout(0, 0, 33);
    p.Reset();
    EXPECT_EQ(all(), std::make_tuple(0.0f, 0.0f, 0.0f, 1.0f, 0.0f));
}

TEST(PositionTest, RotateAboutUsesTheGameConstant)
{
    Position p;
    p.x = 10;
    p.RotateAbout(0, 0, 90);
    EXPECT_NEAR(p.x, 0.0f, 1e-3);
    EXPECT_NEAR(p.y, 10.0f, 1e-5);
    EXPECT_NE(p.x, 0.0f); // 3.1416 is not pi
    EXPECT_FLOAT_EQ(p.x, 10.0f * Cos16(90));
    EXPECT_EQ(p.angle, 90.0f);

    // About another centre.
    Position q;
    q.x = 12;
    q.y = 5;
    q.RotateAbout(2, 5, 180);
    EXPECT_NEAR(q.x, -8.0f, 1e-3);
    EXPECT_NEAR(q.y, 5.0f, 1e-3);
}

TEST(PositionTest, CosSinDescribeLastRotationOnly)
{
    Position p;
    p.x = 1;
    p.RotateAbout(0, 0, 45);
    p.RotateAbout(0, 0, 45);
    EXPECT_EQ(std::make_tuple(p.angle, p.cos, p.sin), std::make_tuple(90.0f, Cos16(45), Sin16(45)));
    p.RotateAbout(0, 0, 720); // never wrapped
    EXPECT_EQ(p.angle, 810.0f);
}

TEST(QuadTest, BuildersFillCornersTextureColourAndDepth)
{
    Quad q;
    q.r = 1;
    q.depth = 7;
    q.tex2Left = 0.5f; // left as it was
    FakeTexture t(64, 32);
    std::string o;
    q.SetFromTexture(nullptr);
    o += Text(q) + "\n";
    q.SetFromTexture(&t);
    o += Text(q) + "\n";
    q.SetFromTextureRect(&t, 16, 8, 48, 24);
    o += Text(q) + "\n";
    q.SetSize(10, 20);
    o += Text(q) + "\n";
    q.SetFromSize(128, 64, 32, 32);
    o += Text(q) + "\n";
    q.SetFromSize(0, 0, 32, 32); // no texture size: no rectangle, no infinities
    o += Text(q) + "\n";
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

    Quad r;
    r.SetSize(10, 0);
    r.RotateAboutOrigin(90);
    float c = Cos16(90), s = Sin16(90);
    EXPECT_EQ(r.topRight.x, c * 10.0f - s * 0.0f);
    EXPECT_EQ(r.topRight.y, s * 10.0f + c * 0.0f);

    Quad u;
    u.SetSize(10, 10);
    u.Rotate(5, 5, 180); // about the centre: corners swap places
    EXPECT_NEAR(u.topLeft.x, 10.0f, 1e-3);
    EXPECT_NEAR(u.topLeft.y, 10.0f, 1e-3);
    EXPECT_NEAR(u.bottomRight.x, 0.0f, 1e-3);
    EXPECT_NEAR(u.bottomRight.y, 0.0f, 1e-3);
    const std::string rest = Text(u);
    EXPECT_EQ(rest.substr(rest.find(" tex ")), " tex 0,0,1,1 tex2 0,0,0,0 rgba 255,255,255,255 depth -1");
}

TEST(IntersectTest, RayCircle)
{
    struct Case {
        float ox, oy, dx, dy, cx, cy, r;
        float expected; // NAN: only the sign is checked (negative)
    } cases[] = {
        {0, 0, 1, 0, 20, 0, 10, 10.0f},   // through the centre
        {0, 10, 1, 0, 20, 0, 10, -1.0f},  // tangent
        {0, 50, 1, 0, 20, 0, 10, -1.0f},  // miss
        {20, 0, 1, 0, 20, 0, 10, NAN},    // inside: the smaller root is negative
        {40, 0, 1, 0, 20, 0, 10, -30.0f}, // circle behind the ray
        {0, 0, 0, 0, 20, 0, 10, -1.0f},   // no direction
        {0, 0, 1, 0, 20, 0, 0, -1.0f},    // radius 0
        {0, 0, 1, 0, 20, 0, -5, -1.0f},   // negative radius
    };
    for (const Case& c : cases) {
        float t = IntersectRayCircle(c.ox, c.oy, c.dx, c.dy, c.cx, c.cy, c.r);
        EXPECT_FALSE(std::isnan(t));
        if (std::isnan(c.expected))
            EXPECT_LT(t, 0.0f);
        else
            EXPECT_NEAR(t, c.expected, 1e-4) << c.ox << "," << c.oy << " r " << c.r;
    }
}

TEST(IntersectTest, RayLineIsOneSided)
{
    // Line x = 10 (normal pointing back at -x): 1*x + 0*y - 10 = 0 has
    // normal +x; a ray moving +x leaves along it and misses.
    float hx = 123, hy = 456;
    EXPECT_EQ(IntersectRayLine(0, 0, 1, 0, 1, 0, -10, &hx, &hy), -1.0f);
    EXPECT_EQ(hx, 123.0f);
    // Normal -x: -x + 10 = 0; the ray runs against it and hits at 10.
    EXPECT_FLOAT_EQ(IntersectRayLine(0, 3, 1, 0, -1, 0, 10, &hx, &hy), 10.0f);
    EXPECT_FLOAT_EQ(hx, 10.0f);
    EXPECT_FLOAT_EQ(hy, 3.0f);
    // Parallel.
    hx = 123;
    EXPECT_EQ(IntersectRayLine(0, 0, 0, 1, -1, 0, 10, &hx, &hy), -1.0f);
    EXPECT_EQ(hx, 123.0f);
    // Hit behind the origin.
    EXPECT_EQ(IntersectRayLine(20, 0, 1, 0, -1, 0, 10, &hx, &hy), -1.0f);
    EXPECT_EQ(hx, 123.0f);
    // Hit exactly at the origin.
    EXPECT_EQ(IntersectRayLine(10, 7, 1, 0, -1, 0, 10, &hx, &hy), 0.0f);
    EXPECT_EQ(hx, 10.0f);
    EXPECT_EQ(hy, 7.0f);
}
