#include "plintvlr/db/adatabase.h"

#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase_parts.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/deleted_numbers.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/id_counter.h"
#include "plintvlr/db/journal_string_ids.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {


// Whether the key's record in the open file holds these bytes (no record,
// for none).
bool FileHoldsRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length)
{
    std::uint32_t position = 0;
    std::uint16_t stored = 0;
    const bool existed = DfRecordInfo(handle, key, position, stored) == DF_OK;
    if (length == 0)
        return !existed;  // a put of nothing deletes
    if (!existed || stored != length)
        return false;
    const DfRecordRoom old;
    std::uint16_t n = length;
    return DfReadRecord(handle, key, old.data(), n) == DF_OK && n == length &&
           std::memcmp(old.data(), data, length) == 0;
}

// Tables whose totals the walks in key order rebuild.
bool IsCountedByWalk(int table)
{
    return table == 1 || table == 2 || table == 3 || table == 10 || table == 11 || table == 15;
}

}  // namespace

namespace adatabase_detail {

bool IsValidTable(int table)
{
    for (int t : kProjectTables)
        if (t == table)
            return true;
    return false;
}

}  // namespace adatabase_detail

using namespace adatabase_detail;

std::string TableFileName(int table)
{
    // "dtb-%02X.db3", spelt out: every put and every journalled write asks
    // for it, and a formatted print costs more than the rest of the name.
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    const unsigned byte = static_cast<unsigned>(table) & 0xFFu;
    return {'d', 't', 'b', '-', kHexDigits[byte >> 4], kHexDigits[byte & 0xFu], '.', 'd', 'b', '3'};
}

bool IsValidProjectName(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos)
        return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

adatabase::adatabase()
{
    handles_.fill(-1);
    SetFolder({});
}

adatabase::~adatabase()
{
    Close();
}

std::string adatabase::ProjectFolderFor(std::string_view name)
{
    return ResolveProgramPath(JoinPath(JoinPath(_QSglobals.GetProgramDirectory(), "DBASE"), name));
}

int adatabase::HandleOf(int table) const
{
    return table >= 0 && table < static_cast<int>(handles_.size()) ? handles_[table] : -1;
}

void adatabase::SetFolder(const std::string& folder)
{
    folder_ = folder;
    for (std::size_t table = 0; table < tablePaths_.size(); ++table)
        tablePaths_[table] = JoinPath(folder_, TableFileName(static_cast<int>(table)));
}

std::string adatabase::TablePath(int table) const
{
    if (table >= 0 && static_cast<std::size_t>(table) < tablePaths_.size())
        return tablePaths_[static_cast<std::size_t>(table)];
    return JoinPath(folder_, TableFileName(table));
}

int adatabase::LiveHandle(int table)
{
    if (IsValidTable(table) && lost_[table] && handles_[table] < 0) {
        Hold(table, DfOpen(TablePath(table)));
        if (handles_[table] < 0)
            Hold(table, DfOpenReadOnly(TablePath(table)));
        lost_[table] = handles_[table] < 0;
    }
    return HandleOf(table);
}

void adatabase::Hold(int table, int handle)
{
    handles_[table] = handle;
    identities_[table] = FileIdentityOf(handle);
}

int adatabase::PutRecord(int table, std::uint32_t key, const void* data, std::uint16_t length)
{
    return Put(table, key, data, length, true);
}

int adatabase::PutFixedRecord(int table, std::uint32_t key, const void* data, std::uint16_t length)
{
    return Put(table, key, data, length, false);
}

