/*
 * Writes and reads tag records field by field over a fixed span. The writer checks for room before
 * each field and latches overflow, so after one field fails every later field is skipped and Size
 * answers 0. The reader matches it: Need stops at the record's end with kCutOff, and once result_
 * leaves kComplete every read fails, so a caller can read the whole record and check Result once.
 * Both sides must take the fields in the same order. Output and Channels act on the tag's flags,
 * so the reader must set the flags before calling them.
 */
#include "plintvlr/db/tag_record.h"

#include "platform/base/little_endian.h"

#include <algorithm>
#include <cstring>

bool TagRecordWriter::Room(std::size_t n)
{
    // Once overflow_ is set, even fields that would fit are refused, so a partial record never has
    // gaps.
    if (overflow_ || buffer_.size() - pos_ < n) {
        overflow_ = true;
        return false;
    }
    return true;
}

void TagRecordWriter::Byte(std::uint8_t value)
{
    if (Room(1))
        buffer_[pos_++] = value;
}

void TagRecordWriter::Word(std::uint16_t value)
{
    if (Room(2)) {
        PutLe16(buffer_.data() + pos_, value);
        pos_ += 2;
    }
}

void TagRecordWriter::Long(std::uint32_t value)
{
    if (Room(4)) {
        PutLe32(buffer_.data() + pos_, value);
        pos_ += 4;
    }
}

void TagRecordWriter::Text(std::string_view text, std::size_t most)
{
    const std::size_t nul = texts_ == TagTextForm::kNulEnded ? 1 : 0;
    // The length byte counts the NUL, so the text is cut to 255 - nul characters; a 300-character
    // text in the NUL-ended form keeps 254 characters and gets length byte 255.
    text = text.substr(0, std::min({most, text.size(), std::size_t{255} - nul}));
    if (Room(1 + text.size() + nul)) {
        buffer_[pos_++] = static_cast<std::uint8_t>(text.size() + nul);
        std::memcpy(buffer_.data() + pos_, text.data(), text.size());
        pos_ += text.size();
        if (nul)
            buffer_[pos_++] = 0;
    }
}

bool TagRecordWriter::Address(const tagbase& tag, int i)
{
    TagAddressBuffer bytes{};
    int length = 0;
    const int kind = tag.GetAddress(i, bytes, length);
    // Nothing is written for a missing address; the caller decides what stands in its place.
    if (kind == kAddressInvalid || kind == kAddressNone)
        return false;
    // When there is no room, nothing is written but true is still answered; the latched overflow
    // makes Size 0.
    if (Room(2 + static_cast<std::size_t>(length))) {
        buffer_[pos_++] = static_cast<std::uint8_t>(kind);
        buffer_[pos_++] = static_cast<std::uint8_t>(length);
        std::memcpy(buffer_.data() + pos_, bytes.data(), static_cast<std::size_t>(length));
        pos_ += static_cast<std::size_t>(length);
    }
    return true;
}

void TagRecordWriter::Output(const tagbase& tag)
{
    if ((tag.GetFlags() & kTagFlagOutput) == 0)
        return;
    Byte(tag.GetReadAfterWrite());
    if (!Address(tag, kOutputAddress)) {
        // Two zero bytes stand for kind 0 and length 0, so the reader's Address still finds a
        // complete field.
        Byte(0);
        Byte(0);
    }
}

void TagRecordWriter::Channels(const tagbase& tag, std::span<const int> addresses)
{
    if ((tag.GetFlags() & kTagFlagChannels) == 0)
        return;
    int byte = 0;
    int shift = 0;
    for (const int i : addresses) {
        // Channel 1 becomes 0 and channel 2 becomes 1; channels 1 and 2 on addresses {0, 1} give
        // the byte 0b0100, that is 4.
        byte |= ((tag.GetAddressChannel(i) - 1) & 3) << shift;
        shift += 2;
    }
    Byte(static_cast<std::uint8_t>(byte));
}

bool TagRecordReader::Need(std::size_t n)
{
    // A failure sticks: nothing after the first failed field is read.
    if (Failed())
        return false;
    // pos_ never passes the record's size, so the difference is the number of bytes left.
    if (record_.size() - pos_ < n) {
        result_ = TagUnpack::kCutOff;
        return false;
    }
    return true;
}

bool TagRecordReader::Byte(std::uint8_t& value)
{
    if (!Need(1))
        return false;
    value = record_[pos_++];
    return true;
}

bool TagRecordReader::Word(std::uint16_t& value)
{
    if (!Need(2))
        return false;
    value = GetLe16(record_.data() + pos_);
    pos_ += 2;
    return true;
}

bool TagRecordReader::Long(std::uint32_t& value)
{
    if (!Need(4))
        return false;
    value = GetLe32(record_.data() + pos_);
    pos_ += 4;
    return true;
}

bool TagRecordReader::Text(std::string& text, std::size_t most, std::size_t keep)
{
    if (!Need(1))
        return false;
    const std::size_t length = record_[pos_];
    // Checked before the second Need, so a length that is too large reports kTextTooLong rather
    // than kCutOff.
    if (length > most) {
        result_ = TagUnpack::kTextTooLong;
        return false;
    }
    // The 1 covers the length byte, which has not been consumed yet.
    if (!Need(1 + length))
        return false;
    const char* chars = reinterpret_cast<const char*>(record_.data() + pos_ + 1);
    // A NUL inside the stored characters ends the text, as it would in the panel.
    text.assign(TagText(std::string_view(chars, length), keep));
    pos_ += 1 + length;
    return true;
}

bool TagRecordReader::Address(tagbase& tag, int i)
{
    if (!Need(2))
        return false;
    const std::uint8_t kind = record_[pos_];
    const std::size_t length = record_[pos_ + 1];
    // Kind and length are only peeked; pos_ moves only once the whole field is present.
    if (!Need(2 + length))
        return false;
    // SetAddress may clip the bytes it keeps, but pos_ moves over the stored length, so the stream
    // stays aligned.
    tag.SetAddress(i, record_.data() + pos_ + 2, length, static_cast<std::int8_t>(kind));
    pos_ += 2 + length;
    return true;
}

void TagRecordReader::Output(tagbase& tag)
{
    if ((tag.GetFlags() & kTagFlagOutput) == 0) {
        const std::uint8_t zero = 0;
        // A tag without output gets kind kAddressNone with one zero byte, which replaces any
        // earlier output address.
        tag.SetAddress(kOutputAddress, &zero, 1, kAddressNone);
        return;
    }
    std::uint8_t readAfterWrite = 0;
    // If this read fails, result_ is already set, so the Address below fails in Need as well.
    if (Byte(readAfterWrite))
        tag.SetReadAfterWrite(readAfterWrite);
    Address(tag, kOutputAddress);
}

void TagRecordReader::Channels(tagbase& tag, std::span<const int> addresses)
{
    std::uint8_t byte = 0;
    // Without the flag or the byte, the tag's channels stay as they were.
    if ((tag.GetFlags() & kTagFlagChannels) == 0 || !Byte(byte))
        return;
    int shift = 0;
    for (const int i : addresses) {
        // The inverse of the writer: byte 4 gives channel 1 to the first address and channel 2 to
        // the second.
        tag.SetAddressChannel(i, static_cast<std::uint8_t>(((byte >> shift) & 3) + 1));
        shift += 2;
    }
}
