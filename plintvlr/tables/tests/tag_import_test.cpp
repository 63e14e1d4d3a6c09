// Analog and digital tag lines: what each column becomes, every refusal with
// its line, and a refused or failed record leaving no trace.

#include "plintvlr/tables/tag_import.h"

#include "import_fixture.h"
#include "plintvlr/db/tag_registry.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <vector>

namespace {

std::string Join(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + fields[i];
    return line;
}

// An analog tag line: an Unsigned Word on register 1, with columns replaced.
std::string Analog(const std::map<int, std::string>& set = {})
{
    std::vector<std::string> f = {"A", "R0001", "A", "", "A", "If Displayed", "0s", "No", "", "Unsigned Word", "No",
                                  "0", "0", "No", "No", "0", "0", "0", "0", "None", "No", "0", "0"};
    for (const auto& [i, v] : set)
        f[static_cast<std::size_t>(i)] = v;
    return Join(f);
}

std::string Digital(const std::map<int, std::string>& set = {})
{
    std::vector<std::string> f = {"D", "B0001", "A", "", "A", "", "A", "No", "If Displayed", "0s", "No",
                                  "", "No", "", "No", "", "No", "", "No", "No", "No"};
    for (const auto& [i, v] : set)
        f[static_cast<std::size_t>(i)] = v;
    return Join(f);
}

class TagImportTest : public ImportFixture {
protected:
    std::vector<std::string> ImportAnalog(const std::string& line, std::vector<int> answers = {})
    {
        return Import("\\Analog\r\n" + line + "\r\n", kImportAll, answers);
    }
    std::vector<std::string> ImportDigital(const std::string& line, std::vector<int> answers = {})
    {
        return Import("\\Digital\r\n" + line + "\r\n", kImportAll, answers);
    }
    // No name, no record, no run: nothing of a refused tag.
    void ExpectNoTrace(const char* name)
    {
        EXPECT_EQ(Db().GetAnalogRegistry()->Find(name), 0u);
        EXPECT_EQ(Db().GetDigitalRegistry()->Find(name), 0u);
        EXPECT_TRUE(Records(kTableAnalogTags).empty());
        EXPECT_TRUE(Records(kTableDigitalTags).empty());
        EXPECT_FALSE(Db().GetAnalogRegistry()->IsWordUsed(1));
    }
};

// Each hostile line is refused with its line number, name and reason, and
// leaves nothing behind.
TEST_F(TagImportTest, RefusedTagLines)
{
    struct Case {
        bool digital;
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {false, Analog({{11, "2000000000"}}), "Line 2: Analog tag A skipped: Decimal Places \"2000000000\" is not 0 to 5."},
        {false, Analog({{11, "-1"}}), "Line 2: Analog tag A skipped: Decimal Places \"-1\" is not 0 to 5."},
        {false, Analog({{12, "33"}}), "Line 2: Analog tag A skipped: TxtDataLength \"33\" is not 0 to 32."},
        {false, Analog({{13, "Yes"}, {15, "123456789012345678901"}}),
         "Line 2: Analog tag A skipped: External Upr \"123456789012345678901\" is not 0 to 4294967295."},
        {false, Analog({{9, "Signed Word"}, {13, "Yes"}, {17, "2147483648"}}),
         "Line 2: Analog tag A skipped: Internal Upr \"2147483648\" is not -2147483648 to 2147483647."},
        {false, Analog({{13, "Yes"}, {18, "-1"}}), "Line 2: Analog tag A skipped: Internal Lwr \"-1\" is not 0 to 4294967295."},
        {false, Analog({{9, "Floating Point"}, {19, "High"}, {21, "1e39"}}),
         "Line 2: Analog tag A skipped: Alarms Upr Lmt \"1e39\" is no finite single-precision number."},
        {false, Analog({{19, "Low"}, {22, "low"}}), "Line 2: Analog tag A skipped: Alarms Lwr Lmt \"low\" is no number."},
        {false, Analog({{0, ""}}), "Line 2: Analog tag  skipped: the name is empty."},
        {false, Analog({{0, std::string(33, 'N')}}),
         "Line 2: Analog tag NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN skipped: the name is longer than 32 characters."},
        {false, Analog({{1, ""}}), "Line 2: Analog tag A skipped: Input \"\" is no address."},
        {false, Analog({{1, "Q12"}}), "Line 2: Analog tag A skipped: Input \"Q12\" is no address."},
        {true, Digital({{12, "Yes"}, {14, "Yes"}, {16, "Yes"}, {18, "Yes"}}),
         "Line 2: Digital tag D skipped: at most three alarm states may alarm."},
        {true, Digital({{1, "nowhere"}}), "Line 2: Digital tag D skipped: Input_1 \"nowhere\" is no address."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MakeTarget("R" + std::to_string(++n));
        const std::vector<std::string> lines = c.digital ? ImportDigital(c.line) : ImportAnalog(c.line);
        EXPECT_TRUE(HasLine(lines, c.expected)) << Joined(lines);
        EXPECT_TRUE(HasLine(lines, c.digital ? "1 digital tag skipped." : "1 analog tag skipped.")) << Joined(lines);
        ExpectNoTrace(c.digital ? "D" : "A");
    }
}

// An address is taken in the form the tag editor stores, and only when its
// text reads back as the same address: a text of a protocol that is not
// case-sensitive in upper case, and no PLC address that its report would
// write as a register name.
TEST_F(TagImportTest, AddressesAreTakenInTheFormTheEditorStores)
{
    // Channel A: protocol 150, "R" or "B" and a word ("R0012", the text of a
    // register too); channel B: a node and a tag name ("01:PUMP").
    StorePlcAddressFormat(150, std::string_view("\x02\x02RB\x29", 5), 1);
    CreateAndOpen("FORMS", 14);
    PutPortProtocols({150, 3});
    Reopen();
    const std::string report = Lines({
        "\\Analog",
        Analog({{0, "SPEED"}, {1, "01:mixSpdr"}, {2, "B"}}),
        Analog({{0, "SHORT"}, {1, "R12"}, {2, "A"}}),
        Analog({{0, "NONAME"}, {1, "01:"}, {2, "B"}}),
        Analog({{0, "OUT"}, {3, "R12"}, {4, "A"}}),
        "\\Digital",
        Digital({{0, "BIT"}, {1, "R12"}, {2, "A"}, {5, "2:cmd"}, {6, "B"}}),
    });
    const std::vector<std::string> lines = Import(report);
    EXPECT_TRUE(HasLine(lines, "Line 3: Analog tag SHORT skipped: Input \"R12\" is no address.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Line 4: Analog tag NONAME skipped: Input \"01:\" is no address.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Line 5: Analog tag OUT: Output \"R12\" is no address and is left out."))
        << Joined(lines);
    auto bytes = [](const tagbase& tag, int i) {
        const remote_address& address = tag.Address(i);
        return std::vector<std::uint8_t>(address.GetData(), address.GetData() + address.GetLength());
    };
    atag speed;
    ASSERT_TRUE(speed.Read(static_cast<std::int32_t>(Db().GetAnalogRegistry()->Find("SPEED"))));
    EXPECT_EQ(bytes(speed, 0), (std::vector<std::uint8_t>{1, 'M', 'I', 'X', 'S', 'P', 'D', 'R', 0}));
    atag out;
    ASSERT_TRUE(out.Read(static_cast<std::int32_t>(Db().GetAnalogRegistry()->Find("OUT"))));
    EXPECT_EQ(out.GetFlags() & kTagFlagOutput, 0);
    // A digital tag's registers are bits ("B0012"): R0012 is its PLC address.
    dtag bit;
    ASSERT_TRUE(bit.Read(static_cast<std::int32_t>(Db().GetDigitalRegistry()->Find("BIT") & kTagRefNumberMask)));
    EXPECT_EQ(bit.Address(0).GetKind(), kAddressPlc);
    EXPECT_EQ(bytes(bit, 0), (std::vector<std::uint8_t>{0, 12, 0}));
    EXPECT_EQ(bytes(bit, kOutputAddress), (std::vector<std::uint8_t>{2, 'C', 'M', 'D', 0}));
    StorePlcAddressFormat(150, "", 0);
}

// Fixed-point limits are read digit by digit, unsigned limits in full.
TEST_F(TagImportTest, LimitsAreStoredExactly)
{
    MakeTarget("LIMITS");
    const std::string lines = Analog({{0, "UW"}, {11, "2"}, {13, "Yes"}, {15, "4095"}, {16, "0"}, {17, "12.5"},
                                      {18, "1.239"}, {19, "High"}, {20, "Yes"}, {21, "0.29"}, {22, "0.07"}}) +
                              "\r\n" +
                              Analog({{0, "UD"}, {9, "Unsigned Dword"}, {13, "Yes"}, {15, "4294967295"},
                                      {17, "4294967295"}, {18, "4000000000"}, {19, "High"}, {21, "4294967295"}}) +
                              "\r\n" +
                              Analog({{0, "FL"}, {9, "Floating Point"}, {11, "3"}, {13, "Yes"}, {15, "12.5"},
                                      {16, "-1.000000"}, {17, "0.1234567"}, {18, "0.0000001"}});
    const std::vector<std::string> progress = Import("\\Analog\r\n" + lines + "\r\n");
    EXPECT_TRUE(HasLine(progress, "3 analog tags imported.")) << Joined(progress);
    atag uw;
    ASSERT_TRUE(uw.Read(1));
    EXPECT_EQ(uw.GetExternalUpper(), 4095u) << "external limits take no decimals";
    EXPECT_EQ(uw.GetInternalUpper(), 1250u);
    EXPECT_EQ(uw.GetInternalLower(), 123u) << "truncated";
    EXPECT_EQ(uw.GetAlarmUpper(), 29u) << "not 28";
    EXPECT_EQ(uw.GetAlarmLower(), 7u);
    EXPECT_EQ(uw.GetAlarmType(), 'B');
    atag ud;
    ASSERT_TRUE(ud.Read(2));
    EXPECT_EQ(ud.GetExternalUpper(), 4294967295u);
    EXPECT_EQ(ud.GetInternalUpper(), 4294967295u);
    EXPECT_EQ(ud.GetInternalLower(), 4000000000u);
    EXPECT_EQ(ud.GetAlarmUpper(), 4294967295u);
    EXPECT_EQ(ud.GetAlarmType(), 'b');
    atag fl;
    ASSERT_TRUE(fl.Read(3));
    EXPECT_EQ(fl.GetExternalUpper(), std::bit_cast<std::uint32_t>(12.5f)) << "floats take no decimals";
    EXPECT_EQ(fl.GetInternalUpper(), std::bit_cast<std::uint32_t>(0.1234567f));
    EXPECT_EQ(fl.GetInternalLower(), std::bit_cast<std::uint32_t>(1e-7f));
}

// The columns that depend on others: linear scaling, text sizes, recipe tags,
// channels, second inputs and words that are none of their table's.
TEST_F(TagImportTest, ColumnsThatDependOnOthers)
{
    MakeTarget("COLUMNS");
    const std::string text = "\\Analog\r\n" +
        Analog({{0, "LIN"}, {9, "Signed Word"}, {13, "Yes"}, {14, "Yes"}}) + "\r\n" +
        Analog({{0, "NOTLIN"}, {13, "Yes"}, {14, "Yes"}}) + "\r\n" +
        Analog({{0, "TEXT0"}, {9, "Text"}, {12, "0"}}) + "\r\n" +
        Analog({{0, "TEXT7"}, {9, "Text"}, {12, "7"}}) + "\r\n" +
        Analog({{0, "RECIPE"}, {1, "garbage"}, {10, "Yes"}}) + "\r\n" +
        Analog({{0, "ONB"}, {1, "1-0040"}, {2, "B"}, {3, "R0003"}, {4, "B"}, {5, "Sometimes"}}) + "\r\n" +
        Analog({{0, "BADOUT"}, {3, "???"}}) + "\r\n" +
        "\\Digital\r\n" +
        Digital({{0, "SINGLE"}, {3, ""}, {15, "ignored"}, {17, "ignored"}}) + "\r\n" +
        Digital({{0, "DOUBLE"}, {1, "2-0010"}, {2, "B"}, {3, "2-0011"}, {4, "B"}, {15, "two"}, {17, "three"}}) + "\r\n" +
        Digital({{0, "DRECIPE"}, {7, "Yes"}, {1, ""}, {11, "Auto"}, {13, "Manual"}}) + "\r\n" +
        Digital({{0, "EVENT"}, {19, "Yes"}, {20, "Yes"}}) + "\r\n";
    const std::vector<std::string> lines = Import(text);
    EXPECT_TRUE(HasLine(lines, "7 analog tags imported.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "4 digital tags imported.")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Line 7: Analog tag ONB: Refresh \"Sometimes\" is none of its words and reads as "
                               "\"If Displayed\".")) << Joined(lines);
    EXPECT_TRUE(HasLine(lines, "Line 8: Analog tag BADOUT: Output \"???\" is no address and is left out."))
        << Joined(lines);

    Atag_registry& registry = *Db().GetAnalogRegistry();
    auto tag = [&](const char* name) {
        atag t;
        EXPECT_TRUE(t.Read(static_cast<std::int32_t>(registry.Find(name)))) << name;
        return t;
    };
    EXPECT_EQ(tag("LIN").GetScaling(), kScalingLinear) << "Signed Word on a project with protocol 9";
    EXPECT_EQ(tag("NOTLIN").GetScaling(), 'A') << "Unsigned Word";
    auto runStart = [&](const char* name) {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        EXPECT_TRUE(registry.GetInternal(registry.Find(name), start, size)) << name;
        return start;
    };
    EXPECT_EQ(tag("TEXT7").GetDataType(), kTypeText);
    EXPECT_EQ(runStart("TEXT7") - runStart("TEXT0"), 1u) << "length 0 takes one word";
    EXPECT_EQ(runStart("RECIPE") - runStart("TEXT7"), 4u) << "length 7 takes four words";
    const atag recipe = tag("RECIPE");
    EXPECT_EQ(recipe.Address(0).GetKind(), kAddressPlc) << "a recipe tag's Input is ignored";
    EXPECT_EQ(recipe.Address(0).GetLength(), 0);
    const atag onB = tag("ONB");
    EXPECT_EQ(onB.GetAddressChannel(0), kChannelB);
    EXPECT_NE(onB.GetFlags() & kTagFlagChannels, 0);
    EXPECT_EQ(onB.GetAddressChannel(kOutputAddress), kChannelA) << "a register keeps no channel";
    EXPECT_EQ(tag("LIN").GetFlags() & kTagFlagChannels, 0) << "no protocol address, no channel byte";
    EXPECT_EQ(tag("BADOUT").GetFlags() & kAtagOutput, 0);

    Dtag_registry& bits = *Db().GetDigitalRegistry();
    auto bit = [&](const char* name) {
        dtag t;
        EXPECT_TRUE(t.Read(static_cast<std::int32_t>(bits.Find(name)))) << name;
        return t;
    };
    EXPECT_EQ(bit("SINGLE").GetFlags() & kDtagSecondInput, 0);
    EXPECT_EQ(bit("SINGLE").GetStatusText(2), "");
    const dtag two = bit("DOUBLE");
    EXPECT_NE(two.GetFlags() & kDtagSecondInput, 0);
    EXPECT_EQ(two.GetStatusText(3), "three");
    EXPECT_EQ(two.GetAddressChannel(1), kChannelB);
    const dtag recipeBit = bit("DRECIPE");
    EXPECT_EQ(recipeBit.GetStatusText(0), "Auto") << "a recipe tag keeps its state texts";
    EXPECT_EQ(recipeBit.GetStatusText(1), "Manual");
    EXPECT_EQ(bit("EVENT").GetAlarmCode(), 'O');
}

// A replacement that cannot be stored leaves the existing tag whole: its
// record, its name and exactly its run.
TEST_F(TagImportTest, AFailedReplacementKeepsTheOldTag)
{
    MakeTarget("KEEP");
    Import("\\Analog\r\n" + Analog({{0, "FIRST"}}) + "\r\n" + Analog({{0, "SECOND"}}) + "\r\n");
    Atag_registry& registry = *Db().GetAnalogRegistry();
    ASSERT_EQ(registry.Find("FIRST"), 1u);
    const TableRecords before = Records(kTableAnalogTags);
    // The rest of the memory taken, so a larger run finds no room.
    const std::uint32_t filler = registry.Capacity() - 1;
    ASSERT_EQ(registry.AllocateInternal(filler, registry.Capacity() - 3, true), 3);
    const std::vector<std::string> full =
        ImportAnalog(Analog({{0, "FIRST"}, {9, "Text"}, {12, "32"}}), {kAnswerYes});
    EXPECT_TRUE(HasLine(full, "Line 2: Analog tag FIRST skipped: Quellstor's analog tag table is full.")) << Joined(full);
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    ASSERT_TRUE(registry.GetInternal(1, start, size));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(size, 1u);
    EXPECT_TRUE(registry.IsWordUsed(1));
    EXPECT_EQ(registry.Find("FIRST"), 1u);
    EXPECT_EQ(Records(kTableAnalogTags), before);

    // A write that fails, its new run given: the same.
    registry.FreeInternal(filler, true);
    FileFaults::FailAllWritesFrom(1);
    const std::vector<std::string> failed = ImportAnalog(Analog({{0, "SECOND"}, {9, "Text"}, {12, "4"}}), {kAnswerYes});
    FileFaults::Reset();
    EXPECT_TRUE(HasLine(failed, "Line 2: Analog tag SECOND skipped: the record could not be stored.")) << Joined(failed);
    ASSERT_TRUE(registry.GetInternal(2, start, size));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(registry.IsWordUsed(3)) << "the new run is given back";
    EXPECT_EQ(registry.Find("SECOND"), 2u);
    EXPECT_EQ(Records(kTableAnalogTags), before);
}

// New names enter the registry only with their record: a refused tag is
// never announced, a stored one once.
TEST_F(TagImportTest, OnlyStoredTagsAreAnnounced)
{
    struct Listener : RegistryListener {
        LRESULT OnRegistryNotice(UINT message, WPARAM, LPARAM lParam) override
        {
            notices.emplace_back(message, lParam);
            return 0;
        }
        std::vector<std::pair<UINT, LPARAM>> notices;
    } listener;
    MakeTarget("NOTICES");
    Db().GetAnalogRegistry()->AddListener(&listener);
    Db().GetDigitalRegistry()->AddListener(&listener);
    Import("\\Analog\r\n" + Analog({{0, "BAD"}, {11, "9"}}) + "\r\n" + Analog({{0, "GOOD"}}) + "\r\n\\Digital\r\n" +
           Digital({{0, "BAD"}, {1, ""}}) + "\r\n" + Digital({{0, "BIT"}}) + "\r\n");
    Db().GetAnalogRegistry()->RemoveListener(&listener);
    Db().GetDigitalRegistry()->RemoveListener(&listener);
    const std::vector<std::pair<UINT, LPARAM>> expected = {{kTagAddedNotice, 1}, {kTagAddedNotice, 0x8001}};
    EXPECT_EQ(listener.notices, expected);
}

// The program's read-only tag of text panels is never replaced.
TEST_F(TagImportTest, TheReadOnlyTagIsNeverReplaced)
{
    MakeTarget("TEXTPANEL", 17);
    atag before;
    ASSERT_TRUE(before.Read(static_cast<std::int32_t>(kCommsErrTag)));
    ASSERT_TRUE(before.IsSystemTag());
    const TableRecords records = Records(kTableAnalogTags);
    const std::vector<std::string> lines = ImportAnalog(Analog({{0, "COMMS_ERR"}, {1, "R0499"}}));
    EXPECT_TRUE(HasLine(lines, "Line 2: Analog tag COMMS_ERR skipped: a read-only tag is never replaced.")) << Joined(lines);
    EXPECT_EQ(Records(kTableAnalogTags), records);
}

}  // namespace
