/*
 * Plays parsed script lines against the running editor, one line per timer tick. Each line becomes
 * the toolkit events a person's input would make, or a query whose answer is printed to stdout.
 * Run dispatches on a line's first word through kHandlers. A handler returns false for a line that
 * is malformed or fails; OnTick then records a failure through Answers, and Stop(true) closes the
 * editor without a save question. A handler can set again_ to run the same line on the next tick,
 * which is how shots and waits poll. Modifier keys held by keydown lines are copied onto later
 * mouse and key events.
 */
#include "editor/script/ScriptRunner.h"

#include "editor/CEditorView.h"
#include "editor/CMainFrame.h"
#include "editor/Commands.h"
#include "editor/EditorProgram.h"
#include "editor/panels/ClipboardWindow.h"
#include "editor/panels/EditorListener.h"
#include "editor/panels/EditorTab.h"
#include "editor/panels/MiniMapWindow.h"
#include "editor/panels/SelectionPage.h"
#include "editor/script/Answers.h"
#include "editor/script/Screenshot.h"
#include "engine/core/Random.h"
#include "game/shell/editor/IEditorUI.h"
#include "platform/os/OsText.h"
#include "platform/ui/wx/WxText.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Text that is not a number reads as 0.
int Number(const std::string& word) { return std::atoi(word.c_str()); }

SelectionPage* PageNamed(const std::string& title)
{
    // Null when no palette page has that title.
    EditorSelectionPage* page = TheEditorListener().FindPage(Util::FromOs(title));
    return page ? page->GetPage() : nullptr;
}

wxWindow* WindowNamed(const std::string& name)
{
    // Searches by window name, not label, and returns the first match across the top-level
    // windows. The clipboard's edits can be found as "Scatter", "Count" and "Range".
    for (wxWindow* top : wxTopLevelWindows)
        if (wxWindow* w = wxWindow::FindWindowByName(wxString::FromUTF8(name), top))
            return w;
    return nullptr;
}

} // namespace

ScriptRunner::ScriptRunner(CMainFrame* frame, std::vector<ScriptLine> lines)
    : frame_(frame), lines_(std::move(lines)), timer_(this)
{
    Bind(wxEVT_TIMER, &ScriptRunner::OnTick, this);
}

ScriptRunner::~ScriptRunner() { timer_.Stop(); }

void ScriptRunner::Start()
{
    // Painted floors take random variants: a script paints the same ones
    // every run.
    Util::SeedRandom(1);
    // Ticks every 5 ms; each tick runs at most one line.
    timer_.Start(5);
}

void ScriptRunner::Stop(bool failed)
{
    timer_.Stop();
    if (!failed)
        return;
    // A failed run ends without asking anything.
    if (CMainFrame* frame = Program().frame) {
        // Marked unmodified so that the forced close raises no save question.
        frame->GetDocument().SetModified(false);
        frame->Close(true);
    }
}

void ScriptRunner::OnTick(wxTimerEvent&)
{
    // A dialog that plays its steps turns the event loop itself.
    if (busy_ || !Program().frame)
        return;
    // A value of -1 means no wait. Otherwise the tick is held until the view's draw count goes
    // past the recorded count.
    if (waitDraws_ >= 0) {
        if (!Program().view || Program().view->GetDrawCount() <= waitDraws_)
            return;
        waitDraws_ = -1;
    }
    // Running past the last line is a failure; exit and stay stop the timer before that can
    // happen.
    if (next_ >= lines_.size()) {
        Answers::Fail("the script ended without exit or stay");
        Stop(true);
        return;
    }
    // Keeps the draw counts at the start of the previous line and of this one. If they were 10 and
    // 11, an expect drawn on this line passes because the line before it drew.
    drawsBefore_ = drawsAtLine_;
    drawsAtLine_ = Program().view ? Program().view->GetDrawCount() : 0;
    const ScriptLine& line = lines_[next_++];
    std::printf("script: %s\n", line.text.c_str());
    std::fflush(stdout);
    busy_ = true;
    const bool ok = Run(line) && !Answers::HasFailed();
    busy_ = false;
    // Steps back so the same line runs on the next tick; it is printed again when it does.
    if (again_) {
        again_ = false;
        --next_;
    }
    if (!ok) {
        // A more specific message from the handler is kept; this general one is added only when
        // there is none.
        if (!Answers::HasFailed())
            Answers::Fail("line " + std::to_string(line.number) + " failed: " + line.text);
        Stop(true);
    }
}

