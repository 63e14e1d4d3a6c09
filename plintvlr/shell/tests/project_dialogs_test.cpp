// The project dialogs: Open Project's list, preview and refusals, New
// Project's checks and the records of a new project, Save As's copy and its
// model lists, Open DTB File's extraction and its refusals.

#include "shell_fixture.h"
#include "stand_in_editors.h"

#include "plintvlr/comms/option_flags.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tests/read_only_folder.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/shell/save_all.h"
#include "plintvlr/shell/status_line.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/window_api.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

class ProjectDialogsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // New graphic projects get their option flags from the comms core.
        RegisterCommsCoreServices();
        // A previous test's frame ended the application's loop on its way
        // out; until a loop runs again every modal loop would end at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Starts the frame on project `name` of panel type `type`, with the
    // project commands and stand-in editors registered.
    MDIFrame& StartOn(const std::string& name, int type)
    {
        standIns.RegisterAll();
        RegisterProjectCommands();
        MakeLastProject(name, type);
        MDIFrame& frame = Start();
        return frame;
    }

    static void MakeProject(const std::string& name, int type)
    {
        adatabase db;
        db.SetPanelType(type);
        ASSERT_EQ(db.Create(name), 1);
    }

    std::string Dbase() const { return program_ + "/DBASE"; }

    static std::vector<std::string> Items(TDialog& dialog, int id)
    {
        auto* list = dynamic_cast<TComboBox*>(dialog.ChildWithId(id));
        std::vector<std::string> items;
        for (int i = 0; list && i < list->GetCount(); ++i)
            items.push_back(list->GetString(i));
        return items;
    }

    // Replaces what a field holds by what the engineer types.
    void Retype(TDialog& dialog, int id, const std::string& text)
    {
        driver.Control(dialog, id)->SetWindowText("");
        driver.Type(dialog, id, text);
    }

    std::string Text(TDialog& dialog, int id) { return driver.Control(dialog, id)->GetWindowText(); }

    static std::vector<std::uint8_t> SystemRecord(adatabase& db, std::uint32_t key)
    {
        std::vector<std::uint8_t> record(512);
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        if (db.GetSystemRecord(key, record.data(), length) != 0)
            return {};
        record.resize(length);
        return record;
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }

    StandIns standIns;
};

// A top-level window captioned as the size warning, while it lives.
class TSizeWarning : public TWindow {
public:
    TSizeWarning() : TWindow(nullptr, "Database is too large       ") { Attr.Style = WS_POPUP | WS_CAPTION; }
};

TEST_F(ProjectDialogsTest, OpenListsProjectFoldersAndPreviewsWithoutOpening)
{
    StartOn("LINE1", 14);
    MakeProject("KA1", 16);
    for (const char* folder : {".hidden", "LONGNAME1", "NOPROJ"})
        std::filesystem::create_directories(Dbase() + "/" + folder);
    std::ofstream(Dbase() + "/plain") << "x";

    std::vector<std::string> items;
    std::vector<std::string> shown;
    driver.OnNextDialog([&](TDialog& dialog) {
        items = Items(dialog, IDC_PROJECT_LIST);
        shown.push_back(Text(dialog, IDC_PROJECT_LIST) + "/" + Text(dialog, IDC_PROJECT_MODEL));
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "KA1");
        shown.push_back(Text(dialog, IDC_PROJECT_MODEL) + "/" + Text(dialog, IDC_OPEN_VERSION));
        EXPECT_EQ(Db().GetName(), "LINE1");
        EXPECT_TRUE(Db().IsOpen());
        EXPECT_TRUE(Screenshot(dialog, "open_project_dialog"));
        // A folder without record files: nothing shown, and not opened.
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "NOPROJ");
        shown.push_back(Text(dialog, IDC_PROJECT_MODEL) + "/" + Text(dialog, IDC_OPEN_VERSION));
        driver.Click(dialog, IDC_OPEN_OK);
        EXPECT_TRUE(dialog.IsWindow());
        EXPECT_EQ(Db().GetName(), "LINE1");
        EXPECT_TRUE(Db().IsOpen());
        driver.Click(dialog, IDCANCEL);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    EXPECT_EQ(items, (std::vector<std::string>{"KA1", "LINE1", "NOPROJ"}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "LINE1/Quellstor SWA Q");
    EXPECT_EQ(shown[1], "Quellstor KA/1.00") << "a new project's version, as every window shows it";
    EXPECT_EQ(shown[2], "/");
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "NOPROJ is not a project");
    EXPECT_EQ(Db().GetName(), "LINE1");
}

// An Open that fails says so, after whatever the database said of the
// cause, and the project that was open comes back.
TEST_F(ProjectDialogsTest, AFailedOpenIsSaidAndTheOpenProjectStays)
{
    StartOn("LINE1", 14);
    MakeProject("ODD", 3);  // no panel type the program supports
    driver.OnNextDialog([&](TDialog& dialog) {
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "ODD");
        driver.Click(dialog, IDC_OPEN_OK);
    });
    driver.AnswerMessageBox(IDOK);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Error: type not supported");
    EXPECT_EQ(driver.MessageBoxes()[1].text, "Project ODD could not be opened.");
    EXPECT_EQ(Db().GetName(), "LINE1");
    EXPECT_TRUE(Db().IsOpen());
}

TEST_F(ProjectDialogsTest, OpenMakesAMissingDbaseAndReopensTheOpenProject)
{
    StartOn("LINE1", 14);
    std::filesystem::remove_all(Dbase() + "/LINE1");
    std::filesystem::remove_all(Dbase());
    std::vector<std::string> items{"unset"};
    driver.OnNextDialog([&](TDialog& dialog) {
        items = Items(dialog, IDC_PROJECT_LIST);
        // No name chosen: OK changes nothing.
        driver.Click(dialog, IDC_OPEN_OK);
        EXPECT_TRUE(dialog.IsWindow());
        driver.Click(dialog, IDCANCEL);
    });
    PVdbselectDlg(&Client()).Execute();
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(std::filesystem::is_directory(Dbase()));
}

TEST_F(ProjectDialogsTest, OpenSwitchesProjectsAndSetsAMissingStartupFlag)
{
    StartOn("LINE1", 14);
    MakeProject("KA1", 16);
    MessageTableRegistry() = new Menv_registry;
    driver.OnNextDialog([&](TDialog& dialog) {
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "KA1");
        driver.Click(dialog, IDC_OPEN_OK);
    });
    const int made = standIns.Made(TEditorKind::GraphicPages);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    EXPECT_EQ(Db().GetName(), "KA1");
    EXPECT_EQ(Db().GetPanelType(), 16);
    EXPECT_EQ(Frame().GetCaption(), "Plintorvaler 5.20 - KA1");
    EXPECT_EQ(MessageTableRegistry(), nullptr);
    EXPECT_EQ(standIns.Made(TEditorKind::GraphicPages), made + 1);
    EXPECT_EQ(_QSglobals.GetStartupFlag(), 1);
    EXPECT_EQ(_QSglobals.GetProjectDirectory(), adatabase::ProjectFolderFor("KA1"));

    // The open project's own name opens it again.
    driver.OnNextDialog([&](TDialog& dialog) { driver.Click(dialog, IDC_OPEN_OK); });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    EXPECT_EQ(Db().GetName(), "KA1");
    EXPECT_TRUE(Db().IsOpen());
}

