#pragma once
// A change the user makes in a control of a property page (typing into an
// edit, choosing in a list, ticking a box) tells the page's sheet that the
// page changed, so that its Apply becomes available wherever it has one; the
// program's own filling of a control is no change. Every window hands its
// controls' notifications here once it has handled them.

#include "platform/base/win_types.h"

class TWindow;

void NotePageChange(TWindow& parent, HWND control, UINT notifyCode);
