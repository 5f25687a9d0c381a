/*
 * Exercises the Object base through ProbeObject: health and damage, materials, cover and bullet
 * blocking, a physics body and sight, and kind and position from the network. Each object reads
 * its definition when LoadProperties is called.
 */
#include "game/world/phys/Object.h"
#include "engine/core/Random.h"
#include "game/world/objects/ObjectFixture.h"
#include "game/world/phys/PhysicsEngine.h"
#include "game/world/state/WorldServices.h"

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

TEST(ObjectBase, HitsAndBlastsWearHealthDownToZero)
{
    auto definition = Definition({Numbers(u"health", {100}), Word(u"material", u"glass")});
    ProbeObject crate(ObjectKind::Prop, definition.get());
    crate.LoadProperties();
    // A health of 100 yields one damage state, with a threshold of 50.
    ASSERT_EQ(std::make_tuple(crate.IsBreakable(), crate.GetDamageStateCount(), crate.GetDamageState(0)->threshold),
              std::make_tuple(true, 1, 50.0f));
    std::vector<int> materials;
    for (const char16_t* name : {u"wood", u"metal", u"wall", u"glass", u"electronic", u"stone"})
        materials.push_back(ProbeObject(0, Definition({Word(u"material", name)}).get()).GetMaterial());
    // Wood through electronic map to 1 through 5, and an unknown name, here stone, maps to 0.
    EXPECT_EQ(materials, (std::vector<int>{1, 2, 3, 4, 5, 0}));

    // Health after a hit, bad numbers, a blast and a killing hit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> health;
    // Health trace: 100 minus 30 gives 70. The NaN hit, the NaN blast and the infinite blast each
    // leave 70. A blast of 69.5 leaves 0.5. A hit of 500 takes it to 0, and the crate is then no
    // longer alive.
    crate.TakeHit(30, false, 0, 0, 0, 0), health.push_back(crate.GetHealth());
    crate.TakeHit(nan, false, 0, 0, 0, 0), crate.TakeBlastDamage(nan, 0, 10, 0, 0);
    crate.TakeBlastDamage(0, 0, std::numeric_limits<float>::infinity(), 0, 0), health.push_back(crate.GetHealth());
    crate.TakeBlastDamage(0, 0, 69.5f, 0, 0), health.push_back(crate.GetHealth()); // half a point left stands
    crate.TakeHit(500, true, 0, 0, 0, 0), health.push_back(crate.GetHealth());
    EXPECT_EQ(std::make_pair(health, crate.IsAlive()), std::make_pair(std::vector<float>{70, 70, 0.5f, 0}, false));

    // Players take their damage elsewhere; objects without health ignore hits.
    ProbeObject player(ObjectKind::Player, definition.get()), rock;
    player.LoadProperties(), rock.LoadProperties();
    player.TakeHit(30, false, 0, 0, 0, 0), rock.TakeHit(30, false, 0, 0, 0, 0);
    // The player keeps the 100 from its definition after a hit of 30. The rock, with no
    // definition, reads 0 both before and after its hit.
    EXPECT_EQ(std::make_pair(player.GetHealth(), rock.GetHealth()), std::make_pair(100.0f, 0.0f));
}

