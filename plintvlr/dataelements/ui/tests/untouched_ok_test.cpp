// Every data and operator element dialog opened on a stored element and
// closed with OK untouched leaves the element's record as it was, with its
// tag in the project and with a tag the project lacks (deleted in the tag
// editor, or the page came from another project). Where OK refuses an
// operation without a tag, a missing tag is refused with that message and
// nothing is stored; everywhere else the missing tag is passed on as it was.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/button_elem.h"
#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/dataelements/efkey_elem.h"
#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/trend_elem.h"
#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/dataelements/ui/drive_out_dlg.h"
#include "plintvlr/dataelements/ui/edit_msg_elem_dlg.h"
#include "plintvlr/dataelements/ui/edit_push_dlg.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/dataelements/ui/embedded_blocks_dlg.h"
#include "plintvlr/dataelements/ui/function_key_dlg.h"
#include "plintvlr/dataelements/ui/meter_dlg.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/dataelements/ui/trend_dlg.h"
#include "plintvlr/dataelements/ui/trend_record_dlg.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/recipe_groups.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/recipe_op_dlg.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every touch region record starts with this fixed hex; Touch appends the operation's hex after
// it.
const std::string kTouchHead = "09 00 00 01 01 00 00 00 22 00 27 13 ";
// The prompt text that refusing dialogs show for a missing tag; it is compared with the last
// prompt shown.
constexpr const char* kNoTag = "Operation was not completed. Please select a tag.";

// A Jog of digital tag 1, active high, refresh index 5, with an analog
// feedback tag.
std::string JogWithFeedback(int feedback)
{
    // The record is built through TFkey setters rather than fixed bytes, so the feedback tag id
    // can vary. SetPointWord and SetFeedbackTag report refusal by returning false, which the
    // EXPECTs record.
    TFkey key;
    key.SetType(TFkey::kJog);
    key.ResetJogFlags();
    key.SetActiveHigh(true);
    key.SetRefreshIndex(5);
    EXPECT_TRUE(key.SetPointWord(static_cast<std::uint32_t>(kTagDoor)));
    EXPECT_TRUE(key.SetFeedbackTag(feedback));
    std::string hex;
    // Each byte becomes two upper-case hex digits and a space; "%02X " needs four chars with the
    // terminator. A final "00" closes the text.
    for (std::uint8_t byte : key.FunctionBytes()) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", byte);
        hex += text;
    }
    return hex + "00";
}

// A write with a value, as the operation's function string stores it: the
// tag ("A0001", "D0001") and the value's text.
std::string WriteWithValue(const std::string& tag, const std::string& value)
{
    // Each character of "tag,value" becomes its hex byte, framed by fixed leading and trailing
    // bytes. For example, ("A0001", "5.000") gives the 11 characters "A0001,5.000" in hex between
    // those bytes.
    std::string hex = "1C 1E ";
    for (char c : tag + "," + value) {
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(c));
        hex += text;
    }
    return hex + "0D 0D 00";
}

// The fixture's client, project, model and dialog lookup are made public here, so the table's
// lambdas can use them through the fixture reference they receive.
class UntouchedOkTest : public DataElementWindowFixture {
public:
    // For the table's cases.
    TMDIClient* Client() { return EditorFake().client; }
    adatabase& Project() { return Db(); }
    SizeRectManager& Keys() { return Model(); }
    template <class Dialog>
    TWindow* Find(const std::string& caption)
    {
        return OpenDialog<Dialog>(caption);
    }
    // The element's record is written to bytes and returned as hex text, so records before and
    // after a dialog can be compared as strings.
    static std::string Stored(const SizeRect& element)
    {
        return WrittenBy([&](RecordWriter& out) { element.WriteRecord(out); });
    }
    template <class Element>
    Element& Add(std::unique_ptr<Element> element)
    {
        // The element is handed to the model's list, which owns it from then on. A reference comes
        // back typed as the caller's element class.
        return *static_cast<Element*>(Model().GetElements().Add(std::move(element)));
    }
    template <class Element>
    Element& Read(std::unique_ptr<Element> element, const std::string& hex)
    {
        // The hex is parsed and read into the element, which is added even if ReadRecord fails;
        // only the EXPECT reports that failure.
        const Bytes bytes = HexVector(hex);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(element->ReadRecord(in));
        return Add(std::move(element));
    }
    TouchElem& Touch(const std::string& operation) { return Read(std::make_unique<TouchElem>(), kTouchHead + operation); }
    ButtonElem& Button(const std::string& operation, std::uint16_t lamp)
    {
        // The rectangle and the label "RUN" are fixed, so between cases only the operation and the
        // lamp tag vary.
        auto button = std::make_unique<ButtonElem>(TRect(0, 160, 1000, 760));
        const Bytes bytes = HexVector(operation);
        RecordReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(button->ReadOperation(in));
        button->SetLampTag(lamp);
        button->SetLabel(0, "RUN");
        return Add(std::move(button));
    }
};

