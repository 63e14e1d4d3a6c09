#pragma once
// What the files layer's parts share: the faults a test arms, and the
// counts of this process's changes to files. Only the layer's own sources
// include it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <sys/stat.h>

namespace files_detail {

struct FaultPlan {
    int writeCalls = 0;
    int failWriteAt = 0;
    int shortWriteAt = 0;
    std::size_t shortKeep = 0;
    int failAllWritesFrom = 0;
    // From this write on the disk is full: a write that makes a file longer
    // takes bytes a file gave back since (cut or removed), and fails when
    // there are not enough of them.
    int fullFrom = 0;
    bool full = false;
    std::int64_t freed = 0;
    int readCalls = 0;
    int failReadAt = 0;
    int changeCalls = 0;
    bool syncsSkipped = false;
    int killAt = 0;
    std::size_t killKeep = 0;
    bool killed = false;
    bool armed = false;
    // Syncs counted since FailSync armed it, a group of FileSyncAll as one.
    bool countSyncs = false;
    int syncCalls = 0;
    int failSyncAt = 0;
    // The syncs of this file fail (EIO), each time.
    std::optional<std::pair<dev_t, ino_t>> failSyncOf;
    // Files (device, inode) written since arming and not synced since.
    std::set<std::pair<dev_t, ino_t>> unsynced;
    // A test's observers of syncs and removals (ObserveSyncs).
    std::function<void(int)> beforeSync;
    std::function<void(std::string_view)> beforeDelete;
    std::function<void(int)> beforeWrite;
    // Folder exchanges: the answer a test gives in the system's place, the
    // exchanges done, and a renaming made to fail.
    int exchangeAnswer = 0;
    int exchangesDone = 0;
    std::string failRenameOnto;
    int failRenameError = 0;
    int failRenameAt = 0;
};
extern FaultPlan g_faults;

// Counted after the change, never before: a reader that read the count
// before the change then finds it risen, whatever it read of the file.
extern std::atomic<std::uint64_t> g_changes;

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

inline FileKey KeyOf(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// For each file (device, inode) whose bytes or size this process changed,
// the count of changes after its last one; and which file each handle this
// layer opened holds, once a look at the handle has said it, so that a
// write counts its change without asking the system again. A handle's entry
// goes when the layer closes it, before its number is free for another
// file; a handle opened past this layer is looked at at every write.
struct FileChanges {
    std::mutex mutex;
    std::map<FileKey, std::uint64_t> last;
    std::unordered_map<int, std::optional<FileKey>> opened;

    void Opened(int handle)
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened[handle].reset();
    }
    void Closing(int handle)
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened.erase(handle);
    }
    void Learn(int handle, const struct stat& st)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (const auto found = opened.find(handle); found != opened.end())
            found->second = KeyOf(st);
    }
    std::optional<FileKey> Known(int handle)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = opened.find(handle);
        return found == opened.end() ? std::nullopt : found->second;
    }
};
FileChanges& TheFileChanges();

}  // namespace files_detail
