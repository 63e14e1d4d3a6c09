// A tag that a page and an overview group show, deleted in the started
// program's tag editor: the question, captioned with the tag's kind, says
// where the tag is used, No keeps it, Yes deletes it, and the next new tag,
// typed and saved in the editor, takes another number, also after the
// project is opened again, so that the page and the group go on referring
// to no tag instead of to the new one.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/db/image_file.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "platform/ui/controls/combo_box.h"

#include <string>
#include <vector>

namespace {

class DeletedTagSession : public PageSession {
protected:
    void MakeProject()
    {
        PageSession::MakeProject("TANKS", [] {
            ovClass group(1);
            group.SetName("Tank 1");
            group.SetMember(0, kTagLevel);
            group.SetMember(1, kTagTemp);
            ASSERT_EQ(group.Save(_QSglobals.GetDatabase()), 0);
        });
    }
    TagEdit& OpenTagEditor()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
        driver.ProcessEvents();
        auto* editor = dynamic_cast<TagEdit*>(Client().GetEditor(TEditorKind::Tags));
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // New, the name typed, the panel's own memory as its input, Save.
    void MakeTag(TagEdit& editor, const std::string& name)
    {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        tgintab& input = *editor.GetInputPage();
        driver.Focus(input, IDC_TAG_NAME);
        driver.TypeKeys(name);
        driver.SelectComboItem(input, IDC_TAG_CHANNEL, "Internal");
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVERECORD));
    }
    // New, the data type chosen, the name typed, Internal, Save.
    void MakeTagOfType(TagEdit& editor, const std::string& name, const char* type)
    {
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        tgintab& input = *editor.GetInputPage();
        driver.SelectComboItem(input, IDC_TAG_DATATYPE, type);
        driver.Focus(input, IDC_TAG_NAME);
        driver.TypeKeys(name);
        driver.SelectComboItem(input, IDC_TAG_CHANNEL, "Internal");
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_SAVERECORD));
    }
    std::vector<std::uint8_t> StoredGroup(std::uint16_t number)
    {
        std::vector<std::uint8_t> record(300);
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        if (_QSglobals.GetDatabase().GetRecord(kTableRecipes, number, record.data(), length) != 0)
            return {};
        record.resize(length);
        return record;
    }
    std::string StoredTag(std::uint32_t number)
    {
        std::vector<std::uint8_t> record(1000);
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        return _QSglobals.GetDatabase().GetAnalogTag(number, record.data(), length) == 0 ? "stored" : "(none)";
    }
};

}  // namespace

