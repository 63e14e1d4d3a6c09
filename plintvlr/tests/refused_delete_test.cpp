// A delete the project refuses (a full disk here; a read-only project or a
// table file removed from outside is refused the same way) in every editor
// of the started program: the project says why in its one message, the
// record stays stored, and the screen still shows and lists it as before.

#include "plintvlr/registrations.h"

#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/tables/ui/msgbrw.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/window_api.h"

#include <QCoreApplication>
#include <QTimer>

#include <ostream>
#include <string>
#include <vector>

namespace {

class RefusedDeleteTest;

struct DeleteCase {
    const char* name;
    UINT command;
    TEditorKind kind;
    int table;
    std::uint32_t key;
    int questions;                          // asked before the delete, answered Yes
    void (*show)(RefusedDeleteTest& test);  // brings the record up in the open editor
    // What the editor shows that no window's text says (0 for nothing).
    int (*current)(RefusedDeleteTest& test) = nullptr;
    UINT deleteCommand = CM_DELETERECORD;  // Cut in a browser deletes too
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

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

class RefusedDeleteTest : public ShellTest, public ::testing::WithParamInterface<DeleteCase> {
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

    // A type 14 project holding one record of each editor's kind: pages 1
    // and 2, the analog tag LEVEL, comms block 1, message table "Alarms",
    // overview group 1 and recipe group "Mix"; the program started on it.
    void StartProgram()
    {
        RegisterProgram();
        {
            adatabase& db = _QSglobals.NewDatabase();
            db.SetPanelType(14);
            ASSERT_EQ(db.Create("DELS"), 1);
            ASSERT_EQ(db.OpenProject("DELS"), 1);
            ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
            for (std::uint8_t page : {1, 2}) {
                const std::uint8_t empty[] = {page, 0, 0};
                ASSERT_EQ(db.PutPage(page, empty, sizeof empty), 0);
            }
            std::uint32_t id = 0;
            ASSERT_TRUE(db.GetAnalogRegistry()->Add("LEVEL", id));
            atag tag;
            tag.SetName("LEVEL");
            const std::uint8_t reg[] = {1, 0, 0, 0};
            tag.SetAddress(0, reg, 4, kAddressRegister);
            tag.SetRecipeTag(true);
            ASSERT_TRUE(tag.Write(id));
            cbClass block(1);
            block.SetTypeByte(0x21);
            block.SetFrequency(1);
            block.SetPointCount(10);
            block.SetPanelAddressWord(5);
            block.SetProtocol(3);
            const std::uint8_t address[] = {0x01, 0x64, 0x00};
            block.SetRemoteAddress(address);
            ASSERT_EQ(block.Write(db), 0);
            ovClass group(1);
            group.SetName("Only");
            group.SetMember(0, static_cast<std::uint16_t>(id));
            ASSERT_EQ(group.Save(db), 0);
            TRecipeGroup recipe("Mix");
            recipe.AddTag(static_cast<std::uint16_t>(id));
            recipe.SetNumber(1);
            ASSERT_EQ(recipe.Write(db), 0);
            db.Close();
            _QSglobals.NewDatabase();
            SetProfile("DATABASE", "DatabaseName", "DELS");
        }
        Start();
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
    }

    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        Collect(Client(), shown);
        return shown;
    }
    channel_project::Bytes Stored(int table, std::uint32_t key)
    {
        return channel_project::Record(_QSglobals.GetDatabase(), table, key);
    }
    TWindow* Editor(TEditorKind kind) { return Client().GetEditor(kind); }
};

void ShowShown(RefusedDeleteTest&) {}

void ShowLevel(RefusedDeleteTest& test)
{
    auto* editor = dynamic_cast<TagEdit*>(test.Editor(TEditorKind::Tags));
    ASSERT_NE(editor, nullptr);
    editor->OpenTagByName("LEVEL");
}

void ShowAlarmsInBrowser(RefusedDeleteTest& test)
{
    ASSERT_TRUE(test.driver.ChooseMenuItem(test.Frame(), CM_BROWSER));
    test.driver.ProcessEvents();
    auto* browser = dynamic_cast<msgbrw*>(GetWindowPtr(MessageTableBrowserWindow()));
    ASSERT_NE(browser, nullptr);
    test.driver.ClickListItem(*browser, IDC_MSG_BROWSER_LIST, 0);
    test.driver.ProcessEvents();
}

void ShowAlarms(RefusedDeleteTest& test)
{
    ShowAlarmsInBrowser(test);
    // Back in the editor: the browser has no record commands.
    test.driver.Focus(*test.Editor(TEditorKind::MessageTables), IDC_MSG_NAME);
    test.driver.ProcessEvents();
}

// The page the page editor shows, which its indicator bar paints.
int ShownPage(RefusedDeleteTest& test)
{
    auto* editor = dynamic_cast<TGraphEditor*>(test.Editor(TEditorKind::GraphicPages));
    return editor ? editor->GetCurrentPage() : -1;
}

const DeleteCase kCases[] = {
    {"GraphicPage", CM_GRAPHICPAGES, TEditorKind::GraphicPages, kTablePages, 1, 1, ShowShown, ShownPage},
    {"Tag", CM_TAGS, TEditorKind::Tags, kTableAnalogTags, 1, 1, ShowLevel},
    {"CommsBlock", CM_COMMSBLOCKS, TEditorKind::CommsBlocks, kTableCommsBlocks, 1, 1, ShowShown},
    {"MessageTable", CM_MESSAGETABLES, TEditorKind::MessageTables, kTableMessages, 1, 0, ShowAlarms},
    {"MessageTableCut", CM_MESSAGETABLES, TEditorKind::MessageTables, kTableMessages, 1, 0, ShowAlarmsInBrowser,
     nullptr, CM_CUT},
    {"OverviewGroup", CM_OVERVIEWGROUPS, TEditorKind::OverviewGroups, kTableOverviewGroups, 1, 1, ShowShown},
    {"RecipeGroup", CM_RECIPEGROUPS, TEditorKind::RecipeGroups, kTableRecipes, 1, 0, ShowShown},
};

TEST_P(RefusedDeleteTest, LeavesTheRecordStoredShownAndListed)
{
    const DeleteCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    if (!Editor(c.kind)) {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.command));
        driver.ProcessEvents();
    }
    ASSERT_NE(Editor(c.kind), nullptr);
    ASSERT_NO_FATAL_FAILURE(c.show(*this));
    const auto stored = Stored(c.table, c.key);
    ASSERT_FALSE(stored.empty());
    const auto shown = Shown();
    const int current = c.current ? c.current(*this) : 0;
    const auto& boxes = driver.MessageBoxes();
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;

    for (int i = 0; i < c.questions; ++i)
        driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    FileFaults::FailAllWritesFrom(1);  // a full disk
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.deleteCommand));
    driver.ProcessEvents();
    FileFaults::Reset();

    ASSERT_EQ(boxes.size(), static_cast<std::size_t>(c.questions + 1));
    EXPECT_EQ(boxes.back().caption, "Could not Delete Record");
    // On a full disk the journal, written before the table, is what fails.
    EXPECT_EQ(boxes.back().text.rfind("The change was not stored", 0), 0u) << boxes.back().text;
    EXPECT_EQ(Stored(c.table, c.key), stored);
    ASSERT_NE(Editor(c.kind), nullptr);
    EXPECT_EQ(Shown(), shown);
    EXPECT_EQ(c.current ? c.current(*this) : 0, current);
    End();
}

INSTANTIATE_TEST_SUITE_P(Editors, RefusedDeleteTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

}  // namespace
