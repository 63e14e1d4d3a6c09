#pragma once
// The main frame's window: owner of the program's message boxes and of the
// clipboard. The shell sets it when the frame is made; every layer reads it.

#include "platform/base/win_types.h"

// Null before the frame is set up and after it is gone.
HWND GetMainWindowHandle();
void SetMainWindowHandle(HWND window);
