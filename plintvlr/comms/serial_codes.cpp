/*
 * Maps serial settings between record 100's codes, numeric values and display text; the baud code
 * is an index into kBaudRates.
 */
#include "plintvlr/comms/serial_codes.h"

#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/base/str.h"

#include <array>

namespace {

constexpr std::array<int, kBaudCodeCount> kBaudRates = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200};

}  // namespace

int BaudRateOfCode(int code)
{
    return code >= 0 && code < kBaudCodeCount ? kBaudRates[static_cast<std::size_t>(code)] : 0;
}

std::optional<SerialCodes> SerialCodesFor(long baud, int dataBits, int stopBits, char parity)
{
    SerialCodes codes;
    int baudCode = -1;
    // The rates are distinct, so at most one code matches; a rate not listed, e.g. 9601, leaves
    // -1.
    for (int code = 0; code < kBaudCodeCount; ++code) {
        if (kBaudRates[static_cast<std::size_t>(code)] == baud)
            baudCode = code;
    }
    if (baudCode < 0)
        return std::nullopt;
    codes.baud = static_cast<std::uint8_t>(baudCode);
    switch (dataBits) {
    case 7: codes.dataBits = 2; break;
    case 8: codes.dataBits = 3; break;
    default: return std::nullopt;
    }
    switch (stopBits) {
    case 1: codes.stopBits = 1; break;
    case 2: codes.stopBits = 3; break;
    default: return std::nullopt;
    }
    // Only upper-case letters match: 'e' is refused.
    switch (parity) {
    case 'N': codes.parity = 1; break;
    case 'O': codes.parity = 2; break;
    case 'E': codes.parity = 3; break;
    default: return std::nullopt;
    }
    return codes;
}

std::string SerialSettingsText(const SerialCodes& codes)
{
    // E.g. codes {7, 3, 1, 3} give " 9600,8,1," followed by Str(kStrParityEven).
    std::string text = " ";
    // Baud code 9 or more gives 0 here, so the baud part is left empty.
    if (const int baud = BaudRateOfCode(codes.baud))
        text += std::to_string(baud);
    text += ',';
    text += codes.dataBits == 2 ? "7" : codes.dataBits == 3 ? "8" : "";
    text += ',';
    text += codes.stopBits == 1 ? "1" : codes.stopBits == 3 ? "2" : "";
    text += ',';
    switch (codes.parity) {
    case 1: text += Str(kStrParityNone); break;
    case 2: text += Str(kStrParityOdd); break;
    case 3: text += Str(kStrParityEven); break;
    default: break;
    }
    return text;
}
