// The "Clock Communications" sheet opened from the frame's menu: records 104
// and 105 stored byte for byte as their layout has them, the channel rules,
// "None" deleting its record, and what is refused or fails keeping the sheet
// open with nothing written.

#include "plintvlr/comms/ui/tests/clock_pages_fixture.h"

#include "plintvlr/comms/clock_comms_record.h"

namespace {

// Protocol 0 on channel A ("Area" M, "Register" 100), protocol 3 on channel B.
const Bytes kReadRecord = HexVector("68 00 | 00 | 21 | 04 | 06 00 | EB 01 | 01 64 00" + HexZeros(33));
const Bytes kWriteRecord = HexVector("69 00 | 03 | 65 | 60 | 03 00 | EB 01 | 03 43 4C 4F 43 4B 00" + HexZeros(29));

class ClkCommsPageTest : public ClockPagesTest {
protected:
    // A type-14 project, channel A protocol 0 and channel B protocol 3 (record 122).
    void OpenTwoChannels(const std::function<void(adatabase&)>& more = nullptr) { Open(14, 0, 3, true, more); }
};

TEST_F(ClkCommsPageTest, ReadAndWritePagesStoreTheirRecords)
{
    OpenTwoChannels();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage& write) {
        EXPECT_EQ(sheet.GetWindowText(), "Clock Communications");
        EXPECT_EQ(Entries(read, IDC_ADDRESS_PAGE_CHANNEL), (std::vector<std::string>{"A", "B", "None"}));
        // No record: "None", and nothing but the channel list shows.
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "None");
        EXPECT_FALSE(Visible(read, IDC_CLOCK_CONTENT_GROUP));
        EXPECT_FALSE(Visible(read, IDC_CLOCK_FREQUENCY));
        EXPECT_FALSE(read.GetGrid()->IsWindowVisible());
        EXPECT_FALSE(ApplyEnabled(sheet));

        ChooseChannel(read, "A");
        EXPECT_TRUE(ApplyEnabled(sheet));
        EXPECT_TRUE(Visible(read, IDC_CLOCK_FREQUENCY));
        EXPECT_TRUE(Checked(read, IDC_CLOCK_DATE));
        EXPECT_EQ(ShownRows(read), (std::vector<int>{kAreaRow, kRegisterRow}));
        driver.Click(read, IDC_CLOCK_DATE_AND_TIME);
        TypeFrequency(read, "3");
        // The Up key in the field steps it, as the up-down's arrow does.
        driver.Focus(read, IDC_CLOCK_FREQUENCY);
        driver.PressKey(VK_UP);
        ChooseCell(read, kAreaRow, "M");
        TypeCell(read, kRegisterRow, "100");
        EXPECT_TRUE(Screenshot(sheet, "clock_comms_read_channel_a"));

        ShowPage(sheet, 1);
        ChooseChannel(write, "B");
        EXPECT_EQ(ShownRows(write), (std::vector<int>{kNodeRow, kTagNameRow}));
        TypeFrequency(write, "96");
        TypeCell(write, kNodeRow, "3");
        TypeCell(write, kTagNameRow, "CLOCK");
        EXPECT_TRUE(Screenshot(sheet, "clock_comms_write_channel_b"));
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(SystemRecord(104), kReadRecord);
    EXPECT_EQ(SystemRecord(105), kWriteRecord);

    // Opened again, the pages show what they stored.
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage& write) {
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "A");
        EXPECT_TRUE(Checked(read, IDC_CLOCK_DATE_AND_TIME));
        EXPECT_EQ(read.ChildWithId(IDC_CLOCK_FREQUENCY)->GetWindowText(), "4");
        ShowPage(sheet, 1);
        EXPECT_EQ(Selected(write, IDC_ADDRESS_PAGE_CHANNEL), "B");
        EXPECT_TRUE(Checked(write, IDC_CLOCK_DATE));
        EXPECT_EQ(write.GetAddressFields().Text(0, 3), "CLOCK");
        EXPECT_EQ(write.GetAddressFields().Value(0, 2), 3);
        EXPECT_FALSE(ApplyEnabled(sheet));
    });
}

