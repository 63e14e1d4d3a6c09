// Deleting a comms block, a message table or a graphic page that something
// still uses, in the started program, by the editor's Delete Record and by
// the browser's Cut: the question names the thing and lists where it is
// used, No keeps the record, Yes deletes it. A recipe group that an
// operation uses is not deleted, and its refusal says where it is used; a
// Goto is not given a page the project does not have.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/comms/arrow_keys.h"
#include "plintvlr/comms/settings_records.h"
#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/comms/ui/settings_page.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/comms/ui/comms_block_browser.h"
#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/dataelements/ecb_elem.h"
#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/key_operation.h"
#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/pageedit/page_summary.h"
#include "plintvlr/pageedit/ui/graph_editor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "plintvlr/tables/ui/msgbrw.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_api.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

class InUseDelete;

struct InUseCase {
    const char* name;
    UINT open;  // the menu command that opens the editor
    int table;
    std::uint32_t key;
    void (*show)(InUseDelete& test);  // brings the record up where the delete is chosen
    UINT deleteCommand;
    const char* caption;
    const char* first;                // the question's first line
    std::vector<const char*> places;  // as the question lists them
};

void PrintTo(const InUseCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr std::int32_t kUsedTable = 2;
constexpr std::int32_t kFreeTable = 3;

class InUseDelete : public PageSession, public ::testing::WithParamInterface<InUseCase> {
public:
    using PageSession::driver;
    using PageSession::Frame;

    // Comms blocks 1 and 2, message tables 2 "Pumps" and 3 "Valve" and
    // recipe group 1 "Mix"; block 1 is read by tag FLOW and embedded in page
    // 3, whose message display shows table 2; a touch region of page 4 goes
    // to page 3, which page 4 also takes as its template.
    void MakeProject()
    {
        PageSession::MakeProject("INUSE", [] {
            adatabase& db = _QSglobals.GetDatabase();
            for (std::uint16_t number : {1, 2})
                WriteCommsBlock(db, number);
            std::uint32_t id = 0;
            ASSERT_TRUE(db.GetAnalogRegistry()->Add("FLOW", id));
            atag tag;
            tag.SetName("FLOW");
            const std::uint8_t throughBlock1[] = {1, 0, 0, 0};
            tag.SetAddress(0, throughBlock1, 4, kAddressCommsBlock);
            ASSERT_TRUE(tag.Write(id));
            ASSERT_TRUE(StoreMessageTables({{kUsedTable, "Pumps", {{0, "Pump on", 5}}},
                                            {kFreeTable, "Valve", {{0, "On", 5}}}}));

            SizeRectArray elements;
            auto message = std::make_unique<MessageElem>(TPoint{2400, 400}, TPoint{4000, 800});
            message->LoadTable(kUsedTable);
            elements.Add(std::move(message));
            ECBElem blocks;
            blocks.SetBlock(0, 1);
            PageRecord::Contents contents;
            contents.elements = &elements;
            contents.blocks = &blocks;
            std::vector<std::uint8_t> record;
            TIdCounter usage;
            ASSERT_TRUE(PageRecord::Build(3, contents, record, usage));
            ASSERT_EQ(db.PutPage(3, record.data(), static_cast<std::uint16_t>(record.size())), 0);

            SizeRectArray keys;
            auto touch = std::make_unique<TouchElem>(TRect(400, 400, 1200, 800));
            TFkey gotoPage3;
            ASSERT_TRUE(gotoPage3.SetGotoPage(3));
            touch->SetFunctionString(gotoPage3.FunctionBytes());
            keys.Add(std::move(touch));
            PageRecord::Contents page4;
            page4.elements = &keys;
            page4.templatePage = 3;
            ASSERT_TRUE(PageRecord::Build(4, page4, record, usage));
            ASSERT_EQ(db.PutPage(4, record.data(), static_cast<std::uint16_t>(record.size())), 0);

            TRecipeGroup mix("Mix");
            mix.SetNumber(1);
            ASSERT_EQ(mix.Write(db), 0);
        });
    }
    TGraphEditor& PageEditor() { return *dynamic_cast<TGraphEditor*>(Editor(TEditorKind::GraphicPages)); }
    channel_project::Bytes Record(int table, std::uint32_t key)
    {
        return channel_project::Record(_QSglobals.GetDatabase(), table, key);
    }
    TWindow* Editor(TEditorKind kind) { return Client().GetEditor(kind); }
};

void ShowBlock1(InUseDelete& test)
{
    auto* editor = dynamic_cast<TCommsBlockDlg*>(test.Editor(TEditorKind::CommsBlocks));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->GetShownNumber(), 1);
}

