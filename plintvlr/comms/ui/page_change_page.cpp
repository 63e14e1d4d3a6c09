/*
 * Registers the layout of dialog 11900 and loads and stores the page's communications block.
 * LoadRecord reads the block, decodes it with ReadPageChangeSettings and shows its channel and,
 * for a nonzero channel, its address. SaveRecord deletes the block when channel 0 is chosen, or
 * otherwise builds and writes it. In both cases it replaces the block's entry in the project's
 * block list. Before changing anything it keeps a copy of the old entry in listedBefore_, so that
 * RecordTakenBack can put that entry back. Nothing is stored while the database size warning is
 * open.
 */
#include "plintvlr/comms/ui/page_change_page.h"

#include "plintvlr/base/str.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/page_change_block.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_services.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "platform/ui/dialog_template.h"

#include <vector>

namespace {

constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

adatabase& Database()
{
    return _QSglobals.GetDatabase();
}

// The database size warning is open: it comes to the top, and nothing is
// stored while the project is too large for its panel.
bool SizeWarningShown()
{
    ProjectHooks& hooks = GetProjectHooks();
    // Without a shell no warning can be open, so stores go ahead.
    return hooks.shell && hooks.shell->BringWindowToTop(Str(kStrDatabaseTooLarge));
}

}  // namespace

void RegisterPageChangeTemplate()
{
    RegisterDialogTemplate(IDD_PAGE_CHANGE, {"", 0, 0, 212, 116, kPageStyle, "MS Sans Serif", 8, {
        LText(Str(kStrClockChannelLabel), -1, 10, 12, 30, 8),
        ComboBox(IDC_ADDRESS_PAGE_CHANNEL, 44, 10, 44, 60, kDropList),
        Control("", IDC_ADDRESS_PAGE_GRID, "TrmtGrid32", WS_TABSTOP | WS_GROUP, 10, 30, 192, 78),
    }});
}

PageChangePage::PageChangePage(TPropertySheet* sheet, bool readPage, TResId resId, const char* title)
    : TChannelAddressPage(sheet, readPage, resId, title, kPageChangeHelp)
{
    // Registers the layout only when it is not registered yet, so making several pages registers
    // it once.
    if (!FindDialogTemplate(IDD_PAGE_CHANGE))
        RegisterPageChangeTemplate();
}

PageChangePage::~PageChangePage() = default;

std::uint16_t PageChangePage::GetBlockNumber() const
{
    return PageChangeBlockNumber(IsReadPage());
}

void PageChangePage::LoadRecord()
{
    // Whatever its length; the block is read as far as its layout goes.
    std::vector<std::uint8_t> stored(0xFFFF);
    std::uint16_t length = static_cast<std::uint16_t>(stored.size());
    // length goes in as the buffer's capacity. After DF_OK it holds the count used to trim the
    // buffer; on failure the page keeps what it showed.
    if (Database().GetCommsBlock(GetBlockNumber(), stored.data(), length) != DF_OK)
        return;
    stored.resize(length);
    const PageChangeSettings settings = ReadPageChangeSettings(IsReadPage(), stored);
    SelectChannel(settings.channel);
    // Channel 0 stands for a block that SaveRecord deletes, so there is no address to show.
    if (settings.channel != 0)
        LoadAddress(settings.address);
}

bool PageChangePage::SaveRecord()
{
    // Returns before the list or the database is touched.
    if (SizeWarningShown())
        return false;
    adatabase& db = Database();
    const std::uint16_t number = GetBlockNumber();
    const cbClass* listed = GetCbList().Find(number);
    // Taken before any change; nullopt when the list had no entry, and then RecordTakenBack only
    // detaches.
    listedBefore_ = listed ? std::optional<cbClass>(*listed) : std::nullopt;
    if (GetChannel() == 0) {
        // The list keeps what table 3 keeps.
        if (!Deleted(db.DeleteCommsBlock(number)))
            return false;
        GetCbList().Detach(number);
        SetModified(false);
        return true;
    }
    std::vector<std::uint8_t> address;
    // An address that cannot be formatted stores nothing.
    if (!FormatAddress(address))
        return false;
    const auto bytes = PageChangeBlockBytes(IsReadPage(), ChannelProtocol(GetChannel()), GetChannel(), address);
    // The block's number is the page's own: what refers to it means it.
    if (!Written(db.PutFixedRecord(kTableCommsBlocks, number, bytes.data(), static_cast<std::uint16_t>(bytes.size()))))
        return false;
    CbList& list = GetCbList();
    // Detaching first keeps a single entry of this number in the list.
    list.Detach(number);
    list.Add(PageChangeListBlock(bytes, address.size()));
    SetModified(false);
    return true;
}

void PageChangePage::RecordTakenBack()
{
    CbList& list = GetCbList();
    // The current entry is removed even when SaveRecord never ran.
    list.Detach(GetBlockNumber());
    if (listedBefore_)
        list.Add(*listedBefore_);
}