// Within the cover's radius and 64 a shot always passes; beyond it the pass
// chance decides; the cover factor is a percentage, at most a whole.
// Bullets are blocked unless block_bullet says 0.
TEST(ObjectBase, CoverNearAndFarAndBulletBlocking)
{
    auto cover = [&](float pass, float factor, float flag) {
        // The first cover value, 16, is the radius, which b's assertion shows is stored squared as
        // 256.
        return Definition({Numbers(u"cover", {16, pass, factor, flag}), Numbers(u"block_bullet", {0})});
    };
    auto open = cover(100, 50, 0), solid = cover(0, 150, 1);
    ProbeObject a(ObjectKind::Prop, open.get()), b(ObjectKind::Prop, solid.get()), shooter, bare;
    a.LoadProperties(), b.LoadProperties();
    ASSERT_TRUE(b.GetCover() && b.GetCover()->extraFlag == 1 && b.GetCover()->radiusSquared == 256.0f);
    ASSERT_TRUE(a.GetCover() && a.GetCover()->extraFlag == 0) << "a fourth value of 0 sets no flag";
    Util::SeedRandom(5);
    float factor = 0;
    shooter.SetPosition(79.9f, 0);
    // At 79.9 the shooter is inside the passing distance: b lets the shot through and reports a
    // factor of 1.0, its 150 capped at a whole. At 80 and beyond, b with a pass chance of 0 stops
    // all 20 shots, and a with 100 stops none. An object with no cover stops the shot and reports
    // a factor of 0.5.
    std::vector<int> stops = {b.CoverStopsShot(&shooter, &factor), int(factor * 10), 0, 0};
    shooter.SetPosition(80, 0);
    for (int i = 0; i < 20; ++i)
        stops[2] += b.CoverStopsShot(&shooter, &factor), stops[3] += a.CoverStopsShot(&shooter, &factor);
    stops.insert(stops.end(), {bare.CoverStopsShot(&shooter, &factor), int(factor * 10)});
    EXPECT_EQ(stops, (std::vector<int>{0, 10, 20, 0, 1, 5}));

    auto one = Definition({Numbers(u"block_bullet", {1})});
    auto real = Definition({Numbers(u"block_bullet", {0.5f})});
    // The stored value is changed to 1.0 after the definition is built, and the object still
    // blocks. Only b, whose block_bullet is 0, lets bullets through.
    real->FindItem(u"block_bullet")->values[0].real = 1.0f;
    EXPECT_EQ((std::vector<bool>{b.BlocksBullets(), bare.BlocksBullets(), ProbeObject(0, one.get()).BlocksBullets(),
                                 ProbeObject(0, real.get()).BlocksBullets()}),
              (std::vector<bool>{false, true, true, true}));

    bool far[2] = {};
    bare.SetPosition(711.9f, -583.9f);
    const bool near = bare.IsNear(0, 0, &far[0]);
    bare.SetPosition(712, 0);
    // Being 583.9 away on y still counts as near while x is 711.9. An x of 712 on its own is no
    // longer near and sets the far flag.
    EXPECT_EQ(std::make_tuple(near, far[0], bare.IsNear(0, 0, &far[1]), far[1]),
              std::make_tuple(true, false, false, true));
}

TEST(ObjectBase, TallBodiesBlockSightAndLeaveWithTheirObject)
{
    PhysEng::PhysicsEngine world;
    Services().physics = &world;
    auto definition = Definition({Numbers(u"height", {19.6f})});
    const float square[] = {0, 0, 32, 0, 32, 32, 0, 32};
    definition->LoadParameters(square, 4);
    auto* pillar = new ProbeObject(ObjectKind::Prop, definition.get());
    pillar->LoadProperties();
    pillar->LoadProperties(); // a second load makes no second body
    // The height of 19.6 reads back as 20, and the one body belongs to the pillar.
    ASSERT_TRUE(world.GetBodyCount() == 1 && pillar->GetHeight() == 20 && pillar->GetBody()->GetOwner() == pillar);
    pillar->SetPositionAngle(100, 100, 0);
    // The zero-time update runs between placing the pillar and the sight queries.
    pillar->Update(0.0f);
    // A line at y 116 crosses the 32-unit square placed at 100,100 and sees nothing. A line at y
    // 150 passes it in full. An object with no definition hides nothing.
    EXPECT_EQ(std::make_tuple(pillar->GetVisibility(50, 116, 200, 116), pillar->GetVisibility(50, 150, 200, 150),
                              ProbeObject().GetVisibility(50, 116, 200, 116)),
              std::make_tuple(0.0f, 1.0f, 1.0f));
    delete pillar;
    // Deleting the object takes its body out of the world as well.
    EXPECT_EQ(world.GetBodyCount(), 0);
    // The world is a local, so the service pointer is cleared before the world goes out of scope.
    Services().physics = nullptr;
}

TEST(ObjectBase, KindsAndPositionsFromTheNetwork)
{
    ProbeObject object(ObjectKind::Door);
    // A door is always relevant and a bullet is not, and the type id equals the kind it was built
    // with.
    EXPECT_EQ(std::make_tuple(object.IsAlwaysRelevant(), ProbeObject(ObjectKind::Bullet).IsAlwaysRelevant(),
                              object.GetTypeId()),
              std::make_tuple(true, false, int(ObjectKind::Door)));
    // A position from the network that is not finite is dropped.
    object.SetNetPosition(10, 20, 1, 2);
    object.SetNetPosition(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
    // The first call leaves the object at 11,22, and the NaN call leaves it there.
    EXPECT_EQ(std::make_pair(object.GetX(), object.GetY()), std::make_pair(11.0f, 22.0f));
}
