#include "plintvlr/db/record_journal.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/journal_string_ids.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_string_ids.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char kMagic[4] = {'P', 'J', 'N', 'L'};
constexpr std::size_t kEntryHead = 10;

std::string JournalPath(const adatabase& db)
{
    return db.GetProjectFolder().empty() ? std::string() : JoinPath(db.GetProjectFolder(), kRecordJournalFile);
}

// The check of an entry: over its first 8 bytes and the old record's bytes.
std::uint16_t EntryCheck(const std::uint8_t* head, std::span<const std::uint8_t> before)
{
    return static_cast<std::uint16_t>(DfChecksum(head, 8) +
                                      DfChecksum(before.data(), static_cast<std::uint16_t>(before.size())));
}

void EncodeHead(std::uint8_t* head, int table, std::uint32_t key, bool had, std::span<const std::uint8_t> before)
{
    head[0] = static_cast<std::uint8_t>(table);
    PutLe32(head + 1, key);
    head[5] = had ? 1 : 0;
    PutLe16(head + 6, static_cast<std::uint16_t>(before.size()));
    PutLe16(head + 8, EntryCheck(head, before));
}

struct JournalEntry {
    int table = 0;
    std::uint32_t key = 0;
    bool had = false;
    std::span<const std::uint8_t> before;
};

// The whole entries of a journal file's contents, oldest first.
std::vector<JournalEntry> ParseJournal(std::span<const std::uint8_t> file)
{
    std::vector<JournalEntry> entries;
    if (file.size() < sizeof kMagic || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return entries;
    std::size_t at = sizeof kMagic;
    while (file.size() - at >= kEntryHead) {
        const std::uint8_t* head = file.data() + at;
        const std::size_t length = GetLe16(head + 6);
        if (file.size() - at - kEntryHead < length || head[5] > 1)
            break;
        const std::span<const std::uint8_t> before(head + kEntryHead, length);
        if (GetLe16(head + 8) != EntryCheck(head, before))
            break;
        entries.push_back({head[0], GetLe32(head + 1), head[5] == 1, before});
        at += kEntryHead + length;
    }
    return entries;
}

}  // namespace

RecordJournal::RecordJournal(adatabase& db) : db_(db), wasModified_(db.IsModified()) {}

RecordJournal::~RecordJournal()
{
    if (handle_ >= 0)
        Commit();
}

bool RecordJournal::Begin()
{
    if (handle_ >= 0)
        return true;
    path_ = JournalPath(db_);
    if (path_.empty())
        return false;
    handle_ = FileCreate(path_);
    if (handle_ < 0)
        return false;
    if (FileWriteAt(handle_, kMagic, sizeof kMagic, 0) != static_cast<long>(sizeof kMagic)) {
        End();
        return false;
    }
    end_ = sizeof kMagic;
    return true;
}

bool RecordJournal::Append(const std::uint8_t* head, std::span<const std::uint8_t> before)
{
    // The head and the bytes lie together when the bytes were read behind
    // the head's room; one write then keeps the entry.
    const bool together = before.empty() || before.data() == head + kEntryHead;
    bool written = together ? FileWriteAt(handle_, head, kEntryHead + before.size(), end_) ==
                                  static_cast<long>(kEntryHead + before.size())
                            : FileWriteAt(handle_, head, kEntryHead, end_) == static_cast<long>(kEntryHead) &&
                                  FileWriteAt(handle_, before.data(), before.size(),
                                              end_ + static_cast<std::int64_t>(kEntryHead)) ==
                                      static_cast<long>(before.size());
    if (!written) {
        // What a failed write left behind the last whole entry must not pass
        // for one.
        FileTruncate(handle_, end_);
        return false;
    }
    end_ += static_cast<std::int64_t>(kEntryHead + before.size());
    return true;
}

