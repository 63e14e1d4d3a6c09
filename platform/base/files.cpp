#include "platform/base/files.h"

#include "platform/base/file_names.h"
#include "platform/base/file_state.h"
#include "platform/base/file_sync.h"
#include "platform/base/files_detail.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files_detail {

FaultPlan g_faults;
std::atomic<std::uint64_t> g_changes{0};

FileChanges& TheFileChanges()
{
    // Never destroyed: a file written by a static destructor still finds it.
    static auto* changes = new FileChanges;
    return *changes;
}

}  // namespace files_detail

using namespace files_detail;

namespace {

void CountChange()
{
    g_changes.fetch_add(1, std::memory_order_release);
}

// The file a path names when it is about to be removed or renamed over:
// its key, when it is a file whose last name that is.
std::optional<FileKey> LastNameOf(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return std::nullopt;
    return KeyOf(st);
}

// Drops the count of a file that is gone, so that the counts do not grow
// with every file the process ever wrote (a journal a command). A file made
// later on the same inode starts again from no count, which a caller that
// kept the old count takes as a change: never a change missed.
void ForgetChangesOf(const std::optional<FileKey>& file)
{
    if (!file)
        return;
    FileChanges& changes = TheFileChanges();
    std::lock_guard<std::mutex> lock(changes.mutex);
    changes.last.erase(*file);
}

// Counts a change to the handle's file, after the change.
void CountChangeOf(int handle)
{
    FileChanges& changes = TheFileChanges();
    std::optional<FileKey> file = handle >= 0 ? changes.Known(handle) : std::nullopt;
    if (!file && handle >= 0) {
        struct stat st;
        if (::fstat(handle, &st) == 0) {
            file = KeyOf(st);
            changes.Learn(handle, st);
        }
    }
    const std::uint64_t count = g_changes.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (!file)
        return;
    std::lock_guard<std::mutex> lock(changes.mutex);
    changes.last[*file] = count;
}

// The entries of a folder as the system names them, "." and ".." left out;
// false when the folder cannot be read.
bool ReadEntries(const std::string& dir, std::vector<std::string>& entries)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    while (dirent* e = ::readdir(d)) {
        const std::string_view entry = e->d_name;
        if (entry != "." && entry != "..")
            entries.emplace_back(entry);
    }
    ::closedir(d);
    return true;
}

// Finds the entry of `dir` (as the system names it) that a component in the
// programs' characters names: the entry made from it, else one equal to it
// without regard to case, by the name rule (PickEntry).
bool FindEntryNoCase(const std::string& dir, std::string_view name, std::string& found)
{
    struct stat st;
    const std::string system = SystemName(name);
    if (::lstat((dir.empty() ? system : dir + "/" + system).c_str(), &st) == 0) {
        found = system;
        return true;
    }
    std::vector<std::string> entries;
    if (!ReadEntries(dir, entries))
        return false;
    const std::string* entry = PickEntry(entries, name);
    if (!entry)
        return false;
    found = *entry;
    return true;
}

// Whether the walk in ResolvePath would give `path` back unchanged when all
// of it exists: no empty, "." or ".." components and no closing '/'.
bool IsPlainPath(const std::string& path)
{
    std::size_t pos = path[0] == '/' ? 1 : 0;
    while (true) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string_view part(path.data() + pos, end - pos);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        pos = slash + 1;
    }
}

// lstat() of a path in its plain form that exists exactly as written: the
// answer of ResolvePath for it is the path itself.
bool ExistsAsWritten(const std::string& path, struct stat& st)
{
    return IsPlainPath(path) && ::lstat(path.c_str(), &st) == 0;
}

// Counts a change to a file and decides whether the process is killed by
// now: false when the change must not happen. `keep`, for a write, becomes
// the number of its bytes that reach the file.
bool PlanChange(std::size_t& keep)
{
    if (!g_faults.armed)
        return true;
    if (g_faults.killed) {
        keep = 0;
        return false;
    }
    if (++g_faults.changeCalls != g_faults.killAt)
        return true;
    g_faults.killed = true;
    keep = std::min(keep, g_faults.killKeep);
    return false;
}

// For changes other than writes: false when the change must not happen.
bool ChangeAllowed()
{
    std::size_t none = 0;
    if (PlanChange(none))
        return true;
    errno = EINTR;
    return false;
}

