/*
 * Checks the whole path from a script file on disk to weapon, ammunition-type and pickup records.
 * The text is written into a temporary directory, loaded by ResourceScript into a ResourceManager,
 * indexed with BuildIndex, and then applied to a WeaponTable with ApplyItemDefinitions. The UI
 * message backend is swapped for a counter, so any complaint the parser raises shows up as a
 * nonzero count. The key names and value types in the script therefore have to agree between the
 * parser and the manager for the expected records to appear.
 */
#include "WeaponTestSupport.h"
#include "engine/files/FileManager.h"
#include "game/world/resources/ResourceManager.h"
#include "game/world/resources/ResourceScript.h"
#include "game/world/resources/WeaponTable.h"
#include "platform/ui/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using weapontest::Fields;

namespace {

// Kept at file scope because the backend is a plain function with no context of its own; it is
// reset before each load.
int messageCount = 0;

// Answers Ok so that any dialog raised during loading returns at once and counts as a single
// message.
Ui::Answer CountMessage(const char16_t*, const char16_t*, Ui::Icon, Ui::Buttons)
{
    ++messageCount;
    return Ui::Answer::Ok;
}

// A script as the data set writes it, read by the parser and turned into
// records by the manager: the names of the keys and the stored value types
// must agree between the two.
TEST(WeaponScriptTest, ScriptBlocksBecomeRecords)
{
    // Worked conversions the record check expects: w_shots 0 becomes 1, w_range 10 becomes 320,
    // w_behaviour explode,3,1500 becomes 0/96/1.5, w_dispersion keeps only its first value 1.5,
    // and a_add 1,30 gives an amount of 30.
    const std::string text = "item 1000 \"9mm\" ( parameter(health, 5) )\n"
                             "ammodef 1001 \"9mm\" ( parameter(a_maxammo, 120) )\n"
                             "ammo 1002 \"9mm box\" ( parameter(a_type, \"9mm\") parameter(a_add, 1, 30) )\n"
                             "weapon 1003 \"pistol\" (\n"
                             "  parameter(w_category, 1)\n"
                             "  parameter(w_ammotype, \"9mm\")\n"
                             "  parameter(w_clip, 12)\n"
                             "  parameter(w_shots, 0)\n"
                             "  parameter(w_clipchange, 1500, parts)\n"
                             "  parameter(w_behaviour, explode, 3, 1500)\n"
                             "  parameter(w_detonation, time, 2500)\n"
                             "  parameter(w_range, 10)\n"
                             "  parameter(w_dispersion, 1.5, 2.5)\n"
                             "  parameter(w_exploding, 1.0)\n"
                             "  parameter(w_addonspawn, 1)\n"
                             "  parameter(w_effect, smoke)\n"
                             "  parameter(w_pickmsg, \"You got a pistol\")\n"
                             ")\n";
    TestSupport::TempDir dir;
    // The script is loaded by the relative name "items.cfg", so the working directory must be the
    // temporary one while the manager reads it.
    TestSupport::ScopedChdir cd(dir.Path());
    TestSupport::WriteAll(dir.File("items.cfg"), text.data(), text.size());
    messageCount = 0;
    Ui::SetMessageBackend(CountMessage);

    FileManager files;
    ResourceManager manager(nullptr, nullptr, nullptr);
    {
        // The braces end the script object's life before the backend is reset, so anything
        // reported while it is torn down is counted as well.
        ResourceScript script(&manager, &files);
        EXPECT_TRUE(script.Load(u"items.cfg"));
    }
    // Puts the default backend back so the counter does not outlive this test.
    Ui::SetMessageBackend(nullptr);
    EXPECT_EQ(messageCount, 0);
    manager.BuildIndex();
    WeaponTable table(nullptr, &manager);
    EXPECT_TRUE(manager.ApplyItemDefinitions(&table));

    ASSERT_EQ(table.GetAmmoTypeCount(), 1);
    EXPECT_EQ(table.GetAmmoTypeAt(0)->maxAmmo, 120);
    ASSERT_EQ(table.GetAmmoPickupCount(), 1);
    // GetPickupMaxAmmo takes the pickup id 1002, follows its resolved ammunition type 1001 and
    // answers that type's maximum of 120.
    EXPECT_EQ(std::make_tuple(table.GetAmmoPickupAt(0)->ammoType, table.GetAmmoPickupAt(0)->amount,
                              table.GetPickupMaxAmmo(1002)),
              std::make_tuple(1001, 30, 120));

    ASSERT_EQ(table.GetWeaponCount(), 1);
    EXPECT_EQ(Fields(*table.GetWeaponAt(0)),
              "id 1003 type 0 category 1 ammo 1001 clip 12/0 shots 1 change 1500/1 damage 0 dispersion 1.5,0,0,0,0 "
              "behaviour 0/96/1.5 detonation 1/2 range 320 interval 0 speed 0 effect 1 spawn 1 exploding 0 "
              "pick 1'You got a pistol' name 0'' images 0000 sounds 0000");
    // The w_clipchange value of 1500 is expected back as 1.5 from this query.
    EXPECT_FLOAT_EQ(table.GetClipChangeTime(1003), 1.5f);
}

} // namespace
