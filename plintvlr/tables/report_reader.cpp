/*
 * Runs the reading of a report into the project. Begin splits the text into lines and decides
 * which sections are read, and Read takes a slice of lines. Each record line goes to the current
 * section's parser, and reading pauses in the Question state until Answer. Storing happens inside
 * a TableCommand that is begun when a slice or an answer starts and ended when reading pauses,
 * stops or finishes. A put-failure reported through the database listener may put the command
 * back. AfterPutBack then shows what was not imported, reloads the registries and lists, and
 * starts a fresh command.
 */
#include "plintvlr/tables/report_reader.h"

#include "platform/base/files.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/table_journal.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/import_string_ids.h"

#include <array>
#include <cstring>

namespace {

// A line beginning with a backslash starts a section.
constexpr char kSectionMark = '\\';

// The section a section line starts: the report's bit of the first of its
// words it names, 0 for none.
unsigned SectionOf(std::string_view line)
{
    // Only the first field is tested, by a case-blind substring match, and the first entry found
    // wins: "\Digital Tags" names the digital section, and "\Sysdata" names none.
    const std::string_view word = line.substr(0, line.find('\t'));
    static constexpr std::array<std::pair<std::string_view, unsigned>, 5> kSections = {{
        {"Analog", kReportAnalog},
        {"Digital", kReportDigital},
        {"Comm", kReportComms},
        {"Message", kReportMessages},
        {"Overview", kReportOverview},
    }};
    for (const auto& [name, section] : kSections) {
        if (ContainsIgnoringCase(word, name))
            return section;
    }
    return 0;
}

// The project's tables a section's records are stored in (a message
// table's texts in the system table's text pool).
std::vector<int> TablesOf(unsigned section)
{
    switch (section) {
    case kReportAnalog: return {kTableAnalogTags};
    case kReportDigital: return {kTableDigitalTags};
    case kReportComms: return {kTableCommsBlocks};
    case kReportMessages: return {kTableMessages, kTableSystem};
    case kReportOverview: return {kTableOverviewGroups};
    default: return {};
    }
}

}  // namespace

TReportReader::TReportReader(TImportOwner& owner, Menv_registry* registry)
    : owner_(owner),
      project_(TImportProject::Read()),
      none_(owner, kStrImportKindNone),
      analog_(owner, project_),
      digital_(owner, project_),
      comms_(owner, project_),
      messages_(owner, registry),
      overview_(owner, project_)
{
}

// The command is ended before listening stops, so a refusal raised while finishing still reaches
// StoreFailed.
TReportReader::~TReportReader()
{
    EndCommand();
    Listen(false);
}

void TReportReader::BeginCommand()
{
    // At most one command is open at a time; a second call while one runs does nothing.
    if (command_)
        return;
    command_ = std::make_unique<TableCommand>(_QSglobals.GetDatabase());
    // next_ counts the lines already read, so the command starts on the following line, numbered
    // from 1.
    commandLine_ = static_cast<int>(next_) + 1;
    for (unsigned section : {kReportAnalog, kReportDigital, kReportComms, kReportMessages, kReportOverview})
        Parser(section).CommandBegins();
    // The sections still to come in the report that are read into the
    // project: their tables' old bytes go into the journal at once.
    std::vector<int> tables;
    unsigned sections = 0;
    // Only section lines still to come are scanned; `sections` is a bitmask, so each section's
    // tables are listed at most once.
    for (std::size_t i = next_; i < lines_.size(); ++i) {
        const std::string_view line = Line(i);
        if (!line.empty() && line.front() == kSectionMark)
            sections |= SectionOf(line);
    }
    for (unsigned section : {kReportAnalog, kReportDigital, kReportComms, kReportMessages, kReportOverview}) {
        TParser& parser = Parser(section);
        // The running section counts too, though its section line is already behind; sections
        // switched off write nothing and are left out.
        if (((sections & section) || current_ == &parser) && !parser.IsSwitchedOff())
            for (int table : TablesOf(section))
                tables.push_back(table);
    }
    command_->WillWrite(tables);
}

void TReportReader::EndCommand()
{
    // A command whose journal could not be ended says so itself, through
    // the listener while the import listens.
    if (command_ && !command_->Finish())
        CommandPutBack();
    command_.reset();
    AfterPutBack();
}

void TReportReader::CommandPutBack()
{
    // Only marks and records; reporting and reloading wait for AfterPutBack, which Read, Answer
    // and EndCommand call once the current record has been handled.
    putBack_ = true;
    for (unsigned section : {kReportAnalog, kReportDigital, kReportComms, kReportMessages, kReportOverview}) {
        TParser& parser = Parser(section);
        if (const int n = parser.CommandPutBack())
            notImported_ += (notImported_.empty() ? "" : ", ") + parser.CountText(n);
    }
}

