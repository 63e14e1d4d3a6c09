// The sheets of the formatted text and the tag display, opened through the
// elements' Edit slot: the first page changes the element at once, Escape in
// the text and Cancel put it back, Apply marks the page modified, text
// panels grey the style and limit the text, and the tag page offers the
// display fields, widths and offsets the tag's kind and type allow.

#include "page_test_util.h"
#include "plintvlr/elements/tests/text_test_util.h"

#include "platform/ui/accelerators.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/format_text.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/elements/ui/text_sheets.h"
#include "plintvlr/shell/controls/num_edit.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "platform/ui/window_api.h"

namespace {

class TextSheets : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        REQUIRE_PANEL_FONTS(fonts_);
    }

    // Opens the sheet through the element's Edit slot, with the MDI client as parent, and
    // processes events so the sheet exists. It then searches each host under the client for a live
    // window of type Sheet. If several match, the last one found in child order is returned.
    template <class Sheet>
    Sheet& Edit(SizeRect& element)
    {
        element.Edit(&Client());
        driver.ProcessEvents();
        Sheet* sheet = nullptr;
        for (TWindow* host : Client().GetChildren())
            for (TWindow* child : host->GetChildren())
                if (auto* s = dynamic_cast<Sheet*>(child); s && s->IsWindow())
                    sheet = s;
        EXPECT_NE(sheet, nullptr);
        return *sheet;
    }

    // Page titles in tab order, used to check which pages a sheet offers.
    static std::vector<std::string> Titles(TPropertySheet& sheet)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            titles.push_back(sheet.GetPage(i)->GetTitle());
        return titles;
    }

    // Replaces a number as the engineer does.
    void Retype(TWindow& page, int id, const char* text)
    {
        driver.Focus(page, id);
        page.ChildWithId(id)->SendMessage(EM_SETSEL, 0, -1);  // typing replaces the selection
        driver.TypeKeys(text);
    }

    // Reads the upper bound of a TNumEdit field. The tests use it to check the width limit that
    // each display field allows.
    static int Maximum(TWindow& page, int id) { return dynamic_cast<TNumEdit*>(page.ChildWithId(id))->GetMaximum(); }

    PanelFontsScope fonts_;
};

}  // namespace

// Every edit reaches the element at once. Escape and Cancel must both restore its text, size,
// justification and orientation without marking the editor modified.
TEST_F(TextSheets, TheTextPageChangesTheElementAtOnceAndEscapePutsItBack)
{
    TFormatText element(TRect(200, 200, 200, 200), "Old", true);
    element.Relayout();
    // Both passes edit the same element. The second pass begins from "Old", which also checks that
    // the first restore was complete.
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape in the text" : "Cancel");
        auto& sheet = Edit<TFormatTextDlg>(element);
        EXPECT_EQ(sheet.GetHost()->GetWindowText(), "Formatted Text");
        EXPECT_EQ(Titles(sheet), (std::vector<std::string>{"Text", "Show/Hide", "Blink", "Position"}));
        TFormatTextPage& page = sheet.TextPage();
        EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "Old");
        EXPECT_TRUE(page.TextEdit().IsMultiLine());

        driver.Focus(page, IDC_TEXT);
        // Ctrl+A selects the whole text, so "New" replaces "Old" instead of being added to it.
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys("New");
        EXPECT_EQ(element.GetText(), "New");
        Retype(page, IDC_CHAR_WIDTH, "2");
        // The width field's text is printed on failure, to show what the field held.
        EXPECT_EQ(element.GetTextSize(), TSize(2, 1)) << page.GetDlgItemText(IDC_CHAR_WIDTH);
        driver.Click(page, IDC_JUSTIFY_CENTER);
        // Centring sets justify 1; the restored default checked later is 0.
        EXPECT_EQ(element.GetJustify(), 1);
        driver.Click(page, IDC_TEXT_VERTICAL);
        EXPECT_FALSE(element.GetHorizontal());
        // A nonempty invalidated list shows that the live changes asked for a repaint.
        EXPECT_FALSE(Editor().invalidated.empty()) << "the changes are repainted";
        if (escape) {
            EXPECT_TRUE(Screenshot(sheet, "formatted_text_sheet"));
            driver.Focus(page, IDC_TEXT);
            // Escape in the multi-line text closes the sheet the way Cancel does.
            driver.PressKey(VK_ESCAPE);
        } else {
            driver.Click(sheet, IDCANCEL);
        }
        driver.ProcessEvents();
        EXPECT_FALSE(sheet.IsWindow());
        EXPECT_EQ(element.GetText(), "Old");
        EXPECT_EQ(element.GetTextSize(), TSize(1, 1));
        EXPECT_EQ(element.GetJustify(), 0);
        EXPECT_TRUE(element.GetHorizontal());
        EXPECT_FALSE(Editor().modified);
    }
}

