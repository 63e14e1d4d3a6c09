// Writes the whole database report of a project whose tables hold whatever
// another program or a damaged disk left there: tags, comms blocks, message
// tables, overview groups, the message texts and the system records the
// report reads.
//
// Input: a panel byte (even: a graphic panel, odd: a text panel), then
// records of [kind][key, u16][length, u16][bytes] (fewer bytes when the input
// ends), each written over a freshly made project; a length of 0 deletes the
// record. The kind (modulo 6) picks table 1, 2, 3, 5 or 10, or (5) a system
// record, whose key is then one of 100-110, 118 and 125 (key modulo 13).
//
// Checks: every record line has exactly its column line's fields, no line
// holds a CR or LF of its own, and a system record missing or not of its
// layout's length leaves its lines out.
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/fuzz/scratch_folder.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/tables/database_report.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "platform/base/paths.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<int, 6> kTables = {kTableAnalogTags, kTableDigitalTags, kTableCommsBlocks, kTableMessages,
                                        kTableOverviewGroups, kTableSystem};
constexpr std::array<std::uint16_t, 13> kSystemKeys = {100, 101, 102, 103, 104, 105, 106,
                                                       107, 108, 109, 110, 118, 125};

using Records = std::map<std::uint32_t, std::vector<std::uint8_t>>;

struct Pristine {
    std::string name;
    std::string folder;
    std::map<int, Records> tables;
};

Pristine MakeProject(const std::string& program, const char* name, int panelType)
{
    adatabase& db = _QSglobals.NewDatabase();
    db.SetPanelType(panelType);
    Check(db.Create(name) == 1);
    _QSglobals.NewDatabase();
    Pristine p;
    p.name = name;
    p.folder = JoinPath(JoinPath(program, "DBASE"), name);
    static std::vector<std::uint8_t> buffer(0xFFFF);
    for (int table : kTables) {
        Records& records = p.tables[table];
        const int handle = DfOpenReadOnly(JoinPath(p.folder, TableFileName(table)));
        Check(handle >= 0);
        std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
        std::uint32_t key = 0, position = 0;
        for (int rc = DfFirstRecord(handle, buffer.data(), length, key, position); rc == DF_OK;
             rc = DfNextRecord(handle, buffer.data(), length, key, position)) {
            records[key].assign(buffer.data(), buffer.data() + length);
            if (position == 0)
                break;
            length = static_cast<std::uint16_t>(buffer.size());
        }
        DfClose(handle);
    }
    return p;
}

// A graphic and a text panel project, made once; every input starts again
// from their records.
const std::array<Pristine, 2>& MadeProjects()
{
    static const std::array<Pristine, 2> projects = [] {
        const std::string program = MakeScratchFolder("plv-fuzz-report");
        ::setenv("PLV_PROGRAM_DIR", program.c_str(), 1);
        ::setenv("PLV_PROFILE_DIR", (program + "/profile").c_str(), 1);
        _QSglobals.SetProgramDirectory(program);
        return std::array<Pristine, 2>{MakeProject(program, "GRAPHIC", 14), MakeProject(program, "TEXT", 17)};
    }();
    return projects;
}

void WriteTable(const std::string& path, const Records& records)
{
    if (records.empty()) {
        Check(DfCreate(path) == DF_OK);
        return;
    }
    const int handle = DfCreateOpen(path);
    Check(handle >= 0);
    std::uint32_t previous = 0;
    std::size_t left = records.size();
    for (const auto& [key, bytes] : records)
        Check(DfAppendRecord(handle, key, bytes.data(), static_cast<std::uint16_t>(bytes.size()), previous, --left == 0) ==
              DF_OK);
    DfClose(handle);
}

std::size_t FieldCount(std::string_view line)
{
    std::size_t fields = 1;
    for (char c : line)
        fields += c == '\t';
    return fields;
}

// Whether the opened project holds the system record whole (the opening may
// have put back a record the input deleted), so that its lines are written.
bool Whole(std::uint16_t key, std::uint16_t length)
{
    return _QSglobals.GetDatabase().GetSystemRecordLength(key) == length;
}

void CheckReport(const std::string& report)
{
    std::size_t columns = 0;
    bool sysdata = false;
    std::vector<std::string_view> labels;
    std::size_t at = 0;
    while (at < report.size()) {
        const std::size_t end = report.find("\r\n", at);
        Check(end != std::string::npos);  // every line ends with CR LF
        const std::string_view line(report.data() + at, end - at);
        at = end + 2;
        Check(line.find_first_of("\r\n") == std::string_view::npos);
        if (!line.empty() && line.front() == '\\') {
            sysdata = line == kReportSysdataLine;
            continue;
        }
        if (sysdata) {
            labels.push_back(line.substr(0, line.find('\t')));
            continue;
        }
        if (!line.empty() && line.front() == kReportColumnMark) {
            columns = FieldCount(line);
            continue;
        }
        Check(FieldCount(line) == columns);
    }
    auto has = [&](std::string_view label) {
        for (std::string_view l : labels) {
            if (l == label)
                return true;
        }
        return false;
    };
    Check(has("Database Information") && has("System Passwords") && has("Clock Communications"));
    Check(has("DatabaseName") == Whole(102, 71));
    Check(has("Baud Rate") == Whole(100, 12));
    Check(has("Host Comms Enabled") == Whole(106, 4));
    Check(has("Display Choices") == Whole(101, 16));
    Check(has("Return to last Graphic Page") == Whole(110, 103));
    Check(has("Offline") == Whole(103, 42));
    Check(has("Frequency x 15 minutes") == (Whole(104, 45) || Whole(105, 45)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Pristine& project = MadeProjects()[data[0] & 1];
    std::map<int, Records> tables = project.tables;
    std::size_t at = 1;
    while (at + 5 <= size) {
        const int table = kTables[data[at] % kTables.size()];
        std::uint16_t key = GetLe16(data + at + 1);
        if (table == kTableSystem)
            key = kSystemKeys[key % kSystemKeys.size()];
        std::size_t length = GetLe16(data + at + 3);
        at += 5;
        if (length > size - at)
            length = size - at;
        // The project information stays as made: a foreign one asks for a conversion.
        if (!(table == kTableSystem && key == kRecProjectInfo)) {
            if (length == 0)
                tables[table].erase(key);
            else
                tables[table][key].assign(data + at, data + at + length);
        }
        at += length;
    }
    for (const auto& [table, records] : tables)
        WriteTable(JoinPath(project.folder, TableFileName(table)), records);

    // The input's project is current only while the input runs, so that its
    // closing after that saves its version record alone and not the
    // program's settings, which no input changes and whose rewriting cost a
    // fifth of an input's time.
    adatabase db;
    {
        const qsGlobals::DatabaseOverride current(_QSglobals, db);
        if (db.OpenProject(project.name) == 1) {
            _QSglobals.SetProjectDirectory(project.folder);
            GetCbList().Load(db);
            GetOvList().Load(db);
            CheckReport(BuildDatabaseReport(kReportAnalog | kReportComms | kReportDigital | kReportMessages |
                                            kReportOverview | kReportSystem));
        }
        GetCbList().Clear();
        GetOvList().Clear();
    }
    return 0;
}
