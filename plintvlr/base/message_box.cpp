/*
 * Passes every box to the platform's ShowMessageBox and returns its answer.
 */
#include "plintvlr/base/message_box.h"

#include "platform/base/prompt.h"

int AppMessageBox(HWND owner, const char* text, const char* caption, UINT flags)
{
    return ShowMessageBox(owner, text, caption, flags);
}
