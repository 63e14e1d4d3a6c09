/*
 * Reads the pieces of the protocol information file without a C library scanner. ScanInt and
 * ScanLiteral follow the "%d" and literal parts of scanf-style formats, and the line-level helpers
 * build on them. SplitProtocolInfoLines first cuts the contents into bounded pieces, and the Scan
 * functions then take apart COMM, keyword and protocol lines. DescriptorScanner keeps its bytes
 * between calls, so that a descriptor may run over several lines, and hands each finished one to a
 * handler. Each helper reads only within the view it is given.
 */
#include "plintvlr/db/protocol_info_file.h"

#include "plintvlr/db/plc_address.h"

#include <algorithm>
#include <climits>

namespace {

bool IsBlank(char c)
{
    // The C-locale white-space set, which "%d", "%s" and atoi skip.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any other character counts 0, so "0xG1" gives the byte 1.
    return 0;
}

// One "%d" conversion at `pos`: blanks, an optional sign, at least one digit.
// Moves `pos` past what it read; saturates at the int range.
bool ScanInt(std::string_view text, std::size_t& pos, int& value)
{
    std::size_t i = pos;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i]))
        return false;
    long long v = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Digits stop being added once the value is past INT_MAX, so the long long holds at most
        // ten times INT_MAX plus 9. The clamp below then saturates: "99999999999" gives INT_MAX,
        // and "-99999999999" gives INT_MIN.
        if (v <= INT_MAX)
            v = v * 10 + (text[i] - '0');
        ++i;
    }
    if (negative)
        v = -v;
    value = static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
    // pos moves only on success; a failed scan leaves it where it was.
    pos = i;
    return true;
}

bool ScanLiteral(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

}  // namespace

bool IsProtocolListLine(std::string_view line)
{
    // Only the start of the line is matched, so "[LABELS]A,B" counts; substr keeps a line shorter
    // than the keyword from being read past its end.
    for (std::string_view keyword : {kLabelsKeyword, kInvalidTypesKeyword, kHighLimitsKeyword, kDefaultsKeyword})
        if (line.substr(0, keyword.size()) == keyword)
            return true;
    return false;
}

std::vector<std::string_view> SplitProtocolInfoLines(std::string_view contents, std::size_t maxChars)
{
    std::vector<std::string_view> lines;
    if (maxChars == 0)
        return lines;
    std::size_t pos = 0;
    while (pos < contents.size()) {
        std::size_t end = std::min(contents.size(), pos + maxChars);
        std::size_t lf = contents.find('\n', pos);
        // With maxChars 4, "abcdefg\n" gives "abcd" and "efg\n".
        if (lf != std::string_view::npos && lf < end)
            end = lf + 1;
        std::string_view piece = contents.substr(pos, end - pos);
        std::size_t nul = piece.find('\0');
        // Text after a NUL is dropped from the piece, but the next piece still starts after the
        // piece's full length.
        if (nul != std::string_view::npos)
            piece = piece.substr(0, nul);
        lines.push_back(piece);
        pos = end;
    }
    return lines;
}

