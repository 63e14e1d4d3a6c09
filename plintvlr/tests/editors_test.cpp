// Every editor of the started program as the engineer meets it: each list
// and drop-down list holds each of its choices once (opened from its menu,
// on every page of a sheet, and again after the editor was closed and opened
// anew), and Alt with a marked letter of an editor reaches the editor before
// the frame's menus, one control a letter; and no dialog template of the
// program marks one letter twice.

#include "plintvlr/registrations.h"

#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/comms/ui/clk_comms_page.h"
#include "plintvlr/comms/ui/comms_block_browser.h"
#include "plintvlr/comms/ui/dorv_dlg.h"
#include "plintvlr/comms/ui/led_tags_page.h"
#include "plintvlr/comms/ui/p68adv_dlg.h"
#include "plintvlr/comms/ui/page_change_page.h"
#include "plintvlr/comms/ui/pass_dlg.h"
#include "plintvlr/comms/ui/phostc_dlg.h"
#include "plintvlr/comms/ui/port_page.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/comms/ui/settings_page.h"
#include "plintvlr/comms/ui/sys_data_sheet.h"
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"
#include "plintvlr/dataelements/ui/edit_push_dlg.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/ui/macro_keypads.h"
#include "plintvlr/dataelements/ui/operation_dlg.h"
#include "plintvlr/dataelements/ui/register_data_elements.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/elements/ui/edit_bmp_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/font_dialog.h"
#include "plintvlr/elements/ui/text_sheets.h"
#include "plintvlr/pageedit/ui/convert_dlg.h"
#include "plintvlr/pageedit/ui/grid_dialog.h"
#include "plintvlr/pageedit/ui/page_browser.h"
#include "plintvlr/pageedit/ui/zorder_dlg.h"
#include "plintvlr/shell/about_box.h"
#include "plintvlr/shell/dangling_elements_dlg.h"
#include "plintvlr/shell/preferences_dlg.h"
#include "plintvlr/shell/project_dialogs.h"
#include "plintvlr/tables/ui/msgbrw.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/shell/controls/bmpbtn.h"
#include "platform/ui/dialog_template.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/remote_address.h"
#include "plintvlr/shell/controls/value_edit.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tests/project_editors.h"
#include "plintvlr/tests/page_session.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/tables/ui/dualwin.h"
#include "plintvlr/tables/ui/editmsg_dlg.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/controls/group_box.h"
#include "platform/ui/window_api.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <strings.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A list as the engineer sees it: where it is and what it holds.
struct ShownList {
    std::string where;
    std::vector<std::string> items;
};

std::vector<std::string> Items(TWindow& control)
{
    std::vector<std::string> items;
    if (auto* combo = dynamic_cast<TComboBox*>(&control)) {
        for (int i = 0; i < combo->GetCount(); ++i)
            items.push_back(combo->GetString(i));
    } else if (auto* list = dynamic_cast<TListBox*>(&control)) {
        for (int i = 0; i < list->GetCount(); ++i)
            items.push_back(list->GetString(i));
    }
    return items;
}

void Collect(TWindow& window, const std::string& where, std::map<std::string, ShownList>& lists)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow())
            continue;
        if (dynamic_cast<TComboBox*>(child) || dynamic_cast<TListBox*>(child)) {
            const std::string key = where + " #" + std::to_string(child->GetId());
            lists[key] = {key, Items(*child)};
        }
        Collect(*child, where, lists);
    }
}

// Every list of an editor, on every page when it is a sheet.
std::map<std::string, ShownList> ListsOf(TWindow& editor, const std::string& name, TTestDriver& driver)
{
    std::map<std::string, ShownList> lists;
    if (auto* sheet = dynamic_cast<TPropertySheet*>(&editor)) {
        for (int page = 0; page < sheet->GetPageCount(); ++page) {
            sheet->SelectPage(page);
            driver.ProcessEvents();
            Collect(*sheet->GetPage(page), name + " page " + std::to_string(page), lists);
        }
    }
    Collect(editor, name, lists);
    return lists;
}

