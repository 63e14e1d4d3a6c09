// The report reader as a whole: a project exported and imported into an
// empty one comes back byte for byte; sections, column lines and line ends;
// questions and their answers; a file read whole and refused whole.

#include "plintvlr/tables/report_reader.h"

#include "import_fixture.h"
#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tests/heard_answers.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/db/tests/power_failure.h"
#include "plintvlr/tables/import_string_ids.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

void ImportFixture::MakeEditorProject(const std::string& name)
{
    CreateAndOpen(name, 14);
    PutPortProtocols({kPortA, kPortB});
    Reopen();

    // Comms blocks: every type on both channels. They come before the tags
    // that read through them: a tag naming a block the project does not
    // hold keeps that number from a new block.
    for (int type = 0; type < cbClass::kTypeCount; ++type) {
        for (int channel = 0; channel < 2; ++channel) {
            const auto number = static_cast<std::uint16_t>(1 + type * 2 + channel);
            cbClass block(number);
            const int protocol = channel ? kPortB : kPortA;
            block.SetProtocol(static_cast<std::uint8_t>(protocol));
            ASSERT_TRUE(block.ParseRemoteAddress(channel ? "4-0" + std::to_string(100 + number) : "D0" + std::to_string(100 + number), protocol));
            block.SetTypeIndex(type, channel);
            block.SetPanelAddress(static_cast<std::uint16_t>(100 * number), number % 3 != 0);
            block.SetPointCount(static_cast<std::uint16_t>(number * 3));
            block.SetFrequencyIndex(number % 16);
            ASSERT_EQ(block.Write(Db()), 0);
        }
    }

    atag level;  // Unsigned Word on channel A, refresh and frequency, units
    level.SetName("LEVEL");
    SetPlcAddress(level, 0, "D0012", kPortA, kChannelA);
    level.SetRefresh(kRefreshPageChange);
    level.SetFrequency(150);
    level.SetUnits("m");
    PutAnalog(level);

    atag temp;  // Signed Word, two decimals, linear on channel B, alarm High not printed, a register output
    temp.SetName("TEMP");
    temp.SetDataType(kTypeSignedWord);
    temp.SetDecimals(2);
    SetPlcAddress(temp, 0, "1-0040", kPortB, kChannelB);
    Register(temp, kOutputAddress, 12);
    temp.SetFlag(kAtagOutput | kAtagScaling | kAtagAlarm);
    temp.SetReadAfterWrite(1);
    temp.SetScaling(kScalingLinear);
    temp.SetScaleRange(std::int32_t{1000}, -1000, 12345, -5);
    temp.SetAlarmType('b');
    temp.SetAlarmLimits(std::int32_t{5}, -12345);
    PutAnalog(temp);

    atag count;  // Unsigned Dword on an internal register, scaled, one decimal, internal frequency, alarm Low
    count.SetName("COUNT");
    count.SetDataType(kTypeUnsignedDword);
    count.SetDecimals(1);
    Register(count, 0, 12);
    count.SetFlag(kAtagScaling | kAtagAlarm);
    count.SetScaling('A');
    count.SetScaleRange(std::uint32_t{4294967295u}, 0u, 4000000000u, 7u);
    count.SetAlarmType('C');
    count.SetAlarmLimits(std::uint32_t{4294967295u}, 1u);
    count.SetFrequency(255);
    PutAnalog(count);

    atag flow;  // Signed Dword from a comms block, the whole range, alarm High Low printed
    flow.SetName("FLOW");
    flow.SetDataType(kTypeSignedDword);
    flow.SetDecimals(3);
    const std::uint8_t block[] = {5, 0, 0, 0};
    flow.SetAddress(0, block, 4, kAddressCommsBlock);
    flow.SetFlag(kAtagScaling | kAtagAlarm);
    flow.SetScaling('A');
    flow.SetScaleRange(std::int32_t{2147483647}, std::int32_t{-2147483647 - 1}, 2147483647, -2147483647 - 1);
    flow.SetAlarmType('A');
    flow.SetAlarmLimits(std::int32_t{100}, -100);
    PutAnalog(flow);

    atag ratio;  // Floating Point: limits that six decimals would lose, alarm High High
    ratio.SetName("RATIO");
    ratio.SetDataType(kTypeFloat);
    ratio.SetDecimals(2);
    SetPlcAddress(ratio, 0, "M0100", kPortA, kChannelA);
    ratio.SetFlag(kAtagScaling | kAtagAlarm);
    ratio.SetScaling('A');
    ratio.SetScaleRange(12.5f, -1.0f, 0.1234567f, 1e-7f);
    ratio.SetAlarmType('D');
    ratio.SetAlarmLimits(3.0f, 1.0f / 3.0f);
    PutAnalog(ratio);

    atag batch;  // Text of 12 characters, a recipe tag: no input
    batch.SetName("BATCH");
    batch.SetDataType(kTypeText);
    batch.SetInternalAddress(0, 12);
    batch.SetRecipeTag(true);
    batch.SetAddress(0, nullptr, 0, kAddressPlc);
    PutAnalog(batch);

    atag recipe;  // an Unsigned Word recipe tag
    recipe.SetName("SPEED_SET");
    recipe.SetRecipeTag(true);
    recipe.SetAddress(0, nullptr, 0, kAddressPlc);
    PutAnalog(recipe);

    const std::pair<const char*, char> letters[] = {{"DEV", 'f'}, {"LOWLOW", 'E'}, {"QUIET", 'g'}};
    for (const auto& [tagName, letter] : letters) {  // the other alarm letters
        atag tag;
        tag.SetName(tagName);
        tag.SetDecimals(1);
        Register(tag, 0, 20);
        tag.SetFlag(kAtagAlarm);
        tag.SetAlarmType(static_cast<std::uint8_t>(letter));
        tag.SetAlarmLimits(std::uint32_t{900}, 100u);
        PutAnalog(tag);
    }

    atag setpoint;  // input on B, output on A, both protocol addresses
    setpoint.SetName("SETPOINT");
    setpoint.SetDataType(kTypeSignedWord);
    SetPlcAddress(setpoint, 0, "2-0001", kPortB, kChannelB);
    SetPlcAddress(setpoint, kOutputAddress, "D0100", kPortA, kChannelA);
    setpoint.SetFlag(kAtagOutput);
    setpoint.SetRefresh(kRefreshContinuously);
    PutAnalog(setpoint);

    atag back;  // input on A, output on B
    back.SetName("FEEDBACK");
    SetPlcAddress(back, 0, "D0101", kPortA, kChannelA);
    SetPlcAddress(back, kOutputAddress, "3-0007", kPortB, kChannelB);
    back.SetFlag(kAtagOutput);
    back.SetReadAfterWrite(1);
    PutAnalog(back);

    dtag pump;  // single bit, alarm on status 1 printed
    pump.SetName("PUMP");
    SetPlcAddress(pump, 0, "D0001", kPortA, kChannelA);
    pump.SetStatusText0("Stopped");
    pump.SetStatusText1("Running");
    pump.SetAlarmFlags(false, false, true, false, false, true);
    PutDigital(pump);

    dtag valve;  // double bit on channel B, alarms on 0 and 3 printed, a register output
    valve.SetName("VALVE");
    SetPlcAddress(valve, 0, "2-0010", kPortB, kChannelB);
    SetPlcAddress(valve, 1, "2-0011", kPortB, kChannelB);
    Register(valve, kOutputAddress, 7);
    valve.SetFlag(kDtagSecondInput | kDtagOutput);
    for (int i = 0; i < 4; ++i)
        valve.SetStatusText(i, std::string("S") + char('0' + i));
    valve.SetAlarmFlags(false, true, false, false, true, true);
    valve.SetRefresh(kRefreshContinuously);
    PutDigital(valve);

    dtag door;  // an event tag
    door.SetName("DOOR");
    Register(door, 0, 40);
    door.SetAlarmFlags(true, false, false, false, false, true);
    PutDigital(door);

    dtag mode;  // a recipe tag with its state texts
    mode.SetName("MODE");
    mode.SetRecipeTag(true);
    mode.SetAddress(0, nullptr, 0, kAddressPlc);
    mode.SetStatusText0("Auto");
    mode.SetStatusText1("Manual");
    mode.SetAlarmFlags(false, false, false, false, false, false);
    PutDigital(mode);

    dtag fault;  // three alarms not printed, a protocol output on B
    fault.SetName("FAULT");
    SetPlcAddress(fault, 0, "M0002", kPortA, kChannelA);
    SetPlcAddress(fault, kOutputAddress, "3-0005", kPortB, kChannelB);
    fault.SetFlag(kDtagSecondInput);
    SetPlcAddress(fault, 1, "M0003", kPortA, kChannelA);
    fault.SetFlag(kDtagOutput);
    fault.SetReadAfterWrite(1);
    fault.SetStatusText(2, "Two");
    fault.SetAlarmFlags(false, true, true, true, false, false);
    fault.SetFrequency(30);
    PutDigital(fault);

    const std::uint16_t last = static_cast<std::uint16_t>(qsGlobals::GetPanelLimit(14, 0));
    cbClass top(last);  // the highest number the panel has
    ASSERT_TRUE(top.ParseRemoteAddress("M0001", kPortA));
    top.SetTypeIndex(1, 0);
    top.SetPanelAddress(32767, true);
    top.SetPointCount(65535);
    ASSERT_EQ(top.Write(Db()), 0);

    ovClass tanks(1);  // analog and digital members, the tenth too
    tanks.SetName("Tanks");
    tanks.SetMember(0, 1);
    tanks.SetMember(1, 0x8002);
    tanks.SetMember(9, 5);
    ASSERT_EQ(tanks.Save(Db()), 0);
    ovClass spare(3);
    spare.SetName("Spare");
    ASSERT_EQ(spare.Save(Db()), 0);

    PutTable(1, "States", kMsgTypeUnsignedWord, 0, {{0, "Off"}, {1, "On"}, {2, "Fault"}});
    PutTable(2, "Levels", kMsgTypeSignedWord, 2, {{-5, "Low"}, {5, "Normal"}, {123, "High\r\nalarm"}});
    PutTable(3, "Big", kMsgTypeUnsignedDword, 1, {{4000000000.0L, "Huge"}, {7, "On"}});
    PutTable(4, "Signed", kMsgTypeSignedDword, 3, {{-70000, "Minus"}});
    PutTable(5, "Ratios", kMsgTypeFloat, 2, {{0.5L, "Half"}, {12.345L, "Odd"}, {-0.1L, "Low"}});
    PutTable(6, "Bits", kMsgTypeDigital, 0, {{0, "Off"}, {1, "On"}});
    PutTable(7, "Empty", kMsgTypeUnsignedWord, 0, {});
    PackMessageTextPool(Db());
    Reopen();
}

