/*
 * Checks the conversions between tags and 16-bit references, and between addresses and their
 * texts. The panel's limits and the protocol are passed in through the For variants instead of
 * being read from an open project. A reference's top two bits give its form: 00 is an analog tag,
 * 10 a digital tag, 11 a bit of either. Form 01 decodes like 11 but is not split. Address texts
 * are register names, comms block names, or texts a protocol's stored format reads; TagAddressTest
 * stores two such formats in SetUp and stores empty ones over them in TearDown.
 */
#include "plintvlr/db/tag_reference.h"

#include "plintvlr/db/plc_address_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>
#include <string>

namespace {

constexpr int kB = 1000;  // internal registers of most panels
constexpr int kL = 500;   // their analog tag limit

// Each case is a round trip: the encoder must give the reference, and the decoder must give back
// index, bit and kind. Bit 0 means the tag itself, so 7 and 0x8007 are plain references. The low
// 14 bits of the bit references lie above kB; 0xC3EB, for example, carries 1003.
TEST(TagReference, BitReferencesOfAnalogAndDigitalTags)
{
    struct Case {
        int index;
        int bit;
        bool digital;
        std::uint16_t reference;
    };
    const Case cases[] = {
        {1, 1, false, 0xC3EB}, {1, 3, true, 0xCBB9},  {500, 4, false, 0xCBB6}, {1, 2, false, 0xC3EC},
        {1, 3, false, 0xC3E9}, {1, 4, false, 0xC3EA}, {2, 1, true, 0xCBBF},    {7, 0, false, 7},
        {7, 0, true, 0x8007},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeTagRefFor(c.index, c.bit, c.digital, kB, kL), c.reference) << c.index << "/" << c.bit;
        int bit = -1;
        // Bit and kind start out wrong, so a decoder that leaves them unwritten fails.
        bool digital = !c.digital;
        EXPECT_EQ(DecodeTagRefFor(c.reference, kB, kL, bit, digital), c.index) << std::hex << c.reference;
        EXPECT_EQ(bit, c.bit) << std::hex << c.reference;
        EXPECT_EQ(digital, c.digital) << std::hex << c.reference;
    }
    // Bit 5 has no reference and encodes as 0, the no-tag value.
    EXPECT_EQ(EncodeTagRefFor(1, 5, false, kB, kL), 0);
    // The larger panels: B 2200, L 1000.
    int bit = 0;
    bool digital = false;
    // Index 1000, the limit of the larger panels, still round-trips as a digital bit reference.
    const std::uint16_t reference = EncodeTagRefFor(1000, 2, true, 2200, 1000);
    EXPECT_EQ(DecodeTagRefFor(reference, 2200, 1000, bit, digital), 1000);
    EXPECT_TRUE(digital);
    EXPECT_EQ(bit, 2);
}

TEST(TagReference, APlaceBelowTheBitAreaNamesNoTag)
{
    int bit = 9;
    bool digital = true;
    // 0xC001 has form 11, but its low 14 bits, 1, lie below kB, so it decodes to no tag and clears
    // bit and kind.
    EXPECT_EQ(DecodeTagRefFor(0xC001, kB, kL, bit, digital), 0);
    EXPECT_EQ(bit, 0);
    EXPECT_FALSE(digital);
    // Kind 01 reads as kind 11.
    EXPECT_EQ(DecodeTagRefFor(0x43EB, kB, kL, bit, digital), 1);
    EXPECT_EQ(bit, 1);
}

TEST(TagReference, SplitAndJoin)
{
    std::uint16_t reference = 0xCBB9;
    int bit = 0;
    // Split turns a bit reference into the plain tag reference and its bit; join puts them back
    // together.
    SplitTagRefBitFor(reference, bit, kB, kL);
    EXPECT_EQ(reference, 0x8001);
    EXPECT_EQ(bit, 3);
    JoinTagRefBitFor(reference, bit, kB, kL);
    EXPECT_EQ(reference, 0xCBB9);

    reference = 0x0012;
    // A plain reference splits into itself and bit 0, and joining bit 0 leaves it as it is.
    // Joining a real bit gives what EncodeTagRefFor gives.
    SplitTagRefBitFor(reference, bit, kB, kL);
    EXPECT_EQ(reference, 0x0012);
    EXPECT_EQ(bit, 0);
    JoinTagRefBitFor(reference, 0, kB, kL);
    EXPECT_EQ(reference, 0x0012);
    JoinTagRefBitFor(reference, 1, kB, kL);
    EXPECT_EQ(reference, EncodeTagRefFor(0x12, 1, false, kB, kL));

    // No tag has no bits; a bit reference is not joined again.
    reference = 0;
    JoinTagRefBitFor(reference, 2, kB, kL);
    EXPECT_EQ(reference, 0);
    reference = 0xC3EB;
    JoinTagRefBitFor(reference, 2, kB, kL);
    EXPECT_EQ(reference, 0xC3EB);
}

