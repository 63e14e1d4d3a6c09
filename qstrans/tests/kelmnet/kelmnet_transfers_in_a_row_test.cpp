// Fieldbus transfers one after another, as an engineer makes them over a
// day, each ended another way: done, Cancel Transfer, the panel's node lost,
// the transfer program killed midway, the node restarted between two. The
// transfer program is a process of its own for each transfer (this test
// program run again as "the PC"), so that it can be killed, and every
// process uses the library's one shared state on this machine, as the
// transfer program started anew does. Whatever the one before left there,
// every next transfer opens its connection and its stream.

#include "qstrans/tests/kelmnet/kelmnet_pc_child.h"

#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"
#include "platform/ui/testing/test_driver.h"
#include "tools/sim_console/tests/child_program.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim_console::Program;

// ---- the test ----

enum class Ending { Done, Cancel, NodeLost, Killed, NodeRestarted };

struct Case {
    bool upload;
    Ending ending;
    const char* name;
};

class KelmnetTransfersInARowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv(kPcRole) != nullptr) {
            GTEST_SKIP();
        }
        ASSERT_NE(Library().port, 0);
        panelDb_ = folder_.Path() + "/PANEL.DTB";
        pcDb_ = folder_.Path() + "/LINE1.DTB";
        ASSERT_TRUE(WriteWholeFile(panelDb_, Database(4000, 'p')));
        StartNode();
    }
    void TearDown() override
    {
        if (node_) {
            node_->Say("quit");
            node_->Wait();
        }
    }

    void StartNode()
    {
        std::vector<std::string> argv{KELMNET_NODE_SIM, "--address", "127.0.0." + std::to_string(kNodeHost),
                                      "--port", std::to_string(Library().port), "--channel", "1",
                                      "--database", panelDb_};
        // The node is a PC of its own: it must not attach to the PC's segment.
        ScopedEnv segment("VARNHT32_SEGMENT", nullptr);
        ScopedEnv settings("VARNHT32_SETTINGS_DIR", nullptr);
        ScopedEnv address("VARNHT32_UDP_ADDRESS", nullptr);
        ScopedEnv port("VARNHT32_UDP_PORT", nullptr);
        node_ = std::make_unique<Program>(argv);
        ASSERT_NE(node_->WaitFor("ready"), "");
    }
    void StopNode(const char* how)
    {
        node_->Say(how);
        node_->Wait();
        node_.reset();
    }

    std::unique_ptr<Program> StartPc(bool upload) { return StartPcProcess(upload, pcDb_); }

    // Waits for a report of the PC; "" when it ended first.
    static std::string PcSays(Program& pc, const std::string& prefix) { return pc.WaitFor(prefix, 40000); }
    // The stream is open once the first block has gone; false with the
    // PC's last words when it ended without.
    static bool StreamOpened(Program& pc, std::string* why)
    {
        for (;;) {
            const std::string line = PcSays(pc, "");
            if (line.rfind("percent ", 0) == 0 && line != "percent 0")
                return true;
            if (line.empty() || line.rfind("end", 0) == 0) {
                *why = line;
                return false;
            }
        }
    }

    TempFolder folder_;
    std::string panelDb_;
    std::string pcDb_;
    std::unique_ptr<Program> node_;
};

TEST_F(KelmnetTransfersInARowTest, EveryNextTransferOpensItsConnectionWhateverEndedTheOneBefore)
{
    const Case round[] = {
        {false, Ending::Done, "download done"},
        {true, Ending::Done, "upload done"},
        {false, Ending::Cancel, "download cancelled"},
        {true, Ending::NodeLost, "upload, node lost"},
        {false, Ending::Killed, "download, transfer program killed"},
        {true, Ending::Killed, "upload, transfer program killed"},
        {true, Ending::NodeRestarted, "node restarted, upload"},
        {false, Ending::Cancel, "download cancelled"},
        {false, Ending::NodeRestarted, "node restarted, download"},
    };
    const std::string image = Database(10000, 'a');
    int transfers = 0;
    for (int r = 0; r < 6; ++r) {
        for (const Case& c : round) {
            SCOPED_TRACE(std::to_string(transfers) + ": " + c.name);
            ++transfers;
            if (c.ending == Ending::NodeRestarted) {
                StopNode("quit");
                StartNode();
            }
            ASSERT_TRUE(WriteWholeFile(pcDb_, c.upload ? Database(2000, 'z') : image));
            if (c.upload) {
                ASSERT_TRUE(WriteWholeFile(panelDb_, image));
            }
            auto pc = StartPc(c.upload);
            ASSERT_EQ(PcSays(*pc, "ready"), "ready") << pc->Errors();
            std::string why;
            ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
            switch (c.ending) {
            case Ending::Done:
            case Ending::NodeRestarted:
                EXPECT_EQ(PcSays(*pc, "end"), "end done");
                EXPECT_NE(node_->WaitFor(c.upload ? "upload complete" : "download complete"), "");
                EXPECT_TRUE(Contents(c.upload ? pcDb_ : panelDb_) == image);
                break;
            case Ending::Cancel:
                pc->Say("cancel");
                EXPECT_EQ(PcSays(*pc, "end"), "end failed");
                break;
            case Ending::NodeLost:
                StopNode("exit");
                EXPECT_NE(PcSays(*pc, "end failed | The transfer was broken off."), "");
                StartNode();
                break;
            case Ending::Killed:
                pc->Signal(SIGKILL);
                break;
            }
            pc->Wait();
        }
    }
    EXPECT_GE(transfers, 50);
}

}  // namespace