TEST_F(TextSheets, TheTextPageOpensWithTheCaretAfterTheText)
{
    TFormatText element(TRect(200, 200, 200, 200), "Tank", true);
    element.Relayout();
    auto& sheet = Edit<TFormatTextDlg>(element);
    TFormatTextPage& page = sheet.TextPage();
    // The sheet brought forward (activating it gives the text the focus).
    driver.Focus(page, IDC_TEXT);

    // Each check after this one assumes the text box has the focus. ASSERT stops the test if it
    // does not.
    ASSERT_EQ(GetFocus(), page.TextEdit().GetHandle());
    // A stray Enter adds a line and a letter adds to it: the text stays.
    driver.PressKey(VK_RETURN);
    driver.TypeKeys("L");
    // Enter and L are added after the existing text, which shows no selection covered it. The
    // control stores the line break as "\r\n", and the element's text equals the control's text
    // exactly.
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "Tank\r\nL");
    EXPECT_EQ(element.GetText(), page.GetDlgItemText(IDC_TEXT));
    // Back to the text from another control by the keyboard: still no
    // selection to be typed over.
    driver.PressKey(VK_TAB);
    ASSERT_NE(GetFocus(), page.TextEdit().GetHandle());
    // Returning to the text by Shift+Tab must not select it, so the typed 2 is appended rather
    // than replacing the text.
    driver.PressKey(VK_TAB, MK_SHIFT);
    ASSERT_EQ(GetFocus(), page.TextEdit().GetHandle());

    driver.TypeKeys("2");
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "Tank\r\nL2");
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(element.GetText(), "Tank");
}

TEST_F(TextSheets, ApplyMarksThePageModifiedAndKeepsTheChanges)
{
    TFormatText element(TRect(200, 200, 200, 200), "A", true);
    auto& sheet = Edit<TFormatTextDlg>(element);
    // Types into the existing "A" to give "AB". OK then keeps that text and marks the editor
    // modified.
    driver.Type(sheet.TextPage(), IDC_TEXT, "B");
    driver.Click(sheet, IDOK);
    driver.ProcessEvents();
    EXPECT_TRUE(Editor().modified);
    EXPECT_EQ(element.GetText(), "AB");
}

TEST_F(TextSheets, TextPanelsGreyTheStyleAndLimitTheText)
{
    const struct {
        int panelType;
        std::size_t limit;
    } cases[] = {{15, 20}, {19, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panelType);
        OpenProject(c.panelType);
        TFormatText element(TRect(0, 0, 0, 0), "T", true);
        auto& sheet = Edit<TFormatTextDlg>(element);
        TFormatTextPage& page = sheet.TextPage();
        EXPECT_FALSE(page.TextEdit().IsMultiLine());
        for (int id : {IDC_JUSTIFY_LEFT, IDC_JUSTIFY_CENTER, IDC_JUSTIFY_RIGHT, IDC_TEXT_HORIZONTAL, IDC_TEXT_VERTICAL,
                       IDC_CHAR_WIDTH, IDC_CHAR_HEIGHT, 190, 160, 161, 162, 210})
            EXPECT_FALSE(Enabled(page, id)) << id;
        EXPECT_EQ(Titles(sheet).size(), 3u) << "no Position page";
        driver.Type(page, IDC_TEXT, std::string(30, 'x').c_str());
        EXPECT_EQ(element.GetText().size(), c.limit);
        driver.Click(sheet, IDCANCEL);
        driver.ProcessEvents();
    }
}

