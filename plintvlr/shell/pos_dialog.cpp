#include "plintvlr/shell/pos_dialog.h"

#include "plintvlr/shell/win_positioner.h"
#include "platform/ui/desktop.h"
#include "platform/ui/window_api.h"

namespace {

HWND ParentHandle(const TWindow& window)
{
    return window.GetParentO() ? window.GetParentO()->GetHandle() : nullptr;
}

}  // namespace

TPosDialog::TPosDialog(TWindow* parent, TResId resId, int positionId, TModule* module)
    : TDialog(parent, resId, module), positionId_(positionId)
{
}

TPosDialog::~TPosDialog() = default;

void TPosDialog::SetupWindow()
{
    TDialog::SetupWindow();
    if (positionId_ == 0)
        return;
    TWinPositioner positioner(positionId_);
    const bool saved = positioner.HasSavedPlace();
    positioner.Restore(ParentHandle(*this), GetHandle(), false);
    if (besideParent_ && !saved && GetParentO()) {
        TRect desktop;
        ::GetWindowRect(GetDesktopWindow(), &desktop);
        const TRect place = PlaceBeside(GetWindowRect(), GetParentO()->GetWindowRect(), {}, desktop).own;
        MoveWindow(place.left, place.top, place.Width(), place.Height(), true);
    }
}

void TPosDialog::CleanupWindow()
{
    if (positionId_ != 0)
        TWinPositioner(positionId_).Save(ParentHandle(*this), GetHandle());
    TDialog::CleanupWindow();
}
