// Every command the engineer gives in the started program is one command of
// the project: refused by a full disk at any of its writes, or by a failed
// sync at any of its syncs, it is said once (the project's own word,
// then only the words the command itself has for not being done), every
// project's folder holds the bytes it held before, the editors show what
// they showed before, the project stays writable with no journal left, and
// the command given again is stored, just as it is stored when nothing
// refuses it. A delete in every editor on a disk full from its first write
// on is refused in the project's one message, which says that the change
// was not stored.

#include "plintvlr/registrations.h"

#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/comms/ui/pass_dlg.h"
#include "plintvlr/comms/ui/settings_page.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/stored_records.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/record_reader.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/tables/ui/msgbrw.h"
#include "plintvlr/tables/ui/ov_group_dlg.h"
#include "plintvlr/tables/ui/ov_group_links.h"
#include "plintvlr/tables/ui/ovwpick_dlg.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/window_api.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class RefusedCommandSession;

struct CommandCase {
    const char* name;
    // Brings the program to where the command is given: the editor open,
    // the engineer's change made and not stored yet.
    void (*prepare)(RefusedCommandSession& test);
    // Gives the command, as the engineer does.
    void (*give)(RefusedCommandSession& test);
    // Questions the command asks before it writes (answered Yes, their default).
    int questions = 0;
    // What the command says itself when the project refused it, after the
    // project's word (message box captions): one of these.
    std::vector<std::vector<std::string>> ownWords = {{}};
    // The editors show after a refusal what they showed before; not for the
    // commands that close the project's editors before they write.
    bool sameScreen = true;
    // Dialogs the next start shows on the project the command left open: a
    // new project asks for its protocol, as it did when it was made.
    int askedAtStart = 0;
};

// The paths whose bytes differ, or that only one of the two holds.
std::vector<std::string> Changed(const std::map<std::string, std::string>& now,
                                 const std::map<std::string, std::string>& was)
{
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : now) {
        const auto it = was.find(path);
        if (it == was.end() || it->second != bytes)
            changed.push_back(path);
    }
    for (const auto& [path, bytes] : was)
        if (!now.count(path))
            changed.push_back(path + " (gone)");
    return changed;
}

void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name;
}

// A write that finds no room (the disk takes the writes after it), a sync
// that fails, or a disk full from the command's first write on.
enum class Fault { FullDisk, FailedSync, FullFromTheStart };

// What the editors show, window by window: each shown window's text, and
// the items and selection of each list.
void Collect(TWindow& window, std::vector<std::string>& shown)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !child->IsWindowVisible())
            continue;
        shown.push_back(child->GetWindowText());
        if (auto* list = dynamic_cast<TListBox*>(child)) {
            for (int i = 0; i < list->GetCount(); ++i)
                shown.push_back("  " + list->GetString(i));
            shown.push_back("  selected " + std::to_string(list->GetSelIndex()));
        } else if (auto* combo = dynamic_cast<TComboBox*>(child)) {
            for (int i = 0; i < combo->GetCount(); ++i)
                shown.push_back("  " + combo->GetString(i));
        }
        Collect(*child, shown);
    }
}

constexpr const char* kProject = "CMDS";

class RefusedCommandSession : public ShellTest,
                              public ::testing::WithParamInterface<std::tuple<CommandCase, Fault>> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A previous test's frame ended the application's loop on its way
        // out; until a loop runs again every modal loop would end at once.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    void TearDown() override
    {
        FileFaults::Reset();
        ShellTest::TearDown();
    }

