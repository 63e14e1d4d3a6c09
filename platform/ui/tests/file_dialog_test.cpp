// The common file dialogs, answered by script: the name typed, the folder
// and filter chosen, the default extension, the questions for files that
// exist or are missing.

#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"
#include "platform/gdi/printer.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/print_setup_dialog.h"
#include "platform/ui/testing/test_driver.h"

#include <gtest/gtest.h>

namespace {

// Each filter is a shown label and a pattern split by "|", and the string ends with "||".
// kProtocolFilter holds two pairs, so its dialog lists two filters, and FilterIndex 2 picks the
// second, *.pcd.
const char* const kDatabaseFilter = "Database Files(*.DTB)|*.dtb||";
const char* const kProtocolFilter = "QSRTB/SWAQ(*.p1e)|*.p1e|QSRTA(*.pcd)|*.pcd||";

// Each test gets a fresh driver that answers dialogs from replies queued before Execute, and a
// temporary folder holding the database file LINE1.DTB and the subfolder DBASE.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name is upper case on disk, so tests can show that a name typed in lower case still
        // finds this file.
        WriteWholeFile(folder.Path() + "/LINE1.DTB", "image");
        MakeDir(folder.Path() + "/DBASE");
    }

    // The driver keeps message-box replies and file-dialog replies in separate queues. A dialog
    // that stays open after a rejected name takes the next file-dialog reply.
    TTestDriver driver;
    TempFolder folder;
};

TEST_F(FileDialogTest, OpenAnswersTheChosenFileInItsFolder)
{
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, kDatabaseFilter, nullptr,
                                folder.Path().c_str(), "dtb");
    // This preset name is a pattern. After OK it is replaced by the path of the file answered.
    data.FileName = "*.dtb";
    driver.AnswerFileDialog("line1.dtb");
    EXPECT_EQ(TFileOpenDialog(nullptr, data, 0, "Select Database File").Execute(), IDOK);
    // The name matches the file on disk without regard to case.
    EXPECT_TRUE(FileExists(data.FileName));
    // ResolvePath gives the spelling on disk, so the typed "line1.dtb" comes back as
    // ".../LINE1.DTB".
    EXPECT_EQ(ResolvePath(data.FileName), folder.Path() + "/LINE1.DTB");
    // The file exists, so OFN_FILEMUSTEXIST raises no message box.
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// The list shows every column whole: a file's size is read in full, never
// cut to "471...tes".
TEST_F(FileDialogTest, TheListShowsEveryColumnWhole)
{
    // A 471-byte file and a 123456-byte file with a long name give the name and size columns wide
    // contents to fit.
    WriteWholeFile(folder.Path() + "/PUMPS.DTB", std::string(471, 'x'));
    WriteWholeFile(folder.Path() + "/STATION_WITH_A_LONG_NAME.DTB", std::string(123456, 'x'));
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, kDatabaseFilter, nullptr,
                                folder.Path().c_str(), "dtb");
    driver.AnswerFileDialog("PUMPS.DTB");
    ASSERT_EQ(TFileOpenDialog(nullptr, data, 0, "Select Database File").Execute(), IDOK);
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    // layoutFaults lists each cell the driver found cut short. An empty list means every column
    // fit whole.
    EXPECT_EQ(driver.FileDialogs()[0].layoutFaults, std::vector<std::string>{});
}

