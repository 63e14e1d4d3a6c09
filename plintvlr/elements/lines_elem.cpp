/*
 * Implements the lines and shape element on a node list in page units, from which the element's
 * rectangle is always derived: RecalcBounds takes the nodes' bounds widened by half the pen,
 * rounded to whole pixels and grown to the minimum size. Edits of the rectangle (snap, turn, move,
 * duplicate) carry the nodes along by fitting, mapping or translating them. On the canvas
 * HitTestNode finds a node or segment, and MoveNode, InsertNode and DeleteNode change the list and
 * the node selection, which exists only with more than two nodes. The record holds the line code,
 * a flags byte patched after the dynamics, colour or show/hide, then the points in whole pixels
 * with y counted up from the screen's bottom, ending in a 0 byte.
 */
#include "plintvlr/elements/lines_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/region.h"
#include "plintvlr/elements/shape_drawing.h"
#include "plintvlr/elements/shape_string_ids.h"
#include "plintvlr/elements/element_kind.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kPixel = kUnitsPerPixel;

// Euclidean distance truncated to whole units; HitTestNode compares it with the handle size.
int Distance(const TPoint& a, const TPoint& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// Whole pixels counted downwards, also above the screen's top edge, so that
// a node there reads back where it was written (truncating towards zero
// would move it a pixel down on every save).
int PixelOf(int e)
{
    // For example, one unit above the top edge (e = -1) gives pixel -1, not 0, and e = -kPixel
    // also gives -1.
    return e >= 0 ? e / kPixel : -((-e + kPixel - 1) / kPixel);
}

int RoundToPixel(int e)
{
    // The nearest whole-pixel multiple, a value halfway between two going up; through PixelOf this
    // holds for negative values too.
    return PixelOf(e + kPixel / 2) * kPixel;
}

int CutToPixel(int e)
{
    // Rounds down to a whole-pixel multiple, towards smaller coordinates also below zero.
    return PixelOf(e) * kPixel;
}

// Where the nodes go inside the pen: the rectangle pulled in by half the pen
// width. On an axis where the pen is wider than the rectangle (a wide pen on
// an element the screen edge cut), pulling in would invert it and mirror the
// nodes; there they keep their extent instead, centred in the rectangle, but
// no more than the rectangle's: a node outside it could stand beyond what a
// record can place, and be written somewhere else.
TRect InsidePen(const TRect& outer, int halfPen, const TRect& nodes)
{
    TRect inner = outer.Inflate(-halfPen, -halfPen);
    if (inner.left > inner.right) {
        // Example: a rectangle two pixels wide under a six-pixel pen pulls in to left > right; the
        // nodes then keep at most those two pixels, centred.
        const int w = std::min(nodes.Width(), outer.Width());
        inner.left = (outer.left + outer.right) / 2 - w / 2;
        inner.right = inner.left + w;
    }
    if (inner.top > inner.bottom) {
        const int h = std::min(nodes.Height(), outer.Height());
        inner.top = (outer.top + outer.bottom) / 2 - h / 2;
        inner.bottom = inner.top + h;
    }
    return inner;
}

}  // namespace

LinesElem::LinesElem()
{
    // A new element starts at rest; SnapToGrid and StopAnimation return it to this step.
    SetAnimationStep(kRestingStep);
}

LinesElem::LinesElem(const std::vector<TPoint>& points)
{
    SetAnimationStep(kRestingStep);
    for (const TPoint& p : points)
        nodes_.Add({p.x, p.y, 0});
    const int h = HalfPen();
    // The nodes are fitted to their own bounds pulled in by half the pen, and RecalcBounds then
    // widens the rectangle by the same half pen.
    nodes_.Fit(nodes_.Bounds().Inflate(-h, -h));
    RecalcBounds();
}

// Clone relies on this copy; it copies every field, the node selection and the frozen flag
// included.
LinesElem::LinesElem(const LinesElem& other)
    : SizeRect(other),
      TLineStyle(other),
      nodes_(other.nodes_),
      selectedNode_(other.selectedNode_),
      width_(other.width_),
      freezeNodes_(other.freezeNodes_),
      closed_(other.closed_),
      showHide_(other.showHide_)
{
}

// --- Geometry ---------------------------------------------------------------

