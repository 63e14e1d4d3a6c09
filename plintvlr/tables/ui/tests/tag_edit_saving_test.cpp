// The tag editor's saving: which tags are written and under which number,
// the kind changing, renaming, the runs of the internal analog table,
// read-only tags, Delete, Cancel and Save All, and the saves that must leave
// the registries as they were.

#include "tag_editor_fixture.h"
#include "platform/base/file_sync.h"

#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/tests/read_only_folder.h"
#include "plintvlr/shell/save_all.h"

#include <functional>
#include <type_traits>

namespace {

atag AnalogTag(const char* name, int type, std::uint32_t start, std::uint8_t size, std::uint16_t reg)
{
    atag tag;
    tag.SetName(name);
    tag.SetDataType(static_cast<std::uint8_t>(type));
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(reg & 0xFF), static_cast<std::uint8_t>(reg >> 8), 0, 0};
    tag.SetAddress(0, bytes, 4, kAddressRegister);
    tag.SetInternalAddress(start, size);
    // What the editor stores for a tag on the panel's own memory.
    tag.SetFrequency(kFrequencyInternal);
    tag.SetRefresh(kRefreshContinuously);
    return tag;
}

dtag DigitalTag(const char* name, std::uint16_t bit)
{
    dtag tag;
    tag.SetName(name);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bit & 0xFF), static_cast<std::uint8_t>(bit >> 8), 0, 0};
    tag.SetAddress(0, bytes, 4, kAddressRegister);
    tag.SetFrequency(kFrequencyInternal);
    tag.SetRefresh(kRefreshContinuously);
    return tag;
}

template <class Tag>
void Store(adatabase& db, int table, std::uint32_t number, Tag tag)
{
    tag.SetNumber(number);
    if constexpr (std::is_same_v<Tag, dtag>)
        tag.AssignInternalAddress(number);
    Bytes record(400);
    record.resize(tag.PackRecord(record));
    ASSERT_EQ(db.PutRecord(table, number, record.data(), static_cast<std::uint16_t>(record.size())), 0);
}

class TagSavingTest : public TagEditorTest {
protected:
    // Analog FLOW (1, word 1) and LEVEL (2, word 2); digital FLOW (1) and VALVE (2).
    void MakeTags()
    {
        MakeProject(14, 30, 31, true, [](adatabase& db) {
            Store(db, kTableAnalogTags, 1, AnalogTag("FLOW", kTypeUnsignedWord, 1, 1, 10));
            Store(db, kTableAnalogTags, 2, AnalogTag("LEVEL", kTypeUnsignedWord, 2, 1, 11));
            Store(db, kTableDigitalTags, 1, DigitalTag("FLOW", 1));
            Store(db, kTableDigitalTags, 2, DigitalTag("VALVE", 2));
        });
        Open();
    }
    std::uint32_t AnalogNumber(const char* name) { return Db().GetAnalogRegistry()->Find(name); }
    std::uint32_t DigitalNumber(const char* name) { return Db().GetDigitalRegistry()->Find(name); }
    std::pair<std::uint32_t, std::uint32_t> Run(std::uint32_t number)
    {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        Db().GetAnalogRegistry()->GetInternal(number, start, size);
        return {start, size};
    }
};

TEST_F(TagSavingTest, NothingToSaveWritesNothing)
{
    MakeTags();
    const auto files = ProjectFiles();
    // A new tag whose pages were never touched.
    EXPECT_TRUE(Editor().SaveTag(true));
    // A stored tag saved unchanged, with and without the question.
    Editor().OpenTagByName("FLOW");
    EXPECT_EQ(Caption(), "Tag: FLOW");
    EXPECT_EQ(Input().GetDataType(), kTypeUnsignedWord) << "the analog tag of a name both kinds bear";
    EXPECT_TRUE(Editor().SaveTag(true));
    TypeName("FLOW");
    EXPECT_TRUE(Editor().SaveTag(false));
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_TRUE(analogNotices.notices.empty());
    // Each name is listed once.
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "LEVEL", "VALVE"}));
}

