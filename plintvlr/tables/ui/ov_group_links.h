#pragma once
// What the overview group editor and its browser share. Each tells the other
// which group is shown, by window message to the other's window, and the
// browser keeps the group last cut or copied for pasting under a number.

#include "plintvlr/db/ov_class.h"
#include "platform/base/win_types.h"

// Editor to browser: wParam the group number now shown; lParam 1 when the
// browser must refill its list first, 0 when it only selects the group.
inline constexpr UINT WM_OVGROUPSHOWN = 32868;
// Browser to editor: wParam a group number to show; lParam 1 to show it
// anew even when it is the one shown. Answered 1.
inline constexpr UINT WM_OVGOTOGROUP = 32869;

// The open editor's and browser's windows; null while none is open.
extern HWND OvEditorWindow;
extern HWND OvBrowserWindow;

// The group last cut or copied in the browser. Its list datum is 1 while it
// holds a group, 0 when it is empty.
extern ovClass OvClip;
inline bool OvClipHoldsGroup()
{
    return OvClip.GetListData() != 0;
}
