#pragma once
// The fieldbus node simulator as a program of its own, for the tests that
// talk to a node on UDP loopback.

#include "platform/tests/scoped_env.h"
#include "platform/ui/testing/test_driver.h"
#include "tools/sim_console/tests/child_program.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// Starts the node simulator with the arguments after its name. The node is
// a PC of its own: it must not attach to this process's library segment,
// settings or UDP address, so those are left out of its environment, unless
// `segment` and `settings` name the library state and settings folder it is
// to have (a node that shares a PC with a transfer program).
inline std::unique_ptr<sim_console::Program> StartNodeProgram(std::vector<std::string> arguments,
                                                              const char* segment = nullptr,
                                                              const char* settingsFolder = nullptr)
{
    arguments.insert(arguments.begin(), KELMNET_NODE_SIM);
    ScopedEnv segmentName("VARNHT32_SEGMENT", segment);
    ScopedEnv settings("VARNHT32_SETTINGS_DIR", settingsFolder);
    ScopedEnv address("VARNHT32_UDP_ADDRESS", nullptr);
    ScopedEnv port("VARNHT32_UDP_PORT", nullptr);
    return std::make_unique<sim_console::Program>(std::move(arguments));
}

// Whether the node reported a line that begins with `prefix`, already or
// within a while. The poll timer ticks meanwhile, as it does in the program,
// so that what the library still has to send (the close of a stream behind a
// transfer that was said to have ended) goes.
inline bool NodeReported(sim_console::Program& node, TTestDriver& driver, const std::string& prefix)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
        for (const std::string& line : node.lines)
            if (line.rfind(prefix, 0) == 0)
                return true;
        driver.AdvanceTime(100);
        driver.ProcessEvents();
    } while (node.WaitFor(prefix, 20) == "" && std::chrono::steady_clock::now() < until);
    return std::chrono::steady_clock::now() < until;
}
