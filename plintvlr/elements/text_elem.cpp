/*
 * Keeps a panel text element sized in whole multiples of a block, which is the text's Length()
 * times the font cell along the text and one cell height across, both in units of kPixel per
 * pixel. The multipliers sizeX_ and sizeY_ drive the rectangle: SetTextSize rebuilds it from them,
 * and GetTextExtent reads them back, clamped to 1..6. WriteRecordBody and ReadRecord share one
 * record layout: size code, flags byte, colour or show/hide, bottom-left point in pixels,
 * dynamics, NUL-ended text, and an optional field record holding the font. LabelRect is a plain
 * rectangle with text; each of its setters reruns Layout, which derives drawRect_ and shown_, and
 * it reuses TextElem's record format through a temporary TextElem.
 */
#include "plintvlr/elements/text_elem.h"

#include "platform/gdi/dc.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_text.h"
#include "plintvlr/elements/shape_drawing.h"
#include "plintvlr/elements/text_string_ids.h"
#include "plintvlr/elements/text_support.h"

#include <algorithm>
#include <climits>

namespace {

// Rectangles are kept in units, and record points are in pixels.
constexpr int kPixel = kUnitsPerPixel;
// Caps both size multipliers in GetTextExtent and GetMaxSize.
constexpr int kMaxMultiplier = 6;
// Field id that carries the font number in the optional record tail.
constexpr int kFontField = 1;

TSize CellOf(int fontNumber)
{
    // Each dimension is floored at 1 so that block sizes built from the cell are never zero; a
    // font reporting 0×0 gives 1×1.
    const TSize cell = GetFontSize(fontNumber);
    return {std::max(cell.cx, 1), std::max(cell.cy, 1)};
}

std::string LimitedText(const char* text, std::size_t limit)
{
    // A null pointer gives an empty string, and an empty result becomes " ", so text is never
    // empty; "hello" with limit 3 gives "hel".
    std::string kept = text ? std::string(text).substr(0, limit) : std::string();
    return kept.empty() ? std::string(" ") : kept;
}

int Clamp(long long value, int low, int high)
{
    // The product is computed in long long by the caller and narrowed only after clamping, so it
    // does not wrap.
    return static_cast<int>(std::clamp<long long>(value, low, high));
}

}  // namespace

// --- TextElem ---------------------------------------------------------------

TextElem::TextElem(const TRect& rect, const char* text, bool horizontal)
    : SizeRect(rect.TopLeft(), rect.BottomRight()), text_(LimitedText(text, kMaxText)), horizontal_(horizontal)
{
    // The font must be set before anything measures the block.
    SetFontNumber(GetDefaultFontNumber());
}

TextElem::TextElem(const TPoint& a, const TPoint& b) : SizeRect(a, b), text_("text")
{
    SetFontNumber(GetDefaultFontNumber());
    // The rectangle counts as vertical only when its height is at least 80 units more than its
    // width; 100 wide by 150 high stays horizontal because 150 < 180.
    horizontal_ = Height() < Width() + 80;
    const TSize extent = GetTextExtent();
    // Snaps the drawn rectangle to whole multiples of the block.
    SetTextSize(extent.cx, extent.cy);
}

TextElem::TextElem(const TextElem& other)
    : SizeRect(other),
      text_(other.text_),
      horizontal_(other.horizontal_),
      flag_(other.flag_),
      sizeX_(other.sizeX_),
      sizeY_(other.sizeY_),
      showHide_(other.showHide_)
{
}

std::unique_ptr<SizeRect> TextElem::Clone() const
{
    return std::make_unique<TextElem>(*this);
}

TSize TextElem::OneSizeBlock() const
{
    // With Length() 4 and a 6×8 cell this gives {24·kPixel, 8·kPixel}.
    const TSize cell = CellOf(GetFontNumber());
    return {Clamp(1LL * Length() * cell.cx * kPixel, 0, INT_MAX / 8), Clamp(1LL * cell.cy * kPixel, 0, INT_MAX / 8)};
}

TSize TextElem::GetTextExtent() const
{
    const TSize block = OneSizeBlock();
    const int along = horizontal_ ? Width() : Height();
    const int across = horizontal_ ? Height() : Width();
    // Along and across swap for vertical text; horizontal, Width 100 with block.cx 30 gives 3, and
    // Height 5 with block.cy 8 gives 0, raised to 1.
    return {std::clamp(along / std::max(block.cx, 1), 1, kMaxMultiplier),
            std::clamp(across / std::max(block.cy, 1), 1, kMaxMultiplier)};
}

