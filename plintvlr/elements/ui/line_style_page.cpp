/*
 * Builds the style page shared by the shape sheets, which edits the TLineStyle live: each change
 * is made between two RepaintElement calls, so the element is redrawn around it. The filled state
 * and width the style had at construction are kept, so Reset can restore them when the sheet is
 * cancelled. With a fill, choosing the filled style fixes the width at 1, disables the width
 * controls and has the sheet show the Fill page. TEditLinesPage adds a freeze check that is
 * applied only on Apply. TRegFigPage adds pictures and limits the width by the figure's size.
 */
#include "plintvlr/elements/ui/line_style_page.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/line_style.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/reg_fig_elem.h"
#include "plintvlr/elements/ui/dyn_fill_sheet.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/element_pages_string_ids.h"
#include "plintvlr/elements/ui/pict_static.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/controls/up_down.h"

#include <algorithm>

namespace {

bool PanelFillsShapes()
{
    // Decides from the database's panel type whether the filled style can be chosen at all.
    return PanelModelOf(_QSglobals.GetDatabase().GetPanelType()).HasFilledShapes();
}

}  // namespace

const TResponseTable TLineStylePage::Responses{&TZKPropPage::Responses, {
    OnNotify<&TLineStylePage::EvWidthUpdate>(IDC_LINE_WIDTH, EN_UPDATE),
    OnCommand<&TLineStylePage::EvStyleClicked>(IDC_STYLE_OPEN),
    OnCommand<&TLineStylePage::EvStyleClicked>(IDC_STYLE_FILLED),
}};

TLineStylePage::TLineStylePage(TDynFillSheet* sheet, TResId resId, TLineStyle& style, int helpContext,
                               SizeRect& element, ActivePageEditor* canvas, bool withFill, TModule* module)
    : TZKPropPage(sheet, RegisteredPageTemplate(resId), helpContext, module),
      sheet_(sheet),
      style_(style),
      element_(element),
      canvas_(canvas),
      withFill_(withFill),
      savedFilled_(style.IsFilled()),
      currentFilled_(savedFilled_),
      savedWidth_(style.GetLineWidth()),
      open_(new TRadioButton(this, IDC_STYLE_OPEN)),
      filled_(new TRadioButton(this, IDC_STYLE_FILLED)),
      width_(new TNumEdit(this, IDC_LINE_WIDTH)),
      widthUpDown_(new TUpDown(this, IDC_LINE_WIDTH_UPDOWN))
{
}

TLineStylePage::~TLineStylePage() = default;

void TLineStylePage::SetupWindow()
{
    TZKPropPage::SetupWindow();
    // Set while SetValue fires EN_UPDATE, so EvWidthUpdate does not write the style during setup.
    settingUp_ = true;
    widthUpDown_->SetBuddy(width_->GetHandle());
    SetWidthRange(kMaxLineWidth);
    width_->SetValue(style_.GetLineWidth());
    settingUp_ = false;
    if (!PanelFillsShapes())
        filled_->EnableWindow(false);
    (currentFilled_ ? filled_ : open_)->SetCheck(BST_CHECKED);
    // A filled element opens as the second style leaves it.
    if (withFill_)
        EnableWidth(!currentFilled_);
}

void TLineStylePage::SetWidthRange(int maximum)
{
    // The edit takes the maximum first and the up-down takes the minimum first; both span 1 to
    // maximum.
    width_->SetRange(maximum, 1);
    widthUpDown_->SetRange(1, maximum);
}

int TLineStylePage::GetMaxWidth() const
{
    return width_->GetMaximum();
}

void TLineStylePage::EnableWidth(bool enable)
{
    width_->EnableWindow(enable);
    widthUpDown_->EnableWindow(enable);
    if (TWindow* label = ChildWithId(IDC_WIDTH_LABEL))
        label->EnableWindow(enable);
}

void TLineStylePage::EvWidthUpdate()
{
    // Skipped during setup, when the value only mirrors the style.
    if (settingUp_)
        return;
    sheet_->RepaintElement();
    // Uses the edit's preview value, so typed changes show on the element before Apply.
    style_.SetLineWidth(width_->GetPreviewValue());
    sheet_->RepaintElement();
}

