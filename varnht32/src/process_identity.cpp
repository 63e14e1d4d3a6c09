#include "varnht32/src/process_identity.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace vnh {

namespace {

struct ProcStat {
  char state;
  unsigned long flags;
  std::uint32_t start;
};

// The kernel's mark of a task that is being torn down (PF_EXITING): killed or
// past its exit, it runs none of its own code again, though its files (the
// socket of a channel it served) are closed only later.
constexpr unsigned long kExitingFlag = 0x4;

// Reads the state letter, the kernel's flags and the start time from
// /proc/<pid>/stat. The command name in parentheses may hold blanks and
// parentheses, so parsing starts after its last ')'.
bool ReadProcStat(std::uint32_t pid, ProcStat* out) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
  std::FILE* f = std::fopen(path, "re");
  if (f == nullptr) return false;
  char buf[1024];
  std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  char* p = std::strrchr(buf, ')');
  if (p == nullptr || p[1] != ' ') return false;
  p += 2;
  out->state = *p;
  // Fields after the state: ppid pgrp session tty_nr tpgid flags (the 6th)
  // minflt cminflt majflt cmajflt utime stime cutime cstime priority nice
  // num_threads itrealvalue starttime (the 19th).
  for (int field = 1; field <= 19; ++field) {
    p = std::strchr(p, ' ');
    if (p == nullptr) return false;
    ++p;
    if (field == 6) out->flags = std::strtoul(p, nullptr, 10);
  }
  out->start = static_cast<std::uint32_t>(std::strtoull(p, nullptr, 10));
  return true;
}

enum class Life { kEnded, kEnding, kRunning };

Life LifeOf(ProcessIdentity process) {
  if (process.pid == 0) return Life::kEnded;
  if (kill(static_cast<pid_t>(process.pid), 0) != 0 && errno == ESRCH) return Life::kEnded;
  ProcStat st{};
  if (!ReadProcStat(process.pid, &st)) {
    // Without /proc only the signal probe can tell; never drop a live process.
    bool probed = kill(static_cast<pid_t>(process.pid), 0) == 0 || errno == EPERM;
    return probed ? Life::kRunning : Life::kEnded;
  }
  if (st.state == 'Z' || st.state == 'X' || st.state == 'x') return Life::kEnded;
  if (process.start != 0 && st.start != process.start) return Life::kEnded;
  return (st.flags & kExitingFlag) != 0 ? Life::kEnding : Life::kRunning;
}

// Pid and start time in one word, so that a thread never sees a pid with the
// start time of another (or none): a client stamped with start 0 would lose
// the check against a reused pid.
std::atomic<std::uint64_t> g_self{0};

}  // namespace

ProcessIdentity ThisProcess() {
  std::uint32_t pid = static_cast<std::uint32_t>(getpid());
  std::uint64_t word = g_self.load(std::memory_order_acquire);
  if (static_cast<std::uint32_t>(word >> 32) != pid) {
    ProcStat st{};
    std::uint32_t start = ReadProcStat(pid, &st) ? st.start : 0;
    word = (static_cast<std::uint64_t>(pid) << 32) | start;
    g_self.store(word, std::memory_order_release);
  }
  return ProcessIdentity{static_cast<std::uint32_t>(word >> 32), static_cast<std::uint32_t>(word)};
}

void ForgetThisProcess() { g_self.store(0, std::memory_order_release); }

bool ProcessAlive(ProcessIdentity process) { return LifeOf(process) != Life::kEnded; }

bool ProcessEnding(ProcessIdentity process) { return LifeOf(process) != Life::kRunning; }

bool LookAtThread(std::uint32_t tid, ThreadLook* look) {
  // /proc/<tid> is there for every thread, though only processes are listed.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/status", tid);
  std::FILE* f = tid != 0 ? std::fopen(path, "re") : nullptr;
  if (f == nullptr) return false;
  *look = ThreadLook{};
  char line[256];
  char state = '?';
  unsigned long process = 0;
  unsigned long long switches = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "State: %c", &state) == 1 || std::sscanf(line, "Tgid: %lu", &process) == 1) continue;
    if (std::sscanf(line, "voluntary_ctxt_switches: %llu", &switches) == 1 ||
        std::sscanf(line, "nonvoluntary_ctxt_switches: %llu", &switches) == 1) {
      look->switches += switches;
    }
  }
  std::fclose(f);
  look->process = static_cast<std::uint32_t>(process);
  look->stopped = state == 'T' || state == 't';
  return process != 0;
}

std::string ProgramOfProcess(std::uint32_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/exe", pid);
  char exe[4096];
  ssize_t n = readlink(path, exe, sizeof exe - 1);
  std::string program = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : "a program";
  std::size_t cut = program.find_last_of('/');
  if (cut != std::string::npos) program = program.substr(cut + 1);
  return program + " (process " + std::to_string(pid) + ")";
}

}  // namespace vnh
