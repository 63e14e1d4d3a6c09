// The channel a fieldbus transfer opens its connection on, and what the
// engineer is told when it cannot be opened. The PC is a process of its own
// with a library state and settings of its own for each case, as the
// transfer program started on a machine with those settings, or shares its
// library state with a node simulator or another transfer program on the
// same PC; adapter cards are those of the card simulator.

#include "qstrans/tests/kelmnet/kelmnet_pc_child.h"

#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"
#include "tools/sim_console/tests/child_program.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using sim_console::Program;

// What a program has said on its standard output so far, a line each.
std::string Said(const Program& program)
{
    std::string said;
    for (const std::string& line : program.lines)
        said += line + "\n";
    return said;
}

class KelmnetChannelTest : public KelmnetPcProcessTest {
protected:
    KelmnetChannelTest() : KelmnetPcProcessTest(3000, 6000) {}
    void TearDown() override
    {
        KelmnetPcProcessTest::TearDown();
        for (const std::string& segment : segments_)
            shm_unlink(segment.c_str());
    }

    // A library state of its own for one PC (and what shares that PC with it).
    std::string NewSegment()
    {
        segments_.push_back("/qstrans_kelmnet_channel." + std::to_string(getpid()) + "." +
                            std::to_string(segments_.size()));
        shm_unlink(segments_.back().c_str());
        return segments_.back();
    }
    // A settings folder whose library settings file holds `settings`, with
    // the short time-outs of these tests.
    std::string SettingsFolder(const std::string& settings)
    {
        folders_.push_back(std::make_unique<TempFolder>());
        WriteSettings(folders_.back()->Path(), settings);
        return folders_.back()->Path();
    }
    // A settings folder whose library settings file holds `settings` alone:
    // the library's usual time-outs, longer than a transfer's own bound.
    std::string UsualTimeOutsFolder(const std::string& settings)
    {
        folders_.push_back(std::make_unique<TempFolder>());
        EXPECT_TRUE(WriteWholeFile(folders_.back()->Path() + "/openfb.inf", settings));
        return folders_.back()->Path();
    }
    static void WriteSettings(const std::string& folder, const std::string& settings)
    {
        EXPECT_TRUE(WriteWholeFile(folder + "/openfb.inf",
                                   settings + "KelmnetTransTimeOut\nI 3000\nKelmnetReconnTimeOut\nI 3000\n"));
    }

    // The PC on that library state and settings folder, opened ("ready").
    std::unique_ptr<Program> StartPc(const std::string& segment, const std::string& settings, bool session = false)
    {
        ScopedEnv segmentName("VARNHT32_SEGMENT", segment.c_str());
        ScopedEnv dir("VARNHT32_SETTINGS_DIR", settings.c_str());
        auto pc = session ? StartPcSession(pcDb_) : StartPcProcess(false, pcDb_);
        EXPECT_EQ(pc->WaitFor("ready", 40000), "ready") << pc->Errors();
        return pc;
    }

    // A transfer program on `segment` at 127.0.0.13, its session kept: the
    // address a node simulator sharing that state takes as node 13.
    std::unique_ptr<Program> StartPcAt13(const std::string& segment, const std::string& settings)
    {
        ScopedEnv own("VARNHT32_UDP_ADDRESS", "127.0.0.13");
        return StartPc(segment, settings, true);
    }
    // A node simulator sharing `segment` with the transfer program there,
    // started with `arguments` and ready as node 13.
    std::unique_ptr<Program> StartNode13(const std::string& segment, std::vector<std::string> arguments,
                                         const std::string& settings)
    {
        arguments.insert(arguments.begin(), {"--port", std::to_string(Library().port)});
        auto node = StartNodeProgram(std::move(arguments), segment.c_str(), settings.c_str());
        EXPECT_NE(node->WaitFor("ready node 13"), "") << node->Errors();
        return node;
    }

