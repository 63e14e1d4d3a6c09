// The faults a test arms in the files layer.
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

namespace FileFaults {
// Each arming call sets armed and zeroes only its own kind's call counter, so nth counts from this
// call on while faults armed earlier stay in force until Reset.
void FailWrite(int nth)
{
    g_faults.armed = true;
    g_faults.writeCalls = 0;
    g_faults.failWriteAt = nth;
}
void ShortWrite(int nth, std::size_t keep)
{
    g_faults.armed = true;
    g_faults.writeCalls = 0;
    g_faults.shortWriteAt = nth;
    g_faults.shortKeep = keep;
}
void FailRead(int nth)
{
    g_faults.armed = true;
    g_faults.readCalls = 0;
    g_faults.failReadAt = nth;
}
void FailAllWritesFrom(int nth)
{
    g_faults.armed = true;
    g_faults.writeCalls = 0;
    g_faults.failAllWritesFrom = nth;
}
void FillDiskFrom(int nth)
{
    g_faults.armed = true;
    g_faults.writeCalls = 0;
    g_faults.fullFrom = nth;
}
// Also clears the killed flag and the set of unsynced files, so Killed and Unsynced describe only
// changes made after this call.
void KillAt(int nth, std::size_t keep)
{
    g_faults.armed = true;
    g_faults.changeCalls = 0;
    g_faults.killAt = nth;
    g_faults.killKeep = keep;
    g_faults.killed = false;
    g_faults.unsynced.clear();
}
void CountChanges()
{
    // Goes through KillAt, so it zeroes the change counter and forgets earlier kills and unsynced
    // files.
    KillAt(0);
}
int ChangesCounted()
{
    return g_faults.changeCalls;
}
bool Killed()
{
    return g_faults.killed;
}
void FailSync(int nth)
{
    g_faults.armed = true;
    // Sync counting is switched on here, so SyncsCounted reports syncs made since this call.
    g_faults.countSyncs = true;
    g_faults.syncCalls = 0;
    g_faults.failSyncAt = nth;
}
int SyncsCounted()
{
    return g_faults.syncCalls;
}
void FailSyncOf(std::string_view name)
{
    struct stat st;
    g_faults.armed = true;
    // The file is held by device and inode, so it still matches after a rename; if stat fails,
    // armed is set but no file is chosen.
    if (::stat(ResolvePath(name).c_str(), &st) == 0)
        g_faults.failSyncOf = std::pair{st.st_dev, st.st_ino};
}
bool Unsynced(std::string_view name)
{
    struct stat st;
    // A name that does not exist reports false.
    return ::stat(ResolvePath(name).c_str(), &st) == 0 && g_faults.unsynced.count({st.st_dev, st.st_ino}) != 0;
}
void ObserveSyncs(std::function<void(int handle)> beforeSync, std::function<void(std::string_view name)> beforeDelete)
{
    // Both observers are replaced together; passing an empty function drops that one.
    g_faults.beforeSync = std::move(beforeSync);
    g_faults.beforeDelete = std::move(beforeDelete);
}
void ObserveWrites(std::function<void(int handle)> beforeWrite)
{
    g_faults.beforeWrite = std::move(beforeWrite);
}
void AnswerExchange(int error)
{
    g_faults.exchangeAnswer = error;
}
void FailRenameOnto(std::string_view name, int error, int nth)
{
    g_faults.failRenameOnto = ResolvePath(name);
    g_faults.failRenameError = error;
    g_faults.failRenameAt = nth;
}
int ExchangesDone()
{
    return g_faults.exchangesDone;
}
std::size_t FilesWithChangeCounts()
{
    FileChanges& changes = TheFileChanges();
    // The change counts are shared, so they are read under their own mutex.
    std::lock_guard<std::mutex> lock(changes.mutex);
    return changes.last.size();
}

void SkipSyncs()
{
    g_faults.syncsSkipped = true;
}
void Reset()
{
    // A fresh FaultPlan drops every fault, counter, observer and the skipping of syncs.
    g_faults = FaultPlan{};
}
}  // namespace FileFaults
