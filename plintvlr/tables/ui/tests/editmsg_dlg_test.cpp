// The message table editor, its rows and the browser in the started program,
// used as an engineer uses them: "&Message Tables", typing into the rows,
// Tab, the record commands, message boxes answered, then the records on disk.

#include "plintvlr/tables/ui/editmsg_dlg.h"

#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/tests/power_failure.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/program_objects.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/shell/main_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/gadget.h"
#include "plintvlr/tables/message_table_values.h"
#include "plintvlr/tables/ui/dualwin.h"
#include "plintvlr/tables/ui/msgbrw.h"
#include "platform/base/clipboard.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/window_api.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Counts what the Message page of a message display sheet would hear.
class MessagePageStub : public TWindow {
public:
    MessagePageStub() : TWindow(nullptr) {}
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
    LRESULT EvTablesChanged(WPARAM, LPARAM)
    {
        ++heard;
        return 0;
    }
    int heard = 0;
};

const TResponseTable MessagePageStub::Responses{&TWindow::Responses, {
    OnMessage<&MessagePageStub::EvTablesChanged>(kMessageTablesChangedMessage),
}};

struct TableSpec {
    std::string name;
    std::int32_t type;
    int decimals;
    std::vector<std::pair<long double, std::string>> rows;
};

class MessageTableTest : public ShellTest {
protected:
    void TearDown() override
    {
        MessagePageSlot() = nullptr;
        if (page_.IsWindow())
            page_.Destroy();
        ShellTest::TearDown();
    }

    // A type-14 project, tables stored before the program starts.
    void StartWith(const std::vector<TableSpec>& tables = {}, const std::vector<std::string>& poolTexts = {})
    {
        RegisterMessageTableEditor();
        MakeLastProject("MSG", 14);
        Start();
        if (!tables.empty() || !poolTexts.empty()) {
            pile pool;
            pool.Load();
            std::uint32_t id = 0;
            for (const std::string& text : poolTexts)
                pool.Add(text, id);
            std::int32_t number = 0;
            for (const TableSpec& spec : tables) {
                menv table(&pool, ++number);
                table.SetName(spec.name);
                table.SetDataType(spec.type);
                table.SetDecimals(static_cast<std::uint8_t>(spec.decimals));
                for (const auto& [value, text] : spec.rows) {
                    const int at = table.GetEntryCount();
                    table.AddEntry();
                    table.SetEntryValue(at, value);
                    pool.Add(text, id);
                    table.SetEntryTextNumber(at, static_cast<std::int32_t>(pool.Find(text)));
                }
                EXPECT_TRUE(table.Save());
            }
            EXPECT_EQ(pool.Store(), 0);
        }
        page_.Create();
        MessagePageSlot() = page_.GetHandle();
    }

    editmsg_Dlg& Open()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_MESSAGETABLES));
        driver.ProcessEvents();
        auto* editor = dynamic_cast<editmsg_Dlg*>(Client().GetEditor(TEditorKind::MessageTables));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    msgbrw& Browser(editmsg_Dlg& editor)
    {
        editor.SendMessage(WM_COMMAND, CM_BROWSER, 0);
        driver.ProcessEvents();
        auto* browser = dynamic_cast<msgbrw*>(GetWindowPtr(MessageTableBrowserWindow()));
        EXPECT_NE(browser, nullptr);
        return *browser;
    }

    static TDualwin& Rows(editmsg_Dlg& e) { return *e.GetRowWindow(); }
    static std::vector<std::string> Values(editmsg_Dlg& e) { return Strings(*Rows(e).GetValueList()); }
    static std::vector<std::string> Texts(editmsg_Dlg& e) { return Strings(*Rows(e).GetTextList()); }
    static std::vector<std::string> Strings(TListBox& list)
    {
        std::vector<std::string> strings;
        for (int i = 0; i < list.GetCount(); ++i)
            strings.push_back(list.GetString(i));
        return strings;
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    bool Enabled(TWindow& parent, int id) { return driver.Control(parent, id)->IsWindowEnabled(); }
    bool MenuEnabled(UINT id) { return (driver.OpenMenuItem(Frame(), id) & MF_GRAYED) == 0; }

    void SetName(editmsg_Dlg& e, const std::string& name)
    {
        driver.Focus(e, IDC_MSG_NAME);
        e.SetDlgItemText(IDC_MSG_NAME, "");
        driver.TypeKeys(name);
    }
    void SetDecimals(editmsg_Dlg& e, int decimals)
    {
        driver.Focus(e, IDC_MSG_DECIMALS);
        e.SetDlgItemText(IDC_MSG_DECIMALS, "");
        driver.TypeKeys(std::to_string(decimals));
    }
    // New Entry, then the value and (after Tab) the text typed; the text
    // edit stays open.
    void AddRow(editmsg_Dlg& e, const std::string& value, const std::string& text)
    {
        driver.Click(e, IDC_MSG_NEW_ENTRY);
        driver.TypeKeys(value);
        driver.PressKey(VK_TAB);
        driver.TypeKeys(text);
    }
    // Ctrl+S in the editor.
    void Save()
    {
        auto* editor = dynamic_cast<editmsg_Dlg*>(Client().GetEditor(TEditorKind::MessageTables));
        TWindow* focus = GetWindowPtr(GetFocus());
        if (editor && (!focus || !focus->IsChildOf(editor)))
            driver.Focus(*editor, IDC_MSG_NAME);
        driver.PressKey('S', MK_CONTROL);
    }

    static adatabase& Db() { return _QSglobals.GetDatabase(); }
    static Bytes Stored(int table, std::uint32_t key)
    {
        Bytes record(65536);
        std::uint16_t n = 65535;
        if (Db().GetRecord(table, key, record.data(), n) != 0)
            return {};
        record.resize(n);
        return record;
    }
    static Bytes StoredTable(std::uint32_t number) { return Stored(5, number); }
    static Bytes StoredPool() { return Stored(8, kTextPoolRecord); }
    static std::vector<std::string> PoolTexts()
    {
        pile pool;
        pool.Load();
        std::vector<std::string> texts;
        std::string text;
        for (std::uint32_t n = 1; pool.GetName(n, text); ++n)
            texts.push_back(text);
        return texts;
    }
    // The table as stored, its texts looked up in the stored pool.
    static std::vector<std::pair<long double, std::string>> StoredRows(std::int32_t number)
    {
        pile pool;
        pool.Load();
        menv table(&pool, number);
        std::vector<std::pair<long double, std::string>> rows;
        if (!table.Read(number))
            return rows;
        for (int i = 0; i < table.GetEntryCount(); ++i) {
            std::string text;
            pool.GetName(static_cast<std::uint32_t>(table.GetEntryTextNumber(i)), text);
            rows.emplace_back(table.GetEntryValue(i), text);
        }
        return rows;
    }
    std::map<std::string, std::string> ProjectFiles()
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(_QSglobals.GetProjectDirectory())) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
        return files;
    }
    static bool LargeMemory() { return Quellstor(Db().GetPanelType()).largeMemory != 0; }

    MessagePageStub page_;
};

TEST_F(MessageTableTest, MenuItemOnlyOnceRegistered)
{
    MakeLastProject("MSG", 14);
    Start();
    EXPECT_EQ(TTestDriver::MenuOf(Frame())->GetMenuState(CM_MESSAGETABLES, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MessageTableTest, TypedTableStoredAsTheRecordsSay)
{
    StartWith();
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_MESSAGETABLES).rfind("&Message Tables", 0), 0u);
    EXPECT_TRUE(driver.MnemonicClashes(Frame()).empty());
    editmsg_Dlg& e = Open();
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TYPE), "Unsigned Word");
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_DECIMALS), "0");
    EXPECT_FALSE(MenuEnabled(CM_SAVERECORD));
    EXPECT_FALSE(MenuEnabled(CM_DELETERECORD));
    EXPECT_TRUE(Values(e).empty());

    SetName(e, "Alarms");
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Signed Word");
    SetDecimals(e, 1);
    // Alt+N: the button's mnemonic. Qt's own shortcut of the button takes
    // the key and clicks a moment later, after the driver has moved on, so
    // the test clicks the button itself.
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    ASSERT_EQ(Values(e).size(), 1u);
    driver.TypeKeys("-2.5");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("Low");
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Values(e).size(), 2u) << "Tab from the last text opens a new row";
    driver.TypeKeys("10");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("High");
    driver.PressKey(VK_RETURN);
    driver.TypeKeys("limit");
    EXPECT_TRUE(Screenshot(*e.GetHost(), "message_table_editor_text_edit"));
    Save();
    driver.ProcessEvents();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];

    pile pool;
    std::uint32_t id = 0;
    pool.Add("Low", id);
    pool.Add("High\r\nlimit", id);
    menv expected(&pool, 1);
    expected.SetName("Alarms");
    expected.SetDataType(kMsgTypeSignedWord);
    expected.SetDecimals(1);
    for (auto [value, text] : {std::pair{-25, 1}, std::pair{100, 2}}) {
        const int at = expected.GetEntryCount();
        expected.AddEntry();
        expected.SetEntryValue(at, value);
        expected.SetEntryTextNumber(at, text);
        expected.SetEntryFlag(at, 0);
    }
    EXPECT_EQ(StoredTable(1), *expected.EncodeRecord(LargeMemory()));
    EXPECT_EQ(PoolTexts(), (std::vector<std::string>{"Low", "High\r\nlimit"}));
    EXPECT_EQ(page_.heard, 1);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"-2.5", "10.0"}));
    EXPECT_EQ(e.GetTableNumber(), 1);
    EXPECT_TRUE(MenuEnabled(CM_DELETERECORD));
    EXPECT_FALSE(MenuEnabled(CM_SAVERECORD));

    msgbrw& browser = Browser(e);
    EXPECT_EQ(Strings(*browser.GetList()), (std::vector<std::string>{"Alarms"}));

    // Closed, opened again on "Alarms" from the browser and saved unchanged.
    const Bytes table = StoredTable(1);
    const Bytes texts = StoredPool();
    driver.Click(e, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(MessageTableBrowserWindow(), nullptr) << "the browser closes with the editor";
    editmsg_Dlg& again = Open();
    msgbrw& browser2 = Browser(again);
    driver.ClickListItem(browser2, IDC_MSG_BROWSER_LIST, 0);
    driver.ProcessEvents();
    EXPECT_EQ(again.GetDlgItemText(IDC_MSG_NAME), "Alarms");
    EXPECT_EQ(Values(again), (std::vector<std::string>{"-2.5", "10.0"}));
    EXPECT_EQ(Texts(again), (std::vector<std::string>{"Low", "High\r\nlimit"}));
    EXPECT_TRUE(Screenshot(*browser2.GetHost(), "message_table_browser"));
    driver.Click(again, IDOK);
    driver.ProcessEvents();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(StoredTable(1), table);
    EXPECT_EQ(StoredPool(), texts);
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr);
}

