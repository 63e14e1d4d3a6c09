// "Embedded Comms Blocks" over a page canvas: numbers typed into slots and
// stored with the page, numbers beyond the limit refused, emptied slots, Cancel, one dialog at a
// time, the dialog closing when its page's list goes, help, and the browse
// button that waits for the comms block browser.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/dataelements/ui/embedded_blocks_dlg.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/shell/comms_block_browser.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/help.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

class EmbeddedBlocksTest : public DataElementWindowFixture {
protected:
    void TearDown() override
    {
        SetCommsBlockBrowserHooks({});
        DataElementWindowFixture::TearDown();
    }

    // Page 1 stored with these entries and a line, loaded on a canvas of the
    // panel type. (The page record holds a page's blocks only while the page
    // holds an element.)
    void OpenPage(const std::string& entries = "", int panelType = kTouchCellPanel)
    {
        OpenTagCanvas(panelType);
        StorePage(1, Join({"01 00", entries, records::kLine, "00"}));
        Model().LoadPage(SizeRectManager::kPageMode, 1);
        // The page as stored: not changed yet.
        Model().SetModified(false);
    }
    // Comms blocks the project has: a typed number must name one.
    void StoreBlocks(std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            ASSERT_EQ(cbClass(static_cast<std::uint16_t>(number)).Write(_QSglobals.GetDatabase()), 0);
    }
    editdtypeelDlg* Command()
    {
        CanvasWindow().SendMessage(WM_COMMAND, CM_EMBEDCOMMS, 0);
        driver.ProcessEvents();
        return editdtypeelDlg::Open();
    }
    static int Edit(int slot) { return IDC_EMBEDDED_FIRST + slot; }
    std::string Saved()
    {
        EXPECT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
        return StoredPage(1);
    }
};

TEST_F(EmbeddedBlocksTest, TypedNumbersAreStoredWithThePageAndMarkItModified)
{
    // A large panel's blocks go up to 999 (the small ones' to 100).
    OpenPage("", kColorPanel);
    StoreBlocks({17, 300});
    ASSERT_FALSE(Model().IsModified());
    editdtypeelDlg* dialog = Command();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Embedded Comms Blocks");
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(dialog->GetDlgItemText(Edit(slot)), "0") << slot;
    // The canvas stays usable while the dialog is open.
    EXPECT_TRUE(CanvasWindow().IsWindowEnabled());
    driver.Type(*dialog, Edit(1), "17");
    driver.Type(*dialog, Edit(4), "300");
    Screenshot(*dialog->GetHost(), "embedded_comms_blocks");
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(editdtypeelDlg::Open(), nullptr);
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(Saved(), Join({"01 00 12 11 00 12 2C 01", records::kLine, "00"}));
}

// A number above the panel's limit was stored as the limit without a word:
// it is refused with the range message on Tab and on OK, as in every number
// field; an emptied edit still frees its slot.
TEST_F(EmbeddedBlocksTest, NumbersAboveTheLimitAreRefusedAndAnEmptiedEditFreesItsSlot)
{
    OpenPage("12 05 00 12 06 00");
    editdtypeelDlg* dialog = Command();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(Edit(0)), "5");
    EXPECT_EQ(dialog->GetDlgItemText(Edit(1)), "6");
    const int limit = qsGlobals::GetPanelLimit(kTouchCellPanel, 0);
    ASSERT_GT(limit, 0);
    ASSERT_LT(limit, 99999);
    StoreBlocks({limit});
    const std::string range = "Value must be between 0 and " + std::to_string(limit);
    driver.Focus(*dialog, Edit(0));
    driver.PressKey('A', MK_CONTROL);
    driver.PressKey(VK_DELETE);
    driver.PressKey(VK_TAB);
    driver.ProcessEvents();
    EXPECT_TRUE(prompts_.Shown().empty()) << "an empty slot is no fault";
    const auto typeOver = [&](int slot, const std::string& text) {
        driver.Focus(*dialog, Edit(slot));
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    };
    typeOver(7, std::to_string(limit + 1));
    driver.PressKey(VK_TAB);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown().back().text, range);
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(prompts_.Shown().size(), 2u);
    EXPECT_EQ(prompts_.Shown().back().text, range);
    EXPECT_EQ(editdtypeelDlg::Open(), dialog);
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(0), 5);
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(7), 0);
    EXPECT_FALSE(Model().IsModified());

    typeOver(7, std::to_string(limit));
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(editdtypeelDlg::Open(), nullptr);
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(0), 0);
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(7), limit);
    EXPECT_EQ(Saved(), Join({FormatText("01 00 12 06 00 12 %02X %02X", limit & 0xFF, limit >> 8), records::kLine, "00"}));
}