// A list filled twice holds its items twice over, in the same order.
bool HoldsItsChoicesTwice(const std::vector<std::string>& items)
{
    const std::size_t half = items.size() / 2;
    if (half == 0 || items.size() % 2 != 0)
        return false;
    return std::equal(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(half),
                      items.begin() + static_cast<std::ptrdiff_t>(half));
}

void Shown(TWindow& window, std::vector<TWindow*>& controls);

class EditorListsTest : public ShellTest {
protected:
    // A type 14 project whose two channels have protocol 3, the last one.
    void StartProgram()
    {
        RegisterProgram();
        MakeLastProject("LISTS", 14);
        {
            adatabase db;
            ASSERT_EQ(db.OpenProject("LISTS"), 1);
            ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
            db.Close();
        }
        Start();
    }

    TWindow* Open(const EditorCase& e)
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), e.command)) << e.name;
        driver.ProcessEvents();
        return Client().GetEditor(e.kind);
    }

    // Opens every table editor in turn and calls check on each page it
    // shows (every page of a sheet, a dialog once) with its shown controls.
    template <class Check>
    void ForEveryEditorPage(Check check)
    {
        for (const EditorCase& e : kTableEditors) {
            SCOPED_TRACE(e.name);
            TWindow* editor = Open(e);
            ASSERT_NE(editor, nullptr);
            auto* sheet = dynamic_cast<TPropertySheet*>(editor);
            for (int page = 0; page < (sheet ? sheet->GetPageCount() : 1); ++page) {
                if (sheet) {
                    sheet->SelectPage(page);
                    driver.ProcessEvents();
                }
                SCOPED_TRACE("page " + std::to_string(page));
                std::vector<TWindow*> controls;
                Shown(*editor, controls);
                check(editor, sheet, controls);
            }
            CloseEditor(driver, Client(), e);
        }
    }
};

TEST_F(EditorListsTest, EveryListOfEveryEditorHoldsEachChoiceOnce)
{
    StartProgram();
    // The lists whose choices are fixed, by their editor and control id.
    const std::map<std::string, int> counts{
        {"comms block editor #" + std::to_string(IDC_CB_TYPE), 7},
        {"comms block editor #" + std::to_string(IDC_CB_FREQUENCY), 16},
        {"message table editor #" + std::to_string(IDC_MSG_TYPE), 6},
    };
    for (const EditorCase& e : kTableEditors) {
        SCOPED_TRACE(e.name);
        std::map<std::string, ShownList> first;
        for (int opening = 0; opening < 2; ++opening) {
            TWindow* editor = Open(e);
            ASSERT_NE(editor, nullptr);
            const std::map<std::string, ShownList> lists = ListsOf(*editor, e.name, driver);
            EXPECT_FALSE(lists.empty());
            for (const auto& [key, list] : lists) {
                EXPECT_FALSE(HoldsItsChoicesTwice(list.items)) << key << " holds " << list.items.size() << " items";
                if (const auto count = counts.find(key); count != counts.end()) {
                    EXPECT_EQ(static_cast<int>(list.items.size()), count->second) << key;
                }
            }
            // Opened again, the editor's lists hold what they held the first time.
            if (opening == 0) {
                first = lists;
            } else {
                for (const auto& [key, list] : lists) {
                    if (first.count(key)) {
                        EXPECT_EQ(list.items.size(), first[key].items.size()) << key;
                    }
                }
            }
            CloseEditor(driver, Client(), e);
        }
    }
}

// Every editor of the started program in the program's font, on every page
// of a sheet: each control inside the editor's window, each text whole.
TEST_F(EditorListsTest, EveryEditorHasItsControlsInsideAndItsTextsWhole)
{
    StartProgram();
    std::vector<std::string> faults;
    for (const EditorCase& e : kTableEditors) {
        SCOPED_TRACE(e.name);
        TWindow* editor = Open(e);
        ASSERT_NE(editor, nullptr);
        const auto check = [&](const std::string& where) {
            for (std::string& fault : TTestDriver::WindowLayoutFaults(*editor))
                faults.push_back(where + ": " + fault);
        };
        if (auto* sheet = dynamic_cast<TPropertySheet*>(editor)) {
            for (int page = 0; page < sheet->GetPageCount(); ++page) {
                sheet->SelectPage(page);
                driver.ProcessEvents();
                check(std::string(e.name) + " page " + std::to_string(page));
            }
        } else {
            check(e.name);
        }
        CloseEditor(driver, Client(), e);
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// The marked letter of a control's text ("F&requency": 'r'), or 0.
char Mnemonic(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// The controls the engineer sees in a window, in tab order (the pages of a
// sheet walked as its own, only the page shown).
void Shown(TWindow& window, std::vector<TWindow*>& controls)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !(child->GetStyle() & WS_CHILD) || !child->IsWindowVisible())
            continue;
        if (dynamic_cast<TDialog*>(child)) {
            Shown(*child, controls);
            continue;
        }
        controls.push_back(child);
    }
}

