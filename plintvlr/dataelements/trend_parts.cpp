/*
 * Implements the trend recorder's pieces: one-line text boxes, their framed variants, tick scales,
 * and the shared field-record reader. Each text box sizes itself from the panel font-0 cell times
 * its multipliers and fits only whole characters into its extent. It draws and writes only the
 * part those characters occupy, so the drawn rectangle and the stored one agree. Framed variants
 * draw, write and read their frame first and the text second. Writers emit field records or
 * ordinary text and tag-display records, while readers recover only colours, multipliers and label
 * texts.
 */
#include "plintvlr/dataelements/trend_parts.h"

#include "plintvlr/db/atag.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/text_elem.h"
#include "platform/base/little_endian.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace {

// Page units per panel pixel; every conversion to and from the stored pixel values multiplies or
// divides by this.
constexpr int kPixel = kUnitsPerPixel;
// Label texts the dialog lets the engineer type.
constexpr std::size_t kMaxLabelText = 32;

// Each side of the font-0 cell is raised to at least 1, so character widths and line thicknesses
// are never zero and FittingCharacters never divides by zero.
TSize FontCell()
{
    const TSize cell = GetFontSize(0);
    return {std::max(cell.cx, 1), std::max(cell.cy, 1)};
}

// Results stay within a quarter of the int range, so adding up to four clamped values cannot
// overflow int.
int ClampUnits(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN / 4, INT_MAX / 4));
}

// Monochrome panels draw text in black whatever colour index is stored.
TColor TextColor(int color)
{
    return PaletteColor(IsColorPanel() ? color : static_cast<int>(kBlack));
}

}  // namespace

std::uint16_t StoredBottom(int bottom)
{
    // Page units with y down become pixels counted up from the screen's bottom, shifted by the
    // screen's y origin. For example, with a 480-pixel screen and origin 0, a bottom edge at pixel
    // row 200 is stored as 280. ReadPenRecord applies the inverse.
    return static_cast<std::uint16_t>(GetScreenSize().cy - bottom / kPixel + GetScreenYOrigin());
}

bool ReadTrendFields(RecordReader& in, std::uint16_t type, std::initializer_list<TrendFieldSpec> bytes,
                     std::uint16_t* words, std::uint16_t wordCount)
{
    // A reader that has already failed stays failed, and nothing is consumed.
    if (in.Failed())
        return false;
    FieldRecordCursor cursor;
    // An empty reader or a record of another type fails the reader; the cursor is still ended
    // first.
    if (in.Remaining() == 0 || FieldRecordBeginRead(cursor, in.Position(), in.Remaining(), 0) != type) {
        FieldRecordEnd(cursor);
        in.Fail();
        return false;
    }
    // A cursor left at FR_NO_POSITION did not begin on a record, and that counts as damage.
    bool sound = cursor.at != FR_NO_POSITION;
    // Absent fields and running out of data are accepted; callers zero their buffers beforehand,
    // so missing fields read as zero.
    const auto ok = [](int rc) { return rc == FR_OK || rc == FR_ABSENT || rc == FR_NO_MORE_DATA; };
    // Slots ascend: byte field n, then word field n.
    for (const TrendFieldSpec& spec : bytes) {
        sound = sound && ok(FieldRecordGetBytes(cursor, spec.field, spec.data, spec.size));
        // Word field 1 must be read right after byte field 1, because the cursor only moves
        // forward through ascending slots.
        if (spec.field == 1 && words && wordCount > 0)
            sound = sound && ok(FieldRecordGetWords(cursor, 1, words, wordCount));
    }
    // Ending the cursor gives the address just past the record; the reader moves only on success,
    // so a damaged record never advances it.
    const std::uint8_t* after = FieldRecordEnd(cursor);
    if (!sound || !after) {
        in.Fail();
        return false;
    }
    return in.MoveTo(after);
}

// --- TTextRect --------------------------------------------------------------

