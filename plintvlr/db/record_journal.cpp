#include "plintvlr/db/record_journal.h"

#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_tables.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr char kMagic[4] = {'P', 'J', 'N', '2'};
constexpr char kDoneMagic[4] = {'P', 'J', 'N', 'D'};
constexpr std::size_t kMagicSize = sizeof kMagic;
constexpr std::size_t kEntryHead = 18;
// The entry's own check covers its head up to the check itself.
constexpr std::size_t kCheckedHead = 14;
constexpr std::uint8_t kHadRecord = 1;
constexpr std::uint8_t kGetsRecord = 2;

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// CRC-32 (the polynomial of zip and Ethernet), continued from `crc`.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0)
{
    crc = ~crc;
    for (std::uint8_t b : bytes)
        crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string ProjectOf(const std::string& folder)
{
    return folder.substr(folder.find_last_of('/') + 1);
}

std::string JournalPath(const JournalledProject& db)
{
    return db.GetProjectFolder().empty() ? std::string() : JoinPath(db.GetProjectFolder(), kRecordJournalFile);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::uint8_t> EncodeJournalHead(const std::string& project)
{
    const std::size_t n = std::min<std::size_t>(project.size(), 255);
    std::vector<std::uint8_t> head(kMagicSize + 1 + n + 4);
    std::memcpy(head.data(), kMagic, kMagicSize);
    head[kMagicSize] = static_cast<std::uint8_t>(n);
    std::memcpy(head.data() + kMagicSize + 1, project.data(), n);
    PutLe32(head.data() + kMagicSize + 1 + n, Crc32(std::span(head.data(), kMagicSize + 1 + n)));
    return head;
}

void EncodeEntryHead(std::uint8_t* head, int table, std::uint32_t key, bool had,
                     std::span<const std::uint8_t> before, std::optional<std::span<const std::uint8_t>> after)
{
    head[0] = static_cast<std::uint8_t>(table);
    PutLe32(head + 1, key);
    head[5] = static_cast<std::uint8_t>((had ? kHadRecord : 0) | (after ? kGetsRecord : 0));
    PutLe16(head + 6, static_cast<std::uint16_t>(before.size()));
    PutLe16(head + 8, static_cast<std::uint16_t>(after ? after->size() : 0));
    PutLe32(head + 10, after ? Crc32(*after) : 0);
    PutLe32(head + 14, Crc32(before, Crc32(std::span<const std::uint8_t>(head, kCheckedHead))));
}

// One write a journal covers, as read back.
struct JournalEntry {
    int table = 0;
    std::uint32_t key = 0;
    std::optional<std::span<const std::uint8_t>> before;  // nothing: the key had no record
    bool getsRecord = false;
    std::uint16_t afterLength = 0;
    std::uint32_t afterCheck = 0;
};

// What a journal file holds.
struct ParsedJournal {
    using Kind = JournalRollBack::Found;
    Kind kind = Kind::Unknown;
    std::string project;  // the project it was written for
    std::vector<JournalEntry> entries;  // oldest first
    std::size_t damagedAt = 0;  // where reading stopped (Damaged)
};

ParsedJournal ParseJournal(std::span<const std::uint8_t> file, const std::string& project)
{
    ParsedJournal journal;
    if (file.size() >= kMagicSize && std::memcmp(file.data(), kDoneMagic, kMagicSize) == 0) {
        journal.kind = ParsedJournal::Kind::Done;
        return journal;
    }
    if (!file.empty() && std::memcmp(file.data(), kMagic, std::min(file.size(), kMagicSize)) != 0)
        return journal;
    // The head is on the disk before the first record is written: one that
    // was cut short while it was written covers nothing.
    const std::vector<std::uint8_t> ownHead = EncodeJournalHead(project);
    if (file.size() < ownHead.size() && std::ranges::equal(file, std::span(ownHead).first(file.size()))) {
        journal.kind = ParsedJournal::Kind::Whole;
        journal.project = project;
        return journal;
    }
    // A head cut short or damaged names no project and no entry.
    const std::size_t headSize = file.size() > kMagicSize ? kMagicSize + 1 + file[kMagicSize] + 4 : 0;
    if (headSize == 0 || file.size() < headSize ||
        GetLe32(file.data() + headSize - 4) != Crc32(file.first(headSize - 4))) {
        journal.kind = ParsedJournal::Kind::Damaged;
        return journal;
    }
    const std::size_t n = file[kMagicSize];
    journal.project.assign(reinterpret_cast<const char*>(file.data()) + kMagicSize + 1, n);
    if (!SameName(journal.project, project)) {
        journal.kind = ParsedJournal::Kind::Foreign;
        return journal;
    }
    journal.kind = ParsedJournal::Kind::Whole;
    std::size_t at = headSize;
    while (at < file.size()) {
        const std::uint8_t* head = file.data() + at;
        const std::size_t left = file.size() - at;
        const std::size_t oldLength = left >= kEntryHead ? GetLe16(head + 6) : 0;
        if (left < kEntryHead || left - kEntryHead < oldLength || head[5] > (kHadRecord | kGetsRecord) ||
            GetLe32(head + 14) != Crc32(std::span(head + kEntryHead, oldLength),
                                        Crc32(std::span<const std::uint8_t>(head, kCheckedHead)))) {
            journal.kind = ParsedJournal::Kind::Damaged;
            journal.damagedAt = at;
            break;
        }
        JournalEntry entry;
        entry.table = head[0];
        entry.key = GetLe32(head + 1);
        if (head[5] & kHadRecord)
            entry.before = std::span(head + kEntryHead, oldLength);
        entry.getsRecord = (head[5] & kGetsRecord) != 0;
        entry.afterLength = GetLe16(head + 8);
        entry.afterCheck = GetLe32(head + 10);
        journal.entries.push_back(entry);
        at += kEntryHead + oldLength;
    }
    return journal;
}

using Record = JournalRollBack::Record;

// Puts back, newest first, what each entry's write replaced, where the
// record still holds what that write stored, and notes in `result` what
// became of each; the answer is the tables written. With `quiet`, failed
// puts are heard here for the result instead of a box each.
std::set<int> PutBack(JournalledProject& db, const std::vector<JournalEntry>& entries, bool quiet,
                      JournalRollBack& result)
{
    std::set<int> written;
    std::string cause;
    if (quiet)
        db.SetPutFailureListener([&cause](const std::string& why, const std::string&) { cause = why; });
    const DfRecordRoom room;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const Record ref{it->table, it->key};
        if (!IsJournalledTable(it->table)) {
            result.refused.insert(ref);
            continue;
        }
        std::uint16_t length = static_cast<std::uint16_t>(DfRecordRoom::kSize - 1);
        const int read = db.GetRecord(it->table, it->key, room.data(), length);
        if (read != DF_OK && read != DF_NOT_FOUND) {
            result.failed.insert_or_assign(ref, JournalRollBack::Failure{read, {}});
            continue;
        }
        const std::span<const std::uint8_t> now(room.data(), read == DF_OK ? length : 0);
        const bool holdsBefore = it->before ? read == DF_OK && std::ranges::equal(now, *it->before)
                                            : read == DF_NOT_FOUND;
        if (holdsBefore)
            continue;
        const bool holdsAfter = it->getsRecord ? read == DF_OK && length == it->afterLength &&
                                                     Crc32(now) == it->afterCheck
                                               : read == DF_NOT_FOUND;
        if (!holdsAfter) {
            result.changedSince.insert(ref);
            continue;
        }
        cause.clear();
        const int code = it->before ? db.PutRecord(it->table, it->key, it->before->data(),
                                                   static_cast<std::uint16_t>(it->before->size()))
                                    : db.DeleteRecord(it->table, it->key);
        written.insert(it->table);
        if (code == DF_OK || (!it->before && code == DF_NOT_FOUND)) {
            result.putBack.insert(ref);
            result.failed.erase(ref);
        } else {
            result.failed.insert_or_assign(ref, JournalRollBack::Failure{code, cause});
        }
    }
    // A record put back by an older entry was no longer "changed since".
    for (const Record& ref : result.putBack)
        result.changedSince.erase(ref);
    if (quiet)
        db.SetPutFailureListener({});
    return written;
}

// Marks a journal that is done but still there, so that it is never
// applied again.
bool MarkDone(int handle)
{
    return FileWriteAt(handle, kDoneMagic, kMagicSize, 0) == static_cast<long>(kMagicSize) && FileSync(handle);
}

// Puts the tables onto the disk before the journal that covers them goes.
// A handle of its own reaches what any handle of the file wrote.
void SyncTables(const JournalledProject& db, const std::set<int>& tables)
{
    for (int table : tables) {
        const int handle = FileOpen(db.TablePath(table), FileMode::ReadOnly);
        if (handle >= 0)
            FileSync(handle);
        FileClose(handle);
    }
}

}  // namespace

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
    if (!IsJournalledTable(table) || handle_ >= 0) {
        code = DF_WRITE_ERROR;
        return false;
    }
    auto copy = [](std::span<const std::uint8_t> bytes) { return std::vector<std::uint8_t>(bytes.begin(), bytes.end()); };
    // A key noted before keeps the old record read then: the journal must
    // hold what the disk holds.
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
    // A read-only project gets no journal file, nor one left there by a
    // stopped program overwritten: the database refuses the write itself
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

