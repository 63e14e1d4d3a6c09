#pragma once
// The overview group editor and browser in the started program: a project
// of a panel type with four tags and the groups a test asks for, left as the
// last project; the editor opened from the Project menu; the stored table 10
// records and the browser's lines read back.

#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/ui/ov_group_dlg.h"
#include "plintvlr/tables/ui/ov_group_links.h"
#include "plintvlr/tables/ui/ovwpick_dlg.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline std::string Hex(const Bytes& bytes)
{
    std::string text;
    char part[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(part, sizeof part, "%s%02X", text.empty() ? "" : " ", b);
        text += part;
    }
    return text;
}

// The tags of every test project: two analog, two digital, by number.
inline constexpr int kPump = 1;       // analog
inline constexpr int kLevel = 2;      // analog
inline constexpr int kValve = 0x8001; // digital 1
inline constexpr int kAlarm = 0x8002; // digital 2

inline ovClass Group(int number, const std::string& name, std::initializer_list<int> members)
{
    ovClass group(static_cast<std::uint16_t>(number));
    group.SetName(name);
    int slot = 0;
    for (int member : members)
        group.SetMember(slot++, static_cast<std::uint16_t>(member));
    return group;
}

class OvGroupTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        OvClip.Clear();
    }

    // The project "GROUPS" of the panel type with the four tags and these
    // groups stored, left closed as the last project.
    void MakeProject(int panelType, const std::vector<ovClass>& groups = {})
    {
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(panelType);
        ASSERT_EQ(db.Create("GROUPS"), 1);
        ASSERT_EQ(db.OpenProject("GROUPS"), 1);
        const std::uint8_t reg[] = {1, 0, 0, 0};
        std::uint32_t id = 0;
        for (const char* name : {"PUMP", "LEVEL"}) {
            ASSERT_TRUE(db.GetAnalogRegistry()->Add(name, id));
            atag tag;
            tag.SetName(name);
            tag.SetAddress(0, reg, 4, kAddressRegister);
            ASSERT_TRUE(tag.Write(id));
        }
        for (const char* name : {"VALVE", "ALARM"}) {
            ASSERT_TRUE(db.GetDigitalRegistry()->Add(name, id));
            dtag tag;
            tag.SetName(name);
            tag.SetAddress(0, reg, 4, kAddressRegister);
            ASSERT_TRUE(tag.Write(id));
        }
        for (const ovClass& group : groups)
            ASSERT_EQ(group.Save(db), 0);
        db.Close();
        _QSglobals.NewDatabase();
        SetProfile("DATABASE", "DatabaseName", "GROUPS");
    }

    // Starts the program with the editor registered (and Save All) on the
    // project made before.
    MDIFrame& StartWithEditor()
    {
        RegisterEditorBases();
        RegisterOverviewGroupEditor();
        return Start();
    }

    TOVGroupDlg* Editor()
    {
        return dynamic_cast<TOVGroupDlg*>(Client().GetEditor(TEditorKind::OverviewGroups));
    }
    TOVGroupDlg& OpenEditor()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_OVERVIEWGROUPS));
        driver.ProcessEvents();
        TOVGroupDlg* editor = Editor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    static ovwpickDlg* Browser() { return dynamic_cast<ovwpickDlg*>(GetWindowPtr(OvBrowserWindow)); }
    // The browser from the editor's Browser command.
    ovwpickDlg& OpenBrowser()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_BROWSER));
        driver.ProcessEvents();
        EXPECT_NE(Browser(), nullptr);
        return *Browser();
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        if (ovwpickDlg* browser = Browser()) {
            for (int i = 0; i < browser->GetList()->GetCount(); ++i)
                lines.push_back(browser->GetList()->GetString(i));
        }
        return lines;
    }
    std::string SelectedLine()
    {
        TListBox* list = Browser()->GetList();
        return list->GetSelIndex() < 0 ? "(none)" : list->GetString(list->GetSelIndex());
    }

    std::string Shown(int id) { return Editor()->GetDlgItemText(id); }
    std::string SlotText(int slot) { return Shown(kOvSlotCombos[static_cast<std::size_t>(slot)]); }
    bool ClearEnabled(int slot)
    {
        return driver.Control(*Editor(), kOvSlotClears[static_cast<std::size_t>(slot)])->IsWindowEnabled();
    }
    void PickTag(int slot, const char* name)
    {
        driver.SelectComboItem(*Editor(), kOvSlotCombos[static_cast<std::size_t>(slot)], name);
    }
    // Replaces the text of an edit field as a person does: select all, type.
    void Retype(TWindow& parent, int id, const std::string& text)
    {
        driver.Focus(parent, id);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }
    // The stored table 10 record of a group, or "(none)".
    std::string Stored(int number)
    {
        Bytes buffer(200);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (Db().GetRecord(10, static_cast<std::uint32_t>(number), buffer.data(), n) != 0)
            return "(none)";
        buffer.resize(n);
        return Hex(buffer);
    }
    static std::string RecordOf(const ovClass& group)
    {
        const auto record = group.GetRecord();
        return Hex(Bytes(record.begin(), record.end()));
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Every file of the project folder, by name, with its bytes.
    std::map<std::string, std::string> ProjectFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(program_ + "/DBASE/GROUPS")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
        return files;
    }
};
