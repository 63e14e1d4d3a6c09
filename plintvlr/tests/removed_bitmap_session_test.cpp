// A library bitmap that page elements show, removed in the bitmap picker
// after its question: the elements show no picture, as the question said,
// their report line says which bitmap is missing, and they go on showing
// none when the next picture is placed from a file and after the project is
// opened again; the new picture takes another number. The pictures of the
// button styles that push buttons are drawn from are not the engineer's to
// remove: the picker does not offer them.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/ui/bmppick_dlg.h"
#include "plintvlr/pageedit/page_record.h"
#include "platform/base/files.h"
#include "platform/ui/controls/list_box.h"

#include <functional>
#include <string>
#include <vector>

namespace {

TDib Picture(int width, int height, int seed)
{
    TDib dib(width, height, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib.SetPixelIndex(x, y, ((x + y + seed) % 3) == 0 ? 1 : 0);
    return dib;
}

class RemovedBitmapSession : public PageSession {
protected:
    // Runs the picker on `slot` with the script; the slot it hands back.
    int Pick(int slot, std::function<void(TDialog&)> script)
    {
        driver.OnNextDialog(std::move(script));
        bmppickDlg picker(&Frame(), TResId(), GetBitmapLibrary(), true, 1, &slot);
        EXPECT_EQ(picker.Execute(), IDCANCEL);
        return slot;
    }
    void Choose(TDialog& d, const std::string& name)
    {
        auto* list = dynamic_cast<TListBox*>(d.ChildWithId(IDC_PICK_LIST));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetString(i) == name) {
                driver.ClickListItem(d, IDC_PICK_LIST, i);
                return;
            }
        FAIL() << name << " is not listed";
    }
    void AddPicture(std::uint16_t number, int left)
    {
        auto element = std::make_unique<BitmapElem>(TPoint{left, 400}, TPoint{left + 320, 560});
        element->SetInitialBitmap(number);
        ASSERT_TRUE(Model().AddElement(std::move(element)));
    }
};

}  // namespace

TEST_F(RemovedBitmapSession, ARemovedBitmapsNumberPassesToNoNewPicture)
{
    MakeProject("PICTURES", [] {});
    RegisterProgram();
    Start();
    const std::string folder = program_ + "/pictures";
    ASSERT_TRUE(MakeDir(folder));
    for (const auto& [name, seed] : {std::pair{"pump", 1}, std::pair{"lamp", 2}, std::pair{"tank", 3}})
        ASSERT_EQ(Picture(16, 8, seed).WriteFile(folder + "/" + name + ".bmp"), DibError::None);
    BitmapPickerFolder() = folder + "\\";
    TQSBitmaps& library = GetBitmapLibrary();
    int pump = -1;
    int lamp = -1;
    ASSERT_TRUE(library.ImportFile(folder + "/pump.bmp", 0, pump, false));
    ASSERT_TRUE(library.ImportFile(folder + "/lamp.bmp", 1, lamp, false));
    // Page 1 shows both, as the page editor stores it.
    AddPicture(static_cast<std::uint16_t>(pump + 1), 400);
    AddPicture(static_cast<std::uint16_t>(lamp + 1), 1200);
    ASSERT_TRUE(Model().SavePage(PageRecord::kPageMode, 1));
    const std::string page = Stored(1);

    // Remove "pump", Yes to the question; then "tank" placed from its file.
    const int tank = Pick(lamp, [&](TDialog& d) {
        Choose(d, "pump");
        driver.AnswerMessageBox(IDYES);
        driver.Click(d, IDC_PICK_REMOVE);
        Choose(d, "tank");
        driver.Click(d, IDC_PICK_OK);
    });
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("pump"), std::string::npos) << driver.MessageBoxes()[0].text;
    EXPECT_FALSE(library.HasBitmap(pump));
    ASSERT_NE(tank, lamp);
    EXPECT_NE(tank, pump) << "the pump elements would show the tank";
    ASSERT_TRUE(library.HasBitmap(tank));
    EXPECT_EQ(library.GetName(tank), "tank");
    EXPECT_EQ(Stored(1), page);
    // The page report says which bitmap is missing, not the name of an
    // empty slot.
    ReportLines report;
    Model().GetElements()[0]->Describe(1, report, 0);
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[1], "Bitmap name bitmap " + std::to_string(pump + 1) +
                            ", which the project's bitmap library does not hold");

    // Opened again: the pump's number still shows nothing and is passed over.
    End();
    // The names file says what the library held when the program ended,
    // though the project was not closed.
    std::string names;
    ASSERT_TRUE(ReadWholeFile(program_ + "/DBASE/PICTURES/BITMAPS.NAM", names));
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(names.substr(at, end - at));
    ASSERT_EQ(lines.size(), 300u);
    EXPECT_EQ(lines[static_cast<std::size_t>(pump)], "Bitmap-1") << "removed";
    EXPECT_EQ(lines[static_cast<std::size_t>(lamp)], "lamp");
    EXPECT_EQ(lines[static_cast<std::size_t>(tank)], "tank");
    Start();
    EXPECT_FALSE(GetBitmapLibrary().HasBitmap(pump));
    EXPECT_TRUE(GetBitmapLibrary().HasBitmap(tank));
    EXPECT_NE(GetBitmapLibrary().FindFreeSlot(), pump);
    // The lamp's remove names the page that shows the lamp.
    Pick(lamp, [&](TDialog& d) {
        Choose(d, "lamp");
        driver.AnswerMessageBox(IDNO);
        driver.Click(d, IDC_PICK_REMOVE);
        driver.Click(d, IDCANCEL);
    });
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_NE(driver.MessageBoxes()[1].text.find("\n    Page 1: bitmap\n"), std::string::npos)
        << driver.MessageBoxes()[1].text;
    EXPECT_TRUE(GetBitmapLibrary().HasBitmap(lamp));
}

