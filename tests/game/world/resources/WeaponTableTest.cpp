/*
 * Exercises WeaponTable directly on hand-built ObjectResource blocks, with no script involved. The
 * blocks are owned by the ResourceManager inside a Blocks helper, and the fixture's table is
 * constructed with that same manager, so ammunition names resolve through its index. Each test
 * creates blocks and their parameters, calls BuildIndex wherever a name must resolve, adds the
 * blocks through AddWeapon, AddAmmoType or AddAmmoPickup, and then checks the resulting records
 * through the getters. A record is often pinned whole with Fields or with a golden text.
 */
#include "LiveAllocations.h"
#include "WeaponTestSupport.h"

#include "engine/core/StringKit.h"
#include "game/world/resources/GraphicsResource.h"
#include "game/world/resources/ResourceClass.h"
#include "game/world/resources/SoundResource.h"
#include "game/world/resources/WeaponTable.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

using namespace weapontest;

namespace {

// Members are initialised in declaration order, so blocks must stay declared before table; the
// table's constructor is handed the address of the manager inside blocks.
class WeaponTableTest : public ::testing::Test {
protected:
    WeaponTableTest() : table(nullptr, &blocks.manager) {}

    ObjectResource* Weapon(int id = 1000) { return blocks.Make(ResourceClass::Weapon, id); }

    // Builds the weapon record of a block holding one parameter.
    const WeaponDef& WeaponWith(const char16_t* key, std::initializer_list<ParameterValue> values)
    {
        // Deriving the id from the current weapon count gives each call a fresh id: the first call
        // gets 5000, the third gets 5002, so lookups by id never collide.
        ObjectResource* block = Weapon(5000 + table.GetWeaponCount());
        AddParam(block, key, values);
        table.AddWeapon(block);
        // The record just added is the last one in the table.
        return *table.GetWeaponAt(table.GetWeaponCount() - 1);
    }
    // The named field of a record per list of values, joined by " | ".
    std::string Read(const char* field, const char16_t* key,
                     std::initializer_list<std::initializer_list<ParameterValue>> cases)
    {
        std::string out;
        // Each inner list builds one new weapon, and only the named field of its record is kept.
        for (std::initializer_list<ParameterValue> values : cases)
            out += (out.empty() ? "" : " | ") + Field(WeaponWith(key, values), field);
        return out;
    }

