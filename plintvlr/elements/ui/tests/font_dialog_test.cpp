// The font dialog driven as the engineer uses it: the listed fonts and their
// costs, choosing one (stored once, made the default, given to the selected
// elements), removing stored fonts, and the refusals.

#include "platform/ui/window_api.h"
#include "plintvlr/elements/tests/text_test_util.h"
#include "plintvlr/shell/tests/shell_fixture.h"

#include "platform/base/fnt_file.h"
#include "platform/ui/controls/list_box.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/elements/font_manager.h"
#include "plintvlr/elements/font_tree.h"
#include "plintvlr/elements/ui/font_dialog.h"

#include <fstream>

namespace {

// 240 x 112 pixels, 128 kB of memory, font "ANSI Zobrel 5x8".
constexpr int kLargePanel = 14;

// Each test gets a shell whose program folder holds a copy of every panel font file plus one extra
// fixed-cell font, and a freshly created project on the large panel type. The font tree is freed
// both here and in TearDown, so no test starts with a tree left by an earlier one.
class FontDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        REQUIRE_PANEL_FONTS(fonts_);
        RegisterElementsCoreServices();
        FreeFontTree();
        // Tests work on this copy, not on PLV_FONT_DIR itself, so deleting r16x24.fnt in one test
        // leaves the source folder untouched.
        const std::string folder = program_ + "/font";
        std::filesystem::create_directories(folder);
        for (const auto& file : std::filesystem::directory_iterator(PLV_FONT_DIR))
            if (file.path().extension() == ".fnt")
                std::filesystem::copy_file(file.path(), folder + "/" + file.path().filename().string());
        extraPath_ = folder + "/extra.fnt";
        // A fixed-cell panel font of our own, to have more faces than numbers.
        WriteBytes(extraPath_, PanelFontFile("QS Extra 6x8", 6));
        // The result is kept so TearDown unregisters the font only if it was registered, and so
        // the nine-fonts test can require it.
        extraAdded_ = AddFontResource(extraPath_.c_str()) > 0;
        // Start runs only after the folder is filled and the extra font registered, so whatever it
        // reads of the fonts already sees all of them.
        Start();
        adatabase& db = _QSglobals.NewDatabase();
        // A large panel's memory holds nine fonts.
        db.SetPanelType(kLargePanel);
        // A failed ASSERT here returns from SetUp, and the test body is not run.
        ASSERT_EQ(db.Create("FONTS"), 1);
        ASSERT_EQ(db.OpenProject("FONTS"), 1);
        ASSERT_NE(db.GetFontManager(), nullptr);
        // The panel scope is made last and, in TearDown, reset first, before the font resource and
        // the font tree are released.
        panel_ = std::make_unique<PanelScope>(kLargePanel);
    }
    void TearDown() override
    {
        panel_.reset();
        if (extraAdded_)
            RemoveFontResource(extraPath_.c_str());
        FreeFontTree();
        ShellTest::TearDown();
    }

    // Goes through the current database on each call rather than caching the manager.
    fontmanager& Fonts() { return *_QSglobals.GetDatabase().GetFontManager(); }

    fontDlg& Open()
    {
        // No pointer to the dialog is kept; tests reach it only through the returned reference and
        // close it with Cancel or OK.
        auto* dialog = new fontDlg(&Client(), nullptr);
        EXPECT_TRUE(dialog->Create());
        // Lets the dialog's creation messages run, so its list, selection and sample are filled
        // before the test reads them.
        driver.ProcessEvents();
        return *dialog;
    }

    std::vector<std::string> Lines(fontDlg& dialog)
    {
        std::vector<std::string> lines;
        // Lines are collected in list order, each with its name, a tab and its cost text.
        for (int i = 0; i < dialog.List().GetCount(); ++i)
            lines.push_back(dialog.List().GetString(i));
        return lines;
    }

    void Select(fontDlg& dialog, const std::string& shownName)
    {
        // The start index of -1 searches the whole list from the top.
        const int index = dialog.List().FindString(shownName.c_str(), -1);
        // In a void helper the ASSERT returns only from Select; the test goes on, and its later
        // checks show what followed.
        ASSERT_GE(index, 0) << shownName;
        // The item is clicked, not set directly, so the dialog's own selection handling runs as it
        // does for the engineer.
        driver.ClickListItem(dialog, IDC_FONT_LIST, index);
    }

    std::string LineOf(fontDlg& dialog, const std::string& shownName)
    {
        const int index = dialog.List().FindString(shownName.c_str(), -1);
        // An absent name gives an empty string, so EXPECT_EQ reports the missing line instead of
        // failing inside the helper.
        return index >= 0 ? dialog.List().GetString(index) : std::string();
    }

    static std::string Cost(const std::string& face)
    {
        // The expected cost is the face's file size as the font manager computes it, in decimal,
        // as the dialog shows it after the tab.
        return std::to_string(fontmanager::GetFontFileSize(face.c_str()));
    }

    PanelFontsScope fonts_;
    std::unique_ptr<PanelScope> panel_;
    std::string extraPath_;
    bool extraAdded_ = false;
};

}  // namespace

