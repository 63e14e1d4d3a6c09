// What the project's tables take of the panel database, and the warning
// when it is more than the panel holds.
#include "plintvlr/db/adatabase.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/quellstor.h"

#include <cstdint>
#include <string>

namespace {

// The bytes every used size counts beyond the tables.
constexpr std::int32_t kFixedOverhead = 123;

}  // namespace

// A record's counted size is its length plus 7 bytes in the comms-blocks table and plus 12 in any
// other table; e.g. a 40-byte record counts 52 outside that table.
std::int32_t adatabase::CountedSize(int table, std::uint32_t length) const
{
    return static_cast<std::int32_t>(length) + (table == kTableCommsBlocks ? 7 : 12);
}

std::int32_t adatabase::GetTableTotal(int table) const
{
    // An index outside totals_ counts as an empty table, 0, rather than reading past the vector.
    return table >= 0 && table < static_cast<int>(totals_.size()) ? totals_[table] : 0;
}

std::int32_t adatabase::GetUsedSize() const
{
    // Without a project name nothing is counted, not even the fixed overhead.
    if (name_.empty())
        return 0;
    std::int32_t used = kFixedOverhead;
    for (std::int32_t total : totals_)
        used += total;
    return used;
}

std::int32_t adatabase::GetFreeSize() const
{
    if (name_.empty())
        return 0;
    // Negative when the tables take more than the panel type's database size; CheckSize warns on
    // exactly that case.
    return Quellstor(panelType_).GetDatabaseSize() - GetUsedSize();
}

void adatabase::CheckSize()
{
    if (!open_)
        return;
    ProjectHooks& hooks = GetProjectHooks();
    const std::int32_t used = GetUsedSize();
    const std::int32_t free = GetFreeSize();
    if (hooks.shell) {
        hooks.shell->SetUsedText(std::to_string(used));
        hooks.shell->SetFreeText(std::to_string(free));
    }
    // The shell is given both counts before this test, so its texts stay current even when no
    // warning follows.
    if (free >= 0)
        return;
    const std::string caption = Str(kStrDatabaseTooLarge);
    // When a window with the warning's caption is already up, it is brought to the top and no
    // second message is shown.
    if (hooks.shell && hooks.shell->BringWindowToTop(caption))
        return;
    TellEngineer({Str(kStrDatabaseTooLargeText), caption, MB_ICONINFORMATION, DatabaseAnswer::Owner::MainWindowOnly});
}
