/*
 * Holds the state every tag shares: flags, the refresh byte, the frequency code, the name, and
 * three addresses with a channel each. It also provides the tag editor's equality test and free
 * helpers for tag texts and browser columns. GetAddress is the one read path for an address, and
 * HasAddressOnChannel, AddressChannelText, the record writer and the address formatting all call
 * it. Its rules on bad indices, missing data and truncation therefore hold for all of them.
 * IsSameAs compares field by field, and this tag's flags decide which addresses take part.
 * ResetCommon restores a new tag's state but keeps the number.
 */
#include "plintvlr/db/tag_base.h"

#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/frequency_codes.h"

#include <algorithm>
#include <cstring>

void tagbase::SetRefresh(std::uint8_t mode)
{
    // Bits 6 and 7 (mask 0xC0) survive, so the system-tag bit is kept, and the mode is cut to six
    // bits; for example, refresh_ 0x80 with mode 2 gives 0x82.
    refresh_ = static_cast<std::uint8_t>((refresh_ & 0xC0) | (mode & 0x3F));
}

void tagbase::SetSystemTag(bool on)
{
    // Clearing masks with 0x3F, which drops bit 6 along with the system bit 7.
    if (on)
        refresh_ = static_cast<std::uint8_t>(refresh_ | kRefreshSystemTag);
    else
        refresh_ = static_cast<std::uint8_t>(refresh_ & 0x3F);
}

int tagbase::GetFrequencyIndex() const
{
    const int position = FrequencyPosition(frequency_);
    // A negative position is reported as 0, the same answer code 0 gets.
    return position < 0 ? 0 : position;
}

void tagbase::SetFrequencyIndex(int position)
{
    // Position 0, negative positions and positions at or past kFrequencyCount all store code 0, so
    // the table is only read inside its range.
    frequency_ = (position >= 1 && position < kFrequencyCount) ? FrequencyCodeAt(position) : 0;
}

void tagbase::GetName(char* buffer, std::size_t n) const
{
    // Writes up to n characters and a NUL, so the caller's buffer must hold n + 1 bytes.
    CopyTagText(name_, buffer, n);
}

void tagbase::SetName(std::string_view name)
{
    // TagText stops at the first NUL and at kMaxTagName characters, so "Pump\0x" is stored as
    // "Pump".
    name_.assign(TagText(name, kMaxTagName));
}

int tagbase::GetAddress(int i, std::span<std::uint8_t> buffer, int& length) const
{
    // Cleared first so that every early return reports length 0.
    length = 0;
    if (i < 0 || i >= kTagAddressCount)
        return kAddressInvalid;
    const remote_address& address = Address(i);
    const int kind = address.GetKind();
    if (kind == kAddressNone || kind == kAddressInvalid)
        return kind;
    // A kind set without data counts as no address.
    if (!address.GetData())
        return kAddressNone;
    // An empty buffer receives no bytes and no NUL; the kind is still answered, with length 0.
    if (buffer.empty())
        return kind;
    // One byte is held back for the NUL: a 10-byte address in a 6-byte buffer copies 5 bytes, and
    // length is 5.
    const std::size_t count = std::min<std::size_t>(address.GetLength(), buffer.size() - 1);
    for (std::size_t b = 0; b < count; ++b)
        buffer[b] = address.ByteAt(b);
    buffer[count] = 0;
    length = static_cast<int>(count);
    return kind;
}

int tagbase::SetAddress(int i, const std::uint8_t* bytes, std::size_t n, int kind)
{
    if (i < 0 || i >= kTagAddressCount)
        return -1;
    remote_address& address = addresses_[static_cast<std::size_t>(i)];
    // The clipped n is used for both the data and the length, so the stored length always matches
    // the bytes copied.
    n = std::min(n, kMaxTagAddressBytes);
    address.SetKind(static_cast<std::int8_t>(kind));
    address.SetData(bytes, n);
    address.SetLength(static_cast<std::uint8_t>(n));
    // Answers the kind as stored, after its narrowing to std::int8_t.
    return address.GetKind();
}

std::uint8_t tagbase::GetAddressChannel(int i) const
{
    if (i < 0 || i >= kTagAddressCount)
        return 0;
    return channels_[static_cast<std::size_t>(i)];
}