TEST_F(FontDialogTest, ListsShownNamesWithTheirCostAndSelectsTheDefault)
{
    // Font 2 is stored before opening, so its line shows "0 - Loaded" instead of a cost.
    ASSERT_EQ(Fonts().AddFont(2, "Zobrel R12x18"), fontmanager::AddResult::Added);
    fontDlg& dialog = Open();
    // Listed names differ from file faces: the line "ANSI QS 8x12" stands for the face "ANSI
    // Zobrel 8x12", and its cost is taken from the face.
    EXPECT_EQ(LineOf(dialog, "ANSI QS 8x12"), "ANSI QS 8x12\t" + Cost("ANSI Zobrel 8x12"));
    EXPECT_EQ(LineOf(dialog, "QS R12x18"), "QS R12x18\t0 - Loaded");
    EXPECT_EQ(LineOf(dialog, "ANSI QS 5x8"), "ANSI QS 5x8\t0 - Permanent");
    EXPECT_EQ(LineOf(dialog, "QS VZKA/MA 6x9"), "QS VZKA/MA 6x9\t" + Cost("QS VZKA/MA 6x9"));
    // No line shows a file face name; every line uses its listed name.
    for (const std::string& line : Lines(dialog))
        EXPECT_EQ(line.find("Zobrel"), std::string::npos) << line;
    EXPECT_EQ(dialog.SelectedFace(), "ANSI Zobrel 5x8") << "the default font's line";
    EXPECT_FALSE(driver.Control(dialog, IDC_FONT_REMOVE)->IsWindowEnabled()) << "the panel's own font stays";
    EXPECT_EQ(dialog.Sample().GetFace(), "ANSI Zobrel 5x8");
    EXPECT_GT(dialog.Usage().GetTotal(), 0);
    EXPECT_TRUE(Screenshot(Frame(), "font_dialog"));
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
}

// At the keyboard: the dialog opens in the font list, where the arrows
// choose, and its buttons are reached with their letters.
TEST_F(FontDialogTest, OpensInTheFontListWithItsButtonsLettered)
{
    fontDlg& dialog = Open();
    EXPECT_EQ(GetFocus(), dialog.List().GetHandle());
    EXPECT_EQ(driver.KeyboardFaults(dialog), std::vector<std::string>{});
    driver.PressKey('C', MK_ALT);
    driver.ProcessEvents();
    EXPECT_FALSE(dialog.IsWindow()) << "Alt+C is Cancel";
}

TEST_F(FontDialogTest, OkStoresTheChosenFaceOnceUnderItsFileFaceAndGivesItToTheSelection)
{
    fontDlg& dialog = Open();
    // Choosing a line already updates the sample to the file face, before OK.
    Select(dialog, "ANSI QS 8x12");
    EXPECT_EQ(dialog.Sample().GetFace(), "ANSI Zobrel 8x12");
    driver.Click(dialog, IDOK);
    driver.ProcessEvents();
    // The first free number is 1, so the chosen face is stored there, made the default, and given
    // to the selected element.
    EXPECT_EQ(Fonts().FindFont("ANSI Zobrel 8x12"), 1);
    EXPECT_EQ(Fonts().GetDefaultFont(), 1);
    EXPECT_EQ(panel_->Editor().font, 1);
    EXPECT_GT(_QSglobals.GetDatabase().GetSystemRecordLength(181), 0);

    // Chosen again: not stored a second time.
    fontDlg& again = Open();
    // Now stored, the same line costs nothing and is selected as the default when the dialog
    // opens.
    EXPECT_EQ(LineOf(again, "ANSI QS 8x12"), "ANSI QS 8x12\t0 - Loaded");
    EXPECT_EQ(again.SelectedFace(), "ANSI Zobrel 8x12");
    driver.Click(again, IDOK);
    driver.ProcessEvents();
    // Number 2 being the first free one shows that the second OK stored nothing new.
    EXPECT_EQ(Fonts().FindFreeNumber(), 2);
}

