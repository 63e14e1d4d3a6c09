// Putting written files onto the disk: one at a time, or several at once
// on kept threads, and whole files replaced with their folder synced.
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

namespace {

// fsync, or fdatasync for a file when only its bytes and size must reach
// the disk; errno's value when it fails, else 0.
bool FailsItsSync(int handle)
{
    struct stat st;
    return g_faults.failSyncOf && ::fstat(handle, &st) == 0 &&
           *g_faults.failSyncOf == std::pair{st.st_dev, st.st_ino};
}

int SyncOne(int handle, bool dataOnly)
{
    if (g_faults.syncsSkipped)
        return 0;
    if (FailsItsSync(handle))
        return EIO;
    struct stat st;
    if (dataOnly && ::fstat(handle, &st) == 0 && !S_ISDIR(st.st_mode))
        return ::fdatasync(handle) == 0 ? 0 : errno;
    return ::fsync(handle) == 0 ? 0 : errno;
}

// Threads kept for the syncs FileSyncAll starts together. A thread started
// for each sync of a group and joined after can cost more than the sync on
// a busy machine, each start waiting for a processor; a kept one only
// wakes. They are made as groups need them and never end; a child of fork,
// which has none of its parent's threads, makes its own.
class SyncThreads {
public:
    static SyncThreads& Of()
    {
        static std::mutex made;
        static SyncThreads* threads = nullptr;
        static pid_t owner = 0;
        std::lock_guard<std::mutex> lock(made);
        if (!threads || owner != ::getpid()) {
            threads = new SyncThreads;
            owner = ::getpid();
        }
        return *threads;
    }

    // Syncs each handle's file as SyncOne does (data only), all at once:
    // the first on the calling thread, the others on kept threads. Each
    // one's errno value, or 0, goes to `errors`.
    void SyncEach(std::span<const int> handles, std::span<int> errors)
    {
        Group group;
        group.left = handles.size() - 1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (threads_ < group.left && Start())
                ++threads_;
            for (std::size_t i = 1; i < handles.size(); ++i)
                jobs_.push_back({handles[i], &errors[i], &group});
        }
        posted_.notify_all();
        errors[0] = SyncOne(handles[0], true);
        std::unique_lock<std::mutex> lock(mutex_);
        // Without a thread of its own (none could be made) the caller syncs
        // what is left.
        while (threads_ == 0 && !jobs_.empty())
            RunFirst(lock);
        group.done.wait(lock, [&] { return group.left == 0; });
    }

private:
    struct Group {
        std::size_t left = 0;
        std::condition_variable done;
    };
    struct Job {
        int handle;
        int* error;
        Group* group;
    };

    bool Start()
    {
        try {
            std::thread([this] { Work(); }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            posted_.wait(lock, [&] { return !jobs_.empty(); });
            RunFirst(lock);
        }
    }
    // Runs the first job waiting, without the lock while it syncs.
    void RunFirst(std::unique_lock<std::mutex>& lock)
    {
        const Job job = jobs_.front();
        jobs_.pop_front();
        lock.unlock();
        const int error = SyncOne(job.handle, true);
        lock.lock();
        *job.error = error;
        if (--job.group->left == 0)
            job.group->done.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Job> jobs_;
    std::size_t threads_ = 0;
};

bool Synced(int handle, bool dataOnly)
{
    // A killed program syncs nothing more.
    if (g_faults.killed) {
        errno = EINTR;
        return false;
    }
    if (g_faults.beforeSync)
        g_faults.beforeSync(handle);
    if (g_faults.countSyncs && ++g_faults.syncCalls == g_faults.failSyncAt) {
        errno = EIO;
        return false;
    }
    if (const int error = SyncOne(handle, dataOnly)) {
        errno = error;
        return false;
    }
    struct stat st;
    if (g_faults.armed && ::fstat(handle, &st) == 0)
        g_faults.unsynced.erase({st.st_dev, st.st_ino});
    return true;
}

}  // namespace

bool FileSync(int handle)
{
    return Synced(handle, false);
}

bool FileSyncData(int handle)
{
    return Synced(handle, true);
}

bool FileSyncAll(std::span<const int> handles, std::size_t* failed)
{
    if (failed)
        *failed = 0;
    if (handles.size() <= 1)
        return handles.empty() || FileSyncData(handles.front());
    if (g_faults.killed) {
        errno = EINTR;
        return false;
    }
    // The observers hear every sync before any is done: a power failure
    // while they run may have any of them done, or none.
    if (g_faults.beforeSync)
        for (int handle : handles)
            g_faults.beforeSync(handle);
    if (g_faults.countSyncs && ++g_faults.syncCalls == g_faults.failSyncAt) {
        errno = EIO;
        return false;
    }
    std::vector<int> errors(handles.size(), 0);
    SyncThreads::Of().SyncEach(handles, errors);
    int error = 0;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        struct stat st;
        if (errors[i] == 0 && g_faults.armed && ::fstat(handles[i], &st) == 0)
            g_faults.unsynced.erase({st.st_dev, st.st_ino});
        if (errors[i] != 0 && error == 0) {
            error = errors[i];
            if (failed)
                *failed = i;
        }
    }
    errno = error;
    return error == 0;
}

bool ReplaceWholeFileSynced(std::string_view name, std::string_view contents)
{
    const std::string target = ResolveProgramPath(name);
    const std::string temporary = target + ".new";
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : target.substr(0, slash);
    errno = 0;
    const int handle = FileCreate(temporary);
    bool kept = handle >= 0 &&
                (contents.empty() || FileWriteAt(handle, contents.data(), contents.size(), 0) ==
                                         static_cast<long>(contents.size())) &&
                FileSync(handle);
    const int error = errno ? errno : EIO;
    FileClose(handle);
    if (!kept || !FileRename(temporary, target)) {
        const int cause = kept ? (errno ? errno : EIO) : error;
        FileDelete(temporary);
        errno = cause;
        return false;
    }
    // The new name reaches the disk with the folder.
    const int dir = FileOpen(folder, FileMode::ReadOnly);
    kept = dir >= 0 && FileSync(dir);
    const int cause = errno ? errno : EIO;
    FileClose(dir);
    errno = kept ? 0 : cause;
    return kept;
}
