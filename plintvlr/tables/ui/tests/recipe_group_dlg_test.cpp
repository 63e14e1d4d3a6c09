// The recipe group editor in the started program, used as a person uses it:
// the Project menu's item, typing a name, picking tags and moving them with
// the arrow buttons, Save Record, Delete and Undo, the change question, Save
// All and OK, and the table 11 records then on disk. The array of groups and
// table 11 stay in step also when a record cannot be written.

#include "recipe_fixture.h"

#include "plintvlr/tables/ui/tag_edit.h"

#include <functional>

namespace {

TEST_F(RecipeGroupTest, ANewGroupIsNamedFilledAndStoredAsItsRecord)
{
    // Before the editor is registered the menu has no item for it.
    MakeProject();
    // Started before RegisterRecipeGroupEditor runs, so the frame has no CM_RECIPEGROUPS item, and
    // GetMenuState answers -1 for a command the menu lacks.
    Start();
    EXPECT_EQ(Frame().GetMenu()->GetMenuState(CM_RECIPEGROUPS, MF_BYCOMMAND), static_cast<UINT>(-1));
    End();
    // The registrations are cleared between the two starts, so the second start has only the ones
    // StartWithEditor makes, including the recipe group editor's.
    ClearCommandRegistrations();

    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    EXPECT_EQ(editor.GetWindowText(), "Recipe Group Editor");
    // An empty list means the layout check found nothing wrong in the IDD_RECIPE_GROUPS template.
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_RECIPE_GROUPS), std::vector<std::string>{});
    // RecipeGroupEditorWindow holds the open editor's handle. It is null again once the editor
    // closes, and other tests send notices through it.
    EXPECT_EQ(RecipeGroupEditorWindow, editor.GetHandle());
    // The recipe tags only, the digital one after the analog ones.
    EXPECT_EQ(Items(IDC_RG_CONFIGURED), (std::vector<std::string>{"SPEED", "LABEL", "RUN"}));
    // With nothing picked, Add and Remove both start disabled; Add becomes enabled once a
    // configured tag is picked.
    EXPECT_FALSE(driver.Control(editor, IDC_RG_ADD)->IsWindowEnabled());
    EXPECT_FALSE(driver.Control(editor, IDC_RG_REMOVE)->IsWindowEnabled());

    driver.Type(editor, IDC_RG_NAME, "Mix");
    // SPEED is clicked plainly and RUN with Ctrl, so both stay selected and the single Add click
    // below moves them together, in list order.
    PickConfigured({"SPEED", "RUN"});
    EXPECT_TRUE(driver.Control(editor, IDC_RG_ADD)->IsWindowEnabled());
    driver.Click(editor, IDC_RG_ADD);
    EXPECT_EQ(Items(IDC_RG_GROUP_TAGS), (std::vector<std::string>{"SPEED", "RUN"}));
    EXPECT_TRUE(editor.IsModified());
    // A find from position 0 with rfind is a starts-with test, so the menu text may carry more
    // after "&Save Recipe".
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_SAVERECORD).rfind("&Save Recipe", 0), 0u);
    EXPECT_TRUE(Screenshot(*editor.GetHost(), "recipe_group_editor"));
    // Ctrl+S saves the record. The array is empty, so the group takes number 1 and the editor is
    // no longer modified.
    driver.PressKey('S', MK_CONTROL);

    EXPECT_FALSE(editor.IsModified());
    // The same record is checked against literal bytes and against the encoding of an equal group,
    // so the stored form and Encode agree.
    EXPECT_EQ(Stored(1), HexVector("01 00 04 4D 69 78 00 02 00 01 00 01 80"));
    EXPECT_EQ(Stored(1), Group("Mix", {kSpeed, kRun}).Encode());
    EXPECT_EQ(ArrayGroups(), std::vector<std::string>{"1 Mix"});
    EXPECT_EQ(Names(), std::vector<std::string>{"Mix"});
    EXPECT_EQ(editor.GetCurrentNumber(), 1u);

    // Closed, opened again on "Mix", OK stores nothing new.
    driver.Click(editor, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(RecipeGroupEditorWindow, nullptr);
    // Every file of the project folder is captured byte for byte, so the comparison after OK shows
    // that OK on an unchanged group writes nothing.
    const auto before = ProjectFiles();
    TRecipeGroupDlg& again = OpenEditor();
    EXPECT_EQ(again.GetDlgItemText(IDC_RG_NAME), "Mix");
    EXPECT_EQ(Items(IDC_RG_GROUP_TAGS), (std::vector<std::string>{"SPEED", "RUN"}));
    EXPECT_FALSE(again.IsModified());
    driver.Click(again, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(ProjectFiles(), before);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

TEST_F(RecipeGroupTest, AProjectWithoutRecipeTagsSaysHowToMakeThem)
{
    // With recipeTags false, SPEED, LABEL and RUN are stored as plain tags, so the project has no
    // recipe tag at all.
    MakeProject({}, false);
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    // With no recipe tags, the configured list holds three lines of guidance instead of tags, and
    // the controls that would use them are disabled.
    EXPECT_EQ(Items(IDC_RG_CONFIGURED),
              (std::vector<std::string>{"No recipe tags.", "Open tag dialogs", "to configure recipe tags."}));
    for (int id : {IDC_RG_CONFIGURED, IDC_RG_NAME, IDC_RG_GROUP_TAGS, IDC_RG_ADD})
        EXPECT_FALSE(driver.Control(editor, id)->IsWindowEnabled()) << id;
    EXPECT_TRUE(Screenshot(*editor.GetHost(), "recipe_group_editor_no_tags"));

    // Tags made recipe tags elsewhere are listed when the editor is told.
    atag speed;
    // The stored record is changed directly, so the open editor knows nothing of it until the
    // notice below.
    ASSERT_TRUE(speed.Read(kSpeed));
    speed.SetRecipeTag(true);
    ASSERT_TRUE(speed.Write(kSpeed));
    // The notice is sent without a tag id. The editor answers 1, refills the list, and enables the
    // list and the name box again.
    EXPECT_EQ(::SendMessage(RecipeGroupEditorWindow, kRecipeTagsChangedMessage), 1);
    EXPECT_EQ(Items(IDC_RG_CONFIGURED), std::vector<std::string>{"SPEED"});
    EXPECT_TRUE(driver.Control(editor, IDC_RG_CONFIGURED)->IsWindowEnabled());
    EXPECT_TRUE(driver.Control(editor, IDC_RG_NAME)->IsWindowEnabled());
}

TEST_F(RecipeGroupTest, AGroupInUseIsShownButNeitherChangedRenamedNorDeleted)
{
    // The groups are stored as records 1 and 2, and the editor opens on the first, Mix.
    MakeProject({Group("Mix", {kSpeed}), Group("Wash", {kLabel})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    ASSERT_EQ(editor.GetDlgItemText(IDC_RG_NAME), "Mix");
    // AddUse marks Mix as used directly on the project's array, after the editor has opened on it.
    Array().FindByName("Mix")->AddUse();
    const auto before = ProjectFiles();

    const std::string inUse = "\nbecause it has been used by recipe operating objects.";
    // Each queued OK answers one of the four error boxes raised below, in order: add, remove,
    // delete, rename.
    for (int i = 0; i < 4; ++i)
        driver.AnswerMessageBox(IDOK);
    AddPicked({"RUN"});
    driver.ClickListItem(editor, IDC_RG_GROUP_TAGS, 0);
    driver.Click(editor, IDC_RG_REMOVE);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    // The retyped name and the Ctrl+S make a rename attempt, which is refused as the fourth error.
    Retype("Mixer");
    driver.PressKey('S', MK_CONTROL);
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Error: change recipe tag list: Adding tags to this recipe is not allowed" + inUse,
                           "Error: change recipe tag list: Removing tags from this recipe is not allowed" + inUse,
                           "Error: delete recipe groups: Deleting this recipe is not allowed" + inUse,
                           "Error: change recipe tag list: You cannot rename this recipe " + inUse,
                       }));
    // After all four refusals, the group's tags, the array and every project file are exactly as
    // before.
    EXPECT_EQ(Items(IDC_RG_GROUP_TAGS), std::vector<std::string>{"SPEED"});
    EXPECT_EQ(ArrayGroups(), (std::vector<std::string>{"1 Mix", "2 Wash"}));
    EXPECT_EQ(ProjectFiles(), before);
}

TEST_F(RecipeGroupTest, UndoKeepsTheLastTwentyDeletionsAndAsksWhenANameCameBack)
{
    // G00 to G21 are made and are stored as numbers 1 to 22, each holding SPEED.
    std::vector<TRecipeGroup> groups;
    for (int i = 0; i < 22; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "G%02d", i);
        groups.push_back(Group(name, {kSpeed}));
    }
    MakeProject(groups);
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    // Twenty-one deletions leave only G21, and record 1 of G00 is gone. The undo store keeps only
    // the twenty newest, so G00's deletion cannot come back.
    for (int i = 0; i < 21; ++i)
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD)) << i;
    EXPECT_EQ(editor.GetUndoCount(), 20);
    EXPECT_EQ(Names(), std::vector<std::string>{"G21"});
    EXPECT_EQ(Stored(1), Bytes{});
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_UNDO).rfind("&Undo (20)", 0), 0u);

    // The newest deletion, G20, comes back under a number the array gives.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_UNDO));
    EXPECT_EQ(editor.GetDlgItemText(IDC_RG_NAME), "G20");
    EXPECT_EQ(Names(), (std::vector<std::string>{"G20", "G21"}));
    EXPECT_EQ(Stored(1), Group("G20", {kSpeed}).Encode());
    EXPECT_EQ(driver.MenuItemText(Frame(), CM_UNDO).rfind("&Undo (19)", 0), 0u);

    // G19's name is taken again: No keeps the step, Yes drops it.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.Type(editor, IDC_RG_NAME, "G19");
    AddPicked({"LABEL"});
    driver.PressKey('S', MK_CONTROL);
    // The queued No answers the undo's skip question: the step is kept and the count stays 19. The
    // Yes below skips it, and the count drops to 18.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_UNDO));
    EXPECT_EQ(editor.GetUndoCount(), 19);
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_UNDO));
    EXPECT_EQ(editor.GetUndoCount(), 18);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Error: name already used: Recipe name 'G19' exists.\nDo you want to skip this undo step?",
                                                 "Error: name already used: Recipe name 'G19' exists.\nDo you want to skip this undo step?"}));
}

