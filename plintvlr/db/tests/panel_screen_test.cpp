// The screen queries follow the panel type of the open project.

#include "plintvlr/db/panel_screen.h"

#include "plintvlr/db/tests/project_fixture.h"

namespace {

// The fixture's open project, reached through Db(), supplies the panel type that the free screen
// queries read.
class PanelScreen : public ProjectFixture {};

}  // namespace

TEST_F(PanelScreen, SizeOriginAndHandleOfTheOpenPanelType)
{
    const struct {
        int type;
        TSize size;
        int originY;
        int handle;
    } cases[] = {
        {14, {240, 112}, 11, 2}, {5, {320, 224}, 20, 4}, {8, {640, 464}, 0, 6},
        {6, {640, 168}, 20, 4},  {15, {120, 18}, 11, 2},
    };
    // The type changes on the same open project between cases, so each query must read it at the
    // call.
    for (const auto& c : cases) {
        Db().SetPanelType(c.type);
        EXPECT_EQ(GetScreenSize(), c.size) << c.type;
        EXPECT_EQ(GetScreenYOrigin(), c.originY) << c.type;
        EXPECT_EQ(GetPanelHandleSize(), c.handle) << c.type;
    }
}