    Blocks blocks;
    WeaponTable table;
};

TEST_F(WeaponTableTest, WeaponWithoutParametersHasDefaults)
{
    // With no parameters, the expected defaults include ammo -1 (no type resolved) and shots 1,
    // not 0.
    table.AddWeapon(Weapon(4242));
    ASSERT_EQ(table.GetWeaponCount(), 1);
    EXPECT_EQ(Fields(*table.GetWeaponAt(0)),
              "id 4242 type 0 category 0 ammo -1 clip 0/0 shots 1 change 0/0 damage 0 dispersion 0,0,0,0,0 "
              "behaviour 0/0/0 detonation 0/0 range 0 interval 0 speed 0 effect 0 spawn 0 exploding 0 pick 0'' "
              "name 0'' images 0000 sounds 0000");
}

// Each parameter as a script may write it, and the whole record it makes:
// numbers out of range, reals for integers, words for strings, a behaviour,
// detonation or extended dispersion short of values, flags other than 1.
TEST_F(WeaponTableTest, EachParameterFormMakesItsWholeRecord)
{
    // clang-format off
    const std::pair<const char16_t*, std::vector<ParameterValue>> cases[] = {
        {u"w_category", {Int(5)}}, {u"w_category", {Int(1)}}, {u"w_category", {Int(6)}}, {u"w_category", {Int(0)}},
        {u"w_category", {Int(-4)}}, {u"w_category", {Real(3.9f)}}, {u"w_category", {Word(u"rifle")}},
        {u"w_shots", {Int(0)}}, {u"w_shots", {Int(-7)}}, {u"w_shots", {Int(6)}}, {u"w_shots", {Real(0.5f)}},
        {u"w_clip", {Int(30)}}, {u"w_clip", {Real(7.9f)}}, {u"w_clip", {Real(-7.9f)}}, {u"w_clip", {Str(u"30")}},
        {u"w_clip", {Colour()}}, {u"w_clip", {Real(1e20f)}}, {u"w_pickclip", {Int(12)}}, {u"w_type", {Int(8)}},
        {u"w_type", {Int(3), Int(9)}}, {u"w_shspeed", {Int(120)}}, {u"w_speed", {Real(450.5f)}},
        {u"w_damage", {Int(25)}}, {u"w_damage", {Real(12.5f)}}, {u"w_damage", {Word(u"lots")}},
        {u"w_range", {Int(10)}}, {u"w_range", {Real(1.5f)}}, {u"w_behaviour", {Word(u"explode"), Int(3), Int(1500)}},
        {u"w_behaviour", {Word(u"fire"), Real(1.5f), Real(250.0f)}}, {u"w_behaviour", {Word(u"smoke"), Int(2)}},
        {u"w_behaviour", {Word(u"light"), Int(1)}}, {u"w_behaviour", {Word(u"fire")}},
        {u"w_behaviour", {Int(3), Int(3)}}, {u"w_behaviour", {Word(u"Fire"), Int(2)}},
        {u"w_behaviour", {Word(u"explode"), Int(100000000)}}, {u"w_detonation", {Word(u"time"), Int(2500)}},
        {u"w_detonation", {Word(u"time"), Real(3999.0f)}}, {u"w_detonation", {Word(u"click")}},
        {u"w_detonation", {Word(u"time"), Int(999)}}, {u"w_detonation", {Str(u"time"), Int(2500)}},
        {u"w_dispersion", {Real(1.5f), Real(2.5f)}}, {u"w_dispersion", {Int(1), Real(0.5f), Int(9)}},
        {u"w_dispersion_ex", {Real(4.0f), Int(5), Real(6.0f)}}, {u"w_dispersion_ex", {Real(4.0f), Real(5.0f)}},
        {u"w_clipchange", {Int(1500), Word(u"parts")}}, {u"w_clipchange", {Int(800), Word(u"once")}},
        {u"w_clipchange", {Int(800)}}, {u"w_clipchange", {Int(800), Str(u"parts")}}, {u"w_exploding", {Int(1)}},
        {u"w_exploding", {Real(1.0f)}}, {u"w_exploding", {Int(2)}}, {u"w_addonspawn", {Int(1)}},
        {u"w_addonspawn", {Real(1.0f)}}, {u"w_addonspawn", {Int(2)}}, {u"w_effect", {Word(u"smoke")}},
        {u"w_effect", {Word(u"none")}}, {u"w_effect", {Str(u"smoke")}}, {u"w_pickmsg", {Str(u"Picked up a rifle")}},
        {u"w_pickmsg", {Word(u"rifle")}}, {u"w_dispname", {Str(u"")}},
    };
    // clang-format on
    std::string records;
    for (const auto& c : cases) {
        // The id follows the same count-based scheme as WeaponWith, so every case becomes its own
        // record.
        ObjectResource* block = Weapon(5000 + table.GetWeaponCount());
        ParameterRecord* record = Record(c.first, {});
        // Values are written straight into the record so its count matches the case's list
        // exactly, including the cases with two or three values.
        for (const ParameterValue& v : c.second)
            record->values[record->valueCount++] = v;
        block->AddItem(record);
        table.AddWeapon(block);
        // Each line starts with the parameter key, so the golden text lists the cases in the order
        // of this array.
        records += Util::Narrow(c.first) + ": " + Fields(*table.GetWeaponAt(table.GetWeaponCount() - 1)) + "\n";
    }
    TestSupport::ExpectMatchesGoldenText("game/world/resources/golden", "weapon_parameters", records);
}

// The expected "5,2,3,4,6" traces as follows: w_dispersion fills slots 0 to 2 with 1,2,3, then
// w_dispersion_ex puts its middle value 5 into slot 0 and its first and last values 4 and 6 into
// slots 3 and 4.
TEST_F(WeaponTableTest, DispersionAndItsExtendedForm)
{
    ObjectResource* block = Weapon(77);
    AddParam(block, u"w_dispersion", {Real(1.0f), Real(2.0f), Real(3.0f)});
    AddParam(block, u"w_dispersion_ex", {Real(4.0f), Int(5), Real(6.0f)});
    table.AddWeapon(block);
    EXPECT_EQ(Field(*table.FindWeapon(77), "dispersion"), "5,2,3,4,6");
}

// Images are matched by the file name word set on each linked graphics resource, and sounds by the
// index of their link.
TEST_F(WeaponTableTest, ImagesByTypeWordAndSoundsByLinkIndex)
{
    FakeTexture slotTexture;
    FakeTexture characterTexture;
    ObjectResource* block = Weapon(91);
    auto image = [&](FakeTexture* texture, const char* word, int size) {
        GraphicsResource* linked = blocks.manager.CreateGraphicsResource(texture, 0, 0, size, size);
        linked->SetFileNameA(word);
        block->AddGraphicsLink(linked);
        return linked;
    };
    image(&slotTexture, "slot", 32);
    image(&characterTexture, "character", 32)->SetRow(3);
    // A projectile image with no texture is still expected to set hasProjectile.
    image(nullptr, "projectile", 8);

    SoundResource* sounds[5];
    // Links 2, 6, 7 and 13 are expected to fill the shot, reload, reload-parts and shell sounds;
    // the fifth sound, on link 3, fills none of them.
    const int links[] = {2, 6, 7, 13, 3};
    for (int i = 0; i < 5; ++i)
        block->AddIndexedLink(sounds[i] = blocks.manager.CreateSoundResource(), links[i]);
    table.AddWeapon(block);

    const WeaponDef& w = *table.FindWeapon(91);
    // The image fields are compared with the textures themselves, not with the graphics resources
    // that wrap them.
    EXPECT_EQ((std::vector<const void*>{w.slotImage, w.characterImage, w.shotSound, w.reloadSound, w.reloadPartsSound,
                                        w.shellSound}),
              (std::vector<const void*>{&slotTexture, &characterTexture, sounds[0], sounds[1], sounds[2], sounds[3]}));
    EXPECT_EQ(std::make_pair(w.characterRow, w.hasProjectile), std::make_pair(3, true));
}

TEST_F(WeaponTableTest, AmmoTypesAndPickups)
{
    // The AmmoDef is named "shells" because pickups refer to their type by this name, not by its
    // id.
    ObjectResource* def = blocks.Make(ResourceClass::AmmoDef, 300, "shells");
    AddParam(def, u"a_maxammo", {Int(40)});
    ObjectResource* single = blocks.Make(ResourceClass::Ammo, 301);
    AddParam(single, u"a_type", {Str(u"shells")});
    AddParam(single, u"a_add", {Int(8)});
    ObjectResource* pair = blocks.Make(ResourceClass::Ammo, 302);
    AddParam(pair, u"a_type", {Str(u"shells")});
    // With two values, a_add's amount is expected to be the second one, 12; the single-value
    // pickup above is expected to get 0.
    AddParam(pair, u"a_add", {Int(7), Int(12)});
    ObjectResource* empty = blocks.Make(ResourceClass::AmmoDef, 303);
    ObjectResource* weapon = Weapon(304);
    // The index is built before any record is added, so the name "shells" can resolve to id 300.
    blocks.manager.BuildIndex();
    // A table of its own, to see it free its records, a weapon's too.
    const long before = LiveAllocations();
    auto local = std::make_unique<WeaponTable>(nullptr, &blocks.manager);
    // This local reference shadows the fixture's table for the rest of the test.
    WeaponTable& table = *local;

    table.AddAmmoType(def);
    // The AmmoDef with no parameters is expected to have a maximum of 0; an unknown pickup id such
    // as 999 also answers 0.
    table.AddAmmoType(empty);
    table.AddAmmoPickup(single);
    table.AddAmmoPickup(pair);
    table.AddWeapon(weapon);

    ASSERT_EQ(std::make_pair(table.GetAmmoTypeCount(), table.GetAmmoPickupCount()), std::make_pair(2, 2));
    EXPECT_EQ(
        (std::vector<int>{table.GetAmmoTypeAt(0)->id, table.GetAmmoTypeAt(0)->maxAmmo, table.GetAmmoTypeAt(1)->maxAmmo,
                          table.GetAmmoPickupAt(0)->amount, table.GetAmmoPickupAt(0)->ammoType,
                          table.GetAmmoPickupAt(1)->amount, table.GetPickupMaxAmmo(302), table.GetPickupMaxAmmo(999)}),
        (std::vector<int>{300, 40, 0, 0, 300, 12, 40, 0}));
    local.reset();
    EXPECT_EQ(LiveAllocations(), before);
}

// A graphics or another block made earlier under the same name must not
// stand in for the ammunition type.
TEST_F(WeaponTableTest, AmmoNamesResolveToAmmoTypesOnly)
{
    GraphicsResource* image = blocks.manager.CreateGraphicsResource(nullptr, 0, 0, 4, 4);
    image->SetId(111);
    image->SetNameA("9mm");
    blocks.Make(ResourceClass::Item, 112, "9mm");
    blocks.Make(ResourceClass::AmmoDef, 113, "9mm");
    blocks.Make(ResourceClass::AmmoDef, 114, "9mm");
    blocks.Make(ResourceClass::Item, 115, "grenades");
    ObjectResource* weapon = Weapon(200);
    AddParam(weapon, u"w_ammotype", {Str(u"9mm")});
    ObjectResource* pickup = blocks.Make(ResourceClass::Ammo, 201);
    AddParam(pickup, u"a_type", {Str(u"9mm")});
    blocks.manager.BuildIndex();

    table.AddWeapon(weapon);
    table.AddAmmoPickup(pickup);
    EXPECT_EQ(table.FindWeapon(200)->ammoType, 113);
    EXPECT_EQ(table.FindAmmoPickup(201)->ammoType, 113);

    // A name held only by an Item, an unknown name, a name in different case, a word in place of a
    // string, and an empty string are each expected to leave ammo at -1.
    EXPECT_EQ(
        Read("ammo", u"w_ammotype", {{Str(u"grenades")}, {Str(u"unknown")}, {Str(u"9MM")}, {Word(u"9mm")}, {Str(u"")}}),
        "-1 | -1 | -1 | -1 | -1");
}

// A known weapon and an unknown id answer differently: weapon 501 has no clip-change parameter and
// answers 0.0, while unknown id 502 answers 1.0, with class, category and clip at 0.
TEST_F(WeaponTableTest, QueriesAnswerDefaultsForUnknownIds)
{
    ObjectResource* block = Weapon(500);
    for (auto [name, value] : {std::pair{u"w_type", 2}, {u"w_category", 4}, {u"w_clip", 3}, {u"w_clipchange", 2500}})
        AddParam(block, name, {Int(value)});
    table.AddWeapon(block);
    table.AddWeapon(Weapon(501));

    auto answers = [&](int id) {
        return std::make_tuple(table.GetWeaponClass(id), table.GetWeaponCategory(id), table.GetClipSize(id),
                               table.GetClipChangeTime(id));
    };
    EXPECT_EQ(std::make_pair(table.FindWeapon(500)->id, table.GetClipChangeTime(501)), std::make_pair(500, 0.0f));
    // The w_clipchange value of 2500 comes back as 2.5.
    EXPECT_EQ(answers(500), std::make_tuple(2, 4, 3, 2.5f));
    EXPECT_EQ(answers(502), std::make_tuple(0, 0, 0, 1.0f));
    EXPECT_EQ((std::vector<const void*>{table.FindWeapon(-1), table.FindWeapon(502), table.FindAmmoType(502),
                                        table.FindAmmoPickup(502)}),
              std::vector<const void*>(4, nullptr));
}

// A pickup whose type name matches no AmmoDef keeps ammoType -1, and its maximum is then 0.
TEST_F(WeaponTableTest, PickupWithUnresolvedTypeHasNoMaximum)
{
    blocks.Make(ResourceClass::AmmoDef, 600, "");
    ObjectResource* pickup = blocks.Make(ResourceClass::Ammo, 601);
    AddParam(pickup, u"a_type", {Str(u"nothing")});
    blocks.manager.BuildIndex();
    table.AddAmmoPickup(pickup);
    EXPECT_EQ(table.FindAmmoPickup(601)->ammoType, -1);
    EXPECT_EQ(table.GetPickupMaxAmmo(601), 0);
}

// ApplyItemDefinitions sorts blocks by class and keeps creation order within each list; the Item
// block 12 ends up in none of them.
TEST_F(WeaponTableTest, ManagerAppendsRecordsInResourceOrder)
{
    blocks.Make(ResourceClass::Weapon, 10);
    blocks.Make(ResourceClass::AmmoDef, 11, "a");
    blocks.Make(ResourceClass::Item, 12);
    blocks.Make(ResourceClass::Ammo, 13);
    blocks.Make(ResourceClass::Weapon, 14);
    blocks.Make(ResourceClass::AmmoDef, 15, "b");
    blocks.manager.BuildIndex();

    EXPECT_TRUE(blocks.manager.ApplyItemDefinitions(&table));
    ASSERT_EQ(std::make_tuple(table.GetWeaponCount(), table.GetAmmoTypeCount(), table.GetAmmoPickupCount()),
              std::make_tuple(2, 2, 1));
    EXPECT_EQ((std::vector<int>{table.GetWeaponAt(0)->id, table.GetWeaponAt(1)->id, table.GetAmmoTypeAt(0)->id,
                                table.GetAmmoTypeAt(1)->id, table.GetAmmoPickupAt(0)->id}),
              (std::vector<int>{10, 14, 11, 15, 13}));
}

} // namespace
