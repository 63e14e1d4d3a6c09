/*
 * Builds the property sheets of the lines and regular-figure elements and installs them as those
 * elements' Edit action. TDynFillSheet clones the element when the sheet opens. Each subclass
 * constructor then adds its style page, calls AddCommonPages, and adds the Fill page through
 * ShowFillPage when the element is filled. Destroy reports accept or cancel, together with the
 * opening copy, through ElementEditorClosed before the base sheet is torn down.
 * RegisterShapeSheets registers lambdas that look up the active page editor when an edit is
 * requested, choose a client with SheetClient, and create the matching sheet.
 */
#include "plintvlr/elements/ui/dyn_fill_sheet.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/reg_fig_elem.h"
#include "plintvlr/elements/ui/blink_page.h"
#include "plintvlr/elements/ui/element_page_templates.h"
#include "plintvlr/elements/ui/element_pages_string_ids.h"
#include "plintvlr/elements/ui/fill_page.h"
#include "plintvlr/elements/ui/line_style_page.h"
#include "plintvlr/elements/ui/tag_mask_page.h"
#include "plintvlr/elements/ui/tags_point_page.h"
#include "platform/ui/mdi_client.h"

TMDIClient* SheetClient(TWindow* parent, ActivePageEditor* editor)
{
    // The dynamic_cast accepts the parent only when it really is an MDI client; any other window
    // falls through to the editor's client.
    if (auto* client = dynamic_cast<TMDIClient*>(parent))
        return client;
    return editor ? editor->GetMDIClient() : nullptr;
}

namespace {

// The sheet's caption, read after the page resources are registered: their
// registration reads many texts, and Str's buffers rotate.
const char* Caption(int id)
{
    RegisterElementPageTemplates();
    return Str(id);
}

}  // namespace

bool PanelHasMotion()
{
    // The panel type is read from the open database on every call, so the answer follows whichever
    // project is open at the time.
    return Quellstor(_QSglobals.GetDatabase().GetPanelType()).HasPageTools();
}

TDynFillSheet::TDynFillSheet(TMDIClient* client, const char* caption, TResId icon, int sheetId, SizeRect& element,
                             ActivePageEditor* canvas, TModule* module, DWORD flags)
    : TGraphEditSheet(client, caption, icon, 0, sheetId, false, flags, module),
      element_(element),
      opened_(element.Clone()),
      canvas_(canvas)
{
}

TDynFillSheet::~TDynFillSheet() = default;

void TDynFillSheet::Destroy(int retVal)
{
    // The page editor hears how the editor of its element ended: a new
    // element whose editor was cancelled leaves the page again.
    if (IsWindow())
        ElementEditorClosed(element_, retVal == IDOK, opened_.get());
    TGraphEditSheet::Destroy(retVal);
}

void TDynFillSheet::AddCommonPages(DynamicData& showHide, bool withRotation, bool compactShowHide)
{
    // Pages appear in the order they are created, so Show/Hide always comes first and Blink
    // second.
    new TColorPage(this, showHide, compactShowHide);
    new TBlinkPage(this, element_.GetDynBlink());
    // On panels without motion the sheet gets no Rotation or Position page, whatever withRotation
    // says.
    if (!PanelHasMotion())
        return;
    // Rotation and Position share the same anchor point, read once here.
    const TPoint anchor = element_.GetAnchorPoint();
    if (withRotation)
        new TRotationPage(this, element_.GetDynRotation(), anchor);
    new TPositionPage(this, element_.GetDynPosition(), anchor);
}

void TDynFillSheet::ShowFillPage(bool show)
{
    // Because fillPage_ records whether the page exists, showing it twice or hiding it twice does
    // nothing.
    if (show && !fillPage_) {
        fillPage_ = new TFillPage(this, element_.GetDynFill());
    } else if (!show && fillPage_) {
        TFillPage* page = fillPage_;
        // The member is cleared before RemovePage, so it never points at a page that is being
        // removed.
        fillPage_ = nullptr;
        RemovePage(*page);
    }
}

void TDynFillSheet::RepaintElement()
{
    // Without a canvas the change repaints nothing.
    if (canvas_)
        canvas_->InvalidateLogicalRect(element_.GetRepaintRect());
}

// ---------------------------------------------------------------- TEditLinesDlg

TEditLinesDlg::TEditLinesDlg(TMDIClient* client, LinesElem& lines, ActivePageEditor* canvas, TModule* module)
    : TDynFillSheet(client, Caption(kStrSheetLinesShape), kLinesSheetIcon, kSheetId, lines, canvas, module)
{
    // The style page is created first, so it becomes the sheet's first page.
    new TEditLinesPage(this, lines, canvas);
    // Lines always ask for the Rotation page; it still appears only on panels with motion.
    AddCommonPages(lines.GetShowHide(), true);
    // A shape opens with its Fill page.
    ShowFillPage(lines.IsFilled());
}

// ---------------------------------------------------------------- TEditRegFigDlg

namespace {

int FigureCaption(const TRegFigElem& figure)
{
    // Every kind other than rectangle or circle is titled as a frame.
    switch (figure.GetKind()) {
    case TRegFigElem::kRectangle:
        return kStrSheetRectangle;
    case TRegFigElem::kCircle:
        return kStrSheetCircle;
    default:
        return kStrSheetFrame;
    }
}

}  // namespace

TEditRegFigDlg::TEditRegFigDlg(TMDIClient* client, TRegFigElem& figure, ActivePageEditor* canvas, TResId icon,
                               TModule* module)
    : TDynFillSheet(client, Caption(FigureCaption(figure)), icon, kSheetId, figure, canvas, module)
{
    // A frame gets no Rotation page, a compact show/hide page and never a Fill page.
    const bool frame = figure.GetKind() == TRegFigElem::kFrame;
    new TRegFigPage(this, figure, canvas);
    // A frame keeps two states of an analog show/hide tag.
    AddCommonPages(figure.GetShowHide(), !frame, frame);
    if (!frame)
        ShowFillPage(figure.IsFilled());
}

void RegisterShapeSheets()
{
    RegisterElementSheet(LinesElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        // The active page editor is looked up when the edit is requested, not when the sheet kind
        // is registered.
        ActivePageEditor* editor = GetActivePageEditor();
        (new TEditLinesDlg(SheetClient(parent, editor), static_cast<LinesElem&>(element), editor))->Create();
    });
    RegisterElementSheet(TRegFigElem::kSheetKind, [](SizeRect& element, TWindow* parent) {
        auto& figure = static_cast<TRegFigElem&>(element);
        ActivePageEditor* editor = GetActivePageEditor();
        const int kind = figure.GetKind();
        // The icon follows the same rule as the caption: rectangle, circle, or the frame icon for
        // any other kind.
        const int icon = kind == TRegFigElem::kRectangle ? kRectangleSheetIcon
                         : kind == TRegFigElem::kCircle  ? kCircleSheetIcon
                                                         : kFrameSheetIcon;
        (new TEditRegFigDlg(SheetClient(parent, editor), figure, editor, icon))->Create();
    });
}