int adatabase::Put(int table, std::uint32_t key, const void* data, std::uint16_t length, bool numberGiven)
{
    LiveHandle(table);
    if (const Refusal refusal = ChangeRefusal(table); !refusal.reason.empty()) {
        TellRefusal(refusal, table, false);
        return DF_WRITE_ERROR;
    }
    // A read-only project takes no write: a put of the bytes the record
    // holds already is none, anything else is refused with the reason.
    if (readOnly_) {
        if (!HoldsRecord(table, key, data, length))
            return RefuseReadOnly(kStrReadOnlyNotSaved, false);
        CheckSize();
        return DF_OK;
    }
    if (damagedChain_[table]) {
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrDamagedChainNotSaved), TablePath(table).c_str());
        TellPutFailed(text, text);
        return DF_WRITE_ERROR;
    }
    // The keyed record file replaces the key's record itself, and leaves
    // the old one in place when the write fails; deleting it here first
    // would lose it on a failed write. A put of nothing deletes. The put is
    // a command of its own, put back unless it succeeds, or part of the one
    // running; a command refused already (and said) takes no more.
    TableCommand command(*this);
    if (command.IsRefused())
        return DF_WRITE_ERROR;
    // A put of nothing deletes, and makes no record.
    if (const std::string held = numberGiven && length ? NumberHeldRefusal(table, key) : std::string();
        !held.empty()) {
        TellPutFailed(held, held);
        return DF_WRITE_ERROR;
    }
    errno = 0;
    DfWriteOutcome outcome;
    const int code = DfWriteRecord(handles_[table], key, data, length, outcome);
    if (code != DF_OK) {
        const int error = errno;
        if (const int journal = command.JournalError())
            TellJournalNotWritten(command.JournalErrorFile(), journal);
        else
            TellPutFailed(error ? std::strerror(error) : Str(kStrDatabaseProblem),
                          RecordNotChanged(kStrRecordNotWritten, table, code, error));
        return code;
    }
    // The record held these bytes already: nothing was written, and the
    // table file stays as it is.
    if (!outcome.changed) {
        CheckSize();
        return DF_OK;
    }
    // Stored with the record, in its command: a number whose record goes
    // while something names it, or is made again once nothing does.
    if (numberGiven && !(length == 0 ? NoteDeletedNumber(table, key)
                                     : outcome.existed || ForgetDeletedNumber(table, key))) {
        command.Abandon();
        return DF_WRITE_ERROR;
    }
    // The name was found to name the file written just before the write
    // (ChangeRefusal), so the file is not opened again after it: a put
    // costs no open, and the table's handle keeps its index. Stored once it
    // is on the disk: a command whose journal stays was taken back, and
    // said.
    if (!command.Finish())
        return DF_WRITE_ERROR;
    modified_ = true;
    if (length == 0)
        totals_[table] -= CountedSize(table, outcome.oldLength);
    else if (outcome.existed)
        totals_[table] += static_cast<std::int32_t>(length) - outcome.oldLength;
    else
        totals_[table] += CountedSize(table, length);
    CheckSize();
    return code;
}

namespace {

// The handle of a file beside the tables (the recipe counter file, the
// deleted numbers) while a write of it is under way, and its path, so that
// the running command's journal covers it as it covers the tables. The
// program writes on one thread, one file at a time.
int g_sideFileWritten = -1;
std::string g_sideFilePath;

}  // namespace

std::string adatabase::JournalledFileOf(int handle) const
{
    if (handle < 0)
        return {};
    for (int table : kProjectTables)
        if (handles_[table] == handle)
            return TablePath(table);
    if (handle == g_sideFileWritten)
        return g_sideFilePath;
    return {};
}

int adatabase::GetRecord(int table, std::uint32_t key, void* buffer, std::uint16_t& length)
{
    int handle = LiveHandle(table);
    if (handle < 0)
        return DF_READ_ERROR;
    return DfReadRecord(handle, key, buffer, length);
}

int adatabase::NextRecord(int table, bool first, void* buffer, std::uint16_t& length, std::uint32_t& key,
                          std::uint32_t& position)
{
    int handle = LiveHandle(table);
    if (handle < 0)
        return DF_READ_ERROR;
    if (!first && position == 0)
        return DF_NOT_FOUND;
    int code = first ? DfFirstRecord(handle, buffer, length, key, position)
                     : DfNextRecord(handle, buffer, length, key, position);
    if (IsCountedByWalk(table)) {
        // A walk from the first record counts the table afresh, so that the
        // total is what the table holds now.
        if (first)
            totals_[table] = 0;
        if (code == DF_OK)
            totals_[table] += CountedSize(table, length);
    }
    return code;
}