TEST_F(TagSavingTest, AnalogTagTurnedIntoSingleBit)
{
    MakeTags();
    Editor().OpenTagByName("LEVEL");
    ChooseType("Single Bit");
    ChooseChannel("Internal");
    Save();
    // Stored as a new digital tag under the lowest free number, then the analog one goes.
    ASSERT_EQ(digitalNotices.notices.size(), 1u);
    EXPECT_EQ(digitalNotices.notices[0].first, kTagAddedNotice);
    EXPECT_EQ(digitalNotices.notices[0].second, (std::pair<std::string, LPARAM>{"LEVEL", 3 | kDigitalNoticeBit}));
    ASSERT_EQ(analogNotices.notices.size(), 1u);
    EXPECT_EQ(analogNotices.notices[0].first, kTagRemovedNotice);
    EXPECT_EQ(analogNotices.notices[0].second, (std::pair<std::string, LPARAM>{"LEVEL", 2}));
    EXPECT_TRUE(Stored(kTableAnalogTags, 2).empty());
    EXPECT_EQ(UsedWords(), (std::vector<int>{1}));
    dtag stored;
    ASSERT_TRUE(stored.Read(3));
    EXPECT_EQ(stored.GetName(), "LEVEL");
    EXPECT_EQ(stored.GetInternalAddressA(), 5u);
    EXPECT_EQ(stored.GetInternalAddressB(), 5u);
    // Read back as the digital tag it now is, listed once.
    ASSERT_NE(Editor().GetDigitalTag(), nullptr);
    EXPECT_EQ(Editor().GetDigitalTag()->GetNumber(), 3u);
    EXPECT_EQ(Editor().GetAnalogTag(), nullptr);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "LEVEL", "VALVE"}));
}

// A tag keeps its name through a change of kind: no other tag holds it,
// though its old kind still does until the save ends.
TEST_F(TagSavingTest, DigitalTagTurnedAnalogKeepsItsName)
{
    MakeTags();
    Editor().OpenTagByName("VALVE");
    ChooseType("Signed Word");
    ChooseChannel("Internal");
    Save();
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(AnalogNumber("VALVE"), 3u);
    EXPECT_EQ(DigitalNumber("VALVE"), 0u);
    EXPECT_TRUE(Stored(kTableDigitalTags, 2).empty());
    ASSERT_NE(Editor().GetAnalogTag(), nullptr);
    EXPECT_EQ(Editor().GetAnalogTag()->GetName(), "VALVE");
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "LEVEL", "VALVE"}));
}

TEST_F(TagSavingTest, RenamingOntoANameOfTheSameKindIsRefused)
{
    MakeTags();
    struct Case {
        const char* tag;
        const char* newName;
        int table;
        std::uint32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"LEVEL", "FLOW", kTableAnalogTags, 2, "This tag name has already been used. Please choose another name."},
        {"VALVE", "FLOW", kTableDigitalTags, 2,
         "Tag Name already defined, or the Number of Tags limit has been reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Editor().OpenTagByName(c.tag);
        if (c.table == kTableDigitalTags)
            Editor().OpenTagByName(c.tag);
        const Bytes before = Stored(c.table, c.number);
        TypeName(c.newName);
        driver.AnswerMessageBox(IDOK);
        Save();
        ASSERT_FALSE(driver.MessageBoxes().empty());
        EXPECT_EQ(driver.MessageBoxes().back().text, c.text);
        EXPECT_EQ(driver.MessageBoxes().back().caption, "Tag Could Not Be Saved");
        EXPECT_EQ(driver.MessageBoxes().back().flags & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(Stored(c.table, c.number), before);
        std::string name;
        (c.table == kTableAnalogTags ? static_cast<tagregistry*>(Db().GetAnalogRegistry())
                                     : static_cast<tagregistry*>(Db().GetDigitalRegistry()))
            ->GetName(c.number, name);
        EXPECT_EQ(name, c.tag);
        // The edits stay to be corrected; the next tag is opened unasked.
        Editor().ClearModified();
    }
}

TEST_F(TagSavingTest, RenameIsNotAnnouncedAndReadBack)
{
    MakeTags();
    Editor().OpenTagByName("LEVEL");
    TypeName("TANK");
    Save();
    EXPECT_TRUE(analogNotices.notices.empty());
    EXPECT_EQ(AnalogNumber("TANK"), 2u);
    EXPECT_EQ(AnalogNumber("LEVEL"), 0u);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "TANK", "VALVE"}));
    EXPECT_EQ(Caption(), "Tag: TANK");
    EXPECT_EQ(Editor().GetAnalogTag()->GetName(), "TANK");
    atag stored;
    ASSERT_TRUE(stored.Read(2));
    EXPECT_EQ(stored.GetName(), "TANK");
    // The same size keeps its run where it was.
    EXPECT_EQ(Run(2), (std::pair<std::uint32_t, std::uint32_t>{2, 1}));
}