TEST_F(EditorListsTest, AltAndALabelsLetterReachTheEditorBeforeTheFramesMenus)
{
    StartProgram();
    ForEveryEditorPage([&](TWindow* editor, TPropertySheet*, const std::vector<TWindow*>& controls) {
        std::map<char, std::vector<std::string>> letters;
        for (TWindow* c : controls) {
            if (const char m = Mnemonic(c->GetWindowText()); m && c->IsWindowEnabled())
                letters[m].push_back(c->GetWindowText());
        }
        // Marked letters are distinct within what the editor shows.
        for (const auto& [letter, texts] : letters)
            EXPECT_EQ(texts.size(), 1u) << "'" << letter << "' marks " << texts.front() << " and " << texts.back();
        // A label's letter hands the focus to the control after it,
        // whatever letters the frame's menu bar marks.
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const bool label = dynamic_cast<TStatic*>(controls[i]) && !dynamic_cast<TGroupBox*>(controls[i]);
            const char m = Mnemonic(controls[i]->GetWindowText());
            if (!label || !m || letters[m].size() != 1)
                continue;
            TWindow* next = nullptr;
            for (std::size_t j = i + 1; j < controls.size() && !next; ++j) {
                if ((controls[j]->GetStyle() & WS_TABSTOP) && controls[j]->IsWindowEnabled())
                    next = controls[j];
            }
            if (!next || dynamic_cast<TRadioButton*>(next))
                continue;
            SCOPED_TRACE(controls[i]->GetWindowText());
            Frame().SetFocus();
            editor->SetFocus();
            driver.ProcessEvents();
            driver.PressKey(static_cast<UINT>(std::toupper(static_cast<unsigned char>(m))), MK_ALT);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
            driver.CloseMenus();
            TWindow* focus = GetWindowPtr(GetFocus());
            EXPECT_TRUE(focus == next || (focus && focus->IsChildOf(next)))
                << "the focus is on " << (focus ? focus->GetWindowText() : std::string("nothing"));
        }
    });
}

// An editor is part of the frame's window: with a control of the editor
// focused, Alt and a letter that none of its shown controls marks opens the
// frame's menu of that letter (Alt+V opens View, with New, Previous and Next
// of the editor's records), on every page of a sheet. The letters its
// controls mark are its own (the test above).
TEST_F(EditorListsTest, AltAndALetterNoControlOfTheEditorMarksOpensTheFramesMenu)
{
    StartProgram();
    const TMenu& bar = *TTestDriver::MenuOf(Frame());
    ForEveryEditorPage([&](TWindow* editor, TPropertySheet* sheet, const std::vector<TWindow*>& controls) {
        std::set<char> marked;
        for (TWindow* c : controls) {
            if (const char m = Mnemonic(c->GetWindowText()); m && c->IsWindowEnabled())
                marked.insert(m);
        }
        if (sheet) {
            for (int i = 0; i < sheet->GetTabControl()->GetCount(); ++i)
                marked.insert(Mnemonic(sheet->GetTabControl()->GetItemText(i)));
        }
        int opened = 0;
        for (int i = 0; i < bar.GetMenuItemCount(); ++i) {
            const std::string title = bar.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
            const char m = Mnemonic(title);
            if (!m || marked.count(m))
                continue;
            SCOPED_TRACE(title);
            Frame().SetFocus();
            editor->SetFocus();
            driver.ProcessEvents();
            TWindow* focus = GetWindowPtr(GetFocus());
            ASSERT_TRUE(focus && (focus == editor || focus->IsChildOf(editor))) << "the editor has the focus";
            driver.PressKey(static_cast<UINT>(std::toupper(static_cast<unsigned char>(m))), MK_ALT);
            EXPECT_EQ(driver.OpenPopupText(), title);
            driver.CloseMenus();
            ++opened;
        }
        EXPECT_GT(opened, 0) << "the editor's controls mark every letter of the menu bar";
    });
}