// How much of a write call reaches the file, and whether the call then
// reports failure.
struct WritePlan {
    std::size_t bytes;
    bool fails;
};

// Whether a write of `count` bytes at the offset (-1: the handle's
// position) finds no room on a full disk: it makes the file longer by more
// than the bytes files gave back since the disk filled, which it takes.
bool NoRoom(int handle, std::int64_t offset, std::size_t count)
{
    struct stat st;
    const std::int64_t at = offset >= 0 ? offset : ::lseek(handle, 0, SEEK_CUR);
    if (::fstat(handle, &st) != 0 || at < 0)
        return true;
    const std::int64_t grows = at + static_cast<std::int64_t>(count) - st.st_size;
    if (grows <= 0)
        return false;
    if (grows > g_faults.freed)
        return true;
    g_faults.freed -= grows;
    return false;
}

// A full disk takes back the bytes a file gives up.
void GivesBack(std::int64_t bytes)
{
    if (g_faults.full && bytes > 0)
        g_faults.freed += bytes;
}

// Decides whether this write call is to be spoiled, and how.
WritePlan PlanWrite(int handle, std::int64_t offset, std::size_t count)
{
    if (!g_faults.armed)
        return {count, false};
    std::size_t keep = count;
    if (!PlanChange(keep)) {
        errno = EINTR;
        return {keep, true};
    }
    int n = ++g_faults.writeCalls;
    if (g_faults.failWriteAt == n || (g_faults.failAllWritesFrom && n >= g_faults.failAllWritesFrom)) {
        errno = ENOSPC;
        return {0, true};
    }
    g_faults.full = g_faults.full || (g_faults.fullFrom && n >= g_faults.fullFrom);
    if (g_faults.full && NoRoom(handle, offset, count)) {
        errno = ENOSPC;
        return {0, true};
    }
    if (g_faults.shortWriteAt == n)
        return {std::min(count, g_faults.shortKeep), false};
    return {count, false};
}

// Notes a file whose bytes changed, while the faults are armed.
void NoteUnsynced(int handle)
{
    struct stat st;
    if (g_faults.armed && ::fstat(handle, &st) == 0)
        g_faults.unsynced.insert({st.st_dev, st.st_ino});
}

// A write of `count` bytes, one system call at a time through `put` (given
// the bytes written so far and those left): the bytes written, a short count
// when the system refused the rest, -1 when it took none or the fault plan
// spoils the call. The change is counted whatever the outcome, as a call
// that failed part way has changed the file all the same.
template <class Put>
long WriteBytes(int handle, std::int64_t offset, std::size_t count, Put put)
{
    if (g_faults.beforeWrite)
        g_faults.beforeWrite(handle);
    const WritePlan plan = PlanWrite(handle, offset, count);
    std::size_t done = 0;
    bool refused = false;
    while (done < plan.bytes) {
        const ssize_t n = put(done, plan.bytes - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            refused = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const int error = errno;
    if (done)
        NoteUnsynced(handle);
    CountChangeOf(handle);
    errno = error;
    if (refused)
        return done ? static_cast<long>(done) : -1;
    return plan.fails ? -1 : static_cast<long>(done);
}

bool PlanReadFails()
{
    if (!g_faults.armed)
        return false;
    int n = ++g_faults.readCalls;
    if (g_faults.failReadAt == n) {
        errno = EIO;
        return true;
    }
    return false;
}

}  // namespace

std::string ResolvePath(std::string_view name)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty())
        return path;

    // A name that exists as written is its own answer (an exact match wins
    // over others in every component), which spares a look-up per component
    // on the common path; so is its folder, when only the last component is
    // to be matched. Only names already in their plain form take this way,
    // so the answer is the same string the walk below would give.
    std::string adoptedSystem;
    const std::size_t adopted = AdoptedPrefix(path, adoptedSystem);
    if (adopted == path.size())
        return adoptedSystem;
    const std::string system = adopted ? adoptedSystem + SystemName(std::string_view(path).substr(adopted))
                                       : SystemName(path);
    struct stat st;
    if (ExistsAsWritten(system, st))
        return system;
    const std::size_t lastSlash = path.rfind('/');
    if (lastSlash != std::string::npos && lastSlash > 0 && lastSlash >= adopted && IsPlainPath(path)) {
        const std::string folder = system.substr(0, system.rfind('/'));
        if (::lstat(folder.c_str(), &st) == 0) {
            const std::string_view last = std::string_view(path).substr(lastSlash + 1);
            std::string found;
            if (!FindEntryNoCase(folder, last, found))
                found = SystemName(last);
            return folder + "/" + found;
        }
    }

    std::string result;
    std::size_t pos = 0;
    if (adopted) {
        result = adoptedSystem;
        pos = adopted;
    } else if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool missing = false;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        const std::string_view part = std::string_view(path).substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty())
            continue;
        std::string dir = result;
        if (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        std::string found;
        if (missing || part == "." || part == ".." || !FindEntryNoCase(dir, part, found)) {
            missing = missing || (part != "." && part != "..");
            found = SystemName(part);
        }
        if (!result.empty() && result.back() != '/')
            result += '/';
        result += found;
        if (slash == path.size())
            break;
    }
    return result;
}