    // A program on that library state that stops itself in the middle of a
    // library call, holding the library; it says "held" first, and "let
    // go" and ends once let go on (SIGCONT).
    static std::unique_ptr<Program> StartStoppedHolder(const std::string& segment)
    {
        ScopedEnv segmentName("VARNHT32_SEGMENT", segment.c_str());
        return std::make_unique<Program>(std::vector<std::string>{VARNHT32_STOPPED_HOLDER});
    }

    // One download by a PC whose library settings file holds `settings`, its
    // library state new (it reads its settings file); the PC's last report.
    std::string Download(const std::string& settings)
    {
        pc_ = StartPc(NewSegment(), SettingsFolder(settings));
        return pc_->WaitFor("end", 60000);
    }

    // A download to node `node` through the kept PC, whole on the panel's
    // side; then the PC is ended (killed when it never ended the transfer:
    // a program still waiting for a channel would not hear the quit).
    void DownloadWholeAndEndPc(const std::string& node)
    {
        pc_->Say("node " + node);
        pc_->Say("download");
        const std::string end = pc_->WaitFor("end", 60000);
        EXPECT_EQ(end, "end done") << "the node said: " << Said(*node_);
        EXPECT_NE(node_->WaitFor("download complete"), "");
        EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));
        if (end.empty())
            pc_->Signal(SIGKILL);
        else
            pc_->Say("quit");
        pc_->Wait();
    }

    // The card simulator's two cards on one bus, and the panel's node on
    // card 2: a node simulator on a PC of its own.
    void StartCardBus()
    {
        cards_ = std::make_unique<Program>(std::vector<std::string>{KELMNET_CARD_SIM, cardFolder_.Path(), "2"});
        ASSERT_EQ(cards_->WaitFor("ready"), "ready");
        cardDevice_ = std::make_unique<ScopedEnv>("VARNHT32_CARD_DEVICE", (cardFolder_.Path() + "/kelmnet").c_str());
        node_ = StartNodeProgram({"--address", "127.0.0." + std::to_string(kNodeHost), "--port",
                                  std::to_string(Library().port), "--database", panelDb_},
                                 NewSegment().c_str(),
                                 SettingsFolder("EnableKelmnet2\nB true\nKelmnet2NodeAddress\nI " +
                                                std::to_string(kNodeHost) + "\n")
                                     .c_str());
        ASSERT_NE(node_->WaitFor("ready"), "");
    }

    std::vector<std::string> segments_;
    std::vector<std::unique_ptr<TempFolder>> folders_;
    TempFolder cardFolder_;
    std::unique_ptr<Program> cards_;
    std::unique_ptr<ScopedEnv> cardDevice_;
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
    auto asked = [this] { return std::count(pc_->lines.begin(), pc_->lines.end(), "node id asked"); };
    EXPECT_EQ(asked(), 1);

    // With no channel on there is nothing to open, and the engineer is told
    // where to switch one on, before any node ID is asked.
    EXPECT_EQ(Download(""),
              "end failed | Unable to Open Channel  No Kelmnet channel is switched on. Switch the TCP/IP channel "
              "or an adapter card on in Special > Kelmnet Configuration..., then start the transfer program "
              "again.");
    EXPECT_EQ(asked(), 0);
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

