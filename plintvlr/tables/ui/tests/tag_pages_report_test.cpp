// Tags of every kind made through the tag editor's pages, written to a
// report and read back into an empty project of the same panel type and
// protocols: the records of tables 1 and 2 come back byte for byte.

#include "tag_editor_fixture.h"

#include "plintvlr/db/tag_registry.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/report_reader.h"

#include <map>

namespace {

// Protocol 0 on channel A (area, register), 9 on B (station, register): both read back from their texts.
constexpr int kRegisterA = kFirstFieldRowId + 1;
constexpr int kRegisterB = kFirstFieldRowId + 3;

using TableRecords = std::map<std::uint32_t, Bytes>;

TableRecords Records(adatabase& db, int table)
{
    TableRecords records;
    WalkTable(TableWalkOf(db, table), [&](std::uint32_t key, std::span<const std::uint8_t> record) {
        records[key].assign(record.begin(), record.end());
    });
    return records;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += ">>" + line + "\n";
    return all;
}

class QuietOwner : public TImportOwner {
public:
    void ShowProgress(std::string_view text) override { lines.emplace_back(text); }
    void EnableQuestion(bool) override {}
    std::vector<std::string> lines;
};

TEST_F(TagEditorTest, TagsOfEveryKindComeBackThroughTheReport)
{
    MakeProject(14, 0, 9);
    Open();
    // An Unsigned Word with every page filled in.
    TypeName("FLOW");
    ChooseOutput("A");
    TypeOutCell(kRegisterA, "321");
    driver.Click(Output(), IDC_OUT_READ_AFTER_WRITE);
    ShowPage(Properties());
    driver.SelectComboItem(Properties(), IDC_PROP_FREQUENCY, "5 seconds");
    driver.SelectComboItem(Properties(), IDC_PROP_REFRESH, "Page Change");
    TypeInto(Properties(), IDC_PROP_UNITS, "l/s");
    TypeInto(Properties(), IDC_PROP_DECIMALS, "2");
    driver.Click(Properties(), IDC_PROP_SCALE);
    TypeInto(Properties(), IDC_PROP_EXT_UPPER, "4095");
    TypeInto(Properties(), IDC_PROP_INT_UPPER, "655.35");
    ShowPage(Alarm());
    driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High");
    driver.Click(Alarm(), IDC_ALARM_PRINT);
    TypeInto(Alarm(), IDC_ALARM_UPPER, "12.50");
    Save();

    // A Floating Point on B with scaling and both limits, no output.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("TEMP");
    ChooseType("Floating Point");
    ChooseChannel("B");
    TypeCell(kRegisterB, "40");
    ShowPage(Properties());
    TypeInto(Properties(), IDC_PROP_DECIMALS, "1");
    driver.Click(Properties(), IDC_PROP_SCALE);
    TypeInto(Properties(), IDC_PROP_EXT_LOWER, "-20.5");
    TypeInto(Properties(), IDC_PROP_INT_UPPER, "99.5");
    ShowPage(Alarm());
    driver.SelectComboItem(Alarm(), IDC_ALARM_TYPE, "High Low");
    TypeInto(Alarm(), IDC_ALARM_UPPER, "80.5");
    TypeInto(Alarm(), IDC_ALARM_LOWER, "-5");
    Save();

    // A Signed Word on B with linear external values.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("LEVEL");
    ChooseType("Signed Word");
    ChooseChannel("B");
    TypeCell(kRegisterB, "41");
    ShowPage(Properties());
    driver.Click(Properties(), IDC_PROP_SCALE);
    driver.Click(Properties(), IDC_PROP_LINEAR);
    TypeInto(Properties(), IDC_PROP_EXT_LOWER, "-1000");
    TypeInto(Properties(), IDC_PROP_EXT_UPPER, "1000");
    Save();

    // A Signed Dword on the panel's memory with an internal output, and a Text tag.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("COUNT");
    ChooseType("Signed Dword");
    ChooseChannel("Internal");
    TypeCell(kRegisterRowId, "300");
    ChooseOutput("Internal");
    TypeOutCell(kRegisterRowId, "302");
    Save();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("LABEL");
    ChooseType("Text");
    ChooseChannel("A");
    TypeTextLength("8");
    Save();

    // Digital: a Single Bit with alarms on both statuses, a Double Bit event tag on B.
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("PUMP_ON");
    ChooseType("Single Bit");
    ChooseChannel("Internal");
    TypeCell(kRegisterRowId, "17");
    ShowPage(Alarm());
    TypeInto(Alarm(), IDC_ALARM_STATUS0, "Stopped");
    TypeInto(Alarm(), IDC_ALARM_STATUS1, "Running");
    driver.Click(Alarm(), IDC_ALARM_ON0);
    driver.Click(Alarm(), IDC_ALARM_ON1);
    driver.Click(Alarm(), IDC_ALARM_PRINT);
    Save();
    ASSERT_TRUE(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
    TypeName("VALVE");
    ChooseType("Double Bit");
    ChooseChannel("B");
    TypeCell(kRegisterB, "5", 1);
    TypeCell(kRegisterB, "6", 0);
    ChooseOutput("B");
    ShowPage(Alarm());
    for (int id : {IDC_ALARM_STATUS0, IDC_ALARM_STATUS1, IDC_ALARM_STATUS2, IDC_ALARM_STATUS3})
        TypeInto(Alarm(), id, "S" + std::to_string(id));
    driver.Click(Alarm(), IDC_ALARM_EVENT);
    Save();
    ASSERT_TRUE(driver.MessageBoxes().empty()) << driver.MessageBoxes()[0].text;

    const TableRecords analog = Records(Db(), kTableAnalogTags);
    const TableRecords digital = Records(Db(), kTableDigitalTags);
    ASSERT_EQ(analog.size(), 5u);
    ASSERT_EQ(digital.size(), 2u);
    const std::string report = BuildDatabaseReport(kReportAnalog | kReportDigital);
    driver.Click(Editor(), IDCANCEL);
    driver.ProcessEvents();

    // An empty project of the same type and protocols takes the report.
    {
        adatabase db;
        db.SetPanelType(14);
        ASSERT_EQ(db.Create("COPY"), 1);
        ASSERT_EQ(db.OpenProject("COPY"), 1);
        PutChannels(db, 0, 9);
        db.Close();
    }
    ASSERT_EQ(_QSglobals.NewDatabase().OpenProject("COPY"), 1);
    QuietOwner owner;
    TReportReader reader(owner, nullptr);
    reader.Begin(report, kReportAnalog | kReportDigital);
    EXPECT_EQ(reader.Read(), TReportReader::TState::Idle);
    EXPECT_EQ(Records(Db(), kTableAnalogTags), analog) << report << Joined(owner.lines);
    EXPECT_EQ(Records(Db(), kTableDigitalTags), digital) << report;
}

}  // namespace