namespace {

class ReportReaderTest : public ImportFixture {};

constexpr int kTables[] = {kTableAnalogTags, kTableDigitalTags, kTableCommsBlocks, kTableMessages,
                           kTableOverviewGroups};

TEST_F(ReportReaderTest, AnExportedProjectComesBackByteForByte)
{
    MakeEditorProject("SOURCE");
    const std::string report = BuildDatabaseReport(kImportAll);
    std::map<int, TableRecords> source;
    for (int table : kTables)
        source[table] = Records(table);
    const std::vector<std::uint8_t> pool = TextPool();
    ASSERT_FALSE(pool.empty());

    MakeTarget("TARGET");
    const std::vector<std::string> lines = Import(report);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
    EXPECT_TRUE(HasLine(lines, "12 analog tags imported.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "15 comms blocks imported.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "5 digital tags imported.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "7 message tables imported.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "2 overview groups imported.")) << Joined(lines);
    for (int table : kTables)
        EXPECT_EQ(Records(table), source[table]) << "table " << table;
    EXPECT_EQ(TextPool(), pool);
    EXPECT_EQ(BuildDatabaseReport(kImportAll), report);

    // Again, Yes All once a section: every record overwritten and unchanged.
    const std::vector<std::string> again = Import(report, kImportAll,
                                                  {kAnswerYesAll, kAnswerYesAll, kAnswerYesAll, kAnswerYesAll,
                                                   kAnswerYesAll});
    EXPECT_TRUE(HasLine(again, "Analog tag LEVEL exists. Do you want to overwrite it?")) << Joined(again);
    EXPECT_TRUE(HasLine(again, "Analog tag FEEDBACK overwritten."));
    EXPECT_TRUE(HasLine(again, "Comms block 100 overwritten."));
    EXPECT_TRUE(HasLine(again, "Message table Empty overwritten."));
    EXPECT_TRUE(HasLine(again, "Overview group 3 overwritten."));
    EXPECT_TRUE(HasLine(again, "12 analog tags imported.")) << Joined(again);
    std::size_t overwritten = 0;
    for (const std::string& line : again)
        overwritten += line.ends_with(" overwritten.");
    EXPECT_EQ(overwritten, 12u + 15 + 5 + 7 + 2);
    for (int table : kTables)
        EXPECT_EQ(Records(table), source[table]) << "table " << table;
    EXPECT_EQ(TextPool(), pool);
}

class ReportRoundTripTest : public ImportFixture {
public:
    // The editor project with what it lacks: status texts of the full 32
    // characters on a tag with two inputs, message texts outside ASCII
    // (Latin-1 bytes).
    void MakeGraphicProject(const std::string& name)
    {
        MakeEditorProject(name);
        dtag circuit;
        circuit.SetName("CIRCUIT");
        SetPlcAddress(circuit, 0, "D0020", kPortA, kChannelA);
        SetPlcAddress(circuit, 1, "2-0021", kPortB, kChannelB);
        circuit.SetFlag(kDtagSecondInput);
        circuit.SetStatusText(0, "Kreis 1 offen, Ventil 4 zu, AAAA");
        circuit.SetStatusText(1, "Kreis 1 offen, Ventil 4 auf, BBB");
        circuit.SetStatusText(2, "Kreis 1 zu, Ventil 4 zu, CCCCCCC");
        circuit.SetStatusText(3, "Kreis 1 zu, Ventil 4 auf, DDDDDD");
        circuit.SetAlarmFlags(false, true, false, true, false, true);
        PutDigital(circuit);
        PutTable(8, "T\xFCren", kMsgTypeUnsignedWord, 0, {{0, "geschlossen"}, {1, "ge\xF6" "ffnet"}, {2, "schlie\xDF" "t"}});
        PackMessageTextPool(Db());
        Reopen();
    }

