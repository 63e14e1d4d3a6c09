/*
 * Implements the regular figure element. Rectangles and circles are stored as a field record
 * holding a figure code and a lines-element body; frames are stored as a FrameRecord. The
 * constructor and ReadFigure normalise the rectangle with GrowToSmallest and KeepOnScreen, and
 * most edits end in UpdateNodes, which rebuilds nodes_. Animation moves nodes_, and AnimateStep
 * copies them back into the rectangle. Drawing splits on kind_: DrawFrame cycles colour states and
 * blink phases by the animation step, while DrawFigure strokes an outline and fills a clipped
 * region.
 */
#include "plintvlr/elements/reg_fig_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/region.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/clr_frame.h"
#include "plintvlr/elements/frame_record.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/shape_drawing.h"
#include "plintvlr/elements/shape_string_ids.h"
#include "plintvlr/elements/element_kind.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The rectangle is held in sub-pixel units while records store whole pixels, so every write
// divides by this and every read multiplies by it.
constexpr int kPixel = kUnitsPerPixel;
// The most body bytes field 2 holds: WriteFigure cuts the packed body to this, and ReadFigure
// reads into a buffer this size.
constexpr std::size_t kBodySize = 64;
// Figure codes of field 1.
constexpr std::uint8_t kUnfilledCircle = 1;
constexpr std::uint8_t kFilledCircle = 2;
constexpr std::uint8_t kUnfilledRectangle = 3;
constexpr std::uint8_t kFilledRectangle = 4;
// The marker before a circle's centre.
constexpr std::uint8_t kCentreMarker = 0x20;
// Field 5's byte for a frame that always blinks.
constexpr std::uint8_t kFrameAlwaysBlinks = 0x10;

// An absent field counts as read and leaves its zeroed buffer, so a record with no field 1 has
// code 0, which ReadFigure turns into a filled rectangle (0 is neither circle code nor an unfilled
// code).
bool FieldOk(int rc)
{
    return rc == FR_OK || rc == FR_ABSENT;
}

}  // namespace

// An out-of-range kind falls back to kRectangle, so kind 5 builds a rectangle.
TRegFigElem::TRegFigElem(int kind, const TPoint& a, const TPoint& b)
    : SizeRect(a, b), kind_(kind >= kRectangle && kind <= kFrame ? kind : kRectangle)
{
    GrowToSmallest();
    // Grown at a corner of the screen, the figure is brought back onto it
    // here rather than at its first load.
    KeepOnScreen();
    // The circle is squared to its shorter side; for example, a shorter side of 51 pixels becomes
    // 50 through SetSquare.
    if (kind_ == kCircle)
        SetSquare(std::min(Width(), Height()));
    if (kind_ == kFrame && IsColorPanel())
        GetColors().SetColorIndex(0, kGray);
    UpdateNodes();
    // Starts at the resting step, which SnapToGrid and StopAnimation also return to.
    SetAnimationStep(kRestingStep);
}

TRegFigElem::TRegFigElem(const TRegFigElem& other)
    : SizeRect(other),
      TLineStyle(other),
      kind_(other.kind_),
      filled_(other.filled_),
      width_(other.width_),
      nodes_(other.nodes_),
      showHide_(other.showHide_)
{
}

// Left and bottom edges stay fixed while right and top move; for example, a frame 1 pixel wide
// becomes 3 pixels wide. Widths are truncated to whole pixels before the test.
void TRegFigElem::GrowToSmallest()
{
    SetRect(Normalized());
    const int m = SmallestPixels();
    if (Width() / kPixel < m)
        right = left + m * kPixel;
    if (Height() / kPixel < m)
        top = bottom - m * kPixel;
}

// A circle gets one node at its centre. A rectangle gets its four corners in the order
// left-bottom, right-bottom, right-top, left-top, which DrawFigure closes into an outline. A frame
// gets no nodes, so AnimateStep leaves frames to the base class.
void TRegFigElem::UpdateNodes()
{
    nodes_.Clear();
    if (kind_ == kCircle) {
        nodes_.Add({left + Width() / 2, top + Height() / 2, 0});
    } else if (kind_ == kRectangle) {
        nodes_.Add({left, bottom, 0});
        nodes_.Add({right, bottom, 0});
        nodes_.Add({right, top, 0});
        nodes_.Add({left, top, 0});
    }
}