int adatabase::DeleteRecord(int table, std::uint32_t key)
{
    LiveHandle(table);
    if (const Refusal refusal = ChangeRefusal(table); !refusal.reason.empty()) {
        TellRefusal(refusal, table, true);
        return DF_READ_ERROR;
    }
    const int handle = handles_[table];
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    errno = 0;
    int code = DfRecordInfo(handle, key, position, length);
    if (code == DF_NOT_FOUND)
        return code;
    if (code == DF_OK && readOnly_)
        return RefuseReadOnly(kStrReadOnlyNotDeleted, true);
    // A refused delete says which table and why, as a refused put does.
    if (code == DF_OK && damagedChain_[table]) {
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrDamagedChainNotDeleted), TablePath(table).c_str());
        TellDeleteFailed(text);
        return DF_WRITE_ERROR;
    }
    TableCommand command(*this);
    if (command.IsRefused())
        return DF_WRITE_ERROR;
    if (code == DF_OK) {
        errno = 0;
        code = DfDeleteRecord(handle, key);
    }
    if (code != DF_OK) {
        if (const int journal = command.JournalError()) {
            const std::string cause = FileErrorText(command.JournalErrorFile(), journal);
            char text[1024];
            std::snprintf(text, sizeof text, Str(kStrJournalNotWritten), cause.c_str());
            TellDeleteFailed(text);
        } else {
            TellDeleteFailed(RecordNotChanged(kStrRecordNotDeleted, table, code, errno));
        }
        return code;
    }
    if (!NoteDeletedNumber(table, key)) {
        command.Abandon();
        return DF_WRITE_ERROR;
    }
    if (!command.Finish())
        return DF_WRITE_ERROR;
    modified_ = true;
    totals_[table] -= CountedSize(table, length);
    CheckSize();
    return code;
}

adatabase::HeldNumbers adatabase::CollectHeldNumbers()
{
    HeldNumbers held;
    CollectStoredUses([&](UseKind kind, std::uint32_t number, const std::string& where) {
        std::vector<std::string>& places = held[{kind, number}];
        if (std::find(places.begin(), places.end(), where) == places.end())
            places.push_back(where);
    });
    return held;
}

std::vector<std::string> adatabase::HoldersOfNumber(int table, std::uint32_t key)
{
    // The references are those of the open project: a project opened
    // beside it (a copy being made) is not theirs.
    const std::optional<UseKind> kind = NumberedKindOf(table);
    if (!kind || !IsCurrentDatabase() || !DeletedNamedNumbers().contains({*kind, key}))
        return {};
    std::uint32_t position = 0;
    std::uint16_t stored = 0;
    if (DfRecordInfo(LiveHandle(table), key, position, stored) != DF_NOT_FOUND)
        return {};
    return StoredHolders(*kind, key);
}

std::vector<std::string> adatabase::StoredHolders(UseKind kind, std::uint32_t key)
{
    // Collected once a command: reading every page for each record of an
    // import would cost more than the import. The walks of the counted
    // tables count them afresh, in the middle of a put or delete that
    // counts its own change after them: the totals stay as they were.
    HeldNumbers now;
    const HeldNumbers* held = &now;
    const std::array<std::int32_t, 16> totals = totals_;
    if (CommandRunning() || heldKept_) {
        if (!heldAtCommand_)
            heldAtCommand_ = CollectHeldNumbers();
        held = &*heldAtCommand_;
    } else {
        now = CollectHeldNumbers();
    }
    totals_ = totals;
    const auto found = held->find({kind, key});
    return found == held->end() ? std::vector<std::string>() : found->second;
}

std::string adatabase::DeletedNumbersPath() const
{
    return folder_.empty() ? std::string() : JoinPath(folder_, kDeletedNumbersFile);
}

const adatabase::NumberSet& adatabase::DeletedNamedNumbers()
{
    if (deletedNamed_ && deletedNamedFolder_ == folder_)
        return *deletedNamed_;
    deletedNamed_ = ReadDeletedNumbers(DeletedNumbersPath());
    deletedNamedFolder_ = folder_;
    return *deletedNamed_;
}

bool adatabase::NoteDeletedNumber(int table, std::uint32_t key)
{
    const std::optional<UseKind> kind = NumberedKindOf(table);
    if (!kind || !IsCurrentDatabase())
        return true;
    const std::optional<std::uint32_t> fileKey = DeletedNumberKey(*kind, key);
    // Read afresh: a command put back since it was read may have taken a
    // number back out of the file.
    deletedNamed_.reset();
    if (!fileKey || DeletedNamedNumbers().contains({*kind, key}) || StoredHolders(*kind, key).empty())
        return true;
    const auto number = DeletedNumberRecord(key);
    // Read again when next asked: the running command may yet be put back.
    deletedNamed_.reset();
    return WriteSideFile(DeletedNumbersPath(), *fileKey, number.data(), static_cast<std::uint16_t>(number.size()), false) == DF_OK;
}

