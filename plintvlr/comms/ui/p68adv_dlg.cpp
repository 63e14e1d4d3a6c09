/*
 * Edits the node network settings of one protocol record: single node or multidrop, read-only or
 * read-write, and, for multidrop, the list of node names. SetupWindow shows the stored settings
 * and treats an empty name list as single node. The radio handlers enable or clear the name
 * controls, Add and Remove edit the list, and the name box's focus handlers make Enter add the
 * name being typed. OK takes any pending typed name, reads the buttons and the list into the
 * settings, and hands the record to Finish.
 */
#include "plintvlr/comms/ui/p68adv_dlg.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/dialog_template.h"

namespace {

constexpr DWORD kHelpContext = 316;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

}  // namespace

void RegisterP68AdvancedTemplate()
{
    RegisterDialogTemplate(IDD_P68_ADVANCED, {Str(kStrNodeNetCaption), 0, 0, 246, 118, kDialogStyle,
        "MS Sans Serif", 8, {
        GroupBox(Str(kStrPlcConfiguration), -1, 6, 4, 92, 38),
        AutoRadioButton(Str(kStrSingleNode), IDC_P68_SINGLE_NODE, 14, 16, 76, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrMultidrop), IDC_P68_MULTIDROP, 14, 28, 76, 10),
        GroupBox(Str(kStrPlcAccess), -1, 6, 48, 92, 38),
        AutoRadioButton(Str(kStrReadOnly), IDC_P68_READ_ONLY, 14, 60, 76, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrReadWrite), IDC_P68_READ_WRITE, 14, 72, 76, 10),
        GroupBox(Str(kStrNodeIdentification), -1, 104, 4, 136, 82),
        LText(Str(kStrEnterNodeName), IDC_P68_NAME_LABEL, 174, 16, 62, 8),
        EditText(IDC_P68_NAME, 174, 26, 60, 12, WS_GROUP),
        PushButton(Str(kStrAddNode), IDC_P68_ADD, 174, 44, 60, 14),
        ListBox(IDC_P68_NAMES, 110, 16, 58, 64, WS_VSCROLL | WS_TABSTOP),
        PushButton(Str(kStrRemoveNode), IDC_P68_REMOVE, 174, 64, 60, 14),
        DefPushButton(Str(kStrAdvancedOk), IDOK, 42, 96, 50, 14, WS_GROUP),
        PushButton(Str(kStrAdvancedCancel), IDCANCEL, 98, 96, 50, 14),
        PushButton(Str(kStrAdvancedHelp), IDC_P68_HELP, 154, 96, 50, 14),
    }});
}

const TResponseTable p68advDlg::Responses{&TDialog::Responses, {
    OnNotify<&p68advDlg::SingleNode>(IDC_P68_SINGLE_NODE, BN_CLICKED),
    OnNotify<&p68advDlg::Multidrop>(IDC_P68_MULTIDROP, BN_CLICKED),
    OnNotify<&p68advDlg::Add>(IDC_P68_ADD, BN_CLICKED),
    OnNotify<&p68advDlg::Remove>(IDC_P68_REMOVE, BN_CLICKED),
    OnCommand<&p68advDlg::CmHelp>(IDC_P68_HELP),
    OnNotify<&p68advDlg::NameFocused>(IDC_P68_NAME, EN_SETFOCUS),
    OnNotify<&p68advDlg::NameLeft>(IDC_P68_NAME, EN_KILLFOCUS),
}};

// The name box takes kNodeNameLength characters plus the terminator.
p68advDlg::p68advDlg(TWindow* parent, std::uint16_t key, RecordBytes shown, TResId resId, TModule* module)
    : TAdvancedProtocolDlg(parent, resId.IsNull() ? TResId(IDD_P68_ADVANCED) : resId, key, std::move(shown),
                           kHelpContext, module),
      single_(new TRadioButton(this, IDC_P68_SINGLE_NODE)),
      multidrop_(new TRadioButton(this, IDC_P68_MULTIDROP)),
      readOnly_(new TRadioButton(this, IDC_P68_READ_ONLY)),
      readWrite_(new TRadioButton(this, IDC_P68_READ_WRITE)),
      names_(new TListBox(this, IDC_P68_NAMES)),
      name_(new TEdit(this, IDC_P68_NAME, kNodeNameLength + 1))
{
    if (!FindDialogTemplate(IDD_P68_ADVANCED))
        RegisterP68AdvancedTemplate();
}

