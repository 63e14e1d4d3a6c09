/*
 * Puts windows on screen and remembers where they were. TWinPositioner stores a window's top-left
 * corner as X and Y offsets from a reference window in a profile. Restore applies those offsets,
 * or centres the window when either offset is missing, then pulls the result onto the desktop
 * before showing it. KeepRectInside and the centring helpers only shift rectangles, never resize
 * them, and CenterWindowOver reuses them for windows that have no saved place. PlaceBeside scores
 * candidate rectangles to set one window next to another, moving the other window when nothing
 * else leaves its fields and buttons uncovered.
 */
#include "plintvlr/shell/win_positioner.h"

#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/window.h"
#include "platform/ui/window_api.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// Flags for SetWindowPos: keep the window's size and z-order, and show it. The cx and cy arguments
// are then ignored, so ShowAt can pass zeros.
constexpr UINT kShowUnsized = SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW;

// A control's place in its dialog's client coordinates.
bool GetControlPlace(const TWindow& dialog, int id, TRect& place)
{
    // GetWindowRect yields screen coordinates. A missing control or a failed call reports false,
    // so callers skip that id.
    const HWND control = dialog.GetDlgItem(id);
    if (!control || !::GetWindowRect(control, &place))
        return false;
    const TPoint topLeft = dialog.ScreenToClient(place.TopLeft());
    // Shifts the whole screen rectangle by the same amount its corner moved, which keeps its width
    // and height unchanged.
    place = place.Offset(topLeft.x - place.left, topLeft.y - place.top);
    return true;
}

TRect WindowRectOf(HWND hwnd)
{
    TRect rect;
    GetWindowRect(hwnd, &rect);
    return rect;
}

TRect DesktopBounds()
{
    return WindowRectOf(GetDesktopWindow());
}

// The edge of a window placed `offset` from `base`. The sum is taken in a
// wide type (a hand-edited offset may lie near the integer limits) and then
// limited to one pixel past the desktop on either side: keeping the window
// on the desktop ends it on the same place as it would from the true sum.
int EdgeAt(int base, int offset, int boundsLow, int boundsHigh)
{
    // Example: base 100, offset 2147483000, desktop 0..1920. The wide sum is clamped to 1920, and
    // KeepRectInside later pulls the window back so its right edge sits on 1920.
    const std::int64_t edge = std::int64_t{base} + offset;
    return static_cast<int>(std::clamp<std::int64_t>(edge, std::int64_t{boundsLow} - 1, boundsHigh));
}

HWND DefaultButton(HWND window)
{
    // DM_GETDEFID is asked only of windows whose object is a TDialog. Any other window goes
    // straight to the IDOK and IDCLOSE lookups.
    if (dynamic_cast<TDialog*>(GetWindowPtr(window))) {
        const LRESULT answer = SendMessage(window, DM_GETDEFID);
        // DM_GETDEFID returns DC_HASDEFID in the high word when a default id exists, and the id
        // itself in the low word.
        if (HIWORD(static_cast<std::uintptr_t>(answer)) == DC_HASDEFID) {
            if (HWND button = GetDlgItem(window, LOWORD(static_cast<std::uintptr_t>(answer))))
                return button;
        }
    }
    if (HWND ok = GetDlgItem(window, IDOK))
        return ok;
    return GetDlgItem(window, IDCLOSE);
}

void ShowAt(HWND window, const TPoint& topLeft)
{
    SetWindowPos(window, nullptr, topLeft.x, topLeft.y, 0, 0, kShowUnsized);
}

}  // namespace

// The position id written in decimal is the key prefix. For example, id 12 reads and writes the
// keys "12X" and "12Y" in the "POSITIONS" section.
TWinPositioner::TWinPositioner(int positionId)
    : key_(std::to_string(positionId)), profile_("POSITIONS", Str(kStrProfileFileName))
{
}

bool TWinPositioner::HasSavedPlace() const
{
    // A place counts as saved only when both keys are present, because a missing key reads as
    // NoOffset. This is the same test Restore uses.
    return profile_.GetInt((key_ + "X").c_str(), NoOffset) < NoOffset &&
           profile_.GetInt((key_ + "Y").c_str(), NoOffset) < NoOffset;
}

void TWinPositioner::Save(HWND reference, HWND window)
{
    WriteOffsets(reference, WindowRectOf(window));
}

void TWinPositioner::WriteOffsets(HWND reference, const TRect& rect)
{
    // Offsets may be negative when the window lies left of or above the reference's corner.
    const TRect r = WindowRectOf(reference);
    // A failed write only costs the place: the window opens centred next time.
    profile_.WriteInt((key_ + "X").c_str(), rect.left - r.left);
    profile_.WriteInt((key_ + "Y").c_str(), rect.top - r.top);
}