// What the panel's texts cannot hold, and what does not fit the panel's
// line, is left out of the typed text and said in the status line.
TEST_F(TextSheets, WhatATextLeavesOutIsSaidInTheStatusLine)
{
    // Captures the status line so each case can read what was said about the left-out input.
    TTestStatusLine status;
    const struct {
        int panelType;
        std::u16string typed;
        const char* kept;
        std::u16string said;
    } cases[] = {
        {kMonoPanel, u"Ma\u00df5\u20ac\u03a9", "Ma\xdf" "5",
         u"Left out \u20ac, \u03a9: characters that cannot be stored"},
        {15, u"Ma\u00df5\u20ac\u03a9", "Ma\xdf" "5", u"Left out \u20ac, \u03a9: characters that cannot be stored"},
        {15, u"PUMP STATION 1 LEVEL HIGH", "PUMP STATION 1 LEVEL",
         u"Left out \" HIGH\" (5 characters): the field holds at most 20"},
    };
    for (const auto& c : cases) {
        // Traced by the typed length, because a u16string cannot be passed to SCOPED_TRACE
        // directly.
        SCOPED_TRACE(c.typed.size());
        OpenProject(c.panelType);
        TFormatText element(TRect(0, 0, 0, 0), "", true);
        auto& sheet = Edit<TFormatTextDlg>(element);
        driver.Focus(sheet.TextPage(), IDC_TEXT);
        driver.TypeKeys(c.typed);
        EXPECT_EQ(element.GetText(), c.kept);
        EXPECT_EQ(status.WideText(), c.said);
        driver.Click(sheet, IDOK);
        driver.ProcessEvents();
        EXPECT_EQ(element.GetText(), c.kept);
        EXPECT_EQ(status.Text(), "") << "the words go with the sheet";
    }
}

// For the analog A0001.PV, the editable box is enabled only while PV is shown. The width allows at
// most 12, and the offset is disabled.
TEST_F(TextSheets, DisplayFieldsRangesAndTheEditableBox)
{
    PointElem element(TRect(200, 200, 200, 200), "A0001.PV", true);
    element.SetTagRef("A0001.PV");
    auto& sheet = Edit<TTagDisplayDlg>(element);
    EXPECT_EQ(sheet.GetHost()->GetWindowText(), "Tag Display");
    TTagDispPage& page = sheet.TagPage();
    EXPECT_EQ(page.DisplayFields(),
              (std::vector<std::string>{"PV", "EL", "EU", "IL", "IU", "AL", "AU", "AT", "UN", "TG"}));
    EXPECT_TRUE(Enabled(page, IDC_EDITABLE)) << "an analog tag's value";
    EXPECT_EQ(Maximum(page, IDC_DISPLAY_WIDTH), 12);
    EXPECT_FALSE(Enabled(page, IDC_DISPLAY_OFFSET));
    EXPECT_TRUE(Screenshot(sheet, "tag_display_sheet"));

    const struct {
        const char* field;  // long name in the list
        const char* type;
        int widthMax;
        bool offset;
    } fields[] = {
        {"Alarm Type", "AT", 1, false},
        {"Alarm Lower", "AL", 12, false},
        {"Tag Name", "TG", 32, true},
        {"Units", "UN", 10, true},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.type);
        // Picking a field rewrites the element's reference suffix at once, which GetTagAndType
        // then reports. The width limit and the offset's state follow the field: AT allows 1, TG
        // 32 with an offset, UN 10 with an offset.
        driver.SelectComboItem(page, IDC_DISPLAY_FIELD, f.field);
        std::uint16_t id = 0;
        std::string type;
        element.GetTagAndType(id, type);
        EXPECT_EQ(type, f.type);
        EXPECT_EQ(Maximum(page, IDC_DISPLAY_WIDTH), f.widthMax);
        EXPECT_EQ(Enabled(page, IDC_DISPLAY_OFFSET), f.offset);
        EXPECT_FALSE(Enabled(page, IDC_EDITABLE)) << "only the tag value is editable";
    }

    // A digital tag: its own fields, width 0..1 for its value, no editable box.
    driver.SelectComboItem(page, IDC_DISPLAY_TAG, "DOOR");
    EXPECT_EQ(page.DisplayFields(), (std::vector<std::string>{"PV", "S0", "S1", "S2", "S3", "AT", "TG", "ST"}));
    // Compares only the first eight characters, leaving whatever follows the reference unchecked.
    EXPECT_EQ(element.GetTagRef().substr(0, 8), "D0001.PV");
    EXPECT_EQ(Maximum(page, IDC_DISPLAY_WIDTH), 1);
    EXPECT_FALSE(Enabled(page, IDC_EDITABLE));

    Retype(page, IDC_DISPLAY_WIDTH, "0");
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    // Cancel undoes the tag switch and the retyped width together, restoring the original
    // reference.
    EXPECT_EQ(element.GetTagRef(), "A0001.PV");
}

