// The Editor's commands as its script runs them, and what it does when they fail.
#include "EditorWindowRig.h"

#include <tuple>

// Drives one headless run through every menu command and tool, then checks what the script
// printed, the saved levels, the file mode and the pictures it took against golden text and one
// golden picture.
TEST_F(EditorWindow, EveryCommandDoesWhatItSaysToTheLevel)
{
    // Headless, the script's dialog and file lines answer each dialog and chooser before the step
    // that opens it.
    setenv("VORNHAL_UI", "headless", 1);
    // Every shot, the exported map and the menu dump go under this folder; the checks after the
    // run read them back from here.
    const std::string shots = kBuild + "/screenshots/editor";
    // Collects one block of script lines per tool, spliced into the script after the New level's
    // checks.
    std::string tools;
    // Each taken by its historical command number.
    const std::tuple<const char*, int, int> entries[] = {{"Pan Tool", 1, 32773},    {"Move Tool", 4, 32783},
                                                         {"Fill Tool", 9, 32791},   {"Light Tool", 10, 32793},
                                                         {"Object Tool", 3, 32780}, {"Light Area Tool", 7, 32787},
                                                         {"Block Brush", 2, 32774}, {"Object Scatter Brush", 8, 32789}};
    // Each entry picks its tool by command number, expects that tool's number, its own entry
    // ticked and Pan Tool's tick set only for Pan. For example, Block Brush gives "command 32774",
    // "expect tool 2", its tick 1, Pan's tick 0, then "click 50 50". The Light Tool (number 10)
    // alone gets no click, so the following "expect modified 0" covers the clicks of the other
    // seven.
    for (const auto& [entry, number, command] : entries)
        tools += "command " + std::to_string(command) + "\nexpect tool " + std::to_string(number) +
                 "\nexpect checked \"Tools/" + entry + "\" 1\nexpect checked \"Tools/Pan Tool\" " +
                 (number == 1 ? "1" : "0") + (number == 10 ? "\n" : "\nclick 50 50\n");
    // Start writes the script to run.script and launches the Editor on it with no level named, so
    // File/New's dialog starts the first level.
    auto editor = Start(
        R"(# New: the dialog's fields reach the empty level, which asks nothing
dialog "Map Properties" Width=12 Height=10 "Name=Made Here" "Game mode=King of the Hill" "Compress block data=1" press=OK
menu File/New
expect drawn
expect title "Untitled - Editor"
# every tool by its entry, ticked there alone; its click on nothing is no edit
)" + tools + R"(expect modified 0
move 300 200
status 4
# a line begun at the view's edge stays where it began; Shift let go in a
# text field is let go at the next click, where the fill tool grasses the rest
pick Walls "brick wall"
keydown Shift_L
drag 100 5 200 40
key Shift_L in Scatter
expect modified 1
pick Floors grass
menu "Tools/Fill Tool"
move 200 200
click 200 200
expect drawn
# the lighting entries, each ticked alone, light the view as they say
command 32811
expect drawn
expect checked "View/Lighting/Night" 1
expect checked "View/Lighting/Noon" 0
where frame
where LevelView
shot )" + shots +
            R"(/night.png
command 32810
expect checked "View/Lighting/Evening" 1
expect checked "View/Lighting/Night" 0
shot )" + shots +
            R"(/evening.png
command 32809
shot )" + shots +
            R"(/noon.png
# the untitled level is saved where the chooser says
file levels/new.lvl
menu File/Save
expect modified 0
expect title "new.lvl - Editor"
# a light area and its dialog
menu "Tools/Light Area Tool"
drag 32 64 160 160
dialog "Light Area Properties" Light=150 R=0 G=51 press=OK
context Properties
rpress 100 100
rrelease 100 100
expect modified 1
dialog "Light Area Properties" shot=)" +
            shots + R"(/dialog0.png ?Light=150 ?R=0 ?G=51 ?B=255 press=Cancel