// One dialog of the table: the element it is opened on (with its tag in the
// project or missing), how it opens, and the control of its OK.
struct DialogCase {
    // name labels the trace; place builds the element with its tag present or missing; open starts
    // the edit and returns the dialog; ok is the control clicked.
    const char* name;
    std::function<SizeRect&(UntouchedOkTest&, bool missing)> place;
    std::function<TWindow*(UntouchedOkTest&, SizeRect&)> open;
    int ok;
    // With the tag missing OK refuses ("Operation was not completed...").
    bool refusesMissing;
};

}  // namespace

TEST_F(UntouchedOkTest, EveryDialogClosedWithOkUntouchedStoresTheRecordItHad)
{
    OpenTagCanvas(kTouchCellPanel);
    // The message tables must exist before the message display case loads kPumpsTable.
    ASSERT_TRUE(AddFixtureMessageTables());
    using T = UntouchedOkTest;
    // In each case the missing run differs from the present run only in the tag it names. Both
    // runs therefore drive the same dialog, once on a known tag and once on an unknown one.
    const std::vector<DialogCase> cases = {
        {"touch region, Write of a digital tag",
         [](T& t, bool missing) -> SizeRect& {
             return t.Touch(missing ? "1C 1E 44 30 30 37 37 00" : "1C 1E 44 30 30 30 31 00");
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TEditTouchDlg>("Touch Region Operation");
         },
         IDC_OP_OK, true},
        {"touch region, Write of an analog tag with a value",
         [](T& t, bool missing) -> SizeRect& {
             return t.Touch(missing ? "1C 1E 41 30 30 37 37 2C 31 32 2E 35 30 30 0D 0D 00"
                                    : "1C 1E 41 30 30 30 32 2C 31 32 2E 35 30 30 0D 0D 00");
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TEditTouchDlg>("Touch Region Operation");
         },
         IDC_OP_OK, true},
        {"touch region, Jog with a feedback tag",
         [](T& t, bool missing) -> SizeRect& { return t.Touch(JogWithFeedback(missing ? 9 : kTagTemp)); },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TEditTouchDlg>("Touch Region Operation");
         },
         IDC_OP_OK, false},
        {"push button, Toggle",
         [](T& t, bool missing) -> SizeRect& {
             return t.Button(missing ? "1C 1D 44 30 30 30 37 00" : "1C 1D 44 30 30 30 31 00", 0);
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<editpushDlg>("Button Operation");
         },
         IDC_OP_OK, true},
        {"push button, lamp",
         [](T& t, bool missing) -> SizeRect& {
             // The operation is the same in both runs; only the lamp tag changes.
             return t.Button("1C 1D 44 30 30 30 31 00", missing ? 0x8007 : kTagDoor);
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<editpushDlg>("Button Operation");
         },
         IDC_OP_OK, false},
        {"function key, Toggle",
         [](T& t, bool missing) -> SizeRect& {
             // Keys 3 and 4: a page holds one key of a number.
             return t.Read(std::make_unique<EFKeyElem>(0, false),
                           missing ? "0D 00 04 53 54 41 52 54 20 20 20 20 1C 1D 44 30 30 37 37 00"
                                   : "0D 00 03 53 54 41 52 54 20 20 20 20 1C 1D 44 30 30 30 31 00");
         },
         [](T& t, SizeRect& e) -> TWindow* {
             // Function key dialogs open by key number through the model's EditFunctionKey rather
             // than Edit, and the number appears in the caption.
             const int number = static_cast<EFKeyElem&>(e).GetKeyNumber();
             t.Keys().EditFunctionKey(number, false);
             return t.Find<PVneweditfkeyDlg>("Function Key: " + std::to_string(number));
         },
         IDC_OP_OK, true},
        {"operator write",
         [](T& t, bool missing) -> SizeRect& {
             auto element = std::make_unique<DriveOutElem>(1, TPoint(400, 400), TPoint(400, 400));
             element->SetTag(missing ? 77 : kTagLevel);
             return t.Add(std::move(element));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TDriveOutDlg>("Operator Write");
         },
         IDC_TAGINFO_OK, false},
        {"trend display",
         [](T& t, bool missing) -> SizeRect& {
             auto element = std::make_unique<TrendElem>(TPoint(400, 400), TPoint(2000, 1200));
             element->SetEditTag(missing ? 0x8007 : kTagDoor);
             return t.Add(std::move(element));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TTrendDlg>("Trend Display");
         },
         IDC_TAGINFO_OK, false},
        {"meter",
         [](T& t, bool missing) -> SizeRect& {
             auto element = std::make_unique<MeterElem>(TPoint(400, 400), TPoint(2400, 3400));
             element->AssignTag(missing ? 77 : kTagTemp, true);
             return t.Add(std::move(element));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<EditMeterDlg>("Meter");
         },
         IDC_TAGINFO_OK, false},
        {"message display",
         [](T& t, bool missing) -> SizeRect& {
             auto element = std::make_unique<MessageElem>(TPoint(400, 400), TPoint(420, 420));
             element->SetTagId(missing ? 77 : kTagLevel);
             element->LoadTable(kPumpsTable);
             return t.Add(std::move(element));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<EditMsgElemDlg>("");
         },
         IDOK, false},
        {"trend recorder",
         [](T& t, bool missing) -> SizeRect& {
             auto element = std::make_unique<TTrendRecord>(TPoint(400, 200), TPoint(3600, 2000));
             element->SetEditTag(missing ? 77 : kTagLevel);
             return t.Add(std::move(element));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TrendRecordDlg>("Trend Recorder");
         },
         IDC_TAGINFO_OK, false},
        {"touch region, Write of a value above the tag's range",
         [](T& t, bool missing) -> SizeRect& {
             return t.Touch(WriteWithValue(missing ? "A0077" : "A0001", "70000.000"));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TEditTouchDlg>("Touch Region Operation");
         },
         IDC_OP_OK, true},
        {"touch region, Write of a value below the tag's range",
         [](T& t, bool missing) -> SizeRect& {
             return t.Touch(WriteWithValue(missing ? "A0077" : "A0001", "-5.000"));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TEditTouchDlg>("Touch Region Operation");
         },
         IDC_OP_OK, true},
        {"touch region, Write of 5 to a digital tag",
         [](T& t, bool missing) -> SizeRect& {
             return t.Touch(WriteWithValue(missing ? "D0077" : "D0001", "5.000"));
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TEditTouchDlg>("Touch Region Operation");
         },
         IDC_OP_OK, true},
        {"push button, Write of a value above the tag's range",
         [](T& t, bool missing) -> SizeRect& {
             return t.Button(WriteWithValue(missing ? "A0077" : "A0001", "70000.000"), 0);
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<editpushDlg>("Button Operation");
         },
         IDC_OP_OK, true},
        {"push button, Write of 5 to a digital tag",
         [](T& t, bool missing) -> SizeRect& {
             return t.Button(WriteWithValue(missing ? "D0077" : "D0001", "5.000"), 0);
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<editpushDlg>("Button Operation");
         },
         IDC_OP_OK, true},
        {"trend recorder, a pen with its tag's name shown",
         [](T& t, bool missing) -> SizeRect& {
             // Stored while its tag existed; the tag may be deleted from the
             // project before the page is opened again.
             const char* name = missing ? "GONE" : "KEPT";
             // A tag is created in the project's analog registry and written before the recorder's
             // record is made, so the record names an existing tag. In the missing run the tag is
             // removed and deleted afterwards.
             std::uint32_t id = 0;
             atag tag;
             tag.SetName(name);
             const std::uint8_t register12[] = {0x0C, 0, 0, 0};
             tag.SetAddress(0, register12, 4, kAddressRegister);
             EXPECT_TRUE(t.Project().GetAnalogRegistry()->Add(name, id));
             EXPECT_TRUE(tag.Write(id));
             TTrendRecord stored(TPoint(400, 200), TPoint(3600, 2000));
             stored.SetEditTag(id);
             stored.ShowPenField(0, true);
             stored.ShowPenField(2, true);
             const std::string hex = Stored(stored);
             if (missing) {
                 t.Project().GetAnalogRegistry()->Remove(name, 0);
                 t.Project().DeleteAnalogTag(id);
             }
             // The record read back must write the same hex again, whether or not its tag still
             // exists.
             auto& read = t.Read(std::make_unique<TTrendRecord>(), hex);
             EXPECT_EQ(Stored(read), hex) << "read and written again";
             return read;
         },
         [](T& t, SizeRect& e) -> TWindow* {
             e.Edit(t.Client());
             return t.Find<TrendRecordDlg>("Trend Recorder");
         },
         IDC_TAGINFO_OK, false},
    };
    // Each case runs first with its tag present, then missing. Elements from earlier runs stay in
    // the model.
    for (const DialogCase& c : cases) {
        for (const bool missing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (missing ? ", tag missing" : ", tag present"));
            SizeRect& element = c.place(*this, missing);
            // The record, the modified flag and the prompt count are reset or taken here, so the
            // checks after OK see only this dialog's effects.
            const std::string before = Stored(element);
            Model().SetModified(false);
            const std::size_t prompts = prompts_.Shown().size();
            TWindow* dialog = c.open(*this, element);
            ASSERT_NE(dialog, nullptr);
            driver.Click(*dialog, c.ok);
            driver.ProcessEvents();
            // The record must equal what it was before, whether OK accepted or refused.
            EXPECT_EQ(Stored(element), before);
            // A refusing dialog with a missing tag shows one kNoTag prompt, stays open, and leaves
            // the model unmodified; Cancel then closes it with the record unchanged. Every other
            // run closes on OK without a prompt and marks the model modified, even though the
            // record is unchanged.
            if (missing && c.refusesMissing) {
                ASSERT_EQ(prompts_.Shown().size(), prompts + 1);
                EXPECT_EQ(prompts_.Shown().back().text, kNoTag);
                EXPECT_TRUE(dialog->IsWindow());
                EXPECT_FALSE(Model().IsModified());
                driver.Click(*dialog, IDCANCEL);
                driver.ProcessEvents();
                EXPECT_EQ(Stored(element), before);
            } else {
                EXPECT_EQ(prompts_.Shown().size(), prompts);
                EXPECT_TRUE(Model().IsModified());
            }
            EXPECT_EQ(CountDialogs(), 0);
        }
    }
}