TEST_F(TagSavingTest, RunsOfTheInternalTable)
{
    // Runs of 125 words with holes of 10 words at 126, 261 and 396; MSG
    // holds 10 characters at 126 (loading marks a stored run's size in
    // words, so its hole stays taken); B one word at 499.
    MakeProject(14, 30, 31, true, [](adatabase& db) {
        Store(db, kTableAnalogTags, 1, AnalogTag("F1", kTypeUnsignedWord, 1, 125, 1));
        Store(db, kTableAnalogTags, 2, AnalogTag("F2", kTypeUnsignedWord, 136, 125, 2));
        Store(db, kTableAnalogTags, 3, AnalogTag("F3", kTypeUnsignedWord, 271, 125, 3));
        Store(db, kTableAnalogTags, 4, AnalogTag("F4", kTypeUnsignedWord, 406, 93, 4));
        Store(db, kTableAnalogTags, 5, AnalogTag("MSG", kTypeText, 126, 10, 5));
        Store(db, kTableAnalogTags, 6, AnalogTag("B", kTypeUnsignedWord, 499, 1, 6));
    });
    Open();
    // A Text tag grown beyond every free run.
    Editor().OpenTagByName("MSG");
    TypeTextLength("32");
    const Bytes before = Stored(kTableAnalogTags, 5);
    driver.AnswerMessageBox(IDOK);
    Save();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], "Quellstor's analog tag table is full or has no slot large enough for this tag.");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Data Not Saved");
    EXPECT_EQ(Run(5), (std::pair<std::uint32_t, std::uint32_t>{126, 10}));
    EXPECT_EQ(Stored(kTableAnalogTags, 5), before);
    // Grown to what a hole holds, it moves to the first that does.
    TypeTextLength("20");
    Save();
    EXPECT_EQ(Run(5), (std::pair<std::uint32_t, std::uint32_t>{261, 20}));

    // The same size in the same unit keeps its start, though a hole comes first.
    Editor().OpenTagByName("B");
    TypeName("B2");
    Save();
    EXPECT_EQ(Run(6), (std::pair<std::uint32_t, std::uint32_t>{499, 1}));
    atag stored;
    ASSERT_TRUE(stored.Read(6));
    std::uint32_t start = 0;
    std::uint8_t size = 0;
    stored.GetInternalAddress(start, size);
    EXPECT_EQ(start, 499u);
}

