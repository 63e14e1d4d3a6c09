// The drive-out: its record, its tag and kinds, its report lines and
// drawing, and drive-outs on pages.

#include "plintvlr/dataelements/tests/data_element_fixture.h"

#include "plintvlr/dataelements/drive_out_elem.h"
#include "plintvlr/db/tag_names.h"

#include <gtest/gtest.h>

namespace {

class DriveOutPageTest : public DataElementFixture {};

TEST_F(DriveOutPageTest, TheFixturesProjectsNameTheirTagsOnEachPanel)
{
    for (int type : kFixturePanels) {
        OpenProject(type, "DRV" + std::to_string(type));
        EXPECT_EQ(Db().GetPanelType(), type);
        EXPECT_EQ(GetTagName(kTagTemp), "TEMP") << type;
        EXPECT_EQ(GetTagName(kTagValve), "VALVE") << type;
    }
}

}  // namespace