// Keeps left and bottom fixed and moves right and top. The multipliers are stored as given,
// without the 1..6 clamp, and the result is whatever KeepOnScreen returns.
TRect TextElem::SetTextSize(int x, int y)
{
    const TSize block = OneSizeBlock();
    const int length = Clamp(1LL * block.cx * x, 0, INT_MAX / 4);
    const int thickness = Clamp(1LL * block.cy * y, 0, INT_MAX / 4);
    const int width = horizontal_ ? length : thickness;
    const int height = horizontal_ ? thickness : length;
    right = left + width;
    top = bottom - height;
    sizeX_ = x;
    sizeY_ = y;
    return KeepOnScreen();
}

TRect TextElem::SetText(const char* text)
{
    const TRect before = GetRepaintRect();
    // Measured before the text changes so that the old multipliers carry over to the new length.
    const TSize size = GetTextExtent();
    const TSize cell = CellOf(GetFontNumber());
    const TSize screen = GetScreenSize();
    // The number of character cells that fit the screen along the text, at least 1; a 640-pixel
    // screen with 8-pixel cells allows 80.
    const int fits = std::max((horizontal_ ? screen.cx : screen.cy) / cell.cx, 1);
    text_ = LimitedText(text, std::min<std::size_t>(kMaxText, static_cast<std::size_t>(fits)));
    // Repaints both the old and the new area.
    return before | SetTextSize(size.cx, size.cy);
}

TRect TextElem::SetHorizontal(bool horizontal)
{
    // No orientation change returns an empty rectangle.
    if (horizontal == horizontal_)
        return {};
    return ToggleOrientation();
}

TRect TextElem::ToggleOrientation()
{
    const TRect before = GetRepaintRect();
    // horizontal_ and the base rectangle are flipped before SetText, so the extent is read on the
    // swapped axes.
    horizontal_ = !horizontal_;
    SizeRect::ToggleOrientation();
    // SetText assigns text_ from its argument, so it is given a pointer into a separate copy.
    const std::string text = text_;
    SetText(text.c_str());
    return before | GetRepaintRect();
}

TSize TextElem::GetMinSize() const
{
    const TSize block = OneSizeBlock();
    // The width and height of one block swap for vertical text.
    return horizontal_ ? block : TSize(block.cy, block.cx);
}

TSize TextElem::GetSizeStep(bool) const
{
    // Resizing steps by one block, so sizes stay whole multiples.
    return GetMinSize();
}

TSize TextElem::GetMaxSize() const
{
    const TSize minimum = GetMinSize();
    const TSize screen = GetScreenSize();
    // Gives the most whole steps that fit the screen, capped at 6; with room 1000, a step of 300
    // gives 900 and a step of 100 gives 600. A step of zero or less yields the full room.
    auto axis = [](int step, int room) {
        if (step <= 0)
            return room;
        return std::min(room / step, kMaxMultiplier) * step;
    };
    return {axis(minimum.cx, screen.cx * kPixel), axis(minimum.cy, screen.cy * kPixel)};
}

TRect TextElem::SnapToGrid(int handle, const TSize& offset)
{
    const TRect repaint = SizeRect::SnapToGrid(handle, offset);
    // Only resizes recompute the multipliers; they are floored at 1 here but not capped at 6.
    if (handle != kDragMove && handle != kProgramMove) {
        const TSize block = OneSizeBlock();
        const int along = horizontal_ ? Width() : Height();
        const int across = horizontal_ ? Height() : Width();
        sizeX_ = std::max(along / std::max(block.cx, 1), 1);
        sizeY_ = std::max(across / std::max(block.cy, 1), 1);
    }
    return repaint;
}

bool TextElem::SetFont(int fontNumber)
{
    SetFontNumber(fontNumber);
    const std::string text = text_;
    // Rerunning SetText cuts the text down to the new cell width and rebuilds the rectangle; the
    // method returns true in every case.
    SetText(text.c_str());
    return true;
}

