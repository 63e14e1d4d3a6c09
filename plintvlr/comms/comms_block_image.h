#pragma once
// A communications block as it travels and as the browser lists it: the
// 50-byte record image of the clipboard, the check a pasted image must pass
// before it may become a block of this panel, the browser's line and the
// text form that Copy puts beside the image.
//
// The image comes through the desktop clipboard, from other programs and
// other copies of this one, so nothing in it is trusted: its size, type
// byte, frequency, offset and point count are checked against what a block
// of the open panel may hold. The 36 address bytes are kept as they are;
// the address codecs never read past them.

#include "plintvlr/db/cb_class.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The private clipboard format of one block.
inline constexpr unsigned kCommsBlockClipboardFormat = 515;
inline constexpr std::size_t kCommsBlockImageSize = cbClass::kMaxRecordSize;
// The text form's size on the clipboard.
inline constexpr std::size_t kCommsBlockTextSize = 512;

using TCommsBlockImage = std::array<std::uint8_t, kCommsBlockImageSize>;

// The highest panel register and bit address a block may use (both from 1).
struct TCommsBlockLimits {
    int highestRegister = 0;
    int highestBit = 0;
};
TCommsBlockLimits CommsBlockLimitsOf(int panelType);

// The type list's index (0-6) of a type byte: a stored type letter's, or
// that of the code in bits 0-5; -1 when the code is none of the table's.
int CommsBlockTypeIndex(std::uint8_t typeByte);
// The block's channel, 1 (A) or 2 (B); a type letter means A. Channel bits
// 2 and 3 give 3 and 4, which no panel has.
int CommsBlockChannel(std::uint8_t typeByte);

// The record image: the 14 header bytes and all 36 address bytes.
TCommsBlockImage CommsBlockImage(const cbClass& block);
// The block an image holds, or nothing when it is no valid block of a panel
// with these limits: 50 bytes, or 52 whose last two are 0 (the end that a
// copy adds); a type byte of the table with channel bits 0 or 1, or a type
// letter; a frequency of the code table; an offset and a point count from 1
// to the highest register or bit address.
std::optional<cbClass> ReadCommsBlockImage(std::span<const std::uint8_t> data, const TCommsBlockLimits& limits);

// The browser's line of a block: its number, the remote address formatted
// with the block's protocol, 'R' or 'B' with the panel offset, and the
// frequency column, separated by tabs.
std::string CommsBlockBrowserLine(const cbClass& block);
// An expanded browser's line for a number without a block.
std::string CommsBlockNumberLine(int number);
// The frequency column: the code's digits padded to three characters, a
// code 110 to 190 as a point, its middle digit and a blank.
std::string CommsBlockFrequencyColumn(std::uint8_t code);

// The text form of a block: a leading label, then each field of the record
// behind its label, ended by CR LF; at most kCommsBlockTextSize - 1
// characters.
std::string CommsBlockText(const cbClass& block);
