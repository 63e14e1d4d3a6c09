// Key operations: function strings parsed into their fields and written back
// byte for byte, the accessors' byte effects, macro editing and rendering,
// the report lines, and strings that are short, long or odd.

#include "plintvlr/dataelements/key_operation.h"

#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/elements/tests/element_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::string StringOf(const TFkey& key)
{
    return Hex(Bytes(key.FunctionBytes().begin(), key.FunctionBytes().end()));
}

TFkey Parsed(const std::string& hex)
{
    TFkey key;
    key.ParseFunctionString(HexVector(hex));
    return key;
}

class KeyOperationTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        CreateAndOpen("KEYOPS", 14);  // S-keys up to code 133, key strings of 25
        std::uint32_t id = 0;
        // Analog tags 1 to 3 and digital tags 1 and 2.
        for (const char* name : {"LEVEL", "TEMP", "FLOW"})
            ASSERT_TRUE(Db().GetAnalogRegistry()->Add(name, id));
        for (const char* name : {"PUMP", "VALVE"})
            ASSERT_TRUE(Db().GetDigitalRegistry()->Add(name, id));
    }
};

TEST_F(KeyOperationTest, TheStringsThisProgramWritesParseToTheirFieldsAndComeBackByteForByte)
{
    const struct {
        const char* name;
        const char* hex;
        int type, kind, point;
        std::uint16_t pointWord;
    } cases[] = {
        {"macro A, S2, CR", "41 81 0D", TFkey::kMacro, TFkey::kNoKind, 1, 0},
        {"goto page 12", "1C 29 31 32", TFkey::kGoto, TFkey::kAnalog, 1, 0},
        {"ramp of A0003 by 0.5", "1C 1F 41 30 30 30 33 2C 30 2E 35 30 30", TFkey::kRamp, TFkey::kAnalog, 3, 3},
        {"jog of D0004, low, exclusive, refresh 2", "1C 25 44 30 30 30 34 2C 43 78", TFkey::kJog, TFkey::kDigital, 4,
         0x8004},
        {"the same jog with feedback tag 7", "1C 25 44 30 30 30 34 2C 53 78 41 30 30 30 37", TFkey::kJog,
         TFkey::kDigital, 4, 0x8004},
        {"toggle of D0002", "1C 1D 44 30 30 30 32", TFkey::kToggle, TFkey::kDigital, 2, 0x8002},
        {"write of A0001", "1C 1E 41 30 30 30 31", TFkey::kWrite, TFkey::kAnalog, 1, 1},
        {"write of 12.5", "1C 1E 41 30 30 30 31 2C 31 32 2E 35 30 30", TFkey::kWriteValue, TFkey::kAnalog, 1, 1},
        {"write of 12.5, one return", "1C 1E 41 30 30 30 31 2C 31 32 2E 35 30 30 0D", TFkey::kWriteValueCr,
         TFkey::kAnalog, 1, 1},
        {"write of 12.5, two returns", "1C 1E 41 30 30 30 31 2C 31 32 2E 35 30 30 0D 0D", TFkey::kWriteValueCrCr,
         TFkey::kAnalog, 1, 1},
        {"toggle of register 10", "1C 1D 52 30 30 31 30", TFkey::kToggle, TFkey::kRegister, 10, 0x400A},
        {"write of bit 5", "1C 1E 42 30 30 30 35", TFkey::kWrite, TFkey::kBit, 5, 0xC005},
    };
    for (const auto& c : cases) {
        const TFkey key = Parsed(c.hex);
        EXPECT_EQ(StringOf(key), c.hex) << c.name;
        EXPECT_EQ(key.GetType(), c.type) << c.name;
        EXPECT_EQ(key.GetKind(), c.kind) << c.name;
        EXPECT_EQ(key.GetPointNumber(), c.point) << c.name;
        EXPECT_EQ(key.GetPointWord(), c.pointWord) << c.name;
    }

    EXPECT_EQ(Parsed("1C 29 31 32").GetGotoPage(), 12);
    EXPECT_FLOAT_EQ(Parsed("1C 1F 41 30 30 30 33 2C 30 2E 35 30 30").GetRampIncrement(), 0.5f);
    const TFkey jog = Parsed("1C 25 44 30 30 30 34 2C 43 78");
    EXPECT_FALSE(jog.IsActiveHigh());
    EXPECT_TRUE(jog.IsExclusive());
    EXPECT_EQ(jog.GetRefreshIndex(), 2);
    EXPECT_EQ(jog.GetFeedbackTag(), 0);
    EXPECT_EQ(Parsed("1C 25 44 30 30 30 34 2C 53 78 41 30 30 30 37").GetFeedbackTag(), 7);
    EXPECT_EQ(Parsed("1C 1E 41 30 30 30 31 2C 31 32 2E 35 30 30 0D").GetWriteValue(), 12.5L);
    EXPECT_EQ(Parsed("1C 1E 41 30 30 30 31").GetWriteValue(), 0.0L);
    EXPECT_EQ(Parsed("1C 1D 44 30 30 30 32").GetTagWord(), 0x8002u);
}

