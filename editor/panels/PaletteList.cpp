/*
 * Draws a scrolling grid of pictures with one- or two-line labels under them, and does its own hit
 * testing, selection, arrow-key moves, drag detection and in-place renaming. Geometry is worked
 * out on demand from cellWidth_ and the client width. CellRect works in unscrolled coordinates,
 * while PictureRect and LabelRect convert it to client coordinates for painting and hit tests.
 * Relayout sets cellWidth_ from the widest word in any label and sets the virtual height. It has
 * to run after any change to the items, their labels or the window size. The owner hears of
 * choices, drags and rename requests through onPick, onDrag and onRename.
 */
#include "editor/panels/PaletteList.h"

#include "editor/panels/Thumbnail.h"

#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kEdge = 4; // around the rows
constexpr int kPad = 4;  // around a picture and its label, inside its cell
// Scrolling moves in units of this many pixels; Select converts pixel positions into these units.
constexpr int kScrollStep = 16;
// A cell is as wide as the widest word of the labels, within these: a
// label takes two lines rather than spreading every cell.
constexpr int kMinCell = kThumbnailSize + 4 * kPad;
// A word wider than this cell, less its padding, is cut short by CutToFit.
constexpr int kMaxCell = 2 * kThumbnailSize;
// The cell height holds this many label lines; LabelLines never returns more.
constexpr int kLabelLines = 2;

} // namespace

PaletteList::PaletteList(wxWindow* parent)
    : wxScrolledCanvas(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxBORDER_THEME | wxWANTS_CHARS),
      renameTimer_(this)
{
    // The paint handler clears the whole area itself, which is what a buffered paint DC needs.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX));
    SetScrollRate(0, kScrollStep);
    // The vertical bar always shows, so the client width stays the same as the content grows past
    // the window's height, and the column count does not change.
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_ALWAYS);
    Bind(wxEVT_PAINT, &PaletteList::OnPaint, this);
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MOTION})
        Bind(type, &PaletteList::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &PaletteList::OnKey, this);
    // The column count and cell widths depend on the width, so every resize lays out again.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Relayout();
        e.Skip();
    });
    // Fires once after a slow second click on the chosen label.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { StartRename(selected_); });
}

void PaletteList::Append(const wxBitmap& picture, const wxString& label)
{
    items_.push_back({picture, label});
    Relayout();
}

wxString PaletteList::GetLabel(int item) const
{
    return item >= 0 && item < GetCount() ? items_[size_t(item)].label : wxString();
}

void PaletteList::SetLabel(int item, const wxString& label)
{
    if (item < 0 || item >= GetCount())
        return;
    items_[size_t(item)].label = label;
    Relayout();
}

void PaletteList::Select(int item)
{
    // An index out of range clears the selection to -1.
    selected_ = item >= 0 && item < GetCount() ? item : -1;
    Refresh();
    if (selected_ < 0)
        return;
    // The choice is in sight, however it was made.
    const wxRect cell = CellRect(item);
    const int top = CalcUnscrolledPosition(wxPoint(0, 0)).y, height = GetClientSize().y;
    // Scrolls just far enough. With a step of 16 and a cell at y 200 above the view, the view
    // scrolls to unit 12 (y 192). With a cell bottom of 500 and a height of 300, it scrolls to
    // unit 13 (y 208), showing up to y 507.
    if (cell.y < top)
        Scroll(-1, cell.y / kScrollStep);
    else if (cell.GetBottom() >= top + height)
        Scroll(-1, (cell.GetBottom() - height) / kScrollStep + 1);
}

// At least one column even when the window is narrower than a cell. The inner max also guards
// against a zero width before the first Relayout. Example: a client width of 400 with a cell width
// of 100 gives 392 / 100 = 3 columns.
int PaletteList::Columns() const { return std::max(1, (GetClientSize().x - 2 * kEdge) / std::max(1, cellWidth_)); }

// The row's spare width shared out among its cells.
wxRect PaletteList::CellRect(int item) const
{
    // The picture, the reserved label lines, and three pads: above the picture, between the
    // picture and the label, and below the label.
    const int height = kThumbnailSize + kLabelLines * GetCharHeight() + 3 * kPad;
    const int columns = Columns();
    // With a client width of 400 and 3 columns, each cell is 392 / 3 = 130 wide. Items fill the
    // rows in order, so item 4 is in column 1 of row 1.
    const int width = std::max(cellWidth_, (GetClientSize().x - 2 * kEdge) / columns);
    return wxRect(kEdge + item % columns * width, kEdge + item / columns * height, width, height);
}

