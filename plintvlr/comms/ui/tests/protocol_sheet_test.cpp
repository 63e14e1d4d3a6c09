// The protocol and port settings sheet as an engineer uses it: opened from
// the frame's menu, protocols and ports chosen in the lists, the advanced
// dialogs filled in, message boxes answered, the keyboard, then the records
// on disk, checked byte for byte against their layouts.

#include "plintvlr/comms/ui/protocol_sheet.h"

#include "plintvlr/comms/ui/dorv_dlg.h"
#include "plintvlr/comms/ui/p68adv_dlg.h"
#include "plintvlr/comms/ui/phostc_dlg.h"
#include "plintvlr/comms/ui/port_page.h"
#include "plintvlr/comms/ui/tests/protocol_sheet_fixture.h"
#include "platform/ui/controls/check_box.h"
#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/help.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace channel_project;

constexpr const char* kLinearLink = "09: Ostmark LinearLink";
constexpr const char* kLinearLinkPlus = "141: Ostmark LinearLink Plus";
constexpr int kEvents = 702;
constexpr int kCommsErrors = 704;

// Type 14 has two ports, so both channels get a protocol and a port here. OK asks once per port
// whether to take the protocol's recommended settings, then writes records 122, 100 and 102. A
// second opening must show the stored choices with nothing marked changed.
TEST_F(ProtocolSheetTest, TwoChannelsOfANewProjectAreStoredAsLaidOut)
{
    adatabase& db = Open(14);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        // Channel B's protocol list is enabled only once channel A has a protocol, as the check
        // after the two channel A choices shows.
        EXPECT_FALSE(Enabled(page, IDC_PROTOCOL_B)) << "no channel B before channel A";
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        driver.SelectComboItem(page, IDC_PORT_A, "COM1");
        EXPECT_TRUE(Enabled(page, IDC_PROTOCOL_B));
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kLinearLinkPlus);
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        // AnswerMessageBox queues the answer for a coming box. Yes takes the recommended settings
        // quoted, and No keeps what the port page holds.
        driver.AnswerMessageBox(IDYES);  // 9600,8,2,None on COM1
        driver.AnswerMessageBox(IDNO);   // 19200,8,1,Even on COM2
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    // Exactly one settings question per channel, in channel order, each captioned with the port it
    // concerns.
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Modify COM1 Settings");
    EXPECT_EQ(driver.MessageBoxes()[1].caption, "Modify COM2 Settings");
    // Record 122 is a two-byte head followed by one ChannelRowHex row per channel, in channel
    // order, each built from the protocol's number and display name.
    EXPECT_EQ(Record(db, 8, 122),
              HexVector("7A 00" + ChannelRowHex("09 00 | 00", kLinearLink) + ChannelRowHex("8D 00 | 01", kLinearLinkPlus)));
    // 74 bytes is the two-byte head plus two rows, so each channel row takes (74 - 2) / 2 = 36
    // bytes.
    EXPECT_EQ(Record(db, 8, 122).size(), 74u);
    // Record 100 holds one four-byte group per port, COM1's first (the comm port runs below bear
    // this out), then a two-byte field. Yes rewrote COM1's group, while No left COM2's group at
    // its starting values.
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 01 03 03 | 08 01 01 03 | 09 00"));
    // Record 102 is 71 bytes and carries channel A's display name as a NUL-terminated string from
    // offset 38.
    const Bytes info = Record(db, 8, 102);
    ASSERT_EQ(info.size(), 71u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[38])), kLinearLink);

    // The reopened sheet reads the stored records back, so every list shows what was chosen and
    // the page starts unchanged.
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), kLinearLink);
        EXPECT_EQ(Shown(page, IDC_PORT_A), "COM1");
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_B), kLinearLinkPlus);
        EXPECT_EQ(Shown(page, IDC_PORT_B), "COM2");
        EXPECT_FALSE(page.IsChanged());
    });
}