TEST_F(TagSavingTest, ReadOnlyTagOfATextPanel)
{
    MakeProject(15, 31, 31);
    Open();
    Editor().OpenTagByName("COMMS_ERR");
    EXPECT_EQ(Caption(), "Tag: - READ ONLY - COMMS_ERR");
    EXPECT_FALSE(driver.Control(Input(), IDC_TAG_DATATYPE)->IsWindowEnabled());
    EXPECT_FALSE(driver.Control(Input(), IDC_TAG_CHANNEL)->IsWindowVisible());
    EXPECT_FALSE(Grid().IsWindowVisible());
    EXPECT_FALSE(driver.Control(Input(), IDC_TAG_RECIPE)->IsWindowVisible());
    const auto files = ProjectFiles();
    TypeName("RENAMED");
    EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_SAVERECORD) & MF_GRAYED, MF_GRAYED);
    EXPECT_TRUE(Editor().SaveTag(true));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_EQ(AnalogNumber("COMMS_ERR"), kCommsErrTag);
}

TEST_F(TagSavingTest, DeleteAsksThenShowsANewTag)
{
    MakeTags();
    Editor().OpenTagByName("LEVEL");
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Are you sure you want to delete?");
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Delete analog Tag");
    EXPECT_EQ(AnalogNumber("LEVEL"), 2u);
    EXPECT_EQ(Caption(), "Tag: LEVEL");

    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(Caption(), "New Tag");
    EXPECT_TRUE(Editor().IsNewTag());
    EXPECT_EQ(AnalogNumber("LEVEL"), 0u);
    EXPECT_TRUE(Stored(kTableAnalogTags, 2).empty());
    EXPECT_EQ(UsedWords(), (std::vector<int>{1}));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "VALVE"}));
    EXPECT_EQ(NameText(), "");
    EXPECT_EQ(driver.OpenMenuItem(Frame(), CM_DELETERECORD) & MF_GRAYED, MF_GRAYED);

    // The analog FLOW goes; the digital FLOW keeps the name listed.
    Editor().OpenTagByName("FLOW");
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "VALVE"}));
    EXPECT_TRUE(UsedWords().empty());
}

TEST_F(TagSavingTest, DwordTurnedTextThenDeletedGivesBackItsWholeRun)
{
    MakeTags();
    const std::vector<int> before = UsedWords();
    TypeName("DW");
    ChooseType("Unsigned Dword");
    ChooseChannel("Internal");
    Save();
    const std::uint32_t number = AnalogNumber("DW");
    ASSERT_EQ(Run(number), (std::pair<std::uint32_t, std::uint32_t>{3, 2}));
    // Kept under its name as a Text of 20 characters: ten words.
    ChooseType("Text");
    TypeTextLength("20");
    Save();
    EXPECT_EQ(Run(number), (std::pair<std::uint32_t, std::uint32_t>{3, 20}));
    EXPECT_EQ(Editor().GetAnalogTag()->GetDataType(), kTypeText) << "the stored tag was read back";
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(UsedWords(), before);
    // The words it held are given out again, one run each.
    TypeName("NEXT");
    ChooseType("Unsigned Dword");
    ChooseChannel("Internal");
    Save();
    EXPECT_EQ(Run(AnalogNumber("NEXT")), (std::pair<std::uint32_t, std::uint32_t>{3, 2}));
}