// Several editors open, one brought to the front from the Window menu: it
// takes the keyboard, so Escape closes it, and the record commands name its
// records and are offered as it acts on them.
TEST_F(EditorListsTest, AnEditorChosenFromTheWindowMenuTakesTheKeysAndTheRecordCommands)
{
    StartProgram();
    const EditorCase& tags = kTableEditors[0];
    const EditorCase& blocks = kTableEditors[1];
    const EditorCase& tables = kTableEditors[2];
    ASSERT_EQ(tables.kind, TEditorKind::MessageTables);
    for (const EditorCase& e : kTableEditors)
        ASSERT_NE(Open(e), nullptr) << e.name;
    const auto windowMenuId = [&](const EditorCase& e) {
        for (UINT i = 0; i < 9; ++i) {
            if (Client().ChildFromMenuId(IDW_FIRSTMDICHILD + i) == Client().GetEditorHost(e.kind))
                return IDW_FIRSTMDICHILD + i;
        }
        ADD_FAILURE() << e.name << " is not in the Window menu";
        return 0u;
    };
    std::vector<const EditorCase*> order;
    for (const EditorCase& e : kTableEditors)
        order.push_back(&e);
    order.push_back(&tags);
    order.push_back(&tables);
    for (const EditorCase* e : order) {
        SCOPED_TRACE(e->name);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), windowMenuId(*e)));
        driver.ProcessEvents();
        TWindow* host = Client().GetEditorHost(e->kind);
        ASSERT_EQ(Client().GetActiveMDIChild(), host);
        TWindow* focus = GetWindowPtr(GetFocus());
        EXPECT_TRUE(focus && focus->IsChildOf(host)) << "the focus is in the editor chosen";
        // The message table editor moves between tables through its browser only.
        const bool moves = e->kind != TEditorKind::MessageTables;
        if (!moves) {
            EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_PREVIOUSRECORD) & MF_GRAYED, MF_GRAYED);
            EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_NEXTRECORD) & MF_GRAYED, MF_GRAYED);
        }
        if (e == &blocks || e == &tables) {
            EXPECT_NE(driver.MenuItemText(Frame(), CM_PREVIOUSRECORD).find(moves ? "Comms Block" : "Message Table"),
                      std::string::npos)
                << driver.MenuItemText(Frame(), CM_PREVIOUSRECORD);
        }
    }
    // Chosen with the keys, the menu open while the focus moves.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), windowMenuId(tags)));
    driver.ProcessEvents();
    // A letter no control of the editor marks is the frame's: Alt+W opens
    // the Window menu.
    driver.PressKey('W', MK_ALT);
    EXPECT_EQ(driver.OpenPopupText(), "&Window") << "Alt+W in the tag editor";
    driver.CloseMenus();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), windowMenuId(tags)));
    driver.ProcessEvents();
    // Alt alone, then the letter, is the way to the frame's menus.
    driver.PressKey(VK_MENU);
    driver.PressKey('W');
    driver.PressKey(static_cast<UINT>('1' + (windowMenuId(tables) - IDW_FIRSTMDICHILD)));
    driver.ProcessEvents();
    TWindow* focus = GetWindowPtr(GetFocus());
    EXPECT_TRUE(focus && focus->IsChildOf(Client().GetEditorHost(tables.kind))) << "the focus is in the editor chosen";
    EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_PREVIOUSRECORD) & MF_GRAYED, MF_GRAYED);
    // The View menu opened with its letter, as the engineer at the keyboard
    // opens it: the menu bar takes Qt's focus while the menu is open, and
    // the items stay as the editor offers them.
    driver.PressKey(VK_MENU);
    driver.PressKey('V');
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "Alt, then V opened the View menu";
    for (UINT id : {CM_PREVIOUSRECORD, CM_NEXTRECORD})
        EXPECT_EQ(TTestDriver::MenuOf(Frame())->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << id;
    // Escape closes the menu, a second leaves the menu bar, a third the editor.
    driver.PressKey(VK_ESCAPE);
    driver.PressKey(VK_ESCAPE);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    focus = GetWindowPtr(GetFocus());
    EXPECT_TRUE(focus && focus->IsChildOf(Client().GetEditorHost(tables.kind))) << "the focus is back in the editor";
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::MessageTables), nullptr) << "Escape closed the editor chosen";
    EXPECT_NE(Client().GetEditor(TEditorKind::CommsBlocks), nullptr);
}

