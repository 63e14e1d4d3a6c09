// Fieldbus transfers one after another, as an engineer makes them over a
// day, each ended another way: done, Cancel Transfer, the panel's node lost,
// the transfer program killed midway, the node restarted between two. The
// transfer program is a process of its own for each transfer (this test
// program run again as "the PC"), so that it can be killed, and every
// process uses the library's one shared state on this machine, as the
// transfer program started anew does. Whatever the one before left there,
// every next transfer opens its connection and its stream, and one that
// did not end done leaves the file it was writing into as it was.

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

class KelmnetTransfersInARowTest : public KelmnetPcProcessTest {
protected:
    KelmnetTransfersInARowTest() : KelmnetPcProcessTest(4000, 0) {}
    void SetUp() override
    {
        KelmnetPcProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        StartNode();
    }

    void StartNode() { KelmnetPcProcessTest::StartNode("127.0.0." + std::to_string(kNodeHost), {"--channel", "1"}); }
    void StopNode(const char* how)
    {
        node_->Say(how);
        node_->Wait();
        node_.reset();
    }

    std::unique_ptr<Program> StartPc(bool upload) { return StartPcProcess(upload, pcDb_); }
    // A transfer program that stays open for transfer after transfer.
    std::unique_ptr<Program> StartPc()
    {
        auto pc = StartPcSession(pcDb_);
        EXPECT_EQ(PcSays(*pc, "ready"), "ready") << pc->Errors();
        return pc;
    }

    // A step the test takes in the middle of a transfer (Cancel, a kill, the
    // node lost) must find the transfer still running. Unhindered, the 40
    // blocks of a test database go in a tenth of a second, which a loaded
    // machine can spend before the test's next step: the transfer would then
    // end done first. Answers 100 ms late keep it running some four seconds
    // after its stream opened. Taken back with "fault none".
    void SlowTheNodesAnswers() { node_->Say("fault delay 100"); }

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
};

TEST_F(KelmnetTransfersInARowTest, EveryNextTransferOpensItsConnectionWhateverEndedTheOneBefore)
{
    // Each ending in both directions, ten transfers a round.
    const Case round[] = {
        {false, Ending::Done, "download done"},
        {true, Ending::Done, "upload done"},
        {false, Ending::Cancel, "download cancelled"},
        {true, Ending::NodeLost, "upload, node lost"},
        {false, Ending::Killed, "download, transfer program killed"},
        {true, Ending::Killed, "upload, transfer program killed"},
        {true, Ending::NodeRestarted, "node restarted, upload"},
        {true, Ending::Cancel, "upload cancelled"},
        {false, Ending::NodeLost, "download, node lost"},
        {false, Ending::NodeRestarted, "node restarted, download"},
    };
    // Then the last two again and again: a node lost midway is started
    // anew while the failed transfer program still closes its stream behind,
    // and restarted once more before the next transfer program's download.
    // The two programs' numberings survive in the library's shared state
    // and must not keep the new node from hearing the next one.
    std::vector<const Case*> order;
    for (int r = 0; r < 5; ++r) {
        for (const Case& c : round)
            order.push_back(&c);
    }
    for (int r = 0; r < 5; ++r) {
        order.push_back(&round[8]);
        order.push_back(&round[9]);
    }
    const std::string image = Database(10000, 'a');
    int transfers = 0;
    for (const Case* next : order) {
        const Case& c = *next;
        SCOPED_TRACE(std::to_string(transfers) + ": " + c.name);
        ++transfers;
        if (c.ending == Ending::NodeRestarted) {
            StopNode("quit");
            StartNode();
        }
        ASSERT_TRUE(WriteWholeFile(pcDb_, c.upload ? Database(2000, 'z') : image));
        ASSERT_TRUE(WriteWholeFile(panelDb_, c.upload ? image : Database(4000, 'p')));
        // The file the transfer writes into: the PC's on an upload, the panel's on a download.
        const std::string& target = c.upload ? pcDb_ : panelDb_;
        const std::string before = Contents(target);
        const bool midway = c.ending != Ending::Done && c.ending != Ending::NodeRestarted;
        if (midway)
            SlowTheNodesAnswers();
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
        // A transfer that did not end done leaves the file it was writing as it was.
        if (midway) {
            EXPECT_TRUE(Contents(target) == before) << target;
            if (c.ending != Ending::NodeLost)
                node_->Say("fault none");
        }
    }
    EXPECT_GE(transfers, 60);
}

