// The values behind an address grid: the fields each channel's protocol
// gives, their limits, labels, choices and defaults; the cell exchange; and
// loading and building stored address bytes, protocol 68's two texts and
// formats larger than usual included.

#include "plintvlr/tables/address_fields.h"

#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/prot_lib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 30: a choice of width 3 ("D  " "M  " "TIM"), three digits each in octal
// (one byte), decimal (two bytes) and hex (two bytes), then a text of 25.
// 31: one decimal field of four digits (two bytes) with a high limit of 70000.
// 32: twenty-five decimal fields of two digits (one byte each).
// 33: a text of 60.
// 34: a choice of the widest width, 7 ("FIRST  " "SECOND ").
constexpr const char* kFile =
    "PCL ->30: Mixed<-\n"
    "[LABELS]Area,Octal,Decimal,Hex,Name\n"
    "[HIGHLIMITS]-,-,-,-,-,\n"
    "[DEFAULTS]2,7,100,-,-,\n"
    "0x06,0x03,'D,' ,' ,'M,' ,' ,'T,'I,'M, 0x16, 0x27, 0x37, 0x01,0x19, 0\n"
    "PCL ->31: Limited<-\n"
    "[LABELS]Word\n"
    "[HIGHLIMITS]70000,\n"
    "0x29, 0\n"
    "PCL ->32: Many fields<-\n"
    "0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,\n"
    "0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24,0x24, 0\n"
    "PCL ->33: Long text<-\n"
    "0x01,0x3C, 0\n"
    "PCL ->34: Wide choices<-\n"
    "0x0E,0x02,'F,'I,'R,'S,'T,' ,' ,'S,'E,'C,'O,'N,'D,' , 0\n"
    "PCL ->68: Text address<- [CASE]\n"
    "[LABELS]Node,Type,Number,Extension,Extension text\n"
    "[HIGHLIMITS]-,-,4095,-,-,\n"
    "0x01,0x08,\n"
    "0x06,0x06,'%,'W,' ,'%,'R,' ,'%,'M,' ,'%,'A,'I,'%,'A,'Q,'%,'S,' ,\n"
    "0x29, 0x06,0x02,'N,'O,' ,'Y,'E,'S, 0x01,0x08, 0\n";

class AddressFieldsTest : public ::testing::Test {
protected:
    AddressFieldsTest() { library.ReadText(kFile); }
    ProtLib library;
};

TEST_F(AddressFieldsTest, FieldsOfBothChannelsWithTheirLimitsLabelsAndDefaults)
{
    TAddressFields model(&library, {30, 31}, 2);
    ASSERT_EQ(model.FieldCount(), 6);
    EXPECT_EQ(model.FirstField(0), 0);
    EXPECT_EQ(model.FieldCount(0), 5);
    EXPECT_EQ(model.FirstField(1), 5);
    EXPECT_EQ(model.FieldCount(1), 1);
    struct Case {
        int kind;
        int channel;
        int number;
        std::uint16_t maximum;
        const char* label;
        std::uint16_t defaultValue;
    };
    const Case cases[] = {
        {kChoiceField, 0, 0, 3, "Area", 2},
        // "-" in the high limits: the largest value the digits hold.
        {kOctalField, 0, 1, 511, "Octal", 7},
        {kDecimalField, 0, 2, 999, "Decimal", 100},
        {kHexField, 0, 3, 4095, "Hex", 0},
        {kTextField, 0, 4, 25, "Name", 0},
        // A high limit above 16 bits stops at 65535.
        {kDecimalField, 1, 0, 65535, "Word", 0},
    };
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const TAddressField& field = model.Field(k);
        EXPECT_EQ(field.kind, cases[k].kind);
        EXPECT_EQ(field.channel, cases[k].channel);
        EXPECT_EQ(field.number, cases[k].number);
        EXPECT_EQ(field.maximum, cases[k].maximum);
        EXPECT_EQ(field.label, cases[k].label);
        EXPECT_EQ(model.Value(0, k), cases[k].defaultValue);
        EXPECT_EQ(model.Value(1, k), cases[k].defaultValue);
    }
    EXPECT_EQ(model.Field(0).choices, (std::vector<std::string>{"D  ", "M  ", "TIM"}));
    EXPECT_EQ(model.Register(0), 1);
    EXPECT_EQ(model.Register(1), 1);

    // A channel without a protocol, or a protocol without an address format,
    // has no fields.
    TAddressFields none(&library, {-1, 80}, 1);
    EXPECT_EQ(none.FieldCount(), 0);
    EXPECT_EQ(none.ChannelCount(), 2);
    // An address is entered only on a channel with fields.
    EXPECT_TRUE(none.AddressChannels().empty());
    EXPECT_EQ(model.AddressChannels(), (std::vector<int>{0, 1}));
    EXPECT_EQ(TAddressFields(&library, {80, 31}, 1).AddressChannels(), std::vector<int>{1});
    EXPECT_EQ(TAddressFields(&library, {30, -1}, 1).AddressChannels(), std::vector<int>{0});

    // Choices are found without regard to case; a text naming none, or a
    // field of another kind, finds nothing.
    EXPECT_EQ(model.ChoiceIndex(0, "tim"), 2);
    EXPECT_EQ(model.ChoiceIndex(0, "M  "), 1);
    EXPECT_EQ(model.ChoiceIndex(0, ""), -1);
    EXPECT_EQ(model.ChoiceIndex(0, "M"), -1);
    EXPECT_EQ(model.ChoiceIndex(2, "7"), -1);
    EXPECT_EQ(model.ChoiceIndex(99, "TIM"), -1);
}