TEST_F(KeyOperationTest, TheAccessorsLayTheirBytes)
{
    // A new record: a write of analog tag 1, which describes with its name.
    TFkey fresh;
    EXPECT_EQ(StringOf(fresh), "1C 1E 41 30 30 30 31");
    EXPECT_EQ(fresh.GetType(), TFkey::kWrite);
    ReportLines lines;
    fresh.Describe(lines);
    EXPECT_EQ(lines, ReportLines{"Direct write; point tag: LEVEL"});

    // A toggle parsed into a former ramp ends at byte 7, not at its comma.
    TFkey key = Parsed("1C 1F 41 30 30 30 33 2C 30 2E 35 30 30");
    key.ParseFunctionString(HexVector("1C 1D 41 30 30 30 31"));
    EXPECT_EQ(key.FunctionString()[7], 0);
    EXPECT_EQ(StringOf(key), "1C 1D 41 30 30 30 31");
    EXPECT_FLOAT_EQ(key.GetRampIncrement(), 0.001f);

    // A write of 7 characters has no value, whatever the record held.
    TFkey valued = Parsed("1C 1E 41 30 30 30 31 2C 31 32 2E 35 30 30");
    valued.ParseFunctionString(HexVector("1C 1E 41 30 30 30 32"));
    EXPECT_EQ(valued.GetType(), TFkey::kWrite);
    EXPECT_EQ(valued.GetWriteValue(), 0.0L);
    EXPECT_EQ(StringOf(valued), "1C 1E 41 30 30 30 32");

    // An increment of 1000 keeps its first seven characters.
    key.SetType(TFkey::kRamp);
    key.SetPointNumber(3);
    key.SetRampIncrement(1000);
    EXPECT_EQ(Hex(Bytes(key.FunctionString() + 8, key.FunctionString() + 16)), "31 30 30 30 2E 30 30 00");

    // Point 12 on a jog keeps its comma.
    TFkey jog = Parsed("1C 25 44 30 30 30 34 2C 43 78");
    ASSERT_TRUE(jog.SetPointNumber(12));
    EXPECT_EQ(StringOf(jog), "1C 25 44 30 30 31 32 2C 43 78");
    jog.SetActiveHigh(true);
    jog.SetExclusive(false);
    EXPECT_EQ(StringOf(jog), "1C 25 44 30 30 31 32 2C 40 78");
    ASSERT_TRUE(jog.SetFeedbackTag(7));
    EXPECT_EQ(StringOf(jog), "1C 25 44 30 30 31 32 2C 50 78 41 30 30 30 37");
    ASSERT_TRUE(jog.SetFeedbackTag(0));
    EXPECT_EQ(StringOf(jog), "1C 25 44 30 30 31 32 2C 40 78");
    jog.SetRefreshIndex(0);
    EXPECT_EQ(jog.FunctionString()[9], 255);
    jog.SetRefreshIndex(12);
    EXPECT_EQ(jog.FunctionString()[9], 150);

    // A refresh code outside the table reads as half a second.
    TFkey odd = Parsed("1C 25 44 30 30 30 34 2C 40 64");
    EXPECT_EQ(odd.GetRefreshIndex(), 5);
    lines.clear();
    odd.Describe(lines);
    EXPECT_EQ(lines, ReportLines{"Jog; point tag: no tag; active high; exclusive no; refresh 0.5 seconds; "
                                 "feedback tag: no tag"});

    // Writes: the type's ending follows the value.
    TFkey write;
    write.SetDirectWriteType(TFkey::kWriteValueCrCr);
    EXPECT_EQ(StringOf(write), "1C 1E 41 30 30 30 31 2C 30 0D 0D");
    ASSERT_TRUE(write.SetPointWord(3));
    ASSERT_TRUE(write.SetWriteValue(12.5L));
    EXPECT_EQ(StringOf(write), "1C 1E 41 30 30 30 33 2C 31 32 2E 35 30 30 0D 0D");
    write.SetDirectWriteType(TFkey::kWrite);
    EXPECT_EQ(StringOf(write), "1C 1E 41 30 30 30 33");
    ASSERT_TRUE(write.SetPointWord(0x8002));
    EXPECT_EQ(StringOf(write), "1C 1E 44 30 30 30 32");
    EXPECT_EQ(write.GetKind(), TFkey::kDigital);

    TFkey page;
    ASSERT_TRUE(page.SetGotoPage(7));
    EXPECT_EQ(StringOf(page), "1C 29 37");
    EXPECT_EQ(page.GetGotoPage(), 7);

    page.Clear();
    EXPECT_EQ(page.FunctionStringLength(), 0u);
    EXPECT_EQ(page.FunctionString()[1], ' ');
    // A macro keeps no kind, and Goto and Macro have no point.
    TFkey macro = Parsed("41 81 0D");
    macro.SetKind(TFkey::kDigital);
    EXPECT_EQ(macro.GetKind(), TFkey::kNoKind);
    EXPECT_EQ(macro.GetPointWord(), 0);
    EXPECT_EQ(Parsed("1C 29 35").GetPointWord(), 0);
}