TEST_F(FileDialogTest, OpensWithTheFilterAndTheNameGiven)
{
    WriteWholeFile(folder.Path() + "/07.pcd", "driver");
    WriteWholeFile(folder.Path() + "/08.pcd", "driver");
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, kProtocolFilter, nullptr, folder.Path().c_str());
    // FilterIndex counts from 1, so 2 selects the *.pcd filter.
    data.FilterIndex = 2;
    data.FileName = "07.pcd";
    // The reply types a name other than the preset one. This lets the test tell what the dialog
    // showed from what it returned.
    driver.AnswerFileDialog("08.pcd");
    EXPECT_EQ(TFileOpenDialog(nullptr, data, 0, "Select Protocol File").Execute(), IDOK);
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    // shown records the dialog as it opened, before the reply: the preset name and filter, and
    // save false for an open dialog.
    const auto& shown = driver.FileDialogs()[0];
    EXPECT_EQ(shown.title, "Select Protocol File");
    EXPECT_EQ(shown.filters.size(), 2u);
    EXPECT_EQ(shown.filterIndex, 2);
    EXPECT_EQ(shown.name, "07.pcd");
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(ResolvePath(data.FileName), folder.Path() + "/08.pcd") << "the name typed, not the one offered";
    // FilterIndex is written back after OK. It is still 2 because the reply changed only the name.
    EXPECT_EQ(data.FilterIndex, 2);
}

TEST_F(FileDialogTest, MissingFileIsReportedAndTheDialogStaysOpen)
{
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, kDatabaseFilter, nullptr, folder.Path().c_str());
    // Three replies: OK for the "not found" box, the missing name, and a cancel for the dialog,
    // which stays open after the box.
    driver.AnswerMessageBox(IDOK);
    driver.AnswerFileDialog("NOSUCH.DTB");
    driver.CancelFileDialog();
    const std::string before = data.FileName;
    EXPECT_EQ(TFileOpenDialog(nullptr, data).Execute(), IDCANCEL);
    EXPECT_EQ(data.FileName, before) << "a cancelled dialog changes nothing";
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    // The typed name comes first, then two fixed lines. The caption is "Open" because no title was
    // passed.
    EXPECT_EQ(driver.MessageBoxes()[0].text, "NOSUCH.DTB\nFile not found.\nCheck the file name and try again.");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Open");
}

TEST_F(FileDialogTest, SaveAsksBeforeReplacingAFile)
{
    // No sends the user back to the dialog, which the queued cancel then closes with IDCANCEL. Yes
    // accepts the name with IDOK.
    struct Case {
        int answer;
        int result;
    };
    for (const Case& c : {Case{IDNO, IDCANCEL}, Case{IDYES, IDOK}}) {
        SCOPED_TRACE(c.answer);
        // Both passes share one driver, so asked counts the boxes from earlier passes.
        const std::size_t asked = driver.MessageBoxes().size();
        TOpenSaveDialog::TData data(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, kDatabaseFilter, nullptr,
                                    folder.Path().c_str(), "dtb");
        driver.AnswerMessageBox(c.answer);
        driver.AnswerFileDialog("line1");  // with the default extension it names LINE1.DTB
        if (c.answer == IDNO)
            driver.CancelFileDialog();
        EXPECT_EQ(TFileSaveDialog(nullptr, data).Execute(), c.result);
        ASSERT_EQ(driver.MessageBoxes().size(), asked + 1);
        // The question quotes the typed name with the default extension added, not the spelling on
        // disk.
        EXPECT_EQ(driver.MessageBoxes().back().text, "line1.dtb already exists.\nDo you want to replace it?");
        EXPECT_EQ(driver.MessageBoxes().back().flags & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
        if (c.result == IDOK) {
            // The stored path keeps the typed case, "line1.dtb", even though the file on disk is
            // LINE1.DTB.
            EXPECT_EQ(data.FileName, folder.Path() + "/line1.dtb");
        }
    }

    // A new name asks nothing; with the create question it asks that instead.
    TOpenSaveDialog::TData fresh(OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT, kDatabaseFilter, nullptr,
                                 folder.Path().c_str(), "dtb");
    // This Yes answers the create question. With OFN_OVERWRITEPROMPT alone, a new name would ask
    // nothing.
    driver.AnswerMessageBox(IDYES);
    driver.AnswerFileDialog("UPLOAD");
    EXPECT_EQ(TFileSaveDialog(nullptr, fresh).Execute(), IDOK);
    EXPECT_EQ(fresh.FileName, folder.Path() + "/UPLOAD.dtb");
    // Three boxes: the two replace questions from the loop plus this create question.
    ASSERT_EQ(driver.MessageBoxes().size(), 3u);
    EXPECT_EQ(driver.MessageBoxes().back().text, "UPLOAD.dtb\nThis file does not exist.\nDo you want to create it?");
}

TEST_F(FileDialogTest, FilterIndexIsKeptAndComesBack)
{
    WriteWholeFile(folder.Path() + "/07.pcd", "driver");
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, kProtocolFilter, nullptr, folder.Path().c_str());
    data.FilterIndex = 2;
    // The reply is typed in upper case, while the file on disk is "07.pcd".
    driver.AnswerFileDialog("07.PCD");
    EXPECT_EQ(TFileOpenDialog(nullptr, data, 0, "Select Protocol File").Execute(), IDOK);
    EXPECT_EQ(data.FilterIndex, 2);
    EXPECT_EQ(ResolvePath(data.FileName), folder.Path() + "/07.pcd");
}