void SelectBlock1InBrowser(InUseDelete& test)
{
    ASSERT_NO_FATAL_FAILURE(ShowBlock1(test));
    ASSERT_TRUE(test.driver.ChooseMenuItem(test.Frame(), CM_BROWSER));
    test.driver.ProcessEvents();
    TWindow* browser = GetWindowPtr(CommsBrowserHandle);
    ASSERT_NE(browser, nullptr);
    test.driver.ClickListItem(*browser, IDC_CBB_LIST, 0);
    test.driver.ProcessEvents();
}

void SelectPumpsInBrowser(InUseDelete& test)
{
    ASSERT_TRUE(test.driver.ChooseMenuItem(test.Frame(), CM_BROWSER));
    test.driver.ProcessEvents();
    auto* browser = dynamic_cast<msgbrw*>(GetWindowPtr(MessageTableBrowserWindow()));
    ASSERT_NE(browser, nullptr);
    auto* list = dynamic_cast<TListBox*>(browser->ChildWithId(IDC_MSG_BROWSER_LIST));
    ASSERT_NE(list, nullptr);
    int index = -1;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetString(i) == "Pumps")
            index = i;
    ASSERT_GE(index, 0);
    test.driver.ClickListItem(*browser, IDC_MSG_BROWSER_LIST, index);
    test.driver.ProcessEvents();
}

void ShowPage3(InUseDelete& test)
{
    test.PageEditor().GoToPage(3);
    test.driver.ProcessEvents();
    ASSERT_EQ(test.PageEditor().GetCurrentPage(), 3);
}

void ShowPumps(InUseDelete& test)
{
    ASSERT_NO_FATAL_FAILURE(SelectPumpsInBrowser(test));
    // Back in the editor: the browser has no record commands.
    test.driver.Focus(*test.Editor(TEditorKind::MessageTables), IDC_MSG_NAME);
    test.driver.ProcessEvents();
}

const InUseCase kCases[] = {
    {"CommsBlock", CM_COMMSBLOCKS, kTableCommsBlocks, 1, ShowBlock1, CM_DELETERECORD, "Delete communications block",
     "Communications block 1 is used by:", {"Tag FLOW: address", "Page 3: embedded comms blocks"}},
    {"CommsBlockCut", CM_COMMSBLOCKS, kTableCommsBlocks, 1, SelectBlock1InBrowser, CM_CUT,
     "Delete communications block", "Communications block 1 is used by:",
     {"Tag FLOW: address", "Page 3: embedded comms blocks"}},
    {"MessageTable", CM_MESSAGETABLES, kTableMessages, kUsedTable, ShowPumps, CM_DELETERECORD,
     "Delete message table", "Message table Pumps is used by:", {"Page 3: message display"}},
    {"MessageTableCut", CM_MESSAGETABLES, kTableMessages, kUsedTable, SelectPumpsInBrowser, CM_CUT,
     "Delete message table", "Message table Pumps is used by:", {"Page 3: message display"}},
    {"Page", CM_GRAPHICPAGES, kTablePages, 3, ShowPage3, CM_DELETERECORD, "Delete graphic page",
     "Graphic page 3 is used by:", {"Page 4: touch region", "Page 4: template page"}},
};

