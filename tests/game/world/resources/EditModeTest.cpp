/*
 * Checks a resource script loaded in edit mode. Blocks and graphics that have no id get one during
 * Load, each id is written into the script text where that entry belongs, and SaveBack writes to
 * disk only when that text has changed. Each test uses the fixture's manager_, script_, files_ and
 * dir_, loads text with Load, and reads results back through ScriptText, ReadText, Named, Block
 * and Messages. Other cases check that renames follow the name token, that a parse failure leaves
 * the file alone, that a disk copy wins over a package, and that a script cut short at any token
 * or byte fails with exactly one message.
 */
#include "ScriptCases.h"
#include "ScriptFixture.h"

#include "engine/xml/TextToken.h"
#include "game/world/resources/ResourceClass.h"

using namespace ScriptTest;

namespace {

// Neither the floor, the gun nor their graphics have ids. The two objectsfx lines are the same, so
// one sound is written twice. The tree already carries ids 77 and 78, which checks that existing
// ids are kept.
const char kIdless[] = "floor \"Grass\" (\n"
                       "  floorgfx(\"tiles.png\", \"grass\", main, row(0))\n"
                       ")\n"
                       "weapon \"Gun\" (\n"
                       "  objectgfx(\"body.png\", \"body\", main)\n"
                       "  objectsfx(\"s.ogg\", \"bang\")\n"
                       "  objectsfx(\"s.ogg\", \"bang\")\n"
                       "  shadowgfx(\"body.png\")\n"
                       ")\n"
                       "tree 77 \"Oak\" ( objectgfx(78, \"body.png\", \"trunk\", main) )\n";

// Only the first match is replaced, and the string comes back unchanged when from is absent. The
// tests rely on this, so that only the first of the two identical objectsfx lines gains an id.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    size_t at = s.find(from);
    if (at != std::string::npos)
        s.replace(at, from.size(), to);
    return s;
}

class EditMode : public ScriptFixture {
protected:
    // Every test starts with manager_ prepared by Stock, the same call each fresh RecordingManager
    // below gets before loading.
    EditMode() { Stock(manager_); }

    // The ids of kIdless's floor, its tile, the gun, its body, sound and
    // shadow; none when the blocks are missing.
    static std::vector<int> Ids(IResourceManager& m)
    {
        // dynamic_cast yields null when the name is unknown or the resource is not an
        // ObjectResource; either case makes Ids return an empty list.
        auto* grass = dynamic_cast<ObjectResource*>(m.GetByName(u"Grass"));
        auto* gun = dynamic_cast<ObjectResource*>(m.GetByName(u"Gun"));
        if (!grass || !gun)
            return {};
        // The order is fixed, because callers unpack the result by index: floor, tile, gun, body,
        // sound, shadow.
        return {grass->GetId(),
                grass->GetMainGraphics()->GetId(),
                gun->GetId(),
                gun->GetMainGraphics()->GetId(),
                gun->FindGraphicsByName(u"bang")->GetId(),
                gun->GetShadowGraphics()->GetId()};
    }
};

