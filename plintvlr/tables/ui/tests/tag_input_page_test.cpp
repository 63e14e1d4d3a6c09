// The tag editor's Input page and its address grid: the data type list and
// the recipe flag, the text length, names, channels and the inputs stored for
// each, the grid's rows and columns, a protocol change under an open editor,
// formats larger than usual, and the keyboard.

#include "tag_editor_fixture.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/window_dc.h"
#include "platform/base/clipboard.h"
#include "platform/ui/desktop_clipboard.h"

namespace {


std::vector<std::string> TypeEntries(tgintab& page)
{
    auto* list = dynamic_cast<TComboBox*>(page.ChildWithId(IDC_TAG_DATATYPE));
    std::vector<std::string> entries;
    for (int i = 0; i < list->GetCount(); ++i)
        entries.push_back(list->GetString(i));
    return entries;
}

std::vector<std::string> ChannelEntries(tgintab& page)
{
    auto* list = dynamic_cast<TComboBox*>(page.ChildWithId(IDC_TAG_CHANNEL));
    std::vector<std::string> entries;
    for (int i = 0; i < list->GetCount(); ++i)
        entries.push_back(list->GetString(i));
    return entries;
}

TEST_F(TagEditorTest, RecipeTagsTextLengthsAndNames)
{
    MakeProject(14, 30, 31);
    Open();
    const std::vector<std::string> full = {"Unsigned Word", "Signed Word", "Unsigned Dword", "Signed Dword",
                                           "Floating Point", "Text", "Single Bit", "Double Bit"};
    EXPECT_EQ(TypeEntries(Input()), full);
    driver.Click(Input(), IDC_TAG_RECIPE);
    EXPECT_EQ(TypeEntries(Input()), (std::vector<std::string>{"Unsigned Word", "Signed Word", "Unsigned Dword",
                                                               "Signed Dword", "Text", "Single Bit"}));
    EXPECT_FALSE(driver.Control(Input(), IDC_TAG_CHANNEL)->IsWindowVisible());
    EXPECT_FALSE(Grid().IsWindowVisible());
    ChooseType("Text");
    EXPECT_EQ(Input().GetDataType(), kTypeText);
    ChooseType("Single Bit");
    EXPECT_EQ(Input().GetDataType(), kTypeSingleBit);
    // A recipe tag's input is a protocol address without bytes.
    // Blanks and tabs pasted around the name.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::string pasted = " \tRCP\t ";
    SetClipboardData(CF_TEXT, ClipboardData(pasted.begin(), pasted.end()));
    CloseClipboard();
    driver.Focus(Input(), IDC_TAG_NAME);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PASTE));
    EXPECT_EQ(NameText(), pasted);
    // A recipe tag must have an output.
    ChooseOutput("Internal");
    ShowPage(Input());
    Save();
    dtag recipe;
    ASSERT_TRUE(recipe.Read(1));
    EXPECT_EQ(recipe.GetName(), "RCP") << "blanks and tabs trimmed";
    EXPECT_TRUE(recipe.IsRecipeTag());
    EXPECT_EQ(recipe.Address(0).GetKind(), kAddressPlc);
    EXPECT_EQ(recipe.Address(0).GetLength(), 0u);
    driver.Click(Input(), IDC_TAG_RECIPE);
    EXPECT_EQ(TypeEntries(Input()), full);
    // That edit, with an input given, is dropped when New asks.
    ChooseChannel("Internal");
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Do you want to save?"}));

    // Text lengths 0 and 32 store sizes 1 and 32.
    for (const auto& [length, size] : {std::pair<const char*, int>{"0", 1}, {"32", 32}}) {
        SCOPED_TRACE(length);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(std::string("TEXT") + length);
        ChooseType("Text");
        ChooseChannel("Internal");
        TypeTextLength(length);
        Save();
        atag stored;
        ASSERT_TRUE(stored.Read(static_cast<std::int32_t>(Db().GetAnalogRegistry()->Find("TEXT" + std::string(length)))));
        std::uint32_t start = 0;
        std::uint8_t stored_size = 0;
        stored.GetInternalAddress(start, stored_size);
        EXPECT_EQ(stored_size, size);
    }

    // A name of blanks only is refused, the focus in the name box.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("  \t ");
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], "Required tag name missing or incorrect");
    EXPECT_EQ(driver.MessageBoxes()[1].caption, "Mandatory Field Must Be Corrected");
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == Input().GetNameBox()->GetHandle() || GetWindowPtr(focus)->IsChildOf(Input().GetNameBox()));
    // A pasted name is cut at 32 characters by the box.
    TypeName(std::string(40, 'N'));
    EXPECT_EQ(NameText().size(), 32u);
}

