// Projects of the previous file generation, shipped in old_projects/ (see
// make_old_projects.py there), opened as the program opens the last project:
// converted, every tag shown on the tag editor's pages, and listed by the
// database report.

#include "tag_editor_fixture.h"

#include "plintvlr/db/tag_registry.h"
#include "plintvlr/tables/database_report.h"

#include <filesystem>

namespace {

class OldProjectTest : public TagEditorTest {
protected:
    void CopyOldProject(const std::string& name)
    {
        const std::filesystem::path to = std::filesystem::path(program_) / "DBASE" / name;
        std::filesystem::create_directories(to);
        for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(PLV_OLD_PROJECTS_DIR) / name))
            std::filesystem::copy_file(file.path(), to / file.path().filename());
        SetProfile("DATABASE", "DatabaseName", name);
    }

    // The shown grid cells of a column, row by row.
    static std::string Cells(TrmtGrid& grid, int column)
    {
        std::string cells;
        for (int row = kRegisterRowId; row < kRegisterRowId + 8; ++row) {
            if (!grid.FindRow(row) || grid.FindRow(row)->IsHidden())
                continue;
            const TCellValue value = grid.GetCellText(column, row);
            const std::string text = value.IsNumber() ? std::to_string(value.Number()) : value.Text() ? value.Text() : "";
            cells += (cells.empty() ? "" : ",") + text;
        }
        return cells;
    }

    // What the editor's four pages show of the tag on screen.
    std::string Shown()
    {
        std::string shown = Caption() + " | " + Selected(Input(), IDC_TAG_DATATYPE) + " " +
                            Selected(Input(), IDC_TAG_CHANNEL) + " " + Cells(Grid(), 1);
        ShowPage(Output());
        shown += " | out " + Selected(Output(), IDC_OUT_CHANNEL) + " " + Cells(OutGrid(), 0);
        ShowPage(Properties());
        shown += " | " + ControlText(Properties(), IDC_PROP_UNITS) + " " + ControlText(Properties(), IDC_PROP_DECIMALS);
        ShowPage(Alarm());
        shown += " | " + Selected(Alarm(), IDC_ALARM_TYPE) + " " + ControlText(Alarm(), IDC_ALARM_STATUS0);
        ShowPage(Input());
        return shown;
    }

    std::vector<std::uint32_t> BlockNumbers()
    {
        std::vector<std::uint32_t> keys;
        WalkTable(TableWalkOf(Db(), kTableCommsBlocks), [&](std::uint32_t key, std::span<const std::uint8_t>) {
            keys.push_back(key);
        });
        return keys;
    }

    std::vector<std::string> WalkTags()
    {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < ListedNames().size(); ++i) {
            driver.ChooseMenuItem(Frame(), CM_NEXTRECORD);
            driver.ProcessEvents();
            shown.push_back(Shown());
        }
        return shown;
    }
};

TEST_F(OldProjectTest, AnOldGraphicPanelProjectConvertsAndShowsEveryTag)
{
    CopyOldProject("OLDGRAPH");
    driver.AnswerMessageBox(IDYES);  // its old panel type becomes today's
    Open();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "Do you want to convert this database to SWAQ?");
    EXPECT_TRUE(Db().IsOld());
    EXPECT_EQ(Db().GetPanelType(), 14);
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"FLOW", "LEVEL", "PUMP", "VALVE"}));
    // Name | type, input channel and address | output | units, decimals |
    // alarm type, status 0. LEVEL and PUMP write to the address of block 5;
    // VALVE's block 6 is of another type and gives it none.
    EXPECT_EQ(WalkTags(), (std::vector<std::string>{
                              "Tag: FLOW | Unsigned Word Internal 101 | out None  | l/s 0 | None ",
                              "Tag: LEVEL | Unsigned Word Internal 100 | out A D,300 | mm 2 | High ",
                              "Tag: PUMP | Single Bit Internal 200 | out A D,300 |  0 | None OFF",
                              "Tag: VALVE | Double Bit Internal 201 | out None  |  0 | None SHUT",
                          }));
    const std::string report = BuildDatabaseReport(kReportAnalog | kReportDigital);
    for (const char* line : {
             "LEVEL\tR0100\tA\tD0300\tA\tContinously\tInternal Freq\tNo\tmm\tUnsigned Word\tNo\t2\t0\tYes\tNo"
             "\t4095\t0\t100.00\t0.00\tHigh\tYes\t90.00\t0.00\r\n",
             "FLOW\tR0101\tA\t\t\tContinously\t0s\tNo\tl/s\tUnsigned Word\tNo\t0\t0\tYes\tNo\t0\t0\t0\t0\tNone"
             "\tNo\t0\t0\r\n",
             "PUMP\tB0200\tA\t\t\tD0300\tA\tNo\tContinously\tInternal Freq\tNo\tOFF\tNo\tON\tYes\t\tNo\t\tNo\tNo"
             "\tYes\r\n",
             "VALVE\tB0201\tA\tB0202\tA\t\t\tNo\tContinously\tInternal Freq\tNo\tSHUT\tNo\tOPEN\tNo\tMOVING\tNo"
             "\tFAULT\tNo\tNo\tNo\r\n",
         })
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    // Block 5, taken over by both its tags, is left out of the blocks.
    EXPECT_EQ(BlockNumbers(), (std::vector<std::uint32_t>{6, 7}));
}

TEST_F(OldProjectTest, AnOldTextPanelProjectWithoutAProtocolKeepsItsBlocks)
{
    CopyOldProject("OLDTEXT");
    Open();
    EXPECT_TRUE(driver.MessageBoxes().empty());
    EXPECT_TRUE(Db().IsOld());
    EXPECT_EQ(Db().GetPanelType(), 16);
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"ALARM", "COMMS_ERR", "PRESSURE"}));
    const std::vector<std::string> shown = WalkTags();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "Tag: ALARM | Single Bit   | out None  |  0 | None LOW");
    EXPECT_EQ(shown[2], "Tag: PRESSURE | Unsigned Word   | out None  | bar 1 | None ");
    const std::string report = BuildDatabaseReport(kReportAnalog | kReportDigital);
    for (const char* line : {
             "PRESSURE\tR0020\tA\t\t\tContinously\tInternal Freq\tNo\tbar\tUnsigned Word\tNo\t1\t0\tYes\tNo"
             "\t1000\t0\t50.0\t0.0\tNone\tNo\t0.0\t0.0\r\n",
             "ALARM\tB0030\tA\t\t\t\t\tNo\tContinously\tInternal Freq\tNo\tLOW\tNo\tHIGH\tNo\t\tNo\t\tNo\tNo"
             "\tNo\r\n",
         })
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    // Without port settings no block resolves: the tags write nowhere and
    // the block stays.
    EXPECT_EQ(BlockNumbers(), (std::vector<std::uint32_t>{2}));
}

}  // namespace