TEST_F(ProjectDialogsTest, TheSizeWarningBlocksOkAndCancelOfOpenAndNew)
{
    StartOn("LINE1", 14);
    TSizeWarning warning;
    warning.Create();
    warning.ShowWindow(SW_SHOW);
    driver.ProcessEvents();
    for (bool open : {true, false}) {
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.Click(dialog, open ? IDC_OPEN_OK : IDOK);
            EXPECT_TRUE(dialog.IsWindow());
            driver.Click(dialog, IDCANCEL);
            EXPECT_TRUE(dialog.IsWindow());
            warning.Destroy();
            driver.Click(dialog, IDCANCEL);
        });
        if (open)
            EXPECT_EQ(PVdbselectDlg(&Client()).Execute(), IDCANCEL);
        else
            EXPECT_EQ(TNewDBaseDlg(&Client()).Execute(), IDCANCEL);
        warning.Create();
        driver.ProcessEvents();
    }
    EXPECT_EQ(Db().GetName(), "LINE1");
}

TEST_F(ProjectDialogsTest, NewRefusesBadNamesAndMakesATextPanelProject)
{
    StartOn("LINE1", 14);
    std::string typed;
    std::vector<std::string> models;
    driver.OnNextDialog([&](TDialog& dialog) {
        models = Items(dialog, IDC_PROJECT_LIST);
        EXPECT_TRUE(Screenshot(dialog, "new_project_dialog"));
        driver.Click(dialog, IDOK);
        Retype(dialog, IDC_PROJECT_NAME, "line1");
        driver.Click(dialog, IDOK);
        Retype(dialog, IDC_PROJECT_NAME, "a:b");
        driver.Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindow());
        EXPECT_EQ(Db().GetName(), "LINE1");
        Retype(dialog, IDC_PROJECT_NAME, "LONGNAME9");
        typed = Text(dialog, IDC_PROJECT_NAME);
        Retype(dialog, IDC_PROJECT_NAME, "KA2");
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "Quellstor KA");
        driver.Click(dialog, IDOK);
    });
    for (int i = 0; i < 3; ++i)
        driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWPROJECT));
    EXPECT_EQ(typed, "LONGNAME");
    ASSERT_EQ(models.size(), 13u);
    EXPECT_EQ(models[0], "Quellstor SWA Q");
    EXPECT_EQ(models[3], "Quellstor PB");
    EXPECT_EQ(models[12], "Quellstor KA");

    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "You must enter a name for the new database.");
    EXPECT_EQ(boxes[0].caption, "Error: no name");
    EXPECT_EQ(boxes[1].text, "Database line1 exists. Please enter another name.");
    EXPECT_EQ(boxes[1].caption, "Error: name in use");
    EXPECT_NE(boxes[2].text.find("may not contain"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Dbase() + "/a:b"));

    adatabase& db = Db();
    ASSERT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetName(), "KA2");
    EXPECT_EQ(db.GetPanelType(), 16);
    const std::vector<std::uint8_t> info = SystemRecord(db, kRecProjectInfo);
    ASSERT_GE(info.size(), 71u);
    EXPECT_EQ(info[70], 16);
    const std::vector<std::uint8_t> settings = SystemRecord(db, kRecSystemSettings);
    ASSERT_GE(settings.size(), 16u);
    EXPECT_EQ(settings[12], Quellstor(16).GetDefaultContrast());
    EXPECT_EQ(settings[15], Quellstor(16).GetDefaultBacklightTimeout());
    EXPECT_TRUE(SystemRecord(db, kRecOptionFlags).empty());
    EXPECT_EQ(_QSglobals.GetStartupFlag(), 0);
    EXPECT_EQ(Frame().GetCaption(), "Plintorvaler 5.20 - KA2");
    EXPECT_EQ(TStatusLine::GetStatusLine()->GetPaneText(TStatusLine::IDG_MODEL), "KA");

    // A graphic project of type 14 gets its option flags.
    driver.OnNextDialog([&](TDialog& dialog) {
        Retype(dialog, IDC_PROJECT_NAME, "SWA1");
        driver.Click(dialog, IDOK);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWPROJECT));
    EXPECT_EQ(Db().GetName(), "SWA1");
    EXPECT_EQ(Db().GetPanelType(), 14);
    EXPECT_FALSE(SystemRecord(Db(), kRecOptionFlags).empty());
}

TEST_F(ProjectDialogsTest, SaveAsModelListsFollowTheOpenType)
{
    const auto names = [](int type) {
        std::vector<std::string> texts;
        for (const TModelChoice& model : SaveAsModels(type))
            texts.push_back(model.text);
        return texts;
    };
    EXPECT_EQ(names(14), (std::vector<std::string>{"Quellstor SWA Q"}));
    EXPECT_EQ(names(5), (std::vector<std::string>{"Quellstor SWA Q"}));
    EXPECT_EQ(names(21), (std::vector<std::string>{"Quellstor SWA Q", "Quellstor RTB", "Quellstor RTA",
                                                   "Quellstor PB", "Quellstor PA"}));
    EXPECT_EQ(names(9), (std::vector<std::string>{"Quellstor SWA Q", "Quellstor RTB"}));
    ASSERT_EQ(SaveAsModels(16).size(), 13u);
    EXPECT_EQ(names(16), [] {
        std::vector<std::string> all;
        for (const TModelChoice& model : NewProjectModels())
            all.push_back(model.text);
        return all;
    }());
}

TEST_F(ProjectDialogsTest, SaveAsCopiesTheProjectForAnotherModel)
{
    StartOn("KA1", 16);
    const std::string message = "pump";
    ASSERT_EQ(Db().PutMessage(7, message.data(), static_cast<std::uint16_t>(message.size())), 0);

    driver.OnNextDialog([&](TDialog& dialog) {
        EXPECT_EQ(dialog.GetCaption(), "Save As Another Project");
        EXPECT_TRUE(Screenshot(dialog, "save_as_dialog"));
        Retype(dialog, IDC_PROJECT_NAME, "ka1");
        driver.Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindow());
        Retype(dialog, IDC_PROJECT_NAME, "COPY1");
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "Quellstor MA");
        driver.Click(dialog, IDOK);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Database exists.  You must choose another name.");

    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().GetName(), "KA1");
    EXPECT_EQ(Db().GetPanelType(), 16);
    const std::vector<std::uint8_t> own = SystemRecord(Db(), kRecProjectInfo);
    ASSERT_GE(own.size(), 71u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&own[2])), "KA1");
    EXPECT_EQ(own[70], 16);

    adatabase copy;
    ASSERT_EQ(copy.OpenProject("COPY1"), 1);
    EXPECT_EQ(copy.GetPanelType(), 15);
    const std::vector<std::uint8_t> info = SystemRecord(copy, kRecProjectInfo);
    ASSERT_GE(info.size(), 71u);
    EXPECT_EQ(info[0] | info[1] << 8, 102);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[2])), "COPY1");
    EXPECT_EQ(info[70], 15);
    char text[16] = {};
    std::uint16_t length = sizeof text;
    ASSERT_EQ(copy.GetMessage(7, text, length), 0);
    EXPECT_EQ(std::string(text, length), message);
}

