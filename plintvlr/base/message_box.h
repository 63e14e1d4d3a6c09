#pragma once
// The configuration program's message box, for every layer above the
// database (which shows nothing: it tells its listener, database_answer.h):
// the window-free cores show their boxes here without knowing the
// application class. TApp::MessageBox (app.h) is the same box for code that
// has the application object at hand.

#include "platform/base/win_types.h"

// Shows a message box with that owner, text, caption and flags and returns
// the button pressed (IDOK, IDYES...).
int AppMessageBox(HWND owner, const char* text, const char* caption, UINT flags);
