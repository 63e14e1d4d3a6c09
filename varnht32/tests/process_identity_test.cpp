// Which processes the library takes for running: those whose records it keeps
// and whose channels it leaves with them (ProcessAlive), and those it may wait
// for (not ProcessEnding).

#include "varnht32/src/process_identity.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

using vnh::ProcessIdentity;

// A forked child that has put `megabytes` of memory of its own to use and
// sleeps until it is killed, under the name given; its identity as it knows
// it itself. pid 0 when it could not be started.
struct Sleeper {
  pid_t pid = 0;
  ProcessIdentity identity{};
};

Sleeper StartSleeper(const char* name, std::size_t megabytes) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  Sleeper s;
  s.pid = fork();
  if (s.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    prctl(PR_SET_NAME, name);
    if (megabytes > 0) {
      void* m = mmap(nullptr, megabytes << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (m == MAP_FAILED) _exit(2);
      std::memset(m, 1, megabytes << 20);
    }
    const ProcessIdentity me = vnh::ThisProcess();
    if (write(ready[1], &me, sizeof me) != static_cast<ssize_t>(sizeof me)) _exit(3);
    for (;;) pause();
  }
  close(ready[1]);
  if (s.pid < 0 || read(ready[0], &s.identity, sizeof s.identity) != static_cast<ssize_t>(sizeof s.identity)) {
    s.pid = 0;
  }
  close(ready[0]);
  return s;
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// /proc/<pid>/stat shows the command name between parentheses as it is, so a
// name with parentheses and blanks of its own must not move the fields after it.
TEST(ProcessIdentityTest, OnlyARunningProcessIsAliveAndNotEndingWhateverItsName) {
  enum class Then { kNothing, kKilled, kReaped, kIdTakenByAnother };
  const struct {
    const char* what;
    const char* name;
    Then then;
    bool alive;
    bool ending;
  } cases[] = {
      {"running", "sleeper", Then::kNothing, true, false},
      {"running, parentheses in its name", "a) b (c) 1 2", Then::kNothing, true, false},
      {"killed, not reaped yet (a zombie)", "sleeper", Then::kKilled, false, true},
      {"killed and reaped", "sleeper", Then::kReaped, false, true},
      {"its id now another process's", "a) b (c) 1 2", Then::kIdTakenByAnother, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Sleeper s = StartSleeper(c.name, 0);
    ASSERT_NE(s.pid, 0);
    ProcessIdentity identity = s.identity;
    ASSERT_EQ(identity.pid, static_cast<std::uint32_t>(s.pid));
    switch (c.then) {
      case Then::kNothing: break;
      case Then::kKilled: {
        ASSERT_EQ(kill(s.pid, SIGKILL), 0);
        siginfo_t info{};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(s.pid), &info, WEXITED | WNOWAIT), 0);
        break;
      }
      case Then::kReaped: KillAndReap(s.pid); break;
      case Then::kIdTakenByAnother: identity.start += 1; break;
    }
    EXPECT_EQ(vnh::ProcessAlive(identity), c.alive);
    EXPECT_EQ(vnh::ProcessEnding(identity), c.ending);
    KillAndReap(s.pid);
  }
}

// A process killed is torn down by the kernel for a while before it is a
// zombie: it runs none of its own code again but still holds its files (a
// channel's socket), so it is alive for the records it holds but ending for
// anyone who would wait for it. Its memory goes first: once the kernel no
// longer shows its program file, its teardown has begun.
TEST(ProcessIdentityTest, AProcessKilledIsEndingWhileTheKernelStillTearsItDown) {
  Sleeper s = StartSleeper("sleeper", 128);  // its memory takes a while to give back
  ASSERT_NE(s.pid, 0);
  const std::string exe = "/proc/" + std::to_string(s.pid) + "/exe";
  char target[4096];
  ASSERT_GT(readlink(exe.c_str(), target, sizeof target), 0);
  ASSERT_TRUE(vnh::ProcessAlive(s.identity));
  ASSERT_FALSE(vnh::ProcessEnding(s.identity));
  ASSERT_EQ(kill(s.pid, SIGKILL), 0);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (readlink(exe.c_str(), target, sizeof target) > 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the kernel never began its teardown";
  }
  EXPECT_TRUE(vnh::ProcessEnding(s.identity));
  waitpid(s.pid, nullptr, 0);
  EXPECT_TRUE(vnh::ProcessEnding(s.identity));
  EXPECT_FALSE(vnh::ProcessAlive(s.identity));
}

}  // namespace
