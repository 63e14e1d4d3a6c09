#include "plintvlr/db/adatabase.h"

#include "platform/base/file_error.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/little_endian.h"
#include "plintvlr/base/main_window.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/journal_string_ids.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/protocol_info_file.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/refused_changes.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/db/v3_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* kBitmapNamesFile = "BITMAPS.NAM";
constexpr const char* kRecipeCounterFile = "rcpcount.wcf";
constexpr const char* kOldSystemFile = "dtb-08.dbs";

constexpr std::uint16_t kPortSettingsLength = 12;
constexpr std::uint16_t kSystemSettingsLength = 16;
constexpr std::uint16_t kPasswordsLength = 42;
constexpr std::uint16_t kSystemSettings2Length = 103;
constexpr std::size_t kChannelRowSize = 36;

// The bytes every used size counts beyond the tables.
constexpr std::int32_t kFixedOverhead = 123;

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

bool IsValidTable(int table)
{
    for (int t : kProjectTables)
        if (t == table)
            return true;
    return false;
}

// Tables whose totals the walks in key order rebuild.
bool IsCountedByWalk(int table)
{
    return table == 1 || table == 2 || table == 3 || table == 10 || table == 11 || table == 15;
}

// Copies text into a fixed field: at most `width` bytes, the rest zeros.
void PutField(std::uint8_t* field, std::size_t width, std::string_view text)
{
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width);
}

