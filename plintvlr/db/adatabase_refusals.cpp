// Why a change of a record is refused, in the words the engineer is told.
#include "plintvlr/db/adatabase.h"

#include "platform/base/file_error.h"
#include "platform/base/files.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase_parts.h"
#include "plintvlr/db/journal_string_ids.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/table_journal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

using namespace adatabase_detail;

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
    const bool wasReadOnly = readOnly_;
    const std::string said = WithCommandPutBack(text);
    if (readOnly_ && !wasReadOnly)
        readOnlyCause_ = cause;
    if (putFailureListener_)
        putFailureListener_(cause, said);
    else
        TellEngineer({said, Str(kStrCouldNotSaveRecord), MB_ICONEXCLAMATION, DatabaseAnswer::Owner::None});
}

// A refused part refuses the command it belongs to: what the command wrote
// is put back at once, and when that could not be had, the refusal says so
// too (the journal stays for the next opening, and nothing more is written
// meanwhile), so that one refusal is one message.
std::string adatabase::WithCommandPutBack(const std::string& text)
{
    const std::optional<CommandNotStored> what = PutBackRefusedCommand();
    if (!what || !what->journalStays)
        return text;
    readOnly_ = true;
    readOnlyReason_ = what->notPutBack.empty() ? what->notEnded : what->notPutBack;
    return text + "\n\n" + adatabase_detail::NotStoredText(*what);
}

void adatabase::TellJournalNotWritten(const std::string& path, int error)
{
    const std::string cause = FileErrorText(path, error ? error : EIO);
    char text[1024];
    std::snprintf(text, sizeof text, Str(kStrJournalNotWritten), cause.c_str());
    TellPutFailed(cause, text);
}

void adatabase::TellJournalNotEnded(const CommandNotStored& what)
{
    const std::string cause = what.notOnDisk.empty() ? what.notEnded : what.notOnDisk;
    if (what.journalStays) {
        readOnly_ = true;
        readOnlyReason_ = what.notPutBack.empty() ? cause : what.notPutBack;
        readOnlyCause_ = cause;
    }
    TellPutFailed(cause, adatabase_detail::NotStoredText(what));
}

int adatabase::RefuseReadOnly(int format, bool deleting)
{
    char text[2048];
    std::snprintf(text, sizeof text, Str(format), name_.c_str(), readOnlyReason_.c_str());
    if (deleting)
        TellDeleteFailed(text);
    else
        TellPutFailed(readOnlyCause_.empty() ? readOnlyReason_ : readOnlyCause_, text);
    return DF_WRITE_ERROR;
}

void adatabase::TellDeleteFailed(const std::string& text)
{
    if (putFailureListener_)
        putFailureListener_(text, WithCommandPutBack(text));
    else
        TellEngineer({WithCommandPutBack(text), Str(kStrCouldNotDeleteRecord), MB_ICONEXCLAMATION,
                      DatabaseAnswer::Owner::None});
}