// What the protocol page holds (other protocols, an advanced dialog's
// "Ok") and a port page change stay out of the project until the sheet is
// applied: Cancel leaves every table file as it was.
TEST_F(ProtocolSheetTest, TheSheetIsOneTransaction)
{
    // Channel A starts on protocol 68, and record 123 is put in place as that protocol's advanced
    // record, so the run can watch it being kept or removed.
    adatabase& db = Open(14, 68);
    const Bytes nodeNet = HexVector("7B 00 44 00 01 01 00 50 4C 43 31 00 00 00 00");
    PutSystem(db, 123, nodeNet);
    // The same edits are replayed under Cancel, the close box and OK. Channel A moves to protocol
    // 2, which has no advanced dialog. Channel B gets 80 on COM2 with node ID 17 confirmed in its
    // dialog, and the first port page gets 9600.
    const auto steps = [&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "02: Morvik HexLink");
        EXPECT_FALSE(Enabled(page, IDC_ADVANCED_A));
        driver.SelectComboItem(page, IDC_PROTOCOL_B, "80: Host Computer Link");
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        RunAdvanced(page, IDC_ADVANCED_B, [&](TDialog& d) {
            Retype(d, IDC_HOSTCOMMS_NODE_ID, "17");
            driver.Click(d, IDOK);
        });
        ShowPage(sheet, 1);
        driver.Click(sheet.GetFirstPortPage(), 135);  // 9600
    };
    // Every table file in the project folder, byte for byte, is compared with this snapshot after
    // each cancelled sheet.
    const auto before = Tables();
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        steps(sheet, page);
        driver.Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Tables(), before);
    // The advanced dialog's OK touched nothing on disk: record 123 is still the one put before the
    // sheet.
    EXPECT_EQ(Record(db, 8, 123), nodeNet);

    // The close box is a Cancel too.
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        steps(sheet, page);
        driver.CloseBox(sheet);
    });
    EXPECT_EQ(Tables(), before);

    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        steps(sheet, page);
        // The answers are consumed in the order the boxes come, COM1's question first.
        driver.AnswerMessageBox(IDNO);  // protocol 2's settings for COM1, where 9600 is chosen
        driver.AnswerMessageBox(IDNO);  // protocol 80's settings for COM2
        driver.Click(sheet, IDOK);
    });
    // Both queued answers were used, so applying asked exactly two questions.
    EXPECT_EQ(driver.PendingAnswers(), 0);
    // Leaving protocol 68 removes its advanced record 123, and record 124 is written for protocol
    // 80 with the node ID typed.
    EXPECT_EQ(Record(db, 8, 123), Bytes{});
    EXPECT_EQ(Record(db, 8, 124), HexVector("7C 00 | 50 00 | 11"));
    // COM1's group now holds the 9600 clicked, stored as 07 like the 9600 group in the first run.
    // The trailing field follows channel A's new protocol, 2.
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 01 01 03 | 08 01 01 03 | 02 00"));
}

// Panel type 11 has no Dorv card. A protocol 91 project with record 123 opens a sheet that only
// looks, and every file must stay as it was; only an applied OK removes the record.
TEST_F(ProtocolSheetTest, OpeningThePageOnAPanelWithoutTheAdvancedDialogDeletesNothingUntilApplied)
{
    adatabase& db = Open(11, 91);
    const Bytes dorv = HexVector("7B 00 5B 00 00 D0 E0 03 00 01 10 00");
    PutSystem(db, 123, dorv);
    const auto before = Tables();
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_FALSE(Enabled(page, IDC_ADVANCED_A)) << "type 11 has no Dorv card";
        EXPECT_FALSE(Enabled(page, IDC_ADVANCED_GROUP));
    });
    EXPECT_EQ(Tables(), before);
    // OK with no edit still applies the page, and that is what drops record 123.
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg&) { driver.Click(sheet, IDOK); });
    EXPECT_EQ(Record(db, 8, 123), Bytes{});
}

// With an analog tag in the project, moving channel A from protocol 0 to 9 is refused at OK. The
// refusal must keep the sheet open with the choice and leave the files alone.
TEST_F(ProtocolSheetTest, ARefusedChangeKeepsTheSheetOpenOnTheProtocolPage)
{
    adatabase& db = Open(14, 0);
    AddAnalogTag(db, "FLOW", 1);
    const auto before = Tables();
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        ShowPage(sheet, 1);
        // Queued for the "Operation Error" box that the OK click below brings.
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDOK);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].caption, "Operation Error");
        EXPECT_TRUE(sheet.IsExecuting());
        // The sheet turns back to the protocol page, index 0, although port page 1 was showing
        // when OK was clicked.
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), kLinearLink);
        EXPECT_TRUE(page.IsChanged());
        driver.Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Tables(), before);
}