    // A text panel: protocol addresses only (no registers or comms blocks), one port.
    void MakeTextProject(const std::string& name)
    {
        CreateAndOpen(name, 16);
        PutPortProtocols({kPortA});
        Reopen();
        atag level;
        level.SetName("LEVEL");
        SetPlcAddress(level, 0, "D0012", kPortA, kChannelA);
        SetPlcAddress(level, kOutputAddress, "D0013", kPortA, kChannelA);
        level.SetFlag(kAtagOutput | kAtagAlarm);
        level.SetDecimals(1);
        level.SetAlarmType('A');
        level.SetAlarmLimits(std::uint32_t{900}, 100u);
        PutAnalog(level);
        atag speed;
        speed.SetName("SPEED_SET");
        speed.SetRecipeTag(true);
        speed.SetAddress(0, nullptr, 0, kAddressPlc);
        PutAnalog(speed);
        dtag mode;
        mode.SetName("MODE");
        mode.SetRecipeTag(true);
        mode.SetAddress(0, nullptr, 0, kAddressPlc);
        mode.SetStatusText0("Automatikbetrieb mit Freigabe 01");
        mode.SetStatusText1("Handbetrieb ohne Freigabe, Stufe");
        mode.SetAlarmFlags(false, false, false, false, false, false);
        PutDigital(mode);
        dtag pump;
        pump.SetName("PUMP");
        SetPlcAddress(pump, 0, "M0001", kPortA, kChannelA);
        SetPlcAddress(pump, 1, "M0002", kPortA, kChannelA);
        pump.SetFlag(kDtagSecondInput);
        for (int i = 0; i < 4; ++i)
            pump.SetStatusText(i, std::string(32, static_cast<char>('a' + i)));
        pump.SetAlarmFlags(false, false, true, true, false, true);
        PutDigital(pump);
        Reopen();
    }

