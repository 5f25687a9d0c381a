/*
 * Checks Inventory against a WeaponTable filled from item definitions. Ammunition types carry a
 * maximum, and weapons carry a category, type, clip size and optional ammunition type. The fixture
 * makes the blocks first, then builds the index, then applies the definitions to the table, so
 * every test starts with seven known weapons and three ammunition types. Tests cover entry
 * creation, clip overflow into capped and shared ammunition, list limits, counting explosives, and
 * how selecting, cycling and the repeat timer (driven by engine.frameTime) move the current weapon
 * and category.
 */
#include "WeaponTestSupport.h"

#include "game/world/resources/Inventory.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/WeaponTable.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace weapontest;

namespace {

// The enumerators count up from their first value: kPistol is 1002, through to kCarbine at 1007.
enum : int { kRifle = 1001, kPistol, kGrenade, kMine, kDetonator, kSmg, kCarbine };
enum : int { kRifleAmmo = 2001, kPistolAmmo, kGrenadeAmmo };

class InventoryTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order (blocks, table, engine, inventory), so the
    // table sees a built manager and the inventory sees the table and engine.
    InventoryTest() : table(nullptr, &blocks.manager), inventory(&table, &engine)
    {
        // Rifle and pistol ammunition are capped at 50 and 30; the grenade and mine share
        // grenade_ammo.
        AmmoType(kRifleAmmo, "rifle_ammo", 50);
        AmmoType(kPistolAmmo, "pistol_ammo", 30);
        AmmoType(kGrenadeAmmo, "grenade_ammo", 5);
        // The rifle, smg and carbine are all category 2 and share rifle_ammo, with clips of 8, 20
        // and 10.
        Weapon(kRifle, 2, 0, u"rifle_ammo", 8);
        Weapon(kPistol, 1, 0, u"pistol_ammo", 12);
        Weapon(kGrenade, 4, 1, u"grenade_ammo", 1);
        Weapon(kMine, 4, 2, u"grenade_ammo", 1);
        // The detonator has no ammunition type, so it gets no w_ammotype parameter.
        Weapon(kDetonator, 5, 8, nullptr, 1);
        Weapon(kSmg, 2, 0, u"rifle_ammo", 20);
        Weapon(kCarbine, 2, 0, u"rifle_ammo", 10);
        // The index is built before the definitions are applied, the same order used in the tests
        // that build their own tables.
        blocks.manager.BuildIndex();
        EXPECT_TRUE(blocks.manager.ApplyItemDefinitions(&table));
    }

    void AmmoType(int id, const char* name, int maxAmmo)
    {
        // Ammunition blocks are named, and weapons refer to that name through w_ammotype.
        ObjectResource* block = blocks.Make(ResourceClass::AmmoDef, id, name);
        AddParam(block, u"a_maxammo", {Int(maxAmmo)});
    }

    void Weapon(int id, int category, int type, const char16_t* ammo, int clip)
    {
        ObjectResource* block = blocks.Make(ResourceClass::Weapon, id);
        AddParam(block, u"w_category", {Int(category)});
        AddParam(block, u"w_type", {Int(type)});
        AddParam(block, u"w_clip", {Int(clip)});
        if (ammo)
            AddParam(block, u"w_ammotype", {Str(ammo)});
    }

    // Each weapon is given a clip of 1 and no ammunition.
    void Carry(std::initializer_list<int> ids)
    {
        for (int id : ids)
            inventory.SetWeapon(id, 1, 0);
    }

    int Amount(int type)
    {
        Inventory::AmmoEntry* entry = inventory.FindAmmo(type);
        // -12345 marks a missing entry, so it cannot be mistaken for a real amount such as 0.
        return entry ? entry->amount : -12345;
    }

    // What each press selects: of a category's key, or with -1 of the
    // previous-weapon key.
    std::vector<int> Presses(std::initializer_list<int> keys)
    {
        std::vector<int> got;
        for (int key : keys)
            got.push_back(key < 0 ? inventory.CyclePrevious() : inventory.CycleWeapon(key));
        return got;
    }