// Clicking a sort order writes ProtocolView in the APP section of the profile right away, not at
// OK. It also swaps which of the two protocol lists is visible.
TEST_F(ProtocolSheetTest, NameOrderIsKeptInTheProfileAtOnce)
{
    Open(14);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_TRUE(page.ChildWithId(IDC_PROTOCOL_A)->IsWindowVisible());
        // Number order starts with protocol 0.
        EXPECT_EQ(Entries(page, IDC_PROTOCOL_A).front(), "00: Simulation(default init)");
        driver.Click(page, IDC_SORT_BY_NAME);
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByName");
        EXPECT_FALSE(page.ChildWithId(IDC_PROTOCOL_A)->IsWindowVisible());
        EXPECT_TRUE(page.ChildWithId(IDC_PROTOCOL_A_BY_NAME)->IsWindowVisible());
        // In name order "-none-" comes first, then each protocol alphabetically as "name
        // [number]".
        EXPECT_EQ(Entries(page, IDC_PROTOCOL_A_BY_NAME),
                  (std::vector<std::string>{"-none-", "Dorv Card Shared Memory [91]", "Ferrand NodeNet [68]",
                                            "Host Computer Link [80]", "Kestrel SerialNet [5]",
                                            "Lindqvist TagServer [3]", "Morvik HexLink [2]",
                                            "Ostmark LinearLink [9]", "Ostmark LinearLink Plus [141]",
                                            "Sandell RackBus [4]", "Simulation(default init) [0]",
                                            "Tervola T-Net [1]"}));
        // A choice in name order is the same choice in number order.
        driver.SelectComboItem(page, IDC_PROTOCOL_A_BY_NAME, "Ostmark LinearLink Plus [141]");
        // With 3, WM_QUERYEDITEDPROTOCOL answers channel A's protocol as the page holds it.
        // Picking "[141]" in the name list therefore reads back as 141, and the number list
        // follows.
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 3), 141);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), kLinearLinkPlus);
    });
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        // The next sheet reads the profile, so the name-order check box starts checked.
        EXPECT_EQ(dynamic_cast<TCheckBox*>(page.ChildWithId(IDC_SORT_BY_NAME))->GetCheck(),
                  static_cast<UINT>(BST_CHECKED));
        driver.Click(page, IDC_SORT_BY_NUMBER);
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByNumber");
    });
    // Anything but "ByName" is number order.
    SetProfile("APP", "ProtocolView", "BYNAMEXXXXXXXXXXXXXX");
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_TRUE(page.ChildWithId(IDC_PROTOCOL_A)->IsWindowVisible());
    });
}

// Protocol 77 has no entry in the list, so nothing is selected, the query answers -1 and the
// advanced button stays off.
TEST_F(ProtocolSheetTest, AProtocolTheLibraryDoesNotKnowSelectsNothing)
{
    Open(14, 77);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), "");
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 3), -1);
        EXPECT_FALSE(Enabled(page, IDC_ADVANCED_A));
    });
}

// Port lists depend on the protocol chosen: 91 offers PC104, the serial protocols offer COM ports,
// and a COM port held by one channel is dropped from the other channel's list.
TEST_F(ProtocolSheetTest, PortsFollowTheProtocolsAndTheOtherChannel)
{
    Open(14);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "91: Dorv Card Shared Memory");
        // Choosing protocol 91 selects PC104 at once, with "-none-" as the only other entry.
        EXPECT_EQ(Entries(page, IDC_PORT_A), (std::vector<std::string>{"PC104", "-none-"}));
        EXPECT_EQ(Shown(page, IDC_PORT_A), "PC104");
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "05: Kestrel SerialNet");
        EXPECT_EQ(Entries(page, IDC_PORT_A), (std::vector<std::string>{"COM1", "-none-"}));
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        driver.SelectComboItem(page, IDC_PORT_A, "COM1");
        // Channel A holds COM1, so channel B is offered only COM2.
        EXPECT_EQ(Entries(page, IDC_PORT_B), (std::vector<std::string>{"COM2", "-none-"}));
        driver.SelectComboItem(page, IDC_PROTOCOL_B, "91: Dorv Card Shared Memory");
        EXPECT_EQ(Entries(page, IDC_PORT_B), (std::vector<std::string>{"PC104", "-none-"}));
        // The other way round: channel B on COM2 keeps COM2 from channel A.
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kLinearLinkPlus);
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        EXPECT_EQ(Entries(page, IDC_PORT_A), (std::vector<std::string>{"COM1", "-none-"}));
    });
}

