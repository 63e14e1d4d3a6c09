/*
 * Converts between the forms that name tags and their addresses: tag names to 16-bit references,
 * references to index, bit and kind, and address texts to address bytes and back. A reference
 * carries its form in the kTagRefBit bits (0 analog, kTagRefDigital digital, kTagRefBit a bit of a
 * tag) and a number under kTagRefNumberMask. The bit form numbers places after the project's
 * registers, four per tag, analog tags first. Each For function takes the register count, analog
 * limit, protocol or panel type as arguments; the wrappers without For fetch these from the open
 * project. Address texts are tried as a register name, then a comms-block name, then a PLC
 * address. A stored address is formatted only after its text parses back to the same bytes.
 */
#include "plintvlr/db/tag_reference.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_project.h"
#include "plintvlr/db/tag_registry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The system record whose presence HasPortTable reports.
constexpr std::uint32_t kChannelProtocolRecord = 122;

// Reads a number of exactly four decimal digits filling the whole text. A
// sign or a blank would also fill four characters for "%4d%n", but "R-012"
// names no register: it would become register 65524.
bool ScanFourDigits(std::string_view text, int& value)
{
    if (text.size() != 4)
        return false;
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        // At most four digits, so value stays within 0-9999.
        value = value * 10 + (c - '0');
    }
    return true;
}

void PutRegisterBytes(std::span<std::uint8_t, 4> bytes, int value)
{
    // The value goes in as 16 bits little endian with the upper two bytes zero; 12 becomes 0C 00
    // 00 00.
    PutLe16(bytes.data(), static_cast<std::uint16_t>(value));
    bytes[2] = 0;
    bytes[3] = 0;
}

}  // namespace

std::uint32_t FindAnalogTagId(std::string_view name)
{
    const tagregistry* registry = OpenTagRegistry(false);
    // A missing registry gives id 0, the same answer as an unknown name.
    return registry ? registry->Find(name) : 0;
}

std::uint32_t FindDigitalTagId(std::string_view name)
{
    const tagregistry* registry = OpenTagRegistry(true);
    return registry ? registry->Find(name) : 0;
}

std::uint16_t TagNameToRef(std::string_view name)
{
    if (name.empty())
        return 0;
    // Analog is searched first, so a name present in both registries resolves to the analog tag.
    if (const std::uint32_t id = FindAnalogTagId(name))
        return static_cast<std::uint16_t>(id);
    if (const std::uint32_t id = FindDigitalTagId(name))
        return static_cast<std::uint16_t>(id | kTagRefDigital);
    return 0;
}

std::uint16_t EncodeTagRefFor(int index, int bit, bool digital, int registerCount, int analogLimit)
{
    if (bit == 0)
        return static_cast<std::uint16_t>(digital ? (index | kTagRefDigital) : index);
    // Only bits 1-4 have places; any other bit answers 0.
    if (bit < 0 || bit > 4)
        return 0;
    // With 100 registers and an analog limit of 50, analog tag 3 bit 1 gets place 100 + 8 + ((1 +
    // 1) & 3) = 110; the low two bits run 2, 3, 0, 1 for bits 1 to 4.
    const int place = registerCount + (digital ? 4 * analogLimit : 0) + 4 * (index - 1) + ((bit + 1) & 3);
    return static_cast<std::uint16_t>((place | kTagRefBit) + 1);
}

std::uint16_t EncodeTagRef(int index, int bit, bool digital)
{
    return EncodeTagRefFor(index, bit, digital, OpenRegisterCount(), OpenAnalogTagLimit());
}

int DecodeTagRefFor(std::uint16_t reference, int registerCount, int analogLimit, int& bit, bool& digital)
{
    const int number = reference & kTagRefNumberMask;
    bit = 0;
    digital = false;
    switch (reference & kTagRefBit) {
    case 0:
        return number;
    case kTagRefDigital:
        digital = true;
        return number;
    default:
        break;
    }
    // The inverse of the encoding: reference number 111 with 100 registers gives place 10.
    const int place = number - 1 - registerCount;
    // A place below the bit area names no tag; no encoding gives one.
    if (place < 0)
        return 0;
    // Undoes the rotation: low bits 2, 3, 0, 1 give bits 1, 2, 3, 4, and 0 becomes 4. Place 10 has
    // low bits 2 and so gives bit 1.
    bit = ((place & 3) + 3) & 3;
    if (bit == 0)
        bit = 4;
    // Places below four per analog tag belong to analog tags: place 10 with an analog limit of 50
    // is analog tag 10 / 4 + 1 = 3.
    if (place < 4 * analogLimit)
        return place / 4 + 1;
    digital = true;
    return (place - 4 * analogLimit) / 4 + 1;
}

int DecodeTagRef(std::uint16_t reference, int& bit, bool& digital)
{
    return DecodeTagRefFor(reference, OpenRegisterCount(), OpenAnalogTagLimit(), bit, digital);
}

