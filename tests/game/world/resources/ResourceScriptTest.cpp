/*
 * Drives ResourceScript through the shared ScriptFixture and checks both what it builds and how it
 * fails. Most tests load text with Load, then inspect blocks through Block or Named, the
 * registration lists on manager_ (finished, floors, walls), and the message boxes in Messages().
 * The fixture's manager_ keeps what every earlier Load in the same test created. Tests that need a
 * clean slate, such as the error table and the four-file sequence, use their own RecordingManager.
 * The error cases and the full script are also written out as fuzz seeds, and the built graph is
 * compared against golden text.
 */
#include "ScriptCases.h"
#include "ScriptFixture.h"
#include "WeaponTestSupport.h"

#include "engine/core/IEngine.h"
#include "engine/files/IFileManager.h"
#include "game/world/resources/ParameterRecord.h"
#include "game/world/resources/ResourceClass.h"
#include "support/Golden.h"

#include <climits>
#include <tuple>
#include <vector>

using namespace ScriptTest;
using weapontest::Pivot;

namespace {

// Empty subclass, so the TEST_F cases below share ScriptFixture's manager_, script_, files_ and
// message log.
class ScriptParse : public ScriptFixture {};

TEST_F(ScriptParse, EveryErrorShowsOneBoxNamingFileAndLine)
{
    // Numbers the fuzz seeds error0, error1, … in table order, so each case writes its own seed.
    int n = 0;
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.script);
        // Cleared for each case, because the assertion below demands exactly one box from this
        // load alone.
        Messages().clear();
        // A fresh manager per case keeps ids defined by earlier cases, such as 12, from raising
        // duplicate-id errors in later ones.
        RecordingManager m;
        Stock(m);
        EXPECT_FALSE(Load(c.script, false, "test.cfg", &m));
        ASSERT_EQ(Messages().size(), 1u);
        const Message& got = Messages()[0];
        // Title, icon, text and the script's current line are compared as one tuple, so a mismatch
        // prints all four. GetLine must equal the case line, so the parser has to stop on the line
        // it reported.
        EXPECT_EQ(std::make_tuple(got.title, got.icon, Narrow(got.text), script_->GetLine()),
                  std::make_tuple(u"Error!", Ui::Icon::Error, Failure("test.cfg", c.line, c.message), c.line));
        TestSupport::WriteFuzzSeed("resource_script", "error" + std::to_string(n++), c.script,
                                   std::char_traits<char>::length(c.script));
    }
}

TEST_F(ScriptParse, FullWeaponBlockBuildsItsResourceGraph)
{
    // bullet.png and reload.ogg are left out on purpose, so the projectile image and the reload
    // sound take the missing-file paths.
    const std::tuple<const char*, int, int> textures[] = {{"body.png", 64, 32},   {"slot.png", 10, 20},
                                                          {"char.png", 8, 8},     {"wreck.png", 30, 30},
                                                          {"shadow.png", 16, 16}, {"tiles.png", 64, 128}};
    for (auto [name, w, h] : textures)
        manager_.AddTexture(name, w, h);
    manager_.AddSample("shot1.ogg");
    manager_.AddSample("shot2.ogg");
    ASSERT_TRUE(Load(FullScript()));
    EXPECT_TRUE(Messages().empty());
    TestSupport::WriteFuzzSeed("resource_script", "full", FullScript(), std::char_traits<char>::length(FullScript()));

    // Pivots are half the image unless given; a missing image is an empty
    // rectangle; a sample that fails to load adds nothing; parameter values
    // keep their kinds, up to eight. Objects and
    // wrecked images load in atlas group 2, sheets in group 1, the shadow as
    // an image.
    std::set<std::u16string> keys;
    // CollectKeys gathers keys from the script text; Held renders whatever the manager holds under
    // them for the golden comparison.
    CollectKeys(FullScript(), &keys);
    // The index is built before Held reads the manager.
    manager_.Real().BuildIndex();
    TestSupport::ExpectMatchesGoldenText("game/world/resources/golden", "full_script", Held(manager_, keys));

    // The block finds its images by their type word, its wrecked image and
    // sounds by name.
    ObjectResource* rifle = Block(100);
    ASSERT_NE(rifle, nullptr);
    std::string found;
    // Expected ids come from FullScript: slot 102, character 103, projectile 104.
    for (const char16_t* type : {u"slot", u"character", u"projectile"})
        found += IdOf(rifle->FindGraphicsByFile(type)) + " ";
    // FindSound finds the wrecked image by name even though it is not a sound. It has no id (-1),
    // covers 0,0-30,30 from the 30 x 30 wreck.png, and uses the given pivot 1,2 instead of the
    // half-image 15,15.
    found += Shown(rifle->FindSound(u"wrecked")) + "; ";
    for (const char16_t* name : {u"shot", u"reload"})
        found += Shown(rifle->FindGraphicsByName(name)) + "; ";
    // shot has two samples (shot1 and shot2), and its volume(200) shows as range 200. reload has
    // zero samples because reload.ogg is absent, so it keeps the defaults range 50 and volume 0.
    EXPECT_EQ(found, "102 103 104 -1 wrecked/ 0,0-30,30 pivot 1,2; 106 shot/ samples 2 range 200 volume 0; 107 "
                     "reload/ samples 0 range 50 volume 0; ");
    auto* shot = dynamic_cast<SoundResource*>(rifle->FindGraphicsByName(u"shot"));
    ASSERT_NE(shot, nullptr);
    // The second objectsfx for "shot" appends its sample at index 1.
    EXPECT_EQ(shot->GetSample(1), manager_.Sample("shot2.ogg"));

    // Floors register once per sheet section, walls likewise; neither they
    // nor the ammo definition are palette objects.
    EXPECT_EQ(manager_.finished, (std::vector<IResource*>{rifle}));
    EXPECT_EQ(manager_.floors, (std::vector<IResource*>{Block(300), Block(300)}));
    EXPECT_EQ(manager_.walls, (std::vector<IResource*>{Block(310)}));
}

