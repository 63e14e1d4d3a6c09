/*
 * Tests ProtLib, the reader of the protocol library text, using small library texts held in this
 * file. The texts cover protocol names, labels, high limits, defaults, communication settings,
 * rule flags, field kinds and maxima, and the building and reading of address bytes. Each test
 * makes its own ProtLib and fills it with ReadText before asking anything, so no state passes
 * between tests. One test also loads the same text into the static PLC address tables, to show
 * that their formatter and parser agree with ProtLib's bytes. SetFamilyBitSource takes a lambda
 * over a local panel type, so visibility can be checked for every type.
 */
#include "plintvlr/db/prot_lib.h"

#include "plintvlr/db/plc_address_tables.h"
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The family bit of each panel type, from the panel-type table.
std::uint32_t FamilyBitOf(int panelType)
{
    // Follows the familyBit column of the panel-type table in quellstor_test: 8 for types 9 and
    // 14, 16 for 11, and 32, 64 and 128 for the ranges 15–18, 19–21 and 22–24. Any other type
    // answers 0, and in the visibility test such types see protocols 12 and 14.
    if (panelType == 9 || panelType == 14)
        return 8;
    if (panelType == 11)
        return 16;
    if (panelType >= 15 && panelType <= 18)
        return 32;
    if (panelType >= 19 && panelType <= 21)
        return 64;
    if (panelType >= 22 && panelType <= 24)
        return 128;
    return 0;
}

// Protocol 12 has every kind of section. Protocol 13 shows that a second [LABELS] line replaces
// the first and that three COMM items are not enough. Protocol 14 lists two invalid families. The
// header with "A" has no number, and "x15" is still read as protocol 15.
constexpr std::string_view kListsFile =
    "PCL ->12:Name<- [CASE]\n"
    "COMM=9600,8,1,N\n"
    "[INVALIDTYPES]QSRP\n"
    "[LABELS]Rack,Slot\n"
    "[HIGHLIMITS]255,-,7\n"
    "[DEFAULTS]3,-,12,\n"
    "0x26, 0\n"
    "PCL ->13:Plain<-\n"
    "COMM=9600,8,1\n"
    "RULE=NOCOM2\n"
    "[LABELS]First\n"
    "[LABELS]Replaced\n"
    "0\n"
    "PCL ->14:Card<-\n"
    "RULE=PC104\n"
    "[INVALIDTYPES]QSE QSD\n"
    "0\n"
    "PCL ->A:Broken<-\n"
    "[LABELS]Broken\n"
    "RULE=PC104\n"
    "PCL ->x15:Hex form<-\n"
    "0x26, 0 0x39, 0\n"
    "PCL ->250:Out of range<-\n"
    "[LABELS]Nowhere\n";