TEST(TagReference, OnlyFormElevenSplitsIntoATagAndABit)
{
    const struct {
        const char* form;
        std::uint16_t reference;
        std::uint16_t plain;
        int bit;
    } cases[] = {
        {"00 analog tag", 0x0012, 0x0012, 0},
        {"00 no tag", 0x0000, 0x0000, 0},
        {"10 digital tag", 0x8007, 0x8007, 0},
        {"11 bit 1 of analog tag 1", 0xC3EB, 0x0001, 1},
        {"11 bit 3 of digital tag 1", 0xCBB9, 0x8001, 3},
        {"11 bit 4 of analog tag 500", 0xCBB6, 0x01F4, 4},
        {"11 below the bit area", 0xC001, 0xC001, 0},
        // The decoder reads form 01 like 11 (0x660E as bit 3 of digital tag
        // 1686, 0x8696), but it names no bit and is not split.
        {"01", 0x660E, 0x660E, 0},
        {"01 at the bit place of analog tag 1", 0x43EB, 0x43EB, 0},
        {"01 number 1", 0x4001, 0x4001, 0},
        {"01 number 0", 0x4000, 0x4000, 0},
        {"01 highest number", 0x7FFF, 0x7FFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        std::uint16_t reference = c.reference;
        // The -1 shows that split writes bit 0 for every form it does not split.
        int bit = -1;
        SplitTagRefBitFor(reference, bit, kB, kL);
        EXPECT_EQ(reference, c.plain);
        EXPECT_EQ(bit, c.bit);
        // Joining the split parts gives the reference back, whatever its form.
        JoinTagRefBitFor(reference, bit, kB, kL);
        EXPECT_EQ(reference, c.reference);
    }
}

// ParseRegisterName takes the format's letter in either case followed by exactly four decimal
// digits, and stores the number as four little-endian bytes. 300 is 0x012C, so B0300 gives 2C 01
// 00 00, and 9999 gives 0F 27 00 00. It refuses the other format's letter, fewer or more digits,
// trailing text and the empty text.
TEST(AddressText, RegisterAndBlockNames)
{
    struct Case {
        const char* text;
        std::string_view format;
        bool ok;
        std::array<std::uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {"r0012", kAnalogRegisterFormat, true, {0x0C, 0, 0, 0}},
        {"R0012", kAnalogRegisterFormat, true, {0x0C, 0, 0, 0}},
        {"B0300", kDigitalRegisterFormat, true, {0x2C, 0x01, 0, 0}},
        {"R12", kAnalogRegisterFormat, false, {}},
        {"R00123", kAnalogRegisterFormat, false, {}},
        {"B0012", kAnalogRegisterFormat, false, {}},
        {"R12ab", kAnalogRegisterFormat, false, {}},
        // Four characters that are not four digits name no register.
        {"R-012", kAnalogRegisterFormat, false, {}},
        {"R+012", kAnalogRegisterFormat, false, {}},
        {"R 012", kAnalogRegisterFormat, false, {}},
        {"B9999", kDigitalRegisterFormat, true, {0x0F, 0x27, 0, 0}},
        {"", kAnalogRegisterFormat, false, {}},
    };
    for (const Case& c : cases) {
        // The bytes are preset so a success has to write all four; they are compared only when
        // parsing succeeds.
        std::array<std::uint8_t, 4> bytes{0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(ParseRegisterName(c.text, bytes, c.format), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
    std::array<std::uint8_t, 4> bytes{};
    // A comms block name is CBLOCK in upper case followed by exactly four digits.
    EXPECT_TRUE(ParseCommsBlockName("CBLOCK0005", bytes));
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{5, 0, 0, 0}));
    EXPECT_FALSE(ParseCommsBlockName("cblock0005", bytes));
    EXPECT_FALSE(ParseCommsBlockName("CBLOCK005", bytes));
    EXPECT_FALSE(ParseCommsBlockName("CBLOCK00005", bytes));
    EXPECT_FALSE(ParseCommsBlockName("CBLOCK-005", bytes));
}

class TagAddressTest : public ::testing::Test {
protected:
    // Protocol 150 reads "R" and four decimal digits into two bytes: the
    // same text as a register name.
    // Protocol 151 reads a node of two digits, ":" and a name of up to 50
    // characters ("01:PUMP"), letters in upper case.
    void SetUp() override
    {
        StorePlcAddressFormat(kProtocol, std::string_view("\x42\x01R\x29", 4), 1);
        StorePlcAddressFormat(kNamed, std::string_view("\x24\x42\x01:\x01\x32", 6), 2);
    }
    void TearDown() override
    {
        // Storing empty formats over both protocols undoes SetUp for the tests that run later.
        StorePlcAddressFormat(kProtocol, "", 0);
        StorePlcAddressFormat(kNamed, "", 0);
    }

    static constexpr int kProtocol = 150;
    static constexpr int kNamed = 151;
    // Outputs of the parse calls; length_ and kind_ start at -1 so each call must set them.
    std::array<std::uint8_t, 40> bytes_{};
    int length_ = -1;
    int kind_ = -1;
};

// Protocol -1 means none. A register or comms block name is read as such before any protocol and
// takes length 4, and a text panel refuses both. R12 is no register name, so only protocol 150
// reads it, as a 2-byte PLC address.
TEST_F(TagAddressTest, KindsOfAddressTexts)
{
    struct Case {
        const char* text;
        int protocol;
        bool textPanel;
        int kind;
        int length;
    };
    const Case cases[] = {
        {"R0012", kProtocol, false, kAddressRegister, 4},  {"R0012", kProtocol, true, kAddressInvalid, 0},
        {"CBLOCK0005", -1, false, kAddressCommsBlock, 4},  {"CBLOCK0005", kProtocol, true, kAddressInvalid, 0},
        {"R0099", -1, false, kAddressRegister, 4},         {"", kProtocol, false, kAddressInvalid, 0},
        {"R12", -1, false, kAddressInvalid, 0},     {"R12", kProtocol, false, kAddressPlc, 2},     {"nonsense", kProtocol, false, kAddressInvalid, 0},
    };
    for (const Case& c : cases) {
        bytes_.fill(0xAA);
        EXPECT_EQ(ParseTagAddressFor(c.text, bytes_, length_, kind_, kAnalogRegisterFormat, c.protocol, c.textPanel),
                  c.kind != kAddressInvalid)
            << c.text;
        EXPECT_EQ(kind_, c.kind) << c.text;
        EXPECT_EQ(length_, c.length) << c.text;
        // The first byte, preset to 0xAA, must read 0 after a refusal.
        if (c.kind == kAddressInvalid) {
            EXPECT_EQ(bytes_[0], 0) << c.text;
        }
    }
}

TEST_F(TagAddressTest, AProtocolAddressTakesItsProtocolsLength)
{
    // Under the digital format "r0012" is no register name: the protocol reads it.
    EXPECT_TRUE(ParseTagAddressFor("r0012", bytes_, length_, kind_, kDigitalRegisterFormat, kProtocol, false));
    EXPECT_EQ(kind_, kAddressPlc);
    EXPECT_EQ(length_, 2);
    EXPECT_EQ(bytes_[0], 0x0C);

    tagbase tag;
    tag.SetAddress(0, bytes_.data(), 2, kAddressPlc);
    EXPECT_EQ(FormatTagAddressFor(tag, 0, 'R', kProtocol), "R0012");
    // With no protocol, a PLC address has no text.
    EXPECT_EQ(FormatTagAddressFor(tag, 0, 'R', -1), "");
}

// The one form every way in and out stores an address in: its text read
// back as the import reads it, and nothing when it does not read back as
// the same address.
TEST_F(TagAddressTest, AnAddressIsStoredAsItsTextReadsBack)
{
    using B = std::vector<std::uint8_t>;
    // A 45-character name between a leading 1 and a closing 0, which is refused as a stored form
    // below.
    const B longName = [] {
        B name = {1};
        name.insert(name.end(), 45, 'n');
        name.push_back(0);
        return name;
    }();
    struct Case {
        const char* what;
        int kind;
        B address;
        char letter;
        int protocol;
        bool textPanel;
        // The form expected to be stored, or nullopt when the address must be refused.
        std::optional<B> stored;
    };
    // A lower-case name is stored upper-cased. Under protocol 150, {12, 0} reads back as R0012, a
    // register name under R, so it is refused there and kept under B. 0x2710 is 10000, five
    // digits, so that register has no four-digit text. Protocol 152 has no stored format and reads
    // nothing.
    const Case cases[] = {
        {"a name in lower case", kAddressPlc, {1, 'M', 'i', 'x', 0}, 'R', kNamed, false, B{1, 'M', 'I', 'X', 0}},
        {"a name left out", kAddressPlc, {1, 0}, 'R', kNamed, false, std::nullopt},
        {"no bytes", kAddressPlc, {}, 'R', kNamed, false, std::nullopt},
        {"a name longer than the text reads", kAddressPlc, longName, 'R', kNamed, false, std::nullopt},
        {"a PLC address that reads as a register", kAddressPlc, {12, 0}, 'R', kProtocol, false, std::nullopt},
        {"the same under the bit letter", kAddressPlc, {12, 0}, 'B', kProtocol, false, B{12, 0}},
        {"the same on a text panel, which refuses register names", kAddressPlc, {12, 0}, 'R', kProtocol, true,
         std::nullopt},
        {"a register", kAddressRegister, {12, 0, 0, 0}, 'B', -1, false, B{12, 0, 0, 0}},
        {"a register on a text panel", kAddressRegister, {12, 0, 0, 0}, 'R', -1, true, std::nullopt},
        {"a register beyond four digits", kAddressRegister, {0x10, 0x27, 0, 0}, 'R', -1, false, std::nullopt},
        {"a comms block", kAddressCommsBlock, {5, 0, 0, 0}, 'R', -1, false, B{5, 0, 0, 0}},
        {"a protocol without a format", kAddressPlc, {1, 'A', 0}, 'R', 152, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset to one byte, so a refusal has to empty the vector.
        B stored = {0xAA};
        const bool taken = StoredTagAddressFor(c.kind, c.address, c.letter, c.protocol, c.textPanel, stored);
        EXPECT_EQ(taken, c.stored.has_value());
        EXPECT_EQ(stored, c.stored.value_or(B{}));
    }
}

// A register is written under the given letter with four places, and a negative value takes its
// sign: FF FF FF FF is -1 as a signed 32-bit value, giving R-001. A one-byte comms block still
// formats as CBLOCK0007. An invalid slot and slot 3, never set, give the empty text.
TEST(AddressText, BrowserTextsOfAddresses)
{
    tagbase tag;
    const std::uint8_t reg[] = {0x0C, 0, 0, 0};
    const std::uint8_t negative[] = {0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint8_t shortBlock[] = {7};
    tag.SetAddress(0, reg, 4, kAddressRegister);
    tag.SetAddress(1, negative, 4, kAddressRegister);
    tag.SetAddress(2, shortBlock, 1, kAddressCommsBlock);
    EXPECT_EQ(FormatTagAddressFor(tag, 0, 'R', -1), "R0012");
    EXPECT_EQ(FormatTagAddressFor(tag, 0, 'B', -1), "B0012");
    EXPECT_EQ(FormatTagAddressFor(tag, 1, 'R', -1), "R-001");
    EXPECT_EQ(FormatTagAddressFor(tag, 2, 'R', -1), "CBLOCK0007");
    tag.SetAddress(2, reg, 4, kAddressInvalid);
    EXPECT_EQ(FormatTagAddressFor(tag, 2, 'R', -1), "");
    EXPECT_EQ(FormatTagAddressFor(tag, 3, 'R', -1), "");
}

}  // namespace
