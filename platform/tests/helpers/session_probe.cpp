// A test program for the desktop session's tests: its one test leaves a
// socket in its runtime folder, as a program a test killed does, then ends
// as PLV_PROBE_END says: "pass", "fail" (a failed check) or "crash".

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

TEST(SessionProbe, LeavesASocketBehind)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/probe-program-SOCKET", runtime);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::listen(fd, 1);
    // Tagged: a failed check prints lines of its own, which begin with the
    // source file's path when it was compiled under its whole name.
    std::printf("runtime folder: %s\n", runtime);
    std::fflush(stdout);
    const std::string end = std::getenv("PLV_PROBE_END") ? std::getenv("PLV_PROBE_END") : "pass";
    if (end == "crash")
        std::abort();
    EXPECT_EQ(end, "pass");
}
