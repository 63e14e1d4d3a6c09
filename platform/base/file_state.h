#pragma once
// For a caller that keeps what it learnt of an open file between calls and
// must know that it still holds: a count of this process's changes to files,
// and the state of an open file as the system reports it, which any later
// change to the file alters once the state is settled. Kept apart from
// files.h, which nearly everything includes.

#include <cstdint>

// Rises after every change this process makes to a file through this layer
// (writes, truncations, creations, deletions, renamings), in any thread.
// Read it before reading the file: what was learnt then is current only
// while the count stays the same.
std::uint64_t FileChangeCount();

// An open file as the system reports it. Times are in nanoseconds.
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified = 0;
    std::int64_t changed = 0;   // the status change, which every write and truncation sets
    std::int64_t takenAt = 0;   // the system clock's tick just before the state was read
    std::int64_t clockSet = 0;  // where the system clock stood against the monotonic one
};
// False when the handle is not open.
bool FileStateOf(int handle, FileState& state);
// Whether `now` is the file `then` was taken of, with the same size and
// times, and the system clock not set since.
bool FileStateUnchanged(const FileState& then, const FileState& now);
// Whether every change to the file after the state was taken is certain to
// give another state: the file last changed well before the state was taken,
// on a local file system that stamps changes finely with this machine's
// clock. Not so for a file changed just before: a change within the same
// clock tick may keep its times, and a write stamps the file before its
// bytes land. Not so on a network share (stamped by another machine's clock)
// or a file system with coarse times either.
bool FileStateSettled(int handle, const FileState& state);

namespace FileFaults {
// How long before a state was taken the file must have last changed for the
// state to be settled, until Reset. Tests shorten it, to wait a clock tick
// instead of seconds; a negative time settles a file just changed, which
// only a test whose every change goes through this layer may do.
void SettleAfter(std::int64_t nanoseconds);
}  // namespace FileFaults