void SplitTagRefBitFor(std::uint16_t& reference, int& bit, int registerCount, int analogLimit)
{
    bit = 0;
    // Only form 11 names a bit. The decoder reads form 01 like 11, but
    // splitting it would turn an unused form into some other tag.
    if ((reference & kTagRefBit) != kTagRefBit)
        return;
    bool digital = false;
    int tagBit = 0;
    const int index = DecodeTagRefFor(reference, registerCount, analogLimit, tagBit, digital);
    // A reference that names no tag is left unchanged, with bit 0.
    if (index == 0)
        return;
    bit = tagBit;
    reference = static_cast<std::uint16_t>(digital ? (index | kTagRefDigital) : index);
}

void SplitTagRefBit(std::uint16_t& reference, int& bit)
{
    SplitTagRefBitFor(reference, bit, OpenRegisterCount(), OpenAnalogTagLimit());
}

void JoinTagRefBitFor(std::uint16_t& reference, int bit, int registerCount, int analogLimit)
{
    // A bit of 0 or below, or a reference with 0x4000 set, is left as it is.
    if (bit <= 0 || (reference & 0x4000) != 0)
        return;
    const int index = reference & kTagRefNumberMask;
    if (index == 0)
        return;
    const bool digital = (reference & kTagRefBit) == kTagRefDigital;
    // An encoding of 0, for a bit above 4, leaves the reference unchanged.
    if (const std::uint16_t joined = EncodeTagRefFor(index, bit, digital, registerCount, analogLimit))
        reference = joined;
}

void JoinTagRefBit(std::uint16_t& reference, int bit)
{
    JoinTagRefBitFor(reference, bit, OpenRegisterCount(), OpenAnalogTagLimit());
}

bool TagRefHasSecondInput(std::uint16_t reference)
{
    // Analog references answer true without reading the tag.
    if ((reference & kTagRefDigital) == 0)
        return true;
    dtag tag;
    if (!tag.Read(reference & kTagRefNumberMask))
        return false;
    TagAddressBuffer bytes{};
    int length = 0;
    return tag.GetAddress(1, bytes, length) != kAddressNone;
}

bool TagRefHasOutput(std::uint16_t reference)
{
    int bit = 0;
    // A bit reference is reduced to its tag first, so a bit of a tag with an output answers true.
    SplitTagRefBit(reference, bit);
    if (reference == 0)
        return false;
    if (reference & kTagRefDigital) {
        dtag tag;
        return tag.Read(reference & kTagRefNumberMask) && (tag.GetFlags() & kTagFlagOutput) != 0;
    }
    atag tag;
    return tag.Read(reference & kTagRefNumberMask) && (tag.GetFlags() & kTagFlagOutput) != 0;
}

bool HasPortTable()
{
    return OpenProjectHasSystemRecord(kChannelProtocolRecord);
}

bool ParseRegisterName(std::string_view text, std::span<std::uint8_t, 4> bytes, std::string_view format)
{
    // Exactly the format's letter, in either case, and four digits: "r0012" with an R format gives
    // 12.
    if (text.size() != 5 || format.empty())
        return false;
    if (std::toupper(static_cast<unsigned char>(text[0])) != std::toupper(static_cast<unsigned char>(format[0])))
        return false;
    int value = 0;
    if (!ScanFourDigits(text.substr(1), value))
        return false;
    PutRegisterBytes(bytes, value);
    return true;
}

bool ParseCommsBlockName(std::string_view text, std::span<std::uint8_t, 4> bytes)
{
    constexpr std::string_view kWord = "CBLOCK";
    // Exactly "CBLOCK" in upper case followed by four digits, such as "CBLOCK0007".
    if (text.size() != 10 || !text.starts_with(kWord))
        return false;
    int value = 0;
    if (!ScanFourDigits(text.substr(kWord.size()), value))
        return false;
    PutRegisterBytes(bytes, value);
    return true;
}

bool ParseTagAddressFor(std::string_view text, std::span<std::uint8_t> bytes, int& length, int& kind,
                        std::string_view format, int protocol, bool textPanel)
{
    kind = kAddressInvalid;
    // Register and block names are always four bytes.
    length = 4;
    std::array<std::uint8_t, 4> name{};
    if (text.empty()) {
        // stays invalid
    } else if (ParseRegisterName(text, name, format)) {
        // On a text panel, register and block names are recognised but stay invalid, and they are
        // not tried as PLC addresses.
        if (!textPanel)
            kind = kAddressRegister;
    } else if (ParseCommsBlockName(text, name)) {
        if (!textPanel)
            kind = kAddressCommsBlock;
    } else if (protocol != -1) {
        // A negative count leaves the kind invalid.
        const int n = ParsePlcAddress(text, bytes, protocol);
        if (n >= 0) {
            kind = kAddressPlc;
            length = n;
        }
    }
    // The name bytes are copied only when the buffer has room for all four.
    if ((kind == kAddressRegister || kind == kAddressCommsBlock) && bytes.size() >= name.size())
        std::copy(name.begin(), name.end(), bytes.begin());
    if (kind == kAddressInvalid) {
        // An invalid text leaves a zero first byte and length 0.
        if (!bytes.empty())
            bytes[0] = 0;
        length = 0;
    }
    return kind != kAddressInvalid;
}

