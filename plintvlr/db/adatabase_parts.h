#pragma once
// What the parts of the project database share and no caller needs: the
// system records' sizes, the project information record, the words the
// opening and the journal use, and the table number check.

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/table_journal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adatabase_detail {

constexpr const char* kOldSystemFile = "dtb-08.dbs";
// The project's files beside its tables.
constexpr const char* kBitmapNamesFile = "BITMAPS.NAM";
constexpr const char* kRecipeCounterFile = "rcpcount.wcf";
constexpr const char* kDeletedNumbersFile = "delnums.wcf";

constexpr std::uint16_t kPortSettingsLength = 12;
constexpr std::uint16_t kSystemSettingsLength = 16;

bool IsValidTable(int table);

// The text of a fixed field: up to its first NUL, at most `width` bytes.
std::string GetField(const std::uint8_t* field, std::size_t width);

std::vector<std::uint8_t> PortSettingsDefaults();
std::vector<std::uint8_t> PasswordsDefaults();
std::vector<std::uint8_t> ProjectInfo(std::string_view name, std::string_view version, std::string_view protocolName,
                                      int panelType);

// A protocol word as a protocol number; -1 for none.
int StoredProtocol(std::uint16_t word);

// The key's record, padded with zeros to at least minimumSize bytes; nothing
// when it is absent or cannot be read.
std::optional<std::vector<std::uint8_t>> ReadRecordPadded(int handle, std::uint32_t key, std::size_t minimumSize);

// A text of the string table with its placeholders filled in.
std::string Format(int id, const std::string& a);
std::string Format(int id, const std::string& a, const std::string& b);
std::string Format(int id, const std::string& a, const std::string& b, const std::string& c);

// Why a table file could not be made or opened (`error` the system's): a
// table that is a symbolic link is said as such.
std::string TableFileError(const std::string& path, int error);

// What the opening tells of a journal a stopped command left; empty when
// there is nothing to tell.
std::string RecoveryText(const TableJournalRecovery& recovery, const std::string& project);

// What a read-only opening tells of a journal it leaves as it is; empty
// when there is none or it is done.
std::string LeftJournalText(const TableJournalRecovery& left);

// Why a project whose journal the opening found opens read-only.
std::string ReadOnlyReason(const TableJournalRecovery& recovery);

// What a command that could not be stored tells.
std::string NotStoredText(const CommandNotStored& what);

// The version after this one ("%d.%02d"): the minor number one on, past 99
// the major number.
std::string NextVersion(const std::string& version);

// A project folder's lock (see adatabase_open.cpp): the locked folder's
// descriptor, kLockHeld or kLockUnsupported.
inline constexpr int kLockHeld = -1;
inline constexpr int kLockUnsupported = -2;
int LockFolder(const std::string& folder, bool tell = true);
void UnlockFolder(int fd);

}  // namespace adatabase_detail
