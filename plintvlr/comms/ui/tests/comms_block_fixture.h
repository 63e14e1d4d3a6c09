#pragma once
// The comms block editor and browser in the started program: a type-14
// project with channel A on protocol 0 ("Area", "Register") and, when asked,
// channel B on protocol 3 ("Node", "Tag name"), the blocks a test stores,
// left as the last project; the editor opened from the Project menu; the
// stored table 3 records read back byte for byte.

#include "plintvlr/comms/comms_block_image.h"
#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/tests/channel_project.h"
#include "plintvlr/comms/ui/cb_grid.h"
#include "plintvlr/comms/ui/comms_block_browser.h"
#include "plintvlr/comms/ui/comms_block_dlg.h"
#include "plintvlr/comms/ui/protocol_page.h"
#include "plintvlr/comms/ui/protocol_sheet.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/shell/editor_bases.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/tables/address_fields.h"
#include "platform/base/clipboard.h"
#include "platform/base/files.h"
#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_api.h"

#include <cstdio>
#include <string>
#include <vector>

namespace comms_block_test {

using Bytes = std::vector<std::uint8_t>;

// A stored block: number, type byte, frequency, points, panel address word,
// protocol and address bytes.
struct StoredBlock {
    std::uint16_t number;
    std::uint8_t type = 0x21;
    std::uint8_t frequency = 1;
    std::uint16_t points = 10;
    std::uint16_t panel = 5;
    std::uint8_t protocol = 0;
    Bytes address = {0x01, 0x64, 0x00};
};

inline cbClass BlockOf(const StoredBlock& s)
{
    cbClass block(s.number);
    block.SetTypeByte(s.type);
    block.SetFrequency(s.frequency);
    block.SetPointCount(s.points);
    block.SetPanelAddressWord(s.panel);
    block.SetProtocol(s.protocol);
    block.SetRemoteAddress(s.address);
    return block;
}

// The grid's rows: protocol 0's two on channel A, protocol 3's two on B.
inline constexpr int kArea = 0;
inline constexpr int kRegister = 1;
inline constexpr int kNode = 2;
inline constexpr int kTagName = 3;

class CommsBlockTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RegisterCommsCoreServices();
        RegisterProtocolSheet();
        RegisterEditorBases();
        RegisterCommsBlockEditor();
        RegisterCommsBlockBrowser();
        // The current block is kept for the whole process, as in the
        // program: each test starts on block 1, as the program does.
        _QSglobals.SetCurrentCommsBlock(1);
    }
    void TearDown() override
    {
        FileFaults::Reset();
        ShellTest::TearDown();
    }

    // The project "BLOCKS" of type 14 with channel A on protocolA and, unless
    // -1, channel B on protocolB (record 122), and these blocks; then the
    // program started on it.
    void StartProject(int protocolA, int protocolB, const std::vector<StoredBlock>& blocks = {})
    {
        {
            adatabase& db = _QSglobals.NewDatabase();
            db.SetPanelType(14);
            ASSERT_EQ(db.Create("BLOCKS"), 1);
            ASSERT_EQ(db.OpenProject("BLOCKS"), 1);
            channel_project::SetProjectProtocol(db, protocolA);
            if (protocolB >= 0) {
                char rowB[24];
                std::snprintf(rowB, sizeof rowB, "%02X 00 | 01", protocolB);
                channel_project::PutSystem(
                    db, 122,
                    HexVector("7A 00 " + channel_project::ChannelRowHex("00 00 | 00", "00: Simulation(default init)") +
                              channel_project::ChannelRowHex(rowB, "B")));
            }
            for (const StoredBlock& s : blocks)
                ASSERT_EQ(BlockOf(s).Write(db), 0);
            db.Close();
            _QSglobals.NewDatabase();
            SetProfile("DATABASE", "DatabaseName", "BLOCKS");
        }
        Start();
    }

    adatabase& Db() { return _QSglobals.GetDatabase(); }
    TCommsBlockDlg* Editor() { return dynamic_cast<TCommsBlockDlg*>(Client().GetEditor(TEditorKind::CommsBlocks)); }
    TCommsBlockDlg& OpenEditor()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_COMMSBLOCKS));
        driver.ProcessEvents();
        EXPECT_NE(Editor(), nullptr);
        return *Editor();
    }
    static cblockDlg* Browser()
    {
        return CommsBrowserHandle ? dynamic_cast<cblockDlg*>(GetWindowPtr(CommsBrowserHandle)) : nullptr;
    }
    cblockDlg& OpenBrowser()
    {
        EXPECT_TRUE(driver.ChooseMenuItem(Frame(), CM_BROWSER));
        driver.ProcessEvents();
        EXPECT_NE(Browser(), nullptr);
        return *Browser();
    }
    // The host's close box, through its system menu.
    void CloseEditor()
    {
        ASSERT_TRUE(driver.ChooseSystemMenuItem(*dynamic_cast<TMDIChild*>(Editor()->GetHost()), SC_CLOSE));
        driver.ProcessEvents();
    }
    bool Menu(UINT command)
    {
        const bool chosen = driver.ChooseMenuItem(Frame(), command);
        driver.ProcessEvents();
        return chosen;
    }

    // Table 3's record of a block, or "(none)".
    std::string Stored(int number)
    {
        const Bytes record = channel_project::Record(Db(), 3, static_cast<std::uint32_t>(number));
        return record.empty() ? "(none)" : HexText(record);
    }
    Bytes Table3() { return channel_project::TableFiles(Db().GetProjectFolder())["dtb-03.db3"]; }
    std::vector<int> Listed()
    {
        std::vector<int> numbers;
        for (const cbClass& block : GetCbList())
            numbers.push_back(block.GetNumber());
        return numbers;
    }

    std::string Shown(int id) { return Editor()->GetDlgItemText(id); }
    void Retype(int id, const std::string& text)
    {
        driver.Focus(*Editor(), id);
        driver.PressKey('A', MK_CONTROL);
        driver.PressKey(VK_DELETE);
        driver.TypeKeys(text);
        driver.Focus(*Editor(), IDC_CB_TYPE);
    }
    void Pick(int id, const char* text) { driver.SelectComboItem(*Editor(), id, text); }

    CBGrid& Grid() { return *Editor()->GetGrid(); }
    void ActivateCell(int field)
    {
        ASSERT_TRUE(Grid().FindRow(CBGrid::RowId(field))->Activate());
        driver.ProcessEvents();
    }
    void TypeCell(int field, const std::string& text)
    {
        ActivateCell(field);
        driver.PressKey('A', MK_CONTROL);
        driver.TypeKeys(text);
        driver.Focus(*Editor(), IDC_CB_TYPE);
    }
    void ChooseCell(int field, const char* text)
    {
        ActivateCell(field);
        driver.SelectComboItem(*Grid().GetClient(), CBGrid::RowId(field), text);
        driver.Focus(*Editor(), IDC_CB_TYPE);
    }
    std::vector<std::string> ShownRowTitles()
    {
        std::vector<std::string> titles;
        for (TGridRow* row = Grid().GetFirstRow(); row; row = row->Next()) {
            if (!row->IsHidden())
                titles.push_back(row->GetTitle());
        }
        return titles;
    }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        if (cblockDlg* browser = Browser()) {
            for (int i = 0; i < browser->GetList()->GetCount(); ++i)
                lines.push_back(browser->GetList()->GetString(i));
        }
        return lines;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : driver.MessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    // Puts bytes on the clipboard under the block format, as another program may.
    static void PutOnClipboard(const Bytes& data)
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(kCommsBlockClipboardFormat, data);
        CloseClipboard();
    }
    static Bytes ClipboardBytes(UINT format)
    {
        Bytes data;
        if (OpenClipboard(nullptr)) {
            if (auto held = GetClipboardData(format))
                data = *held;
            CloseClipboard();
        }
        return data;
    }
};

}  // namespace comms_block_test
