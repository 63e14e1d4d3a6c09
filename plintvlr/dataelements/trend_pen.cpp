/*
 * Implements one pen of a trend recorder: the tag it plots, its colour, its value limits, and up
 * to three optional framed fields for tag name, limits and units. SetTag takes default limits from
 * the analog tag's range, and SetLimits keeps the limits field's text in step. Write stores the
 * pen record, whose flag bits mark which fields follow, then those fields in the order tag,
 * limits, units. Read takes the record first and then exactly the flagged fields in the same
 * order. Limits are stored in the tag's raw form and turned back using its data type and decimals.
 */
#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/dataelements/trend_record_parts.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/palette.h"
#include "platform/base/little_endian.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/pen.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// The analog tag of a pen, when the tag is analog and can be read.
bool ReadAnalogTag(std::uint16_t tag, atag& tagRecord)
{
    // A zero tag, or one with either of the top two bits set, is not analog; the low 14 bits are
    // the tag number.
    return tag != 0 && (tag & 0xC000) == 0 && tagRecord.Read(tag & 0x3FFF);
}

bool IsUnsignedType(int dataType)
{
    // Types 0 and 2 are treated as unsigned and type 4 as float; all other types are treated as
    // signed 32-bit.
    return dataType == 0 || dataType == 2;
}

long double PowerOfTen(int decimals)
{
    long double scale = 1.0L;
    // Decimals are clamped to 0 to 30, so a negative count gives a scale of 1.
    for (int i = 0; i < std::clamp(decimals, 0, 30); ++i)
        scale *= 10.0L;
    return scale;
}

// A limit in the tag's raw form: float bits, or the value times ten per
// decimal place truncated toward zero, saturating at the type's range.
std::uint32_t RawLimit(long double value, int dataType, int decimals)
{
    if (dataType == 4)
        return std::bit_cast<std::uint32_t>(static_cast<float>(value));
    // Whole digits the engineer typed stay whole: 12.34 is stored as 1234,
    // although its binary value times 100 lies just below.
    const long double product = value * PowerOfTen(decimals);
    const long double nearest = std::round(product);
    // A product off a whole number by more than 1e-6 is truncated toward zero. For example, 1.239
    // with 2 decimals gives 123, and -1.239 gives -123.
    const long double scaled = std::fabs(product - nearest) < 1e-6L ? nearest : std::trunc(product);
    if (IsUnsignedType(dataType)) {
        // Negative values and NaN both fail scaled > 0 and store 0.
        if (!(scaled > 0.0L))
            return 0;
        return scaled >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<std::uint32_t>(scaled);
    }
    // NaN is the only value unequal to itself, and it stores 0.
    if (!(scaled == scaled))
        return 0;
    const long double clamped = std::clamp(scaled, static_cast<long double>(INT32_MIN),
                                           static_cast<long double>(INT32_MAX));
    // The signed value is kept in its two's-complement form in the 32-bit raw word.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
}

long double LimitFromRaw(std::uint32_t raw, int dataType, int decimals)
{
    if (dataType == 4)
        return std::bit_cast<float>(raw);
    // This is the inverse of RawLimit: raw 1234 with 2 decimals reads as 12.34. Signed types
    // reinterpret the word, so 0xFFFFFFFF reads as -1 before scaling.
    const long double value = IsUnsignedType(dataType) ? static_cast<long double>(raw)
                                                       : static_cast<long double>(static_cast<std::int32_t>(raw));
    return value / PowerOfTen(decimals);
}

TFramePoint MakeTagField(std::uint16_t tag, int color)
{
    // The name field uses frame style 0 with centred text, while the units and limits fields use
    // frame style 1 with start-justified text. All three begin at the origin with zero extent.
    return TFramePoint(tag, "TG", 0, 1, true, {0, 0}, 0, {1, 1}, 9, color);
}

TFramePoint MakeUnitField(std::uint16_t tag, int color)
{
    return TFramePoint(tag, "UN", 1, 0, true, {0, 0}, 0, {1, 1}, 9, color);
}

TFrameLabel MakeLimitsField(const std::string& text, int color)
{
    return TFrameLabel(text, 1, 0, true, {0, 0}, 0, {1, 1}, 9, color);
}

}  // namespace

