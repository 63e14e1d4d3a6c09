#include "varnht32/src/segment.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "varnht32/src/process_identity.h"

namespace vnh {

namespace {

std::uint32_t Align64(std::uint32_t n) { return (n + 63u) & ~63u; }

std::uint32_t BitmapOffset() { return Align64(sizeof(SharedState)); }
std::uint32_t HeapOffset() { return Align64(BitmapOffset() + Heap::BitmapBytes(kHeapBytes)); }

bool InitMutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return false;
  bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
            pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
            pthread_mutex_init(mutex, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  return ok;
}

}  // namespace

std::string Segment::ConfiguredName() {
  const char* env = std::getenv(kSegmentEnvironment);
  std::string name = (env != nullptr && *env != '\0') ? env : kDefaultSegmentName;
  if (name[0] != '/') name.insert(name.begin(), '/');
  return name;
}

std::size_t Segment::TotalSize() { return static_cast<std::size_t>(HeapOffset()) + kHeapBytes; }

bool Segment::Remove(const std::string& name) { return shm_unlink(name.c_str()) == 0; }

namespace {

// Byte ranges of the segment's file used as open-file-description locks: the
// first is held alone while a process looks at the segment and sets it up,
// the second shared by every process for as long as it maps the segment.
// The system lets both go when a process ends, however it ends.
constexpr off_t kSetUpByte = 0;
constexpr off_t kHolderByte = 1;

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether `fd` is still the file that bears `name` (another process may have
// made the name anew while this one waited for the set-up lock).
bool BearsName(int fd, const std::string& name) {
  struct stat by_fd{};
  struct stat by_name{};
  std::string path = "/dev/shm" + name;
  return fstat(fd, &by_fd) == 0 && stat(path.c_str(), &by_name) == 0 && by_fd.st_ino == by_name.st_ino &&
         by_fd.st_dev == by_name.st_dev;
}

// The other processes that map the segment, as "name (process N)": a program
// of an earlier build holds no lock, so only its mappings tell.
std::string ProgramsMapping(const std::string& name) {
  std::string found;
  const std::string needle = " /dev/shm" + name;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  pid_t me = getpid();
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0 || pid == me) continue;
    std::string base = std::string("/proc/") + entry->d_name;
    FILE* maps = std::fopen((base + "/maps").c_str(), "r");
    if (maps == nullptr) continue;
    char line[4096];
    bool maps_it = false;
    while (!maps_it && std::fgets(line, sizeof line, maps) != nullptr) {
      std::string text = line;
      while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
      maps_it = text.size() >= needle.size() &&
                text.compare(text.size() - needle.size(), needle.size(), needle) == 0;
    }
    std::fclose(maps);
    if (!maps_it) continue;
    if (!found.empty()) found += ", ";
    found += ProgramOfProcess(static_cast<std::uint32_t>(pid));
  }
  closedir(proc);
  return found;
}

}  // namespace

void Segment::SetProblem(const std::string& text) {
  std::snprintf(problem_, sizeof problem_, "%s", text.c_str());
}

bool Segment::Open(const std::string& name) {
  Close();
  problem_[0] = '\0';
  for (int attempt = 0; attempt < 5; ++attempt) {
    bool again = false;
    if (OpenOnce(name, &again)) return true;
    if (!again) break;
  }
  if (problem_[0] == '\0') SetProblem("the shared state " + name + " of the fieldbus library cannot be opened");
  std::fprintf(stderr, "varnht32: %s\n", problem_);
  return false;
}

bool Segment::OpenOnce(const std::string& name, bool* again) {
  int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  auto fail = [&]() {
    if (base_ != nullptr) munmap(base_, TotalSize());
    base_ = nullptr;
    close(fd);
    return false;
  };
  if (!LockByte(fd, kSetUpByte, F_WRLCK, true)) return fail();
  if (!BearsName(fd, name)) {
    *again = true;
    return fail();
  }
  // Taking the holders' byte alone succeeds only when no running process holds it.
  const bool alone = LockByte(fd, kHolderByte, F_WRLCK, false);
  struct stat st{};
  if (fstat(fd, &st) != 0) return fail();
  const std::size_t size = TotalSize();
  bool same_layout = false;
  if (static_cast<std::size_t>(st.st_size) >= sizeof(SharedState)) {
    void* head = mmap(nullptr, sizeof(SharedState), PROT_READ, MAP_SHARED, fd, 0);
    if (head != MAP_FAILED) {
      const auto* s = static_cast<const SharedState*>(head);
      same_layout = static_cast<std::size_t>(st.st_size) == size && s->magic == kSegmentMagic &&
                    s->layout == kSegmentLayout && s->segment_size == size;
      munmap(head, sizeof(SharedState));
    }
  }
  if (!same_layout && st.st_size > 0) {
    // A program of another build may still use it: it is left to that program.
    std::string holders = ProgramsMapping(name);
    if (!alone || !holders.empty()) {
      SetProblem("the shared state " + name + " of the fieldbus library is of another version, and is held by " +
                 (holders.empty() ? std::string("a running program") : holders) +
                 ": end it, then start this program again");
      return fail();
    }
  }
  // A segment of this layout left by programs that have ended keeps what
  // they left for the next: the peers' numbering of this PC, which the next
  // program goes on with, and the clients of a program that was killed,
  // which it releases, closing their streams towards the nodes.
  const bool set_up = !same_layout;
  if (set_up) {
    // Nothing that a running program shares is in it: it is made anew.
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return fail();
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return fail();
  base_ = static_cast<std::uint8_t*>(p);
  if (set_up) SetUp();
  if (!LockByte(fd, kHolderByte, F_RDLCK, true) || state().magic != kSegmentMagic) return fail();
  LockByte(fd, kSetUpByte, F_UNLCK, false);
  fd_ = fd;
  return true;
}

void Segment::SetUp() {
  SharedState& s = state();
  s.magic = 0;
  s.layout = kSegmentLayout;
  s.segment_size = static_cast<std::uint32_t>(TotalSize());
  for (std::atomic<std::uint64_t>& slot : s.attached) new (&slot) std::atomic<std::uint64_t>(0);
  new (&s.tick_wraps) std::atomic<std::uint64_t>(0);
  if (!InitMutex(&s.mutex)) return;  // left without its magic: refused below
  std::memset(base_ + BitmapOffset(), 0, HeapOffset() - BitmapOffset());
  Heap::Format(&s.heap, HeapOffset(), kHeapBytes, BitmapOffset());
  s.magic = kSegmentMagic;
}

void Segment::Close() {
  if (base_ != nullptr) munmap(base_, TotalSize());
  base_ = nullptr;
  // Closing lets go of this process's hold.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace vnh