// Every panel type without a second port, on a stored project whose channel
// A has a protocol: channel B stays disabled also once a protocol is chosen
// for channel A, and OK stores no channel B. A channel B record that such a
// project holds from before shows as none and goes at OK; channel A stays.
TEST_F(ProtocolSheetTest, PanelsWithoutASecondPortKeepChannelBDisabled)
{
    constexpr const char* kSimulation = "00: Simulation(default init)";
    const Bytes strayB = HexVector("7A 00 " + ChannelRowHex("00 00 | 00", kSimulation) +
                                   ChannelRowHex("09 00 | 01", kLinearLink));
    adatabase& db = Open(14, 0);
    // Each of these panel types has no second port page. Every type is run twice, without and with
    // a channel B row put into record 122 beforehand.
    for (int type : {1, 2, 4, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
        for (const bool stray : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << (stray ? " with a channel B record" : ""));
            // The panel type is changed on the same open database between runs, and each new sheet
            // is built for it.
            db.SetPanelType(type);
            if (stray)
                PutSystem(db, 122, strayB);
            RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
                EXPECT_EQ(sheet.GetSecondPortPage(), nullptr);
                EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), kSimulation);
                EXPECT_EQ(Shown(page, IDC_PROTOCOL_B), "");
                // Choosing a protocol for A and going back to 0 is what enables channel B on a
                // two-port panel (the first run shows it); on these types it must not.
                driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
                driver.SelectComboItem(page, IDC_PROTOCOL_A, kSimulation);
                for (int id : {IDC_PROTOCOL_B_LABEL, IDC_PROTOCOL_B, IDC_PROTOCOL_B_BY_NAME, IDC_PORT_B_LABEL,
                               IDC_PORT_B, IDC_ADVANCED_B})
                    EXPECT_FALSE(Enabled(page, id)) << id;
                // With protocol 0 on these types, channel A's port list and the Comms Errors
                // option are disabled as well.
                EXPECT_FALSE(Enabled(page, IDC_PORT_A));
                EXPECT_FALSE(Enabled(page, kCommsErrors));
                driver.Click(sheet, IDOK);
                EXPECT_FALSE(sheet.IsExecuting());
            });
            // Whether or not a channel B row was put, OK leaves no record 122.
            EXPECT_EQ(Record(db, 8, 122), Bytes{});
            int port = 0;
            // Channel A keeps protocol 0 and channel B reports kNoProtocol; the port out-parameter
            // is not checked.
            EXPECT_EQ(db.GetPortProtocol(1, port), 0);
            EXPECT_EQ(db.GetPortProtocol(2, port), kNoProtocol);
            // Byte 10 of record 100 starts the trailing field, which holds channel A's protocol,
            // 0.
            EXPECT_EQ(Record(db, 8, 100)[10], 0);
        }
    }
    // Channel A always ends on its stored protocol, so no run asks the recommended-settings
    // question.
    EXPECT_TRUE(driver.MessageBoxes().empty()) << "channel A kept its protocol: nothing to offer";
}

// The port handlers the page runs after its set-up came as the port list's
// own notification, which the sheet took for the engineer's change: Apply
// was offered before any. A project without a protocol yet (a new one)
// remembered channel A's port as the project's 0 while the empty port list
// says none, and offered Apply as the protocol page came up.
TEST_F(ProtocolSheetTest, ApplyWaitsForTheEngineersFirstChange)
{
    // Each pair is a panel type and a starting protocol, either 0 or none. Apply must stay
    // disabled while the sheet comes up and while every page is shown, and turn on only with the
    // first real edit.
    adatabase& db = Open(14, 0);
    for (const auto& [type, protocol] : {std::pair{9, 0}, {11, 0}, {14, 0}, {15, 0}, {5, 0}, {14, kNoProtocol},
                                         {11, kNoProtocol}, {15, kNoProtocol}}) {
        SCOPED_TRACE(testing::Message() << "type " << type << ", protocol " << protocol);
        db.SetPanelType(type);
        channel_project::SetProjectProtocol(db, protocol);
        RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
            const auto applyEnabled = [&] { return sheet.ChildWithId(12321)->IsWindowEnabled(); };
            EXPECT_FALSE(applyEnabled());
            EXPECT_FALSE(page.IsChanged());
            // Showing the pages from last to first creates each port page and runs its set-up
            // before the protocol page is shown again. Those set-up notifications are what must
            // not count as an edit.
            for (int index = sheet.GetPageCount() - 1; index >= 0; --index) {
                ShowPage(sheet, index);
                EXPECT_FALSE(applyEnabled()) << "page " << index;
            }
            driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
            EXPECT_TRUE(applyEnabled());
            EXPECT_TRUE(page.IsChanged());
            // The run is cancelled, so the protocol read back below is the starting one.
            driver.Click(sheet, IDCANCEL);
        });
        int port = 0;
        EXPECT_EQ(db.GetPortProtocol(1, port), protocol);
    }
}

// On type 9 the printer port takes whichever COM port neither channel uses. With both ports taken
// it shows nothing and every print option is disabled.
TEST_F(ProtocolSheetTest, ThePrinterTakesThePortTheChannelsLeave)
{
    adatabase& db = Open(9);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_EQ(Shown(page, IDC_PRINTER_PORT), "COM1");
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        driver.SelectComboItem(page, IDC_PORT_A, "COM1");
        EXPECT_EQ(Shown(page, IDC_PRINTER_PORT), "COM2");
        EXPECT_TRUE(Enabled(page, kCommsErrors));
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kLinearLinkPlus);
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        EXPECT_EQ(Shown(page, IDC_PRINTER_PORT), "");
        for (int id : kPrintOptionIds)
            EXPECT_FALSE(Enabled(page, id)) << id;
    });

    // Record 126 is 12 bytes. It is kept as it was before the second sheet, so only the click's
    // effect differs.
    Bytes flags = Record(db, 8, 126);
    ASSERT_EQ(flags.size(), 12u);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        // Clicking Comms Errors alone marks the page changed, and OK stores it.
        driver.Click(page, kCommsErrors);
        EXPECT_TRUE(page.IsChanged());
        driver.Click(sheet, IDOK);
    });
    // The single stored difference is bit 0x40 of byte 2, which the keyboard run below also sets
    // through Comms Errors.
    flags[2] ^= 0x40;
    EXPECT_EQ(Record(db, 8, 126), flags);
}