std::string_view StripLineEnd(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

std::optional<PlcPortSettings> ScanCommLine(std::string_view line)
{
    constexpr std::string_view prefix = "COMM=";
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::size_t pos = prefix.size();
    int baud = 0, data = 0, stop = 0;
    // ScanInt skips blanks before a number, but each comma must come right after its number. The
    // parity is whatever single character follows the third comma, a blank included.
    if (!ScanInt(line, pos, baud) || !ScanLiteral(line, pos, ',') || !ScanInt(line, pos, data)
        || !ScanLiteral(line, pos, ',') || !ScanInt(line, pos, stop) || !ScanLiteral(line, pos, ',')
        || pos >= line.size())
        return std::nullopt;
    PlcPortSettings settings;
    settings.baud = baud;
    settings.dataBits = static_cast<std::uint8_t>(data);
    settings.stopBits = static_cast<std::uint8_t>(stop);
    settings.parity = line[pos];
    return settings;
}

std::optional<std::string> ScanWordAfter(std::string_view line, std::string_view prefix)
{
    if (line.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::size_t i = prefix.size();
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    std::size_t start = i;
    // A 30-character word yields its first 24 characters.
    while (i < line.size() && !IsBlank(line[i]) && i - start < 24)
        ++i;
    if (i == start)
        return std::nullopt;
    return std::string(line.substr(start, i - start));
}

bool ScanProtocolNumber(std::string_view fromArrow, int& number)
{
    if (fromArrow.substr(0, 2) != "->")
        return false;
    std::size_t pos = 2;
    // Plain decimal is tried first; "->x12:" fails there at the x and is then read as 12.
    if (ScanInt(fromArrow, pos, number))
        return true;
    pos = 2;
    return ScanLiteral(fromArrow, pos, 'x') && ScanInt(fromArrow, pos, number);
}

std::optional<ProtocolLine> ScanProtocolLine(std::string_view line)
{
    const std::size_t cut = line.find("<-");
    if (cut == std::string_view::npos)
        return std::nullopt;
    ProtocolLine protocol;
    // The flag is searched for across the whole line, after "<-" as well.
    protocol.caseSensitive = line.find("[CASE]") != std::string_view::npos;
    const std::string_view head = line.substr(0, cut);
    const std::size_t arrow = head.find("->");
    // Without "->" the line still counts as a protocol line, unnumbered and nameless.
    if (arrow == std::string_view::npos)
        return protocol;
    protocol.numbered = ScanProtocolNumber(head.substr(arrow), protocol.number);
    // The name keeps the number: "PCL->5:Pump<-" gives number 5 and name "5:Pump".
    protocol.name = head.substr(arrow + 2);
    return protocol;
}

long ReadDecimal(std::string_view text)
{
    std::size_t pos = 0;
    int value = 0;
    return ScanInt(text, pos, value) ? value : 0;
}

void DescriptorScanner::Gather(char byte)
{
    // Bytes past the limit are dropped; the descriptor still ends at its "0".
    if (gathered_.size() < kMaxDescriptorBytes)
        gathered_.push_back(byte);
}

void DescriptorScanner::ScanLine(std::string_view line, AfterEnd mode, const EndHandler& ended)
{
    const std::size_t n = line.size();
    std::size_t i = 0;
    // Positions past the end read as NUL, which HexDigitValue counts 0.
    auto at = [&](std::size_t k) { return k < n ? line[k] : '\0'; };
    while (i < n && line[i] != '\n') {
        char c = line[i];
        if (c == '\'') {
            // A quote at the end of the line has no character to take.
            if (i + 1 >= n || line[i + 1] == '\n')
                return;
            Gather(line[i + 1]);
            // Skips the quote, the character and the separator after it: "'A," gives the one byte
            // 'A'.
            i += 3;
        } else if (c == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X')) {
            // "0x41" gives 4*16+1 = 65.
            Gather(static_cast<char>(HexDigitValue(at(i + 2)) * 16 + HexDigitValue(at(i + 3))));
            i += 4;
        } else if (c == '0') {
            std::string gathered;
            // Swapping hands the bytes over and leaves the scanner empty for the next descriptor
            // before the handler runs.
            gathered.swap(gathered_);
            ended(gathered);
            if (mode == AfterEnd::IgnoreRestOfLine)
                return;
            // Skips the "0" and the separator after it.
            i += 2;
        } else {
            ++i;
        }
    }
}

PlcAddressFormat AddressFormatOf(int protocol, std::string_view descriptor, bool caseSensitive)
{
    PlcAddressFormat format;
    format.descriptor = descriptor;
    format.caseSensitive = caseSensitive;
    // Only kTextAddressProtocol gets a text address; the descriptor and flag are carried over as
    // given.
    format.textAddress = protocol == kTextAddressProtocol;
    return format;
}
