/*
 * Runs a modal picker that lists the project's bitmap library slots, a "no bitmap" entry at the
 * top, and, when files are allowed, the two-colour .bmp files of one folder. OK hands the chosen
 * slot back through the caller's int, first importing a file entry into a free library slot. Each
 * list item's data is a raw pointer to an lbDraw entry that entries_ owns, and EntryAt maps an
 * index back to it. The browse folder is one string shared by every picker; it is set at setup,
 * changed by browsing and cleared at a frame life step. The dialog template and its pictures are
 * registered lazily by the first picker built.
 */
#include "plintvlr/elements/ui/bmppick_dlg.h"

#include "platform/base/embedded_file.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/sys_colors.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/use_question.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/bitmap_elem_string_ids.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/controls/bmpbtn.h"
#include "plintvlr/shell/controls/control_pictures.h"
#include "plintvlr/shell/controls/lb_draw.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "plintvlr/shell/win_positioner.h"

#include <algorithm>
#include <cstdio>

// The embedded pictures the folder glyph and the window icon are taken from.
std::span<const EmbeddedFile> BitmapElementPictureFiles();

namespace {

// List entries are this many pixels apart across.
constexpr int kColumnWidth = 62;
// The frame round each entry, and its colours.
constexpr int kFrameWidth = 3;
// Text limit given to the folder static.
constexpr std::size_t kFolderTextLimit = 100;

// Lays the dialog out in dialog units: the list at the top left, the buttons to its right, and two
// group boxes below for the picture's data and the folder.
void RegisterPickerTemplate()
{
    // Owner-drawn, fixed-height, multicolumn items with strings, so each entry is drawn as a
    // picture and the list scrolls sideways; LBS_NOTIFY delivers the selection changes.
    const DWORD list = LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_MULTICOLUMN | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                       WS_HSCROLL | WS_BORDER | WS_TABSTOP;
    const DWORD field = ES_READONLY | WS_BORDER;
    RegisterDialogTemplate(IDD_BITMAP_PICKER, {Str(kStrPickerCaption), 0, 0, 262, 178,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "MS Sans Serif", 8, {
        LText(Str(kStrPickerSelect), -1, 7, 5, 100, 9),
        ListBox(IDC_PICK_LIST, 7, 15, 196, 98, list),
        Control("", IDC_PICK_BROWSE, "Button", BS_PUSHBUTTON | WS_TABSTOP, 209, 15, 20, 16),
        PushButton(Str(kStrPickerRemove), IDC_PICK_REMOVE, 209, 36, 46, 14, WS_TABSTOP),
        DefPushButton(Str(kStrPickerOk), IDC_PICK_OK, 209, 63, 46, 14, WS_TABSTOP),
        PushButton(Str(kStrPickerCancel), IDCANCEL, 209, 81, 46, 14, WS_TABSTOP),
        PushButton(Str(kStrPickerHelp), IDC_PICK_HELP, 209, 99, 46, 14, WS_TABSTOP),
        GroupBox(Str(kStrPickerData), -1, 7, 118, 112, 54),
        LText(Str(kStrPickerDimensions), -1, 13, 130, 60, 9),
        LText(Str(kStrPickerX), -1, 13, 142, 8, 9),
        EditText(IDC_PICK_X, 23, 140, 30, 12, field),
        LText(Str(kStrPickerY), -1, 60, 142, 8, 9),
        EditText(IDC_PICK_Y, 70, 140, 30, 12, field),
        LText(Str(kStrPickerBytes), -1, 13, 157, 24, 9),
        EditText(IDC_PICK_BYTES, 40, 155, 60, 12, field),
        GroupBox(Str(kStrPickerFolderGroup), -1, 125, 118, 130, 54),
        LText("", IDC_PICK_FOLDER, 131, 129, 118, 25, SS_NOPREFIX),
        LText("", IDC_PICK_LEFT_OUT, 131, 154, 118, 16, SS_NOPREFIX),
    }});
}

// The folder of a path: up to and including its last backslash.
std::string FolderPart(const std::string& path)
{
    // "pics\a.bmp" gives "pics\"; a path with no backslash gives an empty folder.
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// A later picker opens where the last browse left off; once set, the string ends in a backslash.
std::string& BitmapPickerFolder()
{
    static std::string folder;
    return folder;
}

// A picture that is missing from the embedded files simply leaves its resource unregistered.
void RegisterBitmapPickerResources()
{
    RegisterPickerTemplate();
    const auto files = BitmapElementPictureFiles();
    if (const EmbeddedFile* glyph = FindEmbeddedFile(files, "folder_glyph.bmp"))
        RegisterBitmapResource(IDB_FOLDER_GLYPH, glyph->data, glyph->size);
    if (const EmbeddedFile* icon = FindEmbeddedFile(files, "bitmap_display_icon.bmp"))
        RegisterIconResource(IDI_BITMAP_DISPLAY, icon->data, icon->size);
}

void RegisterBitmapPicker()
{
    // The template and pictures are registered by the first picker: the
    // program calls this before its application object exists.
    SetBitmapPicker([](TWindow& parent, TQSBitmaps& library, bool allowFiles, int userValue, int& slot) {
        // A null TResId makes the constructor use the built-in template.
        bmppickDlg(&parent, TResId(), library, allowFiles, userValue, &slot).Execute();
    });
    // Clearing the folder at that frame step makes the next SetupWindow rebuild it from the
    // program directory.
    RegisterFrameLifeSteps([] { BitmapPickerFolder().clear(); }, nullptr);
}

// --- The dialog ---------------------------------------------------------------

const TResponseTable bmppickDlg::Responses{&TDialog::Responses, {
    OnCommand<&bmppickDlg::CmPickOk>(IDC_PICK_OK),
    OnCommand<&bmppickDlg::CmHelp>(IDC_PICK_HELP),
    OnCommand<&bmppickDlg::CmRemove>(IDC_PICK_REMOVE),
    OnCommand<&bmppickDlg::CmBrowse>(IDC_PICK_BROWSE),
    OnNotify<&bmppickDlg::EvSelChange>(IDC_PICK_LIST, LBN_SELCHANGE),
    OnMessage<&bmppickDlg::EvDrawItem>(WM_DRAWITEM),
    OnMessage<&bmppickDlg::EvMeasureItem>(WM_MEASUREITEM),
}};

// A null resId selects IDD_BITMAP_PICKER; a null selected means nothing is preselected and nothing
// is handed back.
bmppickDlg::bmppickDlg(TWindow* parent, TResId resId, TQSBitmaps& library, bool allowFiles, int userValue,
                       int* selected, TModule* module)
    : TDialog(parent, resId.IsNull() ? TResId(IDD_BITMAP_PICKER) : resId, module),
      library_(library),
      allowFiles_(allowFiles),
      userValue_(userValue),
      selected_(selected),
      list_(new TListBox(this, IDC_PICK_LIST)),
      width_(new TEdit(this, IDC_PICK_X, 5)),
      height_(new TEdit(this, IDC_PICK_Y, 5)),
      bytes_(new TEdit(this, IDC_PICK_BYTES, 10)),
      folder_(new TStatic(this, IDC_PICK_FOLDER, kFolderTextLimit)),
      leftOut_(new TStatic(this, IDC_PICK_LEFT_OUT)),
      remove_(new TButton(this, IDC_PICK_REMOVE)),
      browse_(new TGlyphButton(this, IDC_PICK_BROWSE, IDB_FOLDER_GLYPH))
{
    // Only the first construction registers the template and pictures.
    if (!FindDialogTemplate(IDD_BITMAP_PICKER))
        RegisterBitmapPickerResources();
}

bmppickDlg::~bmppickDlg() = default;

void bmppickDlg::SetupWindow()
{
    TDialog::SetupWindow();
    std::string& folder = BitmapPickerFolder();
    // Example default: the shortened program directory plus the bitmaps folder name plus "\"; the
    // trailing backslash lets FolderPart keep the whole folder.
    if (folder.empty())
        folder = ShortenDriveRoot(_QSglobals.GetProgramDirectory()) + Str(kStrBitmapsFolder) + "\\";

    FillList();
    list_->SetColumnWidth(kColumnWidth);
    if (!allowFiles_)
        browse_->EnableWindow(false);

    // Without a result pointer the dialog behaves as if nothing were wanted.
    const int wanted = selected_ ? *selected_ : -1;
    if (wanted < 0) {
        remove_->EnableWindow(false);
    } else {
        // The list order is library slots first and files after them, so reaching the first file
        // entry means the wanted slot is not listed and the search stops.
        for (int i = 0; i < list_->GetCount(); ++i) {
            const lbDraw* entry = EntryAt(i);
            if (entry->GetBitmapIndex() == kFileIndex) {
                remove_->EnableWindow(false);
                break;
            }
            if (entry->GetBitmapIndex() == wanted) {
                list_->SetSelIndex(i);
                list_->SetCaretIndex(i);
                EnableRemoveFor(entry);
                break;
            }
        }
    }
    // These run after the search so the data fields and the remove button match whatever ended up
    // selected; with no selection the button keeps the state set above.
    ShowPictureData();
    EnableRemoveFor(EntryAt(list_->GetSelIndex()));
    // Restores the placement that CleanupWindow saves under the same id.
    TWinPositioner(kPickerPositionId).Restore(GetParent(), GetHandle(), false);
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon(GetModule(), IDI_BITMAP_DISPLAY)));
}

