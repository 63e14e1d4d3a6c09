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
        // Only moved: a desktop frames the dialog after it is shown, so its
        // size read now lacks the frame, and given back it would be taken for
        // the outer size and the dialog made the frame smaller inside.
        SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

void TPosDialog::CleanupWindow()
{
    if (positionId_ != 0)
        TWinPositioner(positionId_).Save(ParentHandle(*this), GetHandle());
    TDialog::CleanupWindow();
}

void TPosDialog::Destroy(int retVal)
{
    if (IsWindow()) {
        if (retVal == IDOK)
            KeepAddedBitmaps(*this);
        else
            TakeBackAddedBitmaps();
    }
    TDialog::Destroy(retVal);
}
