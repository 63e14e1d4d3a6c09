#pragma once
// The PC as a process of its own, for tests that end it any way or give it
// a library state of its own: the test program run again, which then runs
// one transfer through the fieldbus back-end (TEST KelmnetPc.OneTransfer,
// skipped in an ordinary run) and reports on standard output: "ready",
// "percent N" as the bar moves, and last "end done" or "end failed", each
// message box after " | ".

#include "qstrans/tests/kelmnet/kelmnet_fixture.h"
#include "qstrans/tests/kelmnet/kelmnet_node.h"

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

constexpr int kNodeHost = 9;
constexpr const char* kPcRole = "KELMNET_PC_ROLE";

// ---- the PC: one transfer in a process of its own ----

// The back-end's host that reports on standard output what the dialog shows.
class ReportingHost : public TestHost {
public:
    bool AskNodeId(bool askBackground, int& nodeId, int& background) override
    {
        Report("node id asked");
        return TestHost::AskNodeId(askBackground, nodeId, background);
    }
    void SetProgressPos(int percent) override
    {
        if (progress.empty() || progress.back() != percent)
            Report("percent " + std::to_string(percent));
        TestHost::SetProgressPos(percent);
    }
    static void Report(const std::string& line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
};

// The next command on standard input ("" while none waits); a closed input reads "quit".
std::string NextCommand(int waitMs)
{
    static std::string pending;
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0)
            return "";
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            return "quit";
        pending.append(buffer, static_cast<std::size_t>(n));
        waitMs = 0;
    }
}

// The transfer program of a PC's role: its window, which reports, and its
// fieldbus back-end, on the database that the role names after its verb.
class PcRole {
public:
    explicit PcRole(const std::string& role)
    {
        created_ = host.Create();
        host.database = role.substr(role.find(' ') + 1);
        host.node = kNodeHost;
        transfer = std::make_unique<CKelmnetTransfer>(host, 2);
        host.transfer = transfer.get();
    }
    ~PcRole() { host.transfer = nullptr; }

    // Says "ready" once the back-end has opened.
    bool Ready() const
    {
        if (!created_ || transfer->GetOpenState() != CKelmnetTransfer::kReady)
            return false;
        ReportingHost::Report("ready");
        return true;
    }