TEST_F(MessageTableTest, ScreenshotWithRowsAndAnOpenValueEdit)
{
    StartWith({{"Pumps", kMsgTypeUnsignedWord, 0, {{1, "Pump running"}, {2, "Pump stopped"}, {5, "Fault"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 1);
    ASSERT_NE(Rows(e).GetValueEdit(), nullptr);
    EXPECT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    EXPECT_EQ(Rows(e).GetValueEdit()->GetWindowText(), "2");
    EXPECT_TRUE(Screenshot(*e.GetHost(), "message_table_editor"));
    EXPECT_TRUE(driver.TemplateLayoutFaults(IDD_EDIT_MESSAGE_TABLE).empty())
        << driver.TemplateLayoutFaults(IDD_EDIT_MESSAGE_TABLE)[0];
    EXPECT_TRUE(driver.TemplateLayoutFaults(IDD_MESSAGE_TABLE_BROWSER).empty())
        << driver.TemplateLayoutFaults(IDD_MESSAGE_TABLE_BROWSER)[0];
}

}  // namespace

namespace {

std::vector<std::pair<long double, std::string>> StoredAs(std::initializer_list<std::pair<long double, std::string>> rows)
{
    return rows;
}

// A table stored by another writer (the browser's Paste, an import) while
// the editor is open keeps its texts when the editor saves.
TEST_F(MessageTableTest, TextsOthersStoredSurviveTheEditorsSave)
{
    StartWith({{"Alarms", kMsgTypeUnsignedWord, 0, {{1, "Low"}}}});
    editmsg_Dlg& e = Open();
    {
        pile pool;
        pool.Load();
        std::uint32_t id = 0;
        pool.Add("Pasted text", id);
        menv other(&pool, 2);
        other.SetName("Other");
        other.AddEntry();
        other.SetEntryValue(0, 7);
        other.SetEntryTextNumber(0, static_cast<std::int32_t>(id));
        ASSERT_EQ(pool.Store(), 0);
        ASSERT_TRUE(other.Save());
        MessageTableRegistry()->SetNameAt("Other", 2);
    }
    SetName(e, "Mine");
    AddRow(e, "3", "Typed here");
    Save();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(StoredRows(2), StoredAs({{7, "Pasted text"}}));
    EXPECT_EQ(StoredRows(1), StoredAs({{1, "Low"}}));
    EXPECT_EQ(StoredRows(3), StoredAs({{3, "Typed here"}}));
}

// A table's new texts and the table are stored as one command: a power
// failure at any sync of the editor's save leaves both stored or neither,
// never texts without the table that names them.
TEST_F(MessageTableTest, APowerFailureLeavesTheTextsAndTheTableBothStoredOrNeither)
{
    StartWith({{"Alarms", kMsgTypeUnsignedWord, 0, {{1, "Low"}}}});
    editmsg_Dlg& e = Open();
    SetName(e, "Mine");
    AddRow(e, "3", "Typed here");
    const std::string folder = Db().GetProjectFolder();
    // The text pool and the new table as the files hold them, read past the
    // open project.
    const auto onDisk = [&] {
        std::string found;
        for (const auto& [table, key] : {std::pair{8, kTextPoolRecord}, std::pair{5, 2u}}) {
            const int handle = DfOpenReadOnly(folder + "/" + TableFileName(table));
            Bytes record(65535);
            std::uint16_t length = static_cast<std::uint16_t>(record.size());
            if (handle >= 0 && DfReadRecord(handle, key, record.data(), length) == DF_OK)
                found += std::string(record.begin(), record.begin() + length);
            found += "|";
            DfClose(handle);
        }
        return found;
    };
    const std::string before = onDisk();

    std::string after;
    PowerFailureRun run(folder, program_ + "/kept");
    run.newFiles = false;
    EveryPowerFailure(
        run,
        [&] {
            Save();
            EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
            ASSERT_EQ(StoredRows(2), StoredAs({{3, "Typed here"}}));
            after = onDisk();
        },
        // What the next opening does first.
        [&] { RecoverTableJournal(folder); },
        [&](const PowerFailureModel::State&, bool returned) {
            const std::string found = onDisk();
            EXPECT_TRUE(found == before || found == after);
            if (returned) {
                EXPECT_EQ(found, after);
            }
        });
}

TEST_F(MessageTableTest, FullPoolRefusesTheSaveAndWritesNothing)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= 1999; ++i)
        texts.push_back("text " + std::to_string(i));
    StartWith({}, texts);
    editmsg_Dlg& e = Open();
    SetName(e, "Full");
    AddRow(e, "1", "text 5");
    AddRow(e, "2", "one too many");
    const auto files = ProjectFiles();
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text,
              "The message text pool is full: no more than 1999 different texts can be stored.");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Message Text Not Saved");
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_EQ(e.GetTableNumber(), -1);
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"text 5", "one too many"}));
}

TEST_F(MessageTableTest, DuplicatesRefusedAsTheyWouldBeStored)
{
    StartWith({{"Floats", kMsgTypeFloat, 0, {{5, "five"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5"}));
    AddRow(e, "5", "again");
    const Bytes before = StoredTable(1);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Duplicate values not permitted.\nYou must change one of the duplicates");
    EXPECT_EQ(StoredTable(1), before);
    EXPECT_EQ(Rows(e).GetValueList()->GetSelIndex(), 0) << "the first of the two is selected";
}

TEST_F(MessageTableTest, DecimalPlacesByType)
{
    struct Case {
        std::int32_t type;
        long double stored;
        int decimals;
        std::string shown;
    };
    const Case cases[] = {
        {kMsgTypeFloat, 12, 2, "12.00"},           // a float is its value
        {kMsgTypeUnsignedWord, 1234, 2, "12.34"},  // integers keep their units
        {kMsgTypeUnsignedWord, 65535, 2, "655.35"},
    };
    std::vector<TableSpec> tables;
    for (const Case& c : cases)
        tables.push_back({"T" + std::to_string(tables.size()), c.type, 0, {{c.stored, "x"}}});
    StartWith(tables);
    editmsg_Dlg& e = Open();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        e.SendMessage(kOpenMessageTableMessage, i + 1, 0);
        driver.ProcessEvents();
        SetDecimals(e, cases[i].decimals);
        EXPECT_EQ(Values(e), std::vector<std::string>{cases[i].shown}) << i;
        Save();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(StoredRows(static_cast<std::int32_t>(i + 1)), StoredAs({{cases[i].stored, "x"}})) << i;
    }
}

TEST_F(MessageTableTest, OpeningFromTheBrowserAsksAndCancelKeepsTheTable)
{
    StartWith({{"Alpha", kMsgTypeUnsignedWord, 0, {{1, "a"}}}, {"Beta", kMsgTypeUnsignedWord, 0, {{2, "b"}}}});
    editmsg_Dlg& e = Open();
    msgbrw& browser = Browser(e);
    EXPECT_EQ(Strings(*browser.GetList()), (std::vector<std::string>{"Alpha", "Beta"}));
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 0);
    driver.ProcessEvents();
    SetName(e, "Alpha2");
    driver.AnswerMessageBox(IDCANCEL);
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 1);
    driver.ProcessEvents();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Do you want to save?");
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), "Alpha2");
    EXPECT_EQ(browser.GetList()->GetSelIndex(), 0) << "the shown table's name is selected again";

    driver.AnswerMessageBox(IDYES);
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 1);
    driver.ProcessEvents();
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), "Beta");
    EXPECT_EQ(Strings(*browser.GetList()), (std::vector<std::string>{"Alpha2", "Beta"}));
}