void TRegFigElem::SetSquare(int side)
{
    // The record keeps the circle's radius in whole pixels, so its side is an
    // even number of pixels unless it is the smallest figure.
    side = std::max(side / (2 * kPixel) * 2, SmallestPixels()) * kPixel;
    right = left + side;
    top = bottom - side;
    KeepOnScreen();
}

TSize TRegFigElem::GetMinSize() const
{
    const TSize base = SizeRect::GetMinSize();
    // A frame keeps its side width as stored, which may be any 32-bit number.
    const int own = static_cast<int>(std::clamp<long long>((2LL * width_ + 1) * kPixel, 0, 1 << 24));
    return {std::max(base.cx, own), std::max(base.cy, own)};
}

// Filling forces the line width of a rectangle or circle to 1, because a filled figure is drawn
// with a thin pen; a frame keeps width_, which is its side width.
void TRegFigElem::SetFilled(bool filled)
{
    filled_ = filled;
    if (filled && kind_ != kFrame)
        width_ = 1;
}

TRect TRegFigElem::SnapToGrid(int handle, const TSize& offset)
{
    // A drag of less than one pixel on both axes changes nothing and just reports the current
    // repaint area.
    if (std::abs(offset.cx) < kPixel && std::abs(offset.cy) < kPixel)
        return GetRepaintRect();
    // The saved rectangle is read before the base snap, so the branch below uses the one saved
    // before this snap.
    const bool wasSaved = GetDynPosition().HasSavedRect();
    const TRect saved = GetDynPosition().GetSavedRect();
    SizeRect::SnapToGrid(handle, offset);
    if (kind_ == kCircle) {
        int side = std::min(Width(), Height());
        // Handles 3 and 5 square the circle to its width, capped at the screen height in units;
        // handles 1 and 7 square it to its height; any other handle uses the shorter side.
        if (handle == 3 || handle == 5)
            side = std::min(Width(), GetScreenSize().cy * kPixel);
        else if (handle == 1 || handle == 7)
            side = Height();
        SetSquare(side);
    }
    const bool moved = handle == kDragMove || handle == kProgramMove;
    // During animation a move keeps the saved rectangle's size and shape, shifted so its
    // left-bottom corner lands on the new one; outside animation the step goes back to rest.
    if (IsCanvasAnimating()) {
        if (moved && wasSaved)
            SetRect(saved.Offset(left - saved.left, bottom - saved.bottom));
    } else {
        SetAnimationStep(kRestingStep);
    }
    UpdateNodes();
    return GetRepaintRect();
}

TRect TRegFigElem::MoveBy(const TSize& offset)
{
    // Nodes are shifted together with the rectangle, so an animation in progress keeps its
    // relative positions; frames have no nodes.
    if (kind_ != kFrame)
        nodes_.Translate(offset);
    return SizeRect::MoveBy(offset);
}

// --- Drawing and animation --------------------------------------------------

void TRegFigElem::Draw(TDC& dc)
{
    if (kind_ == kFrame)
        DrawFrame(dc);
    else
        DrawFigure(dc);
}

bool TRegFigElem::DrawsInto(const TRect& area) const
{
    // A turning rectangle stands off its rectangle.
    if (IsCanvasAnimating())
        return true;
    // Everything lies inside the rectangle (the frame is drawn inside its
    // edge, the pen inside the figure); two pixels more for the rounding of
    // the mapping.
    const int reach = 2 * kPixel;
    if (!Normalized().Inflate(reach, reach).Touches(area.Normalized()))
        return false;
    // A frame paints its face and a filled figure its inside: only outlines
    // leave a hole.
    if (kind_ == kFrame || filled_)
        return true;
    // The outline band is the line width in units, at least one pixel and capped at 2^24 as in
    // GetMinSize.
    const int band = static_cast<int>(std::min<long long>(static_cast<long long>(std::max(width_, 1)) * kPixel, 1 << 24));
    if (kind_ == kCircle)
        return EllipseBandReaches(*this, band, reach, area);
    // The area is missed only when it lies wholly inside the hole left by the band and reach. For
    // example, a 100-pixel square with width 3 and reach 2 leaves a 90-pixel hole; an empty hole
    // means the outline covers everything.
    const TRect hole = Normalized().Inflate(-(band + reach), -(band + reach));
    return hole.IsEmpty() || !hole.Contains(area.Normalized());
}

