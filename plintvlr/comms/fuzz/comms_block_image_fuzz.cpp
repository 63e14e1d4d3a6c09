// Reads any bytes as a comms block pasted from the clipboard into a panel of
// type 14 and of type 5. A block that passes the check must hold what the
// check promises, give back the very image it came from, and make a browser
// line and a text form of their fixed sizes; any bytes of a stored record
// make a browser line and a text form without reading past the block.

#include "plintvlr/comms/comms_block_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckAccepted(const cbClass& block, std::span<const std::uint8_t> data, const TCommsBlockLimits& limits)
{
    const TCommsBlockImage image = CommsBlockImage(block);
    Require(std::equal(image.begin(), image.end(), data.begin()));
    Require(CommsBlockTypeIndex(block.GetTypeByte()) >= 0);
    Require(CommsBlockChannel(block.GetTypeByte()) <= 2);
    const bool bit = (block.GetPanelAddress() & 0x8000) != 0;
    const int highest = bit ? limits.highestBit : limits.highestRegister;
    const int offset = block.GetPanelAddress() & 0x7FFF;
    Require(offset >= 1 && offset <= highest);
    Require(block.GetPointCount() >= 1 && block.GetPointCount() <= highest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (int panelType : {14, 5}) {
        const TCommsBlockLimits limits = CommsBlockLimitsOf(panelType);
        if (const auto block = ReadCommsBlockImage(bytes, limits)) {
            Require(size == kCommsBlockImageSize || size == kCommsBlockImageSize + 2);
            CheckAccepted(*block, bytes, limits);
        }
    }
    if (cbClass::IsStoredRecord(bytes)) {
        const cbClass block(bytes);
        const std::string line = CommsBlockBrowserLine(block);
        Require(line.size() == 65);
        Require(CommsBlockText(block).size() < kCommsBlockTextSize);
    }
    return 0;
}
