#pragma once
// The reading of a database report back into the open project: what the
// record parsers share. A record line is cut at its TABs into fields; each
// parser builds its record from them and checks every field it uses before
// anything of the record is registered or stored, so a refused record leaves
// no trace. Each refusal, skip, overwrite and note is one progress line to
// the owner (the import dialog, or a benchmark or test that reads a report
// without windows); a record that would replace an existing one asks the
// owner's question and waits for Answer.
//
// The reader that feeds the parsers line by line is report_reader.h.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class tagregistry;

// What the parsers need of the one who runs the import.
class TImportOwner {
public:
    virtual ~TImportOwner() = default;
    // One progress line (without ">>" and line end).
    virtual void ShowProgress(std::string_view text) = 0;
    // A question is pending (true) or answered (false): the owner offers the
    // four answers while it is pending.
    virtual void EnableQuestion(bool on) = 0;
    // A section of analog or digital tags has ended (also when stopped):
    // what lists tags may take them afresh.
    virtual void TagSectionEnded() {}
    // A record could not be saved for a cause not met before in this import
    // (`text` says it as the system does): true goes on, and later records
    // that fail for that cause are only progress lines; false stops the
    // import. Asks the engineer in a message box.
    virtual bool GoOnAfterStoreFailure(const std::string& text);
};

// Answers to the overwrite question (the dialog's button ids).
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;
inline constexpr int kAnswerYesAll = 10;
inline constexpr int kAnswerNever = 11;

// Limits of what a report line may be.
inline constexpr std::size_t kMaxReportLine = 4096;
inline constexpr int kMaxImportDecimals = 5;

// Word tables of the report's columns; a lookup ignores letter case.
enum class TWords {
    DataType,    // "Unsigned Word" ... "Text", "Digital"
    AlarmType,   // "None", "High Low" ... "No Display"
    Refresh,     // "If Displayed", "Page Change", "Continously"
    Frequency,   // "0s" ... "Internal Freq"
    YesNo,       // "No", "Yes"
    Channel,     // "A", "B"
    RegisterBit, // "B", "R"
    BlockType,   // "Inactive" ... "Op Write"
};
// The index of the word equal to the text ignoring case; -1 when none is.
int FindWord(TWords table, std::string_view text);
std::string_view WordAt(TWords table, int index);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool ContainsIgnoringCase(std::string_view text, std::string_view word);

// Conversions of number fields. Each answers false, with the reason for the
// progress line in `error`, for a field that holds no number of the kind
// or one outside [lowest, highest]; an empty field reads as 0.
// A whole number (blanks around it allowed).
bool ReadWhole(std::string_view field, std::string_view column, std::int64_t lowest, std::int64_t highest,
               std::int64_t& value, std::string& error);
// A fixed-point number in units of 10^-decimals, read digit by digit: the
// integer part and the first `decimals` fraction digits, further digits
// dropped (toward zero), so "12.5" with 2 decimals is 1250 and "1.239" 123.
bool ReadFixed(std::string_view field, std::string_view column, int decimals, std::int64_t lowest,
               std::int64_t highest, std::int64_t& value, std::string& error);
// A finite number that a single-precision float holds, read as a float.
bool ReadFloat(std::string_view field, std::string_view column, float& value, std::string& error);

// The field with every leading and trailing double quote removed.
std::string_view Unquoted(std::string_view field);
// Every "<cr>" becomes CR LF.
std::string ExpandLineBreaks(std::string_view text);
// A string table text with its "%s" and "%d" filled in.
std::string FormatText(int id, auto... values);

// The base of the record parsers, and itself the parser of the lines no
// section takes (before the first section, and "\Sysdata"), which it counts.
class TParser {
public:
    TParser(TImportOwner& owner, int kindId);
    virtual ~TParser();
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // One record line, numbered from 1 in the file; the line's text stays
    // until the import ends. False when the overwrite question was asked:
    // reading waits for Answer.
    virtual bool ParseLine(std::string_view line, int lineNumber);
    // A line that is no record (too long, a NUL byte): refused with a line.
    virtual void RefuseLine(std::string_view line, int lineNumber, int reasonId);
    // The section begins: counts and answer mode reset.
    virtual void BeginSection();
    // The section ends: what is gathered is stored, then the totals.
    virtual void EndSection();
    // Reading stops inside the section: what is gathered and not yet stored
    // is dropped, then the totals.
    virtual void Abandon();
    // Yes, No, Yes All or Never to the pending question; the pending record is
    // imported or skipped.
    void Answer(int button);

