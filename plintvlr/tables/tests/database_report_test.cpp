/*
 * Checks BuildDatabaseReport, which writes a project's tags, comms blocks, message tables,
 * overview groups and system records as TAB-separated sections. Each section is a backslash
 * heading, followed, except in "\Sysdata", by a "!" column line and one line per record.
 * DatabaseReportTest builds a small project through the record classes and compares the whole
 * report with expected text. Other tests build one record in a fresh project and check a single
 * field, or check rules every line must keep. SysdataTest writes raw system records with Record
 * and checks the name and value lines they give; ReportLines and Fields split a report so columns
 * can be compared.
 */
#include "plintvlr/tables/database_report.h"

#include "plintvlr/comms/fkey_tags.h"
#include "plintvlr/db/float_text.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPort1Protocol = 0;  // "Simulation": D or M and a register
constexpr int kPort2Protocol = 9;  // "Ostmark LinearLink": station - register

class DatabaseReportTest : public ReportFixture {
protected:
    // The small graphic project of the golden report.
    void MakeGoldenProject()
    {
        CreateAndOpen("GOLDEN", 14);
        // Channel A uses protocol 0 and channel B protocol 9, which decides how each address is
        // parsed and shown: "3-0001" on channel B is reported as "03-00001".
        PutPortProtocols({kPort1Protocol, kPort2Protocol});

        // Comms blocks: every type, both channels, registers and bits. They
        // come before the tag that reads through block 5: a tag naming a
        // block the project does not hold keeps that number from a new block.
        const struct {
            std::uint16_t number;
            int type;
            int channel;
            bool isRegister;
            const char* address;
            int frequency;
        } blocks[] = {
            {1, 0, 0, true, "D0100", 0},  {2, 1, 0, true, "D0200", 1},  {3, 2, 1, false, "3-0001", 10},
            {4, 3, 0, true, "M0001", 11}, {5, 4, 1, true, "4-0002", 16}, {6, 5, 0, false, "D0300", 15},
            {7, 6, 1, true, "5-0300", 5},
        };
        // Block n gets panel address 100 + n and 2n points, which is where the golden "101 2" to
        // "107 14" come from. Type index 0 to 6 gives Inactive to Op Write in order. Frequency
        // indexes 0, 1, 10, 11, 16, 15 and 5 show as 0s, .1s, 1s, 2s, nothing, 60s and .5s.
        for (const auto& b : blocks) {
            cbClass block(b.number);
            const int protocol = b.channel ? kPort2Protocol : kPort1Protocol;
            block.SetProtocol(static_cast<std::uint8_t>(protocol));
            // ParseRemoteAddress takes the protocol of the block's channel, so a D or M address
            // goes with channel A and a station-register address with channel B.
            ASSERT_TRUE(block.ParseRemoteAddress(b.address, protocol)) << b.address;
            block.SetTypeIndex(b.type, b.channel);
            block.SetPanelAddress(static_cast<std::uint16_t>(100 + b.number), b.isRegister);
            block.SetPointCount(static_cast<std::uint16_t>(b.number * 2));
            block.SetFrequencyIndex(b.frequency);
            ASSERT_EQ(block.Write(Db()), 0);
        }

        atag uw;  // 1: Unsigned Word on channel A, refresh and frequency
        uw.SetName("LEVEL");
        SetPlcAddress(uw, 0, "D0012", kPort1Protocol, kChannelA);
        uw.SetRefresh(kRefreshPageChange);
        // Frequency code 150 is reported as ".5s".
        uw.SetFrequency(150);
        uw.SetUnits("m");
        ASSERT_TRUE(uw.Write(1));

        atag sw;  // 2: Signed Word, two decimals, linear, alarm High not printed, output
        sw.SetName("TEMP");
        sw.SetDataType(kTypeSignedWord);
        sw.SetDecimals(2);
        SetPlcAddress(sw, 0, "1-0040", kPort2Protocol, kChannelB);
        SetRegister(sw, kOutputAddress, 12, kChannelA);
        sw.SetFlag(kAtagOutput | kAtagScaling | kAtagAlarm);
        sw.SetScaling(kScalingLinear);
        // The arguments go external upper, external lower, internal upper, internal lower. The
        // golden TEMP line shows 1000 and -1000 staying whole while the internal 12345 and -5 take
        // the two decimals as 123.45 and -0.05.
        sw.SetScaleRange(std::int32_t{1000}, -1000, 12345, -5);
        // A lower-case letter is an alarm that is not printed: 'b' reports as High with Print
        // alarms No.
        sw.SetAlarmType('b');
        // Upper limit, then lower, reported with the tag's decimals as 0.05 and -123.45.
        sw.SetAlarmLimits(std::int32_t{5}, -12345);
        sw.SetReadAfterWrite(1);
        ASSERT_TRUE(sw.Write(2));

        atag ud;  // 3: Unsigned Dword on an internal register, scaled, one decimal
        ud.SetName("COUNT");
        ud.SetDataType(kTypeUnsignedDword);
        ud.SetDecimals(1);
        SetRegister(ud, 0, 12);
        ud.SetFlag(kAtagScaling);
        ud.SetScaling('A');
        // With one decimal, 4000000000 and 7 show as 400000000.0 and 0.7, and the zero alarm
        // limits show as 0.0.
        ud.SetScaleRange(std::uint32_t{4000000000u}, 0u, 4000000000u, 7u);
        // Code 255 is reported as "Internal Freq".
        ud.SetFrequency(255);
        ASSERT_TRUE(ud.Write(3));

        atag sd;  // 4: Signed Dword from a comms block, alarm High Low printed
        sd.SetName("FLOW");
        sd.SetDataType(kTypeSignedDword);
        const std::uint8_t block[] = {5, 0, 0, 0};
        // A read through comms block 5 is reported as "CBLOCK0005" on channel A.
        sd.SetAddress(0, block, 4, kAddressCommsBlock);
        sd.SetFlag(kAtagAlarm);
        sd.SetAlarmType('A');
        // Without the scaling flag the report shows 0 for all four scale limits, whatever is
        // stored here.
        sd.SetScaleRange(std::int32_t{2147483647}, -2147483647, 2147483647, -2147483647);
        sd.SetAlarmLimits(std::int32_t{100}, -100);
        ASSERT_TRUE(sd.Write(4));

        atag fl;  // 5: Floating Point, ordinary limits and one that six decimals would lose
        fl.SetName("RATIO");
        fl.SetDataType(kTypeFloat);
        fl.SetDecimals(2);
        SetPlcAddress(fl, 0, "M0100", kPort1Protocol, kChannelA);
        fl.SetFlag(kAtagScaling | kAtagAlarm);
        fl.SetScaling('A');
        // The external limits show with six decimals, 12.500000 and -1.000000. The internal ones
        // are written with enough digits to read back, 0.1234567 and 0.0000001, where six decimals
        // would lose or zero them.
        fl.SetScaleRange(12.5f, -1.0f, 0.1234567f, 1e-7f);
        // 'D' is item 4, High High; being upper case, the alarm is printed.
        fl.SetAlarmType('D');
        fl.SetAlarmLimits(3.0f, 0.25f);
        ASSERT_TRUE(fl.Write(5));

        atag tx;  // 6: Text of 12 characters, a recipe tag
        tx.SetName("BATCH");
        tx.SetDataType(kTypeText);
        // The length 12 appears in the TxtDataLength column.
        tx.SetInternalAddress(100, 12);
        SetRegister(tx, 0, 30);
        tx.SetRecipeTag(true);
        ASSERT_TRUE(tx.Write(6));

        dtag pump;  // 1: single bit, status alarm on 1, printed
        pump.SetName("PUMP");
        SetPlcAddress(pump, 0, "D0001", kPort1Protocol, kChannelA);
        pump.SetStatusText0("Stopped");
        pump.SetStatusText1("Running");
        // Going by the golden lines, the six flags are Event On, Stat Alm0 On to Stat Alm3 On, and
        // Print alarms, in that order. Here that gives an alarm on status 1, printed.
        pump.SetAlarmFlags(false, false, true, false, false, true);
        ASSERT_TRUE(pump.Write(1));

        dtag valve;  // 2: double bit on channel B, alarms on 0 and 3 printed, output
        valve.SetName("VALVE");
        // The second input and output flags give VALVE its Input_2 and Output columns; its output
        // on register 7 is reported as B0007.
        valve.SetFlag(kDtagSecondInput | kDtagOutput);
        SetPlcAddress(valve, 0, "2-0010", kPort2Protocol, kChannelB);
        SetPlcAddress(valve, 1, "2-0011", kPort2Protocol, kChannelB);
        SetRegister(valve, kOutputAddress, 7, kChannelA);
        for (int i = 0; i < 4; ++i)
            valve.SetStatusText(i, std::string("S") + char('0' + i));
        valve.SetAlarmFlags(false, true, false, false, true, true);
        valve.SetRefresh(kRefreshContinuously);
        ASSERT_TRUE(valve.Write(2));

        dtag event;  // 3: an event tag
        event.SetName("DOOR");
        SetRegister(event, 0, 40);
        // The first flag alone makes this an event tag: Event On is Yes and no status alarm is
        // set.
        event.SetAlarmFlags(true, false, false, false, false, true);
        ASSERT_TRUE(event.Write(3));

        dtag recipe;  // 4: a recipe tag whose alarm on 0 is not printed
        recipe.SetName("MODE");
        SetRegister(recipe, 0, 41);
        recipe.SetRecipeTag(true);
        recipe.SetAlarmFlags(false, true, false, false, false, false);
        ASSERT_TRUE(recipe.Write(4));


        ovClass tanks(1);
        tanks.SetName("Tanks");
        tanks.SetMember(0, 1);
        tanks.SetMember(1, 0x8002);
        // 0x8002 is digital tag 2, VALVE, while member 99 matches no tag and leaves its field
        // empty.
        tanks.SetMember(3, 99);  // names no tag
        ASSERT_EQ(tanks.Save(Db()), 0);
        // Group 3 has no members yet still gives a line with ten empty member fields; no group 2
        // exists.
        ovClass empty(3);
        empty.SetName("Spare");
        ASSERT_EQ(empty.Save(Db()), 0);

        PutMessageTable(1, "States", kMsgTypeUnsignedWord, 0, {{0, "Off"}, {1, "On"}, {2, "Fault"}});
        // Two decimals turn -5, 5 and 123 into -.05, .05 and 1.23. The CR LF in a text is written
        // as "<cr>" but counted as two characters, so "High\r\nalarm" has length 11.
        PutMessageTable(2, "Levels", kMsgTypeSignedWord, 2, {{-5, "Low"}, {5, "Normal"}, {123, "High\r\nalarm"}});
        PutMessageTable(3, "Big", kMsgTypeUnsignedDword, 0, {{4000000000.0L, "Huge"}});
        PutMessageTable(4, "Signed", kMsgTypeSignedDword, 1, {{-70000, "Minus"}});
        // A float keeps its own digits: 0.5 with two decimals shows as 0.50, but 12.345 keeps all
        // three places.
        PutMessageTable(5, "Ratios", kMsgTypeFloat, 2, {{0.5L, "Half"}, {12.345L, "Odd"}});
        PutMessageTable(6, "Bits", kMsgTypeDigital, 0, {{3, "Three"}});
        // A table without entries still gives one line, with empty Value and Text and both counts
        // 0.
        PutMessageTable(7, "Empty", kMsgTypeUnsignedWord, 0, {});
        Reopen();
    }
};