// The recipe box clicked after the type was chosen keeps the type, and so does taking it off.
TEST_F(TagEditorTest, TheRecipeBoxKeepsTheChosenType)
{
    MakeProject(14, 30, 31);
    Open();
    for (const auto& [text, code] : {std::pair<const char*, int>{"Signed Dword", kTypeSignedDword},
                                     {"Text", kTypeText}, {"Single Bit", kTypeSingleBit}}) {
        SCOPED_TRACE(text);
        ChooseType(text);
        driver.Click(Input(), IDC_TAG_RECIPE);
        EXPECT_EQ(Input().GetDataType(), code);
        driver.Click(Input(), IDC_TAG_RECIPE);
        EXPECT_EQ(Input().GetDataType(), code);
    }
}

// The Input page stores an address only as the report import reads it back,
// and in that one form: a text of a protocol that is not case-sensitive in
// upper case, however it was typed. An address the import would refuse (a
// tag name left out, none at all) or read as something else (a PLC address
// spelled as a register name) is refused with the input message.
TEST_F(TagEditorTest, InputsAreStoredAsTheImportReadsThemBack)
{
    // Channel A: protocol 34, "R" or "B" and a word ("R0012"); channel B:
    // protocol 3, node and tag name ("01:PUMP").
    const int areaRow = kFirstFieldRowId;
    const int wordRow = kFirstFieldRowId + 1;
    const int nodeRow = kFirstFieldRowId + 2;
    const int nameRow = kFirstFieldRowId + 3;
    MakeProject(14, 34, 3, true, [](adatabase& db) {
        // A recipe tag: its input is an address of no bytes.
        atag recipe;
        recipe.SetName("RECIPE");
        recipe.SetRecipeTag(true);
        recipe.SetAddress(0, nullptr, 0, kAddressPlc);
        const std::uint8_t register5[] = {5, 0, 0, 0};
        recipe.SetAddress(kOutputAddress, register5, 4, kAddressRegister);
        recipe.SetFlag(kTagFlagOutput);
        recipe.SetInternalAddress(1, 1);
        StoreTag(db, kTableAnalogTags, 1, recipe);
    });
    Open();
    struct Case {
        const char* what;
        const char* type;
        const char* channel;
        std::vector<std::pair<int, std::string>> cells;  // row and text; a choice row's text is chosen
        Bytes stored;                                      // empty: refused
    };
    const Case cases[] = {
        {"a tag name left out", "Single Bit", "B", {{nodeRow, "1"}, {nameRow, ""}}, {}},
        {"a tag name in lower case", "Unsigned Word", "B", {{nodeRow, "2"}, {nameRow, "MIXSPDr"}},
         {2, 'M', 'I', 'X', 'S', 'P', 'D', 'R', 0}},
        {"a digital tag's tag name", "Single Bit", "B", {{nodeRow, "31"}, {nameRow, "pump_cmd"}},
         {31, 'P', 'U', 'M', 'P', '_', 'C', 'M', 'D', 0}},
        {"an analog tag's PLC address that reads as a register", "Unsigned Word", "A",
         {{areaRow, "R"}, {wordRow, "12"}}, {}},
        {"the same for a digital tag, whose registers are bits", "Single Bit", "A", {{areaRow, "R"}, {wordRow, "12"}},
         {0, 12, 0}},
        {"a digital tag's PLC address that reads as a bit", "Single Bit", "A", {{areaRow, "B"}, {wordRow, "12"}}, {}},
        {"the same for an analog tag", "Signed Word", "A", {{areaRow, "B"}, {wordRow, "12"}}, {1, 12, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "IN" + std::to_string(++n);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(name);
        ChooseType(c.type);
        ChooseChannel(c.channel);
        // A new tag's tag name is empty: a cell left so is not typed into.
        for (const auto& [row, text] : c.cells) {
            if (row == areaRow)
                ChooseCell(row, text.c_str());
            else if (!text.empty())
                TypeCell(row, text);
        }
        const std::size_t boxes = driver.MessageBoxes().size();
        if (c.stored.empty())
            driver.AnswerMessageBox(IDOK);
        Save();
        const bool digital = std::string(c.type) == "Single Bit";
        const std::uint32_t number =
            digital ? Db().GetDigitalRegistry()->Find(name) : Db().GetAnalogRegistry()->Find(name);
        if (c.stored.empty()) {
            ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(driver.MessageBoxes().back().text, "Input Address missing or has Invalid Format");
            EXPECT_EQ(driver.MessageBoxes().back().caption, "Mandatory Field Must Be Corrected");
            EXPECT_EQ(number, 0u);
            Editor().ClearModified();
            continue;
        }
        ASSERT_EQ(driver.MessageBoxes().size(), boxes) << driver.MessageBoxes().back().text;
        ASSERT_NE(number, 0u);
        std::unique_ptr<tagbase> tag = digital ? std::unique_ptr<tagbase>(new dtag) : std::unique_ptr<tagbase>(new atag);
        ASSERT_TRUE(digital ? static_cast<dtag&>(*tag).Read(static_cast<std::int32_t>(number))
                            : static_cast<atag&>(*tag).Read(static_cast<std::int32_t>(number)));
        const remote_address& input = tag->Address(0);
        EXPECT_EQ(input.GetKind(), kAddressPlc);
        EXPECT_EQ(Bytes(input.GetData(), input.GetData() + input.GetLength()), c.stored);
    }

    // A recipe tag made an ordinary one keeps its input of no bytes on the
    // page: no address, refused as one left out.
    Editor().OpenTagByName("RECIPE");
    driver.Click(Input(), IDC_TAG_RECIPE);
    const Bytes before = Stored(kTableAnalogTags, 1);
    driver.AnswerMessageBox(IDOK);
    Save();
    EXPECT_EQ(driver.MessageBoxes().back().text, "Input Address missing or has Invalid Format");
    EXPECT_EQ(Stored(kTableAnalogTags, 1), before);
}

TEST_F(TagEditorTest, InputsStoredForEachChannel)
{
    MakeProject(14, 30, 31);
    Open();
    // "Internal": a register in four bytes.
    TypeName("REG");
    ChooseChannel("Internal");
    TypeCell(kRegisterRowId, "1234");
    Save();
    atag reg;
    ASSERT_TRUE(reg.Read(1));
    EXPECT_EQ(reg.Address(0).GetKind(), kAddressRegister);
    ASSERT_EQ(reg.Address(0).GetLength(), 4u);
    EXPECT_EQ(reg.Address(0).ByteAt(0), 0xD2);
    EXPECT_EQ(reg.Address(0).ByteAt(1), 0x04);

    // Double Bit on channel B: both inputs, flag 0x01, words 2n - 1.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("DB");
    ChooseType("Double Bit");
    ChooseChannel("B");
    EXPECT_TRUE(Grid().GetColumnWidth(0) > 0);
    const int wordRow = kFirstFieldRowId + 5;
    TypeCell(wordRow, "300", 1);
    TypeCell(wordRow, "301", 0);
    Save();
    dtag db;
    ASSERT_TRUE(db.Read(1));
    EXPECT_EQ(db.GetFlags() & kDtagSecondInput, kDtagSecondInput);
    EXPECT_EQ(db.GetFlags() & kTagFlagChannels, kTagFlagChannels);
    EXPECT_EQ(db.GetAddressChannel(0), kChannelB);
    EXPECT_EQ(db.GetAddressChannel(1), kChannelB);
    EXPECT_EQ(Bytes(db.Address(0).GetData(), db.Address(0).GetData() + 2), (Bytes{0x2C, 0x01}));
    EXPECT_EQ(Bytes(db.Address(1).GetData(), db.Address(1).GetData() + 2), (Bytes{0x2D, 0x01}));
    EXPECT_EQ(db.GetInternalAddressA(), 1u);
    // Column 0 holds input 2: the grid's titles say so.
    EXPECT_EQ(std::string(Grid().GetCellText(0, 0).Text()), "Input 2");
    EXPECT_EQ(std::string(Grid().GetCellText(1, 0).Text()), "Input 1");

    // A Double Bit tag loaded right after a recipe tag.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("R");
    driver.Click(Input(), IDC_TAG_RECIPE);
    ChooseOutput("A");
    ShowPage(Input());
    Save();
    Editor().OpenTagByName("DB");
    EXPECT_EQ(Input().GetDataType(), kTypeDoubleBit);
    EXPECT_EQ(dynamic_cast<TCheckBox*>(Input().ChildWithId(IDC_TAG_RECIPE))->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(TypeEntries(Input()).size(), 8u);
    EXPECT_EQ(Input().GetChannelText(), "B");

    // A single input shows one column titled "Input"; the register row is "Bit" for digital tags.
    ChooseType("Single Bit");
    EXPECT_EQ(Grid().GetColumnWidth(0), 0);
    EXPECT_EQ(std::string(Grid().GetCellText(1, 0).Text()), "Input");
    ChooseChannel("Internal");
    EXPECT_EQ(Grid().FindRow(kRegisterRowId)->GetTitle(), "Bit");
    EXPECT_TRUE(Grid().FindRow(kFirstFieldRowId)->IsHidden());
}

TEST_F(TagEditorTest, WithoutTheChannelTableNoChannelIsStored)
{
    MakeProject(14, 30, -1, false);
    Open();
    EXPECT_EQ(ChannelEntries(Input()), (std::vector<std::string>{"A", "Internal"}));
    TypeName("P");
    ChooseChannel("A");
    Save();
    atag stored;
    ASSERT_TRUE(stored.Read(1));
    EXPECT_EQ(stored.GetFlags() & kTagFlagChannels, 0);
}

TEST_F(TagEditorTest, TextPanelHasNoInternalChannel)
{
    MakeProject(15, 30, 31);
    Open();
    EXPECT_EQ(ChannelEntries(Input()), (std::vector<std::string>{"A", "B"}));
}

TEST_F(TagEditorTest, TextPanelWithoutAddressFieldsRefusesAnInput)
{
    MakeProject(15, 80, -1);
    Open();
    EXPECT_TRUE(ChannelEntries(Input()).empty());
    EXPECT_FALSE(Grid().IsWindowVisible());
    TypeName("X");
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Input Address missing or has Invalid Format");
    EXPECT_TRUE(Stored(kTableAnalogTags, 1).empty());
}

TEST_F(TagEditorTest, ProtocolChangedUnderTheOpenEditor)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("W");
    ChooseChannel("B");
    TypeCell(kFirstFieldRowId + 5, "77");
    Save();
    const Bytes stored = Stored(kTableAnalogTags, 1);
    // Channel B now runs protocol 30 as well; the record stays as it was.
    TypeCell(kFirstFieldRowId + 5, "78");
    PutChannels(Db(), 30, 30);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "The channel protocols changed while this tag was open. The tag is shown as it is now stored.");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Tag Not Saved");
    EXPECT_EQ(driver.MessageBoxes()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
    EXPECT_EQ(Stored(kTableAnalogTags, 1), stored);
    // Rows for the new protocols, the stored tag shown, nothing modified.
    EXPECT_EQ(Input().GetChannelSetup().protocolB, 30);
    EXPECT_EQ(Grid().FindRow(kFirstFieldRowId + 9)->GetTitle(), "Count");
    EXPECT_EQ(Caption(), "Tag: W");
    EXPECT_FALSE(Editor().AnyPageModified());

    // The notice alone brings an untouched editor up to date.
    PutChannels(Db(), 30, 31);
    Editor().SendMessage(kChannelsChangedNotice);
    EXPECT_EQ(Input().GetChannelSetup().protocolB, 31);
    EXPECT_EQ(Grid().FindRow(kFirstFieldRowId + 5)->GetTitle(), "Word");
    EXPECT_EQ(Input().GetAddressFields().Value(1, 5), 77);
}

TEST_F(TagEditorTest, AnAddressTakenOffShowsBlankAndStaysSoUntilOneIsTyped)
{
    // As a channel change leaves a tag whose address the new protocol reads otherwise.
    MakeProject(14, 30, 31, true, [](adatabase& db) {
        atag level;
        level.SetName("LEVEL");
        level.SetAddress(0, nullptr, 0, kAddressPlc);
        level.SetAddressChannel(0, kChannelA);
        level.SetFlag(kTagFlagChannels);
        level.SetInternalAddress(1, 1);
        StoreTag(db, kTableAnalogTags, 1, level);
    });
    Open();
    Editor().OpenTagByName("LEVEL");
    const Bytes stored = Stored(kTableAnalogTags, 1);
    EXPECT_EQ(Input().GetChannelText(), "A");
    // Channel A's choice, octal, decimal, hex and text cells.
    for (int k = 0; k < 5; ++k) {
        const TCellValue cell = Grid().GetCellText(1, kFirstFieldRowId + k);
        EXPECT_FALSE(cell.IsNumber()) << k;
        EXPECT_STREQ(cell.Text(), "") << k;
    }
    // Into a number cell and out again without typing: nothing entered, nothing stored.
    ActivateCell(kFirstFieldRowId + 1, 1);
    EXPECT_EQ(Grid().FindRow(kFirstFieldRowId + 1)->GetControl()->GetWindowText(), "") << "the open cell too";
    driver.PressKey(VK_RIGHT);
    LeaveGrid();
    EXPECT_TRUE(Input().GetAddressFields().IsBlank(1, 0));
    EXPECT_STREQ(Grid().GetCellText(1, kFirstFieldRowId + 1).Text(), "");
    // A tag without its input, which the import of its report would refuse,
    // is not stored: the engineer is told.
    driver.AnswerMessageBox(IDOK);
    Save();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Input Address missing or has Invalid Format"}));
    EXPECT_EQ(Stored(kTableAnalogTags, 1), stored);

    // Nor with another field changed.
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_UNITS, "m");
    driver.AnswerMessageBox(IDOK);
    Save();
    EXPECT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Stored(kTableAnalogTags, 1), stored);
    EXPECT_TRUE(Input().GetAddressFields().IsBlank(1, 0));

    // One cell typed: the others start at the protocol's defaults, and the address is stored.
    TypeCell(kFirstFieldRowId + 2, "300");
    EXPECT_STREQ(Grid().GetCellText(1, kFirstFieldRowId).Text(), "TIM");
    Save();
    atag saved;
    ASSERT_TRUE(saved.Read(1));
    EXPECT_EQ(saved.GetAddressChannel(0), kChannelA);
    EXPECT_EQ(Bytes(saved.Address(0).GetData(), saved.Address(0).GetData() + saved.Address(0).GetLength()),
              (Bytes{0x02, 0x07, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00}));
}