TEST_F(KeyOperationTest, MacrosAreEditedKeyByKeyAndRenderedWithTheirCursor)
{
    TFkey macro = Parsed("41 81 0D");
    EXPECT_EQ(macro.CountSKeys(), 1);
    EXPECT_EQ(macro.FormatMacro(2), "A[S2]*[CR]");
    EXPECT_EQ(macro.FormatMacro(-1), "A[S2][CR]*");
    EXPECT_EQ(macro.FormatMacro(0), "*A[S2][CR]");

    // Delete before the cursor: nothing at 0, the last key at the end.
    TFkey two = Parsed("41 42");
    EXPECT_EQ(two.AddKey(TFkey::kDeleteKey, 0), 0);
    EXPECT_EQ(StringOf(two), "41 42");
    EXPECT_EQ(two.AddKey(TFkey::kDeleteKey, -1), 0);
    EXPECT_EQ(StringOf(two), "41");
    EXPECT_EQ(two.AddKey('Z', 0), 0);
    EXPECT_EQ(StringOf(two), "5A 41");

    // A fourth S-key is refused, ordinary keys still taken.
    TFkey sKeys = Parsed("80 81 82");
    EXPECT_EQ(sKeys.AddKey(0x83, -1), 1);
    EXPECT_EQ(StringOf(sKeys), "80 81 82");
    EXPECT_EQ(sKeys.AddKey('A', 1), 0);
    EXPECT_EQ(StringOf(sKeys), "80 41 81 82");

    // A full string takes no more keys and still deletes.
    TFkey full;
    full.ParseFunctionString(std::string(25, 'A'));
    EXPECT_EQ(full.AddKey('B', -1), 0);
    EXPECT_EQ(full.FunctionStringLength(), 25u);
    EXPECT_EQ(full.AddKey(TFkey::kDeleteKey, -1), 0);
    EXPECT_EQ(full.FunctionStringLength(), 24u);
}