// A project opened read-only whose journal holds a change a stopped program
// left half done is not saved under another name: the copy would keep the
// half change for good, writable and without a word. The engineer is told
// why, and nothing is made.
TEST_F(ProjectDialogsTest, SaveAsRefusesAProjectWhoseHalfChangeNoOpeningPutBack)
{
    StartOn("LINE1", 14);
    MakeProject("HALF", 14);
    const std::string folder = Dbase() + "/HALF";
    const std::string saved = program_ + "/HALF.saved";
    const std::vector<std::uint8_t> tag(30, 0x41);
    const std::vector<std::uint8_t> changed(30, 0x42);
    int changes = 0;
    {
        adatabase half;
        ASSERT_EQ(half.OpenProject("HALF"), 1);
        ASSERT_EQ(half.PutAnalogTag(1, tag.data(), 30), 0);
        half.Close();
        std::filesystem::copy(folder, saved, std::filesystem::copy_options::recursive);
        ASSERT_EQ(half.OpenProject("HALF"), 1);
        FileFaults::CountChanges();
        ASSERT_EQ(half.PutAnalogTag(1, changed.data(), 30), 0);
        changes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        half.Close();
    }
    std::filesystem::remove_all(folder);
    std::filesystem::rename(saved, folder);
    {
        // The program stops before the change is counted ended.
        adatabase half;
        ASSERT_EQ(half.OpenProject("HALF"), 1);
        driver.AnswerMessageBox(IDOK);  // the put says it was not stored
        FileFaults::KillAt(changes - 1);
        half.PutAnalogTag(1, changed.data(), 30);
        ASSERT_TRUE(FileFaults::Killed());
        FileFaults::Reset();
        half.SetModified(false);
    }
    ASSERT_TRUE(FileExists(folder + "/dtb-undo.jnl"));
    TReadOnlyFolder readOnly(std::vector<std::string>{folder + "/dtb-01.db3"});
    if (!readOnly.Made())
        GTEST_SKIP() << "this file system keeps no immutable flag";

    driver.OnNextDialog([&](TDialog& dialog) {
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "HALF");
        driver.Click(dialog, IDC_OPEN_OK);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    ASSERT_EQ(Db().GetName(), "HALF");
    ASSERT_TRUE(Db().IsReadOnly());
    // The opening promises no copy that Save As would refuse.
    EXPECT_EQ(driver.MessageBoxes().back().text.find("Save Project As"), std::string::npos)
        << driver.MessageBoxes().back().text;
    const std::size_t before = driver.MessageBoxes().size();

    driver.OnNextDialog([&](TDialog& dialog) {
        Retype(dialog, IDC_PROJECT_NAME, "COPY");
        driver.Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindow());
        driver.Click(dialog, IDCANCEL);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
    ASSERT_EQ(driver.MessageBoxes().size(), before + 1);
    const std::string& text = driver.MessageBoxes().back().text;
    EXPECT_EQ(text.rfind("Project HALF cannot be saved under another name", 0), 0u) << text;
    EXPECT_NE(text.find("dtb-undo.jnl"), std::string::npos) << text;
    EXPECT_FALSE(DirExists(Dbase() + "/COPY"));
    EXPECT_TRUE(Db().IsOpen());
    EXPECT_EQ(Db().GetName(), "HALF");
}

// A journal an opening kept aside (it could not be applied, so the tables
// may hold part of a change) keeps the project read-only through Save As,
// which is refused with the reason, and through the next openings, until
// the engineer keeps the tables as they are; the journal is never removed.
TEST_F(ProjectDialogsTest, AJournalKeptAsideKeepsTheProjectReadOnlyUntilTheEngineerDecides)
{
    StartOn("LINE1", 14);
    MakeProject("HALF", 14);
    const std::string folder = Dbase() + "/HALF";
    const std::string journal = "not a journal this program wrote";
    ASSERT_TRUE(WriteWholeFile(folder + "/dtb-undo.jnl", journal));
    auto open = [&](std::vector<int> answers) {
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "HALF");
            driver.Click(dialog, IDC_OPEN_OK);
        });
        for (int answer : answers)
            driver.AnswerMessageBox(answer);
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
        EXPECT_EQ(driver.MessageBoxes().size(), before + answers.size());
        EXPECT_EQ(driver.PendingAnswers(), 0);
        EXPECT_EQ(Db().GetName(), "HALF");
    };
    auto said = [&](std::size_t from) {
        std::string text;
        for (std::size_t i = from; i < driver.MessageBoxes().size(); ++i)
            text += driver.MessageBoxes()[i].caption + ": " + driver.MessageBoxes()[i].text + "\n";
        return text;
    };
    auto saveAs = [&] {
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            Retype(dialog, IDC_PROJECT_NAME, "COPY");
            driver.Click(dialog, IDOK);
            EXPECT_TRUE(dialog.IsWindow());
            driver.Click(dialog, IDCANCEL);
        });
        driver.AnswerMessageBox(IDOK);
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
        EXPECT_EQ(driver.MessageBoxes().size(), before + 1);
        return driver.MessageBoxes().back().text;
    };

    // The opening that finds it keeps it aside: read-only, said once, and
    // no word of a copy that Save As would refuse.
    std::size_t from = driver.MessageBoxes().size();
    open({IDOK});
    ASSERT_TRUE(Db().IsReadOnly());
    const std::string kept = folder + "/dtb-undo-unknown.jnl";
    ASSERT_TRUE(FileExists(kept));
    EXPECT_EQ(said(from).find("Save Project As makes a copy"), std::string::npos) << said(from);

    const std::string refused = saveAs();
    EXPECT_EQ(refused.rfind("Project HALF cannot be saved under another name", 0), 0u) << refused;
    EXPECT_NE(refused.find("dtb-undo-unknown.jnl"), std::string::npos) << refused;
    EXPECT_FALSE(DirExists(Dbase() + "/COPY"));
    EXPECT_TRUE(Db().IsReadOnly());

    // The next opening asks; No leaves it read-only and the journal as it is.
    from = driver.MessageBoxes().size();
    open({IDNO});
    EXPECT_NE(said(from).find("Keep the tables as they are"), std::string::npos) << said(from);
    EXPECT_TRUE(Db().IsReadOnly());
    const std::vector<std::uint8_t> tag(30, 0x41);
    driver.AnswerMessageBox(IDOK);
    EXPECT_NE(Db().PutAnalogTag(1, tag.data(), 30), 0);
    EXPECT_EQ(saveAs().rfind("Project HALF cannot be saved under another name", 0), 0u);
    std::string found;
    ASSERT_TRUE(ReadWholeFile(kept, found));
    EXPECT_EQ(found, journal);

    // Yes keeps the tables as they are: the project is written again, and
    // the journal stays in the folder under a name that says it is settled.
    open({IDYES});
    EXPECT_FALSE(Db().IsReadOnly());
    EXPECT_FALSE(FileExists(kept));
    ASSERT_TRUE(ReadWholeFile(folder + "/dtb-settled-unknown.jnl", found));
    EXPECT_EQ(found, journal);
    EXPECT_EQ(Db().PutAnalogTag(1, tag.data(), 30), 0);
    open({});
    EXPECT_FALSE(Db().IsReadOnly());
}

