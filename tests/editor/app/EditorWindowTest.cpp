// The Editor on a display: real keys and mouse through XTEST on its menus and its view.
#include "EditorWindowRig.h"

TEST_F(EditorWindow, RealKeysAndMouseDriveTheMenusAndTheView)
{
    unsetenv("VORNHAL_UI");
    const std::vector<uint8_t> before = TestSupport::ReadAll(Level("tdm_riotcity.lvl"));
    ASSERT_EQ(chmod(Level("tdm_riotcity.lvl").c_str(), 0751), 0);
    auto editor = Start(
        "where LevelView\nwhere Floors\ntab Objects\nitems Objects\npick Floors grass\nmenu \"Tools/Light Tool\"\n"
        "click 200 250\nmenu \"Tools/Move Tool\"\nclick 200 248\nrpress 200 248\nrrelease 200 248\nstay\n",
        {"levels/tdm_riotcity.lvl"});
    ASSERT_TRUE(editor->WaitFor("script: staying", 60000)) << editor->Output();
    const Rect view = Where(editor->Output(), "LevelView"), floors = Where(editor->Output(), "Floors"),
               objectsTab = Where(editor->Output(), "Objects tab");
    XDriver x;
    ASSERT_TRUE(x.Ok() && view.w > 300 && floors.w > 60);
    const XWindow main = x.WaitForWindow("tdm_riotcity.lvl - Editor");
    ASSERT_NE(main, 0u);
    // A right click on the light placed and picked brought its menu (white
    // below its top edge), where C clones it.
    EXPECT_TRUE(x.WaitUntil(
        x.Screen(), [&](const XShot& s) { return s.CountOther(0xffffff, view.x + 204, view.y + 252, 100, 1) == 0; }));
    x.Key("c"), x.Focus(main);
    // Caps Lock shows CAP in the status bar's second pane, which three
    // 40-wide panes and a 120-wide one, with their gaps, start 255 from the right.
    XShot bar, lit;
    ASSERT_TRUE(x.Capture(main, &bar));
    x.Key("Caps_Lock");
    EXPECT_TRUE(x.WaitUntil(
        main, [&](const XShot& s) { return !(lit = s).SameIn(bar, bar.width - 256, bar.height - 24, 34, 24); }));
    x.Key("Caps_Lock");
    int cap = bar.width - 280;
    while (cap < bar.width && lit.SameIn(bar, cap, bar.height - 24, 1, 24))
        ++cap;
    EXPECT_EQ(bar.width - cap, 255);
    // Ctrl+N let go in the question box, which Escape closes: no Ctrl stays
    // held, so B takes the brush, which made 2 wide paints a square of grass.
    x.Key(0xffe3 /* Control_L */, true), x.Key("n");
    const XWindow ask = x.WaitForWindow("Editor");
    x.Focus(ask), x.Key(0xffe3, false), x.Key("Escape");
    EXPECT_TRUE(x.WaitGone(ask));
    x.Focus(main), x.Type("b="), x.Click(x.Screen(), view.x + 100, view.y + 200);
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) { return MostlyOf(s, 8, view.x + 136, view.y + 232, 16); }))
        << "the grass of the brush's square, not its corner alone";
    // Space held over the view shows the hand of the pan, let go the pointer again.
    const std::vector<uint32_t> pointer = x.Cursor();
    x.Key(0x20 /* space */, true);
    EXPECT_TRUE(x.WaitUntil(main, [&](const XShot&) { return x.Cursor() != pointer; }));
    x.Key(0x20, false);
    EXPECT_TRUE(x.WaitUntil(main, [&](const XShot&) { return x.Cursor() == pointer; }));
    // All tabs show at the side bar's first width: the Objects tab brings its page.
    EXPECT_TRUE(ChangesIn(
        x, floors, [&] { x.Click(x.Screen(), objectsTab.x + objectsTab.w / 2, objectsTab.y + objectsTab.h / 2); }));
    // A click beside the first label picks nothing; Down then picks its item.
    const Rect first = Where(editor->Output(), "Objects/0/label");
    x.Click(x.Screen(), first.x - 3, first.y + first.h / 2), x.Key("Down");
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) { return s.At(first.x - 1, first.y + 1) != 0xffffff; }));
    // View > Clipboard through the menu's keys. It has the keyboard: B hides it, and picks no tool; so does Escape.
    for (const char* key : {"b", "Escape"}) {
        x.Chord("Alt_L", "v"), x.Key("c");
        const XWindow clipboard = x.WaitForWindow("Clipboard");
        ASSERT_NE(clipboard, 0u);
        x.Focus(clipboard), x.Key(key);
        EXPECT_TRUE(x.WaitGone(clipboard)) << key;
    }
    // File > Save by its accelerator.
    x.Focus(main), x.Chord("Control_L", "s");
    for (int i = 0; i < 300 && TestSupport::ReadAll(Level("tdm_riotcity.lvl")) == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Ctrl+O's chooser opens the path typed there. Its first "/" brings the location field: the rest waits for it.
    x.Chord("Control_L", "o");
    const XWindow chooser = x.WaitForWindow("Select a file");
    x.Focus(chooser);
    x.WaitUntil(chooser, [](const XShot& s) { return s.CountOther(s.At(0, 0), 0, 0, s.width, s.height) > 0; });
    XShot drawn;
    x.Capture(chooser, &drawn), x.Type("/");
    EXPECT_TRUE(x.WaitForChange(chooser, drawn, 0, 0, drawn.width, drawn.height));
    x.Type(Level("ctf_harbour.lvl").substr(1) + "\n");
    EXPECT_NE(x.WaitForWindow("ctf_harbour.lvl - Editor"), 0u);
    // Closed while a pan is held in the view: the button let go as the window goes is nobody's.
    x.Focus(main), x.Key("p"), x.MoveTo(x.Screen(), view.x + 300, view.y + 300);
    x.Button(true), x.Close(main), x.Button(false);
    EXPECT_EQ(editor->WaitExit(30000), 0) << editor->Output();

    LevelContents old, now;
    TestSupport::WriteAll(dir_.File("old.lvl"), before);
    ASSERT_TRUE(TestGame::ReadLevelFile(dir_.File("old.lvl"), &old));
    ASSERT_TRUE(TestGame::ReadLevelFile(Level("tdm_riotcity.lvl"), &now));
    EXPECT_NE(now.world.cells, old.world.cells);
    struct stat st = {};
    ASSERT_EQ(stat(Level("tdm_riotcity.lvl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u) << "a saved level keeps its file's mode";
    EXPECT_EQ(std::make_tuple(now.objects.size(), now.lights.size(), now.header.name),
              std::make_tuple(old.objects.size(), old.lights.size() + 2, old.header.name));
}

TEST_F(EditorWindow, AnOpenedLevelShowsItsMinimapAndEveryPaletteItemAndTheClipboardAreReached)
{
    unsetenv("VORNHAL_UI");
    const std::vector<uint8_t> before = TestSupport::ReadAll(Level("tdm_riotcity.lvl"));
    auto editor = Start("pick Objects \"metal barrel\"\ndrop Objects \"metal barrel\"\nwhere MiniMap\nwhere "
                        "Objects\nitems Objects\nwhere LevelView\nwhere Toolbar\n"
                        "menu \"Tools/Light Area Tool\"\ndrag 40 40 200 200\nrpress 100 100\nrrelease 100 100\n"
                        "where B\nwhere Light\nstay\n",
                        {"levels/tdm_riotcity.lvl"});
    ASSERT_TRUE(editor->WaitFor("script: menu \"Tools/Light Area Tool\"", 60000)) << editor->Output();
    const Rect map = Where(editor->Output(), "MiniMap"), objects = Where(editor->Output(), "Objects"),
               view = Where(editor->Output(), "LevelView"), tools = Where(editor->Output(), "Toolbar");
    XDriver x;
    ASSERT_TRUE(x.Ok());
    const XWindow main = x.WaitForWindow("tdm_riotcity.lvl - Editor");
    ASSERT_NE(main, 0u);
    // A light area's colour typed from its last field back, Return pressed in the first.
    EXPECT_TRUE(x.WaitUntil(
        x.Screen(), [&](const XShot& s) { return s.CountOther(0xffffff, view.x + 104, view.y + 104, 20, 1) == 0; }));
    x.Key("p");
    ASSERT_TRUE(editor->WaitFor("script: staying", 30000)) << editor->Output();
    const XWindow dialog = x.WaitForWindow("Light Area Properties");
    ASSERT_NE(dialog, 0u);
    const Rect blue = Where(editor->Output(), "B"), light = Where(editor->Output(), "Light");
    x.Focus(dialog);
    // The view follows the Light slider as it moves, before OK.
    EXPECT_TRUE(ChangesIn(x, {view.x + 72, view.y + 72, 80, 80},
                          [&] { x.Click(x.Screen(), light.x + 4, light.y + light.h / 2), x.Key("End"); }));
    x.Click(x.Screen(), blue.x + blue.w / 2, blue.y + blue.h / 2), x.Chord("Control_L", "a");
    for (const char* channel : {"255", "0"})
        x.Type(channel), x.Chord("Shift_L", "Tab");
    x.Type("0"), x.Key("Return");
    EXPECT_TRUE(x.WaitGone(dialog));
    // Drawn in its colour, under the level's lights: blue inside it.
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) { return MostlyOf(s, 0, view.x + 72, view.y + 72, 80); }));
    x.Focus(main), x.MoveTo(x.Screen(), view.x + 300, view.y + 300);
    x.Key("p"), x.MoveTo(x.Screen(), view.x + 300, view.y + 300);
    // The level's picture comes while the designer keeps typing: it does not
    // wait for the editor to go quiet.
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) {
        x.Key("Control_L");
        return s.CountOther(0x000000, map.x, map.y, map.w, map.h) > 5000;
    }));
    XShot shot;
    ASSERT_TRUE(x.Capture(main, &shot));
    SavePng(kBuild + "/screenshots/editor/opened_level.png", shot);
    // The palette's items fill rows from the left and wrap at the pane's
    // width, each label drawn under its picture; its scroll bar runs down
    // the list at rest, and scrolls it.
    ASSERT_TRUE(x.Capture(x.Screen(), &shot));
    const auto item = [&](int i, const char* part) {
        return Where(editor->Output(), "Objects/" + std::to_string(i) + part);
    };
    const Rect first = item(0, "");
    int i = 1, lowest = 0, columns = 0, inSight = 0;
    for (; item(i, "").w > 0; ++i) {
        const Rect p = item(i, ""), before = item(i - 1, ""), label = item(i, "/label");
        if (p.y == before.y) {
            EXPECT_GT(p.x, before.x + before.w) << i;
        } else {
            columns = columns ? columns : i;
            EXPECT_EQ(p.x, first.x) << i;
            EXPECT_GE(p.y, item(i - 1, "/label").y + item(i - 1, "/label").h) << i;
            EXPECT_GT(before.x + item(1, "").x - first.x + before.w, objects.x + objects.w) << "wrapped early at " << i;
        }
        EXPECT_LE(std::max(p.x + p.w, label.x + label.w), objects.x + objects.w) << i;
        EXPECT_TRUE(label.y >= p.y + p.h && label.y < p.y + p.h + 10) << i;
        EXPECT_LE(std::abs(2 * label.x + label.w - 2 * p.x - p.w), 2) << i;
        if (label.y >= objects.y && label.y + label.h < objects.y + objects.h) {
            EXPECT_GT(shot.CountOther(0xffffff, label.x, label.y, label.w, label.h), 0) << i;
            inSight = i;
        }
        lowest = std::max(lowest, label.y + label.h);
    }
    EXPECT_GT(i, 12);
    EXPECT_GT(lowest - first.y, objects.h) << "the rows end short of the pane's foot";
    const int barX = objects.x + objects.w - 7, paneW = objects.w - 20;
    EXPECT_EQ(shot.CountOther(0xffffff, barX, objects.y + 4, 1, objects.h - 8), objects.h - 8);
    // A click picks the lowest item in sight, its label marked and the Object Tool taken; one on the space beside
    // it picks nothing, so a slow second click on the label edits it, and Return takes the name. Up then
    // moves the pick a row at a time, each scrolled into sight and marked, the top row's at the pane's top; F2 edits
    // that one, and Escape keeps its name. P takes the pan tool, Return the pick's again, and P the pan tool back.
    const Rect pick = item(inSight, ""), name = item(inSight, "/label");
    x.Click(x.Screen(), pick.x + pick.w / 2, pick.y + pick.h / 2);
    uint32_t marked = 0xffffff;
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) {
        return (marked = s.At(name.x - 1, name.y + 1)) != 0xffffff &&
               !s.SameIn(shot, tools.x, tools.y, tools.w, tools.h);
    }));
    const Rect after = item(inSight + 1, "");
    const int right = after.w > 0 && after.y == pick.y ? after.x : objects.x + paneW;
    EXPECT_TRUE(ChangesIn(x, name, [&] {
        x.Click(x.Screen(), (pick.x + pick.w + right) / 2, pick.y + pick.h / 2);
        x.Click(x.Screen(), name.x + name.w / 2, name.y + name.h / 2);
    }));
    x.Type("kept name"), x.Key("Return");
    for (int row = inSight / columns; row > 0; --row) {
        ASSERT_TRUE(x.Capture(x.Screen(), &shot));
        x.Key("Up");
        const int band = row > 1 ? objects.h : item(columns, "").y - first.y;
        EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) {
            return !s.SameIn(shot, objects.x, objects.y, paneW, objects.h) &&
                   s.CountOther(marked, objects.x, objects.y, paneW, band) < paneW * band;
        })) << row;
    }
    // Right picks the item after the top row's pick, Left that pick again.
    const int top = inSight % columns, rows = 2 * (item(columns, "").y - first.y);
    const auto marks = [&](const XShot& s, int on, int off) {
        const auto at = [&](int i) { return s.CountOther(marked, item(i, "/label").x - 1, objects.y, 1, rows) < rows; };
        return at(on) && !at(off);
    };
    x.Key("Right");
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) { return marks(s, top + 1, top); }));
    x.Key("Left");
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) { return marks(s, top, top + 1); })) << top;
    x.Key("F2"), x.Type("never kept"), x.Key("Escape");
    for (const char* key : {"p", "Return", "p"})
        EXPECT_TRUE(ChangesIn(x, tools, [&] { x.Key(key); })) << key;
    // The bar scrolls the list down.
    const Rect pane = {objects.x, objects.y, paneW, objects.h};
    EXPECT_TRUE(ChangesIn(x, pane, [&] { x.Click(x.Screen(), barX, objects.y + objects.h - 12); }));
    // Page Up scrolls it back.
    EXPECT_TRUE(ChangesIn(x, pane, [&] { x.Key("Prior"); }));
    // A name typed after F2 is taken when a pan drag in the view takes the keyboard; the drag moves the minimap's
    // frame with it; Ctrl+B there shows the Clipboard; the pan changed nothing, so leaving asks nothing.
    x.Key("F2"), x.Type("left name");
    ASSERT_TRUE(x.Capture(x.Screen(), &shot));
    x.MoveTo(x.Screen(), view.x + 300, view.y + 300), x.Button(true);
    int step = 0;
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) {
        x.MoveTo(x.Screen(), view.x + 300 - ++step % 2 * 40, view.y + 300);
        return !s.SameIn(shot, map.x, map.y, map.w, map.h);
    }));
    x.Button(false), x.Chord("Control_L", "b");
    const XWindow clipboard = x.WaitForWindow("Clipboard");
    ASSERT_NE(clipboard, 0u);
    // A click on the barrel there picks it for the Object Tool; Return takes
    // the Block Brush with it (their buttons left of the Clipboard). Its
    // close box hides it.
    x.Focus(clipboard);
    for (const char* key : {"", "Return"})
        EXPECT_TRUE(
            ChangesIn(x, {tools.x, tools.y, 222, tools.h}, [&] { *key ? x.Key(key) : x.Click(clipboard, 46, 116); }));
    x.Close(clipboard);
    EXPECT_TRUE(x.WaitGone(clipboard));
    // Saved, a level file dropped on the window opens.
    x.Focus(main), x.Chord("Control_L", "s");
    for (int i = 0; i < 300 && TestSupport::ReadAll(Level("tdm_riotcity.lvl")) == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(x.DropFile(main, 400, 300, Level("ctf_harbour.lvl")));
    EXPECT_NE(x.WaitForWindow("ctf_harbour.lvl - Editor"), 0u);
    // Save As's chooser saves it under the name typed there, with the extension added.
    x.Focus(main), x.Chord("Alt_L", "f"), x.Key("a"), x.Focus(x.WaitForWindow("Select a file"));
    x.Chord("Control_L", "a"), x.Type("copy\n");
    EXPECT_NE(x.WaitForWindow("copy.lvl - Editor"), 0u);
    x.Focus(main), x.Chord("Alt_L", "f"), x.Key("x");
    EXPECT_EQ(editor->WaitExit(30000), 0) << editor->Output();
    std::string names; // of whichever script holds the item
    for (const char* script : {"/objects.cfg", "/items.cfg", "/weapons_fin_vs_rus.cfg"})
        names += TestSupport::ReadText(folder_ + script);
    for (const char* kept : {"\"kept name\"", "\"left name\""})
        EXPECT_NE(names.find(kept), std::string::npos) << kept;
    EXPECT_EQ(names.find("never kept"), std::string::npos);
}

