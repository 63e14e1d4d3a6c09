// What every element that writes a tag has in common, and what every new
// element has: the same question of a tag without an output address, and
// Cancel in the editor that placing opened takes the new element away again.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/ui/drive_out_dlg.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/dataelements/ui/operation_dlg.h"
#include "plintvlr/dataelements/ui/set_tag_info_dlg.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/ui/text_sheets.h"
#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/controls/combo_box.h"

#include <functional>
#include <string>

namespace {

class TagWritersTest : public DataElementWindowFixture {
protected:
    // An analog tag the panel reads and cannot write: no output address.
    void AddInputOnlyTag()
    {
        const std::uint8_t register20[] = {20, 0, 0, 0};
        std::uint32_t id = 0;
        atag tag;
        tag.SetName("T_EMPTY");
        tag.SetAddress(0, register20, 4, kAddressRegister);
        ASSERT_TRUE(Db().GetAnalogRegistry()->Add("T_EMPTY", id));
        ASSERT_TRUE(tag.Write(id));
    }

    // The editor placing opened: the window its host holds.
    TWindow* OpenEditor()
    {
        driver.ProcessEvents();
        for (TMDIChild* child : EditorFake().client->GetMDIChildren())
            return child->GetClientWindow();
        return nullptr;
    }

    // Places an element with the tool by a drag over pixels (x, y) to (x + w, y + h).
    void Place(UINT tool, int x, int y, int w, int h)
    {
        CanvasWindow().SendMessage(WM_COMMAND, tool, 0);
        driver.Drag(CanvasWindow(), At(x, y), At(x + w, y + h));
        driver.ProcessEvents();
    }
};

// A touch region's Write, a drive-out's Operator Write and an editable tag
// display all write the tag: each refuses one without an output address
// with the same words, stays open, and takes a tag that has one.
TEST_F(TagWritersTest, EveryWriterRefusesATagWithoutAnOutputAddressInTheSameWords)
{
    struct Writer {
        const char* name;
        UINT tool;
        // Chooses the tag in the open editor and presses its OK.
        std::function<void(TWindow& editor, const char* tag)> choose;
    };
    const Writer writers[] = {
        {"touch region", CM_ADDTOUCHREGION,
         [this](TWindow& editor, const char* tag) {
             driver.SelectComboItem(editor, IDC_OP_LIST, "Write");
             driver.SelectComboItem(editor, IDC_OP_TAG, tag);
             driver.Click(editor, IDC_OP_OK);
         }},
        {"drive-out", CM_ADDDRIVEOUT,
         [this](TWindow& editor, const char* tag) {
             driver.SelectComboItem(editor, IDC_TAGINFO_TAG, tag);
             driver.Click(editor, IDC_TAGINFO_OK);
         }},
        {"tag display", CM_ADDTAGDISPLAY,
         [this](TWindow& editor, const char* tag) {
             auto& sheet = static_cast<TTagDisplayDlg&>(editor);
             driver.SelectComboItem(sheet.TagPage(), IDC_DISPLAY_TAG, tag);
             if (sheet.TagPage().IsDlgButtonChecked(IDC_EDITABLE) != BST_CHECKED)
                 driver.Click(sheet.TagPage(), IDC_EDITABLE);
             driver.Click(sheet, IDOK);
         }},
    };
    OpenTagCanvas(kTouchCellPanel, 2);
    AddInputOnlyTag();
    int x = 0;
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        Place(writer.tool, x, 20, 80, 48);
        x += 100;
        TWindow* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        const std::size_t shown = prompts_.Shown().size();
        writer.choose(*editor, "T_EMPTY");
        driver.ProcessEvents();
        ASSERT_EQ(prompts_.Shown().size(), shown + 1);
        EXPECT_EQ(prompts_.Shown().back().text,
                  "Operation was not completed. Tag \"T_EMPTY\" has no output address configured.");
        EXPECT_EQ(prompts_.Shown().back().caption, "Error: no output address");
        ASSERT_EQ(OpenEditor(), editor) << "the editor stays open";

        writer.choose(*editor, "LEVEL");
        driver.ProcessEvents();
        EXPECT_EQ(prompts_.Shown().size(), shown + 1);
        EXPECT_EQ(OpenEditor(), nullptr);
    }
    EXPECT_EQ(Model().GetElements().Count(), 3);
}

// Cancel (or the close box) in the editor that placing opened leaves the
// page as it was: the new element goes, the page is as modified as before.
// OK keeps it, and a later Cancel in its editor keeps it too.
TEST_F(TagWritersTest, CancelInTheEditorOfANewElementTakesItAway)
{
    struct Tool {
        const char* name;
        UINT id;
    };
    const Tool tools[] = {{"touch region", CM_ADDTOUCHREGION}, {"drive-out", CM_ADDDRIVEOUT}, {"tag display", CM_ADDTAGDISPLAY},
                          {"text", CM_ADDTEXT},          {"rectangle", CM_ADDRECTANGLE}, {"message", CM_ADDMESSAGE}};
    OpenTagCanvas(kTouchCellPanel, 2);
    AddInputOnlyTag();
    for (const bool closeBox : {false, true}) {
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(tool.name) + (closeBox ? " close box" : " Cancel"));
            Model().SetModified(false);
            Place(tool.id, 40, 20, 80, 48);
            ASSERT_EQ(Model().GetElements().Count(), 1);
            TWindow* editor = OpenEditor();
            ASSERT_NE(editor, nullptr);
            if (closeBox)
                driver.ChooseSystemMenuItem(*EditorFake().client->GetMDIChildren().front(), SC_CLOSE);
            else
                driver.Click(*editor, IDCANCEL);
            driver.ProcessEvents();
            EXPECT_EQ(OpenEditor(), nullptr);
            EXPECT_EQ(Model().GetElements().Count(), 0);
            EXPECT_FALSE(Model().IsModified());
        }
    }

    // Kept with OK, then edited again and cancelled: it stays.
    Place(CM_ADDDRIVEOUT, 40, 20, 80, 48);
    TWindow* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    driver.Click(*editor, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    ASSERT_EQ(Model().GetElements().Count(), 1);
    Model().GetElements()[0]->Edit(EditorFake().client);
    editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    driver.Click(*editor, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Model().GetElements().Count(), 1);
}

}  // namespace