    // The editor project with numbers left free by deleted tags.
    void MakeProjectWithGaps(const std::string& name)
    {
        MakeGraphicProject(name);
        atag count;
        ASSERT_TRUE(count.Read(3));
        ASSERT_TRUE(count.Delete());
        ASSERT_NE(Db().GetAnalogRegistry()->Remove("COUNT", 1), 0u);
        dtag door;
        ASSERT_TRUE(door.Read(3));
        ASSERT_TRUE(door.Delete());
        ASSERT_NE(Db().GetDigitalRegistry()->Remove("DOOR", 0), 0u);
        Reopen();
    }
};

// A project written with every section and imported into a new empty project
// of its type comes back: record for record and byte for byte where its
// numbers run without gaps (the import numbers anew in name order of the
// file), and as the same report where numbers were left free.
TEST_F(ReportRoundTripTest, AProjectComesBackThroughItsReport)
{
    struct Case {
        const char* what;
        int panelType;
        unsigned sections;
        void (ReportRoundTripTest::*make)(const std::string&);
        bool sameNumbers;
    };
    const Case cases[] = {
        {"graphic panel, every column kind", 14, kImportAll, &ReportRoundTripTest::MakeGraphicProject, true},
        {"text panel, tags only", 16, kReportAnalog | kReportDigital, &ReportRoundTripTest::MakeTextProject, true},
        {"graphic panel with deleted tags", 14, kImportAll, &ReportRoundTripTest::MakeProjectWithGaps, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        (this->*c.make)("SRC" + std::to_string(n));
        const std::string report = BuildDatabaseReport(c.sections);
        std::map<int, TableRecords> source;
        for (int table : kTables)
            source[table] = Records(table);
        const std::vector<std::uint8_t> pool = TextPool();

        CreateAndOpen("DST" + std::to_string(n), c.panelType);
        PutPortProtocols(c.panelType == 16 ? std::initializer_list<std::int16_t>{kPortA}
                                           : std::initializer_list<std::int16_t>{kPortA, kPortB});
        Reopen();
        const std::vector<std::string> lines = Import(report, c.sections);
        for (const std::string& line : lines) {
            // Every text project has the read-only system tag, which is never replaced.
            if (line.find("read-only") != std::string::npos || line == "1 analog tag skipped.")
                continue;
            EXPECT_EQ(line.find("skipped"), std::string::npos) << Joined(lines);
            EXPECT_EQ(line.find("left out"), std::string::npos) << line;
        }
        EXPECT_EQ(BuildDatabaseReport(c.sections), report);
        if (c.sameNumbers) {
            for (int table : kTables)
                EXPECT_EQ(Records(table), source[table]) << "table " << table;
            EXPECT_EQ(TextPool(), pool);
        }
    }
}

// A tag an earlier version stored with its tag name as typed, in lower case,
// on a protocol that reads letters in upper case: the report writes the one
// form the address is stored in, so the import stores that form and its
// report is the same again.
TEST_F(ReportRoundTripTest, AnAddressStoredInLowerCaseIsReportedInItsStoredForm)
{
    CreateAndOpen("LOWER", 14);
    PutPortProtocols({3});
    Reopen();
    atag speed;
    speed.SetName("MIXSPD");
    const std::vector<std::uint8_t> typed = {1, 'M', 'I', 'X', 'S', 'P', 'D', 'r', 0};
    speed.SetAddress(0, typed.data(), typed.size(), kAddressPlc);
    speed.SetAddressChannel(0, kChannelA);
    speed.SetFlag(kTagFlagChannels);
    PutAnalog(speed);
    Reopen();
    const std::string report = BuildDatabaseReport(kReportAnalog);
    EXPECT_NE(report.find("\nMIXSPD\t01:MIXSPDR\tA\t"), std::string::npos) << report;

    CreateAndOpen("UPPER", 14);
    PutPortProtocols({3});
    Reopen();
    const std::vector<std::string> lines = Import(report, kReportAnalog);
    EXPECT_TRUE(HasLine(lines, "1 analog tag imported.")) << Joined(lines);
    atag imported;
    ASSERT_TRUE(imported.Read(1));
    const remote_address& input = imported.Address(0);
    EXPECT_EQ(std::vector<std::uint8_t>(input.GetData(), input.GetData() + input.GetLength()),
              (std::vector<std::uint8_t>{1, 'M', 'I', 'X', 'S', 'P', 'D', 'R', 0}));
    EXPECT_EQ(BuildDatabaseReport(kReportAnalog), report);
}

// Lines, sections and what each section counts.
TEST_F(ReportReaderTest, SectionsAndLines)
{
    struct Case {
        const char* what;
        std::string text;
        unsigned sections;
        std::vector<std::string> lines;
    };
    const std::string analog = "NEW\tR0001\tA\t\tA\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\t"
                               "None\tNo\t0\t0";
    const Case cases[] = {
        {"lines before the first section and \\Sysdata count as non-importable records, a record a run of lines",
         "stray\r\nlines\r\n\\Analog\r\n!Tag Name\r\n" + analog + "\r\n\\Sysdata\r\nDatabase Information\r\n"
         "DatabaseName\tX\r\nPanel Type\t14\r\n\r\nSystem Passwords\r\nLevel 1\t\r\n\r\n\r\nClock Communications\r\n",
         kImportAll,
         {"1 non-importable record skipped.", "Importing analog tags ...", "1 analog tag imported.",
          "3 non-importable records skipped."}},
        {"section words in any case, \\Comms is the comms blocks", "\\ANALOG\r\n\\Comms\r\n\\oVeRvIeW\r\n",
         kImportAll,
         {"Importing analog tags ...", "Importing comms blocks ...", "Importing overview groups ..."}},
        {"a switched-off section shows only its skipped total", "\\Analog\r\n" + analog + "\r\n" + analog + "\r\n",
         kReportDigital, {"Importing analog tags ...", "2 analog tags skipped."}},
        {"a switched-off message section counts its tables, not their rows",
         "\\Message\r\nPumps\t0\tDigital\t00\toff\t4\t3\r\nPumps\t0\tDigital\t01\ton\t4\t2\r\n"
         "PUMPS\t0\tDigital\t02\tfault\t4\t5\r\nPumps\t" + std::string(5000, 'x') + "\r\n"
         "Valves\t0\tUnsigned Word\t1\tshut\t1\t4\r\n",
         kReportAnalog, {"Importing message tables ...", "2 message tables skipped."}},
        {"a name alone has too few fields", "\\Digital\r\nLONELY\r\n", kImportAll,
         {"Importing digital tags ...", "Line 2: Digital tag LONELY skipped: too few fields.",
          "1 digital tag skipped."}},
        {"column lines and empty lines never count", "\\Analog\r\n!x\r\n\r\n\n!y\r\n", kImportAll,
         {"Importing analog tags ..."}},
        {"a last line without its line end", "\\Analog\r\n" + analog, kImportAll,
         {"Importing analog tags ...", "1 analog tag imported."}},
        {"LF alone ends lines too", "\\Analog\n" + analog + "\n", kImportAll,
         {"Importing analog tags ...", "1 analog tag imported."}},
        {"CR alone ends no line: one line, no section", "\\Analog\r" + analog + "\r", kImportAll,
         {"Importing analog tags ..."}},
        {"an empty file", "", kImportAll, {}},
        {"a line with a NUL byte", "\\Analog\r\nNUL\t" + std::string(1, '\0') + "\r\n", kImportAll,
         {"Importing analog tags ...", "Line 2: Analog tag NUL skipped: the line holds a NUL byte.",
          "1 analog tag skipped."}},
        {"a line longer than 4096 bytes", "\\Digital\r\nLONG\t" + std::string(5000, 'x') + "\r\n", kImportAll,
         {"Importing digital tags ...", "Line 2: Digital tag LONG skipped: the line is longer than 4096 bytes.",
          "1 digital tag skipped."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeTarget("T" + std::to_string(++n));
        EXPECT_EQ(Import(c.text, c.sections), c.lines);
    }
}

// What lists tags (the recipe group editor) hears when a section of analog
// or digital tags ends, and only then.
TEST_F(ReportReaderTest, TheEndOfEachTagSectionIsTold)
{
    MakeTarget("T");
    RecordingOwner owner;
    TReportReader reader(owner, nullptr);
    reader.Begin("\\Analog\r\n\\Comms\r\n\\Digital\r\nLONELY\r\n\\Overview\r\n\\Analog\r\n", kImportAll);
    reader.Read(3);
    EXPECT_EQ(owner.tagSections, 1) << "the analog section ended at the comms section";
    reader.Read();
    EXPECT_EQ(owner.tagSections, 3) << "the digital section, and the last analog one at the end";
}

// Yes All holds to the end of its section; an answer resumes with the next
// line; Never skips the rest of the section; the next section asks again.
TEST_F(ReportReaderTest, AnswersAndTheirReach)
{
    auto tag = [](const std::string& name, int reg) {
        return name + "\tR" + std::to_string(1000 + reg) +
               "\tA\t\tA\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0\r\n";
    };
    MakeTarget("ANSWERS");
    const std::string first = "\\Analog\r\n" + tag("A", 1) + tag("B", 2) + tag("C", 3) + "\\Digital\r\n";
    Import(first);
    const std::string changed = "\\Analog\r\n" + tag("A", 5) + tag("B", 6) + tag("C", 7) + tag("D", 8);

    RecordingOwner owner;
    TReportReader reader(owner, nullptr);
    reader.Begin(changed, kImportAll);
    ASSERT_EQ(reader.Read(), TReportReader::TState::Question);
    EXPECT_EQ(reader.LinesRead(), 2) << "the question's record is line 2";
    EXPECT_EQ(owner.lines.back(), "Analog tag A exists. Do you want to overwrite it?");
    reader.Answer(kAnswerNo);
    EXPECT_EQ(owner.lines.back(), "Analog tag A skipped.");
    ASSERT_EQ(reader.Read(), TReportReader::TState::Question);
    EXPECT_EQ(reader.LinesRead(), 3) << "No resumes with the next line";
    reader.Answer(kAnswerYesAll);
    EXPECT_EQ(reader.Read(), TReportReader::TState::Idle) << "Yes All asks no more in the section";
    EXPECT_TRUE(HasLine(owner.lines, "Analog tag B overwritten."));
    EXPECT_TRUE(HasLine(owner.lines, "Analog tag C overwritten."));
    EXPECT_TRUE(HasLine(owner.lines, "1 analog tag skipped."));
    EXPECT_TRUE(HasLine(owner.lines, "3 analog tags imported."));
    atag a;
    ASSERT_TRUE(a.Read(1));
    EXPECT_EQ(a.Address(0).ByteAt(0), 1001 & 0xFF) << "No left A as it was";
    atag c;
    ASSERT_TRUE(c.Read(3));
    EXPECT_EQ(c.Address(0).ByteAt(0), 1007 & 0xFF);

    // Never: the rest of the section is skipped with a line each, unasked.
    const std::vector<std::string> never = Import(changed, kImportAll, {kAnswerNever});
    EXPECT_TRUE(HasLine(never, "Analog tag A skipped."));
    EXPECT_TRUE(HasLine(never, "Analog tag C skipped."));
    EXPECT_TRUE(HasLine(never, "4 analog tags skipped.")) << "D was imported by Yes All";
}

TEST_F(ReportReaderTest, StoppingKeepsWhatWasStoredAndSaysWhere)
{
    MakeTarget("STOP");
    std::string text = "\\Analog\r\n";
    for (int i = 1; i <= 10; ++i)
        text += "T" + std::to_string(i) +
                "\tR0001\tA\t\tA\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0\r\n";
    RecordingOwner owner;
    TReportReader reader(owner, nullptr);
    reader.Begin(text, kImportAll);
    EXPECT_EQ(reader.Read(5), TReportReader::TState::Reading);
    EXPECT_EQ(reader.RunningCount(), "Importing analog tags ... 4");
    reader.Stop();
    EXPECT_EQ(reader.State(), TReportReader::TState::Idle);
    EXPECT_EQ(owner.lines.back(), "Import stopped at line 5 of 11.");
    EXPECT_TRUE(HasLine(owner.lines, "4 analog tags imported."));
    EXPECT_EQ(Db().GetAnalogRegistry()->Find("T4"), 4u);
    EXPECT_EQ(Db().GetAnalogRegistry()->Find("T5"), 0u);
}

// A comms block line under the number of a block deleted while a stored
// tag read through it, which it still does, is refused, naming the tag. A
// block the tags name before it is made is imported: one only the import's
// own tags name (also after a question ended the command that stored
// them), and one a stored tag named before the block was ever made.
TEST_F(ReportReaderTest, ABlockUnderADeletedNumberStillNamedIsRefusedNotOneNamedBeforeItIsMade)
{
    MakeTarget("HELD");
    cbClass old(3);
    old.SetProtocol(static_cast<std::uint8_t>(kPortA));
    ASSERT_EQ(old.Write(Db()), 0);
    atag feed;
    feed.SetName("FEED");
    const std::uint8_t throughBlock3[] = {3, 0, 0, 0};
    feed.SetAddress(0, throughBlock3, 4, kAddressCommsBlock);
    PutAnalog(feed);
    atag early;
    early.SetName("EARLY");
    const std::uint8_t throughBlock5[] = {5, 0, 0, 0};
    early.SetAddress(0, throughBlock5, 4, kAddressCommsBlock);
    PutAnalog(early);
    ASSERT_EQ(Db().DeleteCommsBlock(3), 0);

    const std::string tagColumns =
        "\tA\t\t\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0\r\n";
    const std::string report = "\\Analog\r\n"
                               "NEWT\tCBLOCK0004" + tagColumns +
                               "FEED\tCBLOCK0003" + tagColumns +
                               "\\Comm\r\n"
                               "3\tD0100\tA\tR\t101\t2\tRead\t1s\r\n"
                               "4\tD0200\tA\tR\t102\t4\tRead\t1s\r\n"
                               "5\tD0300\tA\tR\t103\t4\tRead\t1s\r\n";
    const std::vector<std::string> lines = Import(report, kImportAll, {kAnswerNo});
    EXPECT_TRUE(HasLine(lines, "Line 5: Comms block 3 skipped: its number is still named by Tag FEED: address, "
                               "and a new block would take that over."))
        << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "2 comms blocks imported.")) << Joined(lines);
    EXPECT_TRUE(Records(kTableCommsBlocks).count(4));
    EXPECT_TRUE(Records(kTableCommsBlocks).count(5));
    EXPECT_FALSE(Records(kTableCommsBlocks).count(3));
}

// An owner for imports that meet a dead or full disk: it keeps the lines and
// answers the save-failure question as told, counting how often it is asked.
class FailureOwner : public RecordingOwner {
public:
    explicit FailureOwner(bool goOn) : goOn_(goOn) {}
    bool GoOnAfterStoreFailure(const std::string& text) override
    {
        asked.push_back(text);
        return goOn_;
    }
    std::vector<std::string> asked;

private:
    bool goOn_;
};

// Runs an import to its end, every overwrite question answered alike.
void ImportAnswering(TImportOwner& owner, const std::string& report, int answer)
{
    TReportReader reader(owner, nullptr);
    reader.Begin(report, kImportAll);
    while (reader.Read() == TReportReader::TState::Question)
        reader.Answer(answer);
}

// An import into an empty project is stopped at each of its writes in turn:
// the process killed there, or every write failing from there on (a disk
// that fills). The program started afterwards opens the project with every
// table whole, and the same import run again (keeping what is there) gives
// the whole project.
TEST_F(ReportReaderTest, AnImportStoppedAtAnyWriteLeavesAProjectThatImportsWhole)
{
    MakeEditorProject("SOURCE");
    const std::string report = BuildDatabaseReport(kImportAll);
    std::map<int, TableRecords> source;
    for (int table : kTables)
        source[table] = Records(table);

    MakeTarget("TARGET");
    const std::string folder = Db().GetProjectFolder();
    Db().SetModified(false);
    _QSglobals.NewDatabase();
    const std::string saved = program_ + "/saved";
    std::filesystem::copy(folder, saved);
    // What a program started afterwards does; nothing of the stopped one's
    // state is saved on the way out.
    auto restart = [&] {
        Db().SetModified(false);
        _QSglobals.NewDatabase();
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("TARGET"), 1);
        GetCbList().Load(db);
        GetOvList().Load(db);
    };
    auto restore = [&] {
        Db().SetModified(false);
        _QSglobals.NewDatabase();
        std::filesystem::remove_all(folder);
        std::filesystem::copy(saved, folder);
        restart();
    };

    restore();
    FileFaults::CountChanges();
    {
        RecordingOwner owner;
        ImportAnswering(owner, report, kAnswerNever);
    }
    const int changes = FileFaults::ChangesCounted();
    FileFaults::Reset();
    ASSERT_GT(changes, 100);
    for (int table : kTables)
        ASSERT_EQ(Records(table), source[table]) << "table " << table;

    for (int fullDisk = 0; fullDisk <= 1; ++fullDisk) {
        for (int n = 1; n <= changes; ++n) {
            const std::string where = (fullDisk ? "disk full from change " : "killed at change ") + std::to_string(n);
            restore();
            if (fullDisk)
                FileFaults::FailAllWritesFrom(n);
            else
                FileFaults::KillAt(n);
            {
                FailureOwner owner(false);
                ImportAnswering(owner, report, kAnswerNever);
                ASSERT_LE(owner.asked.size(), 1u) << where;
            }
            FileFaults::Reset();
            {
                ScriptedPrompts prompts;
                restart();
                // Only the journal of the slice the stop broke off speaks:
                // it takes that slice back.
                ASSERT_LE(prompts.Shown().size(), 1u) << where;
                for (const PromptRequest& shown : prompts.Shown())
                    ASSERT_EQ(shown.caption, "Change left half done") << where << ": " << shown.text;
            }
            // A stop within the journal's own head leaves one that cannot
            // say what it covers: that opening keeps it aside and is
            // read-only, and so is the next one until the engineer keeps
            // the tables as they are.
            if (Db().IsReadOnly()) {
                HeardAnswers answers;
                answers.Answer(true);
                restart();
                ASSERT_EQ(answers.Heard().size(), 1u) << where;
                ASSERT_TRUE(answers.Heard()[0].question) << where;
                ASSERT_FALSE(Db().IsReadOnly()) << where;
            }
            for (int table : kProjectTables) {
                const int handle = DfOpenReadOnly(folder + "/" + TableFileName(table));
                ASSERT_EQ(DfCheckChains(handle), DF_OK) << where << ", table " << table;
                DfClose(handle);
            }
            // Whatever was stored is a record the import makes.
            for (int table : kTables)
                for (const auto& [key, record] : Records(table))
                    ASSERT_EQ(record, source[table][key]) << where << ", table " << table << " key " << key;

            // Every record is there after the import runs again. (Where a
            // tag's registers lie depends on which tags were there before.)
            FailureOwner again(false);
            ImportAnswering(again, report, kAnswerNever);
            ASSERT_TRUE(again.asked.empty()) << where << ": " << (again.asked.empty() ? "" : again.asked[0]);
            for (int table : kTables) {
                const TableRecords records = Records(table);
                ASSERT_EQ(records.size(), source[table].size()) << where << ", table " << table;
                for (const auto& [key, record] : source[table])
                    ASSERT_EQ(records.count(key), 1u) << where << ", table " << table << " key " << key;
            }
        }
    }
}

// The report with field `field` of every record line of the named section
// changed, so that the records it gives differ from the report's own.
std::string ChangedIn(const std::string& report, const std::string& section, std::size_t field)
{
    std::string out;
    bool in = false;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find('\n', at);
        end = end == std::string::npos ? report.size() : end + 1;
        std::string line = report.substr(at, end - at);
        at = end;
        if (!line.empty() && line[0] == '\\')
            in = line.compare(1, section.size(), section) == 0;
        else if (in && !line.empty() && line[0] != '!' && line[0] != '\r' && line[0] != '\n') {
            std::size_t from = 0;
            for (std::size_t i = 0; i < field && from != std::string::npos; ++i)
                from = line.find('\t', from) == std::string::npos ? std::string::npos : line.find('\t', from) + 1;
            if (from != std::string::npos)
                line.insert(from, "x");
        }
        out += line;
    }
    return out;
}