void bmppickDlg::CleanupWindow()
{
    // Saved before the base cleanup destroys the window.
    TWinPositioner(kPickerPositionId).Save(GetParent(), GetHandle());
    TDialog::CleanupWindow();
}

// --- The list ---------------------------------------------------------------

lbDraw* bmppickDlg::EntryAt(int index) const
{
    // Out-of-range indexes, including the -1 of no selection, give null.
    if (index < 0 || index >= list_->GetCount())
        return nullptr;
    return reinterpret_cast<lbDraw*>(list_->GetItemData(index));
}

// Position -1 appends. The list holds only a raw pointer and entries_ owns the object, whose
// address stays put when the unique_ptr moves. Returns the list index.
int bmppickDlg::AddEntry(std::unique_ptr<lbDraw> entry, int position)
{
    entry->SetColumns(1);
    entry->SetShowText(userValue_);
    const int index = list_->InsertString(entry->GetText(), position);
    list_->SetItemData(index, reinterpret_cast<std::uintptr_t>(entry.get()));
    entries_.push_back(std::move(entry));
    return index;
}

// The string is deleted before its owner so the list never keeps a pointer to a freed entry.
void bmppickDlg::RemoveEntryAt(int index)
{
    lbDraw* entry = EntryAt(index);
    list_->DeleteString(index);
    std::erase_if(entries_, [entry](const std::unique_ptr<lbDraw>& e) { return e.get() == entry; });
}

