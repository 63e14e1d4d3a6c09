/*
 * Implements the behaviour every page element shares: ids from one file-level counter, selection
 * handles, edge dragging bounded by the element's minimum and maximum size, grid snapping, keeping
 * the element on screen, alignment and the animation cycle. DragHandle only computes a rectangle;
 * SnapToGrid rounds the offset, applies DragHandle's result with SetRect, keeps it on screen and
 * rewinds the animation. StartAnimation and each AnimateStep hand the current rectangle to
 * position_.SaveRect, and StopAnimation puts position_'s saved rectangle back. Methods that change
 * the element return GetRepaintRect, the rectangle grown by the handle size on every side.
 */
#include "plintvlr/elements/size_rect.h"

#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/ui_handle.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/elements/element_string_ids.h"
#include "plintvlr/elements/no_bitmap_picture.h"

#include <algorithm>
#include <cmath>

namespace {

// Read by GetElementIdCounter and set to 0 by ResetElementIdCounter; the copy constructor leaves
// it alone.
std::int32_t g_idCounter = 0;

// Post-increment hands out the current value, so the first element after a reset gets id 0.
std::int32_t TakeId()
{
    return g_idCounter++;
}

// One panel pixel on both axes. SnapToGrid treats a step equal to this as no grid and leaves the
// offset unrounded.
constexpr TSize kUnitStep{kUnitsPerPixel, kUnitsPerPixel};
// The handle style of every element whose class does not override GetHandleStyle.
constexpr unsigned kBaseHandleStyle = 0x59;

// Moves an edge, then moves it back so that its distance from the opposite
// edge stays between the limits. side: -1 for the left or top edge, 1 for
// the right or bottom one.
void MoveEdge(int& edge, int opposite, int side, int delta, int minSize, int maxSize)
{
    // The size is measured as side * (edge - opposite), so it is positive for a normal rectangle
    // on either side. Example: left 100, right 300, side -1, delta 150, min 80 gives edge 250 and
    // size 50, so edge becomes 300 - 80 = 220. The minimum is applied first, so the maximum wins
    // if the two conflict.
    edge += delta;
    const int size = side * (edge - opposite);
    if (size < minSize)
        edge = opposite + side * minSize;
    if (side * (edge - opposite) > maxSize)
        edge = opposite + side * maxSize;
}

// Works on the magnitude so both signs round alike. Example: step 20 turns 30 into (30 + 10) / 20
// * 20 = 40 and -35 into -40, so halves go away from zero. A step of 0 or below, or an offset
// already on the grid, comes back unchanged.
int SnapAxis(int offset, int step)
{
    if (step <= 0 || offset % step == 0)
        return offset;
    const int magnitude = std::abs(offset);
    const int rounded = (magnitude + step / 2) / step * step;
    return offset < 0 ? -rounded : rounded;
}

}  // namespace

int GetElementIdCounter()
{
    return g_idCounter;
}

void ResetElementIdCounter()
{
    g_idCounter = 0;
}

TSize SnapOffset(const TSize& offset, const TSize& step)
{
    return {SnapAxis(offset.cx, step.cx), SnapAxis(offset.cy, step.cy)};
}

// --- Construction -----------------------------------------------------------

SizeRect::SizeRect() : id_(TakeId()) {}

// a and b may be any two opposite corners; Normalized orders them before the rectangle is stored.
SizeRect::SizeRect(const TPoint& a, const TPoint& b) : TRect(TRect(a, b).Normalized()), id_(TakeId()) {}

// Keeps the source's id without calling TakeId, so a Clone shares its source's id; Duplicate is
// what gives a copy a new one.
SizeRect::SizeRect(const SizeRect& other)
    : TRect(other),
      selected_(other.selected_),
      animationStep_(other.animationStep_),
      notSelectable_(other.notSelectable_),
      id_(other.id_),
      fontNumber_(0),  // classes that carry a font copy it themselves
      colors_(other.colors_),
      position_(other.position_),
      rotation_(other.rotation_),
      fill_(other.fill_),
      blink_(other.blink_)
{
}