int RecordJournal::WriteJournal()
{
    path_ = JournalPath(db_);
    if (path_.empty())
        return ENOENT;
    std::vector<std::uint8_t> file = EncodeJournalHead(ProjectOf(db_.GetProjectFolder()));
    for (const Entry& e : entries_) {
        const std::span<const std::uint8_t> before = e.before ? std::span<const std::uint8_t>(*e.before)
                                                              : std::span<const std::uint8_t>();
        const std::size_t at = file.size();
        file.resize(at + kEntryHead);
        EncodeEntryHead(file.data() + at, e.table, e.key, e.before.has_value(), before,
                        e.after ? std::optional(std::span<const std::uint8_t>(*e.after)) : std::nullopt);
        file.insert(file.end(), before.begin(), before.end());
    }
    errno = 0;
    handle_ = FileCreate(path_);
    if (handle_ < 0)
        return errno ? errno : EIO;
    // One write: a stop of the program leaves the file with whole entries
    // and at most one cut short, before any record is written. The file's
    // name in its folder goes onto the disk too, or a power failure could
    // lose the whole journal.
    const int folder = FileOpen(db_.GetProjectFolder(), FileMode::ReadOnly);
    errno = 0;
    const bool kept = FileWriteAt(handle_, file.data(), file.size(), 0) == static_cast<long>(file.size()) &&
                      FileSync(handle_) && folder >= 0 && FileSync(folder);
    const int error = kept ? 0 : errno ? errno : EIO;
    FileClose(folder);
    if (!kept) {
        FileDelete(path_);
        FileClose(handle_);
        handle_ = -1;
    }
    return error;
}