using namespace trend_record_detail;

// --- TTrendAttr -------------------------------------------------------------

TTrendAttr::TTrendAttr(std::uint16_t newTag, int penColor) : color(static_cast<std::uint8_t>(PaletteIndex(penColor)))
{
    // Going through SetTag gives a pen on a readable analog tag its limits from that tag's range
    // at once.
    SetTag(newTag);
}

TTrendAttr::TTrendAttr(const TTrendAttr& other)
    : tag(other.tag), color(other.color), lower(other.lower), upper(other.upper)
{
    // Each present field is deep-copied, so the copy owns its own field objects.
    if (other.limitsField)
        limitsField = std::make_unique<TFrameLabel>(*other.limitsField);
    if (other.tagField)
        tagField = std::make_unique<TFramePoint>(*other.tagField);
    if (other.unitField)
        unitField = std::make_unique<TFramePoint>(*other.unitField);
}

TTrendAttr& TTrendAttr::operator=(const TTrendAttr& other)
{
    if (this != &other) {
        // The full copy is made before this object changes.
        TTrendAttr copy(other);
        *this = std::move(copy);
    }
    return *this;
}

int TTrendAttr::GetDecimals() const
{
    atag tagRecord;
    // Digital or unreadable tags count as having 0 decimals.
    return ReadAnalogTag(tag, tagRecord) ? tagRecord.GetDecimals() : 0;
}

void TTrendAttr::SetTag(std::uint16_t newTag)
{
    tag = newTag;
    atag tagRecord;
    if (!ReadAnalogTag(tag, tagRecord))
        return;
    long double lo = 0.0L;
    long double hi = 0.0L;
    // An unreadable range, or one whose low end is not below its high end, falls back to 0 to 100.
    // A digital or unreadable tag keeps the current limits.
    if (tagRecord.GetInternalRange(lo, hi) && lo < hi)
        SetLimits(lo, hi);
    else
        SetLimits(0.0L, 100.0L);
}

std::string TTrendAttr::GetLimitsText() const
{
    char format[16];
    // This builds the format "%.<decimals>Lf"; for example, 2 decimals with limits 0 and 100 give
    // "0.00\100.00".
    std::snprintf(format, sizeof format, "%%.%dLf", GetDecimals());
    // Room for any u8 of decimals after the widest long double.
    char low[4960];
    char high[4960];
    std::snprintf(low, sizeof low, format, lower);
    std::snprintf(high, sizeof high, format, upper);
    return std::string(low) + "\\" + high;
}

void TTrendAttr::SetLimits(long double lo, long double hi)
{
    lower = lo;
    upper = hi;
    if (limitsField) {
        limitsField->text = GetLimitsText();
        // The area the framed field covers is invalidated so the new text gets repainted.
        InvalidatePageRect(FramedArea(*limitsField));
    }
}

void TTrendAttr::ShowTagField(bool on)
{
    // Turning a field off destroys it. Turning it on creates it only when absent, so an existing
    // field keeps its place and text.
    if (!on)
        tagField.reset();
    else if (!tagField)
        tagField = std::make_unique<TFramePoint>(MakeTagField(tag, color));
}

void TTrendAttr::ShowLimitsField(bool on)
{
    if (!on)
        limitsField.reset();
    else if (!limitsField)
        limitsField = std::make_unique<TFrameLabel>(MakeLimitsField(GetLimitsText(), color));
}

void TTrendAttr::ShowUnitField(bool on)
{
    if (!on)
        unitField.reset();
    else if (!unitField)
        unitField = std::make_unique<TFramePoint>(MakeUnitField(tag, color));
}

void TTrendAttr::SetColor(int index)
{
    color = static_cast<std::uint8_t>(PaletteIndex(index));
    // The pen colour is pushed into every present field.
    if (tagField)
        tagField->color = color;
    if (limitsField)
        limitsField->color = color;
    if (unitField)
        unitField->color = color;
}

