#include "plintvlr/dataelements/ui/data_element_pictures.h"

#include "plintvlr/elements/ui/element_page_templates.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/pen.h"

#include <cmath>

namespace {

constexpr int kIconSide = 32;
const TColor kInk(0, 0, 0);
const TColor kPanel(0, 96, 0);
const TColor kLit(160, 255, 160);

// A panel's screen with the picture drawn on it in lit green.
void Screen(TDC& dc, const TRect& area)
{
    const TRect screen(area.left + 2, area.top + 4, area.right - 2, area.bottom - 4);
    dc.FillRect(screen, TBrush(kPanel));
    dc.SelectObject(TPen(kInk));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(screen);
    dc.RestoreObjects();
}

}  // namespace

void RegisterDataElementPictures()
{
    // The drive-out: its number on the panel's screen.
    RegisterPaintedPicture(11351, kIconSide, true, [](TDC& dc, const TRect& area) {
        Screen(dc, area);
        dc.SelectObject(TFont("Sans Serif", -14, 0, 0, 0, FW_BOLD));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(kLit);
        TRect box = area;
        dc.DrawText("01", -1, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.RestoreObjects();
    });
    // The trend: a sine curve on the screen.
    RegisterPaintedPicture(11341, kIconSide, true, [](TDC& dc, const TRect& area) {
        Screen(dc, area);
        TPoint curve[13];
        for (int i = 0; i < 13; ++i) {
            const double y = std::sin(i * 0.5236) * 7.0;
            curve[i] = TPoint(area.left + 4 + i * 2, area.top + 16 - static_cast<int>(y));
        }
        dc.SelectObject(TPen(kLit, 2));
        dc.Polyline(curve, 13);
        dc.RestoreObjects();
    });
    // The embedded comms blocks: blocks of registers stacked on a page.
    RegisterPaintedPicture("Reccb", kIconSide, true, [](TDC& dc, const TRect& area) {
        dc.SelectObject(TPen(kInk));
        for (int i = 0; i < 3; ++i) {
            const TRect block(area.left + 4 + i * 4, area.top + 4 + i * 7, area.left + 22 + i * 4, area.top + 14 + i * 7);
            dc.SelectObject(TBrush(i == 2 ? TColor(0, 0, 160) : TColor(255, 255, 255)));
            dc.Rectangle(block);
        }
        dc.RestoreObjects();
    });
}
