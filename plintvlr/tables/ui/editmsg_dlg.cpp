/*
 * Edits one message table at a time in an MDI dialog: its name, data type and decimal places sit
 * in ordinary controls, and its rows sit in a TDualwin whose two list boxes hold value texts and
 * texts, each text row's item data packing the pool text number and entry flag. LoadTable reads a
 * menv record, or starts an unsaved one numbered -1, and ShowTable formats its entries into the
 * lists. Save reads the lists back through ShownRows, checks the name and duplicate values, merges
 * the row texts into a freshly loaded pool and stores pool and table as one TableCommand before
 * reloading both. The showing_ counter is raised whenever code itself sets a control, so the
 * change handlers leave modified_ alone; modified_ drives Save's enabling and the save question.
 * File-level handles let other code find the open editor and browser and learn whether the last
 * save succeeded.
 */
#include "plintvlr/tables/ui/editmsg_dlg.h"

#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/use_question.h"
#include "plintvlr/db/project_tables.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/controls/spin_num_edit.h"
#include "plintvlr/shell/error_call.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/tables/message_table_values.h"
#include "plintvlr/tables/ui/dualwin.h"
#include "plintvlr/tables/ui/message_tables_string_ids.h"
#include "plintvlr/tables/ui/msgbrw.h"
#include "platform/base/embedded_file.h"
#include "platform/base/files.h"
#include "platform/ui/accelerators.h"
#include "platform/ui/command_enabler.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/resources.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>

// Supplies the embedded picture files from which the editor's icon is registered when no icon
// resource exists under its id.
std::span<const EmbeddedFile> MessageTablePictureFiles();

namespace {

// The name edit is created with a limit one above this, while TrimName keeps only the first
// kNameChars characters.
constexpr int kNameChars = static_cast<int>(menv::kMaxName);
constexpr int kChooserLimit = 50;
constexpr int kMostDecimals = 5;

// Shared with other code through the accessor functions below; a null handle means that window is
// not open, and g_saveSucceeded holds the outcome of the last Save.
HWND g_editorWindow = nullptr;
HWND g_browserWindow = nullptr;
bool g_saveSucceeded = false;

constexpr int kEditorAccelerators = 9810;
constexpr int kFrameAccelerators = 99;

// Builds the dialog layout in dialog units and registers it under IDD_EDIT_MESSAGE_TABLE;
// SetupWindow later hides the etched row frame and the spare edit and puts the row window where
// the frame was.
void RegisterEditorTemplate()
{
    const DWORD tab = WS_TABSTOP;
    RegisterDialogTemplate(IDD_EDIT_MESSAGE_TABLE, {Str(kStrMsgEditCaption), 0, 0, 255, 169,
        WS_CHILD | WS_CAPTION, "MS Sans Serif", 8, {
        LText(Str(kStrMsgTableLabel), IDC_MSG_TABLE_LABEL, 7, 8, 50, 9),
        EditText(IDC_MSG_NAME, 58, 6, 94, 12, ES_AUTOHSCROLL | WS_BORDER | tab),
        LText(Str(kStrMsgTypeLabel), IDC_MSG_TYPE_LABEL, 158, 8, 22, 9),
        ComboBox(IDC_MSG_TYPE, 182, 6, 66, 80, CBS_DROPDOWNLIST | WS_VSCROLL | tab),
        LText(Str(kStrMsgTextLabel), IDC_MSG_TEXT_LABEL, 7, 24, 50, 9),
        ComboBox(IDC_MSG_TEXT_CHOOSER, 58, 22, 94, 80, CBS_DROPDOWNLIST | WS_VSCROLL | tab),
        LText(Str(kStrMsgDecimalsLabel), IDC_MSG_DECIMALS_LABEL, 158, 24, 50, 9),
        EditText(IDC_MSG_DECIMALS, 210, 22, 26, 12, WS_BORDER | tab),
        LText("", IDC_MSG_VALUE_FRAME, 7, 40, 48, 11, SS_ETCHEDFRAME),
        CText(Str(kStrMsgValueHeader), -1, 8, 41, 46, 9),
        LText("", -1, 55, 40, 138, 11, SS_ETCHEDFRAME),
        CText(Str(kStrMsgTextHeader), -1, 56, 41, 136, 9),
        LText("", IDC_MSG_ROW_FRAME, 7, 51, 186, 96, SS_ETCHEDFRAME),
        PushButton(Str(kStrMsgNewEntry), IDC_MSG_NEW_ENTRY, 206, 51, 42, 14, tab),
        PushButton(Str(kStrMsgRemove), IDC_MSG_REMOVE, 206, 69, 42, 14, tab),
        DefPushButton(Str(kStrMsgOk), IDOK, 206, 97, 42, 14, tab),
        PushButton(Str(kStrMsgCancel), IDCANCEL, 206, 115, 42, 14, tab),
        PushButton(Str(kStrMsgHelp), IDC_MSG_HELP, 206, 133, 42, 14, tab),
        EditText(IDC_MSG_SPARE, 0, 0, 1, 1, WS_DISABLED),
    }});
}

// Cuts spaces and tabs from both ends: "  ab \t" gives "ab", and an empty or all-blank text gives
// an empty string.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The frame's shortcuts (Ctrl+S, Ctrl+X/C/V) and Alt+N for New Entry.
void RegisterEditorAccelerators()
{
    std::vector<TAccelerator> table;
    // A copy of the frame's table is the starting point when it is registered, so the editor keeps
    // those shortcuts; without one the table holds Alt+N alone.
    if (const std::vector<TAccelerator>* frame = FindAcceleratorTable(TResId(kFrameAccelerators)))
        table = *frame;
    table.push_back({'N', FALT, IDC_MSG_NEW_ENTRY});
    RegisterAcceleratorTable(TResId(kEditorAccelerators), std::move(table));
}

}  // namespace

