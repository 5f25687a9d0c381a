/*
 * Keeps a floating dialog that lists the resources for the scatter brush and shows the brush's
 * three number fields and its angle-jitter box. Adding or removing an item updates four things
 * together: the ClipboardModel's ids and image indices, the wxImageList, the list control, and the
 * editor UI's clipboard items. Every edit, spin press or tick of the box leads to SendSettings,
 * which reads all three edits again through ClipboardModel::FieldValue and passes them to
 * IEditorUI::SetScatterOptions. TypeField, PressSpin, KeyOnItem and SetAngleJitter build the
 * events the toolkit would send and run them through the controls' own handlers, so scripted input
 * and a person's input take the same path.
 */
#include "editor/panels/ClipboardWindow.h"

#include "editor/EditorProgram.h"
#include "editor/SystemText.h"
#include "editor/panels/EditorListener.h"
#include "editor/panels/SelectionPage.h"
#include "editor/panels/Thumbnail.h"
#include "game/shell/editor/IEditorUI.h"
#include "game/world/resources/IResource.h"
#include "platform/ui/wx/WxText.h"

#include <wx/checkbox.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kListTop = 60;
// Indexed by ClipboardModel::Field. Each edit's window name is its label without the colon, so the
// Count edit is named "Count".
const char* const kFieldLabels[ClipboardModel::kFields] = {"Scatter:", "Count:", "Range:"};
// The same numbers as ClipboardModel::Settings' defaults, so the first SendSettings sends what the
// brush starts with.
const char* const kFieldDefaults[ClipboardModel::kFields] = {"200", "2", "32"};

// Palette items dropped on the list.
class PaletteDrop : public wxDropTarget {
public:
    // Only data in kPaletteItemFormat is accepted; other drags get no drop.
    explicit PaletteDrop(ClipboardWindow* owner)
        : wxDropTarget(new wxCustomDataObject(wxDataFormat(kPaletteItemFormat))), owner_(owner)
    {
    }

    // The payload is the text "<page> <item>". On success the result the toolkit suggested is
    // returned; otherwise wxDragNone, so the source sees no drop.
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult result) override
    {
        // GetData fills the data object from the drag. When it fails, nothing is added.
        if (!GetData())
            return wxDragNone;
        auto* data = static_cast<wxCustomDataObject*>(GetDataObject());
        // The data carries no terminator, so the string is built from its size.
        const std::string text(static_cast<const char*>(data->GetData()), data->GetSize());
        int page = -1;
        long item = -1;
        // Only items of the editor's own pages are taken.
        if (std::sscanf(text.c_str(), "%d %ld", &page, &item) != 2 || page < 0 ||
            page >= TheEditorListener().GetPageCount())
            return wxDragNone;
        // GetPage can return null, and GetResource can find nothing for the item; either way the
        // drop is refused.
        SelectionPage* list = TheEditorListener().GetPageAt(page)->GetPage();
        IResource* resource = list ? list->GetResource(item) : nullptr;
        if (!resource)
            return wxDragNone;
        // A resource that is held already is ignored inside AddResource, yet the drop still
        // reports success.
        owner_->AddResource(resource);
        return result;
    }

private:
    ClipboardWindow* owner_;
};

} // namespace

