// Desktop services across processes: a single-instance program brought to
// the front by a second start, found and focused by its caption from another
// program, a channel between them that only the user reaches and that a
// flood, an endless line or connections held open cannot bury, and the
// result codes of starting programs.

#include "platform/base/files.h"
#include "platform/tests/scoped_env.h"
#include "platform/ui/program_start.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kCaption = "Instance Helper Window";
const char* const kHelperName = "PLV_INSTANCE_HELPER";

// The next line the program writes, or "" when it writes none in time.
std::string ReadLine(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000))
            return {};
    }
    return process.readLine().trimmed().toStdString();
}

class DesktopTest : public ::testing::Test {
protected:
    TTestDriver driver;
    // This test's programs see only each other.
    ScopedEnv session{"PLV_DESKTOP_SESSION", ("desktop-test-" + std::to_string(::getpid())).c_str()};
};

// The helper started, with the sockets of this test's programs in folders
// of the test's own.
class ChannelTest : public DesktopTest {
protected:
    ChannelTest()
    {
        // Others may pass through to the folders the sockets lie in, as
        // they may through /tmp; the channel's own folder keeps them out.
        ::chmod(temporary.Path().c_str(), 0711);
        ::chmod(home.Path().c_str(), 0711);
    }
    ~ChannelTest() override
    {
        if (helper.state() != QProcess::NotRunning) {
            helper.closeWriteChannel();
            helper.waitForFinished(10000);
        }
    }
    void StartHelper(const QStringList& options = {})
    {
        helper.start(QStringLiteral(PLV_INSTANCE_HELPER), options);
        ASSERT_TRUE(helper.waitForStarted(10000));
        ASSERT_EQ(ReadLine(helper), "READY");
    }
    // The socket the helper listens on as a program, found in `folder`.
    static std::string ProgramSocketIn(const std::string& folder)
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().filename().string().find(std::string("-program-") + kHelperName) != std::string::npos)
                return entry.path().string();
        }
        return {};
    }
    // Sends bytes on a connection of its own; the answer, up to the peer
    // closing or the answer's `lines` lines.
    static std::string Exchange(const std::string& socketPath, const QByteArray& bytes, int lines = 1)
    {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketPath));
        if (!socket.waitForConnected(5000))
            return "<no connection>";
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        QByteArray answer;
        while (answer.count('\n') < lines && socket.state() == QLocalSocket::ConnectedState &&
               socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
        return answer.toStdString();
    }
    // The helper's lines until it says `last` (included).
    std::vector<std::string> LinesUntil(const std::string& last)
    {
        std::vector<std::string> lines;
        for (std::string line = ReadLine(helper); !line.empty(); line = ReadLine(helper)) {
            lines.push_back(line);
            if (line == last)
                break;
        }
        return lines;
    }

    TempFolder temporary;
    TempFolder home;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", nullptr};
    ScopedEnv tmpdir{"TMPDIR", temporary.Path().c_str()};
    ScopedEnv homeDir{"HOME", home.Path().c_str()};
    const std::string channel = temporary.Path() + "/plv-" + std::to_string(::getuid());
    QProcess helper;
};

sockaddr_un AddressOf(const std::string& socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    return address;
}