// How many transfers the test of kept programs makes: KELMNET_TRANSFERS_IN_A_ROW,
// else a number that keeps the whole run short.
int TransfersInARow()
{
    const char* text = std::getenv("KELMNET_TRANSFERS_IN_A_ROW");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 20;
}

enum class Between { Nothing, NodeRestarted, NodeKilled, PcRestarted, PcKilled };
enum class During { Nothing, Cancel, NodeLost, PcKilled, PcKilledWhileNodeSlow };

struct KeptCase {
    bool upload;
    Between before;
    During during;
    const char* name;
};

// The transfer program and the node stay open from one transfer to the next
// as the engineer keeps them, and either is ended, killed or restarted
// between two transfers or in the middle of one: the first transfer after
// each new start goes through at once, with no wait for the other side to
// find out. Both run on the one library state of the machine, the node
// started anew with the same command each time.
TEST_F(KelmnetTransfersInARowTest, AKeptProgramHearsTheOtherSideStartAnewAtOnce)
{
    StopNode("quit");
    shareSegment_ = true;
    StartNode();
    const KeptCase round[] = {
        {false, Between::Nothing, During::Nothing, "download"},
        {true, Between::NodeRestarted, During::Nothing, "node restarted, upload"},
        {false, Between::NodeKilled, During::Nothing, "node killed and started, download"},
        {true, Between::Nothing, During::PcKilled, "upload, transfer program killed"},
        {false, Between::Nothing, During::Nothing, "download after the kill"},
        {true, Between::PcKilled, During::Nothing, "transfer program killed between, upload"},
        {false, Between::Nothing, During::PcKilled, "download, transfer program killed"},
        {true, Between::NodeRestarted, During::Nothing, "node restarted after the kill, upload"},
        {false, Between::Nothing, During::NodeLost, "download, node lost"},
        {true, Between::Nothing, During::Cancel, "upload cancelled"},
        {false, Between::PcRestarted, During::Nothing, "transfer program restarted, download"},
        {true, Between::Nothing, During::Nothing, "upload"},
        {false, Between::Nothing, During::PcKilledWhileNodeSlow, "download to a slow node, transfer program killed"},
        {true, Between::Nothing, During::Nothing, "upload after the kill"},
    };
    const int wanted = TransfersInARow();
    const std::string image = Database(10000, 'a');
    ASSERT_TRUE(WriteWholeFile(pcDb_, image));
    std::unique_ptr<Program> pc = StartPc();
    int transfers = 0;
    for (int i = 0; transfers < wanted; ++i) {
        const KeptCase& c = round[i % std::size(round)];
        SCOPED_TRACE(std::to_string(transfers) + ": " + c.name);
        switch (c.before) {
        case Between::Nothing:
            break;
        case Between::NodeRestarted:
            StopNode("quit");
            StartNode();
            break;
        case Between::NodeKilled:
            StopNode("exit");
            StartNode();
            break;
        case Between::PcRestarted:
            pc->Say("quit");
            pc->Wait();
            pc = StartPc();
            break;
        case Between::PcKilled:
            pc->Signal(SIGKILL);
            pc->Wait();
            pc = StartPc();
            break;
        }
        ASSERT_TRUE(WriteWholeFile(pcDb_, c.upload ? Database(2000, 'z') : image));
        ASSERT_TRUE(WriteWholeFile(panelDb_, c.upload ? image : Database(4000, 'p')));
        const std::string& target = c.upload ? pcDb_ : panelDb_;
        const std::string before = Contents(target);
        ++transfers;
        // The node's answers are late, so that the program dies while the node still sends.
        if (c.during == During::PcKilledWhileNodeSlow)
            node_->Say("fault delay 1500");
        pc->Say(c.upload ? "upload" : "download");
        std::string why;
        ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
        switch (c.during) {
        case During::Nothing:
            EXPECT_EQ(PcSays(*pc, "end"), "end done");
            EXPECT_NE(node_->WaitFor(c.upload ? "upload complete" : "download complete"), "");
            EXPECT_TRUE(Contents(target) == image);
            continue;
        case During::Cancel:
            pc->Say("cancel");
            EXPECT_EQ(PcSays(*pc, "end"), "end failed");
            break;
        case During::NodeLost:
            // The node's program went without a word: it did not close the stream.
            StopNode("exit");
            EXPECT_EQ(PcSays(*pc, "end failed | The transfer was broken off."),
                      "end failed | The transfer was broken off.  The connection to the panel's node was lost.");
            StartNode();
            break;
        case During::PcKilled:
        case During::PcKilledWhileNodeSlow:
            pc->Signal(SIGKILL);
            pc->Wait();
            pc = StartPc();
            node_->Say("fault none");
            break;
        }
        EXPECT_TRUE(Contents(target) == before) << target;
    }
    pc->Say("quit");
    EXPECT_EQ(pc->Wait(), 0);
}

