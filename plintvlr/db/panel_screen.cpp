/*
 * Answers the screen questions from the panel model that matches the open project's panel type,
 * looking the model up again on each call, so a change of panel type shows at once.
 */
#include "plintvlr/db/panel_screen.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"

namespace {

const Quellstor& OpenPanelModel()
{
    return PanelModelOf(_QSglobals.GetDatabase().GetPanelType());
}

}  // namespace

TSize GetScreenSize()
{
    const Quellstor& panel = OpenPanelModel();
    return {panel.displayWidth, panel.displayHeight};
}

int GetScreenYOrigin()
{
    return OpenPanelModel().displayOriginY;
}

int GetPanelHandleSize()
{
    return OpenPanelModel().GetHandleSize();
}