// A panel without print options shows none, and applying its protocol page
// keeps the print flags that its record holds.
TEST_F(ProtocolSheetTest, PanelsWithoutPrintOptionsKeepTheirPrintFlags)
{
    // Type 11 has no print options. The byte FE put in byte 2 of record 126 must survive applying
    // a protocol change.
    adatabase& db = Open(11);
    const Bytes flags = HexVector("7E 00 | FE | 00 00 00 00 00 00 00 00 00");
    PutSystem(db, 126, flags);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        for (int id : kPrintOptionIds)
            EXPECT_FALSE(Enabled(page, id));
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        // No keeps the port page's settings over protocol 9's recommended ones.
        driver.AnswerMessageBox(IDNO);
        driver.Click(sheet, IDOK);
    });
    // COM1's group is unchanged after the No, and the trailing field now holds protocol 9.
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 09 00"));
    EXPECT_EQ(Record(db, 8, 126), flags);
}

// CM_COMMPORT1 and CM_COMMPORT2 open the same sheet turned to page 1 or page 2. The protocol page
// window is not created until it is shown.
TEST_F(ProtocolSheetTest, TheCommPortCommandsOpenThePortPages)
{
    adatabase& db = Open(14);
    EXPECT_FALSE(driver.MenuItemText(Frame(), CM_COMMPORT2).empty());
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg& page) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 1);
        EXPECT_FALSE(page.IsWindow()) << "a page is made when it first shows";
        // 9600 and even parity go into COM1's group. The trailing field stays FF FF, as no
        // protocol was ever chosen.
        driver.Click(sheet.GetFirstPortPage(), 135);
        driver.Click(sheet.GetFirstPortPage(), IDC_PORT_PARITY_EVEN);
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 03 01 03 | 08 01 01 03 | FF FF"));
    RunSheet(CM_COMMPORT2, [&](TProtocolSheet& sheet, PVpclDlg&) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 2);
        // GetSecondPortPage returns a pointer, which is null on one-port panel types.
        TPortPage& second = *sheet.GetSecondPortPage();
        driver.Click(second, 131);  // 600
        driver.Click(second, IDC_PORT_DATA_7);
        driver.Click(second, IDC_PORT_STOP_2);
        driver.Click(second, IDC_PORT_PARITY_ODD);
        driver.Click(sheet, IDOK);
    });
    // COM1's group keeps the previous run's values; COM2's group now holds 600 baud, 7 data bits,
    // 2 stop bits and odd parity.
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 03 01 03 | 03 02 03 02 | FF FF"));

    // Type 11 has one port: its command is greyed.
    Db().SetPanelType(11);
    // The command is greyed, so ChooseMenuItem reports false and no sheet opens.
    EXPECT_FALSE(driver.ChooseMenuItem(Frame(), CM_COMMPORT2));
}

