/*
 * Reads a protocol-info file into one static set of per-protocol tables and answers lookups from
 * them. The tables hold, for each protocol, an address descriptor, a name position, case
 * sensitivity, port settings and two rule numbers, plus one comma-separated list of protocol
 * names. LoadPlcAddressTables reads the file in chunks, and LoadPlcAddressTablesFromText takes
 * text directly. Both parse through ReadStartupLinesGuarded, which resets the tables when memory
 * runs out. Each parse begins by resetting the tables, so only the latest load's lines are held.
 * FindListItem and GetListItem count list items from 1.
 */
#include "plintvlr/db/plc_address_tables.h"

#include "platform/base/files.h"

#include <array>
#include <new>

namespace {

// The start-up reader takes at most 99 characters of a line at a time, the
// line feed included; the rest of a longer line comes as a line of its own.
constexpr std::size_t kStartupLineChars = 99;

// The arrays are indexed by protocol number. Reset gives the same rule values, 65535 and 0, that
// GetPlcRules reports for a number out of range. A name position of -1 means no descriptor line
// has named the protocol.
struct StartupTables {
    std::array<std::optional<std::string>, kProtocolCount> descriptor;
    std::array<int, kProtocolCount> namePosition{};
    std::array<bool, kProtocolCount> caseSensitive{};
    std::array<PlcPortSettings, kProtocolCount> comm{};
    std::array<std::int32_t, kProtocolCount> ruleFirst{};
    std::array<std::int32_t, kProtocolCount> ruleSecond{};
    std::string nameList;

