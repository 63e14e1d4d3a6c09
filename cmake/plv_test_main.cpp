// The main of every test program. Test environment comes from here rather
// than from CTest properties, so a test run by hand behaves as under ctest.
#include "platform/tests/own_desktop_session.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Where tests find the repository's own files (data/, fixtures).
    setenv("PLV_TEST_SOURCE_DIR", PLV_TEST_SOURCE_DIR, 0);
    // Programs running on this machine are not seen, nor see the tests'.
    UseOwnDesktopSession();
#ifdef PLV_UI_TEST
    // No window needs a display, and a desktop's platform theme must not
    // bring native dialogs that hang without one.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("QT_QPA_PLATFORMTHEME");
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