wxRect PaletteList::PictureRect(int item) const
{
    const wxRect cell = CellRect(item);
    // Converted to client coordinates; HitTest and OnPaint both work in these.
    const wxPoint at = CalcScrolledPosition(cell.GetPosition());
    return wxRect(at.x + (cell.width - kThumbnailSize) / 2, at.y + kPad, kThumbnailSize, kThumbnailSize);
}

wxRect PaletteList::LabelRect(int item) const
{
    const wxRect cell = CellRect(item);
    const wxPoint at = CalcScrolledPosition(cell.GetPosition());
    int width = 0;
    const std::vector<wxString> lines = LabelLines(item);
    for (const wxString& line : lines)
        width = std::max(width, GetTextExtent(line).x);
    // As wide as the widest line and centred in the cell. A one-line label gets a rectangle one
    // line tall.
    return wxRect(at.x + (cell.width - width) / 2, at.y + 2 * kPad + kThumbnailSize, width,
                  int(lines.size()) * GetCharHeight());
}

wxString PaletteList::CutToFit(wxString text, int width) const
{
    if (GetTextExtent(text).x <= width)
        return text;
    // Drops one character at a time until the text plus "..." fits; it can end as "..." alone.
    while (!text.empty() && GetTextExtent(text + "...").x > width)
        text.RemoveLast();
    return text + "...";
}

// Broken at the last space that leaves a line within the cell; the rest is
// cut short.
std::vector<wxString> PaletteList::LabelLines(int item) const
{
    const wxString label = GetLabel(item);
    const int width = CellRect(item).width - 2 * kPad;
    size_t cut = label.rfind(' ');
    // A label that fits, or one without a space, stays on one line.
    if (GetTextExtent(label).x <= width || cut == wxString::npos)
        return {CutToFit(label, width)};
    // The cut > 0 check keeps the backward search from starting before the first character.
    // Example: for "Stone wall big", "Stone wall" is tried first, then "Stone".
    while (cut != wxString::npos && cut > 0 && GetTextExtent(label.Left(cut)).x > width)
        cut = label.rfind(' ', cut - 1);
    // Only a space that leaves a fitting first line splits the label. A leading space, or no
    // fitting split, gives one shortened line.
    if (cut == 0 || cut == wxString::npos)
        return {CutToFit(label, width)};
    return {label.Left(cut), CutToFit(label.Mid(cut + 1), width)};
}

int PaletteList::HitTest(const wxPoint& client) const
{
    // Only the picture and label areas count, not the gaps around them. The first match in index
    // order wins, and -1 means no item.
    for (int i = 0; i < GetCount(); ++i)
        if (PictureRect(i).Contains(client) || LabelRect(i).Contains(client))
            return i;
    return -1;
}

void PaletteList::Relayout()
{
    int widest = 0;
    for (const Item& item : items_)
        for (const wxString& word : wxSplit(item.label, ' ', 0))
            widest = std::max(widest, GetTextExtent(word).x);
    cellWidth_ = std::clamp(widest + 2 * kPad, kMinCell, kMaxCell);
    // Rounds up: 7 items in 3 columns take 3 rows. Every row has the same height, so the first
    // cell's height is used.
    const int rows = (GetCount() + Columns() - 1) / Columns();
    // A virtual width of 0 keeps horizontal scrolling off.
    SetVirtualSize(0, 2 * kEdge + rows * CellRect(0).height);
    Refresh();
}

void PaletteList::ChooseAndPick(int item)
{
    // Nothing is reported when the item is out of range or already chosen, so clicking the chosen
    // item, or an arrow key at the edge, calls no onPick.
    if (item < 0 || item >= GetCount() || item == selected_)
        return;
    Select(item);
    if (onPick)
        onPick(item);
}

void PaletteList::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    const wxRect shown(wxPoint(0, 0), GetClientSize());
    for (int i = 0; i < GetCount(); ++i) {
        const wxRect picture = PictureRect(i), label = LabelRect(i);
        // Items entirely outside the client area are not drawn.
        if (!shown.Intersects(picture.Union(label)))
            continue;
        dc.DrawBitmap(items_[size_t(i)].picture, picture.GetPosition());
        const bool chosen = i == selected_;
        if (chosen) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
            // The highlight sits behind the label, 2 pixels wider on each side.
            dc.DrawRectangle(label.Inflate(2, 0));
        }
        dc.SetTextForeground(chosen ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : GetForegroundColour());
        int y = label.y;
        for (const wxString& line : LabelLines(i)) {
            // Each line is centred on its own within the label's rectangle.
            dc.DrawText(line, label.x + (label.width - dc.GetTextExtent(line).x) / 2, y);
            y += GetCharHeight();
        }
    }
}

