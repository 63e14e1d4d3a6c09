#pragma once
// Putting what was written to a file onto the disk, for a caller whose order
// of writes must survive a power failure (a journal before the records it
// covers). Kept apart from files.h, which nearly everything includes.

#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

// Returns once what was written to the handle's file is on the disk, so that
// a power failure after it cannot lose it: false when that cannot be had.
bool FileSync(int handle);
// FileSync for a file whose bytes and size are what must survive, not its
// times: where no size changed, the disk takes the bytes alone, without a
// commit of the file system's own journal.
bool FileSyncData(int handle);
// Several handles at once, each file as FileSyncData and each folder as
// FileSync: their syncs are started together and waited for together, so
// that the disk takes them in one go and the caller waits about as long as
// for one. False when any could not be had (errno says why for the first
// of those, and `failed`, when given, which of the handles it was); the
// others are synced all the same.
bool FileSyncAll(std::span<const int> handles, std::size_t* failed = nullptr);


// Replaces the file's contents whole: a new file beside it is written and
// synced, renamed over the name, and the folder synced. A power failure
// leaves the old contents or the new; after true, the new. False (errno
// says why) leaves the old file as it was and no new file behind, unless
// only the folder's sync failed, after the rename.
bool ReplaceWholeFileSynced(std::string_view name, std::string_view contents);

namespace FileFaults {
// The Nth sync from now fails (EIO) and puts nothing onto the disk; a group
// of FileSyncAll counts as one. FailSync(0) fails none and only counts them
// (SyncsCounted).
void FailSync(int nth);
int SyncsCounted();
// Every sync of the named file fails (EIO) from now on, also within a group
// of FileSyncAll, whose other files are synced; Reset ends it.
void FailSyncOf(std::string_view name);
// Whether the named file was written (or cut) since the faults were armed
// (files.h) and not synced (FileSync) since: what a power failure now could
// lose.
bool Unsynced(std::string_view name);
// Hears each sync before it is done (the handle) and each removal of a file
// before it is done (the name), for a test that keeps what a power failure
// could leave at each of them; Reset forgets them.
void ObserveSyncs(std::function<void(int handle)> beforeSync, std::function<void(std::string_view name)> beforeDelete);
// Hears each write before it is done (the handle), for a test that keeps
// what a power failure between two syncs could leave; Reset forgets it.
void ObserveWrites(std::function<void(int handle)> beforeWrite);
// Every sync is answered done without waiting for the disk, for a test that
// models what a power failure leaves itself and heard the syncs; Reset ends
// it.
void SkipSyncs();
}  // namespace FileFaults