// The constructor calls this when the editor's template is not yet registered, so Create always
// finds a layout.
void RegisterMessageTableTemplates()
{
    RegisterEditorTemplate();
    RegisterMessageTableBrowserTemplate();
}

// Returned by reference so other code can read the handle SetupWindow sets, and clear it.
HWND& MessageTableEditorWindow()
{
    return g_editorWindow;
}

HWND& MessageTableBrowserWindow()
{
    return g_browserWindow;
}

bool& MessageTableSaveSucceeded()
{
    return g_saveSucceeded;
}

// Creates and loads the registry only on first use and stores it in the caller's pointer, so every
// later call with that same pointer shares the one instance.
Menv_registry& SharedMessageTableRegistry(Menv_registry*& registry)
{
    if (!registry) {
        registry = new Menv_registry(Menv_registry::kCapacity);
        registry->Load();
    }
    return *registry;
}

const TResponseTable editmsg_Dlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&editmsg_Dlg::CmSaveRecord>(CM_SAVERECORD),
    OnCommand<&editmsg_Dlg::CmNewRecord>(CM_NEWRECORD),
    OnCommand<&editmsg_Dlg::CmDeleteRecord>(CM_DELETERECORD),
    OnCommand<&editmsg_Dlg::CmBrowser>(CM_BROWSER),
    OnCommand<&editmsg_Dlg::CmNewEntry>(IDC_MSG_NEW_ENTRY),
    OnCommand<&editmsg_Dlg::CmRemoveEntry>(IDC_MSG_REMOVE),
    OnCommandEnable<&editmsg_Dlg::CeSaveRecord>(CM_SAVERECORD),
    OnCommandEnable<&editmsg_Dlg::CeDeleteRecord>(CM_DELETERECORD),
    OnCommandEnable<&editmsg_Dlg::CeEnabled>(CM_NEWRECORD),
    OnCommandEnable<&editmsg_Dlg::CeEnabled>(CM_BROWSER),
    OnMessage<&editmsg_Dlg::EvOpenTable>(kOpenMessageTableMessage),
    OnMessage<&editmsg_Dlg::EvRowSelected>(kRowSelectedMessage),
    OnMessage<&editmsg_Dlg::EvSelectionCleared>(kSelectionClearedMessage),
    OnMessage<&editmsg_Dlg::EvClipboardChange>(kMessageTableClipboardMessage),
    OnNotify<&editmsg_Dlg::EvTypeChange>(IDC_MSG_TYPE, CBN_SELCHANGE),
    OnNotify<&editmsg_Dlg::EvDecimalsChange>(IDC_MSG_DECIMALS, EN_CHANGE),
    OnNotify<&editmsg_Dlg::EvNameChange>(IDC_MSG_NAME, EN_CHANGE),
    OnNotify<&editmsg_Dlg::EvTextChosen>(IDC_MSG_TEXT_CHOOSER, CBN_SELCHANGE),
}};

// The child controls are bound to template ids here and get their windows when the dialog is
// created.
editmsg_Dlg::editmsg_Dlg(TMDIClient* client, TResId resId, Menv_registry*& registry, errorcall& errors)
    : TMDIDialog(client, resId, kEditMessageTablePositionId, kEditMessageTableHelp, TResId(IDI_MESSAGE_TABLES),
                 false),
      name_(new TEdit(this, IDC_MSG_NAME, kNameChars + 1)),
      decimalsLabel_(new TStatic(this, IDC_MSG_DECIMALS_LABEL)),
      textLabel_(new TStatic(this, IDC_MSG_TEXT_LABEL)),
      chooser_(new TComboBox(this, IDC_MSG_TEXT_CHOOSER, kChooserLimit)),
      typeBox_(new TComboBox(this, IDC_MSG_TYPE)),
      decimals_(new TSpinNumEdit(this, IDC_MSG_DECIMALS)),
      remove_(new TButton(this, IDC_MSG_REMOVE)),
      errors_(errors),
      client_(client),
      pool_(kTextPoolCapacity),
      registry_(registry)
{
    if (!FindDialogTemplate(IDD_EDIT_MESSAGE_TABLE))
        RegisterMessageTableTemplates();
}

editmsg_Dlg::~editmsg_Dlg()
{
    // Clears the shared handle only when it is this editor's, or when this dialog has no window
    // left to compare it with.
    if (g_editorWindow && (!IsWindow() || g_editorWindow == GetHandle()))
        g_editorWindow = nullptr;
}