// The model list opens on the project's own model, so a name and Enter copy
// the project as it is.
TEST_F(ProjectDialogsTest, SaveAsOpensOnTheProjectsOwnModel)
{
    const struct {
        int type;
        const char* shown;
    } cases[] = {{16, "Quellstor KA"}, {21, "Quellstor PA"}, {11, "Quellstor RTA"}, {14, "Quellstor SWA Q"}};
    StartOn("LINE1", 14);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string name = "P" + std::to_string(c.type);
        const std::string copyName = "C" + std::to_string(c.type);
        MakeProject(name, c.type);
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, name);
            driver.Click(dialog, IDC_OPEN_OK);
        });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
        ASSERT_EQ(Db().GetName(), name);
        std::string shown;
        std::string said;
        std::string saidForFirst;
        driver.OnNextDialog([&](TDialog& dialog) {
            shown = Text(dialog, IDC_PROJECT_LIST);
            said = Text(dialog, IDC_SAVEAS_COPY_MODEL);
            // The dialog says so when another model is chosen, and again
            // when the project's own comes back.
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "Quellstor SWA Q");
            saidForFirst = Text(dialog, IDC_SAVEAS_COPY_MODEL);
            driver.SelectComboItem(dialog, IDC_PROJECT_LIST, c.shown);
            EXPECT_EQ(Text(dialog, IDC_SAVEAS_COPY_MODEL), said);
            driver.Type(dialog, IDC_PROJECT_NAME, copyName);
            driver.PressKey(VK_RETURN);
        });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(said, std::string("The copy is a ") + c.shown + " project, as this one is.");
        EXPECT_EQ(saidForFirst, c.type == 14 ? said : "The copy is made for another model: Quellstor SWA Q.");
        adatabase copy;
        ASSERT_EQ(copy.OpenProject(copyName), 1);
        EXPECT_EQ(copy.GetPanelType(), c.type);
        EXPECT_EQ(SystemRecord(copy, kRecProjectInfo).at(70), c.type);
    }
}

// A panel database file of project `name` whose record 102 names program
// version `version`.
std::string MakeImage(const std::string& name, int type, const char* version)
{
    {
        adatabase db;
        db.SetPanelType(type);
        EXPECT_EQ(db.Create(name), 1);
        EXPECT_EQ(db.OpenProject(name), 1);
        const std::string message = "valve";
        db.PutMessage(3, message.data(), static_cast<std::uint16_t>(message.size()));
        db.Close();
    }
    // The program version is written when a project closes: it is set after.
    const std::string folder = adatabase::ProjectFolderFor(name);
    const int handle = DfOpen(folder + "/" + TableFileName(kTableSystem));
    EXPECT_GE(handle, 0);
    std::array<std::uint8_t, kProjectInfoLength> info{};
    std::uint16_t length = kProjectInfoLength;
    EXPECT_EQ(DfReadRecord(handle, kRecProjectInfo, info.data(), length), 0);
    std::fill(info.begin() + 28, info.begin() + 38, 0);
    std::copy(version, version + std::strlen(version), info.begin() + 28);
    EXPECT_EQ(DfWriteRecord(handle, kRecProjectInfo, info.data(), kProjectInfoLength), 0);
    DfClose(handle);
    const std::string file = folder + "/" + name + ".DTB";
    EXPECT_EQ(BuildDownloadImage(file, folder, type, {}), 0);
    return file;
}

TEST_F(ProjectDialogsTest, OpenDtbRefusesOldDamagedAndOpenDestinations)
{
    StartOn("LINE1", 14);
    const std::string old = MakeImage("OLD", 14, "2.5.1");
    const std::string damaged = program_ + "/damaged.dtb";
    std::ofstream(damaged) << "short";

    struct Case {
        std::string source;
        std::string destination;
        std::vector<int> answers;
        std::string last;
    };
    const Case cases[] = {
        {"", "X", {IDOK}, "No database source has been selected.  Try again."},
        {old, "", {IDOK}, "No destination has been selected for the extracted database.  Try again."},
        {old, "line1", {IDOK}, "The current database cannot be specified as the destination.  Choose a different name."},
        {old, "NEW1", {IDNO}, "Database does not exist.  Create?"},
        {old, "OLD", {IDNO}, "Database Exists. Overwrite?"},
        {old, "OLD", {IDYES, IDOK}, "Unable to import. Source database version too old"},
        {damaged, "OLD", {IDYES, IDOK}, "Source file error"},
        {program_, "OLD", {IDYES, IDOK}, "Source file error"},
        {damaged, "NEW2", {IDYES, IDOK}, "Source file error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            Retype(dialog, IDC_DTB_SOURCE, c.source);
            Retype(dialog, IDC_DTB_DESTINATION, c.destination);
            driver.Click(dialog, IDOK);
            if (dialog.IsExecuting())
                driver.Click(dialog, IDCANCEL);
        });
        for (int answer : c.answers)
            driver.AnswerMessageBox(answer);
        const bool ended = extractdbDlg(&Frame()).Execute() == IDOK;
        ASSERT_EQ(driver.MessageBoxes().size(), before + c.answers.size());
        EXPECT_EQ(driver.MessageBoxes().back().text, c.last);
        EXPECT_EQ(Db().GetName(), "LINE1");
        EXPECT_TRUE(Db().IsOpen());
        EXPECT_EQ(ended, c.last == "Source file error" || c.last.starts_with("Unable"));
    }
    // A project made for an extraction that did not happen goes again; one
    // that was there stays.
    for (const char* gone : {"NEW1", "NEW2", "line1"})
        EXPECT_FALSE(std::filesystem::exists(Dbase() + "/" + gone)) << gone;
    EXPECT_TRUE(std::filesystem::exists(Dbase() + "/OLD/dtb-08.db3"));
}

TEST_F(ProjectDialogsTest, OpenDtbFillsANewProjectAndOpensIt)
{
    StartOn("LINE1", 14);
    const std::string image = program_ + "/src.dtb";
    std::filesystem::copy_file(MakeImage("SRC", 16, "5.1.0"), image);
    MessageTableRegistry() = new Menv_registry;
    driver.OnNextDialog([&](TDialog& dialog) {
        EXPECT_TRUE(Screenshot(dialog, "open_dtb_dialog"));
        driver.AnswerFileDialog("src.dtb");
        driver.Click(dialog, IDC_DTB_BROWSE);
        EXPECT_EQ(Text(dialog, IDC_DTB_SOURCE), image);
        Retype(dialog, IDC_DTB_DESTINATION, "FILLED");
        driver.Click(dialog, IDOK);
    });
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENDTBFILE));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Database does not exist.  Create?");
    EXPECT_EQ(Db().GetName(), "FILLED");
    EXPECT_EQ(Db().GetPanelType(), 16);
    char text[16] = {};
    std::uint16_t length = sizeof text;
    ASSERT_EQ(Db().GetMessage(3, text, length), 0);
    EXPECT_EQ(std::string(text, length), "valve");
    EXPECT_EQ(MessageTableRegistry(), nullptr);
    EXPECT_EQ(Frame().GetCaption(), "Plintorvaler 5.20 - FILLED");
    // The project is named as its folder is, not as the file's source was.
    const std::vector<std::uint8_t> info = SystemRecord(Db(), kRecProjectInfo);
    ASSERT_GE(info.size(), 71u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[2])), "FILLED");
    EXPECT_EQ(info[70], 16);
    EXPECT_FALSE(Db().IsModified());
}