bool RecordJournal::Commit()
{
    if (handle_ >= 0)
        return false;  // committed already, and stopped by a failed write
    if (entries_.empty())
        return true;
    if (const int error = WriteJournal()) {
        db_.TellJournalNotWritten(JournalPath(db_), error);
        entries_.clear();
        noted_.clear();
        return false;
    }
    noted_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const int code = e.after ? db_.PutRecord(e.table, e.key, e.after->data(),
                                                 static_cast<std::uint16_t>(e.after->size()))
                                 : db_.DeleteRecord(e.table, e.key);
        if (code != DF_OK && !(code == DF_NOT_FOUND && !e.after)) {
            // A failed write left its record as it was: only the ones
            // before it are to be put back.
            written_.insert(e.table);
            entries_.resize(i);
            return false;
        }
        written_.insert(e.table);
    }
    entries_.clear();
    End();
    return true;
}

bool RecordJournal::Undo()
{
    noted_.clear();
    if (handle_ < 0) {
        // Nothing was written.
        entries_.clear();
        return true;
    }
    std::vector<JournalEntry> entries;
    for (const Entry& e : entries_) {
        JournalEntry entry;
        entry.table = e.table;
        entry.key = e.key;
        if (e.before)
            entry.before = std::span<const std::uint8_t>(*e.before);
        if (e.after) {
            entry.getsRecord = true;
            entry.afterLength = static_cast<std::uint16_t>(e.after->size());
            entry.afterCheck = Crc32(*e.after);
        }
        entries.push_back(entry);
    }
    JournalRollBack result;
    result.found = JournalRollBack::Found::Whole;
    PutBack(db_, entries, false, result);
    entries_.clear();
    // What could not be put back stays as the engineer is told; the journal
    // goes all the same.
    End();
    if (result.Whole())
        db_.SetModified(wasModified_);
    return result.Whole();
}

