/*
 * Lays out, draws, stores and reports the formatted text element. Measure turns the text, font,
 * rectangle and size multipliers into a block of columns x rows cells, GetBlockSize converts it to
 * page units, and Relayout grows the rectangle to hold it (on text panels it sets the rectangle to
 * it). The size, orientation, font and text setters each end in Relayout and return the old and
 * new repaint rectangles together. A record is written as head, colour or show/hide, point,
 * dynamics, text and an optional field-record tail, and it is read back in that order; ReadTail
 * needs the point already placed. Whenever a save would leave the extents out, the element is laid
 * out from its text at once, so saving and loading do not change the page.
 */
#include "plintvlr/elements/format_text.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/memory_dc.h"
#include "platform/gdi/ui_handle.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_sheets.h"
#include "plintvlr/elements/panel_text.h"
#include "plintvlr/elements/shape_drawing.h"
#include "plintvlr/elements/text_string_ids.h"
#include "plintvlr/elements/text_support.h"
#include "plintvlr/elements/element_kind.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Page units per pixel: record points and extents are stored in pixels, divided by this on write
// and multiplied by it on read.
constexpr int kPixel = kUnitsPerPixel;
// The widest layout measured: a damaged record's rectangle must not ask for
// an absurd box.
constexpr int kMaxColumns = 4096;

// Text records' field record: font, extents and justification, the caller's byte.
constexpr int kFontField = 1;
constexpr int kExtentField = 2;
constexpr int kExtraField = 3;

// Products of cells, multipliers and page units, held within the int range.
int Units(long long cells, long long cell, long long size)
{
    // Clamps to [0, INT_MAX / 4], so a negative multiplier or cell gives 0. For example, 10
    // columns with an 8-pixel cell at size 2 gives 160 pixels times kPixel.
    return static_cast<int>(std::clamp<long long>(cells * cell * size * kPixel, 0, INT_MAX / 4));
}

TSize CellOf(int fontNumber)
{
    const TSize cell = GetFontSize(fontNumber);
    // Each side is at least 1, so the divisions by cell.cx and cell.cy in Measure, LayOutFromText
    // and IsLineTooLong never divide by zero.
    return {std::max(cell.cx, 1), std::max(cell.cy, 1)};
}

bool FieldOk(int rc)
{
    // FR_ABSENT means the writer left the field out, which is not an error; the buffer then keeps
    // its zero default.
    return rc == FR_OK || rc == FR_ABSENT;
}

}  // namespace

TFormatText::TFormatText(const TPoint& a, const TPoint& b) : SizeRect(a, b)
{
    SetFontNumber(GetDefaultFontNumber());
    // Lays out at once, so a new element's rectangle holds the default "Text".
    Relayout();
}

TFormatText::TFormatText(const TRect& rect, const char* text, bool horizontal)
    : SizeRect(rect.TopLeft(), rect.BottomRight()), text_(text ? text : ""), horizontal_(horizontal)
{
    // columns_ and rows_ stay 1 until Measure or Relayout runs.
    SetFontNumber(GetDefaultFontNumber());
}

// picture_ is not in the list, so the copy starts with a default-constructed one.
TFormatText::TFormatText(const TFormatText& other)
    : SizeRect(other),
      TTextStyle(other),
      text_(other.text_),
      horizontal_(other.horizontal_),
      justify_(other.justify_),
      sizeX_(other.sizeX_),
      sizeY_(other.sizeY_),
      columns_(other.columns_),
      rows_(other.rows_),
      showHide_(other.showHide_)
{
}

std::unique_ptr<SizeRect> TFormatText::Clone() const
{
    return std::make_unique<TFormatText>(*this);
}

// --- Layout -----------------------------------------------------------------