std::unique_ptr<SizeRect> TextElem::Duplicate() const
{
    std::unique_ptr<SizeRect> copy = SizeRect::Duplicate();
    if (auto* text = dynamic_cast<TextElem*>(copy.get())) {
        const TSize maximum = text->GetMaxSize();
        const TSize minimum = text->GetMinSize();
        // With a maximum of 600 and a minimum of 200, most is 3, so a sizeX_ of 5 becomes 3.
        const int most = horizontal_ ? maximum.cx / std::max(minimum.cx, 1) : maximum.cy / std::max(minimum.cy, 1);
        text->SetTextSize(std::min(text->sizeX_, std::max(most, 1)), text->sizeY_);
    }
    return copy;
}

std::uint16_t TextElem::GetTag() const
{
    return 0;
}

std::uint16_t TextElem::GetShowHideTag() const
{
    // The tag is only read from showHide_; the element's own tag is always 0.
    return showHide_.GetActiveTag();
}

void TextElem::SetShowHideTag(std::uint16_t tag)
{
    // A tag is stored only while show/hide is active.
    if (showHide_.IsActive())
        showHide_.SetReference(tag);
}

std::string TextElem::GetPositionText() const
{
    return text_;
}

std::string TextElem::GetTypeName() const
{
    return "obj_txt";
}

void TextElem::Edit(TWindow*) {}

void TextElem::Draw(TDC& dc)
{
    // Draws Length() characters and passes picture_ for the drawing routine to use.
    DrawPanelText(dc, *this, text_, ShapeColor(*this, dc), horizontal_, Length(), 1, 0, GetFontNumber(),
                  &picture_);
}

void TextElem::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrTextType));
    lines.push_back(FormatText(Str(kStrTextStringLine), text_.c_str()));
    lines.push_back(Str(horizontal_ ? kStrHorizontal : kStrVertical));
    DescribeColorOrShowHide(GetColors(), showHide_, lines);
    // A blank line ends this element's block in the report.
    lines.emplace_back();
}

// --- Records ----------------------------------------------------------------

bool TextElem::PackTextSize(std::uint8_t code, RecordWriter& out) const
{
    return ::PackTextSize(code, sizeX_, sizeY_, out);
}

bool TextElem::UnpackTextSize(std::uint8_t code, RecordReader& in)
{
    return ::UnpackTextSize(code, sizeX_, sizeY_, in);
}

void TextElem::PackOrientation(std::uint8_t& flags) const
{
    // Bits are only ORed into flags, never cleared.
    if (!horizontal_)
        flags |= kTextVerticalFlag;
    if (flag_)
        flags |= kSecondFlag;
}

void TextElem::UnpackOrientation(std::uint8_t flags)
{
    horizontal_ = !(flags & kTextVerticalFlag);
    flag_ = (flags & kSecondFlag) != 0;
}

bool TextElem::WriteRecordBody(RecordWriter& out, int sizeX, int sizeY) const
{
    ::PackTextSize(kCode, sizeX, sizeY, out);
    // PackDynamics receives the flags, and the tail bit is added later, so this byte is a
    // placeholder that is overwritten at flagsAt.
    const std::size_t flagsAt = out.Written();
    std::uint8_t flags = horizontal_ ? 0 : kTextVerticalFlag;
    out.WriteByte(flags);
    PackColorOrShowHide(GetColors(), showHide_, out);
    // Vertical text is anchored at its right edge, rounded to the nearest pixel. y is the screen
    // height minus bottom, so the stored origin is the bottom-left corner.
    const int x = horizontal_ ? left / kPixel : (right + kPixel / 2) / kPixel;
    PackPoint(x, GetScreenSize().cy - bottom / kPixel, out);
    PackDynamics(*this, out, flags);
    // The +1 writes the terminating NUL.
    out.WriteBytes(text_.c_str(), text_.size() + 1);
    // Font 0 writes no tail, and the reader then defaults the font to 0; other font numbers are
    // stored in one byte.
    if (GetFontNumber() != 0) {
        flags |= kTextTailFlag;
        FieldRecordCursor cursor;
        BeginRawFieldRecord(cursor, out);
        const std::uint8_t font = static_cast<std::uint8_t>(GetFontNumber());
        FieldRecordPutBytes(cursor, kFontField, &font, 1);
        EndFieldRecord(cursor, out);
    }
    out.SetByteAt(flagsAt, flags);
    return !out.Failed();
}

