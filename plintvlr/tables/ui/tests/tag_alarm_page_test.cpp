// The tag editor's Alarm page: the limits each alarm type shows and stores,
// types without alarms, the digital alarm codes loaded and stored, statuses
// kept across Single Bit, too many alarms, recipe digital tags; and the
// faults mended: a Deviation alarm kept, limits read whole, floats keeping
// their value when the places change, a typed limit scaled exactly.

#include "tag_editor_fixture.h"

#include "plintvlr/db/frequency_codes.h"
#include "platform/ui/message_bar.h"

#include <bit>

namespace {

atag StoredAnalog(std::uint32_t number)
{
    atag tag;
    EXPECT_TRUE(tag.Read(static_cast<std::int32_t>(number)));
    return tag;
}

dtag StoredDigital(std::uint32_t number)
{
    dtag tag;
    EXPECT_TRUE(tag.Read(static_cast<std::int32_t>(number)));
    return tag;
}

// A tag on the panel's own memory, as the editor stores one.
template <class Tag>
Tag OnRegister(const char* name, std::uint16_t reg)
{
    Tag tag;
    tag.SetName(name);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(reg & 0xFF), static_cast<std::uint8_t>(reg >> 8), 0, 0};
    tag.SetAddress(0, bytes, 4, kAddressRegister);
    tag.SetFrequency(kFrequencyInternal);
    tag.SetRefresh(kRefreshContinuously);
    return tag;
}

