#pragma once
// The configuration program started with the tag editor registered, on a
// project of a panel type with protocols on both ports, and what the tests
// of the editor look at: its sheet, Input page and grid, the stored tag
// records and the notices of the tag registries.

#include "plintvlr/shell/tests/shell_fixture.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/tables/ui/edit_combo_box.h"
#include "plintvlr/tables/ui/input_grid.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/output_grid.h"
#include "plintvlr/tables/ui/tag_alarm_page.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_output_page.h"
#include "plintvlr/tables/ui/tag_properties_page.h"
#include "platform/base/files.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/window_api.h"

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Protocols the tests add to the shipped protocol information file.
// 30: a choice of width 3 ("D  " "M  " "TIM"), three digits in octal (one
//     byte), decimal and hex (two bytes each), and an optional count of two
//     digits (two bytes). No text: a new tag's address on it is whole.
// 31: one decimal field of four digits (two bytes).
// 32: twenty-five decimal fields of two digits; 33: a text of 60.
// 34: "R" or "B" and four decimal digits (two bytes): texts that are also
//     the names of registers ("R0012") and bits ("B0012").
inline constexpr const char* kTestProtocols =
    "PCL ->30: Mixed<-\n"
    "[LABELS]Area,Octal,Decimal,Hex,Count\n"
    "[HIGHLIMITS]-,-,-,-,-,\n"
    "[DEFAULTS]2,7,100,-,-,\n"
    "0x06,0x03,'D,' ,' ,'M,' ,' ,'T,'I,'M, 0x16, 0x27, 0x37, 0xA5, 0\n"
    "PCL ->31: Word<-\n"
    "[LABELS]Word\n"
    "[DEFAULTS]10,\n"
    "0x29, 0\n"
    "PCL ->32: Many fields<-\n"
    "0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,\n"
    "0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24, 0\n"
    "PCL ->33: Long text<-\n"
    "[LABELS]Name\n"
    "0x01,0x3C, 0\n"
    "PCL ->34: Registers<-\n"
    "[LABELS]Area,Word\n"
    "0x02,0x02,'R,'B, 0x29, 0\n";

// Records a registry's notices.
struct NoticeLog : RegistryListener {
    std::vector<std::pair<UINT, std::pair<std::string, LPARAM>>> notices;
    LRESULT OnRegistryNotice(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        notices.push_back({message, {reinterpret_cast<const char*>(wParam), lParam}});
        return 0;
    }
};

class TagEditorTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        std::ofstream(program_ + "/QS_PLC.TEX", std::ios::app) << kTestProtocols;
        RegisterTagEditor();
    }
    void TearDown() override
    {
        FileFaults::Reset();
        if (Db().GetAnalogRegistry())
            Db().GetAnalogRegistry()->RemoveListener(&analogNotices);
        if (Db().GetDigitalRegistry())
            Db().GetDigitalRegistry()->RemoveListener(&digitalNotices);
        ShellTest::TearDown();
    }

    // A project "TAGS" of the panel type, left closed as the last project:
    // port 1 runs protocolA, port 2 protocolB; with `channelTable` they are
    // kept in system record 122, else port 1's is the project's protocol.
    void MakeProject(int panelType, int protocolA, int protocolB, bool channelTable = true,
                     const std::function<void(adatabase&)>& more = nullptr)
    {
        {
            adatabase db;
            db.SetPanelType(panelType);
            ASSERT_EQ(db.Create("TAGS"), 1);
            ASSERT_EQ(db.OpenProject("TAGS"), 1);
            if (channelTable)
                PutChannels(db, protocolA, protocolB);
            else
                PutProjectProtocol(db, protocolA);
            if (more)
                more(db);
            db.Close();
        }
        SetProfile("DATABASE", "DatabaseName", "TAGS");
    }
    // The project's one protocol: the last word of the port settings, record 100.
    static void PutProjectProtocol(adatabase& db, int protocol)
    {
        Bytes record(64, 0);
        std::uint16_t n = static_cast<std::uint16_t>(record.size());
        ASSERT_EQ(db.GetSystemRecord(100, record.data(), n), 0);
        record.resize(n);
        ASSERT_GE(record.size(), 12u);
        record[10] = static_cast<std::uint8_t>(protocol & 0xFF);
        record[11] = static_cast<std::uint8_t>((protocol >> 8) & 0xFF);
        ASSERT_EQ(db.PutSystemRecord(100, record.data(), n), 0);
    }
    static void PutChannels(adatabase& db, int protocolA, int protocolB)
    {
        Bytes record(74, 0);
        record[0] = 122;
        for (int row = 0; row < 2; ++row) {
            const auto protocol = static_cast<std::uint16_t>(row == 0 ? protocolA : protocolB);
            record[2 + row * 36] = static_cast<std::uint8_t>(protocol & 0xFF);
            record[3 + row * 36] = static_cast<std::uint8_t>(protocol >> 8);
            record[4 + row * 36] = static_cast<std::uint8_t>(row);
        }
        ASSERT_EQ(db.PutSystemRecord(122, record.data(), static_cast<std::uint16_t>(record.size())), 0);
    }

    // Starts the program on the project and opens the editor with "&Tags".
    void Open()
    {
        Start();
        Db().GetAnalogRegistry()->AddListener(&analogNotices);
        Db().GetDigitalRegistry()->AddListener(&digitalNotices);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
        driver.ProcessEvents();
        ASSERT_NE(Client().GetEditor(TEditorKind::Tags), nullptr);
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }
    TagEdit& Editor() { return *dynamic_cast<TagEdit*>(Client().GetEditor(TEditorKind::Tags)); }
    tgintab& Input() { return *Editor().GetInputPage(); }
    InputGrid& Grid() { return *Input().GetGrid(); }
    tgouttb& Output() { return *Editor().GetOutputPage(); }
    OutputGrid& OutGrid() { return *Output().GetGrid(); }
    tgproptb& Properties() { return *Editor().GetPropertiesPage(); }
    tgalrmtb& Alarm() { return *Editor().GetAlarmPage(); }
    std::string Caption() { return Editor().GetHost()->GetWindowText(); }
    std::string NameText() { return Input().GetNameBox()->GetText(); }
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < Input().GetNameBox()->GetCount(); ++i)
            names.push_back(Input().GetNameBox()->GetString(i));
        return names;
    }

    // Typing and choosing on the Input page.
    void TypeName(const std::string& name)
    {
        driver.Focus(Input(), IDC_TAG_NAME);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(name);
    }
    void TypeTextLength(const std::string& length)
    {
        driver.Focus(Input(), IDC_TAG_TEXTLENGTH);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(length);
    }
    void ChooseType(const char* text) { driver.SelectComboItem(Input(), IDC_TAG_DATATYPE, text); }
    void ChooseChannel(const char* text) { driver.SelectComboItem(Input(), IDC_TAG_CHANNEL, text); }
    // Types into a grid cell of column 1 (input 1) and leaves it.
    void TypeCell(int rowId, const std::string& text, int column = 1)
    {
        ActivateCell(rowId, column);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
        LeaveGrid();
    }
    void ChooseCell(int rowId, const char* text, int column = 1)
    {
        ActivateCell(rowId, column);
        driver.SelectComboItem(*Grid().GetClient(), rowId, text);
        LeaveGrid();
    }
    void ActivateCell(int rowId, int column)
    {
        Grid().SetCurrentColumn(column, false);
        ASSERT_TRUE(Grid().FindRow(rowId)->Activate());
        driver.ProcessEvents();
    }
    void LeaveGrid() { driver.Focus(Input(), IDC_TAG_NAME); }
    // Shows a page and chooses the output channel there.
    void ShowPage(TPropertyPage& page) { Editor().SelectPage(page); driver.ProcessEvents(); }
    void ChooseOutput(const char* text)
    {
        ShowPage(Output());
        driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, text);
    }
    // Types into a control of a page, replacing its text, and leaves it with Tab.
    void TypeInto(TWindow& page, int id, const std::string& text)
    {
        driver.Focus(page, id);
        driver.PressKey('A', MK_CONTROL);
        if (text.empty())
            driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
        driver.PressKey(VK_TAB);
    }
    // The output grid's cells.
    void ActivateOutCell(int rowId)
    {
        OutGrid().SetCurrentColumn(0, false);
        ASSERT_TRUE(OutGrid().FindRow(rowId)->Activate());
        driver.ProcessEvents();
    }
    void TypeOutCell(int rowId, const std::string& text)
    {
        ActivateOutCell(rowId);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
        driver.Focus(Output(), IDC_OUT_CHANNEL);
    }
    void ChooseOutCell(int rowId, const char* text)
    {
        ActivateOutCell(rowId);
        driver.SelectComboItem(*OutGrid().GetClient(), rowId, text);
        driver.Focus(Output(), IDC_OUT_CHANNEL);
    }
    std::string ControlText(TWindow& page, int id) { return driver.Control(page, id)->GetWindowText(); }
    bool Visible(TWindow& page, int id) { return driver.Control(page, id)->IsWindowVisible(); }
    bool Enabled(TWindow& page, int id) { return driver.Control(page, id)->IsWindowEnabled(); }
    bool IsChecked(TWindow& page, int id)
    {
        return dynamic_cast<TCheckBox*>(driver.Control(page, id))->GetCheck() == BST_CHECKED;
    }
    std::string Selected(TWindow& page, int id)
    {
        auto* list = dynamic_cast<TComboBox*>(driver.Control(page, id));
        return list->GetSelIndex() < 0 ? std::string() : list->GetString(list->GetSelIndex());
    }
    std::vector<std::string> Entries(TWindow& page, int id)
    {
        auto* list = dynamic_cast<TComboBox*>(driver.Control(page, id));
        std::vector<std::string> entries;
        for (int i = 0; i < list->GetCount(); ++i)
            entries.push_back(list->GetString(i));
        return entries;
    }
    // Stores a tag record as an older project or an import left it (in MakeProject's `more`).
    template <class Tag>
    static void StoreTag(adatabase& db, int table, std::uint32_t number, Tag tag)
    {
        tag.SetNumber(number);
        Bytes record(400);
        record.resize(tag.PackRecord(record));
        ASSERT_FALSE(record.empty());
        ASSERT_EQ(db.PutRecord(table, number, record.data(), static_cast<std::uint16_t>(record.size())), 0);
    }
    void Save() { ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVERECORD)); }

    // The stored records, empty when absent.
    Bytes Stored(int table, std::uint32_t number)
    {
        Bytes record(400);
        std::uint16_t n = static_cast<std::uint16_t>(record.size());
        if (Db().GetRecord(table, number, record.data(), n) != 0)
            return {};
        record.resize(n);
        return record;
    }
    static Bytes Packed(const tagbase& tag)
    {
        Bytes record(400);
        std::size_t n = 0;
        if (auto* analog = dynamic_cast<const atag*>(&tag))
            n = analog->PackRecord(record);
        else
            n = dynamic_cast<const dtag&>(tag).PackRecord(record);
        record.resize(n);
        return record;
    }
    // The words of the internal analog table in use, 1 to 40.
    std::vector<int> UsedWords()
    {
        std::vector<int> used;
        for (int w = 1; w <= 40; ++w) {
            if (Db().GetAnalogRegistry()->IsWordUsed(static_cast<std::uint32_t>(w)))
                used.push_back(w);
        }
        return used;
    }
    // Every file of the project folder, by name.
    std::map<std::string, std::string> ProjectFiles()
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(program_ + "/DBASE/TAGS")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
        return files;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    NoticeLog analogNotices;
    NoticeLog digitalNotices;
};