SizeRect::~SizeRect() = default;

// --- Selection and handles --------------------------------------------------

int SizeRect::GetHandleSize()
{
    // GetPanelHandleSize is in panel pixels, so it is scaled to page units here.
    return GetPanelHandleSize() * kUnitsPerPixel;
}

TRect SizeRect::GetRepaintRect() const
{
    const int h = GetHandleSize();
    return Inflate(h, h);
}

TRect SizeRect::Select(bool select)
{
    // An unselectable element can still be deselected but never selected. A call that does not
    // change selected_ returns an empty rectangle, so nothing is repainted.
    if ((!notSelectable_ || !select) && selected_ != select) {
        selected_ = select;
        return GetRepaintRect();
    }
    return {};
}

unsigned SizeRect::GetHandleStyle() const
{
    return kBaseHandleStyle;
}

TRect SizeRect::GetHandleFrame() const
{
    const TSize screen = GetScreenSize();
    const int h = GetHandleSize();
    TRect frame = *this;
    // Only an exact full span counts: the element must start at 0 and end at the screen size in
    // page units.
    if (left == 0 && right == screen.cx * kUnitsPerPixel) {
        frame.left += h;
        frame.right -= h;
    }
    if (top == 0 && bottom == screen.cy * kUnitsPerPixel) {
        frame.top += h;
        frame.bottom -= h;
    }
    return frame;
}

int SizeRect::HitTestHandles(const TPoint& point) const
{
    // -1 is the outside value, so an unselected element never reports a handle hit.
    if (!selected_)
        return -1;
    return TUIHandle(GetHandleFrame(), GetHandleStyle(), GetHandleSize()).HitTest(point);
}

bool SizeRect::DrawsInto(const TRect&) const
{
    // The base has no closer test than its rectangle, so it answers true for any area.
    return true;
}

void SizeRect::DrawSelected(TDC& dc)
{
    Draw(dc);
    // Handles are editor aids and are left out of printouts.
    if (selected_ && !dc.IsPrinter())
        TUIHandle(GetHandleFrame(), GetHandleStyle(), GetHandleSize()).Paint(dc);
}

void SizeRect::DrawOutline(TDC& dc)
{
    DrawSelected(dc);
    if (dc.IsPrinter())
        return;
    dc.SaveDC();
    // On colour panels the dotted outline takes the element's first colour; elsewhere it is black.
    dc.SelectObject(TPen(IsColorPanel() ? colors_.GetColor(0) : TColor::Black, 0, PS_DOT));
    dc.SelectObject(TBrush::Hollow());
    dc.SetBkMode(TRANSPARENT);
    dc.Rectangle(*this);
    dc.RestoreDC();
}

// --- Geometry ---------------------------------------------------------------

void SizeRect::ResizeLeft(TRect& rect, int dx) const
{
    // Left and top edges pass side -1, so their size is still measured as right minus left and
    // bottom minus top.
    MoveEdge(rect.left, rect.right, -1, dx, GetMinSize().cx, GetMaxSize().cx);
}

void SizeRect::ResizeTop(TRect& rect, int dy) const
{
    MoveEdge(rect.top, rect.bottom, -1, dy, GetMinSize().cy, GetMaxSize().cy);
}

void SizeRect::ResizeRight(TRect& rect, int dx) const
{
    MoveEdge(rect.right, rect.left, 1, dx, GetMinSize().cx, GetMaxSize().cx);
}

void SizeRect::ResizeBottom(TRect& rect, int dy) const
{
    MoveEdge(rect.bottom, rect.top, 1, dy, GetMinSize().cy, GetMaxSize().cy);
}

TSize SizeRect::GetMinSize() const
{
    // Four panel pixels at 20 page units per pixel, on each axis.
    return {80, 80};
}

TSize SizeRect::GetMaxSize() const
{
    const TSize screen = GetScreenSize();
    // The whole screen in page units.
    return {screen.cx * kUnitsPerPixel, screen.cy * kUnitsPerPixel};
}

int SizeRect::GetVerticalMargin() const
{
    return 0;
}