TEST_F(RemovedBitmapSession, AButtonStylesPicturesAreNotOfferedForRemoval)
{
    MakeProject("BUTTONS", [] {});
    RegisterProgram();
    Start();
    // A push button saved on page 1 puts its style's pictures into the
    // library, where the picker lists them.
    ASSERT_TRUE(Model().AddElement(std::make_unique<ButtonElem>(TRect(0, 160, 1280, 800))));
    ASSERT_TRUE(Model().SavePage(PageRecord::kPageMode, 1));
    TQSBitmaps& library = GetBitmapLibrary();
    std::vector<int> faces;
    for (int slot = 0; slot < TQSBitmaps::kSlotCount; ++slot)
        if (library.IsStyleBitmap(slot))
            faces.push_back(slot);
    ASSERT_FALSE(faces.empty());
    for (const int slot : faces) {
        EXPECT_EQ(library.GetName(slot).rfind("RESERV", 0), 0u) << library.GetName(slot);
        // Where it is used, as a question about it would name it.
        EXPECT_EQ(FindUses(UseKind::Bitmap, static_cast<std::uint32_t>(slot + 1)),
                  std::vector<std::string>{"Page 1: push button"});
    }
    const std::string page = Stored(1);

    int listed = 0;
    Pick(-1, [&](TDialog& d) {
        auto* list = dynamic_cast<TListBox*>(d.ChildWithId(IDC_PICK_LIST));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i) {
            if (list->GetString(i).rfind("RESERV", 0) != 0)
                continue;
            ++listed;
            driver.ClickListItem(d, IDC_PICK_LIST, i);
            EXPECT_FALSE(driver.Control(d, IDC_PICK_REMOVE)->IsWindowEnabled()) << "entry " << i;
            if (listed == 1)
                Screenshot(d, "bitmap_picker_button_style_picture");
            // Nor does the command sent another way remove it.
            d.SendMessage(WM_COMMAND, IDC_PICK_REMOVE);
        }
        driver.Click(d, IDCANCEL);
    });
    EXPECT_EQ(listed, static_cast<int>(faces.size()));
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
    for (const int slot : faces)
        EXPECT_TRUE(library.HasBitmap(slot)) << slot;
    EXPECT_EQ(Stored(1), page);
}