void TWinPositioner::Restore(HWND reference, HWND window, bool child)
{
    const int x = profile_.GetInt((key_ + "X").c_str(), NoOffset);
    const int y = profile_.GetInt((key_ + "Y").c_str(), NoOffset);
    const TRect r = WindowRectOf(reference);
    const TRect desktop = DesktopBounds();
    TRect w = WindowRectOf(window);

    // If only one of the two keys exists, the window is centred rather than placed on half a saved
    // position.
    if (x < NoOffset && y < NoOffset) {
        const int left = EdgeAt(r.left, x, desktop.left, desktop.right);
        const int top = EdgeAt(r.top, y, desktop.top, desktop.bottom);
        w = TRect(TPoint{left, top}, w.Size());
    } else {
        CenterRect(w, r);
    }
    // Applied after both the saved-place branch and the centring branch, so even a centred window
    // that is larger than the desktop ends with its top-left on the desktop's.
    KeepRectInside(w, desktop);

    TPoint topLeft = w.TopLeft();
    // For a child window, SetWindowPos takes coordinates in the parent's client area, so the
    // screen corner is converted first. When the reference has no window object, the screen point
    // is used unchanged.
    if (child) {
        if (TWindow* parent = GetWindowPtr(reference))
            topLeft = parent->ScreenToClient(topLeft);
    }
    ShowAt(window, topLeft);
    MoveCursorToDefaultButton(window);
}

void KeepRectInside(TRect& rect, const TRect& bounds)
{
    // The right and bottom edges are fixed before the left and top, so the last two moves win for
    // oversized rectangles. Example: bounds 0..100 and rect 50..250 first become -100..100, then
    // 0..200.
    if (rect.right > bounds.right)
        rect = rect.Offset(bounds.right - rect.right, 0);
    if (rect.bottom > bounds.bottom)
        rect = rect.Offset(0, bounds.bottom - rect.bottom);
    if (rect.left < bounds.left)
        rect = rect.Offset(bounds.left - rect.left, 0);
    if (rect.top < bounds.top)
        rect = rect.Offset(0, bounds.top - rect.top);
}

void CenterRectHorizontally(TRect& rect, const TRect& reference)
{
    // Centres are computed with truncating division. Example: reference 0..101 has centre 50, rect
    // 10..31 has centre 20, so the rect shifts by 30.
    rect = rect.Offset((reference.left + reference.Width() / 2) - (rect.left + rect.Width() / 2), 0);
}

void CenterControlGroup(const TWindow& dialog, std::span<const int> ids)
{
    TRect group;
    bool any = false;
    // First pass: builds the union of every control that exists, in client coordinates.
    for (int id : ids) {
        TRect place;
        if (!GetControlPlace(dialog, id, place))
            continue;
        group = any ? group.Union(place) : place;
        any = true;
    }
    if (!any)
        return;
    TRect client;
    ::GetClientRect(dialog.GetHandle(), &client);
    TRect centred = group;
    CenterRectHorizontally(centred, client);
    // Only the horizontal shift of the whole group is kept, so every control moves by the same dx
    // and no control moves vertically.
    const int dx = centred.left - group.left;
    for (int id : ids) {
        TRect place;
        // GetControlPlace is called again to read each control's current place. MoveWindow takes
        // parent-client coordinates, which is the space GetControlPlace returns.
        if (GetControlPlace(dialog, id, place))
            ::MoveWindow(dialog.GetDlgItem(id), place.left + dx, place.top, place.Width(), place.Height(), true);
    }
}

void CenterRectVertically(TRect& rect, const TRect& reference)
{
    rect = rect.Offset(0, (reference.top + reference.Height() / 2) - (rect.top + rect.Height() / 2));
}

void CenterRect(TRect& rect, const TRect& reference)
{
    CenterRectHorizontally(rect, reference);
    CenterRectVertically(rect, reference);
}

