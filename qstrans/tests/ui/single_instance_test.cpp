// The transfer program as the configuration program starts it: one instance
// per user and display; a second start brings the first forward and ends, and the
// platform's program start answers 16. Run by a script, it answers its own
// message boxes.
#include "platform/tests/scoped_env.h"
#include "platform/ui/program_start.h"
#include "platform/ui/single_instance.h"
#include "platform/ui/testing/test_driver.h"
#include "platform/ui/window_api.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Waits for another program, which runs on its own clock.
template <class Condition>
bool WaitUntil(TTestDriver& driver, Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 15000)
            return false;
        driver.ProcessEvents();
        ::usleep(10000);
    }
    return true;
}

TEST(TransferProgramTest, RunsOncePerUser)
{
    TTestDriver driver;
    TempFolder profile;
    ScopedEnv profileDir("PLV_PROFILE_DIR", profile.Path().c_str());
    ScopedEnv session("PLV_DESKTOP_SESSION", ("qstrans-instance-" + std::to_string(::getpid())).c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const char* caption = "Quellstor Transfer Utility";

    long long pid = 0;
    ASSERT_EQ(WinExec(QSTRANS_PROGRAM, SW_SHOWNORMAL, &pid), kWinExecStarted);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil(driver, [&] { return FindWindow(nullptr, caption) != nullptr; }))
        << "the main dialog comes up";
    EXPECT_TRUE(IsProgramRunning("QSTRANS"));

    // Started again as the configuration program starts it: code 16.
    EXPECT_EQ(WinExec(QSTRANS_PROGRAM, SW_SHOWNORMAL), 16u);
    // Started again by hand: it brings the first forward and ends at once.
    QProcess second;
    second.start(QStringLiteral(QSTRANS_PROGRAM), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "the first still runs";

    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    EXPECT_TRUE(WaitUntil(driver, [&] { return FindWindow(nullptr, caption) == nullptr; }))
        << "its window went with it";
}

// A start on another display is a start of its own: a window brought
// forward there could not be seen. Two screens of one display are one.
TEST(TransferProgramTest, RunsOncePerDisplay)
{
    TTestDriver driver;
    TempFolder profile;
    ScopedEnv profileDir("PLV_PROFILE_DIR", profile.Path().c_str());
    ScopedEnv session("PLV_DESKTOP_SESSION", ("qstrans-display-" + std::to_string(::getpid())).c_str());
    ScopedEnv platform("QT_QPA_PLATFORM", "offscreen");
    const char* caption = "Quellstor Transfer Utility";

    std::vector<long long> started;
    for (const char* display : {":91", ":92"}) {
        SCOPED_TRACE(display);
        ScopedEnv x11("DISPLAY", display);
        long long pid = 0;
        ASSERT_EQ(WinExec(QSTRANS_PROGRAM, SW_SHOWNORMAL, &pid), kWinExecStarted);
        started.push_back(pid);
        EXPECT_TRUE(WaitUntil(driver, [&] { return FindWindow(nullptr, caption) != nullptr; }));
    }
    {
        ScopedEnv x11("DISPLAY", ":91.1");
        EXPECT_EQ(WinExec(QSTRANS_PROGRAM, SW_SHOWNORMAL), 16u) << "the first display's runs";
    }
    for (long long pid : started) {
        EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "both still run";
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    }
    for (const char* display : {":91", ":92"}) {
        ScopedEnv x11("DISPLAY", display);
        EXPECT_TRUE(WaitUntil(driver, [&] { return !IsProgramRunning("QSTRANS"); })) << display;
    }
}

// A script runs the program with no one to answer it: its message boxes
// answer themselves and say so on the error stream.
TEST(TransferProgramTest, MessageBoxesAnswerThemselvesUnderAScript)
{
    TTestDriver driver;
    TempFolder profile;
    {
        std::FILE* handOff = std::fopen((profile.Path() + "/QSTRANS.INI").c_str(), "w");
        ASSERT_NE(handOff, nullptr);
        std::fprintf(handOff, "[File Locations]\nDatabasePath=/%s/\nDatabaseName=LINE1.DTB\n",
                     std::string(5000, 'd').c_str());
        std::fclose(handOff);
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLV_PROFILE_DIR", QString::fromStdString(profile.Path()));
    env.insert("PLV_DESKTOP_SESSION", QString::fromStdString("qstrans-script-" + std::to_string(::getpid())));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PLV_HEADLESS_PROMPTS", "1");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QSTRANS_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(15000));
    QByteArray said;
    EXPECT_TRUE(WaitUntil(driver, [&] {
        program.waitForReadyRead(10);
        said += program.readAllStandardError();
        return said.contains("DatabasePath") && said.contains("(answered 1)");
    })) << said.toStdString();
    program.kill();
    program.waitForFinished(15000);
}

}  // namespace
