/*
 * Converts communications blocks to and from their clipboard image, checks a pasted image against
 * the open panel's limits, and formats a block for the browser and as clipboard text. The type
 * byte holds a type code in bits 0-5 and the channel in bits 6-7, unless it is a type letter,
 * which means channel A. CommsBlockTypeIndex and CommsBlockChannel decode it, and
 * ReadCommsBlockImage relies on both. The panel address holds the bit-or-register choice in bit 15
 * and the offset below it; the paste check and the browser line both read it that way.
 */
#include "plintvlr/comms/comms_block_image.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/qs_globals.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr std::uint8_t kCodeBits = 0x3F;
// Bit 15 of the panel address marks a bit address and the lower 15 bits are the offset. For
// example, 0x8005 is bit 5 and 0x0005 is register 5.
constexpr std::uint16_t kBitAddress = 0x8000;
constexpr int kRegisterLimitKind = 7;
constexpr int kBitLimitKind = 9;
// The remote address column: formatted text padded to this, then cut.
constexpr std::size_t kAddressPadding = 47;
constexpr std::size_t kAddressColumn = 40;
constexpr std::size_t kNumberColumn = 9;
constexpr std::size_t kTextAddressBytes = 40;

// Pads with blanks but never cuts; callers that need a fixed width cut afterwards.
std::string PaddedTo(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

}  // namespace

TCommsBlockLimits CommsBlockLimitsOf(int panelType)
{
    // The register limit comes first, in the order of TCommsBlockLimits' fields.
    return {qsGlobals::GetPanelLimit(panelType, kRegisterLimitKind), qsGlobals::GetPanelLimit(panelType, kBitLimitKind)};
}

int CommsBlockTypeIndex(std::uint8_t typeByte)
{
    if (cbClass::IsTypeLetter(typeByte)) {
        // Example: 'A' gives 1 and 'E' gives 5, while ' ' and 'T' have their own indexes.
        switch (typeByte) {
        case ' ': return 0;
        case 'T': return 6;
        default: return typeByte - 'A' + 1;
        }
    }
    // The first index whose code matches bits 0-5 wins, so the channel bits never affect the type.
    for (int index = 0; index < cbClass::kTypeCount; ++index) {
        if (CommsBlockTypeCode(index) == (typeByte & kCodeBits))
            return index;
    }
    return -1;
}

int CommsBlockChannel(std::uint8_t typeByte)
{
    // Bits 6-7 of 0 to 3 give channels 1 to 4; ReadCommsBlockImage refuses 3 and 4.
    return cbClass::IsTypeLetter(typeByte) ? 1 : (typeByte >> 6) + 1;
}

TCommsBlockImage CommsBlockImage(const cbClass& block)
{
    TCommsBlockImage image{};
    const std::vector<std::uint8_t> record = block.GetRecord();
    std::copy_n(record.begin(), cbClass::kHeaderSize, image.begin());
    // All 36 address bytes are copied whatever the block's address length, so the image always has
    // every byte filled.
    std::copy_n(block.GetRemoteAddress(), cbClass::kMaxAddressBytes, image.begin() + cbClass::kHeaderSize);
    return image;
}

std::optional<cbClass> ReadCommsBlockImage(std::span<const std::uint8_t> data, const TCommsBlockLimits& limits)
{
    // The trailing pair is dropped only when both bytes are 0; any other 52-byte image fails the
    // size check below.
    if (data.size() == kCommsBlockImageSize + 2 && data[kCommsBlockImageSize] == 0 &&
        data[kCommsBlockImageSize + 1] == 0)
        data = data.first(kCommsBlockImageSize);
    if (data.size() != kCommsBlockImageSize)
        return std::nullopt;
    cbClass block(data);
    const std::uint8_t type = block.GetTypeByte();
    if (CommsBlockTypeIndex(type) < 0 || CommsBlockChannel(type) > 2)
        return std::nullopt;
    if (FrequencyPosition(block.GetFrequency()) < 0)
        return std::nullopt;
    const bool bit = (block.GetPanelAddress() & kBitAddress) != 0;
    const int highest = bit ? limits.highestBit : limits.highestRegister;
    const int offset = block.GetPanelAddress() & ~kBitAddress;
    const int points = block.GetPointCount();
    // The point count is checked against the same highest address as the offset, not against what
    // is left after the offset.
    if (offset < 1 || offset > highest || points < 1 || points > highest)
        return std::nullopt;
    return block;
}

