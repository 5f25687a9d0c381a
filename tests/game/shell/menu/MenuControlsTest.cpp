#include "MenuFakes.h"

#include "game/shell/menu/MenuButton.h"
#include "game/shell/menu/MenuDropdown.h"
#include "game/shell/menu/MenuEdit.h"
#include "game/shell/menu/MenuList.h"
#include "game/shell/menu/MenuSystem.h"
#include "platform/ui/Clipboard.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kBackspaceAction = 3;
// Right and left each.
constexpr int kShiftActions[] = {55, 56};
constexpr int kCtrlActions[] = {57, 58};

struct Screen : MenuSystem {
    explicit Screen(MenuHost* h) : MenuSystem(h), h(h) {}
    // Moves the mouse, sets the button and runs one in-play frame.
    void Frame(int mx, int my, bool down)
    {
        h->renderer.mouseX = mx, h->renderer.mouseY = my;
        h->input.buttons = down ? std::set<int>{0} : std::set<int>{};
        MenuSystem::Step(this, true);
    }
    void Click(int mx, int my) { Frame(mx, my, true), Frame(mx, my, false); }
    // Text typed in a frame with the actions held.
    void Type(const char16_t* text, std::set<int> actions = {})
    {
        h->input.actions = std::move(actions), h->renderer.typed = text;
        Frame(500, 500, false);
    }
    MenuHost* h;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("VORNHAL_UI", "headless", 1); }
    MenuHost host;
    Screen screen{&host};
};

// Backspace, Delete, Left and Right held act at once, after 0.15 s, then
// every 0.02 s; let go and pressed again, at once.
TEST_F(MenuTest, HeldEditingKeysRepeatAfterAPauseAndAFreshPressActsAtOnce)
{
    MenuEdit* edit = screen.AddEdit(0, 0, 200, 20);
    edit->focused = true, host.dt = 1.0f / 64.0f;
    const char16_t* abc = u"abcdefghijklmnopqrstuvwxyz";
    for (auto [action, caret, text, caretAfter] : {std::tuple{kBackspaceAction, 26, u"abcdefghijklmnopqrstu", 21},
                                                   {4, 3, u"abcijklmnopqrstuvwxyz", 3},
                                                   {24, 20, abc, 15},
                                                   {25, 3, abc, 8}}) {
        edit->SetText(abc);
        edit->cursor = caret;
        std::vector<int> actedAt;
        // Held for 15 frames, let go for one, held for two, let go.
        for (int frame = 0; frame < 19; ++frame) {
            host.input.actions = frame == 15 || frame == 18 ? std::set<int>{} : std::set<int>{action};
            const auto before = std::make_pair(edit->GetLength(), edit->cursor);
            screen.Frame(500, 500, false);
            if (std::make_pair(edit->GetLength(), edit->cursor) != before)
                actedAt.push_back(frame);
        }
        EXPECT_EQ(std::make_tuple(actedAt, std::u16string(edit->GetText()), edit->cursor),
                  std::make_tuple(std::vector<int>{0, 10, 12, 14, 16}, std::u16string(text), caretAfter))
            << action;
    }
}

TEST_F(MenuTest, ButtonsClickOnlyForAPressThatBeganOnThem)
{
    MenuButton* b = screen.AddButton(100, 100, 50, 20);
    // Pressed outside and dragged on, or on and dragged off, and released: no click.
    for (auto [from, to] : {std::pair{10, 110}, {110, 10}}) {
        screen.Frame(from, from, true);
        screen.Click(to, to);
        EXPECT_FALSE(b->clicked) << from;
    }
    // Off and back on while held still clicks.
    screen.Frame(110, 110, false), screen.Frame(110, 110, true);
    screen.Frame(10, 10, true);
    screen.Click(149, 119);
    EXPECT_TRUE(b->clicked);

    MenuButton* box = screen.AddCheckBox(300, 300);
    screen.Frame(305, 305, false);
    screen.Click(305, 305);
    EXPECT_EQ(std::make_tuple(box->width, box->height, box->checked, box->clicked),
              std::make_tuple(14, 14, true, false));
}

