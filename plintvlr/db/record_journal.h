#pragma once
// RecordJournal: writes records of the open project one by one while keeping
// what each key held before, so that a change made of several records (the
// protocol and port settings) is kept or taken back whole.
//
// What a key held goes into the journal file in the project's folder before
// the key is written, and the file is removed once the change is kept or
// taken back. So there are two ways back:
// - in the running program, a write that fails: Undo puts back, newest
//   first, what the writes before it replaced;
// - a program stopped half way (killed, a crash): the file is still there
//   when the project is next opened, and the opening puts the old records
//   back from it (RollBackRecordJournal) and says so.
//
// The journal file: the 4 bytes "PJNL", then one entry per write, appended
// before the write is done:
//
//   0  u8   table                  6  u16  length of the old record
//   1  u32  key                    8  u16  check: the two's complement of
//   5  u8   1 the key had a record,           the 16-bit sum of bytes 0-7
//           0 it had none                     and the old record's bytes
//  10  the old record's bytes
//
// An entry cut short or failing its check ends the journal: it is the one a
// stopped program was appending, and its record was not written yet.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class adatabase;

// The journal file's name in the project's folder.
inline constexpr const char* kRecordJournalFile = "dtb-undo.jnl";

class RecordJournal {
public:
    explicit RecordJournal(adatabase& db);
    // A journal neither kept nor taken back keeps what was written.
    ~RecordJournal();
    RecordJournal(const RecordJournal&) = delete;
    RecordJournal& operator=(const RecordJournal&) = delete;

    // Stores the record under the key, or deletes the key's record. The
    // database's code; a record whose old contents cannot be read or kept in
    // the journal file is not written (it could not be put back), with
    // DF_WRITE_ERROR for the file or the read's code.
    int Put(int table, std::uint32_t key, std::span<const std::uint8_t> bytes);
    int Delete(int table, std::uint32_t key);

    // Puts back, newest first, what every write replaced, and the project's
    // modified flag when all of it is back; true then. The journal is empty
    // and its file gone afterwards either way.
    bool Undo();
    // Keeps what was written: the journal forgets it and its file goes.
    void Commit();
    bool IsEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        int table;
        std::uint32_t key;
        // Nothing: the key had no record.
        std::optional<std::vector<std::uint8_t>> before;
    };

    // Reads what the key holds now and appends it to the journal file; false
    // with the code when it cannot be read or kept.
    bool Remember(int table, std::uint32_t key, int& code);
    // Creates the file with its magic: false when it cannot be had.
    bool Begin();
    bool Append(const std::uint8_t* head, std::span<const std::uint8_t> before);
    // Closes and removes the file.
    void End();

    adatabase& db_;
    bool wasModified_;
    std::vector<Entry> entries_;
    std::string path_;
    int handle_ = -1;
    std::int64_t end_ = 0;
};

// Run by the opening of a project, once its tables are open: a journal file
// left by a stopped program has its records put back, newest first, and is
// removed, and one message says that the change was taken back (or what could
// not be put back). Nothing happens without a journal file.
void RollBackRecordJournal(adatabase& db);
