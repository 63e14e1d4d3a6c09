/*
 * Reads and writes a meter's record: a header field with the part count, the element's stored
 * screen rectangle and the part flags, then the tag word and a block of parts. WriteParts writes
 * the outer and bar frames, the bar sub-record, then each shown label, the scale and the alarm
 * zones, setting one flag per optional part; WriteRecord wraps the block and PartsFit checks it
 * fits the fixed buffer. ReadRecord restores the rectangle, clears the show flags and lets
 * ReadParts take the parts in the same order, then settles colours and limits from the tag and
 * lays out again. EncodeLimit and DecodeLimit convert scale limits to and from their 32-bit stored
 * form by the tag's data type.
 */
#include "plintvlr/dataelements/meter_elem.h"

#include "plintvlr/dataelements/sub_record.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/lines_elem.h"
#include "plintvlr/elements/palette.h"
#include "plintvlr/elements/panel_queries.h"
#include "plintvlr/elements/point_elem.h"
#include "platform/base/little_endian.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr int kPixel = kUnitsPerPixel;

// Turns a page y, measured down in page units, into a stored pixel row counted up from the
// screen's bottom plus the screen origin; PageYOf is its inverse up to whole pixels.
std::uint16_t StoredY(int pageY)
{
    return static_cast<std::uint16_t>(GetScreenSize().cy - pageY / kPixel + GetScreenYOrigin());
}

int PageYOf(int storedY)
{
    return (GetScreenSize().cy - (storedY - GetScreenYOrigin())) * kPixel;
}

// Packs the palette indices of two values into one byte, the first in the high nibble.
std::uint8_t ColorPair(int high, int low)
{
    return static_cast<std::uint8_t>((PaletteIndex(high) << 4) | PaletteIndex(low));
}

}  // namespace

// --- Record -------------------------------------------------------------------