TEST_F(MenuTest, TypedCharactersAreFilteredAndTheFieldStopsAt255)
{
    MenuEdit* edit = screen.AddEdit(0, 0, 200, 20);
    edit->focused = true;
    screen.Type(u"a\x4E00\x08\x7F~x");
    screen.Frame(500, 500, false); // each character is taken once
    for (int shift : kShiftActions)
        screen.Type(u"a", {shift});
    screen.Type(u"x", {kCtrlActions[1]});
    EXPECT_EQ(std::u16string(edit->GetText()), u"a~xAAx");

    // Ctrl+C copies the selection and types nothing; Ctrl+V pastes it over
    // a new selection.
    edit->anchor = 2, edit->cursor = 4;
    screen.Type(u"c", {kCtrlActions[1]});
    EXPECT_EQ(std::u16string(edit->GetText()), u"a~xAAx");
    edit->anchor = 0, edit->cursor = 6;
    screen.Type(u"v", {kCtrlActions[0]});
    EXPECT_EQ(std::u16string(edit->GetText()), u"xA");

    // Enter reaches the field inside play.
    screen.Type(u"\r");
    EXPECT_TRUE(edit->submitted);

    // A text set past the limit takes no typing and no paste; a paste fills
    // the room left, and then typing stops.
    edit->SetText(std::u16string(300, u'q').c_str());
    edit->OnChar('z'), edit->OnChar(kMenuPaste);
    EXPECT_EQ(edit->GetText(), std::u16string(300, u'q'));
    edit->SetText(std::u16string(250, u'q').c_str());
    Ui::SetClipboardBytes("0123456789");
    edit->OnChar(kMenuPaste), edit->OnChar('z');
    EXPECT_EQ(edit->GetText(), std::u16string(250, u'q') + u"01234");

    // Left, Right or End ends a selection: what is typed goes in at the
    // caret; Backspace or Delete takes the selection away.
    edit->SetText(u"abcd");
    std::vector<int> lengths;
    for (int key : {kMenuLeft, kMenuRight, kMenuEnd, kMenuBackspace, kMenuDelete}) {
        edit->anchor = 3, edit->cursor = 1;
        edit->OnChar(key);
        lengths.push_back(edit->GetLength());
        edit->OnChar('x');
    }
    EXPECT_EQ(std::make_pair(std::u16string(edit->GetText()), lengths),
              std::make_pair(std::u16string(u"xxcdx"), std::vector<int>{4, 5, 6, 5, 4}));
    // Drawn with a taller font, the field grows by the difference and back.
    for (int tall : {17, 13}) {
        host.renderer.textHeight = tall;
        edit->Draw(&host.renderer);
        EXPECT_EQ(edit->height, tall + 7);
    }
}

// What was typed before the screen began is dropped; Enter never reaches a
// field of a full screen; a held Backspace repeats there too.
TEST_F(MenuTest, FullScreenLoopDropsEnterRepeatsHeldKeysAndStoresItsResult)
{
    struct Counting : MenuSystem {
        Counting(MenuHost* h) : MenuSystem(h), h(h) {}
        MenuHost* h;
        MenuEdit* edit = nullptr;
        std::u16string typed;
        int frames = 0;
        void Build() override
        {
            edit = AddEdit(0, 0, 100, 20);
            edit->SetText(u"ab");
            edit->focused = true;
        }
        void Frame() override
        {
            if (++frames == 1)
                h->renderer.typed = u"\rk";
            if (frames == 2)
                typed = edit->GetText(), h->input.actions = {kBackspaceAction};
            result = frames > 2 && (edit->GetLength() == 0 || frames == 40) ? 4 : result;
        }
    } menu(&host);
    host.renderer.typed = u"z", host.dt = 0.05f;
    MenuSystem::Run(&menu);
    EXPECT_EQ(std::make_tuple(host.runMode, menu.typed, menu.edit->GetLength(), menu.edit->submitted),
              std::make_tuple(4, std::u16string(u"abk"), 0, false));
    EXPECT_EQ(host.clockReads, 2 + menu.frames) << "the clock is read anew for every frame";
}

