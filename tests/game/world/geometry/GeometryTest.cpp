#include "game/world/geometry/Intersect.h"
#include "game/world/geometry/Position.h"
#include "game/world/geometry/Quad.h"
#include "game/world/geometry/Vector2.h"
#include "support/EngineFakes.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>

// Each record whole after each step: a vector normalised, a point turned by
// the game's 3.1416 rather than pi (the angle never wrapped, cos and sin the
// last turn's), quads built, moved and turned (the corners swap about the
// centre), and rays against circles and one-sided lines (a miss leaves the
// hit point alone).
TEST(Geometry, RecordsAndRaysAnswerWhole)
{
    std::ostringstream o;
    for (Vector2 v : {Vector2{3.0f, 4.0f}, Vector2{}}) {
        float length = v.Normalize();
        o << "vector " << length << " " << v.x << "," << v.y << "\n";
    }
    Position p;
    auto point = [&] { o << "point " << p.x << "," << p.y << " " << p.angle << " " << p.cos << " " << p.sin << "\n"; };
    point();
    p.x = 10;
    for (float degrees : {90.0f, 45.0f, 45.0f, 720.0f})
        p.RotateAbout(0, 0, degrees), point();
    p.Reset(), point();
    p.x = 12, p.y = 5;
    p.RotateAbout(2, 5, 180), point();

    Quad q;
    auto quad = [&] {
        o << "quad";
        for (const Vector2& c : {q.topLeft, q.topRight, q.bottomLeft, q.bottomRight})
            o << " " << c.x << "," << c.y;
        o << " tex " << q.texLeft << "," << q.texTop << "," << q.texRight << "," << q.texBottom << " tex2 "
          << q.tex2Left << "," << q.tex2Top << "," << q.tex2Right << "," << q.tex2Bottom << " rgba " << int(q.r) << ","
          << int(q.g) << "," << int(q.b) << "," << int(q.a) << " depth " << q.depth << "\n";
    };
    q.r = 1, q.depth = 7, q.tex2Left = 0.5f; // the second rectangle is left as it was
    FakeTexture t(64, 32);
    q.SetFromTexture(nullptr), quad();
    q.SetFromTexture(&t), quad();
    q.SetFromTextureRect(&t, 16, 8, 48, 24), quad();
    q.SetSize(10, 20), quad();
    q.SetFromSize(128, 64, 32, 32), quad();
    q.SetFromSize(0, 64, 32, 32), quad(), q.SetFromSize(64, 0, 32, 32), quad(); // no rectangle, no infinities
    q = Quad(), q.SetSize(10, 10), q.texRight = 0.5f;
    q.Translate(5, -5), q.Scale(2, 3), quad();
    q = Quad(), q.SetSize(10, 0), q.RotateAboutOrigin(90), quad();
    q = Quad(), q.SetSize(10, 10), q.Rotate(5, 5, 180), quad();
    o << "layout " << offsetof(Quad, topLeft) << " " << offsetof(Quad, bottomRight) << " " << offsetof(Quad, texLeft)
      << " " << offsetof(Quad, tex2Left) << " " << offsetof(Quad, r) << " " << offsetof(Quad, depth) << "\n";

    // Through the centre, tangent, a miss, from inside (the smaller root),
    // behind the ray, with no direction, and radii of nothing and less.
    const float circles[][5] = {{0, 0, 1, 0, 10},  {0, 10, 1, 0, 10}, {0, 50, 1, 0, 10}, {20, 0, 1, 0, 10},
                                {40, 0, 1, 0, 10}, {0, 0, 0, 0, 10},  {0, 0, 1, 0, 0},   {0, 0, 1, 0, -5}};
    for (const auto& c : circles)
        o << "circle " << IntersectRayCircle(c[0], c[1], c[2], c[3], 20, 0, c[4]) << "\n";
    // Along the normal, parallel, behind the origin, and on the line.
    const float rayLines[][7] = {{0, 0, 1, 0, 1, 0, -10},
                                 {0, 3, 1, 0, -1, 0, 10},
                                 {0, 0, 0, 1, -1, 0, 10},
                                 {20, 0, 1, 0, -1, 0, 10},
                                 {10, 7, 1, 0, -1, 0, 10}};
    for (const auto& c : rayLines) {
        float hx = 123, hy = 456;
        o << "line " << IntersectRayLine(c[0], c[1], c[2], c[3], c[4], c[5], c[6], &hx, &hy) << " at " << hx << ","
          << hy << "\n";
    }
    TestSupport::ExpectMatchesGoldenText("game/world/geometry/golden", "records", o.str());
}