void TFormatText::Measure()
{
    const TSize cell = CellOf(GetFontNumber());
    // On a text panel there is no word wrap. The block is one row of max(text length,
    // PanelColumns) cells; for example, "ABC" with 8 panel columns gives 8 columns.
    if (IsTextPanelOpen()) {
        columns_ = std::max<int>(static_cast<int>(std::min<std::size_t>(text_.size(), INT_MAX / 4)),
                                 std::clamp(PanelColumns(), 1, kMaxColumns));
        rows_ = 1;
        return;
    }
    const int along = horizontal_ ? Width() : Height();
    // First guess from the extent along the text, in pixels per unscaled cell. For example, 200
    // pixels at sizeX 2 with a 10-pixel cell gives 10 columns, kept within 1..kMaxColumns.
    columns_ = std::clamp(((along / kPixel) / std::max(sizeX_, 1)) / cell.cx, 1, kMaxColumns);
    TMemoryDC memory;
    // The font is made at the cell's own size, so the measure is in unscaled pixels; the
    // multipliers only enter through GetBlockSize.
    memory.SelectObject(TFont(GetFontName(GetFontNumber()).c_str(), cell.cy, cell.cx, 0, 0, FW_NORMAL));
    TRect box(0, 0, columns_ * cell.cx, cell.cy);
    // DT_CALCRECT word-wraps the text into the guessed width and writes back the box the text
    // really takes, without drawing.
    memory.DrawText(text_.c_str(), -1, box, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const TSize screen = GetScreenSize();
    const int across = horizontal_ ? screen.cy : screen.cx;
    columns_ = std::max(box.Width() / cell.cx, 1);
    // Columns come from the wrapped width, which may differ from the first guess. Rows come from
    // the wrapped height, capped at the screen's extent across the text (its height when
    // horizontal), and are always at least 1.
    rows_ = std::max(std::min(box.Height(), across) / cell.cy, 1);
}

TSize TFormatText::GetBlockSize() const
{
    const TSize cell = CellOf(GetFontNumber());
    // Length along the text by thickness across it. For example, 10 columns and 1 row of 8 x 16
    // cells at size 1 x 2 give 80 x 32 pixels, in page units.
    return {Units(columns_, cell.cx, sizeX_), Units(rows_, cell.cy, sizeY_)};
}

TRect TFormatText::Relayout()
{
    Measure();
    const TSize block = GetBlockSize();
    if (IsTextPanelOpen()) {
        // On a text panel the rectangle is exactly the block, measured from the top-left corner.
        right = left + block.cx;
        bottom = top + block.cy;
    } else if (horizontal_) {
        // Off text panels the rectangle only grows, so a rectangle larger than the block keeps its
        // size.
        right = std::max(right, left + block.cx);
        bottom = std::max(bottom, top + block.cy);
    } else {
        // Vertical text runs along the height: the block's length raises the top while the bottom
        // stays fixed, and its thickness widens the rectangle to the right.
        top = std::min(top, bottom - block.cx);
        right = std::max(right, left + block.cy);
    }
    // Extents that the record leaves out read back as one row of the text's
    // block, however the font measured it: lay the element out so now, or its
    // first load would change it.
    if (!IsTextPanelOpen() && !ExtentsWritten(RecordJustify()))
        LayOutFromText(horizontal_ ? left : right);
    // The repaint rectangle handed back is the one KeepOnScreen returns.
    return KeepOnScreen();
}

void TFormatText::LayOutFromText(int anchor)
{
    left = anchor;
    const TSize cell = CellOf(GetFontNumber());
    const TSize screen = GetScreenSize();
    const int screenAlong = horizontal_ ? screen.cx : screen.cy;
    // The whole text counts as one row of cells, one cell per character, line breaks included.
    columns_ = static_cast<int>(std::min<std::size_t>(text_.size(), INT_MAX / 4));
    // A line longer than the screen allows loses one trailing space. For example, with a 640-pixel
    // screen, 8-pixel cells and size 1, 80 columns fit, so an 81-character text ending in a space
    // gets 80.
    if (screenAlong / (cell.cx * std::max(sizeX_, 1)) < columns_ && !text_.empty() && text_.back() == ' ')
        --columns_;
    rows_ = 1;
    const TSize block = GetBlockSize();
    if (horizontal_) {
        right = left + block.cx;
        // The bottom edge stays fixed and the top is placed from it.
        top = bottom - block.cy;
    } else {
        right = left + block.cy;
        top = bottom - block.cx;
        // For vertical text the anchor is the right edge, so the rectangle built rightward from it
        // is shifted left by its width to end at the anchor.
        SetRect(Offset(-Width(), 0));
    }
}

bool TFormatText::IsLineTooLong() const
{
    const TSize cell = CellOf(GetFontNumber());
    const TSize screen = GetScreenSize();
    const int along = horizontal_ ? screen.cx : screen.cy;
    // For example, a 640-pixel screen with 8-pixel cells at sizeX 2 fits 40 columns, so 41 columns
    // is too long.
    return along / (cell.cx * std::max(sizeX_, 1)) < columns_;
}

// --- Slots ------------------------------------------------------------------

unsigned TFormatText::GetHandleStyle() const
{
    unsigned style = TUIHandle::Framed | TUIHandle::HatchRect | TUIHandle::MoveCursor;
    // Off text panels the border is hatched as well.
    if (!IsTextPanelOpen())
        style |= TUIHandle::HatchBorder;
    return style;
}

TRect TFormatText::SnapToGrid(int handle, const TSize& offset)
{
    const bool move = handle == kDragMove || handle == kProgramMove;
    // On a text panel the rectangle is exactly the block, so only moves go through; a resize is
    // refused with an empty rectangle.
    if (IsTextPanelOpen() && !move)
        return {};
    SizeRect::SnapToGrid(handle, offset);
    // Relayout grows the snapped rectangle back to the block, so a resize never leaves it smaller
    // than the text.
    return Relayout();
}

TSize TFormatText::GetMinSize() const
{
    const TSize cell = CellOf(GetFontNumber());
    // One unscaled cell, with the sides swapped for vertical text because its length runs along
    // the height.
    return horizontal_ ? TSize(cell.cx * kPixel, cell.cy * kPixel) : TSize(cell.cy * kPixel, cell.cx * kPixel);
}

TRect TFormatText::ToggleOrientation()
{
    // Taken before the toggle, so that the union also repaints the old position.
    const TRect before = GetRepaintRect();
    SizeRect::ToggleOrientation();
    horizontal_ = !horizontal_;
    return before | Relayout();
}

TRect TFormatText::SetHorizontal(bool horizontal)
{
    // On text panels the orientation is fixed.
    if (IsTextPanelOpen() || horizontal == horizontal_)
        return {};
    return ToggleOrientation();
}

TRect TFormatText::SetTextSize(int x, int y)
{
    // Non-positive or unchanged multipliers are refused with an empty rectangle.
    if (x <= 0 || y <= 0 || (x == sizeX_ && y == sizeY_))
        return {};
    const TRect before = GetRepaintRect();
    // Scales the extent along the text by the new multiplier so the same number of columns fits.
    // For example, a width of 300 at sizeX 2 is 150 per unit, which becomes 450 at sizeX 3. The
    // sizeX_ != 0 test keeps the division from being by zero.
    if (x != sizeX_ && sizeX_ != 0) {
        if (horizontal_)
            right = left + (Width() / sizeX_) * x;
        else
            top = bottom - (Height() / sizeX_) * x;
        KeepOnScreen();
    }
    sizeX_ = x;
    // A change of sizeY only reaches the rectangle through Relayout, which grows it but never
    // shrinks it.
    sizeY_ = y;
    return before | Relayout();
}

TRect TFormatText::SetJustify(int justify)
{
    // No range check is made: TextBlock treats values other than 1 and 2 as left, and WriteTail
    // stores the low byte. Nothing is laid out again, because the block only moves inside the
    // rectangle.
    justify_ = justify;
    return GetRepaintRect();
}

bool TFormatText::SetFont(int fontNumber)
{
    SetFontNumber(fontNumber);
    Relayout();
    return true;
}

TRect TFormatText::SetText(const std::string& text)
{
    // A negative limit means no limit; a refused or unchanged text returns an empty rectangle.
    const int limit = PanelModelOf(GetOpenPanelType()).GetTextElementLimit();
    if ((limit >= 0 && static_cast<int>(text.size()) > limit) || text == text_)
        return {};
    const TRect before = GetRepaintRect();
    text_ = text;
    return before | Relayout();
}

std::uint16_t TFormatText::GetShowHideTag() const
{
    return showHide_.GetActiveTag();
}

void TFormatText::SetShowHideTag(std::uint16_t tag)
{
    if (showHide_.IsActive())
        showHide_.SetReference(tag);
}

std::string TFormatText::GetPositionText() const
{
    // When the text has no CR or LF, find gives npos and the whole text is returned.
    return text_.substr(0, text_.find_first_of("\r\n"));
}

std::string TFormatText::GetTypeName() const
{
    // The same name appears in kind.typeNames in RegisterFormatTextKind.
    return "obj_txt";
}

// --- Drawing ----------------------------------------------------------------

TRect TFormatText::TextBlock() const
{
    const TSize block = GetBlockSize();
    const int length = block.cx;
    const int thickness = block.cy;
    TRect b = *this;
    if (horizontal_) {
        b.bottom = b.top + thickness;
        // Justification 2 aligns the block with the right edge; 1 centres it, so a width of 300
        // and a length of 200 move the left edge in by 50; any other value keeps it at the left
        // edge.
        if (justify_ == 2) {
            b.left = b.right - length;
        } else {
            if (justify_ == 1)
                b.left = b.left + (Width() - length) / 2;
            b.right = b.left + length;
        }
    } else {
        // Vertical text reads from bottom to top, so 0 puts the block at the bottom, 2 at the top,
        // and 1 in the middle.
        b.right = b.left + thickness;
        if (justify_ == 2) {
            b.bottom = b.top + length;
        } else {
            if (justify_ == 1)
                b.bottom = b.bottom - (Height() - length) / 2;
            b.top = b.bottom - length;
        }
    }
    return b;
}

bool TFormatText::DrawsInto(const TRect& area) const
{
    // The text is drawn in its block (cut at the element's edges, which
    // touch the area); a pixel more for the rounding of the mapping.
    return TextBlock().Normalized().Inflate(kPixel, kPixel).Touches(area.Normalized());
}

void TFormatText::Draw(TDC& dc)
{
    const TRect b = TextBlock();
    // Text that does not fit is cut at the element's edges.
    const bool fits = b.left >= left && b.right <= right && b.top >= top && b.bottom <= bottom;
    if (!fits) {
        // SaveDC and RestoreDC bracket the extra clip region, so the caller's clipping comes back
        // afterwards.
        dc.SaveDC();
        dc.IntersectClipRect(*this);
    }
    DrawPanelText(dc, b, text_, ShapeColor(*this, dc), horizontal_, columns_, rows_, justify_, GetFontNumber(),
                  &picture_);
    if (!fits)
        dc.RestoreDC();
}

// --- Records ----------------------------------------------------------------

bool TFormatText::PackTextPoint(RecordWriter& out) const
{
    // The right edge of vertical text is rounded to the nearest pixel, while the left edge is
    // truncated. y is stored from the bottom of the screen: the screen height minus the bottom
    // edge, in pixels.
    const int x = horizontal_ ? left / kPixel : (right + kPixel / 2) / kPixel;
    return PackPoint(x, GetScreenSize().cy - bottom / kPixel, out);
}

bool TFormatText::UnpackTextPoint(RecordReader& in)
{
    int x = 0;
    int y = 0;
    if (!UnpackPoint(x, y, in))
        return false;
    // Only left and bottom are placed, and for vertical text the stored right edge lands in left.
    // ReadTail takes left as the anchor and shifts the rectangle from there.
    left = x * kPixel;
    bottom = (GetScreenSize().cy - y) * kPixel;
    return true;
}

bool TFormatText::HasTail(int defaultJustify, std::uint8_t extra) const
{
    // A tail is needed for a non-zero font, a non-zero extra byte, or extents that a read would
    // not rebuild.
    if (GetFontNumber() != 0 || extra != 0)
        return true;
    return ExtentsWritten(defaultJustify);
}

bool TFormatText::ExtentsWritten(int defaultJustify) const
{
    const TSize block = GetBlockSize();
    const int along = horizontal_ ? Width() : Height();
    const int across = horizontal_ ? Height() : Width();
    // Extents are left out only when a read would rebuild the element from its text: one row,
    // default justification, and a rectangle within a pixel of the block. For example, a block 80
    // pixels long leaves a width of 80.5 pixels out but writes one of 81.
    return rows_ != 1 || justify_ != defaultJustify || along >= block.cx + kPixel || across >= block.cy + kPixel;
}

bool TFormatText::WriteTail(RecordWriter& out, int defaultJustify, std::uint8_t extra) const
{
    const int along = horizontal_ ? Width() : Height();
    const int across = horizontal_ ? Height() : Width();
    const bool extents = ExtentsWritten(defaultJustify);
    FieldRecordCursor cursor;
    // Trailing zero bytes are cut here as in every raw record, so field 2
    // often stores fewer than its 5 bytes; the reader fills in the missing
    // ones as 0. Cutting never drops field 2 altogether: a laid-out element
    // is at least one cell long, and a read that finds both extents 0 lays
    // the element out from its text, so both are never 0 when it is written.
    BeginRawFieldRecord(cursor, out);
    // Only the low byte of the font number is stored, and font 0 is left out.
    const std::uint8_t font = static_cast<std::uint8_t>(GetFontNumber());
    if (font != 0)
        FieldRecordPutBytes(cursor, kFontField, &font, 1);
    if (extents) {
        std::uint8_t field[5];
        // Little-endian pixel counts, keeping the low 16 bits of each; byte 4 is the low byte of
        // the justification.
        field[0] = static_cast<std::uint8_t>((along / kPixel) & 0xFF);
        field[1] = static_cast<std::uint8_t>((along / kPixel) >> 8 & 0xFF);
        field[2] = static_cast<std::uint8_t>((across / kPixel) & 0xFF);
        field[3] = static_cast<std::uint8_t>((across / kPixel) >> 8 & 0xFF);
        field[4] = static_cast<std::uint8_t>(justify_);
        FieldRecordPutBytes(cursor, kExtentField, field, sizeof field);
    }
    if (extra != 0)
        FieldRecordPutBytes(cursor, kExtraField, &extra, 1);
    // A field that could not be written kills the cursor, and with it the record.
    return EndFieldRecord(cursor, out);
}

bool TFormatText::ReadTail(RecordReader& in, std::uint8_t flags, int defaultJustify, std::uint8_t& extra)
{
    std::uint8_t font = 0;
    std::uint8_t field[5] = {};
    bool extents = false;
    // Reset first, so that callers see 0 when there is no tail.
    extra = 0;
    if (flags & kTextTailFlag) {
        FieldRecordCursor cursor;
        // Reads the raw field record from the reader's current position, with everything that
        // remains available to it.
        FieldRecordBeginReadRaw(cursor, in.Position(), in.Remaining());
        const int rcFont = FieldRecordGetBytes(cursor, kFontField, &font, 1);
        const int rcExtents = FieldRecordGetBytes(cursor, kExtentField, field, sizeof field);
        const int rcExtra = FieldRecordGetBytes(cursor, kExtraField, &extra, 1);
        const std::uint8_t* after = FieldRecordEnd(cursor);
        // Any field error other than absence, or a record without a proper end, fails the reader.
        if (!FieldOk(rcFont) || !FieldOk(rcExtents) || !FieldOk(rcExtra) || !after) {
            in.Fail();
            return false;
        }
        // Steps the reader past the tail.
        if (!in.MoveTo(after))
            return false;
        extents = rcExtents == FR_OK;
    }
    // A number beyond the ten fonts stays as stored; the fonts' fallback
    // draws it in font 0.
    SetFontNumber(font);
    // The stored point: the left edge, or the right edge when vertical.
    const int anchor = left;
    if (extents) {
        // The counts are in pixels. For vertical text, along is the height and across is the
        // width, and as in LayOutFromText the rectangle is shifted left because left holds the
        // right edge.
        const int along = (field[0] | field[1] << 8) * kPixel;
        const int across = (field[2] | field[3] << 8) * kPixel;
        justify_ = field[4];
        if (horizontal_) {
            right = left + along;
            top = bottom - across;
        } else {
            right = left + across;
            top = bottom - along;
            SetRect(Offset(-Width(), 0));
        }
        // Columns and rows are measured from the stored rectangle, so that ExtentsWritten compares
        // against what a save would see.
        Measure();
        // Extents no larger than one row of the text are left out by the
        // save, and the next read would lay the element out from its text:
        // lay it out so now, so that the page reads the same on every load.
        // Extents of 0 x 0 are laid out so too, whatever the text: the save
        // cuts trailing zeros, and with justification 0 nothing of the field
        // would be left.
        const bool empty = along == 0 && across == 0;
        // The stored extents are kept only when a save would write them again. Otherwise justify_
        // already equals the default, because ExtentsWritten is false.
        if (!empty && ExtentsWritten(defaultJustify))
            return true;
    } else {
        justify_ = defaultJustify;
    }
    // Without stored extents, the element gets one row of its text's block from the stored point.
    LayOutFromText(anchor);
    return true;
}

bool TFormatText::ReadRecordHead(RecordReader& in, std::uint8_t& code, std::uint8_t& flags)
{
    int sizeX = 1;
    int sizeY = 1;
    if (!in.ReadByte(code) || !UnpackTextSize(code, sizeX, sizeY, in) || !in.ReadByte(flags))
        return false;
    // A clear vertical flag means horizontal.
    SetStoredStyle(!(flags & kTextVerticalFlag), sizeX, sizeY);
    return true;
}

bool TFormatText::ReadRecord(RecordReader& in)
{
    std::uint8_t code = 0;
    std::uint8_t flags = 0;
    if (!ReadRecordHead(in, code, flags))
        return false;
    std::uint8_t extra = 0;
    // The same order as WriteRecord, and && stops at the first failure. Default justification 0
    // matches the 0 that WriteRecord passes, and the extra byte is not used.
    return UnpackColorOrShowHide(GetColors(), showHide_, in) && UnpackTextPoint(in) &&
           UnpackDynamics(*this, in, flags) && UnpackText(in, text_) && ReadTail(in, flags, 0, extra);
}

void TFormatText::WarnIfLineTooLong() const
{
    // Only a warning: the record is written anyway.
    if (IsLineTooLong())
        AppMessageBox(GetMainWindowHandle(), Str(kStrTextLineTooLong), Str(kStrApplicationMessage), MB_OK);
}

bool TFormatText::WriteRecord(RecordWriter& out) const
{
    WarnIfLineTooLong();
    PackTextSize(kCode, sizeX_, sizeY_, out);
    // The flags byte is written now and patched at flagsAt once HasTail has decided the tail bit;
    // PackDynamics receives it before that bit is added.
    const std::size_t flagsAt = out.Written();
    std::uint8_t flags = horizontal_ ? 0 : kTextVerticalFlag;
    out.WriteByte(flags);
    PackColorOrShowHide(GetColors(), showHide_, out);
    PackTextPoint(out);
    PackDynamics(*this, out, flags);
    // The text is written with its terminating zero.
    out.WriteBytes(text_.c_str(), text_.size() + 1);
    if (HasTail(0, 0)) {
        flags |= kTextTailFlag;
        WriteTail(out, 0, 0);
    }
    out.SetByteAt(flagsAt, flags);
    // The individual pack results are not checked; the writer's failed state reports the outcome.
    return !out.Failed();
}

// --- Report and editing -----------------------------------------------------

void TFormatText::AddTextPieces(const std::string& text, ReportLines& lines)
{
    constexpr std::size_t kSoftEnd = 100;
    constexpr std::size_t kHardEnd = 120;
    std::size_t p = 0;
    while (p < text.size()) {
        // Breaks at the first space, CR or LF at least 100 characters into the piece, unless there
        // is none within 120, in which case it cuts at 120. For example, 250 characters with no
        // spaces give pieces of 120, 120 and 10. The break character starts the next piece, and an
        // empty text adds no lines.
        std::size_t end = text.find_first_of(" \r\n", p + kSoftEnd);
        if (end == std::string::npos || end - p > kHardEnd)
            end = p + kHardEnd;
        end = std::min(end, text.size());
        lines.push_back(text.substr(p, end - p));
        p = end;
    }
}

void TFormatText::DescribeStyle(ReportLines& lines) const
{
    static constexpr int kJustify[] = {kStrJustifyLeft, kStrJustifyCenter, kStrJustifyRight};
    // Out-of-range values are reported as left, as TextBlock places them.
    const int justify = justify_ >= 0 && justify_ <= 2 ? justify_ : 0;
    lines.push_back(FormatText(Str(kStrTextStyleLine), Str(horizontal_ ? kStrHorizontal : kStrVertical),
                               Str(kJustify[justify]), sizeX_, sizeY_));
}

void TFormatText::Describe(int number, ReportLines& lines, int subnumber) const
{
    AddDescriptionLine(*this, number, lines, subnumber, Str(kStrFormattedTextType));
    DescribeStyle(lines);
    DescribeColorOrShowHide(GetColors(), showHide_, lines);
    GetDynBlink().Describe(lines);
    GetDynPosition().Describe(lines);
    lines.push_back(Str(kStrTextStringTitle));
    AddTextPieces(text_, lines);
    // A blank line ends the element's entry.
    lines.emplace_back();
}

bool TFormatText::ConvertOldKinds(TWindow* parent)
{
    constexpr std::uint16_t kKindMask = 0xC000;
    constexpr std::uint16_t kRegisterKind = 0x4000;
    bool old = false;
    if (!IsColorPanel()) {
        // Off colour panels, an active show/hide whose reference has 01 in its top two bits is of
        // the old kind.
        old = showHide_.IsActive() && (showHide_.GetReference() & kKindMask) == kRegisterKind;
    } else {
        const int kind = GetColors().GetKind();
        const int bitThreshold = Quellstor(GetOpenPanelType()).GetInternalRegisterCount();
        // On colour panels, kind 1, or kind 3 numbered below the internal register count, is of
        // the old kind; kind 3 at or above that count is not.
        old = kind == 1 || (kind == 3 && GetColors().GetNumber() < bitThreshold);
    }
    if (!old)
        return true;
    // If the question is declined, the element stays unchanged and Edit opens no sheet.
    if (!AskConvertOldKind(parent))
        return false;
    if (!IsColorPanel())
        showHide_.SetReference(0x8001);
    else
        GetColors().SetTagReference(static_cast<std::uint16_t>((GetColors().GetKind() - 1) << 14 | 1));
    return true;
}

void TFormatText::Edit(TWindow* parent)
{
    if (!ConvertOldKinds(parent))
        return;
    OpenElementSheet(kSheetKind, *this, parent);
}

void RegisterFormatTextKind()
{
    ElementKind kind;
    kind.name = "formatted text";
    kind.type = typeid(TFormatText);
    kind.codes = {TFormatText::kCode};
    // Reading starts from a default element, which ReadRecord then overwrites.
    kind.read = [](const ElementReadContext&) { return std::make_unique<TFormatText>(); };
    kind.tools = {{TFormatText::kTool, "text", ToolPanels::All,
                   [](const ElementPlacement& p) { return std::make_unique<TFormatText>(p.a, p.b); }}};
    kind.typeNames = {"obj_txt"};
    // Where the graphics tool bar shows the button (graph_tool_bar.cpp).
    kind.tools[0].barGroup = 0;
    kind.tools[0].barPlace = 30;
    RegisterElementKind(std::move(kind));
}