void TRegFigElem::DrawFrame(TDC& dc) const
{
    const int step = GetAnimationStep();
    const bool blink = GetDynBlink().IsBlinkPhase(step);
    // Outside a blink phase every step draws colour state step % count. Within one, even steps
    // draw state (step / 2) % count and odd steps paint the frame over; with 3 colours, step 4
    // draws state 2 and step 5 paints over.
    if (!blink || step % 2 == 0) {
        // A count of at least 1 keeps the modulo below from dividing by zero.
        const int count = std::max(GetColors().GetCount(), 1);
        const int state = (blink ? step / 2 : step) % count;
        int colour = GetColors().GetColorIndex(state);
        // White prints black, as every other element's colour does.
        if (dc.IsPrinter() && PaletteIndex(colour) == kWhite)
            colour = kBlack;
        TClrFrame(filled_ ? 1 : 0, true, width_, colour).Draw(dc, *this);
        return;
    }
    // The blink phase paints the frame over.
    const int paper = IsColorPanel() ? GetColors().GetBackground() : static_cast<int>(kWhite);
    dc.FillRect(*this, TBrush(PaletteColor(paper)));
}

void TRegFigElem::DrawFigure(TDC& dc) const
{
    const TColor color = ShapeColor(*this, dc);
    // Rotated corners are used only for an animating rectangle with an active rotation and at
    // least four nodes; otherwise the plain rectangle is drawn.
    const bool turning = kind_ == kRectangle && IsCanvasAnimating() && GetDynRotation().IsActive() &&
                         nodes_.Count() >= 4;
    std::vector<TPoint> corners = nodes_.ShownPoints();
    // Only the first four shown points are used, which are the rectangle's corners from
    // UpdateNodes.
    corners.resize(std::min<std::size_t>(corners.size(), 4));
    // Saving and restoring the DC puts back whatever pen and brush were selected before this
    // figure.
    dc.SaveDC();
    // A filled figure gets a 1-unit pen and relies on the fill; an outline gets width_ pixels kept
    // inside the figure by PS_INSIDEFRAME.
    dc.SelectObject(TPen(color, filled_ ? 1 : width_ * kPixel, PS_INSIDEFRAME));
    dc.SelectObject(TBrush::Hollow());
    if (kind_ == kCircle) {
        dc.Ellipse(*this);
    } else if (turning) {
        std::vector<TPoint> outline = corners;
        outline.push_back(corners.front());
        dc.Polyline(outline.data(), static_cast<int>(outline.size()));
    } else {
        dc.Rectangle(*this);
    }
    if (filled_ && !IsEmpty()) {
        TRegion region = kind_ == kCircle ? TRegion(*this, TRegion::Ellipse)
                         : turning        ? TRegion(corners.data(), static_cast<int>(corners.size()), ALTERNATE)
                                          : TRegion(*this);
        // The fill is clipped to the dynamic fill rectangle for this step, so a partial fill
        // paints only part of the figure.
        region &= TRegion(GetDynFill().GetFillRect(*this, GetAnimationStep()));
        dc.FillRgn(region, TBrush(color));
    }
    dc.RestoreDC();
}

TRect TRegFigElem::AnimateStep()
{
    // The base step runs first. Then the nodes move: a rectangle takes their bounding box, and a
    // circle keeps its size and recentres on node 0. The repaint area grows only when the
    // rectangle changed.
    TRect repaint = SizeRect::AnimateStep();
    if (kind_ == kFrame || nodes_.Count() == 0)
        return repaint;
    AnimateNodes(nodes_, *this);
    const TRect before = *this;
    if (kind_ == kRectangle) {
        SetRect(nodes_.Bounds());
    } else {
        const Node& centre = nodes_[0];
        SetRect(Offset(centre.x - (left + Width() / 2), centre.y - (top + Height() / 2)));
    }
    if (GetRect() != before)
        repaint |= GetRepaintRect();
    return repaint;
}

TRect TRegFigElem::StopAnimation()
{
    // Rebuilding the nodes from the rectangle discards the positions and rotations the animation
    // left on them.
    const TRect repaint = SizeRect::StopAnimation();
    SetAnimationStep(kRestingStep);
    UpdateNodes();
    return repaint;
}

std::unique_ptr<SizeRect> TRegFigElem::Clone() const
{
    return std::make_unique<TRegFigElem>(*this);
}

std::uint16_t TRegFigElem::GetShowHideTag() const
{
    return showHide_.GetActiveTag();
}

void TRegFigElem::SetShowHideTag(std::uint16_t tag)
{
    if (showHide_.IsActive())
        showHide_.SetReference(tag);
}

