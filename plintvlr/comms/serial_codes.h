#pragma once
// The serial settings of a panel port as system record 100 keeps them: one
// code per setting, grouped {baud, parity, stop bits, data bits}. Codes:
// baud 0-8 = 110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200; parity 1 None,
// 2 Odd, 3 Even; stop bits 1 one, 3 two; data bits 2 seven, 3 eight.

#include <cstdint>
#include <optional>
#include <string>

struct SerialCodes {
    std::uint8_t baud = 8;
    std::uint8_t parity = 1;
    std::uint8_t stopBits = 1;
    std::uint8_t dataBits = 3;

    friend bool operator==(const SerialCodes&, const SerialCodes&) = default;
};

inline constexpr int kBaudCodeCount = 9;
// The baud rate of a code; 0 outside 0-8.
int BaudRateOfCode(int code);

// The codes of settings given as numbers and a parity letter ('N', 'O',
// 'E'), as a protocol recommends them; nothing when any value lies outside
// the code tables.
std::optional<SerialCodes> SerialCodesFor(long baud, int dataBits, int stopBits, char parity);

// " 9600,8,1,Even": a blank, then baud, data bits, stop bits and parity
// separated by commas; a code outside its table gives an empty part.
std::string SerialSettingsText(const SerialCodes& codes);