// The machine's library state left by a program of an earlier build that
// still runs (this test program holds it mapped): the transfer program's
// window says what the library said, which program to end, not that a card
// could not be opened.
TEST_F(KelmnetChannelTest, AStateOfAnEarlierBuildHeldByAProgramIsSaidInTheWindow)
{
    const std::string segment = NewSegment();
    const int fd = shm_open(segment.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const std::uint32_t earlierMagic = 0x3148'4E56;
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    ASSERT_EQ(pwrite(fd, &earlierMagic, sizeof earlierMagic, 0), static_cast<ssize_t>(sizeof earlierMagic));
    void* held = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    ASSERT_NE(held, MAP_FAILED);
    {
        ScopedEnv segmentName("VARNHT32_SEGMENT", segment.c_str());
        ScopedEnv dir("VARNHT32_SETTINGS_DIR", SettingsFolder("EnableKelmnetTCPIP\nB true\n").c_str());
        pc_ = StartPcSession(pcDb_);
    }
    EXPECT_EQ(pc_->WaitFor("not ready", 40000), "not ready");
    pc_->Say("download");
    EXPECT_EQ(pc_->WaitFor("end", 40000),
              "end failed | Unable to Start the Fieldbus Library  The shared state " + segment +
                  " of the fieldbus library is of another version, and is held by " +
                  program_invocation_short_name + " (process " + std::to_string(getpid()) +
                  "): end it, then start this program again.");
    // Once its holder has let it go, the program that stayed open starts the
    // library at its next transfer, which goes.
    munmap(held, 4096);
    node_ = StartNodeProgram({"--address", "127.0.0.17", "--port", std::to_string(Library().port), "--database",
                              panelDb_},
                             NewSegment().c_str());
    ASSERT_NE(node_->WaitFor("ready node 17"), "");
    DownloadWholeAndEndPc("17");
}

}  // namespace

namespace {

constexpr const char* kCardOne = "EnableKelmnet1\nB true\nKelmnet1NodeAddress\nI 2\n";

// The README's PC: a node simulator already holds the library's state with
// only its TCP/IP channel open, and the engineer switched adapter card 1 on
// for the transfer program afterwards. The transfer program opens the card
// itself, and the transfer goes over it to the panel's node on card 2. The
// transfer program that starts after it has its own settings, not those of
// the one before, and the card went with the program that opened it.
TEST_F(KelmnetChannelTest, EachProgramThatSharesThePcGetsTheChannelsItsSettingsSwitchOn)
{
    StartCardBus();
    const std::string segment = NewSegment();
    const std::string settings = SettingsFolder("");
    auto sharing = StartNodeProgram({"--address", "127.0.0.11", "--port", std::to_string(Library().port)},
                                    segment.c_str(), settings.c_str());
    ASSERT_NE(sharing->WaitFor("ready"), "");

    const struct {
        const char* settings;
        const char* end;
    } programs[] = {
        {kCardOne, "end done"},
        {"", "end failed | Unable to Open Channel  No Kelmnet channel is switched on. Switch the TCP/IP channel "
             "or an adapter card on in Special > Kelmnet Configuration..., then start the transfer program again."},
        {"EnableKelmnetTCPIP\nB true\n", "end done"},
    };
    for (const auto& program : programs) {
        SCOPED_TRACE(program.settings);
        WriteSettings(settings, program.settings);
        ASSERT_TRUE(WriteWholeFile(panelDb_, "(before)"));
        pc_ = StartPc(segment, settings);
        const std::string end = pc_->WaitFor("end", 60000);
        EXPECT_EQ(end, program.end) << pc_->Errors();
        if (end == "end done") {
            EXPECT_NE(node_->WaitFor("download complete"), "");
            EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));
        }
        pc_->Wait();
    }
    sharing->Say("quit");
    EXPECT_EQ(sharing->Wait(), 0);
}

