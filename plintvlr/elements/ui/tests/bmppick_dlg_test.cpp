// The bitmap picker driven as the engineer uses it: the library's bitmaps,
// "Null BMP" and the two-colour files of the bitmap folder; choosing,
// importing, removing, browsing to another folder; the bitmap button that
// opens it.

#include "plintvlr/db/tests/project_fixture.h"

#include "platform/base/paths.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/help.h"
#include "platform/ui/window_api.h"
#include "platform/ui/testing/test_driver.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/controls/bmpbtn.h"
#include "plintvlr/shell/controls/control_pictures.h"
#include "plintvlr/shell/database_answers.h"

#include <QDir>
#include <QFontMetrics>
#include <QWidget>

#include <cstdlib>

namespace {

// A blank picture of the given size. With the default 1 bit it is two-colour, the only kind the
// picker lists; 4, 8 and 24 bits give the kinds it leaves out.
TDib Picture(int width, int height, int bits = 1)
{
    return TDib(width, height, bits);
}

class BitmapPickerTest : public ProjectFixture {
protected:
    // Each test opens a fresh project with an empty bitmap library, no remembered picker folder,
    // and a bitmap folder of seven files under program_.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The shell shows what the database says, as in the program.
        RegisterDatabaseAnswers();
        RegisterControlPictures();
        RegisterBitmapPickerResources();
        CreateAndOpen("PICKER", 14);
        // The library and remembered folder are emptied both here and in TearDown, so no test sees
        // another test's bitmaps or folder.
        GetBitmapLibrary().ClearAll();
        BitmapPickerFolder().clear();
        bitmaps_ = program_ + "/bitmaps";
        ASSERT_TRUE(MakeDir(bitmaps_));
        // Only pump and valve qualify. colour16, colour256 and photo are not two-colour, and tiny
        // and broken cannot be read, which makes the "5 files left out" the first test expects.
        ASSERT_EQ(Picture(16, 8).WriteFile(bitmaps_ + "/pump.bmp"), DibError::None);
        ASSERT_EQ(Picture(16, 8, 4).WriteFile(bitmaps_ + "/colour16.bmp"), DibError::None);
        ASSERT_EQ(Picture(16, 8, 8).WriteFile(bitmaps_ + "/colour256.bmp"), DibError::None);
        ASSERT_TRUE(WriteWholeFile(bitmaps_ + "/tiny.bmp", "BM0123456789"));
        ASSERT_TRUE(WriteWholeFile(bitmaps_ + "/broken.bmp", "BM this is not a bitmap at all"));
        // The upper-case extension still lists, as "valve".
        ASSERT_EQ(Picture(24, 12).WriteFile(bitmaps_ + "/valve.BMP"), DibError::None);
        ASSERT_EQ(Picture(8, 8, 24).WriteFile(bitmaps_ + "/photo.bmp"), DibError::None);
    }
    void TearDown() override
    {
        GetBitmapLibrary().ClearAll();
        BitmapPickerFolder().clear();
        ProjectFixture::TearDown();
    }

    // Dereferences the cast result, so the pick list must be a TListBox.
    static TListBox& List(TDialog& d) { return *dynamic_cast<TListBox*>(d.ChildWithId(IDC_PICK_LIST)); }
    static std::vector<std::string> Texts(TDialog& d)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < List(d).GetCount(); ++i)
            texts.push_back(List(d).GetString(i));
        return texts;
    }
    static bool RemoveEnabled(TDialog& d) { return d.ChildWithId(IDC_PICK_REMOVE)->IsWindowEnabled(); }
    static std::string Field(TDialog& d, int id) { return d.ChildWithId(id)->GetWindowText(); }

    // Runs the picker on `slot` with the script; the slot afterwards.
    int Pick(int slot, std::function<void(TDialog&)> script, bool allowFiles = true)
    {
        // The owner window is shown so the picker has a live parent.
        TWindow owner(nullptr, "owner");
        driver.Show(owner);
        // The script runs once the picker's dialog is up. The slot is read back afterwards because
        // the picker writes it through the pointer passed to it.
        driver.OnNextDialog(std::move(script));
        bmppickDlg picker(&owner, TResId(), GetBitmapLibrary(), allowFiles, 1, &slot);
        EXPECT_EQ(picker.Execute(), IDCANCEL);
        return slot;
    }

    TTestDriver driver;
    std::string bitmaps_;
};

}  // namespace

