// The advanced protocol dialogs opened from the protocol page of a channel,
// filled in as an engineer does, and the record the sheet's OK stores,
// checked against vectors written out from the record layouts. Refused
// texts keep the dialog open with their message.

#include "plintvlr/comms/ui/dorv_dlg.h"
#include "plintvlr/comms/ui/p68adv_dlg.h"
#include "plintvlr/comms/ui/phostc_dlg.h"
#include "plintvlr/comms/ui/tests/protocol_sheet_fixture.h"
#include "platform/ui/controls/check_box.h"

#include <string>
#include <vector>

namespace {

using namespace channel_project;

class AdvancedProtocolDialogsTest : public ProtocolSheetTest {
protected:
    // Opens the sheet, runs the advanced dialog of channel A with `script`
    // and then OK on the sheet with `answers` to the recommended settings'
    // questions (or Cancel, without `applied`).
    void RunChannelA(const std::function<void(TDialog& d)>& script, std::vector<int> answers = {},
                     bool applied = true)
    {
        // Answers are queued before OK because the recommended-settings questions come up as modal
        // message boxes while OK runs.
        RunSheet([&](TProtocolSheet& sheet, PVpclDlg& page) {
            RunAdvanced(page, IDC_ADVANCED_A, script);
            // Without applied, the sheet is neither answered nor OK'd, so what the page holds is
            // never stored.
            if (!applied)
                return;
            for (int answer : answers)
                driver.AnswerMessageBox(answer);
            driver.Click(sheet, IDOK);
            // OK must have closed the sheet; a page still executing means something was refused.
            EXPECT_FALSE(sheet.IsExecuting());
        });
        // Every queued answer must have been taken, so a question that was never asked fails the
        // test as surely as an extra one.
        EXPECT_EQ(driver.PendingAnswers(), 0);
    }

    static bool Checked(TDialog& d, int id)
    {
        // Only BST_CHECKED counts, so an indeterminate box reads as unchecked.
        return dynamic_cast<TCheckBox*>(d.ChildWithId(id))->GetCheck() == BST_CHECKED;
    }

