// The tag editor's Properties page: a new tag's defaults, the frequency
// codes loaded and stored, "Internal" and the models that poll at a fixed
// rate, a recipe tag's hidden choices, the scaling of each data type with its
// bounds and linear values, what Text and digital tags show, and the Alarm
// page following the decimal places at once.

#include "tag_editor_fixture.h"

#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/shell/controls/value_edit.h"

#include <bit>

namespace {

// Returns the page's child control with the given id as a ValueEdit, so a test can read the limits
// and places it was given through Settings(); the id must name a value box on that page.
ValueEdit& Box(tgproptb& page, int id)
{
    return *dynamic_cast<ValueEdit*>(page.ChildWithId(id));
}

// Reads analog record `number` from the open database. A failed read is recorded as a test
// failure, but the unread tag is still returned, so the checks that follow also report.
atag StoredAnalog(std::uint32_t number)
{
    atag tag;
    EXPECT_TRUE(tag.Read(static_cast<std::int32_t>(number)));
    return tag;
}

TEST_F(TagEditorTest, PropertiesOfANewTagAndTheFrequencyCodes)
{
    // Stored frequency codes: what the lists show and what is stored again.
    struct Case {
        std::uint8_t code;
        std::uint8_t refresh;
        const char* frequency;
        const char* refreshText;
        std::uint8_t storedCode;
        std::uint8_t storedRefresh;
    };
    // The last two cases are not stored back as they were read. Code 255 on a channel A tag shows
    // ".1 Second" and "Continously" and is stored as 110 with refresh 2. Code 77 shows "Inactive"
    // and is stored as 0, while its refresh of 1 is kept.
    const Case cases[] = {
        {0, 0, "Inactive", "If Displayed", 0, 0},
        {110, 1, ".1 Second", "Page Change", 110, 1},
        {190, 2, ".9 Seconds", "Continously", 190, 2},
        {60, 0, "60 seconds", "If Displayed", 60, 0},
        {255, 0, ".1 Second", "Continously", 110, 2},  // the internal frequency on a channel A tag
        {77, 1, "Inactive", "Page Change", 0, 1},      // a code not in the table
    };
    // Address bytes that protocol 30 builds from the values {2, 7, 100, 0}. Every case's tag
    // shares them, so only the frequency codes differ between records.
    std::vector<std::uint8_t> input;
    MakeProject(14, 30, 31, true, [&](adatabase& db) {
        const std::uint16_t values[] = {2, 7, 100, 0};
        ASSERT_TRUE(db.GetProtocolLibrary()->FormatAddress(30, values, input, ""));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            atag tag;
            tag.SetName("F" + std::to_string(i));
            tag.SetAddress(0, input.data(), input.size(), kAddressPlc);
            tag.SetFlags(kTagFlagChannels);
            tag.SetFrequency(cases[i].code);
            tag.SetRefresh(cases[i].refresh);
            // Each tag gets its own internal address, i + 1.
            tag.SetInternalAddress(static_cast<std::uint32_t>(i + 1), 1);
            // Stored under record i + 1, the number the loop below passes to StoredAnalog.
            StoreTag(db, kTableAnalogTags, static_cast<std::uint32_t>(i + 1), tag);
        }
    });
    Open();
    ShowPage(Properties());
    // A new tag.
    EXPECT_EQ(Selected(Properties(), IDC_PROP_FREQUENCY), "1 second");
    EXPECT_EQ(Selected(Properties(), IDC_PROP_REFRESH), "If Displayed");
    EXPECT_EQ(Entries(Properties(), IDC_PROP_FREQUENCY).size(), 16u);
    EXPECT_EQ(Entries(Properties(), IDC_PROP_REFRESH),
              (std::vector<std::string>{"If Displayed", "Page Change", "Continously"}));
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_UNITS), "");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_DECIMALS), "0");
    EXPECT_FALSE(IsChecked(Properties(), IDC_PROP_SCALE));
    EXPECT_FALSE(Visible(Properties(), IDC_PROP_EXT_LOWER));
    for (int id : {IDC_PROP_EXT_LOWER, IDC_PROP_EXT_UPPER, IDC_PROP_INT_LOWER, IDC_PROP_INT_UPPER})
        EXPECT_EQ(ControlText(Properties(), id), "0");

    // Each case's tag is opened by name, its lists checked, then saved and read back.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(static_cast<int>(c.code));
        Editor().OpenTagByName("F" + std::to_string(i));
        EXPECT_EQ(Selected(Properties(), IDC_PROP_FREQUENCY), c.frequency);
        EXPECT_EQ(Selected(Properties(), IDC_PROP_REFRESH), c.refreshText);
        // An edit on the page before SaveTag, so the save writes the record with the codes the
        // lists now hold.
        TypeInto(Properties(), IDC_PROP_UNITS, "u");
        EXPECT_TRUE(Editor().SaveTag(true));
        const atag stored = StoredAnalog(static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(stored.GetFrequency(), c.storedCode);
        EXPECT_EQ(stored.GetRefresh(), c.storedRefresh);
    }
    // No save in the loop raised a message box.
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(TagEditorTest, FixedFrequenciesInternalModelsAndRecipeTags)
{
    // `listsShown` is whether both lists are visible on the Properties page. `code` and `refresh`
    // are what must be stored even though "5 seconds" and "Page Change" were chosen.
    struct Case {
        int panelType;
        const char* channel;
        bool recipe;
        bool listsShown;
        std::uint8_t code;
        std::uint8_t refresh;
    };
    // Internal on panel 14 stores kFrequencyInternal with continuous refresh, and panels 19 and 24
    // store 110 with If Displayed, whatever was chosen. A recipe tag hides the lists but keeps the
    // choices, storing 5 and Page Change like the plain channel A tag.
    const Case cases[] = {
        {14, "Internal", false, false, kFrequencyInternal, kRefreshContinuously},
        {19, "A", false, false, 110, kRefreshIfDisplayed},
        {24, "A", false, false, 110, kRefreshIfDisplayed},
        {14, "A", true, false, 5, kRefreshPageChange},  // the choices kept, hidden
        {14, "A", false, true, 5, kRefreshPageChange},
    };
    for (const Case& c : cases) {
        // A label such as "14A recipe".
        SCOPED_TRACE(std::to_string(c.panelType) + c.channel + (c.recipe ? " recipe" : ""));
        MakeProject(c.panelType, 30, 31);
        Open();
        TypeName("T");
        ChooseChannel(c.channel);
        ShowPage(Properties());
        // The engineer's choices, made before the tag is a recipe tag.
        driver.SelectComboItem(Properties(), IDC_PROP_FREQUENCY, "5 seconds");
        driver.SelectComboItem(Properties(), IDC_PROP_REFRESH, "Page Change");
        if (c.recipe) {
            ShowPage(Input());
            driver.Click(Input(), IDC_TAG_RECIPE);
            ChooseOutput("A");
            ShowPage(Properties());
        } else {
            // Both branches leave and come back to the Properties page before visibility is
            // checked.
            ShowPage(Input());
            ShowPage(Properties());
        }
        EXPECT_EQ(Visible(Properties(), IDC_PROP_FREQUENCY), c.listsShown);
        EXPECT_EQ(Visible(Properties(), IDC_PROP_REFRESH), c.listsShown);
        Save();
        const atag stored = StoredAnalog(1);
        EXPECT_EQ(stored.GetFrequency(), c.code);
        EXPECT_EQ(stored.GetRefresh(), c.refresh);
        EXPECT_TRUE(driver.MessageBoxes().empty());
        // Restarts the fixture between cases: the protocols are appended again to QS_PLC.TEX and
        // the editor is registered again, so the next MakeProject starts from nothing.
        ShellTest::TearDown();
        ShellTest::SetUp();
        std::ofstream(program_ + "/QS_PLC.TEX", std::ios::app) << kTestProtocols;
        RegisterTagEditor();
    }
}