TEST_F(MenuTest, MouseMovesTheCaretAndTheFocus)
{
    MenuEdit* edit = screen.AddEdit(100, 100, 200, 20);
    edit->SetText(u"hello");
    edit->cursor = 2;
    // At most 2 pixels right of the left edge the cursor stays; past the
    // third character (8 pixels each, 2 of margin); right of the field in
    // its rows focus goes, the cursor to the end.
    for (auto [mx, focused, cursor] : {std::tuple{102, true, 2}, {100 + 8 * 3 + 3, true, 3}, {400, false, 5}}) {
        screen.Click(mx, 110);
        EXPECT_EQ(std::make_pair(edit->focused, edit->cursor), std::make_pair(focused, cursor)) << mx;
    }
    // Focused, the caret shows the first half of each second; the arrows
    // move it a character, each press at once.
    edit->focused = true, host.dt = 0.25f;
    // Drawn whole each frame: the caret's place and colour, and once greyed.
    std::string drawn, at;
    for (int action : {0, 0, 0, 0, 0, 0, 24, 0, 25, 0}) {
        host.input.actions = {action};
        host.renderer.Clear();
        if (!(edit->enabled = at.size() < 9))
            edit->anchor = 1;
        screen.Frame(400, 400, false);
        edit->Draw(&host.renderer);
        drawn += host.renderer.Text(), at += char('0' + edit->cursor);
    }
    EXPECT_EQ(at, "5555554455");
    TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "edit", drawn);
    edit->enabled = true;

    // A drag past either end scrolls a long text 50 pixels a second, as far
    // as its end or its start; the caret is kept in view: End shows the
    // end, a step right from the start the start.
    edit->SetText(std::u16string(40, u'w').c_str());
    host.dt = 0.1f;
    screen.Frame(150, 110, true);
    std::vector<float> scrolls;
    for (int frame = 1; frame <= 60; ++frame)
        if (screen.Frame(frame <= 30 ? 350 : 50, 110, true), frame % 30 < 2)
            scrolls.push_back(edit->scroll);
    screen.Frame(50, 110, false);
    for (int key : {kMenuEnd, kMenuRight}) {
        edit->cursor = 0;
        edit->OnChar(key);
        edit->Draw(&host.renderer);
        scrolls.push_back(edit->scroll);
    }
    EXPECT_EQ(scrolls, (std::vector<float>{5.0f, 129.0f, 124.0f, 0.0f, 129.0f, 12.0f}));
}

TEST_F(MenuTest, DropdownOpensChoosesScrollsAndCloses)
{
    MenuDropdown* d = screen.AddDropdown(100, 100);
    for (int i = 0; i < 12; ++i)
        d->AddItem(u"item", 100 + i);
    const int arrowX = 100 + 250 - 10, arrowY = 108, top = 117;
    // Drawn whole at each step: the arrow's and the thumb's faces, the item lit.
    std::string drawn;
    auto draw = [&] {
        host.renderer.Clear();
        d->Draw(&host.renderer, nullptr);
        d->DrawList(&host.renderer);
        drawn += host.renderer.Text();
    };
    // Pressed on the arrow and let go off it: still closed.
    screen.Frame(arrowX, arrowY, true), screen.Frame(10, arrowY, true), screen.Frame(10, arrowY, false);
    screen.Frame(arrowX, arrowY, true);
    draw();
    screen.Frame(arrowX, arrowY, false);
    ASSERT_TRUE(d->open);
    draw();
    // Pressed on an item, released outside the list: nothing chosen.
    screen.Frame(150, top + 20, true), screen.Frame(150, 600, false);
    draw();
    // Chosen by press and release on an item.
    screen.Click(150, top + 40);
    EXPECT_EQ(std::make_tuple(d->open, d->selected, d->GetItem(d->selected)->value), std::make_tuple(false, 2, 102));
    // A press outside closes an open list.
    screen.Click(arrowX, arrowY);
    ASSERT_TRUE(d->open);
    // A wheel notch down, as the window gives it, reaches the end 16 below; one up comes back.
    for (float notch : {-1.0f, 1.0f}) {
        host.input.wheel = notch;
        screen.Frame(10, 10, false);
        EXPECT_EQ(d->bar.scroll, notch < 0 ? 16 : 0) << notch;
    }
    // A drag from just right of the thumb scrolls nothing, one from its
    // last column and top row scrolls to the end.
    for (int thumbX : {350, 349}) {
        screen.Frame(thumbX, top + 1, true), screen.Frame(thumbX, top + 11, true);
        draw();
        screen.Frame(thumbX, top + 60, false);
    }
    screen.Frame(349, top + 60, false);
    draw();
    screen.Frame(10, top + 20, true); // beside the list, at its height
    draw();
    TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "dropdown", drawn);
}

TEST_F(MenuTest, DropdownEdgeScrollRunsAtTwiceTheDistanceUpTo60PixelsASecond)
{
    MenuDropdown* d = screen.AddDropdown(0, 0);
    for (int i = 0; i < 40; ++i)
        d->AddItem(u"x", i);
    host.renderer.textHeight = 17, d->open = true; // measured for the font from the first press
    screen.Frame(50, 38, true);
    ASSERT_EQ(std::make_pair(d->hoveredItem, d->bar.overflow), std::make_pair(0, 680)); // the rows measured anew
    for (int i = 0; i < 100; ++i)
        screen.Frame(50, 21 + 200 + 100, true);
    EXPECT_NEAR(d->bar.scroll, 60, 1);
    host.renderer.Clear(), d->DrawList(&host.renderer); // no item wholly past the list's foot
    EXPECT_EQ(host.renderer.Text().find("DrawTextAligned x 5 229"), std::string::npos);
}