TEST_F(EditMode, IdsAreFilledInAtTheirPlacesAndSavedBack)
{
    // The second argument turns edit mode on; a later test passes false to show the difference.
    ASSERT_TRUE(Load(kIdless, true));
    // sizeof counts the terminating NUL, so one is subtracted to pass only the script's
    // characters.
    TestSupport::WriteFuzzSeed("resource_script", "idless", kIdless, sizeof kIdless - 1);
    EXPECT_EQ(script_->GetPendingCount(), 0); // assigned by Load

    const std::vector<int> ids = Ids(manager_);
    ASSERT_EQ(ids.size(), 6u);
    const int floorId = ids[0], tileId = ids[1], gunId = ids[2], bodyId = ids[3], soundId = ids[4], shadowId = ids[5];
    // Floor and tile ids must lie in [0, kNoTile), while the object ids below must differ from
    // kNoId and have their low 18 bits (mask 0x3ffff) clear.
    for (int id : {floorId, tileId}) {
        EXPECT_GE(id, 0);
        EXPECT_LT(id, kNoTile);
    }
    for (int id : {gunId, bodyId, soundId, shadowId}) {
        EXPECT_NE(id, kNoId);
        EXPECT_EQ(id & 0x3ffff, 0);
    }
    // An id already present in the text is kept rather than replaced.
    EXPECT_EQ(Block(77)->GetMainGraphics()->GetId(), 78);

    // The expected text places each block id between the class word and the name, and each
    // graphics id as the first argument. For example, a floor id of 5 turns floor "Grass" into
    // floor 5 "Grass".
    auto s = [](int id) { return std::to_string(id); };
    std::string expected = std::string(kIdless);
    expected = Replace(expected, "floor \"Grass\"", "floor " + s(floorId) + " \"Grass\"");
    expected = Replace(expected, "floorgfx(\"tiles", "floorgfx(" + s(tileId) + ", \"tiles");
    expected = Replace(expected, "weapon \"Gun\"", "weapon " + s(gunId) + " \"Gun\"");
    expected = Replace(expected, "objectgfx(\"body", "objectgfx(" + s(bodyId) + ", \"body");
    // Only the sound's first objectsfx carries its id.
    expected = Replace(expected, "objectsfx(\"s.ogg", "objectsfx(" + s(soundId) + ", \"s.ogg");
    expected = Replace(expected, "shadowgfx(\"body", "shadowgfx(" + s(shadowId) + ", \"body");
    EXPECT_EQ(ScriptText(*script_), expected);

    // After the save, the temporary test.cfg.tmp must no longer exist.
    ASSERT_TRUE(script_->SaveBack());
    std::string saved = ReadText(dir_.File("test.cfg"));
    EXPECT_EQ(saved, expected);
    EXPECT_FALSE(files_->FileExists((Util::Widen(dir_.File("test.cfg.tmp").c_str())).c_str()));
    // The saved text is the original plus the ids and nothing else.
    std::string stripped = saved;
    // This reverses the insertions: block ids were followed by a blank and a quote, graphics ids
    // by a comma, a blank and a quote.
    for (int id : {floorId, gunId})
        stripped = Replace(stripped, s(id) + " \"", "\"");
    for (int id : {tileId, bodyId, soundId, shadowId})
        stripped = Replace(stripped, s(id) + ", \"", "\"");
    EXPECT_EQ(stripped, std::string(kIdless));
    TestSupport::WriteFuzzSeed("resource_script", "withids", saved.data(), saved.size());

    // Reloading keeps every id and has nothing to write.
    RecordingManager again;
    Stock(again);
    // The saved text is loaded into a fresh manager, so every id now comes from the text rather
    // than from assignment.
    ASSERT_TRUE(Load(saved, true, "test.cfg", &again));
    EXPECT_EQ(Ids(again), ids);
    EXPECT_FALSE(script_->GetTokenizer().IsModified());
    // The sentinel would be overwritten if SaveBack wrote anything; keeping it proves that an
    // unmodified tokenizer saves nothing while still reporting success.
    Write("test.cfg", "sentinel");
    EXPECT_TRUE(script_->SaveBack());
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), "sentinel");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(EditMode, FloorWithoutIdGetsATileIdAndOneBlank)
{
    ASSERT_TRUE(Load("floor \"Plain\" ()", true));
    int id = Named(u"Plain")->GetId();
    EXPECT_TRUE(id >= 0 && id < kNoTile) << id;
    ASSERT_TRUE(script_->SaveBack());
    // The saved line shows exactly one blank between the new id and the name.
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), "floor " + std::to_string(id) + " \"Plain\" ()");
}