// Open DTB File over a project whose folder holds what the engineer keeps
// there: the report saved beside the tables and a journal kept aside are
// there after it, byte for byte; the tables are the file's.
TEST_F(ProjectDialogsTest, OpenDtbOverAProjectKeepsTheReportInItsFolder)
{
    StartOn("LINE1", 14);
    MakeProject("PLANT", 14);
    const std::string report = "Project PLANT, analog tags\r\nFLOW  1  0-100\r\n";
    const std::string kept = std::string("PTJ2\x01\x07", 6) + std::string(100, '\x55');
    ASSERT_TRUE(WriteWholeFile(Dbase() + "/PLANT/PLANT.RPT", report));
    ASSERT_TRUE(WriteWholeFile(Dbase() + "/PLANT/dtb-undo-damaged.jnl", kept));
    const std::string image = program_ + "/src.dtb";
    std::filesystem::copy_file(MakeImage("SRC", 16, "5.1.0"), image);
    driver.OnNextDialog([&](TDialog& dialog) {
        driver.Type(dialog, IDC_DTB_SOURCE, image);
        driver.SelectComboItem(dialog, IDC_DTB_DESTINATION, "PLANT");
        EXPECT_TRUE(Screenshot(dialog, "open_dtb_over_a_project"));
        driver.Click(dialog, IDOK);
    });
    driver.AnswerMessageBox(IDYES);
    // The journal kept aside is not the engineer's answer yet: left as it is.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENDTBFILE));
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Database Exists. Overwrite?");
    EXPECT_EQ(Db().GetName(), "PLANT");
    EXPECT_EQ(Db().GetPanelType(), 16);
    std::string found;
    ASSERT_TRUE(ReadWholeFile(Dbase() + "/PLANT/PLANT.RPT", found));
    EXPECT_EQ(found, report);
    ASSERT_TRUE(ReadWholeFile(Dbase() + "/PLANT/dtb-undo-damaged.jnl", found));
    EXPECT_EQ(found, kept);
    EXPECT_EQ(ListDir(Dbase(), ".*"), std::vector<std::string>{});
}

// Open DTB File over a project on a file system that cannot exchange two
// folders' names (an overlay answers EXDEV) replaces the tables all the
// same; a step in the folders that is refused is said with the system's
// word, and the project is as it was.
TEST_F(ProjectDialogsTest, OpenDtbWithoutTheExchangeWorksAndARefusedStepSaysWhy)
{
    StartOn("LINE1", 14);
    const std::string image = program_ + "/src.dtb";
    std::filesystem::copy_file(MakeImage("SRC", 16, "5.1.0"), image);
    const struct {
        const char* project;
        bool renamingFails;
        const char* said;  // the last box
    } cases[] = {
        {"PLANT", false, "Database Exists. Overwrite?"},
        {"MIXER", true,
         "The database file could not be written into project MIXER: the project is as it was.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        MakeProject(c.project, 14);
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            driver.Type(dialog, IDC_DTB_SOURCE, image);
            driver.SelectComboItem(dialog, IDC_DTB_DESTINATION, c.project);
            driver.Click(dialog, IDOK);
        });
        driver.AnswerMessageBox(IDYES);
        if (c.renamingFails)
            driver.AnswerMessageBox(IDOK);
        FileFaults::AnswerExchange(EXDEV);
        if (c.renamingFails)
            FileFaults::FailRenameOnto(Dbase() + "/" + c.project, ENOSPC);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENDTBFILE));
        FileFaults::Reset();
        ASSERT_EQ(driver.MessageBoxes().size(), before + 1 + c.renamingFails);
        const std::string said = driver.MessageBoxes().back().text;
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        if (c.renamingFails) {
            EXPECT_NE(said.find(Dbase() + "/MIXER: No space left on device"), std::string::npos) << said;
            EXPECT_EQ(Db().GetName(), "PLANT");
        } else {
            EXPECT_EQ(Db().GetName(), "PLANT");
            EXPECT_EQ(Db().GetPanelType(), 16);
        }
        EXPECT_EQ(ListDir(Dbase(), ".*"), std::vector<std::string>{});
    }
}

// The program killed in Save As while it writes the copy, and started
// again: no project has the copy's name, what the copy had made is cleared
// away, the start says so, and the project it was copied from opens as it
// was.
TEST_F(ProjectDialogsTest, AProgramKilledInSaveAsStartsAgainWithoutAHalfCopy)
{
    StartOn("LINE1", 14);
    const std::vector<std::uint8_t> tag(30, 0x41);
    ASSERT_EQ(Db().PutAnalogTag(1, tag.data(), 30), 0);
    Db().SetModified(false);
    // The kill comes with the first write into the folder the copy makes.
    FileFaults::ObserveWrites([](int handle) {
        char path[512] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(handle);
        if (::readlink(link.c_str(), path, sizeof path - 1) > 0 && std::string(path).find("/.COPY2.new/") != std::string::npos &&
            !FileFaults::Killed())
            FileFaults::KillAt(1);
    });
    driver.OnNextDialog([&](TDialog& dialog) {
        Retype(dialog, IDC_PROJECT_NAME, "COPY2");
        driver.Click(dialog, IDOK);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
    EXPECT_TRUE(FileFaults::Killed());
    End();
    FileFaults::Reset();
    ASSERT_TRUE(DirExists(Dbase() + "/.COPY2.new"));

    driver.AnswerMessageBox(IDOK);
    Start();
    ASSERT_FALSE(driver.MessageBoxes().empty());
    const std::string& said = driver.MessageBoxes().back().text;
    EXPECT_EQ(said.rfind("Save Project As into the name COPY2 was stopped before the copy was whole", 0), 0u) << said;
    EXPECT_FALSE(DirExists(Dbase() + "/.COPY2.new"));
    EXPECT_FALSE(DirExists(Dbase() + "/COPY2"));
    EXPECT_EQ(Db().GetName(), "LINE1");
    std::vector<std::uint8_t> stored(64);
    std::uint16_t length = static_cast<std::uint16_t>(stored.size());
    ASSERT_EQ(Db().GetAnalogTag(1, stored.data(), length), 0);
    stored.resize(length);
    EXPECT_EQ(stored, tag);
}

// After Close Project no editor opens: not from a failed Open DTB File that
// ends with OK, nor from commands that reach the frame or the client while
// their items are greyed. A project made for the failed extraction goes.
TEST_F(ProjectDialogsTest, NoEditorOrSheetOpensOnAClosedProject)
{
    StartOn("LINE1", 14);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_CLOSEPROJECT));
    ASSERT_FALSE(Db().IsOpen());
    const std::array<int, kEditorKindCount> made = standIns.made;  // the page editor of the start
    driver.OnNextDialog([&](TDialog& dialog) {
        Retype(dialog, IDC_DTB_SOURCE, program_ + "/missing.dtb");
        Retype(dialog, IDC_DTB_DESTINATION, "NEW3");
        driver.Click(dialog, IDOK);
    });
    driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENDTBFILE));
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[1].text, "Source file error");
    EXPECT_FALSE(std::filesystem::exists(Dbase() + "/NEW3"));

    Frame().PostMessage(WM_COMMAND, CM_PROTOCOLTYPE);
    Frame().PostMessage(WM_COMMAND, CM_COMMPORT1);
    Client().PostMessage(WM_COMMAND, CM_TAGS);
    Client().PostMessage(WM_COMMAND, CM_SYSTEMSETTINGS);
    driver.ProcessEvents();
    for (int kind = 0; kind < kEditorKindCount; ++kind) {
        EXPECT_EQ(standIns.made[kind], made[kind]) << kind;
        EXPECT_EQ(Client().GetEditor(static_cast<TEditorKind>(kind)), nullptr) << kind;
    }
    EXPECT_EQ(standIns.runs[CM_PROTOCOLTYPE], 0);
    EXPECT_EQ(standIns.runs[CM_COMMPORT1], 0);
    EXPECT_EQ(Frame().GetCaption(), "Plintorvaler 5.20");
}