TEST_F(ScriptParse, EmptyScriptsAndSmallBlocks)
{
    // Both an empty script and a comment-only script succeed and create no resources.
    EXPECT_TRUE(Load(""));
    EXPECT_TRUE(Load("  // nothing but a comment\n/* and another */"));
    EXPECT_EQ(manager_.Real().GetCount(), 0);

    ASSERT_TRUE(Load("weapon 12 \"Rifle\" ()"));
    ObjectResource* rifle = Block(12);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(std::make_pair(rifle->GetClassId(), Narrow(rifle->GetName())),
              std::make_pair(int(ResourceClass::Weapon), std::string("Rifle")));
    EXPECT_EQ(manager_.finished, (std::vector<IResource*>{rifle}));

    ASSERT_TRUE(Load("floor \"Plain\" ()"));
    ObjectResource* plain = Named(u"Plain");
    ASSERT_NE(plain, nullptr);
    // No edit mode: no id.
    EXPECT_EQ(std::make_tuple(plain->GetClassId(), plain->GetId(), script_->GetPendingCount(), manager_.finished.size(),
                              Messages().size()),
              std::make_tuple(ResourceClass::Floor, kNoId, 0, 1u, 0u));
}

TEST_F(ScriptParse, EveryClassKeywordGivesItsCode)
{
    const char* words[] = {"vehicle",    "boat",  "ammo",  "ammodef", "weapon", "weaponsystem",
                           "item",       "trash", "plant", "tree",    "lamp",   "furniture",
                           "startpoint", "floor", "wall",  "door",    "window", "missionitem"};
    // The codes are not contiguous: 17 and 18 are skipped, and missionitem is 19.
    const int codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19};
    std::string text;
    for (int i = 0; i < 18; ++i)
        text += std::string(words[i]) + " " + std::to_string(1000 + i) + " \"b\" ()\n";
    ASSERT_TRUE(Load(text));
    size_t finished = 0;
    for (int i = 0; i < 18; ++i) {
        SCOPED_TRACE(words[i]);
        ObjectResource* b = Block(1000 + i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetClassId(), codes[i]);
        // ammodef (3), weaponsystem (5), floor (13) and wall (14) are the keywords whose blocks
        // are not registered as palette objects.
        bool palette = codes[i] != 3 && codes[i] != 5 && codes[i] != 13 && codes[i] != 14;
        // finished is walked in step with the script, so palette blocks must be registered in
        // script order and never twice.
        bool registered = finished < manager_.finished.size() && manager_.finished[finished] == b;
        EXPECT_EQ(registered, palette);
        finished += registered;
    }
    // Every registered block was matched, so finished holds nothing extra.
    EXPECT_EQ(finished, manager_.finished.size());
    // Keywords are case-sensitive.
    EXPECT_FALSE(Load("Weapon 1 \"b\" ()"));
}

