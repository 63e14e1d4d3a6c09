#pragma once
// Which process a client record belongs to, and whether that process still
// lives. A process id alone may be reused by a later process, so the start
// time of the process is kept beside it.

#include <cstdint>
#include <string>

namespace vnh {

struct ProcessIdentity {
  std::uint32_t pid;
  std::uint32_t start;  // low 32 bits of the process's start time in clock ticks
};

ProcessIdentity ThisProcess();
// Refreshes the identity of this process (after a fork).
void ForgetThisProcess();
// False for a process that has ended (a zombie counts as ended) or whose id now
// belongs to another process.
bool ProcessAlive(ProcessIdentity process);
// True for a process that has ended, and for one on its way out: killed, or
// past its exit, it runs none of its own code again, though the kernel may
// still be closing its files. That one still holds what it opened (a socket, a
// device), so ProcessAlive counts it alive: what it served cannot be taken
// over yet. But nothing is to wait for it.
bool ProcessEnding(ProcessIdentity process);
// A thread (of any process) as it is at one look.
struct ThreadLook {
  std::uint32_t process = 0;  // the process it belongs to
  bool stopped = false;       // by a signal or a debugger
  // Grows each time the thread is switched out, as it is each time it stops
  // again: the same count at two looks at a stopped thread means it stayed
  // stopped between them.
  std::uint64_t switches = 0;
};
// False when the thread has ended or cannot be looked at.
bool LookAtThread(std::uint32_t tid, ThreadLook* look);
// How the engineer knows a process: "name (process N)", the name that of its
// program file; "a program (process N)" when it cannot be read.
std::string ProgramOfProcess(std::uint32_t pid);

}  // namespace vnh