TEST_P(InUseDelete, SaysWhereItIsUsedAndNoKeepsIt)
{
    const InUseCase& c = GetParam();
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.open));
    driver.ProcessEvents();
    ASSERT_NO_FATAL_FAILURE(c.show(*this));
    const auto stored = Record(c.table, c.key);
    ASSERT_FALSE(stored.empty());
    const auto& boxes = driver.MessageBoxes();
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;

    // The question as the engineer sees it, answered No with its button.
    driver.OnNextMessageBox([&](TMessageBox& box) {
        Screenshot(box, std::string("in_use_question_") + c.name);
        driver.Click(box, IDNO);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.deleteCommand));
    driver.ProcessEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, c.caption);
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[0].text.rfind(std::string(c.first) + "\n", 0), 0u) << boxes[0].text;
    for (const char* place : c.places)
        EXPECT_NE(boxes[0].text.find(std::string("\n    ") + place + "\n"), std::string::npos)
            << place << " in " << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("no new"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Are you sure you want to delete?"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Record(c.table, c.key), stored) << "No deletes nothing";

    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.deleteCommand));
    driver.ProcessEvents();
    EXPECT_EQ(boxes.size(), 2u) << boxes.back().text;
    EXPECT_TRUE(Record(c.table, c.key).empty()) << "Yes deletes it";
    End();
}

INSTANTIATE_TEST_SUITE_P(Editors, InUseDelete, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<InUseCase>& info) { return info.param.name; });

using InUseRefusal = InUseDelete;

TEST_F(InUseRefusal, ARecipeGroupsRefusalSaysWhereItIsUsed)
{
    MakeProject();
    RegisterProgram();
    Start();
    // A touch region on page 1 loads recipe group "Mix", as its dialog
    // makes one: the operation takes a use of the group.
    TRecipeGroup* mix = GetProjectRecipeList()->FindByName("Mix");
    ASSERT_NE(mix, nullptr);
    auto touch = std::make_unique<TouchElem>(TRect(400, 400, 1200, 800));
    touch->GetRecipeOp().SetGroup(mix);
    touch->GetRecipeOp().SetLoad(true);
    touch->SetRecipeFlag(true);
    ASSERT_TRUE(Model().AddElement(std::move(touch)));
    ASSERT_GT(mix->GetUseCount(), 0);

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_RECIPEGROUPS));
    driver.ProcessEvents();
    driver.OnNextMessageBox([&](TMessageBox& box) {
        Screenshot(box, "recipe_group_refusal");
        driver.PressKey(VK_RETURN);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error: delete recipe groups");
    EXPECT_EQ(boxes[0].text, "Deleting this recipe is not allowed\nbecause it has been used by recipe operating "
                             "objects.\n    Page 1: touch region\n");
    EXPECT_NE(GetProjectRecipeList()->FindByName("Mix"), nullptr);
    End();
}

// New Comms Block passes over the number of a deleted block that is still
// named, and the status line says why the new block has another.
TEST_F(InUseRefusal, ANewBlockSaysWhichNumberItPassesOverAndWhy)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_COMMSBLOCKS));
    driver.ProcessEvents();
    ASSERT_NO_FATAL_FAILURE(ShowBlock1(*this));
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    ASSERT_TRUE(Record(kTableCommsBlocks, 1).empty());
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    auto* editor = dynamic_cast<TCommsBlockDlg*>(Editor(TEditorKind::CommsBlocks));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetShownNumber(), 3);
    EXPECT_EQ(Frame().GetMessageBar()->GetText(),
              "Number 1 is not given to a new block: Tag FLOW: address still names the comms block that had it.");
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
    End();
}