TEST(ProtLibTest, ProtocolsAndTheirListsAndFlags)
{
    ProtLib lib;
    lib.ReadText(kListsFile);
    std::string name;
    ASSERT_TRUE(lib.GetProtocolName(12, name));
    EXPECT_EQ(name, "12:Name");
    ASSERT_TRUE(lib.GetProtocolName(15, name));
    // The stored name keeps the header text exactly as written, including the "x".
    EXPECT_EQ(name, "x15:Hex form");
    // Seeded so the failing lookups below can be shown to leave the output untouched.
    name = "unchanged";
    EXPECT_FALSE(lib.GetProtocolName(16, name));
    EXPECT_FALSE(lib.GetProtocolName(200, name));
    EXPECT_FALSE(lib.GetProtocolName(-1, name));
    EXPECT_EQ(name, "unchanged");

    EXPECT_EQ(lib.GetLabel(12, 0), "Rack");
    EXPECT_EQ(lib.GetLabel(12, 1), "Slot");
    // Only two labels are given, so field 2 answers an empty string.
    EXPECT_EQ(lib.GetLabel(12, 2), "");
    EXPECT_EQ(lib.GetLabel(13, 0), "Replaced");  // a later line replaces
    // Protocol 14 has no [LABELS] line of its own.
    EXPECT_EQ(lib.GetLabel(14, 0), "");

    struct Limit {
        int field;
        bool present;
        long value;
    };
    // Field 0 reads 255, and "-" in field 1 means no limit. The test expects field 2 and a
    // negative index to report no limit as well, and then it does not check the value.
    for (Limit l : {Limit{0, true, 255}, Limit{1, false, 0}, Limit{2, false, 0}, Limit{-1, false, 0}}) {
        long value = -99;
        EXPECT_EQ(lib.GetHighLimit(12, l.field, value), l.present) << l.field;
        if (l.present) {
            EXPECT_EQ(value, l.value);
        }
    }
    // In "3,-,12," both the "-" and the empty fourth item read as 0.
    EXPECT_EQ(lib.GetDefault(12, 0), 3);
    EXPECT_EQ(lib.GetDefault(12, 1), 0);
    EXPECT_EQ(lib.GetDefault(12, 2), 12);
    EXPECT_EQ(lib.GetDefault(12, 3), 0);

    std::int32_t baud = 0;
    std::uint8_t data = 0, stop = 0;
    char parity = 0;
    // "9600,8,1,N" fills baud, data bits, stop bits and parity, in that order.
    ASSERT_TRUE(lib.GetCommSettings(12, baud, data, stop, parity));
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(data, 8);
    EXPECT_EQ(stop, 1);
    EXPECT_EQ(parity, 'N');
    EXPECT_FALSE(lib.GetCommSettings(13, baud, data, stop, parity));  // three items only

    // Protocol 13 lists no invalid types, so only the NOCOM2 rule is set.
    EXPECT_EQ(lib.GetRules(13), ProtLib::kRuleNoCom2);
    // PC104 answers 7; "%24s" reads only the first word of the families.
    EXPECT_EQ(lib.GetRules(14), 7u | ProtLib::kFamilyQse);
    // [INVALIDTYPES]QSRP sets both the QSR and the QSRP family flags.
    EXPECT_EQ(lib.GetRules(12), ProtLib::kFamilyQsr | ProtLib::kFamilyQsrp);
    EXPECT_EQ(lib.GetRules(200), 0u);
    // A protocol line without a number does not hand its lines to protocol 14.
    EXPECT_EQ(lib.GetLabel(14, 0), "");
}

TEST(ProtLibTest, InvalidFamiliesHideTheProtocolFromThoseTypes)
{
    ProtLib lib;
    lib.ReadText(kListsFile);
    int panelType = 1;
    // The lambda reads panelType by reference, so each pass of the loop changes the family bit
    // that ProtLib sees without setting the source again.
    lib.SetFamilyBitSource([&] { return FamilyBitOf(panelType); });
    for (panelType = 1; panelType <= 24; ++panelType) {
        SCOPED_TRACE(panelType);
        std::string name;
        // Protocol 12 is hidden from types 19–24, which have bits 64 and 128. Protocol 14 is
        // marked QSE only, so it is hidden from types 9 and 14 (bit 8), while type 11 (bit 16)
        // still sees it. Protocol 13 names no invalid types.
        EXPECT_EQ(lib.GetProtocolName(12, name), panelType < 19);  // QSRP
        EXPECT_EQ(lib.GetProtocolName(14, name), panelType != 9 && panelType != 14);  // QSE
        EXPECT_TRUE(lib.GetProtocolName(13, name));
    }
}

TEST(ProtLibTest, LibraryReaderGoesOnAfterAnEndingZero)
{
    ProtLib lib;
    lib.ReadText(kListsFile);
    long n = 0;
    // "0x26, 0 0x39, 0": the library keeps scanning the line, so the second
    // descriptor replaces the first.
    EXPECT_EQ(lib.GetFieldMaximum(15, 0, n), kHexField);
    // Only the replacing descriptor remains, so protocol 15 has no second field.
    EXPECT_EQ(lib.GetFieldMaximum(15, 1, n), kNoField);
}

