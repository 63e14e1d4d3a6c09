// The tag editor's Output page: the channels each project offers, a new
// tag's output, "Internal" and its register row, the input address copied
// when the input's channel is chosen, an output on channel B, the recipe
// tag's refusal, outputs kept where none is offered, "Read after write", and
// a protocol change under an output on B.

#include "tag_editor_fixture.h"

#include "plintvlr/db/frequency_codes.h"

namespace {

constexpr int kAreaRow = kFirstFieldRowId;
constexpr int kDecimalRow = kFirstFieldRowId + 2;
// Protocol 31's one field, after protocol 30's five.
constexpr int kWordRow = kFirstFieldRowId + 5;

TEST_F(TagEditorTest, OutputChannelsOfEachProject)
{
    struct Case {
        int panelType;
        int protocolA;
        int protocolB;
        std::vector<std::string> channels;
    };
    const Case cases[] = {
        {14, 30, 31, {"A", "B", "Internal", "None"}},
        {14, 30, -1, {"A", "Internal", "None"}},  // no "B" without a port 2 protocol
        {15, 30, 31, {"A", "B", "None"}},         // no "Internal" on a text panel
        {15, 80, -1, {"None"}},                   // a protocol without address fields
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelType * 1000 + c.protocolA);
        MakeProject(c.panelType, c.protocolA, c.protocolB);
        Open();
        EXPECT_EQ(Entries(Output(), IDC_OUT_CHANNEL), c.channels);
        driver.Click(Editor(), IDCANCEL);
        driver.ProcessEvents();
        ShellTest::TearDown();
        ShellTest::SetUp();
        std::ofstream(program_ + "/QS_PLC.TEX", std::ios::app) << kTestProtocols;
        RegisterTagEditor();
    }
}

TEST_F(TagEditorTest, NewTagInternalOutputAndReadAfterWrite)
{
    MakeProject(14, 30, 31);
    Open();
    // A new tag: "None", no grid, "Read after write" hidden; no output stored.
    ShowPage(Output());
    EXPECT_EQ(Selected(Output(), IDC_OUT_CHANNEL), "None");
    EXPECT_FALSE(OutGrid().IsWindowVisible());
    EXPECT_FALSE(Visible(Output(), IDC_OUT_READ_AFTER_WRITE));
    TypeName("NONE");
    Save();
    atag none;
    ASSERT_TRUE(none.Read(1));
    EXPECT_EQ(none.GetFlags() & kTagFlagOutput, 0);
    EXPECT_EQ(none.Address(kOutputAddress).GetKind(), kAddressNone);
    EXPECT_EQ(none.GetReadAfterWrite(), 0);

    // "Read after write" checked on A, then "Internal": still stored, with the register.
    struct Case {
        const char* type;
        const char* title;
        int table;
    };
    for (const Case& c : {Case{"Unsigned Word", "Register", kTableAnalogTags}, Case{"Single Bit", "Bit", kTableDigitalTags}}) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(std::string("INT_") + c.title);
        ChooseType(c.type);
        ChooseChannel("B");
        ChooseOutput("A");
        EXPECT_TRUE(Visible(Output(), IDC_OUT_READ_AFTER_WRITE));
        driver.Click(Output(), IDC_OUT_READ_AFTER_WRITE);
        driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "Internal");
        EXPECT_FALSE(Visible(Output(), IDC_OUT_READ_AFTER_WRITE));
        EXPECT_EQ(OutGrid().FindRow(kRegisterRowId)->GetTitle(), c.title);
        EXPECT_FALSE(OutGrid().FindRow(kRegisterRowId)->IsHidden());
        EXPECT_TRUE(OutGrid().FindRow(kAreaRow)->IsHidden());
        EXPECT_TRUE(OutGrid().FindRow(kWordRow)->IsHidden());
        // The register row takes 0 to 9999.
        TypeOutCell(kRegisterRowId, "99999");
        EXPECT_LE(Output().GetAddressFields().Register(0), 9999);
        TypeOutCell(kRegisterRowId, "4660");
        Save();
        ASSERT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
        const std::uint32_t number = c.table == kTableAnalogTags
                                         ? Db().GetAnalogRegistry()->Find(std::string("INT_") + c.title)
                                         : Db().GetDigitalRegistry()->Find(std::string("INT_") + c.title);
        std::unique_ptr<tagbase> stored;
        if (c.table == kTableAnalogTags) {
            auto tag = std::make_unique<atag>();
            ASSERT_TRUE(tag->Read(static_cast<std::int32_t>(number)));
            stored = std::move(tag);
        } else {
            auto tag = std::make_unique<dtag>();
            ASSERT_TRUE(tag->Read(static_cast<std::int32_t>(number)));
            stored = std::move(tag);
        }
        EXPECT_EQ(stored->GetFlags() & kTagFlagOutput, kTagFlagOutput);
        EXPECT_EQ(stored->Address(kOutputAddress).GetKind(), kAddressRegister);
        const remote_address& output = stored->Address(kOutputAddress);
        EXPECT_EQ(Bytes(output.GetData(), output.GetData() + output.GetLength()), (Bytes{0x34, 0x12, 0, 0}));
        EXPECT_EQ(stored->GetReadAfterWrite(), 1);
    }
}

