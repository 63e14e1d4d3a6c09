// The tag editor as an engineer uses it in the program: opening it with
// "&Tags", typing a tag and its address, saving it from the menu and with
// the keyboard, and the records that land on disk.

#include "tag_editor_fixture.h"

namespace {

// Field rows of protocol 30 on channel A: Area (choice), Octal, Decimal, Hex, Name.
constexpr int kAreaRow = kFirstFieldRowId;
constexpr int kDecimalRow = kFirstFieldRowId + 2;
constexpr int kNameRow = kFirstFieldRowId + 4;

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

TEST_F(TagEditorTest, TagsMenuItemWaitsForTheRegistration)
{
    ClearCommandRegistrations();
    MakeProject(14, 30, 31);
    Start();
    EXPECT_FALSE(IsCommandProvided(CM_TAGS));
    EXPECT_EQ(TTestDriver::MenuOf(Frame())->GetMenuState(CM_TAGS, MF_BYCOMMAND), static_cast<UINT>(-1));
}

}  // namespace
