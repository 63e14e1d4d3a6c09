/*
 * Moves page records between the clipboard and the editor and checks them on the way in.
 * PutPageOnClipboard stores the record plus a trailing zero under one format, and the panel type
 * as a 16-bit little-endian value under another. TakePageFromClipboard reads both and hands them
 * to CheckPageBlock. CheckPageBlock rejects blocks from a panel of another layout, blocks of
 * impossible size or without the two closing zeros, and blocks whose elements do not walk cleanly
 * to their end byte. A good block comes back as a record without the trailing zero.
 */
#include "plintvlr/pageedit/page_transfer.h"

#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/pageedit/page_record.h"
#include "plintvlr/pageedit/size_rect_manager.h"
#include "platform/base/little_endian.h"

#include <algorithm>

namespace {

// The record's page number before the elements.
constexpr std::size_t kKeySize = 2;
// The record's end byte and the zero byte after the record.
constexpr std::size_t kClosingBytes = 2;

// The panel type a panel block names; nothing when it is not one.
std::optional<int> PanelTypeOf(const std::optional<ClipboardData>& panelBlock)
{
    // Anything but exactly two bytes counts as no panel block.
    if (!panelBlock || panelBlock->size() != 2)
        return std::nullopt;
    return static_cast<int>(GetLe16(panelBlock->data()));
}

}  // namespace

// Same bound as PageRecord::SizeLimit for a page without a template.
int LargestPageRecord(const Quellstor& panel)
{
    if (panel.PageTakesTemplateRoom())
        return panel.GetMaxPageSize() + panel.GetMaxTemplateSize();
    return panel.GetMaxPageSize();
}

// The memory flag is compared only as set or not set.
bool SamePageLayout(const Quellstor& a, const Quellstor& b)
{
    return (a.largeMemory != 0) == (b.largeMemory != 0) && a.displayWidth == b.displayWidth &&
           a.displayHeight == b.displayHeight;
}

PageBlock CheckPageBlock(const Quellstor& panel, std::span<const std::uint8_t> block,
                         const std::optional<ClipboardData>& panelBlock, std::vector<std::uint8_t>& record)
{
    record.clear();
    // Without a readable panel block the layout check is skipped, and the block is judged by its
    // bytes alone.
    if (const std::optional<int> type = PanelTypeOf(panelBlock); type && !SamePageLayout(Quellstor(*type), panel))
        return PageBlock::OtherPanel;
    const std::size_t size = block.size();
    // Smallest block: key, end byte and trailing zero, 4 bytes. Largest: the largest record plus
    // the trailing zero; with a limit of 10000 that is 10001.
    if (size < kKeySize + kClosingBytes || size > static_cast<std::size_t>(LargestPageRecord(panel)) + 1)
        return PageBlock::NotAPage;
    if (block[size - 2] != 0 || block[size - 1] != 0)
        return PageBlock::NotAPage;
    // The walk reads every element as a paste would; it must stop on the
    // record's own end byte, not on a zero inside a damaged element.
    SizeRectArray elements;
    const std::uint8_t* const elementsStart = block.data() + kKeySize;
    const PageRecord::WalkResult walk = PageRecord::ReadElements(elements, nullptr, nullptr, nullptr, nullptr,
                                                                 elementsStart, size - kKeySize - 1, 0, false, false);
    // The walk must stop exactly on the second-to-last byte, the record's own end byte.
    if (walk.end != PageRecord::WalkEnd::EndByte || walk.position != block.data() + size - 2)
        return PageBlock::NotAPage;
    // The record keeps its key and end byte; only the clipboard's trailing zero is dropped.
    record.assign(block.begin(), block.end() - 1);
    return PageBlock::Good;
}

bool PutPageOnClipboard(HWND owner, const std::vector<std::uint8_t>& record, int panelType)
{
    if (!OpenClipboard(owner))
        return false;
    // Zero-filled at size + 1, so the copy leaves the trailing zero that CheckPageBlock requires.
    ClipboardData block(record.size() + 1, 0);
    std::copy(record.begin(), record.end(), block.begin());
    ClipboardData panel(2);
    PutLe16(panel.data(), static_cast<std::uint16_t>(panelType));
    EmptyClipboard();
    SetClipboardData(kPageClipboardFormat, std::move(block));
    SetClipboardData(kPagePanelClipboardFormat, std::move(panel));
    CloseClipboard();
    return true;
}

PageBlock TakePageFromClipboard(HWND owner, const Quellstor& panel, std::vector<std::uint8_t>& record)
{
    record.clear();
    // Busy covers both a clipboard held by another window and one without a page.
    if (!OpenClipboard(owner))
        return PageBlock::Busy;
    const std::optional<ClipboardData> block = GetClipboardData(kPageClipboardFormat);
    const std::optional<ClipboardData> panelBlock = GetClipboardData(kPagePanelClipboardFormat);
    // Closed before the check, so the clipboard is not held while elements are read.
    CloseClipboard();
    if (!block)
        return PageBlock::Busy;
    return CheckPageBlock(panel, *block, panelBlock, record);
}

bool IsPageOnClipboard()
{
    return IsClipboardFormatAvailable(kPageClipboardFormat);
}
