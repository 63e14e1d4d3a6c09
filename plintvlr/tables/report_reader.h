#pragma once
// The reading of a report file into the open project, without windows: the
// import dialog, the benchmark and the fuzz target run this same code.
//
// The file is read whole first (a file that cannot be read, or is too large
// to be a report, stores nothing), then cut into lines at LF (a CR before the
// LF dropped, a last line without a line end kept). Lines are handed to the
// parser of the section they stand in, a slice at a time, so that an owner
// with a window can let it repaint between slices; a question pauses the
// reading, and its answer resumes with the line after the record asked about.
// Section lines ("\Analog"...) pick the parser by the first of the words
// "Analog", "Digital", "Comm", "Message", "Overview" they contain, letter
// case aside; column lines ('!') and empty lines are passed over.

#include "plintvlr/db/adatabase.h"
#include "plintvlr/tables/block_import.h"
#include "plintvlr/tables/message_import.h"
#include "plintvlr/tables/report_parser.h"
#include "plintvlr/tables/tag_import.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class Menv_registry;
class TableCommand;
class adatabase;

// A larger file is no report of any panel.
inline constexpr std::int64_t kMaxReportFile = std::int64_t{32} << 20;

class TReportReader {
public:
    enum class TState {
        Idle,      // nothing begun, or the last import ended
        Reading,   // lines are left to read
        Question,  // a record waits for the answer
    };

    // Reads the open project's channel protocols, panel type, text pool and
    // (when none is given) message-table registry once.
    TReportReader(TImportOwner& owner, Menv_registry* registry);
    ~TReportReader();
    TReportReader(const TReportReader&) = delete;
    TReportReader& operator=(const TReportReader&) = delete;

    // The file's bytes: false with the string id of the reason (it cannot be
    // opened, it is too large).
    static bool ReadFile(const std::string& path, std::string& text, int& reasonId);

    // Begins an import of the text with the sections of `sections` switched
    // on (the report's section bits, database_report.h); the others are
    // counted skipped.
    void Begin(std::string text, unsigned sections);
    // Reads at most `lines` further lines (ignored ones count); the state
    // after them. At the end of the file the last section's totals are shown.
    TState Read(std::size_t lines = static_cast<std::size_t>(-1));
    // Off: every record is read and built but none stored.
    void SetStoring(bool on);
    // The answer to the pending question; Read then goes on with the next line.
    void Answer(int button);
    // Stops an import that is reading or asking: what was stored stays, a
    // table being gathered is dropped, and a line says where it stopped.
    void Stop();

    TState State() const { return state_; }
    // Lines of the text, and lines read so far.
    int LineCount() const { return static_cast<int>(lines_.size()); }
    int LinesRead() const { return static_cast<int>(next_); }
    // "Importing analog tags ... 400" while a record section is being read:
    // the records handled so far; empty elsewhere.
    std::string RunningCount() const;

    // The record parsers, for tests.
    TParser& Parser(unsigned section);

private:
    // While an import runs, a put that fails reaches StoreFailed instead of
    // showing its own box.
    void Listen(bool on);
    void StoreFailed(const std::string& cause, const std::string& text);
    void CheckSection(std::string_view line);
    void EndSection();
    void StartSection(TParser& parser);
    // What the import stores while it reads on without a pause is one
    // command of the project: one journal covers its records, and they
    // reach the disk together when it stops, ends or asks. A question
    // never waits with records not on the disk.
    void BeginCommand();
    void EndCommand();
    // A refusal put back what the running command stored: the records it
    // held are said not imported, what the import keeps of the project (the
    // registries, the block and group lists, the text pool) is read again
    // from its tables, and the lines after go into a command of their own.
    void AfterPutBack();
    // The counts of the records the put back command held, taken back.
    void CommandPutBack();
    std::string_view Line(std::size_t i) const
    {
        return std::string_view(text_).substr(lines_[i].first, lines_[i].second);
    }

    TImportOwner& owner_;
    TImportProject project_;
    TParser none_;
    TWordTag analog_;
    TBitTag digital_;
    TCommsBlock comms_;
    TMessageTable messages_;
    TOverviewGroup overview_;
    TParser* current_ = nullptr;

    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> lines_;  // start and length of each line
    std::size_t next_ = 0;
    TState state_ = TState::Idle;
    // The causes of failed saves the engineer was asked about, and whether
    // the answer was to stop.
    std::set<std::string> causesMet_;
    bool stopAsked_ = false;
    // Inside a run of lines that the non-importable parser has counted as
    // one record: a section the import does not read (\Sysdata) writes a
    // record as a run of label lines ended by an empty line.
    bool inNoneRecord_ = false;
    adatabase* listened_ = nullptr;
    // The numbers the project's references held when the import began: the
    // blocks it imports are refused only those, not the ones its own tags
    // name.
    std::unique_ptr<adatabase::NumbersHeldAsNow> held_;
    std::unique_ptr<TableCommand> command_;
    // The line the running command began with, and whether a refusal has
    // put it back.
    int commandLine_ = 0;
    bool putBack_ = false;
    std::string notImported_;
};
