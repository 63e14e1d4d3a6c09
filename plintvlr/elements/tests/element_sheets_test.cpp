// An element's Edit reaches its sheet only through the table its sheet's
// file fills: here stand-in openers take the sheets' place, so the element
// core is tested with no window library at all.

#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/tests/element_test_util.h"

#include "platform/base/prompt.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"

#include <memory>
#include <vector>

namespace {

struct Opened {
    SizeRect* element;
    TWindow* parent;
};
std::vector<Opened> g_opened;

void RecordOpening(SizeRect& element, TWindow* parent)
{
    g_opened.push_back({&element, parent});
}

// The handle a stand-in window gives: its own address.
HWND HandleOfStandIn(const TWindow* window)
{
    return reinterpret_cast<HWND>(const_cast<TWindow*>(window));
}

const char* const kKinds[] = {LinesElem::kSheetKind, TRegFigElem::kSheetKind, TFormatText::kSheetKind,
                              PointElem::kSheetKind, BitmapElem::kSheetKind};

class ElementSheets : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CreateAndOpen("SHEETS", kMonoPanel);
        panel_ = std::make_unique<PanelScope>(kMonoPanel);
        g_opened.clear();
    }
    void TearDown() override
    {
        for (const char* kind : kKinds)
            RegisterElementSheet(kind, nullptr);
        SetWindowHandleQuery(nullptr);
        panel_.reset();
        ProjectFixture::TearDown();
    }

    // An opaque window: the elements hand it on and never look inside.
    TWindow* StandInWindow() { return reinterpret_cast<TWindow*>(&window_); }

private:
    std::unique_ptr<PanelScope> panel_;
    int window_ = 0;
};

}  // namespace

TEST_F(ElementSheets, EditOpensTheSheetOfItsKindAndNothingWithoutOne)
{
    LinesElem lines({TPoint(0, 0), TPoint(400, 400)});
    TRegFigElem circle(TRegFigElem::kCircle);
    TFormatText text(TRect(0, 0, 400, 200), "A", true);
    PointElem display(TRect(0, 0, 400, 200), "A0001.PV", true);
    BitmapElem bitmap;
    SizeRect* const elements[] = {&lines, &circle, &text, &display, &bitmap};

    // Nothing registered: Edit opens nothing and asks nothing.
    ScriptedPrompts prompts;
    for (SizeRect* element : elements)
        element->Edit(StandInWindow());
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(prompts.Shown().empty());

    // One kind registered: only its elements reach the opener, with their parent.
    RegisterElementSheet(TRegFigElem::kSheetKind, &RecordOpening);
    for (SizeRect* element : elements)
        element->Edit(StandInWindow());
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].element, &circle);
    EXPECT_EQ(g_opened[0].parent, StandInWindow());

    // Every kind registered: each element opens its own, once; the tag
    // display's sheet is its own, not the formatted text's it derives from.
    g_opened.clear();
    std::vector<SizeRect*> expected;
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        for (const char* kind : kKinds)
            RegisterElementSheet(kind, nullptr);
        RegisterElementSheet(kKinds[i], &RecordOpening);
        for (SizeRect* element : elements)
            element->Edit(nullptr);
        expected.push_back(elements[i]);
    }
    ASSERT_EQ(g_opened.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(g_opened[i].element, expected[i]) << kKinds[i];
}

TEST_F(ElementSheets, AnOldTagKindIsAskedAboutOverTheParentBeforeTheSheetOpens)
{
    RegisterElementSheet(PointElem::kSheetKind, &RecordOpening);
    SetWindowHandleQuery(&HandleOfStandIn);
    ScriptedPrompts prompts;
    prompts.Answer(IDNO).Answer(IDYES);
    PointElem display(TRect(0, 0, 400, 200), "R0004.PV", true);

    display.Edit(StandInWindow());
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(display.GetTagRef(), "R0004.PV");

    display.Edit(StandInWindow());
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(display.GetTagRef(), "A0001.PV");
    ASSERT_EQ(prompts.Shown().size(), 2u);
    for (const PromptRequest& shown : prompts.Shown())
        EXPECT_EQ(shown.owner, HandleOfStandIn(StandInWindow()));
}