// Splits a report into its lines (without their CR LF) and each line into fields.
std::vector<std::string> ReportLines(const std::string& report)
{
    // Each CR LF ends a line, and a last line without one is still taken. A trailing CR LF adds no
    // empty line, so "a\r\n\r\nb\r\n" gives "a", "" and "b".
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find("\r\n", at);
        lines.push_back(report.substr(at, end - at));
        at = end == std::string::npos ? report.size() : end + 2;
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    // Every TAB ends a field, so n TABs give n + 1 fields and a line ending in TAB gets an empty
    // last field: "a\t" gives "a" and "".
    while (true) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab - at));
        if (tab == std::string::npos)
            return fields;
        at = tab + 1;
    }
}

TEST_F(DatabaseReportTest, GoldenReportOfASmallProject)
{
    MakeGoldenProject();
    const std::string report = BuildDatabaseReport(kReportAnalog | kReportComms | kReportDigital | kReportMessages |
                                                   kReportOverview);
    const std::string expected = Lines({
        "\\Analog",
        "!Tag Name\tInput\tInp1 Channel\tOutput\tOutput Channel\tRefresh\tFrequency\tRd after Wrt\tUnits\tDataType\tRecipe Tag\tDecimal Places\tTxtDataLength\tScaling\tLinearValueExt\tExternal Upr\tExternal Lwr\tInternal Upr\tInternal Lwr\tAlarms Type\tPrint alarms\tAlarms Upr Lmt\tAlarms Lwr Lmt",
        "LEVEL\tD0012\tA\t\t\tPage Change\t.5s\tNo\tm\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0",
        "TEMP\t01-00040\tB\tR0012\tA\tIf Displayed\t0s\tYes\t\tSigned Word\tNo\t2\t0\tYes\tYes\t1000\t-1000\t123.45\t-0.05\tHigh\tNo\t0.05\t-123.45",
        "COUNT\tR0012\tA\t\t\tIf Displayed\tInternal Freq\tNo\t\tUnsigned Dword\tNo\t1\t0\tYes\tNo\t4000000000\t0\t400000000.0\t0.7\tNone\tNo\t0.0\t0.0",
        "FLOW\tCBLOCK0005\tA\t\t\tIf Displayed\t0s\tNo\t\tSigned Dword\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tHigh Low\tYes\t100\t-100",
        "RATIO\tM0100\tA\t\t\tIf Displayed\t0s\tNo\t\tFloating Point\tNo\t2\t0\tYes\tNo\t12.500000\t-1.000000\t0.1234567\t0.0000001\tHigh High\tYes\t3.000000\t0.250000",
        "BATCH\tR0030\tA\t\t\tIf Displayed\t0s\tNo\t\tText\tYes\t0\t12\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0",
        "\\Comm",
        "!Number\tRemote Addr\tInp1 Channel\tRegister or Bit\tQuellstor Addr\tNum of Points\tBlock Type\tFrequency",
        "1\tD0100\tA\tR\t101\t2\tInactive\t0s",
        "2\tD0200\tA\tR\t102\t4\tRead\t.1s",
        "3\t03-00001\tB\tB\t103\t6\tRead & Disp\t1s",
        "4\tM0001\tA\tR\t104\t8\tRead,Disp, & Print\t2s",
        "5\t04-00002\tB\tR\t105\t10\tText Activated\t",
        "6\tD0300\tA\tB\t106\t12\tWrite Data\t60s",
        "7\t05-00300\tB\tR\t107\t14\tOp Write\t.5s",
        "\\Digital",
        "!Tag Name\tInput_1\tInp1 Channel\tInput_2\tInp2 Channel\tOutput\tOutput Channel\tRecipe Tag\tRefresh\tFrequency\tRd after Wrt\tStatus 0\tStat Alm0 On\tStatus 1\tStat Alm1 On\tStatus 2\tStat Alm2 On\tStatus 3\tStat Alm3 On\tEvent On\tPrint alarms",
        "PUMP\tD0001\tA\t\t\t\t\tNo\tIf Displayed\t0s\tNo\tStopped\tNo\tRunning\tYes\t\tNo\t\tNo\tNo\tYes",
        "VALVE\t02-00010\tB\t02-00011\tB\tB0007\tA\tNo\tContinously\t0s\tNo\tS0\tYes\tS1\tNo\tS2\tNo\tS3\tYes\tNo\tYes",
        "DOOR\tB0040\tA\t\t\t\t\tNo\tIf Displayed\t0s\tNo\t\tNo\t\tNo\t\tNo\t\tNo\tYes\tYes",
        "MODE\tB0041\tA\t\t\t\t\tYes\tIf Displayed\t0s\tNo\t\tYes\t\tNo\t\tNo\t\tNo\tNo\tNo",
        "\\Message",
        "!Table Name\tDecimal Places\tDataType\tValue\tText\tNum of Values\tChar Len this Str",
        "States\t0\tUnsigned Word\t0\tOff\t3\t3",
        "States\t0\tUnsigned Word\t1\tOn\t3\t2",
        "States\t0\tUnsigned Word\t2\tFault\t3\t5",
        "Levels\t2\tSigned Word\t-.05\tLow\t3\t3",
        "Levels\t2\tSigned Word\t.05\tNormal\t3\t6",
        "Levels\t2\tSigned Word\t1.23\tHigh<cr>alarm\t3\t11",
        "Big\t0\tUnsigned Dword\t4000000000\tHuge\t1\t4",
        "Signed\t1\tSigned Dword\t-7000.0\tMinus\t1\t5",
        "Ratios\t2\tFloating Point\t0.50\tHalf\t2\t4",
        "Ratios\t2\tFloating Point\t12.345\tOdd\t2\t3",
        "Bits\t0\tDigital\t03\tThree\t1\t5",
        "Empty\t0\tUnsigned Word\t\t\t0\t0",
        "\\Overview",
        "!Number\tOverview group name\tTag Name1\tTag Name2\tTag Name3\tTag Name4\tTag Name5\tTag Name6\tTag Name7\tTag Name8\tTag Name9\tTag Name10",
        "1\tTanks\tLEVEL\tVALVE\t\t\t\t\t\t\t\t",
        "3\tSpare\t\t\t\t\t\t\t\t\t\t",
    });
    EXPECT_EQ(report, expected);
    // The hidden "Graphic Pages" box adds nothing.
    EXPECT_EQ(BuildDatabaseReport(kReportAnalog | kReportPages), BuildDatabaseReport(kReportAnalog));
}