TSize SizeRect::GetSizeStep(bool) const
{
    return kUnitStep;
}

TSize SizeRect::GetMoveStep(bool) const
{
    return kUnitStep;
}

TRect SizeRect::DragHandle(int handle, const TSize& offset) const
{
    // Moves return the shifted rectangle unclamped; SnapToGrid and KeepOnScreen do the clamping.
    // Handle 4 (inside) and any other unknown number fall to default and leave the rectangle as it
    // is. Corner handles resize two edges, which are independent, so their order does not change
    // the result.
    TRect r = *this;
    switch (handle) {
    case kDragMove:
    case kProgramMove:
        return r + offset;
    case 0:
        ResizeTop(r, offset.cy);
        ResizeLeft(r, offset.cx);
        break;
    case 1:
        ResizeTop(r, offset.cy);
        break;
    case 2:
        ResizeTop(r, offset.cy);
        ResizeRight(r, offset.cx);
        break;
    case 3:
        ResizeLeft(r, offset.cx);
        break;
    case 5:
        ResizeRight(r, offset.cx);
        break;
    case 6:
        ResizeBottom(r, offset.cy);
        ResizeLeft(r, offset.cx);
        break;
    case 7:
        ResizeBottom(r, offset.cy);
        break;
    case 8:
        ResizeBottom(r, offset.cy);
        ResizeRight(r, offset.cx);
        break;
    default:
        break;
    }
    return r;
}

TRect SizeRect::SnapToGrid(int handle, const TSize& offset)
{
    TSize snapped = offset;
    if (handle == kDragMove || handle == kProgramMove) {
        // Only a mouse drag asks for the move step as dragged; a program move asks for the
        // undragged one, while the size step is always asked for as dragged.
        const TSize step = GetMoveStep(handle == kDragMove);
        if (step != kUnitStep)
            snapped = SnapOffset(offset, step);
    } else {
        const TSize step = GetSizeStep(true);
        if (step != kUnitStep)
            snapped = SnapOffset(offset, step);
    }
    SetRect(DragHandle(handle, snapped));
    KeepOnScreen();
    // A moved or resized element goes back to its resting picture, so preview steps never build on
    // an edited place.
    animationStep_ = 0;
    position_.ResetAnimation();
    // Covers only the new place; the old one is not included.
    return GetRepaintRect();
}

TRect SizeRect::KeepRectOnScreen() const
{
    // Example: a 320 x 240 pixel screen with margin 0 gives w 6400 and a 4800. A rectangle from
    // 6000 to 6600 across is moved by -200 to 5800-6400, keeping its size; one wider than 6400 is
    // cut to exactly 0-6400. Taller rectangles are likewise cut to m..m + a, and shorter ones are
    // shifted.
    const TSize screen = GetScreenSize();
    const int w = screen.cx * kUnitsPerPixel;
    const int m = GetVerticalMargin();
    const int a = screen.cy * kUnitsPerPixel - 2 * m;
    const int width = Width();
    const int height = Height();
    TRect r = *this;
    // Each test looks at the rectangle as it was, not at r.
    if (top < m) {
        if (height > a)
            r.top = m, r.bottom = m + a;
        else
            r = r.Offset(0, m - top);
    }
    if (right > w) {
        if (width > w)
            r.left = 0, r.right = w;
        else
            r = r.Offset(w - right, 0);
    }
    if (bottom > m + a) {
        if (height > a)
            r.top = m, r.bottom = m + a;
        else
            r = r.Offset(0, m + a - bottom);
    }
    if (left < 0) {
        if (width > w)
            r.left = 0, r.right = w;
        else
            r = r.Offset(-left, 0);
    }
    return r;
}

TRect SizeRect::KeepOnScreen()
{
    SetRect(KeepRectOnScreen());
    return GetRepaintRect();
}

bool SizeRect::CanToggleOrientation() const
{
    return true;
}