public:
    using ShellTest::driver;
    using ShellTest::Frame;
    using ShellTest::program_;

    std::string Dbase() const { return program_ + "/DBASE"; }
    std::string DtbFile() const { return program_ + "/cmds.dtb"; }

    // A type 14 project whose editors each have something to store: the
    // analog tags LEVEL (a recipe tag) and FLOW, comms blocks 1 and 2, overview groups 1
    // and 2, recipe groups Mix and Wash, message table Alarms, and two
    // empty pages, page 2 with recipe counts (of Mix); left closed as the last
    // project with its start-up flag set, so that starting writes nothing.
    // The panel database file compiled from it lies beside the program.
    void MakeProject()
    {
        RegisterProgram();
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(14);
        ASSERT_EQ(db.Create(kProject), 1);
        ASSERT_EQ(db.OpenProject(kProject), 1);
        // The program's one bitmap library names what the project holds
        // when the closing below writes its names: none yet, whatever an
        // earlier test left in it.
        GetBitmapLibrary().ClearAll();
        ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
        const std::uint8_t startup[] = {108, 0, 1};
        ASSERT_EQ(db.PutSystemRecord(108, startup, sizeof startup), 0);
        for (std::uint8_t page : {1, 2}) {
            const std::uint8_t empty[] = {page, 0, 0};
            ASSERT_EQ(db.PutPage(page, empty, sizeof empty), 0);
        }
        const Bytes counts = Counts(2, 1);
        ASSERT_EQ(db.PutCounterRecord(2, counts.data(), static_cast<std::uint16_t>(counts.size())), 0);
        std::vector<std::uint32_t> tags;
        for (const char* name : {"LEVEL", "FLOW"}) {
            std::uint32_t id = 0;
            ASSERT_TRUE(db.GetAnalogRegistry()->Add(name, id));
            // A word of the panel's own memory, as the tag editor stores one.
            atag tag;
            tag.SetName(name);
            tag.SetDataType(kTypeUnsignedWord);
            const std::uint8_t reg[] = {static_cast<std::uint8_t>(9 + id), 0, 0, 0};
            tag.SetAddress(0, reg, 4, kAddressRegister);
            tag.SetInternalAddress(id, 1);
            tag.SetFrequency(kFrequencyInternal);
            tag.SetRefresh(kRefreshContinuously);
            tag.SetRecipeTag(std::string(name) == "LEVEL");
            ASSERT_TRUE(tag.Write(id));
            tags.push_back(id);
        }
        for (std::uint16_t number : {1, 2}) {
            cbClass block(number);
            block.SetTypeByte(0x21);
            block.SetFrequency(1);
            block.SetPointCount(10);
            block.SetPanelAddressWord(static_cast<std::uint16_t>(5 * number));
            block.SetProtocol(3);
            const std::uint8_t address[] = {0x01, 0x64, 0x00};
            block.SetRemoteAddress(address);
            ASSERT_EQ(block.Write(db), 0);
            ovClass group(number);
            group.SetName(number == 1 ? "Tanks" : "Pumps");
            group.SetMember(0, static_cast<std::uint16_t>(tags[number - 1]));
            ASSERT_EQ(group.Save(db), 0);
            TRecipeGroup recipe(number == 1 ? "Mix" : "Wash");
            recipe.AddTag(static_cast<std::uint16_t>(tags[number - 1]));
            recipe.SetNumber(number);
            ASSERT_EQ(recipe.Write(db), 0);
        }
        pile pool;
        pool.Load();
        menv table(&pool, 1);
        table.SetName("Alarms");
        table.SetDataType(kMsgTypeUnsignedWord);
        table.AddEntry();
        table.SetEntryValue(0, 1);
        std::uint32_t text = 0;
        pool.Add("Low", text);
        table.SetEntryTextNumber(0, static_cast<std::int32_t>(text));
        ASSERT_TRUE(table.Save());
        ASSERT_EQ(pool.Store(), 0);
        // Closed as the program closes a changed project: the bitmap names
        // file is written too.
        db.SetModified(true);
        db.Close();
        _QSglobals.NewDatabase();
        SetProfile("DATABASE", "DatabaseName", kProject);
        ASSERT_EQ(BuildDownloadImage(DtbFile(), adatabase::ProjectFolderFor(kProject), 14, {}), 0);
    }

    // Every file under the program's "DBASE" folder, by its path there.
    // The project's count of its commands (kProjectMarkFile) is left out: a
    // refused command, taken back, advances it too, so that its journal
    // never applies again.
    std::map<std::string, std::string> DbaseBytes() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Dbase())) {
            if (!entry.is_regular_file() || entry.path().filename() == kProjectMarkFile)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[std::filesystem::relative(entry.path(), Dbase()).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }
    // What the project reads from the files under "DBASE": a keyed record
    // file's records (where its blocks lie is the file's own affair: a
    // compaction a full disk stopped leaves them elsewhere), any other
    // file's bytes.
    std::map<std::string, std::string> DbaseContents() const
    {
        std::map<std::string, std::string> contents = DbaseBytes();
        for (auto& [path, bytes] : contents) {
            if (!path.ends_with(".db3") && !path.ends_with(".wcf"))
                continue;
            std::string records;
            for (const auto& [key, record] : FileRecords(Dbase() + "/" + path))
                records += std::to_string(key) + ":" + std::string(record.begin(), record.end()) + "|";
            bytes = records;
        }
        return contents;
    }
    // Puts the "DBASE" folder back as it was, the program ended.
    void RestoreDbase(const std::map<std::string, std::string>& files, const std::string& marks)
    {
        std::filesystem::remove_all(Dbase());
        for (const auto& [path, bytes] : files) {
            std::filesystem::create_directories(std::filesystem::path(Dbase() + "/" + path).parent_path());
            ASSERT_TRUE(WriteWholeFile(Dbase() + "/" + path, bytes));
        }
        ASSERT_TRUE(WriteWholeFile(Dbase() + "/" + kProject + "/" + kProjectMarkFile, marks));
    }
    std::string Marks() const
    {
        std::string bytes;
        ReadWholeFile(Dbase() + "/" + kProject + "/" + kProjectMarkFile, bytes);
        return bytes;
    }

    TWindow* Editor(TEditorKind kind) { return Client().GetEditor(kind); }
    TWindow& OpenEditor(UINT command, TEditorKind kind)
    {
        if (!Editor(kind)) {
            EXPECT_TRUE(driver.ChooseMenuItem(Frame(), command));
            driver.ProcessEvents();
        }
        TWindow* editor = Editor(kind);
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    void Menu(UINT command)
    {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), command));
        driver.ProcessEvents();
    }
    // Replaces the text of an edit field as a person does: select all, type.
    void Retype(TWindow& parent, int id, const std::string& text)
    {
        driver.Focus(parent, id);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    }
    // The frame's command opens a dialog that `fill` fills in; OK, and
    // Cancel when the dialog stays open after it. `cancelled` dialogs that
    // may follow it are cancelled.
    void RunDialog(UINT command, const std::function<void(TDialog&)>& fill, int cancelled = 0)
    {
        driver.OnNextDialog([this, fill](TDialog& dialog) {
            fill(dialog);
            driver.Click(dialog, IDOK);
            if (dialog.IsExecuting())
                driver.Click(dialog, IDCANCEL);
        });
        for (int i = 0; i < cancelled; ++i)
            driver.OnNextDialog([this](TDialog& dialog) { driver.Click(dialog, IDCANCEL); });
        Menu(command);
    }

    TGraphEditor& PageEditor() { return dynamic_cast<TGraphEditor&>(OpenEditor(CM_GRAPHICPAGES, TEditorKind::GraphicPages)); }

    DrawWindow& Canvas() { return *PageEditor().GetDrawWindow(); }
    // A point of the panel screen (pixels from the top left) on the canvas.
    TPoint At(int x, int y)
    {
        const TSize screen = Canvas().GetScreenSize();
        const TRect client = Canvas().GetClientRect();
        return {x * client.Width() / screen.cx + client.Width() / screen.cx / 2,
                y * client.Height() / screen.cy + client.Height() / screen.cy / 2};
    }

    // What the open editors show, with the page the page editor shows
    // (which its indicator bar paints, in no window's text).
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        if (MDIFrame::GetMainFrame())
            Collect(Client(), shown);
        if (auto* pages = dynamic_cast<TGraphEditor*>(Editor(TEditorKind::GraphicPages)))
            shown.push_back("page " + std::to_string(pages->GetCurrentPage()));
        return shown;
    }

    static void Arm(Fault fault, int n)
    {
        if (fault == Fault::FullDisk)
            FileFaults::FailWrite(n);
        else if (fault == Fault::FailedSync)
            FileFaults::FailSync(n);
        else
            FileFaults::FailAllWritesFrom(n);
    }
};