TEST_F(TagEditorTest, AnalogAlarmTypesShowTheirLimits)
{
    MakeProject(14, 30, 31);
    Open();
    ShowPage(Alarm());
    // A new tag: "None", no limits, no "Print Alarm".
    EXPECT_EQ(Selected(Alarm(), IDC_ALARM_TYPE), "None");
    EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_UPPER));
    EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_LOWER));
    EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_PRINT));
    EXPECT_EQ(Entries(Alarm(), IDC_ALARM_TYPE), (std::vector<std::string>{"None", "High Low", "High", "Low",
                                                                          "High High", "Low Low", "Set no Display"}));
    struct Case {
        const char* type;
        bool upper;
        bool lower;
        bool print;
        std::uint8_t letter;
    };
    const Case cases[] = {
        {"High Low", true, true, false, 'a'}, {"High", true, false, true, 'B'},  {"Low", false, true, false, 'c'},
        {"High High", true, true, true, 'D'}, {"Low Low", true, true, false, 'e'}, {"Set no Display", true, true, true, 'G'},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string name = "AL" + std::to_string(++n);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(name);
        ChooseChannel("Internal");
        ShowPage(Alarm());
        // Both limits typed; a hidden one keeps what it held.
        driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High Low");
        TypeInto(Alarm(), IDC_ALARM_UPPER, "700");
        TypeInto(Alarm(), IDC_ALARM_LOWER, "20");
        driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, c.type);
        EXPECT_TRUE(Visible(Alarm(), IDC_ALARM_PRINT));
        EXPECT_EQ(Visible(Alarm(), IDC_ALARM_UPPER), c.upper);
        EXPECT_EQ(Visible(Alarm(), IDC_ALARM_LOWER), c.lower);
        if (c.print)
            driver.Click(Alarm(), IDC_ALARM_PRINT);
        Save();
        const atag stored = StoredAnalog(static_cast<std::uint32_t>(n));
        EXPECT_EQ(stored.GetAlarmType(), c.letter);
        EXPECT_EQ(stored.GetFlags() & kAtagAlarm, kAtagAlarm);
        EXPECT_EQ(stored.GetAlarmUpper(), 700u);
        EXPECT_EQ(stored.GetAlarmLower(), 20u);
    }
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(TagEditorTest, TextAndRecipeTagsStoreNoAlarm)
{
    MakeProject(14, 30, 31);
    Open();
    struct Case {
        const char* name;
        const char* type;
        bool recipe;
    };
    for (const Case& c : {Case{"TXT", "Text", false}, Case{"RCP", "Unsigned Word", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(c.name);
        ChooseChannel("Internal");
        ShowPage(Alarm());
        driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High");
        ShowPage(Input());
        ChooseType(c.type);
        if (c.recipe) {
            driver.Click(Input(), IDC_TAG_RECIPE);
            ChooseOutput("Internal");
        }
        ShowPage(Alarm());
        EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_TYPE));
        EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_UPPER));
        EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_PRINT));
        Save();
        const atag stored = StoredAnalog(Db().GetAnalogRegistry()->Find(c.name));
        EXPECT_EQ(stored.GetAlarmType(), 0);
        EXPECT_EQ(stored.GetFlags() & kAtagAlarm, 0);
    }
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(TagEditorTest, DigitalAlarmCodesLoadAndStore)
{
    struct Case {
        std::uint8_t code;
        std::array<bool, 4> boxes;
        bool print;
        bool event;
    };
    const Case cases[] = {
        {'k', {true, true, true, false}, false, false},
        {'O', {false, false, false, false}, true, true},
        {0, {false, false, false, false}, false, false},
        {'#', {false, false, false, false}, false, false},
        {'N', {true, true, false, true}, true, false},
        {' ', {false, false, false, false}, false, false},
    };
    MakeProject(14, 30, 31, true, [&](adatabase& db) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            dtag tag = OnRegister<dtag>(("D" + std::to_string(i)).c_str(), static_cast<std::uint16_t>(i + 1));
            tag.SetFlag(kDtagSecondInput);
            tag.SetAddress(1, tag.Address(0).GetData(), tag.Address(0).GetLength(), kAddressRegister);
            tag.SetAlarmCode(cases[i].code);
            tag.SetStatusText(2, "two");
            tag.SetStatusText(3, "three");
            tag.AssignInternalAddress(static_cast<std::uint32_t>(i + 1));
            StoreTag(db, kTableDigitalTags, static_cast<std::uint32_t>(i + 1), tag);
        }
    });
    Open();
    ShowPage(Alarm());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(static_cast<int>(c.code));
        Editor().OpenTagByName("D" + std::to_string(i));
        for (int status = 0; status < 4; ++status)
            EXPECT_EQ(IsChecked(Alarm(), IDC_ALARM_ON0 + 2 * status), c.boxes[static_cast<std::size_t>(status)])
                << status;
        EXPECT_EQ(IsChecked(Alarm(), IDC_ALARM_PRINT), c.print);
        EXPECT_EQ(IsChecked(Alarm(), IDC_ALARM_EVENT), c.event);
        // An event locks "Print Alarm" and the alarm boxes; without an alarmed status there is nothing to print.
        const bool alarms = c.boxes[0] || c.boxes[1] || c.boxes[2] || c.boxes[3];
        EXPECT_EQ(Enabled(Alarm(), IDC_ALARM_ON0), !c.event);
        EXPECT_EQ(Enabled(Alarm(), IDC_ALARM_PRINT), !c.event && alarms);
        EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_STATUS3), "three");
    }

    // Single Bit greys and empties statuses 2 and 3; Double Bit brings back the kept ones.
    Editor().OpenTagByName("D0");
    ShowPage(Input());
    ChooseType("Single Bit");
    ShowPage(Alarm());
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_STATUS2), "");
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_ON2));
    EXPECT_FALSE(Enabled(Alarm(), IDC_ALARM_STATUS2));
    EXPECT_FALSE(Enabled(Alarm(), IDC_ALARM_ON3));
    EXPECT_TRUE(Visible(Alarm(), IDC_ALARM_STATUS3));
    ShowPage(Input());
    ChooseType("Double Bit");
    ShowPage(Alarm());
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_STATUS2), "two");
    EXPECT_TRUE(IsChecked(Alarm(), IDC_ALARM_ON2));
    EXPECT_TRUE(Enabled(Alarm(), IDC_ALARM_ON3));

    // Checking "Event" checks and locks "Print Alarm" and clears the boxes; unchecking unlocks them, still clear.
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    EXPECT_TRUE(IsChecked(Alarm(), IDC_ALARM_PRINT));
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_ON0));
    EXPECT_FALSE(Enabled(Alarm(), IDC_ALARM_ON2));
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    EXPECT_TRUE(Enabled(Alarm(), IDC_ALARM_ON2));
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_ON2));
    Save();
    EXPECT_EQ(StoredDigital(1).GetAlarmCode(), ' ');
}

