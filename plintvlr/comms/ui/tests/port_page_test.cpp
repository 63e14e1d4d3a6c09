// The panel port pages in a sheet, as a person uses them: clicking radio
// buttons, choosing the connection, Apply, OK and Help, then the records
// on disk.

#include "plintvlr/comms/ui/port_page.h"

#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/shell/database_answers.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/tests/screenshot.h"
#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/help.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using namespace channel_project;

// The radio ids a page shows checked, in id order.
std::set<int> Checked(TWindow& page)
{
    // Scans every id from the first baud radio to the last radio. Ids that are missing or are not
    // check boxes are skipped, so only the checked radios on this page land in the set.
    std::set<int> checked;
    for (int id = IDC_PORT_BAUD_FIRST; id <= IDC_PORT_LAST_RADIO; ++id) {
        auto* radio = dynamic_cast<TCheckBox*>(page.ChildWithId(id));
        if (radio && radio->GetCheck() == BST_CHECKED)
            checked.insert(id);
    }
    return checked;
}

// 19200, 8, 1, None.
const std::set<int> kNewProject = {136, IDC_PORT_DATA_8, IDC_PORT_STOP_1, IDC_PORT_PARITY_NONE};

// Each test creates a project of a given panel type, runs the port settings sheet modally with a
// script, and afterwards compares system records 100 and 120 in table 8.
class PortPageTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The shell shows what the database says, as in the program.
        RegisterDatabaseAnswers();
    }

    // The protocol and port settings sheet as the program builds it: the
    // first port page, with the connection list on panels that have the
    // RS485 option, and the second on panels with a second port.
    void RunSheet(const std::function<void(TFitPropSheet& sheet)>& script)
    {
        // The panel's Quellstor entry decides the pages. portPageFlag gives the first page its
        // connection list, and only types 9 and 14 get a second port page.
        const Quellstor panel(Db().GetPanelType());
        TFitPropSheet sheet(nullptr, "Protocol and Port Settings", 0, 0, false, PSH_HASHELP);
        first = new TPortPage(&sheet, true, panel.portPageFlag != 0);
        second = panel.type == 9 || panel.type == 14 ? new TPortPage(&sheet, false, false) : nullptr;
        // Execute is modal, so the script runs from the next-dialog hook once the sheet is shown.
        // If the script left the sheet open, it is cancelled so that Execute returns.
        driver.OnNextDialog([&](TDialog& d) {
            script(sheet);
            if (d.IsWindow())
                driver.Click(d, IDCANCEL);
        });
        sheet.Execute();
    }

    void ShowPage(TFitPropSheet& sheet, int index)
    {
        // Selecting the page and running events lets it be created and shown before the script
        // clicks into it.
        ASSERT_TRUE(sheet.SelectPage(index));
        driver.ProcessEvents();
    }

    void Apply(TFitPropSheet& sheet) { driver.Click(sheet, IDC_PROPSHEET_APPLYNOW); }

    // first and second point at the pages of the sheet that is running now. second is null on
    // panels with one port.
    TTestDriver driver;
    TPortPage* first = nullptr;
    TPortPage* second = nullptr;
};

TEST_F(PortPageTest, ANewProjectShowsItsDefaultsOnBothPages)
{
    // Panel type 14 has two ports and no connection list.
    CreateAndOpen("NEW", 14);
    RunSheet([&](TFitPropSheet& sheet) {
        EXPECT_EQ(first->GetTitle(), "Quellstor COM1");
        EXPECT_EQ(Checked(*first), kNewProject);
        EXPECT_EQ(first->ChildWithId(IDC_PORT_CONNECTION), nullptr) << "dialog 4000 has no connection list";
        ShowPage(sheet, 1);
        EXPECT_EQ(second->GetTitle(), "Quellstor COM2");
        EXPECT_EQ(Checked(*second), kNewProject);
    });
}

TEST_F(PortPageTest, EachPageWritesOnlyItsOwnGroup)
{
    adatabase& db = CreateAndOpen("GROUPS", 14);
    RunSheet([&](TFitPropSheet& sheet) {
        // Apply is disabled until a page changes.
        EXPECT_FALSE(sheet.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled());
        driver.Click(*first, 135);  // 9600
        driver.Click(*first, IDC_PORT_PARITY_EVEN);
        EXPECT_TRUE(first->IsChanged());
        EXPECT_TRUE(sheet.ChildWithId(IDC_PROPSHEET_APPLYNOW)->IsWindowEnabled());
        Apply(sheet);
        // Record 100 (64 00) holds one four-byte group per port, then a closing word. The first
        // group goes from 08 01 01 03 to 07 03 01 03: 9600 writes 07 in the first byte, and Even
        // writes 03 in the second. The second group is untouched.
        EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 03 01 03 | 08 01 01 03 | FF FF"));
        EXPECT_FALSE(first->IsChanged());

        ShowPage(sheet, 1);
        driver.Click(*second, 131);  // 600
        driver.Click(*second, IDC_PORT_DATA_7);
        driver.Click(*second, IDC_PORT_STOP_2);
        driver.Click(*second, IDC_PORT_PARITY_ODD);
        Apply(sheet);
        // The second page writes only its own group. 600 gives 03 in byte one, Odd 02 in byte two,
        // two stop bits 03 in byte three and seven data bits 02 in byte four. The first group
        // keeps what was applied before.
        EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 03 01 03 | 03 02 03 02 | FF FF"));
    });
}