// ---- the commands

void NoChange(RefusedCommandSession&) {}

void SaveRecord(RefusedCommandSession& test)
{
    test.Menu(CM_SAVERECORD);
}

void DeleteRecord(RefusedCommandSession& test)
{
    test.Menu(CM_DELETERECORD);
}

void RenameFlow(RefusedCommandSession& test)
{
    auto& editor = dynamic_cast<TagEdit&>(test.OpenEditor(CM_TAGS, TEditorKind::Tags));
    editor.OpenTagByName("FLOW");
    test.Retype(*editor.GetInputPage(), IDC_TAG_NAME, "FEED");
}

// FLOW is a tag of recipe group Wash, which no operation uses: its delete
// takes it out of the group in the same command.
void ShowFlow(RefusedCommandSession& test)
{
    dynamic_cast<TagEdit&>(test.OpenEditor(CM_TAGS, TEditorKind::Tags)).OpenTagByName("FLOW");
}

// A touch region loading recipe group Wash put on page 1.
void PlaceRecipeTouch(RefusedCommandSession& test)
{
    SizeRectManager& model = test.PageEditor().GetDrawWindow()->GetModel();
    const Bytes bytes = HexVector("09 00 00 01 01 00 00 0A 22 00 31 13 1C 26 02 00 00 00");
    auto touch = std::make_unique<TouchElem>();
    RecordReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(touch->ReadRecord(in));
    model.GetElements().Add(std::move(touch));
    model.SetModified();
}