// The page the panel shows first is a use of that page like a Goto: its
// delete names the setting, and New Record passes over the number while the
// setting still names it.
TEST_F(InUseRefusal, TheStartUpPageIsAskedAboutAndKeepsItsNumber)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SYSTEMSETTINGS));
    driver.ProcessEvents();
    auto* sheet = dynamic_cast<TSysDataSheet*>(Editor(TEditorKind::SystemSettings));
    ASSERT_NE(sheet, nullptr);
    TSettingsPage& settings = sheet->GetSettingsPage();
    driver.Focus(settings, IDC_SET_STARTUP_PAGE);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("2");
    driver.PressKey(VK_RETURN);  // the sheet's OK
    driver.ProcessEvents();
    ASSERT_EQ(Editor(TEditorKind::SystemSettings), nullptr);
    const auto stored = Record(kTableSystem, kRecSystemSettings);
    ASSERT_EQ(stored.size(), kSettingsRecordLength);
    ASSERT_EQ(stored[kSettingsStartupPage] | stored[kSettingsStartupPage + 1] << 8, 2);

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
    PageEditor().GoToPage(2);
    driver.ProcessEvents();
    ASSERT_EQ(PageEditor().GetCurrentPage(), 2);
    driver.OnNextMessageBox([&](TMessageBox& box) {
        Screenshot(box, "in_use_question_start_up_page");
        driver.Click(box, IDYES);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Delete graphic page");
    EXPECT_EQ(boxes[0].text.rfind("Graphic page 2 is used by:\n    System settings: Start-up Page\n", 0), 0u)
        << boxes[0].text;
    EXPECT_TRUE(Record(kTablePages, 2).empty());
    ASSERT_EQ(PageEditor().GetCurrentPage(), 1);

    // Pages 3 and 4 are stored; 2 is still named by the setting.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    EXPECT_EQ(PageEditor().GetCurrentPage(), 5);
    EXPECT_FALSE(PageEditor().IsPageStored());
    End();
}

// A start-up page set before the page is drawn is taken when the page is
// saved. Once that page is deleted while the setting names it, the setting
// is refused, as typed or as it stands, until it names another page; then
// the page may be drawn under its number again.
TEST_F(InUseRefusal, AStartUpPageSetBeforeThePageIsDrawnIsTakenADeletedOneIsNot)
{
    MakeProject();
    RegisterProgram();
    Start();
    const auto& boxes = driver.MessageBoxes();
    auto setStartUpPage = [&](const char* typed) {
        if (!Editor(TEditorKind::SystemSettings)) {
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SYSTEMSETTINGS));
            driver.ProcessEvents();
        }
        auto* sheet = dynamic_cast<TSysDataSheet*>(Editor(TEditorKind::SystemSettings));
        ASSERT_NE(sheet, nullptr);
        driver.Focus(sheet->GetSettingsPage(), IDC_SET_STARTUP_PAGE);
        if (*typed) {
            driver.PressKey('A', MK_CONTROL);
            driver.TypeKeys(typed);
        }
        driver.PressKey(VK_RETURN);  // the sheet's OK
        driver.ProcessEvents();
    };
    auto drawPage7 = [&] {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
        PageEditor().GoToPage(7);
        driver.ProcessEvents();
        ASSERT_EQ(PageEditor().GetCurrentPage(), 7);
        ASSERT_TRUE(Model().AddElement(std::make_unique<TouchElem>(TRect(400, 400, 1200, 800))));
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVERECORD));
        driver.ProcessEvents();
    };

    ASSERT_NO_FATAL_FAILURE(setStartUpPage("7"));
    ASSERT_EQ(Editor(TEditorKind::SystemSettings), nullptr);
    ASSERT_NO_FATAL_FAILURE(drawPage7());
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_FALSE(Record(kTablePages, 7).empty());

    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(Record(kTablePages, 7).empty());

    // The setting as it stands names the deleted page: OK is refused.
    driver.AnswerMessageBox(IDOK);
    ASSERT_NO_FATAL_FAILURE(setStartUpPage(""));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind("The settings were not saved: page 7 was deleted while these went to it, and "
                                  "they still do:\n    System settings: Start-up Page\n",
                                  0),
              0u)
        << boxes[1].text;
    EXPECT_NE(Editor(TEditorKind::SystemSettings), nullptr);
    ASSERT_NO_FATAL_FAILURE(setStartUpPage("1"));
    EXPECT_EQ(Editor(TEditorKind::SystemSettings), nullptr);
    ASSERT_EQ(boxes.size(), 2u) << boxes.back().text;

    // Nothing names page 7 now: it is drawn again under its number.
    ASSERT_NO_FATAL_FAILURE(drawPage7());
    EXPECT_EQ(boxes.size(), 2u) << boxes.back().text;
    EXPECT_FALSE(Record(kTablePages, 7).empty());
    End();
}