namespace {

// The clipboard window's number fields by the names a script gives them.
bool ClipboardFieldNamed(const std::string& name, ClipboardModel::Field* field)
{
    // Listed in the order of ClipboardModel::Field.
    const char* const fields[] = {"Scatter", "Count", "Range"};
    for (int f = 0; f < ClipboardModel::kFields; ++f)
        if (name == fields[f]) {
            *field = ClipboardModel::Field(f);
            return true;
        }
    return false;
}

void PrintNow(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace

// Several words share DoMouse, which reads the first word to choose the event. A first word not in
// this table makes Run return false.
const ScriptRunner::Handler ScriptRunner::kHandlers[] = {
    {"menu", &ScriptRunner::DoMenu},         {"command", &ScriptRunner::DoCommand},
    {"pick", &ScriptRunner::DoPick},         {"drop", &ScriptRunner::DoDrop},
    {"rename", &ScriptRunner::DoRename},     {"clipboard", &ScriptRunner::DoClipboard},
    {"move", &ScriptRunner::DoMouse},        {"press", &ScriptRunner::DoMouse},
    {"release", &ScriptRunner::DoMouse},     {"click", &ScriptRunner::DoMouse},
    {"rpress", &ScriptRunner::DoMouse},      {"rrelease", &ScriptRunner::DoMouse},
    {"drag", &ScriptRunner::DoDrag},         {"minimap", &ScriptRunner::DoMinimap},
    {"key", &ScriptRunner::DoKey},           {"keydown", &ScriptRunner::DoKeyDownOrUp},
    {"keyup", &ScriptRunner::DoKeyDownOrUp}, {"context", &ScriptRunner::DoContext},
    {"dialog", &ScriptRunner::DoDialog},     {"answer", &ScriptRunner::DoAnswer},
    {"file", &ScriptRunner::DoFile},         {"wait-draw", &ScriptRunner::DoWaitDraw},
    {"shot", &ScriptRunner::DoShot},         {"where", &ScriptRunner::DoWhere},
    {"tab", &ScriptRunner::DoTab},           {"status", &ScriptRunner::DoStatus},
    {"items", &ScriptRunner::DoItems},       {"print", &ScriptRunner::DoPrint},
    {"expect", &ScriptRunner::DoExpect},     {"exit", &ScriptRunner::DoExit},
    {"stay", &ScriptRunner::DoStay},         {"menus", &ScriptRunner::DoMenus},
};

bool ScriptRunner::Run(const ScriptLine& line)
{
    for (const Handler& h : kHandlers)
        if (line.words[0] == h.name)
            return (this->*h.run)(line);
    return false;
}

bool ScriptRunner::DoMenu(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    if (w.size() != 2)
        return false;
    // Finds the command by its menu label. The event is handled before this returns.
    const int id = frame_->FindCommand(wxString::FromUTF8(w[1]));
    if (id == wxID_NONE)
        return false;
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(frame_);
    frame_->GetEventHandler()->ProcessEvent(e);
    return true;
}

bool ScriptRunner::DoCommand(const ScriptLine& line)
{
    if (line.words.size() != 2)
        return false;
    // The id is the number given minus Command::kBase. No event object is set.
    wxCommandEvent e(wxEVT_MENU, Number(line.words[1]) - Command::kBase);
    frame_->GetEventHandler()->ProcessEvent(e);
    return true;
}

// The palette page and item a pick, drop or rename names (item -1 for none).
long ScriptRunner::PageItem(const ScriptLine& line, SelectionPage** page)
{
    const std::vector<std::string>& w = line.words;
    *page = w.size() >= 3 ? PageNamed(w[1]) : nullptr;
    return *page ? (*page)->FindItem(wxString::FromUTF8(w[2])) : -1;
}

bool ScriptRunner::DoPick(const ScriptLine& line)
{
    SelectionPage* page = nullptr;
    const long item = PageItem(line, &page);
    return item >= 0 && page->PickItem(item);
}

bool ScriptRunner::DoDrop(const ScriptLine& line)
{
    SelectionPage* page = nullptr;
    const long item = PageItem(line, &page);
    // Calls AddResource directly instead of dragging. A resource already on the clipboard is
    // ignored without a failure.
    if (item < 0 || !Program().clipboard)
        return false;
    Program().clipboard->AddResource(page->GetResource(item));
    return true;
}

bool ScriptRunner::DoRename(const ScriptLine& line)
{
    SelectionPage* page = nullptr;
    const long item = PageItem(line, &page);
    if (item < 0 || line.words.size() != 4)
        return false;
    // The outcome is printed, and neither outcome fails the line.
    const bool taken = page->Rename(item, wxString::FromUTF8(line.words[3]));
    std::printf("rename: %s\n", taken ? "taken" : "refused");
    return true;
}

bool ScriptRunner::DoClipboard(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    ClipboardWindow* clipboard = Program().clipboard;
    ClipboardModel::Field field;
    if (!clipboard)
        return false;
    if (w.size() == 4 && w[1] == "key") {
        // Only Delete and Return are supported; any other key name fails the line.
        const int code = w[3] == "Delete" ? WXK_DELETE : w[3] == "Return" ? WXK_RETURN : 0;
        return code && clipboard->KeyOnItem(wxString::FromUTF8(w[2]), code);
    }
    if (w.size() == 4 && w[1] == "spin") {
        if (!ClipboardFieldNamed(w[2], &field))
            return false;
        // A positive number presses up; zero or a negative number presses down.
        clipboard->PressSpin(field, Number(w[3]) > 0 ? 1 : -1);
        return true;
    }
    if (w.size() != 3)
        return false;
    // "Angle jitter" arrives as a single word; "1" ticks the box and anything else clears it.
    if (w[1] == "Angle jitter") {
        clipboard->SetAngleJitter(w[2] == "1");
        return true;
    }
    if (!ClipboardFieldNamed(w[1], &field))
        return false;
    clipboard->TypeField(field, wxString::FromUTF8(w[2]));
    return true;
}

bool ScriptRunner::DoMouse(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    // The coordinates are the view's client coordinates.
    return w.size() == 3 && Mouse(w[0], Number(w[1]), Number(w[2]));
}

bool ScriptRunner::DoDrag(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    const size_t n = w.size();
    if (n != 5 && n != 6)
        return false;
    const int x0 = Number(w[1]), y0 = Number(w[2]), x1 = Number(w[3]), y1 = Number(w[4]);
    // Example: from (0,0) to (80,40) in the default 8 steps gives moves at (10,5), (20,10) and so
    // on up to (80,40). Integer division rounds each point down.
    const int steps = n == 6 ? std::max(1, Number(w[5])) : 8;
    Mouse("move", x0, y0);
    Mouse("press", x0, y0);
    for (int i = 1; i <= steps; ++i)
        Mouse("move", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    return Mouse("release", x1, y1);
}

bool ScriptRunner::DoMinimap(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    const size_t n = w.size();
    EditorTab* tab = Program().tab;
    if ((n != 3 && n != 5) || !tab)
        return false;
    // A click, or a drag to the second point, then a move back without the
    // button: through the window's handler, as the toolkit delivers them.
    wxMouseEvent press(wxEVT_LEFT_DOWN), motion(wxEVT_MOTION), release(wxEVT_LEFT_UP), back(wxEVT_MOTION);
    back.m_x = press.m_x = Number(w[1]);
    back.m_y = press.m_y = Number(w[2]);
    // With three words, the motion and release repeat the press point, so the line is a plain
    // click.
    motion.m_x = release.m_x = Number(w[n - 2]);
    motion.m_y = release.m_y = Number(w[n - 1]);
    MiniMapWindow* map = tab->GetMiniMap();
    for (wxMouseEvent* e : {&press, &motion, &release, &back}) {
        e->SetEventObject(map);
        map->GetEventHandler()->ProcessEvent(*e);
    }
    return true;
}

bool ScriptRunner::DoKey(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    const size_t n = w.size();
    if (n != 2 && !(n == 4 && w[2] == "in"))
        return false;
    // "key <name>" goes to the view; "key <name> in <window>" goes to the window with that name.
    wxWindow* focus = n == 4 ? WindowNamed(w[3]) : Program().view;
    return focus && Key(w[1], true, true, focus);
}

bool ScriptRunner::DoKeyDownOrUp(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    // Sends only one half of the key press, so a modifier stays held across the lines between
    // keydown and keyup.
    return w.size() == 2 && Key(w[1], w[0] == "keydown", w[0] == "keyup", Program().view);
}

bool ScriptRunner::DoContext(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    if (w.size() != 2)
        return false;
    // Only these three context-menu entries are supported.
    const int id = w[1] == "Properties" ? Command::Properties
                   : w[1] == "Clone"    ? Command::Clone
                   : w[1] == "Delete"   ? Command::Delete
                                        : 0;
    if (!id)
        return false;
    frame_->RunCommand(id);
    return true;
}

bool ScriptRunner::DoDialog(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    if (w.size() < 2)
        return false;
    std::vector<Answers::DialogStep> steps;
    for (size_t i = 2; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos)
            return false;
        // Everything after the first "=" is the value, so a value may itself contain "=".
        steps.push_back({w[i].substr(0, eq), w[i].substr(eq + 1)});
    }
    // Queued; the named dialog plays these steps when it opens.
    Answers::QueueDialog(w[1], steps);
    return true;
}

bool ScriptRunner::DoAnswer(const ScriptLine& line)
{
    if (line.words.size() != 2)
        return false;
    Answers::QueueMessageAnswer(line.words[1]);
    return true;
}

bool ScriptRunner::DoFile(const ScriptLine& line)
{
    if (line.words.size() != 2)
        return false;
    Answers::QueueFile(line.words[1]);
    return true;
}

bool ScriptRunner::DoWaitDraw(const ScriptLine& line)
{
    CEditorView* view = Program().view;
    if (line.words.size() != 1 || !view)
        return false;
    // The next tick waits until the view has drawn at least once after this. Refresh(false) asks
    // for the draw without erasing the background.
    waitDraws_ = view->GetDrawCount();
    view->Refresh(false);
    return true;
}

bool ScriptRunner::DoShot(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    const size_t n = w.size();
    EditorProgram& p = Program();
    if (n != 2 && n != 3)
        return false;
    // A draw the 20 ms pace put off is made first: the picture shows
    // what the last line did to the view.
    if (p.view && p.ui) {
        p.view->Draw();
        // While Update returns true, the line runs again on the next tick and no picture is saved
        // yet.
        if (p.ui->Update()) {
            again_ = true;
            return true;
        }
    }
    // The main window, or the top-level window of that title.
    wxWindow* window = frame_;
    if (n == 3) {
        window = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (top->GetLabel() == wxString::FromUTF8(w[2]))
                window = top;
    }
    return window && SaveWindowPicture(window, w[1]);
}

bool ScriptRunner::DoWhere(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    if (w.size() != 2)
        return false;
    // Where the window is once the toolkit laid the windows out: not
    // while its events, layout among them, wait.
    if (wxTheApp && wxTheApp->Pending() && settleTicks_++ < 400) {
        // Retries at most 400 times, then measures anyway.
        again_ = true;
        return true;
    }
    settleTicks_ = 0;
    wxWindow* window = WindowNamed(w[1]);
    // A window that a person's input is still to open (a dialog picked
    // from a context menu) is waited for.
    if (!window || !window->IsShownOnScreen()) {
        // After 4000 retries, the line fails.
        again_ = absentTicks_++ < 4000;
        return again_;
    }
    absentTicks_ = 0;
    const wxRect r = window->GetScreenRect();
    std::printf("where %s %d %d %d %d\n", w[1].c_str(), r.x, r.y, r.width, r.height);
    std::fflush(stdout);
    return true;
}

// Where each item of a palette page is on the screen: its picture as
// "<page>/<item>", its label as "<page>/<item>/label".
bool ScriptRunner::DoItems(const ScriptLine& line)
{
    SelectionPage* page = line.words.size() == 2 ? PageNamed(line.words[1]) : nullptr;
    if (!page)
        return false;
    const std::string& title = line.words[1];
    PaletteList* list = page->GetList();
    for (int i = 0; i < list->GetCount(); ++i) {
        const wxRect p = list->PictureRect(i), l = list->LabelRect(i);
        // Client rectangles converted to screen positions; sizes are unchanged.
        const wxPoint pa = list->ClientToScreen(p.GetPosition()), la = list->ClientToScreen(l.GetPosition());
        std::printf("where %s/%d %d %d %d %d\n", title.c_str(), i, pa.x, pa.y, p.width, p.height);
        std::printf("where %s/%d/label %d %d %d %d\n", title.c_str(), i, la.x, la.y, l.width, l.height);
    }
    std::fflush(stdout);
    return true;
}

bool ScriptRunner::DoTab(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    if (w.size() != 2 || !Program().tab)
        return false;
    // Where the toolkit finds the tab of that title along the middle of
    // the tab row: a tab scrolled out of sight is found nowhere.
    wxNotebook* book = Program().tab->GetNotebook();
    int page = 0;
    while (page < int(book->GetPageCount()) && book->GetPageText(size_t(page)) != wxString::FromUTF8(w[1]))
        ++page;
    // The tab row's height is taken as the gap between the notebook's top and the page's top. It
    // is 0 when no tab has that title.
    const int rowHeight = page < int(book->GetPageCount())
                              ? book->GetPage(size_t(page))->GetScreenPosition().y - book->GetScreenPosition().y
                              : 0;
    int from = -1, to = -1;
    // Scans along the middle of the row. The tab spans from the first to the last x where the hit
    // test returns its page.
    for (int x = 0; x < book->GetClientSize().x; ++x)
        if (rowHeight > 0 && book->HitTest(wxPoint(x, rowHeight / 2)) == page)
            to = x, from = from < 0 ? x : from;
    if (from < 0)
        return false;
    const wxPoint at = book->ClientToScreen(wxPoint(from, 0));
    std::printf("where %s tab %d %d %d %d\n", w[1].c_str(), at.x, at.y, to - from + 1, rowHeight);
    std::fflush(stdout);
    return true;
}

bool ScriptRunner::DoStatus(const ScriptLine& line)
{
    wxStatusBar* bar = frame_->GetStatusBar();
    if (line.words.size() != 2 || !bar)
        return false;
    const int pane = Number(line.words[1]);
    if (pane < 0 || pane >= bar->GetFieldsCount())
        return false;
    std::printf("status %d: %s\n", pane, bar->GetStatusText(pane).utf8_string().c_str());
    std::fflush(stdout);
    return true;
}

namespace {

// A menu's entries as they show when it opens, a submenu's below its entry.
void ListMenu(wxFrame* frame, wxMenu* menu, const std::string& indent, std::string* out)
{
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu), close(wxEVT_MENU_CLOSE, 0, menu);
    // Opening and closing the menu lets its update handlers set the checked and enabled state
    // before it is read.
    frame->ProcessWindowEvent(open);
    frame->ProcessWindowEvent(close);
    for (wxMenuItem* item : menu->GetMenuItems()) {
        std::string text = item->IsSeparator() ? "----" : item->GetItemLabel().utf8_string();
        // The tab before an accelerator becomes "|", so an entry reads like "Save|Ctrl+S (off) :
        // help".
        std::replace(text.begin(), text.end(), '\t', '|');
        if (item->IsCheckable())
            text += item->IsChecked() ? " [x]" : " [ ]";
        if (!item->IsEnabled())
            text += " (off)";
        if (!item->GetHelp().empty())
            text += " : " + item->GetHelp().utf8_string();
        *out += indent + text + "\n";
        if (item->GetSubMenu())
            ListMenu(frame, item->GetSubMenu(), indent + "  ", out);
    }
}

} // namespace

bool ScriptRunner::DoMenus(const ScriptLine& line)
{
    const wxMenuBar* bar = frame_->GetMenuBar();
    if (line.words.size() != 2 || !bar)
        return false;
    std::string text;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        text += bar->GetMenuLabel(m).utf8_string() + "\n";
        ListMenu(frame_, bar->GetMenu(m), "  ", &text);
    }
    // The file is named by the second word. A write that fails makes the line fail.
    std::ofstream file(line.words[1]);
    return bool(file << text);
}