// A new record starts where the editor opens, whichever field had the
// focus when New was chosen: the keys that filled the first record fill the
// next one the same way (after New Comms Block they went from Type on). A
// new message table starts in the value of the blank row it opens with.
TEST_F(EditorListsTest, NewRecordPutsTheFocusWhereTheEditorOpens)
{
    StartProgram();
    {
        // A recipe tag, so that the recipe group editor takes group names.
        std::uint32_t id = 0;
        ASSERT_TRUE(_QSglobals.GetDatabase().GetAnalogRegistry()->Add("SPEED", id));
        atag speed;
        speed.SetName("SPEED");
        const std::uint8_t reg[] = {1, 0, 0, 0};
        speed.SetAddress(0, reg, 4, kAddressRegister);
        speed.SetRecipeTag(true);
        ASSERT_TRUE(speed.Write(id));
    }
    int checked = 0;
    for (const EditorCase& e : kTableEditors) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(Open(e), nullptr);
        if (driver.OpenMenuItem(Frame(), CM_NEWRECORD) & MF_GRAYED) {
            CloseEditor(driver, Client(), e);
            continue;  // an editor of one record has no New
        }
        const HWND first = GetFocus();
        TWindow* opened = GetWindowPtr(first);
        ASSERT_TRUE(opened && opened->IsChildOf(Client().GetEditorHost(e.kind)));
        driver.PressKey(VK_TAB);
        ASSERT_NE(GetFocus(), first) << "Tab moved on";
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        driver.ProcessEvents();
        HWND expected = first;
        if (auto* tables = dynamic_cast<editmsg_Dlg*>(Client().GetEditor(e.kind))) {
            TWindow* valueEdit = tables->GetRowWindow()->GetValueEdit();
            ASSERT_NE(valueEdit, nullptr);
            expected = valueEdit->GetHandle();
        }
        TWindow* focus = GetWindowPtr(GetFocus());
        EXPECT_EQ(GetFocus(), expected) << "focus on " << (focus ? focus->GetId() : -1) << ", opened on "
                                        << opened->GetId();
        ++checked;
        CloseEditor(driver, Client(), e);
    }
    EXPECT_EQ(checked, 5);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// The letters every dialog template of the program marks, held against each
