#pragma once
// RecordJournal: writes records of the open project one by one while
// remembering what each key held before, so that a change made of several
// records can be taken back whole when one of its writes fails. The keyed
// record file leaves a record as it was when its own write fails; the
// journal puts back the ones written before it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class adatabase;

class RecordJournal {
public:
    explicit RecordJournal(adatabase& db);

    // Stores the record under the key, or deletes the key's record. The
    // database's code; a record whose old contents cannot be read is not
    // written (it could not be put back), with the read's code.
    int Put(int table, std::uint32_t key, std::span<const std::uint8_t> bytes);
    int Delete(int table, std::uint32_t key);

    // Puts back, newest first, what every write replaced, and the project's
    // modified flag when all of it is back; true then. The journal is empty
    // afterwards either way.
    bool Undo();
    // Keeps what was written: the journal forgets it.
    void Commit() { entries_.clear(); }
    bool IsEmpty() const { return entries_.empty(); }

private:
    struct Entry {
        int table;
        std::uint32_t key;
        // Nothing: the key had no record.
        std::optional<std::vector<std::uint8_t>> before;
    };

    // What the key holds now; false when it cannot be read.
    bool Remember(int table, std::uint32_t key, int& code);

    adatabase& db_;
    bool wasModified_;
    std::vector<Entry> entries_;
};
