/*
 * Hands each answer or question to the listener in the project hooks, which is looked up again on
 * every call.
 */
#include "plintvlr/db/database_answer.h"

#include "plintvlr/db/project_services.h"

void TellEngineer(const DatabaseAnswer& answer)
{
    if (DatabaseListener* listener = GetProjectHooks().listener)
        listener->Tell(answer);
}

bool AskEngineer(const DatabaseAnswer& question)
{
    DatabaseListener* listener = GetProjectHooks().listener;
    return listener && listener->Ask(question);
}
