/*
 * Implements DrawWindow's setup and teardown, page loading and saving, the mapping between client
 * pixels and page units, and painting. The window owns a SizeRectManager that holds the page's
 * elements; loading and saving a page go through it. Painting draws the background, grid, touch
 * cells, the model's elements and the polyline being drawn, in that order, over the page mapping.
 * Each conversion between client and page coordinates builds a throwaway context with
 * SetPageMapping, so results follow the current client size. The grid's profile is written once,
 * by whichever of CleanupWindow and the destructor runs first.
 */
#include "plintvlr/pageedit/ui/draw_window.h"

#include "plintvlr/dataelements/touch_grid.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/pageedit/ui/convert_dlg.h"

#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/pageedit/ui/canvas_cursors.h"
#include "plintvlr/pageedit/ui/page_browser.h"
#include "plintvlr/shell/main_frame.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/window_dc.h"
#include "platform/ui/backing_image.h"
#include "platform/ui/window_api.h"

#include <QImage>

#include <cstdlib>

namespace {

// The tool a new canvas, a newly loaded page and the pick-up switch all go back to.
constexpr UINT kSelectTool = 306;

int OpenPanelType()
{
    // The open project's panel type, from which the constructor builds panel_ and the touch grid
    // and OpenPanelScreen takes its default screen size.
    return _QSglobals.GetDatabase().GetPanelType();
}

// A context that only converts: the page mapping of a client area of the
// given size over a one-pixel image, so conversions need no window.
class TMappingDC {
public:
    // A 1x1 image is enough: only the mapping's extents matter to DPtoLP and LPtoDP, and
    // SetPageMapping takes them from the canvas's client rectangle.
    TMappingDC(const DrawWindow& canvas) : image_(1, 1, QImage::Format_RGB32), dc_(image_)
    {
        canvas.SetPageMapping(dc_);
    }
    TDC& operator*() { return dc_; }

private:
    QImage image_;
    TDC dc_;
};

}  // namespace

TSize DrawWindow::OpenPanelScreen()
{
    const Quellstor panel(OpenPanelType());
    return {panel.displayWidth, panel.displayHeight};
}

DrawWindow::DrawWindow(TWindow* parent, const char* title, TSize screen, TModule* module)
    : TWindow(parent, title, module), screen_(screen), panel_(OpenPanelType()), tool_(kSelectTool)
{
    Attr.Style |= WS_CHILD | WS_VISIBLE | WS_THICKFRAME;
    model_ = std::make_unique<SizeRectManager>(this, true);
    touchGrid_ = MakeTouchGrid(panel_);
    polyline_.reserve(11);
    // Text panels take their grid from the font size in SetupWindow instead of the profile, and
    // WriteGridProfile never saves it for them.
    if (!IsTextPanel())
        grid_.LoadProfile();
    RegisterCanvasCursors();
    RegisterCanvasMenu();
    // The tracking outline is drawn in XOR outside paint requests.
    KeepBackingImage(*this);
}

DrawWindow::~DrawWindow()
{
    model_.reset();
    touchGrid_.reset();
    if (animating_ && IsWindow())
        KillTimer(kAnimationTimer);
    polyline_.clear();
    // Writes the grid only if CleanupWindow has not already done so.
    WriteGridProfile();
    CloseTemplatePicker();
}

void DrawWindow::SetupWindow()
{
    TWindow::SetupWindow();
    animating_ = false;
    // Text pages snap to the character cells of the panel's font and show them.
    if (IsTextPanel())
        grid_.SetUpTextPanel(::GetFontSize(0));
}

void DrawWindow::WriteGridProfile()
{
    if (!gridWritten_ && !IsTextPanel())
        grid_.SaveProfile();
    // Set for text panels too, so every later call writes nothing.
    gridWritten_ = true;
}

void DrawWindow::CleanupWindow()
{
    WriteGridProfile();
    if (animating_)
        KillTimer(kAnimationTimer);
    // The page's editors that stay open beside the page editor go with it.
    if (model_)
        model_->GetCommsBlocks().EndEditing();
    TWindow::CleanupWindow();
}

// --- The page -------------------------------------------------------------

std::uint16_t DrawWindow::LoadPage(int mode, std::uint32_t number)
{
    const std::uint16_t key = model_->LoadPage(mode, number);
    // Another page: its selection is shown afresh, even one that looks the same.
    shownSelection_ = ShownSelection{};
    Invalidate(true);
    polyline_.clear();
    polylineFlag_ = false;
    // No element from the previous page can still be taken off by a cancelled editor.
    placedId_ = kNonePlaced;
    SetTool(kSelectTool);
    // Pages of projects made before tags existed are offered the conversion.
    if (_QSglobals.GetDatabase().IsOld() && IsWindow())
        ::PostMessage(GetHandle(), kConvertToTagsMessage, 0, 0);
    return key;
}

SizeRectManager::Saved DrawWindow::SavePage(int mode, std::uint32_t number)
{
    // The timer stops and animating_ clears before the model stores the page.
    if (animating_) {
        KillTimer(kAnimationTimer);
        animating_ = false;
    }
    return model_->StorePage(mode, number);
}

void DrawWindow::ShowPage(int page)
{
    ActivePageEditor* editor = GetActivePageEditor();
    // The page opens only when AskSave returns true; otherwise this page stays.
    if (editor && editor->AskSave())
        editor->OpenPage(page);
}

void DrawWindow::LoadElementsFromRecord(const std::vector<std::uint8_t>& record)
{
    model_->LoadFromRecord(record);
    Invalidate(true);
}

void DrawWindow::SetTemplatePage(int page)
{
    model_->SetTemplatePage(page);
}

