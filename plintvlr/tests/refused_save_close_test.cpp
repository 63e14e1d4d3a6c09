// A project that refuses every write in the started program (its folder made
// read-only, or its page table's file removed while it is open): a click, a
// double-click and a cancelled sheet leave nothing to save in any editor,
// and a change whose save is refused as something closes (the editor's close
// box, Close Project, Open Project, Exit, the main window's close box) is
// asked about once more (on a read-only project, where no save is tried, the
// refusal is said once instead of the save question): the engineer closes
// without it, the program ends, and not one byte of the project's folder has
// changed.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"
#include "plintvlr/tests/project_editors.h"

#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/ui/meter_dlg.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/tests/read_only_folder.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/shell/save_all.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/gadget.h"
#include "platform/ui/window_api.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

enum class Refusal { ReadOnly, TableRemoved };
enum class ClosePath { EditorCloseBox, CloseProject, OpenProject, Exit, FrameCloseBox };

class RefusedSaveSession : public PageSession {
protected:
    void SetUp() override
    {
        PageSession::SetUp();
        // A previous test's frame ended the application's loop on its way
        // out; until a loop runs again every modal loop would end at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    std::string Folder() const { return program_ + "/DBASE/TRAPS"; }

    void PlaceMeter(TPoint from, TPoint to)
    {
        TGraphToolBar& bar = Frame().GetHarbor()->GetGraphBar();
        TGadget* button = bar.GadgetWithId(static_cast<int>(CM_ADDMETER));
        ASSERT_NE(button, nullptr);
        const TRect& bounds = button->GetBounds();
        driver.Idle(Frame());
        driver.ClickAt(bar, {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
        driver.Drag(Canvas(), from, to);
        ASSERT_NE(OpenHosted<EditMeterDlg>(), nullptr);
        driver.PressKey(VK_RETURN);
        ASSERT_EQ(OpenHosted<EditMeterDlg>(), nullptr);
    }

    // `readOnly`: the project says once that it cannot be written.
    void OpenProjectAgain(bool readOnly)
    {
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "TRAPS");
            driver.Click(dialog, IDC_OPEN_OK);
        });
        if (readOnly)
            driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
        driver.ProcessEvents();
        ASSERT_TRUE(_QSglobals.GetDatabase().IsOpen());
    }

    void OpenPageEditor()
    {
        if (!Client().GetEditor(TEditorKind::GraphicPages)) {
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
        }
        driver.ProcessEvents();
        ASSERT_NE(Client().GetEditor(TEditorKind::GraphicPages), nullptr);
    }

    // The lower meter alone lies under this point; the upper one covers the
    // rest of it.
    TPoint LowerMeter() { return At(30, 10); }

    std::vector<std::string> CaptionsFrom(std::size_t first) const
    {
        std::vector<std::string> captions;
        for (std::size_t i = first; i < driver.MessageBoxes().size(); ++i)
            captions.push_back(driver.MessageBoxes()[i].caption);
        return captions;
    }
};

class RefusedSaveCloseTest : public RefusedSaveSession,
                             public ::testing::WithParamInterface<std::tuple<Refusal, ClosePath>> {};