ClipboardWindow::ClipboardWindow(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Clipboard", wxDefaultPosition, wxSize(440, 340),
               wxCAPTION | wxRESIZE_BORDER | wxCLOSE_BOX),
      images_(kThumbnailSize, kThumbnailSize, false, 1)
{
    // The list first: it has the keyboard when the window opens. Its place
    // and size are OnSize's, before the window first shows.
    list_ = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxLC_ICON | wxLC_SINGLE_SEL | wxLC_AUTOARRANGE | wxVSCROLL);
    // Four columns with a vertical gap of 4 and a horizontal gap of 2. A row holds two label and
    // edit-pair cells: Scatter and Count on the first row, then Range and the jitter box on the
    // second.
    auto* fields = new wxFlexGridSizer(4, 4, 2);
    for (int f = 0; f < ClipboardModel::kFields; ++f) {
        fields->Add(new wxStaticText(this, wxID_ANY, kFieldLabels[f]), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        edits_[f] = new wxTextCtrl(this, wxID_ANY, kFieldDefaults[f], wxDefaultPosition, wxSize(56, -1));
        edits_[f]->SetName(wxString(kFieldLabels[f]).BeforeLast(':'));
        spins_[f] = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS);
        // The button rests at 0 with one step either way, so any press moves it to +1 or -1.
        // OnSpin reads that value as the arrow that was pressed and puts it back to 0.
        spins_[f]->SetRange(-1, 1);
        spins_[f]->SetValue(0);
        spins_[f]->Bind(wxEVT_SPIN, &ClipboardWindow::OnSpin, this);
        // Every change to the text resends all settings. ChangeValue elsewhere emits no text
        // event, so only typing and SetValue reach this handler.
        edits_[f]->Bind(wxEVT_TEXT, &ClipboardWindow::OnText, this);
        // Leaving an edit rewrites it to the number the brush actually takes.
        edits_[f]->Bind(wxEVT_KILL_FOCUS, &ClipboardWindow::OnFieldLeft, this);
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        pair->Add(edits_[f], 0, wxALIGN_CENTER_VERTICAL);
        pair->Add(spins_[f], 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(pair);
    }
    jitter_ = new wxCheckBox(this, wxID_ANY, "Angle jitter");
    jitter_->SetValue(true);
    jitter_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SendSettings(); });
    fields->Add(jitter_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    // The settings at the top; the list is placed below them by hand.
    SetSizer(fields);
    // Only the fields are in the sizer. The extra 4 pixels is a margin, and OnSize places the list
    // below this height by hand.
    fieldsHeight_ = fields->GetMinSize().y + 4;
    // SetImageList does not take ownership, so images_ stays a member of the window.
    list_->SetImageList(&images_, wxIMAGE_LIST_NORMAL);
    // The list takes ownership of the drop target.
    list_->SetDropTarget(new PaletteDrop(this));
    list_->Bind(wxEVT_LIST_KEY_DOWN, &ClipboardWindow::OnListKey, this);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &ClipboardWindow::OnSelected, this);
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &ClipboardWindow::OnActivated, this);
    Bind(wxEVT_SIZE, &ClipboardWindow::OnSize, this);
    Bind(wxEVT_BUTTON, &ClipboardWindow::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &ClipboardWindow::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &ClipboardWindow::OnClose, this);
    // Escape and the close box both end up in OnCancel, which hides the window rather than ending
    // it.
    SetEscapeId(wxID_CANCEL);
    // Size and text events that arrive while the controls are being built are ignored until this
    // flag is set. After it, the default values are sent once.
    initialised_ = true;
    SendSettings();
    // Makes the window reachable from the rest of the editor. The destructor clears this only if
    // it still points here.
    Program().clipboard = this;
}

ClipboardWindow::~ClipboardWindow()
{
    if (Program().clipboard == this)
        Program().clipboard = nullptr;
}

void ClipboardWindow::ToggleShown()
{
    Show(!IsShown());
    // The list has the keyboard first, where B hides the window again.
    if (IsShown())
        list_->SetFocus();
    // Redraws the editor view whether the window was shown or hidden.
    DrawView();
}

IResource* ClipboardWindow::ResourceAt(long item) const
{
    if (item < 0 || item >= list_->GetItemCount())
        return nullptr;
    // Each item's data holds the IResource pointer that AddResource stored. An index out of range,
    // including -1 when nothing is selected, gives null.
    return reinterpret_cast<IResource*>(list_->GetItemData(item));
}

void ClipboardWindow::AddResource(IResource* resource)
{
    IEditorUI* ui = Program().ui;
    // A null resource, or an id the model holds already, leaves everything unchanged. This keeps
    // each definition in the list once.
    if (!resource || !model_.Add(resource->GetId()))
        return;
    const int image = images_.Add(MakeThumbnail(resource, list_->GetBackgroundColour()));
    // Appended at the end with the newly added image. SortItems then moves it into label order.
    const long item = list_->InsertItem(list_->GetItemCount(), LabelOf(resource), image);
    // Must be set before sorting, because the comparison receives each item's data (the resource
    // pointer), not its index.
    list_->SetItemPtrData(item, wxUIntPtr(resource));
    // Kept in the order of the labels.
    list_->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr) {
            return LabelOf(reinterpret_cast<IResource*>(a)).CmpNoCase(LabelOf(reinterpret_cast<IResource*>(b)));
        },
        0);
    // The editor UI learns of the item only after the window has it. Without a UI, only the window
    // changes.
    if (ui)
        ui->AddClipboardItem(resource->GetId());
}

