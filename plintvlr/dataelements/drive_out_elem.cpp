#include "plintvlr/dataelements/drive_out_elem.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/packed_point.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/text_support.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUnits = kUnitsPerPixel;
// What monochrome panels store where colour panels keep the colour spec.
constexpr std::uint8_t kMonoColorBytes[] = {0x10, 0x01};
// The largest size multiplier a record is written with.
constexpr int kLargestTextSize = 6;

std::string NumberText(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.2i", number);
    return text;
}

// The box a drag gives, normalised.
TRect DraggedBox(const TPoint& a, const TPoint& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

DriveOutElem::DriveOutElem() : TextElem(TRect(), "00", true)
{
    SetFontNumber(0);
}

DriveOutElem::DriveOutElem(int number, const TPoint& a, const TPoint& b)
    : TextElem(DraggedBox(a, b), NumberText(number).c_str(), DraggedBox(a, b).Height() < DraggedBox(a, b).Width() + 80),
      number_(static_cast<std::uint16_t>(number))
{
    SetFontNumber(0);
    TSize minimum = GetMinSize();
    if (Width() < minimum.cx || Height() < minimum.cy) {
        SetHorizontal(true);
        minimum = GetMinSize();
        right = left + minimum.cx;
        top = bottom - minimum.cy;
    }
    const TSize extent = GetTextExtent();
    SetTextSize(extent.cx, extent.cy);
}

DriveOutElem::DriveOutElem(const DriveOutElem& other)
    : TextElem(other), NumberedElement(), kind_(other.kind_), number_(other.number_), point_(other.point_)
{
}

std::unique_ptr<SizeRect> DriveOutElem::Clone() const
{
    return std::make_unique<DriveOutElem>(*this);
}

std::string DriveOutElem::GetTypeName() const
{
    return "obj_drv";
}

bool DriveOutElem::SetFont(int)
{
    return false;
}

void DriveOutElem::SetNumber(int number)
{
    number_ = static_cast<std::uint16_t>(number);
    // Always two digits: the element keeps its size and place.
    ReplaceText(NumberText(number));
}

// --- Tag and kinds ------------------------------------------------------------

void DriveOutElem::TakePointWord(std::uint16_t word)
{
    const std::uint16_t value = word & 0x3FFF;
    switch (word >> 14) {
    case 0:
        kind_ = kAnalog;
        point_ = value;
        break;
    case 2:
        kind_ = kDigital;
        point_ = value;
        break;
    case 1:
        kind_ = value > kRegisterOffset ? kRegister : kBit;
        point_ = static_cast<std::uint16_t>(kind_ == kRegister ? value - kRegisterOffset : value);
        break;
    default:
        kind_ = kHighBits;
        point_ = value;
        break;
    }
}

std::uint16_t DriveOutElem::GetTag() const
{
    switch (kind_) {
    case kDigital:
        return static_cast<std::uint16_t>(point_ | 0x8000);
    case kBit:
        return static_cast<std::uint16_t>(point_ | 0x4000);
    case kRegister:
        return static_cast<std::uint16_t>(((point_ + kRegisterOffset) & 0x3FFF) | 0x4000);
    case kHighBits:
        return static_cast<std::uint16_t>(point_ | 0xC000);
    default:
        return point_;
    }
}

void DriveOutElem::SetTag(std::uint16_t tag)
{
    // Any word reads as the record's point word does, so that a drive-out
    // given back its own tag is unchanged (a register address too).
    TakePointWord(tag);
}

// --- Record -------------------------------------------------------------------

bool DriveOutElem::ReadRecord(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
    int x = 0;
    int y = 0;
    std::uint16_t word = 0;
    if (!in.ReadByte(code) || !UnpackTextSize(code, in) || !in.ReadByte(flags))
        return false;
    UnpackOrientation(flags);
    if (!(IsColorPanel() ? GetColors().Unpack(in) : in.Skip(sizeof kMonoColorBytes)) || !UnpackPoint(x, y, in) ||
        !in.ReadWord(word))
        return false;
    TakePointWord(word);
    SetFontNumber(0);
    // The multipliers read give the size; the stored x of a vertical number is
    // its right edge, as the writer stores it. A multiplier above the largest
    // the writer stores is read as that largest: the first save would shrink
    // the number otherwise, and a group holding it would change its extent.
    TSize size = GetTextSize();
    if (size.cx > kLargestTextSize || size.cy > kLargestTextSize) {
        size = TSize(std::min(size.cx, kLargestTextSize), std::min(size.cy, kLargestTextSize));
        SetTextSize(size.cx, size.cy);
    }
    const TSize one = GetMinSize();
    const int width = one.cx * (GetHorizontal() ? size.cx : size.cy);
    const int height = one.cy * (GetHorizontal() ? size.cy : size.cx);
    const int edge = x * kUnits;
    bottom = (GetScreenSize().cy - y) * kUnits;
    top = bottom - height;
    left = GetHorizontal() ? edge : edge - width;
    right = left + width;
    // Kept on the screen here, not only when a page places what it loaded:
    // a page shown from its record alone writes back what the panel shows.
    SetRect(KeepRectOnScreen());
    // A number too large for the screen was cut to it: it is read at the
    // multipliers that fit, which are what the writer stores, so the next
    // read gives the same rectangle (a group's extent follows it).
    const TSize fits = GetTextExtent();
    if (fits.cx != size.cx || fits.cy != size.cy)
        SetTextSize(fits.cx, fits.cy);
    return true;
}

bool DriveOutElem::WriteRecord(RecordWriter& out) const
{
    const TSize size = GetTextExtent();
    if (!::PackTextSize(kCode, size.cx, size.cy, out))
        return false;
    std::uint8_t flags = 0;
    PackOrientation(flags);
    out.WriteByte(flags);
    if (IsColorPanel())
        GetColors().Pack(out);
    else
        out.WriteBytes(kMonoColorBytes, sizeof kMonoColorBytes);
    const int x = GetHorizontal() ? left / kUnits : (right + kUnits / 2) / kUnits;
    PackPoint(x, GetScreenSize().cy - bottom / kUnits, out);
    out.WriteWord(GetTag());
    return !out.Failed();
}

// --- Editing, report, drawing ---------------------------------------------------

void DriveOutElem::Edit(TWindow* parent)
{
    if (kind_ > kDigital) {
        if (!AskConvertOldKind(parent))
            return;
        kind_ = kind_ == kBit ? kDigital : kAnalog;
        point_ = 1;
        // The element has changed, whatever the dialog does next: a save
        // must store what the editor shows.
        if (ActivePageEditor* editor = GetActivePageEditor())
            editor->SetPageModified();
    }
    OpenElementSheet(kSheetKind, *this, parent);
}

void DriveOutElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrDriveOutType));
    lines.push_back(FormatText(Str(kStrDriveOutLine), GetTagName(GetTag()).c_str(), number_));
    if (IsColorPanel())
        GetColors().Describe(true, lines);
    lines.emplace_back();
}

