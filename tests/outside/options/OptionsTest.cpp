/*
 * Opens the options dialog through GetOptions() with FakeGame, whose GameOptions take every edit,
 * then reads the answer and the settings back. In headless mode, environment variables script the
 * dialog's answer and the settings it applies. The first test checks that parsed values land in
 * the options and that a cancel, an unknown answer or any setting that cannot be parsed leaves
 * every option unchanged. The second test runs the real window and types into it from another
 * thread.
 */
#include "game/shell/client/IGame.h"
#include "game/world/settings/GameOptions.h"
#include "outside/options/IOptions.h"

#include <gtest/gtest.h>

#include "support/XDriver.h"

#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

namespace {

// The settings and the level catalogue of a game; nothing runs.
class FakeGame : public IGame {
public:
    void Shutdown() override {}
    void Init(IEngine*) override {}
    void SetRenderer(IRenderer*) override {}
    IEditorUI* GetEditorUI() override { return nullptr; }
    bool LoadOptions() override { return false; }
    bool SaveOptions() override { return true; }
    void Run(const char16_t*, const char16_t*, bool) override {}
    IGameOptions* GetGameOptions() override { return &options; }
    const char16_t* GetPlayerName() override { return options.GetPlayerName(); }
    void SetPlayerName(const char16_t* name) override { options.SetPlayerName(name); }
    void ListLevels() override {}
    // One level, of mode 0, matching LevelCount and the fixed names and files below.
    int CountLevelsOfMode(int mode) override { return mode == 0 ? 1 : 0; }
    int LevelCount() override { return 1; }
    int LevelMode(int) override { return 0; }
    const char16_t* ModeLevelName(int, int) override { return u"Riot city"; }
    const char16_t* LevelName(int) override { return u"Riot city"; }
    const char16_t* ModeLevelFile(int, int) override { return u"levels/tdm_riotcity.lvl"; }
    const char16_t* LevelFile(int) override { return u"levels/tdm_riotcity.lvl"; }
    int GetRunResult(const char16_t**) override { return 0; }