TRect SizeRect::ToggleOrientation()
{
    const TRect before = GetRepaintRect();
    // Swaps width and height while keeping the bottom-left corner. Example: 0,0,400,100 becomes
    // 0,-300,100,100, which KeepOnScreen then shifts down to start at the margin.
    const int width = Width();
    const int height = Height();
    SetRect(TRect(left, bottom - width, left + height, bottom));
    KeepOnScreen();
    // The union covers both the old and the new place.
    return before | GetRepaintRect();
}

TRect SizeRect::MoveBy(const TSize& offset)
{
    // Neither snaps nor keeps the element on screen, unlike SnapToGrid.
    SetRect(*this + offset);
    return GetRepaintRect();
}

TSize SizeRect::GetAlignOffset(const TRect& ref) const
{
    // Horizontal sides win: if the reference uses left or right, any vertical sides are ignored.
    // With both sides used the centres are matched, e.g. ref 0-400 and element 100-200 give (0 +
    // 400 - 100 - 200) / 2 = 50. Integer division truncates odd sums towards zero.
    const bool useLeft = ref.left != kAlignUnused;
    const bool useRight = ref.right != kAlignUnused;
    if (useLeft && useRight)
        return {(ref.left + ref.right - left - right) / 2, 0};
    if (useLeft)
        return {ref.left - left, 0};
    if (useRight)
        return {ref.right - right, 0};
    const bool useTop = ref.top != kAlignUnused;
    const bool useBottom = ref.bottom != kAlignUnused;
    if (useTop && useBottom)
        return {0, (ref.top + ref.bottom - top - bottom) / 2};
    if (useTop)
        return {0, ref.top - top};
    if (useBottom)
        return {0, ref.bottom - bottom};
    return {};
}

bool SizeRect::NormalizePlacement()
{
    const TRect r = KeepRectOnScreen();
    if (r == GetRect())
        return false;
    // The left and bottom change travels as a program move. The second test reads right and top
    // after that move, so handle 2 resizes only what the move left over. Each call snaps and keeps
    // the element on screen again.
    if (r.left != left || r.bottom != bottom)
        SnapToGrid(kProgramMove, {r.left - left, r.bottom - bottom});
    // Handle 2 moves the top and right edges.
    if (r.right != right || r.top != top)
        SnapToGrid(2, {r.right - right, r.top - top});
    return true;
}

TPoint SizeRect::GetAnchorPoint() const
{
    // Divides by kUnitsPerPixel and flips y, so the bottom of the screen is y 0.
    return {left / kUnitsPerPixel, GetScreenSize().cy - bottom / kUnitsPerPixel};
}

TRect SizeRect::GetPositionExtent() const
{
    // Divisions truncate. Positive offsets widen the extent upwards by offset.y and to the right
    // by offset.x, while left and bottom stay.
    const int l = left / kUnitsPerPixel;
    const int b = bottom / kUnitsPerPixel;
    const int w = Width() / kUnitsPerPixel;
    const int h = Height() / kUnitsPerPixel;
    const TPoint offset = position_.GetOffset();
    return {l, b - h - offset.y, l + w + offset.x, b};
}

TRect SizeRect::GetRotationExtent() const
{
    const TRect pixels(left / kUnitsPerPixel, top / kUnitsPerPixel, right / kUnitsPerPixel, bottom / kUnitsPerPixel);
    if (!rotation_.IsActive())
        return pixels;
    // The stored centre counts y up from the bottom of the screen, so it is flipped to match the
    // y-down pixel rectangle.
    const TPoint stored = rotation_.GetPoint();
    const int cx = stored.x;
    const int cy = GetScreenSize().cy - stored.y;
    double largest = 0;
    for (const TPoint& corner : {pixels.TopLeft(), pixels.TopRight(), pixels.BottomLeft(), pixels.BottomRight()})
        largest = std::max(largest, std::hypot(double(corner.x - cx), double(corner.y - cy)));
    const int r = static_cast<int>(largest);
    return {cx - r, cy - r, cx + r, cy + r};
}

// --- Drawing and animation --------------------------------------------------

void SizeRect::Draw(TDC& dc)
{
    // The plain rectangle with whatever pen and brush the caller has selected into dc.
    dc.Rectangle(*this);
}