// A sheet opened from "Comm Port &1" or "&2" stores the settings chosen on
// its port page, and asks nothing while the protocols stay: whether or not
// the engineer looked at the protocol page.
TEST_F(ProtocolSheetTest, ACommPortSheetStoresExactlyTheSettingsChosen)
{
    // Record 122 holds protocol 0 on COM1 and 9 on COM2. Record 100 is reset before every case, so
    // each case starts from the same settings.
    adatabase& db = Open(14, 0);
    PutSystem(db, 122, TwoChannelTable());  // protocol 0 on COM1, 9 on COM2
    const Bytes ports = HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 00 00");
    struct Case {
        UINT command;
        bool lookAtProtocolPage;
        const char* stored;
    };
    const Case cases[] = {
        {CM_COMMPORT1, false, "64 00 | 06 01 01 03 | 08 01 01 03 | 00 00"},
        {CM_COMMPORT1, true, "64 00 | 06 01 01 03 | 08 01 01 03 | 00 00"},
        {CM_COMMPORT2, false, "64 00 | 08 01 01 03 | 06 01 01 03 | 00 00"},
        {CM_COMMPORT2, true, "64 00 | 08 01 01 03 | 06 01 01 03 | 00 00"},
    };
    // Each case clicks 4800 on its port page and may show the protocol page before OK. Only that
    // port's group moves from 08 to 06, and record 122 stays exactly as put.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << (c.lookAtProtocolPage ? " with the protocol page" : ""));
        PutSystem(db, 100, ports);
        RunSheet(c.command, [&](TProtocolSheet& sheet, PVpclDlg& page) {
            TPortPage& port = c.command == CM_COMMPORT1 ? sheet.GetFirstPortPage() : *sheet.GetSecondPortPage();
            EXPECT_EQ(sheet.GetCurrentPage(), &port);
            driver.Click(port, 134);  // 4800
            if (c.lookAtProtocolPage) {
                ShowPage(sheet, 0);
                EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), "00: Simulation(default init)");
            }
            driver.Click(sheet, IDOK);
            EXPECT_FALSE(sheet.IsExecuting());
        });
        EXPECT_EQ(Record(db, 8, 100), HexVector(c.stored));
        EXPECT_EQ(Record(db, 8, 122), TwoChannelTable());
    }
    // The protocols never change, so no case shows any message box.
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// A protocol chosen for a channel offers its recommended settings quoting
// what the port page holds, which is stored on "No"; on "Yes" the
// recommended ones are stored and the port page shows them.
TEST_F(ProtocolSheetTest, TheRecommendedSettingsQuestionQuotesThePortSettingsChosen)
{
    adatabase& db = Open(14);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        // Protocol and port settings are reset so both answers start from the same stored state.
        SetProjectProtocol(db, kNoProtocol);
        PutSystem(db, 100, HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | FF FF"));
        RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg& page) {
            TPortPage& port = sheet.GetFirstPortPage();
            // 4800 is chosen first, so the question quotes the port page's 4800 instead of the
            // stored settings.
            driver.Click(port, 134);  // 4800
            ShowPage(sheet, 0);
            driver.SelectComboItem(page, IDC_PROTOCOL_A, "00: Simulation(default init)");
            driver.SelectComboItem(page, IDC_PORT_A, "COM1");
            driver.AnswerMessageBox(answer);
            // Apply, unlike OK, leaves the sheet open, so the port page can be checked after the
            // question was answered.
            driver.Click(sheet, IDC_PROPSHEET_APPLYNOW);
            ASSERT_FALSE(driver.MessageBoxes().empty());
            EXPECT_EQ(driver.MessageBoxes().back().text,
                      "This protocol has recommended communications port\nsettings. Would you like them to be set "
                      "now?\n\nRecommended: 9600,8,1,None\n\nYour current settings are: 4800,8,1,None");
            // Yes moves the port page to 135 (9600) and No keeps 134 (4800). In both cases the
            // page holds no unstored edits after Apply.
            const int baud = answer == IDYES ? 135 : 134;
            EXPECT_EQ(dynamic_cast<TRadioButton&>(*port.ChildWithId(baud)).GetCheck(), BST_CHECKED);
            EXPECT_FALSE(port.IsChanged());
            driver.Click(sheet, IDOK);
        });
        EXPECT_EQ(Record(db, 8, 100), HexVector(answer == IDYES ? "64 00 | 07 01 01 03 | 08 01 01 03 | 00 00"
                                                                : "64 00 | 06 01 01 03 | 08 01 01 03 | 00 00"));
    }
}

// Recommended settings taken into a port page that holds a connection
// chosen and not stored yet keep that connection.
TEST_F(ProtocolSheetTest, TakingTheRecommendedSettingsKeepsTheConnectionChosen)
{
    // An RS485 connection is chosen on the port page and not yet stored. Answering Yes to the
    // recommended settings must replace the baud and framing but not that connection.
    adatabase& db = Open(11);
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.SelectComboItem(sheet.GetFirstPortPage(), IDC_PORT_CONNECTION, "RS485 Full (4-Wire)");
        ShowPage(sheet, 0);
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "00: Simulation(default init)");
        driver.AnswerMessageBox(IDYES);
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 01 01 03 | 08 01 01 03 | 00 00"));
    // Record 120 stores the connection chosen on the port page.
    EXPECT_EQ(Record(db, 8, 120), HexVector("78 00 01 00"));
}