// The report without every other record line of its tag and block
// sections: the records a project made from it lacks.
std::string EveryOtherRecord(const std::string& report)
{
    std::string out;
    bool halved = false;
    bool keep = true;
    std::size_t at = 0;
    while (at < report.size()) {
        std::size_t end = report.find('\n', at);
        end = end == std::string::npos ? report.size() : end + 1;
        const std::string line = report.substr(at, end - at);
        at = end;
        if (!line.empty() && line[0] == '\\')
            halved = line.compare(1, 7, "Message") != 0;
        else if (halved && !line.empty() && line[0] != '!' && line[0] != '\r' && line[0] != '\n' && !(keep = !keep))
            continue;
        out += line;
    }
    return out;
}

// How many records of a kind the lines say were imported: the totals of
// its sections, less what a later line says was put back of a section
// whose totals were said already (a section that runs on says its totals
// without them).
int SaidImported(const std::vector<std::string>& lines, const std::string& kind)
{
    int said = 0;
    int saidBefore = 0;
    const std::regex total("^([0-9]+) " + kind + "s? imported\\.$");
    const std::regex putBack("([0-9]+) " + kind + "s?[,. ]");
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, total)) {
            said += std::stoi(m[1]);
            saidBefore += std::stoi(m[1]);
        }
        const std::size_t back = line.find("was put back as it was before: ");
        if (back == std::string::npos)
            continue;
        const std::string rest = line.substr(back);
        if (std::regex_search(rest, m, putBack)) {
            const int taken = std::min(saidBefore, std::stoi(m[1]));
            said -= taken;
            saidBefore -= taken;
        }
    }
    return said;
}