TEST_P(RefusedSaveCloseTest, NothingIsWrittenAndEveryCloseIsPossible)
{
    const auto [refusal, closePath] = GetParam();
    MakeProject("TRAPS", [] {});
    RegisterProgram();
    Start();
    // Two meters, the second over the first, stored; the project closed and
    // opened through the menus until nothing of the session is left to
    // store (the first opening there sets the start-up flag).
    ASSERT_NO_FATAL_FAILURE(PlaceMeter(At(20, 4), At(120, 100)));
    ASSERT_NO_FATAL_FAILURE(PlaceMeter(At(60, 40), At(160, 130)));
    driver.PressKey('S', MK_CONTROL);
    ASSERT_FALSE(Model().IsModified());
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_CLOSEPROJECT));
    ASSERT_NO_FATAL_FAILURE(OpenProjectAgain(false));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_CLOSEPROJECT));

    std::optional<TReadOnlyFolder> readOnly;
    if (refusal == Refusal::ReadOnly) {
        readOnly.emplace(Folder());
        if (!readOnly->Made())
            GTEST_SKIP() << "this file system keeps no immutable flag";
    }
    ASSERT_NO_FATAL_FAILURE(OpenProjectAgain(refusal == Refusal::ReadOnly));
    ASSERT_FALSE(_QSglobals.GetDatabase().IsModified());
    if (refusal == Refusal::TableRemoved) {
        ASSERT_TRUE(std::filesystem::remove(Folder() + "/" + TableFileName(4)));
    }
    const auto before = FolderBytes(Folder());
    const std::size_t told = driver.MessageBoxes().size();

    // A click raises the lower meter, a double-click opens its dialog and
    // Cancel ends it: nothing to save, nothing asked.
    ASSERT_NO_FATAL_FAILURE(OpenPageEditor());
    driver.ClickAt(Canvas(), LowerMeter());
    driver.DoubleClickAt(Canvas(), LowerMeter());
    EditMeterDlg* sheet = OpenHosted<EditMeterDlg>();
    ASSERT_NE(sheet, nullptr);
    driver.Click(*sheet, IDCANCEL);
    EXPECT_EQ(OpenHosted<EditMeterDlg>(), nullptr);
    EXPECT_FALSE(Editor().IsModified());
    CloseEditor(driver, Client(), kProjectEditors[0]);
    // Every other editor alike.
    for (const EditorCase& e : kTableEditors) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), e.command));
        driver.ProcessEvents();
        TWindow* editor = Client().GetEditor(e.kind);
        ASSERT_NE(editor, nullptr);
        const TPoint middle(editor->GetClientRect().Width() / 2, editor->GetClientRect().Height() / 2);
        driver.ClickAt(*editor, middle);
        driver.DoubleClickAt(*editor, middle);
        driver.ProcessEvents();
        if (Client().GetEditor(e.kind))
            CloseEditor(driver, Client(), e);
    }
    EXPECT_EQ(CaptionsFrom(told), std::vector<std::string>{});

    // An editor dialog's close box alike (a read-only project refuses the
    // comms block table too; the other state took only the pages' file).
    std::size_t asked = told;
    if (refusal == Refusal::ReadOnly) {
        const EditorCase& blocks = kProjectEditors[2];
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), blocks.command));
        driver.ProcessEvents();
        TWindow* editor = Client().GetEditor(blocks.kind);
        ASSERT_NE(editor, nullptr);
        driver.Control(*editor, IDC_CB_POINTS)->SetWindowText("");
        driver.Type(*editor, IDC_CB_POINTS, "12");
        // No save is tried on a project that cannot be written: the refusal
        // is said once, before anything is asked.
        driver.AnswerMessageBox(IDYES);
        CloseEditor(driver, Client(), blocks);
        EXPECT_EQ(CaptionsFrom(told), std::vector<std::string>{"Changes not saved"});
        ASSERT_EQ(driver.MessageBoxes().size(), told + 1);
        EXPECT_EQ(driver.MessageBoxes().back().text.rfind("The changes in Comms Block Editor cannot be saved: project "
                                                         "TRAPS is read-only.\n",
                                                         0),
                  0u)
            << driver.MessageBoxes().back().text;
        EXPECT_EQ(Client().GetEditor(blocks.kind), nullptr);
        asked = driver.MessageBoxes().size();
    }

    // A change the project refuses to store: the save question, the refusal
    // saying why, then the way out.
    ASSERT_NO_FATAL_FAILURE(OpenPageEditor());
    driver.ClickAt(Canvas(), LowerMeter());
    driver.PressKey(VK_RIGHT);
    ASSERT_TRUE(Editor().IsModified());
    const bool saveTried = refusal != Refusal::ReadOnly;
    const auto answerTheQuestions = [&] {
        driver.AnswerMessageBox(IDYES);
        if (saveTried) {
            driver.AnswerMessageBox(IDOK);
            driver.AnswerMessageBox(IDYES);
        }
    };
    if (closePath != ClosePath::OpenProject)
        answerTheQuestions();
    const HWND frame = Frame().GetHandle();
    switch (closePath) {
    case ClosePath::EditorCloseBox:
        CloseEditor(driver, Client(), kProjectEditors[0]);
        break;
    case ClosePath::CloseProject:
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_CLOSEPROJECT));
        EXPECT_FALSE(_QSglobals.GetDatabase().IsOpen());
        break;
    case ClosePath::OpenProject:
        // Open Project closes the editors only when another project is
        // opened: Cancel leaves the changed page as it was, unasked.
        driver.OnNextDialog([&](TDialog& dialog) { driver.Click(dialog, IDCANCEL); });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
        EXPECT_NE(Client().GetEditor(TEditorKind::GraphicPages), nullptr);
        EXPECT_EQ(driver.MessageBoxes().size(), asked);
        answerTheQuestions();
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_CLOSEPROJECT));
        EXPECT_EQ(Client().GetEditor(TEditorKind::GraphicPages), nullptr);
        break;
    case ClosePath::Exit:
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EXIT));
        break;
    case ClosePath::FrameCloseBox:
        driver.CloseBox(Frame());
        break;
    }
    driver.ProcessEvents();
    EXPECT_EQ(CaptionsFrom(asked),
              saveTried ? (std::vector<std::string>{"Graphic page has changed", "Could not Save Record",
                                                    "Changes not saved"})
                        : std::vector<std::string>{"Changes not saved"});
    EXPECT_EQ(driver.PendingAnswers(), 0);
    // Whatever is left open closes without a question, the program last.
    if (IsWindow(frame)) {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_EXIT));
        driver.ProcessEvents();
    }
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(driver.MessageBoxes().size(), asked + (saveTried ? 3 : 1));
    End();
    EXPECT_EQ(FolderBytes(Folder()), before);
}

