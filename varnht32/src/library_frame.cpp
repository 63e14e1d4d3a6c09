#include "varnht32/src/library_frame.h"

#include <dlfcn.h>
#include <linux/futex.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>

#include "varnht32/src/client.h"
#include "varnht32/src/clock.h"
#include "varnht32/src/process_identity.h"
#include "varnht32/src/trace.h"

namespace vnh {

namespace {

struct ProcessState {
  Segment segment;
  std::atomic<std::uint32_t> generation{1};
  bool attached = false;
};

// Constant-initialised: the library's constructor may run before any dynamic
// initialiser of this file.
constinit ProcessState g_process;
pthread_mutex_t g_attach_lock = PTHREAD_MUTEX_INITIALIZER;
thread_local ThreadSlot t_slot;

void ResetSlot(ThreadSlot& slot) {
  slot.mutex = nullptr;
  slot.client = 0;
  slot.callbacks = ClientCallbacks{};
  slot.generation = 0;
}

bool SlotCurrent(const ThreadSlot& slot) {
  return slot.mutex != nullptr && slot.generation == g_process.generation.load();
}

std::uint64_t AttachWord(ProcessIdentity process) {
  return (static_cast<std::uint64_t>(process.pid) << 32) | process.start;
}

// Frees the slots of processes that have ended; the number of the others.
std::uint32_t SweepAttached() {
  std::uint32_t living = 0;
  for (std::atomic<std::uint64_t>& slot : Shared().attached) {
    std::uint64_t word = slot.load();
    if (word == 0) continue;
    ProcessIdentity p{static_cast<std::uint32_t>(word >> 32), static_cast<std::uint32_t>(word)};
    if (ProcessAlive(p)) {
      ++living;
    } else {
      slot.compare_exchange_strong(word, 0);
    }
  }
  return living;
}

void NoteAttached() {
  SweepAttached();
  const std::uint64_t me = AttachWord(ThisProcess());
  for (std::atomic<std::uint64_t>& slot : Shared().attached) {
    std::uint64_t free = 0;
    if (slot.compare_exchange_strong(free, me)) return;
  }
}

void NoteDetached() {
  std::uint64_t me = AttachWord(ThisProcess());
  for (std::atomic<std::uint64_t>& slot : Shared().attached) {
    std::uint64_t word = me;
    if (slot.compare_exchange_strong(word, 0)) return;
  }
}

bool AttachProcess() {
  pthread_mutex_lock(&g_attach_lock);
  bool ok = g_process.attached;
  if (!ok && g_process.segment.Open(Segment::ConfiguredName())) {
    NoteAttached();
    SetWrapState(&Shared().tick_wraps);
    g_process.attached = true;
    ok = true;
  }
  pthread_mutex_unlock(&g_attach_lock);
  return ok;
}

void DetachSlot(ThreadSlot& slot) {
  if (!SlotCurrent(slot) || !g_process.attached) {
    ResetSlot(slot);
    return;
  }
  if (slot.client != 0) {
    MutexLock lock;
    if (lock.held()) ReleaseClient(slot.client);
  }
  ResetSlot(slot);
}

// A process that died holding the mutex left the shared state as it was at
// that moment; what can be repaired is repaired, and its clients go.
void RecoverAfterDeadHolder() {
  SharedState& s = Shared();
  s.polling = 0;
  s.current_origin = 0;
  ReleaseClientsOfDeadProcesses();
}

// A forked child is a new process: it inherits neither the parent's attach nor
// its threads' client records.
void ChildAfterFork() {
  pthread_mutex_init(&g_attach_lock, nullptr);
  if (g_process.attached) g_process.segment.Close();
  g_process.attached = false;
  g_process.generation.fetch_add(1);
  SetWrapState(nullptr);
  ForgetThisProcess();
  ResetSlot(t_slot);
}

std::string FindModuleDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&FindModuleDirectory), &info) == 0 ||
      info.dli_fname == nullptr) {
    return ".";
  }
  std::string path = info.dli_fname;
  std::size_t cut = path.find_last_of('/');
  return cut == std::string::npos ? "." : path.substr(0, cut == 0 ? 1 : cut);
}

__attribute__((constructor)) void LibraryLoaded() { pthread_atfork(nullptr, nullptr, ChildAfterFork); }

__attribute__((destructor)) void LibraryUnloaded() { DetachProcess(); }

}  // namespace

ThreadSlot::~ThreadSlot() { DetachSlot(*this); }

ThreadSlot& CurrentThread() { return t_slot; }

bool AttachThread() {
  ThreadSlot& slot = t_slot;
  if (SlotCurrent(slot)) return true;
  if (!AttachProcess()) return false;
  ResetSlot(slot);
  slot.generation = g_process.generation.load();
  slot.mutex = &Shared().mutex;
  return true;
}

void DetachThread() { DetachSlot(t_slot); }