bool adatabase::ForgetDeletedNumber(int table, std::uint32_t key)
{
    const std::optional<UseKind> kind = NumberedKindOf(table);
    if (!kind || !IsCurrentDatabase() || !DeletedNamedNumbers().contains({*kind, key}))
        return true;
    const std::optional<std::uint32_t> fileKey = DeletedNumberKey(*kind, key);
    const int code = fileKey ? WriteSideFile(DeletedNumbersPath(), *fileKey, nullptr, 0, true) : DF_NOT_FOUND;
    deletedNamed_.reset();
    return code == DF_OK || code == DF_NOT_FOUND;
}

adatabase::NumbersHeldAsNow::NumbersHeldAsNow(adatabase& db) : db_(db)
{
    // Only a deleted number is held against a new record: without one
    // there is nothing to collect.
    if (db_.heldKept_++ == 0 && !db_.DeletedNamedNumbers().empty())
        db_.heldAtCommand_ = CollectHeldNumbers();
}

adatabase::NumbersHeldAsNow::~NumbersHeldAsNow()
{
    if (--db_.heldKept_ == 0)
        db_.heldAtCommand_.reset();
}

std::string adatabase::NumberHeldRefusal(int table, std::uint32_t key)
{
    const std::vector<std::string> places = HoldersOfNumber(table, key);
    if (places.empty())
        return {};
    static constexpr std::pair<UseKind, int> kNames[] = {
        {UseKind::AnalogTag, kStrNumberedAnalogTag},       {UseKind::DigitalTag, kStrNumberedDigitalTag},
        {UseKind::Bitmap, kStrNumberedBitmap},             {UseKind::CommsBlock, kStrNumberedCommsBlock},
        {UseKind::MessageTable, kStrNumberedMessageTable}, {UseKind::OverviewGroup, kStrNumberedOverviewGroup},
        {UseKind::RecipeGroup, kStrNumberedRecipeGroup},   {UseKind::Page, kStrNumberedPage},
    };
    const char* name = "";
    for (const auto& [kind, text] : kNames)
        if (kind == NumberedKindOf(table))
            name = Str(text);
    char text[4096];
    std::snprintf(text, sizeof text, Str(kStrNumberStillReferred), name, static_cast<unsigned>(key),
                  UseListText(places).c_str());
    return text;
}

void adatabase::TablesPutBack()
{
    totals_ = totalsAtCommand_;
    // The deleted numbers the command wrote were put back with it.
    deletedNamed_.reset();
    CheckSize();
}

bool adatabase::HoldsRecord(int table, std::uint32_t key, const void* data, std::uint16_t length) const
{
    return FileHoldsRecord(handles_[table], key, data, length);
}

std::string adatabase::CounterPath() const
{
    return folder_.empty() ? std::string() : JoinPath(folder_, kRecipeCounterFile);
}

int adatabase::PutCounterRecord(std::uint32_t key, const void* data, std::uint16_t length)
{
    return WriteCounter(key, data, length, false);
}

int adatabase::DeleteCounterRecord(std::uint32_t key)
{
    return WriteCounter(key, nullptr, 0, true);
}

int adatabase::WriteCounter(std::uint32_t key, const void* data, std::uint16_t length, bool deleting)
{
    return WriteSideFile(CounterPath(), key, data, length, deleting);
}

