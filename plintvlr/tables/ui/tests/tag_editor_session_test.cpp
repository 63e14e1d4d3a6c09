// The tag editor as an engineer uses it in the program: opening it with
// "&Tags", typing a tag and its address, saving it from the menu and with
// the keyboard, and the records that land on disk.

#include "tag_editor_fixture.h"

#include "plintvlr/shell/main_tool_bar.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/message_bar.h"

#include <functional>

namespace {

// Field rows of protocol 30 on channel A: Area (choice), Octal, Decimal, Hex, Name.
constexpr int kAreaRow = kFirstFieldRowId;
constexpr int kDecimalRow = kFirstFieldRowId + 2;

TEST_F(TagEditorTest, NewAnalogTagTypedAndSavedFromTheMenu)
{
    MakeProject(14, 30, 31);
    Open();
    TagEdit& editor = Editor();
    EXPECT_EQ(Caption(), "New Tag");
    EXPECT_EQ(editor.GetCurrentPage(), &Input());
    for (int i = 0; i < editor.GetPageCount(); ++i)
        EXPECT_TRUE(editor.GetPage(i)->IsWindow()) << "page " << i;

    TypeName("PUMP_1");
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_SAVERECORD), "&Save Tag");
    EXPECT_EQ(Input().GetDataType(), kTypeUnsignedWord);
    ChooseChannel("A");
    ChooseCell(kAreaRow, "TIM");
    TypeCell(kDecimalRow, "513");
    Screenshot(editor, "tag_editor_input_page");
    Save();

    // The record of a tag of that name and type whose input is the protocol's
    // address bytes on channel 1, with its run of one register from word 1.
    const ProtLib& library = *Db().GetProtocolLibrary();
    const std::uint16_t values[] = {2, 7, 513, 0};
    std::vector<std::uint8_t> address;
    ASSERT_TRUE(library.FormatAddress(30, values, address, ""));
    atag expected;
    expected.SetNumber(1);
    expected.SetName("PUMP_1");
    expected.SetDataType(kTypeUnsignedWord);
    expected.SetAddress(0, address.data(), address.size(), kAddressPlc);
    expected.SetAddressChannel(0, kChannelA);
    expected.SetFlag(kTagFlagChannels);
    expected.SetInternalAddress(1, 1);
    expected.SetFrequency(1);  // "1 second", the Properties page's default
    EXPECT_EQ(Stored(kTableAnalogTags, 1), Packed(expected));
    ASSERT_EQ(analogNotices.notices.size(), 1u);
    EXPECT_EQ(analogNotices.notices[0].first, kTagAddedNotice);
    EXPECT_EQ(analogNotices.notices[0].second, (std::pair<std::string, LPARAM>{"PUMP_1", 1}));
    EXPECT_EQ(Caption(), "Tag: PUMP_1");
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"PUMP_1"}));
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;

    // Saved again unchanged: nothing is written.
    const auto files = ProjectFiles();
    EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_SAVERECORD) & MF_GRAYED, MF_GRAYED);
    EXPECT_TRUE(editor.SaveTag(true));
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// An engineer's whole tag: every page filled in, saved from the menu.
TEST_F(TagEditorTest, AnAnalogTagWithEveryPageFilledIn)
{
    MakeProject(14, 30, 31);
    Open();
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_TAGS), "&Tags");
    TypeName("FLOW");
    EXPECT_EQ(Input().GetChannelText(), "A");

    // Output: channel A, which the input is on, so the input address comes first.
    ChooseOutput("A");
    EXPECT_EQ(OutGrid().GetCellText(0, kDecimalRow).Number(), 100);
    ChooseOutCell(kAreaRow, "TIM");
    TypeOutCell(kDecimalRow, "321");
    driver.Click(Output(), IDC_OUT_READ_AFTER_WRITE);
    Screenshot(Editor(), "tag_editor_output_page");

    ShowPage(Properties());
    driver.SelectComboItem(Properties(), IDC_PROP_FREQUENCY, "5 seconds");
    driver.SelectComboItem(Properties(), IDC_PROP_REFRESH, "Page Change");
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    driver.Click(Properties(), IDC_PROP_SCALE);
    TypeInto(Properties(), IDC_PROP_EXT_LOWER, "0");
    TypeInto(Properties(), IDC_PROP_EXT_UPPER, "4095");
    TypeInto(Properties(), IDC_PROP_INT_LOWER, "0");
    TypeInto(Properties(), IDC_PROP_INT_UPPER, "655.35");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "655.35");
    Screenshot(Editor(), "tag_editor_properties_page");

    ShowPage(Alarm());
    driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High");
    driver.Click(Alarm(), IDC_ALARM_PRINT);
    TypeInto(Alarm(), IDC_ALARM_UPPER, "12.50");
    Screenshot(Editor(), "tag_editor_alarm_page");
    Save();
    ASSERT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;

    const ProtLib& library = *Db().GetProtocolLibrary();
    std::vector<std::uint8_t> input;
    const std::uint16_t inputValues[] = {2, 7, 100, 0};
    ASSERT_TRUE(library.FormatAddress(30, inputValues, input, ""));
    std::vector<std::uint8_t> output;
    const std::uint16_t outputValues[] = {2, 7, 321, 0};
    ASSERT_TRUE(library.FormatAddress(30, outputValues, output, ""));
    atag expected;
    expected.SetNumber(1);
    expected.SetName("FLOW");
    expected.SetDataType(kTypeUnsignedWord);
    expected.SetAddress(0, input.data(), input.size(), kAddressPlc);
    expected.SetAddressChannel(0, kChannelA);
    expected.SetAddress(kOutputAddress, output.data(), output.size(), kAddressPlc);
    expected.SetAddressChannel(kOutputAddress, kChannelA);
    expected.SetFlags(kTagFlagOutput | kAtagScaling | kAtagAlarm | kTagFlagChannels);
    expected.SetReadAfterWrite(1);
    expected.SetFrequency(5);
    expected.SetRefresh(kRefreshPageChange);
    expected.SetDecimals(2);
    expected.SetScaling('A');
    expected.SetScaleRange(std::uint32_t{4095}, std::uint32_t{0}, std::uint32_t{65535}, std::uint32_t{0});
    expected.SetAlarmType('B');
    expected.SetAlarmLimits(std::uint32_t{1250}, std::uint32_t{0});
    expected.SetInternalAddress(1, 1);
    const Bytes record = Stored(kTableAnalogTags, 1);
    EXPECT_EQ(record, Packed(expected));

    // Opened again and saved unchanged: nothing is written.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    const auto files = ProjectFiles();
    Editor().OpenTagByName("FLOW");
    EXPECT_EQ(ControlText(Alarm(), IDC_ALARM_UPPER), "12.50");
    EXPECT_EQ(ControlText(Properties(), IDC_PROP_INT_UPPER), "655.35");
    EXPECT_FALSE(Editor().AnyPageModified());
    EXPECT_TRUE(Editor().SaveTag(true));
    EXPECT_EQ(ProjectFiles(), files);
    // Its units edited and put back: the record stays byte for byte.
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_UNITS, "l/s");
    TypeInto(Properties(), IDC_PROP_UNITS, "");
    EXPECT_TRUE(Editor().SaveTag(true));
    EXPECT_EQ(Stored(kTableAnalogTags, 1), record);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// Cancel on any page closes the editor and leaves every file as it was.
