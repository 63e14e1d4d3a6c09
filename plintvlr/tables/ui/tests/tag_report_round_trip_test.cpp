// Random projects typed through the tag editor's own pages come back through
// their report: each tag typed with a random data type, recipe flag, input
// channel and output channel, every address field filled at random (choices,
// numbers in their radix with hex digits in either case, texts of random
// length in either case, registers), saved with Save Record; then the report
// of the project is imported into a new project of the same protocols and
// written again. Both reports are the same and so is every stored tag record,
// and a tag the editor refused is one whose address the import would not
// take back as it was entered.

#include "tag_editor_fixture.h"

#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/report_reader.h"

#include <cctype>
#include <map>
#include <random>

namespace {

// ASSERT_TRUE for a function with a result.
#define ASSERT_TRUE_OR(condition)        \
    do {                                 \
        if (!(condition)) {              \
            ADD_FAILURE() << #condition; \
            return false;                \
        }                                \
    } while (false)

using TableRecords = std::map<std::uint32_t, Bytes>;

class SilentOwner : public TImportOwner {
public:
    void ShowProgress(std::string_view text) override { lines.emplace_back(text); }
    void EnableQuestion(bool) override {}
    std::vector<std::string> lines;
};

class TagReportRoundTripTest : public TagEditorTest {
protected:
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }
    bool Chance(int inTen) { return Pick(10) < inTen; }

    std::string RandomText(int most)
    {
        static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
        // Empty now and then: a text field the address cannot do without.
        const int length = Chance(2) ? 0 : 1 + Pick(std::max(most, 1));
        std::string text;
        for (int i = 0; i < length; ++i)
            text += kLetters[static_cast<std::size_t>(Pick(static_cast<int>(kLetters.size())))];
        return text;
    }
    std::string InRadix(unsigned value, int kind)
    {
        char text[16];
        if (kind == kOctalField)
            std::snprintf(text, sizeof text, "%o", value);
        else if (kind == kHexField)
            std::snprintf(text, sizeof text, Chance(5) ? "%x" : "%X", value);
        else
            std::snprintf(text, sizeof text, "%u", value);
        return text;
    }

    // Fills column `column` of a page's grid on channel `channel` (1 A, 2 B,
    // 0 Internal) through its cells.
    void FillAddress(TAddressFields& fields, int column, int channel, bool output)
    {
        auto type = [&](int row, const std::string& text) {
            if (output) {
                ActivateOutCell(row);
                driver.PressKey('A', MK_CONTROL);
                if (text.empty())
                    driver.PressKey(VK_DELETE);
                driver.TypeKeys(text);
                driver.Focus(Output(), IDC_OUT_CHANNEL);
                return;
            }
            ActivateCell(row, column);
            driver.PressKey('A', MK_CONTROL);
            if (text.empty())
                driver.PressKey(VK_DELETE);
            driver.TypeKeys(text);
            LeaveGrid();
        };
        if (channel == 0) {
            type(kRegisterRowId, std::to_string(Pick(10000)));
            return;
        }
        const int c = channel - 1;
        for (int k = fields.FirstField(c); k < fields.FirstField(c) + fields.FieldCount(c); ++k) {
            const TAddressField& field = fields.Field(k);
            const int row = kFirstFieldRowId + k;
            if (field.kind == kChoiceField) {
                const std::string& choice = field.choices[static_cast<std::size_t>(Pick(int(field.choices.size())))];
                if (output)
                    ChooseOutCell(row, choice.c_str());
                else
                    ChooseCell(row, choice.c_str(), column);
            } else if (field.kind == kTextField) {
                type(row, RandomText(field.maximum));
            } else {
                type(row, InRadix(static_cast<unsigned>(Pick(field.maximum + 1)), field.kind));
            }
        }
    }

    // Whether the import takes back the address the page would build from a
    // column, as it was entered: the report's text of its bytes, read by the
    // import, gives the same bytes (letters in upper case where the protocol
    // reads them so).
    static bool ImportTakesBack(const TAddressFields& fields, int column, int channel, bool digital)
    {
        if (channel == 0)
            return true;  // a register of 0 to 9999 is always "R0012" again
        const int protocol = fields.Protocol(channel - 1);
        std::vector<std::uint8_t> entered;
        if (!fields.Build(column, channel - 1, entered) || entered.empty())
            return false;
        const std::string text = FormatPlcAddress(entered, protocol);
        std::vector<std::uint8_t> read(kMaxPlcAddressBytes + 4);
        int length = 0;
        int kind = 0;
        if (!ParseTagAddress(text, read, length, kind, digital ? kDigitalRegisterFormat : kAnalogRegisterFormat,
                             protocol) ||
            kind != kAddressPlc || static_cast<std::size_t>(length) != entered.size())
            return false;
        const bool caseSensitive = GetPlcAddressFormat(protocol)->caseSensitive;
        for (std::size_t i = 0; i < entered.size(); ++i) {
            const int upper = caseSensitive ? entered[i] : std::toupper(entered[i]);
            if (read[i] != entered[i] && read[i] != upper)
                return false;
        }
        return true;
    }

    static int ChannelNumber(const std::string& text)
    {
        return text == "A" ? 1 : text == "B" ? 2 : 0;
    }

