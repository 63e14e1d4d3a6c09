/*
 * Reads records 101 and 110 of the open project over the byte values a new project would hold.
 */
#include "plintvlr/comms/settings_records.h"

#include "plintvlr/comms/port_records.h"
#include "plintvlr/db/adatabase.h"

#include <algorithm>
#include <vector>

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> LaidOver(adatabase& db, std::uint16_t key, const std::vector<std::uint8_t>& defaults)
{
    std::array<std::uint8_t, N> record{};
    // Zeros, then defaults, then the stored bytes: a 10-byte stored record 101 keeps default bytes
    // 10-15.
    std::copy_n(defaults.begin(), std::min(defaults.size(), N), record.begin());
    if (const auto stored = ReadSystemRecordBytes(db, key))
        std::copy_n(stored->begin(), std::min(stored->size(), N), record.begin());
    return record;
}

}  // namespace

SettingsRecord ReadSettingsRecord(adatabase& db)
{
    // Record 101's defaults depend on the project's panel type.
    return LaidOver<kSettingsRecordLength>(db, kRecSystemSettings, SystemSettingsDefaults(db.GetPanelType()));
}

Settings2Record ReadSettings2Record(adatabase& db)
{
    return LaidOver<kSettings2RecordLength>(db, kRecSystemSettings2, SystemSettings2Defaults());
}