// A choice cell of an address stored as none opens with no choice made, not
// with its first one: leaving it untouched stores nothing, and choosing any
// entry, the first too, enters the address with the protocol's defaults.
TEST_F(TagEditorTest, AChoiceCellOfNoAddressOpensBlankAndItsFirstChoiceIsAnEntry)
{
    MakeProject(14, 30, 31, true, [](adatabase& db) {
        dtag stop;
        stop.SetName("STOP");
        stop.SetAddress(0, nullptr, 0, kAddressPlc);
        stop.SetAddressChannel(0, kChannelA);
        stop.SetFlag(kTagFlagChannels);
        StoreTag(db, kTableDigitalTags, 1, stop);
    });
    Open();
    Editor().OpenTagByName("STOP");
    const Bytes stored = Stored(kTableDigitalTags, 1);
    auto* area = dynamic_cast<TComboBox*>(Grid().FindRow(kFirstFieldRowId)->GetControl());
    ASSERT_NE(area, nullptr);

    ActivateCell(kFirstFieldRowId, 1);
    EXPECT_EQ(area->GetSelIndex(), -1);
    EXPECT_EQ(area->GetWindowText(), "");
    LeaveGrid();
    EXPECT_TRUE(Input().GetAddressFields().IsBlank(1, 0));
    EXPECT_FALSE(Editor().IsModified()) << "nothing entered, nothing to store";
    EXPECT_EQ(Stored(kTableDigitalTags, 1), stored);

    ActivateCell(kFirstFieldRowId, 1);
    driver.SelectComboItem(*Grid().GetClient(), kFirstFieldRowId, 0);
    LeaveGrid();
    EXPECT_FALSE(Input().GetAddressFields().IsBlank(1, 0));
    Save();
    dtag saved;
    ASSERT_TRUE(saved.Read(1));
    // "D" with the other fields at their defaults: octal 7, decimal 100.
    EXPECT_EQ(Bytes(saved.Address(0).GetData(), saved.Address(0).GetData() + saved.Address(0).GetLength()),
              (Bytes{0x00, 0x07, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(TagEditorTest, FormatsLargerThanUsualAreShownAndTyped)
{
    MakeProject(14, 32, 33);
    Open();
    // Twenty-five fields of channel A, and a text of 60 on channel B.
    ASSERT_NE(Grid().FindRow(kFirstFieldRowId + 25), nullptr);
    TypeName("MANY");
    ChooseChannel("A");
    TypeCell(kFirstFieldRowId + 24, "25");
    EXPECT_EQ(Input().GetAddressFields().Value(1, 24), 25);
    // Its text, 50 characters, is longer than an address text: the report
    // could not give it back, and it is not stored.
    driver.AnswerMessageBox(IDOK);
    Save();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Input Address missing or has Invalid Format"}));
    EXPECT_EQ(Db().GetAnalogRegistry()->Find("MANY"), 0u);
    Editor().ClearModified();

    // The text's editor is ten average characters wide and takes all 60.
    auto* text = dynamic_cast<TGEdit*>(Grid().FindRow(kFirstFieldRowId + 25)->GetControl());
    ASSERT_NE(text, nullptr);
    TScreenDC dc;
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(metrics);
    EXPECT_EQ(dynamic_cast<TGridCell*>(text)->GetDesiredWidth(), 10 * metrics.tmAveCharWidth);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("LONG");
    ChooseChannel("B");
    TypeCell(kFirstFieldRowId + 25, std::string(60, 'Q'));
    EXPECT_EQ(Input().GetAddressFields().Text(1, 25), std::string(60, 'Q'));
    // Sixty characters and a NUL do not fit a stored address.
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1], "Input Address missing or has Invalid Format");
    EXPECT_EQ(Db().GetAnalogRegistry()->Find("LONG"), 0u);
}

TEST_F(TagEditorTest, KeyboardAltLettersTabEnterAndEscape)
{
    MakeProject(14, 30, 31);
    Open();
    driver.Focus(Input(), IDC_TAG_NAME);
    driver.TypeKeys("KEYS");
    // Alt+D goes to the data type list, whose arrow keys choose.
    driver.PressKey('D', MK_ALT);
    EXPECT_EQ(GetFocus(), Input().GetDlgItem(IDC_TAG_DATATYPE));
    driver.PressKey(VK_DOWN);
    EXPECT_EQ(Input().GetDataType(), kTypeSignedWord);
    // Tab goes on to the recipe box, then the channel.
    driver.PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), Input().GetDlgItem(IDC_TAG_RECIPE));
    driver.PressKey('C', MK_ALT);
    EXPECT_EQ(GetFocus(), Input().GetDlgItem(IDC_TAG_CHANNEL));
    // Enter is OK: the tag is saved and the editor closes.
    driver.PressKey(VK_RETURN);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
    atag stored;
    ASSERT_TRUE(stored.Read(1));
    EXPECT_EQ(stored.GetName(), "KEYS");
    EXPECT_EQ(stored.GetDataType(), kTypeSignedWord);

    // Escape cancels without a question.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
    driver.Focus(Input(), IDC_TAG_NAME);
    driver.TypeKeys("DROPPED");
    driver.PressKey(VK_ESCAPE);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
    EXPECT_EQ(Db().GetAnalogRegistry()->Find("DROPPED"), 0u);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(TagEditorTest, PreviousAndNextAskThenStep)
{
    MakeProject(14, 30, 31);
    Open();
    for (const char* name : {"A1", "B1", "C1"}) {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(name);
        ChooseChannel("Internal");
        Save();
    }
    EXPECT_EQ(Caption(), "Tag: C1");
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD));
    EXPECT_EQ(Caption(), "Tag: B1");
    // An edit first brings the question; Cancel stays.
    ChooseType("Signed Word");
    driver.AnswerMessageBox(IDCANCEL);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Caption(), "Tag: B1");
    EXPECT_EQ(Texts().back(), "Do you want to save?");
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD));
    EXPECT_EQ(Caption(), "Tag: C1");
    atag b1;
    ASSERT_TRUE(b1.Read(2));
    EXPECT_EQ(b1.GetDataType(), kTypeUnsignedWord);
}

}  // namespace