TEST_F(TagSavingTest, FailedWriteLeavesTheRegistriesAsTheyWere)
{
    MakeTags();
    struct Snapshot {
        std::vector<int> words;
        std::vector<std::string> analog;
        std::vector<std::string> digital;
        std::vector<std::string> listed;
        bool operator==(const Snapshot&) const = default;
    };
    auto take = [&] {
        Snapshot s{UsedWords(), {}, {}, ListedNames()};
        std::string name;
        for (std::uint32_t id = 1; id < 10; ++id) {
            s.analog.push_back(Db().GetAnalogRegistry()->GetName(id, name) ? name : "");
            s.digital.push_back(Db().GetDigitalRegistry()->GetName(id, name) ? name : "");
        }
        return s;
    };
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"a new analog tag",
         [&] {
             Editor().ShowAnalogTag(nullptr);
             TypeName("NEW");
             ChooseType("Signed Dword");
             ChooseChannel("Internal");
         }},
        {"a new digital tag",
         [&] {
             Editor().ShowAnalogTag(nullptr);
             TypeName("NEWBIT");
             ChooseType("Single Bit");
             ChooseChannel("Internal");
         }},
        {"an analog tag renamed on a new run",
         [&] {
             Editor().OpenTagByName("LEVEL");
             TypeName("TANK");
             ChooseType("Text");
             TypeTextLength("12");
         }},
        {"a digital tag renamed",
         [&] {
             Editor().OpenTagByName("VALVE");
             TypeName("GATE");
         }},
        {"an analog tag turned digital",
         [&] {
             Editor().OpenTagByName("LEVEL");
             ChooseType("Single Bit");
             ChooseChannel("Internal");
         }},
    };
    // A full disk at the save's first write, the sync of its journal
    // failing, and the sync that ends its command failing.
    const std::pair<const char*, std::function<void()>> faults[] = {
        {"a full disk", [] { FileFaults::FailAllWritesFrom(1); }},
        {"the journal's sync failing", [] { FileFaults::FailSync(1); }},
        {"the command's last sync failing", [] { FileFaults::FailSync(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        for (const auto& [what, arm] : faults) {
            SCOPED_TRACE(what);
            const Snapshot before = take();
            const std::size_t boxes = driver.MessageBoxes().size();
            arm();
            // One refusal, one box: the database's own, which says why.
            driver.AnswerMessageBox(IDOK);
            EXPECT_FALSE(Editor().SaveTag(true));
            FileFaults::Reset();
            ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(driver.MessageBoxes().back().caption.rfind("Could not ", 0), 0u);
            EXPECT_EQ(take(), before);
            EXPECT_EQ(driver.PendingAnswers(), 0);
        }
        Editor().ClearModified();
    }
}

// A project the engineer cannot write refuses a tag's save with the
// project's own box, which says why; the editor adds none of its own.
TEST_F(TagSavingTest, ASaveOnAReadOnlyProjectIsRefusedInTheProjectsOneBox)
{
    MakeProject(14, 30, 31, true, [](adatabase& db) {
        Store(db, kTableAnalogTags, 1, AnalogTag("FLOW", kTypeUnsignedWord, 1, 1, 10));
        Store(db, kTableDigitalTags, 1, DigitalTag("VALVE", 1));
    });
    TReadOnlyFolder readOnly(program_ + "/DBASE/TAGS");
    if (!readOnly.Made())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    // The opening's word that the project cannot be written.
    driver.AnswerMessageBox(IDOK);
    Open();
    ASSERT_TRUE(Db().IsReadOnly());
    const std::function<void()> edits[] = {
        [&] {
            Editor().OpenTagByName("FLOW");
            TypeName("TANK");
        },
        [&] {
            Editor().ShowAnalogTag(nullptr);
            TypeName("NEWBIT");
            ChooseType("Single Bit");
            ChooseChannel("Internal");
        },
    };
    for (const auto& edit : edits) {
        edit();
        const std::size_t boxes = driver.MessageBoxes().size();
        driver.AnswerMessageBox(IDOK);
        EXPECT_FALSE(Editor().SaveTag(true));
        ASSERT_EQ(driver.MessageBoxes().size(), boxes + 1);
        EXPECT_NE(driver.MessageBoxes().back().text.find("read-only"), std::string::npos)
            << driver.MessageBoxes().back().text;
        EXPECT_EQ(driver.PendingAnswers(), 0);
        Editor().ClearModified();
    }
}

TEST_F(TagSavingTest, CancelLeavesTheProjectAsItWasAndSaveAllSaves)
{
    MakeTags();
    const auto files = ProjectFiles();
    Editor().OpenTagByName("LEVEL");
    TypeName("CHANGED");
    ChooseType("Signed Word");
    driver.Click(Editor(), IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Client().GetEditor(TEditorKind::Tags), nullptr);
    EXPECT_EQ(ProjectFiles(), files);
    EXPECT_TRUE(driver.MessageBoxes().empty());

    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
    Editor().OpenTagByName("LEVEL");
    ChooseType("Signed Word");
    EXPECT_TRUE(AnyEditorModified(Client()));
    SaveEveryEditor(Client());
    atag stored;
    ASSERT_TRUE(stored.Read(2));
    EXPECT_EQ(stored.GetDataType(), kTypeSignedWord);
    EXPECT_FALSE(Editor().IsModified());
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// Up and Down in the closed name box showed another tag's name without
// opening it, and the next save tried to rename the open tag to it. A name
// chosen by the keyboard opens its tag as a mouse choice does, the save
// question first; Cancel keeps the open tag and its name in the box.
TEST_F(TagSavingTest, ANameChosenInTheBoxByMouseOrArrowKeyOpensItsTagAfterTheQuestion)
{
    MakeTags();
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "LEVEL", "VALVE"}));
    Editor().OpenTagByName("LEVEL");
    const Bytes level = Stored(kTableAnalogTags, 2);
    const Bytes valve = Stored(kTableDigitalTags, 2);
    auto arrow = [&](UINT key) {
        driver.Focus(Input(), IDC_TAG_NAME);
        driver.PressKey(key);
    };
    auto expectOpen = [&](const std::string& name, bool modified) {
        EXPECT_EQ(Caption(), "Tag: " + name);
        EXPECT_EQ(NameText(), name);
        EXPECT_EQ(Editor().AnyPageModified(), modified);
    };

    // Untouched: opened at once, nothing asked.
    arrow(VK_DOWN);
    expectOpen("VALVE", false);
    arrow(VK_UP);
    expectOpen("LEVEL", false);
    EXPECT_TRUE(driver.MessageBoxes().empty());

    ChooseType("Signed Word");
    driver.AnswerMessageBox(IDCANCEL);
    arrow(VK_DOWN);
    expectOpen("LEVEL", true);
    EXPECT_EQ(Stored(kTableAnalogTags, 2), level);
    driver.AnswerMessageBox(IDNO);
    arrow(VK_DOWN);
    expectOpen("VALVE", false);
    EXPECT_EQ(Stored(kTableAnalogTags, 2), level);
    arrow(VK_UP);
    ChooseType("Signed Word");
    driver.AnswerMessageBox(IDYES);
    arrow(VK_DOWN);
    expectOpen("VALVE", false);
    atag saved;
    ASSERT_TRUE(saved.Read(2));
    EXPECT_EQ(saved.GetName(), "LEVEL");
    EXPECT_EQ(saved.GetDataType(), kTypeSignedWord);

    // By the mouse, a typed new name saved under that name.
    TypeName("VALVE2");
    driver.AnswerMessageBox(IDYES);
    driver.SelectComboItem(Input(), IDC_TAG_NAME, "FLOW");
    expectOpen("FLOW", false);
    dtag renamed;
    ASSERT_TRUE(renamed.Read(2));
    EXPECT_EQ(renamed.GetName(), "VALVE2");
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "LEVEL", "VALVE2"}));
    EXPECT_NE(Stored(kTableDigitalTags, 2), valve);
    EXPECT_EQ(Texts(), std::vector<std::string>(4, "Do you want to save?"));
}