// A new table touched and emptied again holds nothing to save: another
// table is opened from the browser, and New starts afresh, without a
// question and without a save that refuses the missing name. A new table
// that still holds something is asked about.
TEST_F(MessageTableTest, ANewTableEmptiedAgainIsLeftUnasked)
{
    StartWith({{"Alpha", kMsgTypeUnsignedWord, 0, {{1, "a"}}}, {"Beta", kMsgTypeUnsignedWord, 0, {{2, "b"}}}});
    editmsg_Dlg& e = Open();
    msgbrw& browser = Browser(e);
    struct Case {
        const char* what;
        std::function<void()> touch;
    };
    const Case cases[] = {
        {"a name typed and deleted",
         [&] {
             driver.Focus(e, IDC_MSG_NAME);
             driver.TypeKeys("Gamma");
             for (int i = 0; i < 5; ++i)
                 driver.PressKey(VK_BACK);
         }},
        {"the blank row clicked", [&] { driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 0); }},
        {"a row's value typed and deleted",
         [&] {
             driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 0);
             driver.TypeKeys("7");
             driver.PressKey(VK_BACK);
             driver.Focus(e, IDC_MSG_NAME);
         }},
    };
    // The browser's entry not selected now: a click on it is a choice.
    const char* const names[] = {"Alpha", "Beta"};
    int next = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.Focus(e, IDC_MSG_NAME);  // back from the browser
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        driver.ProcessEvents();
        ASSERT_EQ(e.GetDlgItemText(IDC_MSG_NAME), "");
        c.touch();
        ASSERT_TRUE(MenuEnabled(CM_SAVERECORD)) << "touched";
        driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, next);
        driver.ProcessEvents();
        EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), names[next]);
        EXPECT_TRUE(Boxes().empty());
        next = 1 - next;
    }
    // New from an emptied new table asks nothing either.
    driver.Focus(e, IDC_MSG_NAME);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    driver.Focus(e, IDC_MSG_NAME);
    driver.TypeKeys("G");
    driver.PressKey(VK_BACK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    EXPECT_TRUE(Boxes().empty());

    // A new table without a name that holds something else is asked about.
    const Case kept[] = {
        {"a row's text",
         [&] {
             driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 0);
             driver.TypeKeys("valve");
             driver.Focus(e, IDC_MSG_NAME);
         }},
        {"a row's value still being typed",
         [&] {
             driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 0);
             driver.TypeKeys("7");
         }},
        {"another type", [&] { driver.SelectComboItem(e, IDC_MSG_TYPE, 1); }},
    };
    std::size_t asked = 0;
    for (const Case& c : kept) {
        SCOPED_TRACE(c.what);
        driver.Focus(e, IDC_MSG_NAME);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        driver.ProcessEvents();
        c.touch();
        driver.AnswerMessageBox(IDNO);
        driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, next);
        driver.ProcessEvents();
        ASSERT_EQ(Boxes().size(), ++asked);
        EXPECT_EQ(Boxes().back(), "Do you want to save?");
        EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), names[next]);
        next = 1 - next;
    }
    // New while a value is still being typed: asked too.
    driver.Focus(e, IDC_MSG_NAME);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    driver.Focus(e, IDC_MSG_NAME);
    driver.TypeKeys("G");
    driver.PressKey(VK_BACK);
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 0);
    driver.TypeKeys("8");
    driver.AnswerMessageBox(IDCANCEL);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    ASSERT_EQ(Boxes().size(), ++asked);
    EXPECT_EQ(Values(e), std::vector<std::string>{"8"});
    EXPECT_EQ(Strings(*browser.GetList()), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(MessageTableTest, DeleteAsksNothingAndLeavesNoRecord)
{
    StartWith({{"Gone", kMsgTypeUnsignedWord, 0, {{1, "a"}}}});
    editmsg_Dlg& e = Open();
    msgbrw& browser = Browser(e);
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 0);
    driver.ProcessEvents();
    SetName(e, "Edited");
    EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(StoredTable(1).empty());
    EXPECT_TRUE(Strings(*browser.GetList()).empty());
    EXPECT_EQ(e.GetTableNumber(), -1);
    EXPECT_EQ(MessageTableRegistry()->Find("Gone"), 0u);
    EXPECT_EQ(page_.heard, 1);

    // The blank table shown after the delete is nobody's edit: New Record
    // leaves it, and the next blank one, without a question.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        driver.ProcessEvents();
    }
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    // A name typed is an edit: New Record asks about it.
    SetName(e, "Typed");
    driver.AnswerMessageBox(IDNO);
    EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Do you want to save?");
}

TEST_F(MessageTableTest, BrowserClipboard)
{
    StartWith({{"Alarms", kMsgTypeUnsignedWord, 0, {{1, "Low"}, {2, "High"}}},
               {"B", kMsgTypeUnsignedWord, 0, {}}, {"C", kMsgTypeUnsignedWord, 0, {}},
               {"D", kMsgTypeUnsignedWord, 0, {}}, {"E", kMsgTypeUnsignedWord, 0, {}},
               {"F", kMsgTypeUnsignedWord, 0, {}}});
    editmsg_Dlg& e = Open();
    msgbrw& browser = Browser(e);
    EXPECT_FALSE(MenuEnabled(CM_COPY)) << "nothing selected";
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 0);
    driver.ProcessEvents();
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    EXPECT_TRUE(MenuEnabled(CM_COPY));
    EXPECT_TRUE(MenuEnabled(CM_CUT));
    driver.PressKey('C', MK_CONTROL);
    EXPECT_TRUE(MenuEnabled(CM_PASTE));
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(Strings(*browser.GetList()),
              (std::vector<std::string>{"*DUPL*7*Alarms", "Alarms", "B", "C", "D", "E", "F"}));
    Bytes copied = StoredTable(1);
    Bytes pasted = StoredTable(7);
    ASSERT_FALSE(pasted.empty());
    EXPECT_EQ(StoredRows(7), StoredRows(1));
    EXPECT_EQ(menv::RecordName(pasted), "*DUPL*7*Alarms");
    EXPECT_EQ(page_.heard, 1);

    // The shown table cut: the editor keeps showing it as a new, unsaved
    // table, and going to another table asks nothing that would bring it back.
    EXPECT_EQ(e.GetTableNumber(), 1);
    const int alarms = browser.GetList()->FindExactString("Alarms", -1);
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, alarms);
    driver.ProcessEvents();
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    driver.PressKey('X', MK_CONTROL);
    EXPECT_TRUE(StoredTable(1).empty());
    EXPECT_EQ(e.GetTableNumber(), -1);
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), "Alarms");
    EXPECT_FALSE(e.IsModified());
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, browser.GetList()->FindExactString("B", -1));
    driver.ProcessEvents();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), "B");
    EXPECT_TRUE(StoredTable(1).empty()) << "the cut table stays cut";
    EXPECT_EQ(MessageTableRegistry()->Find("Alarms"), 0u);
    // Pasted, it comes back under the lowest free number.
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(StoredRows(1), StoredAs({{1, "Low"}, {2, "High"}}));

    // With every number in use Paste refuses and changes nothing.
    for (std::uint32_t id = 8; id < Menv_registry::kCapacity; ++id)
        MessageTableRegistry()->SetNameAt("N" + std::to_string(id), id);
    const auto files = ProjectFiles();
    driver.AnswerMessageBox(IDOK);
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    driver.PressKey('V', MK_CONTROL);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "No more message tables can be added.");
    EXPECT_EQ(ProjectFiles(), files);
}

TEST_F(MessageTableTest, CutWithoutATextPoolKeepsTheTable)
{
    StartWith();
    menv table(nullptr, 1);
    table.SetName("NoTexts");
    table.AddEntry();
    ASSERT_TRUE(table.Save());
    Db().DeleteRecord(8, kTextPoolRecord);
    editmsg_Dlg& e = Open();
    msgbrw& browser = Browser(e);
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 0);
    driver.ProcessEvents();
    const Bytes before = StoredTable(1);
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    driver.PressKey('X', MK_CONTROL);
    EXPECT_EQ(StoredTable(1), before);
    EXPECT_EQ(Strings(*browser.GetList()), (std::vector<std::string>{"NoTexts"}));
}

// The browser's Cut while the message table file is removed from the open
// project: every Cut says why it deletes nothing and leaves the table
// listed; the editor opened again lists no table; once the file is back,
// Cut cuts again. A file put in its place (a copy restored from a backup) is
// said once, and is the project's table from then on.
class MessageTableFileGone : public MessageTableTest {
protected:
    void SetUp() override
    {
        MessageTableTest::SetUp();
        StartWith({{"T1", kMsgTypeUnsignedWord, 0, {{1, "Low"}}}, {"T2", kMsgTypeUnsignedWord, 0, {{2, "High"}}}});
        file_ = Db().GetProjectFolder() + "/" + TableFileName(kTableMessages);
        ASSERT_TRUE(ReadWholeFile(file_, own_));
        ASSERT_EQ(::unlink(file_.c_str()), 0);
    }
    // Ctrl+X on T2 in the browser; whether a message said why, naming the file.
    void Cut(const std::vector<std::string>& listedAfter, bool said)
    {
        editmsg_Dlg& e = Open();
        msgbrw& browser = Browser(e);
        driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, browser.GetList()->FindExactString("T2", -1));
        driver.ProcessEvents();
        const std::size_t boxes = driver.MessageBoxes().size();
        if (said)
            driver.AnswerMessageBox(IDOK);
        driver.Focus(browser, IDC_MSG_BROWSER_LIST);
        driver.PressKey('X', MK_CONTROL);
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + (said ? 1 : 0));
        if (said) {
            EXPECT_NE(driver.MessageBoxes().back().text.find(file_), std::string::npos)
                << driver.MessageBoxes().back().text;
        }
        EXPECT_EQ(Strings(*browser.GetList()), listedAfter);
    }
    void PutBack()
    {
        ASSERT_TRUE(WriteWholeFile(file_ + ".back", own_));
        ASSERT_EQ(::rename((file_ + ".back").c_str(), file_.c_str()), 0);
    }

    std::string file_;
    std::string own_;
};