bool ScriptRunner::DoPrint(const ScriptLine& line)
{
    // The text after "print" and the single character that follows it.
    PrintNow(line.text.substr(line.text.find("print") + 6));
    return true;
}

bool ScriptRunner::DoExpect(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    if (w.size() == 4 && (w[1] == "checked" || w[1] == "enabled"))
        return ExpectMenuEntry(line);
    if (w.size() == 2 && w[1] == "drawn") {
        // The line before drew the view (or asked the 20 ms pace for it).
        if (drawsAtLine_ > drawsBefore_)
            return true;
        Answers::Fail("line " + std::to_string(line.number) + ": the view was not drawn");
        return false;
    }
    return w.size() == 3 && ExpectValue(line);
}

bool ScriptRunner::ExpectMenuEntry(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    // As the menu shows the entry when it opens.
    wxMenuItem* item = frame_->GetMenuBar()->FindItem(frame_->FindCommand(wxString::FromUTF8(w[2])));
    if (!item || !item->GetMenu())
        return false;
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, item->GetMenu()), close(wxEVT_MENU_CLOSE, 0, item->GetMenu());
    frame_->ProcessWindowEvent(open);
    frame_->ProcessWindowEvent(close);
    const bool on = w[1] == "checked" ? item->IsChecked() : item->IsEnabled();
    if (on != (w[3] == "1"))
        Answers::Fail("line " + std::to_string(line.number) + ": " + w[2] + " is not " + w[1] + " " + w[3]);
    return on == (w[3] == "1");
}

