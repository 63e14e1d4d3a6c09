#include "plintvlr/dataelements/touch_elem.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/operation_string_ids.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/text_support.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <algorithm>

namespace {

constexpr int kUnits = kUnitsPerPixel;
// Monochrome touch rows are 16 pixels high and start half a row down.
constexpr int kTouchRow = 16 * kUnits;
// A region placed on a touch-by-pixel panel smaller than this on a side
// takes the default size.
constexpr int kSmallestPlaced = 4 * kUnits;
constexpr int kDefaultWidth = 60 * kUnits;
constexpr int kDefaultHeight = 40 * kUnits;
// The two bytes monochrome panels store in place of a colour spec.
constexpr std::uint8_t kMonoColorSpec[] = {0x00, 0x01};
constexpr std::uint8_t kColorPanelBit = 0x01;

// Flash-style codes of the record's second byte.
constexpr std::uint8_t kFlashCodeMask = 0xE0;
constexpr std::uint8_t kOnFlashBorder = 0x00;
constexpr std::uint8_t kOnNoFlashBorder = 0x20;
constexpr std::uint8_t kOffFlashBorder = 0x40;
constexpr std::uint8_t kOffNoFlash = 0x60;
constexpr std::uint8_t kFlashInterior = 0x80;

// Rows below the origin of a damaged record round down too, so a place
// read back snaps to itself.
int SnapToTouchRow(int value)
{
    const int row = value >= 0 ? value / kTouchRow : -((-value + kTouchRow - 1) / kTouchRow);
    return row * kTouchRow + kTouchRow / 2;
}

bool TouchesByPixel()
{
    const TSize cell = GetTouchCellSize();
    return cell.cx == 1 && cell.cy == 1;
}

// The two points a region's record stores, before the panel's origin is
// added.
struct TouchPoints {
    int x1, y1, x2, y2;
};

TouchPoints PointsOf(const TRect& r)
{
    if (IsColorPanel()) {
        const int h = GetScreenSize().cy;
        const int x1 = r.left / kUnits;
        const int y1 = h - r.bottom / kUnits + 1;
        int y2 = h - r.bottom / kUnits + r.Height() / kUnits;
        // The panel counts rows 0 to H - 1: a region reaching the top keeps
        // its last row inside the screen (one lying wholly above it, from a
        // damaged record, keeps its rows).
        if (y2 >= h && y1 <= h - 1)
            y2 = h - 1;
        return {x1, y1, x1 + r.Width() / kUnits - 1, y2};
    }
    return {r.left / kUnits, r.bottom / kUnits - 1, r.right / kUnits - 1, r.top / kUnits};
}

// What the packing adds to the points' y: monochrome panels count them from
// the vertical origin, colour panels from the screen's bottom edge as they
// stand (PackXY's plain two values).
int PointOrigin()
{
    return IsColorPanel() ? 0 : GetScreenYOrigin();
}

// Whether the points fit the record's 12-bit fields once the origin is added.
bool Storable(const TouchPoints& p)
{
    const int origin = PointOrigin();
    const auto fits = [](int value) { return value >= 0 && value <= 0xFFF; };
    return fits(p.x1) && fits(p.x2) && fits(p.y1 + origin) && fits(p.y2 + origin);
}

}  // namespace

TRect TouchRegionRect(int x1, int y1, int x2, int y2)
{
    TRect r;
    if (IsColorPanel()) {
        const int h = GetScreenSize().cy;
        r.left = x1 * kUnits;
        r.bottom = (h - y1 + 1) * kUnits;
        r.right = r.left + (x2 - x1 + 1) * kUnits;
        r.top = r.bottom - (y2 - y1 + 1) * kUnits;
    } else {
        r.left = x1 * kUnits;
        r.bottom = SnapToTouchRow((y1 + 1) * kUnits);
        r.right = (x2 + 1) * kUnits;
        r.top = SnapToTouchRow(y2 * kUnits);
    }
    return r.Normalized();
}

TRect StoredTouchRect(const TRect& rect)
{
    const TouchPoints p = PointsOf(rect);
    return TouchRegionRect(p.x1, p.y1, p.x2, p.y2);
}

TRect TouchElem::GetStoredRect() const
{
    return StoredTouchRect(*this);
}

TouchElem::TouchElem()
{
    GetColors() = ColorPoint(ColorPoint::kTouchRegionKind);
}