// A node simulator without a settings file and a transfer program whose
// settings switch the TCP/IP channel on share the PC's fieldbus state,
// started in either order: the transfer program's own settings govern what
// its settings dialog shows and what it drives, and its download reaches the
// node, whose address is the channel's, whichever opened it (the dialog
// shows that address too).
TEST_F(KelmnetChannelTest, EachProgramsOwnSettingsGovernWhicheverStartedFirst)
{
    const std::string port = std::to_string(Library().port);
    for (const bool nodeFirst : {true, false}) {
        SCOPED_TRACE(nodeFirst ? "node first" : "transfer program first");
        const std::string segment = NewSegment();
        const std::string settings = SettingsFolder("EnableKelmnetTCPIP\nB true\n");
        const std::string address = nodeFirst ? "127.0.0.11" : "127.0.0.2";
        auto startNode = [&] {
            node_ = StartNodeProgram({"--address", address, "--port", port, "--database", panelDb_}, segment.c_str());
            ASSERT_NE(node_->WaitFor("ready node " + address.substr(address.rfind('.') + 1)), "");
        };
        if (nodeFirst)
            startNode();
        pc_ = StartPc(segment, settings, true);
        if (!nodeFirst)
            startNode();
        // The time-out is its settings file's, not the node's default; the
        // address is the channel's, which the PC has on the fieldbus.
        pc_->Say("settings");
        EXPECT_EQ(pc_->WaitFor("settings"), "settings Channel &5 on " + address + " 3000");
        ASSERT_TRUE(WriteWholeFile(panelDb_, "(before)"));
        DownloadWholeAndEndPc(address.substr(address.rfind('.') + 1));
        node_->Say("quit");
        EXPECT_EQ(node_->Wait(), 0);
        node_.reset();
    }
}

// A node simulator opened the PC's fieldbus state and its TCP/IP channel; a
// transfer program that shares them, told another address, stays open and
// downloads to it. The node simulator ends: the channel passes to the
// transfer program, which takes it up in its own process at the channel's
// address, and its next download, to a node on another PC, goes whole.
TEST_F(KelmnetChannelTest, TheChannelPassesToAProgramStillSharingItWhenItsOpenerEnds)
{
    const std::string segment = NewSegment();
    const std::string port = std::to_string(Library().port);
    auto opener = StartNodeProgram({"--address", "127.0.0.11", "--port", port, "--database", panelDb_},
                                   segment.c_str(), SettingsFolder("").c_str());
    ASSERT_NE(opener->WaitFor("ready node 11"), "") << opener->Errors();
    pc_ = StartPc(segment, SettingsFolder("EnableKelmnetTCPIP\nB true\n"), true);
    pc_->Say("node 11");
    pc_->Say("download");
    EXPECT_EQ(pc_->WaitFor("end", 60000), "end done");
    EXPECT_NE(opener->WaitFor("download complete"), "");
    opener->Say("quit");
    EXPECT_EQ(opener->Wait(), 0);

    ASSERT_TRUE(WriteWholeFile(panelDb_, "(before)"));
    node_ = StartNodeProgram({"--address", "127.0.0.12", "--port", port, "--database", panelDb_},
                             NewSegment().c_str());
    ASSERT_NE(node_->WaitFor("ready node 12"), "");
    DownloadWholeAndEndPc("12");
}

