/*
 * Builds dialogs 4000 and 5700 and implements the port page. The constructor makes one TDataRadio
 * for each id from 128 to 143, each carrying its code from kRadioCodes. First-port pages with a
 * connection also get a drop list. Load and ReloadCodes read record 100 (and record 120) into
 * codes_ and connectionIndex_, and ShowCodes checks the matching radios. Clicks and selections
 * change those values and call SetChanged, which also switches the sheet's Apply button. Apply
 * calls Store only when something changed; Store writes through a journal that is undone when any
 * step fails.
 */
#include "plintvlr/comms/ui/port_page.h"

#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/record_journal.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/mdi_dialog.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/property_sheet.h"

#include <optional>
#include <vector>

namespace {

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kFirstRadio = WS_GROUP | WS_TABSTOP;
constexpr int kHelpFirstPort = 201;
constexpr int kHelpSecondPort = 202;
constexpr int kBaudGroup = 150;
constexpr int kDataGroup = 151;
constexpr int kStopGroup = 152;
constexpr int kParityGroup = 153;

// The codes the radios stand for, from IDC_PORT_BAUD_FIRST on.
constexpr std::uint8_t kRadioCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 3, 1, 3, 1, 2, 3};

// Traced by index id − 128: radios 128–136 carry codes 0–8, data 7 and 8 carry 2 and 3, stop 1 and
// 2 carry 1 and 3, and parity none, odd and even carry 1, 2 and 3. The first radio of each group
// gets WS_GROUP | WS_TABSTOP, which starts a new group.
std::vector<TDialogItem> PortPageItems()
{
    std::vector<TDialogItem> items = {GroupBox(Str(kStrPortBaudRate), kBaudGroup, 6, 4, 60, 124)};
    static const char* const kBaudTexts[] = {"110", "150", "300", "600", "1200", "2400", "4800", "9600", "19200"};
    // The baud radio of index i sits at y = 16 + 12i; for example, "19200" (i = 8) sits at 112,
    // inside a box that ends at 128.
    for (int i = 0; i < kBaudCodeCount; ++i)
        items.push_back(AutoRadioButton(kBaudTexts[i], IDC_PORT_BAUD_FIRST + i, 14, 16 + 12 * i, 44, 10,
                                        i == 0 ? kFirstRadio : 0));
    items.insert(items.end(), {
        GroupBox(Str(kStrPortDataBits), kDataGroup, 74, 4, 60, 40),
        AutoRadioButton("7", IDC_PORT_DATA_7, 82, 16, 44, 10, kFirstRadio),
        AutoRadioButton("8", IDC_PORT_DATA_8, 82, 28, 44, 10),
        GroupBox(Str(kStrPortStopBits), kStopGroup, 142, 4, 60, 40),
        AutoRadioButton("1", IDC_PORT_STOP_1, 150, 16, 44, 10, kFirstRadio),
        AutoRadioButton("2", IDC_PORT_STOP_2, 150, 28, 44, 10),
        GroupBox(Str(kStrPortParity), kParityGroup, 74, 50, 60, 52),
        AutoRadioButton(Str(kStrParityNone), IDC_PORT_PARITY_NONE, 82, 62, 44, 10, kFirstRadio),
        AutoRadioButton(Str(kStrParityOdd), IDC_PORT_PARITY_ODD, 82, 74, 44, 10),
        AutoRadioButton(Str(kStrParityEven), IDC_PORT_PARITY_EVEN, 82, 86, 44, 10),
    });
    return items;
}

PortSettingsRecord ReadPortSettings(adatabase& db, bool& found)
{
    const auto stored = ReadSystemRecordBytes(db, kRecPortSettings);
    found = stored.has_value();
    // found tells whether record 100 was read; a missing record gives a default-constructed one.
    return found ? PortSettingsRecord(*stored) : PortSettingsRecord();
}

std::optional<ConnectionRecord> ReadConnection(adatabase& db)
{
    const auto stored = ReadSystemRecordBytes(db, kRecConnection);
    return stored ? std::optional<ConnectionRecord>(ConnectionRecord(*stored)) : std::nullopt;
}

}  // namespace