std::string TRegFigElem::GetTypeName() const
{
    return kind_ == kCircle ? "tlcircle" : kind_ == kFrame ? "tlframe" : "tlrect";
}

// --- Records ----------------------------------------------------------------

bool TRegFigElem::WriteRecord(RecordWriter& out) const
{
    return kind_ == kFrame ? WriteFrame(out) : WriteFigure(out);
}

bool TRegFigElem::WriteFigure(RecordWriter& out) const
{
    // Figure code 1 to 4 from kind and fill: an unfilled circle is 1, a filled circle 2, an
    // unfilled rectangle 3 and a filled rectangle 4.
    const std::uint8_t code = kind_ == kCircle ? (filled_ ? kFilledCircle : kUnfilledCircle)
                                               : (filled_ ? kFilledRectangle : kUnfilledRectangle);
    // The figure as a lines-element body; the largest takes 48 bytes.
    std::uint8_t room[2 * kBodySize] = {};
    RecordWriter body(room, sizeof room);
    PackLineCode(filled_, width_, GetDynFill(), body);
    // A placeholder flags byte is written now and patched by SetByteAt once PackDynamics has set
    // its bits.
    const std::size_t flagsAt = body.Written();
    std::uint8_t flags = 0;
    body.WriteByte(flags);
    PackColorOrShowHide(GetColors(), showHide_, body);
    const int X = left / kPixel;
    // Stored y counts up from the bottom of the screen; for example, a screen 480 pixels high with
    // the bottom at 400 pixels gives Y 80.
    const int Y = GetScreenSize().cy - bottom / kPixel;
    const int W = Width() / kPixel;
    const int H = Height() / kPixel;
    if (kind_ == kCircle) {
        // A circle stores its left-middle point, its centre after kCentreMarker, and the
        // left-middle point again. ReadFigure takes the centre x minus the first x as the radius;
        // for example, X 10 and W 20 put the centre at 20, giving a radius of 10.
        PackPoint(X, Y + H / 2, body);
        PackDynamics(*this, body, flags);
        body.WriteByte(kCentreMarker);
        PackPoint(X + W / 2, Y + H / 2, body);
        body.WriteByte(kNodeMarker);
        PackPoint(X, Y + H / 2, body);
    } else {
        // A rectangle stores (X, Y) and then the four corners; ReadFigure reads only the first two
        // corners, (X, Y+H) and (X+W, Y+H), giving height y1 - y0 and width x2 - x1.
        PackPoint(X, Y, body);
        PackDynamics(*this, body, flags);
        const int corners[4][2] = {{X, Y + H}, {X + W, Y + H}, {X + W, Y}, {X, Y}};
        for (const auto& c : corners) {
            body.WriteByte(kNodeMarker);
            PackPoint(c[0], c[1], body);
        }
    }
    body.WriteByte(0);
    body.SetByteAt(flagsAt, flags);
    // A body that did not fit fails the outer writer before any field record is opened there.
    if (body.Failed()) {
        out.Fail();
        return false;
    }

    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kFigureRecordType, FR_KEEP_ZEROS);
    FieldRecordPutBytes(cursor, 1, &code, 1);
    FieldRecordPutBytes(cursor, 2, room, static_cast<std::uint16_t>(std::min<std::size_t>(body.Written(), kBodySize)));
    return EndFieldRecord(cursor, out);
}

bool TRegFigElem::WriteFrame(RecordWriter& out) const
{
    const bool colour = IsColorPanel();
    FrameRecord record;
    record.x = static_cast<std::uint16_t>(left / kPixel);
    // The frame record's y also adds the screen's y origin, which ReadFrame subtracts back.
    record.y = static_cast<std::uint16_t>(GetScreenSize().cy - bottom / kPixel + GetScreenYOrigin());
    record.width = static_cast<std::uint16_t>(Width() / kPixel);
    record.height = static_cast<std::uint16_t>(Height() / kPixel);
    record.sideWidth = width_;
    record.look[0] = filled_ ? 1 : 0;
    // look[0] holds the fill flag, and the following bytes hold the compact colours or show/hide,
    // which ReadFrame reads as 3 bytes.
    RecordWriter look(record.look.data() + 1, record.look.size() - 1);
    if (colour)
        GetColors().PackCompact(look);
    else
        showHide_.PackCompact(look);
    record.lookTag = colour ? GetColors().GetTag() : showHide_.GetActiveTag();
    const TDynBlink& blink = GetDynBlink();
    // An unconditional blink names no tag: the reader takes none for it.
    record.blink = blink.IsUnconditional() ? kFrameAlwaysBlinks : blink.IsActive() ? blink.GetMask() : 0;
    // The blink tag is written only for a conditional blink with a non-zero mask; otherwise it is
    // 0.
    record.blinkTag = record.blink != 0 && record.blink != kFrameAlwaysBlinks ? blink.GetReference() : 0;
    const TDynPosition& position = GetDynPosition();
    const TPoint offset = position.GetOffset();
    record.offsetX = static_cast<std::int16_t>(offset.x);
    record.offsetY = static_cast<std::int16_t>(offset.y);
    record.positionTags = {position.GetFirstTag(), position.GetSecondTag()};
    return record.Write(out);
}

