// The commands that put a whole folder in a project's place: Save As makes
// a new project folder, Open DTB File replaces a project's tables. Each
// makes its folder beside the target (".X.new"), syncs it whole, then puts
// it in place in one step (a new name taken only when nothing has it, or
// the two folders' names exchanged), syncs the parent's names, and only
// then removes what was replaced. A stop at any moment leaves the target
// as it was or whole as made, and at most a leftover beside it, which the
// next start (or the project list) clears away or puts back, and says so.
// A leftover is known by the mark the command wrote into it before it
// took a leftover's name, never by its name alone: a folder the engineer
// (or a backup tool) keeps under such a name is not the program's.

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
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace adatabase_detail;

namespace {

constexpr std::string_view kNewSuffix = ".new";
constexpr std::string_view kOldSuffix = ".old";
// The name a staging folder has while it is begun, before it carries its
// mark: ".X.new-" and six characters.
constexpr std::string_view kBegunSuffix = ".new-";
constexpr std::size_t kBegunUnique = 6;
// The mark of a folder a command puts in a project's place, or sets aside.
constexpr std::string_view kFolderMarkFile = "dtb-command.mark";
constexpr std::string_view kFolderMarkHeading = "Plintorvaler folder command";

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

// Says why a step failed, once: the first failure is the cause.
bool Failed(std::string* problem, const std::string& path, int error)
{
    if (!error)
        error = EIO;
    if (problem && problem->empty())
        *problem = FileErrorText(path, error);
    errno = error;
    return false;
}

// What a command writes into a folder it makes or sets aside, before the
// folder has a leftover's name: the command, the project whose place it is
// about, whether the folder is the one made or the one replaced, and the
// run of the command, which the two folders of one run share.
struct FolderMark {
    std::string command;
    std::string project;
    bool made = true;
    std::string run;
};

std::string MarkText(const FolderMark& mark)
{
    return std::string(kFolderMarkHeading) + "\ncommand " + mark.command + "\nproject " + mark.project + "\nfolder " +
           (mark.made ? "made" : "replaced") + "\nrun " + mark.run + "\n";
}

// The folder's mark; none when the folder carries none that is whole.
std::optional<FolderMark> ReadMark(const std::string& folder)
{
    const std::string path = JoinPath(folder, kFolderMarkFile);
    std::string text;
    if (EntryKindOf(path) != EntryKind::File || FileSizeOf(path) > 512 || !ReadWholeFile(path, text))
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return std::nullopt;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const auto field = [&](std::size_t line, std::string_view key) -> std::optional<std::string> {
        if (line >= lines.size() || !lines[line].starts_with(std::string(key) + " "))
            return std::nullopt;
        return lines[line].substr(key.size() + 1);
    };
    const auto command = field(1, "command");
    const auto project = field(2, "project");
    const auto role = field(3, "folder");
    const auto run = field(4, "run");
    if (lines.size() != 5 || lines[0] != kFolderMarkHeading || !command || !project || !role || !run ||
        (*role != "made" && *role != "replaced") || run->empty())
        return std::nullopt;
    return FolderMark{*command, *project, *role == "made", *run};
}

bool SyncFolderNames(const std::string& folder);

// Writes the mark and puts it onto the disk with the folder's names, so
// that the folder carries it before it takes another name. The project's
// own folder is marked too: a link under the mark's name there is refused,
// never written through to a file elsewhere.
bool WriteMark(const std::string& folder, const FolderMark& mark, std::string* problem)
{
    const std::string path = JoinPath(folder, kFolderMarkFile);
    const std::string text = MarkText(mark);
    errno = 0;
    const int handle = FileCreateNoLink(path);
    const bool synced = handle >= 0 && FileWriteAt(handle, text.data(), text.size(), 0) == static_cast<long>(text.size()) &&
                        FileSync(handle);
    const int error = errno ? errno : EIO;
    FileClose(handle);
    if (!synced)
        return Failed(problem, path, error);
    if (!SyncFolderNames(folder))
        return Failed(problem, path, errno);
    return true;
}

// Takes the mark out of a folder whose command is over.
void DropMark(const std::string& folder)
{
    const std::string path = JoinPath(folder, kFolderMarkFile);
    if (EntryKindOf(path) == EntryKind::File)
        FileDelete(path);
}

// Removes a marked folder, its mark last: a stop part way leaves it marked,
// for the next start to remove the rest.
bool RemoveMarkedFolder(const std::string& folder)
{
    bool removed = true;
    for (const std::string& entry : ListDir(folder)) {
        if (entry == kFolderMarkFile)
            continue;
        const std::string path = JoinPath(folder, entry);
        removed = (EntryKindOf(path) == EntryKind::Folder ? RemoveDirTree(path) : FileDelete(path)) && removed;
    }
    return removed && RemoveDirTree(folder);
}

// A run of a command, told from every other.
std::string NewRun()
{
    std::random_device random;
    const std::uint64_t run = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(run));
    return text;
}