// A push button of the default style on page 1: storing it puts the
// style's pictures into the bitmap library.
void PlacePushButton(RefusedCommandSession& test)
{
    SizeRectManager& model = test.Canvas().GetModel();
    model.GetElements().Add(std::make_unique<ButtonElem>(TRect(0, 160, 1280, 800)));
    model.SetModified();
}

void ShowPage1(RefusedCommandSession& test)
{
    ASSERT_EQ(test.PageEditor().GetCurrentPage(), 1);
}

void ShowPage2(RefusedCommandSession& test)
{
    test.PageEditor();
    test.Menu(CM_NEXTRECORD);
    ASSERT_EQ(test.PageEditor().GetCurrentPage(), 2);
}

void NewMessageTable(RefusedCommandSession& test)
{
    auto& editor = dynamic_cast<editmsg_Dlg&>(test.OpenEditor(CM_MESSAGETABLES, TEditorKind::MessageTables));
    test.Retype(editor, IDC_MSG_NAME, "Mine");
    test.driver.Click(editor, IDC_MSG_NEW_ENTRY);
    test.driver.TypeKeys("3");
    test.driver.PressKey(VK_TAB);
    test.driver.TypeKeys("Typed here");
    // Out of the row, which takes the text.
    test.driver.Focus(editor, IDC_MSG_NAME);
    test.driver.ProcessEvents();
}

void SaveMessageTable(RefusedCommandSession& test)
{
    auto& editor = dynamic_cast<editmsg_Dlg&>(test.OpenEditor(CM_MESSAGETABLES, TEditorKind::MessageTables));
    test.driver.Focus(editor, IDC_MSG_NAME);
    test.driver.PressKey('S', MK_CONTROL);
    test.driver.ProcessEvents();
}

void Paste(RefusedCommandSession& test)
{
    test.Menu(CM_PASTE);
}

void Cut(RefusedCommandSession& test)
{
    test.Menu(CM_CUT);
}

void ShowAlarmsInBrowser(RefusedCommandSession& test)
{
    test.OpenEditor(CM_MESSAGETABLES, TEditorKind::MessageTables);
    test.Menu(CM_BROWSER);
    auto* browser = dynamic_cast<msgbrw*>(GetWindowPtr(MessageTableBrowserWindow()));
    ASSERT_NE(browser, nullptr);
    test.driver.ClickListItem(*browser, IDC_MSG_BROWSER_LIST, 0);
    test.driver.ProcessEvents();
}

// Alarms shown in the editor, back from the browser (which has no record
// commands).
void ShowAlarms(RefusedCommandSession& test)
{
    ShowAlarmsInBrowser(test);
    test.driver.Focus(*test.Editor(TEditorKind::MessageTables), IDC_MSG_NAME);
    test.driver.ProcessEvents();
}

// Alarms copied in the browser, which the paste goes to.
void CopyAlarms(RefusedCommandSession& test)
{
    ShowAlarmsInBrowser(test);
    test.Menu(CM_COPY);
}

void ChangeBlock(RefusedCommandSession& test)
{
    TWindow& editor = test.OpenEditor(CM_COMMSBLOCKS, TEditorKind::CommsBlocks);
    test.Retype(editor, IDC_CB_POINTS, "12");
}

void ShowBlocks(RefusedCommandSession& test)
{
    test.OpenEditor(CM_COMMSBLOCKS, TEditorKind::CommsBlocks);
}