TEST_F(TagEditorTest, CancelOnEveryPageClosesTheEditor)
{
    MakeProject(14, 30, 31);
    for (int page = TagEdit::kInputPage; page < TagEdit::kPageCount; ++page) {
        SCOPED_TRACE(page);
        if (page == TagEdit::kInputPage)
            Open();
        else
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
        const auto files = ProjectFiles();
        TypeName("CANCELLED");
        ShowPage(*Editor().GetPage(page));
        driver.PressKey(VK_ESCAPE);
        driver.ProcessEvents();
        EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
        EXPECT_EQ(ProjectFiles(), files);
    }
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(TagEditorTest, TagsMenuItemWaitsForTheRegistration)
{
    ClearCommandRegistrations();
    MakeProject(14, 30, 31);
    Start();
    EXPECT_FALSE(IsCommandProvided(CM_TAGS));
    EXPECT_EQ(TTestDriver::MenuOf(Frame())->GetMenuState(CM_TAGS, MF_BYCOMMAND), static_cast<UINT>(-1));
}

}  // namespace

namespace {

// After Delete and Yes the editor shows a new tag with the focus on one of
// its controls, so the keyboard goes on working without a click.
TEST_F(TagEditorTest, AfterDeleteTheFocusIsInTheEditor)
{
    MakeProject(14, 30, 31);
    Open();
    TagEdit& editor = Editor();
    TypeName("PUMP_1");
    Save();
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    driver.ProcessEvents();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(Caption(), "New Tag");
    TWindow* focus = GetWindowPtr(GetFocus());
    ASSERT_NE(focus, nullptr) << "no control has the focus";
    EXPECT_TRUE(focus->IsChildOf(&editor)) << focus->GetWindowText();
}

}  // namespace