std::vector<TPoint> TTrendAttr::GetPreviewPoints(const TRect& r, int amplitude, int phase) const
{
    // Builds the preview curve inside r: a triangle wave for analog pens and a square wave for
    // digital ones. The amplitude is a percentage of half the height, and the phase, taken modulo
    // 100 with negatives wrapped, is a percentage of the width.
    const int W = r.Width();
    const int H = r.Height();
    if (W <= 0)
        return {};
    // For example, with H 40, amplitude 50 and r.bottom 100, a is 10, so low is 90 and high is 70.
    const int a = static_cast<int>(amplitude * 0.01 * H * 0.5);
    const int low = r.bottom - H / 2 + a;
    const int high = low - 2 * a;
    const int half = W / 2;
    // Over half the width the curve rises 2a, the full swing from low to high.
    const double slope = a * 4.0 / W;
    // For example, with W 100, phase 130 gives s = 30 and phase -20 gives s = 80.
    const int s = static_cast<int>((((phase % 100) + 100) % 100) * 0.01 * W);
    const auto y = [&](int d) { return static_cast<int>(low - d * slope); };
    if (!IsDigital()) {
        // The trough sits at r.right - s and the peak half a width to its left, and the end points
        // are interpolated. Once s reaches half, the shape is mirrored from the left using t = W -
        // s.
        if (s < half)
            return {{r.right, y(s)}, {r.right - s, low}, {r.right - s - half, high}, {r.left, y(s)}};
        const int t = W - s;
        return {{r.left, y(t)}, {r.left + t, low}, {r.left + t + half, high}, {r.right, y(t)}};
    }
    // The square wave steps down at r.right - s and back up half a width further left; once s
    // passes half, it starts low instead.
    if (s < half)
        return {{r.right, high},          {r.right - s, high},       {r.right - s, low},
                {r.right - s - half, low}, {r.right - s - half, high}, {r.left, high}};
    return {{r.right, low},      {r.right - (s - half), low}, {r.right - (s - half), high},
            {r.right - s, high}, {r.right - s, low},          {r.left, low}};
}

void TTrendAttr::DrawPreview(TDC& dc, const TRect& r, int amplitude, int phase) const
{
    const std::vector<TPoint> points = GetPreviewPoints(r, amplitude, phase);
    if (points.empty())
        return;
    dc.SaveDC();
    // The pen is one pixel wide, and black on monochrome panels.
    dc.SelectObject(TPen(PaletteColor(IsColorPanel() ? color : static_cast<int>(kBlack)), kPixel));
    dc.Polyline(points.data(), static_cast<int>(points.size()));
    dc.RestoreDC();
}

bool TTrendAttr::Write(RecordWriter& out, const TRect& area, std::uint16_t frequency, int trendFrameColor) const
{
    std::uint8_t freq[2];
    PutLe16(freq, frequency);
    const bool colour = IsColorPanel();
    // The frame colour byte carries 0x10 above the palette index; monochrome panels store 0x10 and
    // 0x11.
    const std::uint8_t colours[2] = {static_cast<std::uint8_t>(colour ? (PaletteIndex(trendFrameColor) | 0x10) : 0x10),
                                     static_cast<std::uint8_t>(colour ? color : 0x11)};
    std::uint8_t place[10];
    PutLe16(place, static_cast<std::uint16_t>(area.left / kPixel));
    PutLe16(place + 2, StoredBottom(area.bottom));
    PutLe16(place + 4, static_cast<std::uint16_t>(area.Width() / kPixel));
    PutLe16(place + 6, static_cast<std::uint16_t>(area.Height() / kPixel));
    // Bits 0x01, 0x02 and 0x04 say which fields follow the record. The fields are written below in
    // that order, which ReadFields relies on.
    PutLe16(place + 8, static_cast<std::uint16_t>((tagField ? 0x01 : 0) | (limitsField ? 0x02 : 0) |
                                                  (unitField ? 0x04 : 0)));
    std::uint8_t limits[8] = {};
    // A missing analog tag counts as a new one: Unsigned Word, no decimals.
    atag tagRecord;
    const bool analog = !IsDigital();
    // Digital pens store no limits field.
    if (analog) {
        ReadAnalogTag(tag, tagRecord);
        PutLe32(limits, RawLimit(lower, tagRecord.GetDataType(), tagRecord.GetDecimals()));
        PutLe32(limits + 4, RawLimit(upper, tagRecord.GetDataType(), tagRecord.GetDecimals()));
    }

    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, 0);
    FieldRecordPutBytes(cursor, 1, freq, sizeof freq);
    // The tag goes into word field 1, written right after byte field 1 as ReadTrendFields expects.
    FieldRecordPutWords(cursor, 1, &tag, 1);
    FieldRecordPutBytes(cursor, 2, colours, sizeof colours);
    FieldRecordPutBytes(cursor, 3, place, sizeof place);
    if (analog)
        FieldRecordPutBytes(cursor, 4, limits, sizeof limits);
    if (!EndFieldRecord(cursor, out))
        return false;
    // Writing stops at the first field that fails, and later fields are not written.
    if (tagField && !tagField->Write(out))
        return false;
    if (limitsField && !limitsField->Write(out))
        return false;
    return !unitField || unitField->Write(out);
}