void RegisterPortPageTemplates()
{
    // Dialog 5700 is the 4000 layout plus a connection label and drop list on the right, 230 units
    // wide instead of 210.
    RegisterDialogTemplate(IDD_PORT_PAGE, {"", 0, 0, 210, 132, kPageStyle, "MS Sans Serif", 8, PortPageItems()});
    std::vector<TDialogItem> items = PortPageItems();
    items.push_back(LText(Str(kStrPortConnection), IDC_PORT_CONNECTION_LABEL, 142, 52, 62, 8));
    items.push_back(ComboBox(IDC_PORT_CONNECTION, 142, 62, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
    RegisterDialogTemplate(IDD_PORT_PAGE_CONNECTION, {"", 0, 0, 230, 132, kPageStyle, "MS Sans Serif", 8, items});
}

// Every radio goes to one handler, which finds the field to set from the id.
const TResponseTable TPortPage::Responses{&TPropertyPage::Responses, {
    OnNotify<&TPortPage::EvRadioClicked>(128, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(129, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(130, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(131, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(132, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(133, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(134, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(135, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(136, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(137, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(138, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(139, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(140, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(141, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(142, BN_CLICKED),
    OnNotify<&TPortPage::EvRadioClicked>(143, BN_CLICKED),
    OnNotify<&TPortPage::EvConnectionChanged>(IDC_PORT_CONNECTION, CBN_SELCHANGE),
}};

TPortPage::TPortPage(TPropertySheet* sheet, bool firstPort, bool connection)
    : TPropertyPage(sheet, firstPort && connection ? IDD_PORT_PAGE_CONNECTION : IDD_PORT_PAGE,
                    Str(firstPort ? kStrPortPageCom1 : kStrPortPageCom2)),
      firstPort_(firstPort),
      connection_(connection)
{
    // Registers both layouts when either one is missing.
    if (!FindDialogTemplate(IDD_PORT_PAGE) || !FindDialogTemplate(IDD_PORT_PAGE_CONNECTION))
        RegisterPortPageTemplates();
    for (std::size_t i = 0; i < radios_.size(); ++i)
        radios_[i] = new TDataRadio(this, IDC_PORT_BAUD_FIRST + static_cast<int>(i), kRadioCodes[i]);
    // Other pages leave connectionList_ null; HasConnection is false for them, so it is never
    // used.
    if (HasConnection())
        connectionList_ = new TComboBox(this, IDC_PORT_CONNECTION);
}

TPortPage::~TPortPage() = default;

void TPortPage::SetupWindow()
{
    TPropertyPage::SetupWindow();
    if (connectionList_) {
        // RS232 is always index 0. Text panels add one RS485 entry and other panels add two, so an
        // index means different things on the two kinds of panel.
        connectionList_->AddString(Str(kStrConnectionRs232));
        if (Quellstor(_QSglobals.GetDatabase().GetPanelType()).IsTextPanel()) {
            connectionList_->AddString(Str(kStrConnectionRs485));
        } else {
            connectionList_->AddString(Str(kStrConnectionRs485Full));
            connectionList_->AddString(Str(kStrConnectionRs485Half));
        }
        connectionList_->SetSelIndex(0);
    }
    Load();
}

void TPortPage::Load()
{
    // Load is public and may run before the window exists; SetupWindow calls it again later.
    if (!IsWindow())
        return;
    if (HasConnection()) {
        const std::optional<ConnectionRecord> connection = ReadConnection(_QSglobals.GetDatabase());
        // A missing record 120 counts as index 0.
        connectionIndex_ = connection ? connection->Index() : 0;
        // An index the list lacks selects nothing and is kept.
        connectionList_->SetSelIndex(connectionIndex_ < connectionList_->GetCount() ? connectionIndex_ : -1);
    }
    ReloadCodes();
}

void TPortPage::ReloadCodes()
{
    if (!IsWindow())
        return;
    adatabase& db = _QSglobals.GetDatabase();
    bool found = false;
    const PortSettingsRecord ports = ReadPortSettings(db, found);
    // A record that cannot be read leaves the page at a new project's settings.
    codes_ = found ? ports.Group(firstPort_ ? 0 : 1) : SerialCodes{};
    ShowCodes();
    bool connectionChosen = false;
    if (HasConnection()) {
        const std::optional<ConnectionRecord> connection = ReadConnection(db);
        // Load has just made the two equal. Only a ReloadCodes call on its own can find a pending
        // connection choice here, and it keeps that choice changed.
        connectionChosen = connectionIndex_ != (connection ? connection->Index() : 0);
    }
    SetChanged(connectionChosen);
}

void TPortPage::ShowCodes()
{
    const auto check = [&](int id, bool on) {
        radios_[static_cast<std::size_t>(id - IDC_PORT_BAUD_FIRST)]->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    };
    for (int i = 0; i < kBaudCodeCount; ++i)
        check(IDC_PORT_BAUD_FIRST + i, codes_.baud == i);
    check(IDC_PORT_DATA_7, codes_.dataBits == 2);
    check(IDC_PORT_DATA_8, codes_.dataBits != 2);
    check(IDC_PORT_STOP_1, codes_.stopBits != 3);
    check(IDC_PORT_STOP_2, codes_.stopBits == 3);
    check(IDC_PORT_PARITY_NONE, codes_.parity != 2 && codes_.parity != 3);
    check(IDC_PORT_PARITY_ODD, codes_.parity == 2);
    check(IDC_PORT_PARITY_EVEN, codes_.parity == 3);
}

LRESULT TPortPage::EvRadioClicked(WPARAM wParam, LPARAM)
{
    const int id = LOWORD(wParam);
    TDataRadio* radio = radios_[static_cast<std::size_t>(id - IDC_PORT_BAUD_FIRST)];
    // The first button of the page can hear a click as the focus comes into
    // its group without being chosen.
    if (id == IDC_PORT_BAUD_FIRST && radio->GetCheck() != BST_CHECKED)
        return 0;
    std::uint8_t* field = &codes_.parity;
    // Ids below 137 set baud, below 139 data bits, below 141 stop bits, and the rest parity. For
    // example, clicking 140 sets stopBits to 3.
    if (id < IDC_PORT_DATA_7)
        field = &codes_.baud;
    else if (id < IDC_PORT_STOP_1)
        field = &codes_.dataBits;
    else if (id < IDC_PORT_PARITY_NONE)
        field = &codes_.stopBits;
    // Clicking the radio that is already chosen does not enable Apply.
    if (*field != radio->GetData()) {
        *field = radio->GetData();
        SetChanged(true);
    }
    return 0;
}

void TPortPage::EvConnectionChanged()
{
    const int index = connectionList_->GetSelIndex();
    // An index of −1 (no selection) is ignored.
    if (index >= 0 && index != connectionIndex_) {
        connectionIndex_ = index;
        SetChanged(true);
    }
}

void TPortPage::SetChanged(bool changed)
{
    changed_ = changed;
    // Only a TFitPropSheet whose window exists gets its Apply button switched; on other sheets
    // only the flag is set.
    if (auto* sheet = dynamic_cast<TFitPropSheet*>(GetSheet()); sheet && sheet->IsWindow())
        sheet->EnableApply(changed);
}

bool TPortPage::Store()
{
    adatabase& db = _QSglobals.GetDatabase();
    // Records 100 and 120 are stored both or neither.
    RecordJournal journal(db);
    bool found = false;
    PortSettingsRecord ports = ReadPortSettings(db, found);
    // A missing record is made as a new project has it, with the project's
    // protocol in its word: "none" there would lose the protocol at the
    // next opening.
    if (!found)
        ports.SetProtocol(db.GetProtocol());
    // Only this port's group is replaced; the other port's group keeps what was read.
    ports.SetGroup(firstPort_ ? 0 : 1, codes_);
    bool stored = journal.Put(kTableSystem, kRecPortSettings, ports.Bytes()) == DF_OK;
    if (stored && HasConnection()) {
        ConnectionRecord connection = ReadConnection(db).value_or(ConnectionRecord());
        connection.SetIndex(connectionIndex_);
        // Index 0 deletes record 120, matching ReadConnection's reading of a missing record as
        // index 0.
        stored = (connectionIndex_ == 0 ? journal.Delete(kTableSystem, kRecConnection)
                                        : journal.Put(kTableSystem, kRecConnection, connection.Bytes())) == DF_OK;
    }
    // A failed Commit is undone in the same way as a failed write.
    if (!stored || !journal.Commit()) {
        journal.Undo();
        return false;
    }
    SetChanged(false);
    return true;
}

int TPortPage::SetActive(TNotify& notify)
{
    // Puts this page's flag back on the shared Apply button, which another page may have switched.
    SetChanged(changed_);
    return TPropertyPage::SetActive(notify);
}

int TPortPage::Apply(TNotify& notify)
{
    // Not stored: the sheet stays open on this page with its choices.
    if (changed_ && !Store())
        return PSNRET_INVALID;
    return TPropertyPage::Apply(notify);
}

void TPortPage::Help(TNotify& notify)
{
    TPropertyPage::Help(notify);
    // The topic depends on the port: 201 for the first port and 202 for the second.
    ShowHelpTopic(GetHandle(), firstPort_ ? kHelpFirstPort : kHelpSecondPort);
}