// A write that fails while the protocol page is applied, the advanced
// record last among them, leaves every record as it was and the sheet open
// on the page with the choices made, which a later OK stores.
TEST_F(ProtocolSheetTest, AFailedWriteOfTheProtocolPageStoresNothing)
{
    adatabase& db = Open(14, 68);
    const Bytes nodeNet = HexVector("7B 00 44 00 01 01 00 50 4C 43 31 00 00 00 00");
    PutSystem(db, 123, nodeNet);
    // The six records that applying the protocol page may write, read fresh on each call.
    const auto records = [&] {
        std::vector<Bytes> all;
        for (std::uint32_t key : {100, 102, 122, 123, 124, 126})
            all.push_back(Record(db, 8, key));
        return all;
    };
    const std::vector<Bytes> before = records();
    bool stored = false;
    // Run n makes the nth file write during OK fail, so the loop walks every write of the apply.
    // It ends at the first n beyond the last write, when OK succeeds and the sheet closes.
    for (int n = 1; !stored; ++n) {
        SCOPED_TRACE(n);
        // Bounds the loop, so a failure that recurs for every n stops the test instead of looping
        // forever.
        ASSERT_LT(n, 60);
        RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
            driver.SelectComboItem(page, IDC_PROTOCOL_B, "80: Host Computer Link");
            driver.SelectComboItem(page, IDC_PORT_B, "COM2");
            RunAdvanced(page, IDC_ADVANCED_B, [&](TDialog& d) {
                Retype(d, IDC_HOSTCOMMS_NODE_ID, "17");
                driver.Click(d, IDOK);
            });
            // Collects the prompts shown during this run, with No queued for the
            // recommended-settings question about COM2.
            ScriptedPrompts prompts;
            prompts.Answer(IDNO);  // protocol 80's settings for COM2
            // The fault is armed only around the OK click and reset at once, so the checks after
            // it read the files normally.
            FileFaults::FailWrite(n);
            driver.Click(sheet, IDOK);
            FileFaults::Reset();
            stored = !sheet.IsExecuting();
            if (stored)
                return;
            // A refused apply leaves all six records as they were. The sheet stays on page 0 with
            // channel B's choice kept and marked changed, for the next run's OK.
            EXPECT_EQ(records(), before);
            EXPECT_EQ(sheet.GetCurrentIndex(), 0);
            EXPECT_EQ(Shown(page, IDC_PROTOCOL_B), "80: Host Computer Link");
            EXPECT_TRUE(page.IsChanged());
            ASSERT_FALSE(prompts.Shown().empty());
            // One box says the refusal, with the reason the refused write gave.
            const std::string& said = prompts.Shown().back().text;
            // rfind from position 0 checks that the text begins with the refusal heading.
            EXPECT_EQ(said.rfind("The protocol settings could not be stored.\nThe project was left as it was.\n\n", 0),
                      0u)
                << said;
            // The failed write's own reason is quoted after the heading.
            EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
            // Every earlier box is a question, not a report of the failure.
            for (std::size_t i = 0; i + 1 < prompts.Shown().size(); ++i)
                EXPECT_EQ(prompts.Shown()[i].text.find("could not"), std::string::npos) << prompts.Shown()[i].text;
        });
    }
    // After the successful OK, record 123 is kept because channel A stays on 68. Record 124 holds
    // protocol 80's node ID, and record 122 has both rows at 74 bytes.
    EXPECT_EQ(Record(db, 8, 123), nodeNet);
    EXPECT_EQ(Record(db, 8, 124), HexVector("7C 00 | 50 00 | 11"));
    EXPECT_EQ(Record(db, 8, 122).size(), 74u);
}

// While the protocol page is open, the frame's WM_QUERYPORTSETTING reports the protocol the page
// holds rather than the stored one.
TEST_F(ProtocolSheetTest, TheFrameIsToldTheProtocolThePageShows)
{
    Open(14, 0);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        // Here only argument 3 gets a protocol from the page; 4 and 1 get -1.
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 3), 9);
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 4), -1);
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 1), -1);
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 3), 9);
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 4), -1);
        // For argument 1 the frame answers 0 although the page answers -1.
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 1), 0);
    });
    // The sheet was cancelled, so the frame answers the stored protocol, 0.
    EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 3), 0);
    // Opened on a port page, the sheet answers what is stored.
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg&) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 1);
        // The protocol page was never shown, so the frame answers from what is stored.
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 3), 0);
    });
}

// The help button of each of the three pages and of the three advanced dialogs makes one
// HELP_CONTEXT request. The contexts are gathered in click order.
TEST_F(ProtocolSheetTest, HelpOpensTheTopicOfEachPageAndDialog)
{
    Open(14, 68);
    std::vector<DWORD> contexts;
    const auto help = [&](TWindow& window, int button) {
        const std::size_t before = HelpRequests().size();
        // Queued for the box that the missing help brings on each click.
        driver.AnswerMessageBox(IDOK);  // no help is installed here
        driver.Click(window, button);
        ASSERT_EQ(HelpRequests().size(), before + 1);
        EXPECT_EQ(HelpRequests().back().command, static_cast<UINT>(HELP_CONTEXT));
        contexts.push_back(HelpRequests().back().data);
    };
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        for (int index : {0, 1, 2}) {
            ShowPage(sheet, index);
            help(sheet, IDHELP);
        }
        ShowPage(sheet, 0);
        RunAdvanced(page, IDC_ADVANCED_A, [&](TDialog& d) { help(d, IDC_P68_HELP); });
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "91: Dorv Card Shared Memory");
        RunAdvanced(page, IDC_ADVANCED_A, [&](TDialog& d) { help(d, IDC_DORV_HELP); });
        driver.SelectComboItem(page, IDC_PROTOCOL_B, "80: Host Computer Link");
        RunAdvanced(page, IDC_ADVANCED_B, [&](TDialog& d) { help(d, IDC_HOSTCOMMS_HELP); });
    });
    // 21, 201 and 202 belong to pages 0 to 2, then come the dialogs of protocols 68, 91 and 80 in
    // the order they were opened.
    EXPECT_EQ(contexts, (std::vector<DWORD>{21, 201, 202, 316, 315, 323}));
}