// A value typed and not yet left is judged by every way that would store it,
// whichever page it lies on by then: refused with the field's own message,
// nothing stored, the editor still on the tag with the field in front.
TEST_F(TagSavingTest, EveryWayOfStoringJudgesTheFieldsOfEveryPage)
{
    MakeTags();
    // How each way leaves: the save questions it answers Yes to, the range
    // messages it meets (a page change and the save after it: one each).
    struct Way {
        const char* name;
        int questions;
        int refusals;
        std::function<void()> leave;
    };
    const std::vector<Way> ways = {
        {"Ctrl+Page Down, then Ctrl+S", 0, 2,
         [this] {
             driver.PressKey(VK_NEXT, MK_CONTROL);
             driver.PressKey('S', MK_CONTROL);
         }},
        {"Ctrl+Tab, then Ctrl+S", 0, 2,
         [this] {
             driver.PressKey(VK_TAB, MK_CONTROL);
             driver.PressKey('S', MK_CONTROL);
         }},
        {"Ctrl+Shift+Tab, then Save", 0, 2,
         [this] {
             driver.PressKey(VK_TAB, MK_CONTROL | MK_SHIFT);
             Save();
         }},
        {"the Input tab, then Save", 0, 2,
         [this] {
             Editor().SelectPage(Input());
             Save();
         }},
        {"Save", 0, 1, [this] { Save(); }},
        {"Ctrl+S", 0, 1, [this] { driver.PressKey('S', MK_CONTROL); }},
        {"Next", 1, 1, [this] { ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEXTRECORD)); }},
        {"Previous", 1, 1, [this] { ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_PREVIOUSRECORD)); }},
        {"New", 1, 1, [this] { ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD)); }},
        {"Save All", 0, 1, [this] { SaveEveryEditor(Client()); }},
        {"Enter", 0, 1, [this] { driver.PressKey(VK_RETURN); }},
        {"OK", 0, 1, [this] { driver.Click(Editor(), IDOK); }},
    };
    // The Properties page's bounded boxes of an Unsigned Word tag of 2 places
    // (0 to 655.35 inside, 0 to 65535 outside) and the Alarm page's limits.
    struct Field {
        int id;
        const char* text;
        const char* message;
    };
    const std::vector<Field> fields = {
        {IDC_PROP_INT_UPPER, "1500.5", "Value must be between 0.00 and 655.35"},
        {IDC_PROP_INT_LOWER, "-1", "Value must be between 0.00 and 655.35"},
        {IDC_PROP_EXT_UPPER, "70000", "Value must be between 0 and 65535"},
    };
    for (const Field& field : fields) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", field " + std::to_string(field.id));
            Editor().OpenTagByName("LEVEL");
            ShowPage(Properties());
            TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
            if (!IsChecked(Properties(), IDC_PROP_SCALE))
                driver.Click(Properties(), IDC_PROP_SCALE);
            driver.Focus(Properties(), field.id);
            driver.PressKey('A', MK_CONTROL);
            driver.TypeKeys(field.text);
            const Bytes before = Stored(kTableAnalogTags, 2);
            const std::size_t shown = driver.MessageBoxes().size();
            for (int i = 0; i < way.questions; ++i)
                driver.AnswerMessageBox(IDYES);
            for (int i = 0; i < way.refusals; ++i)
                driver.AnswerMessageBox(IDOK);
            way.leave();
            driver.ProcessEvents();
            EXPECT_EQ(driver.PendingAnswers(), 0);
            ASSERT_EQ(Client().GetEditor(TEditorKind::Tags), &Editor()) << "the editor stays open";
            EXPECT_EQ(Stored(kTableAnalogTags, 2), before);
            ASSERT_EQ(driver.MessageBoxes().size(), shown + way.questions + way.refusals);
            EXPECT_EQ(driver.MessageBoxes().back().text, field.message);
            EXPECT_EQ(Caption(), "Tag: LEVEL");
            EXPECT_EQ(Editor().GetCurrentPage(), &Properties());
            EXPECT_EQ(GetFocus(), Properties().GetDlgItem(field.id))
                << (GetWindowPtr(GetFocus()) ? GetWindowPtr(GetFocus())->GetId() : -1);
            EXPECT_EQ(ControlText(Properties(), field.id), field.text) << "a refused value changes nothing";
            // The next case starts from the tag as stored.
            auto stored = std::make_unique<atag>();
            ASSERT_TRUE(stored->Read(2));
            Editor().ShowAnalogTag(std::move(stored));
            Editor().ClearModified();
            driver.ProcessEvents();
        }
    }
}

}  // namespace