// What the page shows of "Print Alarm" is what the tag stores, after every way the box can change.
TEST_F(TagEditorTest, PrintAlarmShownIsStored)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("PA");
    ChooseType("Single Bit");
    ChooseChannel("Internal");
    ShowPage(Alarm());
    const auto reload = [&] {
        Save();
        Editor().OpenTagByName("PA");
        ShowPage(Alarm());
    };

    // "Event" forces the tick; taking it off takes the tick away with it, in sight.
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    EXPECT_TRUE(IsChecked(Alarm(), IDC_ALARM_PRINT));
    EXPECT_FALSE(Enabled(Alarm(), IDC_ALARM_PRINT));
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_PRINT));
    EXPECT_FALSE(Enabled(Alarm(), IDC_ALARM_PRINT)) << "no status alarms: nothing to print";
    reload();
    EXPECT_EQ(StoredDigital(1).GetAlarmCode(), ' ');
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_PRINT));

    // An alarmed status offers it; the tick is stored and comes back.
    driver.Click(Alarm(), IDC_ALARM_ON1);
    ASSERT_TRUE(Enabled(Alarm(), IDC_ALARM_PRINT));
    driver.Click(Alarm(), IDC_ALARM_PRINT);
    reload();
    EXPECT_EQ(StoredDigital(1).GetAlarmCode(), 'B');
    EXPECT_TRUE(IsChecked(Alarm(), IDC_ALARM_PRINT));

    // Taking the last alarm off clears the tick that the blank code could not keep.
    driver.Click(Alarm(), IDC_ALARM_ON1);
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_PRINT));
    EXPECT_FALSE(Enabled(Alarm(), IDC_ALARM_PRINT));
    reload();
    EXPECT_EQ(StoredDigital(1).GetAlarmCode(), ' ');
    EXPECT_FALSE(IsChecked(Alarm(), IDC_ALARM_PRINT));

    // An event stored prints, and shows so.
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    reload();
    EXPECT_EQ(StoredDigital(1).GetAlarmCode(), 'O');
    EXPECT_TRUE(IsChecked(Alarm(), IDC_ALARM_PRINT));
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// A status text is shown on one line of the panel: what is typed past its
// end is said in the status line as it is typed, and kept all the same;
// shortened to the line, the words go.
TEST_F(TagEditorTest, AStatusTextLongerThanThePanelsLineIsSaid)
{
    MakeProject(15, 30, 31, true, [](adatabase& db) {  // 20 characters a line
        dtag tag = OnRegister<dtag>("PUMP", 1);
        tag.AssignInternalAddress(1);
        StoreTag(db, kTableDigitalTags, 1, tag);
    });
    Open();
    Editor().OpenTagByName("PUMP");
    ShowPage(Alarm());
    const struct {
        const char* typed;
        const char* said;
    } cases[] = {
        {"PUMP STOPPED BY THE OPERATOR", "The panel shows 20 characters of a line: \"OPERATOR\" after them will not show"},
        {"STOPPED BY OPERATOR1", ""},
        {"STOPPED BY OPERATOR 2", "The panel shows 20 characters of a line: \"2\" after them will not show"},
        {"OK", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        driver.Focus(Alarm(), IDC_ALARM_STATUS1);
        Alarm().ChildWithId(IDC_ALARM_STATUS1)->SendMessage(EM_SETSEL, 0, -1);  // typing replaces the text
        driver.TypeKeys(c.typed);
        ASSERT_NE(ProgramStatusLine(), nullptr);
        EXPECT_EQ(ProgramStatusLine()->GetShownText(), c.said);
        EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_STATUS1), c.typed) << "kept whole";
    }
}

TEST_F(TagEditorTest, TooManyAlarmsAndRecipeDigitalTags)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("DB");
    ChooseType("Double Bit");
    ChooseChannel("Internal");
    ShowPage(Alarm());
    for (int id : {IDC_ALARM_ON0, IDC_ALARM_ON1, IDC_ALARM_ON2, IDC_ALARM_ON3})
        driver.Click(Alarm(), id);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Invalid alarm choice.  Up to three alarm states may be chosen");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Too Many Alarms");
    EXPECT_EQ(driver.MessageBoxes()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(Editor().GetCurrentPage(), &Alarm());
    EXPECT_TRUE(IsChecked(Alarm(), IDC_ALARM_ON3)) << "the boxes stay as they were";
    EXPECT_EQ(Db().GetDigitalRegistry()->Find("DB"), 0u);
    // Three of the four boxes are accepted: masks 14, 13, 11, 7.
    const std::pair<int, std::uint8_t> threes[] = {
        {IDC_ALARM_ON0, 'm'}, {IDC_ALARM_ON1, 'l'}, {IDC_ALARM_ON2, 'n'}, {IDC_ALARM_ON3, 'k'}};
    for (const auto& [off, code] : threes) {
        SCOPED_TRACE(off);
        driver.Click(Alarm(), off);
        Save();
        EXPECT_EQ(StoredDigital(1).GetAlarmCode(), code);
        driver.Click(Alarm(), off);
    }
    driver.Click(Alarm(), IDC_ALARM_ON3);
    EXPECT_EQ(Texts().size(), 1u);

    // A recipe digital tag stores the blank code, even with "Event".
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("RD");
    ChooseType("Single Bit");
    ShowPage(Alarm());
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    driver.Click(Alarm(), IDC_ALARM_PRINT);
    ShowPage(Input());
    driver.Click(Input(), IDC_TAG_RECIPE);
    ChooseOutput("Internal");
    ShowPage(Alarm());
    EXPECT_FALSE(Visible(Alarm(), IDC_ALARM_EVENT));
    Save();
    EXPECT_EQ(Texts().size(), 1u);
    EXPECT_EQ(StoredDigital(Db().GetDigitalRegistry()->Find("RD")).GetAlarmCode(), ' ');
}