TEST_F(ProtocolSheetTest, TheKeyboardChoosesAndClosesTheSheet)
{
    adatabase& db = Open(14);
    const auto before = Tables();
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.Show(sheet);
        // The focus starts on the sort order; a plain letter is a mnemonic
        // on a control that takes no characters.
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_SORT_BY_NUMBER));
        // "m" works as a mnemonic because the focused control takes no characters. It picks name
        // order, which is written to the profile at once.
        driver.TypeKeys("m");
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByName");
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_SORT_BY_NAME));
        driver.TypeKeys("n");
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByNumber");
        // Tab moves from the sort order to channel A's protocol list.
        driver.PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_PROTOCOL_A));
        // Down picks the list's first entry, protocol 0.
        driver.PressKey(VK_DOWN);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), "00: Simulation(default init)");
        // Escape closes the sheet as Cancel does, so no file changes.
        driver.PressKey(VK_ESCAPE);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Tables(), before);

    // Tab, Down, Tab, Down choose protocol 0 for channel A and then its first port, COM1.
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.Show(sheet);
        driver.PressKey(VK_TAB);
        driver.PressKey(VK_DOWN);
        driver.PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_PORT_A));
        driver.PressKey(VK_DOWN);
        EXPECT_EQ(Shown(page, IDC_PORT_A), "COM1");
        // Alt with a label's letter reaches the list after it.
        driver.PressKey('B', MK_ALT);
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_PROTOCOL_B));
        // Each print option has a letter of its own, so Alt and the letter
        // checks it: "&Events" and "Comms E&rrors".
        driver.PressKey('E', MK_ALT);
        EXPECT_EQ(GetFocus(), page.GetDlgItem(kEvents));
        driver.PressKey('R', MK_ALT);
        EXPECT_EQ(GetFocus(), page.GetDlgItem(kCommsErrors));
        // Enter applies the sheet as OK, which brings the recommended-settings question for COM1.
        driver.AnswerMessageBox(IDNO);  // protocol 0's settings for COM1
        driver.PressKey(VK_RETURN);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    // No kept COM1's group at its starting values, and the trailing field holds protocol 0.
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 00 00"));
    // Byte 2 of record 126 has Events at 0x10 and Comms Errors at 0x40.
    EXPECT_EQ(Record(db, 8, 126)[2] & (0x10 | 0x40), 0x10 | 0x40) << "Alt+E checked Events, Alt+R Comms Errors";
}

// Captures the sheet in both sort orders, the three advanced dialogs and both port pages; each
// capture must succeed.
TEST_F(ProtocolSheetTest, Screenshots)
{
    Open(14, 68);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_B, "80: Host Computer Link");
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_protocol"));
        RunAdvanced(page, IDC_ADVANCED_A, [&](TDialog& d) {
            // Multidrop is switched on and two names are added, so the captured dialog shows a
            // filled list.
            driver.Click(d, IDC_P68_MULTIDROP);
            driver.Type(d, IDC_P68_NAME, "PLC1");
            driver.Click(d, IDC_P68_ADD);
            driver.Type(d, IDC_P68_NAME, "PLC2");
            driver.Click(d, IDC_P68_ADD);
            EXPECT_TRUE(Screenshot(d, "advanced_protocol_68"));
        });
        RunAdvanced(page, IDC_ADVANCED_B, [&](TDialog& d) { EXPECT_TRUE(Screenshot(d, "advanced_protocol_80")); });
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "91: Dorv Card Shared Memory");
        RunAdvanced(page, IDC_ADVANCED_A, [&](TDialog& d) { EXPECT_TRUE(Screenshot(d, "advanced_protocol_91")); });
        driver.Click(page, IDC_SORT_BY_NAME);
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_by_name"));
        ShowPage(sheet, 1);
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_com1"));
        ShowPage(sheet, 2);
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_com2"));
    });
    Db().SetPanelType(11);
    // The type 11 sheet is opened on COM1's port page, where the connection list is shown.
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg&) {
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_com1_connection"));
    });
}

}  // namespace