// An import over a project's records, on a disk that fills at every tenth
// write (a full disk that still rewrites what a file holds, and one that
// refuses every write, which leaves its putting back to the next opening),
// the engineer going on after the refusal: every record said imported is
// stored as the import gives it, every other record is as it was, and the
// same import given again with room gives what an import with room gives.
TEST_F(ReportReaderTest, AnImportOnADiskThatFillsSaysOnlyWhatItStored)
{
    MakeEditorProject("SOURCE");
    const std::string report = BuildDatabaseReport(kImportAll);
    MakeTarget("TARGET");
    // The project holds half the tags and blocks of the report and every
    // message table, with other contents.
    {
        RecordingOwner owner;
        ImportAnswering(owner,
                        EveryOtherRecord(
                            ChangedIn(ChangedIn(ChangedIn(report, "Analog", 8), "Digital", 11), "Message", 4)),
                        kAnswerYesAll);
    }
    const std::string folder = Db().GetProjectFolder();
    // The records of the open project; a message table as what it says (its
    // rows with their texts), since the numbers its texts have in the pool
    // follow the order in which the tables were stored. The pool itself is
    // left out.
    const auto stored = [&] {
        std::map<int, TableRecords> records;
        for (int table : kProjectTables)
            records[table] = Records(table);
        records[kTableSystem].erase(kTextPoolRecord);
        pile pool;
        pool.Load();
        for (auto& [key, record] : records[kTableMessages]) {
            menv table(&pool, static_cast<std::int32_t>(key));
            EXPECT_TRUE(table.DecodeRecord(record, Quellstor(Db().GetPanelType()).IsLargeMemoryModel()));
            std::string said = table.GetName() + "|" + std::to_string(table.GetDecimals()) + "|" +
                               std::to_string(table.GetDataType());
            for (int i = 0; i < table.GetEntryCount(); ++i) {
                std::string text;
                pool.GetName(static_cast<std::uint32_t>(table.GetEntryTextNumber(i)), text);
                said += "|" + std::to_string(static_cast<double>(table.GetEntryValue(i))) + "=" + text + "/" +
                        std::to_string(table.GetEntryFlag(i));
            }
            record.assign(said.begin(), said.end());
        }
        return records;
    };
    const auto before = stored();
    Db().SetModified(false);
    _QSglobals.NewDatabase();
    const std::string saved = program_ + "/saved";
    std::filesystem::copy(folder, saved);
    auto restart = [&] {
        Db().SetModified(false);
        _QSglobals.NewDatabase();
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject("TARGET"), 1);
        GetCbList().Load(db);
        GetOvList().Load(db);
    };
    auto restore = [&] {
        Db().SetModified(false);
        _QSglobals.NewDatabase();
        std::filesystem::remove_all(folder);
        std::filesystem::copy(saved, folder);
        restart();
    };
    restore();
    FileFaults::CountChanges();
    {
        RecordingOwner owner;
        ImportAnswering(owner, report, kAnswerYesAll);
    }
    const int changes = FileFaults::ChangesCounted();
    FileFaults::Reset();
    const auto withRoom = stored();
    // The records of these kinds differ from the project's own (but a
    // message table without rows, which has no text to differ in).
    const std::pair<int, const char*> kinds[] = {
        {kTableAnalogTags, "analog tag"}, {kTableDigitalTags, "digital tag"}, {kTableMessages, "message table"}};
    std::map<int, int> alike;
    for (const auto& [table, kind] : kinds) {
        ASSERT_FALSE(withRoom.at(table).empty()) << kind;
        for (const auto& [key, record] : withRoom.at(table)) {
            const auto was = before.at(table).find(key);
            alike[table] += was != before.at(table).end() && was->second == record;
        }
        ASSERT_LE(alike[table], 1) << kind;
        if (table != kTableMessages) {
            ASSERT_LT(before.at(table).size(), withRoom.at(table).size()) << kind;
        }
    }

    // A full disk still rewrites what the tables hold: a refused change is
    // put back at once, and the import is given again in the same session
    // once there is room. A disk refusing every write leaves the putting
    // back to the next opening.
    struct Disk {
        const char* what;
        std::function<void(int)> fill;
        bool reopen;
    };
    const Disk disks[] = {
        {"a full disk", [](int n) { FileFaults::FillDiskFrom(n); }, false},
        {"a disk refusing every write", [](int n) { FileFaults::FailAllWritesFrom(n); }, true},
    };
    for (const auto& [disk, fill, reopen] : disks) {
        for (int n = 10; n <= changes; n += 10) {
            const std::string where = std::string(disk) + " from write " + std::to_string(n);
            restore();
            fill(n);
            FailureOwner owner(true);
            ImportAnswering(owner, report, kAnswerYesAll);
            FileFaults::Reset();
            // A table the change compacted needs room to be put back whole:
            // when the full disk has none, that waits for the next opening.
            if (reopen || Db().IsReadOnly())
                restart();
            const auto found = stored();
            // Each record the project held is as it was or as the import
            // gives it (tags and message tables stand on their own; what the
            // import gives a block or a group depends on the tags stored with
            // it). A new record takes the first free number, which depends on
            // the records stored before it.
            for (int table : {kTableAnalogTags, kTableDigitalTags, kTableMessages, kTableSystem}) {
                for (const auto& [key, record] : before.at(table)) {
                    const auto now = found.at(table).find(key);
                    ASSERT_NE(now, found.at(table).end()) << where << ", table " << table << " key " << key;
                    ASSERT_TRUE(now->second == record || now->second == withRoom.at(table).at(key))
                        << where << ", table " << table << " key " << key << "\n" << Joined(owner.lines);
                }
                ASSERT_LE(found.at(table).size(), withRoom.at(table).size()) << where << ", table " << table;
            }
            // Said imported: each record stored over one of the project's,
            // and each new one.
            for (const auto& [table, kind] : kinds) {
                int imported = static_cast<int>(found.at(table).size() - before.at(table).size());
                for (const auto& [key, record] : before.at(table))
                    imported += found.at(table).at(key) != record;
                const int said = SaidImported(owner.lines, kind);
                ASSERT_GE(said, imported) << where << ", " << kind << "\n" << Joined(owner.lines);
                ASSERT_LE(said, imported + alike[table]) << where << ", " << kind << "\n" << Joined(owner.lines);
            }
            // Given again with room: every record of the import, each of the
            // project's as the import gives it.
            {
                FailureOwner again(true);
                ImportAnswering(again, report, kAnswerYesAll);
                ASSERT_TRUE(again.asked.empty()) << where << ": " << again.asked[0];
            }
            const auto afterAgain = stored();
            for (int table : kProjectTables) {
                ASSERT_EQ(afterAgain.at(table).size(), withRoom.at(table).size()) << where << ", table " << table;
                if (table == kTableAnalogTags || table == kTableDigitalTags || table == kTableMessages) {
                    for (const auto& [key, record] : before.at(table))
                        ASSERT_EQ(afterAgain.at(table).at(key), withRoom.at(table).at(key))
                            << where << ", table " << table << " key " << key;
                }
            }
        }
    }
}