std::string CommsBlockFrequencyColumn(std::uint8_t code)
{
    // Example: 150 gives ".5 ", 7 gives "7  " and 255 gives "255".
    if (code >= 110 && code <= 190 && code % 10 == 0)
        return std::string(".") + static_cast<char>('0' + (code / 10) % 10) + " ";
    return PaddedTo(std::to_string(code), 3);
}

std::string CommsBlockNumberLine(int number)
{
    return PaddedTo(std::to_string(number), kNumberColumn).substr(0, kNumberColumn);
}

std::string CommsBlockBrowserLine(const cbClass& block)
{
    // Clamping keeps a negative or oversized stored length within the 36 address bytes.
    const std::size_t length =
        static_cast<std::size_t>(std::clamp(block.GetAddressLength(), 0, static_cast<int>(cbClass::kMaxAddressBytes)));
    const std::string address =
        PaddedTo(FormatPlcAddress(std::span<const std::uint8_t>(block.GetRemoteAddress(), length), block.GetProtocol()),
                 kAddressPadding);
    const std::uint16_t panel = block.GetPanelAddress();
    std::string line = CommsBlockNumberLine(block.GetNumber());
    line += '\t';
    line += address.substr(0, kAddressColumn);
    line += '\t';
    line += (panel & kBitAddress) ? 'B' : 'R';
    // The offset is padded to 9 characters but not cut. For example, 0x8005 gives "B5" and eight
    // blanks.
    line += PaddedTo(std::to_string(panel & ~kBitAddress), kNumberColumn);
    line += '\t';
    line += CommsBlockFrequencyColumn(block.GetFrequency());
    return line;
}

std::string CommsBlockText(const cbClass& block)
{
    // A type byte that is no printable character (0 of an inactive block)
    // would end or garble the text: such a byte is written as its number.
    const std::uint8_t type = block.GetTypeByte();
    const std::string typeText = std::isprint(type) ? std::string(1, static_cast<char>(type)) : std::to_string(type);
    std::string address;
    // Only 36 address bytes exist, so the loop stops there or at the first NUL.
    for (std::size_t i = 0; i < std::min(kTextAddressBytes, cbClass::kMaxAddressBytes); ++i) {
        const std::uint8_t byte = block.GetRemoteAddress()[i];
        if (byte == 0)
            break;
        address += static_cast<char>(byte);
    }
    const std::pair<int, std::string> fields[] = {
        {kStrClipNumber, std::to_string(block.GetNumber())},
        {kStrClipProtocol, std::to_string(block.GetProtocol())},
        {kStrClipOption1, std::to_string(block.GetOption1())},
        {kStrClipOption2, std::to_string(block.GetOption2())},
        {kStrClipOption3, std::to_string(block.GetOption3())},
        {kStrClipOption4, std::to_string(block.GetOption4())},
        {kStrClipOption5, std::to_string(block.GetOption5())},
        {kStrClipType, typeText},
        {kStrClipFrequency, std::to_string(block.GetFrequency())},
        {kStrClipPoints, std::to_string(block.GetPointCount())},
        {kStrClipPanelAddress, std::to_string(block.GetPanelAddress())},
        {kStrClipRemoteAddress, address},
    };
    std::string text = Str(kStrClipBlock);
    for (const auto& [label, value] : fields)
        text += Str(label) + value;
    // 509 characters plus CR LF make 511, one less than the text form's clipboard size.
    text = text.substr(0, kCommsBlockTextSize - 3);
    text += "\r\n";
    return text;
}