TEST_F(KeyOperationTest, KeyNamesFollowThePanelTypesTable)
{
    const struct {
        int panel;
        const char* hex;
        const char* rendered;
    } cases[] = {
        {14, "A2 A3 A8 AA 1D", "[AL][DO][UP][PR][TG]*"},
        {5, "A2 A3 A8 AF A6", "[MM][UP][AL][DN][PR]*"},
        {6, "A2 A3 A7 A5 1F", "[AL][MN][AA][PR][RP]*"},
        {14, "A6 AF", "\xA6\xAF*"},  // no name on this panel
    };
    for (const auto& c : cases) {
        Db().SetPanelType(c.panel);
        EXPECT_EQ(Parsed(c.hex).FormatMacro(-1), c.rendered) << c.panel << ": " << c.hex;
    }
}

TEST_F(KeyOperationTest, EveryTypeDescribesItself)
{
    const struct {
        const char* hex;
        const char* line;
    } cases[] = {
        {"41 81 0D", "Macro; function string: A[S2][CR]*"},
        {"1C 29 31 32", "Goto; Page number: 12"},
        {"1C 1F 41 30 30 30 33 2C 30 2E 35 30 30", "Ramp; point tag: FLOW; increment 0.5"},
        {"1C 1F 41 30 30 30 33 2C 32 2E 30 30 30", "Ramp; point tag: FLOW; increment 2"},
        {"1C 1D 44 30 30 30 32", "Toggle; point tag: VALVE"},
        {"1C 25 44 30 30 30 01 2C 53 FF 41 30 30 30 32",
         "Jog; point tag: no tag; active low; exclusive yes; refresh fastest; feedback tag: TEMP"},
        {"1C 25 44 30 30 30 31 2C 40 78", "Jog; point tag: PUMP; active high; exclusive no; refresh 0.2 seconds; "
                                          "feedback tag: no tag"},
        {"1C 1E 41 30 30 30 31", "Direct write; point tag: LEVEL"},
        {"1C 1E 41 30 30 30 32 2C 31 32 2E 35 30 30 0D", "Direct write; point tag: TEMP; value 12.5"},
        {"1C 1E 42 30 30 30 32 2C 33 2E 30 30 30", "Direct write; point tag: no tag; value 3"},
    };
    for (const auto& c : cases) {
        ReportLines lines;
        Parsed(c.hex).Describe(lines);
        EXPECT_EQ(lines, ReportLines{c.line}) << c.hex;
    }
}