bool ScriptRunner::ExpectValue(const ScriptLine& line)
{
    const std::vector<std::string>& w = line.words;
    const EditorProgram& p = Program();
    std::string actual;
    if (w[1] == "tool")
        actual = std::to_string(p.ui ? p.ui->GetTool() : -1);
    else if (w[1] == "modified")
        actual = frame_->GetDocument().IsModified() ? "1" : "0";
    else if (w[1] == "title")
        actual = frame_->GetTitle().utf8_string();
    else
        return false;
    if (actual != w[2])
        Answers::Fail("line " + std::to_string(line.number) + ": " + w[1] + " is " + actual + ", not " + w[2]);
    return actual == w[2];
}

bool ScriptRunner::DoExit(const ScriptLine& line)
{
    if (line.words.size() != 1)
        return false;
    // Stopped first so that no further line runs.
    Stop(false);
    // A close the answers kept open ends the run here.
    if (!frame_->Close()) {
        Answers::Fail("the editor did not close");
        return false;
    }
    return true;
}

bool ScriptRunner::DoStay(const ScriptLine& line)
{
    if (line.words.size() != 1)
        return false;
    // Stops the script and leaves the editor running.
    Stop(false);
    PrintNow("script: staying");
    return true;
}

bool ScriptRunner::Mouse(const std::string& what, int x, int y)
{
    CEditorView* view = Program().view;
    if (!view)
        return false;
    const bool click = what == "click";
    // A word that matches none of the cases below sends a left release.
    wxEventType type = wxEVT_LEFT_UP;
    if (what == "move")
        type = wxEVT_MOTION;
    else if (what == "press" || click)
        type = wxEVT_LEFT_DOWN;
    else if (what == "rpress")
        type = wxEVT_RIGHT_DOWN;
    else if (what == "rrelease")
        type = wxEVT_RIGHT_UP;
    // A click sends a left press and then a left release at the same point.
    for (int pass = 0; pass < (click ? 2 : 1); ++pass) {
        wxMouseEvent e(pass == 1 ? wxEventType(wxEVT_LEFT_UP) : type);
        e.m_x = x;
        e.m_y = y;
        // The keys the script holds, as a pointer event carries them.
        e.SetControlDown(ctrl_);
        e.SetShiftDown(shift_);
        e.SetAltDown(alt_);
        e.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(e);
    }
    return true;
}

