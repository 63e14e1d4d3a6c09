// The sheets of the lines element and of rectangles, circles and frames,
// opened through the elements' Edit slot: the style page changes the
// element at once and puts it back on Cancel, the Fill page comes and goes
// with the filled style, and the pages a sheet has follow the panel type.

#include "page_test_util.h"

#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/fill_page.h"
#include "plintvlr/elements/ui/line_style_page.h"
#include "plintvlr/elements/ui/tag_mask_page.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/ui/controls/tab_control.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Titles = std::vector<std::string>;

// Each test builds an element on its own stack, opens its sheet through the element's Edit, works
// its pages with the driver, and closes it with OK or Cancel.
class ShapeSheets : public PagesTest {
protected:
    // Opens the element's sheet as the page editor does, and finds it.
    TDynFillSheet& Edit(SizeRect& element)
    {
        // Edit opens the sheet in the MDI client; the loop below searches every host's children
        // and keeps the last live TDynFillSheet it meets.
        element.Edit(&Client());
        driver.ProcessEvents();
        TDynFillSheet* sheet = nullptr;
        for (TWindow* host : Client().GetChildren()) {
            for (TWindow* child : host->GetChildren()) {
                if (auto* s = dynamic_cast<TDynFillSheet*>(child); s && s->IsWindow())
                    sheet = s;
            }
        }
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    // The style page is expected at index 0 in every sheet these tests open.
    static TLineStylePage& StylePage(TDynFillSheet& sheet) { return *dynamic_cast<TLineStylePage*>(sheet.GetPage(0)); }

    static Titles PageTitles(TDynFillSheet& sheet)
    {
        Titles titles;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            titles.push_back(sheet.GetPage(i)->GetTitle());
        return titles;
    }

    static Bytes Record(const SizeRect& element)
    {
        // The element's record bytes serve as a full snapshot, so Cancel can be checked by
        // comparing them before and after.
        return RecordOf(element, 512);
    }

    static LinesElem Lines()
    {
        // Three points, width 3, giving a lines element whose width differs from the width 1 a
        // filled style sets.
        LinesElem lines({{400, 400}, {1400, 900}, {2000, 500}});
        lines.SetLineWidth(3);
        return lines;
    }
    // A figure of w x h pixels at (10, 10).
    static TRegFigElem Figure(int kind, int w = 60, int h = 30)
    {
        // Width and height are given in pixels and converted to element units from the fixed
        // corner (200, 200).
        return TRegFigElem(kind, {200, 200}, {200 + w * kUnitsPerPixel, 200 + h * kUnitsPerPixel});
    }
};

}  // namespace