context Properties
# a light placed, picked (no edit), set through its dialog (its power alone an edit), cloned; the clone deleted
menu "Tools/Light Tool"
click 200 250
menu "Tools/Move Tool"
menu File/Save
click 200 248
expect modified 0
rpress 200 248
rrelease 200 248
dialog "Light Properties" Size=2000 ?Size=1024 Size=1 ?Size=32 Angle=400 ?Angle=360 Angle=-5 ?Angle=0 Power=300 ?Power=200 Power=-1 ?Power=0 Type=Spot Size=500 Angle=90 Power=50 R=300 G=-5 B=128 press=OK
context Properties
expect modified 1
menu File/Save
dialog "Light Properties" shot=)" +
            shots + R"(/dialog1.png ?Type=Spot ?Size=500 ?Angle=90 ?Power=50 Power=60 "Type=Blinking sign" press=OK
context Properties
expect modified 1
menu File/Save
# its colour left as it shows is no edit
dialog "Light Properties" "?Type=Blinking sign" R=255 G=0 B=128 press=OK
context Properties
expect modified 0
context Clone
expect drawn
expect modified 1
menu File/Save
click 250 248
expect modified 0
context Delete
expect drawn
expect modified 1
# two barrels: one turned by its key, one deleted by its key
pick Objects "metal barrel"
move 288 96
click 288 96
move 96 192
click 96 192
menu "Tools/Move Tool"
menu File/Save
move 296 104
click 296 104
key Right
expect modified 1
# a right click without a drag turns nothing, nor does the move after it
rpress 296 104
rrelease 296 104
move 260 104
move 104 200
click 104 200
menu File/Save
key Delete
expect modified 1
key Delete
# the Clipboard as it first shows; its settings reach the scatter brush: no spread, no turn
menu View/Clipboard
where dialog
shot )" + shots +
            R"(/clipboard0.png Clipboard
menu View/Clipboard
drop Objects pine
clipboard Scatter 0
clipboard Count 2
clipboard "Angle jitter" 0
menu "Tools/Object Scatter Brush"
move 300 260
click 300 260
# a barrel in the pine's place, and the count spun down to none and back to one
drop Objects "metal barrel"
clipboard key pine Delete
clipboard spin Count -1
clipboard spin Count -1
clipboard spin Count -1
menu "Tools/Object Scatter Brush"
move 100 280
click 100 280
clipboard spin Count 1
move 160 200
key r
click 160 200
# many at once, spread (the field shows the number it took), turned: all barrels, the pine being out
clipboard Count 6
clipboard Scatter 060
clipboard "Angle jitter" 1
move 300 150
key r
click 300 150
menu "Tools/Move Tool"
menu File/Save
# a bigger map with the level centred in it, by the shortcut's dialog
dialog "Map Properties" shot=)" +
            shots +
            R"(/dialog2.png "?Name=Made Here" "?Game mode=King of the Hill" "?Compress block data=1" "?Border Right=11" "?Border Bottom=9" Width=3 "press=Calculate Size" ?Width=12 ?Height=10 Width=14 Height=12 Alignment=Center ?Left=2 ?Top=2 press=OK
command 32775
expect drawn
expect modified 1
# the bars, the Clipboard, the greyed Release, the Play entries that do nothing
command 59392
expect checked View/Toolbar 0
menu View/Toolbar
menu "View/Status Bar"
where LevelView
expect checked "View/Status Bar" 0
command 59393
command 32795
menus )" + shots +
            R"(/menus.txt
shot )" + shots +
            R"(/clipboard.png Clipboard
menu File/Save
menu "Tools/Pan Tool"
menu "Map/Play on server"
menu "Map/Play on client"
menu "Map/Play Standalone"
expect modified 0
expect tool 1
dialog "Game Map" press=Render shot=)" +
            shots + R"(/dialog3.png press=Export press=Close
file )" + shots +
            R"(/exported.png
command 32803
expect modified 1
dialog "About Editor" shot=)" +
            shots + R"(/dialog4.png press=OK
menu "Help/About Editor..."
dialog "Environment Properties" shot=)" +
            shots +
            R"(/dialog5.png "?Environment=Generic" Size=500 Environment=Room "?Size=100.00" "?Environment size=1000" "Environment size=300" "?Size=30.00" press=Defaults "?Size=7.50" "?Environment size=75" "?Environment=Generic" press=Test press=OK
command 32804
dialog "Make Package" shot=)" +
            shots + R"(/dialog6.png press=Cancel