TEST_F(ScriptParse, BoundingLimits)
{
    // GetHealth reads back the point count here. An empty bounding gives 0, and one pair with a
    // trailing comma gives 1.
    ASSERT_TRUE(Load("tree 1 \"t\" ( bounding() )"));
    EXPECT_EQ(std::make_pair(Block(1)->IsBreakable(), Block(1)->GetHealth()), std::make_pair(true, 0));
    ASSERT_TRUE(Load("tree 2 \"t\" ( bounding(1, 2, ) )"));
    EXPECT_EQ(Block(2)->GetHealth(), 1);

    std::string points;
    for (int i = 0; i < 64; ++i)
        points += (i ? ", " : "") + std::to_string(i) + ", 1";
    ASSERT_TRUE(Load("tree 3 \"t\" ( bounding(" + points + ") )"));
    EXPECT_EQ(Block(3)->GetHealth(), 64);
    EXPECT_EQ(Refusal("tree 4 \"t\" (\n bounding(" + points + ", 7, 7) )"),
              Failure("test.cfg", 2, "Maximum coordinate count is 64"));

    std::string pairs;
    // The breakable polygon has the same 64-pair cap: 65 pairs fail with the same message.
    for (int i = 0; i < 65; ++i)
        pairs += std::string(i ? ", " : "") + "(1, 2)";
    EXPECT_EQ(Refusal("tree 5 \"t\" (\n breakable(\"d\", \"s\", 1, class, <" + pairs + ">) )"),
              Failure("test.cfg", 2, "Maximum coordinate count is 64"));
}

TEST_F(ScriptParse, LongDigitRunsSaturateOrFail)
{
    // 200 nines saturate to INT_MAX instead of failing when read as a parameter value.
    std::string huge(200, '9');
    ASSERT_TRUE(Load("item 1 \"i\" ( parameter(big, " + huge + ") )"));
    const ParameterRecord* big = Block(1)->FindItem(u"big"); // one value: none past it
    EXPECT_TRUE(big->Value(0)->integer == INT_MAX && !big->Value(1) && !big->Value(-1));
    // The same digit run saturates as a volume and then fails the 0..255 range check.
    EXPECT_EQ(Refusal("item 2 \"i\" ( objectsfx(\"s.ogg\", \"s\", volume(" + huge + ")) )"),
              Failure("test.cfg", 1, "volume must be between 0 and 255"));
    // The largest id that fits is taken; one more does not wrap.
    ASSERT_TRUE(Load("item 2147483647 \"i\" ()"));
    EXPECT_NE(Block(INT_MAX), nullptr);
    // 2147483648 is one past INT_MAX and is refused rather than wrapped to a negative id.
    EXPECT_EQ(Refusal("item 2147483648 \"i\" ()"), Failure("test.cfg", 1, "Id is out of range: '2147483648'"));
    EXPECT_EQ(Refusal("item " + huge + " \"i\" ()"), Failure("test.cfg", 1, "Id is out of range: '" + huge + "'"));
    // Leading zeros do not count against an id that fits.
    ASSERT_TRUE(Load("item 000000000007 \"i\" ( objectgfx(00000000000008, \"body.png\", \"b\", main) )"));
    EXPECT_NE(Block(7), nullptr);
    EXPECT_EQ(Block(7)->GetMainGraphics()->GetId(), 8);
    // Tile ids: the highest one below the empty cell is fine.
    manager_.AddTexture("tiles.png", 64, 128);
    // 262142 is the top of the tile range; the error cases show 262143 being refused.
    ASSERT_TRUE(Load("wall 262142 \"w\" ( wallgfx(0, \"tiles.png\", \"n\", main, row(0)) )"));
    EXPECT_EQ(Block(262142)->GetMainGraphics()->GetId(), 0);
}

