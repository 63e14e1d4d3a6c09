// The editing model: hit test and selection, turning, function keys,
// element ids and recipe use counts.

#include "plintvlr/pageedit/tests/page_test_util.h"


#include "plintvlr/db/id_counter.h"
#include "plintvlr/elements/bitmap_elem.h"
#include "plintvlr/elements/combo_elem.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"
#include "plintvlr/tables/recipe_groups.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace {

using namespace records;

constexpr int kPage = SizeRectManager::kPageMode;
constexpr unsigned kCtrl = 8;

SizeRect* AddBox(SizeRectManager& model, const TRect& rect)
{
    return model.GetElements().Add(std::make_unique<SizeRect>(rect.TopLeft(), rect.BottomRight()));
}

std::vector<const SizeRect*> Order(const SizeRectManager& model)
{
    std::vector<const SizeRect*> order;
    for (const auto& element : model.GetElements())
        order.push_back(element.get());
    return order;
}

class ModelTest : public PageFixture {};

TEST_F(ModelTest, AClickHitsOneRowAboveAndThreeBelowThePoint)
{
    Open(9);
    const TPoint click{1000, 500};
    const struct {
        TRect rect;
        bool hit;
    } cases[] = {
        {{900, 300, 1100, 481}, true},   // bottom at y - 19
        {{900, 300, 1100, 480}, false},  // bottom at y - 20
        {{900, 559, 1100, 700}, true},   // top at y + 59
        {{900, 560, 1100, 700}, false},  // top at y + 60
        {{0, 400, 961, 600}, true},      // right at x - 39
        {{0, 400, 960, 600}, false},     // right at x - 40
    };
    for (const auto& c : cases) {
        SizeRectManager model(nullptr, true);
        SizeRect* box = AddBox(model, c.rect);
        EXPECT_EQ(model.SelectAt(0, click), c.hit) << c.rect.top << " " << c.rect.bottom << " " << c.rect.right;
        EXPECT_EQ(box->IsSelected(), c.hit);
    }
    SizeRectManager empty(nullptr, true);
    EXPECT_FALSE(empty.SelectAt(0, click));
    EXPECT_EQ(empty.FirstSelected(), nullptr);
    EXPECT_FALSE(empty.CanTurnSelection());
}

TEST_F(ModelTest, AClickSelectsTheTopElementAndRaisesTheSelection)
{
    Open(9);
    SizeRectManager model(nullptr, true);
    SizeRect* a = AddBox(model, {0, 0, 400, 400});
    SizeRect* b = AddBox(model, {200, 200, 600, 600});
    SizeRect* c = AddBox(model, {2000, 0, 2400, 400});
    SizeRect* d = AddBox(model, {3000, 0, 3400, 400});

    EXPECT_TRUE(model.SelectAt(0, {300, 300}));
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(Order(model), (std::vector<const SizeRect*>{a, c, d, b}));

    // Ctrl adds an unselected element; the selection moves up in its order.
    EXPECT_TRUE(model.SelectAt(kCtrl, {100, 100}));
    EXPECT_EQ(Order(model), (std::vector<const SizeRect*>{c, d, a, b}));
    EXPECT_EQ(model.SelectionCount(), 2);
    EXPECT_TRUE(model.SelectAt(kCtrl, {2100, 100}));
    EXPECT_EQ(Order(model), (std::vector<const SizeRect*>{d, c, a, b}));
    // Ctrl on a selected one takes it out of the selection.
    EXPECT_FALSE(model.SelectAt(kCtrl, {2100, 100}));
    EXPECT_FALSE(c->IsSelected());
    EXPECT_EQ(model.SelectionCount(), 2);
    EXPECT_FALSE(model.IsModified());

    // A plain click starts over; a rectangle adds what lies wholly inside.
    model.SelectAt(0, {3100, 100});
    EXPECT_EQ(model.SelectionCount(), 1);
    model.SelectInRect({1900, -100, 2500, 500});
    EXPECT_EQ(model.SelectionCount(), 2);
    EXPECT_EQ(Order(model), (std::vector<const SizeRect*>{a, b, c, d}));
    EXPECT_EQ(model.FirstSelected(), c);
}

TEST_F(ModelTest, TurningPutsARowAlongTheTopEdgeIntoAColumnAlongTheLeftEdge)
{
    Open(9);  // 240 x 48 pixels
    SizeRectManager model(nullptr, true);
    // Three 5 x 2 pixel boxes left to right along the top of their reference.
    SizeRect* boxes[3];
    for (int i = 0; i < 3; ++i)
        boxes[i] = AddBox(model, {1000 + i * 200, 600, 1100 + i * 200, 640});
    for (SizeRect* box : boxes)
        box->Select(true);
    ASSERT_TRUE(model.CanTurnSelection());
    model.TurnSelection();
    EXPECT_TRUE(model.IsModified());
    // The reference is (1000, 600)-(1500, 640): each box 2 x 5 pixels with
    // its left on the reference's left, its bottom 200 higher than the last.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i]->GetRect(), TRect(1000, 540 - 200 * i, 1040, 640 - 200 * i)) << i;
    EXPECT_EQ(model.GetElements().Count(), 3);
}

TEST_F(ModelTest, IdsStayUniqueWhenAnotherModelIsClearedOrDestroyed)
{
    Open(9);
    ResetElementIdCounter();
    StorePage(1, Join({"01 00", kLine, kLine2, kFrame, "00"}));
    SizeRectManager page(nullptr, true);
    page.LoadPage(kPage, 1);
    {
        // The function-key dialog's models come and go while a page is open.
        SizeRectManager keys(nullptr, false);
        keys.LoadPage(SizeRectManager::kKeySetMode, 111);
        keys.Clear();
    }
    page.AddElement(std::make_unique<LinesElem>());
    std::set<int> ids;
    for (const auto& element : page.GetElements())
        ids.insert(element->GetId());
    EXPECT_EQ(ids.size(), 4u);
}

TEST_F(ModelTest, FunctionKeysAreFoundMadeAndRemovedByNumber)
{
    Open(9);
    SizeRectManager model(nullptr, true);
    model.SelectFunctionKey(3);
    EXPECT_EQ(model.GetCurrentKey(), 3);
    EXPECT_EQ(model.CurrentFunctionKey(), nullptr);
    model.EditFunctionKey(3, false);
    ASSERT_NE(model.FindFunctionKey(3), nullptr);
    EXPECT_EQ(model.CurrentFunctionKey(), model.FindFunctionKey(3));
    EXPECT_EQ(model.FindFunctionKey(3)->GetRect(), TRect(-400, -400, -400, -400));
    EXPECT_FALSE(model.IsModified());
    // A key is never selected, and selecting elements forgets the current key.
    EXPECT_TRUE(model.FindFunctionKey(3)->Select(true).IsEmpty());
    model.SelectAt(0, {100, 100});
    EXPECT_EQ(model.GetCurrentKey(), 0);
    model.RemoveFunctionKey(3);
    EXPECT_EQ(model.FindFunctionKey(3), nullptr);
    EXPECT_EQ(Canvas().legendUpdates, std::vector<int>{3});
}

}  // namespace