TTextRect::TTextRect(int justification, bool horizontal, const TPoint& topLeft, int extent, const TSize& size,
                     int color)
    : sizeX(size.cx), sizeY(size.cy), color(static_cast<std::uint8_t>(color)), justification(justification),
      horizontal(horizontal)
{
    SetPosition(topLeft, extent);
}

long long TTextRect::CharWidth() const
{
    // One character in page units is the cell width times the horizontal multiplier times kPixel,
    // computed in long long so large multipliers cannot overflow before clamping.
    return 1LL * FontCell().cx * std::max(sizeX, 1) * kPixel;
}

long long TTextRect::LineThickness() const
{
    return 1LL * FontCell().cy * std::max(sizeY, 1) * kPixel;
}

void TTextRect::SetPosition(const TPoint& p, int extent)
{
    // The extent runs along the text and the line thickness across it, so a vertical box swaps
    // which sides each one sets.
    const int line = ClampUnits(LineThickness());
    if (horizontal)
        rect = TRect(p.x, p.y, ClampUnits(1LL * p.x + extent), ClampUnits(1LL * p.y + line));
    else
        rect = TRect(p.x, p.y, ClampUnits(1LL * p.x + line), ClampUnits(1LL * p.y + extent));
}

void TTextRect::SetPositionFromBottom(const TPoint& p, int extent)
{
    // This mirrors SetPosition: the point given is the bottom-left corner, so the box grows upward
    // from it.
    const int line = ClampUnits(LineThickness());
    if (horizontal)
        rect = TRect(p.x, ClampUnits(1LL * p.y - line), ClampUnits(1LL * p.x + extent), p.y);
    else
        rect = TRect(p.x, ClampUnits(1LL * p.y - extent), ClampUnits(1LL * p.x + line), p.y);
}

void TTextRect::SetTextSize(int x, int y)
{
    sizeX = x;
    sizeY = y;
    // Only the edge across the text moves; the extent along it stays, so more or fewer characters
    // may fit afterwards.
    if (horizontal)
        rect.bottom = ClampUnits(1LL * rect.top + LineThickness());
    else
        rect.right = ClampUnits(1LL * rect.left + LineThickness());
}

int TTextRect::FittingCharacters(std::size_t length) const
{
    // Only whole characters count. For example, an extent of 350 units with 100-unit characters
    // fits 3 of a 4-character text, and a box of zero or negative extent fits none.
    const long long extent = Extent();
    if (extent <= 0)
        return 0;
    const long long c = CharWidth();
    return static_cast<int>(std::min<long long>(static_cast<long long>(length), extent / c));
}

TRect TTextRect::GetTextRect(const std::string& text) const
{
    const long long extent = Extent();
    // For example, with a horizontal extent of 350, 100-unit characters and the text "ABCD", 3
    // characters fit, so used is 300 and spare is 50. Centring then trims 25 from each side,
    // leaving a 300-unit part.
    const long long used = FittingCharacters(text.size()) * CharWidth();
    TRect r = rect;
    if (extent <= 0) {
        // Nothing fits: an empty part at the box's start.
        if (horizontal)
            r.right = r.left;
        else
            r.top = r.bottom;
        return r;
    }
    const int spare = static_cast<int>(extent - used);
    const int span = static_cast<int>(used);
    if (horizontal) {
        // Horizontal text runs from left to right, so justification 2 hugs the right edge and 0
        // the left.
        if (justification == 2) {
            r.left = r.right - span;
        } else if (justification == 1) {
            // Halving an odd spare with integer division leaves the part one unit longer than the
            // characters.
            r.left += spare / 2;
            r.right -= spare / 2;
        } else {
            r.right = r.left + span;
        }
    } else {
        // Vertical text runs from bottom to top, so justification 2 hugs the top and 0 the bottom.
        if (justification == 2) {
            r.bottom = r.top + span;
        } else if (justification == 1) {
            r.top += spare / 2;
            r.bottom -= spare / 2;
        } else {
            r.top = r.bottom - span;
        }
    }
    return r;
}