void ClipboardWindow::RemoveSelected()
{
    const long item = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    IResource* resource = ResourceAt(item);
    if (!resource)
        return;
    // The UI is told first, then the model, the list and the image list are updated.
    if (IEditorUI* ui = Program().ui)
        ui->RemoveClipboardItem(resource->GetId());
    const int image = model_.Remove(resource->GetId());
    list_->DeleteItem(item);
    // A negative index means the model did not hold the id. The list item is still deleted.
    if (image < 0)
        return;
    // Removing an image shifts every later image down by one. With images 0, 1 and 2, removing 1
    // leaves the item that showed 2 pointing past the end, so the loop below sets it to 1.
    images_.Remove(image);
    // The images after it moved down one place.
    for (long i = 0; i < list_->GetItemCount(); ++i) {
        wxListItem li;
        li.SetId(i);
        li.SetMask(wxLIST_MASK_IMAGE);
        if (list_->GetItem(li) && li.GetImage() > image)
            list_->SetItemImage(i, li.GetImage() - 1);
    }
}

void ClipboardWindow::TypeField(ClipboardModel::Field field, const wxString& text)
{
    // SetValue emits a text event, so OnText sends the raw text first.
    edits_[field]->SetValue(text);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, edits_[field]->GetId());
    leave.SetEventObject(edits_[field]);
    // The made-up focus loss then runs OnFieldLeft, which shows the value after clamping; for
    // example, "9999" in Count becomes ObjectBrush::kMaxCount.
    edits_[field]->GetEventHandler()->ProcessEvent(leave);
}

void ClipboardWindow::PressSpin(ClipboardModel::Field field, int direction)
{
    // OnSpin reads the position from the event and then resets the button, so the value set here
    // only lasts for this one press.
    spins_[field]->SetValue(direction);
    wxSpinEvent e(wxEVT_SPIN, spins_[field]->GetId());
    e.SetEventObject(spins_[field]);
    e.SetPosition(direction);
    spins_[field]->GetEventHandler()->ProcessEvent(e);
}

bool ClipboardWindow::KeyOnItem(const wxString& label, int keyCode)
{
    // The label must match exactly; there is no partial match.
    const long item = list_->FindItem(-1, label);
    if (item < 0)
        return false;
    // The item is selected and focused first, because Delete acts on the selected item through
    // RemoveSelected.
    list_->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                        wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    wxListEvent e(wxEVT_LIST_KEY_DOWN, list_->GetId());
    e.SetEventObject(list_);
    e.m_code = keyCode;
    e.m_itemIndex = item;
    list_->GetEventHandler()->ProcessEvent(e);
    return true;
}

void ClipboardWindow::SetAngleJitter(bool on)
{
    // SetValue on a checkbox emits no event, so the click event is sent explicitly to reach the
    // lambda that calls SendSettings.
    jitter_->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, jitter_->GetId());
    e.SetEventObject(jitter_);
    e.SetInt(on);
    jitter_->GetEventHandler()->ProcessEvent(e);
}

void ClipboardWindow::SendSettings()
{
    IEditorUI* ui = Program().ui;
    // Nothing is sent before the constructor finishes, or while the editor has no UI.
    if (!initialised_ || !ui)
        return;
    int values[ClipboardModel::kFields];
    for (int f = 0; f < ClipboardModel::kFields; ++f)
        values[f] = ClipboardModel::FieldValue(ClipboardModel::Field(f), SystemText(edits_[f]->GetValue()));
    ui->SetScatterOptions(jitter_->GetValue(), values[ClipboardModel::Scatter], values[ClipboardModel::Count],
                          values[ClipboardModel::Range]);
}