// The transfer program opens the TCP/IP channel and waits between
// transfers; programs that share its library state go on using the channel
// meanwhile: a node simulator answers a read from another PC, and a second
// transfer program's transfer, started while the first transfers, goes on
// to its end after the first's has ended.
TEST_F(KelmnetChannelTest, TheChannelMovesForEveryProgramThatSharesItWhileItsOpenerWaits)
{
    const std::string segment = NewSegment();
    const std::string port = std::to_string(Library().port);
    const std::string tcpIp = "EnableKelmnetTCPIP\nB true\n";
    pc_ = StartPcAt13(segment, SettingsFolder(tcpIp));
    auto sharer = StartNode13(segment, {"--variable", "SPEED=42"}, SettingsFolder(""));
    {
        ScopedEnv noSegment("VARNHT32_SEGMENT", nullptr);
        ScopedEnv noSettings("VARNHT32_SETTINGS_DIR", nullptr);
        ScopedEnv noAddress("VARNHT32_UDP_ADDRESS", nullptr);
        Program reader({KELMNET_READ, "--address", "127.0.0.14", "--port", port, "--timeout", "10000", "127.0.0.13",
                        "SPEED"});
        EXPECT_EQ(reader.Wait(), 0) << reader.Errors();
        EXPECT_EQ(reader.lines, std::vector<std::string>{"SPEED = 42"});
        EXPECT_NE(sharer->WaitFor("read SPEED"), "");
    }
    sharer->Say("quit");
    EXPECT_EQ(sharer->Wait(), 0);

    // Two transfer programs on the state, each to a node of its own; the
    // second's node answers late, so that its transfer outlasts the first's.
    node_ = StartNodeProgram({"--address", "127.0.0.15", "--port", port, "--database", panelDb_}, NewSegment().c_str());
    ASSERT_NE(node_->WaitFor("ready node 15"), "");
    TempFolder slowFolder;
    const std::string slowDb = slowFolder.Path() + "/PANEL.DTB";
    auto slow = StartNodeProgram({"--address", "127.0.0.16", "--port", port, "--database", slowDb, "--fault", "delay 300"},
                                 NewSegment().c_str());
    ASSERT_NE(slow->WaitFor("ready node 16"), "");
    auto second = StartPcAt13(segment, SettingsFolder(tcpIp));
    pc_->Say("node 15");
    second->Say("node 16");
    pc_->Say("download");
    ASSERT_NE(node_->WaitFor("download started"), "");
    second->Say("download");
    EXPECT_EQ(pc_->WaitFor("end", 60000), "end done");
    EXPECT_NE(node_->WaitFor("download complete"), "");
    EXPECT_EQ(second->WaitFor("end", 60000), "end done");
    EXPECT_NE(slow->WaitFor("download complete"), "");
    EXPECT_TRUE(Contents(slowDb) == Contents(pcDb_));
    for (Program* program : {second.get(), pc_.get()}) {
        program->Say("quit");
        EXPECT_EQ(program->Wait(), 0);
    }
    slow->Say("quit");
    slow->Wait();
}

// The program that opened the channel stopped (SIGSTOP: alive, and rightly
// not taken for dead) while another program on its state transfers: the
// channel's socket is the stopped program's, so nothing moves, and the
// transfer that breaks off says so and names that program instead of
// blaming the panel. Let go on, the stopped program moves the channel again
// and the next transfer is whole.
TEST_F(KelmnetChannelTest, ATransferThatWaitsForAStoppedOpenerSaysWhichProgramItWaitsFor)
{
    const std::string port = std::to_string(Library().port);
    const std::string tcpIp = "EnableKelmnetTCPIP\nB true\n";
    node_ = StartNodeProgram({"--address", "127.0.0.15", "--port", port, "--database", panelDb_, "--fault", "delay 300"},
                             NewSegment().c_str());
    ASSERT_NE(node_->WaitFor("ready node 15"), "");
    // The channel's short time-outs take the panel's node for lost before
    // the transfer's own bound of 5 seconds; its usual ones leave that bound first.
    const std::string usualTimeOuts = UsualTimeOutsFolder(tcpIp);
    const struct {
        const char* name;
        std::string settings;
    } cases[] = {
        {"node taken for lost", SettingsFolder(tcpIp)},
        {"panel taken for silent", usualTimeOuts},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string segment = NewSegment();
        auto opener = StartPcAt13(segment, c.settings);
        auto sharer = StartPcAt13(segment, c.settings);
        const std::string holder =
            std::string(program_invocation_short_name) + " (process " + std::to_string(opener->pid()) + ")";
        sharer->Say("node 15");
        sharer->Say("download");
        ASSERT_NE(node_->WaitFor("download started"), "") << "the sharer said: " << Said(*sharer)
                                                           << "\nthe node said: " << Said(*node_) << node_->Errors();
        opener->Signal(SIGSTOP);
        const std::string end = sharer->WaitFor("end", 60000);
        opener->Signal(SIGCONT);
        for (const char* untrue : {"did not answer", "lost", "closed the stream"})
            EXPECT_EQ(end.find(untrue), std::string::npos) << end;
        // Stopped between two of its calls, it is named as the channel's
        // driver; stopped in one, as the program that holds the library.
        EXPECT_TRUE(end.find("Kelmnet channel 5 is driven by " + holder) != std::string::npos ||
                    end.find("The fieldbus library is held by " + holder + ", which is stopped") != std::string::npos)
            << end;

        sharer->Say("download");
        EXPECT_EQ(sharer->WaitFor("end", 60000), "end done");
        EXPECT_NE(node_->WaitFor("download complete"), "");
        EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));
        // The sharer's test driver took the message box of its failed
        // transfer for an unexpected one: only the opener's end is looked at.
        sharer->Say("quit");
        sharer->Wait();
        opener->Say("quit");
        EXPECT_EQ(opener->Wait(), 0);
    }
}

