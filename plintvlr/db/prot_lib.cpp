/*
 * ProtLib reads the protocol library text into one Entry per protocol number and answers
 * per-protocol questions from it: name, port settings, rules, labels, high limits, defaults and
 * the address descriptor. ReadText sorts lines by their leading keyword, and lines with none of
 * the keywords go to the descriptor scanner. FindField walks the descriptor's non-fixed elements
 * to map a field index to its element and byte offset. GetFieldMaximum, GetFieldText and
 * GetAddressField build on it, and BuildAddress walks the same elements to pack values into bytes.
 * The text-address protocol takes its own path through the text-address helpers.
 */
#include "plintvlr/db/prot_lib.h"

#include "platform/base/files.h"

#include <algorithm>

namespace {

// The library reads a line of up to 100 characters at a time.
constexpr std::size_t kLibraryLineChars = 100;

// substr clamps its length, so a line shorter than the prefix simply fails to match.
bool StartsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

// The text runs up to the first NUL, or whole when it has none.
std::string_view CString(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// Item n (from 0) of a comma-separated list. With `commaEnded` an item counts
// only when a comma follows it; otherwise the last item runs to the end.
std::optional<std::string_view> ListItem(std::string_view list, int n, bool commaEnded)
{
    // For example, in "a,b,c" item 2 is "c" without commaEnded, and there is none with it. In
    // "a,b,c," item 2 is "c" either way. An index past the last item gives none.
    if (n < 0)
        return std::nullopt;
    for (int i = 0; i < n; ++i) {
        std::size_t comma = list.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        list.remove_prefix(comma + 1);
    }
    std::size_t comma = list.find(',');
    if (comma == std::string_view::npos)
        return commaEnded ? std::nullopt : std::optional<std::string_view>(list);
    return list.substr(0, comma);
}

// Copies a text NUL-ended into a caller's area at `at`, cut to fit.
void CopyToArea(std::span<char> area, std::size_t at, std::string_view text)
{
    // Nothing is written when at is past the area's end. One byte is kept for the NUL: with an
    // area of 8, at 5 and text "ABCD", n is min(4, 2) = 2, giving "AB" then NUL.
    if (at >= area.size())
        return;
    std::size_t n = std::min(text.size(), area.size() - at - 1);
    std::copy_n(text.begin(), n, area.begin() + static_cast<std::ptrdiff_t>(at));
    area[at + n] = '\0';
}

// The result is radix to the power width, minus 1. For example, (8, 3) gives 511, (10, 2) gives
// 99, (16, 2) gives 255, and width 0 gives 0.
long LargestNumber(int radix, int width)
{
    long value = 1;
    for (int i = 0; i < width; ++i)
        value *= radix;
    return value - 1;
}

}  // namespace

ProtLib::ProtLib() = default;

// The result of ReadFile is not kept, so a file that fails to read leaves every entry empty.
ProtLib::ProtLib(std::string_view path)
{
    ReadFile(path);
}

ProtLib::~ProtLib() = default;

// The result is false without parsing when the size is negative, over kMaxProtocolInfoFileSize, or
// the read fails. Parsing itself does not fail, so any text read gives true.
bool ProtLib::ReadFile(std::string_view path)
{
    // The program does not start on a larger file; one that grew since is not read.
    std::int64_t size = FileSizeOf(path);
    std::string contents;
    if (size < 0 || size > kMaxProtocolInfoFileSize || !ReadWholeFile(path, contents))
        return false;
    ReadText(contents);
    return true;
}

void ProtLib::ReadText(std::string_view contents)
{
    DescriptorScanner scanner;
    int current = -1;
    // The lambda gives null while the current protocol is out of range, so lines under such a
    // protocol are dropped.
    auto entry = [&]() -> Entry* { return IsProtocolNumber(current) ? &entries_[current] : nullptr; };
    for (std::string_view line : SplitProtocolInfoLines(contents, kLibraryLineChars)) {
        if (StartsWith(line, "PCL")) {
            const std::optional<ProtocolLine> protocol = ScanProtocolLine(line);
            if (!protocol)
                continue;
            // A protocol line without a number starts no protocol, and its
            // lines must not change the protocol above it.
            current = protocol->numbered ? protocol->number : -1;
            // The name and case sensitivity are stored only for a numbered protocol in range.
            if (Entry* e = entry()) {
                e->name = std::string(protocol->name);
                e->caseSensitive = protocol->caseSensitive;
            }
        } else if (StartsWith(line, "COMM")) {
            auto settings = ScanCommLine(StripLineEnd(line));
            // The settings are stored as an optional, so GetCommSettings answers false until a
            // COMM line has been scanned for the protocol.
            if (Entry* e = entry(); e && settings)
                e->comm = *settings;
        } else if (StartsWith(line, kLabelsKeyword)) {
            if (Entry* e = entry())
                e->labels = std::string(StripLineEnd(line.substr(kLabelsKeyword.size())));
        } else if (StartsWith(line, "RULE")) {
            auto word = ScanWordAfter(line, "RULE=");
            if (Entry* e = entry(); e && word) {
                // Rule flags accumulate across RULE lines, and other words are ignored.
                if (*word == "PC104")
                    e->flags |= kRulePc104;
                else if (*word == "NOCOM2")
                    e->flags |= kRuleNoCom2;
            }
        } else if (StartsWith(line, kInvalidTypesKeyword)) {
            auto word = ScanWordAfter(line, kInvalidTypesKeyword);
            if (Entry* e = entry(); e && word) {
                // Found by substring, so "QSRP" also names "QSR".
                const std::pair<std::string_view, std::uint32_t> families[] = {
                    {"QSE", kFamilyQse}, {"QSD", kFamilyQsd}, {"QSG", kFamilyQsg},
                    {"QSR", kFamilyQsr}, {"QSRP", kFamilyQsrp}};
                // The family test is a substring search, so a word containing "QSRP" sets both
                // kFamilyQsr and kFamilyQsrp.
                for (const auto& [code, bit] : families)
                    if (word->find(code) != std::string::npos)
                        e->flags |= bit;
            }
        } else if (StartsWith(line, kHighLimitsKeyword)) {
            if (Entry* e = entry())
                e->highLimits = std::string(StripLineEnd(line.substr(kHighLimitsKeyword.size())));
        } else if (StartsWith(line, kDefaultsKeyword)) {
            if (Entry* e = entry())
                e->defaults = std::string(StripLineEnd(line.substr(kDefaultsKeyword.size())));
        } else {
            // Each gathered descriptor replaces the entry's earlier one, so the last one under a
            // protocol is kept, cut at its first NUL. Unlike the start-up tables, a leading '0'
            // does not clear it.
            scanner.ScanLine(line, DescriptorScanner::AfterEnd::ContinueAfterNext, [&](std::string_view gathered) {
                if (Entry* e = entry())
                    e->descriptor = std::string(CString(gathered));
            });
        }
    }
}

void ProtLib::SetFamilyBitSource(std::function<std::uint32_t()> source)
{
    // The source is queried on each GetProtocolName call. With no source, the family is 0 and no
    // protocol is hidden.
    familyBit_ = std::move(source);
}

const ProtLib::Entry* ProtLib::Find(int protocol) const
{
    // The pointer points into entries_ and is null for a number out of range.
    return IsProtocolNumber(protocol) ? &entries_[protocol] : nullptr;
}

const std::string* ProtLib::Descriptor(int protocol) const
{
    const Entry* e = Find(protocol);
    return e && e->descriptor ? &*e->descriptor : nullptr;
}

std::optional<PlcAddressFormat> ProtLib::AddressFormat(int protocol) const
{
    const std::string* descriptor = Descriptor(protocol);
    if (!descriptor)
        return std::nullopt;
    return AddressFormatOf(protocol, *descriptor, Find(protocol)->caseSensitive);
}

// A protocol whose invalid-type flags include the current family bit reads as having no name: the
// result is false and the name is left untouched.
bool ProtLib::GetProtocolName(int protocol, std::string& name) const
{
    const Entry* e = Find(protocol);
    if (!e || !e->name)
        return false;
    std::uint32_t family = familyBit_ ? familyBit_() : 0;
    if (e->flags & family)
        return false;
    name = *e->name;
    return true;
}

bool ProtLib::GetCommSettings(int protocol, std::int32_t& baud, std::uint8_t& dataBits, std::uint8_t& stopBits,
                              char& parity) const
{
    const Entry* e = Find(protocol);
    if (!e || !e->comm)
        return false;
    baud = e->comm->baud;
    dataBits = e->comm->dataBits;
    stopBits = e->comm->stopBits;
    parity = e->comm->parity;
    return true;
}

std::uint32_t ProtLib::GetRules(int protocol) const
{
    const Entry* e = Find(protocol);
    if (!e)
        return 0;
    std::uint32_t flags = e->flags;
    // PC104 also brings in the COM1 mask and NOCOM2 bits, but only in the returned value, not in
    // the stored flags. A number out of range gives 0.
    if (flags & kRulePc104)
        flags |= kRuleCom1Mask | kRuleNoCom2;
    return flags;
}

std::string ProtLib::GetLabel(int protocol, int field) const
{
    const Entry* e = Find(protocol);
    if (!e || !e->labels)
        return {};
    // Fields count from 0, and the last label may run to the end of the line.
    auto item = ListItem(*e->labels, field, false);
    return item ? std::string(*item) : std::string();
}

bool ProtLib::GetHighLimit(int protocol, int field, long& value) const
{
    const Entry* e = Find(protocol);
    if (!e || !e->highLimits)
        return false;
    // Limits need a comma after each item, so an unended last item counts as absent. An item
    // starting with "-" means no limit. The value is left untouched on false.
    auto item = ListItem(*e->highLimits, field, true);
    if (!item || StartsWith(*item, "-"))
        return false;
    value = ReadDecimal(*item);
    return true;
}

long ProtLib::GetDefault(int protocol, int field) const
{
    const Entry* e = Find(protocol);
    if (!e || !e->defaults)
        return 0;
    auto item = ListItem(*e->defaults, field, true);
    // Defaults are read like limits. A missing item or one starting with "-" gives 0.
    return item && !StartsWith(*item, "-") ? ReadDecimal(*item) : 0;
}

bool ProtLib::FindField(int protocol, int field, PlcElement& element, std::size_t* offset) const
{
    const std::string* descriptor = Descriptor(protocol);
    if (!descriptor || field < 0)
        return false;
    PlcDescriptorWalker walk(*descriptor);
    std::size_t bytes = 0;
    int counted = 0;
    PlcElement e;
    // Fixed elements are neither counted nor added to the offset. For example, with the elements
    // fixed, A of 2 bytes, then B, field 1 is B at offset 2.
    while (walk.Next(e)) {
        if (e.fixed)
            continue;
        if (counted == field) {
            element = e;
            if (offset)
                *offset = bytes;
            return true;
        }
        bytes += static_cast<std::size_t>(e.ByteCount());
        ++counted;
    }
    return false;
}

int ProtLib::GetFieldMaximum(int protocol, int field, long& n) const
{
    // n is 0 with kNoField when the field is absent. For digit fields, the width becomes the
    // largest value, so octal width 3 gives 511. A kind outside the switch leaves n at 0.
    n = 0;
    PlcElement e;
    if (!FindField(protocol, field, e, nullptr))
        return kNoField;
    switch (e.kind) {
    case kChoiceField:
        n = e.width;
        break;
    case kOctalField:
        n = LargestNumber(8, e.width);
        break;
    case kDecimalField:
        n = LargestNumber(10, e.width);
        break;
    case kHexField:
        n = LargestNumber(16, e.width);
        break;
    case kTextField:
        n = e.maxLength;
        break;
    }
    return e.kind;
}

std::string ProtLib::GetFieldText(int protocol, int field) const
{
    PlcElement e;
    // The choices text is given only for choice fields; any other field gives an empty text.
    if (!FindField(protocol, field, e, nullptr) || e.kind != kChoiceField)
        return {};
    return std::string(e.choices);
}

int ProtLib::GetAddressField(int protocol, int field, std::span<const std::uint8_t> address,
                             std::span<char> textArea) const
{
    // The result is -1 for no descriptor, an empty address, no such field, an offset past the
    // bytes, or a two-byte value with only one byte there.
    const std::string* descriptor = Descriptor(protocol);
    if (!descriptor)
        return -1;
    // An address without bytes has no field, whatever its form: a text
    // address read over nothing would show a type, a number and an extension.
    if (address.empty())
        return -1;
    // Field 0's text goes to the start of the area and field 4's text to kSecondTextOffset. Other
    // fields only give the helper's answer.
    if (protocol == kTextAddressProtocol) {
        std::string_view text(reinterpret_cast<const char*>(address.data()), address.size());
        std::string part;
        int answer = ReadTextAddressField(text, TextAddressTypeList(*descriptor), field, &part);
        if (field == 0)
            CopyToArea(textArea, 0, part);
        else if (field == 4)
            CopyToArea(textArea, kSecondTextOffset, part);
        return answer;
    }
    PlcElement e;
    std::size_t offset = 0;
    if (!FindField(protocol, field, e, &offset) || offset >= address.size())
        return -1;
    // A text field is copied up to its NUL and answers 0.
    if (e.kind == kTextField) {
        std::string_view rest(reinterpret_cast<const char*>(address.data()) + offset, address.size() - offset);
        CopyToArea(textArea, 0, CString(rest));
        return 0;
    }
    if (e.twoBytes) {
        if (offset + 1 >= address.size())
            return -1;
        // Two-byte values are little-endian: the bytes 0x34 0x12 give 0x1234.
        return address[offset] | (address[offset + 1] << 8);
    }
    return address[offset];
}

bool ProtLib::BuildAddress(int protocol, std::span<const std::uint16_t> values, std::string_view textArea,
                           std::vector<std::uint8_t>& address) const
{
    // The address is cleared first, so a false result leaves it empty.
    address.clear();
    const std::string* descriptor = Descriptor(protocol);
    if (!descriptor)
        return false;
    // Missing values read as 0.
    auto value = [&](std::size_t i) -> std::uint16_t { return i < values.size() ? values[i] : 0; };
    if (protocol == kTextAddressProtocol) {
        // The name comes from the area before kSecondTextOffset and the extension from the area
        // after it, each up to its NUL. The text, plus its NUL, must fit kMaxPlcAddressBytes.
        std::string_view name = CString(textArea.substr(0, kSecondTextOffset));
        std::string_view extension =
            textArea.size() > kSecondTextOffset ? CString(textArea.substr(kSecondTextOffset)) : std::string_view();
        auto text = BuildTextAddress(TextAddressTypeList(*descriptor), name, value(1), value(2), value(3) != 0,
                                     extension);
        if (!text || text->size() + 1 > kMaxPlcAddressBytes)
            return false;
        address.assign(text->begin(), text->end());
        address.push_back(0);
        return true;
    }
    PlcDescriptorWalker walk(*descriptor);
    PlcElement e;
    std::size_t field = 0;
    // A text field appends the area up to its NUL plus a NUL. Other fields append the value
    // little-endian, so 0x1234 over two bytes gives 0x34 0x12. The field index advances for text
    // fields too, so a text field's slot in values goes unused.
    while (walk.Next(e)) {
        if (e.fixed)
            continue;
        if (e.kind == kTextField) {
            std::string_view text = CString(textArea);
            address.insert(address.end(), text.begin(), text.end());
            address.push_back(0);
        } else {
            address.push_back(static_cast<std::uint8_t>(value(field) & 0xFF));
            if (e.twoBytes)
                address.push_back(static_cast<std::uint8_t>(value(field) >> 8));
        }
        ++field;
        // The size is checked after each element. Once the address is over the maximum, it is
        // cleared and the build fails.
        if (address.size() > kMaxPlcAddressBytes) {
            address.clear();
            return false;
        }
    }
    return true;
}