void editmsg_Dlg::SetupWindow()
{
    TMDIDialog::SetupWindow();
    g_editorWindow = GetHandle();
    // Raised while setup fills the controls, so the type, decimals and name handlers do not mark
    // the table modified; it is lowered before the focus goes to the name.
    ++showing_;

    // The row window takes the place of frame 152, widened by its scroll bar.
    const TRect frame = TRect(ScreenToClient(ChildWithId(IDC_MSG_ROW_FRAME)->GetWindowRect().TopLeft()),
                              ChildWithId(IDC_MSG_ROW_FRAME)->GetWindowRect().Size());
    // Only the value frame's width is used: it becomes the width of the row window's value column.
    const int valueWidth = ChildWithId(IDC_MSG_VALUE_FRAME)->GetWindowRect().Width();
    ChildWithId(IDC_MSG_ROW_FRAME)->ShowWindow(SW_HIDE);
    ChildWithId(IDC_MSG_SPARE)->ShowWindow(SW_HIDE);
    // The row window is the hidden frame widened by a scroll bar: a 300-pixel frame with a
    // 17-pixel bar makes a 317-pixel window, while Layout gets the frame's own 300 for the lists.
    rows_ = new TDualwin(this, chooser_, typeBox_, decimals_);
    rows_->Attr.X = frame.left;
    rows_->Attr.Y = frame.top;
    rows_->Attr.W = frame.Width() + GetSystemMetrics(SM_CXVSCROLL);
    rows_->Attr.H = frame.Height();
    rows_->Create();
    rows_->Layout(valueWidth, frame.Width(), frame.Height());
    // The rows take the frame's place in the Tab order too: after Decimal
    // Places, before New Entry.
    rows_->SetWindowPos(ChildWithId(IDC_MSG_ROW_FRAME)->GetHandle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    RegisterEditorAccelerators();
    SetAcceleratorTable(TResId(kEditorAccelerators));

    // The type box's indices follow MessageTableTypes, which SelectedType and EvTypeChange rely on
    // to map a selection back to a type code.
    for (const TMessageTableType& type : MessageTableTypes())
        typeBox_->AddString(Str(type.nameId));
    // Decimal places run from 0 to kMostDecimals, the same bounds EvDecimalsChange clamps typed
    // text to.
    decimals_->SetRange(kMostDecimals, 0);
    SetDecimalsText(0);

    pool_.Load();
    SharedMessageTableRegistry(registry_);
    // An unsaved Unsigned Word table numbered -1 is the starting state, the same one LoadTable
    // falls back to.
    table_ = std::make_unique<menv>(&pool_, -1);
    table_->SetDataType(kMsgTypeUnsignedWord);
    number_ = -1;
    ShowTable();
    FillTextChooser();
    rows_->SetRowCount(0);
    rows_->ClearSelection();
    --showing_;
    name_->SetFocus();
}

void editmsg_Dlg::CleanupWindow()
{
    if (g_editorWindow == GetHandle())
        g_editorWindow = nullptr;
    // Closing the editor also asks an open browser to close; the message is posted, so the browser
    // handles it after this cleanup has returned.
    if (g_browserWindow)
        ::PostMessage(g_browserWindow, WM_CLOSE, 0, 0);
    TMDIDialog::CleanupWindow();
}

// ---------------------------------------------------------------- fields

std::int32_t editmsg_Dlg::SelectedType() const
{
    const int index = typeBox_->GetSelIndex();
    // With no valid type selected the table's own type is used, and kMsgTypeNone when there is no
    // table yet.
    if (index < 0 || index >= static_cast<int>(MessageTableTypes().size()))
        return table_ ? table_->GetDataType() : kMsgTypeNone;
    return MessageTableTypes()[index].code;
}

int editmsg_Dlg::ShownDecimals() const
{
    // Reads the table's places, not the edit's text: EvDecimalsChange compares the new text
    // against this value before storing it.
    return table_ ? table_->GetDecimals() : 0;
}

void editmsg_Dlg::SetDecimalsText(int decimals)
{
    // Raised around the text change so the EN_CHANGE it causes is ignored by EvDecimalsChange.
    ++showing_;
    decimals_->SetWindowText(std::to_string(decimals).c_str());
    --showing_;
}

void editmsg_Dlg::EnableDecimals(bool enable)
{
    decimalsLabel_->EnableWindow(enable);
    decimals_->Enable(enable);
}

void editmsg_Dlg::EnableRowControls(bool enable)
{
    textLabel_->EnableWindow(enable);
    chooser_->EnableWindow(enable);
    // Remove stays disabled for a Digital table, whose rows are fixed.
    remove_->EnableWindow(enable && SelectedType() != kMsgTypeDigital);
}

void editmsg_Dlg::SayWhyTablesUnread()
{
    // Only a file that is not there (one put in its place is read again),
    // and only when no table can be read for it, so none is listed.
    adatabase& db = _QSglobals.GetDatabase();
    const std::string path = db.TablePath(kTableMessages);
    // Goes on only when the database is open, reports a problem with the messages table, and the
    // table's file is missing.
    if (!db.IsOpen() || db.TableProblem(kTableMessages).empty() || FileExists(path))
        return;
    const Menv_registry& registry = SharedMessageTableRegistry(registry_);
    std::vector<std::uint8_t> record(0xFFFF);
    std::string name;
    // One registered name whose record reads is enough to say nothing; ids run from 1 up to the
    // registry's capacity, and length is set back to the buffer's size before each read.
    for (std::uint32_t id = 1; id < registry.Capacity(); ++id) {
        std::uint16_t length = 0xFFFF;
        if (registry.GetName(id, name) && db.GetMessage(id, record.data(), length) == DF_OK)
            return;
    }
    char text[1200];
    // snprintf cuts the message to the buffer, so a very long path is truncated.
    std::snprintf(text, sizeof text, Str(kStrMsgTablesUnread), path.c_str());
    errors_.MessageBox(GetHandle(), text, Str(kStrMsgEditCaption), MB_OK | MB_ICONEXCLAMATION);
}

void editmsg_Dlg::Fail(int text, int caption)
{
    errors_.MessageBox(GetHandle(), Str(text), Str(caption), MB_OK | MB_ICONEXCLAMATION);
}

void editmsg_Dlg::TellBrowser(WPARAM what, std::int32_t number)
{
    // Sent rather than posted, so the browser has handled the change before the caller goes on;
    // Save and CmDeleteRecord pass 1 before a name is changed or removed and 0 once a name is in
    // place.
    if (g_browserWindow)
        ::SendMessage(g_browserWindow, kMessageTableChangedMessage, what, static_cast<LPARAM>(number));
}

void editmsg_Dlg::TellMessagePage()
{
    if (MessagePageSlot())
        ::SendMessage(MessagePageSlot(), kMessageTablesChangedMessage, 0, 0);
}

// ---------------------------------------------------------------- rows

std::vector<editmsg_Dlg::TShownRow> editmsg_Dlg::ShownRows() const
{
    std::vector<TShownRow> rows;
    TListBox* values = rows_->GetValueList();
    TListBox* texts = rows_->GetTextList();
    // Rows are paired up to the shorter list, so extra rows in the longer list are left out.
    const int count = std::min(values->GetCount(), texts->GetCount());
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({values->GetString(i), texts->GetString(i), texts->GetItemData(i)});
    return rows;
}

void editmsg_Dlg::SetShownValues(const std::vector<std::string>& values)
{
    TListBox* list = rows_->GetValueList();
    const int selected = list->GetSelIndex();
    // Refills only the value column, keeping the texts and their data, and then reselects the same
    // index in both lists.
    list->ClearList();
    for (const std::string& value : values)
        list->AddString(value.c_str());
    SelectRow(selected);
}

void editmsg_Dlg::SelectRow(int row)
{
    // Both lists have the one selection, or none.
    rows_->GetValueList()->SetSelIndex(row);
    rows_->GetTextList()->SetSelIndex(row);
}

void editmsg_Dlg::SwapRows(int a, int b)
{
    // Each swap deletes and reinserts a string with its item data, first at a and then at b, in
    // both lists; every delete-and-insert pair keeps the count, so index b still names the same
    // place.
    for (TListBox* list : {rows_->GetValueList(), rows_->GetTextList()}) {
        const std::string first = list->GetString(a);
        const std::uintptr_t firstData = list->GetItemData(a);
        const std::string second = list->GetString(b);
        const std::uintptr_t secondData = list->GetItemData(b);
        list->DeleteString(a);
        list->InsertString(second.c_str(), a);
        list->SetItemData(a, secondData);
        list->DeleteString(b);
        list->InsertString(first.c_str(), b);
        list->SetItemData(b, firstData);
    }
}

void editmsg_Dlg::ReformatValues(int from, int to, std::int32_t type)
{
    // Types that MessageTableTypeIndex does not know, and empty tables, are left as they are.
    const int index = MessageTableTypeIndex(type);
    if (index < 0)
        return;
    std::vector<TShownRow> rows = ShownRows();
    if (rows.empty())
        return;
    std::vector<std::string> values;
    values.reserve(rows.size());
    for (const TShownRow& row : rows)
        values.push_back(row.value);
    const TMessageTableType& t = MessageTableTypes()[index];
    // The keys from ReexpressValues, computed with the type's minimum and maximum, decide the row
    // order.
    const std::vector<long double> keys = ReexpressValues(values, from, to, t.minimum, t.maximum);
    // Equal values keep their order, as a bubble sort that swaps only a
    // strictly smaller second value leaves them; a stable sort gives the same
    // order without a quadratic number of swaps on a long table.
    const std::vector<int> order = StableAscendingOrder(keys);
    // An order already ascending, e.g. 0, 1, 2, means every row keeps its place, so the text list
    // and its item data are left untouched and only the values are refilled.
    const bool sorted = std::is_sorted(order.begin(), order.end());
    TListBox* valueList = rows_->GetValueList();
    TListBox* textList = rows_->GetTextList();
    // The selected row stays selected wherever the sort puts it.
    const int selected = valueList->GetSelIndex();
    valueList->ClearList();
    if (!sorted)
        textList->ClearList();
    for (int i : order) {
        valueList->AddString(values[static_cast<std::size_t>(i)].c_str());
        if (!sorted) {
            const int at = textList->AddString(rows[static_cast<std::size_t>(i)].text.c_str());
            textList->SetItemData(at, rows[static_cast<std::size_t>(i)].data);
        }
    }
    // The selection follows its row: if the row at old index 2 comes first in the order, the new
    // selection is 0; no earlier selection stays none.
    const auto moved = std::find(order.begin(), order.end(), selected);
    SelectRow(selected < 0 || moved == order.end() ? -1 : static_cast<int>(moved - order.begin()));
}

// ---------------------------------------------------------------- showing and loading

void editmsg_Dlg::ShowTable()
{
    ++showing_;
    name_->SetWindowText(table_->GetName().c_str());
    const std::int32_t type = table_->GetDataType();
    typeBox_->SetSelIndex(MessageTableTypeIndex(type));
    EnableDecimals(type != kMsgTypeDigital);
    SetDecimalsText(table_->GetDecimals());

    TListBox* values = rows_->GetValueList();
    TListBox* texts = rows_->GetTextList();
    values->ClearList();
    texts->ClearList();
    const int count = table_->GetEntryCount();
    const int decimals = table_->GetDecimals();
    // Integer types store values scaled by ten to the decimals: a stored 1234 with 2 places shows
    // as 12.34, while other types are formatted from the stored value directly.
    const long double scale = std::pow(10.0L, decimals);
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string value;
        // A Digital table's first kDigitalRows rows show fixed value texts whatever is stored; any
        // later rows fall through to the other branches.
        if (type == kMsgTypeDigital && i < kDigitalRows)
            value = DigitalValueTexts()[static_cast<std::size_t>(i)];
        else if (IsIntegerMessageType(type))
            value = FormatReexpressed(table_->GetEntryValue(i) / scale, decimals);
        else
            value = FormatTableValue(table_->GetEntryValue(i), decimals);
        values->AddString(value.c_str());
        const std::int32_t number = table_->GetEntryTextNumber(i);
        // A text number of 0 or below, or one the pool has no text for, shows an empty text, while
        // the item data still keeps the number and flag.
        if (number <= 0 || !pool_.GetName(static_cast<std::uint32_t>(number), text))
            text.clear();
        const int at = texts->AddString(text.c_str());
        texts->SetItemData(at, RowItemData(number, table_->GetEntryFlag(i)));
    }
    // A table just shown counts as unchanged, so leaving it asks nothing.
    modified_ = false;
    --showing_;
}