std::string ResolveProgramPath(std::string_view name)
{
    return ProgramPathOf(ResolvePath(name));
}

namespace {

int OpenFile(std::string_view name, FileMode mode, int more)
{
    std::string path = ResolvePath(name);
    int flags = (mode == FileMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | more;
    const int handle = ::open(path.c_str(), flags);
    if (handle >= 0)
        TheFileChanges().Opened(handle);
    return handle;
}

int CreateFile(std::string_view name, int more)
{
    if (!ChangeAllowed())
        return -1;
    std::string path = ResolvePath(name);
    const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | more, 0600);
    // A file that was there is cut to nothing.
    if (handle >= 0) {
        TheFileChanges().Opened(handle);
        CountChangeOf(handle);
    } else {
        CountChange();
    }
    return handle;
}

}  // namespace

int FileOpen(std::string_view name, FileMode mode)
{
    return OpenFile(name, mode, 0);
}

int FileOpenNoLink(std::string_view name, FileMode mode)
{
    return OpenFile(name, mode, O_NOFOLLOW);
}

int FileCreate(std::string_view name)
{
    return CreateFile(name, 0);
}

int FileCreateNoLink(std::string_view name)
{
    return CreateFile(name, O_NOFOLLOW);
}

int FileDuplicate(int handle)
{
    return handle < 0 ? -1 : ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
}

void FileClose(int handle)
{
    if (handle >= 0) {
        TheFileChanges().Closing(handle);
        ::close(handle);
    }
}