    // Selected weapon and explosive, last selected category, current weapon
    // and category.
    std::vector<int> Selection()
    {
        return {inventory.GetSelectedWeapon(), inventory.GetSelectedExplosive(), inventory.GetLastSelectedCategory(),
                inventory.GetCurrentWeapon(), inventory.GetCurrentCategory()};
    }

    std::pair<int, int> ClipAndAmmo(int id)
    {
        int ammo = -1, clip = -1;
        // GetWeaponAmmo takes the ammunition pointer first, but the pair returned puts the clip
        // first.
        EXPECT_TRUE(inventory.GetWeaponAmmo(id, &ammo, &clip)) << id;
        return {clip, ammo};
    }

    // The declaration order matters: see the constructor.
    Blocks blocks;
    WeaponTable table;
    RecordingEngine engine;
    Inventory inventory;
};

TEST_F(InventoryTest, EntriesTakeTheirDefinition)
{
    // Before any entry exists, both selections and the current weapon are -1 and both categories
    // are 0.
    EXPECT_EQ(Selection(), (std::vector<int>{-1, -1, 0, -1, 0})) << "nothing is selected before the first entry";
    // With true, a missing entry is created. The ammunition name is resolved to kRifleAmmo's id,
    // and the clip starts at 0.
    Inventory::WeaponEntry* rifle = inventory.FindWeapon(kRifle, true);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(std::make_tuple(rifle->category, rifle->ammoType, rifle->clip), std::make_tuple(2, kRifleAmmo, 0));
    // A second lookup returns the same entry and adds none.
    EXPECT_EQ((std::tuple{inventory.FindWeapon(kRifle, true), inventory.GetWeaponCount()}), std::make_tuple(rifle, 1));

    EXPECT_EQ(std::make_tuple(inventory.FindWeapon(kPistol, false), inventory.HasWeapon(kPistol)),
              std::make_tuple(nullptr, false));

    // An id with no definition still gets an entry, with category 0, type 0 and ammunition type
    // -1.
    Inventory::WeaponEntry* unknown = inventory.FindWeapon(777, true);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(std::make_tuple(unknown->category, unknown->type, unknown->ammoType), std::make_tuple(0, 0, -1));
    // Clip size 0 without a definition: everything moves to ammunition,
    // which has no maximum either.
    EXPECT_EQ((std::vector<int>{inventory.AddAmmo(777, 5, 3), unknown->clip, Amount(-1)}), (std::vector<int>{1, 0, 0}));
}

TEST_F(InventoryTest, AddAmmoMovesClipOverflowToAmmunitionUpToTheMaximum)
{
    std::vector<int> held; // added, clip, ammunition after each
    for (auto [clip, ammo] : {std::pair{12, 0}, {3, 40}, {0, 100}})
        held.insert(held.end(),
                    {inventory.AddAmmo(kRifle, clip, ammo), ClipAndAmmo(kRifle).first, ClipAndAmmo(kRifle).second});
    // The rifle's clip is 8 and its ammunition is capped at 50. Adding (12, 0) fills the clip and
    // moves the 4 left over to ammunition. Adding (3, 40) overflows all 3, giving 4+3+40 = 47.
    // Adding (0, 100) reaches the cap of 50.
    EXPECT_EQ(held, (std::vector<int>{1, 8, 4, 1, 8, 47, 1, 8, 50}));

    // The smg shares the rifle's ammunition.
    inventory.AddAmmo(kSmg, 5, 0);
    // The smg's own clip takes 5, while the ammunition it reports is the 50 already held for the
    // rifle.
    EXPECT_EQ(ClipAndAmmo(kSmg), std::make_pair(5, 50));

    // Hostile sizes saturate instead of wrapping round.
    inventory.AddAmmo(kPistol, 0x7fffffff, 0x7fffffff);
    // The pistol ends at its clip size of 12 and its maximum of 30.
    EXPECT_EQ(ClipAndAmmo(kPistol), std::make_pair(12, 30));
}