void RenameGroup(RefusedCommandSession& test)
{
    test.Retype(test.OpenEditor(CM_OVERVIEWGROUPS, TEditorKind::OverviewGroups), IDC_OVGROUP_NAME, "Renamed");
}

void ShowGroups(RefusedCommandSession& test)
{
    test.OpenEditor(CM_OVERVIEWGROUPS, TEditorKind::OverviewGroups);
}

// Tanks copied in the overview group browser, Pumps chosen there: the paste
// puts Tanks in Pumps' place.
void CopyTanksOntoPumps(RefusedCommandSession& test)
{
    test.OpenEditor(CM_OVERVIEWGROUPS, TEditorKind::OverviewGroups);
    test.Menu(CM_BROWSER);
    auto* browser = dynamic_cast<ovwpickDlg*>(GetWindowPtr(OvBrowserWindow));
    ASSERT_NE(browser, nullptr);
    test.driver.ClickListItem(*browser, IDC_OVBROWSER_LIST, 0);
    test.Menu(CM_COPY);
    test.driver.ClickListItem(*browser, IDC_OVBROWSER_LIST, 1);
    test.driver.ProcessEvents();
}

// Wash: no page uses it (page 2's counts name Mix).
void ShowWash(RefusedCommandSession& test)
{
    TWindow& editor = test.OpenEditor(CM_RECIPEGROUPS, TEditorKind::RecipeGroups);
    test.driver.SelectComboItem(editor, IDC_RG_NAME, "Wash");
}

void RenameWash(RefusedCommandSession& test)
{
    ShowWash(test);
    test.Retype(*test.Editor(TEditorKind::RecipeGroups), IDC_RG_NAME, "Rinse");
}

// Every page of the system settings sheet changed.
void ChangeSettings(RefusedCommandSession& test)
{
    auto& sheet = dynamic_cast<TSysDataSheet&>(test.OpenEditor(CM_SYSTEMSETTINGS, TEditorKind::SystemSettings));
    test.Retype(sheet.GetSettingsPage(), IDC_SET_CONTRAST, "2");
    test.driver.Click(sheet.GetSettingsPage(), IDC_SET_ALARMS);
    ASSERT_TRUE(sheet.SelectPage(kPasswordsPageIndex));
    test.driver.ProcessEvents();
    test.Retype(*sheet.GetPasswordsPage(), IDC_PASSWORD_OFFLINE, "4711");
}

void SettingsOk(RefusedCommandSession& test)
{
    if (TWindow* sheet = test.Editor(TEditorKind::SystemSettings)) {
        test.driver.Click(*sheet, IDOK);
        test.driver.ProcessEvents();
    }
}

// The new project has no protocol yet: the sheet that asks for one follows.
void NewProject(RefusedCommandSession& test)
{
    test.RunDialog(CM_NEWPROJECT, [&](TDialog& dialog) { test.Retype(dialog, IDC_PROJECT_NAME, "NEWP"); }, 1);
}

void SaveAs(RefusedCommandSession& test)
{
    test.RunDialog(CM_SAVEPROJECTAS, [&](TDialog& dialog) { test.Retype(dialog, IDC_PROJECT_NAME, "COPYP"); });
}

void OpenDtbFile(RefusedCommandSession& test)
{
    test.RunDialog(CM_OPENDTBFILE, [&](TDialog& dialog) {
        test.Retype(dialog, IDC_DTB_SOURCE, test.DtbFile());
        test.Retype(dialog, IDC_DTB_DESTINATION, "EXTR");
    });
}

const std::vector<CommandCase> kCommands = {
    {"TagSave", RenameFlow, SaveRecord},
    {"TagDelete", ShowFlow, DeleteRecord, 1},
    {"PageSave", PlaceRecipeTouch, SaveRecord},
    {"PageSaveWithPushButton", PlacePushButton, SaveRecord},
    {"PageDelete", ShowPage2, DeleteRecord, 1},
    {"PageDeleteWithoutCounts", ShowPage1, DeleteRecord, 1},
    {"MessageTableSave", NewMessageTable, SaveMessageTable},
    {"MessageTableDelete", ShowAlarms, DeleteRecord},
    {"MessageTableCut", ShowAlarmsInBrowser, Cut},
    {"MessageTablePaste", CopyAlarms, Paste},
    {"CommsBlockSave", ChangeBlock, SaveRecord},
    {"CommsBlockDelete", ShowBlocks, DeleteRecord, 1},
    {"OverviewGroupSave", RenameGroup, SaveRecord},
    {"OverviewGroupDelete", ShowGroups, DeleteRecord, 1},
    {"OverviewGroupPaste", CopyTanksOntoPumps, Paste},
    {"RecipeGroupSave", RenameWash, SaveRecord},
    {"RecipeGroupDelete", ShowWash, DeleteRecord},
    // The sheet shows the page whose store was refused.
    {"SystemSettings", ChangeSettings, SettingsOk, 0, {{}}, false},
    {"NewProject", NoChange, NewProject, 0, {{"Plintorvaler Database Problem"}}, false, 1},
    {"SaveAs", NoChange, SaveAs, 0, {{"Save As Error"}, {"Plintorvaler Database Problem"}}, false},
    {"OpenDtbFile", NoChange, OpenDtbFile, 1, {{"Application Message"}, {"Plintorvaler Database Problem"}}, false},
};