TEST_F(MenuTest, ListHeadersSortBothWaysWithThePreviousPrimaryBreakingTies)
{
    // Rows of (name, players) with two ties on players.
    TableData data;
    data.rows = {{u"b", u"3"}, {u"a", u"8"}, {u"c", u"3"}, {u"d", u"8"}};
    MenuList* list = new MenuList(&data, 0, 0, 400, 300);
    screen.controls.push_back(list);
    list->AddColumn(u"Name", 150);
    list->AddColumn(u"Players", 100);
    list->Sort();
    // The whole picture each time: the header, the hovered column, the sort
    // arrow, the rows in their order, the selected row.
    std::string drawn;
    auto drawing = [&] {
        host.renderer.Clear();
        list->Draw(&host.renderer, nullptr);
        drawn += host.renderer.Text();
    };
    // Names both ways, then players both ways, names (descending) breaking ties.
    for (int x : {50, 50, 200, 200})
        screen.Click(x, 10), drawing();

    // Select the second display row; it stays at that position on re-sort.
    screen.Click(50, 26 + 5 + 18 + 2);
    EXPECT_EQ(std::make_pair(list->selectedRow, data.selected), std::make_pair(1, 1));
    screen.Frame(200, 10, false);
    drawing();
    for (auto [rows, selected] : {std::pair{1, 0}, {0, -1}}) {
        data.rows.resize(size_t(rows)), list->Sort();
        EXPECT_EQ(list->selectedRow, selected) << rows;
    }
    data.selected = -1;
    screen.Click(50, 40);
    EXPECT_EQ(std::make_pair(data.selected, list->GetDataRow(0)), std::make_pair(-1, -1));

    // A drag from just right of the scroll bar or just above its thumb
    // scrolls nothing, one from its last column and top row scrolls.
    data.rows.assign(40, {u"x", u"1", u"10.0.0.1", u"Harbour"});
    list->Sort();
    ASSERT_TRUE(list->vbar.needed);
    // A taller font measures the rows again.
    host.renderer.textHeight = 17;
    screen.Frame(500, 500, false);
    EXPECT_EQ(list->vbar.overflow, 630);
    host.renderer.textHeight = 13, screen.Frame(500, 500, false);
    for (const auto& [barX, barY, moved] : {std::tuple{400, 40, false}, {399, 26, false}, {399, 27, true}}) {
        screen.Frame(barX, barY, true);
        screen.Frame(barX, barY + 60, true);
        EXPECT_EQ(list->vbar.scroll > 0, moved) << barX << " " << barY;
        drawing(); // the scroll bar, its thumb held or not
        screen.Frame(barX, 100, false);
    }
    // Two frames below the rows, where no lower bar is, then on the thumb: lit.
    screen.Frame(100, 290, false), screen.Frame(100, 290, false), screen.Frame(390, 100, false), drawing();
    // Wider than its view: the lower bar's thumb lit on its first column,
    // dragged, let go on its last column and row, left below it; then
    // scrolled to where the first column ends at the left edge and the last
    // starts at the right, the pointer on the left edge of the header. The
    // map column, given narrower than its title, is widened to fit it.
    list->AddColumn(u"Address", 280);
    list->AddColumn(u"Map", 10);
    for (auto [mx, my, down] : {std::tuple{1, 300, false},
                                {1, 300, true},
                                {51, 300, true},
                                {126, 300, false},
                                {126, 301, false},
                                {0, 10, false}}) {
        // Each a frame to leave what it was on and one to take the pointer.
        if (screen.Frame(mx, my, down), my == 10)
            list->hbar.scroll = 150;
        screen.Frame(mx, my, down), drawing();
    }
    // Rows a pixel taller than the view, scrolled to their end: the thumb at its track's foot.
    list->height = 765;
    screen.Frame(0, 10, false), drawing();
    TestSupport::ExpectMatchesGoldenText("game/shell/menu/golden", "list", drawn);

    // Rows that come to need the upright bar narrow the view enough to need the lower one too; its
    // first column, narrower than its title, is widened to fit it like any other.
    MenuList narrow(&data, 0, 0, 400, 300);
    narrow.AddColumn(u"Name", 30), narrow.OnMouse(&host.renderer, 0, 0, false, 0.0f);
    EXPECT_EQ(narrow.columns.Get(0)->width, 38);
    narrow.columns.Get(0)->width = 390;
    data.rows.resize(1), narrow.Sort();
    const bool before = narrow.hbar.needed || narrow.vbar.needed;
    data.rows.assign(40, {u"x"}), narrow.Sort();
    EXPECT_EQ(std::make_tuple(before, narrow.hbar.needed, narrow.vbar.needed), std::make_tuple(false, true, true));
}

} // namespace