// other: Alt and a letter reach one control of a window, whether the control
// is greyed now or not (Apply is greyed until something changes). A page of
// a property sheet shares its window with the sheet's Apply button, so a
// page's letters are held against it too.
// The editors are opened first, so that the templates they register when
// they first open are among them.
TEST_F(EditorListsTest, NoTwoControlsOfAnyDialogTemplateMarkOneLetter)
{
    StartProgram();
    for (const EditorCase& e : kTableEditors) {
        ASSERT_NE(Open(e), nullptr) << e.name;
        CloseEditor(driver, Client(), e);
    }
    for (void (*registration)() :
         {RegisterProjectDialogTemplates, RegisterAboutBoxTemplate, RegisterDanglingTemplate,
          RegisterPreferencesTemplate, RegisterElementPageTemplates, RegisterTextPageTemplates,
          RegisterBitmapSheetTemplates, RegisterBitmapPickerResources, RegisterFontDialogTemplate,
          RegisterGridDialogTemplate, RegisterBrowserTemplate, RegisterZOrderResources, RegisterConvertTagsTemplate,
          RegisterProtocolSheetTemplates, RegisterMessageTableTemplates, RegisterCommsBlockTemplates,
          RegisterMessageSheetTemplates, RegisterFunctionKeyDialog, RegisterSystemKeysDialog, RegisterMacroKeypads,
          RegisterPushButtonDialog, RegisterDataElementDialogs, RegisterClockCommsTemplate,
          RegisterStatusLedTemplates, RegisterPasswordsTemplate, RegisterDorvAdvancedTemplate,
          RegisterSystemSettingsTemplates, RegisterPageChangeTemplate, RegisterSettingsPageTemplate,
          RegisterPortPageTemplates, RegisterP68AdvancedTemplate, RegisterHostCommsAdvancedTemplate,
          RegisterCommsBlockBrowserTemplate, RegisterMessageTableBrowserTemplate})
        registration();
    const std::vector<TResId> templates = RegisteredDialogTemplates();
    EXPECT_GE(templates.size(), 50u) << "the program's templates were registered";
    std::vector<std::string> clashes;
    for (const TResId& id : templates) {
        const TDialogTemplate* dialog = FindDialogTemplate(id);
        ASSERT_NE(dialog, nullptr);
        // A window of tabs shows one tab's controls at a time: its own tests
        // hold each tab's letters as shown.
        const bool tabbed = std::any_of(dialog->items.begin(), dialog->items.end(), [](const TDialogItem& item) {
            return ::strcasecmp(item.className.c_str(), "SysTabControl32") == 0;
        });
        if (tabbed)
            continue;
        std::map<char, std::vector<std::string>> marks;
        if ((dialog->style & WS_CHILD) && !(dialog->style & WS_CAPTION)) {
            marks[Mnemonic(kSheetApplyText)].push_back(kSheetApplyText);
            marks[Mnemonic(kSheetOkText)].push_back(kSheetOkText);
        }
        for (const TDialogItem& item : dialog->items) {
            const bool label = ::strcasecmp(item.className.c_str(), "STATIC") == 0 && !(item.style & SS_NOPREFIX);
            const bool button = ::strcasecmp(item.className.c_str(), "BUTTON") == 0;
            if (const char m = Mnemonic(item.text); m && (label || button))
                marks[m].push_back(item.text);
        }
        for (const auto& [letter, texts] : marks) {
            if (texts.size() < 2)
                continue;
            std::string line = id.ToString() + " \"" + dialog->caption + "\" " + letter + ":";
            for (const std::string& text : texts)
                line += " " + text;
            clashes.push_back(line);
        }
    }
    EXPECT_EQ(clashes, std::vector<std::string>{});
}

// Every dialog and sheet of the started program, opened as the engineer
// opens it (the frame's menu items that run a registered command or open an
// editor, the project's own windows included, every drawing tool's element
// sheet on a page, a page key's dialog, and the windows opened from inside
// these: the bitmap picker, the macro keypads, the recipe operation, the
// font), and checked at the keyboard alone: Tab and Shift+Tab reach every
// control and rest nowhere unseen, a window whose controls have words marks
// letters, no two shown controls of one window share a letter, no letter
// typed in it opens a menu of the frame, and OK is a few keys away at most.
class EveryWindowAtTheKeyboard : public PageSession {
protected:
    std::vector<std::string> faults;
    std::vector<std::string> opened;