// A Goto to a page deleted while other records went to it is refused as
// typed and as the key holds it, naming them; a page not drawn yet is taken.
TEST_F(InUseRefusal, AGotoToAPageDeletedWhileNamedIsRefusedOneNotDrawnYetIsTaken)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
    ASSERT_NO_FATAL_FAILURE(ShowPage3(*this));
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    ASSERT_TRUE(Record(kTablePages, 3).empty());
    PageEditor().GoToPage(2);
    driver.ProcessEvents();
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);

    auto gotoPage = [&](const char* typed) -> PVneweditfkeyDlg* {
        Model().EditFunctionKey(2, false);
        auto* dialog = OpenHosted<PVneweditfkeyDlg>();
        if (!dialog)
            return nullptr;
        driver.SelectComboItem(*dialog, IDC_OP_LIST, "Goto");
        if (*typed) {
            driver.Focus(*dialog, IDC_OP_PAGE);
            driver.PressKey('A', MK_CONTROL);
            driver.PressKey(VK_DELETE);
            driver.TypeKeys(typed);
        }
        driver.Click(*dialog, IDC_OP_OK);
        driver.ProcessEvents();
        return OpenHosted<PVneweditfkeyDlg>();
    };
    const char* const refusal = "Operation was not completed. Page 3 was deleted while these went to it, and they "
                                "still do:\n    Page 4: touch region\n";
    driver.AnswerMessageBox(IDOK);
    EXPECT_NE(gotoPage("3"), nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind(refusal, 0), 0u) << boxes[1].text;
    if (auto* dialog = OpenHosted<PVneweditfkeyDlg>()) {
        driver.Click(*dialog, IDCANCEL);
        driver.ProcessEvents();
    }

    EXPECT_EQ(gotoPage("9"), nullptr);
    EXPECT_EQ(boxes.size(), 2u) << boxes.back().text;
    ASSERT_NE(Model().FindFunctionKey(2), nullptr);
    EXPECT_EQ(static_cast<EFKeyElem*>(Model().FindFunctionKey(2))->GetKeyOperation().GetGotoPage(), 9);

    // A key that holds a Goto to the deleted page is refused as it stands.
    TFkey toPage3;
    ASSERT_TRUE(toPage3.SetGotoPage(3));
    static_cast<EFKeyElem*>(Model().FindFunctionKey(2))->SetFunctionString(toPage3.FunctionBytes());
    driver.AnswerMessageBox(IDOK);
    EXPECT_NE(gotoPage(""), nullptr);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text.rfind(refusal, 0), 0u) << boxes[2].text;
    if (auto* dialog = OpenHosted<PVneweditfkeyDlg>()) {
        driver.Click(*dialog, IDCANCEL);
        driver.ProcessEvents();
    }
    End();
}

// The arrow keys of the settings are uses as a function key's operation
// is: of the page a Goto goes to, of the tag a write writes.
TEST_F(InUseRefusal, TheArrowKeysAreUsesOfThePageAndTagTheirOperationsName)
{
    MakeProject();
    RegisterProgram();
    Start();
    ArrowKeys keys;
    TFkey gotoPage2;
    ASSERT_TRUE(gotoPage2.SetGotoPage(2));
    keys.Key(kUpArrowKey).SetFunctionString(gotoPage2.FunctionBytes());
    TFkey writeTag1;  // a direct write of analog tag 1
    ASSERT_EQ(writeTag1.GetType(), TFkey::kWrite);
    keys.Key(kDownArrowKey).SetFunctionString(writeTag1.FunctionBytes());
    TIdCounter recipeUses;
    const auto record = keys.Write(recipeUses);
    ASSERT_TRUE(record && !record->empty());
    ASSERT_EQ(_QSglobals.GetDatabase().PutSystemRecord(kRecArrowKeys, record->data(),
                                                       static_cast<std::uint16_t>(record->size())),
              0);
    const std::vector<std::string> tagUses = FindUses(UseKind::AnalogTag, 1);
    EXPECT_NE(std::find(tagUses.begin(), tagUses.end(), "System settings: Down-Arrow Key"), tagUses.end());

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
    PageEditor().GoToPage(2);
    driver.ProcessEvents();
    ASSERT_EQ(PageEditor().GetCurrentPage(), 2);
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    const auto& boxes = driver.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Graphic page 2 is used by:\n    System settings: Up-Arrow Key\n", 0), 0u)
        << boxes[0].text;
    ASSERT_TRUE(Record(kTablePages, 2).empty());
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.ProcessEvents();
    EXPECT_EQ(PageEditor().GetCurrentPage(), 5);
    End();
}