void bmppickDlg::FillList()
{
    // One entry per filled slot, in slot order.
    for (int slot = 0; slot < TQSBitmaps::kSlotCount; ++slot) {
        if (!library_.HasBitmap(slot))
            continue;
        auto entry = std::make_unique<lbDraw>(*library_.GetDib(slot), library_.GetName(slot).c_str());
        entry->SetBitmapIndex(slot);
        AddEntry(std::move(entry), -1);
    }
    auto none = std::make_unique<lbDraw>(LoadDibResource(GetModule(), kNoBitmapPicture), Str(kStrPickerNullBitmap));
    none->SetBitmapIndex(kNullIndex);
    // Inserted at position 0 after the slots, so "no bitmap" is always first.
    AddEntry(std::move(none), 0);
    if (allowFiles_)
        list_->SetSelIndex(AddFolderFiles(BitmapPickerFolder()));
    ShowFolder(FolderPart(BitmapPickerFolder()));
}

void bmppickDlg::ShowFolder(const std::string& folder)
{
    shownFolder_ = folder;
    folder_->SetText(ToPosixPath(folder).c_str());
}

int bmppickDlg::AddFolderFiles(const std::string& path)
{
    // The counts are reset and shown before the empty-path return, so an earlier folder's count
    // never lingers.
    notTwoColour_ = 0;
    unreadable_ = 0;
    ShowLeftOut();
    if (path.empty())
        return 0;
    // The part after the folder names the file to select; the shared folder ends in a backslash,
    // so it gives an empty name and matches nothing.
    std::string folder = FolderPart(path);
    std::string selectName = path.substr(folder.size());
    // A bare name falls back to the folder already shown.
    if (folder.empty())
        folder = shownFolder_;
    ShowFolder(folder);

    // The default selection is the last entry present before any file is added.
    int position = list_->GetCount() - 1;
    const std::string posixFolder = ToPosixPath(folder);
    for (const std::string& name : ListDir(posixFolder, "*.bmp")) {
        const std::string file = JoinPath(posixFolder, name);
        if (DirExists(file))
            continue;
        // Files this small are counted as unreadable without being loaded.
        if (FileSizeOf(file) <= 15) {
            ++unreadable_;
            continue;
        }
        auto entry = std::make_unique<lbDraw>(file.c_str(), nullptr);
        if (!entry->HasPicture()) {
            ++unreadable_;
            continue;
        }
        // Panels show two-colour pictures only.
        if (entry->GetDib()->NumColors() != 2) {
            ++notTwoColour_;
            continue;
        }
        // kFileIndex marks entries that OK must import and that stop SetupWindow's slot search.
        entry->SetBitmapIndex(kFileIndex);
        const int index = AddEntry(std::move(entry), -1);
        if (name == selectName)
            position = index;
    }
    ShowLeftOut();
    return position;
}

