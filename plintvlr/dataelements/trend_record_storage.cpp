/*
 * Serialises the trend recorder into a field record and reads it back. WriteParts writes the
 * frames, pen records, labels and scales into a buffer of kMaxPartBytes. WriteRecord adds a
 * 16-byte header holding the part and pen counts, the placement in screen pixels and presence
 * flags, and stores the pen tags beside it. ReadStored reverses this and keeps whatever was read
 * before a cut part. ReadRecord then runs Settle, which rewrites and rereads the record until it
 * reproduces itself, so loading and saving leaves the bytes unchanged.
 */
#include "plintvlr/dataelements/trend_record.h"

#include "plintvlr/dataelements/trend_record_parts.h"
#include "plintvlr/db/field_record.h"
#include "platform/base/little_endian.h"

#include <algorithm>

using namespace trend_record_detail;

// --- The record -------------------------------------------------------------

int TTrendRecord::CountedParts() const
{
    // The count starts at 2, adds 2 for each present label and 1 for each scale. A title plus a Y
    // scale gives 5.
    int count = 2;
    for (const auto& label : labels_)
        count += label ? 2 : 0;
    return count + (xScale_ ? 1 : 0) + (yScale_ ? 1 : 0);
}

std::uint16_t TTrendRecord::Flags() const
{
    // Bits 0x01 to 0x04 mark the three labels, and 0x08 and 0x10 mark the two scales. 0x20 is
    // always set, and ReadStored reads one extra frame when it sees it.
    return static_cast<std::uint16_t>((labels_[0] ? 0x01 : 0) | (labels_[1] ? 0x02 : 0) | (labels_[2] ? 0x04 : 0) |
                                      (xScale_ ? 0x08 : 0) | (yScale_ ? 0x10 : 0) | 0x20);
}

bool TTrendRecord::WriteParts(RecordWriter& out) const
{
    TClrFrame(0, true, 2, mainFrameColor_).Write(out, *this);
    const TRect area = GetTrendArea();
    TClrFrame(0, false, 1, trendFrameColor_).Write(out, area);
    for (const TTrendAttr& pen : pens_)
        pen.Write(out, area, frequency_, trendFrameColor_);
    for (const auto& label : labels_) {
        if (label)
            label->Write(out);
    }
    if (xScale_)
        xScale_->Write(out);
    if (yScale_)
        yScale_->Write(out);
    // The result is the writer's failure state after every part has been attempted.
    return !out.Failed();
}

bool TTrendRecord::PartsFit() const
{
    // This is a dry run into a throwaway buffer, telling whether all parts fit within
    // kMaxPartBytes.
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    RecordWriter partsOut(parts.data(), parts.size());
    return WriteParts(partsOut);
}

bool TTrendRecord::WriteRecord(RecordWriter& out) const
{
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    RecordWriter partsOut(parts.data(), parts.size());
    // The parts are written first, so a part set that is too large fails the whole record before
    // anything reaches out.
    if (!WriteParts(partsOut)) {
        out.Fail();
        return false;
    }
    const TSize screen = GetScreenSize();
    std::uint8_t header[16] = {};
    const auto x = static_cast<std::uint16_t>(left / kPixel);
    // The stored y is in pixels, counted from the bottom edge against the screen height. For
    // example, screen height 600, origin 0, bottom 1000 units and a kPixel of 10 give 600 - 100 =
    // 500.
    const auto y = static_cast<std::uint16_t>(screen.cy - bottom / kPixel + GetScreenYOrigin());
    PutLe16(header, static_cast<std::uint16_t>(CountedParts()));
    PutLe16(header + 2, static_cast<std::uint16_t>(pens_.size()));
    PutLe16(header + 4, x);
    PutLe16(header + 6, y);
    // Bytes 8 to 11 hold x and y plus the size in pixels. Bytes 12 and 13 stay zero.
    PutLe16(header + 8, static_cast<std::uint16_t>(x + Width() / kPixel));
    PutLe16(header + 10, static_cast<std::uint16_t>(y + Height() / kPixel));
    PutLe16(header + 14, Flags());
    std::array<std::uint16_t, kMaxPens> tags{};
    for (std::size_t i = 0; i < pens_.size(); ++i)
        tags[i] = pens_[i].tag;

    FieldRecordCursor cursor;
    BeginFieldRecord(cursor, out, kRecordType, FR_KEEP_ZEROS);
    FieldRecordPutBytes(cursor, 1, header, sizeof header);
    // The tags go under the same field id 1 as the header, and only when there are pens.
    if (!pens_.empty())
        FieldRecordPutWords(cursor, 1, tags.data(), static_cast<std::uint16_t>(pens_.size()));
    FieldRecordPutBytes(cursor, 2, parts.data(), static_cast<std::uint16_t>(partsOut.Written()));
    return EndFieldRecord(cursor, out);
}

