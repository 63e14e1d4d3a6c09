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
#include "platform/ui/help.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace channel_project;

constexpr const char* kLinearLink = "09: Ostmark LinearLink";
constexpr const char* kLinearLinkPlus = "141: Ostmark LinearLink Plus";
constexpr int kCommsErrors = 704;

TEST_F(ProtocolSheetTest, TwoChannelsOfANewProjectAreStoredAsLaidOut)
{
    adatabase& db = Open(14);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        EXPECT_FALSE(Enabled(page, IDC_PROTOCOL_B)) << "no channel B before channel A";
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        driver.SelectComboItem(page, IDC_PORT_A, "COM1");
        EXPECT_TRUE(Enabled(page, IDC_PROTOCOL_B));
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kLinearLinkPlus);
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        driver.AnswerMessageBox(IDYES);  // 9600,8,2,None on COM1
        driver.AnswerMessageBox(IDNO);   // 19200,8,1,Even on COM2
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Modify COM1 Settings");
    EXPECT_EQ(driver.MessageBoxes()[1].caption, "Modify COM2 Settings");
    EXPECT_EQ(Record(db, 8, 122),
              HexVector("7A 00" + ChannelRowHex("09 00 | 00", kLinearLink) + ChannelRowHex("8D 00 | 01", kLinearLinkPlus)));
    EXPECT_EQ(Record(db, 8, 122).size(), 74u);
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 01 03 03 | 08 01 01 03 | 09 00"));
    const Bytes info = Record(db, 8, 102);
    ASSERT_EQ(info.size(), 71u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[38])), kLinearLink);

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
    adatabase& db = Open(14, 68);
    const Bytes nodeNet = HexVector("7B 00 44 00 01 01 00 50 4C 43 31 00 00 00 00");
    PutSystem(db, 123, nodeNet);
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
    const auto before = Tables();
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        steps(sheet, page);
        driver.Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(Record(db, 8, 123), nodeNet);

    // The close box is a Cancel too.
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        steps(sheet, page);
        driver.CloseBox(sheet);
    });
    EXPECT_EQ(Tables(), before);

    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        steps(sheet, page);
        driver.AnswerMessageBox(IDNO);  // protocol 80's settings for COM2
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(driver.PendingAnswers(), 0);
    EXPECT_EQ(Record(db, 8, 123), Bytes{});
    EXPECT_EQ(Record(db, 8, 124), HexVector("7C 00 | 50 00 | 11"));
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 01 01 03 | 08 01 01 03 | 02 00"));
}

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
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg&) { driver.Click(sheet, IDOK); });
    EXPECT_EQ(Record(db, 8, 123), Bytes{});
}

TEST_F(ProtocolSheetTest, ARefusedChangeKeepsTheSheetOpenOnTheProtocolPage)
{
    adatabase& db = Open(14, 0);
    AddAnalogTag(db, "FLOW", 1);
    const auto before = Tables();
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        ShowPage(sheet, 1);
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDOK);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].caption, "Operation Error");
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), kLinearLink);
        EXPECT_TRUE(page.IsChanged());
        driver.Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Tables(), before);
}

TEST_F(ProtocolSheetTest, NameOrderIsKeptInTheProfileAtOnce)
{
    Open(14);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_TRUE(page.ChildWithId(IDC_PROTOCOL_A)->IsWindowVisible());
        EXPECT_EQ(Entries(page, IDC_PROTOCOL_A).front(), "00: Simulation(default init)");
        driver.Click(page, IDC_SORT_BY_NAME);
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByName");
        EXPECT_FALSE(page.ChildWithId(IDC_PROTOCOL_A)->IsWindowVisible());
        EXPECT_TRUE(page.ChildWithId(IDC_PROTOCOL_A_BY_NAME)->IsWindowVisible());
        EXPECT_EQ(Entries(page, IDC_PROTOCOL_A_BY_NAME),
                  (std::vector<std::string>{"-none-", "Dorv Card Shared Memory [91]", "Ferrand NodeNet [68]",
                                            "Host Computer Link [80]", "Kestrel SerialNet [5]",
                                            "Lindqvist TagServer [3]", "Morvik HexLink [2]",
                                            "Ostmark LinearLink [9]", "Ostmark LinearLink Plus [141]",
                                            "Sandell RackBus [4]", "Simulation(default init) [0]",
                                            "Tervola T-Net [1]"}));
        // A choice in name order is the same choice in number order.
        driver.SelectComboItem(page, IDC_PROTOCOL_A_BY_NAME, "Ostmark LinearLink Plus [141]");
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 3), 141);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), kLinearLinkPlus);
    });
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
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