TouchElem::TouchElem(const TRect& rect) : SizeRect(rect.TopLeft(), rect.BottomRight())
{
    GetColors() = ColorPoint(ColorPoint::kTouchRegionKind);
    if (TouchesByPixel() && (Width() < kSmallestPlaced || Height() < kSmallestPlaced)) {
        right = left + kDefaultWidth;
        top = bottom - kDefaultHeight;
        SetRect(KeepRectOnScreen());
    }
}

TSize TouchElem::GetMinSize() const
{
    const TSize cell = GetTouchCellSize();
    if (cell.cx <= 1 && cell.cy <= 1)
        return SizeRect::GetMinSize();
    return {cell.cx * kUnits, cell.cy * kUnits};
}

int TouchElem::GetVerticalMargin() const
{
    const TSize cell = GetTouchCellSize();
    return cell.cy < 2 ? 0 : cell.cy * kUnits / 2;
}

TSize TouchElem::GetSizeStep(bool) const
{
    const TSize cell = GetTouchCellSize();
    return {cell.cx * kUnits, cell.cy * kUnits};
}

TSize TouchElem::GetMoveStep(bool dragged) const
{
    return GetSizeStep(dragged);
}

bool TouchElem::CanToggleOrientation() const
{
    return TouchesByPixel();
}

bool TouchElem::IsAllowedOnPanel() const
{
    const TSize cell = GetTouchCellSize();
    return cell.cx != 0 || cell.cy != 0;
}

std::unique_ptr<SizeRect> TouchElem::Clone() const
{
    return std::make_unique<TouchElem>(*this);
}

std::string TouchElem::GetTypeName() const
{
    return "obj_tch";
}

std::uint8_t TouchElem::GetFlashCode() const
{
    if (flashInterior_)
        return kFlashInterior;
    if (borderOn_)
        return flashBorder_ ? kOnFlashBorder : kOnNoFlashBorder;
    return flashBorder_ ? kOffFlashBorder : kOffNoFlash;
}

void TouchElem::SetFlashCode(std::uint8_t code)
{
    // What the panel's older tools wrote for each style; 0x20 has always
    // been read as a flashing interior with the border on.
    switch (code & kFlashCodeMask) {
    case kOnNoFlashBorder: borderOn_ = 1, flashBorder_ = 0, flashInterior_ = 1; break;
    case kOffFlashBorder: borderOn_ = 0, flashBorder_ = 1, flashInterior_ = 0; break;
    case kOffNoFlash: borderOn_ = 0, flashBorder_ = 0, flashInterior_ = 0; break;
    case kFlashInterior: borderOn_ = 0, flashBorder_ = 0, flashInterior_ = 1; break;
    default: borderOn_ = 1, flashBorder_ = 1, flashInterior_ = 0; break;
    }
}

bool TouchElem::WriteRecord(RecordWriter& out) const
{
    const bool color = IsColorPanel();
    out.WriteByte(kCode);
    out.WriteByte(static_cast<std::uint8_t>(GetFlashCode() | (color ? kColorPanelBit : 0)));
    if (color)
        GetColors().Pack(out);
    else
        out.WriteBytes(kMonoColorSpec, sizeof kMonoColorSpec);
    out.WriteWord(static_cast<std::uint16_t>(static_cast<std::int16_t>(borderWidth_)));
    const TouchPoints points = PointsOf(*this);
    const int origin = PointOrigin();
    PackXY(points.x1, points.y1 + origin, out);
    PackXY(points.x2, points.y2 + origin, out);
    if (out.Failed())
        return false;
    return WriteOperation(out);
}

bool TouchElem::ReadRecord(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint8_t style = 0;
    if (!in.ReadByte(code) || !in.ReadByte(style))
        return false;
    const bool color = IsColorPanel();
    if (color ? !GetColors().Unpack(in) : !in.Skip(sizeof kMonoColorSpec))
        return false;
    std::uint16_t width = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!in.ReadWord(width) || !UnpackXY(x1, y1, in) || !UnpackXY(x2, y2, in))
        return false;
    const int origin = PointOrigin();
    y1 -= origin;
    y2 -= origin;
    // A place that could not be stored again as read (a damaged record's
    // points far off the screen, the touch rows taking them past the
    // fields) is refused with the rest of the record.
    const TRect r = TouchRegionRect(x1, y1, x2, y2);
    if (!Storable(PointsOf(r))) {
        in.Fail();
        return false;
    }
    if (!ReadOperation(in))
        return false;
    SetFlashCode(style);
    borderWidth_ = static_cast<std::int16_t>(width);
    SetRect(r);
    return true;
}

