// Test programs leave nothing of their desktop sessions behind: the runtime
// folder with the sockets of the programs they started goes when the test
// program ends, also when a test failed, and one left by a crash goes with
// the next test program.

#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct ProbeRun {
    int status = 0;
    std::string runtime;  // the runtime folder the probe was given
};

// Runs the probe with the temporary folder `temporary` in a session not named for it.
ProbeRun RunProbe(const std::string& temporary, const char* end)
{
    const std::string command = "env -u PLV_DESKTOP_SESSION -u XDG_RUNTIME_DIR TMPDIR='" + temporary +
                                "' PLV_PROBE_END=" + end + " '" PLV_SESSION_PROBE "' 2>/dev/null";
    ProbeRun run;
    FILE* output = ::popen(command.c_str(), "r");
    if (!output)
        return run;
    static constexpr char kTag[] = "runtime folder: ";
    char line[4096];
    while (std::fgets(line, sizeof line, output)) {
        if (std::strncmp(line, kTag, sizeof kTag - 1) == 0)
            run.runtime = std::string(line + sizeof kTag - 1, std::strcspn(line + sizeof kTag - 1, "\n"));
    }
    run.status = ::pclose(output);
    return run;
}

TEST(OwnDesktopSessionTest, ATestProgramRemovesItsSocketsAlsoWhenATestFails)
{
    TempFolder temporary;
    for (const char* end : {"pass", "fail"}) {
        SCOPED_TRACE(end);
        const ProbeRun run = RunProbe(temporary.Path(), end);
        EXPECT_EQ(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0, std::string(end) == "pass");
        EXPECT_EQ(std::filesystem::path(run.runtime).parent_path(), temporary.Path()) << "a folder of its own";
        EXPECT_FALSE(std::filesystem::exists(run.runtime));
        EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
    }
}

TEST(OwnDesktopSessionTest, WhatACrashedTestProgramLeftGoesWithTheNextOne)
{
    TempFolder temporary;
    const ProbeRun crashed = RunProbe(temporary.Path(), "crash");
    EXPECT_FALSE(WIFEXITED(crashed.status) && WEXITSTATUS(crashed.status) == 0);
    ASSERT_TRUE(std::filesystem::exists(crashed.runtime)) << "nothing ran at its end";
    const ProbeRun next = RunProbe(temporary.Path(), "pass");
    EXPECT_FALSE(std::filesystem::exists(crashed.runtime));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

}  // namespace