TEST_F(UntouchedOkTest, AKeySetKeyClosedWithOkUntouchedKeepsItsRecord)
{
    OpenTagCanvas(kTouchCellPanel);
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "tag missing" : "tag present");
        // System record 112 holds a key set whose key 2 ends with its tag's bytes; the two runs
        // differ only in those bytes.
        StoreSystem(112, std::string("70 00 0D 00 02 52 55 4E 20 20 20 20 20 20 1C 1D 44 30 30 ") +
                             (missing ? "37 37 00 00" : "30 31 00 00"));
        // The key-set dialog is created directly and shown. Key 2 of its set 1 is the record
        // compared.
        auto* sets = new PVSysKeyDlg(EditorFake().client);
        sets->Create();
        driver.ProcessEvents();
        SizeRect* key = sets->GetSet(1).FindFunctionKey(2);
        ASSERT_NE(key, nullptr);
        const std::string before = Stored(*key);
        // A BN_CLICKED for control 842 is sent in the form a click produces, which opens the key's
        // editor titled "Graphic Task Key: 2".
        sets->SendMessage(WM_COMMAND, MAKEWPARAM(842, BN_CLICKED), HandleToLParam(sets->GetDlgItem(842)));
        auto* dialog = OpenDialog<FKeyEditDialog>("Graphic Task Key: 2");
        ASSERT_NE(dialog, nullptr);
        const std::size_t prompts = prompts_.Shown().size();
        driver.Click(*dialog, IDC_OP_OK);
        driver.ProcessEvents();
        // After OK the set must still hold the same key object, not a replacement, with its record
        // unchanged.
        ASSERT_EQ(sets->GetSet(1).FindFunctionKey(2), key);
        EXPECT_EQ(Stored(*key), before);
        if (missing) {
            ASSERT_EQ(prompts_.Shown().size(), prompts + 1);
            EXPECT_EQ(prompts_.Shown().back().text, kNoTag);
            driver.Click(*dialog, IDCANCEL);
            driver.ProcessEvents();
            ASSERT_EQ(sets->GetSet(1).FindFunctionKey(2), key);
            EXPECT_EQ(Stored(*key), before);
        }
        EXPECT_EQ(CountDialogs<FKeyEditDialog>(), 0);
        // The key-set dialog is cancelled each round, so the next round creates a new one.
        driver.Click(*sets, IDCANCEL);
        driver.ProcessEvents();
    }
}