ClipboardModel::Field ClipboardWindow::FieldOf(wxObject* control) const
{
    for (int f = 0; f < ClipboardModel::kFields; ++f)
        if (control == edits_[f] || control == spins_[f])
            return ClipboardModel::Field(f);
    // A control that is none of the fields is treated as Scatter.
    return ClipboardModel::Scatter;
}

void ClipboardWindow::OnSpin(wxSpinEvent& e)
{
    const ClipboardModel::Field f = FieldOf(e.GetEventObject());
    // The button rests at 0; its position says which arrow was pressed.
    const int delta = e.GetPosition() > 0 ? 1 : e.GetPosition() < 0 ? -1 : 0;
    // Reset before the early return so the next press in either direction registers.
    spins_[f]->SetValue(0);
    if (!delta)
        return;
    // The step starts from the clamped current value. ChangeValue raises no text event, so
    // settings are sent once, explicitly.
    const int now = ClipboardModel::FieldValue(f, SystemText(edits_[f]->GetValue()));
    edits_[f]->ChangeValue(wxString::Format("%d", ClipboardModel::Spin(f, now, delta)));
    SendSettings();
}

void ClipboardWindow::OnText(wxCommandEvent&) { SendSettings(); }

void ClipboardWindow::OnFieldLeft(wxFocusEvent& e)
{
    // What was typed is shown as the brush takes it.
    const ClipboardModel::Field f = FieldOf(e.GetEventObject());
    edits_[f]->ChangeValue(wxString::Format("%d", ClipboardModel::FieldValue(f, SystemText(edits_[f]->GetValue()))));
    // Skip lets the toolkit finish its own focus handling.
    e.Skip();
}

void ClipboardWindow::OnListKey(wxListEvent& e)
{
    // Delete is handled here and not skipped.
    if (e.GetKeyCode() == WXK_DELETE || e.GetKeyCode() == WXK_NUMPAD_DELETE) {
        RemoveSelected();
        return;
    }
    // Records whether Enter caused the next activation. OnActivated uses this to tell Enter apart
    // from a double click; any other key clears it.
    enterPressed_ = e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER;
    e.Skip();
}

// Selecting an item picks its resource for the brush.
void ClipboardWindow::OnSelected(wxListEvent& e) { PickResource(ResourceAt(e.GetIndex())); }

void ClipboardWindow::OnActivated(wxListEvent& e)
{
    IResource* resource = ResourceAt(e.GetIndex());
    // A double click only picks the resource.
    if (!enterPressed_) {
        PickResource(resource);
        return;
    }
    // Enter selects the resource in its manager and switches to the block tool. The view is
    // redrawn only when that switch reports true.
    enterPressed_ = false;
    IEditorUI* ui = Program().ui;
    if (!resource || !ui)
        return;
    resource->SelectInManager();
    if (ui->SelectBlockTool())
        DrawView();
}

void ClipboardWindow::OnSize(wxSizeEvent& e)
{
    if (initialised_) {
        // The list below the settings, 60 pixels down or more when the
        // toolkit's controls are taller.
        const wxSize size = GetClientSize();
        // A fields height of 52 gives a top of 60; a height of 70 gives 70.
        const int top = std::max(kListTop, fieldsHeight_);
        // The list is placed only when more than 16 pixels of height are left below the fields.
        if (size.y > top + 16)
            list_->SetSize(0, top, size.x, size.y - top);
    }
    // Skipping lets the dialog's sizer lay out the fields as well.
    e.Skip();
}

void ClipboardWindow::OnCancel(wxCommandEvent&) { ToggleShown(); }

void ClipboardWindow::OnCharHook(wxKeyEvent& e)
{
    // The toolkit turns Escape into Cancel only through a Cancel button,
    // and this window has none.
    if (e.GetKeyCode() != WXK_ESCAPE || e.HasAnyModifiers()) {
        e.Skip();
        return;
    }
    // Sent as a Cancel button would send it, so OnCancel toggles the window hidden.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(this);
    ProcessWindowEvent(cancel);
}

void ClipboardWindow::OnClose(wxCloseEvent& e)
{
    // The window lives as long as the main frame; closing only hides it.
    if (e.CanVeto()) {
        e.Veto();
        Hide();
        return;
    }
    Destroy();
}
