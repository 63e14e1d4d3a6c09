// The channel protocol change in the running program: the dangling elements
// dialog and the message boxes answered as a person answers them, the
// records on disk afterwards, the notice to the open editors, and the port
// pages of a sheet showing recommended settings that were taken.

#include "plintvlr/comms/ui/channel_protocol_change.h"

#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/comms/ui/port_page.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/shell/dangling_elements_dlg.h"
#include "plintvlr/shell/fit_prop_sheet.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "platform/ui/controls/check_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/mdi_child.h"

#include <array>

namespace {

using namespace channel_project;

// An editor that counts the channel notices it hears.
class TListeningEditor : public TEdit {
public:
    TListeningEditor(TWindow* parent, int* heard) : TEdit(parent, 301, "", 0, 0, 200, 60), heard_(heard) {}

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    LRESULT EvChannelsChanged(WPARAM, LPARAM)
    {
        ++*heard_;
        return 0;
    }

    int* heard_;
};

const TResponseTable TListeningEditor::Responses{&TEdit::Responses, {
    OnMessage<&TListeningEditor::EvChannelsChanged>(kChannelsChangedNotice),
}};

class ChannelProtocolChangeTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (TEditorKind kind : {TEditorKind::Tags, TEditorKind::CommsBlocks}) {
            RegisterEditorFactory(kind, [this, kind](TMDIClientWin& client, const TEditorRequest&) {
                auto* host = new TMDIChild(client, "Stand-in");
                auto* editor = new TListeningEditor(host, &heard[kind == TEditorKind::Tags ? 0 : 1]);
                host->SetClientWindow(editor);
                host->Create();
                host->ShowWindow(SW_SHOW);
                return TEditorWindows{editor, host};
            });
        }
        MakeLastProject("CHAN", 14);
        Start();
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }

    // Channel A protocol 0 on COM1, channel B protocol 9 on COM2, with an
    // analog, a digital and a read-only analog tag, block 7 and the write
    // clock record on channel B; both editors open.
    void TwoChannels()
    {
        adatabase& db = Db();
        SetProjectProtocol(db, 0);
        PutSystem(db, 122, TwoChannelTable());
        AddAnalogTag(db, "FLOW", 2);
        AddDigitalTag(db, "PUMP", 2);
        AddAnalogTag(db, "SYSTEM", 2, true);
        AddBlock(db, 7, 0x61);
        PutClock(db, 105, 0x65);
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_TAGS));
        ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_COMMSBLOCKS));
    }

    std::array<int, 2> heard{};
};

TEST_F(ChannelProtocolChangeTest, ChangeAllMovesEveryElementAndTellsEachEditorOnce)
{
    TwoChannels();
    const auto before = TableFiles(Db().GetProjectFolder());
    std::vector<std::string> listed;
    driver.OnNextDialog([&](TDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Non Existent Channel Selections");
        auto* list = dynamic_cast<TListBox*>(d.ChildWithId(IDC_DANGLE_LIST));
        for (int i = 0; list && i < list->GetCount(); ++i)
            listed.push_back(list->GetString(i));
        EXPECT_EQ(TableFiles(Db().GetProjectFolder()), before) << "nothing written before the answer";
        driver.Click(d, IDOK);
    });

    EXPECT_TRUE(ApplyChannelChange(Choice(0, kPortCom1, kNoProtocol, kPortNone), &Frame(), nullptr));

    // Protocols 9 and 0 read addresses differently: the dialog names the
    // addresses the move takes off, the read-only tag's too.
    EXPECT_EQ(listed, (std::vector<std::string>{"Analog Tag: FLOW (loses 01-01280)",
                                                 "Analog Tag: SYSTEM (loses 01-01280)",
                                                 "Digital Tag: PUMP (loses 01-01280)", "CommsBlk: 7 (loses 01-04096)",
                                                 "ClockComms (loses 01-00000)"}));
    for (std::uint32_t number : {1u, 2u}) {
        const atag tag = ReadTag<atag>(number);
        EXPECT_EQ(tag.GetAddressChannel(0), 1);
        EXPECT_EQ(tag.GetFlags() & kTagFlagChannels, 0);
    }
    const dtag digital = ReadTag<dtag>(1);
    EXPECT_EQ(digital.GetAddressChannel(0), 1);
    EXPECT_EQ(digital.GetFlags() & kTagFlagChannels, 0);
    EXPECT_EQ(Record(Db(), 3, 7)[8], 0x21);
    EXPECT_EQ(Record(Db(), 8, 105)[3], 0x25);
    EXPECT_EQ(Record(Db(), 8, 122), Bytes{});
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Record(Db(), 8, 102)[38])), "00: Simulation(default init)");
    EXPECT_EQ(Record(Db(), 8, 100), HexVector("64 00 | 08 01 01 03 | 08 01 01 03 | 00 00"));
    // Channel A keeps its protocol, so no settings are offered; what was
    // taken off was said before.
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_EQ(ReadTag<atag>(1).Address(0).GetLength(), 0);
    EXPECT_EQ(heard, (std::array<int, 2>{1, 1}));
}