// A program stopped while it holds the library in one of its calls (the
// engineer's Ctrl+Z, a debugger) holds every call of every program on the
// PC: a transfer does not hang on it, and ends saying which program holds
// it, whether it stops in the middle of the transfer or before it starts.
// Let go on, the next transfer is whole.
TEST_F(KelmnetChannelTest, ATransferHeldUpByAProgramStoppedInTheLibrarySaysWhichProgramHoldsIt)
{
    const std::string port = std::to_string(Library().port);
    node_ = StartNodeProgram({"--address", "127.0.0.15", "--port", port, "--database", panelDb_, "--fault", "delay 300"},
                             NewSegment().c_str());
    ASSERT_NE(node_->WaitFor("ready node 15"), "");
    const std::string segment = NewSegment();
    pc_ = StartPcAt13(segment, SettingsFolder("EnableKelmnetTCPIP\nB true\n"));
    pc_->Say("node 15");
    for (const bool midTransfer : {true, false}) {
        SCOPED_TRACE(midTransfer ? "stopped mid-transfer" : "stopped before the transfer");
        if (midTransfer) {
            pc_->Say("download");
            ASSERT_NE(node_->WaitFor("download started"), "");
        }
        auto holder = StartStoppedHolder(segment);
        ASSERT_EQ(holder->WaitFor("held"), "held");
        const std::string held = "The fieldbus library is held by varnht32_stopped_holder (process " +
                                 std::to_string(holder->pid()) + "), which is stopped";
        if (!midTransfer) {
            // Nor does the settings dialog wait for it.
            pc_->Say("settings");
            const std::string settings = pc_->WaitFor("settings");
            EXPECT_EQ(settings.rfind("settings (no dialog) | " + held, 0), 0u) << settings;
            pc_->Say("download");
        }
        const std::string end = pc_->WaitFor("end", 60000);
        holder->Signal(SIGCONT);
        EXPECT_EQ(holder->WaitFor("let go"), "let go");
        EXPECT_EQ(holder->Wait(), 0);
        EXPECT_EQ(end.rfind("end failed | ", 0), 0u) << end;
        EXPECT_NE(end.find(held), std::string::npos) << end;
        EXPECT_EQ(end.find(midTransfer ? "Unable to" : "broken off"), std::string::npos) << end;

        pc_->Say("download");
        EXPECT_EQ(pc_->WaitFor("end", 60000), "end done");
        EXPECT_NE(node_->WaitFor("download complete"), "");
        EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));
    }
    // Its test driver took the message boxes of the failed transfers for
    // unexpected ones: its exit status says nothing here.
    pc_->Say("quit");
    pc_->Wait();
}