TEST_F(BitmapPickerTest, AnEmptyLibraryShowsNullBmpAndTheFoldersTwoColourFiles)
{
    const int slot = Pick(5, [&](TDialog& d) {
        // 16-, 256-colour and 24-bit pictures, tiny and unreadable files are
        // left out, and the dialog says so.
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP", "pump", "valve"}));
        EXPECT_EQ(Field(d, IDC_PICK_LEFT_OUT), "5 files left out: 3 not two-colour, 2 unreadable");
        // The folder is shown as this system writes paths.
        EXPECT_EQ(Field(d, IDC_PICK_FOLDER), program_ + "/bitmaps/");
        // Item 2 is valve, 24 by 12. Twenty-four one-bit pixels take 3 bytes, and BMP rows are
        // padded to 4 bytes, which gives the 48.
        driver.ClickListItem(d, IDC_PICK_LIST, 2);
        EXPECT_EQ(Field(d, IDC_PICK_X), "24");
        EXPECT_EQ(Field(d, IDC_PICK_Y), "12");
        EXPECT_EQ(Field(d, IDC_PICK_BYTES), "48");  // 12 rows of 4 bytes
        // Choosing Null BMP and pressing OK leaves the slot at kNullIndex.
        driver.ClickListItem(d, IDC_PICK_LIST, 0);
        driver.Click(d, IDC_PICK_OK);
    });
    EXPECT_EQ(slot, bmppickDlg::kNullIndex);
    // The remembered folder uses backslashes, though the field shows it with forward slashes.
    EXPECT_EQ(BitmapPickerFolder(), program_ + "\\bitmaps\\");
}

TEST_F(BitmapPickerTest, OpensOnTheCurrentBitmapAndRemovesOnlyLibraryBitmaps)
{
    TQSBitmaps& library = GetBitmapLibrary();
    ASSERT_EQ(library.SetSlot(3, Picture(8, 8), "ALPHA"), 1);
    ASSERT_EQ(library.SetSlot(7, Picture(10, 6), "BETA"), 1);
    // Opening on slot 7 selects BETA at list index 2. Null BMP comes first, then the library
    // bitmaps in slot order, then the folder's files.
    const int slot = Pick(7, [&](TDialog& d) {
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP", "ALPHA", "BETA", "pump", "valve"}));
        EXPECT_EQ(List(d).GetSelIndex(), 2);
        EXPECT_EQ(Field(d, IDC_PICK_X), "10");
        EXPECT_TRUE(RemoveEnabled(d));
        const struct {
            int item;
            bool removable;
        } clicks[] = {{0, false}, {3, false}, {1, true}};
        for (const auto& c : clicks) {
            driver.ClickListItem(d, IDC_PICK_LIST, c.item);
            EXPECT_EQ(RemoveEnabled(d), c.removable) << c.item;
        }
        // A screenshot is saved to PLV_SCREENSHOT_DIR while ALPHA is selected.
        const QImage shot = driver.Grab(d);
        QDir().mkpath(PLV_SCREENSHOT_DIR);
        shot.save(PLV_SCREENSHOT_DIR "/bitmap_picker.png");
        // Removes ALPHA, the entry clicked last. Afterwards nothing is selected and Remove is
        // disabled.
        driver.Click(d, IDC_PICK_REMOVE);
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP", "BETA", "pump", "valve"}));
        EXPECT_EQ(List(d).GetSelIndex(), -1);
        EXPECT_FALSE(RemoveEnabled(d));
        driver.Click(d, IDCANCEL);
    });
    // The removal has already reached the library, although the dialog is cancelled and the slot
    // stays 7.
    EXPECT_EQ(slot, 7);
    EXPECT_FALSE(library.HasBitmap(3));
    EXPECT_TRUE(library.HasBitmap(7));
}