bool SizeRect::HasDynamics() const
{
    // Two or more colours count as a colour change; a single colour does not.
    return blink_.IsUnconditional() || blink_.IsActive() || colors_.GetCount() >= 2 || position_.IsActive() ||
           fill_.IsActive() || rotation_.IsActive();
}

void SizeRect::StartAnimation()
{
    animationStep_ = 0;
    position_.SaveRect(*this);
}

TRect SizeRect::AnimateStep()
{
    // Saved before the HasDynamics test, so a static element still has a saved rectangle for
    // StopAnimation to compare with.
    position_.SaveRect(*this);
    if (!HasDynamics())
        return {};
    // animationStep_ is one byte, so after step 255 it goes back to 0.
    ++animationStep_;
    TRect repaint = GetRepaintRect();
    if (position_.IsActive()) {
        TRect moved = *this;
        position_.AnimateStep(moved);
        SetRect(moved);
        // The repaint covers both the place before and the place after the step.
        repaint |= GetRepaintRect();
    }
    return repaint;
}

TRect SizeRect::StopAnimation()
{
    animationStep_ = 0;
    TRect repaint;
    // Restores the saved rectangle only when the element has dynamics or the rectangle differs
    // from the saved one; the repaint then covers both places.
    if (position_.HasSavedRect() && (HasDynamics() || GetRect() != position_.GetSavedRect())) {
        repaint = GetRepaintRect();
        SetRect(position_.GetSavedRect());
        repaint |= GetRepaintRect();
    }
    position_.ResetAnimation();
    return repaint;
}

// --- Copies -----------------------------------------------------------------

std::unique_ptr<SizeRect> SizeRect::Clone() const
{
    // Clone is virtual, and the copy keeps the source's id.
    return std::make_unique<SizeRect>(*this);
}

std::unique_ptr<SizeRect> SizeRect::Duplicate() const
{
    std::unique_ptr<SizeRect> copy = Clone();
    // An override of Clone may return null; Duplicate then returns null too.
    if (!copy)
        return nullptr;
    // Unlike Clone, a duplicate is a new element with its own id, is kept on screen and starts
    // with its position animation reset.
    copy->id_ = TakeId();
    copy->KeepOnScreen();
    copy->position_.ResetAnimation();
    return copy;
}

// --- Records, report and the other slots ------------------------------------

bool SizeRect::ReadRecord(RecordReader& in)
{
    // The base record has no fields; the result reports only whether the reader or writer has
    // failed.
    return !in.Failed();
}

bool SizeRect::WriteRecord(RecordWriter& out) const
{
    return !out.Failed();
}

void SizeRect::Edit(TWindow*) {}

void SizeRect::Describe(int, ReportLines& lines, int) const
{
    // Each dynamic attribute adds its own lines, in this order.
    blink_.Describe(lines);
    fill_.Describe(lines);
    position_.Describe(lines);
    rotation_.Describe(lines);
}

bool SizeRect::IsAllowedOnPanel() const
{
    return true;
}

std::uint16_t SizeRect::GetTag() const
{
    // The base element has no tag of its own, so NoteUses and GetEditTag pass 0.
    return 0;
}

std::uint16_t SizeRect::GetColorTag() const
{
    return colors_.GetTag();
}

std::uint16_t SizeRect::GetExtraTag() const
{
    return 0;
}

std::uint16_t SizeRect::GetShowHideTag() const
{
    return 0;
}

void SizeRect::SetShowHideTag(std::uint16_t) {}

void SizeRect::SetTag(std::uint16_t) {}

void SizeRect::SetColorTag(std::uint16_t tag)
{
    colors_.SetTag(tag);
}

TRect SizeRect::RecalcLayout()
{
    return {};
}

std::string SizeRect::GetPositionText() const
{
    const TPoint anchor = GetAnchorPoint();
    return FormatText(Str(kStrPositionText), anchor.x, anchor.y, Width() / kUnitsPerPixel,
                      Height() / kUnitsPerPixel);
}

std::string SizeRect::GetTypeName() const
{
    return Str(kStrTypeSquare);
}