// A New Project that cannot be created has closed the project that was
// open: the caption and the status line say that none is.
TEST_F(ProjectDialogsTest, AFailedNewProjectLeavesNoProjectOnTheScreen)
{
    StartOn("LINE1", 14);
    ASSERT_EQ(TStatusLine::GetStatusLine()->GetPaneText(TStatusLine::IDG_MODEL), "SWAQ");
    TReadOnlyFolder readOnly(Dbase());
    if (!readOnly.Made())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    std::vector<std::string> shown;
    driver.OnNextDialog([&](TDialog& dialog) {
        Retype(dialog, IDC_PROJECT_NAME, "NEW4");
        driver.Click(dialog, IDOK);
        EXPECT_TRUE(dialog.IsWindow());
        TStatusLine* line = TStatusLine::GetStatusLine();
        shown = {Frame().GetCaption(), line->GetPaneText(TStatusLine::IDG_MODEL),
                 line->GetPaneText(TStatusLine::IDG_USED), line->GetPaneText(TStatusLine::IDG_FREE)};
        driver.Click(dialog, IDCANCEL);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWPROJECT));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    // The system's reason, as every failed write says it.
    const std::string& text = driver.MessageBoxes()[0].text;
    EXPECT_EQ(text.rfind("Could not create new database\n", 0), 0u) << text;
    EXPECT_NE(text.find("NEW4: "), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(::geteuid() == 0 ? EPERM : EACCES)), std::string::npos) << text;
    EXPECT_EQ(shown, (std::vector<std::string>{"Plintorvaler 5.20", "", "", ""}));
    EXPECT_FALSE(Db().IsOpen());
}

// A name the project lists would never show (a hidden folder's) is refused
// wherever a project is named by typing.
TEST_F(ProjectDialogsTest, NamesTheListsCannotShowAreRefused)
{
    StartOn("LINE1", 14);
    const std::string image = MakeImage("SRC", 14, "5.1.0");
    struct Case {
        UINT command;
        int nameField;
    };
    for (const Case c : {Case{CM_NEWPROJECT, IDC_PROJECT_NAME}, Case{CM_SAVEPROJECTAS, IDC_PROJECT_NAME},
                         Case{CM_OPENDTBFILE, IDC_DTB_DESTINATION}}) {
        SCOPED_TRACE(c.command);
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            if (c.command == CM_OPENDTBFILE)
                Retype(dialog, IDC_DTB_SOURCE, image);
            Retype(dialog, c.nameField, ".HID");
            driver.Click(dialog, IDOK);
            EXPECT_TRUE(dialog.IsWindow());
            driver.Click(dialog, IDCANCEL);
        });
        driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.command));
        ASSERT_EQ(driver.MessageBoxes().size(), before + 1);
        EXPECT_NE(driver.MessageBoxes().back().text.find("may not be empty or begin with \".\""), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(Dbase() + "/.HID"));
        EXPECT_EQ(Db().GetName(), "LINE1");
    }
}

// An editor that holds one unsaved change, which its Save stores as message
// table 9.
class TUnsavedEditor : public TEdit, public TSavable {
public:
    explicit TUnsavedEditor(TWindow* parent) : TEdit(parent, 301, "", 0, 0, 200, 60) {}
    bool IsModified() override { return modified; }
    void Save() override
    {
        const std::string text = "saved";
        _QSglobals.GetDatabase().PutMessage(9, text.data(), static_cast<std::uint16_t>(text.size()));
        modified = false;
    }
    bool modified = true;
};

// Save As copies what is stored: changes an editor holds are asked about
// first; Yes saves them into the copy, No copies without them, Cancel
// copies nothing and leaves the dialog open.
TEST_F(ProjectDialogsTest, SaveAsAsksAboutChangesAnEditorHolds)
{
    StartOn("LINE1", 14);
    TUnsavedEditor* editor = nullptr;
    RegisterEditorFactory(TEditorKind::Tags, [&](TMDIClientWin& client, const TEditorRequest&) {
        auto* host = new TMDIChild(client, "Tag Editor");
        editor = new TUnsavedEditor(host);
        host->SetClientWindow(editor);
        host->Create();
        host->ShowWindow(SW_SHOW);
        return TEditorWindows{editor, host};
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
    ASSERT_NE(editor, nullptr);

    const struct {
        int answer;
        const char* copy;
        bool copied;
        bool saved;
    } cases[] = {
        {IDCANCEL, "COPYC", false, false},
        {IDNO, "COPYN", true, false},
        {IDYES, "COPYY", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            Retype(dialog, IDC_PROJECT_NAME, c.copy);
            driver.Click(dialog, IDOK);
            EXPECT_EQ(dialog.IsExecuting(), c.answer == IDCANCEL);
            if (dialog.IsExecuting())
                driver.Click(dialog, IDCANCEL);
        });
        driver.AnswerMessageBox(c.answer);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEPROJECTAS));
        ASSERT_EQ(driver.MessageBoxes().size(), before + 1);
        EXPECT_EQ(driver.MessageBoxes().back().text,
                  "An editor holds changes that are not saved. Save them before the project is copied?");
        EXPECT_EQ(std::filesystem::exists(Dbase() + "/" + c.copy), c.copied);
        EXPECT_EQ(editor->modified, !c.saved);
        if (c.copied) {
            adatabase copy;
            ASSERT_EQ(copy.OpenProject(c.copy), 1);
            EXPECT_EQ(copy.GetMessageLength(9) != 0, c.saved);
        }
    }
    EXPECT_EQ(Db().GetName(), "LINE1");
}

// The dialogs that put another project in place of the open one close its
// editors only when that happens: Cancel leaves them open as they were, an
// editor that refuses to close keeps the dialog open, and OK closes them.
TEST_F(ProjectDialogsTest, CancelLeavesTheEditorsOpenAndOkClosesThem)
{
    StartOn("LINE1", 14);
    MakeProject("KA1", 16);
    const auto editorsOpen = [&] {
        return Client().GetEditor(TEditorKind::Tags) != nullptr &&
               Client().GetEditor(TEditorKind::MessageTables) != nullptr;
    };
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_MESSAGETABLES));
    ASSERT_TRUE(editorsOpen());
    for (UINT command : {CM_NEWPROJECT, CM_OPENPROJECT, CM_OPENDTBFILE}) {
        SCOPED_TRACE(command);
        driver.OnNextDialog([&](TDialog& dialog) { driver.Click(dialog, IDCANCEL); });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), command));
        EXPECT_TRUE(editorsOpen());
    }
    EXPECT_EQ(Db().GetName(), "LINE1");

    // An editor that will not close keeps the project, the editors and the dialog.
    standIns.refuseClose = true;
    bool stayed = false;
    driver.OnNextDialog([&](TDialog& dialog) {
        Retype(dialog, IDC_PROJECT_NAME, "NEW5");
        driver.Click(dialog, IDOK);
        stayed = dialog.IsExecuting();
        standIns.refuseClose = false;
        driver.Click(dialog, IDOK);
    });
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWPROJECT));
    EXPECT_TRUE(stayed);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(Db().GetName(), "NEW5");
    EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr);
}

