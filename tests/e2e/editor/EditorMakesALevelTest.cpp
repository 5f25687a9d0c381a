// The Editor program, scripted under a display, makes a level from a
// default one and packs the game folder; then the real server hosts the
// level, a headless player plays it, and the package holds the files it
// was made from.
#include "HostedLevel.h"
#include "support/ChildProcess.h"
#include "support/GameFolder.h"
#include "support/Golden.h"
#include "support/TestSupport.h"

#include "engine/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path kBuild = VORNHAL_BUILD_DIR;

std::string Script(const std::string& shots, const std::string& package)
{
    return R"(# a level made from a default one
file levels/tdm_riotcity.lvl
menu File/Open...
wait-draw
expect title "tdm_riotcity.lvl - Editor"
pick Floors concrete
drag 40 40 240 40
pick Objects "finland start"
expect tool 3
move 120 160
click 120 160
pick Objects "russia start"
move 480 160
click 480 160
pick Objects "finland flag"
move 120 300
click 120 300
pick Objects "russian flag"
move 480 300
click 480 300
pick Objects "wooden door"
move 300 240
click 300 240
menu "Tools/Light Tool"
move 300 100
click 300 100
wait-draw
shot )" + shots +
           R"(/main_window.png
dialog "Map Properties" "Name=Editor Riot" "Game mode=Team Deathmatch" press=OK
menu Map/Properties
file levels/editor_riot.lvl
menu "File/Save As..."
expect title "editor_riot.lvl - Editor"
dialog "Make Package" Version=7 press=OK
file )" + package +
           R"(
menu "Map/Make Package"
exit
)";
}

TEST(EditorMakesALevel, ScriptedEditorThenServerHostsItAndThePackageReadsBack)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the editor needs an X display";
    TestSupport::TempDir dir;
    const fs::path folder = dir.File("game");
    TestSupport::LayOutEditorFolder(folder.string());
    const std::string shots = (kBuild / "screenshots" / "editor").string();
    const std::string package = (folder / "editor.data").string();
    std::ofstream(dir.File("make.script")) << Script(shots, package);

    setenv("VORNHAL_UI", "headless", 1), setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    TestSupport::ChildProcess editor((kBuild / "Editor").string(), {"--script", dir.File("make.script")},
                                     folder.string());
    ASSERT_TRUE(editor.Started());
    ASSERT_EQ(editor.WaitExit(120000), 0) << editor.Output();
    // The level holds what was placed and the properties set, whole.
    TestSupport::ExpectMatchesGoldenText("e2e/editor/golden", "editor_riot",
                                         TestGame::LevelText((folder / "levels" / "editor_riot.lvl").string()));
    // The recent files keep the new level.
    EXPECT_NE(TestSupport::ReadText(dir.File("vornhal/editor.ini")).find("editor_riot.lvl"), std::string::npos);

    // The package, byte for byte: the scripts, then gfx, sfx and levels as on
    // disk in name order, each entry the bytes of its file.
    std::vector<std::string> names = {"blocks.cfg", "objects.cfg", "items.cfg", "weapons_fin_vs_rus.cfg"};
    for (const char* sub : {"gfx", "sfx", "levels"}) {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(folder / sub))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                files.push_back(fs::relative(e.path(), folder).generic_string());
        std::sort(files.begin(), files.end()), names.insert(names.end(), files.begin(), files.end());
    }
    std::vector<FilesTest::Entry> entries;
    for (const std::string& name : names) {
        entries.emplace_back(u"", TestSupport::ReadAll((folder / name).string()));
        entries.back().name = fs::path(name).u16string();
    }
    EXPECT_TRUE(TestSupport::ReadAll(package) == FilesTest::BuildPackage(7, entries)) << "the package differs";

    // The real server hosts the new level; a headless player downloads it
    // and plays.
    const std::vector<uint8_t> level = TestSupport::ReadAll((folder / "levels" / "editor_riot.lvl").string());
    TestGame::HostAndPlay(dir.Path(), "editor_riot.lvl", level, 0, {1});
}

} // namespace