void TTextRect::DrawText(TDC& dc, const std::string& text, TPanelTextPicture& picture) const
{
    // Nothing is drawn when no character fits. Otherwise the text is cut to the fitting
    // characters, matching the rectangle GetTextRect returns.
    const int n = FittingCharacters(text.size());
    if (n <= 0)
        return;
    DrawPanelText(dc, GetTextRect(text), text.substr(0, static_cast<std::size_t>(n)), TextColor(color), horizontal,
                  n, 1, 0, 0, &picture);
}

// --- TLabelText -------------------------------------------------------------

TLabelText::TLabelText(const std::string& text, int justification, bool horizontal, const TPoint& topLeft,
                       int extent, const TSize& size, int color)
    : TTextRect(justification, horizontal, topLeft, extent, size, color), text(text)
{
}

void TLabelText::Draw(TDC& dc) const
{
    // picture_ is mutable so that a const draw can keep the rendered text between paints.
    DrawText(dc, text, picture_);
}

bool TLabelText::Write(RecordWriter& out) const
{
    // The text element of the characters that fit, exactly on them.
    const int n = FittingCharacters(text.size());
    // The cut text, with the text part as its rectangle, makes the stored element cover exactly
    // what was drawn. Centring is switched off because the rectangle already carries the
    // justification.
    LabelRect label(GetTextRect(text), text.substr(0, static_cast<std::size_t>(n)), horizontal);
    label.SetCentered(false);
    label.SetTextSize(sizeX, sizeY);
    label.SetColor(color);
    return label.WriteRecord(out);
}

bool TLabelText::Read(RecordReader& in)
{
    // Position is not taken back, since rect is left as the owner set it; only the text, colour,
    // orientation and multipliers come from the record.
    LabelRect label;
    if (!label.ReadRecord(in))
        return false;
    text = label.GetText().substr(0, kMaxLabelText);
    // On monochrome panels the stored colour is ignored and the label keeps its own.
    if (IsColorPanel())
        color = static_cast<std::uint8_t>(PaletteIndex(label.GetColor()));
    horizontal = label.GetHorizontal();
    const TSize size = label.GetTextSize();
    // Multipliers outside 1 to 6 are clamped into that range.
    sizeX = std::clamp(size.cx, 1, 6);
    sizeY = std::clamp(size.cy, 1, 6);
    return true;
}

// --- TFrameLabel ------------------------------------------------------------

TFrameLabel::TFrameLabel(const std::string& text, int frameStyle, int justification, bool horizontal,
                         const TPoint& topLeft, int extent, const TSize& size, int frameColor, int textColor)
    : TLabelText(text, justification, horizontal, topLeft, extent, size, textColor),
      frame(frameStyle, false, 1, frameColor)
{
}

void TFrameLabel::Draw(TDC& dc) const
{
    // The frame is drawn first so the text lands over it; Write and Read keep the same
    // frame-then-text order.
    frame.Draw(dc, rect);
    TLabelText::Draw(dc);
}

bool TFrameLabel::Write(RecordWriter& out) const
{
    // The && stops at the first failure, so a frame that fails to write is followed by no text
    // record.
    return frame.Write(out, rect) && TLabelText::Write(out);
}

bool TFrameLabel::Read(RecordReader& in)
{
    return frame.Read(in) && TLabelText::Read(in);
}

// --- TPointText -------------------------------------------------------------

TPointText::TPointText(std::uint16_t tag, const char* code, int justification, bool horizontal,
                       const TPoint& topLeft, int extent, const TSize& size, int color)
    : TTextRect(justification, horizontal, topLeft, extent, size, color), tag(tag),
      code(std::string(code ? code : "").substr(0, 2))
{
}

std::string TPointText::GetDisplayText() const
{
    // Only the codes "TG" and "UN" give text; any other code shows nothing.
    if (code == "TG")
        return GetTagName(tag);
    // Top two bits of zero mark an analog tag, and the low 14 bits are its number. Units come only
    // from an analog tag whose record can be read.
    if (code == "UN" && (tag & 0xC000) == 0) {
        atag analog;
        if (analog.Read(tag & 0x3FFF))
            return analog.UnitsString();
    }
    return {};
}