    void AddName(TDialog& d, const std::string& name)
    {
        driver.Type(d, IDC_P68_NAME, name);
        driver.Click(d, IDC_P68_ADD);
    }
};

TEST_F(AdvancedProtocolDialogsTest, NodeNetChoicesAndNames)
{
    adatabase& db = Open(14, 68);
    struct Case {
        const char* what;
        std::function<void(TDialog&)> steps;
        const char* stored;
    };
    // The cases share one database and run in order. Each starts from what the case before it
    // stored, so reordering or removing one changes what the next finds.
    const Case cases[] = {
        {"multidrop, read / write, two names",
         [this](TDialog& d) {
             driver.Click(d, IDC_P68_MULTIDROP);
             driver.Click(d, IDC_P68_READ_WRITE);
             AddName(d, "PLC1");
             AddName(d, "PLC2");
             // Differs from PLC1 only in case, and the stored vector holds two names, so the
             // duplicate is refused.
             AddName(d, "plc1");  // the list has it already
             AddName(d, "");      // no node without a name
         },
         "7B 00 44 00 01 02 00 | 50 4C 43 31 00 00 00 00 | 50 4C 43 32 00 00 00 00"},
        {"the stored names shown; one removed, a long one cut as typed",
         [this](TDialog& d) {
             EXPECT_TRUE(Checked(d, IDC_P68_MULTIDROP) && Checked(d, IDC_P68_READ_WRITE));
             EXPECT_EQ(Entries(d, IDC_P68_NAMES), (std::vector<std::string>{"PLC1", "PLC2"}));
             driver.ClickListItem(d, IDC_P68_NAMES, 0);
             driver.Click(d, IDC_P68_REMOVE);
             // The next case lists this name as "STATION", so it was cut to the field's length
             // before being added.
             AddName(d, "STATION99");
         },
         "7B 00 44 00 01 02 00 | 50 4C 43 32 00 00 00 00 | 53 54 41 54 49 4F 4E 00"},
        {"Enter in the name field adds the name, as its button does",
         [this](TDialog& d) {
             driver.Type(d, IDC_P68_NAME, "PLC3");
             driver.PressKey(VK_RETURN);
             EXPECT_EQ(Entries(d, IDC_P68_NAMES), (std::vector<std::string>{"PLC2", "STATION", "PLC3"}));
             EXPECT_EQ(GetFocus(), d.GetDlgItem(IDC_P68_NAME));
             EXPECT_TRUE(d.IsWindow()) << "the dialog stays open";
         },
         "7B 00 44 00 01 03 00 | 50 4C 43 32 00 00 00 00 | 53 54 41 54 49 4F 4E 00 | 50 4C 43 33 00 00 00 00"},
        {"a name typed and not added is taken by OK",
         [this](TDialog& d) {
             driver.Type(d, IDC_P68_NAME, "PLC4");
             // OK here closes the dialog, so the loop below sees it gone and skips its own
             // empty-field check and OK.
             driver.Click(d, IDOK);
         },
         "7B 00 44 00 01 04 00 | 50 4C 43 32 00 00 00 00 | 53 54 41 54 49 4F 4E 00 | 50 4C 43 33 00 00 00 00"
         " | 50 4C 43 34 00 00 00 00"},
        {"single node, read only",
         [this](TDialog& d) {
             driver.Click(d, IDC_P68_SINGLE_NODE);
             // Switching to single node empties the name list and disables Add.
             EXPECT_TRUE(Entries(d, IDC_P68_NAMES).empty());
             EXPECT_FALSE(d.ChildWithId(IDC_P68_ADD)->IsWindowEnabled());
             driver.Click(d, IDC_P68_READ_ONLY);
         },
         "7B 00 44 00 00 00 00"},
    };
    for (const Case& c : cases) {
        RunChannelA([&](TDialog& d) {
            c.steps(d);
            if (!d.IsWindow())
                return;
            // The name box must be empty before OK, since OK takes any name still typed there.
            EXPECT_EQ(Shown(d, IDC_P68_NAME), "");
            driver.Click(d, IDOK);
        });
        EXPECT_EQ(Record(db, 8, 123), HexVector(c.stored)) << c.what;
    }

    RunChannelA([&](TDialog& d) {
        driver.Click(d, IDC_P68_MULTIDROP);
        // 33 names are offered but only 32 are kept: the last entry is N32, so N33 was refused.
        for (int i = 1; i <= 33; ++i)
            AddName(d, "N" + std::to_string(i));
        EXPECT_EQ(Entries(d, IDC_P68_NAMES).size(), 32u);
        EXPECT_EQ(Entries(d, IDC_P68_NAMES).back(), "N32");
        // After "<<< Add" the name box is empty and keeps the focus.
        EXPECT_EQ(GetFocus(), d.GetDlgItem(IDC_P68_NAME));
        driver.Click(d, IDOK);
    });
    // A seven-byte head plus eight bytes for each of the 32 names, 7 + 256 = 263 bytes.
    EXPECT_EQ(Record(db, 8, 123).size(), 7u + 8u * 32u);
}

TEST_F(AdvancedProtocolDialogsTest, AnotherProtocolsRecordShowsTheDefaultsAndIsReplaced)
{
    adatabase& db = Open(14, 68);
    // A record left by another protocol is put in first; the dialog must ignore it, show its own
    // defaults, and have OK overwrite it.
    PutSystem(db, 123, HexVector("7B 00 5B 00 00 40 E0 03 00 01 00 00"));
    RunChannelA([&](TDialog& d) {
        EXPECT_TRUE(Checked(d, IDC_P68_SINGLE_NODE) && Checked(d, IDC_P68_READ_ONLY));
        EXPECT_TRUE(Entries(d, IDC_P68_NAMES).empty());
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 44 00 00 00 00"));
}

TEST_F(AdvancedProtocolDialogsTest, DorvCardWindowOfGlobalData)
{
    adatabase& db = Open(9, 91);
    RunChannelA([&](TDialog& d) {
        EXPECT_EQ(Shown(d, IDC_DORV_SHARED_RAM), "0x4000");
        EXPECT_EQ(Shown(d, IDC_DORV_IO_PORT), "0x3e0");
        EXPECT_EQ(Shown(d, IDC_DORV_GLOBAL_ADDRESS), "0x100");
        // The length is shown right-aligned with a trailing point, so the comparison includes the
        // padding.
        EXPECT_EQ(Shown(d, IDC_DORV_GLOBAL_LENGTH), "    0.");
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 | 5B 00 | 00 40 | E0 03 | 00 01 | 00 00"));

    struct Refusal {
        int field;
        const char* text;
        const char* message;
        const char* caption;
    };
    const Refusal refusals[] = {
        {IDC_DORV_GLOBAL_LENGTH, "129", "Global Data Length not between 0 and 128", "Illegal Global Data Length"},
        {IDC_DORV_GLOBAL_LENGTH, "-1", "Global Data Length not between 0 and 128", "Illegal Global Data Length"},
        {IDC_DORV_GLOBAL_ADDRESS, "0x1D000", "Global Data Address not between 0x0000 and 0xFFFF",
         "Illegal Global Data Address"},
        {IDC_DORV_GLOBAL_ADDRESS, "xyz", "Global Data Address not between 0x0000 and 0xFFFF",
         "Illegal Global Data Address"},
    };
    // Each refused text is retyped over the field, its message box answered in advance, and the
    // original text put back afterwards, so the next refusal tests only its own field.
    RunChannelA([&](TDialog& d) {
        for (const Refusal& r : refusals) {
            const std::string kept = Shown(d, r.field);
            Retype(d, r.field, r.text);
            driver.AnswerMessageBox(IDOK);
            driver.Click(d, IDOK);
            ASSERT_TRUE(d.IsExecuting()) << r.text;
            EXPECT_EQ(driver.MessageBoxes().back().text, r.message);
            EXPECT_EQ(driver.MessageBoxes().back().caption, r.caption);
            EXPECT_EQ(GetFocus(), d.GetDlgItem(r.field)) << "the refused text is to be typed over";
            Retype(d, r.field, kept);
        }
        Retype(d, IDC_DORV_GLOBAL_ADDRESS, "0xD000");
        // 128 is the top of the allowed length range, so it is accepted where 129 was refused.
        Retype(d, IDC_DORV_GLOBAL_LENGTH, "128");
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 5B 00 00 40 E0 03 00 D0 80 00"));

    // "Default Values" shows the panel's defaults again.
    RunChannelA([&](TDialog& d) {
        EXPECT_EQ(Shown(d, IDC_DORV_GLOBAL_LENGTH), "  128.");
        driver.Click(d, IDC_DORV_DEFAULTS);
        EXPECT_EQ(Shown(d, IDC_DORV_GLOBAL_ADDRESS), "0x100");
        EXPECT_EQ(Shown(d, IDC_DORV_GLOBAL_LENGTH), "    0.");
        driver.Click(d, IDOK);
    });
    EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 5B 00 00 40 E0 03 00 01 00 00"));
}

TEST_F(AdvancedProtocolDialogsTest, HostCommsNodeId)
{
    adatabase& db = Open(14, 80);
    RunChannelA(
        [&](TDialog& d) {
            EXPECT_EQ(Shown(d, IDC_HOSTCOMMS_NODE_ID), "0");
            // Out-of-range, non-numeric and empty texts all get the same message and caption.
            for (const char* refused : {"300", "256", "-1", "12a", ""}) {
                Retype(d, IDC_HOSTCOMMS_NODE_ID, refused);
                driver.AnswerMessageBox(IDOK);
                driver.Click(d, IDOK);
                ASSERT_TRUE(d.IsExecuting()) << refused;
                EXPECT_EQ(driver.MessageBoxes().back().text, "Node ID must be between 0 and 255");
                EXPECT_EQ(driver.MessageBoxes().back().caption, "Illegal Node ID");
            }
            Retype(d, IDC_HOSTCOMMS_NODE_ID, "255");
            driver.Click(d, IDOK);
        });  // protocol 80 stays: its settings are not offered
    EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 | 50 00 | FF"));

    // Escape leaves the dialog, and the page holds nothing new.
    RunChannelA(
        [&](TDialog& d) {
            EXPECT_EQ(Shown(d, IDC_HOSTCOMMS_NODE_ID), "255");
            Retype(d, IDC_HOSTCOMMS_NODE_ID, "3");
            driver.PressKey(VK_ESCAPE);
            EXPECT_FALSE(d.IsExecuting());
            EXPECT_FALSE(dynamic_cast<PVpclDlg&>(*d.GetParentO()).IsChanged());
        },
        {}, false);
    EXPECT_EQ(Record(db, 8, 123), HexVector("7B 00 | 50 00 | FF"));
}

}  // namespace
