// A project the engineer can read but not write, used in the started
// program: it opens with its own model and every table, one message says
// why nothing will be saved, every editor opens and closes without a word,
// Transfer refuses plainly, Save As copies it whole under its own model (its
// question about a page edited meanwhile offers the copy of what is stored,
// the answer that works, by default), and not one byte of its folder
// changes. A copy of a project opened with a journal moved into it from
// another copy opens read-only, naming the tables, and writable again once
// the engineer has looked.

#include "plintvlr/registrations.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/tests/read_only_folder.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/shell/status_line.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tests/project_editors.h"
#include "platform/ui/mdi_child.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

class ReadOnlyProjectSessionTest : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A previous test's frame ended the application's loop on its way
        // out; until a loop runs again every modal loop would end at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    std::string Folder(const std::string& name) const { return program_ + "/DBASE/" + name; }

    // A project whose two channels have protocol 3, so that no protocol
    // sheet asks for one when the project opens, and with an empty page 1,
    // which the page editor opens.
    static void GiveProtocolsAndPage(adatabase& db)
    {
        const std::uint8_t empty[] = {1, 0, 0};
        ASSERT_EQ(db.PutPage(1, empty, sizeof empty), 0);
        ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
    }

    std::string ModelPane() { return TStatusLine::GetStatusLine()->GetPaneText(TStatusLine::IDG_MODEL); }
};

TEST_P(ReadOnlyProjectSessionTest, KeepsItsModelThroughEveryEditorTransferAndSaveAs)
{
    const int type = GetParam();
    RegisterProgram();
    MakeLastProject("LINE1", 14);
    {
        adatabase db;
        ASSERT_EQ(db.OpenProject("LINE1"), 1);
        GiveProtocolsAndPage(db);
        db.Close();
    }
    {
        adatabase db;
        db.SetPanelType(type);
        ASSERT_EQ(db.Create("SHARE"), 1);
        ASSERT_EQ(db.OpenProject("SHARE"), 1);
        const std::string text = "pump";
        ASSERT_EQ(db.PutMessage(7, text.data(), static_cast<std::uint16_t>(text.size())), 0);
        GiveProtocolsAndPage(db);
        db.Close();
    }
    std::map<std::pair<int, std::uint32_t>, std::vector<std::uint8_t>> records;
    {
        adatabase db;
        ASSERT_EQ(db.OpenProject("SHARE"), 1);
        records = AllRecords(db);
        db.SetModified(false);
        db.Close();
    }
    Start();
    const auto before = FolderBytes(Folder("SHARE"));
    {
        TReadOnlyFolder readOnly(Folder("SHARE"));
        if (!readOnly.Made())
            GTEST_SKIP() << "this file system keeps no immutable flag";

        driver.OnNextDialog([&](TDialog& dialog) {
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "SHARE");
            EXPECT_EQ(driver.Control(dialog, IDC_PROJECT_MODEL)->GetWindowText(),
                      Quellstor(type).GetModelName());
            driver.Click(dialog, IDC_OPEN_OK);
        });
        driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
        driver.ProcessEvents();
        adatabase& db = _QSglobals.GetDatabase();
        ASSERT_TRUE(db.IsOpen());
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(db.GetName(), "SHARE");
        EXPECT_EQ(db.GetPanelType(), type);
        EXPECT_EQ(ModelPane(), TStatusLine::ModelText(type));
        EXPECT_EQ(Frame().GetCaption(), "Plintorvaler 5.20 - SHARE");
        const auto& boxes = driver.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("Project SHARE cannot be written:", 0), 0u) << boxes[0].text;
        // Nothing stands in the way of a copy: the box offers one.
        EXPECT_NE(boxes[0].text.find("Save Project As makes a copy that can be changed."), std::string::npos)
            << boxes[0].text;
        EXPECT_EQ(AllRecords(db), records);

        // Every editor the model has opens and closes without a word (the
        // page editor is open already: Open Project opened it).
        for (const EditorCase& e : kProjectEditors) {
            SCOPED_TRACE(e.name);
            if (!Client().GetEditor(e.kind) && !driver.ChooseMenuItem(Frame(), e.command))
                continue;
            driver.ProcessEvents();
            ASSERT_NE(Client().GetEditor(e.kind), nullptr);
            CloseEditor(driver, Client(), e);
            EXPECT_EQ(boxes.size(), 1u) << (boxes.size() > 1 ? boxes.back().text : "");
        }

        // Transfer says why it cannot make the database file, and makes none.
        driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TRANSFER));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.rfind("Project SHARE is read-only", 0), 0u) << boxes[1].text;
        EXPECT_FALSE(std::filesystem::exists(Folder("SHARE") + "/SHARE.DTB"));

        // A page edited meanwhile cannot be saved: Save As asks about it with
        // No, the copy of what is stored, as the default that Enter takes.
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
        driver.ProcessEvents();
        auto* pages = dynamic_cast<TGraphEditor*>(Client().GetEditor(TEditorKind::GraphicPages));
        ASSERT_NE(pages, nullptr);
        SizeRectManager& model = pages->GetDrawWindow()->GetModel();
        ASSERT_TRUE(model.AddElement(std::make_unique<TFormatText>(TRect(400, 400, 1600, 800), "A", true)));
        pages->SetPageModified();

        // Save As offers the models the project's own can move to, and the
        // copy is the whole project under its own model.
        std::size_t offered = 0;
        driver.OnNextDialog([&](TDialog& dialog) {
            offered = static_cast<std::size_t>(
                driver.Control(dialog, IDC_PROJECT_LIST)->SendMessage(CB_GETCOUNT));
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, Quellstor(type).GetModelName());
            driver.Control(dialog, IDC_PROJECT_NAME)->SetWindowText("");
            driver.Type(dialog, IDC_PROJECT_NAME, "SHARE2");
            driver.Click(dialog, IDOK);
        });
        driver.OnNextMessageBox([&](TMessageBox&) { driver.PressKey(VK_RETURN); });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
        EXPECT_EQ(offered, SaveAsModels(type).size());
        ASSERT_EQ(boxes.size(), 3u) << boxes.back().text;
        EXPECT_EQ(boxes[2].text, "An editor holds changes that are not saved. Save them before the project is copied?");
        EXPECT_EQ(boxes[2].flags & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
        EXPECT_TRUE(db.IsOpen());
        EXPECT_TRUE(db.IsReadOnly());
        EXPECT_EQ(db.GetPanelType(), type);
        EXPECT_EQ(ModelPane(), TStatusLine::ModelText(type));
        {
            adatabase copy;
            ASSERT_EQ(copy.OpenProject("SHARE2"), 1);
            EXPECT_FALSE(copy.IsReadOnly());
            EXPECT_EQ(copy.GetPanelType(), type);
            auto copied = AllRecords(copy);
            auto expected = records;
            // Only the project information names the copy.
            copied.erase({kTableSystem, kRecProjectInfo});
            expected.erase({kTableSystem, kRecProjectInfo});
            EXPECT_EQ(copied, expected);
            copy.Close();
        }
        End();
    }
    EXPECT_EQ(FolderBytes(Folder("SHARE")), before);
}