// Open DTB File's fields are reached by their letters.
TEST_F(ProjectDialogsTest, OpenDtbFilesFieldsHaveLettersOfTheirOwn)
{
    StartOn("LINE1", 14);
    std::vector<HWND> reached;
    std::vector<HWND> fields;
    std::vector<std::string> clashes{"not run"};
    driver.OnNextDialog([&](TDialog& dialog) {
        clashes = driver.ControlMnemonicClashes(dialog);
        for (const UINT letter : {'N', 'S'}) {
            driver.PressKey(letter, MK_ALT);
            HWND focus = GetFocus();
            // The destination's edit field lies inside its combo box.
            if (TWindow* w = GetWindowPtr(focus); w && w->GetParentO() && w->GetParentO()->GetId() == IDC_DTB_DESTINATION)
                focus = w->GetParentO()->GetHandle();
            reached.push_back(focus);
        }
        fields = {dialog.GetDlgItem(IDC_DTB_DESTINATION), dialog.GetDlgItem(IDC_DTB_SOURCE)};
        driver.Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENDTBFILE));
    EXPECT_EQ(clashes, std::vector<std::string>{});
    EXPECT_EQ(reached, fields);
}

// New Project and Save As open with the focus in the name field: what the
// engineer types first is the name, and the model list keeps its choice.
TEST_F(ProjectDialogsTest, NewProjectAndSaveAsTakeTheNameFirst)
{
    StartOn("KA1", 16);
    struct Case {
        UINT command;
        const char* model;
    };
    for (const Case& c : {Case{CM_NEWPROJECT, "Quellstor SWA Q"}, Case{CM_SAVEPROJECTAS, "Quellstor KA"}}) {
        SCOPED_TRACE(c.model);
        bool nameFocused = false;
        std::string name;
        std::string model;
        driver.OnNextDialog([&](TDialog& dialog) {
            nameFocused = GetFocus() == driver.Control(dialog, IDC_PROJECT_NAME)->GetHandle();
            driver.TypeKeys("QA");
            name = Text(dialog, IDC_PROJECT_NAME);
            auto* list = dynamic_cast<TComboBox*>(dialog.ChildWithId(IDC_PROJECT_LIST));
            model = list ? list->GetString(list->GetSelIndex()) : "";
            driver.Click(dialog, IDCANCEL);
        });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.command));
        EXPECT_TRUE(nameFocused);
        EXPECT_EQ(name, "QA");
        EXPECT_EQ(model, c.model);
    }
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// No to the conversion a project of an older model is offered leaves that
// project as it is, and says so as what it is: no failure.
TEST_F(ProjectDialogsTest, NoToTheConversionLeavesTheProjectAsItIsAndSaysSo)
{
    StartOn("LINE1", 14);
    MakeProject("OLDGRAPH", 2);
    const auto before = FolderBytes(Dbase() + "/OLDGRAPH");
    driver.OnNextDialog([&](TDialog& dialog) {
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "OLDGRAPH");
        driver.Click(dialog, IDC_OPEN_OK);
    });
    driver.AnswerMessageBox(IDNO);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind("Do you want to convert this database to ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, "Project OLDGRAPH was left as it is, unconverted.");
    EXPECT_EQ(boxes[1].caption, "Application Message");
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_EQ(FolderBytes(Dbase() + "/OLDGRAPH"), before);
    EXPECT_EQ(Db().GetName(), "LINE1");
    EXPECT_TRUE(Db().IsOpen());
}

// The preview of a project of the previous file generation shows the model
// and version it will open with, and converts nothing.
TEST_F(ProjectDialogsTest, ThePreviewOfAnOldProjectShowsItsModel)
{
    StartOn("LINE1", 14);
    std::filesystem::create_directories(Dbase() + "/OLD");
    const std::string old = Dbase() + "/OLD/dtb-08.dbs";
    ASSERT_EQ(DfCreate(old), 0);
    const int handle = DfOpen(old);
    ASSERT_GE(handle, 0);
    std::array<std::uint8_t, kProjectInfoLength> info{};
    info[0] = 102;
    std::memcpy(&info[2], "OLD", 3);
    std::memcpy(&info[18], "3.07", 4);
    std::memcpy(&info[28], "4.2.0", 5);
    info[70] = 16;
    ASSERT_EQ(DfWriteRecord(handle, kRecProjectInfo, info.data(), kProjectInfoLength), 0);
    DfClose(handle);
    std::string shown;
    driver.OnNextDialog([&](TDialog& dialog) {
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "OLD");
        shown = Text(dialog, IDC_PROJECT_MODEL) + "/" + Text(dialog, IDC_OPEN_VERSION);
        driver.Click(dialog, IDCANCEL);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    EXPECT_EQ(shown, "Quellstor KA/3.07");
    EXPECT_FALSE(std::filesystem::exists(Dbase() + "/OLD/dtb-08.db3"));
    EXPECT_EQ(Db().GetName(), "LINE1");
}

// Every opening names its project in the profile on the disk at once: a
// program killed afterwards, without Exit, starts again on the project that
// was open, not on the one the profile named before.
TEST_F(ProjectDialogsTest, EveryOpeningNamesItsProjectForTheNextStart)
{
    StartOn("LINE1", 14);
    MakeProject("KA1", 16);
    std::filesystem::copy_file(MakeImage("SRC", 16, "5.1.0"), program_ + "/src.dtb");
    const std::string profileFile = profile_ + "/PLINTVLR.INI";
    struct Opening {
        const char* what;
        UINT command;
        std::function<void(TDialog&)> answer;
        const char* named;  // the project the profile names afterwards
    };
    const Opening openings[] = {
        {"Open Project", CM_OPENPROJECT,
         [&](TDialog& dialog) {
             driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "KA1");
             driver.Click(dialog, IDC_OPEN_OK);
         },
         "KA1"},
        {"New Project", CM_NEWPROJECT,
         [&](TDialog& dialog) {
             Retype(dialog, IDC_PROJECT_NAME, "NEW1");
             driver.Click(dialog, IDOK);
         },
         "NEW1"},
        {"Open DTB File", CM_OPENDTBFILE,
         [&](TDialog& dialog) {
             Retype(dialog, IDC_DTB_SOURCE, program_ + "/src.dtb");
             Retype(dialog, IDC_DTB_DESTINATION, "FILLED");
             driver.AnswerMessageBox(IDYES);
             driver.Click(dialog, IDOK);
         },
         "FILLED"},
        // The copy is left on the disk; the project open stays the one named.
        {"Save As", CM_SAVEPROJECTAS,
         [&](TDialog& dialog) {
             Retype(dialog, IDC_PROJECT_NAME, "COPY1");
             driver.Click(dialog, IDOK);
         },
         "FILLED"},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.what);
        SetProfile("DATABASE", "DatabaseName", "LINE1");
        SetProfile("DATABASE", "DatabasePath", "");
        FileFaults::CountChanges();
        driver.OnNextDialog(opening.answer);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), opening.command));
        EXPECT_EQ(Db().GetName(), opening.named);
        EXPECT_EQ(Profile("DATABASE", "DatabaseName"), opening.named);
        EXPECT_EQ(Profile("DATABASE", "DatabasePath"), adatabase::ProjectFolderFor(opening.named));
        // On the disk, not only written: a power failure now would keep it.
        EXPECT_FALSE(FileFaults::Unsynced(profileFile));
        FileFaults::Reset();
    }

    // Killed now: the profile is what the disk holds; the next start opens
    // the project that was open.
    std::string killedProfile;
    ASSERT_TRUE(ReadWholeFile(profileFile, killedProfile));
    End();
    _QSglobals.NewDatabase();
    ASSERT_TRUE(WriteWholeFile(profileFile, killedProfile));
    Start();
    EXPECT_EQ(Db().GetName(), "FILLED");
    EXPECT_EQ(Frame().GetCaption(), "Plintorvaler 5.20 - FILLED");
}