// The node on a PC of its own, the transfer program killed in the middle of
// a transfer while the node has an answer on its way (its answers late):
// the node finds by itself that its answer cannot be delivered, and its end
// of the stream is closed whatever it was waiting for; it keeps its database
// unless one came whole, and the next transfer program's stream opens at
// once.
TEST_F(KelmnetTransfersInARowTest, AProgramKilledMidTransferOnAStateOfItsOwnLeavesTheNodeTakingTheNextStream)
{
    struct KillCase {
        bool upload;
        const char* name;
    };
    const KillCase cases[] = {
        {false, "download, the node's answer late"},
        {true, "upload, the node's block late"},
    };
    // The time-out of the PC's settings (3 s), which the node takes for it, makes T 510 ms.
    constexpr int kThreeT = 3 * 510;
    const std::string image = Database(20000, 'a');
    std::unique_ptr<Program> pc = StartPc();
    for (int round = 0; round < 2; ++round) {
        for (const KillCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            ASSERT_TRUE(WriteWholeFile(pcDb_, c.upload ? Database(2000, 'z') : image));
            ASSERT_TRUE(WriteWholeFile(panelDb_, c.upload ? image : Database(4000, 'p')));
            const std::string& target = c.upload ? pcDb_ : panelDb_;
            const std::string before = Contents(target);
            node_->Say("fault delay 1500");
            pc->Say(c.upload ? "upload" : "download");
            std::string why;
            ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
            ASSERT_NE(node_->WaitFor(c.upload ? "upload started" : "download started"), "");
            pc->Signal(SIGKILL);
            pc->Wait();
            node_->Say("fault none");
            // Nothing else tells the node: the next program starts only later.
            EXPECT_NE(node_->WaitFor("closed"), "") << "the node hears by itself that the program has gone";
            EXPECT_TRUE(Contents(target) == before) << target;
            pc = StartPc();
            const auto asked = std::chrono::steady_clock::now();
            pc->Say(c.upload ? "upload" : "download");
            ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
            EXPECT_LT(took.count(), kThreeT) << "the stream opens at once";
            EXPECT_EQ(PcSays(*pc, "end"), "end done");
            EXPECT_NE(node_->WaitFor(c.upload ? "upload complete" : "download complete"), "");
            EXPECT_TRUE(Contents(target) == image) << target;
        }
    }
    pc->Say("quit");
    EXPECT_EQ(pc->Wait(), 0);
    // The node heard every killed program's stream end, and took no stream twice.
    node_->Say("quit");
    node_->Wait();
    int closed = 0;
    for (const std::string& line : node_->lines) {
        closed += line == "closed" ? 1 : 0;
        EXPECT_EQ(line.rfind("refused", 0), std::string::npos) << line;
    }
    EXPECT_EQ(closed, 2 * 2 * static_cast<int>(std::size(cases)));
    node_.reset();
}

