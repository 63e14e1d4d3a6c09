// The "Page Control" sheet of a text panel opened from the frame's menu:
// blocks 1 and 2 of table 3 stored byte for byte as their layout has them
// and held in the block list, "None" removing a block, the size warning
// stopping every save, and Cancel leaving everything as it was.

#include "plintvlr/comms/ui/tests/clock_pages_fixture.h"

#include "platform/base/file_sync.h"
#include "plintvlr/db/atag.h"

#include <array>

namespace {

const Bytes kReadBlock = HexVector("01 00 | 00 | 00 | 45 45 45 45 | 22 | 01 | 02 00 | 01 00 | 01 64 00" + HexZeros(33));
const Bytes kWriteBlock = HexVector("02 00 | 00 | 00 | 45 45 45 45 | 25 | 01 | 01 00 | F5 01 | 01 0A 00" + HexZeros(33));

class PageChangePageTest : public ClockPagesTest {
protected:
    // A text panel (type 16) whose channel A runs protocol 0.
    void OpenTextPanel(const std::function<void(adatabase&)>& more = nullptr) { Open(16, 0, -1, false, more); }
    static void StoreBlocks(adatabase& db)
    {
        ASSERT_EQ(db.PutCommsBlock(1, kReadBlock.data(), static_cast<std::uint16_t>(kReadBlock.size())), 0);
        ASSERT_EQ(db.PutCommsBlock(2, kWriteBlock.data(), static_cast<std::uint16_t>(kWriteBlock.size())), 0);
    }
    // Channel A, Area "M" and the register on a page.
    void EnterAddress(PageChangePage& page, const char* reg)
    {
        ChooseChannel(page, "A");
        ChooseCell(page, kAreaRow, "M");
        TypeCell(page, kRegisterRow, reg);
    }
};

TEST_F(PageChangePageTest, ReadAndWriteBlocksAreStoredAndListed)
{
    OpenTextPanel();
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage& write) {
        EXPECT_EQ(sheet.GetWindowText(), "Page Control");
        EXPECT_EQ(Entries(read, IDC_ADDRESS_PAGE_CHANNEL), (std::vector<std::string>{"A", "None"}));
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "None");
        EXPECT_FALSE(read.GetGrid()->IsWindowVisible());
        EnterAddress(read, "100");
        EXPECT_TRUE(read.GetGrid()->IsWindowVisible());
        EXPECT_TRUE(Screenshot(sheet, "page_control_read"));
        ShowPage(sheet, 1);
        EnterAddress(write, "10");
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Block(1), kReadBlock);
    EXPECT_EQ(Block(2), kWriteBlock);
    const std::map<int, Bytes> listed = {{1, HexVector("01 00 00 00 45 45 45 45 22 01 02 00 01 00 01 64 00")},
                                         {2, HexVector("02 00 00 00 45 45 45 45 25 01 01 00 F5 01 01 0A 00")}};
    EXPECT_EQ(ListedBlocks(), listed);
}

TEST_F(PageChangePageTest, NoneOnTheReadPageRemovesBlockOneAndLeavesBlockTwo)
{
    OpenTextPanel(&StoreBlocks);
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage&) {
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "A");
        EXPECT_EQ(read.GetAddressFields().Value(0, 1), 100);
        ChooseChannel(read, "None");
        driver.Click(sheet, IDOK);
    });
    EXPECT_TRUE(Block(1).empty());
    EXPECT_EQ(Block(2), kWriteBlock);
    ASSERT_EQ(ListedBlocks().size(), 1u);
    EXPECT_EQ(ListedBlocks().begin()->first, 2);
}

// The page blocks' numbers are their own: a tag that reads through block 1
// means the read page's block, which the page makes again after "None"
// removed it, although a new block is never given a number still named.
TEST_F(PageChangePageTest, ABlockATagStillNamesIsMadeAgainUnderItsNumber)
{
    OpenTextPanel([](adatabase& db) {
        atag tag;
        tag.SetName("SHOWN");
        const std::uint8_t throughBlock1[] = {1, 0, 0, 0};
        tag.SetAddress(0, throughBlock1, 4, kAddressCommsBlock);
        tag.SetNumber(1);
        std::array<std::uint8_t, kMaxTagRecord> record{};
        const std::size_t length = tag.PackRecord(record);
        ASSERT_GT(length, 0u);
        ASSERT_EQ(db.PutAnalogTag(1, record.data(), static_cast<std::uint16_t>(length)), 0);
    });
    ASSERT_TRUE(Block(1).empty());
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage&) {
        EnterAddress(read, "100");
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(Block(1), kReadBlock);
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
}

TEST_F(PageChangePageTest, TheSizeWarningStopsTheSaveAndComesToTheTop)
{
    OpenTextPanel();
    TSizeWarning warning;
    warning.Create();
    warning.ShowWindow(SW_SHOW);
    TRaisedWindows raised;
    const auto before = Tables();
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage&) {
        EnterAddress(read, "100");
        driver.Click(sheet, IDOK);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_TRUE(read.IsModified());
        // Closed, the warning no longer stops it.
        warning.Destroy();
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsExecuting());
    });
    EXPECT_EQ(raised.raised, (std::vector<std::string>{"Database is too large       "}));
    EXPECT_EQ(Block(1), kReadBlock);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_NE(Tables(), before);
}