// A message display whose table was deleted says which table it misses in
// the page report, not "no tag".
TEST_F(InUseRefusal, ADisplayOfADeletedTableSaysWhichTableIsMissing)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_MESSAGETABLES));
    driver.ProcessEvents();
    ASSERT_NO_FATAL_FAILURE(ShowPumps(*this));
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    ASSERT_TRUE(Record(kTableMessages, kUsedTable).empty());

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_GRAPHICPAGES));
    ASSERT_NO_FATAL_FAILURE(ShowPage3(*this));
    const MessageElem* display = Find<MessageElem>();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetTable(), kUsedTable) << "the display keeps the number";
    ReportLines lines;
    display->Describe(1, lines, 0);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[1].find("; table name: message table 2, which the project does not have; "), std::string::npos)
        << lines[1];
    End();
}

// A record deleted while something referred to it by number keeps that
// number for itself while they still do: whatever makes a new record under
// it (an editor, an import, a paste) is refused at the save, which names
// what refers to it, and the table stays without it. A record named before
// it was ever made is taken; a record already there is saved as ever.
struct HeldNumberCase {
    const char* name;
    int table;
    std::uint32_t number;
    const char* thing;  // as the refusal names it
    const char* place;  // a place that refers to it
};

const HeldNumberCase kHeldNumbers[] = {
    {"AnalogTag", kTableAnalogTags, 40, "analog tag 40", "Overview group 1 \"Area\""},
    {"DigitalTag", kTableDigitalTags, 41, "digital tag 41", "Overview group 1 \"Area\""},
    {"CommsBlock", kTableCommsBlocks, 1, "communications block 1", "Tag FLOW: address"},
    {"MessageTable", kTableMessages, kUsedTable, "message table 2", "Page 3: message display"},
    {"RecipeGroup", kTableRecipes, 1, "recipe group 1", "Page 6: touch region"},
    {"Bitmap", kTableBitmaps, 7, "library bitmap 7", "Page 6: bitmap"},
    {"Page", kTablePages, 3, "graphic page 3", "Page 4: touch region"},
};