TEST_F(ShapeSheets, TheFilledStyleGreysTheWidthAndBringsTheFillPage)
{
    LinesElem lines = Lines();
    TRegFigElem rectangle = Figure(TRegFigElem::kRectangle);
    TRegFigElem circle = Figure(TRegFigElem::kCircle);
    // Each element is listed twice, as a SizeRect to open and as a TLineStyle to check, and the
    // caption is the expected host title.
    const struct {
        SizeRect* element;
        TLineStyle* style;
        const char* open;
        const char* filled;
        const char* caption;
    } cases[] = {
        {&lines, &lines, "&Lines", "&Shape", "Lines/Shape"},
        {&rectangle, &rectangle, "&Unfilled", "&Filled", "Rectangle"},
        {&circle, &circle, "&Unfilled", "&Filled", "Circle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Width 3 is set first so the switch to the filled style can be seen dropping it to 1.
        c.style->SetLineWidth(3);
        TDynFillSheet& sheet = Edit(*c.element);
        EXPECT_EQ(sheet.GetHost()->GetWindowText(), c.caption);
        TLineStylePage& page = StylePage(sheet);
        EXPECT_EQ(page.GetDlgItemText(IDC_STYLE_OPEN), c.open);
        EXPECT_EQ(page.GetDlgItemText(IDC_STYLE_FILLED), c.filled);
        EXPECT_EQ(page.GetDlgItemText(IDC_LINE_WIDTH), "3");
        // The page count is recorded so the filled style can be seen adding exactly one page and
        // the open style removing it again.
        const int pages = sheet.GetPageCount();
        EXPECT_EQ(sheet.GetFillPage(), nullptr);

        driver.Click(page, IDC_STYLE_FILLED);
        EXPECT_TRUE(c.style->IsFilled());
        EXPECT_EQ(c.style->GetLineWidth(), 1);
        EXPECT_EQ(page.GetDlgItemText(IDC_LINE_WIDTH), "1");
        for (int id : {IDC_LINE_WIDTH, IDC_LINE_WIDTH_UPDOWN, IDC_WIDTH_LABEL})
            EXPECT_FALSE(Enabled(page, id)) << id;
        ASSERT_EQ(sheet.GetPageCount(), pages + 1);
        EXPECT_EQ(sheet.GetPage(pages), sheet.GetFillPage());
        EXPECT_EQ(PageTitles(sheet).back(), "Fill");
        // Every tab is in sight, the new one too, and a click on "Fill" shows its page.
        TTabControl& tabs = *sheet.GetTabControl();
        // The Fill tab is the last one, and its right edge must lie inside the tab control's
        // client area.
        const TRect fillTab = tabs.GetItemRect(tabs.GetCount() - 1);
        EXPECT_LE(fillTab.right, tabs.GetClientRect().right);
        EXPECT_LE(sheet.GetWindowRect().right, sheet.GetHost()->GetWindowRect().right) << "the host shows the sheet";
        if (c.element == &rectangle) {
            // Only the rectangle case clicks the centre of the Fill tab, then a point 5 pixels
            // inside the first tab, so the style page is current again for the rest of the loop.
            driver.ClickAt(tabs, {(fillTab.left + fillTab.right) / 2, (fillTab.top + fillTab.bottom) / 2});
            EXPECT_EQ(sheet.GetCurrentPage(), sheet.GetFillPage());
            EXPECT_TRUE(Screenshot(sheet, "rectangle_sheet_filled"));
            driver.ClickAt(tabs, {tabs.GetItemRect(0).left + 5, tabs.GetItemRect(0).top + 5});
            ASSERT_EQ(sheet.GetCurrentPage(), &page);
        }

        driver.Click(page, IDC_STYLE_OPEN);
        EXPECT_FALSE(c.style->IsFilled());
        for (int id : {IDC_LINE_WIDTH, IDC_LINE_WIDTH_UPDOWN, IDC_WIDTH_LABEL})
            EXPECT_TRUE(Enabled(page, id)) << id;
        EXPECT_EQ(sheet.GetPageCount(), pages);
        EXPECT_EQ(sheet.GetFillPage(), nullptr);
        // OK closes the sheet, so the next case's Edit finds only its own sheet.
        driver.Click(sheet, IDOK);
    }
}

TEST_F(ShapeSheets, AFilledElementOpensWithItsFillPageAndAGreyWidth)
{
    LinesElem shape = Lines();
    shape.SetFilled(true);
    TDynFillSheet& sheet = Edit(shape);
    ASSERT_NE(sheet.GetFillPage(), nullptr);
    // A filled lines element opens with "Fill" as its sixth and last page.
    EXPECT_EQ(PageTitles(sheet), Titles({"Style", "Show/Hide", "Blink", "Rotation", "Position", "Fill"}));
    EXPECT_FALSE(Enabled(StylePage(sheet), IDC_LINE_WIDTH));
    EXPECT_TRUE(Screenshot(sheet, "lines_sheet"));
    sheet.SelectPage(*sheet.GetFillPage());
    // The fourth fill mode button, IDC_FILL_MODE_0 + 3, gives mode 3 once OK is pressed.
    driver.Click(*sheet.GetFillPage(), IDC_FILL_MODE_0 + 3);
    driver.Click(sheet, IDOK);
    EXPECT_EQ(shape.GetDynFill().GetMode(), 3);
}

TEST_F(ShapeSheets, CancelGivesTheElementBackAsItWas)
{
    LinesElem lines = Lines();
    TRegFigElem frame = Figure(TRegFigElem::kFrame);
    frame.SetLineWidth(2);
    for (SizeRect* element : std::initializer_list<SizeRect*>{&lines, &frame}) {
        SCOPED_TRACE(element->GetTypeName());
        const Bytes before = Record(*element);
        TDynFillSheet& sheet = Edit(*element);
        TLineStylePage& page = StylePage(sheet);
        // The field is emptied first, so the typed "5" replaces the old width instead of joining
        // it.
        page.SetDlgItemText(IDC_LINE_WIDTH, "");
        driver.Type(page, IDC_LINE_WIDTH, "5");
        EXPECT_EQ(dynamic_cast<TLineStyle*>(element)->GetLineWidth(), 5) << "the element changes at once";
        EXPECT_FALSE(Editor().invalidated.empty()) << "and is repainted";
        driver.Click(page, IDC_STYLE_FILLED);
        EXPECT_TRUE(dynamic_cast<TLineStyle*>(element)->IsFilled());
        driver.Click(sheet, IDCANCEL);
        driver.ProcessEvents();
        EXPECT_FALSE(sheet.IsWindow());
        // Cancel puts back both the width and the style, byte for byte, and leaves the page editor
        // unmodified.
        EXPECT_EQ(Record(*element), before);
        EXPECT_FALSE(Editor().modified);
    }
}

TEST_F(ShapeSheets, OkKeepsTheChangesFreezesNodesAndMarksThePage)
{
    LinesElem lines = Lines();
    lines.SetNodesFrozen(false);
    TDynFillSheet& sheet = Edit(lines);
    TLineStylePage& page = StylePage(sheet);
    EXPECT_FALSE(Checked(page, IDC_FREEZE_NODES));
    driver.Click(page, IDC_FREEZE_NODES);
    page.SetDlgItemText(IDC_LINE_WIDTH, "");
    // Width 9 is more than this element allows; it stays in the field and is refused only when OK
    // checks it.
    driver.Type(page, IDC_LINE_WIDTH, "9");
    EXPECT_EQ(page.GetDlgItemText(IDC_LINE_WIDTH), "9") << "left for OK to check";
    // The message box is answered ahead of time; its one message gives the allowed range, 1 to 6.
    driver.AnswerMessageBox(IDOK);
    driver.Click(sheet, IDOK);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Value must be between 1 and 6");
    // Backspace removes the refused 9 and 6, the highest width allowed, is typed in its place.
    driver.PressKey(VK_BACK);
    driver.TypeKeys("6");
    driver.Click(sheet, IDOK);
    EXPECT_TRUE(lines.AreNodesFrozen());
    EXPECT_EQ(lines.GetLineWidth(), 6);
    // The accepted OK keeps both the frozen nodes and the width, and marks the page as modified.
    EXPECT_TRUE(Editor().modified);
}

TEST_F(ShapeSheets, ThePanelTypeDecidesTheFilledStyleAndTheMotionPages)
{
    const struct {
        int panelType;
        // In the lines cases Figure is still built, with kind 0, but only the lines element is
        // opened.
        int kind;  // -1 for a lines element
        bool fillable;
        Titles titles;
    } cases[] = {
        {9, -1, true, {"Style", "Show/Hide", "Blink", "Rotation", "Position"}},
        {14, TRegFigElem::kFrame, true, {"Style", "Show/Hide", "Blink", "Position"}},
        {11, TRegFigElem::kCircle, false, {"Style", "Show/Hide", "Blink", "Rotation", "Position"}},
        {11, -1, false, {"Style", "Show/Hide", "Blink", "Rotation", "Position"}},
        {kColorPanel, TRegFigElem::kRectangle, false, {"Style", "Show/Hide", "Blink"}},
        {kColorPanel, TRegFigElem::kFrame, false, {"Style", "Show/Hide", "Blink"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panelType) + " kind " + std::to_string(c.kind));
        // Each case opens a new project under a new name and a new page editor of that panel type.
        OpenProject(c.panelType);
        LinesElem lines = Lines();
        TRegFigElem figure = Figure(c.kind < 0 ? 0 : c.kind);
        TDynFillSheet& sheet = Edit(c.kind < 0 ? static_cast<SizeRect&>(lines) : figure);
        // The pages follow the table: type 14 has no Rotation page for a frame, and kColorPanel
        // has only Style, Show/Hide and Blink.
        EXPECT_EQ(PageTitles(sheet), c.titles);
        EXPECT_EQ(Enabled(StylePage(sheet), IDC_STYLE_FILLED), c.fillable);
        driver.Click(sheet, IDCANCEL);
        driver.ProcessEvents();
    }
}

TEST_F(ShapeSheets, SideWidthsLeaveRoomInsideTheFigure)
{
    const struct {
        int kind;
        int w;
        int h;
        int maximum;
    } cases[] = {
        {TRegFigElem::kFrame, 60, 40, 19},
        {TRegFigElem::kFrame, 3, 3, 1},  // never a frame without sides
        {TRegFigElem::kRectangle, 2, 50, 1},
        {TRegFigElem::kCircle, 30, 30, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        TRegFigElem figure = Figure(c.kind, c.w, c.h);
        TDynFillSheet& sheet = Edit(figure);
        TLineStylePage& page = StylePage(sheet);
        // The largest side width depends on the figure's size: 19 for a 60 x 40 frame and 14 for a
        // 30 x 30 circle, but never below 1, even for a 3 x 3 frame or a 2-pixel-wide rectangle.
        EXPECT_EQ(page.GetMaxWidth(), c.maximum);
        page.SetDlgItemText(IDC_LINE_WIDTH, "");
        // Keys go in one by one: where the largest width is 19 or 14, the first "9" is taken; the
        // second makes 99 and is refused.
        driver.Type(page, IDC_LINE_WIDTH, "99");
        // The figure shows the last width the field took ("9" where it fits),
        // never one it refuses.
        EXPECT_EQ(figure.GetLineWidth(), std::min(9, c.maximum));
        if (c.kind == TRegFigElem::kFrame && c.w == 60) {
            EXPECT_TRUE(Screenshot(sheet, "frame_sheet"));
        }
        // OK refuses the width typed beyond the room; the widest is taken.
        driver.AnswerMessageBox(IDOK);
        // OK is refused with the range message and the sheet stays open for the width to be
        // corrected.
        driver.Click(sheet, IDOK);
        EXPECT_EQ(driver.MessageBoxes().back().text, "Value must be between 1 and " + std::to_string(c.maximum));
        // Two Backspaces clear "99", then the largest width is typed and OK closes the sheet.
        driver.PressKey(VK_BACK);
        driver.PressKey(VK_BACK);
        driver.TypeKeys(std::to_string(c.maximum));
        driver.Click(sheet, IDOK);
        EXPECT_FALSE(sheet.IsWindow());
        EXPECT_EQ(figure.GetLineWidth(), c.maximum);
    }
}

TEST_F(ShapeSheets, AFramesShowHidePageKeepsTwoStatesOfAnAnalogTag)
{
    for (int kind : {TRegFigElem::kFrame, TRegFigElem::kRectangle}) {
        SCOPED_TRACE(kind);
        TRegFigElem figure = Figure(kind);
        figure.GetShowHide().SetTag(kLevel, 0);
        // A mask of 0x0F starts with all four states set, so any state the frame drops shows in
        // the stored mask.
        figure.GetShowHide().SetMask(0x0F);
        TDynFillSheet& sheet = Edit(figure);
        ASSERT_EQ(sheet.GetPage(1)->GetTitle(), "Show/Hide");
        sheet.SelectPage(1);
        TPropertyPage& page = *sheet.GetPage(1);
        // Only the frame is limited to two states; the rectangle keeps states 2 and 3 enabled.
        const bool four = kind != TRegFigElem::kFrame;
        EXPECT_EQ(Enabled(page, IDC_STATE_00 + 2), four);
        EXPECT_EQ(Enabled(page, IDC_STATE_00 + 3), four);
        if (!four) {
            EXPECT_TRUE(Screenshot(sheet, "frame_sheet_show_hide"));
        }
        driver.Click(sheet, IDOK);
        // OK stores the frame's mask cut to its two states, 0x03, while the rectangle's stays
        // 0x0F.
        EXPECT_EQ(figure.GetShowHide().GetMask(), four ? 0x0F : 0x03);
    }
}

TEST_F(ShapeSheets, WithoutAPageEditorChangesRepaintNothing)
{
    // Without an active page editor the sheet has no canvas; the fixture's fake editor is no
    // longer active, so it must see no invalidation.
    SetActivePageEditor(nullptr);
    TRegFigElem rectangle = Figure(TRegFigElem::kRectangle);
    TDynFillSheet& sheet = Edit(rectangle);
    EXPECT_EQ(sheet.GetCanvas(), nullptr);
    driver.Click(StylePage(sheet), IDC_STYLE_FILLED);
    EXPECT_TRUE(rectangle.IsFilled());
    EXPECT_TRUE(Editor().invalidated.empty());
    driver.Click(sheet, IDOK);
    // With no editor to repaint, the change is still made to the element and kept after OK.
    EXPECT_TRUE(rectangle.IsFilled());
}
