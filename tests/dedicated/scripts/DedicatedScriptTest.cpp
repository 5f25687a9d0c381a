// The dedicated server's compilation of the script reader.
#include "../../game/world/resources/ScriptCases.h"
#include "../../game/world/resources/ScriptFixture.h"

#include "game/world/resources/ResourceClass.h"

#include <tuple>

using namespace ScriptTest;

namespace {

// Adds a load to the script fixture that reports its outcome and its console output together in
// one string.
class DedicatedScript : public ScriptFixture {
protected:
    // Loads; whether it did, then what went to the console.
    std::string LoadQuietly(const std::string& text, RecordingManager* m = nullptr, bool editMode = false)
    {
        // Capture starts before Load so that everything the reader prints lands in the returned
        // text after the "loaded" or "refused" line.
        testing::internal::CaptureStdout();
        const bool ok = Load(text, editMode, "test.cfg", m);
        return (ok ? "loaded\n" : "refused\n") + testing::internal::GetCapturedStdout();
    }
};

TEST_F(DedicatedScript, ErrorsArePrintedOnTheConsole)
{
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.script);
        RecordingManager m;
        Stock(m);
        // The ternary binds looser than the additions, so a gameOnly case expects only "loaded\n"
        // with nothing printed, and every other case expects "refused\n" followed by its failure
        // line.
        EXPECT_EQ(LoadQuietly(c.script, &m),
                  c.gameOnly ? "loaded\n" : "refused\n" + Failure("test.cfg", c.line, c.message) + "\n");
    }
    // Checked once after all cases: no case may have raised a message box.
    EXPECT_TRUE(Messages().empty()); // never a message box
}

TEST_F(DedicatedScript, MissingSheetsAreNoError)
{
    ASSERT_EQ(LoadQuietly(FullScript()), "loaded\n");
    ObjectResource* grass = Block(300);
    ASSERT_NE(grass, nullptr);
    auto* tile = dynamic_cast<BlockResource*>(grass->GetMainGraphics());
    ASSERT_NE(tile, nullptr);
    // A single tuple compares sheet, id, row, the floors list and the wall count, so a mismatch
    // shows every field at once.
    EXPECT_EQ((std::tuple{tile->GetSheet(), tile->GetId(), tile->GetRow(), manager_.floors, manager_.walls.size()}),
              std::make_tuple(static_cast<ITexture*>(nullptr), 301, 2, std::vector<IResource*>{grass, grass}, 1u));
    ASSERT_NE(Block(100), nullptr);
    EXPECT_EQ(Block(100)->GetHealth(), 3);
}

TEST_F(DedicatedScript, ObjectSfxTakesVolumeAndIgnoresDelayAndWords)
{
    manager_.AddSample("a.ogg");
    ASSERT_EQ(LoadQuietly("vehicle 1 \"v\" ( objectsfx(2, \"a.ogg\", \"engine\", delay(1.5), quiet, volume(7)) )"),
              "loaded\n");
    // The delay is not kept.
    EXPECT_EQ(Shown(Block(1)->FindGraphicsByName(u"engine")), "2 engine/ samples 1 range 7 volume 0");

    const char* others[] = {"row(1)", "co(1, 2)", "loop", "color(1, 2, 3)", "\"text\"", "3", "direction(1)"};
    for (const char* value : others) {
        SCOPED_TRACE(value);
        RecordingManager m;
        EXPECT_EQ(LoadQuietly(std::string("vehicle \"v\" (\n objectsfx(\"a.ogg\", \"e\", ") + value + "))", &m),
                  "refused\n" + Failure("test.cfg", 2, "unknown parameter") + "\n");
    }
}

TEST_F(DedicatedScript, ThereIsNoEditMode)
{
    ResourceScript probe(&manager_, files_.get());
    probe.SetEditMode(true);
    EXPECT_FALSE(probe.GetEditMode());

    const std::string text = "floor \"Plain\" ( floorgfx(\"tiles.png\", \"t\", main, row(0)) )\nweapon \"Gun\" ()\n";
    ASSERT_EQ(LoadQuietly(text, nullptr, true), "loaded\n");
    // Even with edit mode asked for, every id stays kNoId and nothing is left pending.
    EXPECT_EQ((std::vector<int>{Named(u"Plain")->GetId(), Named(u"Plain")->GetMainGraphics()->GetId(),
                                Named(u"Gun")->GetId(), script_->GetPendingCount()}),
              (std::vector<int>{kNoId, kNoId, kNoId, 0}));
    script_->AssignPendingIds();
    Named(u"Gun")->SetName(u"Renamed"); // no name token either
    EXPECT_FALSE(script_->GetTokenizer().IsModified());
    // Since the tokenizer is unmodified, saving must write the text back byte for byte and leave
    // no ".tmp" file behind.
    EXPECT_TRUE(script_->SaveBack());
    EXPECT_EQ(ReadText(dir_.File("test.cfg")), text);
    EXPECT_FALSE(files_->FileExists(Util::Widen(dir_.File("test.cfg.tmp").c_str()).c_str()));
}

} // namespace