TEST_F(ProtocolSheetTest, AProtocolTheLibraryDoesNotKnowSelectsNothing)
{
    Open(14, 77);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), "");
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 3), -1);
        EXPECT_FALSE(Enabled(page, IDC_ADVANCED_A));
    });
}

TEST_F(ProtocolSheetTest, PortsFollowTheProtocolsAndTheOtherChannel)
{
    Open(14);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "91: Dorv Card Shared Memory");
        EXPECT_EQ(Entries(page, IDC_PORT_A), (std::vector<std::string>{"PC104", "-none-"}));
        EXPECT_EQ(Shown(page, IDC_PORT_A), "PC104");
        driver.SelectComboItem(page, IDC_PROTOCOL_A, "05: Kestrel SerialNet");
        EXPECT_EQ(Entries(page, IDC_PORT_A), (std::vector<std::string>{"COM1", "-none-"}));
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        driver.SelectComboItem(page, IDC_PORT_A, "COM1");
        EXPECT_EQ(Entries(page, IDC_PORT_B), (std::vector<std::string>{"COM2", "-none-"}));
        driver.SelectComboItem(page, IDC_PROTOCOL_B, "91: Dorv Card Shared Memory");
        EXPECT_EQ(Entries(page, IDC_PORT_B), (std::vector<std::string>{"PC104", "-none-"}));
        // The other way round: channel B on COM2 keeps COM2 from channel A.
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kLinearLinkPlus);
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        EXPECT_EQ(Entries(page, IDC_PORT_A), (std::vector<std::string>{"COM1", "-none-"}));
    });
}

TEST_F(ProtocolSheetTest, PanelsWithoutASecondPortKeepChannelBDisabled)
{
    Open(14);
    for (int type : {1, 2, 4, 11}) {
        Db().SetPanelType(type);
        RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
            EXPECT_EQ(sheet.GetSecondPortPage(), nullptr) << type;
            driver.SelectComboItem(page, IDC_PROTOCOL_A, "00: Simulation(default init)");
            for (int id : {IDC_PROTOCOL_B, IDC_PORT_B, IDC_PROTOCOL_B_LABEL})
                EXPECT_FALSE(Enabled(page, id)) << type << " " << id;
            EXPECT_FALSE(Enabled(page, IDC_PORT_A)) << type;
            EXPECT_FALSE(Enabled(page, kCommsErrors)) << type;
        });
    }
}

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

    Bytes flags = Record(db, 8, 126);
    ASSERT_EQ(flags.size(), 12u);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.Click(page, kCommsErrors);
        EXPECT_TRUE(page.IsChanged());
        driver.Click(sheet, IDOK);
    });
    flags[2] ^= 0x40;
    EXPECT_EQ(Record(db, 8, 126), flags);
}

// A panel without print options shows none, and applying its protocol page
// keeps the print flags that its record holds.
TEST_F(ProtocolSheetTest, PanelsWithoutPrintOptionsKeepTheirPrintFlags)
{
    adatabase& db = Open(11);
    const Bytes flags = HexVector("7E 00 | FE | 00 00 00 00 00 00 00 00 00");
    PutSystem(db, 126, flags);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        for (int id : kPrintOptionIds)
            EXPECT_FALSE(Enabled(page, id));
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        driver.AnswerMessageBox(IDNO);
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 09 00"));
    EXPECT_EQ(Record(db, 8, 126), flags);
}