// The text of a fixed field: up to its first NUL, at most `width` bytes.
std::string GetField(const std::uint8_t* field, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

std::vector<std::uint8_t> PortSettingsDefaults()
{
    std::vector<std::uint8_t> r(kPortSettingsLength, 0);
    PutLe16(r.data(), kRecPortSettings);
    const std::uint8_t serial[4] = {8, 1, 1, 3};
    std::memcpy(&r[2], serial, 4);
    std::memcpy(&r[6], serial, 4);
    PutLe16(&r[10], 0xFFFF);
    return r;
}

std::vector<std::uint8_t> PasswordsDefaults()
{
    std::vector<std::uint8_t> r(kPasswordsLength, 0);
    PutLe16(r.data(), kRecPasswords);
    for (int i = 0; i < 4; ++i)
        std::memset(&r[2 + 10 * i], ' ', 9);
    return r;
}

std::vector<std::uint8_t> ProjectInfo(std::string_view name, std::string_view version, std::string_view protocolName,
                                      int panelType)
{
    std::vector<std::uint8_t> r(kProjectInfoLength, 0);
    PutLe16(r.data(), kRecProjectInfo);
    PutField(&r[2], 16, name);
    PutField(&r[18], 10, version);
    PutField(&r[28], 10, Str(kStrProgramVersion));
    PutField(&r[38], 32, protocolName);
    r[70] = static_cast<std::uint8_t>(panelType);
    return r;
}

void ParseVersion(const std::string& version, int& major, int& minor)
{
    major = minor = 0;
    std::sscanf(version.c_str(), "%d.%d", &major, &minor);
}

std::string ParentFolder(const std::string& folder)
{
    std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::string Format(int id, const std::string& a)
{
    std::vector<char> text(a.size() + 512);
    std::snprintf(text.data(), text.size(), Str(id), a.c_str());
    return text.data();
}

std::string Format(int id, const std::string& a, const std::string& b)
{
    std::vector<char> text(a.size() + b.size() + 512);
    std::snprintf(text.data(), text.size(), Str(id), a.c_str(), b.c_str());
    return text.data();
}

std::string Format(int id, const std::string& a, const std::string& b, const std::string& c)
{
    std::vector<char> text(a.size() + b.size() + c.size() + 512);
    std::snprintf(text.data(), text.size(), Str(id), a.c_str(), b.c_str(), c.c_str());
    return text.data();
}

// What the opening tells of a journal a stopped command left: each file put
// back and how, what was kept aside and where, and what became of the
// journal; empty when there is nothing to tell.
std::string RecoveryText(const TableJournalRecovery& recovery, const std::string& project)
{
    using Found = TableJournalRecovery::Found;
    if (recovery.found == Found::None)
        return {};
    std::vector<std::string> lines;
    for (const TableJournalRecovery::File& f : recovery.files) {
        const std::string bytes = std::to_string(f.bytes);
        const std::string cut = std::to_string(f.cutTo);
        if (f.ranges && f.cutTo >= 0)
            lines.push_back(Format(kStrJournalFileBoth, f.name, bytes, cut));
        else if (f.ranges)
            lines.push_back(Format(kStrJournalFileBytes, f.name, bytes));
        else
            lines.push_back(Format(kStrJournalFileCut, f.name, cut));
    }
    const bool kept = !recovery.keptAs.empty();
    switch (recovery.found) {
    case Found::CutShort:
        lines.push_back(Format(kStrJournalCutShort, std::to_string(recovery.damagedAt)));
        break;
    case Found::Unreadable:
        lines.push_back(Format(kStrJournalNotRead, recovery.reason));
        break;
    case Found::Foreign:
        if (kept)
            lines.push_back(Format(kStrJournalForeign, recovery.path, recovery.keptAs));
        break;
    case Found::Unknown:
        if (kept)
            lines.push_back(Format(kStrJournalUnknown, recovery.path, recovery.keptAs));
        break;
    case Found::DamagedHead:
        if (kept)
            lines.push_back(Format(kStrJournalDamagedHead, recovery.path, recovery.keptAs));
        break;
    default:
        break;
    }
    const bool aside = recovery.found == Found::Foreign || recovery.found == Found::Unknown ||
                       recovery.found == Found::DamagedHead;
    if (aside && !kept)
        lines.push_back(Format(kStrJournalNotKeptAside, recovery.path, recovery.reason));
    if (recovery.putBackFailed)
        lines.push_back(Format(kStrJournalNotPutBack, recovery.reason));
    else if (!aside && recovery.found != Found::Unreadable && recovery.left != TableJournalRecovery::Left::Removed)
        lines.push_back(Format(recovery.left == TableJournalRecovery::Left::MarkedDone ? kStrJournalMarkedDone
                                                                                      : kStrJournalStillThere,
                               recovery.reason));
    std::string details;
    for (const std::string& line : lines)
        details += (details.empty() ? "" : "\n") + line;
    const bool putBack = !recovery.files.empty() && !recovery.putBackFailed;
    return Format(putBack ? kStrJournalTakenBack : kStrJournalLeftBehind, project, details);
}

// What a read-only opening tells of a journal it leaves as it is; empty
// when there is none or it is done.
std::string LeftJournalText(const TableJournalRecovery& left)
{
    using Found = TableJournalRecovery::Found;
    switch (left.found) {
    case Found::None:
        return {};
    case Found::Unreadable:
        return Format(kStrJournalLeftUnread, left.reason);
    case Found::Applied:
    case Found::CutShort:
        return Format(kStrJournalLeftHalfDone, left.path);
    default:
        // Another kind of journal, or one of other files: an opening that
        // can write the project puts nothing of it back either.
        return Format(kStrJournalLeftForeign, left.path);
    }
}

}  // namespace

std::vector<std::uint8_t> SystemSettingsDefaults(int panelType)
{
    Quellstor qs(panelType);
    std::vector<std::uint8_t> r(kSystemSettingsLength, 0);
    PutLe16(r.data(), kRecSystemSettings);
    r[2] = 1;
    r[11] = 1;
    r[12] = static_cast<std::uint8_t>(qs.GetDefaultContrast());
    r[13] = 1;
    r[14] = 1;
    r[15] = static_cast<std::uint8_t>(qs.GetDefaultBacklightTimeout());
    return r;
}

std::vector<std::uint8_t> SystemSettings2Defaults()
{
    std::vector<std::uint8_t> r(kSystemSettings2Length, 0);
    PutLe16(r.data(), kRecSystemSettings2);
    r[4] = 64;
    r[5] = 64;
    r[6] = 128;
    return r;
}

std::string TableFileName(int table)
{
    char name[16];
    std::snprintf(name, sizeof name, "dtb-%02X.db3", table & 0xFF);
    return name;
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

std::string adatabase::TablePath(int table) const
{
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

bool adatabase::Reopen(int table)
{
    // The new handle is had before the old one goes, so that a table whose
    // file cannot be opened again stays readable through the handle it has.
    const int handle = DfOpen(TablePath(table));
    if (handle < 0)
        return false;
    DfClose(handles_[table]);
    Hold(table, handle);
    return true;
}

void adatabase::Hold(int table, int handle)
{
    handles_[table] = handle;
    identities_[table] = FileIdentityOf(handle);
}

bool adatabase::HoldsTableFile(int table) const
{
    return FileHoldsName(identities_[table], TablePath(table));
}

adatabase::Refusal adatabase::ChangeRefusal(int table) const
{
    const std::string path = TablePath(table);
    if (!IsValidTable(table) || folder_.empty())
        return {path + ": " + Str(kStrTableNotOpen)};
    if (handles_[table] < 0) {
        // Why it could not be opened, as the folder holds it now: never the
        // reason an earlier, unrelated call left behind.
        errno = 0;
        const int probe = DfOpenReadOnly(path);
        const int error = errno;
        DfClose(probe);
        if (probe >= 0)
            return {path + ": " + Str(kStrTableNotOpen)};
        return {error ? FileErrorText(path, error) : path + ": " + Str(kStrNotATableFile)};
    }
    // A write would go to the file the project opened, which the name may
    // no longer name: it would be answered done and lost with that file.
    // Also a put of the bytes the record holds already is not done then.
    if (FileHoldsName(identities_[table], path))
        return {};
    return {FileExists(path) ? path + ": " + Str(kStrTableFileReplaced) : FileErrorText(path, ENOENT), true};
}

void adatabase::TellRefusal(const Refusal& refusal, int table, bool deleting)
{
    if (refusal.gone) {
        // The table reads what the folder holds now, as after a put.
        DfClose(handles_[table]);
        Hold(table, DfOpen(TablePath(table)));
        if (handles_[table] < 0)
            Hold(table, DfOpenReadOnly(TablePath(table)));
        lost_[table] = handles_[table] < 0;
    }
    const int format = deleting ? (refusal.gone ? kStrRecordNotDeletedFileGone : kStrRecordNotDeletedUnopened)
                                : (refusal.gone ? kStrRecordNotSavedFileGone : kStrRecordNotSavedUnopened);
    char text[1024];
    std::snprintf(text, sizeof text, Str(format), refusal.reason.c_str());
    if (deleting)
        TellDeleteFailed(text);
    else
        TellPutFailed(refusal.reason, text);
}

std::int32_t adatabase::CountedSize(int table, std::uint32_t length) const
{
    return static_cast<std::int32_t>(length) + (table == kTableCommsBlocks ? 7 : 12);
}

int adatabase::PutRecord(int table, std::uint32_t key, const void* data, std::uint16_t length)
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
    if (kept_[table]) {
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableKept), TablePath(table).c_str());
        TellPutFailed(text, text);
        return DF_WRITE_ERROR;
    }
    // The keyed record file replaces the key's record itself, and leaves
    // the old one in place when the write fails; deleting it here first
    // would lose it on a failed write. A put of nothing deletes. The put is
    // a command of its own, or part of the one running.
    TableCommand command(*this);
    errno = 0;
    DfWriteOutcome outcome;
    const int code = DfWriteRecord(handles_[table], key, data, length, outcome);
    if (code != DF_OK) {
        const int error = errno;
        if (const int journal = command.JournalError()) {
            TellJournalNotWritten(JoinPath(folder_, kTableJournalFile), journal);
            return code;
        }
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
    // The reopen makes sure the record reached the table file on disk. A
    // file that cannot be opened again for writing (its mode changed while
    // the project is open) holds the record all the same, and keeps the
    // handle it has. A file removed or replaced took the write with it: the
    // put has not been done, and the table is read from what the folder
    // holds now.
    if (!Reopen(table) && !HoldsTableFile(table)) {
        const int error = errno;
        DfClose(handles_[table]);
        Hold(table, DfOpenReadOnly(TablePath(table)));
        lost_[table] = handles_[table] < 0;
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableNotReopened), FileErrorText(TablePath(table), error).c_str());
        TellPutFailed(std::strerror(error), text);
        return DF_WRITE_ERROR;
    }
    // Stored once it is on the disk: a command whose journal stays was
    // taken back, and said.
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