void MoveCursorToDefaultButton(HWND window)
{
    BOOL snap = 0;
    // If the system query fails or the setting is off, the cursor is left where it is.
    if (!SystemParametersInfo(SPI_GETSNAPTODEFBUTTON, 0, &snap, 0) || !snap)
        return;
    HWND button = DefaultButton(window);
    if (!button)
        return;
    const TRect r = WindowRectOf(button);
    // The cursor goes to the button's centre in screen coordinates.
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void CenterWindowOver(HWND window, HWND reference)
{
    const TRect desktop = DesktopBounds();
    TRect w = WindowRectOf(window);
    // IsWindow also rejects a null or destroyed reference. In that case the window is centred on
    // the desktop rectangle.
    CenterRect(w, IsWindow(reference) ? WindowRectOf(reference) : desktop);
    KeepRectInside(w, desktop);
    ShowAt(window, w.TopLeft());
    MoveCursorToDefaultButton(window);
}

namespace {

long long Hidden(const TRect& r, const TRect& under)
{
    // Overlap area of two rectangles, computed in long long so a large overlap cannot overflow
    // int; 0 when they do not overlap.
    const long long w = std::min(r.right, under.right) - std::max(r.left, under.left);
    const long long h = std::min(r.bottom, under.bottom) - std::max(r.top, under.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// The pixels between two rectangles, 0 when they touch or overlap.
int Distance(const TRect& a, const TRect& b)
{
    const int dx = std::max({0, b.left - a.right, a.left - b.right});
    const int dy = std::max({0, b.top - a.bottom, a.top - b.bottom});
    // The horizontal and vertical gaps are added together. Example: a rect 10 px right of and 5 px
    // below another gives 15.
    return dx + dy;
}

}  // namespace

TBesidePlaces PlaceBeside(const TRect& own, const TRect& other, std::span<const TRect> keep, const TRect& area)
{
    const int gap = 4;
    // The four places beside `other` come first, in the order right, left, below, above. Because a
    // later candidate replaces `best` only with a strictly smaller score, the earliest of equally
    // good places wins.
    std::vector<TRect> candidates = {
        own.MovedTo(other.right + gap, other.top),
        own.MovedTo(other.left - gap - own.Width(), other.top),
        own.MovedTo(other.left, other.bottom + gap),
        own.MovedTo(other.left, other.top - gap - own.Height()),
    };
    // Then every place in the area, in steps small beside a window: the
    // places beside the other window that the area cuts off are slid along
    // it or over its margins.
    const int step = 8;
    // The bounds let the last row and column overhang the area by less than one step.
    // KeepRectInside then pulls those candidates back so the area's far edges are also tried.
    for (int top = area.top; top + own.Height() <= area.bottom + step; top += step) {
        for (int left = area.left; left + own.Width() <= area.right + step; left += step)
            candidates.push_back(own.MovedTo(left, top));
    }
    TRect best = own;
    // Scores compare lexicographically: hidden area of `keep`, then hidden area of `other`, then
    // distance beyond the gap. A first element of -1 marks that no candidate has been scored yet.
    std::tuple<long long, long long, int> least{-1, 0, 0};
    for (TRect candidate : candidates) {
        KeepRectInside(candidate, area);
        long long covered = 0;
        for (const TRect& k : keep)
            covered += Hidden(candidate, k);
        // Nearer than the gap counts as beside.
        const std::tuple<long long, long long, int> score{covered, Hidden(candidate, other),
                                                          std::max(0, Distance(candidate, other) - gap)};
        if (std::get<0>(least) < 0 || score < least) {
            best = candidate;
            least = score;
        }
    }
    // When nothing in `keep` is covered, `other` stays where it is.
    if (std::get<0>(least) == 0)
        return {best, other};

    // The fields and buttons would hide: the other window moves over, the
    // least it can, when that makes room beside it.
    struct Shift {
        int dx, dy;
    };
    std::vector<Shift> shifts;
    // Horizontal shifts are tried only when both windows fit side by side within the area's width.
    // Vertical shifts follow the same rule with heights.
    if (other.Width() + gap + own.Width() <= area.Width()) {
        // A negative dx moves `other` left just far enough for `own` to fit on its right; zero
        // means it already fits. Example: area 0..1000, `other` 150..850, `own` width 250, gap 4
        // gives dx -104.
        shifts.push_back({std::min(0, area.right - (other.right + gap + own.Width())), 0});
        // Mirror case for the left side. In the example above this gives dx +104, and the tie goes
        // to the earlier shift, -104.
        shifts.push_back({std::max(0, area.left - (other.left - gap - own.Width())), 0});
    }
    if (other.Height() + gap + own.Height() <= area.Height()) {
        shifts.push_back({0, std::min(0, area.bottom - (other.bottom + gap + own.Height()))});
        shifts.push_back({0, std::max(0, area.top - (other.top - gap - own.Height()))});
    }
    const Shift* chosen = nullptr;
    for (const Shift& shift : shifts) {
        const TRect moved = other.Offset(shift.dx, shift.dy);
        if (!area.Contains(moved))
            continue;
        // The smallest total move that keeps `other` inside the area is chosen. A zero shift is
        // allowed and wins.
        if (!chosen || std::abs(shift.dx) + std::abs(shift.dy) < std::abs(chosen->dx) + std::abs(chosen->dy))
            chosen = &shift;
    }
    if (!chosen)
        return {best, other};
    const TRect moved = other.Offset(chosen->dx, chosen->dy);
    // The direction of the chosen shift decides the side. A zero shift keeps the scored `best`
    // place, with `moved` equal to `other`.
    TRect place = chosen->dx < 0   ? own.MovedTo(moved.right + gap, moved.top)
                  : chosen->dx > 0 ? own.MovedTo(moved.left - gap - own.Width(), moved.top)
                  : chosen->dy < 0 ? own.MovedTo(moved.left, moved.bottom + gap)
                  : chosen->dy > 0 ? own.MovedTo(moved.left, moved.top - gap - own.Height())
                                   : best;
    KeepRectInside(place, area);
    return {place, moved};
}