TEST_F(DeletedTagSession, TheQuestionSaysWhereTheTagIsUsedAndNoNewTagTakesItsNumber)
{
    MakeProject();
    RegisterProgram();
    Start();
    ASSERT_EQ(Editor().GetCurrentPage(), 1);
    // Page 1 shows TEMP in a tag display, as the page editor stores it.
    std::unique_ptr<PointElem> display = NewPointElem({400, 400}, {2000, 800}, false);
    display->SetTag(kTagTemp);
    ASSERT_TRUE(Model().AddElement(std::move(display)));
    ASSERT_TRUE(Model().SavePage(PageRecord::kPageMode, 1));
    const std::string page = Stored(1);

    TagEdit& editor = OpenTagEditor();
    editor.OpenTagByName("TEMP");
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    const auto& asked = driver.MessageBoxes()[0];
    EXPECT_EQ(asked.caption, "Delete analog Tag");
    EXPECT_EQ(asked.flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(asked.text.rfind("Tag TEMP is used by:\n", 0), 0u) << asked.text;
    EXPECT_NE(asked.text.find("    Page 1: tag display\n"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("    Overview group 1 \"Tank 1\"\n"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("Are you sure you want to delete?"), std::string::npos) << asked.text;
    EXPECT_EQ(StoredTag(kTagTemp), "stored") << "No deletes nothing";

    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(StoredTag(kTagTemp), "(none)");
    EXPECT_EQ(GetTagName(kTagTemp), "no tag");

    // A tag nothing uses is asked about as before.
    editor.OpenTagByName("VALVE");
    driver.AnswerMessageBox(IDNO);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    EXPECT_EQ(driver.MessageBoxes().back().text, "Are you sure you want to delete?");
    EXPECT_EQ(driver.MessageBoxes().back().caption, "Delete digital Tag") << "VALVE is a digital tag";

    MakeTag(editor, "NEW_PRESSURE");
    const std::uint32_t made = _QSglobals.GetDatabase().GetAnalogRegistry()->Find("NEW_PRESSURE");
    EXPECT_EQ(made, 3u) << "the page and the group still refer to number 2";
    EXPECT_EQ(StoredTag(3), "stored");
    EXPECT_EQ(GetTagName(kTagTemp), "no tag");
    EXPECT_EQ(GetOvList().Find(1)->GetColumnText(3), "") << "the group's slot names no tag";
    EXPECT_EQ(Stored(1), page);

    // The project opened again: the number is still passed over.
    End();
    Start();
    TagEdit& again = OpenTagEditor();
    MakeTag(again, "FLOW");
    EXPECT_EQ(_QSglobals.GetDatabase().GetAnalogRegistry()->Find("FLOW"), 4u);
    EXPECT_EQ(GetTagName(kTagTemp), "no tag");
    EXPECT_EQ(driver.MessageBoxes().size(), 3u) << driver.MessageBoxes().back().text;
}

// A name typed for a new tag that a tag of the other kind has is refused as
// a name of its own kind is: no second tag of one name, analog or digital.
TEST_F(DeletedTagSession, ANewTagIsNotGivenTheNameOfATagOfTheOtherKind)
{
    MakeProject();
    RegisterProgram();
    Start();
    adatabase& db = _QSglobals.GetDatabase();
    const std::uint32_t analogTags = db.GetAnalogRegistry()->Count();
    const std::uint32_t digitalTags = db.GetDigitalRegistry()->Count();
    TagEdit& editor = OpenTagEditor();
    const auto& boxes = driver.MessageBoxes();
    const struct {
        const char* name;
        const char* type;
    } cases[] = {{"VALVE", "Unsigned Word"}, {"LEVEL", "Single Bit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t told = boxes.size();
        driver.AnswerMessageBox(IDOK);
        ASSERT_NO_FATAL_FAILURE(MakeTagOfType(editor, c.name, c.type));
        ASSERT_EQ(boxes.size(), told + 1);
        EXPECT_EQ(boxes.back().text, "This tag name has already been used. Please choose another name.");
        EXPECT_EQ(db.GetAnalogRegistry()->Count(), analogTags);
        EXPECT_EQ(db.GetDigitalRegistry()->Count(), digitalTags);
        driver.AnswerMessageBox(IDNO);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    }
    End();
    Start();
    EXPECT_EQ(db.GetAnalogRegistry()->Count(), analogTags) << "nothing was stored";
    EXPECT_EQ(_QSglobals.GetDatabase().GetDigitalRegistry()->Count(), digitalTags);
}

// A tag of a recipe group that a recipe operation uses is not deleted: the
// operation holds a value for each tag of the group, in their order, and
// the refusal names it. Once nothing uses the groups, the delete takes the
// tag out of each group that held it, as stored and as compiled.
TEST_F(DeletedTagSession, ATagOfARecipeGroupInUseStaysAndOneDeletedLeavesItsGroups)
{
    PageSession::MakeProject("DOSING", [] {
        adatabase& db = _QSglobals.GetDatabase();
        TRecipeGroup dose("Dose");
        dose.SetNumber(1);
        dose.AddTag(kTagLevel);
        dose.AddTag(kTagTemp);
        ASSERT_EQ(dose.Write(db), 0);
        TRecipeGroup spare("Spare");
        spare.SetNumber(2);
        spare.AddTag(kTagTemp);
        ASSERT_EQ(spare.Write(db), 0);
    });
    RegisterProgram();
    Start();
    TRecipeGroup* dose = GetProjectRecipeList()->FindByNumber(1);
    ASSERT_NE(dose, nullptr);
    auto touch = std::make_unique<TouchElem>(TRect(400, 400, 1200, 800));
    touch->GetRecipeOp().SetGroup(dose);
    touch->GetRecipeOp().SetLoad(true);
    touch->SetRecipeFlag(true);
    ASSERT_TRUE(Model().AddElement(std::move(touch)));
    ASSERT_TRUE(Model().SavePage(PageRecord::kPageMode, 1));

    TagEdit& editor = OpenTagEditor();
    editor.OpenTagByName("TEMP");
    const auto& boxes = driver.MessageBoxes();
    driver.AnswerMessageBox(IDOK);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Tag TEMP is not deleted: it is a tag of recipe group \"Dose\", whose recipe "
                             "operations hold a value for each of its tags:\n    Page 1: touch region\n\nA group "
                             "keeps its tags while operations use it. Give those operations another group, or "
                             "none, first.");
    EXPECT_EQ(StoredTag(kTagTemp), "stored");
    EXPECT_EQ(dose->GetTags(), (std::vector<std::uint16_t>{kTagLevel, kTagTemp}));

    // The operation goes: the delete asks, naming both groups, and takes
    // the tag out of them.
    Model().Clear();
    ASSERT_TRUE(Model().SavePage(PageRecord::kPageMode, 1));
    editor.OpenTagByName("TEMP");
    driver.AnswerMessageBox(IDYES);
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_DELETERECORD));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("    Recipe group 1 \"Dose\"\n    Recipe group 2 \"Spare\"\n"), std::string::npos)
        << boxes[1].text;
    EXPECT_EQ(StoredTag(kTagTemp), "(none)");
    for (const std::uint16_t number : {1, 2}) {
        SCOPED_TRACE(number);
        const TRecipeGroup* group = GetProjectRecipeList()->FindByNumber(number);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetTags(), number == 1 ? std::vector<std::uint16_t>{kTagLevel} : std::vector<std::uint16_t>{});
        EXPECT_EQ(StoredGroup(number), group->Encode());
    }

    // The panel's database holds the groups as the project does.
    const std::vector<std::uint8_t> stored[] = {StoredGroup(1), StoredGroup(2)};
    End();
    const std::string folder = adatabase::ProjectFolderFor("DOSING");
    const std::string image = folder + "/DOSING.DTB";
    ASSERT_EQ(BuildDownloadImage(image, folder, 14, std::vector<std::uint32_t>(15, 0)), 0);
    ASSERT_EQ(ImageOpen(image), 0);
    for (const std::uint16_t number : {1, 2}) {
        std::vector<std::uint8_t> compiled(300);
        std::uint16_t length = static_cast<std::uint16_t>(compiled.size());
        EXPECT_EQ(ImageFindRecord(kTableRecipes, compiled.data(), number, length), 0);
        compiled.resize(length);
        const std::vector<std::uint8_t>& held = stored[number - 1];
        ASSERT_GE(held.size(), 2u);
        EXPECT_EQ(compiled, std::vector<std::uint8_t>(held.begin() + 2, held.end())) << "group " << number;
    }
    ImageClose();
}