bool TRegFigElem::ReadRecord(RecordReader& in)
{
    if (in.Failed())
        return false;
    FieldRecordCursor cursor;
    // The record is opened only to learn its type; the cursor is ended without moving in, so
    // ReadFrame and ReadFigure both start at the record's beginning.
    const std::uint16_t type = FieldRecordBeginRead(cursor, in.Position(), in.Remaining(), 0);
    FieldRecordEnd(cursor);
    if (type == kFrameRecordType) {
        // A frame record sets the kind itself, while a figure record gets its kind from field 1 in
        // ReadFigure.
        kind_ = kFrame;
        return ReadFrame(in);
    }
    if (type == kFigureRecordType)
        return ReadFigure(in);
    in.Fail();
    return false;
}

bool TRegFigElem::ReadFigure(RecordReader& in)
{
    FieldRecordCursor cursor;
    FieldRecordBeginRead(cursor, in.Position(), in.Remaining(), 0);
    std::uint8_t code = 0;
    std::uint8_t body[kBodySize] = {};
    const int rc1 = FieldRecordGetBytes(cursor, 1, &code, 1);
    const int rc2 = FieldRecordGetBytes(cursor, 2, body, sizeof body);
    const std::uint8_t* after = FieldRecordEnd(cursor);
    if (!FieldOk(rc1) || !FieldOk(rc2)) {
        in.Fail();
        return false;
    }
    // The reader moves past the record only after both fields have read; the body is parsed
    // afterwards from the copy.
    if (!in.MoveTo(after))
        return false;

    // The body buffer is zero-filled and read whole, so a body shorter than kBodySize reads zeros
    // rather than running out.
    RecordReader b(body, sizeof body);
    std::uint8_t lineCode = 0;
    // Starting from width_ keeps the current width for line codes that store none.
    int width = width_;
    if (!UnpackLineCode(b, lineCode, width)) {
        in.Fail();
        return false;
    }
    std::uint8_t flags = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The order mirrors WriteFigure: flags, colour or show/hide, first point, dynamics, one marker
    // byte, second point.
    if (!b.ReadByte(flags) || !UnpackColorOrShowHide(GetColors(), showHide_, b) || !UnpackPoint(x0, y0, b) ||
        !UnpackDynamics(*this, b, flags) || !b.Skip(1) || !UnpackPoint(x1, y1, b)) {
        in.Fail();
        return false;
    }
    const int screenHeight = GetScreenSize().cy;
    kind_ = code == kUnfilledCircle || code == kFilledCircle ? kCircle : kRectangle;
    filled_ = code != kUnfilledCircle && code != kUnfilledRectangle;
    width_ = width;
    TRect r;
    if (kind_ == kCircle) {
        const int radius = x1 - x0;
        r.left = x0 * kPixel;
        // For example, x0 10, y0 30 and x1 20 give a radius of 10 and a 20-pixel square whose
        // bottom lies y0 - radius = 20 pixels above the screen bottom.
        r.bottom = (screenHeight - (y0 - radius)) * kPixel;
        r.right = r.left + 2 * radius * kPixel;
        r.top = r.bottom - 2 * radius * kPixel;
    } else {
        int x2 = 0, y2 = 0;
        if (!b.Skip(1) || !UnpackPoint(x2, y2, b)) {
            in.Fail();
            return false;
        }
        r.left = x0 * kPixel;
        r.bottom = (screenHeight - y0) * kPixel;
        r.right = r.left + (x2 - x1) * kPixel;
        r.top = r.bottom - (y1 - y0) * kPixel;
    }
    SetRect(r);
    // A circle's rectangle is not re-squared here; it only grows to the smallest size and is kept
    // on screen.
    GrowToSmallest();
    // Points that disagree can place the figure off the screen, where its
    // points could not be stored again; it is brought back as the editor
    // would place it.
    KeepOnScreen();
    UpdateNodes();
    return true;
}