// Undo used to write the group under its old number, which a group made
// since may hold, while the array gave it the lowest free one.
TEST_F(RecipeGroupTest, UndoAfterANewGroupTookTheDeletedNumberKeepsBothGroups)
{
    MakeProject({Group("Mix", {kSpeed}), Group("Wash", {kLabel})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    ASSERT_EQ(editor.GetDlgItemText(IDC_RG_NAME), "Mix");
    // Deleting Mix frees number 1, which the new group Rinse then takes when it is saved.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.Type(editor, IDC_RG_NAME, "Rinse");
    AddPicked({"RUN"});
    driver.PressKey('S', MK_CONTROL);
    ASSERT_EQ(editor.GetCurrentNumber(), 1u);
    // Undo cannot reuse number 1 while Rinse holds it, and 2 is Wash's, so Mix comes back as
    // number 3, the lowest free one.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_UNDO));

    EXPECT_EQ(ArrayGroups(), (std::vector<std::string>{"1 Rinse", "2 Wash", "3 Mix"}));
    // Record 1 stays Rinse's, Mix is written as record 3, and no message box appears.
    EXPECT_EQ(Stored(1), HexVector("01 00 06 52 69 6E 73 65 00 01 00 01 80"));
    EXPECT_EQ(Stored(3), HexVector("03 00 04 4D 69 78 00 01 00 01 00"));
    EXPECT_EQ(editor.GetCurrentNumber(), 3u);
    EXPECT_TRUE(driver.MessageBoxes().empty());
}

// A save refused by the change question's Yes, or by Save All, used to drop
// the edits or mark them saved.
TEST_F(RecipeGroupTest, ASaveRefusedForAUsedNameKeepsTheEdits)
{
    MakeProject({Group("Mix", {kSpeed}), Group("Wash", {kLabel})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    // Mix gains RUN and is renamed Wash, a name that group 2 already has.
    AddPicked({"RUN"});
    Retype("Wash");
    // Yes answers the change question that New raises. The save is then refused because the name
    // is used, and OK dismisses that error.
    driver.AnswerMessageBox(IDYES);
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    // After the refusal, New does not go on: the editor stays on group 1 with the unsaved name and
    // tags, still modified.
    EXPECT_EQ(editor.GetCurrentNumber(), 1u);
    EXPECT_EQ(editor.GetDlgItemText(IDC_RG_NAME), "Wash");
    EXPECT_EQ(Items(IDC_RG_GROUP_TAGS), (std::vector<std::string>{"SPEED", "RUN"}));
    EXPECT_TRUE(editor.IsModified());

    driver.AnswerMessageBox(IDOK);
    // Save All meets the same refusal, answered by the OK above. The edits stay marked modified
    // and record 1 still holds the original Mix.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVEALL));
    EXPECT_TRUE(editor.IsModified());
    const std::string used = "Error: name exists: Recipe name 'Wash' has been used.\nPlease enter another name.";
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Configure recipe groups: The current recipe was changed.\nDo you want save it?", used, used}));
    EXPECT_EQ(Stored(1), HexVector("01 00 04 4D 69 78 00 01 00 01 00"));
    EXPECT_EQ(ArrayGroups(), (std::vector<std::string>{"1 Mix", "2 Wash"}));
}

// A group added to the array before its record failed to be written stayed
// in the array; a changed one kept its unsaved name and tags in memory.
TEST_F(RecipeGroupTest, AFailedWriteLeavesTheArrayAsTableElevenHasIt)
{
    MakeProject({Group("Mix", {kSpeed})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    AddPicked({"RUN"});
    Retype("Mixer");
    // Between FailAllWritesFrom and Reset, writes fail. The queued OK dismisses the error that the
    // failed save shows.
    FileFaults::FailAllWritesFrom(1);
    driver.AnswerMessageBox(IDOK);
    driver.PressKey('S', MK_CONTROL);
    FileFaults::Reset();
    EXPECT_TRUE(editor.IsModified());
    // The array and record 1 both still show Mix with SPEED alone, while the editor keeps the
    // rename and the added tag as unsaved edits.
    EXPECT_EQ(ArrayGroups(), std::vector<std::string>{"1 Mix"});
    ASSERT_NE(Array().FindByName("Mix"), nullptr);
    EXPECT_EQ(Array().FindByName("Mix")->GetTags(), std::vector<std::uint16_t>{kSpeed});
    EXPECT_EQ(Stored(1), HexVector("01 00 04 4D 69 78 00 01 00 01 00"));

    // No answers the change question raised by New, so the failed Mixer edits are dropped.
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.Type(editor, IDC_RG_NAME, "Rinse");
    AddPicked({"LABEL"});
    FileFaults::FailAllWritesFrom(1);
    driver.AnswerMessageBox(IDOK);
    driver.PressKey('S', MK_CONTROL);
    FileFaults::Reset();
    // The new group's failed save adds nothing to the array and writes no record 2. Its number
    // stays 0 and its edits stay modified.
    EXPECT_EQ(ArrayGroups(), std::vector<std::string>{"1 Mix"});
    EXPECT_EQ(Stored(2), Bytes{});
    EXPECT_EQ(editor.GetCurrentNumber(), 0u);
    EXPECT_TRUE(editor.IsModified());
    driver.Focus(editor, IDC_RG_NAME);
    driver.PressKey('S', MK_CONTROL);
    // With writes allowed again, the same save succeeds and Rinse takes number 2.
    EXPECT_EQ(ArrayGroups(), (std::vector<std::string>{"1 Mix", "2 Rinse"}));
    EXPECT_EQ(Stored(2), HexVector("02 00 06 52 69 6E 73 65 00 01 00 02 00"));
}

TEST_F(RecipeGroupTest, CancelAfterEditsLeavesTheProjectAsItWas)
{
    MakeProject({Group("Mix", {kSpeed})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    const auto before = ProjectFiles();
    AddPicked({"RUN", "LABEL"});
    Retype("Other");
    // Cancel with unsaved edits closes the editor, leaving the project files and the array as they
    // were before the edits.
    driver.Click(editor, IDCANCEL);
    driver.ProcessEvents();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(ProjectFiles(), before);
    EXPECT_EQ(ArrayGroups(), std::vector<std::string>{"1 Mix"});
}

// One tag's entry is taken afresh on its own: after each change the list
// is what a whole fill gives.
TEST_F(RecipeGroupTest, OneTagsNoticeMovesItsEntryWhereAWholeFillPutsIt)
{
    MakeProject();
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    // Digital ids carry 0x8000, and their record is read by the low 14 bits. For example,
    // kLevelBit 0x8002 reads and writes digital record 2.
    auto setRecipe = [&](std::uint16_t tag, bool on) {
        if (tag & 0x8000) {
            dtag record;
            ASSERT_TRUE(record.Read(tag & 0x3FFF));
            record.SetRecipeTag(on);
            ASSERT_TRUE(record.Write(tag & 0x3FFF));
        } else {
            atag record;
            ASSERT_TRUE(record.Read(tag));
            record.SetRecipeTag(on);
            ASSERT_TRUE(record.Write(tag));
        }
    };
    // Each step pairs a change to the stored tags with the configured list expected once the
    // editor has heard of that one tag.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> shown;
    };
    const std::vector<Step> steps = {
        {"the digital LEVEL, its analog twin no recipe tag", [&] { setRecipe(kLevelBit, true); },
         {"SPEED", "LABEL", "RUN", "LEVEL"}},
        {"the analog LEVEL becomes one", [&] { setRecipe(kRecipeLevel, true); }, {"SPEED", "LABEL", "LEVEL", "LEVEL", "RUN"}},
        {"SPEED is none any more", [&] { setRecipe(kSpeed, false); }, {"LABEL", "LEVEL", "LEVEL", "RUN"}},
        {"the analog LEVEL is none again", [&] { setRecipe(kRecipeLevel, false); }, {"LABEL", "RUN", "LEVEL"}},
        {"SPEED again", [&] { setRecipe(kSpeed, true); }, {"SPEED", "LABEL", "RUN", "LEVEL"}},
        {"LABEL deleted",
         [&] {
             // LABEL leaves the registry and its record is deleted before the notice naming kLabel
             // is sent.
             Db().GetAnalogRegistry()->Remove("LABEL", 1);
             Db().DeleteAnalogTag(kLabel);
         },
         {"SPEED", "RUN", "LEVEL"}},
    };
    // Each id is the tag that the step at the same index changes, and it is sent as that step's
    // notice.
    const std::uint16_t changed[] = {kLevelBit, kRecipeLevel, kSpeed, kRecipeLevel, kSpeed, kLabel};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].change();
        // A notice naming one tag returns 1, and the list it leaves is kept for the comparison
        // below.
        EXPECT_EQ(::SendMessage(editor.GetHandle(), kRecipeTagsChangedMessage, changed[i]), 1);
        const std::vector<std::string> updated = Items(IDC_RG_CONFIGURED);
        EXPECT_EQ(updated, steps[i].shown) << steps[i].what;
        ::SendMessage(editor.GetHandle(), kRecipeTagsChangedMessage, 0);
        // The notice without a tag id refills the whole list. It must equal the one-tag result, so
        // the two ways of updating agree.
        EXPECT_EQ(updated, Items(IDC_RG_CONFIGURED)) << steps[i].what;
    }
}

TEST_F(RecipeGroupTest, TheTagEditorsDeleteTakesTheTagOutOfTheList)
{
    MakeProject();
    // The tag editor is registered before the start so that the frame has its CM_TAGS item.
    RegisterTagEditor();
    StartWithEditor();
    OpenEditor();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
    driver.ProcessEvents();
    auto* tags = dynamic_cast<TagEdit*>(Client().GetEditor(TEditorKind::Tags));
    ASSERT_NE(tags, nullptr);
    tags->OpenTagByName("LABEL");
    // Yes answers the confirmation raised by the delete below. The group editor then drops LABEL
    // without the test sending any notice.
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(Items(IDC_RG_CONFIGURED), (std::vector<std::string>{"SPEED", "RUN"}));
}

// Picking another group used to ask about the group being left while the
// box already showed the picked name: Yes then saved under that name and
// was refused ("has been used"), and a new group's typed name was lost.
TEST_F(RecipeGroupTest, PickingAnotherGroupAsksAboutTheOneLeftUnderTheNameItWasGiven)
{
    MakeProject({Group("Mix", {kSpeed}), Group("Wash", {kLabel})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    ASSERT_EQ(editor.GetDlgItemText(IDC_RG_NAME), "Mix");
    const Bytes mix = Stored(1);
    const Bytes wash = Stored(2);
    auto pickByKey = [&](UINT key) {
        driver.Focus(editor, IDC_RG_NAME);
        driver.PressKey(key);
    };
    // Checks the group number, the name box, the group's tags and the modified flag together,
    // since each leaving step must keep or drop all four at once.
    auto expectShown = [&](std::uint32_t number, const std::string& name, std::vector<std::string> tags,
                           bool modified) {
        EXPECT_EQ(editor.GetCurrentNumber(), number);
        EXPECT_EQ(editor.GetDlgItemText(IDC_RG_NAME), name);
        EXPECT_EQ(Items(IDC_RG_GROUP_TAGS), tags);
        EXPECT_EQ(editor.IsModified(), modified);
    };

    // A stored group, renamed and given a tag.
    AddPicked({"RUN"});
    Retype("Mixer");
    // Picking Wash raises the change question, and Cancel keeps group 1 shown under its typed name
    // Mixer, with its edits.
    driver.AnswerMessageBox(IDCANCEL);
    ShowName("Wash");
    expectShown(1, "Mixer", {"SPEED", "RUN"}, true);
    // Down from the kept name lands on Mix, the group shown: asked too.
    driver.AnswerMessageBox(IDCANCEL);
    // The Down arrow in the name box lands on Mix, the group already shown, and the question is
    // still asked; Cancel again keeps everything.
    pickByKey(VK_DOWN);
    expectShown(1, "Mixer", {"SPEED", "RUN"}, true);
    // No drops the edits and moves to Wash, leaving record 1 as it was.
    driver.AnswerMessageBox(IDNO);
    ShowName("Wash");
    expectShown(2, "Wash", {"LABEL"}, false);
    EXPECT_EQ(Stored(1), mix);
    ShowName("Mix");
    AddPicked({"RUN"});
    Retype("Mixer");
    // Yes saves Mix as Mixer with RUN before Wash is shown.
    driver.AnswerMessageBox(IDYES);
    ShowName("Wash");
    expectShown(2, "Wash", {"LABEL"}, false);
    EXPECT_EQ(Stored(1), HexVector("01 00 06 4D 69 78 65 72 00 02 00 01 00 01 80"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mixer", "Wash"}));

    // A new group, by the mouse and by the keyboard.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.Type(editor, IDC_RG_NAME, "Soap");
    AddPicked({"RUN"});
    driver.AnswerMessageBox(IDCANCEL);
    ShowName("Wash");
    // A new group has number 0 until it is stored; Cancel keeps it with its typed name and tag.
    expectShown(0, "Soap", {"RUN"}, true);
    driver.AnswerMessageBox(IDNO);
    pickByKey(VK_DOWN);
    // No drops Soap, and Down lands on Mixer, group 1, with no record 3 written.
    expectShown(1, "Mixer", {"SPEED", "RUN"}, false);
    EXPECT_EQ(Stored(3), Bytes{});
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    driver.Type(editor, IDC_RG_NAME, "Soap");
    AddPicked({"RUN"});
    driver.AnswerMessageBox(IDYES);
    ShowName("Wash");
    expectShown(2, "Wash", {"LABEL"}, false);
    // Yes stores Soap as number 3, the lowest free one. The name box lists it between Mixer and
    // Wash, while the array keeps number order.
    EXPECT_EQ(Stored(3), HexVector("03 00 05 53 6F 61 70 00 01 00 01 80"));
    EXPECT_EQ(Stored(2), wash);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mixer", "Soap", "Wash"}));
    EXPECT_EQ(ArrayGroups(), (std::vector<std::string>{"1 Mixer", "2 Wash", "3 Soap"}));

    const std::string question = "Configure recipe groups: The current recipe was changed.\nDo you want save it?";
    // Seven questions, one for each answer queued at 582, 586, 589, 596, 606, 609 and 616.
    EXPECT_EQ(Texts(), std::vector<std::string>(7, question));
}

// Yes to the question saves as Save does: a group without a name is refused
// with the save's message, whichever way the question came, and the editor
// stays on the group with its tags.
TEST_F(RecipeGroupTest, YesToTheQuestionRefusesAGroupWithoutANameAsTheSaveDoes)
{
    MakeProject({Group("Mix", {kSpeed}), Group("Wash", {kLabel})});
    StartWithEditor();
    TRecipeGroupDlg& editor = OpenEditor();
    const std::string refused = "Configure recipe groups: Required recipe group name missing or incorrect";
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"a name picked", [&] { ShowName("Wash"); }},
        {"New", [&] { ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD)); }},
    };
    // A new group with RUN but no name; each way below tries to leave it.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    AddPicked({"RUN"});
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        const std::size_t shown = Texts().size();
        // Yes answers the change question and OK dismisses the refusal, so each way adds exactly
        // two boxes, the last being the save's refusal.
        driver.AnswerMessageBox(IDYES);
        driver.AnswerMessageBox(IDOK);
        leave();
        ASSERT_EQ(Texts().size(), shown + 2);
        EXPECT_EQ(Texts().back(), refused);
        // After the refusal the editor stays on the unstored new group with an empty name and RUN,
        // and nothing is stored or listed.
        EXPECT_EQ(editor.GetCurrentNumber(), 0u);
        EXPECT_EQ(editor.GetDlgItemText(IDC_RG_NAME), "");
        EXPECT_EQ(Items(IDC_RG_GROUP_TAGS), (std::vector<std::string>{"RUN"}));
        EXPECT_EQ(Stored(3), Bytes{});
        EXPECT_EQ(Names(), (std::vector<std::string>{"Mix", "Wash"}));
        EXPECT_EQ(ArrayGroups(), (std::vector<std::string>{"1 Mix", "2 Wash"}));
    }
    // Named, Yes stores it.
    driver.Type(editor, IDC_RG_NAME, "Soap");
    // Now named, Yes saves before Wash is shown, and Soap takes number 3.
    driver.AnswerMessageBox(IDYES);
    ShowName("Wash");
    EXPECT_EQ(Stored(3), HexVector("03 00 05 53 6F 61 70 00 01 00 01 80"));
}

}  // namespace
