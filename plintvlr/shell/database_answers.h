#pragma once
// The shell's side of what the project database tells and asks the engineer
// (plintvlr/db/database_answer.h): each answer becomes one of the program's
// message boxes, owned by the main window or by none as the answer says.

#include "plintvlr/db/database_answer.h"

// Shows the answer in a message box with the given buttons (MB_OK, MB_YESNO)
// and returns the button pressed; nothing is shown (IDCANCEL) for an answer
// owned only by a main window that is not there.
int ShowDatabaseAnswer(const DatabaseAnswer& answer, UINT buttons = MB_OK);

// The listener that shows every answer, for the program's whole run.
DatabaseListener& ShellDatabaseListener();

// Makes the shell the listener of the project database's answers.
void RegisterDatabaseAnswers();
