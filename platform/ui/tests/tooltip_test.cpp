// Tips of a window's controls: shown once the mouse rests on the control,
// gone when it moves off, clicks, types or waits too long; a control
// without a tip shows none.

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/tooltip.h"
#include "platform/ui/testing/test_driver.h"

#include <gtest/gtest.h>

namespace {

class TTipHost : public TWindow {
public:
    TTipHost() : TWindow(nullptr, "host")
    {
        Attr.W = 300;
        Attr.H = 200;
        list = new TComboBox(this, 200, 10, 10, 120, 78, CBS_DROPDOWNLIST, 0);
        plain = new TEdit(this, 201, "", 10, 60, 120, 20);
        tip = new TTooltip(this);
        tip->AddTool(*list, "Only choose 0 for applications below 10\xB0" "C!");
    }
    bool PreProcessMsg(MSG& msg) override
    {
        tip->RelayEvent(msg);
        return TWindow::PreProcessMsg(msg);
    }
    TComboBox* list;
    TEdit* plain;
    TTooltip* tip;
};

class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = new TTipHost;
        driver.Show(*host);
    }
    void TearDown() override { delete host; }

    void Rest(TWindow& control)
    {
        driver.MouseMove(control, {20, 5});
        driver.AdvanceTime(TTooltip::kInitialDelay);
    }

    TTestDriver driver;
    TTipHost* host = nullptr;
};

TEST_F(TooltipTest, TheTipShowsOnlyOnceTheMouseRestsOnItsControl)
{
    driver.MouseMove(*host->list, {20, 5});
    driver.AdvanceTime(TTooltip::kInitialDelay - 100);
    EXPECT_FALSE(host->tip->IsTipShown());
    // Moving within the control starts the rest again.
    driver.MouseMove(*host->list, {30, 6});
    driver.AdvanceTime(TTooltip::kInitialDelay - 100);
    EXPECT_FALSE(host->tip->IsTipShown());
    driver.AdvanceTime(100);
    EXPECT_EQ(host->tip->GetShownText(), "Only choose 0 for applications below 10\xB0" "C!");
    EXPECT_TRUE(host->tip->IsWindowVisible());
    // Moving over the control while it shows keeps it.
    driver.MouseMove(*host->list, {40, 6});
    EXPECT_TRUE(host->tip->IsTipShown());
}

TEST_F(TooltipTest, TheTipGoesWhenTheMouseMovesOffClicksOrWaitsTooLong)
{
    Rest(*host->list);
    ASSERT_TRUE(host->tip->IsTipShown());
    driver.MouseMove(*host->plain, {5, 5});
    EXPECT_FALSE(host->tip->IsTipShown());
    driver.AdvanceTime(TTooltip::kInitialDelay);
    EXPECT_FALSE(host->tip->IsTipShown()) << "the field has no tip";

    Rest(*host->list);
    ASSERT_TRUE(host->tip->IsTipShown());
    driver.AdvanceTime(TTooltip::kAutoPopDelay);
    EXPECT_FALSE(host->tip->IsTipShown());

    driver.MouseMove(*host->plain, {5, 5});
    Rest(*host->list);
    ASSERT_TRUE(host->tip->IsTipShown());
    driver.MouseDown(*host->list, {20, 5});
    EXPECT_FALSE(host->tip->IsTipShown());
    driver.MouseUp(*host->list, {20, 5});
    driver.OpenAndCancelCombo(*host, 200);
    // Not again while the mouse stays on the control after the click.
    driver.MouseMove(*host->list, {25, 5});
    driver.AdvanceTime(TTooltip::kInitialDelay);
    EXPECT_FALSE(host->tip->IsTipShown());
}

TEST_F(TooltipTest, AHiddenControlOrOneWithoutTextShowsNoTip)
{
    host->tip->AddTool(*host->plain, "");
    Rest(*host->plain);
    EXPECT_FALSE(host->tip->IsTipShown());
    host->tip->DeleteTool(*host->list);
    driver.MouseMove(*host->plain, {5, 5});
    Rest(*host->list);
    EXPECT_FALSE(host->tip->IsTipShown());
}

}  // namespace
