#pragma once
// Shared by the data elements' tests: a project of one of the three panel
// types the data elements differ on, holding the fixture's tags, open in a
// temporary program folder with a page editor fake of its panel active (the
// page fixture's: scripted message boxes, stored pages, round trips through
// the page model), and the helpers for byte vectors and small pictures.
//
//   type 9   monochrome, 240 x 48 pixels (vertical origin 11), no touch screen
//   type 14  monochrome, 240 x 112 pixels (vertical origin 11), touch cells
//   type 5   colour, 320 x 224 pixels (vertical origin 20), touch by pixel;
//            opened as a type-9 project that then takes the type, as a
//            project converted by another tool would have it
//
// Byte vectors are written out by hand in hex (`HexVector`, `Hex`); small
// pictures drawn by hand as text (`Picture` of platform/gdi/tests); larger
// pictures, reviewed once by eye, belong to the window tests
// (plintvlr/shell/tests/golden.h, pictures under tests/golden/).

#include "plintvlr/dataelements/tests/fixture_project.h"
#include "plintvlr/db/tests/hex_bytes.h"
#include "plintvlr/elements/tests/element_test_util.h"
#include "plintvlr/pageedit/tests/page_test_util.h"
#include "platform/gdi/tests/gdi_test_util.h"

#include <gtest/gtest.h>

#include <string>

// The three panel types, for tables of cases that run on each.
inline constexpr int kFixturePanels[] = {kMonoPanel, kTouchCellPanel, kColorPanel};

class DataElementFixture : public PageFixture {
protected:
    // A project of the panel type with the fixture's tags, open, with a page
    // editor fake of that panel active. Each call makes a new project (the
    // name gets a running number).
    adatabase& OpenProject(int panelType, const std::string& name = "DATAEL")
    {
        adatabase& db = Open(panelType, name + std::to_string(++projects_));
        EXPECT_TRUE(AddFixtureTags(db));
        return db;
    }
    // The same with the fixture's message tables.
    adatabase& OpenMessageProject(int panelType, const std::string& name = "DATAEL")
    {
        adatabase& db = OpenProject(panelType, name);
        EXPECT_TRUE(AddFixtureMessageTables());
        return db;
    }

private:
    int projects_ = 0;
};