// The transfer program opens the PC's fieldbus state and its TCP/IP channel
// first; the node shares them, as a node simulator started with the transfer
// program's VARNHT32_SEGMENT and address does. The transfer program is
// killed in the middle of a download while the node's answers are late,
// three times. What it held on the state (its stream, its client records,
// the channel's role) goes back whichever side notices first: the node
// itself, which hears its stream closed and takes the channel up, or the
// next transfer program as it starts. That program's download opens its
// stream at once, and the node keeps its database until one is whole.
// The node's address is the channel's: a node simulator on that state can
// have no other.
TEST_F(KelmnetTransfersInARowTest, AProgramKilledMidDownloadOnTheStateItOpenedHoldsNothingBack)
{
    StopNode("quit");
    shareSegment_ = true;
    const std::string address = "127.0.0." + std::to_string(kNodeHost);
    auto startPc = [&] {
        // The node's address is the channel's, which the first program opens.
        ScopedEnv own("VARNHT32_UDP_ADDRESS", address.c_str());
        return StartPc();
    };
    const std::string image = Database(10000, 'a');
    ASSERT_TRUE(WriteWholeFile(pcDb_, image));
    std::unique_ptr<Program> pc = startPc();
    // A node simulator asked for another address than the channel's is
    // refused, saying which it would have; one asked for none has the
    // channel's, and says so.
    const std::string port = std::to_string(Library().port);
    auto refused = StartNodeProgram({"--address", "127.0.0.12", "--port", port, "--channel", "1"},
                                    Library().segment.c_str());
    EXPECT_EQ(refused->Wait(), 1);
    EXPECT_NE(refused->Errors().find("cannot have the address 127.0.0.12: the fieldbus state it shares is on "
                                     "channel 1 at " + address + " already, which makes it node " +
                                     std::to_string(kNodeHost)),
              std::string::npos);
    auto unasked = StartNodeProgram({"--port", port, "--channel", "1"}, Library().segment.c_str());
    EXPECT_EQ(unasked->WaitFor("ready"), "ready node " + std::to_string(kNodeHost) + " address " + address +
                                             " port " + port + " channel 1");
    unasked->Say("quit");
    EXPECT_EQ(unasked->Wait(), 0);
    StartNode();
    // One node a PC: a second simulator on the state is refused, told which
    // program serves the node.
    auto second = StartNodeProgram({"--port", port, "--channel", "1"}, Library().segment.c_str());
    EXPECT_EQ(second->Wait(), 1);
    const std::string said = second->Errors();
    EXPECT_NE(said.find("this PC's node is served by kelmnet_node_sim (process " + std::to_string(node_->pid()) +
                        ") already"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("another program serves this PC's node already"), std::string::npos) << said;
    std::string why;
    pc->Say("download");
    ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
    EXPECT_EQ(PcSays(*pc, "end"), "end done");
    EXPECT_NE(node_->WaitFor("download complete"), "");
    // The time-out of the PC's settings (3 s) makes T 510 ms.
    constexpr int kThreeT = 3 * 510;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WriteWholeFile(panelDb_, Database(4000, 'p')));
        const std::string before = Contents(panelDb_);
        node_->Say("fault delay 1500");
        pc->Say("download");
        ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
        ASSERT_NE(node_->WaitFor("open"), "");
        pc->Signal(SIGKILL);
        pc->Wait();
        node_->Say("fault none");
        // The node notices by itself, unless the next program starts first.
        if (round != 1) {
            EXPECT_NE(node_->WaitFor("closed"), "") << "the node hears that the program has gone";
        }
        EXPECT_TRUE(Contents(panelDb_) == before);
        pc = startPc();
        const auto asked = std::chrono::steady_clock::now();
        pc->Say("download");
        ASSERT_TRUE(StreamOpened(*pc, &why)) << why;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
        EXPECT_LT(took.count(), kThreeT) << "the stream opens at once";
        EXPECT_EQ(PcSays(*pc, "end"), "end done");
        EXPECT_NE(node_->WaitFor("download complete"), "");
        EXPECT_TRUE(Contents(panelDb_) == image);
    }
    pc->Say("quit");
    EXPECT_EQ(pc->Wait(), 0);
}

}  // namespace