TEST_F(TagEditorTest, ScalingOfEachDataType)
{
    // Channel A uses protocol 9 and channel B protocol 30.
    MakeProject(14, 9, 30);
    Open();
    // Unsigned Word, 2 places: the internal boxes run from 0 to 655.35.
    TypeName("UW");
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    driver.Click(Properties(), IDC_PROP_SCALE);
    // With 2 places the internal upper box tops out at 655.35, that is 65535 / 100, while the
    // external box keeps 65535.
    const TValueEditSettings upper = Box(Properties(), IDC_PROP_INT_UPPER).Settings();
    EXPECT_TRUE(upper.limitsOn);
    EXPECT_EQ(upper.decimals, 2);
    EXPECT_NEAR(static_cast<double>(upper.maximum), 655.35, 1e-9);
    EXPECT_EQ(upper.minimum, 0);
    EXPECT_EQ(Box(Properties(), IDC_PROP_EXT_UPPER).Settings().maximum, 65535);
    EXPECT_FALSE(Visible(Properties(), IDC_PROP_LINEAR)) << "not for Unsigned Word";
    TypeInto(Properties(), IDC_PROP_INT_UPPER, "123.45");
    TypeInto(Properties(), IDC_PROP_EXT_UPPER, "1000");
    Save();
    atag uw = StoredAnalog(1);
    EXPECT_EQ(uw.GetScaling(), 'A');
    // 123.45 at 2 places is stored raw as 12345.
    EXPECT_EQ(uw.GetInternalUpper(), 12345u);
    EXPECT_EQ(uw.GetExternalUpper(), 1000u);
    EXPECT_EQ(uw.GetFlags() & kAtagScaling, kAtagScaling);

    // Signed Word on protocol 9 (channel A): linear external values, 'L'.
    struct Case {
        const char* channel;
        bool offered;
        std::uint8_t mode;
    };
    // Only channel A, on protocol 9, offers Linear, which stores 'L'. Channel B, on protocol 30,
    // stores 'A'.
    for (const Case& c : {Case{"A", true, 'L'}, Case{"B", false, 'A'}}) {
        SCOPED_TRACE(c.channel);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(std::string("SW_") + c.channel);
        ChooseType("Signed Word");
        ChooseChannel(c.channel);
        ShowPage(Properties());
        driver.Click(Properties(), IDC_PROP_SCALE);
        EXPECT_EQ(Visible(Properties(), IDC_PROP_LINEAR), c.offered);
        // A Signed Word's external box reaches down to -32768.
        EXPECT_EQ(Box(Properties(), IDC_PROP_EXT_LOWER).Settings().minimum, -32768);
        if (c.offered)
            driver.Click(Properties(), IDC_PROP_LINEAR);
        TypeInto(Properties(), IDC_PROP_EXT_LOWER, "-100");
        Save();
        const atag sw = StoredAnalog(Db().GetAnalogRegistry()->Find(std::string("SW_") + c.channel));
        EXPECT_EQ(sw.GetScaling(), c.mode);
        // -100 comes back from the unsigned field through its two's-complement bits.
        EXPECT_EQ(static_cast<std::int32_t>(sw.GetExternalLower()), -100);
    }
    // On channel B the output on A (protocol 9) offers it too.
    ShowPage(Input());
    ChooseOutput("A");
    ShowPage(Properties());
    EXPECT_TRUE(Visible(Properties(), IDC_PROP_LINEAR));

    // Floating Point: external boxes with 5 places and no bounds; values stored as floats, read whole.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("FP");
    ChooseType("Floating Point");
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    driver.Click(Properties(), IDC_PROP_SCALE);
    // A float's external boxes take 5 places whatever the decimals box holds, with no bounds.
    const TValueEditSettings external = Box(Properties(), IDC_PROP_EXT_UPPER).Settings();
    EXPECT_EQ(external.decimals, 5);
    EXPECT_FALSE(external.limitsOn);
    TypeInto(Properties(), IDC_PROP_EXT_UPPER, "1000000000000");
    TypeInto(Properties(), IDC_PROP_INT_UPPER, "-12.5");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_EXT_UPPER), "1000000000000.00000");
    Save();
    const atag fp = StoredAnalog(Db().GetAnalogRegistry()->Find("FP"));
    // The 13-digit text is read whole and stored as the bits of the float 1e12.
    EXPECT_EQ(fp.GetExternalUpper(), std::bit_cast<std::uint32_t>(1e12f)) << "more than 12 characters";
    EXPECT_EQ(fp.GetInternalUpper(), std::bit_cast<std::uint32_t>(-12.5f));
    // The places going from 2 to 1 and back leave a float's value.
    Editor().OpenTagByName("FP");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "-12.50");
    TypeInto(Properties(), IDC_PROP_DECIMALS, "1");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "-12.5");
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "-12.50");
    EXPECT_TRUE(Editor().SaveTag(true));
    EXPECT_EQ(StoredAnalog(Db().GetAnalogRegistry()->Find("FP")).GetInternalUpper(),
              std::bit_cast<std::uint32_t>(-12.5f));
    // An integer type's point moves: its raw value stays.
    Editor().OpenTagByName("UW");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "123.45");
    TypeInto(Properties(), IDC_PROP_DECIMALS, "1");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "1234.5");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Do you want to save?"}));
}