bool ScriptRunner::Key(const std::string& name, bool down, bool up, wxWindow* focus)
{
    // The name is an X keysym name; an unknown name fails the line.
    const KeySym sym = XStringToKeysym(name.c_str());
    if (sym == NoSymbol || !Program().frame)
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        const bool isDown = pass == 0;
        if ((isDown && !down) || (!isDown && !up))
            continue;
        wxKeyEvent e(isDown ? wxEVT_KEY_DOWN : wxEVT_KEY_UP);
        e.m_rawCode = wxUint32(sym);
        // A wx key code is set only for keysyms below 0x80, in upper case ('a' becomes 'A'); every
        // other key has code 0 and only the raw code.
        e.m_keyCode = sym < 0x80 ? long(std::toupper(int(sym))) : 0;
        e.SetControlDown(ctrl_);
        e.SetShiftDown(shift_);
        e.SetAltDown(alt_);
        e.SetEventObject(focus);
        e.SetTimestamp(++keyTime_);
        // Handed to the frame's key filter along with the window the key is meant for.
        frame_->FilterKey(e, focus);
        // Modifier state changes after the event is sent, so a Control press does not itself carry
        // Control, but later events do.
        const bool on = isDown;
        if (sym == XK_Control_L || sym == XK_Control_R)
            ctrl_ = on;
        else if (sym == XK_Shift_L || sym == XK_Shift_R)
            shift_ = on;
        else if (sym == XK_Alt_L || sym == XK_Alt_R)
            alt_ = on;
    }
    return true;
}
