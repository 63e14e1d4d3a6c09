#pragma once
// TPosDialog: a dialog outside the MDI client (the program runs its derived
// dialogs modally) that reopens where it was last closed, relative to its
// parent window.

#include "plintvlr/shell/controls/bmpbtn.h"
#include "platform/ui/dialog.h"

// Its Cancel takes back the bitmaps its pickers added to the project; its OK
// hands them on to the dialog or sheet that holds it (TBitmapAdditions).
class TPosDialog : public TDialog, public TBitmapAdditions {
public:
    // positionId 0: the place is not kept.
    TPosDialog(TWindow* parent, TResId resId, int positionId, TModule* module = nullptr);
    ~TPosDialog() override;

    int GetPositionId() const { return positionId_; }

    void Destroy(int retVal = IDCANCEL) override;

protected:
    // Until a place is saved the dialog opens beside its parent, not centred
    // over it: for a dialog that works on what the parent shows.
    void OpenBesideParent() { besideParent_ = true; }

    void SetupWindow() override;
    void CleanupWindow() override;

private:
    int positionId_;
    bool besideParent_ = false;
};
