// The channel a fieldbus transfer opens its connection on, and what the
// engineer is told when it cannot be opened. The PC is a process of its own
// with a library state and settings of its own for each case, as the
// transfer program started on a machine with those settings.

#include "qstrans/tests/kelmnet/kelmnet_pc_child.h"

#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"
#include "tools/sim_console/tests/child_program.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using sim_console::Program;

class KelmnetChannelTest : public KelmnetPcProcessTest {
protected:
    KelmnetChannelTest() : KelmnetPcProcessTest(3000, 6000) {}
    void TearDown() override
    {
        KelmnetPcProcessTest::TearDown();
        for (const std::string& segment : segments_)
            shm_unlink(segment.c_str());
    }

    // One download by a PC whose library settings file holds `settings`,
    // its library state new (it reads its settings file); the PC's last report.
    std::string Download(const std::string& settings)
    {
        segments_.push_back("/qstrans_kelmnet_channel." + std::to_string(getpid()) + "." +
                            std::to_string(segments_.size()));
        shm_unlink(segments_.back().c_str());
        TempFolder folder;
        EXPECT_TRUE(WriteWholeFile(folder.Path() + "/openfb.inf",
                                   settings + "KelmnetTransTimeOut\nI 3000\nKelmnetReconnTimeOut\nI 3000\n"));
        ScopedEnv segment("VARNHT32_SEGMENT", segments_.back().c_str());
        ScopedEnv dir("VARNHT32_SETTINGS_DIR", folder.Path().c_str());
        pc_ = StartPcProcess(false, pcDb_);
        EXPECT_EQ(pc_->WaitFor("ready", 40000), "ready") << pc_->Errors();
        return pc_->WaitFor("end", 60000);
    }

    std::vector<std::string> segments_;
    std::unique_ptr<Program> pc_;
};

// The settings dialog switches the TCP/IP channel on but leaves its number
// as it is: the transfer goes over it, whatever its number.
TEST_F(KelmnetChannelTest, TheTransferGoesOverTheChannelThatIsSwitchedOn)
{
    StartNode("127.0.0." + std::to_string(kNodeHost));
    EXPECT_EQ(Download("EnableKelmnetTCPIP\nB true\n"), "end done");
    EXPECT_NE(node_->WaitFor("download complete"), "");
    EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));

    // With no channel on there is nothing to open, and the engineer is told
    // where to switch one on.
    EXPECT_EQ(Download(""),
              "end failed | Unable to Open Channel  No Kelmnet channel is switched on. Switch the TCP/IP channel "
              "or an adapter card on in Special > Kelmnet Configuration..., then start the transfer program "
              "again.");
}

// A node simulator already bound to the PC's own address and port: the PC's
// library cannot bind its socket. The engineer reads why, in the window,
// and nothing goes to standard output instead.
TEST_F(KelmnetChannelTest, APortHeldByAnotherProgramIsSaidAsSuch)
{
    StartNode("127.0.0." + std::to_string(kPcHost));
    const std::string end = Download("EnableKelmnetTCPIP\nB true\n");
    EXPECT_EQ(end, "end failed | Unable to Open Channel  The fieldbus port, UDP port " +
                       std::to_string(Library().port) +
                       ", is held by another program on this PC. End that program, then start the transfer "
                       "program again.");
    pc_->Wait();
    for (const std::string& line : pc_->lines)
        EXPECT_EQ(line.find("InitKNSock"), std::string::npos) << line;
}

}  // namespace