TEST_F(InUseRefusal, ANewRecordUnderADeletedNumberStillReferredToIsRefusedAtTheSave)
{
    MakeProject();
    RegisterProgram();
    Start();
    adatabase& db = _QSglobals.GetDatabase();
    // Overview group 1 holds analog tag 40 and digital tag 41, neither of
    // which the project has; page 6 shows bitmap 7 and loads recipe group 1.
    ovClass area(1);
    area.SetName("Area");
    area.SetMember(0, 40);
    area.SetMember(1, 0x8000 | 41);
    ASSERT_EQ(area.Save(db), 0);
    {
        // The elements go before the program ends: the touch region holds its group.
        SizeRectArray elements;
        auto picture = std::make_unique<BitmapElem>(TPoint{400, 400}, TPoint{1200, 800});
        picture->SetInitialBitmap(7);
        elements.Add(std::move(picture));
        auto touch = std::make_unique<TouchElem>(TRect(2000, 400, 2800, 800));
        touch->GetRecipeOp().SetGroup(GetProjectRecipeList()->FindByName("Mix"));
        touch->GetRecipeOp().SetLoad(true);
        touch->SetRecipeFlag(true);
        elements.Add(std::move(touch));
        PageRecord::Contents contents;
        contents.elements = &elements;
        std::vector<std::uint8_t> page;
        TIdCounter usage;
        ASSERT_TRUE(PageRecord::Build(6, contents, page, usage));
        ASSERT_EQ(db.PutPage(6, page.data(), static_cast<std::uint16_t>(page.size())), 0);
    }

    const auto& boxes = driver.MessageBoxes();
    for (const HeldNumberCase& c : kHeldNumbers) {
        SCOPED_TRACE(c.name);
        const std::size_t told = boxes.size();
        // Named before it is made: taken.
        std::vector<std::uint8_t> record = Record(c.table, c.number);
        if (record.empty()) {
            record = {static_cast<std::uint8_t>(c.number), 0, 1, 2, 3};
            EXPECT_EQ(db.PutRecord(c.table, c.number, record.data(), static_cast<std::uint16_t>(record.size())), 0);
            EXPECT_EQ(Record(c.table, c.number), record);
            ASSERT_EQ(boxes.size(), told) << boxes.back().text;
        }
        // The record goes, as a delete the engineer said Yes to leaves it.
        ASSERT_EQ(db.DeleteRecord(c.table, c.number), 0);
        ASSERT_FALSE(FindUses(*NumberedKindOf(c.table), c.number).empty());

        driver.OnNextMessageBox([&](TMessageBox& box) {
            Screenshot(box, std::string("held_number_") + c.name);
            driver.Click(box, IDOK);
        });
        EXPECT_NE(db.PutRecord(c.table, c.number, record.data(), static_cast<std::uint16_t>(record.size())), 0);
        ASSERT_EQ(boxes.size(), told + 1);
        EXPECT_EQ(boxes.back().caption, "Could not Save Record");
        EXPECT_NE(boxes.back().text.find(std::string(c.thing) + " was deleted while other records referred to it"),
                  std::string::npos)
            << boxes.back().text;
        EXPECT_NE(boxes.back().text.find(std::string("\n    ") + c.place), std::string::npos) << boxes.back().text;
        EXPECT_TRUE(Record(c.table, c.number).empty());

        // A number nothing refers to takes the record, and the record then
        // takes its changes.
        record[0] = 20;
        record[1] = 0;
        ASSERT_EQ(db.PutRecord(c.table, 20, record.data(), static_cast<std::uint16_t>(record.size())), 0);
        record.push_back(9);
        EXPECT_EQ(db.PutRecord(c.table, 20, record.data(), static_cast<std::uint16_t>(record.size())), 0);
        EXPECT_EQ(Record(c.table, 20), record);
        EXPECT_EQ(boxes.size(), told + 1) << boxes.back().text;
    }
    End();
}

// The references a command writes itself are to what it writes with them
// (an import's tags read through the comms blocks it imports after them);
// once stored, they hold the number against a later command.
TEST_F(InUseRefusal, ReferencesWrittenByTheSameCommandHoldNoNumberAgainstIt)
{
    MakeProject();
    RegisterProgram();
    Start();
    adatabase& db = _QSglobals.GetDatabase();
    atag level;
    level.SetName("LEVEL");
    const std::uint8_t throughBlock9[] = {9, 0, 0, 0};
    level.SetAddress(0, throughBlock9, 4, kAddressCommsBlock);
    cbClass block(9);
    block.SetTypeByte(0x21);
    block.SetProtocol(3);
    {
        TableCommand command(db);
        ASSERT_TRUE(level.Write(30));
        ASSERT_EQ(block.Write(db), 0);
        ASSERT_TRUE(command.Finish());
    }
    EXPECT_FALSE(Record(kTableCommsBlocks, 9).empty());
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;

    ASSERT_EQ(db.DeleteCommsBlock(9), 0);
    driver.AnswerMessageBox(IDOK);
    EXPECT_NE(block.Write(db), 0);
    EXPECT_TRUE(Record(kTableCommsBlocks, 9).empty());
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("\n    Tag LEVEL: address\n"), std::string::npos)
        << driver.MessageBoxes()[0].text;
    End();
}

}  // namespace