// Octal (width 3), hex (width 4, two bytes), fixed ":", choice of width 2
// ("AA" "BB" "CC"), decimal (width 5, two bytes), free text of 12.
constexpr std::string_view kFieldsFile =
    "PCL ->20:Fields<-\n"
    "0x16, 0x39, 0x42,0x01,':, 0x04,0x03,'A,'A,'B,'B,'C,'C,\n"
    "0x2B, 0x01,0x0C, 0\n"
    "PCL ->21:Long text<-\n"
    "0x26, 0x01,0x28, 0\n"
    "PCL ->22:No descriptor<-\n";

TEST(ProtLibTest, FieldKindsAndMaxima)
{
    ProtLib lib;
    lib.ReadText(kFieldsFile);
    struct Case {
        int protocol, field, kind;
        long n;
    };
    // Each maximum follows from its width. Three octal digits give 511, four hex digits give
    // 65535, and three choice entries give the highest index, 2. Five decimal digits give 99999,
    // and the text gives its length, 12. The fixed ":" takes no field index. On kNoField the
    // output n is set to 0.
    const Case cases[] = {
        {20, 0, kOctalField, 511},   {20, 1, kHexField, 65535}, {20, 2, kChoiceField, 2},
        {20, 3, kDecimalField, 99999}, {20, 4, kTextField, 12}, {20, 5, kNoField, 0},
        {20, -1, kNoField, 0},       {22, 0, kNoField, 0},      {199, 0, kNoField, 0},
        {200, 0, kNoField, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.protocol << "/" << c.field);
        long n = -1;
        EXPECT_EQ(lib.GetFieldMaximum(c.protocol, c.field, n), c.kind);
        EXPECT_EQ(n, c.n);
    }
    // Only a choice field has text: its entries joined, two characters each.
    EXPECT_EQ(lib.GetFieldText(20, 2), "AABBCC");
    EXPECT_EQ(lib.GetFieldText(20, 0), "");
    EXPECT_EQ(lib.GetFieldText(22, 0), "");
}

TEST(ProtLibTest, BuildsAndReadsAddressFields)
{
    ProtLib lib;
    lib.ReadText(kFieldsFile);
    // 015 is octal, which is 13 or 0x0D.
    const std::uint16_t values[] = {015, 0xABCD, 2, 40001, 0};
    Bytes address;
    ASSERT_TRUE(lib.BuildAddress(20, values, "TAGNAME", address));
    // Traced: 13 takes one byte, 0x0D. 0xABCD is stored low byte first as CD AB. The choice index
    // 2 takes one byte. 40001 is 0x9C41, stored as 41 9C. The text follows, ending in a NUL, for
    // 14 bytes in all.
    const Bytes expected = {0x0D, 0xCD, 0xAB, 0x02, 0x41, 0x9C, 'T', 'A', 'G', 'N', 'A', 'M', 'E', 0x00};
    EXPECT_EQ(address, expected);

    std::array<char, 44> area{};
    EXPECT_EQ(lib.GetAddressField(20, 0, address, area), 015);
    EXPECT_EQ(lib.GetAddressField(20, 1, address, area), 0xABCD);
    EXPECT_EQ(lib.GetAddressField(20, 2, address, area), 2);
    EXPECT_EQ(lib.GetAddressField(20, 3, address, area), 40001);
    EXPECT_EQ(lib.GetAddressField(20, 4, address, area), 0);
    EXPECT_STREQ(area.data(), "TAGNAME");
    // The descriptor has only fields 0–4, so field 5 answers -1.
    EXPECT_EQ(lib.GetAddressField(20, 5, address, area), -1);
    // Fields beyond the bytes, a text area too small, no text area at all.
    EXPECT_EQ(lib.GetAddressField(20, 3, std::span(address).first(5), area), -1);
    EXPECT_EQ(lib.GetAddressField(20, 1, std::span(address).first(3), area), 0xABCD);
    std::array<char, 4> small;
    small.fill('#');
    // A four-byte area gets the first three characters and a NUL, and the field still answers 0.
    EXPECT_EQ(lib.GetAddressField(20, 4, address, small), 0);
    EXPECT_EQ(std::string(small.data(), 4), std::string("TAG\0", 4));
    // With no area, the text is not copied, but the field still answers 0.
    EXPECT_EQ(lib.GetAddressField(20, 4, address, {}), 0);

    // The static codec reads the same bytes the same way.
    ASSERT_EQ(LoadPlcAddressTablesFromText(kFieldsFile), kPlcTablesLoaded);
    // The choice value 2 prints as its third entry, "CC", and each number is padded to its width:
    // "015", then "ABCD", then "40001".
    EXPECT_EQ(FormatPlcAddress(address, 20), "015ABCD:CC40001TAGNAME");
    std::array<std::uint8_t, kMaxPlcAddressBytes> parsed{};
    // The parser returns the byte count, which is 14, the same as the built address.
    ASSERT_EQ(ParsePlcAddress("015ABCD:CC40001TAGNAME", parsed, 20), static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), parsed.begin()));

    // Missing values count 0; the free text takes its place among the values.
    ASSERT_TRUE(lib.BuildAddress(20, std::span(values).first(1), "", address));
    // Seven bytes: one octal byte, two hex bytes, one choice byte and two decimal bytes, all zero
    // apart from the first, followed by the NUL of the empty text.
    EXPECT_EQ(address, (Bytes{0x0D, 0, 0, 0, 0, 0, 0}));
}