// An import read a slice at a time, as the dialog reads it between
// repaints, is one command while it reads on: a power failure at any of its
// syncs leaves the project as it was before the import or with all of it,
// never with the slices read so far.
TEST_F(ReportReaderTest, APowerFailureLeavesAnImportReadInSlicesWholeOrNotThere)
{
    MakeEditorProject("SOURCE");
    const std::string report = BuildDatabaseReport(kImportAll);
    MakeTarget("TARGET");
    const std::string folder = Db().GetProjectFolder();
    const auto stored = [&] {
        std::map<int, TableRecords> records;
        for (int table : kTables)
            records[table] = Records(table);
        return records;
    };
    const auto before = stored();

    std::map<int, TableRecords> after;
    EveryPowerFailure(
        PowerFailureRun(folder, program_ + "/kept"),
        [&] {
            {
                RecordingOwner owner;
                TReportReader reader(owner, nullptr);
                reader.Begin(report, kImportAll);
                int slices = 1;
                while (reader.Read(10) == TReportReader::TState::Reading)
                    ++slices;
                ASSERT_EQ(reader.State(), TReportReader::TState::Idle) << "nothing to ask in an empty project";
                ASSERT_GT(slices, 4);
            }
            after = stored();
            ASSERT_NE(after, before);
            Db().SetModified(false);
            _QSglobals.NewDatabase();
        },
        [&] {
            ScriptedPrompts shown;
            ASSERT_EQ(_QSglobals.NewDatabase().OpenProject("TARGET"), 1);
        },
        [&](const PowerFailureModel::State&, bool returned) {
            const auto found = stored();
            EXPECT_TRUE(found == before || found == after);
            if (returned) {
                EXPECT_EQ(found, after);
            }
            Db().SetModified(false);
            _QSglobals.NewDatabase();
        });
}

