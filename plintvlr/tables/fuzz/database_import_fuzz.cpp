// Reads any bytes as a report file into an empty graphic project (both
// channel protocols set) with every section switched on.
//
// Input: one byte of answers, then the report. The overwrite questions are
// answered in turn by the byte's four two-bit fields (Yes, No, Yes All,
// Never), over and over.
//
// Checks after each input: every stored record of the tag, comms block,
// message table and overview group tables decodes; each registered tag and
// table name has its record and each record its name; record 118 holds every
// text a stored table names; no two analog tags' internal runs overlap.
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/fuzz/scratch_folder.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/text_pool.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/report_reader.h"

#include "platform/base/files.h"
#include "platform/base/paths.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kProject[] = "IMPORT";
constexpr std::array<int, 4> kAnswers = {kAnswerYes, kAnswerNo, kAnswerYesAll, kAnswerNever};
constexpr unsigned kAllSections = kReportAnalog | kReportComms | kReportDigital | kReportMessages | kReportOverview;

class QuietOwner : public TImportOwner {
public:
    void ShowProgress(std::string_view) override {}
    void EnableQuestion(bool) override {}
};

// The project made once, kept as its files' bytes in memory. Every input
// starts from them, written back over what the input before left: a copy of
// the folder from disk cost most of an input's time, and its file system
// calls could end the campaign when a signal of the fuzzer interrupted them.
struct MadeFiles {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
};

const MadeFiles& MadeProject()
{
    static const MadeFiles made = [] {
        const std::string program = MakeScratchFolder("plv-fuzz-import");
        ::setenv("PLV_PROGRAM_DIR", program.c_str(), 1);
        ::setenv("PLV_PROFILE_DIR", (program + "/profile").c_str(), 1);
        _QSglobals.SetProgramDirectory(program);
        adatabase& db = _QSglobals.NewDatabase();
        db.SetPanelType(14);
        Check(db.Create(kProject) == 1);
        Check(db.OpenProject(kProject) == 1);
        // Record 122: protocol 0 on port 1, 9 on port 2.
        std::vector<std::uint8_t> channels(2 + 2 * 36, 0);
        channels[0] = 122;
        channels[2 + 36] = 9;
        Check(db.PutSystemRecord(122, channels.data(), static_cast<std::uint16_t>(channels.size())) == 0);
        _QSglobals.NewDatabase();
        MadeFiles m;
        m.folder = JoinPath(JoinPath(program, "DBASE"), kProject);
        for (const std::string& name : ListDir(m.folder)) {
            const std::string path = JoinPath(m.folder, name);
            Check(!DirExists(path));
            std::string bytes;
            Check(ReadWholeFile(path, bytes));
            m.files.emplace_back(name, std::move(bytes));
        }
        return m;
    }();
    return made;
}

// A made file as the last reset left it carries this modification time. Any
// write, truncation or replacement gives a file the time it happened, so a
// file still stamped so, at its made length, holds the made bytes: most
// inputs change a few tables, and a look at each file's times costs far less
// than reading it.
constexpr std::time_t kResetStamp = 946684800;  // 2000-01-01

bool AsReset(const std::string& path, std::size_t size)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec == kResetStamp && st.st_mtim.tv_nsec == 0 &&
           static_cast<std::size_t>(st.st_size) == size;
}

// The project folder as made: files an input added go, the made ones get
// their bytes back.
void ResetProject(const MadeFiles& made)
{
    for (const std::string& name : ListDir(made.folder)) {
        bool kept = false;
        for (const auto& file : made.files)
            kept = kept || file.first == name;
        if (!kept)
            Check(FileDelete(JoinPath(made.folder, name)));
    }
    for (const auto& [name, bytes] : made.files) {
        const std::string path = JoinPath(made.folder, name);
        if (AsReset(path, bytes.size()))
            continue;
        Check(WriteWholeFile(path, bytes));
        const struct timespec times[2] = {{0, UTIME_OMIT}, {kResetStamp, 0}};
        Check(::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0);
    }
}