bool ParseTagAddress(std::string_view text, std::span<std::uint8_t> bytes, int& length, int& kind,
                     std::string_view format, int protocol)
{
    return ParseTagAddressFor(text, bytes, length, kind, format, protocol, Quellstor(OpenPanelType()).IsTextPanel());
}

std::string FormatTagAddressText(int kind, std::span<const std::uint8_t> address, char registerLetter, int protocol)
{
    // An address without bytes (a recipe tag's input) is no address: formatting
    // the protocol's layout over nothing would show a PLC address that is not there.
    if (address.empty())
        return {};
    // Register and block numbers are the first four bytes, whatever the length.
    std::array<std::uint8_t, 4> head{};
    // A shorter address is padded with zeros, so the two bytes 0C 00 read as 12.
    std::copy_n(address.begin(), std::min(address.size(), head.size()), head.begin());
    const long number = GetLeS32(head.data());
    char text[32];
    switch (kind) {
    case kAddressPlc:
        return FormatPlcAddress(address, protocol);
    case kAddressRegister:
        // Register letter 'R' with number 12 gives "R0012".
        std::snprintf(text, sizeof text, "%c%04ld", registerLetter, number);
        return text;
    case kAddressCommsBlock:
        std::snprintf(text, sizeof text, "CBLOCK%04ld", number);
        return text;
    default:
        return {};
    }
}

std::string FormatTagAddressFor(const tagbase& tag, int i, char registerLetter, int protocol)
{
    TagAddressBuffer bytes{};
    int length = 0;
    const int kind = tag.GetAddress(i, bytes, length);
    // Length 0 covers no address as well as an address without bytes.
    if (length <= 0)
        return {};
    return FormatTagAddressText(kind, std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(length)),
                                registerLetter, protocol);
}

bool StoredTagAddressFor(int kind, std::span<const std::uint8_t> address, char registerLetter, int protocol,
                         bool textPanel, std::vector<std::uint8_t>& stored)
{
    stored.clear();
    // A round trip: the bytes are formatted, then the text is parsed as an import would parse it.
    const std::string text = FormatTagAddressText(kind, address, registerLetter, protocol);
    std::array<std::uint8_t, kMaxPlcAddressBytes + 4> read{};
    int length = 0;
    int readKind = kAddressInvalid;
    // 'B' selects the digital register format; any other letter selects the analog one.
    const std::string_view format = registerLetter == 'B' ? kDigitalRegisterFormat : kAnalogRegisterFormat;
    // A changed kind or length means the text names some other address.
    if (!ParseTagAddressFor(text, read, length, readKind, format, protocol, textPanel) || readKind != kind ||
        static_cast<std::size_t>(length) != address.size())
        return false;
    // The text reads back as the same address, its letters perhaps in upper
    // case (a protocol that is not case-sensitive reads them so); anything
    // else (a text cut short, a value the text shows otherwise) is another
    // address.
    const std::optional<PlcAddressFormat> plcFormat = GetPlcAddressFormat(protocol);
    // Case is folded only for PLC addresses of a protocol that is not case-sensitive.
    const bool foldsCase = kind == kAddressPlc && plcFormat && !plcFormat->caseSensitive;
    for (std::size_t k = 0; k < address.size(); ++k) {
        // A read byte must equal the original or its upper case; a stored 'x' that reads back as
        // 'X' still matches.
        const bool same = read[k] == address[k] ||
                          (foldsCase && std::toupper(static_cast<unsigned char>(address[k])) == read[k]);
        if (!same)
            return false;
    }
    stored.assign(read.begin(), read.begin() + length);
    return true;
}

bool StoredTagAddress(int kind, std::span<const std::uint8_t> address, char registerLetter, int protocol,
                      std::vector<std::uint8_t>& stored)
{
    return StoredTagAddressFor(kind, address, registerLetter, protocol, Quellstor(OpenPanelType()).IsTextPanel(),
                               stored);
}

std::string FormatTagAddress(const tagbase& tag, int i, char registerLetter)
{
    // The protocol comes from the port of the address's own channel.
    const int protocol = OpenPortProtocol(tag.GetAddressChannel(i));
    TagAddressBuffer bytes{};
    int length = 0;
    const int kind = tag.GetAddress(i, bytes, length);
    if (length <= 0)
        return {};
    const std::span<const std::uint8_t> address(bytes.data(), static_cast<std::size_t>(length));
    // The text of the form the address is stored in, so that a report of a
    // record stored otherwise (in lower case, by an earlier version) reads
    // as the report of the record its import stores.
    std::vector<std::uint8_t> stored;
    if (StoredTagAddress(kind, address, registerLetter, protocol, stored))
        return FormatTagAddressText(kind, stored, registerLetter, protocol);
    // When the round trip fails, the bytes are shown as they are.
    return FormatTagAddressText(kind, address, registerLetter, protocol);
}