// A graphic model with every editor, and a text model (whose project opened
// as the default model before).
INSTANTIATE_TEST_SUITE_P(Models, ReadOnlyProjectSessionTest, ::testing::Values(14, 16));

using MovedJournalSessionTest = ReadOnlyProjectSessionTest;

TEST_F(MovedJournalSessionTest, OpensTheOtherCopyReadOnlyNamingTheTables)
{
    RegisterProgram();
    MakeLastProject("LINE1", 14);
    {
        adatabase db;
        ASSERT_EQ(db.OpenProject("LINE1"), 1);
        GiveProtocolsAndPage(db);
        db.Close();
    }
    {
        adatabase db;
        db.SetPanelType(14);
        ASSERT_EQ(db.Create("COPY1"), 1);
        ASSERT_EQ(db.OpenProject("COPY1"), 1);
        GiveProtocolsAndPage(db);
        db.Close();
    }
    std::filesystem::copy(Folder("COPY1"), Folder("COPY3"), std::filesystem::copy_options::recursive);
    // A tag edit of copy one, its journal on the disk and the program
    // stopped there: the journal is what a stopped program leaves.
    std::string journal;
    {
        adatabase db;
        ASSERT_EQ(db.OpenProject("COPY1"), 1);
        TableCommand command(db);
        const std::uint8_t tag[24] = {1, 0, 'T'};
        ASSERT_EQ(db.PutAnalogTag(1, tag, sizeof tag), 0);
        ASSERT_TRUE(ReadWholeFile(Folder("COPY1") + "/" + kTableJournalFile, journal));
        command.Abandon();
        db.SetModified(false);
        db.Close();
    }
    std::map<std::pair<int, std::uint32_t>, std::vector<std::uint8_t>> records;
    {
        adatabase db;
        ASSERT_EQ(db.OpenProject("COPY3"), 1);
        const std::uint8_t tag[24] = {1, 0, 'O', 'W', 'N'};
        ASSERT_EQ(db.PutAnalogTag(1, tag, sizeof tag), 0);
        records = AllRecords(db);
        db.SetModified(false);
        db.Close();
    }
    ASSERT_TRUE(WriteWholeFile(Folder("COPY3") + "/" + kTableJournalFile, journal));
    Start();

    auto open = [&](int answer) {
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "COPY3");
            driver.Click(dialog, IDC_OPEN_OK);
        });
        if (answer)
            driver.AnswerMessageBox(answer);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
        driver.ProcessEvents();
    };
    open(IDOK);
    adatabase& db = _QSglobals.GetDatabase();
    ASSERT_TRUE(db.IsOpen());
    EXPECT_TRUE(db.IsReadOnly());
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Change left half done");
    EXPECT_NE(boxes[0].text.find("These table files may hold part of that change: dtb-01.db3"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("dtb-undo-foreign.jnl"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(AllRecords(db), records) << "copy three's own tag stays";

    // Open again once looked at: the engineer keeps the tables as they
    // are, and the project is writable.
    open(IDYES);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("Keep the tables as they are"), std::string::npos) << boxes[1].text;
    adatabase& again = _QSglobals.GetDatabase();
    ASSERT_TRUE(again.IsOpen());
    EXPECT_FALSE(again.IsReadOnly());
    const auto now = AllRecords(again);
    EXPECT_EQ(now.at({kTableAnalogTags, 1}), records.at({kTableAnalogTags, 1}));
}

}  // namespace