bool SizeRect::SetFont(int)
{
    return false;
}

void SizeRect::SetRecipeInUse(bool) {}

void SizeRect::CountRecipeUse(TIdCounter&) const {}

std::uint32_t SizeRect::GetEditTag() const
{
    return GetTag();
}

void SizeRect::SetEditTag(std::uint32_t tag)
{
    // The 32-bit edit tag is cut to its low 16 bits, e.g. 0x12345 stores 0x2345.
    SetTag(static_cast<std::uint16_t>(tag));
}

void SizeRect::NoteUses(const UseNote& note) const
{
    NoteTagReference(note, GetTag());
    NoteAttributeUses(note);
}

void SizeRect::NoteAttributeUses(const UseNote& note) const
{
    // Colour by tag is stored on colour panels, show and hide on the others.
    const std::uint16_t colorOrShowHide = IsColorPanel() ? GetColorTag() : GetShowHideTag();
    for (const std::uint16_t tag : {colorOrShowHide, GetExtraTag(), position_.GetFirstTag(), position_.GetSecondTag(),
                                    rotation_.GetFirstTag(), fill_.GetTag()})
        NoteTagReference(note, tag);
    // Blink stores its tag with a data type; only the tag is noted, and the type is discarded.
    std::uint16_t blink = 0;
    int dataType = 0;
    blink_.GetTag(blink, dataType);
    NoteTagReference(note, blink);
}

// --- Free functions ---------------------------------------------------------

bool PackDynamics(const SizeRect& element, RecordWriter& out, std::uint8_t& flags)
{
    element.GetDynPosition().Pack(out, flags);
    element.GetDynBlink().Pack(out, flags);
    element.GetDynRotation().Pack(out, flags);
    return element.GetDynFill().Pack(out, flags);
}

bool UnpackDynamics(SizeRect& element, RecordReader& in, std::uint8_t flags)
{
    // Reads in the order PackDynamics writes. The && stops at the first failed read, so later
    // attributes are not read.
    return element.GetDynPosition().Unpack(in, flags) && element.GetDynBlink().Unpack(in, flags) &&
           element.GetDynRotation().Unpack(in, flags) && element.GetDynFill().Unpack(in, flags);
}

bool PackColorOrShowHide(const ColorPoint& colors, const DynamicData& showHide, RecordWriter& out)
{
    // IsColorPanel is a panel query, not the element's, so a record must be read back with the
    // same kind of panel it was written with.
    return IsColorPanel() ? colors.Pack(out) : showHide.PackShowHide(out);
}

bool UnpackColorOrShowHide(ColorPoint& colors, DynamicData& showHide, RecordReader& in)
{
    return IsColorPanel() ? colors.Unpack(in) : showHide.UnpackShowHide(in);
}

void AddDescriptionLine(const TRect& rect, int number, ReportLines& lines, int subnumber, const std::string& typeText)
{
    std::string numberText = std::to_string(number);
    // Subnumber 0 means the element is not a group member, so no ".n" is added.
    if (subnumber != 0)
        numberText += "." + std::to_string(subnumber);
    lines.push_back(FormatText(Str(kStrElementLine), numberText.c_str(), typeText.c_str(), rect.left / kUnitsPerPixel,
                               GetScreenSize().cy - rect.bottom / kUnitsPerPixel, rect.Width() / kUnitsPerPixel,
                               rect.Height() / kUnitsPerPixel));
}

void DrawLibraryBitmap(const TRect& rect, TDC& dc, int slot)
{
    const TQSBitmaps& library = GetBitmapLibrary();
    // A missing slot or a null DIB falls back to the built-in picture, which is copied; if that
    // picture is not OK, nothing is drawn.
    const TDib* dib = library.HasBitmap(slot) ? library.GetDib(slot) : nullptr;
    const TDib picture = dib ? *dib : NoBitmapPicture();
    if (picture.IsOK())
        dc.StretchDIBits(rect, TRect(0, 0, picture.Width(), picture.Height()), picture, SRCCOPY);
}