TRect LinesElem::RecalcBounds()
{
    TRect b = nodes_.Bounds();
    const int h = HalfPen();
    b = TRect(b.left - h, b.top - h, b.right + h, b.bottom + h);
    b = TRect(RoundToPixel(b.left), RoundToPixel(b.top), RoundToPixel(b.right), RoundToPixel(b.bottom));
    const TSize m = GetMinSize();
    // A rectangle narrower than the minimum grows by half the minimum on each side, not just by
    // the shortfall.
    if (b.Width() < m.cx)
        b = TRect(b.left - m.cx / 2, b.top, b.right + m.cx / 2, b.bottom);
    if (b.Height() < m.cy)
        b = TRect(b.left, b.top - m.cy / 2, b.right, b.bottom + m.cy / 2);
    SetRect(b);
    return GetRepaintRect();
}

TSize LinesElem::GetMinSize() const
{
    // width_ pixels on both axes, so even a single point keeps a rectangle as wide as its pen.
    return {width_ * kPixel, width_ * kPixel};
}

TRect LinesElem::Select(bool select)
{
    // The node selection is dropped on selecting and on deselecting the element alike.
    selectedNode_ = -1;
    return SizeRect::Select(select);
}

TRect LinesElem::SnapToGrid(int handle, const TSize& offset)
{
    // Less than a pixel on both axes changes nothing and repaints nothing.
    if (std::abs(offset.cx) < kPixel && std::abs(offset.cy) < kPixel)
        return {};
    // The saved rectangle is taken before the base call, so the value from before this snap is the
    // one used.
    const bool wasSaved = GetDynPosition().HasSavedRect();
    const TRect saved = GetDynPosition().GetSavedRect();
    TRect repaint = GetRepaintRect() | SizeRect::SnapToGrid(handle, offset);
    if (!IsCanvasAnimating()) {
        SetAnimationStep(kRestingStep);
    } else {
        if (GetDynRotation().IsActive())
            nodes_.UndoRotation();
        // While animating, a move puts the saved rectangle back, shifted so its left and bottom
        // edges sit where the base call left them, keeping the saved size.
        if ((handle == kDragMove || handle == kProgramMove) && wasSaved)
            SetRect(saved.Offset(left - saved.left, bottom - saved.bottom));
    }
    // The rectangle is cut down to whole pixels before the nodes are fitted inside it, pulled in
    // by half the pen.
    SetRect(TRect(CutToPixel(left), CutToPixel(top), CutToPixel(right), CutToPixel(bottom)));
    nodes_.Fit(InsidePen(*this, HalfPen(), nodes_.Bounds()));
    // The old and new repaint rectangles are joined, so the place left behind is repainted too.
    return repaint | GetRepaintRect();
}

TRect LinesElem::ToggleOrientation()
{
    const TRect before = *this;
    const TRect repaint = SizeRect::ToggleOrientation();
    // The nodes are mapped from the rectangle before the turn to the one after, with the quarter
    // turn applied to them.
    nodes_.Map(before, *this, true);
    return repaint;
}

TRect LinesElem::MoveBy(const TSize& offset)
{
    const TRect repaint = SizeRect::MoveBy(offset);
    // The nodes move by the same offset as the rectangle.
    nodes_.Translate(offset);
    return repaint;
}

std::unique_ptr<SizeRect> LinesElem::Duplicate() const
{
    std::unique_ptr<SizeRect> copy = SizeRect::Duplicate();
    // The copy's nodes are mapped from this element's rectangle into the copy's, so a copy placed
    // elsewhere carries its nodes along; a copy that is not a LinesElem is returned as it is.
    if (auto* lines = dynamic_cast<LinesElem*>(copy.get()))
        lines->nodes_.Map(*this, *lines, false);
    return copy;
}

void LinesElem::SetFilled(bool filled)
{
    closed_ = filled;
    // A filled shape always gets a one-pixel width; unfilling keeps whatever width is set.
    if (filled)
        width_ = 1;
    RecalcBounds();
}

void LinesElem::SetLineWidth(int width)
{
    width_ = width;
    RecalcBounds();
}

// --- Node editing -----------------------------------------------------------