// A bare "%d " in front of a name that touches its class word would
// make the id part of the word; any other character is a blank and keeps
// the id from the word on its own.
TEST_F(EditMode, IdInFrontOfATouchingNameKeepsTheWordApart)
{
    // Each class word touches its name in a different way: directly, through a block comment,
    // through a '?' and through a 0xA0 byte.
    ASSERT_TRUE(Load("floor\"Tight\"()\nwall/**/\"Gap\"()\ntree?\"Ask\"()\nlamp\xA0\"Nbsp\"()", true));
    auto id = [&](const char16_t* name) { return std::to_string(Named(name)->GetId()); };
    ASSERT_TRUE(script_->SaveBack());
    std::string saved = ReadText(dir_.File("test.cfg"));
    // Only the floor, which touches its name directly, gains a blank before the id. The others
    // keep their separator and take the id after it.
    EXPECT_EQ(saved, "floor " + id(u"Tight") + " \"Tight\"()\nwall/**/" + id(u"Gap") + " \"Gap\"()\ntree?" +
                         id(u"Ask") + " \"Ask\"()\nlamp\xA0" + id(u"Nbsp") + " \"Nbsp\"()");
    RecordingManager again;
    // Reloading proves that the inserted id is read back as the same id rather than as part of the
    // word.
    ASSERT_TRUE(Load(saved, true, "test.cfg", &again));
    EXPECT_EQ(again.GetByName(u"Tight")->GetId(), Named(u"Tight")->GetId());
}

TEST_F(EditMode, RenamesFollowTheNameTokenIntoTheSavedScript)
{
    // Every entry already has an id, so loading in edit mode has nothing to insert.
    const std::string text = "tree 1 \"Oak\" ( objectgfx(2, \"body.png\", \"trunk\", main) )\n"
                             "tree 3 \"Elm\" ()\n";
    ASSERT_TRUE(Load(text, true));
    EXPECT_FALSE(script_->GetTokenizer().IsModified()); // attaching the token writes nothing
    // Both SetName and SetNameA update the name token. The saved file shows the new quoted names
    // with the rest of the text untouched.
    Block(1)->SetName(u"Old Oak");
    Block(3)->SetNameA("E");
    ASSERT_TRUE(script_->SaveBack());
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), "tree 1 \"Old Oak\" ( objectgfx(2, \"body.png\", \"trunk\", main) )\n"
                                               "tree 3 \"E\" ()\n");
    // Outside edit mode names are not tied to the text.
    RecordingManager other;
    Stock(other);
    // With edit mode off, the rename does not mark the tokenizer, and SaveBack still reports
    // success without changing plain.cfg.
    ASSERT_TRUE(Load(text, false, "plain.cfg", &other));
    other.GetByName(u"Oak")->SetName(u"Renamed");
    EXPECT_FALSE(script_->GetTokenizer().IsModified());
    EXPECT_TRUE(script_->SaveBack());
    EXPECT_EQ(ReadText(dir_.File("plain.cfg")), text);
}

TEST_F(EditMode, ParseErrorLeavesTheFileAlone)
{
    ASSERT_FALSE(Load("floor \"a\" ()\nweapon \"b\" ( nonsense )", true));
    EXPECT_EQ(Narrow(Messages().at(0).text), Failure("test.cfg", 2, "Unknown object stuff: 'nonsense'"));
    // No ids were assigned, so nothing is written.
    EXPECT_EQ(Named(u"a")->GetId(), kNoId);
    EXPECT_TRUE(script_->SaveBack());
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), "floor \"a\" ()\nweapon \"b\" ( nonsense )");
}

// Loading again on the same object must not use the first text's places.
TEST_F(EditMode, SecondLoadStartsAfresh)
{
    Write("bad.cfg", "floor \"a\" ()\nweapon \"b\" ( nonsense )");
    Write("good.cfg", "tree \"c\" ()");
    // The same ResourceScript object loads twice, so anything kept from the first text would leak
    // into the second.
    ResourceScript script(&manager_, files_.get());
    script.SetEditMode(true);
    EXPECT_FALSE(script.Load(u"bad.cfg"));
    // The failed load leaves two blocks waiting for ids: "a" and "b".
    EXPECT_EQ(script.GetPendingCount(), 2);
    ASSERT_TRUE(script.Load(u"good.cfg"));
    // The second load drops the first load's pending entries, so "a" never gets an id and good.cfg
    // receives only the id of "c".
    EXPECT_EQ(Named(u"a")->GetId(), kNoId);
    ASSERT_TRUE(script.SaveBack());
    EXPECT_EQ(ReadText(dir_.File("good.cfg")), "tree " + std::to_string(Named(u"c")->GetId()) + " \"c\" ()");
}