int DrawWindow::GetCurrentKey() const
{
    return model_->GetCurrentKey();
}

// --- Mapping -----------------------------------------------------------------

void DrawWindow::SetPageMapping(TDC& dc) const
{
    dc.SetMapMode(MM_ANISOTROPIC);
    // The window extent is the screen in page units: a 320x240 screen gives 6400x4800, and on a
    // 640x480 client each panel pixel covers 2x2 device pixels.
    dc.SetWindowExt(TSize(screen_.cx * kPixel, screen_.cy * kPixel));
    const TRect client = GetClientRect();
    // Clamped to 1 so a collapsed client area never gives a zero viewport extent.
    dc.SetViewportExt(TSize(std::max(client.Width(), 1), std::max(client.Height(), 1)));
}

TPoint DrawWindow::DeviceToPagePoint(const TPoint& point) const
{
    TMappingDC dc(*this);
    // After DPtoLP each coordinate is cut to whole pixels: 47 page units give 47 / 20 * 20 = 40.
    TPoint p = point;
    (*dc).DPtoLP(&p);
    // Whole pixels: truncated toward zero.
    return {p.x / kPixel * kPixel, p.y / kPixel * kPixel};
}

TRect DrawWindow::LogicalToDeviceRect(const TRect& rect) const
{
    TMappingDC dc(*this);
    TPoint corners[2] = {rect.TopLeft(), rect.BottomRight()};
    (*dc).LPtoDP(corners, 2);
    return {corners[0], corners[1]};
}

TRect DrawWindow::DeviceToLogicalRect(const TRect& rect) const
{
    TMappingDC dc(*this);
    TPoint corners[2] = {rect.TopLeft(), rect.BottomRight()};
    (*dc).DPtoLP(corners, 2);
    return {corners[0], corners[1]};
}

TRect DrawWindow::DeviceToLogicalRect(const TRect& rect)
{
    return static_cast<const DrawWindow&>(*this).DeviceToLogicalRect(rect);
}

TSize DrawWindow::PageSizeToPixels(const TSize& size)
{
    // Rounds to the nearest pixel: 30 page units give (30 + 10) / 20 = 2, while 29 give 1.
    return {(size.cx + kPixel / 2) / kPixel, (size.cy + kPixel / 2) / kPixel};
}

TPoint DrawWindow::PageToPanel(const TPoint& point) const
{
    // y is turned over: with a screen 240 pixels high, page y 0 gives 240 and page y 200 gives 240
    // - 10 = 230.
    return {(point.x + kPixel / 2) / kPixel, screen_.cy - (point.y + kPixel / 2) / kPixel};
}

// --- Painting and page state ----------------------------------------------------

void DrawWindow::InvalidateLogicalRect(const TRect& rect)
{
    if (IsWindow() && !rect.IsEmpty())
        InvalidateRect(LogicalToDeviceRect(rect).Normalized().Inflate(1, 1), true);
}

TColor DrawWindow::GetWindowBackground() const
{
    // Index 0 means no background chosen: colour panels then show black and others white, the
    // opposite of the tracking colour.
    if (background_ != 0)
        return PaletteColor(background_);
    return IsColorPanel() ? TColor::Black : TColor::White;
}

TColor DrawWindow::GetTrackingColor() const
{
    return IsColorPanel() ? TColor::White : TColor::Black;
}

void DrawWindow::SetBackgroundColor(int index)
{
    // The same index again neither repaints nor marks the page modified.
    if (index == background_)
        return;
    background_ = index;
    Invalidate(true);
    model_->SetModified();
}

void DrawWindow::SetSelectionFont(int fontNumber)
{
    // Only within the program's own frame, as the element clipboard.
    if (MDIFrame::GetMainFrame() && model_->SelectionCount() > 0)
        model_->SetFontOfSelection(fontNumber);
}

void DrawWindow::Paint(TDC& dc, bool, TRect&)
{
    const TRect client = GetClientRect();
    if (client.IsEmpty())
        return;
    // A printer gets no background, grid lines or touch cells, only the elements and the polyline.
    if (!dc.IsPrinter())
        dc.FillRect(client, TBrush(GetWindowBackground()));
    SetPageMapping(dc);
    if (grid_.linesShown && !dc.IsPrinter()) {
        grid_.SetLineColor(background_);
        grid_.grid.Paint(dc, screen_);
    }
    if (touchGrid_ && !dc.IsPrinter())
        touchGrid_->Paint(dc);
    model_->DrawPage(dc);
    if (polyline_.size() > 1) {
        // A pen kPixel page units wide is one panel pixel wide at any zoom; a single point draws
        // nothing.
        dc.SelectObject(TPen(GetTrackingColor(), kPixel));
        dc.Polyline(polyline_.data(), static_cast<int>(polyline_.size()));
        dc.RestorePen();
    }
}

// --- Tools and modes --------------------------------------------------------------

void DrawWindow::SetPickupFlag(bool on)
{
    pickup_ = on;
    SetTool(kSelectTool);
}

// --- The graphics grid ------------------------------------------------------------

TSize DrawWindow::GetGridStep() const
{
    // The grid's units are whole pixels; times 20 gives page units.
    return {grid_.grid.unitX * kPixel, grid_.grid.unitY * kPixel};
}

void DrawWindow::SnapToGrid(TPoint& point) const
{
    grid_.grid.Snap(point, screen_.cy);
}

void DrawWindow::WithClientDC(const std::function<void(TDC&)>& draw)
{
    // Before the window exists or after it is gone, draw is never called.
    if (!IsWindow())
        return;
    TClientDC dc(GetHandle());
    draw(dc);
}