NodeHit LinesElem::HitTestNode(const TPoint& p, int& index) const
{
    // Frozen nodes and the animation preview report no hit.
    if (freezeNodes_ || IsCanvasAnimating())
        return kHitNothing;
    const int t = GetHandleSize();
    const int n = nodes_.Count();
    for (int i = 0; i < n; ++i) {
        const Node& node = nodes_[i];
        const int di = Distance(node.Point(), p);
        if (di < t) {
            index = i;
            // Node hits take precedence over segment hits; a single node is reported as the first
            // node.
            return i == 0 ? kHitFirstNode : i == n - 1 ? kHitLastNode : kHitInnerNode;
        }
        // An open polyline has no segment from its last node back to the first; a closed one wraps
        // to node 0.
        if (!closed_ && i == n - 1)
            continue;
        const Node& next = nodes_[i + 1 < n ? i + 1 : 0];
        const int dn = Distance(next.Point(), p);
        const int length = Distance(node.Point(), next.Point());
        // cross is twice the signed area of the triangle p, node, next, in 64 bits so the products
        // cannot overflow; divided by the segment length it gives p's distance from the line
        // through the segment, the +1 guarding a zero length.
        const long long cross = static_cast<long long>(p.x) * node.y + static_cast<long long>(node.x) * next.y +
                                static_cast<long long>(next.x) * p.y - static_cast<long long>(p.y) * node.x -
                                static_cast<long long>(node.y) * next.x - static_cast<long long>(next.y) * p.x;
        const long long hd = cross / (length + 1);
        // A segment hit needs a zero node flag, p farther than the handle size from the next node
        // (nearer, that node is hit in the next pass), di + dn little more than the length, and a
        // small distance from the line; index is the segment's first node.
        if (node.flag == 0 && t < dn && di + dn < length + 1 + t && std::llabs(hd) < t) {
            index = i;
            return kHitSegment;
        }
    }
    return kHitNothing;
}

void LinesElem::MoveNode(int index, const TPoint& point)
{
    if (index < 0 || index >= nodes_.Count())
        return;
    // The node is copied so its flag survives; only x and y change.
    Node node = nodes_[index];
    node.x = point.x;
    node.y = point.y;
    nodes_.Set(index, node);
    SelectNode(index);
    RecalcBounds();
}

void LinesElem::InsertNode(int index, const Node& node)
{
    // The limit counts all nodes, those drawn with the tool included.
    if (nodes_.Count() >= kMaxInsertedNodes)
        return;
    nodes_.Insert(index, node);
    // The selection index is clamped to the list, and SelectNode clears it while there are two
    // nodes or fewer.
    SelectNode(std::clamp(index, 0, nodes_.Count() - 1));
    RecalcBounds();
}

void LinesElem::SelectNode(int index)
{
    // Only a list of more than two nodes has a selectable node, matching DeleteNode's refusal to
    // go below two.
    selectedNode_ = nodes_.Count() > 2 && index >= 0 && index < nodes_.Count() ? index : -1;
}

TRect LinesElem::DeleteNode()
{
    if (selectedNode_ < 0 || nodes_.Count() <= 2)
        return {};
    const TRect before = GetRepaintRect();
    const int removed = selectedNode_;
    nodes_.Remove(removed);
    // The node before the removed one becomes selected, or node 0 when the first went; at two
    // remaining nodes SelectNode leaves nothing selected.
    SelectNode(removed == 0 ? 0 : removed - 1);
    return before | RecalcBounds();
}

TRect LinesElem::GetNodeMarkRect() const
{
    if (selectedNode_ < 0 || selectedNode_ >= nodes_.Count())
        return {};
    // The mark is a square of side s, the larger of one and a half handle sizes and half the pen
    // width, with k = s/2 above and left of the node; for an odd s the extra unit falls right and
    // below.
    const int s = std::max(GetHandleSize() * 3 / 2, width_ * kPixel / 2);
    const int k = s / 2;
    const Node& node = nodes_[selectedNode_];
    return {node.x - k, node.y - k, node.x - k + s, node.y - k + s};
}

TRect LinesElem::DeselectNode()
{
    const TRect mark = GetNodeMarkRect();
    // The mark rectangle is taken before the selection is cleared, since it is empty afterwards,
    // so the caller gets the spot to repaint.
    selectedNode_ = -1;
    return mark;
}

// --- Drawing and animation --------------------------------------------------