TEST_F(MessageTableFileGone, CutSaysWhyEveryTimeUntilTheFileIsBack)
{
    const std::vector<std::string> both{"T1", "T2"};
    ASSERT_NO_FATAL_FAILURE(Cut(both, true));
    ASSERT_NO_FATAL_FAILURE(Cut(both, true));
    // Opened again, the editor lists what the folder holds: no table.
    auto close = [&] {
        driver.Click(*Client().GetEditor(TEditorKind::MessageTables), IDCANCEL);
        driver.ProcessEvents();
    };
    close();
    // Opened again, it lists no table and says why, naming the file.
    const std::size_t boxes = driver.MessageBoxes().size();
    driver.AnswerMessageBox(IDOK);
    editmsg_Dlg& reopened = Open();
    ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1) << "the empty list is explained";
    const std::string& why = driver.MessageBoxes().back().text;
    EXPECT_EQ(why, "The project's message tables cannot be read, so none is listed: the file " + file_ + " is missing.");
    EXPECT_TRUE(Strings(*Browser(reopened).GetList()).empty());
    EXPECT_FALSE(MenuEnabled(CM_CUT));
    close();
    PutBack();
    ASSERT_NO_FATAL_FAILURE(Cut({"T1"}, false));
    EXPECT_TRUE(StoredTable(2).empty());
    EXPECT_FALSE(StoredTable(1).empty());
}

TEST_F(MessageTableFileGone, AFilePutInItsPlaceIsSaidOnceAndThenCutFrom)
{
    PutBack();
    ASSERT_NO_FATAL_FAILURE(Cut({"T1", "T2"}, true));
    ASSERT_NO_FATAL_FAILURE(Cut({"T1"}, false));
    EXPECT_TRUE(StoredTable(2).empty());
}

TEST_F(MessageTableTest, CancelLeavesTheProjectAsItWas)
{
    StartWith({{"Kept", kMsgTypeSignedWord, 1, {{-25, "Low"}}}});
    const auto files = ProjectFiles();
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    SetName(e, "Changed");
    AddRow(e, "4", "new text");
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Digital");
    driver.Click(e, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(ProjectFiles(), files);
}

}  // namespace

namespace {

TEST_F(MessageTableTest, NamesAtSave)
{
    StartWith({{"Alarms", kMsgTypeUnsignedWord, 0, {{1, "a"}}}, {"Other", kMsgTypeUnsignedWord, 0, {{1, "b"}}}});
    editmsg_Dlg& e = Open();
    // OK on the untouched editor: the name is missing and the editor stays.
    driver.AnswerMessageBox(IDOK);
    driver.Click(e, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Required table name missing or incorrect");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Mandatory Field Must Be Corrected");
    ASSERT_NE(Client().GetEditor(TEditorKind::MessageTables), nullptr);

    struct Case {
        std::string typed;
        std::string box;  // empty: saved
        std::string nameAfter;
    };
    const Case cases[] = {
        {" \t  ", "Required table name missing or incorrect", ""},
        {"Alarms", "Name already defined in the database", "Alarms"},
        {"  alarms\t", "", "alarms"},  // letter case counts; blanks trimmed
    };
    for (const Case& c : cases) {
        const std::size_t before = Boxes().size();
        // Put in whole, as pasted: typing a tab would move the focus on.
        driver.Focus(e, IDC_MSG_NAME);
        e.SetDlgItemText(IDC_MSG_NAME, c.typed.c_str());
        if (!c.box.empty())
            driver.AnswerMessageBox(IDOK);
        Save();
        ASSERT_EQ(Boxes().size(), before + (c.box.empty() ? 0 : 1)) << c.typed;
        if (!c.box.empty()) {
            EXPECT_EQ(Boxes().back(), c.box) << c.typed;
        }
        EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), c.nameAfter) << c.typed;
    }
    EXPECT_EQ(e.GetTableNumber(), 3);

    // Renamed onto another table's name: refused, the browser as it was.
    msgbrw& browser = Browser(e);
    const auto listed = Strings(*browser.GetList());
    SetName(e, "Other");
    driver.AnswerMessageBox(IDOK);
    Save();
    EXPECT_EQ(Boxes().back(), "Name already defined in the database");
    EXPECT_EQ(Strings(*browser.GetList()), listed);
    EXPECT_EQ(menv::RecordName(StoredTable(3)), "alarms");

    // The 1500th table.
    for (std::uint32_t id = 4; id < Menv_registry::kCapacity; ++id)
        MessageTableRegistry()->SetNameAt("N" + std::to_string(id), id);
    driver.AnswerMessageBox(IDNO);
    EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    SetName(e, "Too many");
    driver.AnswerMessageBox(IDOK);
    Save();
    EXPECT_EQ(Boxes().back(), "Name already defined in the database");
    EXPECT_EQ(e.GetTableNumber(), -1);

    driver.Click(e, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr);
}

TEST_F(MessageTableTest, RowsCommitTabAndTypes)
{
    StartWith({{"Ten", kMsgTypeUnsignedWord, 0, {{10, "ten"}, {20, "twenty"}, {30, "thirty"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    // 15 lands between 10 and 20, 20 before the existing 20.
    AddRow(e, "15", "fifteen");
    AddRow(e, "20", "again");
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"10", "15", "20", "20", "30"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"ten", "fifteen", "again", "twenty", "thirty"}));

    // Tab from the last text opens a new row; Shift+Tab goes back to its value.
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 4);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Values(e).size(), 6u);
    EXPECT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    driver.TypeKeys("40");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("ten");  // a text typed twice is one pool text
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    EXPECT_EQ(Texts(e).back(), "ten");

    // Six rows to Digital and back.
    driver.AnswerMessageBox(IDYES);
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Digital");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0", "1 1"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"ten", "fifteen", "again", "twenty"}));
    EXPECT_FALSE(Enabled(e, IDC_MSG_DECIMALS));
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 3);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Values(e).size(), 4u) << "no new row in a Digital table";
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Unsigned Word");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_TRUE(Enabled(e, IDC_MSG_DECIMALS));

    AddRow(e, "9", "ten");
    Save();
    EXPECT_EQ(Boxes().size(), 1u) << "only the question before rows 5 and 6 went";
    EXPECT_EQ(StoredRows(1), StoredAs({{0, "ten"}, {1, "fifteen"}, {2, "again"}, {3, "twenty"}, {9, "ten"}}));
    EXPECT_EQ(PoolTexts(), (std::vector<std::string>{"ten", "twenty", "thirty", "fifteen", "again"}));
}

TEST_F(MessageTableTest, ScrollingByWholeRows)
{
    TableSpec eleven{"Eleven", kMsgTypeUnsignedWord, 0, {}};
    TableSpec fourteen{"Fourteen", kMsgTypeUnsignedWord, 0, {}};
    for (int i = 0; i < 14; ++i) {
        if (i < 11)
            eleven.rows.push_back({i, "r" + std::to_string(i)});
        fourteen.rows.push_back({i, "r" + std::to_string(i)});
    }
    StartWith({eleven, fourteen});
    editmsg_Dlg& e = Open();
    int min = 0;
    int max = 0;
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    Rows(e).GetScrollRange(min, max);
    EXPECT_EQ(std::pair(min, max), std::pair(1, 2)) << "nothing to scroll";
    Rows(e).SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Rows(e).GetScrollPos(), 0);

    e.SendMessage(kOpenMessageTableMessage, 2, 0);
    Rows(e).GetScrollRange(min, max);
    EXPECT_EQ(std::pair(min, max), std::pair(0, 3));
    const int h = Rows(e).GetItemHeight();
    const int top = Rows(e).ScreenToClient(Rows(e).GetTextList()->GetWindowRect().TopLeft()).y;
    for (int i = 1; i <= 4; ++i)
        Rows(e).SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Rows(e).GetScrollPos(), 3);
    EXPECT_EQ(Rows(e).ScreenToClient(Rows(e).GetTextList()->GetWindowRect().TopLeft()).y, top - 3 * h);
    Rows(e).SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(Rows(e).GetScrollPos(), 2);
}