INSTANTIATE_TEST_SUITE_P(
    States, RefusedSaveCloseTest,
    ::testing::Combine(::testing::Values(Refusal::ReadOnly, Refusal::TableRemoved),
                       ::testing::Values(ClosePath::EditorCloseBox, ClosePath::CloseProject, ClosePath::OpenProject,
                                         ClosePath::Exit, ClosePath::FrameCloseBox)));


// An editor that stores its changes as it closes tells its host what kept it
// open: after the engineer's Cancel nothing more is asked; a save the
// project refused is asked about, No keeping the editor and Yes closing it
// without the changes, from its close box and from Close Project alike.
TEST_F(RefusedSaveSession, TheEngineersCancelAndTheProjectsRefusalAreToldApart)
{
    MakeProject("TRAPS", [] { WriteCommsBlock(_QSglobals.GetDatabase(), 1); });
    RegisterProgram();
    _QSglobals.SetCurrentCommsBlock(1);
    Start();
    struct Case {
        const EditorCase& editor;
        int table;
        const char* question;
        std::function<void()> change;
        bool lastByCloseProject;
    };
    const Case cases[] = {
        {kProjectEditors[0], 4, "Graphic page has changed", [&] { PlaceMeter(At(20, 4), At(120, 100)); }, false},
        {kProjectEditors[2], 3, "Communications block has changed",
         [&] {
             TWindow* editor = Client().GetEditor(TEditorKind::CommsBlocks);
             driver.Control(*editor, IDC_CB_POINTS)->SetWindowText("");
             driver.Type(*editor, IDC_CB_POINTS, "12");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor.name);
        if (!Client().GetEditor(c.editor.kind)) {
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.editor.command));
            driver.ProcessEvents();
        }
        ASSERT_NE(Client().GetEditor(c.editor.kind), nullptr);
        ASSERT_NO_FATAL_FAILURE(c.change());
        TWindow* host = Client().GetEditorHost(c.editor.kind);
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(EditorModified(*host));
        const auto closeBox = [&] {
            ASSERT_TRUE(driver.ChooseSystemMenuItem(*dynamic_cast<TMDIChild*>(host), SC_CLOSE));
            driver.ProcessEvents();
        };

        // The engineer's Cancel keeps the editor, and nothing more is asked.
        std::size_t told = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDCANCEL);
        ASSERT_NO_FATAL_FAILURE(closeBox());
        EXPECT_EQ(CaptionsFrom(told), std::vector<std::string>{c.question});
        ASSERT_NE(Client().GetEditor(c.editor.kind), nullptr);

        // The project refuses the save: asked about, and No keeps the editor.
        ASSERT_TRUE(std::filesystem::remove(Folder() + "/" + TableFileName(c.table)));
        const std::vector<std::string> refused = {c.question, "Could not Save Record", "Changes not saved"};
        told = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDYES);
        driver.AnswerMessageBox(IDOK);
        driver.AnswerMessageBox(IDNO);
        ASSERT_NO_FATAL_FAILURE(closeBox());
        EXPECT_EQ(CaptionsFrom(told), refused);
        ASSERT_NE(Client().GetEditor(c.editor.kind), nullptr);

        // Yes closes it without the changes.
        told = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDYES);
        driver.AnswerMessageBox(IDOK);
        driver.AnswerMessageBox(IDYES);
        if (c.lastByCloseProject) {
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_CLOSEPROJECT));
            driver.ProcessEvents();
            EXPECT_FALSE(_QSglobals.GetDatabase().IsOpen());
        } else {
            ASSERT_NO_FATAL_FAILURE(closeBox());
        }
        EXPECT_EQ(CaptionsFrom(told), refused);
        EXPECT_EQ(Client().GetEditor(c.editor.kind), nullptr);
        EXPECT_EQ(driver.PendingAnswers(), 0);
    }
    End();
}

}  // namespace
