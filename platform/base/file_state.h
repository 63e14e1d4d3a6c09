#pragma once
// For a caller that keeps what it learnt of an open file between calls and
// must know that it still holds: a count of this process's changes to files,
// and the state of an open file as the system reports it. Kept apart from
// files.h, which nearly everything includes.

#include <cstdint>

// Rises after every change this process makes to a file through this layer
// (writes, truncations, creations, deletions, renamings), in any thread.
// Read it before reading the file: what was learnt then is current only
// while the count stays the same.
std::uint64_t FileChangeCount();

struct FileState;
// The same count as it stood after this process's last change to the bytes
// or the size of that file (its device and inode) through this layer, by
// any handle or thread; 0 when there was none. What was learnt of the file
// is current while this stays the same, whatever other files are written.
std::uint64_t FileChangeCountOf(const FileState& file);

// An open file as the system reports it: which file, its size, and its
// times in nanoseconds.
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified = 0;
    std::int64_t changed = 0;  // the status change, which every write and truncation sets
};
// False when the handle is not open.
bool FileStateOf(int handle, FileState& state);
// Whether `now` is the file `then` was taken of, with the same size and
// times. A change by another process within the clock tick of the file's
// last change may keep its times, and so go unseen.
bool FileStateUnchanged(const FileState& then, const FileState& now);