// A remove whose delete the project refuses (a full disk here) keeps the
// bitmap stored, in its slot and listed; the project's message says why.
TEST_F(BitmapPickerTest, ARemoveTheProjectRefusesKeepsTheBitmap)
{
    TQSBitmaps& library = GetBitmapLibrary();
    int slot = -1;
    // ImportFile puts pump into the first free slot and reports that slot.
    ASSERT_TRUE(library.ImportFile(bitmaps_ + "/pump.bmp", 0, slot, false));
    // The record key is slot + 1, so slot 0 is record 1.
    const auto stored = Read(Db(), kTableBitmaps, static_cast<std::uint32_t>(slot + 1));
    ASSERT_FALSE(stored.empty());
    Pick(slot, [&](TDialog& d) {
        const std::vector<std::string> listed = Texts(d);
        ASSERT_EQ(List(d).GetSelIndex(), 1);
        // The project's error box is answered in advance. File writes fail only while Remove is
        // clicked, and Reset restores them straight after.
        driver.AnswerMessageBox(IDOK);
        FileFaults::FailAllWritesFrom(1);
        driver.Click(d, IDC_PICK_REMOVE);
        FileFaults::Reset();
        // The list, the selection and the Remove button are all as they were before the click.
        EXPECT_EQ(Texts(d), listed);
        EXPECT_EQ(List(d).GetSelIndex(), 1);
        EXPECT_TRUE(RemoveEnabled(d));
        driver.Click(d, IDCANCEL);
    });
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Could not Delete Record");
    EXPECT_TRUE(library.HasBitmap(slot));
    // The stored record keeps its bytes.
    EXPECT_EQ(Read(Db(), kTableBitmaps, static_cast<std::uint32_t>(slot + 1)), stored);
}

TEST_F(BitmapPickerTest, AFileIsImportedIntoTheFirstFreeSlot)
{
    TQSBitmaps& library = GetBitmapLibrary();
    // Slots 0 and 1 are taken, so the import goes to slot 2.
    ASSERT_EQ(library.SetSlot(0, Picture(8, 8), "ALPHA"), 1);
    ASSERT_EQ(library.SetSlot(1, Picture(8, 4), "BETA"), 1);
    const int slot = Pick(0, [&](TDialog& d) {
        driver.ClickListItem(d, IDC_PICK_LIST, 3);  // "pump"
        driver.Click(d, IDC_PICK_OK);
    });
    EXPECT_EQ(slot, 2);
    ASSERT_TRUE(library.HasBitmap(2));
    EXPECT_EQ(library.GetName(2), "pump");
    EXPECT_EQ(library.GetDib(2)->Width(), 16);

    // Cancel, and OK on a picture too large to import, keep the slot.
    EXPECT_EQ(Pick(2, [&](TDialog& d) { driver.Click(d, IDCANCEL); }), 2);
    // 2048 one-bit pixels take 256 bytes per row, and 256 rows of them make the 65536 bytes.
    ASSERT_EQ(Picture(2048, 256).WriteFile(bitmaps_ + "/huge.bmp"), DibError::None);  // 65536 bytes of rows
    const int kept = Pick(2, [&](TDialog& d) {
        // pump is now library entry 3, so the folder's files start at index 4, with huge first.
        ASSERT_EQ(List(d).GetString(4), "huge");
        driver.ClickListItem(d, IDC_PICK_LIST, 4);
        driver.AnswerMessageBox(IDOK);
        driver.Click(d, IDC_PICK_OK);
    });
    EXPECT_EQ(kept, 2);
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_EQ(driver.MessageBoxes().back().text,
              "The selected bitmap is too large for display on this Quellstor.. Modify the bitmap or choose another.");
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Application Message");
    // The refused import used no slot, so 3 is still the first free one.
    EXPECT_EQ(library.FindFreeSlot(), 3);
}