bool TTrendRecord::ReadStored(RecordReader& in)
{
    std::uint8_t header[16] = {};
    std::array<std::uint16_t, kMaxPens> tags{};
    std::array<std::uint8_t, kMaxPartBytes> parts{};
    if (!ReadTrendFields(in, kRecordType, {{1, header, sizeof header}, {2, parts.data(), kMaxPartBytes}},
                         tags.data(), kMaxPens))
        return false;

    const TSize screen = GetScreenSize();
    const int x0 = GetLe16(header + 4);
    const int y0 = GetLe16(header + 6);
    const int newLeft = x0 * kPixel;
    // This inverts WriteRecord's flip, turning pixels back into units. The height comes from bytes
    // 10 and 11 minus y0.
    const int newBottom = (screen.cy - y0 + GetScreenYOrigin()) * kPixel;
    SetRect(TRect(newLeft, newBottom - (GetLe16(header + 10) - y0) * kPixel,
                  newLeft + (GetLe16(header + 8) - x0) * kPixel, newBottom));
    const unsigned flags = GetLe16(header + 14);

    // These defaults stay in effect when no accepted pen record supplies values.
    trendFrameColor_ = 9;
    bool placed = false;

    // Each stored tag up to the first 0 has its pen record in the parts,
    // whether or not it became a pen here (a repeated tag or a fifth).
    std::vector<int> penOf;
    // Tags stop at the first 0. A tag that AddPen does not add maps to -1, but its pen record is
    // still read below.
    for (std::uint16_t tag : tags) {
        if (tag == 0)
            break;
        const std::size_t before = pens_.size();
        AddPen(TTrendAttr(tag, 2));
        penOf.push_back(pens_.size() > before ? static_cast<int>(before) : -1);
    }

    RecordReader partsIn(parts.data(), parts.size());
    // The main frame colour is taken from the record only on a colour panel.
    const bool colour = IsColorPanel();
    TClrFrame frame;
    // A cut part ends the reading with what was read.
    [&] {
        if (!frame.Read(partsIn))
            return;
        if (colour)
            mainFrameColor_ = frame.color;
        // With flag 0x20 set, one more frame is read and discarded.
        if ((flags & 0x20) && !TClrFrame().Read(partsIn))
            return;
        for (int index : penOf) {
            TTrendAttr spare;
            // A pen that was not added reads into a local spare, so the stream stays aligned for
            // the next record.
            TTrendAttr& pen = index >= 0 ? pens_[static_cast<std::size_t>(index)] : spare;
            TRect area;
            std::uint16_t frequency = 1;
            int trendFrame = trendFrameColor_;
            unsigned fieldFlags = 0;
            if (!pen.ReadPenRecord(partsIn, area, frequency, trendFrame, fieldFlags))
                return;
            if (index >= 0) {
                frequency_ = ClampFrequency(frequency);
                trendFrameColor_ = static_cast<std::uint8_t>(trendFrame);
                // The last accepted pen record sets frequency, trend frame colour and trend area.
                // The stored area is turned into an offset from left.
                trendLeftOffset_ = area.left - left;
                trendWidth_ = area.Width();
                trendTop_ = area.top;
                trendBottom_ = area.bottom;
                placed = true;
            }
            // A pen record read counts even when a field after it is cut.
            if (!pen.ReadFields(partsIn, fieldFlags))
                return;
        }
        for (int i = 0; i < 3; ++i) {
            if (!(flags & (1u << i)))
                continue;
            auto label = std::make_unique<TFrameLabel>(MakeLabel(i, ""));
            // A label with empty text is dropped even if it read fully. A failed read still keeps
            // any text it got, then stops.
            const bool read = label->Read(partsIn);
            if (!label->text.empty())
                labels_[static_cast<std::size_t>(i)] = std::move(label);
            if (!read)
                return;
        }
        if (flags & 0x08) {
            xScale_ = std::make_unique<TScale>(1, 10, 2, 6, 0);
            if (!xScale_->Read(partsIn))
                return;
        }
        if (flags & 0x10) {
            yScale_ = std::make_unique<TScale>(0, 10, 2, 6, 0);
            if (!yScale_->Read(partsIn))
                return;
        }
    }();
    if (!pens_.empty())
        currentPen_ = 0;
    if (!placed) {
        // What a new element of this rectangle, as the screen holds it, has,
        // in whole pixels as a stored pen record would give them.
        SizeRect::KeepOnScreen();
        // Both values are rounded down to whole pixels. For example, width 1000 with a kPixel of
        // 10 gives offset 250 and trend width 500.
        trendLeftOffset_ = Width() / 4 / kPixel * kPixel;
        trendWidth_ = std::min(Width() / 2, kMaxTrendWidth) / kPixel * kPixel;
    }
    // Layout then fits the labels and fields around the restored trend area.
    Layout();
    return true;
}

bool TTrendRecord::ReadRecord(RecordReader& in)
{
    if (!ReadStored(in))
        return false;
    Settle();
    return true;
}

void TTrendRecord::Settle()
{
    // What the record does not hold is made again by the layout (sizes that
    // the screen or the parts change, places in whole pixels): the recorder
    // takes what it reads back as from its own record until that writes what
    // it read, so that a page loaded and saved again stays the same.
    std::vector<std::uint8_t> written(kSettleRoom);
    std::vector<std::uint8_t> rewritten(kSettleRoom);
    // At most kSettleRounds passes are made. Each stops on a failure or when a copy read from this
    // record writes the same bytes.
    for (int round = 0; round < kSettleRounds; ++round) {
        RecordWriter out(written.data(), written.size());
        if (!WriteRecord(out))
            return;
        TTrendRecord again;
        RecordReader in(written.data(), out.Written());
        if (!again.ReadStored(in))
            return;
        RecordWriter second(rewritten.data(), rewritten.size());
        if (!again.WriteRecord(second))
            return;
        // std::equal with four iterators also returns false when the two lengths differ.
        if (std::equal(written.begin(), written.begin() + static_cast<long>(out.Written()), rewritten.begin(),
                       rewritten.begin() + static_cast<long>(second.Written())))
            return;
        // Otherwise this recorder takes on the re-read state and tries again.
        Assign(again);
    }
}