TEST_F(DatabaseReportTest, EveryRecordLineHasItsColumnLinesFields)
{
    MakeGoldenProject();
    // The lines from "\Sysdata" on are name and value pairs without a column line, so the loop
    // stops there.
    const std::vector<std::string> lines = ReportLines(BuildDatabaseReport(0x7F));
    std::size_t columns = 0;
    for (const std::string& line : lines) {
        // No field may keep a line break, or a record would split across two lines.
        ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        if (line == "\\Sysdata")
            break;
        if (line.front() == '\\')
            continue;
        if (line.front() == '!') {
            columns = Fields(line).size();
            // The column line must not end in TAB, so its field count is the true number of
            // columns that record lines are measured against.
            EXPECT_NE(line.back(), '\t') << line;
            continue;
        }
        // An empty last field ends a line with its TAB; no TAB comes after it.
        EXPECT_EQ(Fields(line).size(), columns) << line;
    }
}

TEST_F(DatabaseReportTest, EmptySectionsKeepTheirColumnLines)
{
    CreateAndOpen("EMPTY", 14);
    Reopen();
    const std::vector<std::string> lines = ReportLines(BuildDatabaseReport(0x3F));
    const std::vector<std::string> sections = {"\\Analog", "\\Comm", "\\Digital", "\\Message", "\\Overview"};
    // With no records, each section is just its heading and column line: ten lines for five
    // sections.
    ASSERT_EQ(lines.size(), 2 * sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(lines[2 * i], sections[i]);
        EXPECT_EQ(lines[2 * i + 1].front(), '!');
    }
    EXPECT_EQ(lines[3], "!Number\tRemote Addr\tInp1 Channel\tRegister or Bit\tQuellstor Addr\tNum of Points\tBlock Type\t"
                        "Frequency");
}