void TReportReader::AfterPutBack()
{
    if (!putBack_)
        return;
    putBack_ = false;
    // The line gives the last line read and the line where the put-back command began.
    if (!notImported_.empty())
        owner_.ShowProgress(FormatText(kStrImportPutBack, static_cast<int>(next_), commandLine_, notImported_));
    notImported_.clear();
    adatabase& db = _QSglobals.GetDatabase();
    // The in-memory registries and lists are reloaded from the database, since what they took
    // during the command has just been put back.
    if (Atag_registry* analog = db.GetAnalogRegistry())
        analog->Load();
    if (Dtag_registry* digital = db.GetDigitalRegistry())
        digital->Load();
    GetCbList().Load(db);
    GetOvList().Load(db);
    messages_.Reload();
    owner_.TagSectionEnded();
    // What is read after the refusal is stored in a command of its own.
    const bool running = command_ != nullptr;
    // When reading goes on, the refused command is finished and a new one begun at the next line,
    // so later records are not tied to the refused one.
    if (running) {
        command_->Finish();
        command_.reset();
        BeginCommand();
    }
    notImported_.clear();
}

void TReportReader::Listen(bool on)
{
    // The earlier listener, if any, is always removed first, so listeners never stack, and held_
    // lives exactly as long as a listener is set.
    if (listened_)
        listened_->SetPutFailureListener(nullptr);
    held_.reset();
    listened_ = nullptr;
    if (!on)
        return;
    listened_ = &_QSglobals.GetDatabase();
    held_ = std::make_unique<adatabase::NumbersHeldAsNow>(*listened_);
    listened_->SetPutFailureListener(
        [this](const std::string& cause, const std::string& text) { StoreFailed(cause, text); });
}

void TReportReader::StoreFailed(const std::string& cause, const std::string& text)
{
    // Every refusal the project says within a command refuses the command
    // whole: what it stored is put back (or is to be, at the next opening).
    if (command_ && command_->IsRefused())
        CommandPutBack();
    // A full disk refuses every record after the first: one question, then
    // the records' own progress lines say the rest.
    if (stopAsked_ || !causesMet_.insert(cause).second)
        return;
    if (!owner_.GoOnAfterStoreFailure(text))
        stopAsked_ = true;
}

bool TReportReader::ReadFile(const std::string& path, std::string& text, int& reasonId)
{
    text.clear();
    const std::int64_t size = FileSizeOf(path);
    // The size is checked before reading, so a file that is too large is never loaded; a negative
    // size means the size could not be found and is taken as unopenable.
    if (size > kMaxReportFile) {
        reasonId = kStrImportTooLarge;
        return false;
    }
    if (size < 0 || !ReadWholeFile(path, text)) {
        text.clear();
        reasonId = kStrImportCannotOpen;
        return false;
    }
    // The file may have grown since its size was asked.
    if (static_cast<std::int64_t>(text.size()) > kMaxReportFile) {
        text.clear();
        reasonId = kStrImportTooLarge;
        return false;
    }
    return true;
}

TParser& TReportReader::Parser(unsigned section)
{
    // Any value that is not a single known section bit, 0 included, selects none_.
    switch (section) {
    case kReportAnalog: return analog_;
    case kReportDigital: return digital_;
    case kReportComms: return comms_;
    case kReportMessages: return messages_;
    case kReportOverview: return overview_;
    default: return none_;
    }
}

void TReportReader::Begin(std::string text, unsigned sections)
{
    text_ = std::move(text);
    lines_.clear();
    std::size_t at = 0;
    // Lines are stored as offset and length into text_, which owns the text. A CR is dropped only
    // before an LF, and a trailing LF makes no empty last line, so "a\r\n\nb" gives "a", "" and
    // "b".
    while (at < text_.size()) {
        const std::size_t lf = text_.find('\n', at);
        std::size_t end = lf == std::string::npos ? text_.size() : lf;
        const std::size_t next = lf == std::string::npos ? text_.size() : lf + 1;
        if (lf != std::string::npos && end > at && text_[end - 1] == '\r')
            --end;
        lines_.emplace_back(at, end - at);
        at = next;
    }
    next_ = 0;
    for (unsigned section : {kReportAnalog, kReportDigital, kReportComms, kReportMessages, kReportOverview}) {
        TParser& parser = Parser(section);
        parser.Reset();
        // A section is read only when its bit is in `sections`; the others are parsed with silent
        // skips.
        parser.SetSwitchedOff((sections & section) == 0);
    }
    none_.Reset();
    // none_ is always switched off, so the lines it counts leave no progress lines.
    none_.SetSwitchedOff(true);
    causesMet_.clear();
    stopAsked_ = false;
    inNoneRecord_ = false;
    Listen(true);
    state_ = TState::Reading;
    // Lines before the first section line go to none_.
    StartSection(none_);
}