void editmsg_Dlg::LoadTable(std::int32_t number)
{
    modified_ = false;
    auto table = std::make_unique<menv>(&pool_, number);
    // Number -1, or a record that fails to read, gives a fresh Unsigned Word table, and number_
    // becomes -1 so that Save registers a new name for it.
    if (number == -1 || !table->Read(number)) {
        table = std::make_unique<menv>(&pool_, -1);
        table->SetDataType(kMsgTypeUnsignedWord);
        number = -1;
    }
    table_ = std::move(table);
    number_ = number;
    ShowTable();
    rows_->SetRowCount(table_->GetEntryCount());
    rows_->ClearSelection();
    remove_->EnableWindow(table_->GetEntryCount() > 0 && table_->GetDataType() != kMsgTypeDigital);
}

void editmsg_Dlg::FillTextChooser()
{
    chooser_->ClearList();
    std::string text;
    // Every pool slot from 1 up to the capacity that has a text becomes an entry whose item data
    // is its pool number, which EvTextChosen reads back.
    for (std::uint32_t n = 1; n < pool_.Capacity(); ++n) {
        if (!pool_.GetName(n, text))
            continue;
        const int at = chooser_->AddString(text.c_str());
        chooser_->SetItemData(at, n);
    }
}

// ---------------------------------------------------------------- saving