bool TextElem::WriteRecord(RecordWriter& out) const
{
    // Multipliers come from the current rectangle, not from the stored sizeX_ and sizeY_.
    const TSize size = GetTextExtent();
    return WriteRecordBody(out, size.cx, size.cy);
}

// Inverts the point packing in WriteRecordBody. For vertical text the block is shifted left by its
// width, so x ends up as the right edge: x = 10 puts right at 10·kPixel.
void TextElem::PlaceBlock(int x, int y)
{
    left = x * kPixel;
    bottom = (GetScreenSize().cy - y) * kPixel;
    const TSize block = OneSizeBlock();
    const int length = Clamp(1LL * block.cx * sizeX_, 0, INT_MAX / 4);
    const int thickness = Clamp(1LL * block.cy * sizeY_, 0, INT_MAX / 4);
    right = left + (horizontal_ ? length : thickness);
    top = bottom - (horizontal_ ? thickness : length);
    if (!horizontal_)
        SetRect(TRect::Offset(-Width(), 0));
}

bool TextElem::ReadRecord(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
    int x = 0;
    int y = 0;
    std::string text;
    // Fields unpacked before a failure stay changed in this element.
    if (!in.ReadByte(code) || !UnpackTextSize(code, in) || !in.ReadByte(flags))
        return false;
    horizontal_ = !(flags & kTextVerticalFlag);
    if (!UnpackColorOrShowHide(GetColors(), showHide_, in) || !UnpackPoint(x, y, in) ||
        !UnpackDynamics(*this, in, flags) || !UnpackText(in, text))
        return false;
    text_ = LimitedText(text.c_str(), kMaxText);
    std::uint8_t font = 0;
    if (flags & kTextTailFlag) {
        FieldRecordCursor cursor;
        // The field record is parsed from the reader's current position over the remaining bytes.
        FieldRecordBeginReadRaw(cursor, in.Position(), in.Remaining());
        const int rc = FieldRecordGetBytes(cursor, kFontField, &font, 1);
        const std::uint8_t* after = FieldRecordEnd(cursor);
        // A missing font field leaves font 0; any other error, or an unknown end, fails the
        // reader.
        if ((rc != FR_OK && rc != FR_ABSENT) || !after) {
            in.Fail();
            return false;
        }
        if (!in.MoveTo(after))
            return false;
    }
    // The font is set before PlaceBlock because the block size depends on its cell.
    SetFontNumber(font);
    PlaceBlock(x, y);
    return true;
}

// --- LabelRect --------------------------------------------------------------

LabelRect::LabelRect() : color_(IsColorPanel() ? 4 : 0)
{
    // The colour index defaults to 4 on a colour panel and 0 otherwise.
    Layout();
}

LabelRect::LabelRect(const TRect& rect, const std::string& text, bool horizontal)
    : TRect(rect), text_(text), color_(IsColorPanel() ? 4 : 0), horizontal_(horizontal)
{
    Layout();
}

LabelRect::LabelRect(const LabelRect& other)
    : TRect(other),
      text_(other.text_),
      sizeX_(other.sizeX_),
      sizeY_(other.sizeY_),
      color_(other.color_),
      horizontal_(other.horizontal_),
      centered_(other.centered_)
{
    // drawRect_ and shown_ are recomputed rather than copied.
    Layout();
}

LabelRect& LabelRect::operator=(const LabelRect& other)
{
    if (this != &other) {
        static_cast<TRect&>(*this) = other;
        text_ = other.text_;
        sizeX_ = other.sizeX_;
        sizeY_ = other.sizeY_;
        color_ = other.color_;
        horizontal_ = other.horizontal_;
        centered_ = other.centered_;
        Layout();
    }
    return *this;
}

