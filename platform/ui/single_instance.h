#pragma once
// Programs of which one instance runs per user and display, and the top-level windows
// programs find across processes by caption.
//
// A single-instance program makes a TSingleInstance at start. The first
// instance holds the program's name for the user and publishes its main
// window's caption; a later start finds it, asks it to come to the front and
// answers IsFirst() false, so the program ends. Meanwhile FindWindow finds
// that window from any program of the same user by its caption, and
// SetFocus, SetForegroundWindow, BringWindowToTop or ShowWindow on the
// handle bring it to the front (its last active dialog, when one is open);
// other calls treat the handle as a window of another program, which they
// cannot reach. WinExec answers 16 for a program whose instance runs.
//
// Programs see each other within one desktop session, a user on one display
// (an X display whatever its screen, or a Wayland display): a start on
// another display is an instance of its own. The environment variable
// PLV_DESKTOP_SESSION, when set, keeps a session apart (tests use it).
//
// Only the user's own programs reach each other, and one that sends a flood
// of requests has all but a few a second dropped, as have many together;
// idle connections cannot wear the channel out (single_instance.cpp says
// where the channel lies and what it takes).

#include "platform/base/win_types.h"

#include <functional>
#include <memory>
#include <string>

class TWindow;

class TSingleInstance {
public:
    // `caption` is the main window's caption; `programName` names the program
    // as WinExec knows it (by default this program's file name without its
    // extension, in capitals: "QSTRANS").
    explicit TSingleInstance(const char* caption, const char* programName = nullptr);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // False when another instance runs; it has been asked to come to the front.
    bool IsFirst() const { return first_; }
    // The window brought to the front when asked (default: the application's
    // main window, else the first top-level window shown).
    void SetWindow(TWindow* window) { window_ = window; }
    // Runs after the window came to the front at another program's request
    // (for the program's log and for tests).
    void OnActivated(std::function<void()> handler) { onActivated_ = std::move(handler); }
    // Runs for each message another program passes with SendProgramMessage,
    // from the event loop after the sender has its answer, so the handler
    // may show a dialog without keeping the sender waiting.
    void OnMessage(std::function<void(const std::string&)> handler) { onMessage_ = std::move(handler); }

private:
    class Server;

    void BringToFront();

    std::string caption_;
    bool first_ = false;
    TWindow* window_ = nullptr;
    std::function<void()> onActivated_;
    std::function<void(const std::string&)> onMessage_;
    std::unique_ptr<Server> programServer_;
    std::unique_ptr<Server> windowServer_;
};

// Whether the single-instance program of this name runs for this user.
bool IsProgramRunning(const std::string& programName);
// Passes one line of text to the running single-instance program of this
// name (line breaks become blanks). True when it took it: it runs and
// listens for messages.
bool SendProgramMessage(const std::string& programName, const std::string& message);
namespace ChannelTesting {
// The clock the request budgets refill by stands still from now on, so a
// budget spent stays spent (for tests that count the requests taken).
void StopClock();
}  // namespace ChannelTesting

// The name WinExec and TSingleInstance know a program file by: its file name
// without folder and extension, in capitals.
std::string ProgramInstanceName(const std::string& programFile);
