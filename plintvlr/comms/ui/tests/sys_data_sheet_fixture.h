#pragma once
// The system settings sheet in the running program: a project of a panel
// type open, the sheet opened from the MDI client's commands, and what the
// tests look at: its pages, their controls and the stored records.

#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/comms/ui/led_tags_page.h"
#include "plintvlr/comms/ui/pass_dlg.h"
#include "plintvlr/comms/ui/settings_page.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/window_api.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using channel_project::Bytes;

class SysDataSheetTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterCommsCoreServices();
        RegisterSystemSettingsSheet();
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }

    // The program started on a new project of that panel type; `prepare`
    // changes its records before anything is opened.
    adatabase& Open(int panelType, const std::function<void(adatabase&)>& prepare = nullptr)
    {
        MakeLastProject("SETS" + std::to_string(panelType), panelType);
        Start();
        if (prepare)
            prepare(Db());
        return Db();
    }

    // Recipe groups 1 to n in the program's recipe list, so that the keys'
    // recipe operations name groups that exist.
    static void AddRecipeGroups(int n)
    {
        for (int i = 1; i <= n; ++i) {
            TRecipeGroup group("G" + std::to_string(i));
            GetProjectRecipeList()->Add(group);
        }
    }

    TSysDataSheet* Sheet() { return dynamic_cast<TSysDataSheet*>(Client().GetEditor(TEditorKind::SystemSettings)); }

    // Chooses the command ("&System Settings" or "Pass&words") as a person does.
    TSysDataSheet& OpenSheet(UINT command = CM_SYSTEMSETTINGS)
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), command));
        driver.ProcessEvents();
        TSysDataSheet* sheet = Sheet();
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    void ShowPage(TSysDataSheet& sheet, int index)
    {
        ASSERT_TRUE(sheet.SelectPage(index));
        driver.ProcessEvents();
    }

    // Presses OK; the sheet closes when every page applied.
    void Ok(TSysDataSheet& sheet)
    {
        driver.Click(sheet, IDOK);
        driver.ProcessEvents();
    }

    // Selects the field's whole text and types over it.
    void Retype(TWindow& window, int id, const std::string& text)
    {
        driver.Focus(window, id);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
    }

    Bytes System(std::uint16_t key) { return channel_project::Record(Db(), kTableSystem, key); }
    void PutSystem(std::uint16_t key, const Bytes& bytes) { channel_project::PutSystem(Db(), key, bytes); }

    static bool Shown(TWindow& page, int id) { return page.ChildWithId(id) && page.ChildWithId(id)->IsWindowVisible(); }
    static bool Enabled(TWindow& page, int id) { return page.ChildWithId(id)->IsWindowEnabled(); }
    static std::string Text(TWindow& page, int id) { return page.ChildWithId(id)->GetWindowText(); }
    static bool Checked(TWindow& page, int id)
    {
        return dynamic_cast<TCheckBox*>(page.ChildWithId(id))->GetCheck() == BST_CHECKED;
    }
    static TComboBox& List(TWindow& page, int id) { return *dynamic_cast<TComboBox*>(page.ChildWithId(id)); }
    static std::vector<std::string> Items(TWindow& page, int id)
    {
        std::vector<std::string> items;
        for (int i = 0; i < List(page, id).GetCount(); ++i)
            items.push_back(List(page, id).GetString(i));
        return items;
    }

    // Every table file of the project folder and the recipe counter file.
    std::map<std::string, Bytes> ProjectFiles()
    {
        auto files = channel_project::TableFiles(Db().GetProjectFolder());
        std::ifstream counter(RecipeCounterPath(), std::ios::binary);
        if (counter)
            files["rcpcount.wcf"] = Bytes(std::istreambuf_iterator<char>(counter), {});
        return files;
    }

    // The recipe counter file's pairs under the key, as (group, count).
    std::vector<std::pair<int, int>> CounterRecord(std::uint32_t key)
    {
        std::vector<std::pair<int, int>> pairs;
        const int handle = DfOpen(RecipeCounterPath());
        if (handle < 0)
            return pairs;
        Bytes record(TIdCounter::kMaxRecordLength);
        std::uint16_t length = TIdCounter::kMaxRecordLength;
        if (DfReadRecord(handle, key, record.data(), length) == 0) {
            for (std::size_t i = 4; i + 4 <= length; i += 4)
                pairs.push_back({record[i] | record[i + 1] << 8, record[i + 2] | record[i + 3] << 8});
        }
        DfClose(handle);
        return pairs;
    }
};