TEST_F(AddressFieldsTest, CellExchangeOfEachKind)
{
    TAddressFields model(&library, {30}, 2);
    struct Case {
        const char* what;
        int k;
        TAddressCell given;
        std::uint16_t value;   // the value stored afterwards
        std::string shown;     // what the cell shows afterwards (a text cell)
    };
    const Case cases[] = {
        {"a choice by its text", 0, TAddressCell::Text("TIM"), 2, "TIM"},
        {"a choice without regard to case", 0, TAddressCell::Text("m  "), 1, "M  "},
        {"a text that is no choice takes the first", 0, TAddressCell::Text("X"), 0, "D  "},
        {"a number", 2, TAddressCell::Number(512), 512, ""},
        {"a text is cut at the field's length", 4, TAddressCell::Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), 0,
         "ABCDEFGHIJKLMNOPQRSTUVWXY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.SetCell(1, c.k, c.given);
        EXPECT_EQ(model.Value(1, c.k), c.value);
        const TAddressCell shown = model.Cell(1, c.k);
        if (shown.IsText())
            EXPECT_EQ(std::string(shown.GetText()), c.shown);
        else
            EXPECT_EQ(shown.GetNumber(), c.value);
    }
    // Column 0 was left alone.
    EXPECT_EQ(model.Value(0, 2), 100);
    EXPECT_EQ(std::string(model.Cell(0, 4).GetText()), "");

    // A stored choice read as a negative 16-bit number shows the first
    // choice; one past the list shows nothing; both keep their value.
    model.SetValue(0, 0, 32768);
    EXPECT_EQ(std::string(model.Cell(0, 0).GetText()), "D  ");
    model.SetValue(0, 0, 3);
    EXPECT_EQ(std::string(model.Cell(0, 0).GetText()), "");
    EXPECT_EQ(model.Value(0, 0), 3);

    // A cell of the other form, or outside the model, changes nothing.
    model.SetCell(0, 2, TAddressCell::Text("7"));
    EXPECT_EQ(model.Value(0, 2), 100);
    model.SetCell(0, 6, TAddressCell::Number(1));
    model.SetCell(2, 2, TAddressCell::Number(1));
    EXPECT_TRUE(model.Cell(0, 6).IsNone());
    EXPECT_TRUE(model.Cell(2, 0).IsNone());
}

TEST_F(AddressFieldsTest, StoredBytesLoadIntoTheirChannelAndBuildAgain)
{
    TAddressFields model(&library, {31, 30}, 2);
    // Channel B (protocol 30): "TIM", octal 0o17, decimal 513, hex 0x1AB, "PUMP".
    const Bytes stored = {0x02, 0x0F, 0x01, 0x02, 0xAB, 0x01, 'P', 'U', 'M', 'P', 0x00};
    model.SetValue(1, 0, 77);
    model.Load(1, 1, stored);
    EXPECT_EQ(model.Value(1, 0), 0) << "the other channel's field";
    EXPECT_EQ(model.Value(1, 1), 2);
    EXPECT_EQ(model.Value(1, 2), 0x0F);
    EXPECT_EQ(model.Value(1, 3), 513);
    EXPECT_EQ(model.Value(1, 4), 0x1AB);
    EXPECT_EQ(model.Text(1, 5), "PUMP");
    Bytes built;
    ASSERT_TRUE(model.Build(1, 1, built));
    EXPECT_EQ(built, stored);

    // Bytes shorter than the fields: the fields they do not reach read 0.
    model.Load(0, 1, Bytes{0x01, 0x05});
    EXPECT_EQ(model.Value(0, 1), 1);
    EXPECT_EQ(model.Value(0, 2), 5);
    EXPECT_EQ(model.Value(0, 3), 0);
    EXPECT_EQ(model.Value(0, 4), 0);
    EXPECT_EQ(model.Text(0, 5), "");
    // Or, asked so, the protocol's defaults (decimal 100, hex 0).
    model.Load(0, 1, Bytes{0x01, 0x05}, TAddressFields::TShortAddress::Default);
    EXPECT_EQ(model.Value(0, 1), 1);
    EXPECT_EQ(model.Value(0, 2), 5);
    EXPECT_EQ(model.Value(0, 3), 100);
    EXPECT_EQ(model.Value(0, 4), 0);
    model.Load(0, 1, Bytes{}, TAddressFields::TShortAddress::Default);
    EXPECT_EQ(model.Value(0, 1), 2);
    EXPECT_EQ(model.Value(0, 2), 7);

    // A value its byte cannot hold would come back as another: not built.
    model.SetValue(1, 2, 300);
    EXPECT_FALSE(model.Build(1, 1, built));
    EXPECT_TRUE(built.empty());

    // Channel A alone: one two-byte field.
    model.SetValue(0, 0, 0x1234);
    ASSERT_TRUE(model.Build(0, 0, built));
    EXPECT_EQ(built, (Bytes{0x34, 0x12}));
}