TEST_F(ScriptParse, SoundsCollectSamplesAndOnlyTheFirstTakesValues)
{
    manager_.AddSample("a.ogg");
    manager_.AddSample("b.ogg");
    // The first "engine" objectsfx sets id 2, volume 255, delay 1.5 and quiet. The next adds b.ogg
    // as a second sample, and missing.ogg adds nothing. "horn" is a separate sound, and its quoted
    // destination sets no indexed link.
    ASSERT_TRUE(Load("vehicle 1 \"v\" (\n"
                     " objectsfx(2, \"a.ogg\", \"engine\", volume(255), delay(1.5), quiet)\n"
                     " objectsfx(\"b.ogg\", \"engine\")\n"
                     " objectsfx(\"missing.ogg\", \"engine\")\n"
                     " objectsfx(\"b.ogg\", \"horn\")\n"
                     " linksfx(\"engine\", acceleration)\n"
                     " linksfx(\"horn\", \"not a word\")\n"
                     ")"));
    IResource* engine = Block(1)->FindGraphicsByName(u"engine");
    EXPECT_EQ(Shown(engine), "2 engine/ samples 2 range 255 volume 1.5");
    EXPECT_EQ(engine->GetClassId(), ResourceClass::Sound);
    // No values: the defaults.
    EXPECT_EQ(Shown(Block(1)->FindGraphicsByName(u"horn")), "-1 horn/ samples 1 range 50 volume 0");
    // acceleration maps to link index 1; every other index of the fourteen stays empty.
    EXPECT_EQ(Block(1)->GetIndexedLink(1), engine);
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(i == 1 || Block(1)->GetIndexedLink(i) == nullptr);

    // Every destination word has its index.
    const char* words[] = {"turning",     "acceleration", "shot",     "walk", "warmup",   "boat",     "reload",
                           "reloadparts", "reloaded",     "detonate", "hit",  "hitmetal", "ricochet", "shell"};
    std::string text = "vehicle 3 \"w\" ( objectsfx(\"a.ogg\", \"s\")";
    for (const char* w : words)
        text += std::string(" linksfx(\"s\", ") + w + ")";
    ASSERT_TRUE(Load(text + ")"));
    IResource* s = Block(3)->FindGraphicsByName(u"s");
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(Block(3)->GetIndexedLink(i), s) << words[i];
}

TEST_F(ScriptParse, DuplicateIdAcrossScriptsAndAFailingFourthScript)
{
    ASSERT_TRUE(Load("weapon 12 \"Rifle\" ()", false, "objects.cfg"));
    EXPECT_FALSE(Load("item 5 \"x\" ()\nweapon 12\n  \"Second\" ()", false, "items.cfg"));
    EXPECT_EQ(Narrow(Messages().back().text), Failure("items.cfg", 3, "Object with id 12 allready exist"));

    // Resources made before the error stay in the manager.
    RecordingManager m;
    const char* names[] = {"blocks.cfg", "objects.cfg", "items.cfg", "weapons_fin_vs_rus.cfg"};
    const char* texts[] = {"floor 1 \"a\" ()", "tree 2 \"b\" ()", "item 3 \"c\" ()",
                           "weapon 4 \"d\" ()\nweapon 5 \"e\" ( bogus )\nweapon 6 \"f\" ()"};
    Messages().clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Load(texts[i], false, names[i], &m), i < 3);
    for (int id = 1; id <= 5; ++id)
        EXPECT_NE(m.GetById(id), nullptr) << id;
    EXPECT_EQ(m.GetById(6), nullptr);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Narrow(Messages()[0].text), Failure("weapons_fin_vs_rus.cfg", 2, "Unknown object stuff: 'bogus'"));
}

TEST_F(ScriptParse, MissingFilesFailWithoutAMessage)
{
    RecordingManager m;
    // Uses the fixture's own file manager directly. A failed Load leaves no file name and shows no
    // box.
    ResourceScript script(&m, files_.get());
    EXPECT_FALSE(script.Load(u"nowhere.cfg"));
    EXPECT_EQ(script.GetFileName(), nullptr);
    // Through the engine's file manager as well.
    ResourceScript engineScript(&m, GetEngine()->GetFileManager());
    EXPECT_FALSE(engineScript.Load(u"nowhere/at/all.cfg"));
    EXPECT_TRUE(Messages().empty());
    // With no script loaded in edit mode, SaveBack reports success without writing.
    EXPECT_TRUE(script.SaveBack()); // nothing loaded in edit mode: nothing to do
}

} // namespace