bool TPointText::HasTag() const
{
    std::string name;
    // The name lookup must succeed. For the units of an analog tag, the analog record must also be
    // readable.
    if (!GetTagName(tag, name))
        return false;
    if (code != "UN" || (tag & 0xC000) != 0)
        return true;
    atag analog;
    return analog.Read(tag & 0x3FFF);
}

std::string TPointText::SizingText() const
{
    // This applies only after a Read for the same tag while the project lacks that tag. The
    // display text is cut or padded with spaces to the stored width, so Write reproduces the same
    // rectangle and reference.
    if (readWidth_ >= 0 && readTag_ == tag && !HasTag()) {
        std::string kept = GetDisplayText().substr(0, static_cast<std::size_t>(readWidth_));
        kept.resize(static_cast<std::size_t>(readWidth_), ' ');
        return kept;
    }
    return GetDisplayText();
}

void TPointText::Draw(TDC& dc) const
{
    DrawText(dc, SizingText(), picture_);
}

bool TPointText::Write(RecordWriter& out) const
{
    const std::string shown = SizingText();
    const int width = FittingCharacters(shown.size());
    char reference[40];
    // For example, analog tag 12 with code "TG" and 5 fitting characters gives "A0012.TG,05,00". A
    // digital tag starts with "D", and %.4d and %.2d pad with zeros.
    std::snprintf(reference, sizeof reference, "%s%.4d.%s,%.2d,00", (tag & 0xC000) == 0 ? "A" : "D", tag & 0x3FFF,
                  code.c_str(), width);
    PointElem field(GetTextRect(shown), reference, horizontal);
    field.SetFont(0);
    field.SetTextSize(sizeX, sizeY);
    field.GetColors().SetCount(1);
    field.GetColors().SetColorIndex(0, color);
    return field.WriteRecord(out);
}

bool TPointText::Read(RecordReader& in)
{
    // This field is only a carrier; its rectangle and empty reference are overwritten by the
    // record.
    PointElem field(TRect(0, 0, 80, 80), "", true);
    if (!field.ReadRecord(in))
        return false;
    if (IsColorPanel())
        color = static_cast<std::uint8_t>(PaletteIndex(field.GetColors().GetColorIndex(0)));
    const TSize size = field.GetTextSize();
    sizeX = std::clamp(size.cx, 1, 6);
    sizeY = std::clamp(size.cy, 1, 6);
    // "A0012.TG,05,00": the characters the field was stored with.
    const std::string& reference = field.GetTagRef();
    const std::size_t comma = reference.find(',');
    readWidth_ = -1;
    // The two digits after the first comma are the stored width. A short or malformed reference
    // leaves readWidth_ at -1, so SizingText uses the display text.
    if (comma != std::string::npos && comma + 3 <= reference.size() && std::isdigit(static_cast<unsigned char>(reference[comma + 1])) &&
        std::isdigit(static_cast<unsigned char>(reference[comma + 2]))) {
        readWidth_ = (reference[comma + 1] - '0') * 10 + (reference[comma + 2] - '0');
        // Remembering the tag ties the width to it: once the tag changes, SizingText stops using
        // the stored width.
        readTag_ = tag;
    }
    return true;
}

// --- TFramePoint ------------------------------------------------------------

TFramePoint::TFramePoint(std::uint16_t tag, const char* code, int frameStyle, int justification, bool horizontal,
                         const TPoint& topLeft, int extent, const TSize& size, int frameColor, int textColor)
    : TPointText(tag, code, justification, horizontal, topLeft, extent, size, textColor),
      frame(frameStyle, false, 1, frameColor)
{
}

void TFramePoint::Draw(TDC& dc) const
{
    frame.Draw(dc, rect);
    TPointText::Draw(dc);
}

bool TFramePoint::Write(RecordWriter& out) const
{
    return frame.Write(out, rect) && TPointText::Write(out);
}

bool TFramePoint::Read(RecordReader& in)
{
    return frame.Read(in) && TPointText::Read(in);
}

// --- TScale -----------------------------------------------------------------

