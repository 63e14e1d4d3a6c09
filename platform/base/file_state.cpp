// The counts of this process's changes to files, and an open file's state.
#include "platform/base/files.h"

#include "platform/base/file_names.h"
#include "platform/base/file_state.h"
#include "platform/base/file_sync.h"
#include "platform/base/files_detail.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace files_detail;

// The count is looked up by device and inode under the changes mutex. The result is 0 when no
// change to the file was recorded, or when its record was dropped after the file was deleted or
// renamed over.
std::uint64_t FileChangeCountOf(const FileState& file)
{
    FileChanges& changes = TheFileChanges();
    std::lock_guard<std::mutex> lock(changes.mutex);
    const auto found = changes.last.find({file.device, file.inode});
    return found == changes.last.end() ? 0 : found->second;
}

std::uint64_t FileChangeCount()
{
    // The acquire load pairs with the release increments made after each change.
    return g_changes.load(std::memory_order_acquire);
}

namespace {

std::int64_t Nanoseconds(const timespec& t)
{
    // For example, 2 s and 500 ns give 2000000500.
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

bool FileStateOf(int handle, FileState& state)
{
    struct stat st;
    if (handle < 0 || ::fstat(handle, &st) != 0)
        return false;
    // The handle's file is recorded now, so that counting a later change through this handle finds
    // its key without another fstat.
    TheFileChanges().Learn(handle, st);
    state.device = static_cast<std::uint64_t>(st.st_dev);
    state.inode = static_cast<std::uint64_t>(st.st_ino);
    state.size = st.st_size;
    state.modified = Nanoseconds(st.st_mtim);
    state.changed = Nanoseconds(st.st_ctim);
    return true;
}

bool FileStateUnchanged(const FileState& then, const FileState& now)
{
    // Device and inode must match too, so a file renamed over the old one is seen as changed even
    // when its size and times are equal.
    return then.device == now.device && then.inode == now.inode && then.size == now.size &&
           then.modified == now.modified && then.changed == now.changed;
}