long FileReadAt(int handle, void* buffer, std::size_t count, std::int64_t offset)
{
    if (PlanReadFails())
        return -1;
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::pread(handle, out + done, count - done, offset + static_cast<std::int64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? static_cast<long>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long FileWriteAt(int handle, const void* buffer, std::size_t count, std::int64_t offset)
{
    auto* in = static_cast<const char*>(buffer);
    return WriteBytes(handle, offset, count, [&](std::size_t done, std::size_t left) {
        return ::pwrite(handle, in + done, left, offset + static_cast<std::int64_t>(done));
    });
}

long FileRead(int handle, void* buffer, std::size_t count)
{
    if (PlanReadFails())
        return -1;
    std::size_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t n = ::read(handle, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? static_cast<long>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

long FileWrite(int handle, const void* buffer, std::size_t count)
{
    auto* in = static_cast<const char*>(buffer);
    return WriteBytes(handle, -1, count,
                      [&](std::size_t done, std::size_t left) { return ::write(handle, in + done, left); });
}

std::int64_t FileSeek(int handle, std::int64_t offset, int whence)
{
    return ::lseek(handle, offset, whence);
}

std::int64_t FileLength(int handle)
{
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return -1;
    return st.st_size;
}

bool FileTruncate(int handle, std::int64_t length)
{
    if (!ChangeAllowed())
        return false;
    NoteUnsynced(handle);
    const std::int64_t before = g_faults.full ? FileLength(handle) : 0;
    const bool cut = ::ftruncate(handle, length) == 0;
    if (cut)
        GivesBack(before - length);
    CountChangeOf(handle);
    return cut;
}

namespace {

// stat() of the resolved name. A name that exists as written needs no walk,
// and unless it is a link its lstat() already says what stat() would.
bool StatResolved(std::string_view name, struct stat& st)
{
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty()) {
        const std::string system = SystemPathOf(path);
        if (ExistsAsWritten(system, st))
            return !S_ISLNK(st.st_mode) || ::stat(system.c_str(), &st) == 0;
    }
    return ::stat(ResolvePath(name).c_str(), &st) == 0;
}

}  // namespace

bool FileExists(std::string_view name)
{
    struct stat st;
    return StatResolved(name, st) && S_ISREG(st.st_mode);
}

bool DirExists(std::string_view name)
{
    struct stat st;
    return StatResolved(name, st) && S_ISDIR(st.st_mode);
}

bool FileHoldsName(int handle, std::string_view name)
{
    return FileHoldsName(FileIdentityOf(handle), name);
}

FileIdentity FileIdentityOf(int handle)
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return {};
    TheFileChanges().Learn(handle, st);
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool FileHoldsName(const FileIdentity& file, std::string_view name)
{
    struct stat named;
    return file != FileIdentity{} && StatResolved(name, named) &&
           file == FileIdentity{static_cast<std::uint64_t>(named.st_dev), static_cast<std::uint64_t>(named.st_ino)};
}

std::int64_t FileSizeOf(std::string_view name)
{
    struct stat st;
    if (::stat(ResolvePath(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

bool FileDelete(std::string_view name)
{
    if (g_faults.beforeDelete)
        g_faults.beforeDelete(name);
    if (!ChangeAllowed())
        return false;
    const std::string path = ResolvePath(name);
    const std::optional<FileKey> file = LastNameOf(path);
    const std::int64_t size = g_faults.full && file ? FileSizeOf(name) : 0;
    const bool deleted = ::unlink(path.c_str()) == 0;
    CountChange();
    if (deleted) {
        ForgetChangesOf(file);
        GivesBack(size);
    }
    return deleted;
}

bool FileRename(std::string_view from, std::string_view to)
{
    if (!ChangeAllowed())
        return false;
    const std::string target = ResolvePath(to);
    if (!g_faults.failRenameOnto.empty() && g_faults.failRenameOnto == target && --g_faults.failRenameAt == 0) {
        g_faults.failRenameOnto.clear();
        errno = g_faults.failRenameError;
        return false;
    }
    const std::optional<FileKey> replaced = LastNameOf(target);
    const bool renamed = ::rename(ResolvePath(from).c_str(), target.c_str()) == 0;
    CountChange();
    if (renamed)
        ForgetChangesOf(replaced);
    return renamed;
}

bool FileCopy(std::string_view from, std::string_view to)
{
    std::string contents;
    return ReadWholeFile(from, contents) && WriteWholeFile(to, contents);
}

bool MakeDir(std::string_view name)
{
    std::string path = ResolvePath(name);
    if (path.empty() || !ChangeAllowed())
        return false;
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {

// A folder and everything in it, by the path the system names it.
bool RemoveSystemTree(const std::string& path)
{
    DIR* d = ::opendir(path.c_str());
    if (!d)
        return false;
    bool ok = true;
    while (dirent* e = ::readdir(d)) {
        std::string entry = e->d_name;
        if (entry == "." || entry == "..")
            continue;
        std::string full = path + "/" + entry;
        struct stat st {};
        if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ok = RemoveSystemTree(full) && ok;
        else if (::unlink(full.c_str()) == 0)
            ForgetChangesOf(S_ISREG(st.st_mode) && st.st_nlink == 1 ? std::optional(KeyOf(st)) : std::nullopt);
        else
            ok = false;
    }
    ::closedir(d);
    return ::rmdir(path.c_str()) == 0 && ok;
}

}  // namespace

bool RemoveDirTree(std::string_view name)
{
    if (!ChangeAllowed())
        return false;
    const bool removed = RemoveSystemTree(ResolvePath(name));
    CountChange();
    return removed;
}

namespace {

bool RenameFolder(std::string_view from, std::string_view to, unsigned flags)
{
    if (!ChangeAllowed())
        return false;
    const bool renamed =
        ::renameat2(AT_FDCWD, ResolvePath(from).c_str(), AT_FDCWD, ResolvePath(to).c_str(), flags) == 0;
    CountChange();
    return renamed;
}

}  // namespace

bool FolderExchange(std::string_view a, std::string_view b)
{
    bool exchanged = false;
    if (g_faults.exchangeAnswer) {
        errno = g_faults.exchangeAnswer;
    } else {
        exchanged = RenameFolder(a, b, RENAME_EXCHANGE);
        g_faults.exchangesDone += exchanged;
    }
    if (!exchanged && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EXDEV))
        errno = ENOTSUP;
    return exchanged;
}

std::string MakeUniqueDir(std::string_view prefix)
{
    if (!ChangeAllowed())
        return {};
    std::string pattern = ResolvePath(prefix) + "XXXXXX";
    const bool made = ::mkdtemp(pattern.data()) != nullptr;
    CountChange();
    if (!made)
        return {};
    ::chmod(pattern.c_str(), 0755);
    return std::string(prefix) + pattern.substr(pattern.size() - 6);
}

EntryKind EntryKindOf(std::string_view name)
{
    struct stat st;
    if (::lstat(ResolvePath(name).c_str(), &st) != 0)
        return EntryKind::None;
    return S_ISREG(st.st_mode)   ? EntryKind::File
           : S_ISDIR(st.st_mode) ? EntryKind::Folder
           : S_ISLNK(st.st_mode) ? EntryKind::Link
                                 : EntryKind::Other;
}

bool CopyLink(std::string_view from, std::string_view to)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(ResolvePath(from).c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        if (length >= 0)
            errno = ENAMETOOLONG;
        return false;
    }
    target.resize(static_cast<std::size_t>(length));
    if (!ChangeAllowed())
        return false;
    const bool made = ::symlink(target.c_str(), ResolvePath(to).c_str()) == 0;
    CountChange();
    return made;
}

bool FolderRenameNew(std::string_view from, std::string_view to)
{
    return RenameFolder(from, to, RENAME_NOREPLACE);
}

std::vector<std::string> ListDir(std::string_view folder, std::string_view pattern)
{
    std::vector<std::string> entries;
    if (!ReadEntries(ResolvePath(folder), entries))
        return {};
    std::vector<std::string> names = ProgramNamesOf(entries);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [pattern](const std::string& name) { return !WildcardMatch(pattern, name); }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

FolderNames::FolderNames(std::string_view folder)
{
    const std::string system = ResolvePath(folder);
    folder_ = ProgramPathOf(system);
    ReadEntries(system, names_);
}

std::string FolderNames::Find(std::string_view name) const
{
    const std::string* found = PickEntry(names_, name);
    if (!found)
        return {};
    const std::string entry = ReadEntryName(*found).name;
    return folder_.empty() ? entry : (folder_.back() == '/' ? folder_ : folder_ + "/") + entry;
}

bool ReadWholeFile(std::string_view name, std::string& contents)
{
    int h = FileOpen(name, FileMode::ReadOnly);
    if (h < 0)
        return false;
    std::int64_t size = FileLength(h);
    if (size < 0) {
        FileClose(h);
        return false;
    }
    contents.resize(static_cast<std::size_t>(size));
    long n = size ? FileReadAt(h, contents.data(), contents.size(), 0) : 0;
    FileClose(h);
    if (n < 0)
        return false;
    contents.resize(static_cast<std::size_t>(n));
    return true;
}

bool WriteWholeFile(std::string_view name, std::string_view contents)
{
    int h = FileCreate(name);
    if (h < 0)
        return false;
    long n = contents.empty() ? 0 : FileWriteAt(h, contents.data(), contents.size(), 0);
    FileClose(h);
    return n == static_cast<long>(contents.size());
}

bool ReplaceWholeFile(std::string_view name, std::string_view contents)
{
    // Resolved first, so the file keeps the spelling it has on disk.
    const std::string target = ResolveProgramPath(name);
    const std::string temporary = target + ".new";
    if (!WriteWholeFile(temporary, contents) || !FileRename(temporary, target)) {
        FileDelete(temporary);
        return false;
    }
    return true;
}

bool WildcardMatch(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' ||
            std::tolower(static_cast<unsigned char>(pattern[p])) == std::tolower(static_cast<unsigned char>(text[t])))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