// On a full disk the first record that cannot be saved asks once, with the
// system's reason; the records after it that fail for that reason are only
// progress lines. Stop keeps what was stored; go on reads to the end.
TEST_F(ReportReaderTest, AFullDiskAsksOnceWhetherToGoOn)
{
    std::string text = "\\Analog\r\n";
    for (int i = 1; i <= 30; ++i)
        text += "T" + std::to_string(i) +
                "\tR0001\tA\t\tA\tIf Displayed\t0s\tNo\t\tUnsigned Word\tNo\t0\t0\tNo\tNo\t0\t0\t0\t0\tNone\tNo\t0\t0\r\n";
    for (bool goOn : {true, false}) {
        MakeTarget(goOn ? "GOON" : "STOP");
        // Room for a few records, then none.
        FileFaults::FailAllWritesFrom(10);
        FailureOwner owner(goOn);
        ScriptedPrompts prompts;
        TReportReader reader(owner, nullptr);
        reader.Begin(text, kImportAll);
        while (reader.Read() == TReportReader::TState::Question)
            reader.Answer(kAnswerNo);
        FileFaults::Reset();
        EXPECT_TRUE(prompts.Shown().empty()) << prompts.Shown()[0].text;
        ASSERT_EQ(owner.asked.size(), 1u) << owner.asked[0] << "\n--\n" << owner.asked[1];
        EXPECT_NE(owner.asked[0].find("No space left on device"), std::string::npos) << owner.asked[0];
        std::size_t refused = 0;
        for (const std::string& line : owner.lines)
            refused += line.find("could not be stored") != std::string::npos;
        // The records stored before the refusal went with its command: put
        // back, and said so. What is stored is what a later opening finds.
        Db().SetModified(false);
        _QSglobals.NewDatabase();
        ASSERT_EQ(_QSglobals.NewDatabase().OpenProject(goOn ? "GOON" : "STOP"), 1);
        const int stored = static_cast<int>(Records(kTableAnalogTags).size());
        EXPECT_EQ(SaidImported(owner.lines, "analog tag"), stored) << Joined(owner.lines);
        EXPECT_NE(Joined(owner.lines).find("was put back as it was before: "),
                  std::string::npos)
            << Joined(owner.lines);
        if (goOn) {
            EXPECT_TRUE(HasLine(owner.lines, std::to_string(30 - stored) + " analog tags skipped.")) << Joined(owner.lines);
        } else {
            EXPECT_EQ(refused, 1u) << Joined(owner.lines);
            EXPECT_TRUE(owner.lines.back().starts_with("Import stopped at line ")) << Joined(owner.lines);
        }
        // The next failure of a put outside an import is the box again.
        EXPECT_EQ(reader.State(), TReportReader::TState::Idle);
    }
}

TEST_F(ReportReaderTest, AFileIsReadWholeOrNotAtAll)
{
    MakeTarget("FILES");
    std::string text;
    int reason = 0;
    EXPECT_FALSE(TReportReader::ReadFile(program_ + "/missing.rpt", text, reason));
    EXPECT_EQ(reason, kStrImportCannotOpen);
    const std::string large = program_ + "/large.rpt";
    {
        std::string big(static_cast<std::size_t>(kMaxReportFile) + 1, '\n');
        ASSERT_TRUE(WriteWholeFile(large, big));
    }
    EXPECT_FALSE(TReportReader::ReadFile(large, text, reason));
    EXPECT_EQ(reason, kStrImportTooLarge);
    EXPECT_TRUE(text.empty());
    std::filesystem::remove(large);
    const std::string small = program_ + "/small.rpt";
    ASSERT_TRUE(WriteWholeFile(small, "\\Analog\r\n"));
    EXPECT_TRUE(TReportReader::ReadFile(small, text, reason));
    EXPECT_EQ(text, "\\Analog\r\n");
}

}  // namespace
