#pragma once
// Every test program runs in a desktop session of its own. Programs find each
// other's single instance and top-level windows by caption only within one
// session, so a test in the session a person works in would find the programs
// they have open (an open transfer program answers FindWindow for its
// caption, and a second start of it would only bring theirs forward). The
// test mains call this first; programs a test starts inherit the session.

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

// Gives this process a session unique to it (its pid and a random number, so
// a pid used again does not meet sockets its predecessor left), unless whoever
// started it named one.
inline void UseOwnDesktopSession()
{
    if (const char* session = std::getenv("PLV_DESKTOP_SESSION"); session && *session)
        return;
    std::random_device random;
    const std::string session = "test-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    ::setenv("PLV_DESKTOP_SESSION", session.c_str(), 1);
}