// Whether a process of another user can have an answer from the socket:
// a child that becomes "nobody" connects and asks. Only root can be another
// user; elsewhere the answer is empty and `why` says why.
std::optional<bool> AnotherUserIsAnswered(const std::string& socketPath, std::string& why)
{
    if (::getuid() != 0) {
        why = "not run as root, so no process of another user can be made";
        return std::nullopt;
    }
    const sockaddr_un address = AddressOf(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(1);
        const char request[] = "MESSAGE INTRUDER\n";
        if (::write(fd, request, sizeof request - 1) < 0)
            ::_exit(1);
        char answer[8];
        ::_exit(::read(fd, answer, sizeof answer) > 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) {
        why = "the child could not become the user nobody";
        return std::nullopt;
    }
    return WEXITSTATUS(status) == 0;
}

// The descriptors the process holds.
int OpenDescriptors(qint64 pid)
{
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

TEST_F(ChannelTest, OnlyTheUserReachesTheChannel)
{
    StartHelper();
    struct stat st;
    ASSERT_EQ(::lstat(channel.c_str(), &st), 0) << "the sockets lie in a folder of the user's own";
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is for its owner alone";
    EXPECT_TRUE(SendProgramMessage(kHelperName, "HANDOFF"));
    EXPECT_EQ(ReadLine(helper), "MESSAGE HANDOFF");

    std::string why;
    const std::optional<bool> answered = AnotherUserIsAnswered(socket, why);
    if (!answered) {
        GTEST_SKIP() << "the user's own half passed; the other user's half did not run: " << why;
    }
    EXPECT_FALSE(*answered) << "another user cannot reach the folder";
    // Opened wide by hand, the folder and the socket let another user
    // through: the program turns the peer away all the same.
    ::chmod(channel.c_str(), 0755);
    ::chmod(socket.c_str(), 0777);
    EXPECT_EQ(AnotherUserIsAnswered(socket, why), std::optional<bool>(false)) << why;
    EXPECT_TRUE(SendProgramMessage(kHelperName, "AFTER"));
    EXPECT_EQ(ReadLine(helper), "MESSAGE AFTER") << "nothing of the other user's was passed on";
}

TEST_F(ChannelTest, AFolderOfAnotherUserIsNotUsed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user";
    // Another local user made the folder's name first, open to all.
    ASSERT_EQ(::mkdir(channel.c_str(), 0777), 0);
    ::chmod(channel.c_str(), 0777);
    ASSERT_EQ(::chown(channel.c_str(), 65534, 65534), 0);
    StartHelper();
    EXPECT_TRUE(std::filesystem::is_empty(channel)) << "nothing of the user's in the other user's folder";
    const std::string fallback = home.Path() + "/.plv-" + std::to_string(::getuid());
    EXPECT_FALSE(ProgramSocketIn(fallback).empty()) << "the private folder in the home folder";
    EXPECT_TRUE(IsProgramRunning(kHelperName));
    // A second start finds the first there.
    QProcess second;
    second.start(QStringLiteral(PLV_INSTANCE_HELPER), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "SECOND");
    EXPECT_EQ(ReadLine(helper), "ACTIVATED");
}

TEST_F(ChannelTest, AProgramThatCannotListenRunsAlone)
{
    // A temporary folder so deep that no socket name fits under it.
    const std::string deep = temporary.Path() + "/" + std::string(120, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0711), 0);
    ScopedEnv deepTemporary("TMPDIR", deep.c_str());
    StartHelper();
    EXPECT_FALSE(IsProgramRunning(kHelperName)) << "no channel, and no answer";
}

TEST_F(ChannelTest, ALineIsAtMost4KiB)
{
    StartHelper();
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    const std::string longest(4096 - 8, 'x');  // "MESSAGE " and the text: 4096 bytes
    EXPECT_EQ(Exchange(socket, QByteArray::fromStdString("MESSAGE " + longest + "\n")), "OK\n");
    EXPECT_EQ(ReadLine(helper), "MESSAGE " + longest);
    // One byte more, with its line end or without one: the peer is dropped unanswered.
    EXPECT_EQ(Exchange(socket, QByteArray::fromStdString("MESSAGE " + longest + "y\n")), "");
    EXPECT_EQ(Exchange(socket, QByteArray(100000, 'z')), "");
    // The program goes on answering; nothing of the long lines was passed on.
    EXPECT_TRUE(SendProgramMessage(kHelperName, "NEXT"));
    EXPECT_EQ(ReadLine(helper), "MESSAGE NEXT");
}

TEST_F(ChannelTest, AFloodFromOnePeerIsDropped)
{
    // The budgets refill by a clock that stands still: the requests taken
    // are counted, however long the flood takes.
    StartHelper({"--still-clock"});
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    // A thousand hand-offs in one go: a burst of five is answered.
    QByteArray flood;
    for (int i = 0; i < 1000; ++i)
        flood += "MESSAGE HANDOFF\n";
    const std::string answers = Exchange(socket, flood, 1000);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), 5);
    // Then a thousand requests, each on a connection of its own: the peer's
    // budget is spent.
    int taken = 0;
    for (int i = 0; i < 1000; ++i)
        taken += SendProgramMessage(kHelperName, "ONE") ? 1 : 0;
    EXPECT_EQ(taken, 0);

    // Another program is still heard: a second start brings the helper forward.
    QProcess second;
    second.start(QStringLiteral(PLV_INSTANCE_HELPER), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "SECOND");
    const std::vector<std::string> lines = LinesUntil("ACTIVATED");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ACTIVATED");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MESSAGE HANDOFF"), 5) << "each answered hand-off passed on once";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MESSAGE ONE"), 0);
}