bool editmsg_Dlg::TrimName(std::string& name)
{
    // Cuts to kNameChars before trimming and writes the result back, so the edit shows exactly
    // what will be saved; showing_ keeps that write from marking the table modified.
    name = Trimmed(name_->GetWindowText().substr(0, kNameChars));
    ++showing_;
    name_->SetWindowText(name.c_str());
    --showing_;
    if (name.empty()) {
        name_->SetFocus();
        return false;
    }
    return true;
}

int editmsg_Dlg::FirstDuplicateRow(const std::vector<TShownRow>& rows, std::int32_t type, int decimals) const
{
    if (type == kMsgTypeDigital)
        return -1;
    // Values compare as they will be stored: " 5.000000" and "5" of a
    // Floating Point table are one value.
    menv probe(nullptr, 0);
    probe.SetDataType(type);
    // Keyed by each value's stored bit pattern, so texts that convert to the same stored value
    // collide; the earlier row's index is returned, e.g. rows 1 and 4 both holding 5 give 1.
    std::unordered_map<std::uint32_t, int> seen;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Blank values are skipped, as no entry is stored for them.
        if (StripBlanks(rows[i].value).empty())
            continue;
        probe.ClearEntries();
        probe.AddEntry();
        probe.SetEntryValue(0, StoredValueOf(rows[i].value, type, decimals));
        const auto [at, fresh] = seen.emplace(probe.GetEntry(0)->GetBits(), static_cast<int>(i));
        if (!fresh)
            return at->second;
    }
    return -1;
}

bool editmsg_Dlg::Save()
{
    // Cleared first, so every early return leaves it false.
    g_saveSucceeded = false;
    // Commits any open in-place edit, so a value or text still being typed is part of what
    // ShownRows reads.
    rows_->CommitEdits();
    std::string name;
    if (!TrimName(name)) {
        Fail(kStrMsgNameMissing, kStrMsgNameMissingCaption);
        return false;
    }
    Menv_registry& registry = SharedMessageTableRegistry(registry_);
    const std::uint32_t holder = registry.Find(name);
    const bool isNew = number_ == -1;
    // A new table needs an unused name and a free id; an existing one may keep its own name but
    // not take another table's.
    if ((isNew && (holder != 0 || registry.FirstFreeId() < 1)) ||
        (!isNew && holder != 0 && holder != static_cast<std::uint32_t>(number_))) {
        Fail(kStrMsgNameTaken, kStrMsgNameTakenCaption);
        return false;
    }

    const std::int32_t type = SelectedType();
    const int decimals = ShownDecimals();
    const std::vector<TShownRow> shown = ShownRows();
    const int duplicate = FirstDuplicateRow(shown, type, decimals);
    if (duplicate >= 0) {
        rows_->ShowRow(duplicate);
        Fail(kStrMsgDuplicates, kStrMsgDuplicatesCaption);
        return false;
    }

    // The rows that are stored, with their texts given numbers of the
    // project's pool as it is now.
    std::vector<const TShownRow*> stored;
    std::vector<TRowText> texts;
    for (const TShownRow& row : shown) {
        if (StripBlanks(row.value).empty())
            continue;
        stored.push_back(&row);
        // texts stays index-aligned with stored, which the entry loop relies on when it reads
        // texts[i].number.
        texts.push_back({RowTextNumber(row.data), row.text});
    }
    // A freshly loaded pool takes the merge, so pool_ stays as it was if the save stops early;
    // pool_ is reloaded from the project only after success.
    auto pool = std::make_unique<pile>(kTextPoolCapacity);
    pool->Load();
    const TPoolMergeResult merged = MergeRowTexts(*pool, texts);
    if (merged == TPoolMergeResult::Full) {
        Fail(kStrMsgPoolFull, kStrMsgPoolFullCaption);
        return false;
    }
    // The packed pool record must fit in 65535 bytes; only a merge that added texts can grow it.
    if (merged == TPoolMergeResult::Added && pool->PackRecord().size() > 65535) {
        Fail(kStrMsgPoolTooLarge, kStrMsgPoolFullCaption);
        return false;
    }

    menv table(pool.get(), number_);
    table.SetName(name);
    // A table with no type is stored as Signed Word.
    table.SetDataType(type == kMsgTypeNone ? kMsgTypeSignedWord : type);
    table.SetDecimals(static_cast<std::uint8_t>(decimals));
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const int at = static_cast<int>(i);
        table.AddEntry();
        // A stored Digital table may hold more than four entries: those
        // after the fourth keep the values they show.
        const bool fixedDigital = type == kMsgTypeDigital && i < static_cast<std::size_t>(kDigitalRows);
        // The first kDigitalRows rows of a Digital table store their index, 0 to 3, whatever value
        // text they show.
        table.SetEntryValue(at, fixedDigital ? static_cast<long double>(i)
                                             : StoredValueOf(stored[i]->value, type, decimals));
        table.SetEntryFlag(at, RowFlag(stored[i]->data));
        table.SetEntryTextNumber(at, texts[i].number);
    }

    // The new texts and the table that names them are one command: a power
    // failure leaves both stored or neither. A command whose journal could
    // not be ended was taken back, and said.
    // A part the project refuses (it has said why; the pool's size was
    // judged above) takes the whole back, and the editor's table, its
    // number and its name as registered stay as they were.
    TableCommand command(_QSglobals.GetDatabase());
    // A nonzero result from storing the pool abandons the command before any table is written.
    if (merged == TPoolMergeResult::Added && pool->Store() != 0) {
        command.Abandon();
        return false;
    }
    if (isNew) {
        std::uint32_t id = 0;
        // Add hands out the new id; if the table or command then fails, the name is removed again
        // so no name points at an unwritten record.
        registry.Add(name, id);
        table.SetNumber(static_cast<std::int32_t>(id));
        if (!table.Save() || !command.Finish()) {
            command.Abandon();
            registry.Remove(name, 1);
            return false;
        }
        number_ = static_cast<std::int32_t>(id);
        TellBrowser(0, number_);
        TellMessagePage();
    } else {
        // The browser finds the entry to take away by the name stored.
        const std::string oldName = table_->GetName();
        const bool renamed = oldName != name;
        // The browser is told with 1 while the old name is still registered and with 0 once the
        // new one is in place; a failed save renames back and tells the browser 0 again.
        if (renamed) {
            TellBrowser(1, number_);
            registry.RenameId(static_cast<std::uint32_t>(number_), name);
        }
        if (!table.Save() || !command.Finish()) {
            command.Abandon();
            if (renamed) {
                registry.RenameId(static_cast<std::uint32_t>(number_), oldName);
                TellBrowser(0, number_);
            }
            return false;
        }
        if (renamed) {
            TellBrowser(0, number_);
            TellMessagePage();
        }
    }

    // The editor goes on with the project's pool and the table as stored.
    pool_.Clear();
    pool_.Load();
    FillTextChooser();
    // Read before LoadTable clears the lists, and restored only if that row still exists.
    const int selected = rows_->GetValueList()->GetSelIndex();
    LoadTable(number_);
    if (selected >= 0 && selected < rows_->GetValueList()->GetCount()) {
        // The row stays selected with its text shown and its controls usable.
        SelectRow(selected);
        // EvRowSelected marks the table modified, which is why modified_ is cleared again after
        // it.
        EvRowSelected(static_cast<WPARAM>(selected), 0);
    }
    modified_ = false;
    g_saveSucceeded = true;
    return true;
}