// What a refused put or delete says: which table file, and why; the
// system's reason when it gave one.
std::string adatabase::RecordNotChanged(int format, int table, int code, int error) const
{
    const std::string reason = RecordNotChanged(TablePath(table), code, error);
    char text[1024];
    std::snprintf(text, sizeof text, Str(format), reason.c_str());
    return text;
}

std::string adatabase::RecordNotChanged(const std::string& path, int code, int error)
{
    if (error)
        return FileErrorText(path, error);
    return path + ": " + Str(code == DF_READ_ERROR ? kStrTableLinksDamaged : kStrDatabaseProblem);
}

void adatabase::TellPutFailed(const std::string& cause, const std::string& text)
{
    CountRefusedChange();
    if (putFailureListener_)
        putFailureListener_(cause, text);
    else
        AppMessageBox(nullptr, text.c_str(), Str(kStrCouldNotSaveRecord), MB_ICONEXCLAMATION);
}

void adatabase::TellJournalNotWritten(const std::string& path, int error)
{
    const std::string cause = FileErrorText(path, error ? error : EIO);
    char text[1024];
    std::snprintf(text, sizeof text, Str(kStrJournalNotWritten), cause.c_str());
    TellPutFailed(cause, text);
}

void adatabase::TellJournalNotEnded(const std::string& path, const std::string& reason)
{
    readOnly_ = true;
    readOnlyReason_ = reason;
    char text[2048];
    std::snprintf(text, sizeof text, Str(kStrJournalNotEnded), path.c_str(), reason.c_str());
    TellPutFailed(reason, text);
}

namespace {

// The recipe counter file's handle while a write of it is under way, so
// that the running command's journal covers it as it covers the tables.
// The program writes on one thread, one file at a time.
int g_counterWritten = -1;

}  // namespace

std::string adatabase::JournalledFileOf(int handle) const
{
    if (handle < 0)
        return {};
    for (int table : kProjectTables)
        if (handles_[table] == handle)
            return TablePath(table);
    if (handle == g_counterWritten)
        return CounterPath();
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
    if (code == DF_OK && kept_[table]) {
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableKeptNotDeleted), TablePath(table).c_str());
        TellDeleteFailed(text);
        return DF_WRITE_ERROR;
    }
    TableCommand command(*this);
    if (code == DF_OK) {
        errno = 0;
        code = DfDeleteRecord(handle, key);
    }
    if (code != DF_OK) {
        if (const int journal = command.JournalError()) {
            const std::string cause = FileErrorText(JoinPath(folder_, kTableJournalFile), journal);
            char text[1024];
            std::snprintf(text, sizeof text, Str(kStrJournalNotWritten), cause.c_str());
            TellDeleteFailed(text);
            return code;
        }
        TellDeleteFailed(RecordNotChanged(kStrRecordNotDeleted, table, code, errno));
        return code;
    }
    if (!command.Finish())
        return DF_WRITE_ERROR;
    modified_ = true;
    totals_[table] -= CountedSize(table, length);
    CheckSize();
    return code;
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
    const std::string path = CounterPath();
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
    errno = 0;
    if (!exists && DfCreate(path) != DF_OK)
        return refuse(DF_NOT_CREATED, FileErrorText(path, errno ? errno : EIO));
    errno = 0;
    const int handle = DfOpen(path);
    if (handle < 0)
        return refuse(DF_WRITE_ERROR, errno ? FileErrorText(path, errno) : path + ": " + Str(kStrNotATableFile));
    errno = 0;
    DfWriteOutcome outcome;
    g_counterWritten = handle;
    const int code = DfWriteRecord(handle, key, data, length, outcome);
    const int error = errno;
    g_counterWritten = -1;
    DfClose(handle);
    if (code != DF_OK) {
        // Said as a refused put or delete of a table is.
        if (const int journal = command.JournalError()) {
            const std::string journalPath = JoinPath(folder_, kTableJournalFile);
            if (!deleting) {
                TellJournalNotWritten(journalPath, journal);
                return code;
            }
            char text[1024];
            std::snprintf(text, sizeof text, Str(kStrJournalNotWritten), FileErrorText(journalPath, journal).c_str());
            TellDeleteFailed(text);
            return code;
        }
        return refuse(code, RecordNotChanged(path, code, error));
    }
    if (!command.Finish())
        return DF_WRITE_ERROR;
    return deleting && !outcome.existed ? DF_NOT_FOUND : DF_OK;
}