void DetachProcess() {
  if (!g_process.attached) return;
  // Every client of the process goes, also those of threads that still run
  // when the process ends: their thread detach never comes. At exit the
  // calling thread's own slot is already reset, so the lock attaches it anew.
  {
    MutexLock lock;
    if (lock.held()) ReleaseClientsOf(ThisProcess());
  }
  ResetSlot(t_slot);
  NoteDetached();
  SetWrapState(nullptr);
  pthread_mutex_lock(&g_attach_lock);
  g_process.segment.Close();
  g_process.attached = false;
  g_process.generation.fetch_add(1);
  pthread_mutex_unlock(&g_attach_lock);
}

bool ProcessAttached() { return g_process.attached; }

std::uint32_t AttachGeneration() { return g_process.generation.load(); }

std::uint32_t AttachedPrograms() { return ProcessAttached() ? SweepAttached() : 0; }

Segment& TheSegment() { return g_process.segment; }

std::uint32_t CurrentClient() { return SlotCurrent(t_slot) ? t_slot.client : 0; }

const std::string& ModuleDirectory() {
  static const std::string directory = FindModuleDirectory();
  return directory;
}

namespace {

// The stopped holder of the mutex that this thread has said holds it (0:
// none), as it was then: each holder is said once, and once that the mutex
// is free again; and while it stays stopped, a call fails at once rather
// than watch it anew.
thread_local std::uint32_t t_held_by = 0;
thread_local ThreadLook t_held_look;

// The thread that holds the mutex; 0 when it is free. A robust mutex's word
// carries the thread id of its holder: the kernel reads it there to hand the
// mutex on when that thread dies.
std::uint32_t MutexHolder(pthread_mutex_t* mutex) {
  return static_cast<std::uint32_t>(__atomic_load_n(&mutex->__data.__lock, __ATOMIC_RELAXED)) &
         FUTEX_TID_MASK;
}

// Said to the calling program: through its trace callback once it has a
// client record, before that on standard error, where a program that
// starts the library looks for why it did not start.
void SayToCaller(const std::string& text, bool before_client_too) {
  if (SlotCurrent(t_slot) && t_slot.client != 0) {
    EmitTrace(text.c_str());
  } else if (before_client_too) {
    std::fprintf(stderr, "varnht32: %s\n", text.c_str());
  }
}

// How long a stopped holder is watched before it is taken for stopped: a
// debugger or tracer stops a working program at each of its steps, for a
// moment each time.
constexpr long kHolderWatchNs = 100'000'000;

bool SameStop(const ThreadLook& before, const ThreadLook& now) {
  return before.stopped && now.stopped && before.switches == now.switches;
}

// Waits for the mutex for as long as its holder works; gives up with EAGAIN
// when the holder stays stopped. Stopped, it holds every program on the PC
// (its window, and the transfer that would end on its own time-out) until
// someone lets it go on, or forever: the call fails instead, naming that
// program.
int WaitForMutex(pthread_mutex_t* mutex) {
  std::uint32_t holder_before = 0;
  ThreadLook before;
  int rc = pthread_mutex_trylock(mutex);
  while (rc == EBUSY) {
    const std::uint32_t holder = MutexHolder(mutex);
    ThreadLook now;
    if (!LookAtThread(holder, &now)) now = ThreadLook{};
    const bool told = t_held_by != 0 && holder == t_held_by && SameStop(t_held_look, now);
    if (told || (holder == holder_before && SameStop(before, now))) {
      if (t_held_by != holder) {
        SayToCaller("the fieldbus library is held by " + ProgramOfProcess(now.process) + ", which is stopped",
                    true);
      }
      t_held_by = holder;
      t_held_look = now;
      return EAGAIN;
    }
    holder_before = holder;
    before = now;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += kHolderWatchNs;
    if (until.tv_nsec >= 1'000'000'000) {
      until.tv_nsec -= 1'000'000'000;
      ++until.tv_sec;
    }
    rc = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
    if (rc == ETIMEDOUT) rc = EBUSY;
  }
  return rc;
}

}  // namespace

std::int32_t LockMutex() {
  if (!AttachThread()) return -2;
  int rc = WaitForMutex(t_slot.mutex);
  if (rc == EOWNERDEAD) {
    pthread_mutex_consistent(t_slot.mutex);
    RecoverAfterDeadHolder();
    rc = 0;
  }
  if (rc != 0) return -2;
  if (t_held_by != 0) {
    t_held_by = 0;
    SayToCaller("the fieldbus library is free again", false);
  }
  return 1;
}

void UnlockMutex() { pthread_mutex_unlock(t_slot.mutex); }

std::int32_t LockInterface(std::int32_t* status) {
  auto fail = [status]() {
    if (status != nullptr) *status = -2;
    return -2;
  };
  if (!SlotCurrent(t_slot) || t_slot.client == 0) return fail();
  if (LockMutex() != 1) return fail();
  // The record must still be this thread's: a process wrongly taken for dead
  // would otherwise work on a record that another thread now owns.
  std::uint32_t c = t_slot.client;
  if (SharedHeap().CheckHandle(c, kTypeClient) != 1 || Client(c)->state == kClientReleased ||
      Client(c)->process_id != ThisProcess().pid) {
    t_slot.client = 0;
    UnlockMutex();
    return fail();
  }
  Shared().current_time = Now();
  return 1;
}

std::int32_t UnlockInterface() {
  UnlockMutex();
  return 1;
}

}  // namespace vnh