// The wheel scrolls the rows three a notch wherever the mouse is over them:
// over either column, over the row window's scroll bar and over an open
// edit, which goes along with its row; a table that fits does not move.
TEST_F(MessageTableTest, TheWheelScrollsTheRows)
{
    TableSpec twenty{"Twenty", kMsgTypeUnsignedWord, 0, {}};
    TableSpec three{"Three", kMsgTypeUnsignedWord, 0, {{1, "a"}, {2, "b"}, {3, "c"}}};
    for (int i = 0; i < 20; ++i)
        twenty.rows.push_back({i, "r" + std::to_string(i)});
    StartWith({twenty, three});
    editmsg_Dlg& e = Open();
    TDualwin& rows = Rows(e);
    e.SendMessage(kOpenMessageTableMessage, 2, 0);
    driver.Wheel(rows, TPoint(rows.GetClientRect().Width() / 2, 10), -WHEEL_DELTA);
    EXPECT_EQ(rows.GetScrollPos(), 0) << "three rows fit";

    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    int min = 0;
    int max = 0;
    rows.GetScrollRange(min, max);
    ASSERT_EQ(std::pair(min, max), std::pair(0, 9));
    const int shown = rows.GetClientRect().Height();
    // A point of the row window over `w`, within the rows shown.
    const auto over = [&](TWindow& w) {
        const TRect r = w.GetWindowRect();
        const TPoint left = rows.ScreenToClient(r.TopLeft());
        return TPoint(left.x + r.Width() / 2, std::clamp(left.y + r.Height() / 2, 2, shown - 2));
    };
    struct Case {
        const char* where;
        TWindow* window;
        int delta;
        int position;
    };
    const Case cases[] = {
        {"the values", rows.GetValueList(), -WHEEL_DELTA, 3},
        {"the texts", rows.GetTextList(), -WHEEL_DELTA, 6},
        {"the scroll bar", rows.GetScrollBar(), WHEEL_DELTA, 3},
        {"past the last row", rows.GetTextList(), -3 * WHEEL_DELTA, 9},
        {"past the first row", rows.GetValueList(), 4 * WHEEL_DELTA, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        driver.Wheel(rows, over(*c.window), c.delta);
        EXPECT_EQ(rows.GetScrollPos(), c.position);
    }

    // An open edit goes along with its row.
    driver.ClickListItem(rows, IDC_ROW_TEXTS, 4);
    ASSERT_TRUE(rows.GetTextEdit()->IsWindowVisible());
    TRect item;
    ASSERT_GT(rows.GetTextList()->GetItemRect(4, item), 0);
    driver.Wheel(rows, over(*rows.GetTextEdit()), -WHEEL_DELTA);
    EXPECT_EQ(rows.GetScrollPos(), 3);
    const TPoint list = rows.ScreenToClient(rows.GetTextList()->GetWindowRect().TopLeft());
    EXPECT_EQ(rows.ScreenToClient(rows.GetTextEdit()->GetWindowRect().TopLeft()).y, list.y + item.top);
    EXPECT_EQ(rows.GetTextEdit()->GetWindowText(), "r4") << "the wheel changed no text";
}

// Records from other programs: what the editor cannot show as typed values
// or texts is kept when the table is saved without edits.
TEST_F(MessageTableTest, OddRecordsSavedUnchangedKeepTheirBytes)
{
    StartWith({}, {"only"});
    struct Case {
        std::int32_t type;
        int decimals;
        std::int32_t textNumber;
    };
    const Case cases[] = {
        {kMsgTypeUnsignedWord, 0, 1},
        {kMsgTypeSignedDword, 7, 1},  // more decimals than the spin edit offers
        {9, 0, 1},                    // a type code none of the six
        {kMsgTypeUnsignedWord, 0, 0}, // no text
    };
    pile pool;
    pool.Load();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        menv table(&pool, static_cast<std::int32_t>(i + 1));
        table.SetName("Odd" + std::to_string(i));
        table.SetDataType(cases[i].type);
        table.SetDecimals(static_cast<std::uint8_t>(cases[i].decimals));
        table.AddEntry();
        table.SetEntryValue(0, 123);
        table.SetEntryTextNumber(0, cases[i].textNumber);
        ASSERT_TRUE(table.Save());
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto number = static_cast<std::int32_t>(i + 1);
        const Bytes before = StoredTable(static_cast<std::uint32_t>(number));
        const Bytes texts = StoredPool();
        editmsg_Dlg& e = Open();
        e.SendMessage(kOpenMessageTableMessage, static_cast<WPARAM>(number), 0);
        driver.Click(e, IDOK);
        driver.ProcessEvents();
        EXPECT_TRUE(Boxes().empty()) << i << ": " << Boxes()[0];
        EXPECT_EQ(StoredTable(static_cast<std::uint32_t>(number)), before) << i;
        EXPECT_EQ(StoredPool(), texts) << i;
        if (Client().GetEditor(TEditorKind::MessageTables))
            driver.Click(e, IDCANCEL);
        driver.ProcessEvents();
    }
}

// An in-place edit covers exactly the row it edits, at every scroll
// position, so a click on the next row reaches that row and what was typed
// goes to the row it was typed into.
TEST_F(MessageTableTest, InPlaceEditsCoverTheirRowAndClicksReachTheNextRow)
{
    TableSpec fourteen{"Fourteen", kMsgTypeUnsignedWord, 0, {}};
    for (int i = 0; i < 14; ++i)
        fourteen.rows.push_back({i, "r" + std::to_string(i)});
    StartWith({fourteen});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    TDualwin& rows = Rows(e);
    const auto rowRect = [&](TListBox& list, int row) {
        TRect item;
        EXPECT_GT(list.GetItemRect(row, item), 0);
        const TPoint origin = rows.ScreenToClient(list.GetWindowRect().TopLeft());
        return item.Offset(origin.x, origin.y);
    };
    const auto editRect = [&](TWindow& edit) {
        const TRect r = edit.GetWindowRect();
        return TRect(rows.ScreenToClient(r.TopLeft()), rows.ScreenToClient(r.BottomRight()));
    };
    for (int scrolled : {0, 3}) {
        for (int i = 0; i < scrolled; ++i)
            rows.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        SCOPED_TRACE("scrolled by " + std::to_string(rows.GetScrollPos()));
        for (int row : {scrolled, scrolled + 4, scrolled + 10}) {
            driver.ClickListItem(rows, IDC_ROW_TEXTS, row);
            ASSERT_TRUE(rows.GetTextEdit()->IsWindowVisible());
            const TRect edit = editRect(*rows.GetTextEdit());
            const TRect item = rowRect(*rows.GetTextList(), row);
            EXPECT_EQ(edit.top, item.top) << row;
            EXPECT_EQ(edit.bottom, item.bottom) << row;
            driver.ClickListItem(rows, IDC_ROW_VALUES, row);
            ASSERT_TRUE(rows.GetValueEdit()->IsWindowVisible());
            const TRect value = editRect(*rows.GetValueEdit());
            EXPECT_EQ(value.top, rowRect(*rows.GetValueList(), row).top) << row;
            EXPECT_EQ(value.bottom, rowRect(*rows.GetValueList(), row).bottom) << row;
        }
    }
    // Typed into row 4, then the next row clicked near its top, where the
    // open edit must not reach.
    driver.ClickListItem(rows, IDC_ROW_TEXTS, 4);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("geschlossen");
    const TRect next = rowRect(*rows.GetTextList(), 5);
    driver.ClickAt(rows, TPoint(next.left + 20, next.top + 2));
    driver.TypeKeys("X");
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(Texts(e)[4], "geschlossen");
    EXPECT_EQ(Texts(e)[5], "r5X");
}

// A text cell grows by a line for each line it holds, from its first line:
// what Enter typed is in view, as it is typed and when the row is edited
// again, and the text stored is the text typed, once.
TEST_F(MessageTableTest, ATextCellShowsEveryLineItHolds)
{
    StartWith();
    editmsg_Dlg& e = Open();
    SetName(e, "STATES");
    TDualwin& rows = Rows(e);
    const int h = rows.GetTextList()->GetItemHeight(0);
    ASSERT_GT(h, 0);
    // The lines of ink in the cell, one band of a row's height each.
    const auto inkedLines = [&] {
        const QImage image = driver.Grab(*rows.GetTextEdit());
        std::vector<bool> inked;
        for (int top = 0; top + h <= image.height(); top += h) {
            // More dark pixels than the caret's line: text.
            int dark = 0;
            for (int y = top; y < top + h; ++y)
                for (int x = 0; x < image.width(); ++x)
                    dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
            inked.push_back(dark > 2 * h);
        }
        return inked;
    };
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    driver.TypeKeys("5");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("Auto");
    EXPECT_EQ(inkedLines(), std::vector<bool>{true});
    driver.PressKey(VK_RETURN);
    EXPECT_EQ(inkedLines(), (std::vector<bool>{true, false})) << "the first line stays in view";
    driver.TypeKeys("Manual");
    driver.PressKey(VK_RETURN);
    driver.TypeKeys("Off");
    EXPECT_EQ(inkedLines(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(Screenshot(*e.GetHost(), "message_table_text_cell_lines"));
    driver.PressKey(VK_BACK);
    driver.PressKey(VK_BACK);
    driver.PressKey(VK_BACK);
    driver.PressKey(VK_BACK);
    EXPECT_EQ(inkedLines(), (std::vector<bool>{true, true})) << "and shrinks by a line taken out";
    Save();
    EXPECT_EQ(PoolTexts(), std::vector<std::string>{"Auto\r\nManual"});

    // Edited again: every line in view at once.
    driver.ClickListItem(rows, IDC_ROW_TEXTS, 0);
    ASSERT_TRUE(rows.GetTextEdit()->IsWindowVisible());
    EXPECT_EQ(rows.GetTextEdit()->GetWindowText(), "Auto\r\nManual");
    const std::vector<bool> shown = inkedLines();
    ASSERT_GE(shown.size(), 2u) << rows.GetTextEdit()->GetWindowRect().Height() << " " << h;
    EXPECT_TRUE(shown[0] && shown[1]) << rows.GetTextEdit()->GetWindowRect().Height() << " " << h;
}

// The rows are a field of the editor's Tab order, where the frame that holds
// them stands: after Decimal Places and before New Entry, both ways round.
// Escape ends a row's edit and takes a row New Entry added and nothing was
// put into with it; the next Escape closes the editor, which leaves nothing
// unsaid behind.
TEST_F(MessageTableTest, TabReachesTheRowsAndEscapeTakesBackABlankNewRow)
{
    StartWith({{"Pump", kMsgTypeUnsignedWord, 0, {{5, "Start"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ProcessEvents();
    driver.Focus(e, IDC_MSG_DECIMALS);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Rows(e).GetValueList()->GetHandle()) << "Tab after Decimal Places";
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), e.GetDlgItem(IDC_MSG_NEW_ENTRY));
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetFocus(), Rows(e).GetValueList()->GetHandle()) << "Shift+Tab from New Entry";
    driver.PressKey(VK_TAB, MK_SHIFT);
    EXPECT_EQ(GetFocus(), e.GetDlgItem(IDC_MSG_DECIMALS));

    driver.Click(e, IDC_MSG_NEW_ENTRY);
    ASSERT_EQ(Values(e).size(), 2u);
    ASSERT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    driver.PressKey(VK_TAB, MK_SHIFT);
    ASSERT_TRUE(Rows(e).GetTextEdit()->IsWindowVisible()) << "back to the text of the row before";
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    ASSERT_EQ(Client().GetEditor(TEditorKind::MessageTables), &e) << "the first Escape ends the row's edit";
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"Start"}));
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr);
    EXPECT_EQ(StoredRows(1), StoredAs({{5, "Start"}}));
}

