#pragma once
// "Operator Write": the drive-out's dialog, the tag-bound dialog with the tag
// list alone (both kinds of tag).

#include "plintvlr/dataelements/ui/set_tag_info_dlg.h"

inline constexpr int IDD_OPERATOR_WRITE = 6400;
inline constexpr int kOperatorWriteHelp = 512;
inline constexpr int kDriveOutIcon = 11351;

class TDriveOutDlg : public TSetTagInfoDlg {
public:
    TDriveOutDlg(TMDIClient* parent, SizeRect& element, ActivePageEditor* owner, TModule* module = nullptr);

    // The operator writes the chosen tag: one without an output address is
    // refused, and the dialog stays.
    void CmOk() override;
};

// The template of "Operator Write", the icon of its host, and the
// drive-out's Edit opening it.
void RegisterDriveOutDialog();