TEST_F(PageChangePageTest, CancelLeavesTheTableAndTheListAsTheyWere)
{
    OpenTextPanel(&StoreBlocks);
    const auto before = Tables();
    const auto listed = ListedBlocks();
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage& write) {
        TypeCell(read, kRegisterRow, "7");
        ShowPage(sheet, 1);
        ChooseChannel(write, "None");
        driver.Click(sheet, IDCANCEL);
    });
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(ListedBlocks(), listed);
}

TEST_F(PageChangePageTest, AFailedWriteLeavesTheListAsItWas)
{
    OpenTextPanel(&StoreBlocks);
    const auto listed = ListedBlocks();
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage&) {
        TypeCell(read, kRegisterRow, "7");
        ClickOkWithWritesFailing(sheet);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_TRUE(read.IsModified());
    });
    EXPECT_EQ(Block(1), kReadBlock);
    EXPECT_EQ(ListedBlocks(), listed);
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
}

// The Read and the Write page are stored together or not at all: no room
// for any one write of OK (the disk takes what is put back in place), or a
// failed sync at any of its syncs, leaves
// both blocks and the block list as they were, says so once and keeps both
// pages to be stored; OK again stores both.
TEST_F(PageChangePageTest, BothPagesAreStoredTogetherOrNotAtAll)
{
    OpenTextPanel(&StoreBlocks);
    const auto& boxes = driver.MessageBoxes();
    for (void (*arm)(int) : {FileFaults::FailWrite, FileFaults::FailSync}) {
        const auto listed = ListedBlocks();
        const auto before = Tables();
        RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage& write) {
            TypeCell(read, kRegisterRow, "7");
            ShowPage(sheet, 1);
            TypeCell(write, kRegisterRow, "9");
            int refused = 0;
            for (int n = 1; n < 100; ++n) {
                SCOPED_TRACE(n);
                const std::size_t told = boxes.size();
                driver.AnswerMessageBox(IDOK);
                arm(n);
                driver.Click(sheet, IDOK);
                FileFaults::Reset();
                driver.ForgetAnswers();
                if (!sheet.IsExecuting())
                    break;
                ++refused;
                EXPECT_EQ(boxes.size(), told + 1);
                EXPECT_EQ(Tables(), before);
                EXPECT_EQ(ListedBlocks(), listed);
                EXPECT_TRUE(read.IsModified());
                EXPECT_TRUE(write.IsModified());
            }
            EXPECT_GE(refused, 2);
        });
        EXPECT_NE(Block(1), kReadBlock);
        EXPECT_NE(Block(2), kWriteBlock);
        ASSERT_NO_FATAL_FAILURE(StoreBlocks(Db()));
        GetCbList().Load(Db());
    }
}

TEST_F(PageChangePageTest, AFailedDeleteLeavesTheBlockListed)
{
    OpenTextPanel(&StoreBlocks);
    const auto listed = ListedBlocks();
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage&) {
        ChooseChannel(read, "None");
        ClickOkWithWritesFailing(sheet);
        EXPECT_TRUE(sheet.IsExecuting());
        EXPECT_TRUE(read.IsModified());
    });
    EXPECT_EQ(Block(1), kReadBlock);
    EXPECT_EQ(ListedBlocks(), listed);
    // One message, the database's, naming the file that could not be
    // written (on a full disk, the journal, which is written first) and the
    // reason.
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Could not Delete Record");
    EXPECT_NE(driver.MessageBoxes()[0].text.find("dtb-undo.jnl: No space left on device"), std::string::npos)
        << driver.MessageBoxes()[0].text;
}

TEST_F(PageChangePageTest, StoredBlocksOfAnyLengthLoad)
{
    // Block 1 with its address filling the whole field, block 2 too short for a type byte.
    const Bytes whole = HexVector("01 00 00 00 45 45 45 45 22 01 02 00 01 00 01 64 00" + HexZeros(32) + " 05");
    OpenTextPanel([&](adatabase& db) {
        ASSERT_EQ(db.PutCommsBlock(1, whole.data(), static_cast<std::uint16_t>(whole.size())), 0);
        const Bytes shortBlock = HexVector("02 00 00 00 45");
        ASSERT_EQ(db.PutCommsBlock(2, shortBlock.data(), static_cast<std::uint16_t>(shortBlock.size())), 0);
    });
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage& read, PageChangePage& write) {
        EXPECT_EQ(Selected(read, IDC_ADDRESS_PAGE_CHANNEL), "A");
        EXPECT_EQ(read.GetAddressFields().Value(0, 1), 100);
        ShowPage(sheet, 1);
        EXPECT_EQ(Selected(write, IDC_ADDRESS_PAGE_CHANNEL), "None");
    });
}

TEST_F(PageChangePageTest, HelpOpensThePageControlTopic)
{
    OpenTextPanel();
    RunPageControl([&](TFitPropSheet& sheet, PageChangePage&, PageChangePage&) {
        EXPECT_EQ(HelpTopicShown(sheet), 701u);
        ShowPage(sheet, 1);
        EXPECT_EQ(HelpTopicShown(sheet), 701u);
    });
}

}  // namespace
