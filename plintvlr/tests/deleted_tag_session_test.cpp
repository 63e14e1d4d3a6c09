// A tag that a page and an overview group show, deleted in the started
// program's tag editor: the question, captioned with the tag's kind, says
// where the tag is used, No keeps it, Yes deletes it, and the next new tag,
// typed and saved in the editor, takes another number, also after the
// project is opened again, so that the page and the group go on referring
// to no tag instead of to the new one.

#include "plintvlr/registrations.h"
#include "plintvlr/tests/page_session.h"

#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tag_names.h"
#include "plintvlr/elements/point_elem.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "platform/ui/controls/combo_box.h"

#include <string>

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