TEST_F(InventoryTest, SetWeaponReportsNewWeaponsAndSetsAmmunition)
{
    // SetWeapon returns true only when the weapon is new. Setting again replaces the clip and
    // ammunition rather than adding to them.
    EXPECT_TRUE(inventory.SetWeapon(kPistol, 7, 99));
    EXPECT_FALSE(inventory.SetWeapon(kPistol, 3, 9));
    EXPECT_EQ(ClipAndAmmo(kPistol), std::make_pair(3, 9));
    EXPECT_EQ(std::make_pair(inventory.GetWeaponCount(), inventory.GetAmmoCount()), std::make_pair(1, 1));

    int ammo = 5, clip = 5;
    // For a weapon not carried the call returns false and sets both outputs to 0, overwriting the
    // 5s.
    const bool carried = inventory.GetWeaponAmmo(kRifle, &ammo, &clip);
    EXPECT_EQ(std::make_tuple(carried, ammo, clip), std::make_tuple(false, 0, 0));
}

TEST_F(InventoryTest, FindUsableWeaponTakesTheLastLoadedOneButNotTheDetonator)
{
    EXPECT_EQ(inventory.FindUsableWeapon(), -1);
    inventory.SetWeapon(kRifle, 0, 0);
    inventory.SetWeapon(kPistol, 0, 0);
    // A loaded detonator still gives -1, so it is never the usable weapon.
    inventory.SetWeapon(kDetonator, 1, 0);
    EXPECT_EQ(inventory.FindUsableWeapon(), -1);

    std::vector<int> usable;
    // The rifle with 1 ammunition is usable. The pistol loaded later with a clip of 2 takes over.
    // Emptying the pistol falls back to the rifle.
    for (auto [id, clip, ammo] : {std::tuple{kRifle, 0, 1}, {kPistol, 2, 0}, {kPistol, 0, 0}})
        inventory.SetWeapon(id, clip, ammo), usable.push_back(inventory.FindUsableWeapon());
    EXPECT_EQ(usable, (std::vector<int>{kRifle, kPistol, kRifle}));
}

TEST_F(InventoryTest, CountExplosivesCountsSharedAmmunitionOnce)
{
    inventory.SetWeapon(kGrenade, 1, 3);
    inventory.SetWeapon(kMine, 1, 3);
    inventory.SetWeapon(kRifle, 8, 40);
    // The grenade's clip 1 plus the mine's clip 1 plus the shared grenade ammunition of 3 counted
    // once gives 5. The category-2 rifle is left out.
    EXPECT_EQ(inventory.CountExplosives(), 5);

    // An explosive whose ammunition has no entry yet gets one.
    Inventory empty(&table, &engine);
    empty.FindWeapon(kGrenade, true)->clip = 2;
    // The braced list is evaluated left to right: no ammunition entries before the count, a count
    // of 2 from the clip, then one entry created by counting.
    EXPECT_EQ((std::vector<int>{empty.GetAmmoCount(), empty.CountExplosives(), empty.GetAmmoCount()}),
              (std::vector<int>{0, 2, 1}));
}

TEST_F(InventoryTest, CountExplosivesConsidersAtMostAHundredAmmunitionTypes)
{
    Blocks many;
    WeaponTable manyTable(nullptr, &many.manager);
    for (int i = 0; i < 150; ++i) {
        const std::string name = "type" + std::to_string(i);
        many.Make(ResourceClass::AmmoDef, 100 + i, name.c_str());
        ObjectResource* weapon = many.Make(ResourceClass::Weapon, 1000 + i);
        AddParam(weapon, u"w_category", {Int(4)});
        const std::u16string wide(name.begin(), name.end());
        AddParam(weapon, u"w_ammotype", {Str(wide.c_str())});
    }
    many.manager.BuildIndex();
    many.manager.ApplyItemDefinitions(&manyTable);
    Inventory explosives(&manyTable, &engine);
    for (int i = 0; i < 150; ++i)
        explosives.SetWeapon(1000 + i, 1, 10);
    // Each of the 150 weapons contributes its clip of 1, but only 100 ammunition types add their
    // 10, giving 150 + 1000.
    EXPECT_EQ(explosives.CountExplosives(), 150 + 100 * 10);
}