TEST_F(ChannelProtocolChangeTest, CancelOrAnOperationErrorChangesNothingAndTellsNoEditor)
{
    TwoChannels();
    const auto before = TableFiles(Db().GetProjectFolder());

    driver.OnNextDialog([&](TDialog& d) { driver.Click(d, IDCANCEL); });
    EXPECT_FALSE(ApplyChannelChange(Choice(0, kPortCom1, kNoProtocol, kPortNone), &Frame(), nullptr));
    // Closing the dialog by its close box is no consent either.
    driver.OnNextDialog([&](TDialog& d) { driver.CloseBox(d); });
    EXPECT_FALSE(ApplyChannelChange(Choice(0, kPortCom1, kNoProtocol, kPortNone), &Frame(), nullptr));
    EXPECT_EQ(TableFiles(Db().GetProjectFolder()), before);

    // Channel B's elements cannot stay while B gets another protocol.
    driver.AnswerMessageBox(IDOK);
    EXPECT_FALSE(ApplyChannelChange(Choice(0, kPortCom1, 5, kPortCom2), &Frame(), nullptr));
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Operation Error");
    EXPECT_EQ(TableFiles(Db().GetProjectFolder()), before);
    EXPECT_EQ(heard, (std::array<int, 2>{0, 0}));
}

TEST_F(ChannelProtocolChangeTest, TakenSettingsShowOnTheSecondPortPage)
{
    TFitPropSheet sheet(&Frame(), "Protocol and Port Settings", 0, 0, false, PSH_HASHELP);
    auto* first = new TPortPage(&sheet, true, false);
    auto* second = new TPortPage(&sheet, false, false);
    const auto reload = [&](bool isFirst) { (isFirst ? first : second)->Load(); };
    driver.OnNextDialog([&](TDialog& d) {
        ASSERT_TRUE(sheet.SelectPage(1));
        ASSERT_TRUE(sheet.SelectPage(0));
        driver.AnswerMessageBox(IDNO);   // protocol 0 on COM1
        driver.AnswerMessageBox(IDYES);  // protocol 9 on COM2
        EXPECT_TRUE(ApplyChannelChange(Choice(0, kPortCom1, 9, kPortCom2), &d, reload));
        ASSERT_TRUE(sheet.SelectPage(1));
        std::vector<int> checked;
        for (int id = IDC_PORT_BAUD_FIRST; id <= IDC_PORT_LAST_RADIO; ++id) {
            if (dynamic_cast<TCheckBox*>(second->ChildWithId(id))->GetCheck() == BST_CHECKED)
                checked.push_back(id);
        }
        // 9600, 8, 2, None.
        EXPECT_EQ(checked, (std::vector<int>{135, IDC_PORT_DATA_8, IDC_PORT_STOP_2, IDC_PORT_PARITY_NONE}));
        EXPECT_FALSE(second->IsChanged());
        driver.Click(d, IDCANCEL);
    });
    sheet.Execute();
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Modify COM1 Settings");
    EXPECT_EQ(driver.MessageBoxes()[1].caption, "Modify COM2 Settings");
    EXPECT_EQ(Record(Db(), 8, 100), HexVector("64 00 | 08 01 01 03 | 07 01 03 03 | 00 00"));
}

}  // namespace