void bmppickDlg::ShowLeftOut()
{
    // Example: one not two-colour and two unreadable make a total of 3, so the many-form sentence
    // is used, then the not-two-colour part, then ", " and the unreadable part.
    const int total = notTwoColour_ + unreadable_;
    if (total == 0) {
        leftOut_->SetText("");
        return;
    }
    // Each formatted part is cut to 64 characters by snprintf.
    char part[64];
    std::string text;
    std::snprintf(part, sizeof part, Str(total == 1 ? kStrPickerLeftOutOne : kStrPickerLeftOutMany), total);
    text = part;
    if (notTwoColour_) {
        std::snprintf(part, sizeof part, Str(kStrPickerNotTwoColour), notTwoColour_);
        text += part;
    }
    if (unreadable_) {
        std::snprintf(part, sizeof part, Str(kStrPickerUnreadable), unreadable_);
        text += std::string(notTwoColour_ ? ", " : "") + part;
    }
    leftOut_->SetText(text.c_str());
}

void bmppickDlg::ShowPictureData()
{
    const lbDraw* entry = EntryAt(list_->GetSelIndex());
    const TDib* dib = entry ? entry->GetDib() : nullptr;
    // With no selection, or an entry without a picture, the three fields are blanked.
    if (!dib) {
        width_->SetText("");
        height_->SetText("");
        bytes_->SetText("");
        return;
    }
    width_->SetText(std::to_string(dib->Width()).c_str());
    height_->SetText(std::to_string(dib->Height()).c_str());
    bytes_->SetText(std::to_string(dib->ImageSize()).c_str());
}

void bmppickDlg::EnableRemoveFor(const lbDraw* entry)
{
    if (!entry)
        return;
    // Only library slots that are not button-style pictures qualify; the null and file entries
    // fall outside 0..kSlotCount.
    const int index = entry->GetBitmapIndex();
    // A button style's picture is the program's: push buttons need it.
    remove_->EnableWindow(index >= 0 && index < TQSBitmaps::kSlotCount && !library_.IsStyleBitmap(index));
}

void bmppickDlg::EvSelChange()
{
    ShowPictureData();
    EnableRemoveFor(EntryAt(list_->GetSelIndex()));
}

void bmppickDlg::EvMeasureItem(UINT id, MEASUREITEMSTRUCT& item)
{
    if (id != IDC_PICK_LIST)
        return;
    // Six dialog base-unit heights minus 12 pixels, at least 1: a base height of 16 gives 84.
    const int baseHeight = HIWORD(GetDialogBaseUnits());
    item.itemHeight = static_cast<UINT>(std::max(1, 6 * baseHeight - 12));
}

