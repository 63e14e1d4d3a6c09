/*
 * Checks how atag packs to and unpacks from its binary record, the text it gives each browser
 * column, and its value and range helpers. kFullRecord and FullTag describe the same tag with
 * every optional group, once as bytes and once through setters. Packing FullTag must give exactly
 * those bytes, and unpacking them must give a tag IsSame matches. kCommsErrRecord is the smallest
 * record, with the optional groups left out. Several tests unpack into an already filled FullTag
 * to show that no earlier state survives a read, whether the record is whole, cut short or has a
 * text length out of range.
 */
#include "plintvlr/db/atag.h"

#include "plintvlr/db/tests/tag_test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <string>
#include <vector>

namespace {

// Tag 7 "PUMP" with every optional group: flags 0x87, Signed Word, refresh
// Continuously, 1 decimal, frequency .1s, one register at 16 (both copies),
// input: protocol address 01 02 03 on channel B; units "bar"; linear scaling
// 1000 / 0 / 100 / -100; alarm 'A' 90 / 10; read-after-write, output
// register 12 on channel A.
const std::vector<std::uint8_t> kFullRecord = Bytes(
    "07 00 | 87 | 01 | 02 | 01 | 6E | 01 | 10 00 00 00 | 01 | 10 00 00 00"
    "00 | 03 | 01 02 03"
    "04 50 55 4D 50 | 03 62 61 72"
    "4C | E8 03 00 00 | 00 00 00 00 | 64 00 00 00 | 9C FF FF FF"
    "41 | 5A 00 00 00 | 0A 00 00 00"
    "01 | 01 | 04 | 0C 00 00 00"
    "01");

// Builds through setters the tag that kFullRecord lays out as bytes. Frequency 110 is what column
// 6 later shows as ".1s", and address slot 1 is left unset.
atag FullTag()
{
    atag tag;
    const std::uint8_t input[] = {1, 2, 3};
    const std::uint8_t output[] = {0x0C, 0, 0, 0};
    tag.SetNumber(7);
    tag.SetFlags(0x87);
    tag.SetDataType(kTypeSignedWord);
    tag.SetRefresh(kRefreshContinuously);
    tag.SetDecimals(1);
    tag.SetFrequency(110);
    tag.SetInternalAddress(16, 1);
    tag.SetAddress(0, input, 3, kAddressPlc);
    tag.SetAddressChannel(0, kChannelB);
    tag.SetName("PUMP");
    tag.SetUnits("bar");
    tag.SetScaling(kScalingLinear);
    // The arguments are external upper, external lower, internal upper and internal lower.
    // GetInternalLower reads back -100, and FormatInternalRange further down confirms the internal
    // pair.
    tag.SetScaleRange(std::int32_t{1000}, 0, 100, -100);
    tag.SetAlarmType('A');
    // Upper limit first, then lower, since GetAlarmUpper returns 90.
    tag.SetAlarmLimits(std::int32_t{90}, 10);
    tag.SetReadAfterWrite(1);
    tag.SetAddress(2, output, 4, kAddressRegister);
    tag.SetAddressChannel(2, kChannelA);
    return tag;
}

// The tag the program keeps on text panels: number 99, system flag, register 499.
const std::vector<std::uint8_t> kCommsErrRecord = Bytes(
    "63 00 | 00 | 00 | 80 | 00 | 00 | 00 | 00 00 00 00 | 00 | 00 00 00 00"
    "01 | 04 | F3 01 00 00"
    "09 43 4F 4D 4D 53 5F 45 52 52 | 00");

TEST(AtagRecord, PacksEveryGroupAsLaidOut)
{
    EXPECT_EQ(Pack(FullTag()), kFullRecord);
}

TEST(AtagRecord, PacksWithoutOptionalGroups)
{
    atag tag;
    const std::uint8_t reg[] = {0xF3, 0x01, 0x00, 0x00};
    tag.SetNumber(99);
    tag.SetAddress(0, reg, 4, kAddressRegister);
    tag.SetSystemTag(true);
    tag.SetName("COMMS_ERR");
    // Groups whose flag is clear are left out whatever they hold.
    tag.SetScaleRange(1u, 2u, 3u, 4u);
    tag.SetAlarmType('B');
    tag.SetReadAfterWrite(1);
    EXPECT_EQ(Pack(tag), kCommsErrRecord);
}

TEST(AtagRecord, AnOutputGroupWithoutAnOutputAddressWritesKindAndLengthZero)
{
    atag tag;
    const std::uint8_t reg[] = {1, 0, 0, 0};
    tag.SetNumber(2);
    tag.SetFlags(kAtagOutput);
    tag.SetAddress(0, reg, 4, kAddressRegister);
    tag.SetName("A");
    // With the output flag set but nothing in slot 2, the output group is still written, with
    // address kind and length both zero.
    EXPECT_EQ(Pack(tag), Bytes("02 00 02 00 00 00 00 00 00000000 00 00000000 | 01 04 01 00 00 00 | 01 41 | 00"
                               "00 | 00 | 00"));
}

TEST(AtagRecord, ATagWithoutInputAddressIsNotPacked)
{
    atag tag;
    tag.SetName("NOADDR");
    // A tag with no input address in slot 0, or with one marked kAddressInvalid, packs to nothing
    // at all.
    EXPECT_TRUE(Pack(tag).empty());
    const std::uint8_t reg[] = {1, 0, 0, 0};
    tag.SetAddress(0, reg, 4, kAddressInvalid);
    EXPECT_TRUE(Pack(tag).empty());
}

TEST(AtagRecord, ARecordThatDoesNotFitTheBufferIsNotPacked)
{
    atag tag = FullTag();
    std::array<std::uint8_t, 60> small{};
    // A buffer shorter than the record gets 0 and no partial record, while a buffer of exactly the
    // record's size is enough.
    EXPECT_EQ(tag.PackRecord(small), 0u);
    std::vector<std::uint8_t> exact(kFullRecord.size());
    EXPECT_EQ(tag.PackRecord(exact), kFullRecord.size());
}

TEST(AtagRecord, UnpacksEveryGroup)
{
    atag tag;
    EXPECT_EQ(tag.UnpackRecord(7, kFullRecord), TagUnpack::kComplete);
    EXPECT_TRUE(tag.IsSame(FullTag()));
    EXPECT_TRUE(FullTag().IsSame(tag));
    EXPECT_EQ(tag.GetAddressChannel(0), kChannelB);
    // Slot 1 was never given an address, so its channel reads 0 rather than a channel constant.
    EXPECT_EQ(tag.GetAddressChannel(1), 0);
    EXPECT_EQ(tag.GetAddressChannel(2), kChannelA);
    EXPECT_EQ(tag.GetScaling(), 'L');
    EXPECT_EQ(static_cast<std::int32_t>(tag.GetInternalLower()), -100);
    EXPECT_EQ(tag.GetAlarmUpper(), 90u);
    // Packing the unpacked tag gives back the input bytes, so nothing is lost on the way through.
    EXPECT_EQ(Pack(tag), kFullRecord);
}

TEST(AtagRecord, TheCallersNumberWinsOverTheKeyCopy)
{
    atag tag;
    tag.UnpackRecord(12, kFullRecord);
    // The record's key bytes hold 7, but the tag keeps the number passed to UnpackRecord.
    EXPECT_EQ(tag.GetNumber(), 12u);
}

TEST(AtagRecord, AbsentGroupsComeBackEmptyWithChannelA)
{
    atag tag = FullTag();  // a reused object: nothing of it may stay
    // Unpacking the smallest record into FullTag must clear scaling, alarm, read-after-write,
    // units and the output address, and set both channels back to A.
    EXPECT_EQ(tag.UnpackRecord(99, kCommsErrRecord), TagUnpack::kComplete);
    EXPECT_EQ(tag.GetName(), "COMMS_ERR");
    EXPECT_TRUE(tag.IsSystemTag());
    EXPECT_EQ(tag.GetScaling(), 0);
    EXPECT_EQ(tag.GetExternalUpper(), 0u);
    EXPECT_EQ(tag.GetAlarmType(), 0);
    EXPECT_EQ(tag.GetReadAfterWrite(), 0);
    EXPECT_TRUE(tag.UnitsString().empty());
    TagAddressBuffer bytes{};
    int length = 0;
    EXPECT_EQ(tag.GetAddress(2, bytes, length), kAddressNone);
    EXPECT_EQ(tag.GetAddressChannel(0), kChannelA);
    EXPECT_EQ(tag.GetAddressChannel(2), kChannelA);
    EXPECT_EQ(tag.GetAddress(0, bytes, length), kAddressRegister);
    EXPECT_EQ(bytes[0], 0xF3);
}

TEST(AtagRecord, EveryCutOffRecordIsReadWithinItsBytes)
{
    // Every prefix of the full record, from empty to one byte short, must report kCutOff, and any
    // field it did not reach must not keep FullTag's value.
    for (std::size_t n = 0; n < kFullRecord.size(); ++n) {
        const std::vector<std::uint8_t> cut(kFullRecord.begin(), kFullRecord.begin() + static_cast<std::ptrdiff_t>(n));
        atag tag = FullTag();
        EXPECT_EQ(tag.UnpackRecord(7, cut), TagUnpack::kCutOff) << n;
        // What the record did not reach is as in a new tag, never the old tag's.
        if (n < 27) {
            EXPECT_TRUE(tag.GetName().empty()) << n;
        }
        // Only the cut that lacks just the last byte is exempt here; every shorter cut must show
        // channel A for slot 0.
        if (n < kFullRecord.size() - 1) {
            EXPECT_EQ(tag.GetAddressChannel(0), kChannelA) << n;
        }
    }
}

TEST(AtagRecord, OutOfRangeTextLengthsEndTheRecordAndAreReported)
{
    // Name length 255: the fixed fields and the input address are kept.
    std::vector<std::uint8_t> record = kCommsErrRecord;
    record[23] = 0xFF;
    atag tag;
    // The fields before the name survive a bad name length, but the name itself stays empty.
    EXPECT_EQ(tag.UnpackRecord(99, record), TagUnpack::kTextTooLong);
    EXPECT_TRUE(tag.IsSystemTag());
    EXPECT_TRUE(tag.GetName().empty());
    TagAddressBuffer bytes{};
    int length = 0;
    EXPECT_EQ(tag.GetAddress(0, bytes, length), kAddressRegister);

    // Units of 11 characters.
    std::vector<std::uint8_t> units = kCommsErrRecord;
    units.back() = 11;
    units.insert(units.end(), 11, 'u');
    // The same tag is reused: this record's name is read, but eleven unit characters are over the
    // limit, so the units come back empty.
    EXPECT_EQ(tag.UnpackRecord(99, units), TagUnpack::kTextTooLong);
    EXPECT_EQ(tag.GetName(), "COMMS_ERR");
    EXPECT_TRUE(tag.UnitsString().empty());

    // An input address length that runs past the record.
    std::vector<std::uint8_t> address = kCommsErrRecord;
    // A length byte of 200 runs past the end of the record, so the read ends as kCutOff and slot 0
    // has no address.
    address[18] = 200;
    EXPECT_EQ(tag.UnpackRecord(99, address), TagUnpack::kCutOff);
    EXPECT_EQ(tag.GetAddress(0, bytes, length), kAddressNone);
}

TEST(AtagRecord, ANameOf33CharactersIsReadAndKeptTo32)
{
    // Keeps the smallest record up to its name length byte, then appends a 33-character name and
    // the two-character units "mA".
    std::vector<std::uint8_t> record(kCommsErrRecord.begin(), kCommsErrRecord.begin() + 23);
    record.push_back(33);
    record.insert(record.end(), 33, 'N');
    record.push_back(2);
    record.push_back('m');
    record.push_back('A');
    atag tag;
    EXPECT_EQ(tag.UnpackRecord(99, record), TagUnpack::kComplete);
    // A length of 33 is accepted and the name stored as 32 characters, and the units after it are
    // still read from the right place.
    EXPECT_EQ(tag.GetName(), std::string(32, 'N'));
    EXPECT_EQ(tag.UnitsString(), "mA");

    record[23] = 34;
    // A length of 34 is past what is accepted and is reported as kTextTooLong.
    EXPECT_EQ(tag.UnpackRecord(99, record), TagUnpack::kTextTooLong);
}

TEST(AtagBrowser, TitlesAndTheFixedColumns)
{
    atag tag = FullTag();
    std::string title;
    // There are 23 titles, at indices 0 to 22. GetColumnTitle returns the title's length, 8 for
    // "Tag Name", and returns 0 outside that range.
    EXPECT_EQ(tag.GetColumnCount(), 23);
    EXPECT_EQ(tag.GetColumnTitle(title, 0), 8);
    EXPECT_EQ(title, "Tag Name");
    tag.GetColumnTitle(title, 22);
    EXPECT_EQ(title, "Alarms Lwr Lmt");
    EXPECT_EQ(tag.GetColumnTitle(title, 23), 0);
    EXPECT_EQ(tag.GetColumnTitle(title, -1), 0);

    // With one decimal, internal limits 100 and -100 show as 10.0 and -10.0, and alarm limits 90
    // and 10 as 9.0 and 1.0. External limits 1000 and 0 show unshifted, and output register 12
    // shows as R0012.
    const std::pair<int, const char*> expected[] = {
        {2, "B"},         {3, "R0012"},     {4, "A"},    {5, "Continously"}, {6, ".1s"},
        {7, "Yes"},       {8, "bar"},       {9, "Signed Word"}, {10, "No"},  {11, "1"},
        {12, "0"},        {13, "Yes"},      {14, "Yes"}, {15, "1000"},        {16, "0"},
        {17, "10.0"},     {18, "-10.0"},    {19, "High Low"}, {20, "Yes"},    {21, "9.0"},
        {22, "1.0"},      {23, ""}};
    for (const auto& [column, text] : expected)
        EXPECT_EQ(Column(tag, column), text) << column;

    std::int32_t first = 5;
    std::int32_t last = 5;
    // The call succeeds and overwrites the caller's 5s with first 0 and last -1.
    EXPECT_TRUE(tag.GetIdRange(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, -1);
}

TEST(AtagBrowser, RangeColumnsByDataType)
{
    atag floating;
    floating.SetDataType(kTypeFloat);
    floating.SetDecimals(2);
    floating.SetScaleRange(12.5f, -1.0f, 12.5f, 0.25f);
    floating.SetAlarmLimits(3.0f, 1.0f);
    // A float's range columns go through six-place float text, and the tag's two decimals are not
    // applied.
    EXPECT_EQ(Column(floating, 15), "12.500000");
    EXPECT_EQ(Column(floating, 17), "12.500000");
    EXPECT_EQ(Column(floating, 18), "0.250000");
    EXPECT_EQ(Column(floating, 21), "3.000000");

    atag text;
    text.SetDataType(kTypeText);
    text.SetInternalAddress(40, 6);
    text.SetScaleRange(5u, 5u, 5u, 5u);
    for (int column : {15, 16, 17, 18})
        EXPECT_EQ(Column(text, column), "0") << column;
    EXPECT_EQ(Column(text, 12), "6");

    atag word;
    word.SetDecimals(2);
    word.SetScaleRange(0u, 0u, 5u, 1234u);
    // The default type shifts the raw internal limits by two decimals, so 5 becomes 0.05 and 1234
    // becomes 12.34.
    EXPECT_EQ(Column(word, 17), "0.05");
    EXPECT_EQ(Column(word, 18), "12.34");
    word.SetDataType(kTypeUnsignedDword);
    word.SetScaleRange(0u, 0u, 4294967295u, 0u);
    // As an unsigned dword, 4294967295 is read without a sign and shows as 42949672.95.
    EXPECT_EQ(Column(word, 17), "42949672.95");
}

TEST(AtagBrowser, DecimalPointInsertion)
{
    struct Case {
        const char* text;
        int decimals;
        const char* expected;
    };
    // The cases show that short digits are padded with zeros after the point and that a sign stays
    // in front. Zero decimals leave the text as it is, and so does text that already holds a
    // point.
    const Case cases[] = {{"5", 2, "0.05"},   {"-5", 2, "-0.05"}, {"1234", 2, "12.34"}, {"0", 0, "0"},
                          {"0", 2, "0.00"},   {"12.5", 3, "12.5"}, {"123", 3, "0.123"}, {"-1234", 1, "-123.4"}};
    for (const Case& c : cases)
        EXPECT_EQ(InsertDecimalPoint(c.text, c.decimals), c.expected) << c.text << " " << c.decimals;
}

TEST(AtagBrowser, EnumeratedColumns)
{
    atag tag;
    EXPECT_EQ(Column(tag, 19), "None");
    EXPECT_EQ(Column(tag, 20), "No");
    // Lower-case 'e' maps to Low Low and 'G' to No Display, while 'H', which has no label, falls
    // back to None.
    tag.SetAlarmType('e');
    EXPECT_EQ(Column(tag, 19), "Low Low");
    EXPECT_EQ(Column(tag, 20), "No");
    tag.SetAlarmType('G');
    EXPECT_EQ(Column(tag, 19), "No Display");
    tag.SetAlarmType('H');
    EXPECT_EQ(Column(tag, 19), "None");

    EXPECT_EQ(Column(tag, 5), "If Displayed");
    tag.SetSystemTag(true);
    EXPECT_EQ(Column(tag, 5), "");  // the refresh byte is shown whole
    tag.SetFrequency(255);
    // Frequency 255 has its own label, but 7 has none and shows empty.
    EXPECT_EQ(Column(tag, 6), "Internal Freq");
    tag.SetFrequency(7);
    EXPECT_EQ(Column(tag, 6), "");

    tag.SetScaling('A');
    // Scaling 'A' gives Yes in column 13 but not in 14, whereas FullTag's linear scaling showed
    // Yes in both.
    EXPECT_EQ(Column(tag, 13), "Yes");
    EXPECT_EQ(Column(tag, 14), "No");
    tag.SetRecipeTag(true);
    EXPECT_EQ(Column(tag, 10), "Yes");
    // On a new tag, the recipe flag ends up as the only flag set.
    EXPECT_EQ(tag.GetFlags(), kAtagRecipe);

    // No address, one without bytes, and a communications block: a channel
    // shows only beside an address the tag has.
    EXPECT_EQ(Column(tag, 1), "");
    EXPECT_EQ(Column(tag, 2), "");
    tag.SetAddress(0, nullptr, 0, kAddressPlc);
    EXPECT_EQ(Column(tag, 1), "");
    EXPECT_EQ(Column(tag, 2), "");
    tag.SetAddress(0, nullptr, 0, kAddressRegister);
    EXPECT_EQ(Column(tag, 1), "");
    tag.SetAddress(0, nullptr, 0, kAddressCommsBlock);
    EXPECT_EQ(Column(tag, 1), "");
    const std::uint8_t block[] = {5, 0, 0, 0};
    tag.SetAddress(0, block, 4, kAddressCommsBlock);
    // Only a comms block that has address bytes gives text, with 5 shown as CBLOCK0005, and only
    // then does its channel show. Channel 3 shows nothing.
    EXPECT_EQ(Column(tag, 1), "CBLOCK0005");
    EXPECT_EQ(Column(tag, 2), "A");
    tag.SetAddressChannel(0, 3);
    EXPECT_EQ(Column(tag, 2), "");

    tag.SetDataType(9);  // ignored
    // Type 9 is not taken, so the new tag keeps its default, Unsigned Word.
    EXPECT_EQ(Column(tag, 9), "Unsigned Word");
}

TEST(Atag, ValuesAndRanges)
{
    atag tag;
    // Words take one register and floats two. Text takes the given count, but at least one, and
    // the unknown type 42 falls back to one.
    EXPECT_EQ(atag::RegistersForType(kTypeSignedWord, 9), 1);
    EXPECT_EQ(atag::RegistersForType(kTypeFloat, 9), 2);
    EXPECT_EQ(atag::RegistersForType(kTypeText, 9), 9);
    EXPECT_EQ(atag::RegistersForType(kTypeText, 0), 1);
    EXPECT_EQ(atag::RegistersForType(42, 9), 1);

    tag.SetDataType(kTypeFloat);
    tag.SetDecimals(2);
    EXPECT_TRUE(tag.IsDword());
    // A float's raw value is its bit pattern, so 2.5f reads as 2.5 whatever the decimals are, and
    // a float has no default range.
    EXPECT_EQ(tag.RawToReal(std::bit_cast<std::uint32_t>(2.5f)), 2.5L);
    long double lower = 1;
    long double upper = 1;
    EXPECT_FALSE(tag.GetDefaultRange(lower, upper));

    tag.SetDataType(kTypeSignedDword);
    // A signed dword with two decimals reads raw -250 as -2.5. Its default range is 2147483647
    // either way, scaled to ±21474836.47.
    EXPECT_EQ(tag.RawToReal(static_cast<std::uint32_t>(-250)), -2.5L);
    EXPECT_TRUE(tag.GetDefaultRange(lower, upper));
    EXPECT_EQ(lower, -21474836.47L);
    // With no scale range set there is no internal range, but a valid range still comes back from
    // the default.
    EXPECT_FALSE(tag.GetInternalRange(lower, upper));
    EXPECT_TRUE(tag.GetValidRange(lower, upper));
    EXPECT_EQ(upper, 21474836.47L);

    tag.SetScaleRange(0, 0, 1500, -25);
    std::string low, high;
    // Internal upper 1500 and lower -25 format with two decimals as "15.00" and "-0.25".
    EXPECT_TRUE(tag.FormatInternalRange(low, high));
    EXPECT_EQ(low, "-0.25");
    EXPECT_EQ(high, "15.00");
    tag.SetAlarmLimits(std::int32_t{1}, 2);
    // These alarm limits, upper 1 and lower 2, give no formatted range.
    EXPECT_FALSE(tag.FormatAlarmRange(low, high));

    tag.SetDataType(kTypeText);
    // A text tag has no numeric value: any raw value reads as 0, and it is not a dword.
    EXPECT_EQ(tag.RawToReal(1234), 0.0L);
    EXPECT_FALSE(tag.IsDword());
}

TEST(Atag, UnitsAndSameness)
{
    atag tag;
    char buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    // The buffer is filled with 'x' first, so the test can see that GetUnits writes a terminator
    // at the first and the last of the 11 bytes it is given.
    tag.GetUnits(buffer, 11);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[10], 0);
    tag.SetUnits("kilopascals");
    // Units longer than ten characters are cut to ten.
    EXPECT_EQ(tag.UnitsString(), "kilopascal");

    atag a = FullTag();
    atag b = FullTag();
    b.SetAlarmLimits(std::int32_t{91}, 10);
    EXPECT_FALSE(a.IsSame(b));
    a.ClearFlag(kAtagAlarm);
    b.ClearFlag(kAtagAlarm);
    // Once both tags clear the alarm flag, their different alarm limits no longer affect IsSame,
    // but their units still do.
    EXPECT_TRUE(a.IsSame(b));
    b.SetUnits("psi");
    EXPECT_FALSE(a.IsSame(b));
}

}  // namespace
