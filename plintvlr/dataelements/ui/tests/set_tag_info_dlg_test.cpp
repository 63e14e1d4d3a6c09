// The tag-bound element dialogs' common part, through "Operator Write": the
// element's tag shown in the list, OK marking the page modified and setting
// the element's tag (also when unchanged), Cancel, Escape and the close box
// leaving both alone, and help.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/ui/drive_out_dlg.h"
#include "plintvlr/elements/ui/tag_combo_box.h"
#include "platform/ui/help.h"

#include <gtest/gtest.h>

namespace {

// A stand-in element whose edit tag is a plain word, so that the tests see
// what the dialog hands it.
class TagOnlyElem : public SizeRect {
public:
    std::uint32_t GetEditTag() const override { return editTag; }
    void SetEditTag(std::uint32_t tag) override
    {
        editTag = tag;
        ++sets;
    }
    std::uint32_t editTag = 0;
    int sets = 0;
};

class TagInfoDialogTest : public DataElementWindowFixture {
protected:
    TDriveOutDlg& Open(SizeRect& element)
    {
        auto* dialog = new TDriveOutDlg(EditorFake().client, element, &EditorFake());
        EXPECT_TRUE(dialog->Create());
        driver.ProcessEvents();
        return *dialog;
    }
    std::string Shown(TDriveOutDlg& dialog) { return dialog.GetDlgItemText(IDC_TAGINFO_TAG); }
};

TEST_F(TagInfoDialogTest, OkSetsTheChosenTagAndMarksThePage)
{
    OpenTagCanvas(kMonoPanel);
    TagOnlyElem element;
    element.editTag = kTagLevel;
    TDriveOutDlg& dialog = Open(element);
    EXPECT_EQ(dialog.GetWindowText(), "Operator Write");
    EXPECT_EQ(Shown(dialog), "LEVEL");
    Screenshot(*dialog.GetHost(), "operator_write");

    driver.SelectComboItem(dialog, IDC_TAGINFO_TAG, "VALVE");
    EXPECT_FALSE(Model().IsModified()) << "nothing changes before OK";
    EXPECT_EQ(element.sets, 0);
    driver.Click(dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    EXPECT_EQ(element.editTag, static_cast<std::uint32_t>(kTagValve));
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(CountDialogs(), 0);
}

TEST_F(TagInfoDialogTest, OkWithTheTagUnchangedStillMarksThePage)
{
    // Enter presses the default button, OK; an element without a tag keeps none.
    const struct {
        std::uint32_t tag;
        const char* shown;
    } cases[] = {{kTagDoor, "DOOR"}, {0, ""}, {0x7FFF0000u | kTagTemp, "TEMP"}};
    OpenTagCanvas(kTouchCellPanel);
    for (const auto& c : cases) {
        Model().SetModified(false);
        TagOnlyElem element;
        element.editTag = c.tag;
        TDriveOutDlg& dialog = Open(element);
        EXPECT_EQ(Shown(dialog), c.shown) << c.tag;
        driver.Focus(dialog, IDC_TAGINFO_TAG);
        driver.PressKey(VK_RETURN);
        driver.ProcessEvents();
        EXPECT_EQ(element.sets, 1) << c.tag;
        // Only the low 16 bits reach the element.
        EXPECT_EQ(element.editTag, c.tag & 0xFFFF) << c.tag;
        EXPECT_TRUE(Model().IsModified()) << c.tag;
        EXPECT_EQ(CountDialogs(), 0) << c.tag;
    }
}

TEST_F(TagInfoDialogTest, CancelEscapeAndTheCloseBoxLeaveElementAndPage)
{
    OpenTagCanvas(kColorPanel);
    for (int way = 0; way < 3; ++way) {
        TagOnlyElem element;
        element.editTag = kTagLevel;
        TDriveOutDlg& dialog = Open(element);
        driver.SelectComboItem(dialog, IDC_TAGINFO_TAG, "DOOR");
        if (way == 0)
            driver.Click(dialog, IDCANCEL);
        else if (way == 1)
            driver.Focus(dialog, IDC_TAGINFO_TAG), driver.PressKey(VK_ESCAPE);
        else
            EXPECT_TRUE(driver.ChooseSystemMenuItem(*dialog.GetHost(), SC_CLOSE));
        driver.ProcessEvents();
        EXPECT_EQ(element.sets, 0) << way;
        EXPECT_EQ(element.editTag, static_cast<std::uint32_t>(kTagLevel)) << way;
        EXPECT_FALSE(Model().IsModified()) << way;
        EXPECT_EQ(CountDialogs(), 0) << way;
    }
}

TEST_F(TagInfoDialogTest, HelpShowsTheDialogsTopic)
{
    OpenTagCanvas(kMonoPanel);
    TagOnlyElem element;
    TDriveOutDlg& dialog = Open(element);
    const std::size_t before = HelpRequests().size();
    driver.Click(dialog, IDHELP);
    ASSERT_EQ(HelpRequests().size(), before + 1);
    EXPECT_EQ(HelpRequests().back().data, 512u);
    driver.Click(dialog, IDCANCEL);
}

}  // namespace
