/*
 * Implements the trend element, a framed rectangle holding a sine curve whose phase advances with
 * the animation step, bound to an analog or digital tag number and a frequency. Records hold pixel
 * positions with y counted from the screen's bottom edge. Colour panels add a colour spec and a
 * frame that closes around the rectangle; reading skips the frame's points and keeps only its
 * colour. AnimateStep and StopAnimation set the step that Draw uses both to pick colours and to
 * shift the curve.
 */
#include "plintvlr/dataelements/trend_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/carried_record_elem.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kUnits = kUnitsPerPixel;
// Written after the code; ReadRecord skips both bytes without checking them.
constexpr std::uint8_t kFlagByte = 0x80;
// What monochrome panels store where colour panels keep the colour spec.
constexpr std::uint8_t kMonoColorBytes[] = {0x10, 0x01};
// Colour panels: the frame as a line-figure entry.
constexpr std::uint8_t kFrameEntry[] = {0x48, 0x00};
constexpr std::uint8_t kPointSeparator = 0x10;
// kFrameTail works out to 5 x 3 + 4 + 1 = 20 bytes, counting three bytes per point; ReadRecord
// skips exactly that many after the frame colour.
constexpr int kFramePoints = 5;
// The frame's points, their separators and the end byte.
constexpr std::size_t kFrameTail = kFramePoints * 3 + (kFramePoints - 1) + 1;
// A click's trend, in page units.
constexpr int kClickWidth = 1600;
constexpr int kClickHeight = 800;
constexpr int kSegments = 20;
// One sine period over the width, in kSegments steps.
constexpr double kSegmentAngle = 6.2832 / kSegments;

// A palette colour as the device shows it: a printer prints white as black.
TColor Ink(TColor color, const TDC& dc)
{
    return dc.IsPrinter() && color == PaletteColor(kWhite) ? PaletteColor(kBlack) : color;
}

// The attribute's colour at an animation step.
TColor StepColor(const ColorPoint& colors, int step)
{
    // An attribute with no colours counts as one, so the modulo never divides by zero.
    return colors.GetColor(step % std::max(colors.GetCount(), 1));
}

}  // namespace

TrendElem::TrendElem() = default;

TrendElem::TrendElem(const TPoint& a, const TPoint& b) : SizeRect(a, b)
{
    // A click or a drag under 80 units on a side becomes a 1600 x 800 trend growing right and up
    // from the bottom-left corner.
    if (Width() < 80 || Height() < 80) {
        right = left + kClickWidth;
        top = bottom - kClickHeight;
        KeepOnScreen();
    }
    // Unmoved edges still keep the size within the element's limits.
    TRect sized = *this;
    ResizeRight(sized, 0);
    ResizeTop(sized, 0);
    SetRect(sized);
}

std::unique_ptr<SizeRect> TrendElem::Clone() const
{
    return std::make_unique<TrendElem>(*this);
}

std::string TrendElem::GetTypeName() const
{
    return "obj_trn";
}

bool TrendElem::IsAllowedOnPanel() const
{
    return carried_record::PanelShowsBitmaps();
}

// The largest trend, in page units.
TSize TrendElem::GetMaxSize() const
{
    return {4800, 5080};
}

void TrendElem::SetFrequency(int seconds)
{
    frequency_ = std::clamp(seconds, kMinFrequency, kMaxFrequency);
}

std::uint16_t TrendElem::GetTag() const
{
    // Bits 0-13 hold the tag number and bit 15 marks a digital tag: digital tag 5 gives 0x8005.
    // SetTag reads the same layout back and ignores bit 14.
    return static_cast<std::uint16_t>((tagNumber_ & 0x3FFF) | (analog_ ? 0 : 0x8000));
}

void TrendElem::SetTag(std::uint16_t tag)
{
    analog_ = (tag & 0x8000) ? 0 : 1;
    tagNumber_ = tag & 0x3FFF;
}

std::uint16_t TrendElem::GetExtraTag() const
{
    // The frame colour attribute's tag.
    return frame_.GetTag();
}

// --- Record -------------------------------------------------------------------

bool TrendElem::ReadRecord(RecordReader& in)
{
    const bool color = IsColorPanel();
    int x = 0, y = 0, w = 0, h = 0;
    std::uint16_t tag = 0;
    std::uint16_t frequency = 0;
    // Field order: code and flag, colours or the two monochrome bytes, point, size, tag,
    // frequency.
    if (!in.Skip(2) || !(color ? GetColors().Unpack(in) : in.Skip(sizeof kMonoColorBytes)) ||
        !UnpackPoint(x, y, in) || !UnpackXY(w, h, in) || !in.ReadWord(tag) || !in.ReadWord(frequency))
        return false;
    if (color && (!in.Skip(sizeof kFrameEntry) || !frame_.Unpack(in) || !in.Skip(kFrameTail)))
        return false;
    // Colour panels store the right edge.
    if (color)
        x -= w;
    left = x * kUnits;
    // The stored y is the bottom edge's distance from the screen bottom plus one: on a 240-pixel
    // screen, y = 11 gives bottom = 230 pixels, and WriteRecord writes 240 - 230 + 1 = 11 back.
    bottom = (GetScreenSize().cy - (y - 1)) * kUnits;
    right = left + w * kUnits;
    top = bottom - h * kUnits;
    // Only analog (00) and digital (10) words are written; others keep the kind.
    if ((tag >> 14) == 0 || (tag >> 14) == 2)
        analog_ = (tag >> 14) == 0 ? 1 : 0;
    tagNumber_ = tag & 0x3FFF;
    // A frequency of 0 would stop the curve (and divide by zero).
    SetFrequency(frequency & 0x3FFF);
    return true;
}