    StartupTables() { Reset(); }
    void Reset()
    {
        for (int p = 0; p < kProtocolCount; ++p) {
            descriptor[p].reset();
            namePosition[p] = -1;
            caseSensitive[p] = false;
            comm[p] = PlcPortSettings{};
            ruleFirst[p] = 65535;
            ruleSecond[p] = 0;
        }
        nameList.clear();
    }
};

// This object is made on first use and shared by the loaders and all the getters below.
StartupTables& Tables()
{
    static StartupTables tables;
    return tables;
}

// Gathers the protocol items with a comma before every item but the first,
// within the fixed buffer: an item that does not fit is left out, and so is
// every item after it, so the positions of the items that are there stay right.
class NameListBuilder {
public:
    // The text may hold at most kPlcNameListBufferSize - 1 characters. For example, with "AB"
    // held, appending "CDE" needs 4 characters (3 plus the comma), so it goes in only if 2 + 4
    // fits. Once an item fails, full_ stays set and later items are refused, even shorter ones.
    void Append(std::string_view item)
    {
        if (full_)
            return;
        std::size_t need = item.size() + (count_ > 0 ? 1 : 0);
        if (text_.size() + need > kPlcNameListBufferSize - 1) {
            full_ = true;
            return;
        }
        if (count_ > 0)
            text_.push_back(',');
        text_.append(item);
        ++count_;
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    int count_ = 0;
    bool full_ = false;
};

// Each line is dispatched by its first character. A P line starts a protocol, a C line gives its
// port settings and an R line gives its rule. List lines are skipped, and anything else goes to
// the descriptor scanner. A P line that does not scan is skipped. A scanned P line without a
// number ends the read with kPlcTablesBadProtocol, leaving whatever the earlier lines stored.
int ReadStartupLines(std::string_view contents)
{
    StartupTables& tables = Tables();
    tables.Reset();
    NameListBuilder names;
    DescriptorScanner scanner;
    int descriptorCount = 0;
    int current = -1;
    // A line longer than kStartupLineChars arrives as several lines. The later pieces are
    // dispatched by their own first character.
    for (std::string_view line : SplitProtocolInfoLines(contents, kStartupLineChars)) {
        if (line.empty())
            continue;
        if (line[0] == 'P') {
            const std::optional<ProtocolLine> protocol = ScanProtocolLine(line);
            if (!protocol)
                continue;
            if (!protocol->numbered)
                return kPlcTablesBadProtocol;
            // The name is appended before the number is checked, so a protocol with an
            // out-of-range number still takes a place in the name list.
            names.Append(protocol->name);
            if (IsProtocolNumber(protocol->number))
                tables.caseSensitive[protocol->number] = protocol->caseSensitive;
            // The current protocol becomes even an out-of-range number, so the C, R and descriptor
            // lines under it store nothing.
            current = protocol->number;
            continue;
        }
        if (line[0] == 'C') {
            // The current protocol starts at -1, so port lines before the first P line are
            // dropped.
            auto settings = ScanCommLine(StripLineEnd(line));
            if (settings && IsProtocolNumber(current))
                tables.comm[current] = *settings;
            continue;
        }
        // A PC104 rule stores 4 and 4, and NOCOM2 stores -3 and 0. An R line with any other word
        // falls through to the list-line test and the descriptor scanner.
        if (line[0] == 'R') {
            auto word = ScanWordAfter(line, "RULE=");
            if (word && (*word == "PC104" || *word == "NOCOM2")) {
                if (IsProtocolNumber(current)) {
                    bool pc104 = *word == "PC104";
                    tables.ruleFirst[current] = pc104 ? 4 : -3;
                    tables.ruleSecond[current] = pc104 ? 4 : 0;
                }
                continue;
            }
        }
        // The list lines are no descriptor lines: a "0" in a default or a limit
        // would otherwise end the protocol's descriptor with nothing gathered
        // and move the name position of every protocol after it.
        if (IsProtocolListLine(line))
            continue;
        // The count advances after each gathered descriptor, even when no valid protocol is
        // current and nothing is stored. The first descriptor gets name position 0, the second 1,
        // and so on.
        scanner.ScanLine(line, DescriptorScanner::AfterEnd::IgnoreRestOfLine, [&](std::string_view gathered) {
            StorePlcAddressFormat(current, gathered, descriptorCount);
            ++descriptorCount;
        });
    }
    // The name list is replaced only when the whole text has been read without an unnumbered
    // protocol line.
    tables.nameList = names.Take();
    return kPlcTablesLoaded;
}

// Only std::bad_alloc is caught here. The tables are reset so that no half-read set is left
// behind.
int ReadStartupLinesGuarded(std::string_view contents)
{
    try {
        return ReadStartupLines(contents);
    } catch (const std::bad_alloc&) {
        Tables().Reset();
        return kPlcTablesNoMemory;
    }
}

}  // namespace

// The checks run in this order: a negative size means missing, then too large, then a zero size
// means too small, and only then is the file opened. The text read so far is parsed even after a
// failed read. A parse error is returned first; otherwise a read that did not reach the end gives
// kPlcTablesReadError, with the tables holding what was parsed.
int LoadPlcAddressTables(std::string_view path)
{
    std::int64_t size = FileSizeOf(path);
    if (size < 0)
        return kPlcTablesMissing;
    if (size > kMaxProtocolInfoFileSize)
        return kPlcTablesTooLarge;
    if (size < 1)
        return kPlcTablesTooSmall;
    int handle = FileOpen(path, FileMode::ReadOnly);
    if (handle < 0)
        return kPlcTablesCannotOpen;
    std::string contents;
    bool reachedEnd = false;
    char chunk[4096];
    for (;;) {
        long n = FileRead(handle, chunk, sizeof chunk);
        // A failed read leaves reachedEnd false.
        if (n < 0)
            break;
        if (n == 0) {
            reachedEnd = true;
            break;
        }
        contents.append(chunk, static_cast<std::size_t>(n));
        // A file that grew past the limit since its size was read is not read on.
        if (contents.size() > static_cast<std::size_t>(kMaxProtocolInfoFileSize))
            break;
    }
    // The handle is closed on every path after a successful open, before parsing.
    FileClose(handle);
    int result = ReadStartupLinesGuarded(contents);
    if (result != kPlcTablesLoaded)
        return result;
    return reachedEnd ? kPlcTablesLoaded : kPlcTablesReadError;
}

// The same size checks as the file loader, applied to text in memory. Empty text counts as too
// small.
int LoadPlcAddressTablesFromText(std::string_view contents)
{
    if (contents.size() > static_cast<std::size_t>(kMaxProtocolInfoFileSize))
        return kPlcTablesTooLarge;
    if (contents.empty())
        return kPlcTablesTooSmall;
    return ReadStartupLinesGuarded(contents);
}

// The text is cut at its first NUL. A text starting with '0' that is not "0x" or "0X" clears the
// protocol's descriptor: "0" gives no format, while "0x1F" is kept. Kept text is cut to
// kMaxDescriptorBytes. The name position is set in both cases.
void StorePlcAddressFormat(int protocol, std::string_view gathered, int descriptorCount)
{
    if (!IsProtocolNumber(protocol))
        return;
    StartupTables& tables = Tables();
    std::size_t nul = gathered.find('\0');
    if (nul != std::string_view::npos)
        gathered = gathered.substr(0, nul);
    bool leadingZero = !gathered.empty() && gathered[0] == '0'
                       && !(gathered.size() > 1 && (gathered[1] == 'x' || gathered[1] == 'X'));
    if (leadingZero)
        tables.descriptor[protocol].reset();
    else
        tables.descriptor[protocol] = std::string(gathered.substr(0, kMaxDescriptorBytes));
    tables.namePosition[protocol] = descriptorCount;
}

// The result is empty for a number out of range or a protocol without a descriptor. Otherwise the
// format is built with the case sensitivity from the protocol's P line.
std::optional<PlcAddressFormat> GetPlcAddressFormat(int protocol)
{
    if (!IsProtocolNumber(protocol) || !Tables().descriptor[protocol])
        return std::nullopt;
    return AddressFormatOf(protocol, *Tables().descriptor[protocol], Tables().caseSensitive[protocol]);
}

bool GetPlcCommSettings(int protocol, std::int32_t& baud, std::uint8_t& dataBits, std::uint8_t& stopBits,
                        char& parity)
{
    // A baud of 0 counts as no settings. The outputs are left untouched when the result is false.
    if (!IsProtocolNumber(protocol) || Tables().comm[protocol].baud == 0)
        return false;
    const PlcPortSettings& s = Tables().comm[protocol];
    baud = s.baud;
    dataBits = s.dataBits;
    stopBits = s.stopBits;
    parity = s.parity;
    return true;
}

// A number out of range gets the same values as a protocol with no rule line.
void GetPlcRules(int protocol, std::int32_t& first, std::int32_t& second)
{
    if (!IsProtocolNumber(protocol)) {
        first = 65535;
        second = 0;
        return;
    }
    first = Tables().ruleFirst[protocol];
    second = Tables().ruleSecond[protocol];
}

// The reference points into the static tables, whose list is replaced by the next successful load.
const std::string& PlcProtocolNameList()
{
    return Tables().nameList;
}

// The result is -1 for a number out of range or a protocol that no stored descriptor has named.
int GetPlcNamePosition(int protocol)
{
    return IsProtocolNumber(protocol) ? Tables().namePosition[protocol] : -1;
}

// Positions count from 1, and 0 means not found. For example, finding "B" in "A,B,C" gives 2.
// Items must match exactly, so an empty name finds an empty item: "" in "A,,B" gives 2.
int FindListItem(std::string_view name, std::string_view list)
{
    if (list.empty())
        return 0;
    int position = 1;
    for (;;) {
        std::size_t comma = list.find(',');
        if (list.substr(0, comma) == name)
            return position;
        if (comma == std::string_view::npos)
            return 0;
        list.remove_prefix(comma + 1);
        ++position;
    }
}

// Items count from 1. For example, item 3 of "A,B,C" is "C". An empty text comes back both for n
// below 1 or beyond the last item and for an empty item.
std::string GetListItem(std::string_view list, int n)
{
    if (n < 1)
        return {};
    for (int i = 1; i < n; ++i) {
        std::size_t comma = list.find(',');
        if (comma == std::string_view::npos)
            return {};
        list.remove_prefix(comma + 1);
    }
    return std::string(list.substr(0, list.find(',')));
}