    const std::string& KindName() const { return kind_; }
    // The kind name with its first letter in upper case ("Analog tag").
    std::string KindTitle() const;
    int Imported() const { return imported_; }
    int Skipped() const { return skipped_; }
    bool IsSwitchedOff() const { return switchedOff_; }
    void SetSwitchedOff(bool off) { switchedOff_ = off; }
    // Back to the state of a new import: counts 0, answer mode ask.
    void Reset();
    // "n analog tags": a count of this parser's kind.
    std::string CountText(int n) const;
    // A command of the project begins storing what this parser imports.
    void CommandBegins() { inCommand_ = 0; }
    // The running command was refused and what it stored put back: the
    // records counted imported in it are not imported after all (those of
    // the running section count skipped). How many they were.
    int CommandPutBack();
    // Off: records are read, converted and built, and counted imported
    // without being stored (what the benchmark compares the storing with).
    void SetStoring(bool on) { storing_ = on; }
    bool IsStoring() const { return storing_; }

protected:
    enum class TMode { Ask, Never, OverwriteAll };
    // The decision for a record whose key exists already: true when it is to
    // be imported over the existing one now; false when it was skipped or the
    // question was asked (`asked` set).
    bool Existing(const std::string& name, bool& asked);
    // A new record of a registry that may be full: false with the refusal line.
    bool RoomFor(tagregistry& registry, int lineNumber, std::string_view name);
    // Imports the pending record (after Yes or Yes All).
    virtual void ImportPending() {}
    // The pending record is skipped (No, Never): the skipped line.
    virtual void SkipPending();

    // Cuts the line at every TAB into the fields; their number.
    std::size_t Split(std::string_view line);
    // The same; false with the refusal line when fewer than `minimum` fields.
    bool SplitFields(std::string_view line, int lineNumber, std::size_t minimum);
    std::size_t FieldCount() const { return fields_.size(); }
    std::string_view Field(std::size_t i) const { return fields_[i]; }

    // The progress lines of a record.
    void Refuse(int lineNumber, std::string_view name, std::string_view reason);
    void Note(int lineNumber, std::string_view name, std::string_view note);
    void Progress(std::string_view text) { owner_.ShowProgress(text); }
    void ReportSkipped(std::string_view name);
    void ReportOverwritten(std::string_view name);
    void CountImported()
    {
        ++imported_;
        ++inCommand_;
    }
    void CountSkipped() { ++skipped_; }
    void ShowTotals();

    // A word of a table; a non-empty word that is none of the table's reads as
    // index 0 with a note naming the column.
    int Word(TWords table, std::size_t field, std::string_view column, int lineNumber, std::string_view name);
    bool YesNo(std::size_t field, std::string_view column, int lineNumber, std::string_view name)
    {
        return Word(TWords::YesNo, field, column, lineNumber, name) == 1;
    }

    TImportOwner& Owner() { return owner_; }
    TMode Mode() const { return mode_; }
    bool IsOverwrite() const { return overwrite_; }
    void SetOverwrite(bool on) { overwrite_ = on; }

private:
    TImportOwner& owner_;
    std::string kind_;
    int imported_ = 0;
    int skipped_ = 0;
    // Counted imported since the running command of the project began.
    int inCommand_ = 0;
    bool switchedOff_ = true;
    TMode mode_ = TMode::Ask;
    bool overwrite_ = false;
    bool storing_ = true;
    // Views into the line, which the reader keeps for the whole import.
    std::vector<std::string_view> fields_;
};

// --- FormatText ---------------------------------------------------------------

std::string FormatTextV(int id, std::span<const std::string> values);

std::string FormatText(int id, auto... values)
{
    auto text = [](const auto& v) {
        if constexpr (std::is_arithmetic_v<std::decay_t<decltype(v)>>)
            return std::to_string(v);
        else
            return std::string(v);
    };
    const std::string all[] = {std::string(), text(values)...};
    return FormatTextV(id, std::span<const std::string>(all + 1, sizeof...(values)));
}
