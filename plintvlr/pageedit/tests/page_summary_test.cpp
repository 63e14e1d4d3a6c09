/*
 * Checks tpsummary against pages written through adatabase. Each page's size in the total counts
 * its stored length plus 12. SetSize and Remove change the per-page entries and the count but
 * leave the total as it was when the summary was built. A damaged page counts as stored yet stays
 * out of the total. The last test closes and reopens a project and checks its page summary and
 * table total.
 */
#include "plintvlr/pageedit/page_summary.h"

#include "plintvlr/db/tests/project_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PageSummaryTest : public ProjectFixture {};

TEST_F(PageSummaryTest, RecordsEveryStoredPage)
{
    adatabase& db = CreateAndOpen("PAGES", 14);  // 100 pages
    const std::vector<std::uint8_t> page(300, 1);
    for (std::uint32_t n : {1u, 7u, 100u})
        ASSERT_EQ(db.PutPage(n, page.data(), static_cast<std::uint16_t>(100 + n)), 0);

    tpsummary summary(db);
    EXPECT_EQ(summary.GetCount(), 3);
    // Lengths are 100 + n for pages 1, 7 and 100, so 101, 107 and 200, each plus 12.
    EXPECT_EQ(summary.GetTotalSize(), (101u + 12) + (107 + 12) + (200 + 12));
    EXPECT_TRUE(summary.IsStored(7));
    EXPECT_FALSE(summary.IsStored(8));
    EXPECT_EQ(summary.GetSize(100), 200);
    EXPECT_EQ(summary.GetSize(101), 0);  // beyond the panel's last page
    EXPECT_FALSE(summary.IsValidPage(-1));
    EXPECT_TRUE(summary.IsValidPage(0));

    summary.SetSize(7, 50);
    summary.Remove(1);
    summary.SetSize(101, 9);  // not a page: nothing is written
    EXPECT_EQ(summary.GetSize(7), 50);
    EXPECT_FALSE(summary.IsStored(1));
    EXPECT_EQ(summary.GetCount(), 2);
    // 101 + 107 + 200 + 36 is the same 444 checked above, since 36 is three times 12.
    EXPECT_EQ(summary.GetTotalSize(), 101u + 107 + 200 + 36);  // what the pages took at opening
}

TEST_F(PageSummaryTest, ADamagedPageStaysStoredButOutsideTheTotal)
{
    adatabase& db = CreateAndOpen("DAMAGED", 14);
    const std::vector<std::uint8_t> page(90, 3);
    for (std::uint32_t n : {2u, 5u, 9u})
        ASSERT_EQ(db.PutPage(n, page.data(), static_cast<std::uint16_t>(10 * n)), 0);
    DamageRecord(db.GetProjectFolder() + "/" + TableFileName(kTablePages), 5, 3);

    tpsummary summary(db);
    EXPECT_EQ(summary.GetCount(), 3) << "the walk goes on past the damaged page and counts it";
    EXPECT_TRUE(summary.IsStored(5));
    EXPECT_TRUE(summary.IsDamaged(5));
    EXPECT_FALSE(summary.IsDamaged(9));
    EXPECT_EQ(summary.GetSize(5), 50) << "its stored length";
    // Only pages 2 and 9 are summed, with lengths 20 and 90; page 5's length of 50 is left out.
    EXPECT_EQ(summary.GetTotalSize(), (20u + 12) + (90 + 12)) << "the pages that could be read";

    // Saved over, it is an ordinary page; removed, it is gone.
    summary.SetSize(5, 44);
    EXPECT_FALSE(summary.IsDamaged(5));
    EXPECT_TRUE(summary.IsStored(5));
    summary.Remove(5);
    EXPECT_FALSE(summary.IsStored(5));
    EXPECT_EQ(summary.GetCount(), 2);
}

TEST_F(PageSummaryTest, TheProjectCountsItsPagesThroughTheSummary)
{
    RegisterPageEditCoreServices();
    {
        adatabase& db = CreateAndOpen("TOTAL", 16);
        const std::vector<std::uint8_t> page(50, 2);
        ASSERT_EQ(db.PutPage(3, page.data(), 50), 0);
        ASSERT_EQ(db.PutPage(4, page.data(), 20), 0);
        db.Close();
    }
    // The counts below are taken from this reopened database, not from the one the pages were
    // written through.
    adatabase& db = _QSglobals.NewDatabase();
    ASSERT_EQ(db.OpenProject("TOTAL"), 1);
    ASSERT_NE(db.GetPageSummary(), nullptr);
    EXPECT_EQ(db.GetPageSummary()->GetCount(), 2);
    // 50 + 12 for page 3 and 20 + 12 for page 4.
    EXPECT_EQ(db.GetTableTotal(4), 62 + 32);
}

}  // namespace
