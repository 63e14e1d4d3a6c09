// The one-column address grid over an address model, driven as an engineer
// edits it: the rows of both channels with their labels and the given
// column title, one channel's rows shown at a time, numbers, choices and
// texts typed or picked into the model, texts held to their slot (protocol
// 68's two texts apart), and a choice value past its list kept until the
// engineer picks an item.

#include "plintvlr/comms/ui/cb_grid.h"

#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/shell/controls/grid_cells.h"
#include "plintvlr/shell/tests/screenshot.h"
#include "plintvlr/tables/address_fields.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/testing/test_driver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// 30: a choice of width 3, an octal, a decimal and a hex field, a text of 25.
// 33: a text of 60. 68: the text address with its name and extension texts.
constexpr const char* kFile =
    "PCL ->30: Mixed<-\n"
    "[LABELS]Area,Octal,Decimal,Hex,Name\n"
    "[HIGHLIMITS]-,-,-,-,-,\n"
    "[DEFAULTS]2,7,100,-,-,\n"
    "0x06,0x03,'D,' ,' ,'M,' ,' ,'T,'I,'M, 0x16, 0x27, 0x37, 0x01,0x19, 0\n"
    "PCL ->33: Long text<-\n"
    "[LABELS]Tag name\n"
    "0x01,0x3C, 0\n"
    "PCL ->68: Text address<- [CASE]\n"
    "[LABELS]Node,Type,Number,Extension,Extension text\n"
    "[HIGHLIMITS]-,-,4095,-,-,\n"
    "0x01,0x08,\n"
    "0x06,0x06,'%,'W,' ,'%,'R,' ,'%,'M,' ,'%,'A,'I,'%,'A,'Q,'%,'S,' ,\n"
    "0x29, 0x06,0x02,'N,'O,' ,'Y,'E,'S, 0x01,0x08, 0\n";

constexpr int kDialogId = 29540;
constexpr int kOtherField = 101;
constexpr int kGridId = 1103;

class GridDialog : public TDialog {
public:
    GridDialog(TAddressFields& fields, const char* title) : TDialog(nullptr, kDialogId)
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterDialogTemplate(kDialogId, {"Grid", 0, 0, 170, 130, WS_POPUP | WS_CAPTION, "MS Sans Serif", 8, {
                EditText(kOtherField, 8, 6, 60, 12, WS_TABSTOP),
                Control("", kGridId, "TrmtGrid32", WS_TABSTOP, 8, 24, 150, 98),
            }});
        }
        grid = new CBGrid(this, kGridId, fields, title);
    }
    void SetupWindow() override
    {
        TDialog::SetupWindow();
        grid->FillChoices();
    }
    CBGrid* grid;
};

class CBGridTest : public ::testing::Test {
protected:
    CBGridTest() { library.ReadText(kFile); }

    void Open(int protocolA, int protocolB, const char* title = "Value")
    {
        fields = std::make_unique<TAddressFields>(&library, std::vector<int>{protocolA, protocolB}, 1);
        dialog = std::make_unique<GridDialog>(*fields, title);
        driver.Show(*dialog);
    }
    CBGrid& Grid() { return *dialog->grid; }

    void ActivateCell(int field)
    {
        ASSERT_TRUE(Grid().FindRow(CBGrid::RowId(field))->Activate());
        driver.ProcessEvents();
    }
    void TypeCell(int field, const std::string& text)
    {
        ActivateCell(field);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
        driver.Focus(*dialog, kOtherField);
    }
    void ChooseCell(int field, const char* text)
    {
        ActivateCell(field);
        driver.SelectComboItem(*Grid().GetClient(), CBGrid::RowId(field), text);
        driver.Focus(*dialog, kOtherField);
    }
    std::string CellText(int field) { return Grid().GetCellText(0, CBGrid::RowId(field)).Text(); }

    ProtLib library;
    TTestDriver driver;
    std::unique_ptr<TAddressFields> fields;
    std::unique_ptr<GridDialog> dialog;
};

TEST_F(CBGridTest, RowsOfBothChannelsUnderTheGivenTitleOneChannelShownAtATime)
{
    Open(30, 33, "Address");
    EXPECT_EQ(std::string(Grid().GetCellText(0, 0).Text()), "Address");
    EXPECT_EQ(Grid().GetColumnCount(), 1);
    ASSERT_EQ(Grid().GetRowCount(), 6);
    const char* labels[] = {"Area", "Octal", "Decimal", "Hex", "Name", "Tag name"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Grid().FindRow(200 + k)->GetTitle(), labels[k]);
    EXPECT_EQ(Grid().FindRow(206), nullptr);

    Grid().ShowChannel(1);
    EXPECT_EQ(Grid().ShownRows(), 1);
    EXPECT_FALSE(Grid().FindRow(205)->IsHidden());
    Grid().ShowChannel(0);
    EXPECT_EQ(Grid().ShownRows(), 5);
    EXPECT_TRUE(Grid().FindRow(205)->IsHidden());
    SaveScreenshot(driver.Grab(*dialog), "cb_grid_channel_a");
    Grid().ShowChannel(-1);
    EXPECT_EQ(Grid().ShownRows(), 0);
}

