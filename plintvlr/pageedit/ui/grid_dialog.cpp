/*
 * A modeless MDI dialog that edits a page's GraphGridState while the page shows the result. Each
 * edit field writes its value straight into the active grid and repaints the canvas, OK copies the
 * units into the stored units, and Cancel puts back the units and multiple copied at construction.
 * At most one dialog is tracked in openDialog: OpenGridDialog raises the open one rather than
 * making another, and the grid state's destructor calls CloseFor so a dialog never outlives the
 * grid it edits.
 */
#include "plintvlr/pageedit/ui/grid_dialog.h"

#include "plintvlr/base/str.h"
#include "plintvlr/pageedit/ui/grid_string_ids.h"
#include "plintvlr/shell/controls/spin_num_edit.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/ui/controls/radio_button.h"
#include "platform/ui/dialog_template.h"

namespace {

// Set in SetupWindow and cleared by the destructor or CloseFor.
GridDialog* openDialog = nullptr;

// The template is registered on first use, so the constructor can always name it.
TResId GridTemplate()
{
    if (!FindDialogTemplate(IDD_GRAPHGRID))
        RegisterGridDialogTemplate();
    return IDD_GRAPHGRID;
}

}  // namespace

void RegisterGridDialogTemplate()
{
    constexpr DWORD kNumber = ES_NUMBER | WS_BORDER | WS_TABSTOP;
    RegisterDialogTemplate(IDD_GRAPHGRID, {Str(kStrSetGraphicsGrid), 0, 0, 200, 88, WS_CHILD | WS_CAPTION,
                                           "MS Sans Serif", 8, {
        LText(Str(kStrGridHorizontal), -1, 8, 10, 70, 8),
        EditText(IDC_GRID_UNITX, 82, 8, 34, 12, kNumber),
        LText(Str(kStrGridVertical), -1, 8, 28, 70, 8),
        EditText(IDC_GRID_UNITY, 82, 26, 34, 12, kNumber),
        LText(Str(kStrGridUnitsBetweenLines), -1, 8, 46, 70, 8),
        EditText(IDC_GRID_MULTIPLE, 82, 44, 34, 12, kNumber),
        GroupBox(Str(kStrGridLines), -1, 132, 4, 60, 54),
        AutoRadioButton(Str(kStrGridShow), IDC_GRID_SHOW, 140, 20, 46, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(Str(kStrGridHide), IDC_GRID_HIDE, 140, 38, 46, 10),
        DefPushButton("&OK", IDC_GRID_OK, 8, 66, 56, 14, WS_GROUP | WS_TABSTOP),
        PushButton("&Cancel", IDCANCEL, 72, 66, 56, 14, WS_TABSTOP),
        PushButton("&Help", IDHELP, 136, 66, 56, 14, WS_TABSTOP),
    }});
}

const TResponseTable GridDialog::Responses{&TMDIDialog::Responses, {
    OnNotify<&GridDialog::EvUnitsChanged>(IDC_GRID_UNITX, EN_UPDATE),
    OnNotify<&GridDialog::EvUnitsChanged>(IDC_GRID_UNITY, EN_UPDATE),
    OnNotify<&GridDialog::EvMultipleChanged>(IDC_GRID_MULTIPLE, EN_UPDATE),
    OnCommand<&GridDialog::EvLinesChoice>(IDC_GRID_SHOW),
    OnCommand<&GridDialog::EvLinesChoice>(IDC_GRID_HIDE),
    OnCommand<&GridDialog::CmGridOk>(IDC_GRID_OK),
    OnCommand<&GridDialog::CmHelpButton>(IDHELP),
}};

// saved_ copies the grid before SetupWindow changes the units, so Cancel can restore the grid as
// it was before opening; linesShown is not part of that copy.
GridDialog::GridDialog(TMDIClient* client, GraphGridState& grid, TWindow* canvas, TModule* module)
    : TMDIDialog(client, GridTemplate(), IDD_GRAPHGRID, IDD_GRAPHGRID, TResId(), true, module),
      grid_(&grid),
      canvas_(canvas),
      saved_(grid.grid),
      unitX_(new TSpinNumEdit(this, IDC_GRID_UNITX)),
      unitY_(new TSpinNumEdit(this, IDC_GRID_UNITY)),
      multiple_(new TSpinNumEdit(this, IDC_GRID_MULTIPLE)),
      show_(new TRadioButton(this, IDC_GRID_SHOW)),
      hide_(new TRadioButton(this, IDC_GRID_HIDE))
{
}

GridDialog::~GridDialog()
{
    if (openDialog == this)
        openDialog = nullptr;
}

// Only a dialog editing this very grid is closed. Its grid and canvas pointers are cleared before
// Destroy, so handlers that run during destruction return early and Repaint does nothing.
void GridDialog::CloseFor(const GraphGridState& grid)
{
    if (!openDialog || openDialog->grid_ != &grid)
        return;
    GridDialog* dialog = openDialog;
    openDialog = nullptr;
    dialog->grid_ = nullptr;
    dialog->canvas_ = nullptr;
    if (dialog->IsWindow())
        dialog->Destroy(IDCANCEL);
}

void GridDialog::SetupWindow()
{
    TMDIDialog::SetupWindow();
    // Registered even without a grid, so OpenGridDialog finds it and no second dialog opens.
    openDialog = this;
    if (!grid_)
        return;
    // The grid is on while the dialog is open, at 2 x 2 when none was set.
    GraphGrid& grid = grid_->grid;
    // With stored units 1 x 1 the grid goes to 2 x 2; with stored 5 x 3 it takes 5 x 3.
    const bool noUnits = grid_->storedUnitX == 1 && grid_->storedUnitY == 1;
    grid.unitX = noUnits ? 2 : grid_->storedUnitX;
    grid.unitY = noUnits ? 2 : grid_->storedUnitY;
    unitX_->SetRange(GraphGrid::kMaxUnit, 1);
    unitY_->SetRange(GraphGrid::kMaxUnit, 1);
    multiple_->SetRange(GraphGrid::kMaxMultiple, 1);
    unitX_->SetValue(grid.unitX);
    unitY_->SetValue(grid.unitY);
    multiple_->SetValue(grid.multiple);
    (grid_->linesShown ? show_ : hide_)->Check();
    // The SetValue and Check calls above can raise notifications; until ready_ is set, the
    // handlers ignore them.
    ready_ = true;
}

bool GridDialog::ShowChecked() const
{
    return show_->GetCheck() == BST_CHECKED;
}

void GridDialog::Repaint()
{
    if (canvas_ && canvas_->IsWindow())
        canvas_->Invalidate();
}

void GridDialog::EvUnitsChanged()
{
    if (!ready_ || !grid_)
        return;
    GraphGrid& grid = grid_->grid;
    grid.unitX = unitX_->GetValue();
    grid.unitY = unitY_->GetValue();
    // Fields hold 1..40, so the product is 1 only for 1 x 1; 1 x 3 gives 3 and counts as a real
    // grid.
    const bool pixelGrid = grid.unitX * grid.unitY == 1;
    // Hidden lines come back only when Show is checked and the grid is more than pixels.
    if (!grid_->linesShown) {
        if (ShowChecked() && !pixelGrid) {
            grid_->ToggleLines();
            Repaint();
        }
        return;
    }
    // A grid of single pixels would paint a line on every pixel.
    if (pixelGrid)
        grid_->ToggleLines();
    Repaint();
}

void GridDialog::EvLinesChoice()
{
    if (!ready_ || !grid_)
        return;
    const GraphGrid& grid = grid_->grid;
    // A pixel grid keeps its lines as they are, whatever the radio buttons say.
    if (grid.unitX * grid.unitY <= 1)
        return;
    if (ShowChecked() != grid_->linesShown) {
        grid_->ToggleLines();
        Repaint();
    }
}

void GridDialog::EvMultipleChanged()
{
    if (!ready_ || !grid_)
        return;
    grid_->grid.multiple = multiple_->GetValue();
    if (grid_->linesShown)
        Repaint();
}

void GridDialog::CmGridOk()
{
    // A field outside its range keeps the dialog open.
    if (!CanClose())
        return;  // a field out of its range has said so
    if (grid_) {
        grid_->grid.unitX = unitX_->GetValue();
        grid_->grid.unitY = unitY_->GetValue();
        // The new units become the ones "Grid On" returns to and SaveProfile writes; the multiple
        // is already live.
        grid_->storedUnitX = grid_->grid.unitX;
        grid_->storedUnitY = grid_->grid.unitY;
    }
    CloseWindow(IDOK);
}

void GridDialog::CmCancel()
{
    if (grid_) {
        GraphGrid& grid = grid_->grid;
        grid.unitX = saved_.unitX;
        grid.unitY = saved_.unitY;
        grid.multiple = saved_.multiple;
        // If the restored grid is off, its lines are hidden. A repaint is needed only when lines
        // were shown.
        if (grid_->linesShown) {
            if (!grid.IsOn())
                grid_->linesShown = false;
            Repaint();
        }
    }
    TMDIDialog::CmCancel();
}

void GridDialog::CmHelpButton()
{
    CmHelp();
}

GridDialog* OpenGridDialog(TMDIClient* client, GraphGridState& grid, TWindow* canvas)
{
    // When a dialog is already open, it is returned as is, and the grid and canvas passed in are
    // not used.
    if (openDialog && openDialog->IsWindow()) {
        if (openDialog->GetHost())
            openDialog->GetHost()->BringWindowToTop();
        return openDialog;
    }
    auto* dialog = new GridDialog(client, grid, canvas);
    dialog->Create();
    return dialog;
}

GridDialog* GetOpenGridDialog()
{
    return openDialog && openDialog->IsWindow() ? openDialog : nullptr;
}
