#pragma once
// System records 101 (system settings, 16 bytes) and 110 (further settings,
// 103 bytes) as the system settings sheet holds them. A switch byte holds 1
// for on and 2 for off.

#include <array>
#include <cstddef>
#include <cstdint>

class adatabase;

constexpr std::uint16_t kSettingsRecordLength = 16;
constexpr std::uint16_t kSettings2RecordLength = 103;
using SettingsRecord = std::array<std::uint8_t, kSettingsRecordLength>;
using Settings2Record = std::array<std::uint8_t, kSettings2RecordLength>;

// Record 101: the status LED mode (1 key press, 2 user status), the steady,
// slow and fast LED tag words, the start-up page word, the switches and the
// contrast (stored as contrast + 1) and backlight timeout bytes.
enum : std::size_t {
    kSettingsLedMode = 2,
    kSettingsSteadyTag = 3,
    kSettingsSlowTag = 5,
    kSettingsFastTag = 7,
    kSettingsStartupPage = 9,
    kSettingsAlarms = 11,
    kSettingsContrast = 12,
    kSettingsBacklight = 13,
    kSettingsPageChange = 14,
    kSettingsBacklightTimeout = 15,
};
// Record 110: the only bytes the sheet edits; the others are kept as read.
enum : std::size_t {
    kSettings2ReturnToLastPage = 2,
    kSettings2NodeId = 13,
};

constexpr std::uint8_t kSwitchOn = 1;
constexpr std::uint8_t kSwitchOff = 2;
constexpr std::uint8_t kLedKeyPress = 1;
constexpr std::uint8_t kLedUserStatus = 2;

// The records of the open project laid over what a new project of its panel
// type holds, so an absent or short record shows the new project's values;
// bytes past the layout are not kept.
SettingsRecord ReadSettingsRecord(adatabase& db);
Settings2Record ReadSettings2Record(adatabase& db);
