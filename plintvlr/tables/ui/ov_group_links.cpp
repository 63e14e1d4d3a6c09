/*
 * The two window handles start null and are set by each window's SetupWindow.
 */
#include "plintvlr/tables/ui/ov_group_links.h"

HWND OvEditorWindow = nullptr;
HWND OvBrowserWindow = nullptr;
ovClass OvClip;