using Records = std::map<std::uint32_t, std::vector<std::uint8_t>>;

Records TableRecords(int table)
{
    Records records;
    WalkTable(TableWalkOf(_QSglobals.GetDatabase(), table), [&](std::uint32_t key, std::span<const std::uint8_t> r) {
        records[key].assign(r.begin(), r.end());
    });
    return records;
}

// Names and records match one to one.
void CheckNames(tagregistry& registry, const Records& records)
{
    std::string name;
    std::uint32_t id = 0;
    std::size_t names = 0;
    registry.SetIteration(1, 0);
    while (registry.Next(name, id, kWalkForward)) {
        Check(records.count(id) == 1);
        ++names;
    }
    Check(names == records.size());
}

void CheckProject(Menv_registry& tables)
{
    adatabase& db = _QSglobals.GetDatabase();
    const bool largeMemory = Quellstor(db.GetPanelType()).largeMemory != 0;

    const Records analog = TableRecords(kTableAnalogTags);
    CheckNames(*db.GetAnalogRegistry(), analog);
    std::bitset<65536> used;
    for (const auto& [key, record] : analog) {
        atag tag;
        Check(tag.UnpackRecord(key, record) == TagUnpack::kComplete);
        std::uint32_t start = 0;
        std::uint8_t size = 0;
        tag.GetInternalAddress(start, size);
        const std::uint32_t words = tag.GetDataType() == kTypeText ? (size + 1u) / 2 : size;
        for (std::uint32_t w = start; start != 0 && w < start + words; ++w) {
            Check(w < used.size() && !used[w]);
            used[w] = true;
        }
    }
    const Records digital = TableRecords(kTableDigitalTags);
    CheckNames(*db.GetDigitalRegistry(), digital);
    for (const auto& [key, record] : digital) {
        dtag tag;
        Check(tag.UnpackRecord(key, record) == TagUnpack::kComplete);
    }
    for (const auto& [key, record] : TableRecords(kTableCommsBlocks))
        Check(cbClass::IsStoredRecord(record) && cbClass(record).GetNumber() == key);
    for (const auto& [key, record] : TableRecords(kTableOverviewGroups))
        Check(record.size() == ovClass::kRecordSize && ovClass(record).GetNumber() == key);

    const Records messages = TableRecords(kTableMessages);
    CheckNames(tables, messages);
    pile pool;
    pool.Load();
    for (const auto& [key, record] : messages) {
        menv table(static_cast<std::int32_t>(key));  // no pool: the entries keep their text offsets
        Check(table.DecodeRecord(record, largeMemory));
        std::string name;
        Check(tables.GetName(key, name) && name == table.GetName());
        for (int i = 0; i < table.GetEntryCount(); ++i) {
            const auto offset = static_cast<std::uint32_t>(table.GetEntryTextNumber(i));
            Check(pool.IndexOfOffset(offset) != 0 || offset == pool.GetOffset(0));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const MadeFiles& made = MadeProject();
    ResetProject(made);
    // The input's project is current only while the input runs, so that its
    // closing after that saves its version record alone and not the
    // program's settings, which no input changes and whose rewriting cost a
    // fifth of an input's time.
    adatabase db;
    {
        const qsGlobals::DatabaseOverride current(_QSglobals, db);
        Check(db.OpenProject(kProject) == 1);
        _QSglobals.SetProjectDirectory(made.folder);
        GetCbList().Load(db);
        GetOvList().Load(db);

        Menv_registry tables;
        tables.Load();
        {
            QuietOwner owner;
            TReportReader reader(owner, &tables);
            reader.Begin(std::string(reinterpret_cast<const char*>(data + 1), size - 1), kAllSections);
            for (int asked = 0; reader.Read() == TReportReader::TState::Question; ++asked)
                reader.Answer(kAnswers[(data[0] >> (2 * (asked % 4))) & 3]);
        }
        CheckProject(tables);

        GetCbList().Clear();
        GetOvList().Clear();
    }
    return 0;
}
