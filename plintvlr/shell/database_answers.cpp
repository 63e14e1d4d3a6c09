/*
 * Turns what the project database tells and asks into message boxes: RegisterDatabaseAnswers
 * installs one listener whose Tell shows an OK box and whose Ask reads Yes as true.
 */
#include "plintvlr/shell/database_answers.h"

#include "plintvlr/base/main_window.h"
#include "plintvlr/base/message_box.h"
#include "plintvlr/db/project_services.h"

namespace {

class BoxListener : public DatabaseListener {
public:
    void Tell(const DatabaseAnswer& answer) override { ShowDatabaseAnswer(answer); }
    bool Ask(const DatabaseAnswer& question) override { return ShowDatabaseAnswer(question, MB_YESNO) == IDYES; }
};

}  // namespace

int ShowDatabaseAnswer(const DatabaseAnswer& answer, UINT buttons)
{
    HWND owner = nullptr;
    if (answer.owner != DatabaseAnswer::Owner::None)
        owner = GetMainWindowHandle();
    // Owner None shows a box with no owner; an answer owned only by the main window, while it is
    // absent, shows nothing and returns IDCANCEL, which Ask reads as no.
    if (!owner && answer.owner == DatabaseAnswer::Owner::MainWindowOnly)
        return IDCANCEL;
    return AppMessageBox(owner, answer.text.c_str(), answer.caption.c_str(), buttons | answer.icon);
}

DatabaseListener& ShellDatabaseListener()
{
    // Never destroyed: a project closed while the program's statics go away
    // may still have something to say.
    static DatabaseListener* listener = new BoxListener;
    return *listener;
}

void RegisterDatabaseAnswers()
{
    GetProjectHooks().listener = &ShellDatabaseListener();
}
