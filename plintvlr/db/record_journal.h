#pragma once
// RecordJournal: writes a change made of several records of the open
// project (the protocol and port settings) so that it is kept or taken back
// whole.
//
// The change's writes are noted first, with what each key holds before;
// Commit then writes the journal file (every key's old record) into the
// project's folder and puts it onto the disk, and only then writes the
// records; the file is removed once the change is kept or taken back, after
// the records it covers are on the disk. So every record written has its
// old bytes on the disk before it, with one sync for the whole change. There
// are two ways back:
// - in the running program, a write that fails: Undo puts back, newest
//   first, what the writes before it replaced;
// - a program stopped half way (killed, a crash, a power failure): the file
//   is still there when the project is next opened, and the opening puts the
//   old records back from it (RollBackRecordJournal).
//
// Either way a record is put back only while it still holds what the change
// wrote: one that holds the old bytes needs nothing, and one that holds
// anything else was stored since and is left as it is. So a journal met
// twice, one left behind by an older change or one copied from elsewhere
// never takes back later work.
//
// The journal file: a head, then one entry per record the change writes, in
// the order they are written. All numbers little-endian; the checks are
// CRC-32.
//
//   head:  0  "PJN2"                 4  u8 n, the project's name length
//          5  the project's name (n bytes)
//          5+n u32 check of the head's bytes before it
//   entry: 0  u8   table             6  u16 length of the old record
//          1  u32  key               8  u16 length of the new record
//          5  u8   bit 0: the key   10  u32 check of the new record's bytes
//                  had a record;    14  u32 check of bytes 0-13 and the old
//                  bit 1: it gets one        record's bytes
//         18  the old record's bytes
//
// An entry cut short or failing its check ends what can be read: after a
// stop of the program it was being written, and no record was written yet.
// A journal that is done but could not be removed has its first four bytes
// overwritten with "PJND" and is never applied again.

#include "plintvlr/db/journalled_project.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The journal file's name in the project's folder.
inline constexpr const char* kRecordJournalFile = "dtb-undo.jnl";

// Whether a change through the journal may write into the table: the
// tables the protocol and port settings store into (tags, comms blocks,
// system records). A journal entry for any other table is refused.
bool IsJournalledTable(int table);

class RecordJournal {
public:
    explicit RecordJournal(JournalledProject& db);
    // A change neither committed nor taken back writes nothing; one whose
    // Commit failed keeps what it wrote.
    ~RecordJournal();
    RecordJournal(const RecordJournal&) = delete;
    RecordJournal& operator=(const RecordJournal&) = delete;

    // Notes that the record is to be stored under the key, or the key's
    // record deleted, when the change is committed: nothing is written yet.
    // The key's record is read now for the journal; a read that fails gives
    // its code, and nothing is noted. A table outside IsJournalledTable:
    // DF_WRITE_ERROR. A key noted again is written once, with the later
    // bytes; a delete of a key without a record notes nothing. On a
    // read-only project the database refuses the write at once (saying why)
    // and no journal file is made.
    int Put(int table, std::uint32_t key, std::span<const std::uint8_t> bytes);
    int Delete(int table, std::uint32_t key);

    // Writes the change: the journal file whole and onto the disk, then the
    // records in the order they were noted, then the records onto the disk
    // and the journal file gone; true when all of it was written. A journal
    // file that cannot be had writes no record, and the database says why. A record whose write fails
    // stops it (the database says why): the records written before it stay,
    // and so does the journal file, for Undo to put them back.
    bool Commit();
    // Puts back, newest first, what every record written replaced, and the
    // project's modified flag when all of it is back; true then. What was
    // noted and not written is forgotten. The journal is empty and its file
    // gone (or marked done) afterwards either way.
    bool Undo();
    bool IsEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        int table;
        std::uint32_t key;
        // Nothing: the key had no record.
        std::optional<std::vector<std::uint8_t>> before;
        // What the write stores: nothing for a delete.
        std::optional<std::vector<std::uint8_t>> after;
    };

    // Reads what the key holds now and notes it, with what the write is to
    // store; false with the code when it cannot be read.
    bool Note(int table, std::uint32_t key, std::optional<std::span<const std::uint8_t>> after, int& code);
    // Creates the file with every entry, on the disk with its name in the
    // folder: 0, or the error's code when it cannot be had.
    int WriteJournal();
    // Puts the written tables onto the disk, then removes the file (or marks
    // it done when it cannot be removed) and closes it.
    void End();

    JournalledProject& db_;
    bool wasModified_;
    std::vector<Entry> entries_;
    std::set<int> written_;
    // Where each noted key's entry is.
    std::map<std::pair<int, std::uint32_t>, std::size_t> noted_;
    std::string path_;
    int handle_ = -1;
};

// What the opening of a project did with a journal file a stopped program
// left, for the database to tell the engineer.
struct JournalRollBack {
    using Record = std::pair<int, std::uint32_t>;  // table, key
    enum class Found {
        None,        // no journal: nothing to tell
        Unreadable,  // it could not be read (`reason`): nothing was put back, and it stays
        Whole,
        Damaged,     // cut short or damaged from byte `damagedAt` on: the entries before it were put back
        Done,        // marked done by an earlier opening: only removed, nothing to tell
        Unknown,     // not a journal this program reads: nothing was put back
        Foreign,     // written for another project (`project`): nothing was put back
    };
    // What became of the file after it was applied.
    enum class Left { Removed, MarkedDone, StillThere };
    // A record that could not be put back: the cause the put gave, else
    // the code of the read or put.
    struct Failure {
        int code = 0;
        std::string cause;
    };

    Found found = Found::None;
    std::string path;
    std::string project;
    std::size_t damagedAt = 0;
    std::set<Record> putBack;
    std::set<Record> changedSince;  // stored again after that change: left as they are
    std::set<Record> refused;       // of a table that change never writes
    std::map<Record, Failure> failed;
    Left left = Left::Removed;
    std::string reason;  // why it could not be read (Unreadable) or removed

    // Every record the journal covers holds again what it held before that
    // change.
    bool Whole() const { return found == Found::Whole && changedSince.empty() && refused.empty() && failed.empty(); }
};

// Run by the opening of a project, once its tables are open: a journal file
// left by a stopped program has the records it covers put back where they
// still hold what that change wrote, newest first, and is removed (or marked
// done when it cannot be). Failed puts are not said one by one: the answer
// holds them, with what was put back, what was not and why, and what became
// of the journal.
JournalRollBack RollBackRecordJournal(JournalledProject& db);

// Run instead by an opening that cannot write the project in `folder`: what
// the journal file there holds (`found`, `path`, `reason` when it cannot
// be read, `project`), read only. Nothing is put back, marked or removed:
// the file stays for the next opening that can write the project.
JournalRollBack LookAtRecordJournal(const std::string& folder);