TEST_F(EmbeddedBlocksTest, CancelTheCloseBoxAndAnUnchangedOkLeaveThePage)
{
    OpenPage("12 05 00");
    for (int way = 0; way < 3; ++way) {
        editdtypeelDlg* dialog = Command();
        ASSERT_NE(dialog, nullptr) << way;
        if (way < 2)
            driver.Type(*dialog, Edit(0), "9");
        if (way == 0)
            driver.Click(*dialog, IDCANCEL);
        else if (way == 1)
            EXPECT_TRUE(driver.ChooseSystemMenuItem(*dialog->GetHost(), SC_CLOSE));
        else
            driver.Click(*dialog, IDOK);
        driver.ProcessEvents();
        EXPECT_EQ(editdtypeelDlg::Open(), nullptr) << way;
        EXPECT_EQ(Model().GetCommsBlocks().GetBlock(0), 5) << way;
        EXPECT_FALSE(Model().IsModified()) << way;
    }
}

TEST_F(EmbeddedBlocksTest, ASecondRequestBringsTheOpenDialogForward)
{
    OpenPage();
    editdtypeelDlg* dialog = Command();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Command(), dialog);
    EXPECT_EQ(CountDialogs<editdtypeelDlg>(), 1);
    const std::size_t before = HelpRequests().size();
    driver.Click(*dialog, IDHELP);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    EXPECT_EQ(HelpRequests().back().data, 22u);
    driver.Click(*dialog, IDCANCEL);
}

TEST_F(EmbeddedBlocksTest, TheDialogClosesWhenItsPageIsClearedForAnother)
{
    // Next Record clears the page and reads another: the dialog closes and
    // neither list takes what it held.
    OpenPage("12 05 00");
    StorePage(2, Join({"02 00 12 07 00", records::kLine, "00"}));
    editdtypeelDlg* dialog = Command();
    ASSERT_NE(dialog, nullptr);
    driver.Type(*dialog, Edit(0), "9");
    Model().LoadPage(SizeRectManager::kPageMode, 2);
    driver.ProcessEvents();
    EXPECT_EQ(editdtypeelDlg::Open(), nullptr);
    EXPECT_EQ(Model().GetCommsBlocks().GetBlock(0), 7);
    EXPECT_EQ(StoredPage(1), Join({"01 00 12 05 00", records::kLine, "00"}));
}

TEST_F(EmbeddedBlocksTest, TheBrowseButtonWaitsForTheCommsBlockBrowser)
{
    OpenPage();
    editdtypeelDlg* dialog = Command();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->ChildWithId(IDC_EMBEDDED_BROWSE)->IsWindowEnabled());
    driver.Click(*dialog, IDCANCEL);
    driver.ProcessEvents();

    int opened = 0;
    int closed = 0;
    SetCommsBlockBrowserHooks({[&](TMDIClient&) { ++opened; }, [&] { ++closed; }});
    dialog = Command();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ChildWithId(IDC_EMBEDDED_BROWSE)->IsWindowEnabled());
    driver.Click(*dialog, IDC_EMBEDDED_BROWSE);
    EXPECT_EQ(opened, 1);
    driver.Click(*dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(closed, 1);
}

}  // namespace