TEST_F(BitmapPickerTest, BrowsingReplacesTheFilesAndKeepsTheLibrary)
{
    ASSERT_EQ(GetBitmapLibrary().SetSlot(4, Picture(8, 8), "ALPHA"), 1);
    const std::string other = program_ + "/other";
    ASSERT_TRUE(MakeDir(other));
    ASSERT_EQ(Picture(8, 8).WriteFile(other + "/gauge.bmp"), DibError::None);
    Pick(-1, [&](TDialog& d) {
        // The folder dialog's answer is queued before Browse is clicked.
        driver.AnswerFileDialog(other);
        driver.Click(d, IDC_PICK_BROWSE);
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP", "ALPHA", "gauge"}));
        EXPECT_EQ(Field(d, IDC_PICK_FOLDER), other + "/");
        // The other folder holds only a two-colour file, so nothing is left out.
        EXPECT_EQ(Field(d, IDC_PICK_LEFT_OUT), "");
        driver.Click(d, IDCANCEL);
    });
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    EXPECT_EQ(driver.FileDialogs()[0].title, "Choose Directory");
    EXPECT_EQ(driver.FileDialogs()[0].prompt, "Select Bitmap Folder:");
    // The folder dialog starts at the folder shown before browsing.
    EXPECT_EQ(driver.FileDialogs()[0].folder, bitmaps_);
    // The folder stays for the next picker.
    EXPECT_EQ(BitmapPickerFolder(), other + "\\");
    // A new picker opens on the folder remembered from the browse.
    Pick(-1, [&](TDialog& d) {
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP", "ALPHA", "gauge"}));
        driver.Click(d, IDCANCEL);
    });
}

TEST_F(BitmapPickerTest, WithoutFilesOnlyTheLibraryAndNoBrowsing)
{
    // The help request count is taken first, so only this test's request is counted.
    const std::size_t helps = HelpRequests().size();
    Pick(-1, [&](TDialog& d) {
        // With allowFiles false, only Null BMP and the library are listed, and the library is
        // empty here.
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP"}));
        EXPECT_FALSE(d.ChildWithId(IDC_PICK_BROWSE)->IsWindowEnabled());
        driver.AnswerMessageBox(IDOK);  // no help is installed here
        driver.Click(d, IDC_PICK_HELP);
        driver.Click(d, IDCANCEL);
    }, false);
    ASSERT_EQ(HelpRequests().size(), helps + 1);
    EXPECT_EQ(HelpRequests().back().command, HELP_CONTEXT);
    EXPECT_EQ(HelpRequests().back().data, 45u);
}

TEST_F(BitmapPickerTest, TheDefaultFolderIsBitmapsInTheProgramFolder)
{
    // The default folder is built from the program directory, which here is the root of C.
    _QSglobals.SetProgramDirectory("C:\\");
    Pick(-1, [&](TDialog& d) { driver.Click(d, IDCANCEL); });
    EXPECT_EQ(BitmapPickerFolder(), "C:\\bitmaps\\");

    // The main frame's set-up empties it again.
    RegisterBitmapPicker();
    RunFrameSetupSteps();
    EXPECT_EQ(BitmapPickerFolder(), "");
}

