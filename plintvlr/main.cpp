// The configuration program.

#include "plintvlr/base/app.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/tqs_bitmaps.h"
#include "plintvlr/registrations.h"
#include "plintvlr/shell/program_objects.h"

int main(int argc, char* argv[])
{
    // The program-wide objects that outlive the application object, made in
    // this order before it and gone in the reverse order after it.
    GetOvList();
    GetErrorHolder();
    GetBitmapLibrary();
    // Every subsystem joined to the database and the shell, before the
    // frame's menu is built and before any project opens.
    RegisterProgram();
    return OwlMain(argc, argv);
}
