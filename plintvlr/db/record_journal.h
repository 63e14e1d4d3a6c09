#pragma once
// RecordJournal: writes a change made of several records of the open
// project (the protocol and port settings) as one command, so that it is
// kept or taken back whole.
//
// The change's writes are noted first, with what each key holds before;
// Commit then writes the records in the order they were noted, all of them
// within one TableCommand (table_journal.h), whose journal keeps the old
// bytes of every table it changes: a program or system stopped half way
// leaves the tables as before the change at the next opening, and a change
// answered stored is on the disk. A write that fails refuses the command
// whole: what the writes before it changed is put back at once from the
// command's journal, and Undo answers whether all of it is back.

#include "plintvlr/db/journalled_project.h"
#include "plintvlr/db/table_journal.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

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

    // Writes the records in the order they were noted, as one command:
    // true when all of it was written and is on the disk. A record whose
    // write fails stops it (the database says why, also when it was the
    // journal that could not be written), and the command is put back
    // whole at once.
    bool Commit();
    // After a Commit that failed: whether everything it wrote is back (the
    // project's modified flag too, then); when it could not all be put
    // back, the project was made read-only and told why. What was noted
    // and not written is forgotten. True when nothing was written.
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
    // Ends the command: the tables it wrote onto the disk and its journal
    // gone.
    bool End();

    JournalledProject& db_;
    bool wasModified_;
    std::vector<Entry> entries_;
    // Where each noted key's entry is.
    std::map<std::pair<int, std::uint32_t>, std::size_t> noted_;
    // The command a Commit opened, until it ends.
    std::unique_ptr<TableCommand> command_;
    // A Commit refused: whether what it wrote is all back.
    std::optional<bool> takenBack_;
};