p68advDlg::~p68advDlg() = default;

void p68advDlg::SetupWindow()
{
    TAdvancedProtocolDlg::SetupWindow();
    // A record that cannot be read shows NodeNetSettings' defaults.
    const NodeNetSettings settings = LoadNodeNetSettings(Shown()).value_or(NodeNetSettings{});
    (settings.readWrite ? readWrite_ : readOnly_)->SetCheck(BST_CHECKED);
    (settings.names.empty() ? single_ : multidrop_)->SetCheck(BST_CHECKED);
    for (const std::string& name : settings.names)
        names_->AddString(name.c_str());
    name_->SetWindowText("");
    // The name controls are enabled only when names were stored, matching the multidrop button
    // just checked.
    EnableNodes(!settings.names.empty());
}

void p68advDlg::EnableNodes(bool enable)
{
    // Each id is one of the template's controls, so ChildWithId finds all five here.
    for (int id : {IDC_P68_NAMES, IDC_P68_NAME_LABEL, IDC_P68_NAME, IDC_P68_ADD, IDC_P68_REMOVE})
        ChildWithId(id)->EnableWindow(enable);
}

// The first radio button can hear a click as the focus comes into its
// group: only a checked button acts.
void p68advDlg::SingleNode()
{
    if (single_->GetCheck() != BST_CHECKED)
        return;
    // Switching to single node drops every listed name and any typed text.
    EnableNodes(false);
    names_->ClearList();
    name_->SetWindowText("");
}

void p68advDlg::Multidrop()
{
    if (multidrop_->GetCheck() == BST_CHECKED)
        EnableNodes(true);
}

// While a name is typed, Enter adds it: the field's button is the default.
void p68advDlg::NameFocused()
{
    SetDefaultId(IDC_P68_ADD);
}

void p68advDlg::NameLeft()
{
    SetDefaultId(IDOK);
}

void p68advDlg::TakeTypedName()
{
    // Longer text is cut to kNodeNameLength characters before it is checked.
    const std::string name = name_->GetWindowText().substr(0, kNodeNameLength);
    // An empty name would store a node without a name; a name the list
    // holds already (in any case) is not added twice.
    if (!name.empty() && names_->GetCount() < kMaxNodeNames && names_->FindExactString(name.c_str(), -1) < 0)
        names_->AddString(name.c_str());
    // The box is emptied even when the name is not added, for example a duplicate, or a list
    // already holding kMaxNodeNames names.
    name_->SetWindowText("");
}

void p68advDlg::Add()
{
    TakeTypedName();
    // Focus returns to the name box for the next name, which keeps Add as the default button.
    name_->SetFocus();
}

void p68advDlg::Remove()
{
    const int index = names_->GetSelIndex();
    // With no selection nothing is removed.
    if (index >= 0)
        names_->DeleteString(index);
}

void p68advDlg::CmOk()
{
    // A name typed and not yet added is the engineer's too.
    if (single_->GetCheck() != BST_CHECKED)
        TakeTypedName();
    NodeNetSettings settings;
    // Read-write is stored whenever read-only is not checked.
    settings.readWrite = readOnly_->GetCheck() != BST_CHECKED;
    // In single node mode the list is skipped and the settings keep no names, which SetupWindow
    // later reads as single node.
    if (single_->GetCheck() != BST_CHECKED) {
        for (int i = 0; i < names_->GetCount(); ++i)
            settings.names.push_back(names_->GetString(i));
    }
    // The record is built from this dialog's key and the settings read above.
    Finish(NodeNetRecord(Key(), settings));
}