// Tab from the last row's text opens one new row; Tab from that row, still
// blank, leaves the rows for New Entry and takes the blank row back. Tab
// held down never piles up rows, and OK and Cancel are reached with their
// letters.
TEST_F(MessageTableTest, TabPastTheLastRowLeavesTheRows)
{
    StartWith({{"Pump", kMsgTypeUnsignedWord, 0, {{5, "Start"}, {6, "Stop"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ProcessEvents();
    for (const int tabs : {1, 2, 8}) {
        SCOPED_TRACE(std::to_string(tabs) + " Tabs from the last text");
        driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 1);
        for (int i = 0; i < tabs; ++i)
            driver.PressKey(VK_TAB);
        if (tabs == 1) {
            EXPECT_EQ(Values(e), (std::vector<std::string>{"5", "6", ""}));
            EXPECT_EQ(GetFocus(), Rows(e).GetValueEdit()->GetHandle());
            continue;
        }
        EXPECT_EQ(Values(e), (std::vector<std::string>{"5", "6"}));
        TWindow* focus = GetWindowPtr(GetFocus());
        EXPECT_TRUE(focus && !focus->IsChildOf(&Rows(e))) << "the focus stayed in the rows";
        if (tabs == 2) {
            EXPECT_EQ(GetFocus(), e.GetDlgItem(IDC_MSG_NEW_ENTRY));
        }
    }
    // A row typed into the blank one stays, and the next Tab opens another.
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 1);
    driver.PressKey(VK_TAB);
    driver.TypeKeys("7");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("Hold");
    driver.PressKey(VK_TAB);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), e.GetDlgItem(IDC_MSG_NEW_ENTRY));
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5", "6", "7"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"Start", "Stop", "Hold"}));

    EXPECT_EQ(driver.KeyboardFaults(e), std::vector<std::string>{});
    driver.PressKey('O', MK_ALT);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr) << "Alt+O saved and closed";
    EXPECT_EQ(StoredRows(1), StoredAs({{5, "Start"}, {6, "Stop"}, {7, "Hold"}}));
}

// Escape in a row's edit ends that edit and leaves the editor open with its
// other edits; a click on the row already selected edits it again.
TEST_F(MessageTableTest, EscapeEndsTheRowsEditAndAClickOnTheSelectedRowEditsIt)
{
    StartWith({{"Valve", kMsgTypeUnsignedWord, 0, {{0, "closed"}, {1, "open"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    SetName(e, "Valve2");
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 1);
    ASSERT_TRUE(Rows(e).GetTextEdit()->IsWindowVisible());
    driver.TypeKeys(" wide");
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    ASSERT_EQ(Client().GetEditor(TEditorKind::MessageTables), &e) << "the editor stays open";
    EXPECT_FALSE(Rows(e).GetTextEdit()->IsWindowVisible());
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"closed", "open"})) << "what was typed is dropped";
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), "Valve2");
    EXPECT_EQ(GetFocus(), Rows(e).GetTextList()->GetHandle());

    // The same row clicked again: its edit opens.
    EXPECT_EQ(Rows(e).GetTextList()->GetSelIndex(), 1);
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 1);
    driver.ProcessEvents();
    ASSERT_TRUE(Rows(e).GetTextEdit()->IsWindowVisible());
    driver.TypeKeys(" wide");
    driver.PressKey(VK_ESCAPE);
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 1);
    driver.ProcessEvents();
    EXPECT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible()) << "the value of the selected row too";
    driver.PressKey(VK_ESCAPE);

    // Escape outside the rows is the editor's Cancel.
    driver.Focus(e, IDC_MSG_NAME);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr);
    EXPECT_EQ(StoredRows(1), StoredAs({{0, "closed"}, {1, "open"}}));
}

// The browser opens beside the editor, not over it; Escape closes it and
// leaves the editor open.
TEST_F(MessageTableTest, PreviousAndNextAreGreyedForMessageTables)
{
    // The other editors put Previous and Next into the frame's menu.
    RegisterWindowCommand(CM_PREVIOUSRECORD);
    RegisterWindowCommand(CM_NEXTRECORD);
    StartWith({{"Alpha", kMsgTypeUnsignedWord, 0, {{1, "a"}}}, {"Beta", kMsgTypeUnsignedWord, 0, {{2, "b"}}}});
    editmsg_Dlg& e = Open();
    driver.Focus(e, IDC_MSG_NAME);
    // The editor moves between tables through its browser only.
    EXPECT_FALSE(MenuEnabled(CM_PREVIOUSRECORD));
    EXPECT_FALSE(MenuEnabled(CM_NEXTRECORD));
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_PREVIOUSRECORD), "&Previous Message Table");
    driver.Idle(Frame());
    TGadgetWindow& bar = Frame().GetHarbor()->GetMainBar();
    for (UINT id : {CM_PREVIOUSRECORD, CM_NEXTRECORD}) {
        if (TGadget* button = bar.GadgetWithId(static_cast<int>(id))) {
            EXPECT_FALSE(button->GetEnabled()) << id;
        } else {
            ADD_FAILURE() << "no button " << id;
        }
    }
}

TEST_F(MessageTableTest, TheBrowserOpensBesideTheEditorAndEscapeClosesIt)
{
    StartWith({{"Alpha", kMsgTypeUnsignedWord, 0, {{1, "a"}}}});
    // A frame with room for both, as on an engineer's screen.
    Frame().MoveWindow(0, 0, 1200, 900);
    driver.ProcessEvents();
    editmsg_Dlg& e = Open();
    msgbrw& browser = Browser(e);
    EXPECT_FALSE(e.GetHost()->GetWindowRect().Touches(browser.GetHost()->GetWindowRect()));
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(MessageTableBrowserWindow(), nullptr);
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), &e);
}

}  // namespace

namespace {

// A stored Digital table of six entries (an import makes such tables) used
// to lose its fifth and sixth rows when its type changed: the values were
// 0 to 3 only, and the rows without a value were dropped by the save.
TEST_F(MessageTableTest, ADigitalTableOfSixRowsKeepsThemAllThroughATypeChange)
{
    const std::vector<std::pair<long double, std::string>> six = {{0, "off"}, {1, "low"},  {2, "high"},
                                                                    {3, "both"}, {7, "seven"}, {9, "nine"}};
    const std::vector<std::pair<const char*, std::vector<std::string>>> types = {
        {"Unsigned Word", {"0", "1", "2", "3", "4", "5"}},
        {"Signed Word", {"0", "1", "2", "3", "4", "5"}},
        {"Unsigned Dword", {"0", "1", "2", "3", "4", "5"}},
        {"Signed Dword", {"0", "1", "2", "3", "4", "5"}},
        {"Floating Point", {"0", "1", "2", "3", "4", "5"}},
    };
    std::vector<TableSpec> tables;
    for (std::size_t i = 0; i < types.size(); ++i)
        tables.push_back({"D" + std::to_string(i), kMsgTypeDigital, 0, six});
    StartWith(tables);
    editmsg_Dlg& e = Open();
    const std::vector<std::string> texts{"off", "low", "high", "both", "seven", "nine"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        SCOPED_TRACE(types[i].first);
        const auto number = static_cast<std::int32_t>(i + 1);
        e.SendMessage(kOpenMessageTableMessage, static_cast<WPARAM>(number), 0);
        EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0", "1 1", "7", "9"}));
        driver.SelectComboItem(e, IDC_MSG_TYPE, types[i].first);
        EXPECT_EQ(Values(e), types[i].second);
        EXPECT_EQ(Texts(e), texts);
        Save();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(StoredRows(number),
                  StoredAs({{0, "off"}, {1, "low"}, {2, "high"}, {3, "both"}, {4, "seven"}, {5, "nine"}}));
    }
    // Back to Digital: the table's four fixed rows, as for any table.
    driver.AnswerMessageBox(IDYES);
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Digital");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0", "1 1"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"off", "low", "high", "both"}));
}

// The decimal places refilled the value list alone, so the two lists had
// different selections and Remove did nothing.
TEST_F(MessageTableTest, TheSelectedRowStaysSelectedInBothListsWhenTheValuesAreRefilled)
{
    StartWith({{"Word", kMsgTypeUnsignedWord, 0, {{10, "ten"}, {20, "twenty"}, {30, "thirty"}}},
               {"Float", kMsgTypeFloat, 0, {{1.5, "one"}, {2.5, "two"}}}});
    editmsg_Dlg& e = Open();
    struct Case {
        std::int32_t number;
        int row;
        std::vector<std::string> values;  // after two decimal places
        std::vector<std::pair<long double, std::string>> stored;
    };
    const Case cases[] = {
        {1, 1, {"0.10", "0.30"}, {{10, "ten"}, {30, "thirty"}}},
        {2, 0, {"2.50"}, {{2.5, "two"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        e.SendMessage(kOpenMessageTableMessage, static_cast<WPARAM>(c.number), 0);
        driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, c.row);
        SetDecimals(e, 2);
        EXPECT_EQ(Rows(e).GetValueList()->GetSelIndex(), c.row);
        EXPECT_EQ(Rows(e).GetTextList()->GetSelIndex(), c.row);
        driver.Click(e, IDC_MSG_REMOVE);
        EXPECT_EQ(Values(e), c.values);
        Save();
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(StoredRows(c.number), c.stored);
    }
}

// Tab out of the last row's text adds a row as New Entry does, in a
// Digital table too while it has room; a full one beeps.
TEST_F(MessageTableTest, TabOutOfTheLastTextOfADigitalTableAddsARowWhileThereIsRoom)
{
    StartWith({{"Three", kMsgTypeDigital, 0, {{0, "a"}, {1, "b"}, {2, "c"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0"}));
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 2);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0", "1 1"}));
    EXPECT_EQ(Texts(e).size(), 4u);
    EXPECT_EQ(Rows(e).GetValueList()->GetSelIndex(), 3);
    EXPECT_EQ(Rows(e).GetTextList()->GetSelIndex(), 3);
    EXPECT_FALSE(Rows(e).GetValueEdit() && Rows(e).GetValueEdit()->IsWindowVisible());
    EXPECT_EQ(driver.BeepCount(), 0);

    // Four rows: no room. Tab goes on out of the rows, New Entry beeps.
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 2);
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 3);
    driver.TypeKeys("d");
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), e.GetDlgItem(IDC_MSG_NEW_ENTRY));
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    EXPECT_EQ(Values(e).size(), 4u);
    EXPECT_EQ(driver.BeepCount(), 1);
    Save();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredRows(1), StoredAs({{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}}));
}

}  // namespace