    // `modal`: checked inside the window's own loop, where the driver's
    // answer to it is running, so it cannot answer a window opened from it.
    void Check(const std::string& name, TWindow& window, bool modal)
    {
        opened.push_back(name);
        Screenshot(window, "keyboard_" + std::to_string(opened.size()));
        for (std::string& fault : driver.KeyboardFaults(window))
            faults.push_back(name + ": " + fault);
        if (!modal)
            CheckWhatItOpens(name, window);
    }
    // A control of the window or of one of its pages, shown or not.
    static TWindow* Control(TWindow& window, int id)
    {
        for (TWindow* child : window.GetChildren()) {
            if (!child->IsWindow())
                continue;
            if (child->GetId() == id && !dynamic_cast<TDialog*>(child))
                return child;
            if (dynamic_cast<TDialog*>(child)) {
                if (TWindow* inner = Control(*child, id))
                    return inner;
            }
        }
        return nullptr;
    }
    static Bmpbtn* BitmapButton(TWindow& window)
    {
        for (TWindow* child : window.GetChildren()) {
            if (!child->IsWindow() || !child->IsWindowVisible())
                continue;
            if (auto* button = dynamic_cast<Bmpbtn*>(child); button && button->IsWindowEnabled())
                return button;
            if (dynamic_cast<TDialog*>(child)) {
                if (Bmpbtn* inner = BitmapButton(*child))
                    return inner;
            }
        }
        return nullptr;
    }
    // The windows a window opens from its own controls, each once: the
    // bitmap picker (Enter on a bitmap button), and from an operation's
    // list the macro keypad and the recipe operation.
    void CheckWhatItOpens(const std::string& name, TWindow& window)
    {
        if (!nested.count("bitmap picker")) {
            auto* sheet = dynamic_cast<TPropertySheet*>(&window);
            for (int page = 0; page < (sheet ? sheet->GetPageCount() : 1) && !nested.count("bitmap picker"); ++page) {
                if (sheet) {
                    sheet->SelectPage(page);
                    driver.ProcessEvents();
                }
                if (Bmpbtn* button = BitmapButton(window)) {
                    nested.insert("bitmap picker");
                    EXPECT_TRUE(CheckWhatOpens("bitmap picker from " + name, [&] {
                        button->SetFocus();
                        driver.ProcessEvents();
                        driver.PressKey(VK_RETURN);
                    })) << "Enter on a bitmap button of " << name;
                }
            }
        }
        TWindow* list = Control(window, IDC_OP_LIST);
        if (!list || !window.IsWindow())
            return;
        const struct {
            const char* kind;
            int button;
        } operations[] = {{"Macro", IDC_OP_KEYPAD}, {"Recipe Load/Transfer", IDC_OP_RECIPE}};
        for (const auto& op : operations) {
            if (nested.count(op.kind))
                continue;
            nested.insert(op.kind);
            driver.SelectComboItem(*list->GetParentO(), IDC_OP_LIST, op.kind);
            driver.ProcessEvents();
            TWindow* button = Control(window, op.button);
            ASSERT_NE(button, nullptr) << op.kind;
            EXPECT_TRUE(CheckWhatOpens(std::string(op.kind) + " from " + name, [&] {
                button->GetParentO()->SendMessage(WM_COMMAND, MAKEWPARAM(op.button, BN_CLICKED),
                                                  HandleToLParam(button->GetHandle()));
            })) << op.kind << " from " << name;
        }
    }
    std::set<std::string> nested;
    static TWindow* Hosted(TWindow& host)
    {
        for (TWindow* child : host.GetChildren()) {
            if (dynamic_cast<TDialog*>(child) && child->IsWindow())
                return child;
        }
        return nullptr;
    }
    // Runs `open`; the window it opens is checked and closed: a modal one
    // inside its modal loop, a modeless one in the MDI client as the new
    // child it is in (the page editor itself is no dialog).
    bool CheckWhatOpens(const std::string& name, const std::function<void()>& open)
    {
        bool modal = false;
        driver.OnNextDialog([&](TDialog& d) {
            modal = true;
            Check(name, d, true);
            if (d.IsWindow())
                d.CloseWindow(IDCANCEL);
        });
        std::set<TWindow*> before;
        for (TWindow* child : Client().GetChildren())
            before.insert(child);
        open();
        driver.ProcessEvents();
        if (modal)
            return true;
        driver.ForgetAnswers();
        for (TWindow* child : Client().GetChildren()) {
            if (before.count(child) || !child->IsWindow() || !child->IsWindowVisible())
                continue;
            auto* host = dynamic_cast<TMDIChild*>(child);
            TWindow* hosted = host ? Hosted(*host) : nullptr;
            if (!hosted)
                continue;
            Check(name, *hosted, false);
            if (host->IsWindow()) {
                driver.ChooseSystemMenuItem(*host, SC_CLOSE);
                driver.ProcessEvents();
            }
            return true;
        }
        return false;
    }
};

