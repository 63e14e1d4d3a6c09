// The comms block editor while the channels' protocols change: a protocol
// removed from the menu, or chosen in the sheet that a save opens, gives
// the editor the rows of the protocol as it now stands, and nothing is
// stored in the fields of another protocol; a block that the change moved
// to the other channel is shown there. And rows of a protocol information
// file larger than usual.

#include "comms_block_fixture.h"

#include "plintvlr/shell/dangling_elements_dlg.h"
#include "platform/base/files.h"

#include "platform/ui/controls/edit.h"

#include <fstream>

namespace {

using namespace comms_block_test;

constexpr const char* kNoProtocolEntry = "-none-";
constexpr const char* kLinearLinkPlus = "141: Ostmark LinearLink Plus";

// Runs the protocol sheet from the menu and hands its protocol page to `script`.
void RunProtocolSheet(TTestDriver& driver, TWindow& frame, const std::function<void(TDialog&, PVpclDlg&)>& script)
{
    bool ran = false;
    driver.OnNextDialog([&](TDialog& d) {
        ran = true;
        driver.ProcessEvents();
        auto& sheet = dynamic_cast<TProtocolSheet&>(d);
        script(d, sheet.GetProtocolPage());
    });
    ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_PROTOCOLTYPE));
    driver.ProcessEvents();
    EXPECT_TRUE(ran);
}

TEST_F(CommsBlockTest, ASaveOnAChannelWithoutProtocolOpensTheSheetAndShowsTheNewRows)
{
    StartProject(0, 3);
    TCommsBlockDlg& editor = OpenEditor();
    Pick(IDC_CB_TYPE, "Read Data");
    Retype(IDC_CB_POINTS, "4");

    // Channel B keeps its protocol: no recommended settings are offered.
    RunProtocolSheet(driver, Frame(), [&](TDialog& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_A, kNoProtocolEntry);
        driver.Click(sheet, IDOK);
    });
    // The edits stay; the block's channel has no entry now.
    EXPECT_EQ(Shown(IDC_CB_TYPE), "Read Data");
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "");
    EXPECT_TRUE(editor.IsModified());

    bool sheetShown = false;
    driver.AnswerMessageBox(IDYES);
    driver.OnNextDialog([&](TDialog& d) {
        sheetShown = true;
        driver.ProcessEvents();
        auto& sheet = dynamic_cast<TProtocolSheet&>(d);
        EXPECT_EQ(sheet.GetCurrentIndex(), 0);
        driver.SelectComboItem(sheet.GetProtocolPage(), IDC_PROTOCOL_A, kLinearLinkPlus);
        driver.SelectComboItem(sheet.GetProtocolPage(), IDC_PORT_A, "COM1");
        driver.AnswerMessageBox(IDNO);  // the protocol's recommended port settings
        driver.Click(sheet, IDOK);
    });
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_TRUE(sheetShown);
    ASSERT_GE(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Protocol must be selected before proceeding\n\nWould you like to select it now?");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Channel AProtocol Selection Required");

    // The editor stays on the block, now in protocol 141's fields.
    EXPECT_EQ(Editor(), &editor);
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "1");
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "A");
    EXPECT_EQ(ShownRowTitles(), (std::vector<std::string>{"Station", "Register", "Bit"}));
    EXPECT_EQ(Stored(1), "(none)");
    EXPECT_TRUE(editor.IsModified());

    // Completed in the new fields, it is stored with the new protocol.
    TypeCell(0, "12");
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(Stored(1).substr(0, 29), "01 00 8D 00 45 45 45 45 21 00");
}

// A block stored without an address stays blank when the other channel's
// protocol changes under the open editor and its rows are built again.
TEST_F(CommsBlockTest, ABlankAddressStaysBlankWhenTheRowsAreBuiltAgain)
{
    StartProject(0, 3, {{1, 0x21, 1, 10, 5, 0, {}}});
    TCommsBlockDlg& editor = OpenEditor();
    Retype(IDC_CB_POINTS, "4");
    RunProtocolSheet(driver, Frame(), [&](TDialog& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kNoProtocolEntry);
        driver.Click(sheet, IDOK);
    });
    EXPECT_EQ(Shown(IDC_CB_POINTS), "4") << "the edits stay";
    EXPECT_TRUE(editor.IsModified());
    for (const int field : {kArea, kRegister})
        EXPECT_STREQ(Grid().GetCellText(0, CBGrid::RowId(field)).Text(), "") << field;
}