namespace {

// The keyboard stays in the rows: Tab from a row's text goes on to the next
// row (its value where the value is typed, its text in a Digital table), and
// neither the name nor the type ever takes what was meant for a row.
TEST_F(MessageTableTest, TabFromARowsTextStaysInTheRowsInEveryType)
{
    std::vector<TableSpec> tables;
    for (const TMessageTableType& type : MessageTableTypes())
        tables.push_back({"T" + std::to_string(type.code), type.code, 0, {{0, "a"}, {1, "b"}, {2, "c"}}});
    StartWith(tables);
    editmsg_Dlg& e = Open();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].name);
        if (i > 0)
            driver.AnswerMessageBox(IDNO);  // the rows typed into the table before
        e.SendMessage(kOpenMessageTableMessage, static_cast<WPARAM>(i + 1), 0);
        const bool digital = tables[i].type == kMsgTypeDigital;
        const std::string type = e.GetDlgItemText(IDC_MSG_TYPE);
        driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 0);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys("Hand");
        driver.PressKey(VK_TAB);
        EXPECT_EQ(Rows(e).GetValueList()->GetSelIndex(), 1);
        EXPECT_EQ(Rows(e).GetTextList()->GetSelIndex(), 1);
        TWindow* open = digital ? static_cast<TWindow*>(Rows(e).GetTextEdit()) : Rows(e).GetValueEdit();
        ASSERT_NE(open, nullptr);
        EXPECT_TRUE(open->IsWindowVisible());
        EXPECT_EQ(GetFocus(), open->GetHandle()) << "the focus left the rows";
        if (!digital)
            driver.PressKey(VK_TAB);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys("Automatik");
        driver.PressKey(VK_TAB);
        if (digital) {
            driver.PressKey('A', MK_CONTROL);
            driver.TypeKeys("drei");
        }
        driver.Focus(e, IDC_MSG_NAME);
        EXPECT_EQ(e.GetDlgItemText(IDC_MSG_NAME), tables[i].name);
        EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TYPE), type);
        EXPECT_EQ(Texts(e), (std::vector<std::string>{"Hand", "Automatik", digital ? "drei" : "c"}));
    }
}

}  // namespace

namespace {

// A row without a text is cut and pasted as a row without a text: the
// clipboard carries no stand-in text into the project's pool.
TEST_F(MessageTableTest, CutAndPasteKeepAnEmptyTextEmpty)
{
    StartWith({}, {"other"});
    editmsg_Dlg& e = Open();
    SetName(e, "Flow");
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Floating Point");
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    driver.TypeKeys("15");
    Save();
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0];
    const Bytes pool = StoredPool();
    const Bytes table = StoredTable(1);
    msgbrw& browser = Browser(e);
    driver.ClickListItem(browser, IDC_MSG_BROWSER_LIST, 0);
    driver.ProcessEvents();
    driver.Focus(browser, IDC_MSG_BROWSER_LIST);
    driver.PressKey('X', MK_CONTROL);
    ASSERT_TRUE(StoredTable(1).empty());
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(StoredTable(1), table);
    EXPECT_EQ(StoredPool(), pool);
    EXPECT_EQ(PoolTexts(), std::vector<std::string>{"other"});
}

// Whatever shows a caret takes the keys: the value edit that New Record and
// New Entry open, in the started program's order of events.
TEST_F(MessageTableTest, TheEditThatNewRecordAndNewEntryOpenTakesTheKeys)
{
    StartWith();
    editmsg_Dlg& e = Open();
    SetName(e, "First");
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    ASSERT_TRUE(Rows(e).GetValueEdit() && Rows(e).GetValueEdit()->IsWindowVisible());
    driver.TypeKeys("12");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("Twelve");
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    driver.ProcessEvents();
    driver.TypeKeys("13");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("Thirteen");
    driver.PressKey('N', MK_ALT);
    driver.AdvanceTime(500);
    driver.ProcessEvents();
    driver.TypeKeys("14");
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"12", "13", "14"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"Twelve", "Thirteen", ""}));
}

// Rows that a change to Digital would drop go only when the engineer says so.
TEST_F(MessageTableTest, ChangingToDigitalAsksBeforeRowsGo)
{
    TableSpec many{"Many", kMsgTypeUnsignedWord, 0, {}};
    for (int i = 0; i < 23; ++i)
        many.rows.push_back({i, "r" + std::to_string(i)});
    StartWith({many, {"Five", kMsgTypeSignedWord, 0, {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.AnswerMessageBox(IDNO);
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Digital");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("rows 5 to 23 will be removed"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(driver.MessageBoxes()[0].flags & 0xF, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TYPE), "Unsigned Word");
    EXPECT_EQ(Values(e).size(), 23u);
    EXPECT_TRUE(Enabled(e, IDC_MSG_DECIMALS));
    Save();
    EXPECT_EQ(StoredRows(1).size(), 23u);

    driver.AnswerMessageBox(IDYES);
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Digital");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0", "1 1"}));

    driver.AnswerMessageBox(IDNO);  // the save question: the change goes
    e.SendMessage(kOpenMessageTableMessage, 2, 0);
    driver.AnswerMessageBox(IDNO);
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Digital");
    ASSERT_EQ(Boxes().size(), 4u);
    EXPECT_NE(Boxes()[3].find("row 5 will be removed"), std::string::npos) << Boxes()[3];
    EXPECT_EQ(Values(e).size(), 5u);
}

// A type change keeps the selected row, Remove then removes it, and the
// text chooser shows the text of the row selected after it.
TEST_F(MessageTableTest, TypeChangeKeepsTheRowAndRemoveShowsTheNextRowsText)
{
    StartWith({{"Word", kMsgTypeUnsignedWord, 0, {{10, "ten"}, {20, "twenty"}, {30, ""}}}}, {"other"});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 0);
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TEXT_CHOOSER), "ten");
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Signed Word");
    EXPECT_EQ(Rows(e).GetValueList()->GetSelIndex(), 0);
    EXPECT_EQ(Rows(e).GetTextList()->GetSelIndex(), 0);
    EXPECT_TRUE(Enabled(e, IDC_MSG_REMOVE));
    driver.Click(e, IDC_MSG_REMOVE);
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"twenty", ""}));
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TEXT_CHOOSER), "twenty");
    // Saved, the row stays selected with its text and its controls.
    Save();
    EXPECT_EQ(Rows(e).GetTextList()->GetSelIndex(), 0);
    EXPECT_TRUE(Enabled(e, IDC_MSG_TEXT_CHOOSER));
    EXPECT_TRUE(Enabled(e, IDC_MSG_REMOVE));
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TEXT_CHOOSER), "twenty");
    EXPECT_FALSE(e.IsModified());
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 1);
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TEXT_CHOOSER), "") << "a row without a text";
    driver.Click(e, IDC_MSG_REMOVE);
    driver.Click(e, IDC_MSG_REMOVE);
    EXPECT_TRUE(Values(e).empty());
    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_TEXT_CHOOSER), "");
    EXPECT_FALSE(Enabled(e, IDC_MSG_TEXT_CHOOSER));
    Save();
    EXPECT_TRUE(StoredRows(1).empty());
}

// Values show with the table's decimal places, after a save as when opened,
// Floating Point and the rows past the fourth of a Digital table too.
TEST_F(MessageTableTest, ValuesShowWithTheTablesDecimals)
{
    // 3.125 needs a third place: it shows with it rather than change by a save.
    StartWith({{"Flow", kMsgTypeFloat, 2, {{-2.25, "minus"}, {1.5, "half"}, {3.125, "more"}}},
               {"Bits", kMsgTypeDigital, 0, {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}, {5, "f"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"-2.25", "1.50", "3.125"}));
    const Bytes flow = StoredTable(1);
    SetName(e, "Flow");
    Save();
    EXPECT_EQ(Values(e), (std::vector<std::string>{"-2.25", "1.50", "3.125"}));
    EXPECT_EQ(StoredTable(1), flow);
    e.SendMessage(kOpenMessageTableMessage, 2, 0);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0 0", "0 1", "1 0", "1 1", "4", "5"}));
}

}  // namespace

