/*
 * Before each Put or Delete, Remember reads what the key held and pushes it as an entry; a failed
 * write pops its entry again. Undo replays the entries newest first and Commit just drops them,
 * and the modified flag seen at construction is restored only after a complete undo.
 */
#include "plintvlr/comms/record_journal.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"

RecordJournal::RecordJournal(adatabase& db) : db_(db), wasModified_(db.IsModified()) {}

bool RecordJournal::Remember(int table, std::uint32_t key, int& code)
{
    // 0xFFFF bytes hold the longest record a 16-bit length can give.
    std::vector<std::uint8_t> buffer(0xFFFF);
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    code = db_.GetRecord(table, key, buffer.data(), length);
    if (code == DF_NOT_FOUND) {
        entries_.push_back({table, key, std::nullopt});
        return true;
    }
    if (code != DF_OK)
        return false;
    buffer.resize(length);
    entries_.push_back({table, key, std::move(buffer)});
    return true;
}

int RecordJournal::Put(int table, std::uint32_t key, std::span<const std::uint8_t> bytes)
{
    int code = DF_OK;
    if (!Remember(table, key, code))
        return code;
    code = db_.PutRecord(table, key, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    // A failed write left the record as it was: nothing to put back.
    if (code != DF_OK)
        entries_.pop_back();
    return code;
}

int RecordJournal::Delete(int table, std::uint32_t key)
{
    int code = DF_OK;
    if (!Remember(table, key, code))
        return code;
    // The key held no record: nothing is deleted and nothing needs putting back.
    if (!entries_.back().before) {
        entries_.pop_back();
        return DF_OK;
    }
    code = db_.DeleteRecord(table, key);
    if (code != DF_OK)
        entries_.pop_back();
    return code;
}

bool RecordJournal::Undo()
{
    bool whole = true;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const int code = it->before ? db_.PutRecord(it->table, it->key, it->before->data(),
                                                    static_cast<std::uint16_t>(it->before->size()))
                                    : db_.DeleteRecord(it->table, it->key);
        // A record that was absent and is already gone counts as put back.
        whole = whole && (code == DF_OK || (!it->before && code == DF_NOT_FOUND));
    }
    entries_.clear();
    // After a partial undo the flag stays as the writes left it.
    if (whole)
        db_.SetModified(wasModified_);
    return whole;
}