TEST_F(PortPageTest, OkWithoutChangesWritesNothing)
{
    adatabase& db = CreateAndOpen("SAME", 14);
    const auto before = TableFiles(db.GetProjectFolder());
    RunSheet([&](TFitPropSheet& sheet) {
        // Choosing what is shown already is no change.
        driver.Click(*first, 136);
        ShowPage(sheet, 1);
        driver.Click(*second, IDC_PORT_PARITY_NONE);
        EXPECT_FALSE(second->IsChanged());
        driver.Click(sheet, IDOK);
    });
    // No table file differs after OK, so nothing was written.
    EXPECT_EQ(TableFiles(db.GetProjectFolder()), before);
}

TEST_F(PortPageTest, TheConnectionIsKeptInItsOwnRecordWhileNotRs232)
{
    // Type 11 has one port and a three-item connection list.
    adatabase& db = CreateAndOpen("LINK", 11);
    RunSheet([&](TFitPropSheet& sheet) {
        EXPECT_EQ(second, nullptr);
        auto* list = dynamic_cast<TComboBox*>(first->ChildWithId(IDC_PORT_CONNECTION));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->GetString(0), "RS232");
        EXPECT_EQ(list->GetString(1), "RS485 Full (4-Wire)");
        EXPECT_EQ(list->GetSelIndex(), 0);
        driver.SelectComboItem(*first, IDC_PORT_CONNECTION, "RS485 Half (2-Wire)");
        Apply(sheet);
        // Half is stored as 02 in record 120 (78 00). Going back to RS232 deletes that record,
        // which then reads back as no bytes.
        EXPECT_EQ(Record(db, 8, 120), HexVector("78 00 02 00"));
        driver.SelectComboItem(*first, IDC_PORT_CONNECTION, "RS232");
        Apply(sheet);
        EXPECT_EQ(Record(db, 8, 120), Bytes{});
    });
}

// A write that fails (the journal's or a record's) is said, keeps the sheet
// open on the page with its choices and stores neither the settings nor the
// connection; the next OK stores both.
TEST_F(PortPageTest, AFailedWriteStoresNeitherRecord)
{
    adatabase& db = CreateAndOpen("FULL", 11);
    const Bytes ports = Record(db, 8, 100);
    // n picks which file write fails. It grows until an OK runs with no write reaching the
    // failure, and the assert bounds the count.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        ASSERT_LT(n, 30);
        bool stored = false;
        RunSheet([&](TFitPropSheet& sheet) {
            driver.Click(*first, 135);  // 9600
            driver.SelectComboItem(*first, IDC_PORT_CONNECTION, "RS485 Half (2-Wire)");
            ScriptedPrompts prompts;
            FileFaults::FailWrite(n);
            driver.Click(sheet, IDOK);
            FileFaults::Reset();
            // The sheet closes only on a successful save, so a sheet that is still executing means
            // the save was refused.
            stored = !sheet.IsExecuting();
            if (stored)
                return;
            EXPECT_EQ(prompts.Shown().size(), 1u) << "the refusal is said";
            // While the save is refused, both records stay as they were: record 100 is unchanged
            // and there is no record 120.
            EXPECT_EQ(Record(db, 8, 100), ports);
            EXPECT_EQ(Record(db, 8, 120), Bytes{});
            EXPECT_TRUE(first->IsChanged());
            EXPECT_EQ(sheet.GetCurrentPage(), first);
        });
        if (stored)
            break;
    }
    // After the successful OK, 9600 sits in the first byte of record 100, and Half is stored in
    // record 120.
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 07 01 01 03 | 08 01 01 03 | FF FF"));
    EXPECT_EQ(Record(db, 8, 120), HexVector("78 00 02 00"));
}

TEST_F(PortPageTest, TextPanelsOfferPlainRs485)
{
    CreateAndOpen("TEXT", 16);
    RunSheet([&](TFitPropSheet&) {
        auto* list = dynamic_cast<TComboBox*>(first->ChildWithId(IDC_PORT_CONNECTION));
        ASSERT_NE(list, nullptr);
        // Text panels list two entries, and the second is plain RS485.
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetString(1), "RS485");
    });
}