int adatabase::RefuseReadOnly(int format, bool deleting)
{
    char text[2048];
    std::snprintf(text, sizeof text, Str(format), name_.c_str(), readOnlyReason_.c_str());
    if (deleting)
        TellDeleteFailed(text);
    else
        TellPutFailed(readOnlyReason_, text);
    return DF_WRITE_ERROR;
}

void adatabase::TellDeleteFailed(const std::string& text)
{
    CountRefusedChange();
    if (putFailureListener_)
        putFailureListener_(text, text);
    else
        AppMessageBox(nullptr, text.c_str(), Str(kStrCouldNotDeleteRecord), MB_ICONEXCLAMATION);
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

namespace {

// The key's record, padded with zeros to at least minimumSize bytes; nothing
// when it is absent or cannot be read.
// A protocol word as a protocol number. Protocols are numbered 0-199; older
// projects and databases taken out of panels hold "none" as 0x00FF (or any
// other value past 199), which must not pass for a chosen protocol.
int StoredProtocol(std::uint16_t word)
{
    const int protocol = static_cast<std::int16_t>(word);
    return protocol >= 0 && protocol <= 199 ? protocol : -1;
}

std::optional<std::vector<std::uint8_t>> ReadRecordPadded(int handle, std::uint32_t key, std::size_t minimumSize)
{
    std::uint32_t position = 0;
    std::uint16_t length = 0;
    if (handle < 0 || DfRecordInfo(handle, key, position, length) != DF_OK)
        return std::nullopt;
    std::vector<std::uint8_t> record(length);
    std::uint16_t n = length;
    if (DfReadRecord(handle, key, record.data(), n) != DF_OK)
        return std::nullopt;
    record.resize(n);
    if (record.size() < minimumSize)
        record.resize(minimumSize, 0);
    return record;
}

}  // namespace

void adatabase::GetName(char* buffer, std::size_t n) const
{
    if (!buffer || n == 0)
        return;
    std::size_t count = name_.size() < n - 1 ? name_.size() : n - 1;
    std::memcpy(buffer, name_.data(), count);
    buffer[count] = '\0';
}

void adatabase::FormatVersion(char* buffer, std::size_t n) const
{
    if (!buffer || n == 0)
        return;
    std::snprintf(buffer, n, "%s", FormatVersion().c_str());
}

std::string adatabase::FormatVersion() const
{
    int major = 0;
    int minor = 0;
    ParseVersion(version_, major, minor);
    char text[32];
    std::snprintf(text, sizeof text, "%2d.%02d", major, minor);
    return text;
}

void adatabase::BumpVersion()
{
    int major = 0;
    int minor = 0;
    ParseVersion(version_, major, minor);
    if (++minor > 99) {
        minor = 0;
        ++major;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    version_ = text;
}

std::int32_t adatabase::GetTableTotal(int table) const
{
    return table >= 0 && table < static_cast<int>(totals_.size()) ? totals_[table] : 0;
}

std::int32_t adatabase::GetUsedSize() const
{
    if (name_.empty())
        return 0;
    std::int32_t used = kFixedOverhead;
    for (std::int32_t total : totals_)
        used += total;
    return used;
}

std::int32_t adatabase::GetFreeSize() const
{
    if (name_.empty())
        return 0;
    return Quellstor(panelType_).GetDatabaseSize() - GetUsedSize();
}

void adatabase::CheckSize()
{
    if (!open_)
        return;
    ProjectHooks& hooks = GetProjectHooks();
    const std::int32_t used = GetUsedSize();
    const std::int32_t free = GetFreeSize();
    if (hooks.shell) {
        hooks.shell->SetUsedText(std::to_string(used));
        hooks.shell->SetFreeText(std::to_string(free));
    }
    if (free >= 0)
        return;
    const std::string caption = Str(kStrDatabaseTooLarge);
    if (hooks.shell && hooks.shell->BringWindowToTop(caption))
        return;
    if (HWND main = GetMainWindowHandle())
        AppMessageBox(main, Str(kStrDatabaseTooLargeText), caption.c_str(), MB_ICONINFORMATION);
}

int adatabase::GetPortProtocol(int port, int& portCode)
{
    portCode = 0;
    auto record = ReadRecordPadded(HandleOf(kTableSystem), kRecChannelProtocols, 0);
    if (!record)
        return port == 1 ? protocol_ : -1;
    const std::size_t rows = record->size() / kChannelRowSize;
    if (port < 1 || static_cast<std::size_t>(port) > rows)
        return -1;
    const std::uint8_t* row = record->data() + 2 + kChannelRowSize * (port - 1);
    portCode = row[2];
    return StoredProtocol(GetLe16(row));
}

bool adatabase::ProjectExists(std::string_view name)
{
    if (!IsValidProjectName(name))
        return false;
    const std::string folder = ProjectFolderFor(name);
    if (!DirExists(folder))
        return false;
    if (FileExists(JoinPath(folder, TableFileName(kTableSystem))))
        return true;
    // A project of the previous file generation is converted in place.
    if (FileExists(JoinPath(folder, kOldSystemFile)))
        return ConvertOldDatabase(folder, folder) == 0;
    return false;
}

bool adatabase::PrepareFolder(std::string_view name, std::string& folder)
{
    if (!IsValidProjectName(name))
        return false;
    const std::string dbase = JoinPath(_QSglobals.GetProgramDirectory(), "DBASE");
    errno = 0;
    if (!DirExists(dbase) && !MakeDir(dbase)) {
        openProblem_ = FileErrorText(dbase, errno ? errno : EIO);
        return false;
    }
    folder = ProjectFolderFor(name);
    if (!DirExists(folder) && !MakeDir(folder)) {
        openProblem_ = FileErrorText(folder, errno ? errno : EIO);
        return false;
    }
    folder = ResolveProgramPath(folder);
    return true;
}

bool adatabase::CompleteTables(std::string_view name)
{
    const std::string folder = ProjectFolderFor(name);
    return IsValidProjectName(name) && DirExists(folder) && CreateTableFiles(folder);
}

bool adatabase::CreateTableFiles(const std::string& folder, std::string* problem)
{
    for (int table : kProjectTables) {
        const std::string path = JoinPath(folder, TableFileName(table));
        errno = 0;
        if (!FileExists(path) && DfCreate(path) != DF_OK) {
            if (problem)
                *problem = FileErrorText(path, errno ? errno : EIO);
            return false;
        }
    }
    return true;
}

namespace {

constexpr int kLockHeld = -1;
constexpr int kLockUnsupported = -2;

// An advisory lock on a project folder, so that two copies of the program
// never write one project at once. The descriptor of the locked folder, or
// kLockHeld (another holder; the engineer is told) or kLockUnsupported (the
// folder or its file system cannot be locked: carry on unguarded, the file
// operations that follow report a folder that cannot be used).
int LockFolder(const std::string& folder)
{
    int fd = ::open(ResolvePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return kLockUnsupported;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    if (!held)
        return kLockUnsupported;
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    char text[512];
    std::snprintf(text, sizeof text, Str(kStrProjectInUseText), project.c_str());
    AppMessageBox(GetMainWindowHandle(), text, Str(kStrProjectInUse), MB_ICONEXCLAMATION);
    return kLockHeld;
}

void UnlockFolder(int fd)
{
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace

bool adatabase::HoldsLockOn(const std::string& folder) const
{
    return lockFd_ >= 0 && lockFolder_ == folder;
}

bool adatabase::TakeLock(const std::string& folder)
{
    if (HoldsLockOn(folder))
        return true;
    int fd = LockFolder(folder);
    if (fd == kLockHeld)
        return false;
    ReleaseLock();
    lockFd_ = fd;
    lockFolder_ = folder;
    return true;
}

void adatabase::ReleaseLock()
{
    UnlockFolder(lockFd_);
    lockFd_ = -1;
    lockFolder_.clear();
}

int adatabase::CreateProject(std::string_view name)
{
    openProblem_.clear();
    std::string folder;
    if (!PrepareFolder(name, folder))
        return 0;
    // Held only while the defaults are written, unless this object has the
    // project open already.
    const int creationLock = HoldsLockOn(folder) ? kLockUnsupported : LockFolder(folder);
    if (creationLock == kLockHeld)
        return 0;
    auto fail = [&] {
        DfClose(handles_[kTableSystem]);
        Hold(kTableSystem, -1);
        UnlockFolder(creationLock);
        return 0;
    };

    _QSglobals.SetProjectDirectory(folder);
    folder_ = folder;
    readOnly_ = false;
    if (!CreateTableFiles(folder, &openProblem_))
        return fail();
    name_ = std::string(name.substr(0, 32));
    DfClose(handles_[kTableSystem]);
    errno = 0;
    Hold(kTableSystem, DfOpen(TablePath(kTableSystem)));
    if (handles_[kTableSystem] < 0) {
        openProblem_ = FileErrorText(TablePath(kTableSystem), errno ? errno : EIO);
        return fail();
    }

    // The defaults are one command: one journal and one wait for the disk
    // for all of them, and a power failure leaves all or none.
    TableCommand command(*this);
    auto missing = [&](std::uint16_t key) { return GetSystemRecordLength(key) == 0; };
    auto put = [&](std::uint16_t key, const std::vector<std::uint8_t>& record) {
        return PutSystemRecord(key, record.data(), static_cast<std::uint16_t>(record.size())) == DF_OK;
    };
    if (missing(kRecPortSettings) && !put(kRecPortSettings, PortSettingsDefaults()))
        return fail();
    EnsureSystemSettingsRecord();
    if (missing(kRecSystemSettings))
        return fail();
    if (missing(kRecSystemSettings2) && !put(kRecSystemSettings2, SystemSettings2Defaults()))
        return fail();
    if (missing(kRecProjectInfo) &&
        !put(kRecProjectInfo, ProjectInfo(name_, "1.0", Str(kStrDefaultProtocolName), panelType_)))
        return fail();
    ProjectHooks& hooks = GetProjectHooks();
    if (Quellstor(panelType_).HasPageTools() && hooks.writeDefaultOptionFlags) {
        qsGlobals::DatabaseOverride use(_QSglobals, *this);
        hooks.writeDefaultOptionFlags();
    }
    if (missing(kRecPasswords) && !put(kRecPasswords, PasswordsDefaults()))
        return fail();
    if (!command.Finish())
        return fail();

    DfClose(handles_[kTableSystem]);
    Hold(kTableSystem, -1);
    // The defaults are the new project itself, not a change to save, and the
    // totals are counted when the project is opened.
    modified_ = false;
    totals_.fill(0);
    UnlockFolder(creationLock);
    return 1;
}

bool adatabase::OpenFiles(std::string_view name)
{
    openProblem_.clear();
    if (!IsValidProjectName(name))
        return false;
    const std::string folder = ProjectFolderFor(name);
    if (!DirExists(folder)) {
        openProblem_ = FileErrorText(folder, ENOENT);
        return false;
    }
    if (!CheckAccess(folder))
        return false;
    if (!TakeLock(folder))
        return false;
    CloseHandles();
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    // A command that a stopped program or system left half done is taken
    // back before anything reads or mends a table: its journal puts the
    // old bytes back. A journal that stays valid (it could not be read,
    // applied or removed) keeps the project from being written, so that it
    // never puts old bytes back over a later change.
    std::string recovered;
    if (!readOnly_) {
        const TableJournalRecovery recovery = RecoverTableJournal(folder);
        recovered = RecoveryText(recovery, project);
        if (recovery.KeepsProjectReadOnly() || recovery.putBackFailed) {
            readOnly_ = true;
            readOnlyReason_ = recovery.reason;
            toldReadOnly_ = folder;
        }
    }
    // One table that cannot be had does not cost the others: the project
    // opens with what can be read, and the engineer is told which table
    // was made new, left closed or found damaged.
    std::string madeNew;
    std::string problems;
    folder_ = folder;
    {
        // What the opening mends or compacts is one command.
        TableCommand command(*this);
        for (int table : kProjectTables)
            OpenTable(folder, table, madeNew, problems);
    }
    if (!madeNew.empty())
        Say(Format(kStrTablesMadeNew, project, madeNew), kStrDatabaseProblem);
    if (readOnly_ && toldReadOnly_ != folder) {
        // One message says why nothing will be saved, and what becomes of a
        // change a stopped program left half done; what cannot be read
        // follows it.
        std::string said = Format(kStrProjectReadOnly, project, readOnlyReason_);
        if (const std::string journal = LeftJournalText(LookAtTableJournal(folder)); !journal.empty())
            said += "\n\n" + journal;
        Say(said, kStrDatabaseProblem);
        toldReadOnly_ = folder;
    }
    Say(problems, kStrDatabaseProblem);
    _QSglobals.SetProjectDirectory(folder);
    Say(recovered, kStrJournalCaption);
    modified_ = false;
    return true;
}

void adatabase::Say(const std::string& text, int caption) const
{
    if (!text.empty())
        AppMessageBox(GetMainWindowHandle(), text.c_str(), Str(caption), MB_ICONEXCLAMATION);
}

bool adatabase::CheckAccess(const std::string& folder)
{
    readOnly_ = false;
    readOnlyReason_.clear();
    const std::string system = ResolvePath(folder);
    if (::access(system.c_str(), R_OK | X_OK) != 0) {
        openProblem_ = FileErrorText(folder, errno);
        return false;
    }
    const std::string settings = JoinPath(folder, TableFileName(kTableSystem));
    if (FileExists(settings) && ::access(ResolvePath(settings).c_str(), R_OK) != 0) {
        openProblem_ = FileErrorText(settings, errno);
        return false;
    }
    // access() answers for this user, with the file system's own refusals
    // (a read-only mount, an immutable file) also for the superuser.
    if (::access(system.c_str(), W_OK) != 0) {
        readOnly_ = true;
        readOnlyReason_ = FileErrorText(folder, errno);
        return true;
    }
    for (int table : kProjectTables) {
        const std::string path = JoinPath(folder, TableFileName(table));
        if (FileExists(path) && ::access(ResolvePath(path).c_str(), W_OK) != 0) {
            readOnly_ = true;
            readOnlyReason_ = FileErrorText(path, errno);
            return true;
        }
    }
    return true;
}

void adatabase::OpenTable(const std::string& folder, int table, std::string& madeNew, std::string& problems)
{
    kept_[table] = false;
    const std::string path = JoinPath(folder, TableFileName(table));
    const std::string project = folder.substr(folder.find_last_of('/') + 1);
    auto tell = [&problems](const char* text) { problems += std::string(problems.empty() ? "" : "\n\n") + text; };
    // A file without a whole header holds no record: a creation that a full
    // disk or a stopped program cut short, or a file removed. Making it new
    // loses nothing.
    const std::int64_t size = FileSizeOf(path);
    if (readOnly_ && size < static_cast<std::int64_t>(DfFileHeader::kSize)) {
        // Nothing can be made in a folder that cannot be written.
        const std::string reason = size < 0 ? FileErrorText(path, ENOENT) : path + ": " + Str(kStrNotATableFile);
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableNotOpened), project.c_str(), reason.c_str());
        tell(text);
        return;
    }
    if (size < static_cast<std::int64_t>(DfFileHeader::kSize)) {
        if (DfCreate(path) != DF_OK) {
            const int error = errno;
            char text[1024];
            std::snprintf(text, sizeof text, Str(kStrTableNotOpened), project.c_str(), FileErrorText(path, error).c_str());
            tell(text);
            return;
        }
        madeNew += path + "\n";
    }
    errno = 0;
    Hold(table, readOnly_ ? DfOpenReadOnly(path) : DfOpen(path));
    if (handles_[table] < 0) {
        const int error = errno;
        const std::string reason = error ? FileErrorText(path, error) : path + ": " + Str(kStrNotATableFile);
        char text[1024];
        std::snprintf(text, sizeof text, Str(kStrTableNotOpened), project.c_str(), reason.c_str());
        tell(text);
        return;
    }
    // A back link a stopped write left behind is put right; a table whose
    // forward links or data are damaged is said and kept as it is.
    // A new block at the end of a file cut short would lie where the lost
    // records were, so such a table is not written; a record whose data
    // fails its check spoils nothing else, and writing it again mends it.
    // The page editor says each damaged page itself when it is reached, and
    // keeps it until it is saved over.
    // A read-only table is read as it is, unmended.
    const bool linksSound = readOnly_ || DfMendLinks(handles_[table]) != DF_READ_ERROR;
    const DfTableState state = DfExamineLiveRecords(handles_[table]);
    const std::uint32_t unread = table == kTablePages ? 0 : state.badChecks;
    // A table grown past its bound (by an earlier write order) is compacted.
    if (!readOnly_ && linksSound && state.complete && state.PastBound())
        DfShrink(handles_[table]);
    if (linksSound && state.complete && unread == 0)
        return;
    kept_[table] = !linksSound || !state.complete;
    char ends[256] = "";
    if (kept_[table])
        std::snprintf(ends, sizeof ends, Str(kStrTableEndsEarly), state.lastKey);
    char text[2048];
    std::snprintf(text, sizeof text, Str(kStrTableDamaged), project.c_str(), path.c_str(), state.records, unread,
                  ends);
    tell(text);
}

int adatabase::OpenProject(std::string_view name)
{
    conversionDeclined_ = false;
    if (!OpenFiles(name))
        return 0;
    name_ = std::string(name.substr(0, 32));
    totals_.fill(0);
    ProjectHooks& hooks = GetProjectHooks();

    if (auto info = ReadRecordPadded(HandleOf(kTableSystem), kRecProjectInfo, kProjectInfoLength)) {
        std::vector<std::uint8_t>& r = *info;
        old_ = std::atof(GetField(&r[28], 10).c_str()) < 5.0;
        const Quellstor& stored = PanelModelOf(r[70]);
        const int toType = stored.GetConversionType();
        if (!stored.OpensAsStored() && !toType) {
            AppMessageBox(GetMainWindowHandle(), Str(kStrTypeNotSupportedText), Str(kStrTypeNotSupported),
                          MB_ICONEXCLAMATION);
            return 0;
        }
        if (toType) {
            const std::string text =
                std::string(Str(kStrConvertDatabaseTo)) + Str(PanelModelOf(toType).GetConversionQuestionId());
            if (AppMessageBox(GetMainWindowHandle(), text.c_str(), Str(kStrOldDatabaseType),
                              MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
                conversionDeclined_ = true;
                return 0;
            }
            r[70] = static_cast<std::uint8_t>(toType);
            // A read-only project is converted for this session only.
            if (!readOnly_)
                PutSystemRecord(kRecProjectInfo, r.data(), static_cast<std::uint16_t>(r.size()));
        }
        panelType_ = r[70];
        version_ = GetField(&r[18], 10);
        if (version_.empty())
            version_ = "0.00";
    } else {
        panelType_ = 14;
        version_ = "1.0";
    }

    auto ports = ReadRecordPadded(HandleOf(kTableSystem), kRecPortSettings, 0);
    protocol_ = -1;
    if (ports && ports->size() >= kPortSettingsLength)
        protocol_ = StoredProtocol(GetLe16(&(*ports)[10]));

    // What the open puts right by itself is not tried on a project that
    // cannot be written.
    if (panelType_ == 14 && !readOnly_) {
        auto settings = ReadRecordPadded(HandleOf(kTableSystem), kRecSystemSettings, 0);
        if (!settings) {
            EnsureSystemSettingsRecord();
        } else if (settings->size() >= kSystemSettingsLength && (*settings)[13] == 1 && (*settings)[15] != 0 &&
                   (*settings)[15] != 60) {
            (*settings)[15] = 60;
            PutSystemRecord(kRecSystemSettings, settings->data(), static_cast<std::uint16_t>(settings->size()));
        }
    }

    if (!readOnly_)
        EnsureCommsErrTag(*this);

    pageSummary_.reset();
    if (hooks.makePageSummary) {
        ProjectHooks::PageSummary summary = hooks.makePageSummary(*this);
        pageSummary_ = std::move(summary.summary);
        totals_[kTablePages] = static_cast<std::int32_t>(summary.totalSize);
    }

    // The system records 100 to 200 count, each as a look-up by its key finds
    // it: one walk of the table rather than a look-up for each key.
    totals_[kTableSystem] = 0;
    std::array<bool, 101> counted{};
    DfWalkHeaders(HandleOf(kTableSystem), [&](std::uint32_t key, std::uint32_t, std::uint16_t length) {
        // The passwords go into the panel database file's header, not its tables.
        if (key < 100 || key > 200 || key == kRecPasswords || counted[key - 100])
            return true;
        counted[key - 100] = true;
        if (length)
            totals_[kTableSystem] += CountedSize(kTableSystem, length);
        return true;
    });

    totals_[kTableMessages] = static_cast<std::int32_t>(Menv_registry::GetTableSize(TableWalkOf(*this, kTableMessages)));

    fonts_.reset();
    if (hooks.makeFontManager)
        fonts_ = hooks.makeFontManager(*this, panelType_);
    open_ = true;

    if (!analogRegistry_) {
        const Quellstor panel(panelType_);
        analogRegistry_ = std::make_unique<Atag_registry>(static_cast<std::uint32_t>(panel.GetMaxAnalogTags()));
        digitalRegistry_ = std::make_unique<Dtag_registry>(static_cast<std::uint32_t>(panel.GetMaxDigitalTags()));
    }
    // The loads walk tables 1 and 2 and so count them.
    analogRegistry_->LoadFrom(TableWalkOf(*this, kTableAnalogTags));
    digitalRegistry_->LoadFrom(TableWalkOf(*this, kTableDigitalTags));
    if (!protocolLibrary_) {
        protocolLibrary_ =
            std::make_unique<ProtLib>(JoinPath(_QSglobals.GetProgramDirectory(), kProtocolInfoFileName));
        // The protocols a project may use are those of its own panel family.
        protocolLibrary_->SetFamilyBitSource(
            [this] { return static_cast<std::uint32_t>(Quellstor(panelType_).GetProtocolFamilyBit()); });
    }
    return 1;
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

int adatabase::SaveProjectInfo()
{
    if (readOnly_)
        return DF_WRITE_ERROR;
    const std::string before = version_;
    BumpVersion();
    std::string protocolName;
    if (protocol_ >= 0 && protocolLibrary_)
        protocolLibrary_->GetProtocolName(protocol_, protocolName);
    const auto record = ProjectInfo(name_, version_, protocolName, panelType_);
    int code = PutSystemRecord(kRecProjectInfo, record.data(), kProjectInfoLength);
    if (code != DF_OK)
        version_ = before;
    return code;
}

int adatabase::ReadProjectInfo(std::string_view name, std::uint8_t* buffer)
{
    // Only reads: the previewed folder is not recorded anywhere, so the open
    // project keeps saving into its own folder.
    std::string folder;
    if (!buffer || !PrepareFolder(name, folder))
        return 0;
    // A project of the previous file generation is converted only when it
    // is opened; its system records are those the conversion copies.
    std::string file = JoinPath(folder, TableFileName(kTableSystem));
    if (!FileExists(file) && FileExists(JoinPath(folder, kOldSystemFile)))
        file = JoinPath(folder, kOldSystemFile);
    int handle = DfOpenReadOnly(file);
    if (handle < 0)
        return 0;
    const auto record = ReadRecordPadded(handle, kRecProjectInfo, kProjectInfoLength);
    DfClose(handle);
    if (!record)
        return 0;
    std::memcpy(buffer, record->data(), kProjectInfoLength);
    return 1;
}

void adatabase::EnsureSystemSettingsRecord()
{
    if (readOnly_)
        return;
    if (GetSystemRecordLength(kRecSystemSettings) != 0)
        return;
    const auto record = SystemSettingsDefaults(panelType_);
    PutSystemRecord(kRecSystemSettings, record.data(), static_cast<std::uint16_t>(record.size()));
}

int adatabase::CopyFilesTo(adatabase& other)
{
    // The source is this project's own folder: the global project folder
    // already names the new project, which the caller has just created.
    const std::string source = folder_;
    Close();
    if (source.empty())
        return 0;
    const std::string target =
        other.folder_.empty() ? JoinPath(ParentFolder(source), other.name_) : other.folder_;
    if (ResolvePath(target) == ResolvePath(source) || !DirExists(target))
        return 0;
    std::vector<std::string> files;
    for (int table : kProjectTables)
        files.push_back(TableFileName(table));
    files.push_back(kBitmapNamesFile);
    files.push_back(kRecipeCounterFile);
    for (const std::string& file : files) {
        const std::string from = JoinPath(source, file);
        if (FileExists(from) && !FileCopy(from, JoinPath(target, file)))
            return 0;
    }
    return 1;
}

void adatabase::PackMessageTexts()
{
    PackMessageTextPool(*this);
}