TEST_F(InventoryTest, ListsAreBounded)
{
    // Without a table, the limit stays at the floor of 256 entries.
    Inventory bare(nullptr, &engine);
    for (int id = 0; id < 300; ++id)
        bare.SetWeapon(id, 1, 1);
    EXPECT_EQ(bare.GetWeaponCount(), 256);
    EXPECT_EQ(bare.FindWeapon(5000, true), nullptr);
    // Ids 0 to 255 took the 256 places, so 5000 is refused by every call while 255 is still
    // carried.
    EXPECT_EQ((std::vector<bool>{bare.SetWeapon(5000, 1, 1), bare.AddAmmo(5000, 1, 1), bare.HasWeapon(5000),
                                 bare.HasWeapon(255)}),
              (std::vector<bool>{false, false, false, true}));

    // Looking up ammunition creates entries until the same limit of 256 is reached. After that,
    // unknown types return null but existing ones are still found.
    for (int type = 0; type < 300; ++type)
        bare.FindAmmo(type);
    EXPECT_EQ(bare.GetAmmoCount(), 256);
    EXPECT_EQ(bare.FindAmmo(9999), nullptr);
    ASSERT_NE(bare.FindAmmo(10), nullptr);

    // A room freed is usable again.
    EXPECT_TRUE(bare.RemoveWeapon(3));
    EXPECT_TRUE(bare.SetWeapon(5000, 1, 1));

    // A table larger than the floor raises the limit to its size.
    Blocks many;
    WeaponTable manyTable(nullptr, &many.manager);
    for (int i = 0; i < 300; ++i)
        manyTable.AddWeapon(many.Make(ResourceClass::Weapon, 1000 + i));
    Inventory large(&manyTable, &engine);
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(large.SetWeapon(1000 + i, 0, 0));
    EXPECT_EQ(large.GetWeaponLimit(), 300);
    EXPECT_FALSE(large.SetWeapon(2000, 0, 0));
}

TEST_F(InventoryTest, ClearAndRemove)
{
    Carry({kRifle, kGrenade});
    inventory.SelectWeapon(kRifle);
    inventory.SelectWeapon(kGrenade);
    inventory.CycleWeapon(2);
    EXPECT_FALSE(inventory.RemoveWeapon(kPistol));
    EXPECT_TRUE(inventory.RemoveWeapon(kGrenade));
    EXPECT_FALSE(inventory.HasWeapon(kGrenade));

    // Clear empties both lists, resets the repeat timer and clears the selections. The last
    // selected category is read back rather than checked.
    inventory.Clear();
    EXPECT_EQ(std::make_tuple(inventory.GetWeaponCount(), inventory.GetAmmoCount(), inventory.GetRepeatTimer()),
              std::make_tuple(0, 0, 0.0f));
    EXPECT_EQ(Selection(), (std::vector<int>{-1, -1, Selection()[2], -1, 0}));

    // A weapon that is not carried cannot become current.
    inventory.SetCurrentWeapon(kRifle);
    EXPECT_EQ(inventory.GetCurrentWeapon(), -1);
}

TEST_F(InventoryTest, HeldCycleKeyMovesOncePerHalfSecondStartingAtOnce)
{
    Carry({kRifle, kPistol, kSmg, kGrenade});
    // The first press selects at once; after that the selection moves only on every fourth press,
    // going rifle, smg, then back to rifle.
    EXPECT_EQ(
        Presses({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}),
        (std::vector<int>{kRifle, kRifle, kRifle, kRifle, kSmg, kSmg, kSmg, kSmg, kRifle, kRifle, kRifle, kRifle}));
    EXPECT_EQ(inventory.GetCurrentCategory(), 2);
}

TEST_F(InventoryTest, ANewCategoryStartsFromItsFirstWeapon)
{
    Carry({kRifle, kPistol, kSmg, kGrenade, kMine});
    engine.frameTime = 1.0f;
    // With a frame time of 1.0 every press moves: a new category starts at its first weapon, and
    // the next press steps on.
    EXPECT_EQ(Presses({2, 2}), (std::vector<int>{kRifle, kSmg}));
    // Even with the repeat timer running the change moves at once.
    engine.frameTime = 0.0f;
    EXPECT_EQ(Presses({1, 1}), (std::vector<int>{kPistol, kPistol}));
    engine.frameTime = 1.0f;
    // Pistol stays alone in category 1. Category 2 restarts at the rifle. Category 4 cycles
    // grenade, mine, grenade. Category 3 has nothing carried and gives -1, yet still becomes the
    // current category.
    EXPECT_EQ(Presses({1, 2, 4, 4, 4, 3}), (std::vector<int>{kPistol, kRifle, kGrenade, kMine, kGrenade, -1}));
    EXPECT_EQ(inventory.GetCurrentCategory(), 3);
}