void PaletteList::OnMouse(wxMouseEvent& e)
{
    // Skipped first so the toolkit's own handling still runs on every path below.
    e.Skip();
    // Moves are not hit-tested; a drag relies on pressed_ instead.
    const int item = e.Moving() || e.Dragging() ? -1 : HitTest(e.GetPosition());
    if (e.LeftDown()) {
        SetFocus();
        renameTimer_.Stop();
        // A second, slow click on the chosen label edits it.
        renameOnRelease_ = item >= 0 && item == selected_ && LabelRect(item).Contains(e.GetPosition());
        pressed_ = item;
        pressAt_ = e.GetPosition();
        ChooseAndPick(item);
    } else if (e.LeftDClick()) {
        renameTimer_.Stop();
        renameOnRelease_ = false;
        // A double click cancels a pending rename and reports the item again, even though it is
        // already chosen.
        if (item >= 0 && onPick)
            onPick(item);
    } else if (e.LeftUp()) {
        const int wait = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC, this);
        if (renameOnRelease_ && item == pressed_)
            renameTimer_.StartOnce(wait > 0 ? wait : 500);
        pressed_ = -1;
        renameOnRelease_ = false;
    } else if (e.Dragging() && pressed_ >= 0) {
        const int dx = wxSystemSettings::GetMetric(wxSYS_DRAG_X, this);
        const int dy = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, this);
        const wxPoint moved = e.GetPosition() - pressAt_;
        // The threshold is at least 3 pixels on each axis. With a system value of 2, a move of 4
        // pixels across starts a drag.
        if (std::abs(moved.x) > std::max(dx, 3) || std::abs(moved.y) > std::max(dy, 3)) {
            const int dragged = pressed_;
            // Cleared so that each press starts at most one drag.
            pressed_ = -1;
            renameOnRelease_ = false;
            if (onDrag)
                onDrag(dragged);
        }
    }
}

void PaletteList::OnKey(wxKeyEvent& e)
{
    const int key = e.GetKeyCode(), columns = Columns();
    if (key == WXK_F2) {
        StartRename(selected_);
    } else if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && selected_ >= 0) {
        if (onPick)
            onPick(selected_);
    } else if (key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN) {
        const int to = selected_ + (key == WXK_LEFT ? -1 : key == WXK_RIGHT ? 1 : key == WXK_UP ? -columns : columns);
        // With 3 columns and item 4 chosen, Up gives 1, and Down gives 7 only if there are more
        // than 7 items; otherwise the choice stays. With nothing chosen, any arrow chooses item 0.
        ChooseAndPick(selected_ < 0 ? 0 : to >= 0 && to < GetCount() ? to : selected_);
    } else {
        // Other keys go on to the parent, for example to close the window.
        e.Skip();
    }
}

void PaletteList::StartRename(int item)
{
    // Ignored while a rename is already open, or when no valid item is given.
    if (item < 0 || item >= GetCount() || editor_)
        return;
    editing_ = item;
    const wxRect cell = CellRect(item), label = LabelRect(item);
    editor_ = new wxTextCtrl(this, wxID_ANY, GetLabel(item), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    const int height = editor_->GetBestSize().y;
    // The box spans the cell's width and is centred on the label vertically. The cell's position
    // is converted to client coordinates to match LabelRect.
    editor_->SetSize(CalcScrolledPosition(cell.GetPosition()).x, label.y + (label.height - height) / 2, cell.width,
                     height);
    // Enter or leaving the box commits the text; Escape drops it.
    editor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndRename(true); });
    editor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        EndRename(true);
    });
    editor_->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            EndRename(false);
        else
            e.Skip();
    });
    editor_->SetFocus();
    editor_->SelectAll();
}

void PaletteList::EndRename(bool commit)
{
    if (!editor_)
        return;
    // Hiding the box takes its focus away, which would end it once more.
    wxTextCtrl* box = editor_;
    // Cleared first so that the focus-loss handler, which calls this again, stops at the guard
    // above.
    editor_ = nullptr;
    const wxString typed = box->GetValue();
    box->Hide();
    // Destroyed later because this can run inside one of the box's own event handlers.
    CallAfter([box] { box->Destroy(); });
    SetFocus();
    // The owner is asked only when the text changed; the label here changes only if the owner sets
    // it.
    if (commit && typed != GetLabel(editing_) && onRename)
        onRename(editing_, typed);
    editing_ = -1;
}