TReportReader::TState TReportReader::Read(std::size_t lines)
{
    // The budget is counted in lines, and each line handled uses one, whether it is empty, a
    // column line or refused.
    if (state_ == TState::Reading)
        BeginCommand();
    for (; state_ == TState::Reading && lines > 0; --lines) {
        if (next_ >= lines_.size()) {
            EndSection();
            state_ = TState::Idle;
            break;
        }
        const std::string_view line = Line(next_);
        const int number = static_cast<int>(++next_);
        // An empty line ends a run of none_ lines, so the next non-empty one counts as a new
        // record.
        if (line.empty()) {
            inNoneRecord_ = false;
            continue;
        }
        // Lines outside any read section are not checked for length or NUL; only the first line of
        // each run reaches none_.
        if (current_ == &none_ && line.front() != kSectionMark) {
            // Counted by records, not by lines: the first line of each run.
            if (!inNoneRecord_)
                current_->ParseLine(line, number);
            inNoneRecord_ = true;
            continue;
        }
        // A line that is too long is refused before the NUL check, so a line with both faults
        // gives one refusal.
        if (line.size() > kMaxReportLine) {
            current_->RefuseLine(line, number, kStrImportLineTooLong);
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            current_->RefuseLine(line, number, kStrImportLineNul);
            continue;
        }
        // Column heading lines carry no record and are passed over without a count.
        if (line.front() == kReportColumnMark)
            continue;
        if (line.front() == kSectionMark) {
            // The section line ends the current section, storing what it gathered and showing its
            // totals, before the next one starts.
            CheckSection(line);
            inNoneRecord_ = false;
        } else if (!current_->ParseLine(line, number)) {
            // The loop condition then ends the slice; the rest waits for Answer.
            state_ = TState::Question;
        }
        // A put-back caused by this line's storing is reported before the next line is read.
        AfterPutBack();
        if (stopAsked_) {
            Stop();
            return state_;
        }
    }
    // The end comes with the last line, not with the next slice.
    if (state_ == TState::Reading && next_ >= lines_.size()) {
        EndSection();
        state_ = TState::Idle;
    }
    AfterPutBack();
    // The command is ended on Question and on Idle; Answer begins a new one before the pending
    // record is stored.
    if (state_ != TState::Reading)
        EndCommand();
    // The listener stays set during a pending question, since the answer still stores the pending
    // record.
    if (state_ == TState::Idle)
        Listen(false);
    return state_;
}

void TReportReader::SetStoring(bool on)
{
    for (unsigned section : {kReportAnalog, kReportDigital, kReportComms, kReportMessages, kReportOverview})
        Parser(section).SetStoring(on);
}

void TReportReader::Answer(int button)
{
    // An answer that arrives when no question is pending is ignored.
    if (state_ != TState::Question)
        return;
    state_ = TState::Reading;
    // The record asked about is stored with the lines read after it.
    BeginCommand();
    current_->Answer(button);
    AfterPutBack();
    if (stopAsked_)
        Stop();
}

void TReportReader::Stop()
{
    if (state_ == TState::Idle)
        return;
    if (state_ == TState::Question)
        owner_.EnableQuestion(false);
    state_ = TState::Idle;
    // Abandon drops what the section gathered and not yet stored; the tag lists are then told that
    // the section ended.
    current_->Abandon();
    if (current_ == &analog_ || current_ == &digital_)
        owner_.TagSectionEnded();
    EndCommand();
    // The progress line gives the lines read so far out of the report's total.
    owner_.ShowProgress(FormatText(kStrImportStopped, static_cast<int>(next_), LineCount()));
    Listen(false);
}

std::string TReportReader::RunningCount() const
{
    // Empty while idle or outside a read section; otherwise the running section's records handled
    // so far, imported and skipped together.
    if (!current_ || current_ == &none_ || state_ == TState::Idle)
        return {};
    return FormatText(kStrImportRunning, current_->KindName(), current_->Imported() + current_->Skipped());
}

void TReportReader::CheckSection(std::string_view line)
{
    EndSection();
    const unsigned section = SectionOf(line);
    // A section line naming no known section switches to none_, whose lines are counted by runs.
    StartSection(section ? Parser(section) : none_);
}

void TReportReader::EndSection()
{
    current_->EndSection();
    if (current_ == &analog_ || current_ == &digital_)
        owner_.TagSectionEnded();
}

void TReportReader::StartSection(TParser& parser)
{
    current_ = &parser;
    // The switched-off flag that Begin set is saved and restored around BeginSection, so it holds
    // whatever BeginSection does.
    const bool off = parser.IsSwitchedOff();
    parser.BeginSection();
    parser.SetSwitchedOff(off);
    // Only parsers of real sections get a section line.
    if (&parser != &none_)
        owner_.ShowProgress(FormatText(kStrImportSection, parser.KindName()));
}
