// What the project database tells and asks, shown by the shell: one message
// box each, owned as the answer says, and a question's Yes or No handed back.

#include "plintvlr/shell/database_answers.h"

#include "plintvlr/base/main_window.h"
#include "plintvlr/db/project_services.h"
#include "platform/base/prompt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A fixed, non-null handle value made from a static's address. The tests only compare it with the
// owner handed to the prompt and never use it as a window.
HWND StandInMainWindow()
{
    static int window;
    return reinterpret_cast<HWND>(&window);
}

class DatabaseAnswersTest : public ::testing::Test {
protected:
    // The hooks are reset both before and after each test, so a listener registered by one test is
    // never seen by the next.
    void SetUp() override { GetProjectHooks() = ProjectHooks{}; }
    void TearDown() override
    {
        SetMainWindowHandle(nullptr);
        GetProjectHooks() = ProjectHooks{};
    }
};

TEST_F(DatabaseAnswersTest, EachAnswerIsOneBoxWithTheOwnerItAsksFor)
{
    using Owner = DatabaseAnswer::Owner;
    // Each row gives the owner kind asked for, the main window handle set beforehand, whether a
    // box is expected, and the owner it should get. None always gets a null owner. MainWindow
    // falls back to null when there is no main window. MainWindowOnly shows nothing in that case.
    const struct {
        Owner owner;
        HWND mainWindow;
        bool shown;
        HWND expectedOwner;
    } cases[] = {
        {Owner::None, StandInMainWindow(), true, nullptr},
        {Owner::None, nullptr, true, nullptr},
        {Owner::MainWindow, StandInMainWindow(), true, StandInMainWindow()},
        {Owner::MainWindow, nullptr, true, nullptr},
        {Owner::MainWindowOnly, StandInMainWindow(), true, StandInMainWindow()},
        // The size warning before the frame is made: the check after the
        // frame's set-up says it.
        {Owner::MainWindowOnly, nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.owner));
        SetMainWindowHandle(c.mainWindow);
        ScriptedPrompts prompts;
        // Only the icon is passed as flags; the box is expected to carry MB_OK added to it.
        ShowDatabaseAnswer({"Database will not fit", "Database is too large       ", MB_ICONINFORMATION, c.owner});
        ASSERT_EQ(prompts.Shown().size(), c.shown ? 1u : 0u);
        if (!c.shown)
            continue;
        const PromptRequest& box = prompts.Shown()[0];
        EXPECT_EQ(box.owner, c.expectedOwner);
        EXPECT_EQ(box.text, "Database will not fit");
        EXPECT_EQ(box.caption, "Database is too large       ");
        EXPECT_EQ(box.flags, MB_OK | MB_ICONINFORMATION);
    }
}

TEST_F(DatabaseAnswersTest, TheRegisteredListenerShowsTellsAndHandsBackTheAnswerToAQuestion)
{
    // Before RegisterDatabaseAnswers the question is answered No and no box is shown.
    EXPECT_FALSE(AskEngineer({"Convert?", "Old database type"}));  // no listener: No, and no box
    RegisterDatabaseAnswers();
    SetMainWindowHandle(StandInMainWindow());
    ScriptedPrompts prompts;
    // The scripted answers are used in order: IDNO makes the first question false and IDYES makes
    // the second true.
    prompts.Answer(IDNO).Answer(IDYES);
    EXPECT_FALSE(AskEngineer({"Convert?", "Old database type"}));
    EXPECT_TRUE(AskEngineer({"Convert?", "Old database type"}));
    TellEngineer({"The record was not saved.", "Could not Save Record", MB_ICONEXCLAMATION,
                  DatabaseAnswer::Owner::None});
    // Three boxes: the two questions and the one tell. The second question's box is not inspected
    // further.
    ASSERT_EQ(prompts.Shown().size(), 3u);
    EXPECT_EQ(prompts.Shown()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    // A question gets MB_YESNO and the main window as owner; the tell keeps its Owner::None, so
    // its owner is null.
    EXPECT_EQ(prompts.Shown()[0].owner, StandInMainWindow());
    EXPECT_EQ(prompts.Shown()[2].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(prompts.Shown()[2].owner, nullptr);
    EXPECT_EQ(prompts.Shown()[2].caption, "Could not Save Record");
}

}  // namespace
