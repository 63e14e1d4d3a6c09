#pragma once
// The protocol and port settings sheet in the running program: a project of
// a panel type open, the sheet opened from the frame's menu and handed to a
// test's script, the advanced dialogs opened from its buttons.

#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/comms/ui/protocol_page.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/window_api.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ProtocolSheetTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // New projects get their option flags, as in the program.
        RegisterCommsCoreServices();
        RegisterProtocolSheet();
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }

    // The program started with a new project of that panel type open.
    adatabase& Open(int panelType, int protocolA = kNoProtocol)
    {
        MakeLastProject("PROJ", panelType);
        Start();
        if (protocolA != kNoProtocol)
            channel_project::SetProjectProtocol(Db(), protocolA);
        return Db();
    }

    // Chooses the frame's command; the sheet it opens goes to `script` and
    // is cancelled afterwards when it is still open.
    void RunSheet(UINT command, const std::function<void(TProtocolSheet& sheet, PVpclDlg& page)>& script)
    {
        bool ran = false;
        driver.OnNextDialog([&](TDialog& d) {
            ran = true;
            driver.ProcessEvents();
            auto& sheet = dynamic_cast<TProtocolSheet&>(d);
            script(sheet, sheet.GetProtocolPage());
            if (sheet.IsExecuting())
                driver.Click(sheet, IDCANCEL);
        });
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), command));
        EXPECT_TRUE(ran);
    }

    void RunSheet(const std::function<void(TProtocolSheet& sheet, PVpclDlg& page)>& script)
    {
        RunSheet(CM_PROTOCOLTYPE, script);
    }

    // The next dialog (an advanced dialog) goes to `script`, which ends it,
    // once the button opening it is clicked.
    void RunAdvanced(PVpclDlg& page, int button, const std::function<void(TDialog& d)>& script)
    {
        bool ran = false;
        driver.OnNextDialog([&](TDialog& d) {
            ran = true;
            script(d);
            if (d.IsExecuting())
                driver.Click(d, IDCANCEL);
        });
        driver.Click(page, button);
        EXPECT_TRUE(ran);
    }

    // Selects the field's whole text and types over it.
    void Retype(TWindow& window, int id, const std::string& text)
    {
        driver.Focus(window, id);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
    }

    void ShowPage(TProtocolSheet& sheet, int index)
    {
        ASSERT_TRUE(sheet.SelectPage(index));
        driver.ProcessEvents();
    }

    static TComboBox& List(TWindow& page, int id) { return *dynamic_cast<TComboBox*>(page.ChildWithId(id)); }
    static std::string Shown(TWindow& page, int id) { return page.ChildWithId(id)->GetWindowText(); }
    static bool Enabled(TWindow& page, int id) { return page.ChildWithId(id)->IsWindowEnabled(); }
    static std::vector<std::string> Entries(TWindow& window, int id)
    {
        auto* list = dynamic_cast<TListBox*>(window.ChildWithId(id));
        std::vector<std::string> entries;
        for (int i = 0; list && i < list->GetCount(); ++i)
            entries.push_back(list->GetString(i));
        return entries;
    }

    std::map<std::string, channel_project::Bytes> Tables() { return channel_project::TableFiles(Db().GetProjectFolder()); }
};