namespace {

// Every tag shown shows its own address, in the cell left open too: the
// grid is not left with the address of the tag shown before.
TEST_F(TagEditorTest, EveryTagShownShowsItsOwnAddressInTheOpenCellToo)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("PUMP_1");
    ChooseChannel("A");
    ChooseCell(kAreaRow, "TIM");
    TypeCell(kDecimalRow, "513");
    Save();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("PUMP_2");
    ChooseChannel("A");
    TypeCell(kDecimalRow, "7");
    Save();
    EXPECT_EQ(Caption(), "Tag: PUMP_2");

    ActivateCell(kDecimalRow, 1);
    TControl* cell = Grid().FindRow(kDecimalRow)->GetControl();
    ASSERT_TRUE(cell->IsWindowVisible());
    EXPECT_EQ(cell->GetWindowText(), "7");
    LeaveGrid();
    ActivateCell(kDecimalRow, 1);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    driver.ProcessEvents();
    EXPECT_EQ(Caption(), "Tag: PUMP_1");
    if (cell->IsWindowVisible()) {
        EXPECT_EQ(cell->GetWindowText(), "513") << "the open cell shows the tag shown";
    }
    const TCellValue painted = Grid().GetCellText(1, kDecimalRow);
    EXPECT_EQ(painted.IsNumber() ? painted.Number() : 0, 513);
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
}

}  // namespace

namespace {

// Previous and Next from a new tag: after the save question, Yes or No, the
// editor moves to the tag before or after the typed name's place in the
// list (the first or the last without a name); Cancel stays on the new tag.
TEST_F(TagEditorTest, PreviousAndNextFromANewTagMoveAfterTheSaveQuestion)
{
    MakeProject(14, 30, 31);
    Open();
    for (const char* name : {"A_1", "C_1", "E_1"}) {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(name);
        Save();
    }
    struct Case {
        const char* typed;
        UINT command;
        int answer;  // 0: nothing typed, nothing asked
        const char* caption;
    };
    const Case cases[] = {
        {"B_1", CM_NEXTRECORD, IDNO, "Tag: C_1"},
        {"B_1", CM_PREVIOUSRECORD, IDNO, "Tag: A_1"},
        {"", CM_NEXTRECORD, 0, "Tag: A_1"},
        {"", CM_PREVIOUSRECORD, 0, "Tag: E_1"},
        {"D_1", CM_NEXTRECORD, IDYES, "Tag: E_1"},
        {"F_1", CM_PREVIOUSRECORD, IDCANCEL, "New Tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.command == CM_NEXTRECORD ? " Next " : " Previous ") +
                     std::to_string(c.answer));
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        driver.ProcessEvents();
        ASSERT_EQ(Caption(), "New Tag");
        if (*c.typed)
            TypeName(c.typed);
        const std::size_t asked = driver.MessageBoxes().size();
        if (c.answer)
            driver.AnswerMessageBox(c.answer);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), c.command));
        driver.ProcessEvents();
        EXPECT_EQ(driver.MessageBoxes().size(), asked + (c.answer ? 1 : 0)) << "the save question";
        EXPECT_EQ(Caption(), c.caption);
    }
    EXPECT_EQ(NameText(), "F_1");
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A_1", "C_1", "D_1", "E_1"}));
}

