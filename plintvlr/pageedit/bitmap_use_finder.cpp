#include "plintvlr/pageedit/bitmap_use_finder.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/pageedit/page_record.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kKeySize = 2;

int CountUses(const SizeRectArray& elements, int number)
{
    int count = 0;
    for (const auto& element : elements)
        count += element->UsesBitmap(number) ? 1 : 0;
    return count;
}

}  // namespace

std::vector<BitmapUse> FindPagesUsingBitmap(int number)
{
    std::vector<BitmapUse> uses;
    adatabase& db = _QSglobals.GetDatabase();
    if (!db.IsOpen())
        return uses;
    const ActivePageEditor* editor = GetActivePageEditor();
    const int edited = editor ? editor->GetEditedPage() : 0;
    const SizeRectArray* editedElements = editor ? editor->GetEditedElements() : nullptr;
    if (editedElements && edited > 0) {
        if (const int n = CountUses(*editedElements, number))
            uses.push_back({edited, n});
    }

    // Room for any record, so that no page is passed over as too long.
    std::vector<std::uint8_t> record(0xFFFF);
    std::uint32_t key = 0;
    std::uint32_t position = 0;
    for (bool first = true;; first = false) {
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        const int code = db.NextPage(first, record.data(), length, key, position);
        if (code != DF_OK && code != DF_BAD_CHECK)
            break;
        // The page being edited was counted as it is now; a damaged page
        // cannot be read for its elements.
        if (code == DF_OK && static_cast<int>(key) != edited && length > kKeySize) {
            SizeRectArray elements;
            PageRecord::ReadElements(elements, nullptr, nullptr, nullptr, nullptr, record.data() + kKeySize,
                                     length - kKeySize, 0, false, false);
            if (const int n = CountUses(elements, number))
                uses.push_back({static_cast<int>(key), n});
        }
        if (position == 0)
            break;
    }
    std::sort(uses.begin(), uses.end(), [](const BitmapUse& a, const BitmapUse& b) { return a.page < b.page; });
    return uses;
}

void RegisterBitmapUseFinder()
{
    SetBitmapUseFinder(&FindPagesUsingBitmap);
}