// The recipe operation dialog, opened from a stored region's operation and
// closed with OK untouched, and the region's dialog then: the same values,
// also the largest a tag holds and one a Floating Point tag holds.
TEST_F(UntouchedOkTest, ARecipeOperationClosedWithOkUntouchedKeepsItsRecord)
{
    OpenTagCanvas(kTouchCellPanel);
    TRecipeArray recipes;
    // The recipe list is local and handed to the project by pointer. It is set back to null at the
    // end, before the list goes out of scope.
    SetProjectRecipeList(&recipes);
    TRecipeGroup mix("Mix");
    mix.AddTag(kTagLevel);
    mix.AddTag(kTagDoor);
    ASSERT_EQ(recipes.Add(mix), 1);
    RegisterRecipeGroupEditor();
    for (const char* stored : {"1C 26 01 00 03 00 0F 00 01", "1C 26 01 00 03 00 FF FF 00"}) {
        SCOPED_TRACE(stored);
        TouchElem& region = Touch(stored);
        const std::string before = Stored(region);
        // The read record must write back as kTouchHead followed by the same operation, which
        // checks the read and write path before any dialog opens.
        ASSERT_EQ(before, kTouchHead + stored);
        Model().SetModified(false);
        region.Edit(Client());
        auto* touch = Find<TEditTouchDlg>("Touch Region Operation");
        ASSERT_NE(touch, nullptr);
        EXPECT_EQ(touch->GetDlgItemText(IDC_OP_LIST), "Recipe Load/Transfer");
        // The recipe button opens the recipe dialog. Its OK closes that dialog, and the region's
        // OK is then clicked.
        driver.Click(*touch, IDC_OP_RECIPE);
        auto* recipe = Find<TRecipeOpDlg>("Recipe Operation");
        ASSERT_NE(recipe, nullptr);
        driver.Click(*recipe, IDC_RO_OK);
        driver.ProcessEvents();
        EXPECT_EQ(Find<TRecipeOpDlg>("Recipe Operation"), nullptr);
        driver.Click(*touch, IDC_OP_OK);
        driver.ProcessEvents();
        // The streamed message is only built when the check fails, that is when a prompt exists,
        // so front() then has an element.
        EXPECT_TRUE(prompts_.Shown().empty()) << prompts_.Shown().front().text;
        EXPECT_EQ(CountDialogs(), 0);
        EXPECT_EQ(Stored(region), before);
        // The region is destroyed after each round, so the next round's region is the only one
        // added by this test.
        Model().GetElements().Destroy(Model().GetElements().Find(&region));
    }
    SetProjectRecipeList(nullptr);
}