TEST_F(AddressFieldsTest, LoadingOneChannelKeepsTheOthers)
{
    TAddressFields model(&library, {31, 30}, 1);
    model.SetValue(0, 0, 77);
    model.SetText(0, 5, "OLD");
    const Bytes stored = {0x02, 0x0F, 0x01, 0x02, 0xAB, 0x01, 'P', 'U', 'M', 'P', 0x00};
    model.LoadChannel(0, 1, stored);
    EXPECT_EQ(model.Value(0, 0), 77) << "channel A's field stays";
    EXPECT_EQ(model.Value(0, 3), 513);
    EXPECT_EQ(model.Text(0, 5), "PUMP");
    // Channel A's bytes replace its field and leave channel B's.
    model.LoadChannel(0, 0, Bytes{0x34, 0x12});
    EXPECT_EQ(model.Value(0, 0), 0x1234);
    EXPECT_EQ(model.Value(0, 3), 513);
    EXPECT_EQ(model.Text(0, 5), "PUMP");
    // Outside the model nothing changes.
    model.LoadChannel(1, 0, Bytes{0x01, 0x00});
    model.LoadChannel(0, 2, Bytes{0x01, 0x00});
    EXPECT_EQ(model.Value(0, 0), 0x1234);
}

TEST_F(AddressFieldsTest, Protocol68KeepsItsTwoTextsApart)
{
    TAddressFields model(&library, {68}, 1);
    ASSERT_EQ(model.FieldCount(), 5);
    EXPECT_EQ(model.Field(0).kind, kTextField);
    EXPECT_FALSE(model.Field(0).secondText);
    EXPECT_TRUE(model.Field(4).secondText);
    model.SetCell(0, 0, TAddressCell::Text("NODE7"));
    model.SetCell(0, 1, TAddressCell::Text("%R "));
    model.SetCell(0, 2, TAddressCell::Number(12));
    model.SetCell(0, 3, TAddressCell::Text("YES"));
    model.SetCell(0, 4, TAddressCell::Text("EXT"));
    EXPECT_EQ(model.Text(0, 0), "NODE7");
    EXPECT_EQ(model.Text(0, 4), "EXT");

    Bytes built;
    ASSERT_TRUE(model.Build(0, 0, built));
    const std::string text(built.begin(), built.end());
    EXPECT_EQ(text, std::string("NODE7%R12,EXT,,") + '\0');

    TAddressFields again(&library, {68}, 1);
    again.Load(0, 0, built);
    EXPECT_EQ(again.Text(0, 0), "NODE7");
    EXPECT_EQ(again.Text(0, 4), "EXT");
    EXPECT_EQ(again.Value(0, 1), 1);
    EXPECT_EQ(again.Value(0, 2), 12);
    EXPECT_EQ(again.Value(0, 3), 1);
}

