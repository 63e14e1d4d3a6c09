#pragma once
// Every test program runs in a desktop session of its own. Programs find each
// other's single instance and top-level windows by caption only within one
// session, so a test in the session a person works in would find the programs
// they have open (an open transfer program answers FindWindow for its
// caption, and a second start of it would only bring theirs forward). The
// test mains call this first; programs a test starts inherit the session.
//
// The session's sockets lie in a runtime folder of the test program's own,
// which goes when the program ends, whatever its tests answered: a program a
// test stopped the hard way leaves its sockets behind, and runs after runs
// would fill the user's runtime folder with them.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace own_desktop_session {

// The folder's name is short ("plv" and six letters): a socket's whole name
// must fit in about a hundred characters, and a test may give its session a
// long name. The file kOwnerFile in it names the test program's pid.
inline constexpr const char* kRuntimePrefix = "plv";
inline constexpr std::size_t kRuntimeNameLength = 9;
inline constexpr const char* kOwnerFile = "test-program-pid";

inline std::string& RuntimeFolder()
{
    static std::string folder;
    return folder;
}

// Runtime folders of test programs that ended without removing theirs (a
// crash, a kill) go too.
inline void RemoveFoldersOfEndedPrograms(const std::filesystem::path& parent)
{
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(parent, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() != kRuntimeNameLength || name.rfind(kRuntimePrefix, 0) != 0)
            continue;
        struct stat st;
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        long pid = 0;
        if (std::FILE* owner = std::fopen((it->path() / kOwnerFile).c_str(), "r")) {
            if (std::fscanf(owner, "%ld", &pid) != 1)
                pid = 0;
            std::fclose(owner);
        }
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(it->path(), ignored);
        }
    }
}

inline void UseOwnRuntimeFolder()
{
    const char* temporary = std::getenv("TMPDIR");
    const std::filesystem::path parent = temporary && *temporary ? temporary : "/tmp";
    RemoveFoldersOfEndedPrograms(parent);
    std::string pattern = (parent / (std::string(kRuntimePrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return;  // the user's own runtime folder, then
    if (std::FILE* owner = std::fopen((pattern + "/" + kOwnerFile).c_str(), "w")) {
        std::fprintf(owner, "%ld\n", static_cast<long>(::getpid()));
        std::fclose(owner);
    }
    RuntimeFolder() = pattern;
    ::setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(RuntimeFolder(), ignored);
    });
}

}  // namespace own_desktop_session

// Gives this process a session unique to it (its pid and a random number, so
// a pid used again does not meet sockets its predecessor left) and a runtime
// folder of its own, unless whoever started it named a session: a test
// program a test starts shares its starter's.
inline void UseOwnDesktopSession()
{
    if (const char* session = std::getenv("PLV_DESKTOP_SESSION"); session && *session)
        return;
    std::random_device random;
    const std::string session = "test-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    ::setenv("PLV_DESKTOP_SESSION", session.c_str(), 1);
    own_desktop_session::UseOwnRuntimeFolder();
}