void TouchElem::Draw(TDC& dc)
{
    const TRect r = Normalized();
    const int strip = std::min({GetHandleSize(), r.Width(), r.Height()});
    const TBrush grey(TColor::LtGray);
    dc.FillRect(TRect(r.left, r.top, r.right, r.top + strip), grey);
    dc.FillRect(TRect(r.left, r.top, r.left + strip, r.bottom), grey);
    dc.FillRect(TRect(r.left, r.bottom - strip, r.right, r.bottom), grey);
    dc.FillRect(TRect(r.right - strip, r.top, r.right, r.bottom), grey);

    // A negative width from a damaged record draws no border; one wider
    // than the region fills it.
    if (borderWidth_ <= 0)
        return;
    TColor color = TColor::Black;
    if (IsColorPanel()) {
        const int count = std::max(GetColors().GetCount(), 1);
        int index = GetColors().GetColorIndex(GetAnimationStep() % count);
        if (dc.IsPrinter() && PaletteIndex(index) == kWhite)
            index = kBlack;
        color = PaletteColor(index);
    }
    const int pen = static_cast<int>(std::min<long long>(static_cast<long long>(borderWidth_) * kUnits,
                                                         std::max(std::min(r.Width(), r.Height()), 1)));
    dc.SaveDC();
    dc.SelectObject(TPen(color, pen, PS_INSIDEFRAME));
    dc.SelectObject(TBrush::Hollow());
    dc.Rectangle(r);
    dc.RestoreDC();
}

void TouchElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrTouchRegion));
    DescribeOperation(lines);
    if (!flashBorder_)
        lines.emplace_back(Str(kStrFlashInterior));
    else
        lines.push_back(FormatText(Str(kStrFlashBorder), Str(borderOn_ ? kStrBorderOn : kStrBorderOff)));
    lines.push_back(FormatText(Str(kStrBorderWidth), borderWidth_));
    if (IsColorPanel())
        GetColors().Describe(false, lines);
    lines.emplace_back();
}

std::uint16_t TouchElem::GetTag() const
{
    return GetOperationTag();
}

void TouchElem::NoteUses(const UseNote& note) const
{
    SizeRect::NoteUses(note);
    NoteOperationUses(note);
}

void TouchElem::SetTag(std::uint16_t tag)
{
    SetOperationTag(tag);
}

void TouchElem::SetRecipeInUse(bool inUse)
{
    SetOperationRecipeInUse(inUse);
}

void TouchElem::CountRecipeUse(TIdCounter& counter) const
{
    CountOperationRecipeUse(counter);
}

bool TouchElem::HasOldPointKind() const
{
    if (IsRecipe())
        return false;
    const TFkey key = GetKeyOperation();
    const int type = key.GetType();
    return type >= TFkey::kRamp && type <= TFkey::kWriteValueCrCr &&
           (key.GetKind() == TFkey::kRegister || key.GetKind() == TFkey::kBit);
}

void TouchElem::ConvertOldPointKind()
{
    TFkey key = GetKeyOperation();
    key.SetPointWord(key.GetKind() == TFkey::kBit ? 0x8001 : 0x0001);
    SetFunctionString(key.FunctionBytes());
}

void TouchElem::Edit(TWindow* parent)
{
    if (HasOldPointKind()) {
        if (!AskConvertOldKind(parent))
            return;
        ConvertOldPointKind();
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->SetPageModified();
    }
    OpenElementSheet(kSheetKind, *this, parent);
}

void RegisterTouchElemKind()
{
    ElementKind kind;
    kind.name = "touch region";
    kind.type = typeid(TouchElem);
    kind.codes = {TouchElem::kCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<TouchElem>(); };
    kind.tools = {{TouchElem::kTool, "touch", ToolPanels::Touch,
                   [](const ElementPlacement& p) { return std::make_unique<TouchElem>(TRect(p.a, p.b)); }}};
    kind.typeNames = {"obj_tch"};
    kind.onTouchCells = true;
    // A region's stored place is the panel's touch geometry (on monochrome
    // panels its rows): loading never moves it.
    kind.hasStoredPlace = [](const SizeRect&) { return true; };
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 3;
    kind.tools[0].barPlace = 180;
    RegisterElementKind(std::move(kind));
}