// The panel's node on the transfer program's own state, as the engineer
// runs the simulator beside it: a program stopped in the library for a
// moment, shorter than the transfer's bound, costs the transfer nothing,
// though every call of the node fails meanwhile.
TEST_F(KelmnetChannelTest, AProgramStoppedInTheLibraryForAMomentCostsASharedNodesTransferNothing)
{
    const std::string segment = NewSegment();
    pc_ = StartPcAt13(segment, SettingsFolder("EnableKelmnetTCPIP\nB true\n"));
    node_ = StartNode13(segment, {"--database", panelDb_, "--fault", "delay 300"}, SettingsFolder(""));
    pc_->Say("node 13");
    pc_->Say("download");
    ASSERT_NE(node_->WaitFor("download started"), "");
    auto holder = StartStoppedHolder(segment);
    ASSERT_EQ(holder->WaitFor("held"), "held");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    holder->Signal(SIGCONT);
    EXPECT_EQ(holder->Wait(), 0);
    EXPECT_EQ(pc_->WaitFor("end", 60000), "end done");
    EXPECT_NE(node_->WaitFor("download complete"), "");
    EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));
    for (const std::string& line : node_->lines)
        EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    pc_->Say("quit");
    EXPECT_EQ(pc_->Wait(), 0);
}

// The transfer program kept from reading the channel mid-download for longer
// than the panel's node, on a state of its own, waits for an answer (5T of
// its usual 15 seconds, 12.75 s): held up by a program stopped in the library,
// or stopped itself. The node gives up the frame it sent and opens a new
// numbering, while what it sent before still waits in the program's socket.
// Let go on, the transfer program hears the node's new numbering at once:
// its next transfer is whole, not refused after the connection's 25 seconds.
TEST_F(KelmnetChannelTest, AProgramKeptFromTheChannelLongerThanThePanelWaitsHasItsNextTransferWhole)
{
    const std::string port = std::to_string(Library().port);
    node_ = StartNodeProgram({"--address", "127.0.0.15", "--port", port, "--database", panelDb_, "--fault", "delay 300"},
                             NewSegment().c_str(), UsualTimeOutsFolder("").c_str());
    ASSERT_NE(node_->WaitFor("ready node 15"), "");
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held up in the library" : "stopped itself");
        const std::string segment = NewSegment();
        pc_ = StartPcAt13(segment, UsualTimeOutsFolder("EnableKelmnetTCPIP\nB true\n"));
        pc_->Say("node 15");
        pc_->Say("download");
        ASSERT_NE(node_->WaitFor("download started"), "");
        const auto kept = std::chrono::steady_clock::now();
        std::unique_ptr<Program> holder;
        if (held) {
            holder = StartStoppedHolder(segment);
            ASSERT_EQ(holder->WaitFor("held"), "held");
        } else {
            pc_->Signal(SIGSTOP);
        }
        std::this_thread::sleep_until(kept + std::chrono::seconds(15));
        if (held) {
            holder->Signal(SIGCONT);
            EXPECT_EQ(holder->Wait(), 0);
        } else {
            pc_->Signal(SIGCONT);
        }
        // However the kept transfer ended, the next one is whole.
        EXPECT_NE(pc_->WaitFor("end", 60000), "");
        DownloadWholeAndEndPc("15");
    }
}

// The transfer program itself stopped (the engineer's Ctrl+Z) for longer
// than the transfer's bound, though not the library's, its panel's node on
// its own state: nothing the panel sent could reach it, nor go out on the
// channel it drives, while it did not run, so that time is not counted
// against the panel. Let go on, the transfer goes on to its end.
TEST_F(KelmnetChannelTest, ATransferProgramStoppedLongerThanItsBoundBlamesNoPanelAndGoesOn)
{
    const std::string segment = NewSegment();
    pc_ = StartPcAt13(segment, UsualTimeOutsFolder("EnableKelmnetTCPIP\nB true\n"));
    node_ = StartNode13(segment, {"--database", panelDb_, "--fault", "delay 1000"}, UsualTimeOutsFolder(""));
    pc_->Say("node 13");
    pc_->Say("download");
    ASSERT_NE(node_->WaitFor("download started"), "");
    pc_->Signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(7));
    pc_->Signal(SIGCONT);
    EXPECT_EQ(pc_->WaitFor("end", 60000), "end done");
    EXPECT_NE(node_->WaitFor("download complete"), "");
    EXPECT_TRUE(Contents(panelDb_) == Contents(pcDb_));
    pc_->Say("quit");
    EXPECT_EQ(pc_->Wait(), 0);
}