TEST(ProtLibTest, BuildRefusesWhatDoesNotFitOrHasNoFormat)
{
    ProtLib lib;
    lib.ReadText(kFieldsFile);
    const std::uint16_t values[] = {7, 0};
    Bytes address{1, 2, 3};
    // Protocol 22 has no descriptor. The build fails and clears the output, and no field can be
    // read.
    EXPECT_FALSE(lib.BuildAddress(22, values, "", address));
    EXPECT_TRUE(address.empty());
    EXPECT_EQ(lib.GetAddressField(22, 0, Bytes{1}, {}), -1);
    // 1 + 34 + NUL bytes fit a communications block; one more character does not.
    EXPECT_TRUE(lib.BuildAddress(21, values, std::string(34, 'A'), address));
    EXPECT_EQ(address.size(), kMaxPlcAddressBytes);
    EXPECT_FALSE(lib.BuildAddress(21, values, std::string(35, 'A'), address));
    // A refused build also leaves the output empty.
    EXPECT_TRUE(address.empty());
}

// Protocol 68 as the shipped file describes it: name, type, number,
// extension choice, extension text.
constexpr std::string_view kTextAddressFile =
    "PCL ->68:Nodes<- [CASE]\n"
    "0x01,0x08,\n"
    "0x06,0x06,'%,'W,' ,'%,'R,' ,'%,'M,' ,'%,'A,'I,'%,'A,'Q,'%,'S,' ,\n"
    "0x29, 0x06,0x02,'N,'O,' ,'Y,'E,'S, 0x01,0x08, 0\n";

// A text area: the first text at its start, the second 20 bytes in.
std::array<char, 44> Area(std::string_view first, std::string_view second)
{
    // The area starts zero-filled, so each text stays NUL-terminated when it is shorter than its
    // slot.
    std::array<char, 44> area{};
    std::memcpy(area.data(), first.data(), first.size());
    std::memcpy(area.data() + ProtLib::kSecondTextOffset, second.data(), second.size());
    return area;
}

