#pragma once
// Files and folders as the programs see them: names match without regard to
// case ("dtb-0A.db3" and "dtb-0a.db3" are one file) and may use '\' as the
// separator, as stored paths do. Handles are small integers of a low-level,
// unbuffered file interface; every call reports failure by its result.
//
// Names outside ASCII. The programs carry names in Latin-1 and the file
// system names them in UTF-8; file_names.h holds the one rule between the
// two. A name handed to these functions is always in the programs'
// characters, and so is every name they answer, except ResolvePath's answer,
// which is for the operating system only: hand it to a call of this layer
// and its bytes would be taken for Latin-1 (use ResolveProgramPath there).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class FileMode { ReadOnly, ReadWrite };

// The path to use with the operating system for a name as the programs write
// it: '\' becomes '/', and each existing component is matched without regard
// to case. Components that do not exist yet are kept as written. The answer
// is in the file system's characters.
std::string ResolvePath(std::string_view name);
// The same path in the programs' characters: each existing component spelt
// as it is stored, the others kept as written. Hand this one back to the
// layer.
std::string ResolveProgramPath(std::string_view name);

// Low-level handles. -1 is the failed handle.
int FileOpen(std::string_view name, FileMode mode);
// Creates or truncates; new files get read and write permission for the owner only.
int FileCreate(std::string_view name);
// The same for a file of a folder the programs keep (a project's tables and
// journal): a name that is a symbolic link is refused (ELOOP) instead of
// followed, so that no write goes through it to a file elsewhere.
int FileOpenNoLink(std::string_view name, FileMode mode);
int FileCreateNoLink(std::string_view name);
void FileClose(int handle);
// Another handle of the handle's open file, kept open when the first is
// closed: -1 when none can be had.
int FileDuplicate(int handle);
// Positioned transfers: the count of bytes moved, or -1. A short count at the
// end of the file is not an error.
long FileReadAt(int handle, void* buffer, std::size_t count, std::int64_t offset);
long FileWriteAt(int handle, const void* buffer, std::size_t count, std::int64_t offset);
// Sequential transfers from the handle's current position.
long FileRead(int handle, void* buffer, std::size_t count);
long FileWrite(int handle, const void* buffer, std::size_t count);
// SEEK_SET / SEEK_CUR / SEEK_END semantics; the new position or -1.
std::int64_t FileSeek(int handle, std::int64_t offset, int whence);
// The current size of an open file, or -1.
std::int64_t FileLength(int handle);
bool FileTruncate(int handle, std::int64_t length);

// Whole files and folders, by name.
bool FileExists(std::string_view name);
bool DirExists(std::string_view name);
std::int64_t FileSizeOf(std::string_view name);  // -1 when missing
// Whether the open handle holds the file the name names now, the name
// resolved as FileOpen resolves it: false when the name is gone or names
// another file (one renamed or copied over it). One stat of the name when
// it exists as written, besides the handle's.
bool FileHoldsName(int handle, std::string_view name);
// Which file an open handle holds, whatever names it now; a file's identity
// stays while it is open. Empty when the handle is not open.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity FileIdentityOf(int handle);
// FileHoldsName for a handle whose identity was taken when it was opened:
// the stat of the name alone, for callers that ask before every write.
bool FileHoldsName(const FileIdentity& file, std::string_view name);
bool FileDelete(std::string_view name);
bool FileRename(std::string_view from, std::string_view to);
bool FileCopy(std::string_view from, std::string_view to);
bool MakeDir(std::string_view name);  // also makes missing parents
bool RemoveDirTree(std::string_view name);
// Folders put in place in one step, for a command that replaces a folder
// whole. FolderExchange swaps the names of two folders at once: at no
// moment does either name name nothing. FolderRenameNew gives a folder a
// name only when nothing has that name yet (EEXIST). False (errno says why)
// changes nothing; FolderExchange answers ENOTSUP for every answer of the
// system that means the file system or the system cannot exchange two
// names at all (EINVAL, ENOSYS, EOPNOTSUPP, and EXDEV on an overlay file
// system), so that a caller has one answer to take another way on.
bool FolderExchange(std::string_view a, std::string_view b);
bool FolderRenameNew(std::string_view from, std::string_view to);
// A new, empty folder named `prefix` and six characters more, a name no
// entry had; its name, empty when none could be made (errno says why).
std::string MakeUniqueDir(std::string_view prefix);
// What a name is, a link not followed: nothing, a file, a folder, a link
// (to anything or to nothing), or anything else (a pipe, a device).
enum class EntryKind { None, File, Folder, Link, Other };
EntryKind EntryKindOf(std::string_view name);
// Makes `to` a link with the same target as the link `from`, as written in
// it (a relative target stays relative); nothing is read through it.
bool CopyLink(std::string_view from, std::string_view to);
// Names (not paths) of the entries of a folder that match a pattern with '*'
// and '?' wildcards, compared without regard to case; sorted. One name per
// entry the programs can open (file_names.h: a Latin-1-bytes entry that a
// UTF-8 entry shadows, and an entry with a character beyond Latin-1, are
// not listed).
std::vector<std::string> ListDir(std::string_view folder, std::string_view pattern = "*");
// The entries of one folder, read once, for a caller that looks up many names
// in it (most of them missing) within one operation: each look-up answers as
// ResolveProgramPath would for the folder and that name while the folder
// stays as it was read, without reading the folder again. Keep one no longer
// than the operation that made it.
class FolderNames {
public:
    explicit FolderNames(std::string_view folder);
    // The path of the entry, the folder and the entry spelt as stored (the
    // entry made from the name first, else one equal to it without regard
    // to case), in the programs' characters; empty when the folder holds
    // none.
    std::string Find(std::string_view name) const;

private:
    std::string folder_;  // in the programs' characters, as stored
    std::vector<std::string> names_;  // as the system names them, in the folder's own order
};