TEST_F(TagEditorTest, ChoosingTheInputsChannelCopiesTheInputAddress)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("COPY");
    ChooseChannel("A");
    TypeCell(kDecimalRow, "513");
    ChooseOutput("B");
    EXPECT_EQ(OutGrid().GetCellText(0, kWordRow).Number(), 10) << "B's default: another channel copies nothing";
    TypeOutCell(kWordRow, "44");
    driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "A");
    EXPECT_EQ(OutGrid().GetCellText(0, kDecimalRow).Number(), 513);
    EXPECT_EQ(std::string(OutGrid().GetCellText(0, kAreaRow).Text()), "TIM");
    EXPECT_EQ(Output().GetAddressFields().Value(0, 5), 44) << "channel B's row keeps its value";
    EXPECT_TRUE(OutGrid().FindRow(kWordRow)->IsHidden());

    // "Internal" on both pages: the register number.
    ShowPage(Input());
    ChooseChannel("Internal");
    TypeCell(kRegisterRowId, "1234");
    ChooseOutput("Internal");
    EXPECT_EQ(OutGrid().GetCellText(0, kRegisterRowId).Number(), 1234);
    // A recipe tag copies nothing.
    ShowPage(Input());
    driver.Click(Input(), IDC_TAG_RECIPE);
    ChooseOutput("A");
    driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "Internal");
    TypeOutCell(kRegisterRowId, "5");
    driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "A");
    driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "Internal");
    EXPECT_EQ(OutGrid().GetCellText(0, kRegisterRowId).Number(), 5);
    EXPECT_FALSE(Visible(Output(), IDC_OUT_READ_AFTER_WRITE));
}

TEST_F(TagEditorTest, AnOutputOnBLoadsOnBAndARecipeTagNeedsOne)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("ON_B");
    ChooseChannel("A");
    ChooseOutput("B");
    TypeOutCell(kWordRow, "777");
    Save();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    Editor().OpenTagByName("ON_B");
    ShowPage(Output());
    EXPECT_EQ(Selected(Output(), IDC_OUT_CHANNEL), "B");
    EXPECT_EQ(OutGrid().GetCellText(0, kWordRow).Number(), 777);
    EXPECT_FALSE(OutGrid().FindRow(kWordRow)->IsHidden());
    atag stored;
    ASSERT_TRUE(stored.Read(1));
    EXPECT_EQ(stored.GetAddressChannel(kOutputAddress), kChannelB);
    // Switching to A, which is not the input's channel here: A's rows as loaded, 0.
    ShowPage(Input());
    ChooseChannel("B");
    ChooseOutput("A");
    EXPECT_EQ(OutGrid().GetCellText(0, kDecimalRow).Number(), 0);

    // A recipe tag with "None" is refused, the channel list in the focus.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("RCP");
    driver.Click(Input(), IDC_TAG_RECIPE);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes().back().text, "Output Address missing or has Invalid Format.");
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Mandatory Field Must Be Corrected");
    EXPECT_EQ(Editor().GetCurrentPage(), &Output());
    EXPECT_EQ(GetFocus(), Output().ChildWithId(IDC_OUT_CHANNEL)->GetHandle());
    EXPECT_EQ(Db().GetAnalogRegistry()->Find("RCP"), 0u);
}