    // One transfer to its end, a "cancel" on standard input as the dialog's
    // Cancel Transfer; reports and returns "end done" or "end failed", with
    // each message box it showed after " | ".
    std::string Transfer(bool upload)
    {
        const std::size_t boxesBefore = driver.MessageBoxes().size();
        host.progress.clear();
        host.progressFailed = false;
        if (upload)
            transfer->UploadDatabase();
        else
            transfer->DownloadDatabase();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (transfer->IsTransferring() && std::chrono::steady_clock::now() < until) {
            driver.AdvanceTime(CKelmnetTransfer::kPollMs);
            driver.ProcessEvents();
            if (NextCommand(0) == "cancel" && transfer->IsTransferring())
                host.OnCancelTransfer();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const auto& boxes = driver.MessageBoxes();
        std::string end = std::string("end ") + (host.progressFailed || boxes.size() > boxesBefore ? "failed" : "done");
        for (std::size_t b = boxesBefore; b < boxes.size(); ++b) {
            std::string line = boxes[b].text;
            std::replace(line.begin(), line.end(), '\n', ' ');
            end += " | " + line;
        }
        ReportingHost::Report(end);
        return end;
    }

    // "Kelmnet &Configuration...", looked at and cancelled: reports what its
    // TCP/IP channel's box, its own address and its time-out show, and each
    // message box shown instead after " | ".
    void ShowSettings()
    {
        const std::size_t boxesBefore = driver.MessageBoxes().size();
        constexpr int kTcpIpBox = 1009;
        constexpr int kOwnAddress = 1011;
        constexpr int kTimeOut = 1014;
        std::string shown = "settings (no dialog)";
        driver.OnNextDialog([&](TDialog& d) {
            shown = "settings " + d.GetDlgItemText(kTcpIpBox) + (d.IsDlgButtonChecked(kTcpIpBox) ? " on " : " off ") +
                    d.GetDlgItemText(kOwnAddress) + " " + d.GetDlgItemText(kTimeOut);
            driver.Click(d, IDCANCEL);
        });
        transfer->ShowConfiguration();
        const auto& boxes = driver.MessageBoxes();
        for (std::size_t b = boxesBefore; b < boxes.size(); ++b) {
            std::string line = boxes[b].text;
            std::replace(line.begin(), line.end(), '\n', ' ');
            shown += " | " + line;
        }
        ReportingHost::Report(shown);
    }

    TTestDriver driver;
    ReportingHost host;
    std::unique_ptr<CKelmnetTransfer> transfer;

private:
    bool created_ = false;
};

// Runs when this program is started as the PC: "download FILE" or
// "upload FILE" in KELMNET_PC_ROLE.
TEST(KelmnetPc, OneTransfer)
{
    const char* role = std::getenv(kPcRole);
    if (role == nullptr) {
        GTEST_SKIP() << "the PC's part, run by the test below";
    }
    PcRole pc(role);
    // A back-end that did not open says why when the transfer starts, as
    // the dialog's Start Transfer does.
    pc.Ready();
    pc.Transfer(std::string(role).rfind("upload ", 0) == 0);
}

// Runs when this program is started as a transfer program that stays open:
// "session FILE" in KELMNET_PC_ROLE, then "download", "upload", "cancel",
// "node N" (the node ID the next transfers are given; 9 at first),
// "settings" (the settings dialog opened and cancelled; reports "settings",
// the TCP/IP channel's box as it shows it, its caption and "on" or "off",
// and the own address and time-out it shows)
// and "quit" on standard input, one transfer after the other in one back-end, as
// the engineer's transfer program makes them. Between transfers the poll
// timer ticks on, as in the dialog.
TEST(KelmnetPc, Session)
{
    const char* role = std::getenv(kPcRole);
    if (role == nullptr || std::string(role).rfind("session ", 0) != 0) {
        GTEST_SKIP() << "the PC's part, run by the tests below";
    }
    PcRole pc(role);
    // One that did not open says why at each transfer, as the dialog does.
    if (!pc.Ready())
        ReportingHost::Report("not ready");
    for (;;) {
        const std::string command = NextCommand(CKelmnetTransfer::kPollMs);
        pc.driver.AdvanceTime(CKelmnetTransfer::kPollMs);
        pc.driver.ProcessEvents();
        if (command == "quit")
            break;
        if (command == "download" || command == "upload")
            pc.Transfer(command == "upload");
        if (command.rfind("node ", 0) == 0)
            pc.host.node = std::atoi(command.c_str() + 5);
        if (command == "settings")
            pc.ShowSettings();
    }
}

// Starts this test program again in a PC's role, running the test `filter`;
// the library's environment is this process's.
inline std::unique_ptr<sim_console::Program> StartPcRole(const std::string& role, const char* filter)
{
    std::string self(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    ScopedEnv env(kPcRole, role.c_str());
    return std::make_unique<sim_console::Program>(std::vector<std::string>{self, std::string("--gtest_filter=") + filter});
}

// Starts the PC for one transfer of `database`.
inline std::unique_ptr<sim_console::Program> StartPcProcess(bool upload, const std::string& database)
{
    return StartPcRole((upload ? "upload " : "download ") + database, "KelmnetPc.OneTransfer");
}

// Starts the PC as a transfer program that stays open (KelmnetPc.Session).
inline std::unique_ptr<sim_console::Program> StartPcSession(const std::string& database)
{
    return StartPcRole("session " + database, "KelmnetPc.Session");
}

// ---- the tests that start the PC and the node as programs of their own ----

// Both run in the test program, never in the PC it starts; they share this
// process's library port, a panel database the node holds and the PC's
// database file.
class KelmnetPcProcessTest : public ::testing::Test {
protected:
    KelmnetPcProcessTest(std::size_t panelSize, std::size_t pcSize)
        : panelSize_(panelSize), pcSize_(pcSize)
    {
    }
    void SetUp() override
    {
        if (std::getenv(kPcRole) != nullptr) {
            GTEST_SKIP();
        }
        ASSERT_NE(Library().port, 0);
        panelDb_ = folder_.Path() + "/PANEL.DTB";
        pcDb_ = folder_.Path() + "/LINE1.DTB";
        ASSERT_TRUE(WriteWholeFile(panelDb_, Database(panelSize_, 'p')));
        if (pcSize_ != 0) {
            ASSERT_TRUE(WriteWholeFile(pcDb_, Database(pcSize_, 'd')));
        }
    }
    void TearDown() override
    {
        if (node_) {
            node_->Say("quit");
            node_->Wait();
        }
    }

    // The node at `address` on the PC's port, holding the panel database,
    // its TCP/IP channel numbered as it likes unless `more` (further options
    // of the simulator) names one. With `shareSegment_` it runs on the PC's
    // library state, as a simulator started with the PC's VARNHT32_SEGMENT
    // does, with a settings folder of its own.
    void StartNode(const std::string& address, const std::vector<std::string>& more = {})
    {
        std::vector<std::string> arguments{"--address", address, "--port", std::to_string(Library().port)};
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.insert(arguments.end(), {"--database", panelDb_});
        node_ = StartNodeProgram(std::move(arguments), shareSegment_ ? Library().segment.c_str() : nullptr);
        ASSERT_NE(node_->WaitFor("ready"), "") << node_->Errors();
    }

    TempFolder folder_;
    std::string panelDb_;
    std::string pcDb_;
    std::unique_ptr<sim_console::Program> node_;
    bool shareSegment_ = false;

private:
    std::size_t panelSize_;
    std::size_t pcSize_;
};

}  // namespace