namespace {

// Alt and a label's letter reach the field after it, one field a letter.
TEST_F(MessageTableTest, AltAndALabelsLetterReachItsField)
{
    StartWith({{"Word", kMsgTypeUnsignedWord, 0, {{10, "ten"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 0);
    driver.PressKey(VK_ESCAPE);
    EXPECT_EQ(driver.MnemonicClashes(e), std::vector<std::string>{});
    const std::pair<char, int> fields[] = {
        {'T', IDC_MSG_NAME}, {'Y', IDC_MSG_TYPE}, {'D', IDC_MSG_DECIMALS}, {'M', IDC_MSG_TEXT_CHOOSER}};
    for (const auto& [letter, id] : fields) {
        SCOPED_TRACE(letter);
        driver.PressKey(static_cast<UINT>(letter), MK_ALT);
        EXPECT_EQ(GetFocus(), e.GetDlgItem(id));
    }
}

}  // namespace

namespace {

// A value or a text reached again with Tab or Shift+Tab shows selected, so
// that what is typed replaces it; Alt+R removes the selected row.
TEST_F(MessageTableTest, AFieldReachedWithTabIsSelectedAndAltRRemovesTheRow)
{
    StartWith({{"Word", kMsgTypeUnsignedWord, 0, {{10, "ten"}, {20, "twenty"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 0);
    ASSERT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    driver.PressKey(VK_TAB);                 // to the text "ten"
    driver.TypeKeys("Mixing");
    driver.PressKey(VK_TAB, MK_SHIFT);       // back to the value 10
    driver.TypeKeys("5");
    driver.PressKey(VK_TAB);                 // the text again
    EXPECT_EQ(Rows(e).GetTextEdit()->GetWindowText(), "Mixing");
    driver.TypeKeys("Blend");
    driver.PressKey(VK_TAB);                 // the next row's value, 20
    driver.TypeKeys("99");
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5", "99"}));
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"Blend", "twenty"}));

    EXPECT_EQ(e.GetDlgItemText(IDC_MSG_REMOVE), "&Remove");
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 0);
    driver.PressKey('R', MK_ALT);
    EXPECT_EQ(Texts(e), (std::vector<std::string>{"twenty"}));
    EXPECT_EQ(driver.ControlMnemonicClashes(e), std::vector<std::string>{});
}

// Tab passes through the texts of rows without changing them: each keeps its
// text number and its colour flag, and saving stores the table as it was.
TEST_F(MessageTableTest, TabThroughTextsKeepsTheirFlags)
{
    StartWith({}, {"closed", "open"});
    pile pool;
    pool.Load();
    menv table(&pool, 1);
    table.SetName("Valve");
    table.SetDataType(kMsgTypeUnsignedWord);
    for (int i = 0; i < 2; ++i) {
        table.AddEntry();
        table.SetEntryValue(i, i);
        table.SetEntryTextNumber(i, i + 1);
        table.SetEntryFlag(i, 5 + i);
    }
    ASSERT_TRUE(table.Save());
    const Bytes before = StoredTable(1);
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 0);
    driver.PressKey(VK_TAB);
    driver.PressKey(VK_TAB);
    driver.PressKey(VK_ESCAPE);
    driver.Click(e, IDOK);
    driver.ProcessEvents();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(StoredTable(1), before);
}

// Tab out of the last text opens a row; leaving it without a value made it
// a row of value 0, stored without text, or refused as a duplicate of a 0
// already there, pointing at a row out of sight.
TEST_F(MessageTableTest, ARowLeftWithoutAValueIsNoRowOfValueZero)
{
    StartWith({{"Zero", kMsgTypeUnsignedWord, 0, {{0, "null"}, {1, "one"}}}});
    editmsg_Dlg& e = Open();
    const auto typeRows = [&] {
        driver.TypeKeys("5");
        driver.PressKey(VK_TAB);
        driver.TypeKeys("Five");
        driver.PressKey(VK_TAB);
        driver.TypeKeys("10");
        driver.PressKey(VK_TAB);
        driver.TypeKeys("Ten");
        driver.PressKey(VK_TAB);
        ASSERT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible()) << "Tab opened a row";
    };

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    typeRows();
    SetName(e, "T2");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5", "10", ""}));
    Save();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(StoredRows(2), StoredAs({{5, "Five"}, {10, "Ten"}}));

    // In a table that holds a 0 the same keys were refused as a duplicate.
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ProcessEvents();
    driver.ClickListItem(Rows(e), IDC_ROW_TEXTS, 1);
    driver.PressKey(VK_TAB);
    typeRows();
    driver.Focus(e, IDC_MSG_NAME);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"0", "1", "5", "10", ""}));
    Save();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(StoredRows(1), StoredAs({{0, "null"}, {1, "one"}, {5, "Five"}, {10, "Ten"}}));

    // A true duplicate is pointed at where it can be seen: the last row,
    // scrolled to, is given the value of a row at the top.
    for (int value = 20; value < 40; ++value)
        AddRow(e, std::to_string(value), "more");
    driver.Focus(e, IDC_MSG_NAME);
    const int last = static_cast<int>(Values(e).size()) - 1;
    ASSERT_EQ(Values(e)[static_cast<std::size_t>(last)], "39");
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, last);
    ASSERT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("1");
    driver.Focus(e, IDC_MSG_NAME);
    ASSERT_GT(Rows(e).GetScrollPos(), 2);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Boxes().size(), 1u);
    const int duplicate = Rows(e).GetValueList()->GetSelIndex();
    ASSERT_GE(duplicate, 0);
    EXPECT_EQ(Values(e)[static_cast<std::size_t>(duplicate)], "1");
    EXPECT_LE(Rows(e).GetScrollPos(), duplicate);
}

// A change of type or of decimal places re-expresses every shown value; a
// row left without one came out of it as "0" ("0.00" at two places) and was
// stored as a row of value 0, and the next value typed there followed the 0.
TEST_F(MessageTableTest, ARowWithoutAValueStaysEmptyThroughATypeOrPlacesChange)
{
    StartWith({{"Zero", kMsgTypeUnsignedWord, 0, {{0, "null"}}}});
    editmsg_Dlg& e = Open();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    driver.TypeKeys("5");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("Five");
    driver.PressKey(VK_TAB);
    ASSERT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible()) << "Tab opened a row";
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Floating Point");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5", ""}));
    SetDecimals(e, 2);
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5.00", ""}));
    driver.SelectComboItem(e, IDC_MSG_TYPE, "Signed Word");
    EXPECT_EQ(Values(e), (std::vector<std::string>{"5.00", ""}));

    // The empty row takes the value typed into it as it is typed.
    driver.ClickListItem(Rows(e), IDC_ROW_VALUES, 1);
    ASSERT_TRUE(Rows(e).GetValueEdit()->IsWindowVisible());
    EXPECT_EQ(Rows(e).GetValueEdit()->GetText(), "");
    driver.TypeKeys("1.5");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("One and a half");
    SetName(e, "T2");
    Save();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(StoredRows(2), StoredAs({{150, "One and a half"}, {500, "Five"}}));
}

// At no decimal places a point typed in a Floating Point table was dropped:
// "1.5" was stored as 15.
TEST_F(MessageTableTest, APointTypedWithoutDecimalPlacesIsRefusedWithAWord)
{
    StartWith({{"Floats", kMsgTypeFloat, 0, {{5, "five"}}}});
    editmsg_Dlg& e = Open();
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    driver.AnswerMessageBox(IDOK);
    driver.TypeKeys("1.");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "This value has no decimal places: please enter a whole number");
    EXPECT_EQ(Rows(e).GetValueEdit()->GetWindowText(), "1");
    driver.PressKey(VK_TAB);
    driver.TypeKeys("one");
    driver.Focus(e, IDC_MSG_NAME);
    Save();
    EXPECT_EQ(StoredRows(1), StoredAs({{1, "one"}, {5, "five"}}));

    SetDecimals(e, 1);
    AddRow(e, "1.5", "one and a half");
    driver.Focus(e, IDC_MSG_NAME);
    Save();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(StoredRows(1), StoredAs({{1, "one"}, {1.5L, "one and a half"}, {5, "five"}}));
}

// A value typed beyond its type's range is brought to the bound it passed
// as it is typed, with a beep, so the row shows what is stored; a pasted one
// when the row takes it.
TEST_F(MessageTableTest, AValueBeyondItsTypeShowsTheBoundBeforeItIsStored)
{
    StartWith({{"Speeds", kMsgTypeUnsignedWord, 0, {{5, "five"}}},
               {"Offsets", kMsgTypeSignedWord, 2, {{0, "zero"}}}});
    editmsg_Dlg& e = Open();
    struct Case {
        int table;
        std::string typed;
        std::string shown;
        long double stored;
    };
    const Case cases[] = {
        {1, "99999", "65535", 65535},
        {1, "-5", "0", 0},
        {2, "400", "327.67", 32767},
        {2, "-400", "-327.68", -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        e.SendMessage(kOpenMessageTableMessage, static_cast<WPARAM>(c.table), 0);
        driver.ProcessEvents();
        driver.Click(e, IDC_MSG_NEW_ENTRY);
        const int beeps = driver.BeepCount();
        driver.TypeKeys(c.typed);
        EXPECT_EQ(Rows(e).GetValueEdit()->GetWindowText(), c.shown);
        EXPECT_EQ(driver.BeepCount(), beeps + 1);
        driver.PressKey(VK_TAB);
        driver.TypeKeys("bound");
        driver.Focus(e, IDC_MSG_NAME);
        const std::vector<std::string> values = Values(e);
        EXPECT_NE(std::find(values.begin(), values.end(), c.shown), values.end());
        Save();
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
        const auto rows = StoredRows(c.table);
        EXPECT_NE(std::find(rows.begin(), rows.end(), std::pair<long double, std::string>{c.stored, "bound"}),
                  rows.end());
    }

    // Pasted: the value edit takes it as it is, the row within the range.
    e.SendMessage(kOpenMessageTableMessage, 1, 0);
    driver.ProcessEvents();
    driver.Click(e, IDC_MSG_NEW_ENTRY);
    Rows(e).GetValueEdit()->SetWindowText("70000");
    const int beeps = driver.BeepCount();
    driver.PressKey(VK_TAB);
    EXPECT_EQ(driver.BeepCount(), beeps + 1);
    EXPECT_EQ(Values(e).back(), "65535");
}

}  // namespace