TEST_F(KeyOperationTest, OddStringsAreTakenAsFarAsTheyGoAndNeverPastTheString)
{
    // 70 characters without a terminator: the first 65 are taken.
    TFkey key;
    key.ParseFunctionString(std::string(70, 'M'));
    EXPECT_EQ(key.FunctionStringLength(), 65u);
    EXPECT_EQ(key.GetType(), TFkey::kMacro);

    // A short write after a long one: no digit or value of the earlier
    // string is read past the new one's end.
    key.ParseFunctionString(HexVector("1C 1E 41 30 30 30 39 2C 31 32 2E 35 30 30"));
    key.ParseFunctionString(HexVector("1C 1E 41 37"));
    EXPECT_EQ(key.GetPointNumber(), 7);
    EXPECT_EQ(key.GetWriteValue(), 0.0L);
    EXPECT_EQ(StringOf(key), "1C 1E 41 30 30 30 37 2C 30 2E 30 30 30");
    // A jog without its flags: the accessors read zero bytes, not leftovers.
    key.ParseFunctionString(HexVector("1C 25 44 30 30 30 34 2C 53 78 41 30 30 30 37"));
    key.ParseFunctionString(HexVector("1C 25 44 30 30 30 34 2C"));
    EXPECT_EQ(key.GetFeedbackTag(), 0);
    EXPECT_EQ(key.GetRefreshIndex(), 5);

    // A value whose text is longer than the string leaves the string as it
    // was; the value stays as read.
    const char* huge = "1C 1E 41 30 30 30 31 2C 31 65 33 30 30 0D 0D";  // 1e300
    key.ParseFunctionString(HexVector(huge));
    EXPECT_EQ(key.GetType(), TFkey::kWriteValueCrCr);
    EXPECT_EQ(key.GetWriteValue(), 1e300L);
    EXPECT_EQ(StringOf(key), huge);
    std::string long57 = "1C 1E 41 30 30 30 31 2C";
    for (int i = 0; i < 57; ++i)
        long57 += " 39";
    key.ParseFunctionString(HexVector(long57));
    EXPECT_EQ(StringOf(key), long57);
    EXPECT_FALSE(key.SetWriteValue(1e300L));
    EXPECT_EQ(StringOf(key), long57);

    // Infinite and NaN values are text like any other.
    key.ParseFunctionString(HexVector("1C 1E 41 30 30 30 31 2C 69 6E 66"));
    EXPECT_TRUE(std::isinf(key.GetWriteValue()));
    EXPECT_EQ(StringOf(key), "1C 1E 41 30 30 30 31 2C 69 6E 66");
    key.ParseFunctionString(HexVector("1C 1F 41 30 30 30 31 2C 6E 61 6E"));
    EXPECT_TRUE(std::isnan(key.GetRampIncrement()));
    // "%4.3f" pads it to four characters.
    EXPECT_EQ(StringOf(key), "1C 1F 41 30 30 30 31 2C 20 6E 61 6E");

    // A write's separator is put back and only its value's ending counts
    // returns, so a damaged string is written in a form that reads the same.
    key.ParseFunctionString(HexVector("1C 1E 0D 30 30 30 31 58 0D"));
    EXPECT_EQ(key.GetType(), TFkey::kWriteValueCr);
    EXPECT_EQ(StringOf(key), "1C 1E 0D 30 30 30 31 2C 30 2E 30 30 30 0D");
    TFkey reread;
    reread.ParseFunctionString(key.FunctionBytes());
    EXPECT_EQ(StringOf(reread), StringOf(key));
    EXPECT_EQ(reread.GetType(), TFkey::kWriteValueCr);

    // Numbers that do not fit four digits are refused.
    TFkey bounded;
    EXPECT_FALSE(bounded.SetPointNumber(10000));
    EXPECT_FALSE(bounded.SetPointWord(0x3FFF));
    EXPECT_EQ(StringOf(bounded), "1C 1E 41 30 30 30 31");
    EXPECT_FALSE(bounded.SetFeedbackTag(10000));
    EXPECT_EQ(bounded.GetPointNumber(), 1);
    // An unknown second byte or kind letter leaves type and kind alone.
    bounded.ParseFunctionString(HexVector("1C 40 5A 30 30 30 32"));
    EXPECT_EQ(bounded.GetType(), TFkey::kWrite);
    EXPECT_EQ(bounded.GetKind(), TFkey::kAnalog);
    EXPECT_EQ(bounded.GetPointNumber(), 2);
}

TEST(KeyOperationStrings, AStoredStringIsMeasuredToItsTerminatorAndTakenToAtMost65)
{
    std::size_t length = 0, used = 0;
    const Bytes shortOne = HexVector("41 42 00 99");
    ASSERT_TRUE(MeasureFunctionString(shortOne, length, used));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(used, 3u);
    Bytes longOne(70, 'A');
    longOne.push_back(0);
    ASSERT_TRUE(MeasureFunctionString(longOne, length, used));
    EXPECT_EQ(length, 65u);
    EXPECT_EQ(used, 71u);
    EXPECT_FALSE(MeasureFunctionString(HexVector("41 42"), length, used));
    EXPECT_FALSE(MeasureFunctionString({}, length, used));
}

}  // namespace