TSize TScale::GetSize() const
{
    const int along = ClampUnits(1LL * divisions * step * kPixel);
    const int across = ClampUnits(1LL * tick * kPixel);
    // Along the scale the size is divisions times step pixels, and across it the size is tick
    // pixels. Sides 0 and 2 are vertical, so their width is the across size.
    return side == 0 || side == 2 ? TSize(across, along) : TSize(along, across);
}

TRect TScale::GetRect() const
{
    const TSize size = GetSize();
    return {x, y, ClampUnits(1LL * x + size.cx), ClampUnits(1LL * y + size.cy)};
}

int TScale::GetTickLength(int i) const
{
    // Indices run from 0 to divisions: both ends get full ticks, and index divisions / 2 (rounded
    // down) gets its own length.
    if (i == 0 || i == divisions)
        return tick * kPixel;
    if (i == divisions / 2)
        return tick * 60 / 4;
    return tick * kPixel / 2;
}

void TScale::Draw(TDC& dc) const
{
    // A scale with no divisions, or more than 1000, draws nothing.
    if (divisions <= 0 || divisions > 1000)
        return;
    dc.SaveDC();
    // Ticks are filled by PatBlt with the selected brush; SaveDC and RestoreDC put back the brush
    // the page had before.
    dc.SelectObject(TBrush(PaletteColor(IsColorPanel() ? color : static_cast<int>(kBlack))));
    const int full = tick * kPixel;
    for (int i = 0; i <= divisions; ++i) {
        const int d = i * step * kPixel;
        const int l = GetTickLength(i);
        switch (side) {
        case 0: dc.PatBlt(x, y + d, l, kPixel); break;
        // Ticks on sides 2 and 3 start at the far edge minus their length, so they point left or
        // up from the spine.
        case 2: dc.PatBlt(x + full - l, y + d, l, kPixel); break;
        case 1: dc.PatBlt(x + d, y, kPixel, l); break;
        default: dc.PatBlt(x + d, y + full - l, kPixel, l); break;
        }
    }
    // The spine runs the whole length, one pixel thick, along the edge the ticks grow from.
    const int length = divisions * step * kPixel;
    switch (side) {
    case 0: dc.PatBlt(x, y, kPixel, length); break;
    case 2: dc.PatBlt(x + full - kPixel, y, kPixel, length); break;
    case 1: dc.PatBlt(x, y, length, kPixel); break;
    default: dc.PatBlt(x, y + full - kPixel, length, kPixel); break;
    }
    dc.RestoreDC();
}

bool TScale::Write(RecordWriter& out) const
{
    const TRect r = GetRect();
    // Monochrome panels store colour 1; divisions and side are cut to one byte each.
    const std::uint8_t head[3] = {static_cast<std::uint8_t>(IsColorPanel() ? color : 1),
                                  static_cast<std::uint8_t>(divisions), static_cast<std::uint8_t>(side)};
    std::uint8_t place[8];
    // The rectangle is stored in panel pixels: left, bottom counted from the screen's bottom,
    // width and height.
    PutLe16(place, static_cast<std::uint16_t>(r.left / kPixel));
    PutLe16(place + 2, StoredBottom(r.bottom));
    PutLe16(place + 4, static_cast<std::uint16_t>(r.Width() / kPixel));
    PutLe16(place + 6, static_cast<std::uint16_t>(r.Height() / kPixel));
    const std::uint8_t one = 1;
    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, 0);
    FieldRecordPutBytes(cursor, 1, head, sizeof head);
    FieldRecordPutBytes(cursor, 2, place, sizeof place);
    // Field 3 always holds a single 1.
    FieldRecordPutBytes(cursor, 3, &one, 1);
    return EndFieldRecord(cursor, out);
}

bool TScale::Read(RecordReader& in)
{
    std::uint8_t head[3] = {};
    // Only field 1 is read; the geometry comes from the owner.
    if (!ReadTrendFields(in, kRecordType, {{1, head, sizeof head}}))
        return false;
    // Unlike the text readers, the colour is taken back whatever the panel kind.
    color = static_cast<std::uint8_t>(PaletteIndex(head[0]));
    return true;
}
