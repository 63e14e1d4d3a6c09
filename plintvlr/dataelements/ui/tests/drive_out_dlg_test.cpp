// The drive-out's Edit on a canvas: an older kind asks the register/bit
// question first (No opens nothing; Yes converts, marks the page modified
// and opens "Operator Write"); the dialog then sets the drive-out's tag, and
// Cancel leaves the converted drive-out as the page now shows it.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/ui/drive_out_dlg.h"

#include <gtest/gtest.h>

namespace {

class DriveOutDialogTest : public DataElementWindowFixture {
protected:
    // A bit-address drive-out (kind 3, bit 10000) stored on page 1 of a type-14 project.
    DriveOutElem& LoadBitDriveOut()
    {
        OpenTagCanvas(kTouchCellPanel);
        Page(1, {"50 00 10 01 00 14 3F 10 67"});
        Model().LoadPage(SizeRectManager::kPageMode, 1);
        Model().SetModified(false);
        auto* driveOut = dynamic_cast<DriveOutElem*>(Model().GetElements()[0]);
        EXPECT_NE(driveOut, nullptr);
        return *driveOut;
    }
    // The question answered Yes: the dialog that opens then.
    TDriveOutDlg* EditAnsweringYes(DriveOutElem& driveOut)
    {
        prompts_.Answer(IDYES);
        driveOut.Edit(EditorFake().client);
        return OpenDialog<TDriveOutDlg>("Operator Write");
    }
    std::string Saved()
    {
        EXPECT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
        return StoredPage(1);
    }
};

TEST_F(DriveOutDialogTest, NoToTheQuestionOpensNothing)
{
    DriveOutElem& driveOut = LoadBitDriveOut();
    prompts_.Answer(IDNO);
    driveOut.Edit(EditorFake().client);
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].caption, "Plintvlr 5.1.0a");
    EXPECT_EQ(OpenDialog("Operator Write"), nullptr);
    EXPECT_EQ(driveOut.GetKind(), DriveOutElem::kBit);
    EXPECT_FALSE(Model().IsModified());
}

TEST_F(DriveOutDialogTest, YesConvertsEvenWhenTheDialogIsCancelled)
{
    DriveOutElem& driveOut = LoadBitDriveOut();
    TDriveOutDlg* dialog = EditAnsweringYes(driveOut);
    ASSERT_NE(dialog, nullptr);
    // Digital point 1: the list shows DOOR.
    EXPECT_EQ(dialog->GetDlgItemText(IDC_TAGINFO_TAG), "DOOR");
    driver.Click(*dialog, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(driveOut.GetTag(), kTagDoor);
    EXPECT_TRUE(Model().IsModified());
    EXPECT_EQ(Saved(), "01 00 50 00 10 01 00 14 3F 01 80 00");
}

TEST_F(DriveOutDialogTest, AnotherTagAndOkChangeTheStoredPointWord)
{
    DriveOutElem& driveOut = LoadBitDriveOut();
    TDriveOutDlg* dialog = EditAnsweringYes(driveOut);
    ASSERT_NE(dialog, nullptr);
    driver.SelectComboItem(*dialog, IDC_TAGINFO_TAG, "TEMP");
    driver.Click(*dialog, IDC_TAGINFO_OK);
    driver.ProcessEvents();
    EXPECT_EQ(driveOut.GetKind(), DriveOutElem::kAnalog);
    EXPECT_EQ(driveOut.GetTag(), kTagTemp);
    EXPECT_EQ(Saved(), "01 00 50 00 10 01 00 14 3F 02 00 00");
}

}  // namespace
