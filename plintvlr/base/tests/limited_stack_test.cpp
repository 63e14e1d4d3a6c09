#include "plintvlr/base/limited_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Counts the objects alive, so a test sees which ones the stack deleted.
struct Tracked {
    explicit Tracked(int v, std::vector<int>& gone) : value(v), deleted(&gone) {}
    ~Tracked() { deleted->push_back(value); }
    int value;
    std::vector<int>* deleted;
};

TEST(LimitedStack, HoldsOneLessThanItsSlotsAndDropsTheOldest)
{
    TILimitedStack<int, 21> stack;
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.DropOldest(), nullptr);
    stack.Push(nullptr);
    EXPECT_TRUE(stack.IsEmpty());
    // Past the ring's end and round again: the count stays true throughout.
    for (int i = 1; i <= 45; ++i) {
        stack.Push(std::make_unique<int>(i));
        EXPECT_EQ(stack.Count(), std::min(i, 20)) << i;
        EXPECT_EQ(*stack.Top(), i);
    }
    EXPECT_TRUE(stack.IsFull());
    EXPECT_EQ(*stack.DropOldest(), 26);
    for (int i = 45; i >= 27; --i)
        EXPECT_EQ(*stack.Pop(), i);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.Pop(), nullptr);

    stack.Push(std::make_unique<int>(7));
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(stack.Top(), nullptr);
}

// The stack owns what it holds: an object pushed off a full stack is deleted
// at once, one cleared is deleted, and one popped is the caller's.
TEST(LimitedStack, DeletesWhatItDropsAndHandsOverWhatIsPopped)
{
    std::vector<int> deleted;
    TILimitedStack<Tracked, 4> stack;
    for (int i = 1; i <= 3; ++i)
        stack.Push(std::make_unique<Tracked>(i, deleted));
    EXPECT_TRUE(deleted.empty());
    stack.Push(std::make_unique<Tracked>(4, deleted));
    EXPECT_EQ(deleted, std::vector<int>{1});
    EXPECT_EQ(stack.Count(), 3);

    std::unique_ptr<Tracked> newest = stack.Pop();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->value, 4);
    EXPECT_EQ(deleted, std::vector<int>{1});  // still alive in the caller's hands

    stack.Clear();
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(newest->value, 4);
}

// Newest from one end, oldest from the other, with both indexes wrapping
// round the ring; the smallest ring holds one object.
TEST(LimitedStack, PopAndDropOldestTakeFromOppositeEndsAcrossTheRingsEnd)
{
    TILimitedStack<int, 5> stack;
    for (int i = 1; i <= 7; ++i)  // 1..3 pushed off: 4 5 6 7 left
        stack.Push(std::make_unique<int>(i));
    EXPECT_EQ(*stack.DropOldest(), 4);
    EXPECT_EQ(*stack.Pop(), 7);
    stack.Push(std::make_unique<int>(8));
    stack.Push(std::make_unique<int>(9));  // 5 6 8 9
    EXPECT_TRUE(stack.IsFull());
    std::vector<int> order;
    while (!stack.IsEmpty()) {
        order.push_back(*stack.DropOldest());
        if (!stack.IsEmpty())
            order.push_back(*stack.Pop());
    }
    EXPECT_EQ(order, (std::vector<int>{5, 9, 6, 8}));

    TILimitedStack<int, 2> one;
    one.Push(std::make_unique<int>(1));
    one.Push(std::make_unique<int>(2));
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(*one.Pop(), 2);
    EXPECT_TRUE(one.IsEmpty());
}

}  // namespace
