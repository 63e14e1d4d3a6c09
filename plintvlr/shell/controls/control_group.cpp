/*
 * Moves a set of dialog controls sideways by one shared offset, so their outer edges sit centred
 * in the dialog's client area. Controls that are missing or have no window are skipped. Vertical
 * positions and sizes are kept.
 */
#include "plintvlr/shell/controls/control_group.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <climits>
#include <vector>

void CenterControlGroup(TWindow& dialog, std::span<const int> ids)
{
    std::vector<std::pair<TWindow*, TRect>> controls;
    // These start at the extremes, so the first control found sets both edges.
    int left = INT_MAX;
    int right = INT_MIN;
    for (int id : ids) {
        TWindow* control = dialog.ChildWithId(id);
        if (!control || !control->IsWindow())
            continue;
        const TRect screen = control->GetWindowRect();
        const TPoint topLeft = dialog.ScreenToClient({screen.left, screen.top});
        const TRect rect(topLeft.x, topLeft.y, topLeft.x + screen.Width(), topLeft.y + screen.Height());
        controls.emplace_back(control, rect);
        left = std::min(left, rect.left);
        right = std::max(right, rect.right);
    }
    if (controls.empty())
        return;
    // For example, a client width of 300 and a group from 20 to 120 gives a shift of (300 - 100) /
    // 2 - 20 = 80. The group then spans 100 to 200.
    const int shift = (dialog.GetClientRect().Width() - (right - left)) / 2 - left;
    for (const auto& [control, rect] : controls)
        control->MoveWindow(rect.left + shift, rect.top, rect.Width(), rect.Height(), true);
}