// Opens every file and folder of the tree for one sync, each folder after
// its entries; a link is not followed (its name is the folder's). False
// when one could not be opened.
bool OpenTree(const std::string& folder, std::vector<int>& handles)
{
    bool opened = true;
    for (const std::string& entry : ListDir(folder)) {
        const std::string path = JoinPath(folder, entry);
        const EntryKind kind = EntryKindOf(path);
        if (kind == EntryKind::Folder) {
            opened = OpenTree(path, handles) && opened;
            continue;
        }
        if (kind != EntryKind::File)
            continue;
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
// but for those `skip` names. A link is copied as a link, never followed:
// nothing outside the folder is read into the copy, and a link to a folder
// that holds it leads nowhere. Anything else but files and folders (a pipe,
// a device) is refused, `problem` saying which.
bool CopyEntries(const std::string& from, const std::string& to, const std::function<bool(const std::string&)>& skip,
                 std::string* problem)
{
    for (const std::string& entry : ListDir(from)) {
        if (skip && skip(entry))
            continue;
        const std::string source = JoinPath(from, entry);
        const std::string target = JoinPath(to, entry);
        std::string bytes;
        errno = 0;
        switch (EntryKindOf(source)) {
        case EntryKind::Folder:
            if (!MakeDir(target))
                return Failed(problem, target, errno);
            if (!CopyEntries(source, target, nullptr, problem))
                return false;
            break;
        case EntryKind::File:
            if (!ReadWholeFile(source, bytes))
                return Failed(problem, source, errno);
            if (!WriteWholeFile(target, bytes))
                return Failed(problem, target, errno);
            break;
        case EntryKind::Link:
            if (!CopyLink(source, target))
                return Failed(problem, source, errno);
            break;
        case EntryKind::Other:
            return Failed(problem, source, ENOTSUP);
        case EntryKind::None:
            return Failed(problem, source, ENOENT);
        }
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
    if (SameName(entry, kTableJournalFile) || SameName(entry, kFolderMarkFile))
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

std::string adatabase::StagingFolderFor(const std::string& target, std::string_view command, bool holdingTarget,
                                        std::string* problem)
{
    // What an earlier stop left beside the target is put right first: an
    // old folder set aside may be the only copy of the project.
    TidyLeftoverFolders(target, holdingTarget);
    const std::string staging = BesideFolder(target, kNewSuffix);
    if (EntryKindOf(staging) != EntryKind::None) {
        // Not the program's, or not put right: it stays as it is.
        Failed(problem, staging, EEXIST);
        return {};
    }
    // Begun under a name of its own and marked before it takes the name
    // the next start looks at, so that a folder under that name without
    // the mark is never taken for one of the program's.
    errno = 0;
    const std::string begun = MakeUniqueDir(staging + "-");
    if (begun.empty()) {
        Failed(problem, staging, errno);
        return {};
    }
    const std::string parent = ParentFolder(target);
    const FolderMark mark{std::string(command), target.substr(parent.size() + 1), true, NewRun()};
    errno = 0;
    if (!WriteMark(begun, mark, problem) || !FolderRenameNew(begun, staging)) {
        Failed(problem, staging, errno);
        RemoveMarkedFolder(begun);
        return {};
    }
    return staging;
}

bool adatabase::PutFolderInPlace(const std::string& staging, const std::string& target, std::string* problem)
{
    const auto giveUp = [&](const std::string& path, int error) {
        RemoveMarkedFolder(staging);
        return Failed(problem, path, error);
    };
    // Every file of the new folder and its names reach the disk before it
    // takes the target's place: a full disk or a power failure leaves the
    // target as it was, or the whole new folder.
    errno = 0;
    if (!SyncTree(staging))
        return giveUp(staging, errno);
    // One step: a new name is taken only when nothing has it; a folder
    // there is exchanged with the new one, so that the name never names
    // nothing and the old folder is kept, under the staging name, until the
    // new one is in place on the disk.
    const bool replacing = EntryKindOf(target) != EntryKind::None;
    if (replacing) {
        // The folder replaced carries the command's mark too before it
        // takes a leftover's name, so that the next start knows it.
        std::optional<FolderMark> mark = ReadMark(staging);
        if (!mark)
            return giveUp(JoinPath(staging, kFolderMarkFile), EIO);
        mark->made = false;
        if (!WriteMark(target, *mark, problem)) {
            const int error = errno;
            DropMark(target);
            return giveUp(target, error);
        }
    }
    // Where the file system cannot exchange two names, the old folder is
    // set aside first (".X.old", put back by the next start when the new
    // one never took its name).
    std::string old = replacing ? staging : std::string();
    std::string refused = target;
    errno = 0;
    bool placed = replacing ? FolderExchange(staging, target) : FolderRenameNew(staging, target);
    if (!placed && replacing && errno == ENOTSUP) {
        old = BesideFolder(target, kOldSuffix);
        if (EntryKindOf(old) != EntryKind::None) {
            refused = old;
            errno = EEXIST;
        } else {
            placed = FileRename(target, old);
        }
        if (placed && !FileRename(staging, target)) {
            // The new folder could not take the name: the old one takes it
            // back, and the command is not done.
            const int error = errno;
            FileRename(old, target);
            errno = error;
            placed = false;
        }
    }
    if (!placed) {
        const int error = errno;
        if (replacing)
            DropMark(target);
        return giveUp(refused, error);
    }
    const std::string parent = ParentFolder(target);
    if (!SyncFolderNames(parent)) {
        // The parent's names could not be put onto the disk: the old folder
        // goes back in place, so that nothing is answered done that a power
        // failure could still take back.
        const int error = errno;
        bool back = !replacing        ? FolderRenameNew(target, staging)
                    : old == staging ? FolderExchange(staging, target)
                                     : FileRename(target, staging);
        if (back && replacing && old != staging && !FileRename(old, target)) {
            // The old folder could not take its name back: the new one
            // takes it again, else nothing has it until the next start puts
            // the old one back, and the command is not done.
            back = false;
            if (!FileRename(staging, target))
                return Failed(problem, target, errno);
        }
        if (back) {
            SyncFolderNames(parent);
            if (replacing)
                DropMark(target);
            return giveUp(parent, error);
        }
        // Neither way on the disk for sure: the old folder stays beside
        // the new one for the next start to clear away.
        return true;
    }
    // The mark goes last: a stop before leaves what was replaced marked
    // beside the project that carries the same run's mark.
    if (replacing)
        RemoveMarkedFolder(old);
    DropMark(target);
    return true;
}

bool adatabase::CopyProjectFolder(const std::string& source, const std::string& target, std::string_view name,
                                  int panelType, std::string* problem)
{
    HeldLock lock;
    const std::string staging = StagingFolderFor(target, "save-as", false, problem);
    if (staging.empty())
        return false;
    lock.Take(staging);
    std::vector<std::string> files;
    for (int table : kProjectTables)
        files.push_back(TableFileName(table));
    files.push_back(kBitmapNamesFile);
    files.push_back(kRecipeCounterFile);
    files.push_back(kDeletedNumbersFile);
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
        RemoveMarkedFolder(staging);
        errno = error;
        return false;
    }
    return PutFolderInPlace(staging, target, problem);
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
    if (CopyProjectFolder(source, target, name, panelType, &openProblem_))
        return 1;
    if (openProblem_.empty())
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

int adatabase::ExtractImageInto(std::string_view name, const std::string& file, std::string* problem)
{
    const std::string folder = ProjectFolderFor(name);
    HeldLock lock(folder, true);
    if (lock.HeldElsewhere())
        return kImageFileError;
    HeldLock stagingLock;
    const std::string staging = StagingFolderFor(folder, "open-dtb", true, problem);
    int result = staging.empty() ? kImageFileError : DF_OK;
    if (result == DF_OK)
        stagingLock.Take(staging);
    // Every file of the project that the extraction does not make anew
    // comes along as it is (the bitmap names, the counter file, the mark,
    // reports the engineer keeps there, journals kept aside); the journal
    // does not: it was written for the tables being replaced.
    if (result == DF_OK && DirExists(folder) && !CopyEntries(folder, staging, OwnedByExtraction, problem))
        result = kImageFileError;
    if (result == DF_OK) {
        errno = 0;
        result = ExtractDownloadImage(staging, file, true);
        if (result == DF_OK && !CreateTableFiles(staging))
            result = kImageFileError;
        // The file names the project it was made from: the project is the
        // destination now, named so before it takes the folder's place.
        if (result == DF_OK && !NameProjectInFolder(staging, name))
            result = kImageFileError;
        // A table the new folder could not take: the system's word for it
        // (what is wrong with the file itself the caller says).
        if (result != DF_OK && result != kImageSourceError && result != kImageTooOld && result != kImageDamaged)
            Failed(problem, folder, errno);
    }
    if (result == DF_OK && !PutFolderInPlace(staging, folder, problem))
        result = kImageFileError;
    if (result != DF_OK && !staging.empty())
        RemoveMarkedFolder(staging);
    return result;
}

void adatabase::TidyLeftoverFolders(const std::string& only, bool holdingTarget)
{
    const std::string dbase = only.empty() ? JoinPath(_QSglobals.GetProgramDirectory(), "DBASE") : ParentFolder(only);
    std::vector<std::string> said;
    // The project a leftover's name is about, when it is one (beside the
    // one folder `only` names, when given).
    const auto projectOf = [&](const std::string& entry, std::size_t tail) -> std::string {
        const std::string name = entry.substr(1, entry.size() - 1 - tail);
        if (!IsValidProjectName(name) || (!only.empty() && !SameName(name, only.substr(dbase.size() + 1))))
            return {};
        return name;
    };
    const auto tell = [&](bool done, int text, const std::string& name, const std::string& leftover, int error) {
        said.push_back(done ? Format(text, name, leftover)
                            : Format(kStrLeftoverNotTidied, name, leftover, FileErrorText(leftover, error ? error : EIO)));
    };
    // A folder begun and stopped before it took a leftover's name: it holds
    // nothing but, at most, its mark, whole or not.
    const std::string begunPattern = ".*" + std::string(kBegunSuffix) + std::string(kBegunUnique, '?');
    for (const std::string& entry : ListDir(dbase, begunPattern)) {
        const std::string name = projectOf(entry, kBegunSuffix.size() + kBegunUnique);
        const std::string begun = JoinPath(dbase, entry);
        if (name.empty() || EntryKindOf(begun) != EntryKind::Folder)
            continue;
        const std::vector<std::string> held = ListDir(begun);
        if (held.size() > 1 || (held.size() == 1 && (held[0] != kFolderMarkFile ||
                                                     EntryKindOf(JoinPath(begun, held[0])) != EntryKind::File)))
            continue;
        const HeldLock begunLock(begun);
        if (begunLock.HeldElsewhere())
            continue;
        errno = 0;
        tell(RemoveMarkedFolder(begun), kStrLeftoverBegunRemoved, name, begun, errno);
    }
    // Old folders set aside first: one may be the only copy of its project,
    // and its name is free again only once it is back.
    for (std::string_view suffix : {kOldSuffix, kNewSuffix}) {
        for (const std::string& entry : ListDir(dbase, ".*" + std::string(suffix))) {
            const std::string name = projectOf(entry, suffix.size());
            const std::string leftover = JoinPath(dbase, entry);
            if (name.empty() || EntryKindOf(leftover) != EntryKind::Folder)
                continue;
            // Only what a command marked as its own, for this project.
            const std::optional<FolderMark> mark = ReadMark(leftover);
            if (!mark || !SameName(mark->project, name))
                continue;
            const std::string target = JoinPath(dbase, name);
            const bool targetThere = EntryKindOf(target) != EntryKind::None;
            // The project under the name is the one the same run made: what
            // it replaced goes, and a folder it made is a copy of it.
            const std::optional<FolderMark> targetMark = targetThere ? ReadMark(target) : std::nullopt;
            const bool targetMadeByRun = targetMark && targetMark->made && targetMark->run == mark->run;
            // A folder replaced beside a project the run did not make is
            // not put right: the engineer's project has the name.
            if (mark->made ? targetMadeByRun : targetThere && !targetMadeByRun)
                continue;
            // A command another copy of the program is running holds these.
            const HeldLock leftoverLock(leftover);
            const HeldLock targetLock = targetThere && !holdingTarget ? HeldLock(target) : HeldLock();
            if (leftoverLock.HeldElsewhere() || targetLock.HeldElsewhere())
                continue;
            errno = 0;
            if (!mark->made && !targetThere) {
                // The project's folder was set aside and the new one never
                // took its name: it goes back.
                const bool done = FolderRenameNew(leftover, target) && SyncFolderNames(dbase);
                if (done)
                    DropMark(target);
                tell(done, kStrLeftoverPutBack, name, leftover, errno);
                continue;
            }
            // Beside the project as the command made it, what the command
            // replaced; beside the project as before it (or none), a folder
            // that never took its name, whose source is still there.
            const bool done = RemoveMarkedFolder(leftover);
            if (done && targetMark && targetMark->run == mark->run)
                DropMark(target);
            tell(done, targetThere ? kStrLeftoverRemoved : kStrLeftoverCopyRemoved, name, leftover, errno);
        }
    }
    if (!said.empty()) {
        std::string text;
        for (const std::string& line : said)
            text += (text.empty() ? "" : "\n\n") + line;
        TellEngineer({text, Str(kStrLeftoverCaption), MB_ICONEXCLAMATION});
    }
}