bool RecordJournal::Remember(int table, std::uint32_t key, int& code)
{
    if (!Begin()) {
        code = DF_WRITE_ERROR;
        return false;
    }
    // The old record is read behind the room of its entry's head, so that
    // head and bytes go to the file in one write; only a record longer than
    // what is left of the room needs one of its own.
    const DfRecordRoom room;
    std::uint8_t* head = room.data();
    std::uint8_t* data = head + kEntryHead;
    std::uint16_t length = static_cast<std::uint16_t>(DfRecordRoom::kSize - kEntryHead);
    code = db_.GetRecord(table, key, data, length);
    std::unique_ptr<std::uint8_t[]> large;
    if (code == DF_BUFFER_SMALL) {
        large = std::make_unique_for_overwrite<std::uint8_t[]>(0xFFFF);
        data = large.get();
        length = 0xFFFF;
        code = db_.GetRecord(table, key, data, length);
    }
    if (code != DF_OK && code != DF_NOT_FOUND)
        return false;
    const bool had = code == DF_OK;
    const std::span<const std::uint8_t> before(data, had ? length : 0);
    EncodeHead(head, table, key, had, before);
    if (!Append(head, before)) {
        code = DF_WRITE_ERROR;
        return false;
    }
    code = DF_OK;
    entries_.push_back({table, key, had ? std::optional(std::vector<std::uint8_t>(before.begin(), before.end()))
                                        : std::nullopt});
    return true;
}

int RecordJournal::Put(int table, std::uint32_t key, std::span<const std::uint8_t> bytes)
{
    int code = DF_OK;
    if (!Remember(table, key, code))
        return code;
    code = db_.PutRecord(table, key, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    // A failed write left the record as it was: nothing to put back. Its
    // entry stays in the file, where putting it back is harmless.
    if (code != DF_OK)
        entries_.pop_back();
    return code;
}

int RecordJournal::Delete(int table, std::uint32_t key)
{
    int code = DF_OK;
    if (!Remember(table, key, code))
        return code;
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
        whole = whole && (code == DF_OK || (!it->before && code == DF_NOT_FOUND));
    }
    entries_.clear();
    // What could not be put back stays as the engineer is told; a journal
    // left behind would put it back at the next opening, over whatever was
    // stored in between.
    End();
    if (whole)
        db_.SetModified(wasModified_);
    return whole;
}

void RecordJournal::Commit()
{
    entries_.clear();
    End();
}

void RecordJournal::End()
{
    if (handle_ < 0)
        return;
    // A file that cannot be removed is emptied: a journal without entries
    // puts nothing back.
    if (!FileDelete(path_))
        FileTruncate(handle_, 0);
    FileClose(handle_);
    handle_ = -1;
    end_ = 0;
}

void RollBackRecordJournal(adatabase& db)
{
    const std::string path = JournalPath(db);
    if (path.empty() || !FileExists(path))
        return;
    std::string contents;
    ReadWholeFile(path, contents);
    const std::vector<JournalEntry> entries =
        ParseJournal(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()));
    // The puts speak once, below, not in a box each.
    std::string causes;
    db.SetPutFailureListener([&causes](const std::string& cause, const std::string&) {
        if (causes.find(cause) == std::string::npos)
            causes += cause + "\n";
    });
    bool whole = true;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const int code = it->had ? db.PutRecord(it->table, it->key, it->before.data(),
                                                static_cast<std::uint16_t>(it->before.size()))
                                 : db.DeleteRecord(it->table, it->key);
        if (code != DF_OK && (it->had || code != DF_NOT_FOUND)) {
            whole = false;
            if (causes.empty())
                causes = std::string(Str(kStrDatabaseProblem)) + "\n";
        }
    }
    db.SetPutFailureListener({});
    // Once is enough: the next opening finds no journal, whatever could not
    // be put back now.
    FileDelete(path);
    const std::string& folder = db.GetProjectFolder();
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    std::vector<char> text(project.size() + causes.size() + 512);
    if (whole)
        std::snprintf(text.data(), text.size(), Str(kStrJournalTakenBack), project.c_str());
    else
        std::snprintf(text.data(), text.size(), Str(kStrJournalNotAllTakenBack), project.c_str(), causes.c_str());
    AppMessageBox(GetMainWindowHandle(), text.data(), Str(kStrJournalCaption), MB_ICONEXCLAMATION);
}