TEST_F(InventoryTest, CyclePreviousStepsBackOverNonExplosives)
{
    engine.frameTime = 1.0f;
    EXPECT_EQ(inventory.CyclePrevious(), -1);
    Carry({kRifle, kGrenade, kPistol, kMine});
    // Stepping back through the carried order (rifle, grenade, pistol, mine) skips both explosives
    // and wraps around: pistol, rifle, pistol.
    EXPECT_EQ(Presses({-1, -1, -1}), (std::vector<int>{kPistol, kRifle, kPistol}));
    // The same repeat timer: three frames wait, the fourth moves.
    engine.frameTime = 0.125f;
    // At 0.125 per press, four presses add up to 0.5, the point at which the selection moves.
    EXPECT_EQ(Presses({-1, -1, -1, -1}), (std::vector<int>{kPistol, kPistol, kPistol, kRifle}));
}

TEST_F(InventoryTest, SelectWeaponSeparatesExplosivesFromWeapons)
{
    Carry({kRifle, kGrenade});
    // Known but not carried: the category is remembered, nothing selected.
    std::vector<std::vector<int>> seen;
    for (int id : std::initializer_list<int>{kRifle, kGrenade, kPistol, kRifle, -1, 9999}) {
        inventory.SelectWeapon(id);
        seen.push_back(Selection());
    }
    const int current = Selection()[3], category = Selection()[4];
    // The rifle sets the weapon and category 2. The grenade sets only the explosive. The pistol
    // clears the weapon and records category 1. -1 clears the weapon but keeps the category. The
    // unknown 9999 records category 0. None of these change the current weapon or category.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{kRifle, -1, 2, current, category},
                                                   {kRifle, kGrenade, 2, current, category},
                                                   {-1, kGrenade, 1, current, category},
                                                   {kRifle, kGrenade, 2, current, category},
                                                   {-1, kGrenade, 2, current, category},
                                                   {-1, kGrenade, 0, current, category}}));
}

TEST_F(InventoryTest, CyclingAWeaponClassStartsFromTheSelectedWeapon)
{
    Carry({kRifle, kSmg, kCarbine, kGrenade, kMine});
    engine.frameTime = 1.0f;
    inventory.SelectWeapon(kSmg);
    // Starting from the selected smg, the next category-2 weapon is the carbine, and the current
    // category becomes 2.
    EXPECT_EQ(inventory.CycleWeaponClass(2), kCarbine);
    EXPECT_EQ(inventory.GetCurrentCategory(), 2);

    // Explosives do not start from the selected weapon.
    inventory.SelectWeapon(kRifle);
    EXPECT_EQ(inventory.CycleWeaponClass(4), kGrenade);
    EXPECT_EQ(inventory.CycleWeaponClass(4), kMine);

    inventory.SelectWeapon(kCarbine);
    // From the carbine, the cycle wraps around to the rifle.
    EXPECT_EQ(inventory.CycleWeaponClass(2), kRifle);

    // A selection that is no longer carried leaves the current one.
    inventory.SelectWeapon(kCarbine);
    inventory.RemoveWeapon(kCarbine);
    // The removed carbine is skipped; cycling continues from the current rifle to the smg.
    EXPECT_EQ(inventory.CycleWeaponClass(2), kSmg);
}

TEST_F(InventoryTest, CycleExplosiveStepsBackFromTheSelectedWeapon)
{
    Carry({kRifle, kSmg, kPistol, kGrenade});
    engine.frameTime = 1.0f;
    inventory.SelectWeapon(kSmg);
    // Stepping back from the selected smg gives the rifle.
    EXPECT_EQ(inventory.CycleExplosive(), kRifle);
    EXPECT_EQ(inventory.GetCurrentCategory(), 2);

    inventory.SelectWeapon(-1);
    // With no selection, the search lands on the pistol.
    EXPECT_EQ(inventory.CycleExplosive(), kPistol);
}

} // namespace