command 32785
command 32801
menu View/Clipboard
expect checked View/Clipboard 0
# a wall, on the minimap once pressed; a long word widens the palette's cells to one a row, one too long is cut short
pick Walls "brick wall"
click 250 150
rename Objects "metal barrel" "galvanizedsteelbarrelsstackedalongtheharbourwall row"
pick Objects "galvanizedsteelbarrelsstackedalongtheharbourwall row"
menu "Tools/Move Tool"
minimap 20 30 100 100
move 400 400
status 4
where LevelView
where MiniMap
where Toolbar
where Objects
where StatusBar
shot )" + shots +
            R"(/final.png
menu File/Save
# the game map's picture taken from a file; one that is none is said
dialog "Game Map" press=Import press=Import press=Close
file objects.cfg
file )" + shots +
            R"(/exported.png
menu "Map/Game Map"
expect modified 1
menu File/Save
# a new level asks nothing and starts empty; the recent file brings the
# saved one back
dialog "Map Properties" press=Cancel
menu File/New
expect title "Untitled - Editor"
file levels/empty.lvl
menu "File/Save As..."
menu "File/Recent File/2 new.lvl"
expect title "new.lvl - Editor"
# a second light, kept by the answer when leaving
menu "Tools/Light Tool"
move 40 300
click 40 300
answer Yes
exit
)",
        {});
    // The whole script must finish within 90 s with exit code 0; on failure the Editor's output is
    // shown.
    ASSERT_EQ(editor->WaitExit(90000), 0) << editor->Output();
    // Every check below reads lines the script printed ("where", "status", "box:", "view:"), so
    // this output must be complete before any of them runs.
    const std::string& out = editor->Output();
    // Both levels whole: the empty one; the made one moved by (2, 2) tiles,
    // the wall line of row 0 at row 2, tiles 5 to 8; the light area and the
    // light as their dialogs left them; the barrel turned, the one pine, the
    // scatter's barrels turned.
    // Every menu entry, its keys, help, tick and state, with the bars and the Clipboard shown.
    TestSupport::ExpectMatchesGoldenText("editor/app/golden", "menus", TestSupport::ReadText(shots + "/menus.txt"));
    // Each saved level, turned into text, must match its golden file: "empty" from Save As and
    // "new" from the first Save.
    for (const char* level : {"empty", "new"})
        TestSupport::ExpectMatchesGoldenText("editor/app/golden", level,
                                             TestGame::LevelText(Level(level + std::string(".lvl"))));
    int w = 0, h = 0;
    std::vector<uint32_t> shot;
    // The Game Map's export, written to the path of the chooser's answer, must be read back here.
    ASSERT_TRUE(TestSupport::ReadPng(shots + "/exported.png", &w, &h, &shot));
    // The exported map picture is expected to be 512 by 512.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(512, 512));
    // Where returns the last "where NAME" line, so view is the LevelView printed at the very end,
    // while frame and dialog were each printed once.
    const Rect frame = Where(out, "frame"), view = Where(out, "LevelView"), clipboard = Where(out, "dialog");
    // The Clipboard, first shown, must sit 250 px right of the main frame's left edge and level
    // with its top.
    EXPECT_EQ(std::make_pair(clipboard.x, clipboard.y), std::make_pair(frame.x + 250, frame.y))
        << "where it first shows";
    // Some step of the script makes the Editor print the page it would open; the prefix searched
    // for is 18 characters long.
    const size_t page = out.find("open page: file://");
    ASSERT_NE(page, std::string::npos) << out;
    // Takes the text after those 18 characters up to the end of the line as a local path.
    const std::string path = out.substr(page + 18, out.find('\n', page) - page - 18);
    // The opened page must mention "Fill Tool".
    EXPECT_NE(TestSupport::ReadText(path).find("Fill Tool"), std::string::npos) << path;
    // Without the status bar the view had its room.
    const size_t bare = out.find("script: menu \"View/Status Bar\"");
    // The LevelView printed between hiding the status bar and checking its tick must be taller
    // than the final view, where the bar shows again.
    EXPECT_GT(
        Where(out.substr(bare, out.find("script: expect checked \"View/Status Bar\"", bare) - bare), "LevelView").h,
        view.h);
    // The status bar's tile under the pointer, before and after the minimap
    // was dragged to centre the 14 x 12 level's point (224, 224) in the view;
    // the move after the button went up moved nothing.
    const std::string tile = "status 4: X: " + std::to_string((624 - view.w / 2) / 32) +
                             ", Y: " + std::to_string((624 - view.h / 2) / 32) + "\n";
    // The first tile follows from the pointer at 400 px plus the 224 px centred point: with a view
    // 800 wide, (624 − 400) / 32 gives X 7. The second comes from the move to (300, 200) on the
    // new level: 300 / 32 = 9 and 200 / 32 = 6. The last three are the unloadable import, the
    // light area's menu and the light's menu.
    for (const std::string& said :
         {tile, std::string("status 4: X: 9, Y: 6\n"), std::string("box: Vornhal Editor: File can't be loaded.\n"),
          std::string("view: light area menu at 100 100\n"), std::string("view: object menu at 200 248\n")})
        EXPECT_NE(out.find(said), std::string::npos) << said;
    // A new file takes the usual mode.
    const mode_t mask = umask(0);
    // The umask can only be read by setting it, so the old mask is put straight back.
    umask(mask);
    struct stat st = {};
    ASSERT_EQ(stat(Level("new.lvl").c_str(), &st), 0);
    // A new level must get 0666 minus the umask, for example 0644 under a mask of 022.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
    // The minimap, its view's frame where the view is; the toolbar, the
    // Move Tool's button pressed; the palette's page in its wider cells;
    // the status bar; the dialogs as they opened and the Clipboard, first and
    // last: against one golden picture.
    ASSERT_TRUE(TestSupport::ReadPng(shots + "/final.png", &w, &h, &shot));
    // The minimap's size is fixed at 200 by 200, so its part of the golden picture has a stable
    // size.
    const Rect map = Where(out, "MiniMap");
    ASSERT_EQ(std::make_pair(map.w, map.h), std::make_pair(200, 200));
    // Each part added becomes rows of one tall picture; narrower rows are padded on the right when
    // it is compared.
    Stack parts;
    for (const char* name : {"MiniMap", "Toolbar", "Objects", "StatusBar"}) {
        const Rect r = Where(out, name);
        // The screen rectangles are shifted by the frame's origin, as final.png holds the frame
        // alone.
        parts.Add(shot, w, {r.x - frame.x, r.y - frame.y, r.w, r.h});
    }
    for (const std::string name :
         {"dialog0", "dialog1", "dialog2", "dialog3", "dialog4", "dialog5", "clipboard0", "clipboard"}) {
        ASSERT_TRUE(TestSupport::ReadPng(shots + "/" + name + ".png", &w, &h, &shot));
        // Each dialog and both Clipboard shots go in whole.
        parts.Add(shot, w, {0, 0, w, h});
    }
    // The wall and the grass beside it under each lighting.
    for (const std::string name : {"night", "evening", "noon"}) {
        ASSERT_TRUE(TestSupport::ReadPng(shots + "/" + name + ".png", &w, &h, &shot));
        // A band 192 by 64 px, starting 64 px in from the view's left edge at its top, of each
        // lighting shot.
        parts.Add(shot, w, {view.x - frame.x + 64, view.y - frame.y, 192, 64});
    }
    // The package dialog's foot, below its list: the version row and the buttons.
    ASSERT_TRUE(TestSupport::ReadPng(shots + "/dialog6.png", &w, &h, &shot));
    // The package dialog's size is checked first, so the 80 rows taken from its foot are always
    // the same part.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(436, 418));
    parts.Add(shot, w, {0, h - 80, w, 80});
    // ExpectGolden swaps the red and blue bytes, makes every pixel opaque and compares the stack
    // with the "windows" golden picture.
    parts.ExpectGolden("windows");
}