TEST_F(PortPageTest, CodesOutsideTheTablesShowNothingAndStayUntilChosen)
{
    adatabase& db = CreateAndOpen("ODD", 11);
    // Baud code 09, parity code 07 and connection code 05 have no control. So no radio in those
    // groups is checked, and the list has no selection.
    PutSystem(db, 100, HexVector("64 00 | 09 07 01 03 | 08 01 01 03 | 00 00"));
    PutSystem(db, 120, HexVector("78 00 05 00"));
    RunSheet([&](TFitPropSheet& sheet) {
        EXPECT_EQ(Checked(*first), (std::set<int>{IDC_PORT_DATA_8, IDC_PORT_STOP_1, IDC_PORT_PARITY_NONE}));
        EXPECT_EQ(dynamic_cast<TComboBox*>(first->ChildWithId(IDC_PORT_CONNECTION))->GetSelIndex(), -1);
        driver.Click(*first, IDC_PORT_STOP_2);
        Apply(sheet);
        // Only the stop byte changes, from 01 to 03. The unknown baud and parity codes, the
        // closing 00 00 and connection 05 are written back as they were.
        EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 09 07 03 03 | 08 01 01 03 | 00 00"));
        EXPECT_EQ(Record(db, 8, 120), HexVector("78 00 05 00"));
    });
}

TEST_F(PortPageTest, AFocusClickOnTheFirstBaudButtonChangesNothing)
{
    CreateAndOpen("FOCUS", 14);
    RunSheet([&](TFitPropSheet&) {
        // A BN_CLICKED sent straight to the page, without the driver's click, leaves the page
        // unchanged. A real click then marks it changed and checks the button.
        first->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PORT_BAUD_FIRST, BN_CLICKED),
                           HandleToLParam(first->GetDlgItem(IDC_PORT_BAUD_FIRST)));
        EXPECT_FALSE(first->IsChanged());
        driver.Click(*first, IDC_PORT_BAUD_FIRST);
        EXPECT_TRUE(first->IsChanged());
        EXPECT_EQ(Checked(*first).count(IDC_PORT_BAUD_FIRST), 1u);
    });
}

TEST_F(PortPageTest, AMissingPortRecordIsMadeWithTheProjectProtocol)
{
    adatabase& db = CreateAndOpen("MISSING", 14);
    // With record 100 deleted, the page shows the new-project defaults. Once 1200 is chosen and
    // applied, the record is made with 04 as its baud and the project protocol 9 as its closing
    // word 09 00, where a new project has FF FF.
    SetProjectProtocol(db, 9);
    ASSERT_EQ(db.DeleteSystemRecord(100), 0);
    RunSheet([&](TFitPropSheet& sheet) {
        EXPECT_EQ(Checked(*first), kNewProject);
        driver.Click(*first, 132);  // 1200
        Apply(sheet);
    });
    EXPECT_EQ(Record(db, 8, 100), HexVector("64 00 | 04 01 01 03 | 08 01 01 03 | 09 00"));
}

TEST_F(PortPageTest, HelpOpensEachPortsTopic)
{
    CreateAndOpen("HELP", 14);
    RunSheet([&](TFitPropSheet& sheet) {
        for (int page : {0, 1}) {
            ShowPage(sheet, page);
            const std::size_t before = HelpRequests().size();
            // With no help installed, Help shows a message, which is answered with OK. Each page
            // asks for its own context topic: 201 for the first port and 202 for the second.
            driver.AnswerMessageBox(IDOK);  // no help is installed here
            driver.Click(sheet, IDHELP);
            ASSERT_EQ(HelpRequests().size(), before + 1);
            EXPECT_EQ(HelpRequests().back().command, static_cast<UINT>(HELP_CONTEXT));
            EXPECT_EQ(HelpRequests().back().data, static_cast<DWORD>(page == 0 ? 201 : 202));
        }
    });
}

TEST_F(PortPageTest, Screenshots)
{
    CreateAndOpen("PICTURE", 14);
    RunSheet([&](TFitPropSheet& sheet) {
        driver.Click(*first, 135);
        EXPECT_TRUE(SaveScreenshot(driver.Grab(sheet), "port_page_4000"));
    });
    // Changing the panel type to 11 makes the next sheet build the first page with its connection
    // list.
    Db().SetPanelType(11);
    RunSheet([&](TFitPropSheet& sheet) {
        driver.SelectComboItem(*first, IDC_PORT_CONNECTION, "RS485 Full (4-Wire)");
        EXPECT_TRUE(SaveScreenshot(driver.Grab(sheet), "port_page_5700"));
    });
}

}  // namespace