std::uint32_t MeterElem::EncodeLimit(long double value, int dataType, int decimals)
{
    // Float limits are stored as their bit pattern, clamped to the float range so a large value
    // becomes FLT_MAX, not infinity.
    if (dataType == kTypeFloat) {
        float f = 0;
        // A damaged record's NaN keeps its sign: the labels show "-nan" or
        // "nan" from it, and a record must read back as it was written.
        if (std::isnan(value))
            f = std::copysign(std::numeric_limits<float>::quiet_NaN(), std::signbit(value) ? -1.0f : 1.0f);
        else
            f = static_cast<float>(std::clamp<long double>(value, -FLT_MAX, FLT_MAX));
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    long double scaled = value;
    // Other types are stored as scaled integers: 12.34 with 2 decimals becomes 1234; the loop
    // stops once the value is no longer finite.
    for (int i = 0; i < decimals && std::isfinite(scaled); ++i)
        scaled *= 10;
    // NaN is stored as 0 for integer types.
    if (std::isnan(scaled))
        return 0;
    // A limit read back from its stored integer carries the division's
    // rounding (0.29 is a little under it): what lies within that rounding of
    // a whole number is that number, so a stored limit stays the same at every
    // save. Anything further off is truncated toward zero.
    const long double nearest = std::round(scaled);
    if (std::fabs(scaled - nearest) <= 1e-9L * std::max<long double>(1, std::fabs(nearest)))
        scaled = nearest;
    else
        scaled = std::trunc(scaled);
    // Unsigned types clamp to 0..4294967295, signed ones to the int32 range, whose bits are
    // returned: -5 gives 0xFFFFFFFB.
    const bool isUnsigned = dataType == kTypeUnsignedWord || dataType == kTypeUnsignedDword;
    if (isUnsigned)
        return static_cast<std::uint32_t>(std::clamp<long double>(scaled, 0, 4294967295.0L));
    const auto s = static_cast<std::int32_t>(std::clamp<long double>(scaled, -2147483648.0L, 2147483647.0L));
    return static_cast<std::uint32_t>(s);
}

long double MeterElem::DecodeLimit(std::uint32_t raw, int dataType, int decimals)
{
    // Float bits come straight back; integers are read as signed or unsigned by type and divided
    // by 10 once per decimal, so 1234 with 2 decimals gives 12.34 within division rounding.
    if (dataType == kTypeFloat) {
        float f = 0;
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    const bool isUnsigned = dataType == kTypeUnsignedWord || dataType == kTypeUnsignedDword;
    long double value = isUnsigned ? static_cast<long double>(raw) : static_cast<long double>(static_cast<std::int32_t>(raw));
    for (int i = 0; i < decimals; ++i)
        value /= 10;
    return value;
}

bool MeterElem::WriteTagField(RecordWriter& out, const LabelRect& label, const FrameRect& frame,
                              const char* type) const
{
    // Width of one character in page units: font cell width times the horizontal text size times
    // the pixel size; a size below 1 counts as 1, and a zero cell gives 0 characters.
    const long long cell = 1LL * GetFontSize(0).cx * std::max(1, label.GetTextSize().cx) * kPixel;
    const long long chars = cell > 0 ? label.GetTextWidth() / cell : 0;
    // The reference names the tag, the field type and the label's width in characters, capped at
    // 255; for example a text width of 960 with a 48-unit cell gives 20.
    const std::string reference =
        FormatText("A%.4d.%s,%.2d,0", static_cast<int>(tag_), type, static_cast<int>(std::min(chars, 255LL)));
    // The label is stored as a point element that shows the tag's field, with the label's colour
    // and the frame's colour as background.
    PointElem point(label.GetDrawRect(), reference.c_str(), true);
    point.SetFont(0);
    point.GetColors().SetCount(1);
    point.GetColors().SetColorIndex(0, label.GetColor());
    point.GetColors().SetBackground(frame.GetColor());
    const TSize size = label.GetTextSize();
    point.SetTextSize(size.cx, size.cy);
    return point.WriteRecord(out);
}

bool MeterElem::WriteZone(RecordWriter& out, const TRect& zone, int color) const
{
    const bool colorPanel = IsColorPanel();
    // Four-byte head: unfilled-shape code, 0, the outline byte and the zone colour byte; on
    // monochrome panels the colour byte is 1 when the zone colour is 0 and 0 otherwise.
    const std::uint8_t head[4] = {
        kShapeNoFillCode, 0x00, static_cast<std::uint8_t>(colorPanel ? (outerFrame_.GetColor() | 0x10) : 0x10),
        static_cast<std::uint8_t>(colorPanel ? PaletteIndex(color) : (color == 0 ? 1 : 0))};
    out.WriteBytes(head, sizeof head);
    const int x0 = zone.left / kPixel;
    const int x1 = zone.right / kPixel;
    // Rows are stored relative to the screen origin; the corners go bottom-left, top-left,
    // top-right, bottom-right, each but the last followed by the node marker and the last by 0.
    const int yBottom = StoredY(zone.bottom) - GetScreenYOrigin();
    const int yTop = StoredY(zone.top) - GetScreenYOrigin();
    const std::array<std::pair<int, int>, 4> corners{{{x0, yBottom}, {x0, yTop}, {x1, yTop}, {x1, yBottom}}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        PackPoint(corners[i].first, corners[i].second, out);
        out.WriteByte(i + 1 < corners.size() ? kNodeMarker : 0x00);
    }
    return !out.Failed();
}

bool MeterElem::WriteParts(RecordWriter& out, std::uint16_t& count, std::uint16_t& flags) const
{
    const bool colorPanel = IsColorPanel();
    // count holds only parts whose writer reported success; flags tell the reader which optional
    // parts follow, and ReadParts relies on this exact order.
    count = 0;
    flags = 0;
    const auto part = [&](bool written) {
        if (written)
            ++count;
    };
    part(outerFrame_.WriteRecord(out));
    part(barFrame_.WriteRecord(out));

    // The bar.
    {
        // First byte: fill colour over the bar frame's colour; second: upper over lower alarm
        // colour; monochrome panels use fixed bytes.
        const std::uint8_t colors[2] = {
            colorPanel ? ColorPair(fillColor_, barFrame_.GetColor()) : std::uint8_t{0x10},
            colorPanel ? ColorPair(upperAlarmColor_, lowerAlarmColor_) : std::uint8_t{0x11}};
        std::uint8_t place[8];
        // ReadParts takes the bar width back from bytes 4 and 5 of this place.
        PackPixelPlace(GetBarArea(), place);
        const int type = TagDataType();
        std::uint8_t limits[8];
        // Encoded with the tag's data type and decimals, so ReadRecord can decode them only after
        // the tag is assigned.
        PutLe32(limits, EncodeLimit(low_, type, decimals_));
        PutLe32(limits + 4, EncodeLimit(high_, type, decimals_));
        FieldRecordCursor cursor;
        BeginFieldRecord(cursor, out, kBarRecordType, 0);
        FieldRecordPutBytes(cursor, 1, colors, sizeof colors);
        FieldRecordPutWords(cursor, 1, &tag_, 1);
        FieldRecordPutBytes(cursor, 2, place, sizeof place);
        FieldRecordPutBytes(cursor, 3, limits, sizeof limits);
        part(EndFieldRecord(cursor, out));
    }
    if (!titleLabel_.GetText().empty()) {
        flags |= kFlagTitle;
        part(titleFrame_.WriteRecord(out));
        part(titleLabel_.WriteRecord(out));
    }
    if (showTagName_) {
        flags |= kFlagTagName;
        part(tagFrame_.WriteRecord(out));
        part(WriteTagField(out, tagLabel_, tagFrame_, "TG"));
    }
    if (showValue_) {
        flags |= kFlagValue;
        part(valueFrame_.WriteRecord(out));
        const std::uint8_t four = 4;
        const TSize size = valueLabel_.GetTextSize();
        const std::uint8_t sizeByte = ColorPair(size.cx, size.cy);
        std::uint8_t place[8];
        PackPixelPlace(valueLabel_, place);
        const std::uint8_t colors[2] = {
            colorPanel ? ColorPair(fillColor_, valueFrame_.GetColor()) : std::uint8_t{0x10},
            colorPanel ? ColorPair(upperAlarmColor_, lowerAlarmColor_) : std::uint8_t{0x11}};
        FieldRecordCursor cursor;
        BeginFieldRecord(cursor, out, kValueRecordType, 0);
        FieldRecordPutBytes(cursor, 1, &four, 1);
        FieldRecordPutWords(cursor, 1, &tag_, 1);
        // The size byte is written only for text larger than 1 in either direction; the reader
        // treats a missing or zero nibble as 1 by 1.
        if (size.cx > 1 || size.cy > 1)
            FieldRecordPutBytes(cursor, 2, &sizeByte, 1);
        FieldRecordPutBytes(cursor, 3, place, sizeof place);
        FieldRecordPutBytes(cursor, 5, colors, sizeof colors);
        FieldRecordPutWords(cursor, 5, &tag_, 1);
        part(EndFieldRecord(cursor, out));
    }
    if (showUnit_) {
        flags |= kFlagUnit;
        part(unitFrame_.WriteRecord(out));
        part(WriteTagField(out, unitLabel_, unitFrame_, "UN"));
    }
    if (showScale_) {
        flags |= kFlagScale;
        part(scale_.WriteRecord(out));
        // Scale labels are written only when shown, and the middle label only inside that case, so
        // kFlagMiddle never appears without kFlagLimits.
        if (scale_.GetShowLabels()) {
            flags |= kFlagLimits;
            part(scale_.GetLowLabel().WriteRecord(out));
            part(scale_.GetHighLabel().WriteRecord(out));
            if (scale_.HasMiddleLabel()) {
                flags |= kFlagMiddle;
                part(scale_.GetMiddleLabel().WriteRecord(out));
            }
        }
    }
    if (showAlarmBar_) {
        flags |= kFlagAlarmBar;
        part(alarmFrame_.WriteRecord(out));
        // Zones stack up from the inner bottom: lower up to lowerZone_, middle up to upperZone_,
        // upper to the top, each only when non-empty; an inner height of 200 with zones 40 and 160
        // gives 40, 120 and 40.
        const TRect a = alarmFrame_.GetInnerRect();
        if (lowerZone_ > 0) {
            flags |= kFlagLowerZone;
            part(WriteZone(out, {a.left, a.bottom - lowerZone_, a.right, a.bottom}, zoneColors_[0]));
        }
        if (lowerZone_ < upperZone_) {
            flags |= kFlagMiddleZone;
            part(WriteZone(out, {a.left, a.bottom - upperZone_, a.right, a.bottom - lowerZone_}, zoneColors_[1]));
        }
        if (upperZone_ < a.Height()) {
            flags |= kFlagUpperZone;
            part(WriteZone(out, {a.left, a.top, a.right, a.bottom - upperZone_}, zoneColors_[2]));
        }
    }
    return !out.Failed();
}

bool MeterElem::PartsFit() const
{
    // A dry run into a buffer of the same size WriteRecord uses: true when every write fits.
    std::array<std::uint8_t, kMaxPartBytes> room{};
    RecordWriter parts(room.data(), room.size());
    std::uint16_t count = 0;
    std::uint16_t flags = 0;
    return WriteParts(parts, count, flags);
}

bool MeterElem::WriteRecord(RecordWriter& out) const
{
    std::array<std::uint8_t, kMaxPartBytes> room{};
    RecordWriter parts(room.data(), room.size());
    std::uint16_t count = 0;
    std::uint16_t flags = 0;
    // Parts that would need more than the panel reads are refused whole
    // rather than cut.
    if (!WriteParts(parts, count, flags)) {
        out.Fail();
        return false;
    }
    // Eight little-endian words: count, 1, left, stored bottom, right, stored top, 0 and the
    // flags; the bottom gets the lower stored row since stored rows count upward.
    const std::uint16_t header[8] = {count,
                                     1,
                                     static_cast<std::uint16_t>(left / kPixel),
                                     StoredY(bottom),
                                     static_cast<std::uint16_t>(right / kPixel),
                                     StoredY(top),
                                     0,
                                     flags};
    std::uint8_t head[16];
    for (int i = 0; i < 8; ++i)
        PutLe16(head + 2 * i, header[i]);
    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, FR_KEEP_ZEROS);
    FieldRecordPutBytes(cursor, 1, head, sizeof head);
    FieldRecordPutWords(cursor, 1, &tag_, 1);
    FieldRecordPutBytes(cursor, 2, parts.Start(), static_cast<std::uint16_t>(parts.Written()));
    return EndFieldRecord(cursor, out);
}

namespace {

// A tag-display part: the label takes its size and, on colour panels, its
// colour from it.
bool ReadTagField(RecordReader& in, LabelRect& label)
{
    // Only the text size, at least 1 each way, and on colour panels the first colour are taken
    // from the point element.
    PointElem point(TRect(), "A0001.TG", true);
    if (!point.ReadRecord(in))
        return false;
    const TSize size = point.GetTextSize();
    label.SetTextSize(std::max(size.cx, 1), std::max(size.cy, 1));
    if (IsColorPanel())
        label.SetColor(PaletteIndex(point.GetColors().GetColorIndex(0)));
    return true;
}

bool ReadTextLabel(RecordReader& in, LabelRect& label)
{
    // Reading into a copy leaves the label unchanged when the read fails.
    LabelRect read = label;
    if (!read.ReadRecord(in))
        return false;
    const TSize size = read.GetTextSize();
    label.SetText(read.GetText());
    label.SetTextSize(std::max(size.cx, 1), std::max(size.cy, 1));
    label.SetColor(PaletteIndex(read.GetColor()));
    return true;
}

bool ReadZone(RecordReader& in, std::uint8_t& color)
{
    std::uint8_t zone[MeterElem::kZoneRecordSize];
    // A zone is a fixed-size record that must start with the unfilled-shape code; anything shorter
    // or different fails the reader.
    if (in.Remaining() < sizeof zone || in.Position()[0] != kShapeNoFillCode) {
        in.Fail();
        return false;
    }
    in.ReadBytes(zone, sizeof zone);
    // Byte 3 is the zone colour byte WriteZone stores in its head.
    color = static_cast<std::uint8_t>(PaletteIndex(zone[3]));
    return true;
}

}  // namespace

bool MeterElem::ReadParts(RecordReader& in, std::uint16_t flags, std::uint8_t barColors[2], std::uint32_t limits[2],
                          std::uint8_t zoneColors[3], bool zonesRead[3])
{
    // One scratch frame serves every frame part; only its colour is copied out. A false return
    // leaves what was read before it applied.
    FrameRect frame;
    if (!frame.ReadRecord(in))
        return false;
    outerFrame_.SetColor(frame.GetColor());
    if (!frame.ReadRecord(in))
        return false;
    barFrame_.SetColor(frame.GetColor());

    std::uint8_t colors[2] = {};
    std::uint16_t tag = 0;
    std::uint8_t place[8] = {};
    std::uint8_t limitBytes[8] = {};
    if (!ReadSubRecord(in, kBarRecordType,
                       {{1, false, colors, 2}, {1, true, &tag, 1}, {2, false, place, 8}, {3, false, limitBytes, 8}}))
        return false;
    barColors[0] = colors[0];
    barColors[1] = colors[1];
    // Bytes 4 and 5 of the place hold the bar width, kept at least 1.
    barWidth_ = std::max<int>(GetLe16(place + 4), 1);
    limits[0] = GetLe32(limitBytes);
    limits[1] = GetLe32(limitBytes + 4);

    if (flags & kFlagTitle) {
        if (!frame.ReadRecord(in))
            return false;
        titleFrame_.SetColor(frame.GetColor());
        if (!ReadTextLabel(in, titleLabel_))
            return false;
        // The title is cut to kMaxTitle characters.
        titleLabel_.SetText(titleLabel_.GetText().substr(0, std::min(titleLabel_.GetText().size(), kMaxTitle)));
    }
    if (flags & kFlagTagName) {
        if (!frame.ReadRecord(in))
            return false;
        tagFrame_.SetColor(frame.GetColor());
        if (!ReadTagField(in, tagLabel_))
            return false;
        showTagName_ = true;
    }
    if (flags & kFlagValue) {
        if (!frame.ReadRecord(in))
            return false;
        valueFrame_.SetColor(frame.GetColor());
        std::uint8_t four = 0;
        std::uint16_t tagAgain[1] = {};
        std::uint8_t sizeByte = 0;
        std::uint8_t valuePlace[8] = {};
        if (!ReadSubRecord(in, kValueRecordType,
                           {{1, false, &four, 1}, {1, true, tagAgain, 1}, {2, false, &sizeByte, 1},
                            {3, false, valuePlace, 8}}))
            return false;
        // The high nibble is the width and the low nibble the height; if either is 0 both become
        // 1.
        int x = sizeByte >> 4;
        int y = sizeByte & 15;
        if (x == 0 || y == 0)
            x = y = 1;
        valueLabel_.SetTextSize(x, y);
        showValue_ = true;
    }
    if (flags & kFlagUnit) {
        if (!frame.ReadRecord(in))
            return false;
        unitFrame_.SetColor(frame.GetColor());
        if (!ReadTagField(in, unitLabel_))
            return false;
        showUnit_ = true;
    }
    if (flags & kFlagScale) {
        if (!scale_.ReadRecord(in))
            return false;
        showScale_ = true;
        // Labels stay hidden unless both the low and high label read.
        scale_.SetShowLabels(false);
        if (flags & kFlagLimits) {
            if (!ReadTextLabel(in, scale_.GetLowLabel()) || !ReadTextLabel(in, scale_.GetHighLabel()))
                return false;
            scale_.SetShowLabels(true);
            // The three labels have one size, the low label's (a record may
            // hold a middle label of another).
            const TSize size = scale_.GetLowLabel().GetTextSize();
            scale_.SetTextSize(size.cx, size.cy);
            const bool middleRead = !(flags & kFlagMiddle) || ReadTextLabel(in, scale_.GetMiddleLabel());
            // Set again after the middle label so its size never survives, even when its read
            // fails.
            scale_.SetTextSize(size.cx, size.cy);
            if (!middleRead)
                return false;
        }
    }
    if (flags & kFlagAlarmBar) {
        if (!frame.ReadRecord(in))
            return false;
        alarmFrame_.SetColor(frame.GetColor());
        showAlarmBar_ = true;
        // Zones come in lower, middle, upper order; each flagged one is read and marked so
        // ReadRecord knows which colours the record held.
        const std::uint16_t zoneFlags[3] = {kFlagLowerZone, kFlagMiddleZone, kFlagUpperZone};
        for (int i = 0; i < 3; ++i) {
            if (!(flags & zoneFlags[i]))
                continue;
            if (!ReadZone(in, zoneColors[i]))
                return false;
            zonesRead[i] = true;
        }
    }
    return true;
}

bool MeterElem::ReadRecord(RecordReader& in)
{
    if (in.Failed())
        return false;
    std::uint8_t head[16] = {};
    std::uint16_t tag = 0;
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    std::size_t partBytes = 0;
    if (!ReadSubRecord(in, kRecordType,
                       {{1, false, head, sizeof head},
                        {1, true, &tag, 1},
                        {2, false, parts.data(), static_cast<std::uint16_t>(parts.size()), &partBytes}}))
        return false;

    std::uint16_t header[8];
    for (int i = 0; i < 8; ++i)
        header[i] = GetLe16(head + 2 * i);
    // Stored pixel corners become page units: bottom from the stored bottom row, width and height
    // from the differences, normalised in case they are reversed.
    TRect rect;
    rect.left = header[2] * kPixel;
    rect.bottom = PageYOf(header[3]);
    rect.right = rect.left + (header[4] - header[2]) * kPixel;
    rect.top = rect.bottom - (header[5] - header[3]) * kPixel;
    SetRect(rect.Normalized());

    // Cleared so only parts named by the flags end up shown.
    showTagName_ = showValue_ = showUnit_ = showAlarmBar_ = showScale_ = false;
    titleLabel_.SetText("");
    // The parts are taken as far as they can be read: a flag whose part is
    // missing or cut ends them there, and the layout places what was read.
    std::uint8_t barColors[2] = {};
    std::uint32_t limits[2] = {0, 0};
    std::uint8_t zoneColors[3] = {};
    bool zonesRead[3] = {false, false, false};
    RecordReader partReader(parts.data(), partBytes);
    // Probes a copy of the reader for both frames and the bar sub-record, without consuming
    // anything, to tell whether bar colours and limits were actually read.
    const bool barRead = [&] {
        FrameRect frame;
        RecordReader probe = partReader;
        return frame.ReadRecord(probe) && frame.ReadRecord(probe) && ReadSubRecord(probe, kBarRecordType, {});
    }();
    ReadParts(partReader, header[7], barColors, limits, zoneColors, zonesRead);

    // The tag is assigned before TagDataType so the limits decode with its data type.
    AssignTag(tag, false);
    if (barRead) {
        if (IsColorPanel()) {
            // High nibbles hold fill and upper alarm colours, the low nibble of the second byte
            // the lower alarm colour, as WriteParts packed them.
            fillColor_ = barColors[0] >> 4;
            upperAlarmColor_ = barColors[1] >> 4;
            lowerAlarmColor_ = barColors[1] & 15;
        }
        const int type = TagDataType();
        const long double low = DecodeLimit(limits[0], type, decimals_);
        const long double high = DecodeLimit(limits[1], type, decimals_);
        atag analog;
        // Limits are kept only for a nonzero tag with its top two bits clear that the analog table
        // reads; with no alarm range the alarm limits become the scale ends.
        if (tag != 0 && (tag & 0xC000) == 0 && analog.Read(tag)) {
            low_ = low;
            high_ = high;
            long double lower = 0;
            long double upper = 0;
            if (!analog.GetAlarmRange(lower, upper)) {
                lowerAlarm_ = low_;
                upperAlarm_ = high_;
            }
        }
    }
    // Zones the record lacks keep the colours of its bar part; the ones it
    // holds give the colours back.
    UpdateZoneColors();
    for (int i = 0; i < 3; ++i) {
        if (zonesRead[i])
            zoneColors_[i] = zoneColors[i];
    }
    // Zone colours taken from the record then set the fill and alarm colours again.
    TakeColorsFromZones();
    UpdateLimitLabels();
    UpdateValueText();
    // Rebuilt from the new state; once the header field is read the result is always true.
    Layout();
    return true;
}