TEST_F(TagEditorTest, WhatTextAndDigitalTagsShow)
{
    MakeProject(14, 30, 31);
    Open();
    struct Case {
        const char* type;
        bool numeric;
        bool units;
    };
    // Units show for numbers and Text, while decimals and scaling show only for the two numeric
    // types. Single Bit and Double Bit show neither.
    for (const Case& c : {Case{"Unsigned Word", true, true}, Case{"Floating Point", true, true},
                          Case{"Text", false, true}, Case{"Single Bit", false, false},
                          Case{"Double Bit", false, false}}) {
        SCOPED_TRACE(c.type);
        ShowPage(Input());
        ChooseType(c.type);
        ShowPage(Properties());
        EXPECT_TRUE(Visible(Properties(), IDC_PROP_FREQUENCY));
        EXPECT_TRUE(Visible(Properties(), IDC_PROP_REFRESH));
        EXPECT_EQ(Visible(Properties(), IDC_PROP_UNITS), c.units);
        EXPECT_EQ(Visible(Properties(), IDC_PROP_DECIMALS), c.numeric);
        EXPECT_EQ(Visible(Properties(), IDC_PROP_SCALE), c.numeric);
    }
    // Showing the pages is no edit.
    EXPECT_FALSE(Properties().IsPageModified());
}

TEST_F(TagEditorTest, TheAlarmPageFollowsTheDecimalPlacesAtOnce)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("D");
    ShowPage(Alarm());
    driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High");
    // Typed while the tag has 0 places, so the raw value is 1250.
    TypeInto(Alarm(), IDC_ALARM_UPPER, "1250");
    ShowPage(Properties());
    // An edit on the Alarm page does not mark the Properties page modified.
    EXPECT_FALSE(Properties().IsPageModified());
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    EXPECT_EQ(Properties().GetDecimals(), 2);
    // Setting 2 places at once shows the same raw 1250 as 12.50 on the Alarm page, without that
    // page being shown again.
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_UPPER), "12.50") << "before the Alarm page is shown again";
    ShowPage(Alarm());
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_UPPER), "12.50");
    Save();
    const atag stored = StoredAnalog(1);
    // The stored alarm is still the raw 1250, now saved with 2 places.
    EXPECT_EQ(stored.GetAlarmUpper(), 1250u);
    EXPECT_EQ(stored.GetDecimals(), 2);
}

}  // namespace