bool TrendElem::WriteRecord(RecordWriter& out) const
{
    const bool color = IsColorPanel();
    // Unit-to-pixel conversions truncate, so an edge off the pixel grid rounds toward zero when
    // saved.
    const int l = left / kUnits;
    const int w = Width() / kUnits;
    const int h = Height() / kUnits;
    const int b = GetScreenSize().cy - bottom / kUnits;
    out.WriteByte(kCode);
    out.WriteByte(kFlagByte);
    if (color)
        GetColors().Pack(out);
    else
        out.WriteBytes(kMonoColorBytes, sizeof kMonoColorBytes);
    // Colour panels store the right edge, matching the subtraction in ReadRecord.
    PackPoint(color ? l + w : l, b + 1, out);
    PackXY(w, h, out);
    out.WriteWord(GetTag());
    out.WriteWord(static_cast<std::uint16_t>(frequency_ & 0x3FFF));
    if (color) {
        out.WriteBytes(kFrameEntry, sizeof kFrameEntry);
        frame_.Pack(out);
        // The frame runs one pixel outside the trend and closes on its first point: l = 10, w =
        // 100, b = 10, h = 50 gives (9,10), (9,62), (110,62), (110,10), (9,10).
        const TPoint corners[kFramePoints] = {{l - 1, b}, {l - 1, b + h + 2}, {l + w, b + h + 2}, {l + w, b}, {l - 1, b}};
        for (int i = 0; i < kFramePoints; ++i) {
            PackXY(corners[i].x, corners[i].y, out);
            if (i + 1 < kFramePoints)
                out.WriteByte(kPointSeparator);
        }
        out.WriteByte(0x00);
    }
    // Failed writes are reported only through the writer's state.
    return !out.Failed();
}

// --- Editing, report ----------------------------------------------------------------

void TrendElem::Edit(TWindow* parent)
{
    OpenElementSheet(kSheetKind, *this, parent);
}

void TrendElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrTrendType));
    lines.push_back(FormatText(Str(kStrTrendLine), GetTagName(GetTag()).c_str(),
                               Str(analog_ ? kStrTrendAnalog : kStrTrendDigital), frequency_));
    if (IsColorPanel()) {
        GetColors().Describe(true, lines);
        frame_.Describe(false, lines);
    }
    lines.emplace_back();
}

// --- Drawing and animation -------------------------------------------------------

TRect TrendElem::AnimateStep()
{
    // Wraps from kLastStep back to 0; the returned rectangle is the area to repaint.
    SetAnimationStep(static_cast<std::uint8_t>(GetAnimationStep() >= kLastStep ? 0 : GetAnimationStep() + 1));
    return GetRect();
}

TRect TrendElem::StopAnimation()
{
    SetAnimationStep(0);
    return GetRect();
}

void TrendElem::Draw(TDC& dc)
{
    const bool color = IsColorPanel();
    const int step = GetAnimationStep();
    const TColor frameColor = Ink(color ? StepColor(frame_, step) : PaletteColor(kBlack), dc);
    dc.SelectObject(TPen(frameColor, kUnits, PS_INSIDEFRAME));
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(*this);

    // Inset one pixel at the sides and four at the top and bottom.
    const TRect inner(left + kUnits, top + 4 * kUnits, right - kUnits, bottom - 4 * kUnits);
    const TColor curveColor = Ink(color ? StepColor(GetColors(), step) : PaletteColor(kBlack), dc);
    dc.SelectObject(TPen(curveColor, kUnits / 2, PS_INSIDEFRAME));
    // Truncated, so the last segment can end short of inner.right.
    const int dx = inner.Width() / kSegments;
    const int a = inner.Height() / 2;
    // The curve shifts one segment every frequency steps: with a frequency of 2, steps 0-1 give
    // phase 0 and steps 2-3 give phase 1.
    const int p = step / std::max<int>(frequency_, 1);
    const auto yAt = [&](int i) {
        // The sine shifted to 0..2 and scaled by half the height keeps the curve between inner.top
        // and inner.bottom.
        return static_cast<int>((std::sin((p + i) * kSegmentAngle) + 1) * a + inner.top);
    };
    dc.MoveTo(inner.left, yAt(0));
    for (int i = 1; i <= kSegments; ++i)
        dc.LineTo(inner.left + i * dx, yAt(i));
    // Puts back the pen and brush chosen above.
    dc.RestoreObjects();
}

void RegisterTrendElemKind()
{
    ElementKind kind;
    kind.name = "trend";
    kind.type = typeid(TrendElem);
    kind.codes = {TrendElem::kCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<TrendElem>(); };
    kind.tools = {{TrendElem::kTool, "trend", ToolPanels::Bitmap,
                   [](const ElementPlacement& p) { return std::make_unique<TrendElem>(p.a, p.b); }}};
    kind.typeNames = {"obj_trn"};
    // A page holds at most kMaxPerPage trends; tooMany gives the message text, caption and icon
    // that go with that limit.
    kind.maxPerPage = TrendElem::kMaxPerPage;
    kind.tooMany = {kStrTrendLimit, kStrApplicationMessage, MB_ICONSTOP};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 2;
    kind.tools[0].barPlace = 140;
    RegisterElementKind(std::move(kind));
}