// PgUp at the first tag and PgDn at the last one stay where they are and
// say so with a beep and in the status line; between them they move
// without a sound.
TEST_F(TagEditorTest, PreviousAtTheFirstTagAndNextAtTheLastBeepAndSaySo)
{
    MakeProject(14, 30, 31);
    Open();
    for (const char* name : {"A_1", "C_1"}) {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(name);
        Save();
    }
    ASSERT_EQ(Caption(), "Tag: C_1");
    struct Step {
        UINT key;
        const char* caption;
        int beeps;
        const char* said;  // null: what the status line said before
    };
    const int before = driver.BeepCount();
    for (const Step& step : {Step{VK_NEXT, "Tag: C_1", 1, "No tag comes after C_1"},
                             Step{VK_PRIOR, "Tag: A_1", 1, nullptr},
                             Step{VK_PRIOR, "Tag: A_1", 2, "No tag comes before A_1"},
                             Step{VK_NEXT, "Tag: C_1", 2, nullptr}}) {
        driver.PressKey(step.key);
        driver.ProcessEvents();
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(driver.BeepCount() - before, step.beeps);
        if (step.said) {
            ASSERT_NE(ProgramStatusLine(), nullptr);
            EXPECT_EQ(ProgramStatusLine()->GetShownText(), step.said);
        }
    }
}

}  // namespace

namespace {

// The tool bar's "Create a new record", clicked as the mouse does: the tool
// bar takes no focus from the editor.
void ClickNewOnTheToolBar(TTestDriver& driver, MDIFrame& frame)
{
    TMainToolBar& bar = frame.GetHarbor()->GetMainBar();
    driver.Idle(bar);
    TGadget* button = bar.GadgetWithId(static_cast<int>(CM_NEWRECORD));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->GetEnabled());
    const TRect r = button->GetBounds();
    driver.ClickAt(bar, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    driver.ProcessEvents();
}

// After New, however it was asked for and wherever the focus was, the keys
// typed next name the new tag: a letter never ticks Recipe Tag as a
// mnemonic, changes the data type or lands in the old control.
TEST_F(TagEditorTest, AfterNewTheTypedKeysNameTheNewTag)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("LEVEL");
    ChooseChannel("A");
    TypeCell(kDecimalRow, "300");
    Save();
    ASSERT_EQ(Caption(), "Tag: LEVEL");

