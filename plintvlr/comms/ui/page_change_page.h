#pragma once
// PageChangePage: a page of the "Page Control" sheet of a text panel. The
// Read page edits communications block 1, through which the panel reads the
// page to show from the PLC, the Write page block 2, through which it writes
// the page shown to the PLC: the channel and the remote address; every other
// field of the blocks is fixed. A stored block is also replaced in the
// project's block list.

#include "plintvlr/comms/ui/channel_address_page.h"
#include "plintvlr/db/cb_class.h"

#include <optional>

inline constexpr int IDD_PAGE_CHANGE = 11900;
inline constexpr int kPageChangeHelp = 701;

class PageChangePage : public TChannelAddressPage {
public:
    PageChangePage(TPropertySheet* sheet, bool readPage, TResId resId, const char* title);
    ~PageChangePage() override;

    // 1 on the Read page, 2 on the Write page.
    std::uint16_t GetBlockNumber() const;

protected:
    void LoadRecord() override;
    bool SaveRecord() override;
    // The project's block list lists the block as it was before.
    void RecordTakenBack() override;

private:
    // The list's block of this page's number before the page stored it.
    std::optional<cbClass> listedBefore_;
};

// Dialog 11900 (at start-up; a page also registers it when it is made before).
void RegisterPageChangeTemplate();