int adatabase::WriteSideFile(const std::string& path, std::uint32_t key, const void* data, std::uint16_t length,
                             bool deleting)
{
    if (path.empty())
        return DF_WRITE_ERROR;
    const bool exists = FileExists(path);
    // A read-only project takes no write here either: storing what the file
    // holds already is none, and a file that is missing is not made.
    if (readOnly_) {
        const int handle = exists ? DfOpenReadOnly(path) : -1;
        const bool holds = handle >= 0 ? FileHoldsRecord(handle, key, data, length) : !exists && length == 0;
        DfClose(handle);
        if (holds)
            return deleting ? DF_NOT_FOUND : DF_OK;
        return RefuseReadOnly(deleting ? kStrReadOnlyNotDeleted : kStrReadOnlyNotSaved, deleting);
    }
    // A delete makes no file; a put makes it first, also to store nothing.
    if (deleting && !exists)
        return DF_NOT_FOUND;
    // The project reads no longer record of the file: one would hide the
    // counts of every record after it.
    if (length > TIdCounter::kMaxRecordLength) {
        const std::string pairs = std::to_string((length - 4) / 4);
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrCountsTooLong), pairs.c_str(),
                      std::to_string(TIdCounter::kMaxPairs).c_str(), path.c_str());
        TellPutFailed(text, text);
        return DF_WRITE_ERROR;
    }
    const int format = deleting ? kStrRecordNotDeleted : kStrRecordNotWritten;
    auto refuse = [&](int code, const std::string& reason) {
        char text[1024];
        std::snprintf(text, sizeof text, Str(format), reason.c_str());
        if (deleting)
            TellDeleteFailed(text);
        else
            TellPutFailed(reason, text);
        return code;
    };
    // The file is written as a table is: a command of its own with its
    // journal, or part of the one running (a page saved with its counts).
    TableCommand command(*this);
    if (command.IsRefused())
        return DF_WRITE_ERROR;
    errno = 0;
    if (!exists && !command.Creates(path)) {
        TellJournalNotWritten(command.JournalErrorFile(), command.JournalError());
        return DF_NOT_CREATED;
    }
    errno = 0;
    if (!exists && DfCreate(path) != DF_OK)
        return refuse(DF_NOT_CREATED, FileErrorText(path, errno ? errno : EIO));
    errno = 0;
    const int handle = DfOpen(path);
    if (handle < 0)
        return refuse(DF_WRITE_ERROR, errno ? FileErrorText(path, errno) : path + ": " + Str(kStrNotATableFile));
    errno = 0;
    DfWriteOutcome outcome;
    g_sideFileWritten = handle;
    g_sideFilePath = path;
    const int code = DfWriteRecord(handle, key, data, length, outcome);
    const int error = errno;
    g_sideFileWritten = -1;
    DfClose(handle);
    if (code != DF_OK) {
        // Said as a refused put or delete of a table is.
        if (const int journal = command.JournalError()) {
            const std::string journalPath = command.JournalErrorFile();
            if (!deleting) {
                TellJournalNotWritten(journalPath, journal);
            } else {
                char text[1024];
                std::snprintf(text, sizeof text, Str(kStrJournalNotWritten),
                              FileErrorText(journalPath, journal).c_str());
                TellDeleteFailed(text);
            }
        } else {
            refuse(code, RecordNotChanged(path, code, error));
        }
        return code;
    }
    if (!command.Finish())
        return DF_WRITE_ERROR;
    return deleting && !outcome.existed ? DF_NOT_FOUND : DF_OK;
}

std::uint16_t adatabase::GetMessageLength(std::uint32_t key)
{
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    int handle = LiveHandle(kTableMessages);
    if (handle < 0 || DfRecordInfo(handle, key, position, length) != DF_OK)
        return 0;
    return length;
}

std::uint16_t adatabase::GetSystemRecordLength(std::uint32_t key)
{
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    return GetSystemRecordInfo(key, position, length) == DF_OK ? length : 0;
}

int adatabase::GetSystemRecordInfo(std::uint32_t key, std::uint32_t& position, std::uint16_t& length)
{
    int handle = LiveHandle(kTableSystem);
    if (handle < 0)
        return DF_READ_ERROR;
    return DfRecordInfo(handle, key, position, length);
}

bool adatabase::IsCurrentDatabase() const
{
    return &_QSglobals.GetDatabase() == this;
}

void adatabase::SaveChanges()
{
    if (IsCurrentDatabase()) {
        if (ProjectBitmapLibrary* bitmaps = GetProjectHooks().bitmapLibrary)
            bitmaps->WriteNameFile();
        _QSglobals.WriteSettings();
    } else {
        // Another project's object (a copy being made, a preview): its
        // settings are not the program's, only its version goes up.
        SaveProjectInfo();
    }
    modified_ = false;
}

void adatabase::CloseFiles()
{
    if (modified_)
        SaveChanges();
    CloseHandles();
}

void adatabase::CloseHandles()
{
    for (int& handle : handles_) {
        DfClose(handle);
        handle = -1;
    }
    identities_.fill({});
    lost_.fill(false);
}

void adatabase::Close()
{
    CloseFiles();
    analogRegistry_.reset();
    digitalRegistry_.reset();
    protocolLibrary_.reset();
    pageSummary_.reset();
    fonts_.reset();
    open_ = false;
    ReleaseLock();
}

void adatabase::MarkClosed()
{
    open_ = false;
    if (modified_)
        SaveChanges();
}

void adatabase::PackMessageTexts()
{
    PackMessageTextPool(*this);
}
