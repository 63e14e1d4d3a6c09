#pragma once
// What the parts of the table journal share and no caller needs: the
// layouts of the journal and of the project's mark, the mark's reading and
// writing (table_journal_mark.cpp), and the reading, putting back and
// ending of a journal (table_journal_recovery.cpp) that a command
// (table_journal_command.cpp) and an opening both do.

#include "plintvlr/db/table_journal.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace table_journal_detail {

constexpr char kMagic[4] = {'P', 'T', 'J', '3'};
// This kind's journal as the build before wrote it (its slots in the sector
// of its fixed head, no opening named), as an earlier build wrote it (tied
// to the disk's numbers for its files), the journal of records an earlier
// build wrote, and that one's "done" mark.
constexpr char kUnopenedMagic[4] = {'P', 'T', 'J', '2'};
constexpr char kDiskBoundMagic[4] = {'P', 'T', 'J', '1'};
constexpr char kRecordsMagic[4] = {'P', 'J', 'N', '2'};
constexpr char kRecordsDoneMagic[4] = {'P', 'J', 'N', 'D'};
// A disk writes a sector whole or, torn, leaves it damaged: what is
// rewritten in place stands in a sector of its own.
constexpr std::size_t kSector = 512;
// The head: what never changes (written once, with the first entries),
// then two slots for the count of entries on the disk, written in turn,
// each in a sector of its own; the entries begin in the sector after them,
// and each later batch in a sector of its own (zeros pad the one before).
constexpr std::size_t kFixedChecked = 40;
constexpr std::size_t kSlotSize = 16;
constexpr std::size_t kSlotAt[2] = {kSector, 2 * kSector};
constexpr std::size_t kHeadSize = 3 * kSector;
// The build before's: the slots right after the fixed head, in its sector.
constexpr std::size_t kUnopenedFixedChecked = 32;
constexpr std::size_t kUnopenedSlotAt[2] = {36, 52};
constexpr std::size_t kUnopenedHeadSize = 68;
// A journal whose first bytes are zeros is marked done: they lie within
// the fixed head of every layout, in its first sector.
constexpr std::size_t kDoneZeros = 48;
constexpr std::uint8_t kFileEntry = 1;
constexpr std::uint8_t kBytesEntry = 2;
constexpr std::uint8_t kFileMade = 1;  // a file entry's flag: the command made the file
constexpr std::size_t kMostFiles = 255;

// The project's identity, in its mark and in the head of each journal.
constexpr std::size_t kIdSize = 16;
using ProjectId = std::array<std::uint8_t, kIdSize>;

// The project's mark as read: the slot with the higher count of the two
// that pass their check.
struct Mark {
    enum class Read { Missing, Damaged, Whole };
    Read read = Read::Missing;
    ProjectId id{};
    std::uint64_t ended = 0;
    // The writable opening the project is in: a journal applies only to the
    // folder that was open when it was written, not to a copy of it.
    std::uint64_t opening = 0;
    // The opening before: a journal of it that its commands ended, beside
    // a mark that a power failure kept while it lost the journal's removal.
    std::uint64_t previous = 0;
    // Which write of the mark this is: the next goes into the other slot.
    std::uint64_t written = 0;
};

// A journal as read back.
struct Parsed {
    using Found = TableJournalRecovery::Found;
    Found found = Found::Unknown;
    bool done = false;  // marked done, or left by an earlier build marked done
    std::uint32_t salt = 0;
    ProjectId id{};
    std::uint64_t number = 0;
    // The opening it was written in; a journal of the build before names
    // none.
    bool namesOpening = false;
    std::uint64_t opening = 0;
    // The tables an earlier build's journal names.
    std::vector<std::string> named;
    struct File {
        std::string name;
        bool made = false;
        std::int64_t startSize = 0;
    };
    struct Bytes {
        std::size_t file = 0;
        std::uint64_t offset = 0;
        std::span<const std::uint8_t> old;
    };
    std::vector<File> files;
    std::vector<Bytes> bytes;
    std::uint64_t damagedAt = 0;
};

std::uint32_t SaltedCrc(std::uint32_t salt, std::span<const std::uint8_t> bytes);

std::string MarkPath(const std::string& folder);
Mark ReadMark(const std::string& folder);
bool MakeMark(const std::string& folder, Mark& mark);
bool WriteEnded(const std::string& folder, Mark& mark, std::uint64_t ended);
void MarkProject(const std::string& folder);

Parsed Parse(std::span<const std::uint8_t> file);
bool PutBack(const Parsed& p, const std::string& folder, TableJournalRecovery& result);
TableJournalRecovery::Left EndJournal(const std::string& path, const std::string& folder, Mark& mark,
                                      std::uint64_t number, std::string& reason);

}  // namespace table_journal_detail
