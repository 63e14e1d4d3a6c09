/*
 * Holds the main frame's handle in one file-local variable, null until set.
 */
#include "plintvlr/base/main_window.h"

namespace {

HWND g_mainWindow = nullptr;

}  // namespace

HWND GetMainWindowHandle()
{
    return g_mainWindow;
}

void SetMainWindowHandle(HWND window)
{
    g_mainWindow = window;
}
