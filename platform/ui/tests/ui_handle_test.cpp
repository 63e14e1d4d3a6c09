// Selection handles: where the eight squares lie, what a point hits, the
// cursor of each position, and the painted squares.

#include "platform/gdi/dc.h"
#include "platform/ui/resources.h"
#include "platform/gdi/ui_handle.h"
#include "platform/ui/handle_cursor.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(UIHandle, HitTestNamesEveryHandleTheInsideAndTheOutside)
{
    // Squares of size 4 lie outside the corners and across the edge midpoints of a 20 by 10 rect;
    // positions count 0 to 8 row by row with 4 as the body, and a border point between squares,
    // such as (8,17), hits nothing.
    const TUIHandle handles(TRect(10, 10, 30, 20), 0x59, 4);
    const struct {
        TPoint point;
        int where;
    } cases[] = {
        {{6, 6}, 0},   {{9, 9}, 0},   {{18, 6}, 1},  {{30, 6}, 2},  {{33, 9}, 2},  {{6, 13}, 3},
        {{20, 15}, 4}, {{10, 10}, 4}, {{31, 13}, 5}, {{6, 20}, 6},  {{18, 23}, 7}, {{33, 23}, 8},
        {{5, 5}, -1},  {{40, 15}, -1}, {{8, 17}, -1}, {{34, 15}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(handles.HitTest(c.point), c.where) << c.point.x << "," << c.point.y;
    // The body has no square, so its rect is empty, while the bounding rect grows 4 on each side:
    // 10-4=6 and 30+4=34.
    EXPECT_EQ(handles.HandleRect(4), TRect());
    EXPECT_EQ(handles.GetBoundingRect(), TRect(6, 6, 34, 24));
}

TEST(UIHandle, EachPositionHasItsSizeCursor)
{
    const int expected[] = {IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZEALL,
                            IDC_SIZEWE,   IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE};
    // Corners get the diagonal sizing cursors and edges the straight ones; the body gets the move
    // cursor only when MoveCursor is asked for.
    for (int where = 0; where < 9; ++where)
        EXPECT_EQ(GetHandleCursorId(where, TUIHandle::MoveCursor), expected[where]) << where;
    EXPECT_EQ(GetHandleCursorId(4, TUIHandle::Framed), IDC_ARROW);
    EXPECT_EQ(GetHandleCursorId(-1, 0x59), IDC_ARROW);
}

TEST(UIHandle, PaintInvertsTheEightSquares)
{
    QImage image(12, 10, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    TDC dc(image);
    // Squares of 2 sit outside the corners (columns 0-1 and 10-11) and across the midpoints (6
    // gives columns 5-6, 5 gives rows 4-5); painting inverts white to black, marked #.
    TUIHandle(TRect(2, 2, 10, 8), 0x59, 2).Paint(dc);
    std::string picture;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            picture += (image.pixel(x, y) & 0xFFFFFF) == 0 ? '#' : '.';
        picture += '\n';
    }
    EXPECT_EQ(picture,
              "##...##...##\n"
              "##...##...##\n"
              "............\n"
              "............\n"
              "##........##\n"
              "##........##\n"
              "............\n"
              "............\n"
              "##...##...##\n"
              "##...##...##\n");
}