// A name typed into the eight characters of a name field, which cut
// "SavedAs Copy" to "SavedAs ", names its project without the blanks at its
// ends: a folder and a ".DTB" ending in a blank are names other tools and
// the profile read without it, and the next start would not find the
// project. A name of blanks alone is no name; a blank inside is kept, and a
// project stored before under a name ending in a blank still opens.
TEST_F(ProjectDialogsTest, BlanksAtTheEndsOfATypedNameAreNotTheProjectsName)
{
    StartOn("LINE1", 14);
    std::filesystem::copy_file(MakeImage("SRC", 16, "5.1.0"), program_ + "/src.dtb");
    MakeProject("OLD ", 14);
    struct Case {
        UINT command;
        int field;
        const char* typed;
        const char* named;  // the project made; empty when the name is refused
        const char* said;   // the refusal
    };
    const Case cases[] = {
        {CM_NEWPROJECT, IDC_PROJECT_NAME, "   ", "", "You must enter a name for the new database."},
        {CM_SAVEPROJECTAS, IDC_PROJECT_NAME, "    ", "", "You must provide a name for this database."},
        {CM_OPENDTBFILE, IDC_DTB_DESTINATION, "  ", "",
         "No destination has been selected for the extracted database.  Try again."},
        {CM_OPENDTBFILE, IDC_DTB_DESTINATION, "Filled  x", "Filled", ""},
        {CM_SAVEPROJECTAS, IDC_PROJECT_NAME, " Side B ", "Side B", ""},
        {CM_NEWPROJECT, IDC_PROJECT_NAME, "SavedAs Copy", "SavedAs", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const std::string open = Db().GetName();
        const std::size_t before = driver.MessageBoxes().size();
        driver.OnNextDialog([&](TDialog& dialog) {
            if (c.command == CM_OPENDTBFILE)
                Retype(dialog, IDC_DTB_SOURCE, program_ + "/src.dtb");
            Retype(dialog, c.field, c.typed);
            if (c.command == CM_OPENDTBFILE && *c.named)
                driver.AnswerMessageBox(IDYES);
            driver.Click(dialog, IDOK);
            if (dialog.IsExecuting())
                driver.Click(dialog, IDCANCEL);
        });
        if (!*c.named)
            driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.command));
        if (!*c.named) {
            ASSERT_EQ(driver.MessageBoxes().size(), before + 1);
            EXPECT_EQ(driver.MessageBoxes().back().text, c.said);
            EXPECT_EQ(Db().GetName(), open);
            continue;
        }
        std::array<std::uint8_t, kProjectInfoLength> info{};
        adatabase preview;
        ASSERT_EQ(preview.ReadProjectInfo(c.named, info.data()), 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&info[2])), c.named);
        EXPECT_EQ(Db().GetName(), c.command == CM_SAVEPROJECTAS ? open : c.named);
    }
    for (const auto& entry : std::filesystem::directory_iterator(Dbase())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "OLD " || (name.front() != ' ' && name.back() != ' ')) << '"' << name << '"';
    }

    // The next start opens the project New Project made.
    End();
    _QSglobals.NewDatabase();
    Start();
    EXPECT_EQ(Db().GetName(), "SavedAs");

    // The project stored under a name ending in a blank opens as it is named.
    driver.OnNextDialog([&](TDialog& dialog) {
        driver.SelectComboItem(dialog, IDC_PROJECT_LIST, "OLD ");
        driver.Click(dialog, IDC_OPEN_OK);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_OPENPROJECT));
    EXPECT_EQ(Db().GetName(), "OLD ");
}

// Keys typed at once after a command that opens a dialog are the dialog's:
// the desktop hands them to the frame until the dialog has the keyboard,
// and none of them is lost on the way. The command comes by its key, or as
// its menu item sends it; the keys wait in the program's queue meanwhile.
TEST_F(ProjectDialogsTest, KeysTypedAtOnceAfterACommandReachItsDialog)
{
    StartOn("LINE1", 14);
    MakeProject("KA1", 16);
    struct Case {
        const char* what;
        UINT command;
        Qt::Key key;  // with Ctrl, the command's own key; none: the menu's
        int field;
        const char* typed;
        const char* shown;  // what the field shows afterwards
    };
    const Case cases[] = {
        {"New Project", CM_NEWPROJECT, Qt::Key_N, IDC_PROJECT_NAME, "QPA1", "QPA1"},
        {"Save As", CM_SAVEPROJECTAS, Qt::Key_unknown, IDC_PROJECT_NAME, "QSV1", "QSV1"},
        {"Open DTB File", CM_OPENDTBFILE, Qt::Key_unknown, IDC_DTB_SOURCE, "MQ4", "MQ4"},
        {"Open Project", CM_OPENPROJECT, Qt::Key_O, IDC_PROJECT_LIST, "KA", "KA1"},
    };
    QWindow* frameWindow = Frame().GetWidget()->windowHandle();
    ASSERT_NE(frameWindow, nullptr);
    auto post = [&](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
        QCoreApplication::postEvent(frameWindow, new QKeyEvent(type, key, mods, text));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string shown = "(no dialog)";
        bool focused = false;
        driver.OnNextDialog([&](TDialog& dialog) {
            focused = GetFocus() == driver.Control(dialog, c.field)->GetHandle();
            shown = Text(dialog, c.field);
            driver.Click(dialog, IDCANCEL);
        });
        if (c.key != Qt::Key_unknown) {
            post(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, {});
            post(QEvent::KeyPress, c.key, Qt::ControlModifier, {});
            post(QEvent::KeyRelease, c.key, Qt::ControlModifier, {});
            post(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, {});
        }
        for (const char* at = c.typed; *at; ++at) {
            const QString letter(QChar::fromLatin1(*at));
            const auto key = static_cast<Qt::Key>(letter.toUpper().at(0).unicode());
            const Qt::KeyboardModifiers mods = letter.at(0).isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
            post(QEvent::KeyPress, key, mods, letter);
            post(QEvent::KeyRelease, key, mods, letter);
        }
        if (c.key == Qt::Key_unknown)
            Frame().SendMessage(WM_COMMAND, c.command);
        driver.ProcessEvents();
        EXPECT_TRUE(focused);
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_EQ(Db().GetName(), "LINE1");
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