// A package copy of the script must not hide the edits saved on disk.
TEST_F(EditMode, DiskCopyWinsOverThePackageInEditMode)
{
    // The package is built from this first content; the disk file is then rewritten, so the two
    // copies differ by name.
    Write("objects.cfg", "tree 1 \"Packaged\" ()");
    {
        FileManager builder;
        builder.BeginPackage(1);
        builder.AddFileToPackage(u"objects.cfg", 0);
        ASSERT_TRUE(builder.SavePackage(u"game.data", nullptr));
    }
    Write("objects.cfg", "tree 1 \"OnDisk\" ()");
    // A fresh FileManager is created after the package has been saved.
    files_ = std::make_unique<FileManager>();

    RecordingManager game, editor;
    ResourceScript gameScript(&game, files_.get());
    ASSERT_TRUE(gameScript.Load(u"objects.cfg"));
    EXPECT_NE(game.GetByName(u"Packaged"), nullptr); // the package is searched first

    ResourceScript editScript(&editor, files_.get());
    editScript.SetEditMode(true);
    // In edit mode the disk copy is read, so the editor sees "OnDisk" while the game sees
    // "Packaged".
    ASSERT_TRUE(editScript.Load(u"objects.cfg"));
    EXPECT_NE(editor.GetByName(u"OnDisk"), nullptr);

    // Without a disk copy the editor reads the package's.
    ASSERT_EQ(::unlink(dir_.File("objects.cfg").c_str()), 0);
    RecordingManager third;
    ResourceScript packaged(&third, files_.get());
    packaged.SetEditMode(true);
    ASSERT_TRUE(packaged.Load(u"objects.cfg"));
    EXPECT_NE(third.GetByName(u"Packaged"), nullptr);
}

// Cutting the script after any token must give success (between blocks) or
// the end-of-script error on the last token's line, never a crash.
TEST_F(EditMode, TruncationAtEveryTokenBoundaryFailsCleanly)
{
    const std::string full = FullScript();
    manager_.AddTexture("tiles.png", 64, 128);
    // The full script is tokenized once, here; each token's end offset then gives a cut point, and
    // depth counts the open parentheses at that point.
    TextTokenizer tokens(false);
    tokens.LoadNarrow(int(full.size()), full.data());
    int depth = 0, count = 0;
    while (TextToken* t = tokens.NextToken()) {
        if (t->IsSymbol(u'('))
            ++depth;
        else if (t->IsSymbol(u')'))
            --depth;
        // For a String token, the cut reaches one byte past GetEnd.
        int end = t->GetEnd() + (t->GetKind() == TextToken::String ? 1 : 0);
        std::string cut = full.substr(0, size_t(end));
        Messages().clear();
        RecordingManager m;
        Stock(m);
        // Edit mode alternates with the token count, so both modes see cuts at every kind of
        // token.
        bool ok = Load(cut, (count & 1) != 0, "cut.cfg", &m);
        SCOPED_TRACE(cut);
        // Only a cut right after a ')' that brings depth back to zero ends between blocks and must
        // load cleanly. Every other cut must fail with a single end-of-script error on the line of
        // its last token.
        if (depth == 0 && t->IsSymbol(u')')) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(Messages().empty());
        } else {
            EXPECT_FALSE(ok);
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Narrow(Messages()[0].text), Failure("cut.cfg", t->GetLine(), "Unexpected end of script"));
        }
        ++count;
    }
    // This guards that FullScript is long enough for the loop to cover many token kinds.
    EXPECT_GT(count, 200);
}

TEST_F(EditMode, TruncationAtEveryByteNeverCrashes)
{
    const std::string full = FullScript();
    // Every prefix length is tried, from the empty text to the whole script. Success must come
    // with no message and failure with exactly one.
    for (size_t n = 0; n <= full.size(); ++n) {
        Messages().clear();
        RecordingManager m;
        Stock(m);
        bool ok = Load(full.substr(0, n), n % 2 == 0, "cut.cfg", &m);
        EXPECT_EQ(Messages().size(), ok ? 0u : 1u) << n;
        // Successful edit-mode loads, on even lengths, are also saved back, so writing ids into
        // partial scripts is exercised too.
        if (ok && n % 2 == 0) {
            EXPECT_TRUE(script_->SaveBack());
        }
    }
}

} // namespace
