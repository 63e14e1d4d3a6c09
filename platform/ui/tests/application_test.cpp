// The application object: its main window, its event loop and idle time;
// the platform's style and fonts.

#include "platform/base/prompt.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/font_map.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/window_api.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStyle>

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

constexpr UINT WM_FINISH = WM_USER + 7;

class TFinishingFrame : public TFrameWindow {
public:
    TFinishingFrame() : TFrameWindow(nullptr, "Plintorvaler 5.20") {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    bool destroyInstead = false;
    bool throwInstead = false;

protected:
    void SetupWindow() override
    {
        TFrameWindow::SetupWindow();
        PostMessage(WM_FINISH);  // runs once the loop does
    }

private:
    void EvFinish(WPARAM, LPARAM)
    {
        if (throwInstead)
            throw std::runtime_error("broken");
        if (destroyInstead)
            Destroy();
        else
            PostQuitMessage(3);
    }
};

const TResponseTable TFinishingFrame::Responses{&TFrameWindow::Responses, {
    OnMessage<&TFinishingFrame::EvFinish>(WM_FINISH),
}};

class TTestApp : public TApplication {
public:
    explicit TTestApp(bool destroyInstead, bool throwInstead = false)
        : TApplication("Plintvlr"), destroyInstead_(destroyInstead), throwInstead_(throwInstead)
    {
    }
    int idleCalls = 0;
    bool mainShown = false;

protected:
    void InitMainWindow() override
    {
        auto* frame = new TFinishingFrame;
        frame->destroyInstead = destroyInstead_;
        frame->throwInstead = throwInstead_;
        SetMainWindow(frame);
    }
    bool IdleAction(long idleCount) override
    {
        ++idleCalls;
        mainShown = mainShown || GetMainWindow()->IsWindowVisible();
        return TApplication::IdleAction(idleCount);
    }

private:
    bool destroyInstead_;
    bool throwInstead_;
};

TEST(ApplicationTest, RunShowsTheMainWindowAndEndsWithTheQuitCode)
{
    TTestApp app(false);
    EXPECT_EQ(TApplication::Current(), &app);
    EXPECT_EQ(app.Run(), 3);
    EXPECT_TRUE(app.mainShown);
    EXPECT_GT(app.idleCalls, 0);
    EXPECT_EQ(FindWindow(nullptr, "Plintorvaler 5.20"), app.GetMainWindow()->GetHandle());
}

TEST(ApplicationTest, DestroyingTheMainWindowEndsTheLoop)
{
    TTestApp app(true);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(app.GetMainWindow()->IsWindow());
}

TEST(ApplicationTest, QuitWithNoLoopRunningLeavesLaterDialogsAlone)
{
    // A main window that goes while nothing runs a loop (a test driving the
    // program by processing events) posts a quit that has no loop to end.
    TTestDriver driver;
    PostQuitMessage(0);
    driver.ProcessEvents();
    TDialogTemplate box{"Question", 0, 0, 120, 40, WS_POPUP | WS_CAPTION | DS_MODALFRAME, "MS Sans Serif", 8,
                        {DefPushButton("OK", IDOK, 10, 10, 40, 14)}};
    TDialog dialog(nullptr, box);
    driver.OnNextDialog([&](TDialog& d) { driver.Click(d, IDOK); });
    EXPECT_EQ(dialog.Execute(), IDOK);
}

TEST(PlatformLookTest, FusionStyleAndTheInstalledFonts)
{
    EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {
        {"MS Sans Serif", "DejaVu Sans"}, {"MS Shell Dlg", "DejaVu Sans"},   {"System", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},         {"courier new", "DejaVu Sans Mono"}, {"Times New Roman", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapFontFace(c.face), c.family) << c.face;
        // The face is really there, not a substitute.
        EXPECT_EQ(QFontInfo(PlatformFont(c.face, 8)).family(), c.family) << c.face;
    }
    EXPECT_EQ(PlatformFont("MS Sans Serif", 8).pointSize(), 8);
    EXPECT_EQ(PlatformFont("MS Sans Serif", -13).pixelSize(), 13);
    EXPECT_TRUE(PlatformFont("Arial", 10, 700, true).bold());
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans");
}

}  // namespace

// A program run by a script has no one to answer its message boxes: each
// is answered with its default button at once instead of waiting.
TEST(PlatformLookTest, HeadlessPromptsAnswerWithTheDefaultButton)
{
    ::setenv("PLV_HEADLESS_PROMPTS", "1", 1);
    InitPlatformUi();
    const int answer = ShowMessageBox(nullptr, "Replace?", "Application Message", MB_YESNO | MB_DEFBUTTON2);
    ::unsetenv("PLV_HEADLESS_PROMPTS");
    InitPlatformUi();
    EXPECT_EQ(answer, IDNO);
    EXPECT_NE(GetPromptBackend(), nullptr) << "the message box is the prompt service again";
}

namespace {

TEST(ApplicationTest, AnExceptionOutOfTheLoopLeavesNoIdleCallBehind)
{
    // Last in the file: a loop ended by an exception leaves Qt's own loop
    // bookkeeping behind, which later loops of this process would meet.
    TTestApp app(false, true);
    EXPECT_THROW(app.Run(), std::runtime_error);
    // The program then tells of the error in a message box, whose loop
    // blocks again: the ended loop's idle call must not run for it.
    const int calls = app.idleCalls;
    emit QAbstractEventDispatcher::instance()->aboutToBlock();
    EXPECT_EQ(app.idleCalls, calls);
}

}  // namespace