void editmsg_Dlg::CmSaveRecord()
{
    // The result is not needed here: every failing Save has already shown its message or put the
    // focus on the name.
    Save();
}

void editmsg_Dlg::CmOk()
{
    // The dialog closes only after a save that succeeds; a failed one leaves it open.
    if (Save())
        TMDIDialog::CmOk();
}

bool editmsg_Dlg::CanClose()
{
    // Compares the value texts exactly as shown, e.g. "5" twice, and points the engineer at the
    // first row of a clashing pair before refusing to close.
    const std::vector<TShownRow> rows = ShownRows();
    std::map<std::string, int> first;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows without a value are not stored: no two of them clash.
        if (StripBlanks(rows[i].value).empty())
            continue;
        const auto [at, fresh] = first.emplace(rows[i].value, static_cast<int>(i));
        if (!fresh) {
            rows_->ShowRow(at->second);
            Fail(kStrMsgDuplicates, kStrMsgDuplicatesCaption);
            return false;
        }
    }
    return TMDIDialog::CanClose();
}

bool editmsg_Dlg::HoldsNothingNew()
{
    // True only for an empty name, the Unsigned Word type, no decimal places and no row with a
    // value or text.
    if (!Trimmed(name_->GetWindowText()).empty())
        return false;
    if (SelectedType() != kMsgTypeUnsignedWord || ShownDecimals() != 0)
        return false;
    // A value or text still being typed counts.
    rows_->CommitEdits();
    for (const TShownRow& row : ShownRows()) {
        if (!StripBlanks(row.value).empty() || !row.text.empty())
            return false;
    }
    return true;
}

bool editmsg_Dlg::AskToSave()
{
    // A new table touched and emptied again (a name typed and deleted, the
    // blank row clicked) holds nothing to save: it is dropped unasked, as an
    // untouched one is, and never stops the engineer with a save it refuses.
    if (!modified_ || (number_ == -1 && HoldsNothingNew()))
        return true;
    const int answer = TApp::MessageBox(nullptr, GetHandle(), Str(kStrMsgAskSave), Str(kStrMsgAskSaveCaption),
                                        MB_YESNOCANCEL | MB_ICONQUESTION);
    // Cancel stops the action; No drops the edits and goes on; Yes goes on only if the save
    // succeeds.
    if (answer == IDCANCEL)
        return false;
    return answer != IDYES || Save();
}

void editmsg_Dlg::StartNewTable()
{
    rows_->ClearSelection();
    // The lists are emptied before LoadTable refills them from the fresh table, and NewEntry then
    // adds the one blank row.
    rows_->GetValueList()->ClearList();
    rows_->GetTextList()->ClearList();
    LoadTable(-1);
    rows_->NewEntry();
    // The blank row a new table opens with is not an edit: leaving the
    // untouched table asks nothing.
    modified_ = false;
}

void editmsg_Dlg::CmNewRecord()
{
    if (!AskToSave())
        return;
    StartNewTable();
}

void editmsg_Dlg::CmDeleteRecord()
{
    // A table never saved has no record to delete.
    if (number_ == -1)
        return;
    Menv_registry& registry = SharedMessageTableRegistry(registry_);
    menv stored(&pool_, number_);
    // The name comes from the stored record when it reads and from the table shown otherwise, and
    // it must still be registered.
    const std::string name = stored.Read(number_) ? stored.GetName() : table_->GetName();
    if (registry.Find(name) == 0)
        return;
    if (!AskDeleteMessageTable(GetHandle(), static_cast<std::uint32_t>(number_), name))
        return;
    // A delete the project refuses (it has said why) leaves the table shown
    // and listed; a table whose record is gone already only loses its name.
    if (!IsDeleteDone(_QSglobals.GetDatabase().DeleteMessage(static_cast<std::uint32_t>(number_))))
        return;
    // The browser drops its entry by the name still registered, so it is told before Remove.
    TellBrowser(1, number_);
    registry.Remove(name, 1);
    // The deleted table's edits go with it: saving them would store a table
    // under a number no name is registered for.
    modified_ = false;
    StartNewTable();
    TellMessagePage();
}

