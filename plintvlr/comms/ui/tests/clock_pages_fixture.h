#pragma once
// The clock communications and page control sheets in the running program:
// a project of a panel type with its channels' protocols, the sheet opened
// from the frame's menu and handed to a test's script with its two pages,
// the grid's cells typed and chosen as an engineer does, and the stored
// records.

#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/comms/ui/clk_comms_page.h"
#include "plintvlr/comms/ui/clock_page_sheets.h"
#include "plintvlr/comms/ui/page_change_page.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/project_services.h"
#include "plintvlr/shell/controls/grid.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/help.h"
#include "platform/ui/window_api.h"

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Row ids of the grid for protocol 0 on channel A ("Area", "Register") and
// protocol 3 on channel B ("Node", "Tag name").
inline constexpr int kAreaRow = 200;
inline constexpr int kRegisterRow = 201;
inline constexpr int kNodeRow = 202;
inline constexpr int kTagNameRow = 203;

class ClockPagesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterClockAndPageSheets();
    }
    void TearDown() override
    {
        FileFaults::Reset();
        ShellTest::TearDown();
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }

    // A project "CLOCK" of the panel type, started: port 1 runs protocolA,
    // port 2 protocolB; with `channelTable` both are kept in record 122,
    // else protocolA is the project's one protocol.
    void Open(int panelType, int protocolA, int protocolB, bool channelTable,
              const std::function<void(adatabase&)>& more = nullptr)
    {
        MakeLastProject("CLOCK", panelType);
        Start();
        if (channelTable) {
            channel_project::PutSystem(Db(), kRecChannelProtocols, ChannelTable(protocolA, protocolB));
        } else {
            channel_project::SetProjectProtocol(Db(), protocolA);
        }
        if (more)
            more(Db());
        GetCbList().Load(Db());
    }
    static Bytes ChannelTable(int protocolA, int protocolB)
    {
        Bytes record(kChannelTableLength, 0);
        record[0] = static_cast<std::uint8_t>(kRecChannelProtocols);
        for (int row = 0; row < 2; ++row) {
            const auto protocol = static_cast<std::uint16_t>(row == 0 ? protocolA : protocolB);
            record[2 + row * 36] = static_cast<std::uint8_t>(protocol & 0xFF);
            record[3 + row * 36] = static_cast<std::uint8_t>(protocol >> 8);
            record[4 + row * 36] = static_cast<std::uint8_t>(row);
        }
        return record;
    }
    // Protocols added to the shipped protocol information file before the
    // program starts.
    void AddProtocols(const char* text) { std::ofstream(program_ + "/QS_PLC.TEX", std::ios::app) << text; }

    // Chooses the frame's command; the sheet it opens goes to `script` with
    // its Read and Write page, and is cancelled afterwards when still open.
    template <class Page>
    void RunSheet(UINT command, const std::function<void(TFitPropSheet&, Page& read, Page& write)>& script)
    {
        bool ran = false;
        driver.OnNextDialog([&](TDialog& d) {
            ran = true;
            driver.ProcessEvents();
            auto& sheet = dynamic_cast<TFitPropSheet&>(d);
            ASSERT_EQ(sheet.GetPageCount(), 2);
            script(sheet, dynamic_cast<Page&>(*sheet.GetPage(0)), dynamic_cast<Page&>(*sheet.GetPage(1)));
            if (sheet.IsExecuting())
                driver.Click(sheet, IDCANCEL);
        });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), command));
        EXPECT_TRUE(ran);
    }
    void RunClock(const std::function<void(TFitPropSheet&, ClkCommsPage&, ClkCommsPage&)>& script)
    {
        RunSheet<ClkCommsPage>(CM_CLOCKCOMMS, script);
    }
    void RunPageControl(const std::function<void(TFitPropSheet&, PageChangePage&, PageChangePage&)>& script)
    {
        RunSheet<PageChangePage>(CM_PAGECHANGE, script);
    }

    void ShowPage(TFitPropSheet& sheet, int index)
    {
        ASSERT_TRUE(sheet.SelectPage(index));
        driver.ProcessEvents();
    }

    // OK while the disk takes no write; the database's message is answered.
    void ClickOkWithWritesFailing(TFitPropSheet& sheet)
    {
        FileFaults::FailAllWritesFrom(1);
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDOK);
        FileFaults::Reset();
    }

    // The page's controls as an engineer works them.
    void ChooseChannel(TChannelAddressPage& page, const char* text)
    {
        driver.SelectComboItem(page, IDC_ADDRESS_PAGE_CHANNEL, text);
    }
    void TypeFrequency(TWindow& page, const std::string& text)
    {
        driver.Focus(page, IDC_CLOCK_FREQUENCY);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
        driver.PressKey(VK_TAB);
    }
    void ActivateCell(TChannelAddressPage& page, int rowId)
    {
        TrmtGrid& grid = *page.GetGrid();
        grid.SetCurrentColumn(0, false);
        ASSERT_TRUE(grid.FindRow(rowId)->Activate());
        driver.ProcessEvents();
    }
    // Types into a cell and leaves the grid for the channel list.
    void TypeCell(TChannelAddressPage& page, int rowId, const std::string& text)
    {
        ActivateCell(page, rowId);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
        driver.Focus(page, IDC_ADDRESS_PAGE_CHANNEL);
    }
    void ChooseCell(TChannelAddressPage& page, int rowId, const char* text)
    {
        ActivateCell(page, rowId);
        driver.SelectComboItem(*page.GetGrid()->GetClient(), rowId, text);
        driver.Focus(page, IDC_ADDRESS_PAGE_CHANNEL);
    }

    static std::string Selected(TWindow& page, int id)
    {
        auto* list = dynamic_cast<TComboBox*>(page.ChildWithId(id));
        return list->GetSelIndex() < 0 ? std::string() : list->GetString(list->GetSelIndex());
    }
    static std::vector<std::string> Entries(TWindow& page, int id)
    {
        auto* list = dynamic_cast<TComboBox*>(page.ChildWithId(id));
        std::vector<std::string> entries;
        for (int i = 0; i < list->GetCount(); ++i)
            entries.push_back(list->GetString(i));
        return entries;
    }
    static bool Checked(TWindow& page, int id)
    {
        return dynamic_cast<TRadioButton*>(page.ChildWithId(id))->GetCheck() == BST_CHECKED;
    }
    // The id of the page's control that has the focus, 0 for none.
    static int GetFocusedId(TWindow& page)
    {
        for (int id : {IDC_ADDRESS_PAGE_CHANNEL, IDC_CLOCK_DATE, IDC_CLOCK_DATE_AND_TIME, IDC_CLOCK_FREQUENCY,
                       IDC_ADDRESS_PAGE_GRID}) {
            if (TWindow* control = page.ChildWithId(id); control && control->GetHandle() == ::GetFocus())
                return id;
        }
        return 0;
    }
    static bool Visible(TWindow& page, int id) { return page.ChildWithId(id)->IsWindowVisible(); }
    // The grid rows shown, by id.
    static std::vector<int> ShownRows(TChannelAddressPage& page)
    {
        std::vector<int> shown;
        for (int id = kAreaRow; id <= kTagNameRow; ++id) {
            if (const TGridRow* row = page.GetGrid()->FindRow(id); row && !row->IsHidden())
                shown.push_back(id);
        }
        return shown;
    }
    // The Help button on the page shown asks for the topic (no help file is
    // installed here, which the program says).
    DWORD HelpTopicShown(TFitPropSheet& sheet)
    {
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDHELP);
        return HelpRequests().empty() ? 0 : HelpRequests().back().data;
    }
    bool ApplyEnabled(TFitPropSheet& sheet) { return sheet.ChildWithId(12321)->IsWindowEnabled(); }

    Bytes SystemRecord(std::uint16_t key) { return channel_project::Record(Db(), kTableSystem, key); }
    Bytes Block(std::uint16_t number) { return channel_project::Record(Db(), kTableCommsBlocks, number); }
    std::map<std::string, Bytes> Tables() { return channel_project::TableFiles(Db().GetProjectFolder()); }
    // The block list as record images, by number.
    static std::map<int, Bytes> ListedBlocks()
    {
        std::map<int, Bytes> blocks;
        for (const cbClass& block : GetCbList())
            blocks[block.GetNumber()] = block.GetRecord();
        return blocks;
    }
};

// A top-level window captioned as the database size warning, while it lives.
class TSizeWarning : public TWindow {
public:
    TSizeWarning() : TWindow(nullptr, "Database is too large       ") { Attr.Style = WS_POPUP | WS_CAPTION; }
};

// The shell's side of the project hooks, recording which windows were
// brought to the top and passing the request on.
class TRaisedWindows : public ProjectShell {
public:
    TRaisedWindows() : next_(GetProjectHooks().shell) { GetProjectHooks().shell = this; }
    ~TRaisedWindows() override { GetProjectHooks().shell = next_; }
    void SetUsedText(const std::string& text) override { next_->SetUsedText(text); }
    void SetFreeText(const std::string& text) override { next_->SetFreeText(text); }
    bool BringWindowToTop(const std::string& caption) override
    {
        const bool found = next_->BringWindowToTop(caption);
        if (found)
            raised.push_back(caption);
        return found;
    }
    std::vector<std::string> raised;

private:
    ProjectShell* next_;
};
