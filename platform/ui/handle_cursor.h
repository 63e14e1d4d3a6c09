#pragma once
// The mouse cursor over a selection handle (platform/gdi/ui_handle.h).

// The standard cursor (IDC_*) for a handle position: the diagonal, vertical
// and horizontal size cursors for the handles, the move cursor inside with
// TUIHandle::MoveCursor in the style, the arrow otherwise.
int GetHandleCursorId(int where, unsigned style);
