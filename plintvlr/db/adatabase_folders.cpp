// The commands that put a whole folder in a project's place: Save As makes
// a new project folder, Open DTB File replaces a project's tables. Each
// makes its folder beside the target (".X.new"), syncs it whole, then puts
// it in place in one step (a new name taken only when nothing has it, or
// the two folders' names exchanged), syncs the parent's names, and only
// then removes what was replaced. A stop at any moment leaves the target
// as it was or whole as made, and at most a leftover beside it, which the
// next start (or the project list) clears away or puts back, and says so.

#include "plintvlr/db/adatabase.h"

#include "platform/base/file_error.h"
#include "platform/base/file_sync.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "plintvlr/base/str.h"
#include "plintvlr/db/adatabase_parts.h"
#include "plintvlr/db/database_answer.h"
#include "plintvlr/db/download_image.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace adatabase_detail;

namespace {

constexpr std::string_view kNewSuffix = ".new";
constexpr std::string_view kOldSuffix = ".old";

std::string ParentFolder(const std::string& folder)
{
    const std::size_t slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// The name beside a project's folder under which a command makes what is
// to take its place (".X.new"), or under which an earlier build set the old
// folder aside (".X.old"). A name starting with '.' is never listed as a
// project.
std::string BesideFolder(const std::string& target, std::string_view suffix)
{
    const std::string parent = ParentFolder(target);
    return JoinPath(parent, "." + target.substr(parent.size() + 1) + std::string(suffix));
}

// Opens every file and folder of the tree for one sync, each folder after
// its entries. False when one could not be opened.
bool OpenTree(const std::string& folder, std::vector<int>& handles)
{
    bool opened = true;
    for (const std::string& entry : ListDir(folder)) {
        const std::string path = JoinPath(folder, entry);
        if (DirExists(path)) {
            opened = OpenTree(path, handles) && opened;
            continue;
        }
        const int handle = FileOpen(path, FileMode::ReadOnly);
        opened = opened && handle >= 0;
        if (handle >= 0)
            handles.push_back(handle);
    }
    const int self = FileOpen(folder, FileMode::ReadOnly);
    if (self >= 0)
        handles.push_back(self);
    return opened && self >= 0;
}

// Puts the whole tree onto the disk at once.
bool SyncTree(const std::string& folder)
{
    std::vector<int> handles;
    errno = 0;
    const bool opened = OpenTree(folder, handles);
    const bool synced = opened && FileSyncAll(handles);
    const int error = errno ? errno : EIO;
    for (int handle : handles)
        FileClose(handle);
    errno = synced ? 0 : error;
    return synced;
}

bool SyncFolderNames(const std::string& folder)
{
    errno = 0;
    const int handle = FileOpen(folder, FileMode::ReadOnly);
    const bool synced = handle >= 0 && FileSync(handle);
    const int error = errno ? errno : EIO;
    FileClose(handle);
    errno = synced ? 0 : error;
    return synced;
}

// Copies the folder's entries byte for byte, folders with all they hold,
// but for those `skip` names.
bool CopyEntries(const std::string& from, const std::string& to, const std::function<bool(const std::string&)>& skip)
{
    for (const std::string& entry : ListDir(from)) {
        if (skip && skip(entry))
            continue;
        const std::string source = JoinPath(from, entry);
        const std::string target = JoinPath(to, entry);
        std::string bytes;
        const bool copied = DirExists(source) ? MakeDir(target) && CopyEntries(source, target, nullptr)
                                              : ReadWholeFile(source, bytes) && WriteWholeFile(target, bytes);
        if (!copied)
            return false;
    }
    return true;
}

// Names of one folder match without regard to case.
bool SameName(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// What an extraction makes anew: the file of every table a panel database
// file can hold, and the journal written for the tables it replaces. Every
// other file of the project stays as it is.
bool OwnedByExtraction(const std::string& entry)
{
    if (SameName(entry, kTableJournalFile))
        return true;
    for (int table = 1; table <= 15; ++table)
        if (SameName(entry, TableFileName(table)))
            return true;
    return false;
}

// Record 102 of the folder's system table names the project: the name and
// its NUL over the name field's first bytes (the longest name and its NUL),
// the bytes after them as they were. A copy (`panelType` given) also takes
// its model, and the version and program version its first save would
// give it. A table without the record is left as it is. False when the
// record cannot be read or written.
bool NameProjectInFolder(const std::string& folder, std::string_view name, int panelType = 0)
{
    constexpr std::size_t kNameWithNul = 9;
    const int handle = DfOpen(JoinPath(folder, TableFileName(kTableSystem)));
    if (handle < 0)
        return false;
    std::array<std::uint8_t, kProjectInfoLength> info{};
    std::uint16_t length = kProjectInfoLength;
    int code = DfReadRecord(handle, kRecProjectInfo, info.data(), length);
    if (code == DF_OK) {
        if (panelType) {
            const std::string version = GetField(&info[18], 10);
            const auto stamped = ProjectInfo(GetField(&info[2], 16), NextVersion(version.empty() ? "0.00" : version),
                                             GetField(&info[38], 32), panelType);
            std::copy(stamped.begin(), stamped.end(), info.begin());
        }
        std::fill_n(info.begin() + 2, kNameWithNul, 0);
        std::copy_n(name.begin(), std::min(name.size(), kNameWithNul - 1), info.begin() + 2);
        code = DfWriteRecord(handle, kRecProjectInfo, info.data(), kProjectInfoLength);
    } else if (code == DF_NOT_FOUND) {
        code = DF_OK;
    }
    DfClose(handle);
    return code == DF_OK;
}

// The lock a command holds on a folder while it works in it, so that the
// next start of another copy of the program does not take the folder for
// a leftover.
class HeldLock {
public:
    HeldLock() = default;
    explicit HeldLock(const std::string& folder, bool tell = false) : fd_(LockFolder(folder, tell)) {}
    ~HeldLock() { UnlockFolder(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool HeldElsewhere() const { return fd_ == kLockHeld; }
    void Take(const std::string& folder)
    {
        UnlockFolder(fd_);
        fd_ = LockFolder(folder, false);
    }

private:
    int fd_ = kLockUnsupported;
};

}  // namespace

std::string adatabase::StagingFolderFor(const std::string& target, bool holdingTarget)
{
    // What an earlier stop left beside the target is put right first: an
    // old folder set aside may be the only copy of the project.
    TidyLeftoverFolders(target, holdingTarget);
    const std::string staging = BesideFolder(target, kNewSuffix);
    if (DirExists(staging))
        return {};
    return MakeDir(staging) ? staging : std::string();
}

bool adatabase::PutFolderInPlace(const std::string& staging, const std::string& target)
{
    // Every file of the new folder and its names reach the disk before it
    // takes the target's place: a full disk or a power failure leaves the
    // target as it was, or the whole new folder.
    if (!SyncTree(staging)) {
        const int error = errno;
        RemoveDirTree(staging);
        errno = error;
        return false;
    }
    // One step: a new name is taken only when nothing has it; a folder
    // there is exchanged with the new one, so that the name never names
    // nothing and the old folder is kept, under the staging name, until the
    // new one is in place on the disk.
    const bool replacing = DirExists(target);
    // Where the file system cannot exchange two names, the old folder is
    // set aside first (".X.old", put back by the next start when the new
    // one never took its name).
    std::string old = replacing ? staging : std::string();
    errno = 0;
    bool placed = replacing ? FolderExchange(staging, target) : FolderRenameNew(staging, target);
    if (!placed && replacing && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
        old = BesideFolder(target, kOldSuffix);
        placed = !DirExists(old) && FileRename(target, old);
        if (placed && !FileRename(staging, target)) {
            const int error = errno;
            FileRename(old, target);
            errno = error;
            placed = false;
        }
    }
    if (!placed) {
        const int error = errno ? errno : EIO;
        RemoveDirTree(staging);
        errno = error;
        return false;
    }
    const std::string parent = ParentFolder(target);
    if (!SyncFolderNames(parent)) {
        // The parent's names could not be put onto the disk: the old folder
        // goes back in place, so that nothing is answered done that a power
        // failure could still take back.
        const int error = errno;
        const bool back = !replacing        ? FolderRenameNew(target, staging)
                          : old == staging ? FolderExchange(staging, target)
                                           : FileRename(target, staging) && FileRename(old, target);
        if (back) {
            SyncFolderNames(parent);
            RemoveDirTree(staging);
            errno = error;
            return false;
        }
        // Neither way on the disk for sure: the old folder stays beside
        // the new one for the next start to clear away.
        return true;
    }
    if (replacing)
        RemoveDirTree(old);
    return true;
}

bool adatabase::CopyProjectFolder(const std::string& source, const std::string& target, std::string_view name,
                                  int panelType)
{
    HeldLock lock;
    const std::string staging = StagingFolderFor(target);
    if (staging.empty())
        return false;
    lock.Take(staging);
    std::vector<std::string> files;
    for (int table : kProjectTables)
        files.push_back(TableFileName(table));
    files.push_back(kBitmapNamesFile);
    files.push_back(kRecipeCounterFile);
    bool copied = true;
    for (const std::string& file : files) {
        const std::string from = JoinPath(source, file);
        std::string bytes;
        if (FileExists(from) && !(ReadWholeFile(from, bytes) && WriteWholeFile(JoinPath(staging, file), bytes))) {
            copied = false;
            break;
        }
    }
    if (copied && !name.empty())
        copied = NameProjectInFolder(staging, name, panelType);
    if (!copied) {
        const int error = errno;
        RemoveDirTree(staging);
        errno = error;
        return false;
    }
    return PutFolderInPlace(staging, target);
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
    errno = 0;
    if (CopyProjectFolder(source, target))
        return 1;
    // Said by the caller, which has no other word of why.
    other.openProblem_ = FileErrorText(target, errno ? errno : EIO);
    return 0;
}

int adatabase::SaveCopyAs(std::string_view name, int panelType)
{
    openProblem_.clear();
    const std::string source = folder_;
    Close();
    if (source.empty() || !IsValidProjectName(name))
        return 0;
    const std::string target = ProjectFolderFor(name);
    if (DirExists(target) || ResolvePath(target) == ResolvePath(source)) {
        openProblem_ = FileErrorText(target, EEXIST);
        return 0;
    }
    errno = 0;
    if (CopyProjectFolder(source, target, name, panelType))
        return 1;
    openProblem_ = FileErrorText(target, errno ? errno : EIO);
    return 0;
}

std::string adatabase::HalfChangeJournal() const
{
    if (folder_.empty())
        return {};
    const TableJournalRecovery found = LookAtTableJournal(folder_);
    using Found = TableJournalRecovery::Found;
    return found.found == Found::None || found.found == Found::Ended ? std::string() : found.path;
}

int adatabase::ExtractImageInto(std::string_view name, const std::string& file)
{
    const std::string folder = ProjectFolderFor(name);
    HeldLock lock(folder, true);
    if (lock.HeldElsewhere())
        return kImageFileError;
    HeldLock stagingLock;
    const std::string staging = StagingFolderFor(folder, true);
    int result = staging.empty() ? kImageFileError : DF_OK;
    if (result == DF_OK)
        stagingLock.Take(staging);
    // Every file of the project that the extraction does not make anew
    // comes along as it is (the bitmap names, the counter file, the mark,
    // reports the engineer keeps there, journals kept aside); the journal
    // does not: it was written for the tables being replaced.
    if (result == DF_OK && DirExists(folder) && !CopyEntries(folder, staging, OwnedByExtraction))
        result = kImageFileError;
    if (result == DF_OK)
        result = ExtractDownloadImage(staging, file, true);
    if (result == DF_OK && !CreateTableFiles(staging))
        result = kImageFileError;
    // The file names the project it was made from: the project is the
    // destination now, named so before it takes the folder's place.
    if (result == DF_OK && !NameProjectInFolder(staging, name))
        result = kImageFileError;
    if (result == DF_OK && !PutFolderInPlace(staging, folder))
        result = kImageFileError;
    if (result != DF_OK && !staging.empty())
        RemoveDirTree(staging);
    return result;
}

void adatabase::TidyLeftoverFolders(const std::string& only, bool holdingTarget)
{
    const std::string dbase = only.empty() ? JoinPath(_QSglobals.GetProgramDirectory(), "DBASE") : ParentFolder(only);
    std::vector<std::string> said;
    // Old folders set aside first: one may be the only copy of its project,
    // and its name is free again only once it is back.
    for (std::string_view suffix : {kOldSuffix, kNewSuffix}) {
        for (const std::string& entry : ListDir(dbase, ".*" + std::string(suffix))) {
            const std::string name = entry.substr(1, entry.size() - 1 - suffix.size());
            const std::string target = JoinPath(dbase, name);
            if (!IsValidProjectName(name) || (!only.empty() && !SameName(name, only.substr(dbase.size() + 1))))
                continue;
            const std::string leftover = JoinPath(dbase, entry);
            if (!DirExists(leftover))
                continue;
            // A command another copy of the program is running holds these.
            const HeldLock leftoverLock(leftover);
            const bool targetThere = DirExists(target);
            const HeldLock targetLock = targetThere && !holdingTarget ? HeldLock(target) : HeldLock();
            if (leftoverLock.HeldElsewhere() || targetLock.HeldElsewhere())
                continue;
            errno = 0;
            bool done = false;
            int text = kStrLeftoverRemoved;
            if (!targetThere && suffix == kOldSuffix) {
                // The project's folder was set aside and the new one never
                // took its name: it goes back.
                done = FolderRenameNew(leftover, target) && SyncFolderNames(dbase);
                text = kStrLeftoverPutBack;
            } else {
                // Beside a whole project (as before the command or as it
                // made it) a leftover is what the command replaced or had
                // not put in place yet; without one, a copy that never took
                // its name, whose source is still there.
                done = RemoveDirTree(leftover);
                text = targetThere ? kStrLeftoverRemoved : kStrLeftoverCopyRemoved;
            }
            const int error = errno ? errno : EIO;
            said.push_back(done ? Format(text, name, leftover)
                                : Format(kStrLeftoverNotTidied, name, leftover, FileErrorText(leftover, error)));
        }
    }
    if (!said.empty()) {
        std::string text;
        for (const std::string& line : said)
            text += (text.empty() ? "" : "\n\n") + line;
        TellEngineer({text, Str(kStrLeftoverCaption), MB_ICONEXCLAMATION});
    }
}