void LabelRect::Layout()
{
    // w is the width of one character at font 0 with the sizeX_ multiplier, floored at 1.
    const long long w = 1LL * CellOf(0).cx * std::max(sizeX_, 1) * kPixel;
    long long shown = static_cast<long long>(text_.size());
    drawRect_ = *this;
    const int along = horizontal_ ? Width() : Height();
    // Horizontal text with a 6-pixel cell and sizeX_ 2 has w = 12·kPixel. Ten characters in a
    // width of 50·kPixel give shown = 4 and span = 48·kPixel. When centred, d = -kPixel, so each
    // side shrinks by one pixel.
    if (along < shown * w)
        shown = std::max(along, 0) / w;
    shown_ = static_cast<int>(shown);
    const int span = Clamp(shown * w, 0, INT_MAX / 4);
    if (horizontal_) {
        if (centered_) {
            const int d = (span - Width()) / 2;
            drawRect_.left -= d;
            drawRect_.right += d;
        } else {
            drawRect_.right = drawRect_.left + span;
        }
    } else {
        if (centered_) {
            const int d = (span - Height()) / 2;
            drawRect_.top -= d;
            drawRect_.bottom += d;
        } else {
            drawRect_.top = drawRect_.bottom - span;
        }
    }
}

void LabelRect::SetText(const std::string& text)
{
    text_ = text;
    Layout();
}

void LabelRect::SetHorizontal(bool horizontal)
{
    horizontal_ = horizontal;
    Layout();
}

void LabelRect::SetCentered(bool centered)
{
    centered_ = centered;
    Layout();
}

void LabelRect::SetColor(int index)
{
    color_ = index;
    Layout();
}

void LabelRect::SetTextSize(int x, int y)
{
    sizeX_ = x;
    sizeY_ = y;
    // Sets only the thickness from y and the font 0 cell height; the length along the text is left
    // alone.
    const int across = Clamp(1LL * y * CellOf(0).cy * kPixel, INT_MIN / 4, INT_MAX / 4);
    if (horizontal_)
        bottom = top + across;
    else
        right = left + across;
    Layout();
}

void LabelRect::SetOrigin(const TPoint& point)
{
    left = point.x;
    top = point.y;
    // Reapplies the thickness from the new top-left corner.
    SetTextSize(sizeX_, sizeY_);
}

void LabelRect::SetBottomLeft(const TPoint& point)
{
    SetOrigin(point);
    // Moves the rectangle up by its height, so the point becomes the bottom-left corner.
    static_cast<TRect&>(*this) = TRect::Offset(0, -Height());
    Layout();
}

void LabelRect::SetLength(int length)
{
    // Lengths below 1 collapse to 0.
    const int n = length < 1 ? 0 : length;
    if (horizontal_)
        right = left + n;
    else
        bottom = top + n;
    Layout();
}

void LabelRect::Offset(int dx, int dy)
{
    static_cast<TRect&>(*this) = TRect::Offset(dx, dy);
    Layout();
}

long long LabelRect::GetTextWidth() const
{
    // The full text width, ignoring how many characters fit.
    return 1LL * CellOf(0).cx * sizeX_ * kPixel * static_cast<long long>(text_.size());
}

void LabelRect::Draw(TDC& dc) const
{
    // Nothing is drawn when no character fits.
    if (shown_ <= 0)
        return;
    const TColor color = IsColorPanel() ? PaletteColor(color_) : PaletteColor(kBlack);
    DrawPanelText(dc, drawRect_, text_.substr(0, static_cast<std::size_t>(shown_)), color, horizontal_, shown_, 1, 0, 0,
                  &picture_);
}

bool LabelRect::WriteRecord(RecordWriter& out) const
{
    // Writes only the characters that fit, placed at drawRect_, with font 0 so no tail is written,
    // one colour, and the label's own multipliers.
    TextElem temporary(drawRect_, text_.substr(0, static_cast<std::size_t>(std::max(shown_, 0))).c_str(), horizontal_);
    temporary.SetFontNumber(0);
    temporary.GetColors().SetCount(1);
    temporary.GetColors().SetColorIndex(0, color_);
    return temporary.WriteRecordBody(out, sizeX_, sizeY_);
}

bool LabelRect::ReadRecord(RecordReader& in)
{
    // Only the text, multipliers, colour and orientation are taken from the record; this rectangle
    // and centered_ keep their values.
    TextElem temporary(TRect(), "", true);
    if (!temporary.ReadRecord(in))
        return false;
    text_ = temporary.GetText();
    const TSize size = temporary.GetTextSize();
    sizeX_ = size.cx;
    sizeY_ = size.cy;
    // Monochrome records carry the show/hide spec instead of a colour.
    if (IsColorPanel())
        color_ = temporary.GetColors().GetColorIndex(0);
    horizontal_ = temporary.GetHorizontal();
    Layout();
    return true;
}