bool TTrendAttr::Read(RecordReader& in, TRect& area, std::uint16_t& frequency, int& trendFrameColor)
{
    unsigned flags = 0;
    // The flags taken from the pen record decide which field records ReadFields then expects.
    return ReadPenRecord(in, area, frequency, trendFrameColor, flags) && ReadFields(in, flags);
}

bool TTrendAttr::ReadPenRecord(RecordReader& in, TRect& area, std::uint16_t& frequency, int& trendFrameColor,
                               unsigned& fieldFlags)
{
    std::uint8_t freq[2] = {};
    std::uint16_t storedTag = 0;
    std::uint8_t colours[2] = {};
    std::uint8_t place[10] = {};
    std::uint8_t limits[8] = {};
    // The zeroed buffers stand for any fields the record lacks.
    if (!ReadTrendFields(in, kRecordType,
                        {{1, freq, sizeof freq}, {2, colours, sizeof colours}, {3, place, sizeof place},
                         {4, limits, sizeof limits}},
                        &storedTag, 1))
        return false;
    frequency = GetLe16(freq);
    // Colours come back only on colour panels; monochrome panels keep the current ones.
    if (IsColorPanel()) {
        trendFrameColor = PaletteIndex(colours[0]);
        SetColor(colours[1]);
    }
    const int x = GetLe16(place) * kPixel;
    // This is the inverse of StoredBottom, giving the bottom in page units; the top lies the
    // stored height above it.
    const int bottom = (GetScreenSize().cy - GetLe16(place + 2) + GetScreenYOrigin()) * kPixel;
    area = TRect(x, bottom - GetLe16(place + 6) * kPixel, x + GetLe16(place + 4) * kPixel, bottom);
    atag tagRecord;
    // When all eight limit bytes are zero, as when the field is absent, the current limits stay.
    const bool limitsStored = std::any_of(std::begin(limits), std::end(limits), [](std::uint8_t b) { return b != 0; });
    if (!IsDigital() && limitsStored) {
        // The limits are converted with the current tag's data type and decimals, on the same
        // basis Write uses.
        ReadAnalogTag(tag, tagRecord);
        const int type = tagRecord.GetDataType();
        const int decimals = tagRecord.GetDecimals();
        lower = LimitFromRaw(GetLe32(limits), type, decimals);
        upper = LimitFromRaw(GetLe32(limits + 4), type, decimals);
    }
    fieldFlags = GetLe16(place + 8);
    return true;
}

bool TTrendAttr::ReadFields(RecordReader& in, unsigned flags)
{
    if (flags & 0x01) {
        // Showing the field first creates it when absent, so Read has an object to fill.
        ShowTagField(true);
        if (!tagField->Read(in))
            return false;
    }
    if (flags & 0x02) {
        ShowLimitsField(true);
        const bool read = limitsField->Read(in);
        // The field shows the limits, whatever text was stored, even when the
        // record is cut after it.
        limitsField->text = GetLimitsText();
        if (!read)
            return false;
    }
    if (flags & 0x04) {
        ShowUnitField(true);
        if (!unitField->Read(in))
            return false;
    }
    return true;
}
