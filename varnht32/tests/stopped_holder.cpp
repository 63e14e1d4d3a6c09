// A program stopped in the middle of a library call, as the engineer stops
// one (Ctrl+Z, a debugger): it takes the library mutex of the library state
// that VARNHT32_SEGMENT names, says "held" and stops itself. Let go on
// (SIGCONT), it lets go of the mutex, says "let go" and ends.

#include <signal.h>

#include <cstdio>

#include "varnht32/src/library_frame.h"

int main() {
  if (vnh::LockMutex() != 1) {
    std::puts("not held");
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  raise(SIGSTOP);
  vnh::UnlockMutex();
  std::puts("let go");
  std::fflush(stdout);
  return 0;
}
