/*
 * Keeps a dockable tool bar's place from one run to the next: the constructor reads the dock
 * location, rectangle and frame origin from the bar's numbered profile section, and the destructor
 * writes them back. RecordPlace updates that place as the bar moves, and GetRectForFrame shifts a
 * docked rectangle by however far the frame's client origin has moved since. LayoutSession keeps a
 * grip-sized extra margin on the leading side for the current direction, and Paint draws the
 * raised border and the ridges of the grip into it.
 */
#include "plintvlr/shell/dec_tool_bar.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/toolbar_string_ids.h"
#include "platform/base/profile.h"
#include "platform/gdi/dc.h"

#include <climits>
#include <string>

namespace {

// The bar's own margins besides the grip's.
constexpr int kSideMargin = 5;
constexpr int kEndMargin = 2;
constexpr int kGadgetPointSize = 10;
// A frame origin that was never recorded.
constexpr int kNoOrigin = INT_MIN;

TProfile BarProfile(int number)
{
    // The section is the toolbar section text followed by the number, so bar 3 gets that text with
    // "3" after it.
    const std::string section = Str(kStrToolbarSection) + std::to_string(number);
    return TProfile(section.c_str(), Str(kStrProfileFileName));
}

}  // namespace

TDecToolBar::TDecToolBar(TWindow* harbor, int number, const char* caption)
    : TDockableControlBar(harbor, Horizontal), barNumber_(number)
{
    SetFont(nullptr, kGadgetPointSize);
    SetCaption(caption);
    // The grip is added to the left because lastDirection_ starts as Horizontal, and LayoutSession
    // takes it back from the left when the direction first changes.
    SetMargins({kSideMargin + kGripSize, kSideMargin, kEndMargin, kEndMargin});
    ReadPlace();
}

TDecToolBar::~TDecToolBar()
{
    WritePlace();
}

void TDecToolBar::ReadPlace()
{
    const TProfile profile = BarProfile(barNumber_);
    // The section is text anyone can edit: a location that is none of the
    // five reads as the top, and a rectangle with no area as no place.
    const int location = profile.GetInt(Str(kStrToolbarKeyLoc), alTop);
    // Only the values from alNone through alRight are kept.
    location_ = location >= alNone && location <= alRight ? static_cast<TAbsLocation>(location) : alTop;
    const TRect rect(profile.GetInt(Str(kStrToolbarKeyLeft), 0), profile.GetInt(Str(kStrToolbarKeyTop), 0),
                     profile.GetInt(Str(kStrToolbarKeyRight), 0), profile.GetInt(Str(kStrToolbarKeyBottom), 0));
    rect_ = rect.IsEmpty() ? TRect() : rect;
    // Kept only beside the rectangle it belongs to (a profile of an older
    // run has none).
    const int x = profile.GetInt(Str(kStrToolbarKeyFrameX), kNoOrigin);
    const int y = profile.GetInt(Str(kStrToolbarKeyFrameY), kNoOrigin);
    // An origin counts only when both keys are present.
    hasFrameOrigin_ = x != kNoOrigin && y != kNoOrigin;
    frameOrigin_ = hasFrameOrigin_ ? TPoint(x, y) : TPoint();
}

void TDecToolBar::WritePlace()
{
    // A failed write leaves the last run's place; nothing to tell.
    TProfile profile = BarProfile(barNumber_);
    profile.WriteInt(Str(kStrToolbarKeyLoc), location_);
    profile.WriteInt(Str(kStrToolbarKeyLeft), rect_.left);
    profile.WriteInt(Str(kStrToolbarKeyTop), rect_.top);
    profile.WriteInt(Str(kStrToolbarKeyRight), rect_.right);
    profile.WriteInt(Str(kStrToolbarKeyBottom), rect_.bottom);
    if (hasFrameOrigin_) {
        profile.WriteInt(Str(kStrToolbarKeyFrameX), frameOrigin_.x);
        profile.WriteInt(Str(kStrToolbarKeyFrameY), frameOrigin_.y);
    }
}

void TDecToolBar::RecordPlace(TAbsLocation location, const TRect& rect, const TWindow* frame)
{
    location_ = location;
    rect_ = rect.IsEmpty() ? TRect() : rect;
    hasFrameOrigin_ = frame && frame->IsWindow();
    if (hasFrameOrigin_)
        frameOrigin_ = frame->ClientToScreen({0, 0});
}

TRect TDecToolBar::GetRectForFrame(const TWindow& frame) const
{
    // The rectangle comes back unchanged while floating, without a recorded origin, when it is
    // empty, or when the frame has no window.
    if (location_ == alNone || !hasFrameOrigin_ || rect_.IsEmpty() || !frame.IsWindow())
        return rect_;
    const TPoint now = frame.ClientToScreen({0, 0});
    // With a recorded origin of (100, 50) and the frame's origin now at (0, 0), the rectangle
    // moves by (-100, -50).
    return rect_.Offset(now.x - frameOrigin_.x, now.y - frameOrigin_.y);
}

void TDecToolBar::LayoutSession()
{
    const int direction = GetDirection();
    // Going from Horizontal to Vertical takes 7 from the left margin and adds 7 to the top;
    // Rectangular only takes the margin away.
    if (direction != lastDirection_) {
        TMargins margins = GetMargins();
        if (lastDirection_ == Horizontal)
            margins.Left -= kGripSize;
        else if (lastDirection_ == Vertical)
            margins.Top -= kGripSize;
        if (direction == Horizontal)
            margins.Left += kGripSize;
        else if (direction == Vertical)
            margins.Top += kGripSize;
        lastDirection_ = direction;
        SetMargins(margins);
    }
    // The margins are set before the base lays out, so the gadgets are placed clear of the grip.
    TDockableControlBar::LayoutSession();
}

void TDecToolBar::Paint(TDC& dc, bool erase, TRect& rect)
{
    TDockableControlBar::Paint(dc, erase, rect);
    const int direction = GetDirection();
    if (direction == Rectangular)
        return;
    const TRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    const TMargins& m = GetMargins();
    // The grip starts where the leading margin ends minus kGripSize: a left margin of 12 puts the
    // white ridges at 5 and 8 and the black ones at 6 and 9.
    const int grip = (direction == Horizontal ? m.Left : m.Top) - kGripSize;
    // Each ridge is a white line with a black one after it.
    auto ridges = [&](int offset) {
        for (int at : {grip + offset, grip + 3 + offset}) {
            if (direction == Horizontal)
                dc.PatBlt(at, m.Top, 1, h - m.Top - m.Bottom);
            else
                dc.PatBlt(m.Left, at, w - m.Left - m.Right, 1);
        }
    };
    // White on the top and left edges and black on the bottom and right edges make the border look
    // raised.
    dc.SelectStockObject(WHITE_BRUSH);
    dc.PatBlt(0, 0, 1, h);
    dc.PatBlt(0, 0, w, 1);
    ridges(0);
    dc.SelectStockObject(BLACK_BRUSH);
    dc.PatBlt(w - 1, 0, 1, h);
    dc.PatBlt(0, h - 1, w, 1);
    ridges(1);
    dc.RestoreBrush();
}