// Without a protocol on either channel a block cannot be stored: the
// editor says why, not only that the channel is invalid.
TEST_F(CommsBlockTest, ASaveWithoutAnyProtocolSaysThatNoChannelHasOne)
{
    StartProject(-1, -1);
    TCommsBlockDlg& editor = OpenEditor();
    EXPECT_EQ(driver.Control(editor, IDC_CB_CHANNEL) ? dynamic_cast<TComboBox*>(driver.Control(editor, IDC_CB_CHANNEL))->GetCount() : -1, 0);
    driver.AnswerMessageBox(IDOK);
    driver.Click(editor, IDOK);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "Invalid Channel\n\nNeither Channel A nor Channel B has a protocol that takes PLC addresses. "
              "Choose one under Project, Protocol Type first.");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Application Message");
    EXPECT_EQ(Stored(1), "(none)");
    EXPECT_EQ(Editor(), &editor) << "the editor stays open";
}

TEST_F(CommsBlockTest, ABlockMovedToTheOtherChannelIsShownThereAndLeftUnchanged)
{
    StartProject(0, 3, {{7, 0x61, 1, 1, 1, 3, {0x03, 'T', 'A', 'N', 'K', 0}}});
    TCommsBlockDlg& editor = OpenEditor();
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "B");
    EXPECT_EQ(ShownRowTitles(), (std::vector<std::string>{"Node", "Tag name"}));

    std::vector<std::string> listed;
    RunProtocolSheet(driver, Frame(), [&](TDialog& sheet, PVpclDlg& page) {
        driver.SelectComboItem(page, IDC_PROTOCOL_B, kNoProtocolEntry);
        driver.OnNextDialog([&](TDialog& dangling) {
            auto* list = dynamic_cast<TListBox*>(dangling.ChildWithId(IDC_DANGLE_LIST));
            for (int i = 0; list && i < list->GetCount(); ++i)
                listed.push_back(list->GetString(i));
            driver.Click(dangling, IDOK);  // Change All
        });
        driver.Click(sheet, IDOK);
    });
    // Protocol 0 reads no node and name: the question names the address taken off.
    EXPECT_EQ(listed, std::vector<std::string>{"CommsBlk: 7 (loses 03:TANK)"});
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(channel_project::Record(Db(), 3, 7).size(), 14u);
    EXPECT_EQ(channel_project::Record(Db(), 3, 7)[8], 0x21);
    EXPECT_EQ(Editor(), &editor);
    EXPECT_EQ(Shown(IDC_CB_NUMBER), "7");
    EXPECT_EQ(Shown(IDC_CB_CHANNEL), "A");
    EXPECT_EQ(ShownRowTitles(), (std::vector<std::string>{"Area", "Register"}));
    EXPECT_FALSE(editor.IsModified());

    const Bytes before = Table3();
    const std::size_t asked = driver.MessageBoxes().size();
    CloseEditor();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(driver.MessageBoxes().size(), asked);
    EXPECT_EQ(Table3(), before);
}

TEST_F(CommsBlockTest, AFormatOfManyFieldsGetsARowEachAndTextsStayInTheirArea)
{
    std::string labelsA;
    std::string labelsB;
    std::string fields;
    for (int i = 1; i <= 12; ++i) {
        labelsA += (i > 1 ? "," : "") + std::string("A") + std::to_string(i);
        labelsB += (i > 1 ? "," : "") + (i < 12 ? "B" + std::to_string(i) : std::string("Long name"));
        fields += "0x24,";
    }
    std::ofstream(program_ + "/QS_PLC.TEX")
        << "PCL ->00: Twelve fields<-\n[LABELS]" << labelsA << "\n" << fields << " 0\n"
        << "PCL ->03: Eleven fields and a long text<-\n[LABELS]" << labelsB << "\n"
        << fields.substr(0, fields.size() - 5) << "0x01,0x3C, 0\n";
    StartProject(0, 3);
    TCommsBlockDlg& editor = OpenEditor();
    EXPECT_EQ(Grid().GetRowCount(), 24);
    EXPECT_EQ(Grid().ShownRows(), 12);
    Pick(IDC_CB_CHANNEL, "B");
    EXPECT_EQ(ShownRowTitles().back(), "Long name");
    TypeCell(23, std::string(70, 'L'));
    EXPECT_EQ(editor.GetAddressFields().Text(0, 23), std::string(60, 'L'));
    auto* cell = dynamic_cast<TEdit*>(Grid().FindRow(CBGrid::RowId(23))->GetControl());
    ASSERT_NE(cell, nullptr);
    EXPECT_LE(cell->GetLimitText(), 61u);
    // Such an address is longer than a block may store: refused, not cut.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(Menu(CM_SAVERECORD));
    EXPECT_EQ(driver.MessageBoxes().back().text, "A valid remote address has not been entered.  Continue?");
    EXPECT_EQ(Stored(1), "(none)");
}

}  // namespace