void LinesElem::Draw(TDC& dc)
{
    const TColor color = ShapeColor(*this, dc);
    const std::vector<TPoint> points = nodes_.ShownPoints();
    dc.SaveDC();
    // A closed shape is outlined with a half-pixel pen whatever width_ holds; open lines use
    // width_ pixels.
    dc.SelectObject(TPen(color, closed_ ? kPixel / 2 : width_ * kPixel));
    if (!points.empty())
        dc.Polyline(points.data(), static_cast<int>(points.size()));
    if (closed_ && !points.empty()) {
        dc.MoveTo(points.front());
        // Polyline leaves the polygon open, so the closing edge is drawn separately; the fill uses
        // the alternate (even-odd) rule and the dynamic fill's rectangle for the current animation
        // step.
        dc.LineTo(points.back());
        dc.FillPolygonRgn(points.data(), static_cast<int>(points.size()), ALTERNATE,
                          GetDynFill().GetFillRect(*this, GetAnimationStep()), TBrush(color));
    }
    dc.RestoreDC();
    // The marker is drawn after RestoreDC with its own context state, and never on a printer.
    if (IsSelected() && selectedNode_ >= 0 && !dc.IsPrinter())
        DrawNodeMarker(dc);
}

bool LinesElem::DrawsInto(const TRect& area) const
{
    const std::vector<Node>& nodes = nodes_.Shown();
    // With fewer than two nodes the element answers true for any area.
    if (nodes.size() < 2)
        return true;
    // Half the pen and two pixels for the rounding of the mapping.
    const long long pen = closed_ ? kPixel / 2 : static_cast<long long>(std::max(width_, 1)) * kPixel;
    // The pen is computed in 64 bits so a huge width cannot overflow, and the reach is capped at 1
    // << 24 units.
    const int reach = static_cast<int>(std::min<long long>(pen / 2 + 2 * kPixel, 1 << 24));
    if (closed_)
        return PolygonReaches(nodes, reach, area);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (SegmentReaches(nodes[i].Point(), nodes[i + 1].Point(), reach, area))
            return true;
    }
    return false;
}

void LinesElem::DrawNodeMarker(TDC& dc) const
{
    if (selectedNode_ < 0)
        return;
    dc.SaveDC();
    dc.SetROP2(R2_XORPEN);
    dc.SelectObject(TPen(TColor::White, 1, PS_INSIDEFRAME));
    dc.SelectObject(TBrush::Hollow());
    dc.Rectangle(GetNodeMarkRect());
    dc.RestoreDC();
}

TRect LinesElem::AnimateStep()
{
    TRect repaint = GetRepaintRect() | SizeRect::AnimateStep();
    // AnimateNodes moves the nodes for this step and RecalcBounds follows them; the repaint covers
    // the rectangle before and after.
    AnimateNodes(nodes_, *this);
    return repaint | RecalcBounds();
}

TRect LinesElem::StopAnimation()
{
    TRect repaint = GetRepaintRect() | SizeRect::StopAnimation();
    SetAnimationStep(kRestingStep);
    // Both the animated move and the rotation of the nodes are undone before the rectangle is
    // derived again.
    nodes_.UndoMove();
    nodes_.UndoRotation();
    return repaint | RecalcBounds();
}

std::unique_ptr<SizeRect> LinesElem::Clone() const
{
    return std::make_unique<LinesElem>(*this);
}

std::uint16_t LinesElem::GetTag() const
{
    // The element has no tag of its own; its show/hide tag comes from GetShowHideTag.
    return 0;
}

std::uint16_t LinesElem::GetShowHideTag() const
{
    return showHide_.GetActiveTag();
}

void LinesElem::SetShowHideTag(std::uint16_t tag)
{
    if (showHide_.IsActive())
        showHide_.SetReference(tag);
}

std::string LinesElem::GetTypeName() const
{
    return "tllines";
}

// --- Record -----------------------------------------------------------------