TEST_F(TagEditorTest, OutputKeptWhereNoneIsOffered)
{
    // A Text tag on a text panel with an output on A, and the read-only system tag.
    std::vector<std::uint8_t> output;
    MakeProject(15, 30, 31, true, [&](adatabase& db) {
        const std::uint16_t values[] = {2, 7, 42, 0};
        ASSERT_TRUE(db.GetProtocolLibrary()->FormatAddress(30, values, output, ""));
        atag text;
        text.SetName("TXT");
        text.SetDataType(kTypeText);
        text.SetAddress(0, output.data(), output.size(), kAddressPlc);
        text.SetAddress(kOutputAddress, output.data(), output.size(), kAddressPlc);
        text.SetFlags(kTagFlagOutput | kTagFlagChannels);
        text.SetReadAfterWrite(1);
        text.SetFrequency(1);
        text.SetInternalAddress(1, 2);
        StoreTag(db, kTableAnalogTags, 1, text);
    });
    Open();
    Editor().OpenTagByName("TXT");
    ShowPage(Output());
    EXPECT_FALSE(Enabled(Output(), IDC_OUT_CHANNEL));
    EXPECT_FALSE(OutGrid().IsWindowVisible());
    EXPECT_FALSE(Visible(Output(), IDC_OUT_READ_AFTER_WRITE));
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_UNITS, "chars");
    Save();
    ASSERT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;
    atag stored;
    ASSERT_TRUE(stored.Read(1));
    EXPECT_EQ(stored.UnitsString(), "chars");
    const remote_address& kept = stored.Address(kOutputAddress);
    EXPECT_EQ(Bytes(kept.GetData(), kept.GetData() + kept.GetLength()), output);
    EXPECT_EQ(stored.GetReadAfterWrite(), 1);

    // The read-only system tag of a text panel: no output offered either.
    Editor().OpenTagByName("COMMS_ERR");
    EXPECT_TRUE(Editor().IsReadOnly());
    EXPECT_FALSE(Enabled(Output(), IDC_OUT_CHANNEL));
}

// An invalid output address shows "Internal" with a new tag's register; a
// format of more than 19 fields in all gets rows for every field.
TEST_F(TagEditorTest, InvalidOutputsAndLargeFormats)
{
    MakeProject(14, 32, 31, true, [](adatabase& db) {
        atag tag;
        tag.SetNumber(1);
        tag.SetName("BAD_OUT");
        const std::uint8_t reg[] = {7, 0, 0, 0};
        tag.SetAddress(0, reg, 4, kAddressRegister);
        tag.SetAddress(kOutputAddress, reg, 4, kAddressRegister);
        tag.SetFlag(kTagFlagOutput);
        tag.SetInternalAddress(1, 1);
        Bytes record(400);
        record.resize(tag.PackRecord(record));
        // The output group ends the record: read-after-write, kind, length, bytes. An
        // older project's invalid address: kind 100 without bytes.
        ASSERT_EQ(Bytes(record.end() - 6, record.end()), (Bytes{1, 4, 7, 0, 0, 0}));
        record.resize(record.size() - 4);
        record[record.size() - 2] = kAddressInvalid;
        record[record.size() - 1] = 0;
        ASSERT_EQ(db.PutRecord(kTableAnalogTags, 1, record.data(), static_cast<std::uint16_t>(record.size())), 0);
    });
    Open();
    Editor().OpenTagByName("BAD_OUT");
    ShowPage(Output());
    EXPECT_EQ(Selected(Output(), IDC_OUT_CHANNEL), "Internal");
    EXPECT_EQ(OutGrid().GetCellText(0, kRegisterRowId).Number(), 1);
    // Protocol 32's twenty-five fields and protocol 31's one.
    EXPECT_EQ(Output().GetAddressFields().FieldCount(), 26);
    driver.SelectComboItem(Output(), IDC_OUT_CHANNEL, "A");
    EXPECT_NE(OutGrid().FindRow(kFirstFieldRowId + 24), nullptr);
    EXPECT_FALSE(OutGrid().FindRow(kFirstFieldRowId + 24)->IsHidden());
    TypeOutCell(kFirstFieldRowId + 24, "42");
    EXPECT_EQ(Output().GetAddressFields().Value(0, 24), 42);
    // Its text, 50 characters, is longer than an address text: the report
    // could not give it back, and it is not stored.
    const Bytes before = Stored(kTableAnalogTags, 1);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Output Address has Invalid Format");
    EXPECT_EQ(Stored(kTableAnalogTags, 1), before);
}

TEST_F(TagEditorTest, ProtocolChangeRebuildsTheOutputRows)
{
    MakeProject(14, 30, 31);
    Open();
    TypeName("OUT_B");
    ChooseOutput("B");
    TypeOutCell(kWordRow, "55");
    Save();
    // Channel B now runs protocol 30: the output rows follow, the tag is shown as stored.
    PutChannels(Db(), 30, 30);
    const auto files = ProjectFiles();
    Editor().SendMessage(kChannelsChangedNotice);
    EXPECT_EQ(OutGrid().FindRow(kFirstFieldRowId + 9)->GetTitle(), "Count");
    EXPECT_EQ(Output().GetAddressFields().FieldCount(), 10);
    EXPECT_EQ(Caption(), "Tag: OUT_B");
    EXPECT_FALSE(Editor().AnyPageModified());
    EXPECT_TRUE(Editor().SaveTag(true));
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

}  // namespace