TEST_F(BitmapPickerTest, TheShippedBitmapFolderOffersEveryFileItHolds)
{
    // The test fails, rather than being skipped, when PLV_TEST_SOURCE_DIR is unset.
    const char* source = std::getenv("PLV_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    // Pointing the program directory at data makes its bitmaps subfolder the picker's default.
    _QSglobals.SetProgramDirectory(std::string(source) + "/data");
    Pick(-1, [&](TDialog& d) {
        EXPECT_EQ(Texts(d), std::vector<std::string>({"Null BMP", "lamp", "pump", "tank", "valve"}));
        EXPECT_EQ(Field(d, IDC_PICK_LEFT_OUT), "");
        driver.ClickListItem(d, IDC_PICK_LIST, 2);
        QDir().mkpath(PLV_SCREENSHOT_DIR);
        driver.Grab(d).save(PLV_SCREENSHOT_DIR "/bitmap_picker_shipped.png");
        driver.Click(d, IDCANCEL);
    });
}

// The name under each picture is whole: inside the frame drawn round the
// entry, as wide as its text, and cut with "..." where the column is too narrow.
TEST_F(BitmapPickerTest, EntryNamesAreWholeInsideTheirFrames)
{
    // Red pictures, so that the only black in an entry is its name.
    TDib red = Picture(16, 8);
    // Both palette entries are red, so any pixel dark enough to pass the grey test below belongs
    // to the name.
    red.SetColor(0, DibColor{255, 0, 0});
    red.SetColor(1, DibColor{255, 0, 0});
    ASSERT_EQ(GetBitmapLibrary().SetSlot(0, red, "ALPHA"), 1);
    // Twelve Ms make a name wider than the column, so it must be cut.
    ASSERT_EQ(GetBitmapLibrary().SetSlot(1, red, "MMMMMMMMMMMM"), 1);
    Pick(-1, [&](TDialog& d) {
        TListBox& list = List(d);
        ASSERT_EQ(list.GetString(1), "ALPHA");
        // Entry 0 is selected so that neither measured entry is the selected one.
        list.SetSelIndex(0);
        const QImage shot = driver.Grab(list);
        const QFontMetrics metrics(list.GetWidget()->font());
        const int bar = GetSystemMetrics(SM_CYHSCROLL);
        for (int index : {1, 2}) {
            SCOPED_TRACE(list.GetString(index));
            TRect item;
            ASSERT_NE(list.GetItemRect(index, item), LB_ERR);
            // Inside the 3-pixel frame, whose bottom lies a scroll bar's height up.
            const TRect inner(item.left + 3, item.top + 3, item.right - 3, item.bottom - bar - 1 - 3);
            // The bounding box of dark pixels starts inverted, so right < left afterwards means no
            // name was drawn.
            int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
            for (int y = item.top; y < item.bottom; ++y) {
                for (int x = item.left; x < item.right; ++x) {
                    // Pixels with a grey level above 60 count as background.
                    if (qGray(shot.pixel(x, y)) > 60)
                        continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            ASSERT_GE(right, left) << "no name drawn";
            EXPECT_GE(left, inner.left);
            EXPECT_LT(right, inner.right);
            EXPECT_LT(bottom, inner.bottom);
            const std::string name = list.GetString(index);
            // The width is checked only for a name that fits, because a cut name is narrower than
            // its full text. The check allows 3 pixels of slack.
            if (metrics.horizontalAdvance(QString::fromStdString(name)) <= inner.Width()) {
                EXPECT_GE(right - left + 3, metrics.horizontalAdvance(QString::fromStdString(name)));
            }
        }
        driver.Click(d, IDCANCEL);
    });
}

TEST_F(BitmapPickerTest, TheBitmapButtonOpensThePicker)
{
    ASSERT_EQ(GetBitmapLibrary().SetSlot(3, Picture(8, 8), "ALPHA"), 1);
    RegisterBitmapPicker();
    RegisterBmpbtnClass();
    // A dialog whose only control is a Bmpbtn with id 949.
    RegisterDialogTemplate(4711, {"Buttons", 0, 0, 100, 60, WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, {
        Control("", 949, "Bmpbtn", WS_TABSTOP, 10, 10, 23, 21),
    }});
    TDialog host(nullptr, 4711);
    auto* button = new Bmpbtn(&host, 949);
    // kNoBitmap makes the picker open with Null BMP selected.
    button->SetSelectedIndex(kNoBitmap);
    driver.Show(host);
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_NE(dynamic_cast<bmppickDlg*>(&d), nullptr);
        EXPECT_EQ(List(d).GetSelIndex(), 0);  // "Null BMP"
        driver.ClickListItem(d, IDC_PICK_LIST, 1);
        driver.Click(d, IDC_PICK_OK);
    });
    driver.Click(host, 949);
    // Item 1 is ALPHA, stored in slot 3; the button holds 4 for it.
    EXPECT_EQ(button->GetSelectedIndex(), 4);
}
