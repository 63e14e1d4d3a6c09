// The Status LED page as an engineer uses it: the mode chosen, tags picked
// and cleared, data choices, records 101 and 125 checked byte for byte.

#include "sys_data_sheet_fixture.h"

#include "plintvlr/db/tag_reference.h"
#include "plintvlr/elements/ui/tag_combo_box.h"

#include <gtest/gtest.h>

namespace {

// Each test builds a project through the fixture, opens the system data sheet on its Status LED
// page, drives the page as a user would, presses OK and then compares the system records it reads
// back with fixed bytes.
class LedTagsTest : public SysDataSheetTest {
protected:
    // Opens the sheet and selects its page 1, which must be the LED tags page. The sheet comes
    // back through the reference so the caller can take screenshots of it and press OK or Cancel
    // on it.
    TLEDTagsPage& OpenLedPage(TSysDataSheet*& sheet)
    {
        sheet = &OpenSheet();
        ShowPage(*sheet, 1);
        TLEDTagsPage* page = sheet->GetLEDTagsPage();
        EXPECT_NE(page, nullptr);
        EXPECT_EQ(sheet->GetCurrentPage(), page);
        return *page;
    }

    // Reads a little-endian 16-bit word. Shift binds tighter than |, so the bytes 05 80 at the
    // offset give 0x0005 | 0x8000 = 0x8005.
    static std::uint16_t Word(const Bytes& record, std::size_t offset)
    {
        return static_cast<std::uint16_t>(record[offset] | record[offset + 1] << 8);
    }
};

TEST_F(LedTagsTest, AGraphicPanelsSteadyTagIsStoredWithItsDataChoice)
{
    std::uint32_t level = 0;
    // Panel type 9 gets the graphic dialog. The callback adds the tags before the sheet is opened.
    Open(9, [&](adatabase& db) {
        channel_project::AddAnalogTag(db, "TANK", 1);
        level = channel_project::AddAnalogTag(db, "LEVEL", 1);
    });
    TSysDataSheet* sheet = nullptr;
    TLEDTagsPage& page = OpenLedPage(sheet);
    // A new project starts in Key Press mode, where the first slot's tag combo and data list are
    // disabled.
    EXPECT_EQ(page.GetDialogId(), IDD_STATUS_LED_GRAPHIC);
    EXPECT_TRUE(page.IsKeyPressMode());
    EXPECT_FALSE(Enabled(page, kLedTagCombos[0]));
    EXPECT_FALSE(Enabled(page, kLedDataLists[0]));
    // Every label of the dialog follows the mode: "&Steady Tag", "S&low Tag", "&Fast Tag".
    for (int label : {190, 161, 210})
        EXPECT_FALSE(Enabled(page, label)) << label;

    // Choosing user status is what enables the slots.
    driver.Click(page, IDC_LED_USER_STATUS);
    ASSERT_FALSE(page.IsKeyPressMode());
    for (int label : {190, 161, 210})
        EXPECT_TRUE(Enabled(page, label)) << label;
    EXPECT_TRUE(Enabled(page, kLedTagCombos[0]));
    EXPECT_FALSE(Enabled(page, kLedClearButtons[0])) << "no tag to clear";
    driver.SelectComboItem(page, kLedTagCombos[0], "LEVEL");
    EXPECT_TRUE(Enabled(page, kLedClearButtons[0]));
    // An analog tag offers five data choices, Low and High among them.
    EXPECT_EQ(Items(page, kLedDataLists[0]), (std::vector<std::string>{"Value", "Alarm", "Unack", "Low", "High"}));
    driver.SelectComboItem(page, kLedDataLists[0], "High");
    Screenshot(*sheet, "system_settings_status_led_graphic");
    Ok(*sheet);

    // The stored word is the tag's number with a bit reference joined. The 4 is the index of High
    // in the list above, and the joined word must carry kTagRefBit.
    std::uint16_t expected = static_cast<std::uint16_t>(level);
    JoinTagRefBit(expected, 4);
    ASSERT_EQ(expected & kTagRefBit, kTagRefBit) << "a bit of the tag's register";
    // Byte 2 holds the mode, which is 2 after user status. The words at 3, 5 and 7 hold the three
    // slots, and only the first has a tag.
    const Bytes settings = System(kRecSystemSettings);
    EXPECT_EQ(settings[2], 2);
    EXPECT_EQ(Word(settings, 3), expected);
    EXPECT_EQ(Word(settings, 5), 0);
    EXPECT_EQ(Word(settings, 7), 0);

    // Opened again the tag and its choice show; "Key Press" stores no tag.
    TLEDTagsPage& again = OpenLedPage(sheet);
    EXPECT_FALSE(again.IsKeyPressMode());
    // The slot gives back the plain tag number, while the record holds it with the bit joined.
    EXPECT_EQ(again.GetSlotTag(0), static_cast<int>(level));
    EXPECT_EQ(List(again, kLedTagCombos[0]).GetText(), "LEVEL");
    EXPECT_EQ(List(again, kLedDataLists[0]).GetText(), "High");
    // Switching back to Key Press also disables the clear button, even though a tag is still
    // shown.
    driver.Click(again, IDC_LED_KEY_PRESS);
    EXPECT_FALSE(Enabled(again, kLedClearButtons[0]));
    Ok(*sheet);
    const Bytes keyPress = System(kRecSystemSettings);
    // Key Press is stored as 1, with all three slot words zeroed.
    EXPECT_EQ(keyPress[2], 1);
    for (std::size_t offset : {3u, 5u, 7u})
        EXPECT_EQ(Word(keyPress, offset), 0) << offset;
}

TEST_F(LedTagsTest, ADigitalTagOffersThreeChoicesAndAStoredHighShowsAndIsStoredAsValue)
{
    std::uint16_t stored = 0;
    std::uint32_t alarm = 0;
    Open(9, [&](adatabase& db) {
        alarm = channel_project::AddDigitalTag(db, "ALARM", 1);
        channel_project::AddAnalogTag(db, "SPEED", 1);
        // The record is written before the sheet opens. It holds a digital reference to ALARM with
        // bit 4 joined, a choice that a digital tag's three-item list cannot show.
        stored = static_cast<std::uint16_t>(kTagRefDigital | alarm);
        JoinTagRefBit(stored, 4);
        Bytes settings = System(kRecSystemSettings);
        settings[2] = 2;
        // The word is split little-endian, as Word reads it back: the low byte goes at offset 3
        // and the high byte at 4.
        settings[3] = static_cast<std::uint8_t>(stored);
        settings[4] = static_cast<std::uint8_t>(stored >> 8);
        PutSystem(kRecSystemSettings, settings);
    });
    TSysDataSheet* sheet = nullptr;
    TLEDTagsPage& page = OpenLedPage(sheet);
    EXPECT_EQ(List(page, kLedTagCombos[0]).GetText(), "ALARM");
    EXPECT_EQ(Items(page, kLedDataLists[0]), (std::vector<std::string>{"Value", "Alarm", "Unack"}));
    // The choice the list cannot show falls back to Value, so OK writes the reference without the
    // joined bit.
    EXPECT_EQ(List(page, kLedDataLists[0]).GetText(), "Value");
    EXPECT_EQ(page.GetDataChoice(0), TLEDTagsPage::kDataValue);
    Ok(*sheet);
    const Bytes settings = System(kRecSystemSettings);
    EXPECT_EQ(Word(settings, 3), kTagRefDigital | alarm) << "what is stored is what was shown";

    // An analog tag's "High" on the slow LED, then the tag becomes a digital one.
    TLEDTagsPage& again = OpenLedPage(sheet);
    // On slot 1, High is picked for the analog SPEED. Switching to the digital ALARM shortens the
    // list to three items and resets the choice to Value.
    driver.SelectComboItem(again, kLedTagCombos[1], "SPEED");
    driver.SelectComboItem(again, kLedDataLists[1], "High");
    driver.SelectComboItem(again, kLedTagCombos[1], "ALARM");
    EXPECT_EQ(Items(again, kLedDataLists[1]), (std::vector<std::string>{"Value", "Alarm", "Unack"}));
    EXPECT_EQ(List(again, kLedDataLists[1]).GetText(), "Value");
    // Cleared, the slot holds no tag and its choice goes back to "Value".
    driver.Click(again, kLedClearButtons[0]);
    // Clearing slot 0 leaves its combo empty and its clear button disabled.
    EXPECT_EQ(List(again, kLedTagCombos[0]).GetText(), "");
    EXPECT_FALSE(Enabled(again, kLedClearButtons[0]));
    Ok(*sheet);
    const Bytes changed = System(kRecSystemSettings);
    // Slot 0's word becomes 0. Slot 1 holds ALARM as a digital reference with no bit, since Value
    // was its choice.
    EXPECT_EQ(Word(changed, 3), 0);
    EXPECT_EQ(Word(changed, 5), kTagRefDigital | alarm);
}

TEST_F(LedTagsTest, ATextPanelStoresFunctionKeyTagsAndKeepsTheKeysItHasNoControlFor)
{
    std::uint32_t second = 0;
    // Panel type 15 is a text panel whose LED page uses the four-key dialog, labelled from F1.
    Open(15, [&](adatabase& db) {
        channel_project::AddDigitalTag(db, "RUN", 1);
        second = channel_project::AddDigitalTag(db, "STOP", 1);
    });
    // The expected bytes below hard-code STOP's number 2, so the tag must come out as 2.
    ASSERT_EQ(second, 2u);
    TSysDataSheet* sheet = nullptr;
    TLEDTagsPage& page = OpenLedPage(sheet);
    EXPECT_EQ(page.GetDialogId(), IDD_STATUS_LED_FOUR_KEYS);
    EXPECT_EQ(Text(page, 190), "F&1 Tag");
    driver.Click(page, IDC_LED_USER_STATUS);
    driver.SelectComboItem(page, kLedTagCombos[0], "STOP");
    Screenshot(*sheet, "system_settings_status_led_four_keys");
    Ok(*sheet);
    // Record 125 (7D 00) holds its function-key words from offset 3. 02 80 is the word 0x8002,
    // with STOP's number 2 in its low byte, in the F1 slot, and the other seven words are zero.
    // Byte 2 of the settings record is 2, as on the graphic panel.
    EXPECT_EQ(System(kRecFKeyTags), HexVector("7D 00 01 02 80 00 00 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(System(kRecSystemSettings)[2], 2);

    // F5 to F8, stored before, keep their tags; F2 names a tag the project
    // lacks: it says so, not an empty box, and keeps it.
    PutSystem(kRecFKeyTags, HexVector("7D 00 F3 02 80 09 00 00 00 00 00 01 00 02 00 03 00 01 80"));
    TLEDTagsPage& again = OpenLedPage(sheet);
    EXPECT_EQ(List(again, kLedTagCombos[0]).GetText(), "STOP");
    // The missing tag shows as text, keeps its number 9 in the slot and can still be cleared.
    EXPECT_EQ(List(again, kLedTagCombos[1]).GetText(), "(a tag the project no longer has)");
    EXPECT_EQ(again.GetSlotTag(1), 9);
    EXPECT_TRUE(Enabled(again, kLedClearButtons[1]));
    Screenshot(*sheet, "system_settings_status_led_missing_tag");
    driver.SelectComboItem(again, kLedTagCombos[0], "RUN");
    Ok(*sheet);
    // Only the F1 word changes, from 02 80 to 01 80 for RUN. F2's 9 and the F5 to F8 words, which
    // this dialog has no controls for, are written back unchanged.
    EXPECT_EQ(System(kRecFKeyTags), HexVector("7D 00 F3 01 80 09 00 00 00 00 00 01 00 02 00 03 00 01 80"));
}

TEST_F(LedTagsTest, PanelsWithFourKeysFromF5LabelThemSoAndEightKeyPanelsShowAllEight)
{
    // Types 20 and 23 get the four-key dialog labelled F5 to F8, and type 21 gets the eight-key
    // dialog.
    for (int type : {20, 23, 21}) {
        SCOPED_TRACE(type);
        Open(type);
        TSysDataSheet* sheet = nullptr;
        TLEDTagsPage& page = OpenLedPage(sheet);
        if (type == 21) {
            EXPECT_EQ(page.GetDialogId(), IDD_STATUS_LED_EIGHT_KEYS);
            EXPECT_EQ(Text(page, 190), "F&1 Tag");
            EXPECT_EQ(Text(page, 213), "F&8 Tag");
            Screenshot(*sheet, "system_settings_status_led_eight_keys");
        } else {
            EXPECT_EQ(page.GetDialogId(), IDD_STATUS_LED_FOUR_KEYS);
            const std::vector<std::string> labels = {Text(page, 190), Text(page, 160), Text(page, 161),
                                                     Text(page, 162)};
            EXPECT_EQ(labels, (std::vector<std::string>{"F&5 Tag", "F&6 Tag", "F&7 Tag", "F&8 Tag"}));
        }
        // Each panel type needs its own project. The sheet is cancelled, its events are run out,
        // and End closes the project before the next Open.
        driver.Click(*sheet, IDCANCEL);
        driver.ProcessEvents();
        End();
    }
}

}  // namespace