TEST_P(RefusedCommandSession, IsSaidOnceAndLeavesEveryProjectAsItWas)
{
    // Named apart, not bound as a pair: the lambdas below capture them.
    const auto& c = std::get<0>(GetParam());
    const auto& fault = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(MakeProject());
    const auto made = DbaseBytes();
    const std::string marks = Marks();
    std::string profile;
    ASSERT_TRUE(ReadWholeFile(profile_ + "/PLINTVLR.INI", profile));
    const auto& boxes = driver.MessageBoxes();

    // The questions the command asks take their default answer (Yes), and
    // so do the boxes that only a refusal shows.
    driver.AnswerUnscriptedBoxes(true);

    // The program started on the project as it was made, the command
    // prepared: the engineer's change made.
    const auto startOver = [&] {
        ASSERT_NO_FATAL_FAILURE(RestoreDbase(made, marks));
        ASSERT_TRUE(WriteWholeFile(profile_ + "/PLINTVLR.INI", profile));
        // What the program remembers beside the project while it runs: the
        // page, overview group and comms block its editors open on.
        _QSglobals.SetCurrentPage(1);
        _QSglobals.SetCurrentOverviewGroup(1);
        _QSglobals.SetCurrentCommsBlock(1);
        Start();
        ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
    };

    // What the command stores when nothing refuses it, and how many writes
    // and syncs it makes on the way.
    ASSERT_NO_FATAL_FAILURE(startOver());
    const auto before = DbaseBytes();
    int writes = 0;
    FileFaults::ObserveWrites([&](int) { ++writes; });
    FileFaults::FailSync(0);
    c.give(*this);
    driver.ProcessEvents();
    const int syncs = FileFaults::SyncsCounted();
    FileFaults::Reset();
    driver.ForgetAnswers();
    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(c.questions)) << boxes.back().text;
    const auto stored = DbaseContents();
    ASSERT_NE(DbaseBytes(), before);
    End();

    // The command given again at each of its writes failing for want of
    // room (the disk takes what is written in place, as the journal puts
    // old bytes back) or at each of its syncs failing, then once more with
    // nothing failing: refused and said once, or stored as it is stored
    // without a fault (a failed write the command need not make). After a
    // refusal the engineer gives it again as it stands; after a command
    // stored the program starts again on the project as it was.
    ASSERT_NO_FATAL_FAILURE(startOver());
    ASSERT_EQ(Changed(DbaseBytes(), before), std::vector<std::string>{});
    const std::vector<std::string> shown = Shown();
    // A disk full from the first write on refuses the command at once.
    const int faults = fault == Fault::FullDisk ? writes : fault == Fault::FailedSync ? syncs : 1;
    int refused = 0;
    for (int n = 1; n <= faults + 1; ++n) {
        SCOPED_TRACE(n > faults                       ? std::string("nothing failing")
                     : fault == Fault::FullFromTheStart ? std::string("no room from the first write on")
                                                        : (fault == Fault::FullDisk ? "no room at write "
                                                                                    : "a failed sync at sync ") +
                                                              std::to_string(n) + " of " + std::to_string(faults));
        const std::size_t told = boxes.size() + static_cast<std::size_t>(c.questions);
        if (n <= faults)
            Arm(fault, n);
        c.give(*this);
        driver.ProcessEvents();
        FileFaults::Reset();
        driver.ForgetAnswers();
        std::vector<std::string> said;
        for (std::size_t i = told; i < boxes.size(); ++i)
            said.push_back(boxes[i].caption);
        // The project's own word for a refused put or delete.
        const auto refusals = std::count_if(said.begin(), said.end(), [](const std::string& caption) {
            return caption == "Could not Save Record" || caption == "Could not Delete Record";
        });
        // The bitmap names file is no table: written after a page is stored,
        // it is said on its own when the disk refuses it, and the page stays
        // stored. The file is replaced whole: refused before its rename it
        // is as it was, refused at the folder's sync after the rename it
        // names the new pictures already, whose name a power failure may
        // still take back.
        const bool namesNotSaved = said == std::vector<std::string>{"Bitmap names not saved"};
        const bool namesNotOnDisk = said == std::vector<std::string>{"Bitmap names not on the disk"};
        const bool namesRefused = namesNotSaved || namesNotOnDisk;
        if (refusals == 0 && (said.empty() || namesRefused)) {
            auto now = DbaseContents();
            if (namesRefused) {
                // Each word is true: not saved, the file is as it was; not
                // on the disk, it holds the new names.
                const std::string names = std::string(kProject) + "/BITMAPS.NAM";
                EXPECT_EQ(now[names], namesNotSaved ? before.at(names) : stored.at(names));
                now[names] = stored.at(names);
            }
            EXPECT_EQ(Changed(now, stored), std::vector<std::string>{});
            if (n <= faults) {
                End();
                ASSERT_NO_FATAL_FAILURE(startOver());
                ASSERT_EQ(Changed(DbaseBytes(), before), std::vector<std::string>{});
            }
            continue;
        }
        ASSERT_LE(n, faults) << ::testing::PrintToString(said);
        ++refused;
        // Said once: the project's word, when it said one, then the
        // command's own words for not being done.
        EXPECT_LE(refusals, 1);
        std::vector<std::string> own = said;
        if (refusals == 1) {
            ASSERT_FALSE(said.empty());
            EXPECT_TRUE(said[0] == "Could not Save Record" || said[0] == "Could not Delete Record") << said[0];
            own.erase(own.begin());
        } else {
            EXPECT_FALSE(own.empty()) << "refused without a word";
        }
        EXPECT_NE(std::find(c.ownWords.begin(), c.ownWords.end(), own), c.ownWords.end())
            << ::testing::PrintToString(said);
        if (fault == Fault::FullFromTheStart) {
            // The journal, written before the table, is what fails.
            EXPECT_EQ(said, std::vector<std::string>{"Could not Delete Record"});
            const std::string& text = boxes[told].text;
            EXPECT_EQ(text.rfind("The change was not stored", 0), 0u) << text;
        }
        EXPECT_EQ(Changed(DbaseBytes(), before), std::vector<std::string>{});
        if (c.sameScreen) {
            EXPECT_EQ(Shown(), shown);
        }
        EXPECT_FALSE(FileExists(adatabase::ProjectFolderFor(kProject) + "/" + kTableJournalFile));
        if (_QSglobals.GetDatabase().IsOpen()) {
            EXPECT_FALSE(_QSglobals.GetDatabase().IsReadOnly());
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(refused, 0);
    // The program started again on what was stored finds nothing to say.
    const std::size_t told = boxes.size();
    End();
    for (int i = 0; i < c.askedAtStart; ++i)
        driver.OnNextDialog([this](TDialog& dialog) { driver.Click(dialog, IDCANCEL); });
    Start();
    EXPECT_EQ(boxes.size(), told) << boxes.back().text;
    End();
}

// Every command at each of its writes and syncs; the deletes (Cut in a
// browser deletes too) on a disk full from the start as well.
std::vector<std::tuple<CommandCase, Fault>> Cases()
{
    std::vector<std::tuple<CommandCase, Fault>> cases;
    for (const CommandCase& c : kCommands) {
        cases.emplace_back(c, Fault::FullDisk);
        cases.emplace_back(c, Fault::FailedSync);
        if (c.give == DeleteRecord || c.give == Cut)
            cases.emplace_back(c, Fault::FullFromTheStart);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, RefusedCommandSession, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<std::tuple<CommandCase, Fault>>& info) {
                             const Fault fault = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (fault == Fault::FullDisk     ? "_FullDisk"
                                     : fault == Fault::FailedSync ? "_FailedSync"
                                                                  : "_FullFromTheStart");
                         });

}  // namespace