TEST_F(ClkCommsPageTest, WithoutAChannelTableOnlyChannelAIsOffered)
{
    Open(14, 0, -1, false);
    RunClock([&](TFitPropSheet&, ClkCommsPage& read, ClkCommsPage&) {
        EXPECT_EQ(Entries(read, IDC_ADDRESS_PAGE_CHANNEL), (std::vector<std::string>{"A", "None"}));
    });
}

TEST_F(ClkCommsPageTest, WithoutAProtocolOnlyNoneIsOffered)
{
    Open(14, -1, -1, false);
    RunClock([&](TFitPropSheet&, ClkCommsPage& read, ClkCommsPage&) {
        EXPECT_EQ(Entries(read, IDC_ADDRESS_PAGE_CHANNEL), (std::vector<std::string>{"None"}));
        EXPECT_FALSE(Visible(read, IDC_CLOCK_CONTENT_GROUP));
        EXPECT_FALSE(read.GetGrid()->IsWindowVisible());
    });
}

TEST_F(ClkCommsPageTest, NoneDeletesItsRecordAndLeavesTheOther)
{
    OpenTwoChannels([](adatabase& db) {
        channel_project::PutSystem(db, 104, kReadRecord);
        channel_project::PutSystem(db, 105, kWriteRecord);
    });
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage&, ClkCommsPage& write) {
        ShowPage(sheet, 1);
        ChooseChannel(write, "None");
        EXPECT_FALSE(Visible(write, IDC_CLOCK_DATE));
        EXPECT_FALSE(Visible(write, IDC_CLOCK_QUARTER_HOURS));
        EXPECT_FALSE(write.GetGrid()->IsWindowVisible());
        EXPECT_TRUE(Screenshot(sheet, "clock_comms_write_none"));
        driver.Click(sheet, IDOK);
    });
    EXPECT_TRUE(SystemRecord(105).empty());
    EXPECT_EQ(SystemRecord(104), kReadRecord);
}

TEST_F(ClkCommsPageTest, OldChannelLettersLoadAsChannelA)
{
    OpenTwoChannels([](adatabase& db) {
        channel_project::PutClock(db, 104, 'A');
        channel_project::PutClock(db, 105, 'E');
    });
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage& write) {
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "A");
        EXPECT_EQ(ShownRows(read), (std::vector<int>{kAreaRow, kRegisterRow}));
        ShowPage(sheet, 1);
        EXPECT_EQ(Selected(write, IDC_ADDRESS_PAGE_CHANNEL), "A");
    });
}

TEST_F(ClkCommsPageTest, SwitchingChannelsShowsOnlyThatChannelsRowsAndStoresOnlyThem)
{
    OpenTwoChannels();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        ChooseChannel(read, "B");
        TypeCell(read, kNodeRow, "7");
        TypeCell(read, kTagNameRow, "OTHER");
        ChooseChannel(read, "A");
        EXPECT_EQ(ShownRows(read), (std::vector<int>{kAreaRow, kRegisterRow}));
        ChooseCell(read, kAreaRow, "M");
        TypeCell(read, kRegisterRow, "5");
        ChooseChannel(read, "B");
        EXPECT_EQ(ShownRows(read), (std::vector<int>{kNodeRow, kTagNameRow}));
        // The other channel's values stay as they were entered.
        EXPECT_EQ(read.GetAddressFields().Text(0, 3), "OTHER");
        ChooseChannel(read, "A");
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(SystemRecord(104), HexVector("68 00 00 21 00 03 00 EB 01 01 05 00" + HexZeros(33)));
    EXPECT_TRUE(SystemRecord(105).empty());
}

TEST_F(ClkCommsPageTest, OkUnchangedAndCancelAfterChangesWriteNothing)
{
    OpenTwoChannels([](adatabase& db) { channel_project::PutSystem(db, 104, kReadRecord); });
    const auto before = Tables();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage&, ClkCommsPage&) {
        ShowPage(sheet, 1);
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Tables(), before);
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage& write) {
        TypeCell(read, kRegisterRow, "999");
        ChooseChannel(read, "None");
        ShowPage(sheet, 1);
        ChooseChannel(write, "A");
        driver.Click(sheet, IDCANCEL);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Tables(), before);
}