// Runs each failing start and failing script step, checking the message said, the exit code, and
// that no file was written where it must not be.
TEST_F(EditorWindow, FailuresAreReportedAndNoEditIsLostOrMisrouted)
{
    setenv("VORNHAL_UI", "headless", 1);
    // Forty bytes of 7 form the level that the first File/Open must fail to load.
    TestSupport::WriteAll(Level("broken.lvl"), std::vector<uint8_t>(40, 7));
    const std::vector<uint8_t> level = TestSupport::ReadAll(Level("tdm_riotcity.lvl"));
    // A copy of a real level, opened once and then removed so the command line names a file that
    // is gone.
    TestSupport::WriteAll(Level("gone.lvl"), level);
    // Kept to prove the package step never wrote over the game.data the editor reads.
    const std::vector<uint8_t> data = TestSupport::ReadAll(folder_ + "/game.data");
    // A 70-character name that the rename step must refuse.
    const std::string longName(70, 'x');
    // A script that cannot be read ends the program.
    TestSupport::ChildProcess unread(kBuild + "/Editor", {"--script", dir_.File("none.script")}, folder_);
    EXPECT_NE(unread.WaitExit(30000), 0);
    EXPECT_NE(unread.Output().find("Editor: "), std::string::npos);
    // So does a renderer without its GL drivers, said first.
    setenv("LIBGL_DRIVERS_PATH", "/nonexistent", 1);
    auto noGl = Start("exit\n", {});
    unsetenv("LIBGL_DRIVERS_PATH");
    EXPECT_NE(noGl->WaitExit(30000), 0);
    EXPECT_NE(noGl->Output().find("box: Error!: Failed to initialize renderer\n"), std::string::npos);
    // A question or a file chooser the script did not answer fails the run,
    // and so does a menu entry other than the script expects, or none.
    for (const auto& [script, said] :
         {std::pair{"menu \"Tools/Light Tool\"\nclick 10 10\nexit\n", "script: no "},
          {"menu File/Open...\nexit\n", "script: no "},
          {"menu Nowhere/New\nexit\n", "script: line 1 failed: menu Nowhere/New\n"},
          {"expect checked View/Toolbar 0\nexit\n", "script: line 1: View/Toolbar is not checked 0\n"},
          // A dialog's step it has no control for, or after it closed.
          {"dialog \"About Editor\" No=1\nmenu \"Help/About Editor...\"\nexit\n",
           "has no No to take 1\nscript: the dialog \"About Editor\" is still open after its steps\n"},
          {"dialog \"About Editor\" press=OK No=1\nmenu \"Help/About Editor...\"\nexit\n",
           "closed before its step No=1"},
          // The package's list, the scripts first, one name a line.
          {"dialog \"Make Package\" \"?Following files will be packed:=\" press=Cancel\nmenu \"Map/Make "
           "Package\"\nexit\n",
           "packed:=blocks.cfg\nobjects.cfg\nitems.cfg\nweapons_fin_vs_rus.cfg\ngfx/"}}) {
        // Each script must end with exit code 1 and print its expected message.
        auto unanswered = Start(script, {});
        EXPECT_EQ(unanswered->WaitExit(30000), 1) << script;
        EXPECT_NE(unanswered->Output().find(said), std::string::npos) << unanswered->Output();
    }
    // So does a dialog that shows other than the script looks for, said after the line that showed it.
    auto differs =
        Start("dialog \"Map Properties\" ?Width=999 press=Cancel\nmenu Map/Properties\nexit\n", {"levels/gone.lvl"});
    // The dialog's Width is compared with 999, which it does not show, so the run fails with exit
    // 1.
    EXPECT_EQ(differs->WaitExit(30000), 1);
    EXPECT_NE(differs->Output().find("Properties\nscript: the dialog \"Map Properties\" shows Width="),
              std::string::npos);
    // A level named on the command line that does not open ends the program,
    // and leaves the recent files.
    std::filesystem::remove(Level("gone.lvl"));
    // "stay" would keep a working run open, so a nonzero exit shows the failed open ended it.
    auto refused = Start("stay\n", {"levels/gone.lvl"});
    EXPECT_NE(refused->WaitExit(30000), 0);
    EXPECT_NE(refused->Output().find("box: Error!: Cannot open levels/gone.lvl"), std::string::npos);
    // The refused level must not be added to the recent files in editor.ini.
    EXPECT_EQ(TestSupport::ReadText(dir_.File("vornhal/editor.ini")).find("gone"), std::string::npos);
    // A level whose path, 4090 characters long, leaves no room for the name
    // of the file a save writes first.
    std::string deep = "deep";
    // Sixteen components of 250 characters keep each name within the file-system's limit: "deep"
    // plus 16 × 251 is 4020 characters.
    for (int i = 0; i < 16; ++i)
        deep += "/" + std::string(250, 'd');
    // 4090 − 17 − 4020 − 1 = 52 'e' characters, making deep 4073 long, so with the 17-character
    // "/tdm_riotcity.lvl" the path is exactly 4090.
    deep += "/" + std::string(4090 - 17 - deep.size() - 1, 'e');
    const std::string far = deep + "/tdm_riotcity.lvl";
    ASSERT_EQ(far.size(), 4090u);
    // Made and read relative to the game folder: the whole path is too long.
    const int top = ::open(folder_.c_str(), O_DIRECTORY | O_RDONLY);
    // Each pass creates the prefix up to the next '/', starting with "deep"; the last pass, where
    // find gives npos, creates the whole of deep.
    for (size_t at = 0; at != std::string::npos; at = deep.find('/', at + 1))
        ::mkdirat(top, deep.substr(0, deep.find('/', at + 1)).c_str(), 0755);
    // Writes the given bytes to the deep level, or with nullptr reads up to 1 MiB of it back.
    auto farBytes = [&](const std::vector<uint8_t>* write) {
        const int fd = ::openat(top, far.c_str(), write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY, 0644);
        std::vector<uint8_t> bytes(1 << 20);
        const ssize_t n = write ? ::write(fd, write->data(), write->size()) : ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        // A failed call returns −1, which becomes an empty vector rather than a huge size.
        bytes.resize(size_t(std::max<ssize_t>(n, 0)));
        return bytes;
    };
    // Places the real level at the deep path for the script to open and fail to save.
    farBytes(&level);
    auto editor = Start(R"(# a level that does not load: said, and nothing taken for it
file levels/broken.lvl
menu File/Open...
expect title "Untitled - Editor"
file )" + far + R"(
menu File/Open...
expect modified 0
# keys typed into a text field stay there; the level gets them from the view
pick Floors grass
expect tool 2
key v in Scatter
expect tool 2
key v in Floors
expect tool 4
key p
expect tool 1
# a modifier held by its own lines holds for the keys between; one pressed
# and let go holds nothing
keydown Control_L
key b
keyup Control_L
expect tool 1
key Control_L
key b
expect tool 2
# a key that edits marks the level changed
menu "Tools/Block Brush"
move 200 200
key 1
expect modified 1
# another level, or the recent one, asks first, and Cancel keeps this one
answer Cancel
menu File/Open...
answer Cancel
menu "File/Recent File/1 tdm_riotcity.lvl"
expect title "tdm_riotcity.lvl - Editor"
# a save that cannot be written is said, and the changes stay unsaved
menu File/Save
expect modified 1
file /nonexistent/folder/x.lvl
menu "File/Save As..."
expect modified 1
expect title "tdm_riotcity.lvl - Editor"
# names the script could not hold are refused
rename Objects "metal barrel" )" +
                            longName + R"(
rename Objects "metal barrel" "steel barrel"
# the game map twice: each leaves nothing behind; an export that cannot be
# written is said, and a chooser left does nothing
dialog "Game Map" press=Render press=Export press=Close
file /nonexistent/folder/map.png
menu "Map/Game Map"
dialog "Game Map" press=Export press=Import press=Close
file ""
file ""
menu "Map/Game Map"
# sides out of range are refused, the dialog kept open
dialog "Map Properties" Width=0 press=OK Width=12 Height=4097 press=OK press=Cancel
menu Map/Properties
# the package: the version is checked before anything is asked or written,
# the game.data the editor reads is never the target, a chooser left keeps the
# dialog, and a package that cannot be written is said
dialog "Make Package" Version=2000000 press=OK press=Cancel
menu "Map/Make Package"
dialog "Make Package" Version=3 press=OK press=OK press=OK
file game.data
file ""
file /nonexistent/folder/p.data
menu "Map/Make Package"
# leaving asks first
answer No
exit
)",
                        {});
    // The failures inside the script must all be recovered from: the run still ends with exit code
    // 0.
    ASSERT_EQ(editor->WaitExit(90000), 0) << editor->Output();
    const std::string& out = editor->Output();
    // The first out-of-range box; a second one must follow, for Width=0 and then Height=4097.
    const size_t side = out.find("box: Error!: Width and height must be between 1 and 4096.");
    for (const char* said :
         {"box: Error!: Failed to load level levels/broken.lvl", "box: Error!: Cannot write deep/",
          "box: Error!: Cannot write /nonexistent/folder/x.lvl", "rename: refused\n", "rename: taken\n",
          "box: Editor: Save changes to tdm_riotcity.lvl?", "box: Vornhal Editor: File can't be saved.",
          "box: Error!: Enter a version between 0 and 1000000.",
          "box: Error!: The editor reads its data from this game.data", "box: Error!: Writing package failed"})
        EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
    EXPECT_NE(out.find("box: Error!: Width and height must be between 1 and 4096.", side + 1), std::string::npos);
    EXPECT_EQ(TestSupport::ReadAll(folder_ + "/game.data"), data);
    // find equals rfind, and the loop above proves the saved message is there, so it is the only
    // "File can't" box: the empty chooser answers said nothing.
    EXPECT_EQ(out.find("box: Vornhal Editor: File can't"), out.rfind("box: Vornhal Editor: File can't"));
    // Nothing was saved over the level; the script holds the new name.
    EXPECT_EQ(farBytes(nullptr), level);
    ::close(top);
    const std::string objects = TestSupport::ReadText(folder_ + "/objects.cfg");
    EXPECT_NE(objects.find("\"steel barrel\""), std::string::npos);
    // The refused long name never reached objects.cfg, while the accepted rename did.
    EXPECT_EQ(objects.find(longName), std::string::npos);
}