void RecordJournal::End()
{
    if (handle_ < 0)
        return;
    SyncTables(db_, written_);
    written_.clear();
    if (!FileDelete(path_))
        MarkDone(handle_);
    FileClose(handle_);
    handle_ = -1;
}

JournalRollBack LookAtRecordJournal(const std::string& folder)
{
    JournalRollBack result;
    result.path = JoinPath(folder, kRecordJournalFile);
    if (!FileExists(result.path))
        return result;
    result.left = JournalRollBack::Left::StillThere;
    std::string contents;
    errno = 0;
    if (!ReadWholeFile(result.path, contents)) {
        result.found = JournalRollBack::Found::Unreadable;
        result.reason = FileErrorText(result.path, errno ? errno : EIO);
        return result;
    }
    const ParsedJournal journal = ParseJournal(
        std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()), ProjectOf(folder));
    result.found = journal.kind;
    result.project = journal.project;
    result.damagedAt = journal.damagedAt;
    return result;
}

JournalRollBack RollBackRecordJournal(JournalledProject& db)
{
    JournalRollBack result;
    result.path = JournalPath(db);
    if (result.path.empty() || !FileExists(result.path))
        return result;
    std::string contents;
    errno = 0;
    if (!ReadWholeFile(result.path, contents)) {
        // The only way back there is: it stays for an opening that can read it.
        result.found = JournalRollBack::Found::Unreadable;
        result.left = JournalRollBack::Left::StillThere;
        result.reason = FileErrorText(result.path, errno ? errno : EIO);
        return result;
    }
    const ParsedJournal journal =
        ParseJournal(std::span(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size()),
                     ProjectOf(db.GetProjectFolder()));
    result.found = journal.kind;
    result.project = journal.project;
    result.damagedAt = journal.damagedAt;
    if (journal.kind == JournalRollBack::Found::Done) {
        // Said when it was done; it goes now if it can.
        FileDelete(result.path);
        return result;
    }
    std::set<int> written;
    if (journal.kind == JournalRollBack::Found::Whole || journal.kind == JournalRollBack::Found::Damaged)
        written = PutBack(db, journal.entries, true, result);
    // The records put back reach the disk before the journal goes.
    SyncTables(db, written);

    errno = 0;
    if (!FileDelete(result.path)) {
        result.reason = FileErrorText(result.path, errno ? errno : EIO);
        const int handle = FileOpen(result.path, FileMode::ReadWrite);
        const bool marked = handle >= 0 && MarkDone(handle);
        FileClose(handle);
        result.left = marked ? JournalRollBack::Left::MarkedDone : JournalRollBack::Left::StillThere;
    }
    return result;
}
