#include "plintvlr/dataelements/ui/set_tag_info_dlg.h"

#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/size_rect.h"
#include "plintvlr/elements/ui/tag_combo_box.h"

const TResponseTable TSetTagInfoDlg::Responses{&TMDIDialog::Responses, {
    OnCommand<&TSetTagInfoDlg::CmOk>(IDC_TAGINFO_OK),
    OnCommand<&TSetTagInfoDlg::CmCancel>(IDCANCEL),
    OnCommand<&TSetTagInfoDlg::CmHelpButton>(IDHELP),
}};

TSetTagInfoDlg::TSetTagInfoDlg(TMDIClient* parent, SizeRect& element, ActivePageEditor* owner, TResId resId,
                               int positionId, int helpId, TResId hostIcon, bool analogOnly, TModule* module)
    : TMDIDialog(parent, resId, positionId, helpId, hostIcon, true, module),
      tagList_(nullptr),
      element_(element),
      opened_(element.Clone()),
      tag_(static_cast<int>(element.GetEditTag() & 0xFFFF)),
      owner_(owner)
{
    tagList_ = new TTagComboBox(this, IDC_TAGINFO_TAG, &tag_,
                                analogOnly ? TTagComboBox::kAnalogOnly : TTagComboBox::kBothKinds);
}

TSetTagInfoDlg::~TSetTagInfoDlg() = default;

void TSetTagInfoDlg::Destroy(int retVal)
{
    // The page editor hears how the editor of its element ended: a new
    // element whose editor was cancelled leaves the page again.
    if (IsWindow())
        ElementEditorClosed(element_, retVal == IDOK, opened_.get());
    TMDIDialog::Destroy(retVal);
}

void TSetTagInfoDlg::CmOk()
{
    if (!CanClose())
        return;  // a field out of its range has said so
    if (owner_)
        owner_->SetPageModified();
    element_.SetEditTag(static_cast<std::uint32_t>(tag_) & 0xFFFF);
    CloseWindow(IDOK);
}

void TSetTagInfoDlg::CmHelpButton()
{
    CmHelp();
}