    struct Way {
        const char* name;
        std::function<void()> focus;  // where the engineer was
        bool toolBar;
    };
    const Way ways[] = {
        {"Data Type, then the tool bar", [this] { driver.Focus(Input(), IDC_TAG_DATATYPE); }, true},
        {"a grid cell, then the tool bar", [this] { ActivateCell(kDecimalRow, 1); }, true},
        {"a grid cell, then the menu", [this] { ActivateCell(kDecimalRow, 1); }, false},
        {"the Recipe Tag box, then the menu", [this] { driver.Focus(Input(), IDC_TAG_RECIPE); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        if (Caption() == "New Tag")
            driver.AnswerMessageBox(IDNO);  // the name typed before is not kept
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
        ASSERT_EQ(Caption(), "Tag: LEVEL");
        way.focus();
        if (way.toolBar)
            ClickNewOnTheToolBar(driver, Frame());
        else
            ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        ASSERT_EQ(Caption(), "New Tag");
        driver.TypeKeys("RUN");
        EXPECT_EQ(NameText(), "RUN");
        EXPECT_FALSE(Input().IsRecipeTag());
        EXPECT_EQ(Input().GetDataType(), kTypeUnsignedWord);
        EXPECT_TRUE(Grid().IsWindowVisible()) << "the address grid stays";
    }
    EXPECT_EQ(driver.MessageBoxes().size(), std::size(ways) - 1) << "only the save questions answered No";
}

// A save from a grid cell leaves the focus in that cell: the next letter is
// the cell's (a number cell drops it), never a mnemonic of the page, so a
// second save stores the tag as it was.
TEST_F(TagEditorTest, AfterASaveFromACellTheFocusStaysInIt)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("LEVEL");
    ChooseChannel("A");
    TypeCell(kDecimalRow, "300");
    Save();
    const Bytes stored = Stored(kTableAnalogTags, 1);
    const auto files = ProjectFiles();

    for (const char* change : {"", "301"}) {
        SCOPED_TRACE(*change ? "a value typed" : "nothing changed");
        ActivateCell(kDecimalRow, 1);
        TControl* cell = Grid().FindRow(kDecimalRow)->GetControl();
        if (*change) {
            driver.PressKey('A', MK_CONTROL);
            driver.TypeKeys(change);
        }
        driver.PressKey('S', MK_CONTROL);
        EXPECT_EQ(GetFocus(), cell->GetHandle());
        driver.TypeKeys("R");
        EXPECT_FALSE(Input().IsRecipeTag());
        EXPECT_TRUE(Grid().IsWindowVisible());
        driver.PressKey('S', MK_CONTROL);
        EXPECT_EQ(cell->GetWindowText(), *change ? change : "300");
        if (!*change) {
            EXPECT_EQ(ProjectFiles(), files) << "an unchanged tag is not written";
        }
    }
    atag tag;
    ASSERT_TRUE(tag.Read(1));
    EXPECT_FALSE(tag.IsRecipeTag());
    EXPECT_EQ(Stored(kTableAnalogTags, 1).size(), stored.size()) << "the address is kept";
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
}

// A value typed into a cell, the page left with Ctrl+Tab and the tag saved:
// the new tag after it shows in that cell what it will store, not the value
// of the tag before.
TEST_F(TagEditorTest, ANewTagShowsInTheOpenCellWhatItWillStore)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("LEVEL");
    ChooseChannel("A");
    ActivateCell(kDecimalRow, 1);
    driver.PressKey('A', MK_CONTROL);
    driver.TypeKeys("513");
    driver.PressKey(VK_TAB, MK_CONTROL);
    ASSERT_NE(Editor().GetCurrentPage(), &Input());
    driver.PressKey('S', MK_CONTROL);
    ASSERT_EQ(Caption(), "Tag: LEVEL");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    ASSERT_EQ(Editor().GetCurrentPage(), &Input());
    ChooseChannel("A");
    TControl* cell = Grid().FindRow(kDecimalRow)->GetControl();
    const TCellValue painted = Grid().GetCellText(1, kDecimalRow);
    const std::string willStore = painted.IsNumber() ? std::to_string(painted.Number()) : "";
    EXPECT_NE(willStore, "513");
    if (cell->GetStyle() & WS_VISIBLE) {
        EXPECT_EQ(cell->GetWindowText(), willStore) << "the open cell shows the new tag";
    }
    ActivateCell(kDecimalRow, 1);
    EXPECT_EQ(cell->GetWindowText(), willStore);
    EXPECT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
}

}  // namespace

