/*
 * Picks the standard cursor for a selection handle. Opposite corners share a diagonal cursor
 * because they resize along the same line; opposite edges share a straight one.
 */
#include "platform/ui/handle_cursor.h"

#include "platform/gdi/ui_handle.h"
#include "platform/ui/resources.h"

int GetHandleCursorId(int where, unsigned style)
{
    switch (where) {
    case TUIHandle::TopLeft:
    case TUIHandle::BottomRight:
        return IDC_SIZENWSE;
    case TUIHandle::TopRight:
    case TUIHandle::BottomLeft:
        return IDC_SIZENESW;
    case TUIHandle::Top:
    case TUIHandle::Bottom:
        return IDC_SIZENS;
    case TUIHandle::Left:
    case TUIHandle::Right:
        return IDC_SIZEWE;
    // The inside shows the arrow unless the style has MoveCursor; any value that is not a handle
    // position also gets the arrow.
    case TUIHandle::Inside:
        return (style & TUIHandle::MoveCursor) ? IDC_SIZEALL : IDC_ARROW;
    default:
        return IDC_ARROW;
    }
}