TEST_F(ProtocolSheetTest, TheCommPortCommandsOpenThePortPages)
{
    adatabase& db = Open(14);
    EXPECT_FALSE(driver.MenuItemText(Frame(), CM_COMMPORT2).empty());
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg& page) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 1);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), "");
        driver.Click(sheet.GetFirstPortPage(), 135);
        driver.Click(sheet.GetFirstPortPage(), IDC_PORT_PARITY_EVEN);
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 03 01 03 | 08 01 01 03 | FF FF"));
    RunSheet(CM_COMMPORT2, [&](TProtocolSheet& sheet, PVpclDlg&) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 2);
        TPortPage& second = *sheet.GetSecondPortPage();
        driver.Click(second, 131);  // 600
        driver.Click(second, IDC_PORT_DATA_7);
        driver.Click(second, IDC_PORT_STOP_2);
        driver.Click(second, IDC_PORT_PARITY_ODD);
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 03 01 03 | 03 02 03 02 | FF FF"));

    // Type 11 has one port: its command is greyed.
    Db().SetPanelType(11);
    EXPECT_FALSE(driver.ChooseMenuItem(Frame(), CM_COMMPORT2));
}

TEST_F(ProtocolSheetTest, TheFrameIsToldTheProtocolThePageShows)
{
    Open(14, 0);
    RunSheet([&](TProtocolSheet&, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kLinearLink);
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 3), 9);
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 4), -1);
        EXPECT_EQ(page.SendMessage(WM_QUERYEDITEDPROTOCOL, 1), -1);
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 3), 9);
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 4), -1);
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 1), 0);
    });
    EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 3), 0);
    // Opened on a port page, the sheet answers what is stored.
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg&) {
        EXPECT_EQ(sheet.GetCurrentIndex(), 1);
        EXPECT_EQ(Frame().SendMessage(WM_QUERYPORTSETTING, 3), 0);
    });
}

TEST_F(ProtocolSheetTest, HelpOpensTheTopicOfEachPageAndDialog)
{
    Open(14, 68);
    std::vector<DWORD> contexts;
    const auto help = [&](TWindow& window, int button) {
        const std::size_t before = HelpRequests().size();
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
        driver.TypeKeys("m");
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByName");
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_SORT_BY_NAME));
        driver.TypeKeys("n");
        EXPECT_EQ(Profile("APP", "ProtocolView"), "ByNumber");
        driver.PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), page.GetDlgItem(IDC_PROTOCOL_A));
        driver.PressKey(VK_DOWN);
        EXPECT_EQ(Shown(page, IDC_PROTOCOL_A), "00: Simulation(default init)");
        driver.PressKey(VK_ESCAPE);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Tables(), before);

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
        // Alt+E reaches the first of the two "E" options.
        driver.PressKey('E', MK_ALT);
        driver.AnswerMessageBox(IDNO);  // protocol 0's settings for COM1
        driver.PressKey(VK_RETURN);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 00 00"));
    EXPECT_EQ(Record(db, 8, 126)[2] & 0x10, 0) << "Alt+E cleared Events";
}

TEST_F(ProtocolSheetTest, Screenshots)
{
    Open(14, 68);
    RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_B, "80: Host Computer Link");
        driver.SelectComboItem(page, IDC_PORT_B, "COM2");
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_protocol"));
        RunAdvanced(page, IDC_ADVANCED_A, [&](TDialog& d) {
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
    RunSheet(CM_COMMPORT1, [&](TProtocolSheet& sheet, PVpclDlg&) {
        EXPECT_TRUE(Screenshot(sheet, "protocol_sheet_com1_connection"));
    });
}

}  // namespace