// The address field has no form for "none" but zeros: a record holding
// zeros there (made without an address, or left so by a channel change)
// shows its channel's cells blank, the open choice cell too. An untouched OK
// keeps its bytes, another field changed stores the address as none still,
// and choosing any entry of a choice, the first too, enters an address.
TEST_F(ClkCommsPageTest, AnAddressOfZerosShowsBlankAndStaysNoneUntilOneIsEntered)
{
    const std::string header = "69 00 | 00 | 25 | 04 | 06 00 | EB 01";
    OpenTwoChannels([&](adatabase& db) { channel_project::PutSystem(db, 105, HexVector(header + HexZeros(36))); });
    const auto before = Tables();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage&, ClkCommsPage& write) {
        ShowPage(sheet, 1);
        EXPECT_EQ(Selected(write, IDC_ADDRESS_PAGE_CHANNEL), "A");
        for (int row : {kAreaRow, kRegisterRow}) {
            const TCellValue cell = write.GetGrid()->GetCellText(0, row);
            EXPECT_FALSE(cell.IsNumber()) << row;
            EXPECT_STREQ(cell.Text(), "") << row;
        }
        ActivateCell(write, kAreaRow);
        auto* area = dynamic_cast<TComboBox*>(write.GetGrid()->FindRow(kAreaRow)->GetControl());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->GetSelIndex(), -1);
        ActivateCell(write, kRegisterRow);
        EXPECT_EQ(write.GetGrid()->FindRow(kRegisterRow)->GetControl()->GetWindowText(), "");
        driver.Focus(write, IDC_ADDRESS_PAGE_CHANNEL);
        EXPECT_FALSE(ApplyEnabled(sheet));
        EXPECT_TRUE(Screenshot(sheet, "clock_comms_write_no_address"));
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(Tables(), before);

    RunClock([&](TFitPropSheet& sheet, ClkCommsPage&, ClkCommsPage& write) {
        ShowPage(sheet, 1);
        TypeFrequency(write, "5");
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(SystemRecord(105), HexVector("69 00 | 00 | 25 | 05 | 06 00 | EB 01" + HexZeros(36)));

    RunClock([&](TFitPropSheet& sheet, ClkCommsPage&, ClkCommsPage& write) {
        ShowPage(sheet, 1);
        ActivateCell(write, kAreaRow);
        driver.SelectComboItem(*write.GetGrid()->GetClient(), kAreaRow, 0);
        driver.Focus(write, IDC_ADDRESS_PAGE_CHANNEL);
        driver.Click(sheet, IDOK);
    });
    // "D" and the register at its default, 1.
    EXPECT_EQ(SystemRecord(105), HexVector("69 00 | 00 | 25 | 05 | 06 00 | EB 01 | 00 01 00" + HexZeros(33)));
}

TEST_F(ClkCommsPageTest, AFrequencyAbove255IsRefusedWithTheRange)
{
    OpenTwoChannels();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        ChooseChannel(read, "A");
        driver.AnswerMessageBox(IDOK);
        TypeFrequency(read, "256");
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].text, "Value must be between 0 and 255");
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDOK);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_TRUE(SystemRecord(104).empty());
        // An emptied field is no frequency at all.
        driver.Focus(read, IDC_CLOCK_FREQUENCY);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(SystemRecord(104)[4], 0);
}

TEST_F(ClkCommsPageTest, AnAddressThatCannotBeStoredKeepsTheSheetOnItsPage)
{
    // 33: one text field of up to 60 characters, more than an address holds.
    AddProtocols("PCL ->33: Long text<-\n[LABELS]Name\n0x01,0x3C, 0\n");
    Open(14, 0, 33, true);
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage& write) {
        ChooseChannel(read, "A");
        ShowPage(sheet, 1);
        ChooseChannel(write, "B");
        TypeCell(write, kNodeRow, std::string(40, 'X'));
        ShowPage(sheet, 0);
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDOK);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_EQ(sheet.GetCurrentPage(), &write);
        EXPECT_TRUE(write.GetGrid()->HasFocus());
        EXPECT_TRUE(write.IsModified());
        EXPECT_TRUE(read.IsModified()) << "its record went back: it is still to be stored";
    });
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The read data remote address is invalid.  Enter valid address of choose Cancel to exit.");
    EXPECT_EQ(boxes[0].caption, "Application Message");
    // The two pages are stored together or not at all: what the Read page
    // applied before the Write page refused went back with it.
    EXPECT_TRUE(SystemRecord(104).empty());
    EXPECT_TRUE(SystemRecord(105).empty());
}