// A node on the state of a transfer program that opened the channel says
// when it waits for that program, stopped, and when the channel moves again:
// the program let go on, or killed and the channel taken over by the node.
// Stopped in the middle of one of its library calls, the program holds the
// library itself, and that is what the node says, and when it is free again.
TEST_F(KelmnetChannelTest, ANodeThatSharesTheChannelSaysWhenItWaitsForAStoppedOpenerAndWhenItMovesAgain)
{
    const std::string segment = NewSegment();
    auto opener = StartPcAt13(segment, SettingsFolder("EnableKelmnetTCPIP\nB true\n"));
    const std::string program =
        std::string(program_invocation_short_name) + " (process " + std::to_string(opener->pid()) + ")";
    auto node = StartNode13(segment, {"--variable", "SPEED=42"}, SettingsFolder(""));
    // The library's idle time for a driver is a second: each stop lasts
    // twice that.
    for (int signal : {SIGCONT, SIGKILL}) {
        opener->Signal(SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        opener->Signal(signal);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    opener->Wait();
    node->Say("quit");
    EXPECT_EQ(node->Wait(), 0);
    // The node writes the library's traces on its standard error.
    const std::string nodeErrors = node->Errors();
    std::vector<std::string> waits;
    std::vector<std::string> holds;
    std::istringstream errors(nodeErrors);
    for (std::string line; std::getline(errors, line);) {
        if (line.rfind("Kelmnet channel 5 ", 0) == 0)
            waits.push_back(line);
        if (line.rfind("the fieldbus library is ", 0) == 0)
            holds.push_back(line);
    }
    // Each stop is said and its end: as a wait for the channel, or as a hold
    // of the library; a loaded machine may hold the opener idle for a second
    // more than that, which is said as a wait, and a hold may then begin
    // within it.
    EXPECT_GE(waits.size() + holds.size(), 4u) << nodeErrors;
    const auto inTurn = [&](const std::vector<std::string>& said, const std::string& stop, const std::string& end) {
        for (std::size_t i = 0; i < said.size(); ++i)
            EXPECT_EQ(said[i], i % 2 == 0 ? stop : end) << i << "\n" << nodeErrors;
        EXPECT_TRUE(said.size() % 2 == 0) << "the last one ended\n" << nodeErrors;
    };
    inTurn(waits, "Kelmnet channel 5 is driven by " + program, "Kelmnet channel 5 moves again");
    inTurn(holds, "the fieldbus library is held by " + program + ", which is stopped", "the fieldbus library is free again");
}

// A second transfer program while the first holds card 1 and waits between
// transfers: on another library state (another user's) it cannot open the
// card, and is told which program to turn to; on the same one it shares the
// card, which the first moves while it waits, and its transfer goes.
TEST_F(KelmnetChannelTest, ASecondProgramIsToldWhichProgramHoldsTheCard)
{
    StartCardBus();
    const std::string settings = SettingsFolder(kCardOne);
    const std::string firstSegment = NewSegment();
    auto first = StartPc(firstSegment, settings, true);
    const std::string holder =
        std::string(program_invocation_short_name) + " (process " + std::to_string(first->pid()) + ")";
    const struct {
        std::string segment;
        std::string end;
    } seconds[] = {
        {NewSegment(), "end failed | Unable to Open Channel  Kelmnet channel 1 could not be opened: adapter card 1 is "
                       "held by " + holder + " on this PC. End that program, or switch this channel off and another "
                       "on in Special > Kelmnet Configuration..., then start the transfer program again."},
        {firstSegment, "end done"},
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.segment);
        pc_ = StartPc(second.segment, settings);
        EXPECT_EQ(pc_->WaitFor("end", 60000), second.end);
        pc_->Wait();
    }
    first->Say("quit");
    first->Wait();
}

}  // namespace