    // Types one tag on the editor's pages and saves it; false when the
    // editor refused it.
    bool TypeTag(const std::string& name)
    {
        ASSERT_TRUE_OR(driver.ChooseMenuItem(Frame(), CM_NEWRECORD));
        TypeName(name);
        const std::vector<std::string> types = Entries(Input(), IDC_TAG_DATATYPE);
        const std::string type = types[static_cast<std::size_t>(Pick(int(types.size())))];
        ChooseType(type.c_str());
        const bool digital = type == "Single Bit" || type == "Double Bit";
        const bool recipe = Visible(Input(), IDC_TAG_RECIPE) && Chance(2);
        if (recipe)
            driver.Click(Input(), IDC_TAG_RECIPE);
        if (type == "Text")
            TypeTextLength(std::to_string(Pick(33)));

        bool takes = true;
        if (!recipe) {
            const std::vector<std::string> channels = Entries(Input(), IDC_TAG_CHANNEL);
            const std::string channel = channels[static_cast<std::size_t>(Pick(int(channels.size())))];
            ChooseChannel(channel.c_str());
            FillAddress(Input().GetAddressFields(), 1, ChannelNumber(channel), false);
            takes = ImportTakesBack(Input().GetAddressFields(), 1, ChannelNumber(channel), digital);
            if (type == "Double Bit") {
                FillAddress(Input().GetAddressFields(), 0, ChannelNumber(channel), false);
                takes = takes && ImportTakesBack(Input().GetAddressFields(), 0, ChannelNumber(channel), digital);
            }
        }
        // A recipe tag is written by its recipe: it has an output, and
        // output-only tags are those.
        ShowPage(Output());
        std::vector<std::string> outputs = Entries(Output(), IDC_OUT_CHANNEL);
        if (recipe)
            std::erase(outputs, "None");
        const std::string output = outputs[static_cast<std::size_t>(Pick(int(outputs.size())))];
        ChooseOutput(output.c_str());
        if (output != "None") {
            FillAddress(Output().GetAddressFields(), 0, ChannelNumber(output), true);
            takes = takes && ImportTakesBack(Output().GetAddressFields(), 0, ChannelNumber(output), digital);
            if (Visible(Output(), IDC_OUT_READ_AFTER_WRITE) && Chance(5))
                driver.Click(Output(), IDC_OUT_READ_AFTER_WRITE);
        }
        ShowPage(Input());

        const std::size_t boxes = driver.MessageBoxes().size();
        if (!takes)
            driver.AnswerMessageBox(IDOK);
        Save();
        if (takes) {
            EXPECT_EQ(driver.MessageBoxes().size(), boxes) << name << ": " << driver.MessageBoxes().back().text;
            return true;
        }
        EXPECT_EQ(driver.MessageBoxes().size(), boxes + 1) << name << " was stored";
        if (driver.MessageBoxes().size() > boxes) {
            const std::string& text = driver.MessageBoxes().back().text;
            EXPECT_TRUE(text == "Input Address missing or has Invalid Format" ||
                        text == "Output Address has Invalid Format")
                << text;
        }
        EXPECT_EQ(Db().GetAnalogRegistry()->Find(name) + Db().GetDigitalRegistry()->Find(name), 0u) << name;
        Editor().ClearModified();
        return false;
    }

    TableRecords Records(int table)
    {
        TableRecords records;
        WalkTable(TableWalkOf(Db(), table), [&](std::uint32_t key, std::span<const std::uint8_t> record) {
            records[key].assign(record.begin(), record.end());
        });
        return records;
    }
    void OpenProjectNamed(const std::string& name)
    {
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject(name), 1);
    }

    std::mt19937 rng_;
};

TEST_F(TagReportRoundTripTest, RandomTagsTypedInTheEditorComeBackThroughTheReport)
{
    // Every protocol with an address format, two to a project (channel A
    // and B), and the tests' own: mixed fields, a text of 60, and texts
    // that are the names of registers and bits.
    const std::pair<int, int> projects[] = {{0, 3}, {2, 4}, {5, 9}, {68, 141}, {91, 1}, {30, 33}, {34, 31}};
    constexpr int kTagsPerProject = 12;
    int saved = 0;
    int refused = 0;
    for (const auto& [protocolA, protocolB] : projects) {
        SCOPED_TRACE("protocols " + std::to_string(protocolA) + " and " + std::to_string(protocolB));
        rng_.seed(static_cast<unsigned>(protocolA * 1000 + protocolB));
        MakeProject(14, protocolA, protocolB);
        Open();
        for (int i = 0; i < kTagsPerProject; ++i) {
            if (TypeTag((i % 2 ? "tag_" : "TAG_") + std::to_string(i)))
                ++saved;
            else
                ++refused;
        }
        End();

        OpenProjectNamed("TAGS");
        const unsigned sections = kReportAnalog | kReportDigital;
        const std::string report = BuildDatabaseReport(sections);
        const TableRecords analog = Records(kTableAnalogTags);
        const TableRecords digital = Records(kTableDigitalTags);
        {
            adatabase& copy = _QSglobals.NewDatabase();
            copy.SetPanelType(14);
            ASSERT_EQ(copy.Create("COPY"), 1);
            ASSERT_EQ(copy.OpenProject("COPY"), 1);
            PutChannels(copy, protocolA, protocolB);
        }
        OpenProjectNamed("COPY");
        SilentOwner owner;
        TReportReader reader(owner, nullptr);
        reader.Begin(report, sections);
        EXPECT_EQ(reader.Read(), TReportReader::TState::Idle);
        for (const std::string& line : owner.lines) {
            EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
            EXPECT_EQ(line.find("left out"), std::string::npos) << line;
        }
        EXPECT_EQ(BuildDatabaseReport(sections), report);
        EXPECT_EQ(Records(kTableAnalogTags), analog);
        EXPECT_EQ(Records(kTableDigitalTags), digital);

        ShellTest::TearDown();
        ShellTest::SetUp();
        std::ofstream(program_ + "/QS_PLC.TEX", std::ios::app) << kTestProtocols;
        RegisterTagEditor();
    }
    // Neither side of the property is empty.
    EXPECT_GT(saved, 30);
    EXPECT_GT(refused, 3);
}

}  // namespace