TEST_F(ClkCommsPageTest, AFailedWriteKeepsTheSheetOpenAndThePageModified)
{
    OpenTwoChannels();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        ChooseChannel(read, "A");
        TypeCell(read, kRegisterRow, "100");
        ClickOkWithWritesFailing(sheet);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_TRUE(read.IsModified());
        EXPECT_TRUE(ApplyEnabled(sheet));
        // Once the disk takes it, Apply stores the page and the sheet stays.
        driver.Click(sheet, 12321);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_FALSE(read.IsModified());
        EXPECT_FALSE(ApplyEnabled(sheet));
        EXPECT_EQ(SystemRecord(104).size(), kClockRecordLength);
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
}

TEST_F(ClkCommsPageTest, AnActionByteNamingNoChannelShowsNoneAndKeepsTheRecord)
{
    const Bytes stored = HexVector("68 00 00 A1 04 06 00 EB 01 01 64 00");
    OpenTwoChannels([&](adatabase& db) { channel_project::PutSystem(db, 104, stored); });
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "None");
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(SystemRecord(104), stored);
}

TEST_F(ClkCommsPageTest, TheKeyboardWorksThePage)
{
    OpenTwoChannels([](adatabase& db) { channel_project::PutSystem(db, 105, kWriteRecord); });
    // Escape cancels whatever was changed.
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        driver.PressKey('C', MK_ALT);
        driver.PressKey(VK_HOME);
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "A");
        driver.PressKey(VK_ESCAPE);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_TRUE(SystemRecord(104).empty());
    // Alt+C to the channel, Tab on to the frequency, Enter for OK: the
    // address keeps its defaults (Area "D", Register 1).
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        driver.PressKey('C', MK_ALT);
        driver.PressKey(VK_HOME);
        driver.PressKey(VK_TAB);
        driver.PressKey(VK_TAB);
        EXPECT_EQ(GetFocusedId(read), IDC_CLOCK_FREQUENCY);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys("8");
        driver.PressKey(VK_RETURN);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(SystemRecord(104), HexVector("68 00 00 21 08 03 00 EB 01 00 01 00" + HexZeros(33)));
    EXPECT_EQ(SystemRecord(105), kWriteRecord);
}

TEST_F(ClkCommsPageTest, EveryAddressFieldOfBothProtocolsHasItsRow)
{
    // 32: twenty-five one-byte decimal fields, fifty rows over both channels.
    AddProtocols("PCL ->32: Many fields<-\n"
                 "0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,\n"
                 "0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24, 0\n");
    Open(14, 32, 32, true);
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        ASSERT_NE(read.GetGrid()->FindRow(249), nullptr);
        ChooseChannel(read, "B");
        EXPECT_TRUE(read.GetGrid()->FindRow(200)->IsHidden());
        EXPECT_FALSE(read.GetGrid()->FindRow(249)->IsHidden());
        TypeCell(read, 249, "7");
        TypeCell(read, 225, "9");
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(SystemRecord(104), HexVector("68 00 20 61 00 03 00 EB 01 09" + HexZeros(23) + " 07" + HexZeros(11)));
}

// A protocol of five address fields (68, "Extension text" last) shows all
// its rows at once, with no scroll bar to reach the last one.
TEST_F(ClkCommsPageTest, AnAddressOfFiveFieldsShowsEveryRowWithoutScrolling)
{
    Open(14, 68, 3, true);
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage& read, ClkCommsPage&) {
        ChooseChannel(read, "A");
        TrmtGrid& grid = *read.GetGrid();
        EXPECT_GE(grid.GetPageRows(), 5);
        EXPECT_EQ(grid.GetTopRow(), 0);
        EXPECT_TRUE(grid.IsVScrollBarHidden() || !grid.NeedsVScrollBar());
        driver.Click(sheet, IDCANCEL);
    });
}

TEST_F(ClkCommsPageTest, HelpOpensTheClockTopic)
{
    OpenTwoChannels();
    RunClock([&](TFitPropSheet& sheet, ClkCommsPage&, ClkCommsPage&) {
        EXPECT_EQ(HelpTopicShown(sheet), 28u);
        ShowPage(sheet, 1);
        EXPECT_EQ(HelpTopicShown(sheet), 28u);
    });
}

}  // namespace