// For each stop signal, starts the real UI with a badly sized toolbar picture, checks the bar,
// then signals the Editor and expects it to exit with 128 plus the signal.
TEST_F(EditorWindow, StopSignalsEndItAtOnce)
{
    // Without VORNHAL_UI set to headless, the Editor runs its real windows.
    unsetenv("VORNHAL_UI");
    // Without XDG_CONFIG_HOME the settings go to the home folder's .config.
    unsetenv("XDG_CONFIG_HOME");
    // HOME is kept, as an empty string if it is unset, to be restored at the end.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The settings then go under the temporary folder's .config, which the last check looks for.
    setenv("HOME", dir_.Path().c_str(), 1);
    // Run from loose files, the toolbar's strip too narrow or too low: its buttons keep their size, none its green.
    for (const char* file : {"/game.data", "/gfx/editor/toolbar_hot.png"})
        std::filesystem::remove(folder_ + file);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // SIGINT gets a strip 176 by 15 and the other two get 170 by 16; either way the strip is
        // narrower or lower than expected.
        int w = signal == SIGINT ? 176 : 170, h = signal == SIGINT ? 15 : 16;
        // The picture is all opaque green, so any green in the shot would come from it.
        TestSupport::WritePng(folder_ + "/gfx/editor/toolbar.png", w, h,
                              std::vector<uint32_t>(size_t(w * h), 0xff00ff00u));
        auto editor = Start("where Toolbar\nshot " + dir_.File("bar.png") + "\nstay\n", {"levels/tdm_riotcity.lvl"});
        ASSERT_TRUE(editor->WaitFor("script: staying", 60000)) << editor->Output();
        // The toolbar's rectangle is the same for both strip sizes.
        EXPECT_NE(editor->Output().find("where Toolbar 1 26 306 26\n"), std::string::npos) << editor->Output();
        std::vector<uint32_t> shot;
        ASSERT_TRUE(TestSupport::ReadPng(dir_.File("bar.png"), &w, &h, &shot));
        // Counts pixels in the shot's first 52 rows whose colour is pure green; there must be
        // none.
        EXPECT_EQ(
            std::count_if(shot.begin(), shot.begin() + 52 * w, [](uint32_t p) { return (p & 0xffffff) == 0xff00; }), 0);
        editor->Signal(signal);
        // The exit code must be 128 plus the signal's number.
        EXPECT_EQ(editor->WaitExit(30000), 128 + signal) << editor->Output();
    }
    setenv("HOME", home.c_str(), 1);
    // The settings folder was created under the temporary HOME's .config.
    EXPECT_TRUE(std::filesystem::is_directory(dir_.File(".config/vornhal")));
}