TEST_F(FileDialogTest, FolderBrowserAnswersAnExistingFolder)
{
    // chosen gives the starting folder and receives the folder picked.
    std::string chosen = folder.Path();
    // Names are typed as a person does, in the folder the dialog shows; a
    // folder that does not exist cannot be chosen.
    driver.AnswerFileDialog("MISSING");
    // MISSING is refused and the dialog stays open, so this second reply is the one taken.
    driver.AnswerFileDialog("DBASE");
    EXPECT_TRUE(BrowseForFolder(nullptr, "Choose the project folder", chosen));
    EXPECT_EQ(chosen, folder.Path() + "/DBASE");

    // On cancel, BrowseForFolder returns false and leaves its string as it was, even when that
    // string names no existing folder.
    driver.CancelFileDialog();
    std::string unchanged = "/nowhere";
    EXPECT_FALSE(BrowseForFolder(nullptr, nullptr, unchanged));
    EXPECT_EQ(unchanged, "/nowhere");

    // A caption of its own; the title then stands above the folders.
    driver.CancelFileDialog();
    std::string start = folder.Path() + "/DBASE";
    // The fourth argument becomes the window title and the second the prompt. start sets the
    // folder shown first.
    EXPECT_FALSE(BrowseForFolder(nullptr, "Select Bitmap Folder:", start, "Choose Directory"));
    ASSERT_FALSE(driver.FileDialogs().empty());
    EXPECT_EQ(driver.FileDialogs().back().title, "Choose Directory");
    EXPECT_EQ(driver.FileDialogs().back().prompt, "Select Bitmap Folder:");
    EXPECT_EQ(driver.FileDialogs().back().folder, folder.Path() + "/DBASE");
    // FileDialogs keeps every dialog shown in this test, so entry 0 is still the first browse.
    EXPECT_EQ(driver.FileDialogs()[0].title, "Choose the project folder");
}

}  // namespace

namespace {

// OK keeps the printer as set. Cancel resets it to the default printer, whose output file name is
// empty.
TEST(PrintSetupTest, OkKeepsTheChoiceAndCancelTakesTheDefaultPrinterBack)
{
    TTestDriver driver;
    TWindow frame(nullptr, "Plintorvaler 5.20");
    driver.Show(frame);
    TPrinter printer;
    // The output file name marks the printer's state, so the test can see whether Cancel replaced
    // it.
    printer.SetOutputFileName("/tmp/plv-print-setup.pdf");
    driver.AnswerPrintDialog(true);
    EXPECT_TRUE(PrinterSetup(&frame, printer));
    EXPECT_EQ(printer.GetOutputFileName(), "/tmp/plv-print-setup.pdf");
    driver.AnswerPrintDialog(false);
    EXPECT_FALSE(PrinterSetup(&frame, printer));
    EXPECT_EQ(printer.GetOutputFileName(), "") << "Cancel puts the default printer back";
}

}  // namespace