TEST_F(ChannelTest, ManyPeersTogetherHaveOnlyAFewRequestsTaken)
{
    StartHelper({"--still-clock"});
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    const sockaddr_un address = AddressOf(socket);
    // Forty processes with five hand-offs each, every one on a connection
    // of its own, each waiting for its answer or its drop.
    std::vector<pid_t> children;
    for (int i = 0; i < 40; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (int n = 0; n < 5; ++n) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                const timeval wait{5, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                    const char request[] = "MESSAGE HANDOFF\n";
                    char answer[8];
                    if (::write(fd, request, sizeof request - 1) > 0 && ::read(fd, answer, sizeof answer) < 0)
                        ::_exit(1);
                }
                ::close(fd);
            }
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    for (const pid_t child : children)
        ::waitpid(child, nullptr, 0);
    helper.write("ECHO DONE\n");
    const std::vector<std::string> lines = LinesUntil("DONE");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "DONE");
    const auto handOffs = std::count(lines.begin(), lines.end(), "MESSAGE HANDOFF");
    EXPECT_GT(handOffs, 0);
    EXPECT_LE(handOffs, 10) << "of the 200 hand-offs";
}

TEST_F(ChannelTest, AProgramThatDoesNotAnswerKeepsItsSocket)
{
    StartHelper();
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    struct stat before;
    ASSERT_EQ(::lstat(socket.c_str(), &before), 0);
    // Stopped, the helper answers nothing; a second start finds it there all
    // the same and ends, without taking its socket.
    ASSERT_EQ(::kill(static_cast<pid_t>(helper.processId()), SIGSTOP), 0);
    QProcess second;
    second.start(QStringLiteral(PLV_INSTANCE_HELPER), {});
    // It waits in vain for the answer to its request, on a busy machine a
    // while longer.
    const bool ended = second.waitForFinished(30000);
    ::kill(static_cast<pid_t>(helper.processId()), SIGCONT);
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "SECOND");
    struct stat after;
    ASSERT_EQ(::lstat(socket.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the running program's socket stays";
    EXPECT_TRUE(SendProgramMessage(kHelperName, "STILL HERE"));
    const std::vector<std::string> lines = LinesUntil("MESSAGE STILL HERE");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "MESSAGE STILL HERE");
}

// The socket files removed while the program runs (a tidy-up of the
// folder): the program makes them again, so a later start still finds it
// and ends, and its window is still found by its caption.
TEST_F(ChannelTest, ASocketRemovedWhileTheProgramRunsIsMadeAgain)
{
    StartHelper();
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(channel, error))
        ASSERT_EQ(::unlink(entry.path().c_str()), 0) << entry.path();
    // The helper answers once it has heard of the removal.
    helper.write("ECHO TOLD\n");
    ASSERT_EQ(LinesUntil("TOLD").back(), "TOLD");
    struct stat st;
    EXPECT_EQ(::lstat(socket.c_str(), &st), 0) << "made again";
    QProcess second;
    second.start(QStringLiteral(PLV_INSTANCE_HELPER), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "SECOND");
    EXPECT_EQ(ReadLine(helper), "ACTIVATED");
    EXPECT_NE(FindWindow(nullptr, kCaption), nullptr);
}

TEST_F(ChannelTest, ConnectionsHeldOpenCannotWearTheChannelOut)
{
    constexpr int kConnections = 600;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < kConnections + 100) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, kConnections + 100);
        ::setrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < kConnections + 100) {
            GTEST_SKIP() << "this process may not hold " << kConnections << " connections";
        }
    }
    // The helper may hold far fewer descriptors than it is offered connections.
    StartHelper({"--descriptors", "128"});
    const std::string socket = ProgramSocketIn(channel);
    ASSERT_FALSE(socket.empty());
    const int before = OpenDescriptors(helper.processId());
    const sockaddr_un address = AddressOf(socket);
    std::vector<int> held;
    for (int i = 0; i < kConnections; ++i) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // A full queue of connections waiting to be taken says so: wait for room.
        while (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
            if (errno != EAGAIN || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        }
        if (fd < 0)
            break;
        held.push_back(fd);
    }
    EXPECT_EQ(held.size(), static_cast<std::size_t>(kConnections)) << "the program goes on taking connections";
    helper.write("ECHO SETTLED\n");
    ASSERT_EQ(ReadLine(helper), "SETTLED");
    EXPECT_LE(OpenDescriptors(helper.processId()), before + 20) << "a few connections are held at once";
    struct stat st;
    EXPECT_TRUE(::lstat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) << "the socket stays in place";
    helper.write(QByteArray("OPEN ") + PLV_INSTANCE_HELPER + "\n");
    EXPECT_EQ(ReadLine(helper), "OPENED") << "the program opens its own files";

    // A second start finds the first and brings it forward.
    QProcess second;
    second.start(QStringLiteral(PLV_INSTANCE_HELPER), {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "SECOND");
    EXPECT_EQ(ReadLine(helper), "ACTIVATED");
    for (const int fd : held)
        ::close(fd);
}