TEST_F(UntouchedOkTest, EmbeddedBlocksClosedWithOkUntouchedKeepThePage)
{
    OpenTagCanvas(kTouchCellPanel);
    // Block 500 lies beyond this panel's limit: stored by a larger panel.
    ASSERT_LT(qsGlobals::GetPanelLimit(kTouchCellPanel, 0), 500);
    // Page 1 is stored from hand-written hex, then loaded and saved once, so before holds the
    // model's own written form.
    Page(1, {"12 F4 01 12 05 00", "50 00 10 01 00 14 3F 10 67"});
    Model().LoadPage(SizeRectManager::kPageMode, 1);
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
    const std::string before = StoredPage(1);
    // The command opens the embedded blocks dialog. Open() returns the open instance, or null once
    // it has closed.
    CanvasWindow().SendMessage(WM_COMMAND, CM_EMBEDCOMMS, 0);
    driver.ProcessEvents();
    editdtypeelDlg* dialog = editdtypeelDlg::Open();
    ASSERT_NE(dialog, nullptr);
    driver.Click(*dialog, IDOK);
    driver.ProcessEvents();
    EXPECT_EQ(editdtypeelDlg::Open(), nullptr);
    // Saving again after OK must give the same page bytes.
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 1));
    EXPECT_EQ(StoredPage(1), before);
}