// A Deviation alarm, from an older project or the import, survives an edit of the tag.
TEST_F(TagEditorTest, ADeviationAlarmIsKept)
{
    MakeProject(14, 30, 31, true, [](adatabase& db) {
        for (const auto& [number, letter] : {std::pair<std::uint32_t, std::uint8_t>{1, 'F'}, {2, 'f'}}) {
            atag tag = OnRegister<atag>(number == 1 ? "DEV" : "dev", static_cast<std::uint16_t>(number));
            tag.SetAlarmType(letter);
            tag.SetAlarmLimits(std::uint32_t{900}, std::uint32_t{100});
            tag.SetFlag(kAtagAlarm);
            tag.SetInternalAddress(number, 1);
            StoreTag(db, kTableAnalogTags, number, tag);
        }
    });
    Open();
    for (const auto& [name, letter, print] :
         {std::tuple<const char*, std::uint8_t, bool>{"DEV", 'F', true}, {"dev", 'f', false}}) {
        SCOPED_TRACE(name);
        Editor().OpenTagByName(name);
        ShowPage(Alarm());
        EXPECT_EQ(Selected(Alarm(), IDC_ALARM_TYPE), "Deviation");
        EXPECT_EQ(Entries(Alarm(), IDC_ALARM_TYPE).size(), 8u);
        EXPECT_TRUE(Visible(Alarm(), IDC_ALARM_UPPER));
        EXPECT_TRUE(Visible(Alarm(), IDC_ALARM_LOWER));
        EXPECT_EQ(IsChecked(Alarm(), IDC_ALARM_PRINT), print);
        ShowPage(Properties());
        TypeInto(Properties(), IDC_PROP_UNITS, "bar");
        Save();
        const atag stored = StoredAnalog(Db().GetAnalogRegistry()->Find(name));
        EXPECT_EQ(stored.UnitsString(), "bar");
        EXPECT_EQ(stored.GetAlarmType(), letter);
        EXPECT_EQ(stored.GetAlarmUpper(), 900u);
    }
    // Another type chosen replaces it; a tag without it is not offered the item.
    ShowPage(Alarm());
    driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High Low");
    Save();
    EXPECT_EQ(StoredAnalog(2).GetAlarmType(), 'a');
    EXPECT_EQ(Entries(Alarm(), IDC_ALARM_TYPE).size(), 7u);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    EXPECT_EQ(Entries(Alarm(), IDC_ALARM_TYPE).size(), 7u);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// Float limits of more than twelve characters, and the places changing under them.
TEST_F(TagEditorTest, FloatLimitsAreReadWholeAndKeepTheirValue)
{
    MakeProject(14, 30, 31, true, [](adatabase& db) {
        atag tag = OnRegister<atag>("BIG", 1);
        tag.SetDataType(kTypeFloat);
        tag.SetDecimals(2);
        tag.SetAlarmType('A');
        tag.SetAlarmLimits(1e13f, -1e12f);
        tag.SetFlag(kAtagAlarm | kAtagScaling);
        tag.SetScaling('A');
        tag.SetScaleRange(1e13f, -1e12f, 1e13f, -1e12f);
        tag.SetInternalAddress(1, 2);
        StoreTag(db, kTableAnalogTags, 1, tag);
    });
    Open();
    Editor().OpenTagByName("BIG");
    ShowPage(Alarm());
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_UPPER), "9999999827968.00");
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_LOWER), "-999999995904.00");
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_UNITS, "kJ");
    Save();
    const atag stored = StoredAnalog(1);
    EXPECT_EQ(stored.GetAlarmUpper(), std::bit_cast<std::uint32_t>(1e13f));
    EXPECT_EQ(stored.GetAlarmLower(), std::bit_cast<std::uint32_t>(-1e12f));
    EXPECT_EQ(stored.GetExternalUpper(), std::bit_cast<std::uint32_t>(1e13f));
    EXPECT_EQ(stored.GetInternalLower(), std::bit_cast<std::uint32_t>(-1e12f));

    // 12.5 stays 12.5 when the places go from 2 to 1 and back; Unsigned Word keeps its raw value.
    struct Case {
        const char* type;
        const char* atOne;
        std::uint32_t stored;
    };
    for (const Case& c : {Case{"Floating Point", "12.5", std::bit_cast<std::uint32_t>(12.5f)},
                          Case{"Unsigned Word", "125.0", 1250u}}) {
        SCOPED_TRACE(c.type);
        ShowPage(Input());
        ChooseType(c.type);
        ShowPage(Alarm());
        TypeInto(Alarm(), IDC_ALARM_UPPER, "12.50");
        ShowPage(Properties());
        TypeInto(Properties(), IDC_PROP_DECIMALS, "1");
        ShowPage(Alarm());
        EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_UPPER), c.atOne);
        ShowPage(Properties());
        TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
        ShowPage(Alarm());
        EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_UPPER), "12.50");
        Save();
        EXPECT_EQ(StoredAnalog(1).GetAlarmUpper(), c.stored);
    }
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// "12.5" typed with two places and saved from the menu, the focus still in the field.
TEST_F(TagEditorTest, ATypedLimitIsScaledExactly)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("TYPED");
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    ShowPage(Alarm());
    driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High");
    driver.Focus(Alarm(), IDC_ALARM_UPPER);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("12.5");
    Save();
    EXPECT_EQ(StoredAnalog(1).GetAlarmUpper(), 1250u);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace

namespace {

// The three pages at the keyboard: Alt letters, Tab, the arrow keys, Enter.
TEST_F(TagEditorTest, OutputPropertiesAndAlarmAtTheKeyboard)
{
    MakeProject(14, 30, 31);
    Open();
    driver.Focus(Input(), IDC_TAG_NAME);
    driver.TypeKeys("KEYS");
    ChooseChannel("B");

    ShowPage(Output());
    driver.PressKey('C', MK_ALT);
    EXPECT_EQ(GetFocus(), Output().GetDlgItem(IDC_OUT_CHANNEL));
    driver.PressKey(VK_UP);  // "None" to "Internal"
    EXPECT_EQ(Output().GetChannel(), tgouttb::kInternal);
    driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "A");
    // Check boxes are clicked: Alt with a box's letter toggles it twice in the platform layer today.
    driver.Click(Output(), IDC_OUT_READ_AFTER_WRITE);

    ShowPage(Properties());
    driver.PressKey('R', MK_ALT);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_FREQUENCY));
    driver.PressKey(VK_DOWN);  // "2 seconds"
    driver.PressKey('S', MK_ALT);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_REFRESH));
    driver.PressKey('U', MK_ALT);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_UNITS));
    driver.TypeKeys("mm");
    driver.PressKey('D', MK_ALT);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_DECIMALS));
    driver.PressKey(VK_UP);
    EXPECT_EQ(Properties().GetDecimals(), 1);
    driver.Click(Properties(), IDC_PROP_SCALE);
    // Tab runs through the range boxes in reading order.
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_EXT_LOWER));
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_EXT_UPPER));
    driver.TypeKeys("200");
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Properties().GetDlgItem(IDC_PROP_INT_LOWER));

    ShowPage(Alarm());
    driver.PressKey('T', MK_ALT);
    EXPECT_EQ(GetFocus(), Alarm().GetDlgItem(IDC_ALARM_TYPE));
    driver.PressKey(VK_DOWN);  // "High Low"
    driver.PressKey('U', MK_ALT);
    EXPECT_EQ(GetFocus(), Alarm().GetDlgItem(IDC_ALARM_UPPER));
    driver.TypeKeys("9.5");
    driver.PressKey('I', MK_ALT);
    EXPECT_EQ(GetFocus(), Alarm().GetDlgItem(IDC_ALARM_LOWER));
    driver.TypeKeys("1");
    driver.Click(Alarm(), IDC_ALARM_PRINT);
    driver.Focus(Alarm(), IDC_ALARM_LOWER);
    // Enter is OK: saved, and the editor closes.
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
    const atag stored = StoredAnalog(1);
    EXPECT_EQ(stored.GetFrequency(), 2);
    EXPECT_EQ(stored.UnitsString(), "mm");
    EXPECT_EQ(stored.GetDecimals(), 1);
    EXPECT_EQ(stored.GetExternalUpper(), 200u);
    EXPECT_EQ(stored.GetAlarmType(), 'A');
    EXPECT_EQ(stored.GetAlarmUpper(), 95u);
    EXPECT_EQ(stored.GetAlarmLower(), 10u);
    EXPECT_EQ(stored.GetReadAfterWrite(), 1);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