    GameOptions options;
};

// start is what ShowOptionsDialog returns, save is its out-parameter and failed means a failure
// was recorded.
struct Answer {
    bool start;
    bool save;
    bool failed;
    bool operator==(const Answer& o) const { return start == o.start && save == o.save && failed == o.failed; }
};

std::ostream& operator<<(std::ostream& os, const Answer& a)
{
    return os << "start " << a.start << ", save " << a.save << ", failed " << a.failed;
}

Answer Show(FakeGame& game)
{
    // Starts as true, so a false result shows the dialog itself cleared it.
    bool save = true;
    const bool start = GetOptions()->ShowOptionsDialog(&game, nullptr, &save);
    return {start, save, GetOptions()->GetFailure() != nullptr};
}

class ScriptedOptions : public testing::Test {
protected:
    void SetUp() override { setenv("VORNHAL_UI", "headless", 1); }
    void TearDown() override
    {
        // All three variables are cleared so that no script carries over into a later test.
        unsetenv("VORNHAL_UI");
        unsetenv("VORNHAL_OPTIONS");
        unsetenv("VORNHAL_OPTIONS_SET");
    }
    void Script(const char* answer, const char* settings)
    {
        // A null argument unsets the variable, so a row can test the default answer or the absence
        // of settings.
        answer ? setenv("VORNHAL_OPTIONS", answer, 1) : unsetenv("VORNHAL_OPTIONS");
        settings ? setenv("VORNHAL_OPTIONS_SET", settings, 1) : unsetenv("VORNHAL_OPTIONS_SET");
    }
    FakeGame game;
};

TEST_F(ScriptedOptions, AnswersAndSettingsComeFromTheEnvironmentAndWhatIsNotUnderstoodChangesNothing)
{
    // Settings are key=value pairs separated by semicolons; the name is given as UTF-8 and read
    // back as UTF-16, and named values map to numbers: relative gives 1 and ctf gives 1.
    Script("save", "name=V\xC3\xA4in\xC3\xB6;windowed=1;vsync=false;brightness=0.5;mastervolume=-20;"
                   "masterserver=127.0.0.1:8080;movingmode=relative;servermode=ctf;serverlighting=2;"
                   "serverport=9000;moveupbutton=273;shootbutton=1001;");
    Answer a = Show(game);
    EXPECT_EQ(a, (Answer{false, true, false}));
    IGameOptions& o = game.options;
    EXPECT_EQ(std::u16string(game.GetPlayerName()), u"V\u00E4in\u00F6");
    EXPECT_EQ(std::make_tuple(o.GetWindowed(), o.GetVSync(), o.GetBrightness(), o.GetMasterVolume(),
                              std::u16string(o.GetUpdaterString()), o.GetMovingMode(), o.GetServerMode(),
                              o.GetServerLighting(), o.GetServerPort(), o.GetKeyBinding(16), o.GetKeyBinding(3)),
              std::make_tuple(true, false, 0.5f, -20.0f, std::u16string(u"127.0.0.1:8080"), 1, 1, 2, 9000, 273, 1001));

    // Then: the default answer with a setting; a cancel, and whatever is
    // not understood, keep the settings as they were.
    const struct {
        const char *answer, *settings;
        Answer want;
    } rows[] = {
        {nullptr, "windowed=0", {true, true, false}},
        {"cancel", "windowed=1", {false, false, false}},
        {"later", nullptr, {false, false, true}},
        {"start", "windowed=1;nosuchsetting=1", {false, false, true}},
        {"start", "windowed=1;servermaxplayers=40", {false, false, true}},
        {"start", "windowed=1;brightness=nan", {false, false, true}},
        {"start", "windowed=1;serverlighting=dusk", {false, false, true}},
        {"start", "windowed=1;moveupbutton=600", {false, false, true}},
        {"start", "windowed=1;vsync", {false, false, true}},
    };
    for (const auto& row : rows) {
        Script(row.answer, row.settings);
        a = Show(game);
        // A null answer or a null settings string shows as "-", so each failure names its row.
        const std::string what = std::string(row.answer ? row.answer : "-") + " " + (row.settings ? row.settings : "-");
        EXPECT_EQ(a, row.want) << what;
        EXPECT_FALSE(o.GetWindowed()) << what;
    }
}

// Types into the options window as a player would, once it shows.
void TypeIntoDialog(const std::string& keys, const char* lastKey)
{
    XDriver x;
    ASSERT_TRUE(x.Ok());
    const XWindow window = x.WaitForWindow("Vornhal Options");
    ASSERT_NE(window, 0u) << "the options window did not show";
    x.Focus(window);
    x.Type(keys);
    x.Key(lastKey);
    // WaitGone returns true once the window has closed after the last key.
    if (x.WaitGone(window))
        return;
    // Closed from outside, the dialog answers and the test fails instead of
    // waiting forever.
    ADD_FAILURE() << "the options window stayed after " << lastKey;
    x.Close(window);
}

TEST(OptionsWindow, TypedNameStartsTheGameAndEscapeCancels)
{
    REQUIRE_DISPLAY();
    // Without the headless setting the real window opens, so the typing thread has something to
    // find.
    unsetenv("VORNHAL_UI");
    FakeGame game;
    game.options.SetBrightness(0.123f);

    // Started before Show, because Show blocks until the window closes.
    std::thread player(TypeIntoDialog, "Ville", "Return");
    Answer a = Show(game);
    player.join();
    EXPECT_EQ(a, (Answer{true, true, false}));
    EXPECT_EQ(std::u16string(game.GetPlayerName()), u"Ville");
    // What the player did not touch keeps its exact value.
    EXPECT_EQ(game.options.GetBrightness(), 0.123f);

    // Escape gives no start and no save, and the name typed before the cancel is not kept.
    player = std::thread(TypeIntoDialog, "Nobody", "Escape"), a = Show(game);
    player.join();
    EXPECT_EQ(a, (Answer{false, false, false}));
    EXPECT_EQ(std::u16string(game.GetPlayerName()), u"Ville");
}

} // namespace