TEST_F(FontDialogTest, RemoveRefusesTheDefaultAndTurnsAStoredLineBackIntoItsCost)
{
    ASSERT_EQ(Fonts().AddFont(1, "Zobrel H12x18"), fontmanager::AddResult::Added);
    ASSERT_EQ(Fonts().AddFont(2, "Zobrel T12x18"), fontmanager::AddResult::Added);
    // Font 1 is made the default, so the dialog opens on its line.
    Fonts().SetDefaultFont(1);
    fontDlg& dialog = Open();
    EXPECT_EQ(dialog.SelectedFace(), "Zobrel H12x18");
    // Unlike the panel's own font, a stored default can be chosen for Remove; the refusal comes
    // when Remove is clicked.
    EXPECT_TRUE(driver.Control(dialog, IDC_FONT_REMOVE)->IsWindowEnabled());
    // The answer is queued before the click so the modal message box is closed at once.
    driver.AnswerMessageBox(IDOK);
    driver.Click(dialog, IDC_FONT_REMOVE);
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Font Choice Problem");
    EXPECT_EQ(Fonts().FindFont("Zobrel H12x18"), 1);

    // After a stored non-default font is removed, its line shows its cost again, as for any face
    // not stored.
    Select(dialog, "QS T12x18");
    driver.Click(dialog, IDC_FONT_REMOVE);
    EXPECT_EQ(Fonts().FindFont("Zobrel T12x18"), -1);
    EXPECT_EQ(LineOf(dialog, "QS T12x18"), "QS T12x18\t" + Cost("Zobrel T12x18"));
    EXPECT_EQ(_QSglobals.GetDatabase().GetSystemRecordLength(182), 0);
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
}

TEST_F(FontDialogTest, WithNineFontsStoredATenthIsRefusedAndNothingStored)
{
    ASSERT_TRUE(extraAdded_);
    // Nine different faces fill numbers 1 to 9, all the large panel's memory holds; the extra font
    // is a tenth face outside this list.
    const char* faces[] = {"ANSI Zobrel 8x12", "ANSI Zobrel 8x14", "QS VZKA/MA 6x9", "Zobrel H12x18", "Zobrel H16x24",
                           "Zobrel R12x18",    "Zobrel R16x24",    "Zobrel T12x18",  "Zobrel T16x24"};
    for (int n = 1; n <= 9; ++n)
        ASSERT_EQ(Fonts().AddFont(n, faces[n - 1]), fontmanager::AddResult::Added) << faces[n - 1];
    fontDlg& dialog = Open();
    Select(dialog, "QS Extra 6x8");
    driver.AnswerMessageBox(IDOK);
    driver.Click(dialog, IDOK);
    driver.ProcessEvents();
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_NE(driver.MessageBoxes().back().text.find("nine fonts"), std::string::npos);
    EXPECT_EQ(Fonts().FindFont("QS Extra 6x8"), -1);
    // No default was set in this test, so it stays at 0, and the element's font stays -1.
    EXPECT_EQ(Fonts().GetDefaultFont(), 0);
    EXPECT_EQ(panel_->Editor().font, -1);
    // A refused choice leaves the dialog open.
    EXPECT_TRUE(dialog.IsWindow()) << "the dialog stays for another choice";
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
}

TEST_F(FontDialogTest, AFileThatCannotBeReadChangesNeitherTheDefaultNorTheSelection)
{
    fontDlg& dialog = Open();
    Select(dialog, "QS R16x24");
    // The file is deleted after its line is chosen, so the failure happens only when OK reads it.
    std::filesystem::remove(program_ + "/font/r16x24.fnt");
    driver.AnswerMessageBox(IDOK);
    driver.Click(dialog, IDOK);
    driver.ProcessEvents();
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_EQ(driver.MessageBoxes().back().caption, "File access error");
    // The message names the full path of the missing file in the program's font folder.
    EXPECT_EQ(driver.MessageBoxes().back().text, "Failed to get data from file: " + program_ + "/font/r16x24.fnt");
    EXPECT_EQ(Fonts().GetDefaultFont(), 0);
    EXPECT_EQ(Fonts().FindFont("Zobrel R16x24"), -1);
    EXPECT_EQ(panel_->Editor().font, -1);
    dialog.SendMessage(WM_COMMAND, IDCANCEL);
    driver.ProcessEvents();
}