void tagbase::SetAddressChannel(int i, std::uint8_t channel)
{
    if (i >= 0 && i < kTagAddressCount)
        channels_[static_cast<std::size_t>(i)] = channel;
}

bool tagbase::HasAddressOnChannel(std::uint8_t channel) const
{
    TagAddressBuffer bytes{};
    for (int i = 0; i < kTagAddressCount; ++i) {
        int length = 0;
        // Only a kAddressPlc address with at least one byte counts; register and comms-block
        // addresses are on no channel.
        if (GetAddress(i, bytes, length) == kAddressPlc && length > 0 && GetAddressChannel(i) == channel)
            return true;
    }
    return false;
}

bool tagbase::SameAddress(const tagbase& other, int i) const
{
    const remote_address& a = Address(i);
    const remote_address& b = other.Address(i);
    // Kind, length and channel are always compared; the bytes are compared only when both
    // addresses have data.
    bool same = a.GetKind() == b.GetKind() && a.GetLength() == b.GetLength() &&
                GetAddressChannel(i) == other.GetAddressChannel(i);
    if (a.GetData() && b.GetData()) {
        for (std::size_t k = 0; k < a.GetLength(); ++k)
            same = same && a.ByteAt(k) == b.ByteAt(k);
    }
    return same;
}

bool tagbase::IsSameAs(const tagbase& other) const
{
    bool same = flags_ == other.flags_;
    // The refresh bytes match, or the other tag refreshes continuously at kFrequencyInternal; the
    // next line still requires equal frequencies.
    same = same && (refresh_ == other.refresh_ ||
                    (other.refresh_ == kRefreshContinuously && other.frequency_ == kFrequencyInternal));
    same = same && frequency_ == other.frequency_ && name_ == other.name_;
    // Address 0 always counts; the output flag adds address 2 and read-after-write, and the
    // second-group flag adds address 1.
    same = same && SameAddress(other, 0);
    if (flags_ & kTagFlagOutput)
        same = same && SameAddress(other, kOutputAddress) && readAfterWrite_ == other.readAfterWrite_;
    if (flags_ & kTagFlagSecondGroup)
        same = same && SameAddress(other, 1);
    return same;
}

void tagbase::ResetCommon()
{
    // Saved because assigning a new tag would zero the number.
    const std::uint32_t number = number_;
    *this = tagbase();
    number_ = number;
}

std::string_view TagText(std::string_view text, std::size_t most)
{
    // The cut is the smallest of the first NUL (npos when there is none), the size and most;
    // "AB\0C" with most 32 gives "AB".
    return text.substr(0, std::min({text.find('\0'), text.size(), most}));
}

void CopyTagText(std::string_view text, char* buffer, std::size_t n)
{
    // n only caps the copy; buffer[count] is written too, so n + 1 bytes are needed.
    const std::size_t count = std::min(n, text.size());
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
}

std::string RefreshText(std::uint8_t refresh)
{
    // Bytes 0-2 map to consecutive string ids from kStrRefreshIfDisplayed; a byte carrying the
    // system bit, such as 0x82, is above 2 and gives an empty text.
    return refresh <= kRefreshContinuously ? DbText(kStrRefreshIfDisplayed + refresh) : "";
}

std::string ChannelText(std::uint8_t channel)
{
    if (channel == kChannelA)
        return DbText(kStrChannelA);
    if (channel == kChannelB)
        return DbText(kStrChannelB);
    return {};
}

std::string AddressChannelText(const tagbase& tag, int i)
{
    TagAddressBuffer bytes{};
    int length = 0;
    const int kind = tag.GetAddress(i, bytes, length);
    // An invalid address, an unset one or one with no bytes shows no channel, whatever channel
    // byte it keeps.
    if (kind == kAddressNone || kind == kAddressInvalid || length <= 0)
        return {};
    return ChannelText(tag.GetAddressChannel(i));
}

const char* YesNoText(bool yes)
{
    return DbText(yes ? kStrYes : kStrNo);
}

int ColumnText(std::string& text, std::string value)
{
    text = std::move(value);
    return static_cast<int>(text.size());
}

int ColumnTitle(std::span<const int> titles, std::string& title, int column)
{
    // A column outside the table gets an empty title, and the answer is 0.
    if (column < 0 || static_cast<std::size_t>(column) >= titles.size())
        return ColumnText(title, {});
    return ColumnText(title, DbText(titles[static_cast<std::size_t>(column)]));
}