TEST(ProtLibTest, TextAddressesOfProtocol68)
{
    ProtLib lib;
    lib.ReadText(kTextAddressFile);
    long n = 0;
    EXPECT_EQ(lib.GetFieldMaximum(68, 1, n), kChoiceField);
    EXPECT_EQ(n, 3);
    // The entries are three characters wide. As the expected texts below show ("%W12", "%S4095"),
    // a written entry loses its trailing blank.
    EXPECT_EQ(lib.GetFieldText(68, 1), "%W %R %M %AI%AQ%S ");

    struct Case {
        std::string_view name;
        std::uint16_t type, number, extended;
        std::string_view extension;
        std::string_view text;
    };
    // An empty name is written as "?". Extended 0 writes "X" and ignores the extension text, while
    // extended 1 with an empty extension leaves that slot empty. Type 9 lies past the six entries:
    // it is written as the first entry, "%W", and reads back as 0.
    const Case cases[] = {
        {"", 0, 12, 0, "", "?%W12,X,,"},
        {"PUMP", 3, 7, 1, "E1", "PUMP%AI7,E1,,"},
        {"N2", 5, 4095, 1, "", "N2%S4095,,,"},
        {"N2", 9, 1, 0, "IGNORED", "N2%W1,X,,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const std::uint16_t values[] = {0, c.type, c.number, c.extended, 0};
        auto area = Area(c.name, c.extension);
        Bytes address;
        ASSERT_TRUE(lib.BuildAddress(68, values, std::string_view(area.data(), area.size()), address));
        Bytes expected(c.text.begin(), c.text.end());
        expected.push_back(0);
        EXPECT_EQ(address, expected);

        std::array<char, 44> read;
        read.fill('#');
        // Field 0 answers the offset of "%", which is the name length: 4 for "PUMP%AI7". For
        // "?%W12" it answers 1, while the name reads back empty.
        EXPECT_EQ(lib.GetAddressField(68, 0, address, read), static_cast<int>(c.text.find('%')));
        EXPECT_STREQ(read.data(), std::string(c.name).c_str());
        EXPECT_EQ(lib.GetAddressField(68, 1, address, read), c.type < 6 ? c.type : 0);
        EXPECT_EQ(lib.GetAddressField(68, 2, address, read), c.number);
        EXPECT_EQ(lib.GetAddressField(68, 3, address, read), c.extended);
        EXPECT_EQ(lib.GetAddressField(68, 4, address, read), 0);
        // The extension comes back at kSecondTextOffset only when the extended flag was set.
        // Otherwise that slot holds an empty string.
        EXPECT_STREQ(read.data() + ProtLib::kSecondTextOffset, c.extended ? std::string(c.extension).c_str() : "");
        EXPECT_EQ(lib.GetAddressField(68, 5, address, read), -1);
    }
    const std::uint16_t values[] = {0, 0, 1, 1, 0};
    Bytes address;
    auto bad = Area("A%B", "");
    // A name containing "%" is refused. So is the pair of a 19-character name and a 22-character
    // extension.
    EXPECT_FALSE(lib.BuildAddress(68, values, std::string_view(bad.data(), bad.size()), address));
    auto tooLong = Area("NINETEENCHARACTERS1", "TWENTYTWOCHARACTERS123");
    EXPECT_FALSE(lib.BuildAddress(68, values, std::string_view(tooLong.data(), tooLong.size()), address));
    // An address without bytes (a tag moved off another protocol) has no
    // field to read, as with every other protocol.
    std::vector<char> read(64, 'x');
    for (int field = 0; field < 5; ++field)
        EXPECT_EQ(lib.GetAddressField(68, field, Bytes{}, read), -1) << field;
}

TEST(ProtLibTest, UnreadableFileLeavesNoProtocols)
{
    // The constructor reads the path given. A missing file leaves every protocol number without a
    // name.
    ProtLib lib("/nonexistent/QS_PLC.TEX");
    std::string name;
    for (int p = 0; p < kProtocolCount; ++p)
        EXPECT_FALSE(lib.GetProtocolName(p, name));
    EXPECT_FALSE(lib.ReadFile("/nonexistent/QS_PLC.TEX"));

    // A file past the size the program starts with is not read either.
    const std::string path = testing::TempDir() + "plv_prot_lib_large.tex";
    std::string large = "PCL ->1:One<-\n0x26, 0\n";
    // 32769 bytes is one byte too many: the file is refused and protocol 1 stays unknown. At
    // exactly 32768 bytes it is read.
    large.resize(32769, ';');
    ASSERT_TRUE(WriteWholeFile(path, large));
    EXPECT_FALSE(lib.ReadFile(path));
    EXPECT_FALSE(lib.GetProtocolName(1, name));
    large.resize(32768);
    ASSERT_TRUE(WriteWholeFile(path, large));
    EXPECT_TRUE(lib.ReadFile(path));
    EXPECT_TRUE(lib.GetProtocolName(1, name));
    FileDelete(path);
}

}  // namespace
