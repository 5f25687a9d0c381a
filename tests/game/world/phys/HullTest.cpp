#include "game/world/geometry/Angle.h"
#include "game/world/geometry/Position.h"
#include "game/world/phys/BoxHull.h"
#include "game/world/phys/IntersectionPacket.h"
#include "game/world/phys/PolygonHull.h"
#include "game/world/phys/SphereHull.h"
#include "support/Golden.h"

#include <gtest/gtest.h>
#include <iomanip>
#include <sstream>
#include <tuple>

using namespace PhysEng;

// Each hull placed at (100, 100) and turned: its bounds, and for shots and
// circle moves from two rings round its middle (the inner one starts within
// a circle's reach of its sides), the crossing, the sweep, the nearest point and the overlap, some
// against a packet that already holds a nearer answer.
TEST(Hulls, AnswersOverRingsOfShotsAndMovesWhole)
{
    BoxHull square(32, 32), slanted;
    slanted.SetEdges(40, 0, 12, 24);
    PolygonHull tri, quad, empty;
    SphereHull ball(10);
    const float points[] = {40, 20, 0, 40, 0, 0}, corners[] = {0, 0, 30, -10, 40, 30, -5, 25};
    tri.SetPoints(points, 3);
    quad.SetQuad(corners);
    // A region touching a box's bounds overlaps it; a vertex asked for outside
    // a polygon's outline leaves the output alone.
    square.UpdateRotation(1, 0);
    EXPECT_TRUE(square.Overlaps(32, 0, 50, 10));
    EXPECT_FALSE(square.Overlaps(32.01f, 0, 50, 10));
    float v[2] = {-1, -1};
    tri.GetVertex(v, 3, 0, 0, 1, 0);
    EXPECT_EQ(v[0], -1.0f);
    const std::tuple<const char*, Hull*, float> cases[] = {
        {"square", &square, 0},     {"square", &square, 30}, {"square", &square, 135}, {"slanted", &slanted, 0},
        {"slanted", &slanted, 250}, {"triangle", &tri, 0},   {"triangle", &tri, 75},   {"quad", &quad, 200},
        {"empty", &empty, 0},       {"ball", &ball, 0}};
    std::ostringstream o;
    o << std::fixed << std::setprecision(3);
    auto print = [&o](bool met, const IntersectionPacket& p) {
        o << (met ? " yes" : " no");
        if (p.hit)
            o << " " << p.distance << " at " << p.hitX << "," << p.hitY << " n " << p.normalX << "," << p.normalY
              << " side " << p.side;
    };
    for (auto [name, hull, angle] : cases) {
        Position pose;
        pose.x = pose.y = 100, pose.angle = angle;
        CosSinOfDegrees(angle, &pose.cos, &pose.sin);
        hull->UpdateRotation(pose.cos, pose.sin);
        const float midX = 100 + (hull->minX + hull->maxX) / 2, midY = 100 + (hull->minY + hull->maxY) / 2;
        o << name << " turned " << angle << " bounds " << hull->minX << "," << hull->minY << " " << hull->maxX << ","
          << hull->maxY << "\n";
        for (int k = 0; k < 32; ++k) {
            const double a = k * 15.0 * 3.14159265 / 180.0;
            const float ring = k < 24 ? 60.0f : 22.0f, reach = k % 3 == 0 ? 0.4f : 1.2f;
            const float sx = midX + ring * float(std::cos(a)), sy = midY + ring * 0.75f * float(std::sin(a));
            const float ex = sx + (midX + 12 * float(std::cos(3 * a)) - sx) * reach;
            const float ey = sy + (midY + 12 * float(std::sin(5 * a)) - sy) * reach;
            IntersectionPacket p = IntersectionPacket(), q = IntersectionPacket();
            if (k % 4 == 1)
                p.hit = q.hit = true, p.distance = 40.0f, q.distance = 20.0f;
            o << k << ":";
            print(hull->Intersect(pose, sx, sy, ex, ey, &p), p);
            print(hull->Sweep(sx, sy, ex - sx, ey - sy, 10, pose.x, pose.y, pose.cos, pose.sin, &q, k % 2 == 0), q);
            float cx = 0, cy = 0;
            if (hull->ClosestPoint(pose, sx, sy, &cx, &cy))
                o << " closest " << cx << "," << cy;
            o << " at " << hull->IntersectAt(pose.x, pose.y, float(DegreesToRadians(angle)), sx, sy, ex, ey)
              << " overlaps " << hull->Overlaps(sx - 130, sy - 130, sx - 100, sy - 100) << "\n";
        }
    }
    TestSupport::ExpectMatchesGoldenText("game/world/phys/golden", "hull_answers", o.str());
}