bool ReadWholeFile(std::string_view name, std::string& contents);
bool WriteWholeFile(std::string_view name, std::string_view contents);
// Writes the contents to a new file next to `name` and renames it over
// `name`, so a write that fails (a full disk) leaves the old file whole and
// no stray new file behind.
bool ReplaceWholeFile(std::string_view name, std::string_view contents);

// Case-insensitive wildcard match ('*' any run, '?' one character).
bool WildcardMatch(std::string_view pattern, std::string_view text);

// A test-only fault injector for the low-level writes and reads, so callers'
// failure paths can be exercised. Counts are of FileWrite/FileWriteAt calls
// (or reads) from the moment the fault is armed; 1 = the next call.
namespace FileFaults {
// The Nth write fails outright (-1, nothing written).
void FailWrite(int nth);
// The Nth write stores only `keep` bytes and reports that count.
void ShortWrite(int nth, std::size_t keep);
// The Nth read fails outright.
void FailRead(int nth);
// Every later write fails (a full disk).
void FailAllWritesFrom(int nth);
// A disk that fills at the Nth write: from it on, a write that would make a
// file longer fails (ENOSPC, nothing written) unless files gave back as many
// bytes since (cut or removed), which it takes; one within the bytes a file
// has goes through, as a full disk rewrites the blocks a file holds.
void FillDiskFrom(int nth);
// The process is killed at the Nth change to a file: changes are the writes
// and the creations, truncations, deletions and renamings of files. A write
// killed that way stores only its first `keep` bytes; the other changes do
// nothing. From then on every change fails and does nothing, so what lies on
// disk after the call that was running returns is what a program started
// afterwards would find. Counts start when the fault is armed.
void KillAt(int nth, std::size_t keep = 0);
// Counts the changes to files from now on, without spoiling any.
void CountChanges();
// The changes counted since the last arming (KillAt or CountChanges).
int ChangesCounted();
// Whether a KillAt fault has gone off.
bool Killed();
// From now on FolderExchange does not ask the system but fails as a file
// system that answers `error` to an exchange would (0: asks it again).
void AnswerExchange(int error);
// The Nth renaming (FileRename) onto `name` from now fails with `error`,
// and changes nothing; the others are done.
void FailRenameOnto(std::string_view name, int error, int nth = 1);
// The exchanges of two folders' names done since the last Reset.
int ExchangesDone();
// How many files the process keeps a change count of (file_state.h): one
// for each file it changed that still has a name.
std::size_t FilesWithChangeCounts();
void Reset();
}  // namespace FileFaults