void TLineStylePage::EvStyleClicked()
{
    const bool filled = filled_->GetCheck() == BST_CHECKED;
    // Both radio buttons land here. The style changes only when the checked button differs from
    // the current state.
    if (filled != currentFilled_) {
        currentFilled_ = filled;
        sheet_->RepaintElement();
        style_.SetFilled(filled);
        sheet_->RepaintElement();
        Changed();
    }
    if (!withFill_)
        return;
    // Filling forces width 1 and disables the width controls. Going back to open enables them
    // again but keeps the width at 1.
    if (filled)
        width_->SetValue(1);
    EnableWidth(!filled);
    sheet_->ShowFillPage(filled);
}

int TLineStylePage::Apply(TNotify& notify)
{
    // Marks the editor's page as modified even when nothing changed.
    if (canvas_)
        canvas_->SetPageModified();
    sheet_->RepaintElement();
    return TZKPropPage::Apply(notify);
}

void TLineStylePage::Reset(TNotify& notify)
{
    sheet_->RepaintElement();
    // Restores the values taken at construction, repainting around the change the same way the
    // edits do.
    style_.SetFilled(savedFilled_);
    style_.SetLineWidth(savedWidth_);
    sheet_->RepaintElement();
    TZKPropPage::Reset(notify);
}

// ---------------------------------------------------------------- TEditLinesPage

TEditLinesPage::TEditLinesPage(TDynFillSheet* sheet, LinesElem& lines, ActivePageEditor* canvas, TModule* module)
    : TLineStylePage(sheet, IDD_LINES_STYLE_PAGE, lines, kLinesStyleHelp, lines, canvas, true, module),
      lines_(lines),
      freeze_(new TCheckBox(this, IDC_FREEZE_NODES))
{
}

void TEditLinesPage::SetupWindow()
{
    TLineStylePage::SetupWindow();
    freeze_->SetCheck(lines_.AreNodesFrozen() ? BST_CHECKED : BST_UNCHECKED);
}

int TEditLinesPage::Apply(TNotify& notify)
{
    // The freeze state reaches the element only on Apply, so Reset has nothing to undo for it.
    lines_.SetNodesFrozen(freeze_->GetCheck() == BST_CHECKED);
    return TLineStylePage::Apply(notify);
}

// ---------------------------------------------------------------- TRegFigPage

namespace {

struct FigurePictures {
    int open;
    int filled;
};

FigurePictures PicturesOf(int kind)
{
    // Any kind other than circle or rectangle gets the raised and recessed pictures.
    switch (kind) {
    case TRegFigElem::kCircle:
        return {kCirclePictureUnfilled, kCirclePictureFilled};
    case TRegFigElem::kRectangle:
        return {kRectanglePictureUnfilled, kRectanglePictureFilled};
    default:
        return {kFramePictureRaised, kFramePictureRecessed};
    }
}

}  // namespace

// Frames get their own help and no fill, so their second style only switches the look.
TRegFigPage::TRegFigPage(TDynFillSheet* sheet, TRegFigElem& figure, ActivePageEditor* canvas, TModule* module)
    : TLineStylePage(sheet, IDD_FIGURE_STYLE_PAGE, figure,
                     figure.GetKind() == TRegFigElem::kFrame ? kFrameStyleHelp : kFigureStyleHelp, figure, canvas,
                     figure.GetKind() != TRegFigElem::kFrame, module),
      figure_(figure)
{
    const FigurePictures pictures = PicturesOf(figure.GetKind());
    new TPictStatic(this, IDC_STYLE_OPEN_PICTURE, pictures.open);
    new TPictStatic(this, IDC_STYLE_FILLED_PICTURE, pictures.filled);
}

int TRegFigPage::MaxSideWidth(const TRect& figure)
{
    // Half the smaller side, in pixels, less one: a side that leaves room
    // inside. The smallest figures still allow a width of 1.
    const int smaller = std::min(figure.Width(), figure.Height());
    // Example: a smaller side of 20·kUnitsPerPixel gives 10 − 1 = 9. A smaller side of
    // 2·kUnitsPerPixel gives 0, which is raised to 1.
    return std::max(1, (smaller / 2) / kUnitsPerPixel - 1);
}

void TRegFigPage::SetupWindow()
{
    TLineStylePage::SetupWindow();
    if (figure_.GetKind() != TRegFigElem::kFrame) {
        // Figures other than frames relabel the two styles as unfilled and filled.
        open_->SetWindowText(Str(kStrStyleUnfilled));
        filled_->SetWindowText(Str(kStrStyleFilled));
    }
    // Replaces the base range of kMaxLineWidth with the figure's own limit, after the base setup
    // has already shown the width.
    SetWidthRange(MaxSideWidth(figure_));
}
