#pragma once
// The recipe editors in the started program: a project of panel type 14
// with recipe tags of each kind and the groups a test asks for, left as the
// last project; the editors opened as a person opens them; the stored table
// 11 records read back.

#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/recipe_editor_window.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>


using Bytes = std::vector<std::uint8_t>;

// The tags of the test project, by id.
inline constexpr std::uint16_t kSpeed = 1;        // analog Unsigned Word, recipe
inline constexpr std::uint16_t kLabel = 2;        // analog Text, recipe
inline constexpr std::uint16_t kRecipeLevel = 3;        // analog, not a recipe tag
inline constexpr std::uint16_t kRun = 0x8001;     // digital, recipe
inline constexpr std::uint16_t kLevelBit = 0x8002;  // digital, not a recipe tag

struct TagSpec {
    const char* name;
    bool digital;
    std::uint8_t type;
    bool recipe;
    std::uint8_t decimals = 0;
    bool output = false;
    // Named as a tag of the other kind is, as a project of an earlier
    // program may hold them: its name is set as a load sets it, since a new
    // tag may not take the other kind's name.
    bool twin = false;
};

inline TRecipeGroup Group(const std::string& name, std::initializer_list<std::uint16_t> tags)
{
    TRecipeGroup group(name);
    for (std::uint16_t tag : tags)
        group.AddTag(tag);
    return group;
}

class RecipeGroupTest : public ShellTest {
protected:
    // The project "RECIPES" of panel type 14 with the tags and these groups
    // (numbered 1, 2, ... in order), left closed as the last project.
    void MakeProject(const std::vector<TRecipeGroup>& groups = {}, bool recipeTags = true, int moreTags = 0)
    {
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(14);
        ASSERT_EQ(db.Create("RECIPES"), 1);
        ASSERT_EQ(db.OpenProject("RECIPES"), 1);
        const std::uint8_t reg[] = {1, 0, 0, 0};
        const TagSpec specs[] = {
            {"SPEED", false, 0, recipeTags, 2},
            {"LABEL", false, 5, recipeTags},
            {"LEVEL", false, 0, false, 0, true},
            {"RUN", true, 0, recipeTags},
            {"LEVEL", true, 0, false, 0, false, true},
        };
        for (const TagSpec& spec : specs) {
            std::uint32_t id = spec.twin ? kLevelBit & 0x3FFF : 0;
            if (spec.digital) {
                ASSERT_TRUE(spec.twin ? db.GetDigitalRegistry()->SetNameAt(spec.name, id)
                                      : db.GetDigitalRegistry()->Add(spec.name, id));
                dtag tag;
                tag.SetName(spec.name);
                tag.SetAddress(0, reg, 4, kAddressRegister);
                tag.SetRecipeTag(spec.recipe);
                ASSERT_TRUE(tag.Write(id));
            } else {
                ASSERT_TRUE(db.GetAnalogRegistry()->Add(spec.name, id));
                atag tag;
                tag.SetName(spec.name);
                tag.SetDataType(spec.type);
                tag.SetDecimals(spec.decimals);
                if (spec.type == kTypeText)
                    tag.SetInternalAddress(0, 8);
                if (spec.output) {
                    tag.SetAddress(kOutputAddress, reg, 4, kAddressRegister);
                    tag.SetFlag(kTagFlagOutput);
                }
                tag.SetAddress(0, reg, 4, kAddressRegister);
                tag.SetRecipeTag(spec.recipe);
                ASSERT_TRUE(tag.Write(id));
            }
        }
        // More analog recipe tags, T01, T02 ..., from id 4.
        for (int n = 1; n <= moreTags; ++n) {
            const std::string name = (n < 10 ? "T0" : "T") + std::to_string(n);
            std::uint32_t id = 0;
            ASSERT_TRUE(db.GetAnalogRegistry()->Add(name, id));
            atag tag;
            tag.SetName(name);
            tag.SetAddress(0, reg, 4, kAddressRegister);
            tag.SetRecipeTag(true);
            ASSERT_TRUE(tag.Write(id));
        }
        std::uint16_t number = 1;
        for (TRecipeGroup group : groups) {
            group.SetNumber(number++);
            ASSERT_EQ(group.Write(db), 0);
        }
        db.Close();
        _QSglobals.NewDatabase();
        SetProfile("DATABASE", "DatabaseName", "RECIPES");
    }

    MDIFrame& StartWithEditor()
    {
        RegisterEditorBases();
        RegisterRecipeGroupEditor();
        return Start();
    }

    TRecipeGroupDlg* Editor()
    {
        return dynamic_cast<TRecipeGroupDlg*>(Client().GetEditor(TEditorKind::RecipeGroups));
    }
    TRecipeGroupDlg& OpenEditor()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_RECIPEGROUPS));
        driver.ProcessEvents();
        TRecipeGroupDlg* editor = Editor();
        EXPECT_NE(editor, nullptr);
        return *editor;
    }

    TListBox& List(int id) { return *dynamic_cast<TListBox*>(driver.Control(*Editor(), id)); }
    std::vector<std::string> Items(int id)
    {
        std::vector<std::string> items;
        for (int i = 0; i < List(id).GetCount(); ++i)
            items.push_back(List(id).GetString(i));
        return items;
    }
    std::vector<std::string> Names() { return Items(IDC_RG_NAME); }
    // Picks configured tags by name, as a person does with Ctrl held.
    void PickConfigured(std::initializer_list<const char*> names)
    {
        bool first = true;
        for (const char* name : names) {
            const std::vector<std::string> items = Items(IDC_RG_CONFIGURED);
            const auto at = std::find(items.begin(), items.end(), name);
            ASSERT_NE(at, items.end()) << name;
            driver.ClickListItem(*Editor(), IDC_RG_CONFIGURED, static_cast<int>(at - items.begin()),
                                 first ? 0 : MK_CONTROL);
            first = false;
        }
    }
    void AddPicked(std::initializer_list<const char*> names)
    {
        PickConfigured(names);
        driver.Click(*Editor(), IDC_RG_ADD);
    }
    void Retype(const std::string& text)
    {
        driver.Focus(*Editor(), IDC_RG_NAME);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
    }
    void ShowName(const char* name) { driver.SelectComboItem(*Editor(), IDC_RG_NAME, name); }

    adatabase& Db() { return _QSglobals.GetDatabase(); }
    TRecipeArray& Array() { return *GetProjectRecipeList(); }
    // The table 11 record of a group; empty when there is none.
    Bytes Stored(int number)
    {
        Bytes buffer(300);
        std::uint16_t n = static_cast<std::uint16_t>(buffer.size());
        if (Db().GetRecord(11, static_cast<std::uint32_t>(number), buffer.data(), n) != 0)
            return {};
        buffer.resize(n);
        return buffer;
    }
    // Number and name of every group of the array, in its order.
    std::vector<std::string> ArrayGroups()
    {
        std::vector<std::string> groups;
        for (const TRecipeGroup& group : Array().Groups())
            groups.push_back(std::to_string(group.GetNumber()) + " " + group.GetName());
        return groups;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes())
            texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
    std::map<std::string, std::string> ProjectFiles() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(program_ + "/DBASE/RECIPES")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[entry.path().filename().string()] = bytes.str();
        }
        return files;
    }
};