bool AskDeleteMessageTable(HWND owner, std::uint32_t number, const std::string& name)
{
    // A table still referred to keeps its number from the next new table,
    // so those displays go on showing no table rather than another one.
    const std::string used = InUseQuestion(Str(kStrMsgTableInUse), name, UseKind::MessageTable, number);
    // An empty question from InUseQuestion means no use was found and the delete goes ahead
    // unasked; otherwise only Yes allows it.
    return used.empty() || TApp::MessageBox(nullptr, owner, used.c_str(), Str(kStrMsgDeleteCaption),
                                            MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void editmsg_Dlg::CmBrowser()
{
    // Only one browser is opened: an open one is brought to the top, through its host window when
    // it has one.
    if (g_browserWindow) {
        if (auto* browser = dynamic_cast<msgbrw*>(GetWindowPtr(g_browserWindow))) {
            if (browser->GetHost())
                browser->GetHost()->BringWindowToTop();
            else
                browser->BringWindowToTop();
        }
        return;
    }
    auto* browser = new msgbrw(client_, registry_);
    // A browser whose window cannot be created is deleted here.
    if (!browser->Create())
        delete browser;
}

void editmsg_Dlg::CmNewEntry()
{
    rows_->NewEntry();
}

void editmsg_Dlg::CmRemoveEntry()
{
    // Fewer than one row left, which includes nothing having been selected, disables the row
    // controls.
    if (rows_->RemoveSelected() < 1)
        EnableRowControls(false);
}

void editmsg_Dlg::CeSaveRecord(TCommandEnabler& enabler)
{
    enabler.Enable(modified_);
}

void editmsg_Dlg::CeDeleteRecord(TCommandEnabler& enabler)
{
    enabler.Enable(number_ != -1);
}

void editmsg_Dlg::CeEnabled(TCommandEnabler& enabler)
{
    enabler.Enable(true);
}

void editmsg_Dlg::CeNewEntry(TCommandEnabler& enabler)
{
    enabler.Enable(true);
}

// ---------------------------------------------------------------- messages

LRESULT editmsg_Dlg::EvOpenTable(WPARAM number, LPARAM)
{
    const auto wanted = static_cast<std::int32_t>(number);
    // When the engineer cancels, the shown table stays and the browser is told to reselect it.
    if (!AskToSave()) {
        // The browser shows the table that stays.
        if (g_browserWindow)
            ::SendMessage(g_browserWindow, kSelectShownTableMessage, 0, static_cast<LPARAM>(number_));
        return 0;
    }
    rows_->GetValueList()->ClearList();
    rows_->GetTextList()->ClearList();
    LoadTable(wanted);
    return 0;
}

LRESULT editmsg_Dlg::EvRowSelected(WPARAM row, LPARAM)
{
    // Selecting any row marks the table modified and enables the text chooser and, except for
    // Digital tables, Remove.
    modified_ = true;
    EnableRowControls(true);
    const std::string text = rows_->GetTextList()->GetString(static_cast<int>(row));
    // The chooser shows the row's own text, or nothing when it has no entry
    // of it: never the text of a row selected before, nor another text that
    // merely begins like it (every text begins with an empty one).
    int shown = -1;
    for (int i = 0; i < chooser_->GetCount() && shown < 0; ++i)
        if (chooser_->GetString(i) == text)
            shown = i;
    chooser_->SetSelIndex(shown);
    return 0;
}

LRESULT editmsg_Dlg::EvSelectionCleared(WPARAM, LPARAM)
{
    chooser_->SetSelIndex(-1);
    EnableRowControls(false);
    return 0;
}

LRESULT editmsg_Dlg::EvClipboardChange(WPARAM cut, LPARAM number)
{
    // A table cut while shown here stays shown as a new, unsaved table:
    // saving it must not write a record under a number whose name is gone,
    // and no save question may bring back what the engineer cut.
    if (cut && number_ != -1 && number_ == static_cast<std::int32_t>(number)) {
        number_ = -1;
        table_->SetNumber(-1);
        modified_ = false;
    }
    // The pool may have new texts.
    pool_.Clear();
    pool_.Load();
    FillTextChooser();
    return 0;
}

bool editmsg_Dlg::MayDropRowsForDigital(int rows)
{
    // Asks only when rows past the fixed kDigitalRows would be lost; with exactly one extra row
    // the singular message is used, otherwise the count is put into the text.
    if (rows <= kDigitalRows)
        return true;
    char text[200];
    if (rows == kDigitalRows + 1)
        std::snprintf(text, sizeof text, "%s", Str(kStrMsgDigitalDropsRow));
    else
        std::snprintf(text, sizeof text, Str(kStrMsgDigitalDropsRows), rows);
    return TApp::MessageBox(nullptr, GetHandle(), text, Str(kStrMsgChangeTypeCaption),
                            MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void editmsg_Dlg::EvTypeChange()
{
    // Ignored while code itself sets the type box.
    if (showing_)
        return;
    const int index = typeBox_->GetSelIndex();
    if (index < 0)
        return;
    const std::int32_t type = MessageTableTypes()[static_cast<std::size_t>(index)].code;
    const std::int32_t before = table_->GetDataType();
    if (type == before)
        return;
    TListBox* values = rows_->GetValueList();
    TListBox* texts = rows_->GetTextList();
    // A refused change puts the previous type back into the box, with showing_ raised so that
    // setting it does not run this handler again.
    if (type == kMsgTypeDigital && !MayDropRowsForDigital(texts->GetCount())) {
        ++showing_;
        typeBox_->SetSelIndex(MessageTableTypeIndex(before));
        --showing_;
        return;
    }
    modified_ = true;
    table_->SetDataType(type);
    // The selected row stays selected while it is there.
    int selected = values->GetSelIndex();
    if (type == kMsgTypeDigital || before == kMsgTypeDigital) {
        // To Digital: its four fixed rows. From Digital: every row, also
        // those after the fourth of a stored table, takes its index as its
        // value, as the first four do, so that none is left without one.
        const int rows = type == kMsgTypeDigital ? kDigitalRows : std::max(kDigitalRows, texts->GetCount());
        values->ClearList();
        for (int i = 0; i < rows; ++i)
            values->AddString(type == kMsgTypeDigital ? DigitalValueTexts()[static_cast<std::size_t>(i)]
                                                      : std::to_string(i).c_str());
        while (texts->GetCount() < rows) {
            const int at = texts->AddString("");
            texts->SetItemData(at, 0);
        }
        while (texts->GetCount() > rows)
            texts->DeleteString(rows);
        rows_->SetRowCount(rows);
        // A selection on a row that was dropped becomes none.
        if (selected >= rows)
            selected = -1;
        SelectRow(selected);
    }
    if (type == kMsgTypeDigital) {
        EnableDecimals(false);
    } else {
        // The same places on both sides reformat the values for the new type's minimum and maximum
        // and reorder the rows without changing their scale.
        ReformatValues(ShownDecimals(), ShownDecimals(), type);
        EnableDecimals(true);
    }
    // With no row selected the row window's selection is cleared too; otherwise the row controls
    // follow the new type.
    if (values->GetSelIndex() < 0)
        rows_->ClearSelection();
    else
        EnableRowControls(true);
}

void editmsg_Dlg::EvDecimalsChange()
{
    if (showing_ || !table_)
        return;
    const std::string text = decimals_->GetWindowText();
    // An empty edit, as while a digit is being retyped, changes nothing until a number is entered.
    if (text.empty())
        return;
    // atoi then clamp: "9" becomes kMostDecimals, and "-1" or letters become 0.
    const int to = std::clamp(std::atoi(text.c_str()), 0, kMostDecimals);
    const int from = ShownDecimals();
    // With no rows, or no change, only the table's places are updated and the table is not marked
    // modified.
    if (to == from || rows_->GetValueList()->GetCount() == 0) {
        table_->SetDecimals(static_cast<std::uint8_t>(to));
        return;
    }
    modified_ = true;
    const std::int32_t type = SelectedType();
    if (type == kMsgTypeFloat) {
        // A Floating Point table stores the value itself: the places change
        // how it is shown, not what it is.
        std::vector<std::string> values;
        for (const TShownRow& row : ShownRows())
            values.push_back(IsBlankValue(row.value) ? row.value : FormatReexpressed(ReadValueText(row.value), to));
        SetShownValues(values);
    } else {
        // Other types pass both place counts to ReformatValues, which re-expresses and reorders
        // the rows.
        ReformatValues(from, to, type);
    }
    // Stored last, so ShownDecimals still gave the old places as from above.
    table_->SetDecimals(static_cast<std::uint8_t>(to));
}

void editmsg_Dlg::EvNameChange()
{
    if (!showing_)
        modified_ = true;
}

void editmsg_Dlg::EvTextChosen()
{
    const int chosen = chooser_->GetSelIndex();
    if (chosen < 0)
        return;
    // The item data is the pool number FillTextChooser stored for that entry.
    const auto number = static_cast<std::int32_t>(chooser_->GetItemData(chosen));
    if (number < 0)
        return;
    TListBox* texts = rows_->GetTextList();
    const int row = texts->GetSelIndex();
    if (row < 0)
        return;
    std::string text = chooser_->GetString(chosen);
    // Texts longer than kMostMessageTextChars are cut to that length.
    if (text.size() > static_cast<std::size_t>(kMostMessageTextChars))
        text.resize(kMostMessageTextChars);
    // Replaced by delete and insert so the row's text and its item data, the chosen number with
    // flag 0, change together, and the row is then reselected.
    texts->DeleteString(row);
    texts->InsertString(text.c_str(), row);
    texts->SetItemData(row, RowItemData(number, 0));
    texts->SetSelIndex(row);
    modified_ = true;
}

// ---------------------------------------------------------------- registration

void RegisterMessageTableEditor()
{
    RegisterEditorFactory(TEditorKind::MessageTables, [](TMDIClientWin& client, const TEditorRequest& request) {
        // The static fallbacks let a request without a registry or error reporter still build an
        // editor; all such editors then share the one registry pointer, made on first use.
        static Menv_registry* none = nullptr;
        static errorcall quiet;
        auto* editor = new editmsg_Dlg(&client, TResId(IDD_EDIT_MESSAGE_TABLE),
                                       request.registry ? *request.registry : none,
                                       request.errors ? *request.errors : quiet);
        if (!editor->Create()) {
            delete editor;
            return TEditorWindows{};
        }
        // Called after creation, so any unread-tables message has the editor's window as its
        // owner.
        editor->SayWhyTablesUnread();
        return TEditorWindows{editor, editor->GetHost()};
    });
    RegisterMessageTableTemplates();
    // These commands are registered as window commands, so the frame can route them to the editor.
    for (UINT id : {CM_NEWRECORD, CM_SAVERECORD, CM_DELETERECORD, CM_BROWSER, CM_CUT, CM_COPY, CM_PASTE})
        RegisterWindowCommand(id);
    // The embedded picture becomes the icon only when no icon resource is registered under that
    // id.
    if (!HasIconResource(TResId(IDI_MESSAGE_TABLES))) {
        if (const EmbeddedFile* icon = FindEmbeddedFile(MessageTablePictureFiles(), "message_tables.xpm"))
            RegisterIconResource(TResId(IDI_MESSAGE_TABLES), icon->data, icon->size);
    }
}