TEST_F(CBGridTest, TypedAndPickedCellsGoIntoTheModel)
{
    Open(30, 33);
    Grid().ShowChannel(0);
    // A new address shows the protocol's defaults.
    EXPECT_EQ(CellText(0), "TIM");
    EXPECT_EQ(Grid().GetCellText(0, CBGrid::RowId(2)).Number(), 100);

    ChooseCell(0, "M  ");
    TypeCell(1, "17");
    TypeCell(2, "513");
    TypeCell(3, "1F");
    TypeCell(4, "PUMP_ONE");
    EXPECT_EQ(fields->Value(0, 0), 1);
    EXPECT_EQ(fields->Value(0, 1), 017);
    EXPECT_EQ(fields->Value(0, 2), 513);
    EXPECT_EQ(fields->Value(0, 3), 0x1F);
    EXPECT_EQ(fields->Text(0, 4), "PUMP_ONE");
    EXPECT_TRUE(Grid().IsModified());
    // What the grid shows is what the model holds.
    EXPECT_EQ(CellText(0), "M  ");
    EXPECT_EQ(Grid().GetCellText(0, CBGrid::RowId(2)).Number(), 513);
    EXPECT_EQ(CellText(4), "PUMP_ONE");

    // Rows past the model and other columns give nothing and take nothing.
    EXPECT_TRUE(Grid().GetCellText(0, CBGrid::RowId(6)).IsNull());
    EXPECT_TRUE(Grid().GetCellText(1, CBGrid::RowId(2)).IsNull());
    Grid().SetCellText(0, CBGrid::RowId(6), TCellValue(std::uint16_t{9}));
    Grid().SetCellText(1, CBGrid::RowId(2), TCellValue(std::uint16_t{9}));
    EXPECT_EQ(fields->Value(0, 2), 513);
}

TEST_F(CBGridTest, TextCellsTakeNoMoreThanTheirSlotHolds)
{
    Open(68, 33);
    // Protocol 68: the node name and the extension text are two texts of 8.
    Grid().ShowChannel(0);
    TypeCell(0, std::string(30, 'N'));
    TypeCell(4, "EXTENSION");
    EXPECT_EQ(fields->Text(0, 0), "NNNNNNNN");
    EXPECT_EQ(fields->Text(0, 4), "EXTENSIO");
    EXPECT_EQ(CellText(0), "NNNNNNNN");
    EXPECT_EQ(CellText(4), "EXTENSIO");

    // A 60-character text takes 60, never more; such an address is longer
    // than a stored address may be, so it does not build.
    Grid().ShowChannel(1);
    const int tagName = fields->FirstField(1);
    TypeCell(tagName, std::string(70, 'T'));
    EXPECT_EQ(fields->Text(0, tagName), std::string(60, 'T'));
    std::vector<std::uint8_t> address;
    EXPECT_FALSE(fields->Build(0, 1, address));
    TypeCell(tagName, "TANK_LEVEL");
    EXPECT_TRUE(fields->Build(0, 1, address));
}

TEST_F(CBGridTest, AChoicePastItsListShowsEmptyAndKeepsItsValueUntilPicked)
{
    Open(30, -1);
    Grid().ShowChannel(0);
    fields->SetValue(0, 0, 7);
    Grid().Invalidate();
    EXPECT_EQ(CellText(0), "");
    // Opening the cell and leaving it without a pick keeps the value.
    ActivateCell(0);
    driver.Focus(*dialog, kOtherField);
    EXPECT_EQ(fields->Value(0, 0), 7);
    // A value read as a negative number shows the first item.
    fields->SetValue(0, 0, 0x8000);
    EXPECT_EQ(CellText(0), "D  ");
    fields->SetValue(0, 0, 7);
    ChooseCell(0, "M  ");
    EXPECT_EQ(fields->Value(0, 0), 1);
}

// The address grid's lists open from the keyboard as every combo box does:
// Alt+Down on Type, F4 on Extension; the arrows then move in the list, not
// between rows, and Enter takes the item into the model.
TEST_F(CBGridTest, AltDownAndF4OpenTheChoiceListsAtTheKeyboard)
{
    Open(68, -1);
    Grid().ShowChannel(0);
    struct Case {
        int field;
        UINT key, keys;
    };
    for (const Case c : {Case{1, VK_DOWN, MK_ALT}, Case{3, VK_F1 + 3, 0}}) {  // Alt+Down, F4
        SCOPED_TRACE(c.field);
        ActivateCell(c.field);
        auto& list = static_cast<TGComboBox&>(*Grid().FindRow(CBGrid::RowId(c.field))->GetControl());
        driver.PressKey(c.key, c.keys);
        ASSERT_TRUE(list.GetDroppedState());
        driver.PressKey(VK_DOWN);
        driver.PressKey(VK_RETURN);
        EXPECT_FALSE(list.GetDroppedState());
        EXPECT_EQ(Grid().GetCurrentRow()->GetId(), CBGrid::RowId(c.field));
        EXPECT_EQ(fields->Value(0, c.field), 1);
    }
}

}  // namespace
