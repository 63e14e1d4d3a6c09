#include "plintvlr/db/record_journal.h"

#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_tables.h"

#include <algorithm>

bool IsJournalledTable(int table)
{
    return table == kTableAnalogTags || table == kTableDigitalTags || table == kTableCommsBlocks ||
           table == kTableSystem;
}

RecordJournal::RecordJournal(JournalledProject& db) : db_(db), wasModified_(db.IsModified()) {}

RecordJournal::~RecordJournal()
{
    End();
}

bool RecordJournal::Note(int table, std::uint32_t key, std::optional<std::span<const std::uint8_t>> after,
                         int& code)
{
    code = DF_OK;
    if (!IsJournalledTable(table) || command_) {
        code = DF_WRITE_ERROR;
        return false;
    }
    auto copy = [](std::span<const std::uint8_t> bytes) { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); };
    // A key noted before keeps the old record read then: Undo must put back
    // what the disk held.
    if (const auto it = noted_.find({table, key}); it != noted_.end()) {
        entries_[it->second].after = after ? std::optional(copy(*after)) : std::nullopt;
        return true;
    }
    // The room holds the longest record there can be.
    const DfRecordRoom room;
    std::uint16_t length = static_cast<std::uint16_t>(DfRecordRoom::kSize - 1);
    code = db_.GetRecord(table, key, room.data(), length);
    if (code != DF_OK && code != DF_NOT_FOUND)
        return false;
    const bool had = code == DF_OK;
    code = DF_OK;
    const std::span<const std::uint8_t> before(room.data(), had ? length : 0);
    // Nothing to delete, or the bytes stored already: nothing to write.
    if (!had && !after)
        return true;
    if (had && after && std::ranges::equal(before, *after))
        return true;
    noted_.emplace(std::pair(table, key), entries_.size());
    entries_.push_back({table, key, had ? std::optional(copy(before)) : std::nullopt,
                        after ? std::optional(copy(*after)) : std::nullopt});
    return true;
}

int RecordJournal::Put(int table, std::uint32_t key, std::span<const std::uint8_t> bytes)
{
    // A read-only project takes no write: the database refuses it itself
    // and says why.
    if (db_.IsReadOnly())
        return IsJournalledTable(table)
                   ? db_.PutRecord(table, key, bytes.data(), static_cast<std::uint16_t>(bytes.size()))
                   : DF_WRITE_ERROR;
    int code = DF_OK;
    Note(table, key, bytes, code);
    return code;
}

int RecordJournal::Delete(int table, std::uint32_t key)
{
    if (db_.IsReadOnly()) {
        const int code = IsJournalledTable(table) ? db_.DeleteRecord(table, key) : DF_WRITE_ERROR;
        return code == DF_NOT_FOUND ? DF_OK : code;
    }
    int code = DF_OK;
    Note(table, key, std::nullopt, code);
    return code;
}

bool RecordJournal::Commit()
{
    if (command_ || takenBack_)
        return false;  // committed already, and stopped by a failed write
    if (entries_.empty())
        return true;
    noted_.clear();
    command_ = std::make_unique<TableCommand>(db_);
    // The tables it writes are known now: their old bytes reach the journal
    // with its first wait for the disk, not each range with one of its own.
    std::vector<int> tables;
    for (const Entry& e : entries_)
        if (std::find(tables.begin(), tables.end(), e.table) == tables.end())
            tables.push_back(e.table);
    command_->WillWrite(tables);
    for (const Entry& e : entries_) {
        const int code = e.after ? db_.PutRecord(e.table, e.key, e.after->data(),
                                                 static_cast<std::uint16_t>(e.after->size()))
                                 : db_.DeleteRecord(e.table, e.key);
        if (code != DF_OK && !(code == DF_NOT_FOUND && !e.after)) {
            // The command is refused whole: what it wrote before this
            // write is put back at once, from its journal.
            entries_.clear();
            takenBack_ = command_->Abandon();
            command_.reset();
            return false;
        }
    }
    entries_.clear();
    return End();
}

bool RecordJournal::Undo()
{
    noted_.clear();
    entries_.clear();
    if (!takenBack_)
        return true;  // nothing was written, or all of it is stored
    // A refused Commit put back what it wrote: whole, unless said otherwise.
    const bool whole = *takenBack_;
    if (whole)
        db_.SetModified(wasModified_);
    return whole;
}

bool RecordJournal::End()
{
    if (!command_)
        return true;
    const bool stored = command_->Finish();
    command_.reset();
    return stored;
}