void DriveOutElem::Draw(TDC& dc)
{
    // The number blinks: odd steps in the background colour, even ones in
    // the first state colour.
    const bool color = IsColorPanel();
    const bool odd = GetAnimationStep() % 2 != 0;
    int index = odd ? (color ? GetColors().GetBackground() : kWhite) : (color ? GetColors().GetColorIndex(0) : kBlack);
    if (dc.IsPrinter() && PaletteIndex(index) == kWhite)
        index = kBlack;
    const std::string text = GetText();
    DrawPanelText(dc, *this, text, PaletteColor(index), GetHorizontal(), static_cast<int>(text.size()), 1, 0, 0,
                  &numberPicture_);
}

void RegisterDriveOutElemKind()
{
    ElementKind kind;
    kind.name = "drive-out";
    kind.type = typeid(DriveOutElem);
    kind.codes = {DriveOutElem::kCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<DriveOutElem>(); };
    kind.tools = {{DriveOutElem::kTool, "drive", ToolPanels::Graphic, [](const ElementPlacement& p) {
                       return std::make_unique<DriveOutElem>(p.number, p.a, p.b);
                   }}};
    kind.typeNames = {"obj_drv"};
    kind.maxNumber = DriveOutElem::kMaxNumber;
    kind.noFreeNumber = {kStrNoMoreDriveOuts, kStrApplicationMessage, 0};
    kind.mainTagIsWriteAddress = true;
    RegisterElementKind(std::move(kind));
}