TEST_F(AddressFieldsTest, NoBytesLeaveAChannelBlankUntilAValueIsEntered)
{
    TAddressFields model(&library, {30, 68}, 1);
    const auto blankCells = [&](int channel) {
        bool blank = true;
        for (int k = model.FirstField(channel); k < model.FirstField(channel) + model.FieldCount(channel); ++k)
            blank = blank && model.Cell(0, k).IsText() && std::string(model.Cell(0, k).GetText()).empty();
        return blank;
    };
    Bytes built;
    // Each kind of field: a choice, three numbers, a text; and protocol 68's texts.
    for (const auto& [channel, missing] : {std::pair{0, TAddressFields::TShortAddress::Zero},
                                           std::pair{0, TAddressFields::TShortAddress::Default},
                                           std::pair{1, TAddressFields::TShortAddress::Zero}}) {
        SCOPED_TRACE(channel);
        model.Load(0, channel, Bytes{}, missing);
        EXPECT_TRUE(model.IsBlank(0, channel));
        EXPECT_FALSE(model.IsBlank(0, 1 - channel));
        EXPECT_TRUE(blankCells(channel)) << "shown blank, not as a decode of no bytes";
        built = {1};
        EXPECT_TRUE(model.Build(0, channel, built)) << "kept as stored";
        EXPECT_TRUE(built.empty());
        // The blank handed back as it was shown enters nothing.
        for (int k = model.FirstField(channel); k < model.FirstField(channel) + model.FieldCount(channel); ++k)
            model.SetCell(0, k, TAddressCell::Text(""));
        EXPECT_TRUE(model.IsBlank(0, channel));
    }

    // A value entered starts the channel's other fields at their defaults.
    model.Load(0, 0, Bytes{});
    model.SetCell(0, 3, TAddressCell::Number(513));
    EXPECT_FALSE(model.IsBlank(0, 0));
    EXPECT_EQ(std::string(model.Cell(0, 0).GetText()), "TIM");
    EXPECT_EQ(model.Cell(0, 1).GetNumber(), 7);
    EXPECT_EQ(model.Cell(0, 2).GetNumber(), 100);
    EXPECT_EQ(model.Cell(0, 3).GetNumber(), 513);
    ASSERT_TRUE(model.Build(0, 0, built));
    EXPECT_EQ(built, (Bytes{0x02, 0x07, 0x64, 0x00, 0x01, 0x02, 0x00}));
    // A text and a choice enter too; stored bytes and a new record end the blank.
    model.Load(0, 1, Bytes{});
    model.SetCell(0, model.FirstField(1), TAddressCell::Text("NODE7"));
    EXPECT_FALSE(model.IsBlank(0, 1));
    EXPECT_EQ(model.Text(0, model.FirstField(1)), "NODE7");
    model.Load(0, 0, Bytes{});
    model.SetCell(0, 0, TAddressCell::Text("M"));
    EXPECT_FALSE(model.IsBlank(0, 0));
    model.Load(0, 0, Bytes{});
    model.LoadChannel(0, 0, built);
    EXPECT_FALSE(model.IsBlank(0, 0));
    model.Load(0, 0, Bytes{});
    model.Reset();
    EXPECT_FALSE(model.IsBlank(0, 0));
    model.Load(0, 0, Bytes{});
    model.ClearColumn(0, false);
    EXPECT_FALSE(model.IsBlank(0, 0));
}

TEST_F(AddressFieldsTest, FormatsLargerThanUsualGetAModelOfTheirSize)
{
    // Twenty-five fields on channel A and a text of 60 on channel B.
    TAddressFields model(&library, {32, 33}, 2);
    ASSERT_EQ(model.FieldCount(0), 25);
    ASSERT_EQ(model.FieldCount(1), 1);
    for (int k = 0; k < 25; ++k)
        model.SetCell(1, k, TAddressCell::Number(static_cast<std::uint16_t>(k + 1)));
    Bytes built;
    ASSERT_TRUE(model.Build(1, 0, built));
    ASSERT_EQ(built.size(), 25u);
    EXPECT_EQ(built[24], 25);

    const std::string sixty(60, 'Q');
    model.SetCell(1, 25, TAddressCell::Text(sixty.c_str()));
    EXPECT_EQ(model.Text(1, 25), sixty);
    // Sixty characters and a NUL are more than a stored address holds.
    EXPECT_FALSE(model.Build(1, 1, built));
    EXPECT_TRUE(built.empty());
    model.SetCell(1, 25, TAddressCell::Text(std::string(35, 'Q').c_str()));
    EXPECT_TRUE(model.Build(1, 1, built));
    EXPECT_EQ(built.size(), kMaxPlcAddressBytes);

    // The widest choices stay whole.
    TAddressFields wide(&library, {34}, 1);
    EXPECT_EQ(wide.Field(0).choices, (std::vector<std::string>{"FIRST  ", "SECOND "}));
    wide.SetCell(0, 0, TAddressCell::Text("second "));
    EXPECT_EQ(wide.Value(0, 0), 1);
}

TEST_F(AddressFieldsTest, ResetAndClearColumn)
{
    TAddressFields model(&library, {30}, 2);
    model.SetRegister(0, 500);
    model.SetValue(1, 2, 3);
    model.SetText(1, 4, "A");
    model.ClearColumn(1, true);
    EXPECT_EQ(model.Value(1, 2), 0);
    EXPECT_EQ(model.Text(1, 4), "");
    EXPECT_EQ(model.Register(0), 500);
    model.Reset();
    EXPECT_EQ(model.Register(0), 1);
    EXPECT_EQ(model.Value(1, 2), 100);

    // Without a library nothing is built or loaded.
    TAddressFields bare(nullptr, {30}, 1);
    EXPECT_EQ(bare.FieldCount(), 0);
    Bytes built;
    EXPECT_FALSE(bare.Build(0, 0, built));
}

}  // namespace
