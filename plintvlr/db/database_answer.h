#pragma once
// What the project database has to tell the engineer, or to ask: its words
// (texts of the string table) and the box they belong in. The database shows
// nothing itself. It hands each answer, at the moment it has it, to the
// listener in the project hooks (project_services.h), which the shell
// installs to show it; a caller that puts many records at once may hear the
// refusals of its puts itself instead (SetPutFailureListener).

#include "platform/base/win_types.h"

#include <string>

struct DatabaseAnswer {
    // The window the box belongs to.
    enum class Owner {
        // None: a refused change may be said when no window is left.
        None,
        // The main window, or none while there is no main window.
        MainWindow,
        // The main window; not said at all while there is none (a warning
        // that the next check repeats).
        MainWindowOnly,
    };
    std::string text;
    std::string caption;
    UINT icon = MB_ICONEXCLAMATION;
    Owner owner = Owner::MainWindow;

    friend bool operator==(const DatabaseAnswer&, const DatabaseAnswer&) = default;
};

class DatabaseListener {
public:
    virtual ~DatabaseListener() = default;
    virtual void Tell(const DatabaseAnswer& answer) = 0;
    // A question with the buttons Yes and No: true for Yes.
    virtual bool Ask(const DatabaseAnswer& question) = 0;
};

// Hands the answer to the listener of the project hooks; without a listener
// no one hears it.
void TellEngineer(const DatabaseAnswer& answer);
// The listener's answer; without a listener the answer is No, so that a
// question no one can answer changes nothing.
bool AskEngineer(const DatabaseAnswer& question);