TEST_F(DesktopTest, SecondStartBringsTheFirstToTheFrontAndReports16)
{
    const QString helper = QStringLiteral(PLV_INSTANCE_HELPER);
    EXPECT_FALSE(IsProgramRunning(kHelperName));
    QProcess first;
    first.start(helper, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_EQ(ReadLine(first), "READY");
    EXPECT_TRUE(IsProgramRunning(kHelperName));

    // Started again by hand: it finds the first, brings it forward and ends.
    QProcess second;
    second.start(helper, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(second.readAllStandardOutput().trimmed().toStdString(), "SECOND");
    EXPECT_EQ(ReadLine(first), "ACTIVATED");

    // Started by another program: not started again, code 16.
    EXPECT_EQ(WinExec(helper.toStdString().c_str(), SW_SHOWNORMAL), 16u);

    // That program finds the window by its caption and gives it the focus.
    const HWND found = FindWindow(nullptr, kCaption);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(GetWindowText(found), kCaption);
    SetFocus(found);
    EXPECT_EQ(ReadLine(first), "ACTIVATED");
    EXPECT_EQ(FindWindow(nullptr, "Quellstor Transfer Utility"), nullptr);

    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_FALSE(IsProgramRunning(kHelperName));
    EXPECT_EQ(FindWindow(nullptr, kCaption), nullptr) << "the window went with its program";
}

TEST_F(DesktopTest, AMessageReachesTheRunningProgramOnce)
{
    EXPECT_FALSE(SendProgramMessage(kHelperName, "HANDOFF")) << "no program runs";
    QProcess first;
    first.start(QStringLiteral(PLV_INSTANCE_HELPER), {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_EQ(ReadLine(first), "READY");

    EXPECT_TRUE(SendProgramMessage(kHelperName, "HANDOFF"));
    EXPECT_EQ(ReadLine(first), "MESSAGE HANDOFF");
    // A line break cannot split a message into two requests.
    EXPECT_TRUE(SendProgramMessage(kHelperName, "TWO\nLINES"));
    EXPECT_EQ(ReadLine(first), "MESSAGE TWO LINES");
    EXPECT_FALSE(SendProgramMessage("PLV_NO_SUCH_PROGRAM", "HANDOFF"));

    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_FALSE(first.canReadLine()) << "nothing was passed twice";
}

TEST_F(DesktopTest, StartingAProgramTellsTheProcessItStarted)
{
    long long pid = -1;
    ASSERT_EQ(WinExec("sleep 30", SW_SHOWNORMAL, &pid), kWinExecStarted);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "the process runs";
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);

    pid = -1;
    EXPECT_EQ(WinExec("NO_SUCH_PROGRAM.EXE", SW_SHOWNORMAL, &pid), 2u);
    EXPECT_EQ(pid, 0);
}

TEST_F(DesktopTest, StartingAProgramAnswersThePlatformsCodes)
{
    TempFolder folder;
    WriteWholeFile(folder.Path() + "/QS_PLC.TEX", "not a program");
    struct Case {
        std::string commandLine;
        UINT code;
    };
    const Case cases[] = {
        {"", 2},
        {"NOSUCHPROGRAM.EXE", 2},
        {"/no/such/folder/QSTRANS.EXE", 3},
        {folder.Path() + "/qs_plc.tex", 11},
        // ".EXE" and letter case as the programs write them.
        {"TRUE.EXE", kWinExecStarted},
        {"\"" + folder.Path() + "/..\"/../bin/true --version", kWinExecStarted},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinExec(c.commandLine.c_str(), SW_SHOWNORMAL), c.code) << c.commandLine;
}

}  // namespace
