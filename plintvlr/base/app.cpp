/*
 * Hands the box straight to AppMessageBox, so both entry points show the same box and return the
 * same answer.
 */
#include "plintvlr/base/app.h"

#include "plintvlr/base/message_box.h"

int TApp::MessageBox(TApp* application, HWND owner, const char* text, const char* caption, UINT flags)
{
    (void)application;
    return AppMessageBox(owner, text, caption, flags);
}