void bmppickDlg::EvDrawItem(UINT id, DRAWITEMSTRUCT& item)
{
    lbDraw* entry = id == IDC_PICK_LIST ? reinterpret_cast<lbDraw*>(item.itemData) : nullptr;
    // Other controls, a missing DC, and actions that are neither a full draw nor a selection
    // change all go to default processing.
    if (!entry || !item.hDC || !(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        DefaultProcessing();
        return;
    }
    const int scrollBar = GetSystemMetrics(SM_CYHSCROLL);
    TRect frame = item.rcItem;
    // Example: an 84-pixel item with a 17-pixel scroll bar gives a frame bottom of 66, while the
    // inside rectangle runs down to 66 - 3 + 17 = 80.
    frame.bottom -= scrollBar + 1;
    // The picture and its name go inside the frame, which would cover
    // their edges; the entry keeps its scroll bar's height free below.
    DRAWITEMSTRUCT inside = item;
    inside.rcItem = TRect(frame.left + kFrameWidth, frame.top + kFrameWidth, frame.right - kFrameWidth,
                          frame.bottom - kFrameWidth + scrollBar);
    entry->DrawItem(*list_, inside, 0, 0, 0);
    const bool selected = item.itemState & ODS_SELECTED;
    TDC& dc = *item.hDC;
    dc.SaveDC();
    // The pen is drawn inside the frame, black when selected and menu-coloured otherwise so an
    // unselected frame blends in; the hollow brush leaves the picture showing.
    dc.SelectObject(TPen(selected ? TColor::Black : TColor(GetSysColor(COLOR_MENU)), kFrameWidth, PS_INSIDEFRAME));
    dc.SelectObject(TBrush::Hollow());
    dc.Rectangle(frame);
    dc.RestoreDC();
    // Redrawing a selected entry, for example after a keyboard move, keeps the remove button
    // current.
    if (selected)
        EnableRemoveFor(entry);
}

// --- Commands ---------------------------------------------------------------

int bmppickDlg::ImportEntry(const lbDraw& entry)
{
    // Only file entries have a path; anything else cannot be imported.
    const std::string* path = entry.GetPath();
    if (!path)
        return -1;
    if (entry.GetDib() && entry.GetDib()->ImageSize() >= kMaxImageSize) {
        TApp::MessageBox(nullptr, GetHandle(), Str(kStrBitmapTooLargeForPanel), Str(kStrApplicationMessage), MB_OK);
        return -1;
    }
    // A full library gives -1 and leaves the caller's value unchanged.
    const int slot = library_.FindFreeSlot();
    if (slot < 0)
        return -1;
    int outSlot = -1;
    // Returns the slot that ImportFile reports through outSlot.
    library_.ImportFile(*path, slot, outSlot, false);
    return outSlot;
}

void bmppickDlg::CmPickOk()
{
    const lbDraw* entry = EntryAt(list_->GetSelIndex());
    if (entry) {
        int index = entry->GetBitmapIndex();
        if (index == kFileIndex)
            index = ImportEntry(*entry);
        // -1, from a failed import, leaves the caller's value alone; the "no bitmap" entry hands
        // back its own index.
        if (index != -1 && selected_)
            *selected_ = index;
    }
    // The dialog always closes with IDCANCEL: the result travels only through *selected_.
    CloseWindow(IDCANCEL);
}

void bmppickDlg::CmHelp()
{
    ShowHelpTopic(GetHandle(), kPickerHelpContext);
}

void bmppickDlg::CmRemove()
{
    const int selection = list_->GetSelIndex();
    const lbDraw* entry = EntryAt(selection);
    if (!entry)
        return;
    const int slot = entry->GetBitmapIndex();
    // The same test EnableRemoveFor uses, checked again here because the command can arrive
    // whatever the button shows.
    if (slot < 0 || slot >= TQSBitmaps::kSlotCount || library_.IsStyleBitmap(slot))
        return;
    // Elements that show the bitmap would lose their picture unseen: say
    // where and let the engineer keep it. Elements store slot + 1. A
    // project that cannot be written refuses the delete below and says why
    // at once: there is nothing to ask first.
    if (!_QSglobals.GetDatabase().IsReadOnly()) {
        // An empty question skips asking and goes straight to the delete.
        const std::string question = InUseQuestion(Str(kStrPickerRemoveUsed), library_.GetName(slot), UseKind::Bitmap,
                                                   static_cast<std::uint32_t>(slot + 1));
        // MB_DEFBUTTON2 makes No the default answer.
        if (!question.empty() && TApp::MessageBox(nullptr, GetHandle(), question.c_str(), Str(kStrApplicationMessage),
                                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // A delete the project refuses (it has said why) leaves the bitmap listed.
    if (!library_.DeleteBitmap(slot))
        return;
    RemoveEntryAt(selection);
    // The removed entry was the selected one, so the button is greyed until another entry is
    // picked.
    remove_->EnableWindow(false);
    // The page shown draws from the library: it shows the change at once.
    if (ActivePageEditor* editor = GetActivePageEditor())
        editor->InvalidateAll();
}

void bmppickDlg::CmBrowse()
{
    std::string& current = BitmapPickerFolder();
    // Strips the trailing backslash for the browse dialog; an empty folder stays empty.
    std::string folder = current.empty() ? current : current.substr(0, current.size() - 1);
    if (!BrowseForFolder(this, Str(kStrPickerBrowseTitle), folder, Str(kStrPickerBrowseCaption)))
        return;
    // The backslash goes back on so FolderPart keeps the whole folder and no file name is matched.
    current = folder + "\\";
    // Walking backwards keeps the indexes not yet visited valid as file entries are removed;
    // library entries stay.
    for (int i = list_->GetCount() - 1; i >= 0; --i)
        if (EntryAt(i)->GetBitmapIndex() == kFileIndex)
            RemoveEntryAt(i);
    // Since no name matches, the selection lands on the last library entry.
    list_->SetSelIndex(AddFolderFiles(current));
    ShowPictureData();
}