namespace {

// Ctrl+Tab turns the pages from a drop-down cell of the address grid as from
// any other control; the cell keeps its choice.
TEST_F(TagEditorTest, CtrlTabTurnsThePagesFromADropDownCell)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("LEVEL");
    ChooseChannel("A");
    ChooseCell(kAreaRow, "TIM");
    const int column = Grid().GetCurrentColumn();
    ActivateCell(kAreaRow, 1);
    ASSERT_EQ(GetFocus(), Grid().FindRow(kAreaRow)->GetControl()->GetHandle());
    driver.PressKey(VK_TAB, MK_CONTROL);
    EXPECT_NE(Editor().GetCurrentPage(), &Input());
    driver.PressKey(VK_TAB, MK_CONTROL | MK_SHIFT);
    EXPECT_EQ(Editor().GetCurrentPage(), &Input());
    EXPECT_EQ(Grid().GetCurrentColumn(), column) << "the grid's column stays";
    const TCellValue area = Grid().GetCellText(1, kAreaRow);
    EXPECT_EQ(std::string(area.Text() ? area.Text() : ""), "TIM");
}

}  // namespace

namespace {

// A click into a number cell selects its value, so what is typed replaces
// it; a value typed beyond the range is brought back into it and the range
// is said in the status line.
TEST_F(TagEditorTest, ANumberCellClickedAndTypedIntoTakesTheTypedValue)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("LEVEL");
    ChooseChannel("A");
    TypeCell(kDecimalRow, "300");
    TGridRow* row = Grid().FindRow(kDecimalRow);
    const int y = (row->GetIndex() - Grid().GetTopRow()) * Grid().GetRowHeight() + 4;
    driver.ClickAt(*Grid().GetClient(), {Grid().GetColumnLeft(1) + 4, y});
    auto* cell = dynamic_cast<TGNumericEdit*>(row->GetControl());
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(GetFocus(), cell->GetHandle());
    driver.TypeKeys("301");
    EXPECT_EQ(cell->GetWindowText(), "301");
    TMessageBar* status = Frame().GetMessageBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetText().find("Value must be"), std::string::npos) << "no clamp, nothing said";

    driver.TypeKeys("99999");
    const std::string range = static_cast<TGNumberValidator*>(cell->GetValidator())->RangeText();
    EXPECT_EQ(status->GetText(), range);
    EXPECT_TRUE(driver.MessageBoxes().empty()) << "typing goes on, no box stops it";
    LeaveGrid();
    EXPECT_EQ(status->GetText(), "") << "the cell's range goes with it";
}

}  // namespace

namespace {

// At the keyboard alone, in an editor just opened: Tab from the channel
// reaches the grid's first editable cell, shown and with the focus, so the
// arrows and the typed value go where the engineer looks, and the row typed
// into last does not decide where Tab comes in next time.
TEST_F(TagEditorTest, TabFromTheChannelReachesTheGridsFirstCellAtTheKeyboardAlone)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("LEVEL");
    driver.PressKey('C', MK_ALT);  // "&Channel"
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_TAG_CHANNEL);
    driver.PressKey(VK_TAB);
    TControl* area = Grid().FindRow(kAreaRow)->GetControl();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(GetFocus(), area->GetHandle()) << "the first editable cell has the focus";
    EXPECT_TRUE(area->IsWindowVisible()) << "and is shown";
    driver.PressKey(VK_DOWN);
    driver.PressKey(VK_DOWN);
    driver.TypeKeys("513");
    TControl* decimal = Grid().FindRow(kDecimalRow)->GetControl();
    EXPECT_EQ(GetFocus(), decimal->GetHandle());
    EXPECT_EQ(decimal->GetWindowText(), "513");

    // The grid left for the channel: Tab comes back to the first cell, not
    // to the row typed into last.
    driver.PressKey('C', MK_ALT);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), IDC_TAG_CHANNEL);
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), area->GetHandle());
    EXPECT_EQ(decimal->GetWindowText(), "513");

    // Escape in a cell is the cell's (the grid's rule); from the fields
    // around the grid it closes the editor.
    driver.PressKey('C', MK_ALT);
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
}

}  // namespace
