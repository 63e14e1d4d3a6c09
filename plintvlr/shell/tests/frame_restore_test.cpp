// The frame comes back as it was left: a frame that ended maximised opens
// maximised and un-maximises to the place it had before, and the tool bars
// come back in their row and order whatever the frame's state at the end,
// also when the desktop maximises the frame only after the bars are docked.

#include "plintvlr/dataelements/data_element_kinds.h"
#include "plintvlr/elements/drawn_element_kinds.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/main_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"
#include "shell_fixture.h"
#include "stand_in_editors.h"

#include <QCoreApplication>
#include <QTimer>

#include <string>
#include <vector>

namespace {

[[maybe_unused]] const bool kKindsRegistered = [] {
    RegisterDrawnElementKinds();
    RegisterDataElementKinds();
    return true;
}();

class FrameRestoreTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A previous test's frame ended the application's loop on its way
        // out; until a loop runs again every modal loop would end at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        standIns.RegisterAll();
        // Every tool of the graphics bar, so that it has buttons and docks.
        for (UINT id : {CM_SELECTGRAPHICS, CM_ADDTEXT, CM_ADDTAGDISPLAY, CM_ADDMESSAGE, CM_ADDLINES, CM_ADDRECTANGLE,
                        CM_ALIGNLEFT, CM_ALIGNRIGHT})
            RegisterWindowCommand(id);
        RegisterToolBarCommands();
        MakeLastProject("LINE1", 14);
    }

    TZKHarbor& Harbor() { return *Frame().GetHarbor(); }
    TMainToolBar& MainBar() { return Harbor().GetMainBar(); }
    TGraphToolBar& GraphBar() { return Harbor().GetGraphBar(); }

    // The bars of the top edge in order, and whether they share one row.
    void ExpectOneRowMainFirst()
    {
        TEdgeSlip* top = Harbor().GetEdgeSlip(alTop);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->GetBars(), (std::vector<TDockableControlBar*>{&MainBar(), &GraphBar()}));
        EXPECT_EQ(MainBar().GetWindowRect().top, GraphBar().GetWindowRect().top) << "one row";
        EXPECT_EQ(MainBar().GetWindowRect().top, top->GetWindowRect().top) << "the first row";
        EXPECT_LE(MainBar().GetWindowRect().right, GraphBar().GetWindowRect().left);
    }

    void SetPlace(const char* x, const char* y, const char* w, const char* h)
    {
        SetProfile("APP", "FrameX", x);
        SetProfile("APP", "FrameY", y);
        SetProfile("APP", "FrameW", w);
        SetProfile("APP", "FrameH", h);
    }

    StandIns standIns;
};

TEST_F(FrameRestoreTest, ExitMaximisedStartsMaximisedAndRestoresToTheNormalPlaceWithTheBarsInOneRow)
{
    SetPlace("30", "40", "700", "500");
    Start();
    ExpectOneRowMainFirst();
    const TRect place = Frame().GetWindowRect();
    const TRect inner = Frame().GetNormalRect();
    ASSERT_EQ(place, TRect(30, 40, 730, 540));
    Frame().ShowWindow(SW_MAXIMIZE);
    driver.ProcessEvents();
    ASSERT_TRUE(Frame().IsZoomed());
    ExpectOneRowMainFirst();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EXIT));
    driver.ProcessEvents();
    End();
    // A width and height of -1 open the frame maximised at the next start;
    // the place it returns to when restored is kept beside them.
    EXPECT_EQ(Profile("APP", "FrameW"), "-1");
    EXPECT_EQ(Profile("APP", "FrameH"), "-1");
    EXPECT_EQ(Profile("APP", "NormalX"), std::to_string(inner.left));
    EXPECT_EQ(Profile("APP", "NormalY"), std::to_string(inner.top));
    EXPECT_EQ(Profile("APP", "NormalW"), std::to_string(inner.Width()));
    EXPECT_EQ(Profile("APP", "NormalH"), std::to_string(inner.Height()));

    // Two starts more: maximised, the bars as they were; un-maximised, the
    // place it had and the bars still so.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        _QSglobals.NewDatabase();
        SetProfile("DATABASE", "DatabaseName", "LINE1");
        Start();
        EXPECT_TRUE(Frame().IsZoomed());
        ExpectOneRowMainFirst();
        if (run == 1) {
            Frame().ShowWindow(SW_RESTORE);
            driver.ProcessEvents();
            EXPECT_FALSE(Frame().IsZoomed());
            EXPECT_EQ(Frame().GetWindowRect(), place);
            ExpectOneRowMainFirst();
        }
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EXIT));
        driver.ProcessEvents();
        End();
    }
    EXPECT_EQ(Profile("APP", "FrameW"), "700");
    EXPECT_EQ(Profile("APP", "FrameX"), "30");
}

// On a desktop the frame opens at its normal place and is maximised by the
// window manager a moment later, perhaps after the bars were docked: the
// bars' places hold relative to the frame, not to the screen.
TEST_F(FrameRestoreTest, BarsRecordedInAMaximisedFrameDockInTheirRowWhereverTheFrameOpens)
{
    SetPlace("0", "0", "1000", "700");
    Start();
    const TPoint before = Frame().ClientToScreen({0, 0});
    const TRect mainRect = MainBar().GetWindowRect();
    const TRect graphRect = GraphBar().GetWindowRect();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EXIT));
    driver.ProcessEvents();
    End();
    ASSERT_EQ(Profile("TOOLBAR1", "Top"), std::to_string(graphRect.top));

    // The next start finds the frame elsewhere (the desktop has not
    // maximised it yet), and the screen places of the bars point above it.
    _QSglobals.NewDatabase();
    SetProfile("DATABASE", "DatabaseName", "LINE1");
    SetPlace("150", "200", "900", "600");
    Start();
    ExpectOneRowMainFirst();
    const TPoint origin = Frame().ClientToScreen({0, 0});
    ASSERT_NE(origin.y, before.y);
    EXPECT_EQ(MainBar().GetWindowRect().left - origin.x, mainRect.left - before.x);
    EXPECT_EQ(GraphBar().GetWindowRect().left - origin.x, graphRect.left - before.x);
}

}  // namespace