bool LinesElem::WriteRecord(RecordWriter& out) const
{
    PackLineCode(closed_, width_, GetDynFill(), out);
    // The flags byte is written as a placeholder and patched at flagsAt once PackDynamics has set
    // the bits for the dynamics it wrote.
    const std::size_t flagsAt = out.Written();
    std::uint8_t flags = 0;
    out.WriteByte(flags);
    PackColorOrShowHide(GetColors(), showHide_, out);
    const int screenHeight = GetScreenSize().cy;
    const std::vector<Node>& shown = nodes_.Shown();
    // With no nodes, the element's left-bottom corner is written as the one point.
    const TPoint first = shown.empty() ? TPoint(left, bottom) : shown.front().Point();
    // Points are whole pixels with y counted up from the screen's bottom; PixelOf rounds down, so
    // ReadRecord's (screenHeight - y) * kPixel gives the same pixel back.
    PackPoint(PixelOf(first.x), screenHeight - PixelOf(first.y), out);
    PackDynamics(*this, out, flags);
    // The loop stops at the first failed write, and the result then reports it.
    for (std::size_t i = 1; i < shown.size() && !out.Failed(); ++i) {
        out.WriteByte(kNodeMarker);
        PackPoint(PixelOf(shown[i].x), screenHeight - PixelOf(shown[i].y), out);
    }
    out.WriteByte(0);
    out.SetByteAt(flagsAt, flags);
    return !out.Failed();
}

bool LinesElem::ReadRecord(RecordReader& in)
{
    std::uint8_t code = 0;
    int width = width_;
    if (!UnpackLineCode(in, code, width))
        return false;
    // The shape codes close the polygon; 0x08 takes the width from the record, 0x48 means width 1,
    // and the shape codes leave width_ as it was.
    closed_ = code == kShapeCode || code == kShapeNoFillCode;
    if (code == kLinesCode)
        width_ = width;
    else if (code == kLinesWidth1Code)
        width_ = 1;
    std::uint8_t flags = 0;
    int x = 0;
    int y = 0;
    // The fields come in WriteRecord's order: flags, colour or show/hide, first point, then the
    // dynamics the flags announce; a failure here leaves the old nodes, while closed_, width_ and
    // whatever the unpackers set have already changed.
    if (!in.ReadByte(flags) || !UnpackColorOrShowHide(GetColors(), showHide_, in) || !UnpackPoint(x, y, in) ||
        !UnpackDynamics(*this, in, flags))
        return false;
    const int screenHeight = GetScreenSize().cy;
    nodes_.Clear();
    selectedNode_ = -1;
    nodes_.Add({x * kPixel, (screenHeight - y) * kPixel, 0});
    // The record bounds the list: a list cut off before its 0 byte fails.
    for (;;) {
        std::uint8_t marker = 0;
        // Any nonzero byte is taken as the marker before another point; only 0 ends the list.
        if (!in.ReadByte(marker))
            return false;
        if (marker == 0)
            break;
        if (!UnpackPoint(x, y, in))
            return false;
        nodes_.Add({x * kPixel, (screenHeight - y) * kPixel, 0});
    }
    // The rectangle is derived from the read nodes first, then the nodes are fitted inside it
    // pulled in by half the pen.
    RecalcBounds();
    nodes_.Fit(InsidePen(*this, HalfPen(), nodes_.Bounds()));
    return true;
}

// --- Report -----------------------------------------------------------------

void LinesElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(closed_ ? kStrShapeType : kStrLinesType));
    if (!closed_)
        lines.push_back(FormatText(Str(kStrWidthLine), width_));
    DescribeColorOrShowHide(GetColors(), showHide_, lines);
    lines.push_back(Str(kStrNodeListLine));
    std::string line;
    for (int i = 0; i < nodes_.Count(); ++i) {
        // Coordinates are shown in pixels by truncating division, ten nodes to a line.
        line += FormatText("(%d, %d) ", nodes_[i].x / kPixel, nodes_[i].y / kPixel);
        if ((i + 1) % 10 == 0) {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        lines.push_back(line);
    SizeRect::Describe(number, lines, subnumber);
    lines.emplace_back();
}

void LinesElem::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

void RegisterLinesElemKind()
{
    ElementKind kind;
    kind.name = "lines and shape";
    kind.type = typeid(LinesElem);
    kind.codes = {0x08, 0x0C};
    // The reader makes a blank LinesElem whatever the context.
    kind.read = [](const ElementReadContext&) { return std::make_unique<LinesElem>(); };
    kind.tools = {{LinesElem::kTool, "lines", ToolPanels::Graphic, nullptr}};
    // The same name GetTypeName returns.
    kind.typeNames = {"tllines"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 1;
    kind.tools[0].barPlace = 80;
    RegisterElementKind(std::move(kind));
}