TEST_F(EditorWindow, ADoorShadowsWhereItStandsAndAnEdgeDragStopsAtTheLevelsEdge)
{
    setenv("VORNHAL_UI", "headless", 1); // the script answers the dialog
    auto editor = Start("dialog \"Map Properties\" Width=40 Height=30 press=OK\nmenu File/New\npick Floors grass\n"
                        "menu \"Tools/Fill Tool\"\nclick 200 200\nmenu \"View/Lighting/Noon\"\n"
                        "pick Objects \"wooden door\"\nmenu \"Tools/Object Tool\"\nwait-draw\nwhere LevelView\nstay\n",
                        {});
    ASSERT_TRUE(editor->WaitFor("script: staying", 60000)) << editor->Output();
    const Rect v = Where(editor->Output(), "LevelView");
    XDriver x;
    ASSERT_TRUE(x.Ok() && v.w > 400 && v.h > 400);
    x.Focus(x.WaitForWindow("Untitled - Editor"));
    auto pastLevel = [&](const XShot& s) { return s.CountOther(0, v.x + v.w - 40, v.y + v.h - 40, 30, 30) < 900; };
    XShot before, placed, last;
    const int doorX = v.x + v.w - 200, doorY = v.y + v.h - 200;
    // The level lit at noon before the door: the view shows the same twice.
    ASSERT_TRUE(x.WaitUntil(x.Screen(),
                            [&](const XShot& s) { return std::exchange(before, s).SameIn(s, v.x, v.y, v.w, v.h); }));
    x.Click(x.Screen(), doorX, doorY);
    // Its shadow falls below it; the rest of the view keeps its grass.
    ASSERT_TRUE(x.WaitUntil(
        x.Screen(), [&](const XShot& s) { return !(placed = s).SameIn(before, doorX + 20, doorY + 40, 30, 30); }));
    SavePng(kBuild + "/screenshots/editor/door_at_noon.png", placed);
    EXPECT_TRUE(placed.SameIn(before, v.x + 10, v.y + 10, 300, 300)) << "the door's shadow lies beside it";
    // A rectangle drag between the middle and the corner: it scrolls at the
    // corner once it has left the edges.
    x.Key(0xffe3 /* Control_L */, true), x.MoveTo(x.Screen(), v.x + v.w / 2, v.y + v.h / 2), x.Button(true);
    int still = 0, step = 0;
    last = placed;
    EXPECT_TRUE(x.WaitUntil(
        x.Screen(),
        [&](const XShot& s) {
            still = s.SameIn(last, v.x, v.y, v.w, v.h) ? still + 1 : 0;
            last = s;
            const bool corner = ++step % 2 != 0;
            x.MoveTo(x.Screen(), corner ? v.x + v.w - 3 : v.x + v.w / 2 + step % 4,
                     corner ? v.y + v.h - 3 : v.y + v.h / 2);
            return pastLevel(s) || (still >= 40 && !s.SameIn(placed, v.x, v.y, v.w / 3, v.h / 3));
        },
        60000));
    x.Button(false), x.Key(0xffe3, false);
    SavePng(kBuild + "/screenshots/editor/edge_drag.png", last);
    EXPECT_FALSE(pastLevel(last)) << "the view scrolled past the level";
    // The side bar, widened for its tabs, narrows again by its sash: the level shows where it was.
    x.MoveTo(x.Screen(), v.x - 2, v.y + 100), x.Button(true);
    x.MoveTo(x.Screen(), v.x - 150, v.y + 100), x.Button(false);
    EXPECT_TRUE(x.WaitUntil(x.Screen(), [&](const XShot& s) { return MostlyOf(s, 8, v.x - 100, v.y + 100, 40); }));
}
