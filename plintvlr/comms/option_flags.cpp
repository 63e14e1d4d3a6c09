/*
 * Builds, defaults, reads and writes the option-flags record, whose flag byte sits at offset 2. At
 * start-up it also registers the new-project default and four use collectors. Each collector works
 * on the global database only while it is open. It reads one settings record, formats a place text
 * from the string table into a 64-byte buffer, and passes each reference to the sink with that
 * text.
 */
#include "plintvlr/comms/option_flags.h"

#include "platform/base/little_endian.h"
#include "plintvlr/base/string_table.h"
#include "plintvlr/comms/arrow_keys.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/comms/fkey_tags.h"
#include "plintvlr/comms/port_records.h"
#include "plintvlr/comms/settings_records.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/project_uses.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"

#include <cstdio>
#include <cstring>
#include <utility>

void InitOptionFlagsRecord(OptionFlagsRecord& record)
{
    std::memset(record, 0, sizeof record);
    PutLe16(record, kRecOptionFlags);
    // 0x83 sets Ignore Function Keys (0x01), Latch Alarm Log Values (0x02) and the print option
    // 0x80.
    record[2] = 0x83;
}

void SetOptionFlag(OptionFlagsRecord& record, std::uint8_t bits, bool on)
{
    // The bits value may name several flags; all of them are set or cleared together.
    record[2] = static_cast<std::uint8_t>(on ? record[2] | bits : record[2] & ~bits);
}

bool TestOptionFlag(const OptionFlagsRecord& record, std::uint8_t bits)
{
    // The result is true when any one of the given bits is set, not only when all are.
    return (record[2] & bits) != 0;
}

void SetOptionFlagDefaults(OptionFlagsRecord& record)
{
    const Quellstor panel(_QSglobals.GetDatabase().GetPanelType());
    if (panel.HasPageTools())
        record[2] = 0xFC;
    // This runs after the replacement, so such a panel ends with 0xFD when it also has page tools.
    if (panel.IgnoresFunctionKeysByDefault())
        record[2] |= kOptionIgnoreFunctionKeys;
}

int WriteOptionFlagsRecord(const OptionFlagsRecord& record)
{
    return _QSglobals.GetDatabase().PutSystemRecord(GetLe16(record), record, kOptionFlagsLength);
}

int ReadOptionFlagsRecord(OptionFlagsRecord& record)
{
    // The length passed in is the buffer's 12-byte capacity.
    std::uint16_t length = kOptionFlagsLength;
    return _QSglobals.GetDatabase().GetSystemRecord(GetLe16(record), record, length);
}

void RegisterCommsCoreServices()
{
    GetProjectHooks().writeDefaultOptionFlags = [] {
        OptionFlagsRecord record;
        InitOptionFlagsRecord(record);
        // New projects get the 0x83 defaults; the hook reports success only for DF_OK.
        return WriteOptionFlagsRecord(record) == DF_OK;
    };
    SetUseCollector("function-key LED tags", [](const UseSink& sink) {
        FKeyTagsRecord record;
        InitFKeyTagsRecord(record);
        // Init comes before the read because the read uses the key 125 held in the buffer. A
        // record that is missing or fails to read adds no uses.
        if (!_QSglobals.GetDatabase().IsOpen() || ReadFKeyTagsRecord(record) != 0)
            return;
        for (int key = 1; key <= kFKeyTagCount; ++key) {
            char where[64];
            // The format text takes the key number, so each key gets its own place text, for
            // example the one for F3.
            std::snprintf(where, sizeof where, FindStringText(kStrUseFKeyLedTag), key);
            NoteTagReference([&](UseKind kind, std::uint32_t number) { sink(kind, number, where); },
                             GetFKeyTag(record, key));
        }
    });
    // The steady, slow and fast LED tags of a graphic panel's settings,
    // stored while the LEDs show user status.
    SetUseCollector("status LED tags", [](const UseSink& sink) {
        adatabase& db = _QSglobals.GetDatabase();
        if (!db.IsOpen())
            return;
        const SettingsRecord settings = ReadSettingsRecord(db);
        // The LED tags count as references only while the LEDs show user status.
        if (settings[kSettingsLedMode] != kLedUserStatus)
            return;
        static constexpr std::pair<std::size_t, const char*> kLeds[] = {
            {kSettingsSteadyTag, "Steady"}, {kSettingsSlowTag, "Slow"}, {kSettingsFastTag, "Fast"}};
        for (const auto& [offset, led] : kLeds) {
            char where[64];
            std::snprintf(where, sizeof where, FindStringText(kStrUseStatusLedTag), led);
            // Each tag is a little-endian u16 stored at that LED's offset in the settings record.
            NoteTagReference([&](UseKind kind, std::uint32_t number) { sink(kind, number, where); },
                             GetLe16(&settings[offset]));
        }
    });
    // What the arrow keys' operations go to, write or load, as a function
    // key's would.
    SetUseCollector("arrow keys", [](const UseSink& sink) {
        adatabase& db = _QSglobals.GetDatabase();
        if (!db.IsOpen())
            return;
        const auto stored = ReadSystemRecordBytes(db, kRecArrowKeys);
        if (!stored)
            return;
        ArrowKeys keys;
        const int read = keys.Read(*stored);
        for (const int n : {kUpArrowKey, kDownArrowKey}) {
            // A key is reported only when Read's result includes its bit and the key is defined.
            if (!(read & n) || !keys.IsDefined(n))
                continue;
            char where[64];
            // The inner text names which arrow key, Up or Down, the operation belongs to.
            std::snprintf(where, sizeof where, FindStringText(kStrUseArrowKey),
                          FindStringText(n == kDownArrowKey ? kStrDownArrowKey : kStrUpArrowKey));
            keys.Key(n).NoteUses([&](UseKind kind, std::uint32_t number) { sink(kind, number, where); });
        }
    });
    // The page the panel shows first; 0 leaves the choice to the panel.
    SetUseCollector("start-up page", [](const UseSink& sink) {
        adatabase& db = _QSglobals.GetDatabase();
        if (!db.IsOpen())
            return;
        const SettingsRecord settings = ReadSettingsRecord(db);
        // Page 0 is skipped, so no use is reported when the panel picks its own first page.
        if (const std::uint16_t page = GetLe16(&settings[kSettingsStartupPage]))
            sink(UseKind::Page, page, FindStringText(kStrUseStartupPage));
    });
}