TEST_F(EveryWindowAtTheKeyboard, NoSharedLetterNoMenuOfTheFrameAndOkWithinReach)
{
    MakeProject("KEYS", [] {});
    RegisterProgram();
    Start();
    driver.AnswerUnscriptedBoxes(true);
    // A recipe group, so that an operation's recipe opens its window.
    ASSERT_NE(GetProjectRecipeList(), nullptr);
    TRecipeGroup mix("MIX");
    ASSERT_EQ(mix.AddTag(1), 1);
    ASSERT_GE(GetProjectRecipeList()->Add(mix), 1);
    ASSERT_EQ(Editor().GetCurrentPage(), 1);
    // Every drawing tool's element on the page, its sheet opened by placing it.
    const Quellstor panel(14);
    int touchTools = 0;
    for (const auto& kind : ElementKinds()) {
        for (const ElementTool& tool : kind->tools) {
            if (!tool.place || tool.withheld || !ToolPanelsAllow(tool.panels, panel))
                continue;
            // A tool the menu does not hold is a second way to the same sheet.
            int position = 0;
            if (!TTestDriver::MenuOf(Frame())->FindCommand(tool.id, &position))
                continue;
            Editor().SetFocus();
            driver.ProcessEvents();
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), tool.id)) << kind->name;
            // Kinds on touch cells each on cells of their own.
            const int row = tool.panels == ToolPanels::Touch ? 48 * touchTools++ : 0;
            EXPECT_TRUE(CheckWhatOpens(kind->name,
                                       [&] { driver.Drag(Canvas(), At(0, 7 + row), At(81, 41 + row)); }))
                << kind->name;
        }
    }
    // A page key's dialog: F2 makes the key current, F2 again opens it.
    Canvas().SetFocus();
    driver.ProcessEvents();
    driver.PressKey(VK_F1 + 1);
    EXPECT_TRUE(CheckWhatOpens("function key 2", [&] { driver.PressKey(VK_F1 + 1); }));
    // The page editor's font.
    Editor().SetFocus();
    driver.ProcessEvents();
    EXPECT_TRUE(CheckWhatOpens("font", [&] { driver.ChooseMenuItem(Frame(), CM_CHOOSEFONT); }));

    // Then the frame's own (Preferences closes the editors first).
    // The frame's commands that lead out of the program, to printers or
    // help, or only switch something: no window of the program to check.
    const std::set<UINT> leadOut{CM_EXIT,          CM_CLOSEPROJECT,  CM_SAVEALL,       CM_PRINTGRAPHICS,
                                 CM_PRINTTEXT,     CM_PRINTERSETUP,  CM_TRANSFER,      CM_MAINTOOLBAR,
                                 CM_GRAPHICSTOOLBAR, CM_HELPCONTENTS, CM_HELPSEARCH,   CM_HELPONHELP,
                                 CM_CURRENTTOPIC,  CM_CHECKSIZE,     CM_GRAPHICPAGES};
    std::vector<std::pair<UINT, std::string>> commands;
    std::function<void(const TMenu&)> walk = [&](const TMenu& menu) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            if (const TMenu* popup = menu.GetSubMenu(i)) {
                walk(*popup);
                continue;
            }
            const UINT id = menu.GetMenuItemID(i);
            bool editor = false;
            for (const EditorCase& e : kProjectEditors)
                editor = editor || e.command == id;
            if ((FindFrameCommand(id) || editor) && !leadOut.count(id))
                commands.emplace_back(id, menu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION));
        }
    };
    walk(*TTestDriver::MenuOf(Frame()));
    ASSERT_GE(commands.size(), 10u);
    for (const auto& [id, text] : commands) {
        if (driver.OpenMenuItem(Frame(), id) & MF_GRAYED)
            continue;
        EXPECT_TRUE(CheckWhatOpens(text, [&, id = id] { driver.ChooseMenuItem(Frame(), id); })) << text;
    }

    // A key of a set, from System Keys: Enter on the key with the focus.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SYSTEMKEYS));
    driver.ProcessEvents();
    TWindow* sets = Hosted(*Client().GetActiveMDIChild());
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(CheckWhatOpens("system key", [&] {
        driver.Focus(*sets, 817);
        driver.PressKey(VK_RETURN);
    }));
    driver.ChooseSystemMenuItem(*Client().GetActiveMDIChild(), SC_CLOSE);
    driver.ProcessEvents();

    for (const char* inner : {"bitmap picker", "Macro", "Recipe Load/Transfer"})
        EXPECT_TRUE(nested.count(inner)) << inner << " was not reached";
    EXPECT_GE(opened.size(), 36u);
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;
}

}  // namespace