// A name typed into the tag list passes the tags whose names begin as it
// does, of either kind: the field chosen stays when the tag finally chosen
// has it, however the lists in between were.
TEST_F(TextSheets, ATypedTagNameKeepsTheDisplayField)
{
    OpenProject(15);
    adatabase& db = _QSglobals.GetDatabase();
    std::uint32_t mixTime = 0;
    std::uint32_t speed = 0;
    db.GetAnalogRegistry()->Add("MIX_TIME_SP", mixTime);
    db.GetAnalogRegistry()->Add("PUMP_SPEED", speed);
    // Adds a digital tag and writes its record with an address and status texts, with 0 as off and
    // 1 as on. It returns the tag's number for building references: number 3, for example, gives
    // "D0003.ST".
    const auto digital = [&db](const char* name, const char* on, const char* off) {
        std::uint32_t number = 0;
        db.GetDigitalRegistry()->Add(name, number);
        dtag tag;
        tag.SetName(name);
        const std::uint8_t register12[] = {0x0C, 0, 0, 0};
        tag.SetAddress(0, register12, 4, kAddressRegister);
        tag.SetStatusText(0, off);
        tag.SetStatusText(1, on);
        EXPECT_TRUE(tag.Write(number));
        return static_cast<int>(number);
    };
    const int pump = digital("PUMP_RUNNING", "RUN", "STOP");
    const int mixer = digital("MIXER_RUNNING", "ON", "OFF");

    const struct {
        std::string ref;
        const char* typed;
        std::string stored;
    } cases[] = {
        // M finds MIX_TIME_SP, an analog tag without a Status field, first.
        {FormatText("D%04d.ST", pump), "MIXER_RUNNING", FormatText("D%04d.ST", mixer)},
        {FormatText("D%04d.ST", mixer), "PUMP_RUNNING", FormatText("D%04d.ST", pump)},
        // P finds PUMP_RUNNING, a digital tag without Units, first.
        {FormatText("A%04u.UN", mixTime), "PUMP_SPEED", FormatText("A%04u.UN", speed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PointElem element(TRect(0, 0, 0, 0), c.ref.c_str(), true);
        element.SetTagRef(c.ref);
        auto& sheet = Edit<TTagDisplayDlg>(element);
        TTagDispPage& page = sheet.TagPage();
        driver.Focus(page, IDC_DISPLAY_TAG);
        driver.TypeKeys(c.typed);
        // The combo holds exactly the typed name, so typing did not pull in the rest of an earlier
        // match.
        EXPECT_EQ(page.GetDlgItemText(IDC_DISPLAY_TAG), c.typed);
        driver.Click(sheet, IDOK);
        driver.ProcessEvents();
        EXPECT_EQ(element.GetTagRef(), c.stored);
    }
}

TEST_F(TextSheets, TextPanelsOfferNoAlarmFields)
{
    OpenProject(15);
    PointElem analog(TRect(), "A0001.PV", true);
    auto& sheet = Edit<TTagDisplayDlg>(analog);
    // On this panel AL, AU and AT drop out of the analog list, and AT drops out of the digital
    // one.
    EXPECT_EQ(sheet.TagPage().DisplayFields(), (std::vector<std::string>{"PV", "EL", "EU", "IL", "IU", "UN", "TG"}));
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
    PointElem digital(TRect(), "D0001.PV", true);
    auto& second = Edit<TTagDisplayDlg>(digital);
    EXPECT_EQ(second.TagPage().DisplayFields(), (std::vector<std::string>{"PV", "S0", "S1", "S2", "S3", "TG", "ST"}));
    driver.Click(second, IDCANCEL);
    driver.ProcessEvents();
}

// The panel writes what the operator types into an editable display: its
// tag needs an output address, or OK says so and the sheet stays.
TEST_F(TextSheets, ApplyStoresTheEditableBox)
{
    // LEVEL (1) writes register 13; TEMP (2) is read only.
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    // LEVEL gets an output address and the output flag. TEMP has only its input address, so making
    // it editable has to be refused.
    const std::uint8_t register13[] = {0x0D, 0, 0, 0};
    atag level;
    level.SetName("LEVEL");
    level.SetAddress(0, register12, 4, kAddressRegister);
    level.SetAddress(kOutputAddress, register13, 4, kAddressRegister);
    level.SetFlag(kTagFlagOutput);
    ASSERT_TRUE(level.Write(kLevel));
    atag temp;
    temp.SetName("TEMP");
    temp.SetAddress(0, register12, 4, kAddressRegister);
    ASSERT_TRUE(temp.Write(kTemp));

    PointElem readOnly(TRect(200, 200, 200, 200), "A0002.PV", true);
    auto& refusing = Edit<TTagDisplayDlg>(readOnly);
    driver.Click(refusing.TagPage(), IDC_EDITABLE);
    // The answer is queued before the click that raises the box.
    driver.AnswerMessageBox(IDOK);
    driver.Click(refusing, IDOK);
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Operation was not completed. Tag \"TEMP\" has no output address configured.");
    // The refused OK leaves the sheet open, the element not editable and the editor unmodified.
    // Cancel then closes the sheet.
    EXPECT_FALSE(readOnly.GetEditable());
    EXPECT_FALSE(Editor().modified);
    driver.Click(refusing, IDCANCEL);
    driver.ProcessEvents();

    PointElem element(TRect(200, 200, 200, 200), "A0001.PV", true);
    auto& sheet = Edit<TTagDisplayDlg>(element);
    driver.Click(sheet.TagPage(), IDC_EDITABLE);
    driver.Click(sheet, IDOK);
    driver.ProcessEvents();
    EXPECT_TRUE(element.GetEditable());
    EXPECT_TRUE(Editor().modified);
    // Still one box, the one from the refused tag, so LEVEL's OK raised none.
    EXPECT_EQ(driver.MessageBoxes().size(), 1u);
}

namespace {

// The frame's shortcuts, as the program's frame has them.
void GiveTheFrameItsShortcuts(TWindow& frame)
{
    constexpr int kFrameKeys = 7468;
    // Gives Ctrl+X, C, V and A commands of the frame's own. The test then shows that a focused
    // edit receives these keys before the frame does.
    RegisterAcceleratorTable(kFrameKeys, {{'X', FCONTROL, 24322},
                                          {'C', FCONTROL, 24323},
                                          {'V', FCONTROL, 24324},
                                          {'A', FCONTROL, 19983},
                                          {'S', FCONTROL, 3002},
                                          {VK_NEXT, 0, 11104}});
    frame.SetAcceleratorTable(kFrameKeys);
}

}  // namespace

TEST_F(TextSheets, TheKeysAFieldEditsWithAreItsOwnNotTheFrames)
{
    // The shortcuts go on the frame that holds the MDI client, where they compete with the sheet's
    // fields.
    GiveTheFrameItsShortcuts(*Client().GetParentO());
    TFormatText element(TRect(200, 200, 200, 200), "Old", true);
    auto& sheet = Edit<TFormatTextDlg>(element);
    TFormatTextPage& page = sheet.TextPage();

    driver.Focus(page, IDC_TEXT);
    driver.PressKey('A', MK_CONTROL);
    EXPECT_TRUE(Screenshot(sheet, "text_sheet_select_all"));
    driver.TypeKeys("Z");
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "Z") << "Ctrl+A selected the text, so Z replaced it";

    // Traced: Ctrl+A and Ctrl+C copy "Z", and End then Ctrl+V give "ZZ". Shift+Home and Ctrl+X cut
    // everything. Ctrl+V pastes "ZZ" back, Left places the caret before the second Z, and Delete
    // removes it, leaving "Z".
    driver.PressKey('A', MK_CONTROL);
    driver.PressKey('C', MK_CONTROL);
    driver.PressKey(VK_END);
    driver.PressKey('V', MK_CONTROL);
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "ZZ");
    driver.PressKey(VK_HOME, MK_SHIFT);
    driver.PressKey('X', MK_CONTROL);
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "");
    driver.PressKey('V', MK_CONTROL);
    driver.PressKey(VK_LEFT);
    driver.PressKey(VK_DELETE);
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT), "Z");
    EXPECT_EQ(element.GetText(), "Z");

    // The numeric fields' own keys too.
    driver.Focus(page, IDC_CHAR_WIDTH);
    // The numeric field handles Ctrl+A itself too, so the 4 replaces the old width.
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("4");
    EXPECT_EQ(page.GetDlgItemText(IDC_CHAR_WIDTH), "4");
    EXPECT_EQ(element.GetTextSize(), TSize(4, 1));
    driver.Click(sheet, IDCANCEL);
    driver.ProcessEvents();
}