bool TRegFigElem::ReadFrame(RecordReader& in)
{
    FrameRecord record;
    if (!record.Read(in))
        return false;
    const std::uint8_t* style = record.look.data();
    RecordReader compact(style + 1, 3);
    if (IsColorPanel()) {
        if (!GetColors().UnpackCompact(compact)) {
            in.Fail();
            return false;
        }
        GetColors().SetTagReference(record.lookTag);
    } else {
        showHide_.SetReference(record.lookTag);
        if (!showHide_.UnpackCompact(compact)) {
            in.Fail();
            return false;
        }
    }
    const TSize screen = GetScreenSize();
    TRect r;
    r.left = record.x * kPixel;
    // Reverses WriteFrame's y: with screen height 480, origin 0 and y 80, the bottom lies at 400
    // pixels.
    r.bottom = (screen.cy - record.y + GetScreenYOrigin()) * kPixel;
    r.right = r.left + record.width * kPixel;
    r.top = r.bottom - record.height * kPixel;
    SetRect(r);
    // The side width is kept as stored; drawing bounds what it paints.
    width_ = record.sideWidth;
    filled_ = style[0] != 0;
    // kFrameAlwaysBlinks reads back as an unconditional blink with tag 0; any other byte reads as
    // the stored tag and mask.
    if (record.blink == kFrameAlwaysBlinks)
        GetDynBlink() = TDynBlink(0, TDynBlink::kAlways);
    else
        GetDynBlink() = TDynBlink::FromStored(record.blinkTag, record.blink);
    GetDynPosition() = TDynPosition(record.positionTags[0], record.positionTags[1], {record.offsetX, record.offsetY});
    UpdateNodes();
    return true;
}

// --- Report -----------------------------------------------------------------

void TRegFigElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    // Rows are indexed by fill and columns by kind_, which the constructor and reads keep within 0
    // to 2.
    static constexpr int kTypes[2][3] = {{kStrUnfilledRectangle, kStrUnfilledCircle, kStrRaisedFrame},
                                         {kStrFilledRectangle, kStrFilledCircle, kStrRecessedFrame}};
    AddDescriptionLine(*this, number, lines, subnumber, Str(kTypes[filled_ ? 1 : 0][kind_]));
    // Filled rectangles and circles have width 1 forced, so only frames and outlines report a
    // width.
    if (kind_ == kFrame || !filled_)
        lines.push_back(FormatText(Str(kStrWidthLine), width_));
    DescribeColorOrShowHide(GetColors(), showHide_, lines);
    SizeRect::Describe(number, lines, subnumber);
    // An empty line separates this element from the next one in the report.
    lines.emplace_back();
}

void TRegFigElem::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

void RegisterRegFigElemKind()
{
    // Each tool gets a factory that builds the chosen kind on the placement's two points.
    const auto figure = [](int figureKind) {
        return [figureKind](const ElementPlacement& p) { return std::make_unique<TRegFigElem>(figureKind, p.a, p.b); };
    };
    ElementKind kind;
    kind.name = "regular figure";
    kind.type = typeid(TRegFigElem);
    kind.recordTypes = {TRegFigElem::kFrameRecordType, TRegFigElem::kFigureRecordType};
    // A frame record reads into a frame; a figure record sets its own kind.
    kind.read = [](const ElementReadContext& context) {
        return std::make_unique<TRegFigElem>(context.recordType == TRegFigElem::kFrameRecordType
                                                 ? TRegFigElem::kFrame
                                                 : TRegFigElem::kRectangle);
    };
    kind.tools = {
        {TRegFigElem::kFrameTool, "tlframe", ToolPanels::Bitmap, figure(TRegFigElem::kFrame)},
        {TRegFigElem::kCircleTool, "tlcircle", ToolPanels::Bitmap, figure(TRegFigElem::kCircle)},
        {TRegFigElem::kRectangleTool, "tlrect", ToolPanels::Bitmap, figure(TRegFigElem::kRectangle)},
    };
    kind.typeNames = {"tlframe", "tlcircle", "tlrect"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[2].barGroup = 2;
    kind.tools[2].barPlace = 90;
    kind.tools[1].barGroup = 2;
    kind.tools[1].barPlace = 100;
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 110;
    RegisterElementKind(std::move(kind));
}