// One field of one record: the cases of the column rules, each on a project
// of its own holding the one record.
TEST_F(DatabaseReportTest, ColumnRules)
{
    struct Case {
        const char* what;
        unsigned section;
        std::function<void()> make;
        std::size_t field;
        const char* expected;
    };
    // The same upper and lower values go to the external and internal scale limits and to the
    // alarm limits. One record can then check both the fields that take the decimals (17, 18, 21,
    // 22) and those that do not (15, 16).
    auto analog = [](std::uint8_t type, std::uint8_t decimals, auto upper, auto lower) {
        return [=] {
            atag tag;
            tag.SetName("A");
            tag.SetDataType(type);
            tag.SetDecimals(decimals);
            const std::uint8_t reg[] = {1, 0, 0, 0};
            tag.SetAddress(0, reg, 4, kAddressRegister);
            tag.SetFlag(kAtagScaling | kAtagAlarm);
            tag.SetScaling('A');
            tag.SetScaleRange(upper, lower, upper, lower);
            tag.SetAlarmType('A');
            tag.SetAlarmLimits(upper, lower);
            ASSERT_TRUE(tag.Write(1));
        };
    };
    // Table 1, named "T", holds the single entry; Value is field 3, Text field 4 and its stored
    // length field 6.
    auto message = [](std::int32_t type, std::uint8_t decimals, long double value, std::string text) {
        return [=] { PutMessageTable(1, "T", type, decimals, {{value, text}}); };
    };
    // Codes 150 and 190 show as .5s and .9s and 255 as Internal Freq; for a block, 255 gives an
    // empty field and 30 gives 30s.
    auto frequency = [](std::uint8_t code) {
        return [=] {
            atag tag;
            tag.SetName("A");
            const std::uint8_t reg[] = {1, 0, 0, 0};
            tag.SetAddress(0, reg, 4, kAddressRegister);
            tag.SetFrequency(code);
            ASSERT_TRUE(tag.Write(1));
        };
    };
    // Block 4 with every setting left as constructed except the frequency code, whose text is
    // field 7.
    auto block = [](std::uint8_t code) {
        return [=] {
            cbClass block(4);
            block.SetFrequency(code);
            ASSERT_EQ(block.Write(_QSglobals.GetDatabase()), 0);
        };
    };
    const Case cases[] = {
        // Decimal point insertion into internal and alarm limits, never into external ones.
        {"5, two decimals", kReportAnalog, analog(kTypeSignedWord, 2, std::int32_t{5}, -5), 17, "0.05"},
        {"-5, two decimals", kReportAnalog, analog(kTypeSignedWord, 2, std::int32_t{5}, -5), 18, "-0.05"},
        {"12345, two decimals", kReportAnalog, analog(kTypeSignedDword, 2, std::int32_t{12345}, 0), 21, "123.45"},
        {"external limit", kReportAnalog, analog(kTypeSignedDword, 2, std::int32_t{12345}, 0), 15, "12345"},
        {"unsigned word", kReportAnalog, analog(kTypeUnsignedWord, 0, 65535u, 0u), 17, "65535"},
        {"float, six decimals", kReportAnalog, analog(kTypeFloat, 1, 2.5f, -0.125f), 18, "-0.125000"},
        {"float %f would lose", kReportAnalog, analog(kTypeFloat, 0, 0.1234567f, 1e-7f), 17, "0.1234567"},
        {"float %f gives 0", kReportAnalog, analog(kTypeFloat, 0, 0.1234567f, 1e-7f), 22, "0.0000001"},
        {"text limits", kReportAnalog, analog(kTypeText, 0, 7u, 3u), 21, "0"},
        {"tag frequency 255", kReportAnalog, frequency(255), 6, "Internal Freq"},
        {"tag frequency 190", kReportAnalog, frequency(190), 6, ".9s"},
        {"block frequency 255", kReportComms, block(255), 7, ""},
        {"block frequency 30", kReportComms, block(30), 7, "30s"},
        // Message values: a point without a leading zero; a float that reads back.
        {"message .05", kReportMessages, message(kMsgTypeUnsignedWord, 2, 5, "x"), 3, ".05"},
        {"message -.05", kReportMessages, message(kMsgTypeSignedWord, 2, -5, "x"), 3, "-.05"},
        {"message 1.23", kReportMessages, message(kMsgTypeUnsignedDword, 2, 123, "x"), 3, "1.23"},
        {"message signed dword", kReportMessages, message(kMsgTypeSignedDword, 0, -70000, "x"), 3, "-70000"},
        {"message digital", kReportMessages, message(kMsgTypeDigital, 0, 7, "x"), 3, "07"},
        {"message float", kReportMessages, message(kMsgTypeFloat, 2, 0.25L, "x"), 3, "0.25"},
        {"message float 12.345, 0 decimals", kReportMessages, message(kMsgTypeFloat, 0, 12.345L, "x"), 3, "12.345"},
        {"message float 1e-7", kReportMessages, message(kMsgTypeFloat, 6, 1e-7L, "x"), 3, "0.0000001"},
        // Line breaks of a message text, and its stored length.
        {"two-line text", kReportMessages, message(kMsgTypeUnsignedWord, 0, 1, "a\r\nb"), 4, "a<cr>b"},
        {"its length", kReportMessages, message(kMsgTypeUnsignedWord, 0, 1, "a\r\nb"), 6, "4"},
        {"lone CR and LF", kReportMessages, message(kMsgTypeUnsignedWord, 0, 1, "a\rb\nc\n\rd"), 4,
         "a<cr>b<cr>c<cr><cr>d"},
        {"TAB in a message", kReportMessages, message(kMsgTypeUnsignedWord, 0, 1, "a\tb"), 4, "a b"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh project for each case, so the section holds exactly the one record.
        CreateAndOpen("RULE" + std::to_string(++n), 14);
        c.make();
        Reopen();
        const std::vector<std::string> lines = ReportLines(BuildDatabaseReport(c.section));
        // The heading, the column line and the single record line.
        ASSERT_EQ(lines.size(), 3u);
        const std::vector<std::string> fields = Fields(lines[2]);
        // A record line must have as many fields as the column line.
        ASSERT_EQ(fields.size(), Fields(lines[1]).size());
        EXPECT_EQ(fields[c.field], c.expected);
    }
}

// Recipe tags have no input (the panel's recipe writes them): their Input and
// channel fields stay empty, as does every column of an address a tag lacks.
// Status texts 1 to 3 go whole, as the import takes them back.
TEST_F(DatabaseReportTest, AddressesWithoutBytesAndLongStatusTexts)
{
    CreateAndOpen("RECIPES", 14);
    PutPortProtocols({kPort1Protocol, kPort2Protocol});
    atag speed;
    speed.SetName("SPEED_SET");
    speed.SetRecipeTag(true);
    // No address bytes, so Input and Inp1 Channel stay empty even though channel A is set.
    speed.SetAddress(0, nullptr, 0, kAddressPlc);
    speed.SetAddressChannel(0, kChannelA);
    ASSERT_TRUE(speed.Write(1));

    dtag mode;
    mode.SetName("MODE");
    mode.SetRecipeTag(true);
    mode.SetAddress(0, nullptr, 0, kAddressPlc);
    mode.SetStatusText0("Auto");
    mode.SetStatusText1("Manual");
    mode.SetAlarmFlags(false, false, false, false, false, false);
    ASSERT_TRUE(mode.Write(1));

    dtag circuit;
    circuit.SetName("CIRCUIT");
    circuit.SetFlag(kDtagSecondInput);
    SetPlcAddress(circuit, 0, "D0001", kPort1Protocol, kChannelA);
    SetPlcAddress(circuit, 1, "2-0011", kPort2Protocol, kChannelB);
    // Each status text is 32 characters and is reported whole.
    circuit.SetStatusText(0, "Kreis 1 offen, Ventil 4 zu, AAAA");
    circuit.SetStatusText(1, "Kreis 1 offen, Ventil 4 auf, BBB");
    circuit.SetStatusText(2, "Kreis 1 zu, Ventil 4 zu, CCCCCCC");
    circuit.SetStatusText(3, "Kreis 1 zu, Ventil 4 auf, DDDDDD");
    circuit.SetAlarmFlags(false, false, false, false, false, false);
    ASSERT_TRUE(circuit.Write(2));
    Reopen();

    EXPECT_EQ(BuildDatabaseReport(kReportAnalog | kReportDigital),
              Lines({
                  "\\Analog",
                  "!Tag Name\tInput\tInp1 Channel\tOutput\tOutput Channel\tRefresh\tFrequency\tRd after Wrt\tUnits\tDataType\tRecipe Tag\tDecimal Places\tTxtDataLength\tScaling\tLinearValueExt\tExternal Upr\tExternal Lwr\tInternal Upr\tInternal Lwr\tAlarms Type\tPrint alarms\tAlarms Upr Lmt\tAlarms Lwr Lmt",
                  "SPEED_SET\t\t\t\t\tIf Displayed\t0s\tNo\t\tUnsigned Word\tYes\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0",
                  "\\Digital",
                  "!Tag Name\tInput_1\tInp1 Channel\tInput_2\tInp2 Channel\tOutput\tOutput Channel\tRecipe Tag\tRefresh\tFrequency\tRd after Wrt\tStatus 0\tStat Alm0 On\tStatus 1\tStat Alm1 On\tStatus 2\tStat Alm2 On\tStatus 3\tStat Alm3 On\tEvent On\tPrint alarms",
                  "MODE\t\t\t\t\t\t\tYes\tIf Displayed\t0s\tNo\tAuto\tNo\tManual\tNo\t\tNo\t\tNo\tNo\tNo",
                  "CIRCUIT\tD0001\tA\t02-00011\tB\t\t\tNo\tIf Displayed\t0s\tNo\tKreis 1 offen, Ventil 4 zu, AAAA\tNo\tKreis 1 offen, Ventil 4 auf, BBB\tNo\tKreis 1 zu, Ventil 4 zu, CCCCCCC\tNo\tKreis 1 zu, Ventil 4 auf, DDDDDD\tNo\tNo\tNo",
              }));

    // The browser's row keeps its short status columns.
    dtag read;
    ASSERT_TRUE(read.Read(2));
    std::string text;
    // The browser's column 13 gives only the first 11 characters, "Kreis 1 off", while column 11
    // gives a full text.
    read.GetColumnText(text, 13);
    EXPECT_EQ(text, "Kreis 1 off");
    read.GetColumnText(text, 11);
    EXPECT_EQ(text, "Kreis 1 offen, Ventil 4 zu, AAAA");
}

// A float limit written so that it reads back as the value stored.
TEST_F(DatabaseReportTest, FloatLimitsReadBackAsStored)
{
    CreateAndOpen("FLOATS", 14);
    // The largest float, a negative smallest normal float, 16777217 (which as a float literal is
    // 16777216) and fractions such as 0.1 and 1/3 must each survive the round trip.
    const float values[] = {0.1234567f, 1e-7f, 3.4028235e38f, -1.17549435e-38f, 16777217.0f, 0.1f, 1.0f / 3.0f};
    for (std::uint32_t i = 0; i < std::size(values); ++i) {
        atag tag;
        tag.SetName("F" + std::to_string(i));
        tag.SetDataType(kTypeFloat);
        const std::uint8_t reg[] = {1, 0, 0, 0};
        tag.SetAddress(0, reg, 4, kAddressRegister);
        tag.SetFlag(kAtagScaling);
        tag.SetScaling('A');
        tag.SetScaleRange(values[i], values[i], values[i], values[i]);
        ASSERT_TRUE(tag.Write(i + 1));
    }
    Reopen();
    const std::vector<std::string> lines = ReportLines(BuildDatabaseReport(kReportAnalog));
    ASSERT_EQ(lines.size(), 2 + std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const std::string text = Fields(lines[2 + i])[17];
        // Fixed notation only: the largest float is written with all its integer digits, and 1e-7
        // as 0.0000001.
        EXPECT_EQ(text.find_first_of("eE"), std::string::npos) << text;
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // Bit patterns are compared, so the text must parse back to exactly the stored float.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(values[i])) << text;
    }
}

TEST_F(DatabaseReportTest, StoredTextsStayOneField)
{
    CreateAndOpen("TEXTS", 14);
    atag tag;
    tag.SetName("A\tB");
    tag.SetUnits("m\r\ns");
    const std::uint8_t reg[] = {1, 0, 0, 0};
    tag.SetAddress(0, reg, 4, kAddressRegister);
    ASSERT_TRUE(tag.Write(1));
    dtag bit;
    bit.SetName("D\xE4\xF6");
    SetRegister(bit, 0, 2);
    bit.SetStatusText0("on\nx");
    bit.SetStatusText1("off\rx");
    ASSERT_TRUE(bit.Write(1));
    ovClass group(2);
    group.SetName("G\tH\nI");
    group.SetMember(0, 0x8001);
    ASSERT_EQ(group.Save(Db()), 0);
    Reopen();

    const std::vector<std::string> analog = ReportLines(BuildDatabaseReport(kReportAnalog));
    // In a tag name a TAB becomes a space. In units, CR and LF each become a space, so a CR LF
    // pair gives two, unlike message texts, where the pair becomes one "<cr>".
    EXPECT_EQ(Fields(analog[2])[0], "A B");
    EXPECT_EQ(Fields(analog[2])[8], "m  s");
    const std::vector<std::string> digital = ReportLines(BuildDatabaseReport(kReportDigital));
    const std::vector<std::string> fields = Fields(digital[2]);
    ASSERT_EQ(fields.size(), 21u);
    EXPECT_EQ(fields[0], "D\xE4\xF6") << "the stored bytes, no conversion";
    EXPECT_EQ(fields[11], "on x");
    EXPECT_EQ(fields[13], "off x");
    const std::vector<std::string> overview = ReportLines(BuildDatabaseReport(kReportOverview));
    // Group 2's name has its TAB and LF replaced, and member 0x8001 is reported by the name of
    // digital tag 1.
    EXPECT_EQ(overview[2], "2\tG H I\tD\xE4\xF6\t\t\t\t\t\t\t\t\t");
}

// --- "\Sysdata" -------------------------------------------------------------

std::vector<std::uint8_t> Record(std::size_t length, std::initializer_list<std::pair<std::size_t, std::string>> texts,
                                 std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes)
{
    // A zero-filled record of length bytes; each text is copied at its offset without a
    // terminator, and each byte is set at its offset. Callers must keep every offset and text
    // inside length.
    std::vector<std::uint8_t> record(length, 0);
    for (const auto& [at, text] : texts)
        std::copy(text.begin(), text.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
    for (const auto& [at, value] : bytes)
        record[at] = value;
    return record;
}

class SysdataTest : public DatabaseReportTest {
protected:
    // The system records of a project with a steady, slow and fast LED tag
    // and every record of the section but 105.
    void MakeSystemRecords(std::uint16_t steady, std::uint16_t slow, std::uint16_t fast)
    {
        PutSystemRecord(102, Record(71, {{2, "GOLDEN"}, {18, "3.01"}, {28, "5.20"}, {38, "Simulation"}}, {{70, 14}}));
        PutSystemRecord(100, Record(12, {}, {{2, 8}, {3, 3}, {4, 1}, {5, 2}, {6, 12}, {7, 1}, {8, 2}, {9, 3}}));
        PutSystemRecord(106, Record(4, {}, {{2, 0xFF}, {3, 5}}));
        // The three LED tag references go in as 16-bit values, low byte first, at offsets 3, 5 and
        // 7.
        PutSystemRecord(101, Record(16, {}, {{2, 1}, {3, static_cast<std::uint8_t>(steady)},
                                             {4, static_cast<std::uint8_t>(steady >> 8)},
                                             {5, static_cast<std::uint8_t>(slow)},
                                             {6, static_cast<std::uint8_t>(slow >> 8)},
                                             {7, static_cast<std::uint8_t>(fast)},
                                             {8, static_cast<std::uint8_t>(fast >> 8)},
                                             {9, 3}, {10, 1}, {12, 0}, {13, 1}, {14, 0}, {15, 30}}));
        PutSystemRecord(110, Record(103, {}, {{2, 1}, {13, 7}, {14, 2}}));
        PutSystemRecord(103, Record(42, {{2, "1111"}, {12, "2222"}, {32, "ABCDEFGHIJ"}}, {}));
        PutSystemRecord(104, Record(45, {}, {{4, 4}, {5, 3}}));
        Db().DeleteSystemRecord(105);
    }

    void WriteTags()
    {
        atag level;
        level.SetName("LEVEL");
        SetRegister(level, 0, 1);
        ASSERT_TRUE(level.Write(1));
        dtag pump;
        pump.SetName("PUMP");
        SetRegister(pump, 0, 2);
        ASSERT_TRUE(pump.Write(1));
    }
};

TEST_F(SysdataTest, GraphicPanelGoldenLines)
{
    CreateAndOpen("GOLDEN", 14);
    WriteTags();
    Reopen();
    // Steady: analog tag 1; slow: bit 2 of digital tag 1; fast: a tag that does not exist.
    MakeSystemRecords(1, EncodeTagRef(1, 2, true), 77);
    const std::string expected = Lines({
        "\\Sysdata",
        "Database Information",
        "DatabaseName\tGOLDEN",
        "Database Version\t3.01",
        "Quellstor Type\tQuellstor SWA Q",
        "Protocol Name\tSimulation",
        "Plintorvaler Version<\t5.20",
        "",
        "Quellstor Communications Port",
        "Baud Rate\t19200",
        "Data Bits\t7",
        "Stop Bits\t1",
        "Parity\tEven",
        "",
        "Quellstor Printer Port",
        "Baud Rate\t",
        "Data Bits\t8",
        "Stop Bits\t2",
        "Parity\tNone",
        "Host Comms Enabled\tYes",
        "ID\t5",
        "",
        "System Settings",
        "Display Choices",
        "BackLight\tON",
        "BackLight Timeout\t30",
        "LCD Contrast\t-1",
        "Status LED",
        "Keyboard Select\tON",
        "Steady Tag\tLEVEL",
        "Steady Data\tValue",
        "Slow Tag\tPUMP",
        "Slow Data\tUnack",
        "Fast Tag\t ",
        "Fast Data\tValue",
        "System",
        "Page Change\tOFF",
        "Startup page\t259",
        "Return to last Graphic Page\tON",
        "Network Node ID\t7",
        "SWB Printer Port Choice\tCom 2",
        "",
        "System Passwords",
        "Offline\t1111",
        "Graphic Page Driveout\t2222",
        "Overview Driveout\t",
        "Monitor Driveout\tABCDEFGHIJ",
        "",
        "Clock Communications",
        "Read Time from PLC Enabled\tYes",
        "Frequency x 15 minutes\t4",
        "Content\tDate",
        "Write Time to PLC Enabled\tNo",
    });
    const std::string report = BuildDatabaseReport(kReportSystem);
    EXPECT_EQ(report, expected);
    // rfind from position 0 can only match at the start, so this checks that the report begins
    // with the section heading.
    EXPECT_EQ(report.rfind("\\Sysdata", 0), 0u) << "only System Parameters: the file starts with its section";
}

TEST_F(SysdataTest, AnLedSlotWithoutATagHasEmptyLines)
{
    CreateAndOpen("NOTAG", 14);
    MakeSystemRecords(0, 0, 0);
    const std::string report = BuildDatabaseReport(kReportSystem);
    // With all three references zero, the name and data lines stay empty rather than showing a
    // space as for an unknown tag.
    EXPECT_NE(report.find("Steady Tag\t\r\nSteady Data\t\r\nSlow Tag\t\r\n"), std::string::npos) << report;
}

TEST_F(SysdataTest, TextPanelsShowTheFunctionKeyTags)
{
    // Panel type 17 lists the function key tags under Status LED instead of the LED lines.
    CreateAndOpen("TEXTPANEL", 17);
    WriteTags();
    Reopen();
    MakeSystemRecords(1, 1, 1);
    FKeyTagsRecord keys;
    InitFKeyTagsRecord(keys);
    SetFKeyTag(keys, 1, 0x0001);
    SetFKeyTag(keys, 2, 0x8001);
    SetFKeyTag(keys, 3, 0x0042);  // no such tag
    SetFKeyTag(keys, 5, 0x0001);  // only F1 to F4 are reported
    ASSERT_EQ(WriteFKeyTagsRecord(keys), 0);
    const std::string report = BuildDatabaseReport(kReportSystem);
    // F2 is followed directly by System, so neither F3's unknown tag nor F4 gets a line.
    EXPECT_NE(report.find("Keyboard Select\tON\r\nF1\tLEVEL\r\nF2\tPUMP\r\nSystem\r\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Steady"), std::string::npos);
}

TEST_F(SysdataTest, MissingAndShortRecordsLeaveTheirLinesOut)
{
    CreateAndOpen("SHORT", 14);
    for (std::uint16_t key : {100, 101, 102, 103, 104, 105, 106, 110})
        Db().DeleteSystemRecord(key);
    // Too short for its fields, so the lines that come from this record are left out.
    PutSystemRecord(101, Record(3, {}, {{2, 1}}));   // a record of 3 bytes
    // One byte longer than its layout, and its password lines are left out too.
    PutSystemRecord(103, Record(43, {}, {}));        // longer than its layout
    const std::string expected = Lines({
        "\\Sysdata",
        "Database Information",
        "",
        "Quellstor Communications Port",
        "",
        "System Settings",
        "",
        "System Passwords",
        "",
        "Clock Communications",
        "Read Time from PLC Enabled\tNo",
        "Write Time to PLC Enabled\tNo",
    });
    // Only headings and blank lines remain, plus the two clock Enabled lines, which read No
    // without their record.
    EXPECT_EQ(BuildDatabaseReport(kReportSystem), expected);
}

TEST(ReportHelpers, BaudRates)
{
    // Codes 0 to 9 give the rates in this order, with 50 last at code 9; 10, -1 and 255 give an
    // empty text.
    const std::pair<int, const char*> cases[] = {{0, "110"},   {1, "150"},    {2, "300"}, {3, "600"},
                                                 {4, "1200"},  {5, "2400"},   {6, "4800"}, {7, "9600"},
                                                 {8, "19200"}, {9, "50"},     {10, ""},   {-1, ""}, {255, ""}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(BaudRateText(code), text) << code;
}

}  // namespace