TEST_F(TextSheets, AWidthIsRetypedFreelyAndCheckedWhenTaken)
{
    TFormatText element(TRect(200, 200, 200, 200), "W", true);
    auto& sheet = Edit<TFormatTextDlg>(element);
    TFormatTextPage& page = sheet.TextPage();
    driver.Focus(page, IDC_CHAR_WIDTH);
    driver.PressKey(VK_END);
    // Deleting the width's only digit leaves the field empty rather than restoring a value, so the
    // next digit starts fresh.
    driver.PressKey(VK_BACK);
    EXPECT_EQ(page.GetDlgItemText(IDC_CHAR_WIDTH), "") << "the only digit is not put back";
    driver.TypeKeys("3");
    EXPECT_EQ(page.GetDlgItemText(IDC_CHAR_WIDTH), "3") << "not 13, clamped to 6";
    EXPECT_EQ(element.GetTextSize(), TSize(3, 1));

    // OK with a width outside 1..6, or none, is refused with the range message.
    for (const char* typed : {"13", ""}) {
        SCOPED_TRACE(typed);
        Retype(page, IDC_CHAR_WIDTH, typed);
        if (!*typed)
            driver.PressKey(VK_BACK);
        driver.AnswerMessageBox(IDOK);
        driver.Click(sheet, IDOK);
        driver.ProcessEvents();
        ASSERT_TRUE(sheet.IsWindow()) << "the sheet stays open";
        ASSERT_FALSE(driver.MessageBoxes().empty());
        EXPECT_EQ(driver.MessageBoxes().back().text, "Value must be between 1 and 6");
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Invalid range");
        EXPECT_EQ(GetFocus(), page.ChildWithId(IDC_CHAR_WIDTH)->GetHandle());
    }
    // The up-down arrow steps within the range.
    driver.TypeKeys("5");
    // Traced: 5 steps to 6, and the second Up stays at 6, the top of the range.
    driver.PressKey(VK_UP);
    driver.PressKey(VK_UP);
    EXPECT_EQ(page.GetDlgItemText(IDC_CHAR_WIDTH), "6");
    driver.Click(sheet, IDOK);
    driver.ProcessEvents();
    EXPECT_FALSE(sheet.IsWindow());
    EXPECT_EQ(element.GetTextSize(), TSize(6, 1));
    // Only the two refusals in the loop raised boxes; the final OK raised none.
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
}

TEST_F(TextSheets, EnterPressesOKButIsALineBreakInTheTextBox)
{
    TFormatText element(TRect(200, 200, 200, 200), "A", true);
    auto& sheet = Edit<TFormatTextDlg>(element);
    TFormatTextPage& page = sheet.TextPage();
    driver.Focus(page, IDC_TEXT);
    driver.PressKey(VK_END);
    // In the multi-line text box Enter adds a line break and leaves the sheet open.
    driver.PressKey(VK_RETURN);
    driver.TypeKeys("B");
    EXPECT_TRUE(sheet.IsWindow());
    EXPECT_NE(element.GetText().find('\n'), std::string::npos) << "a line break";
    EXPECT_EQ(element.GetText().front(), 'A');
    EXPECT_EQ(element.GetText().back(), 'B');

    Retype(page, IDC_CHAR_WIDTH, "2");
    // In the width field the same key presses the sheet's OK, which applies the pages and closes
    // the sheet.
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_FALSE(sheet.IsWindow()) << "Enter in a field is the sheet's OK";
    EXPECT_TRUE(Editor().modified) << "and applies the pages";
    EXPECT_EQ(element.GetTextSize(), TSize(2, 1));
}
