/*
 * Holds what the report's record parsers share: word tables for columns with a fixed set of
 * values, letter-case-blind matching, number conversions that write a progress-line reason into
 * `error` on failure, the filling of string table texts, and the TParser base. A parser splits a
 * line into views with Split or SplitFields, converts fields with Word, ReadWhole, ReadFixed or
 * ReadFloat, and calls Existing when the key is taken. Existing either decides from the answer
 * mode or raises the owner's question, and Answer later imports or skips the pending record. The
 * counts imported_ and skipped_ feed ShowTotals, while inCommand_ lets CommandPutBack turn imports
 * of a refused command into skips.
 */
#include "plintvlr/tables/report_parser.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/tag_registry.h"
#include "plintvlr/tables/import_string_ids.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// FindWord and Word return a word's position in these arrays, so each array's order is the value a
// parser reads from the column.
constexpr std::array<std::string_view, 7> kDataTypes = {"Unsigned Word", "Signed Word",    "Unsigned DWord",
                                                        "Signed Dword",  "Floating Point", "Text",
                                                        "Digital"};
constexpr std::array<std::string_view, 8> kAlarmTypes = {"None",     "High Low", "High",      "Low",
                                                         "High High", "Low Low", "Deviation", "No Display"};
// A lookup compares whole words, ignoring only letter case, so each spelling must match the
// report's text in every other respect.
constexpr std::array<std::string_view, 3> kRefresh = {"If Displayed", "Page Change", "Continously"};
constexpr std::array<std::string_view, 17> kFrequencies = {"0s",  ".1s", ".2s", ".3s", ".4s", ".5s",
                                                           ".6s", ".7s", ".8s", ".9s", "1s",  "2s",
                                                           "5s",  "10s", "30s", "60s", "Internal Freq"};
constexpr std::array<std::string_view, 2> kYesNo = {"No", "Yes"};
constexpr std::array<std::string_view, 2> kChannels = {"A", "B"};
constexpr std::array<std::string_view, 2> kRegisterBit = {"B", "R"};
constexpr std::array<std::string_view, 7> kBlockTypes = {"Inactive",       "Read",       "Read & Disp",
                                                         "Read,Disp, & Print", "Text Activated", "Write Data",
                                                         "Op Write"};

// An enumerator missing from the switch falls through to an empty span, for which FindWord answers
// -1 and WordAt an empty view.
std::span<const std::string_view> Words(TWords table)
{
    switch (table) {
    case TWords::DataType: return kDataTypes;
    case TWords::AlarmType: return kAlarmTypes;
    case TWords::Refresh: return kRefresh;
    case TWords::Frequency: return kFrequencies;
    case TWords::YesNo: return kYesNo;
    case TWords::Channel: return kChannels;
    case TWords::RegisterBit: return kRegisterBit;
    case TWords::BlockType: return kBlockTypes;
    }
    return {};
}

char Lower(char c)
{
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 give where char is signed.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only spaces and tabs are stripped; CR and other whitespace stay in the field.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A field as a progress line shows it: a long one cut.
std::string Shown(std::string_view field)
{
    // A 45-character field shows as its first 40 characters followed by "...", and a field of 40
    // or fewer is shown whole.
    constexpr std::size_t kMost = 40;
    std::string shown(field.substr(0, kMost));
    if (field.size() > kMost)
        shown.append("...");
    return shown;
}

// Always answers false, so a converter can return its result directly.
bool NotANumber(std::string_view field, std::string_view column, std::string& error)
{
    error = FormatText(kStrImportNotANumber, column, Shown(field));
    return false;
}

// The bounds arrive as text already formatted in the field's decimals.
bool OutOfRange(std::string_view field, std::string_view column, std::string_view lowest, std::string_view highest,
                std::string& error)
{
    error = FormatText(kStrImportOutOfRange, column, Shown(field), lowest, highest);
    return false;
}

// Above any bound a caller gives (the 32-bit ranges), far below overflow.
constexpr std::int64_t kSaturated = std::int64_t{1} << 52;

// Once the value reaches 2^52 it stays there, so a long run of digits cannot overflow int64 (below
// 2^52, value*10+9 still fits). A saturated value exceeds any 32-bit bound, so the range check
// reports it as out of range.
std::int64_t Accumulate(std::int64_t value, char digit)
{
    if (value >= kSaturated)
        return kSaturated;
    return value * 10 + (digit - '0');
}

// A fixed-point value's text for a range line: -32768 with 2 decimals is "-327.68".
std::string FixedText(std::int64_t value, int decimals)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (decimals > 0) {
        // Short digit strings are padded so at least one digit precedes the point: 5 with 2
        // decimals gives "5", is padded with 2+1-1 = 2 zeros to "005", and becomes "0.05".
        if (digits.size() <= static_cast<std::size_t>(decimals))
            digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    }
    return (value < 0 ? "-" : "") + digits;
}

}  // namespace

// The import goes on only when the engineer chooses Yes in the message box.
bool TImportOwner::GoOnAfterStoreFailure(const std::string& text)
{
    return AppMessageBox(nullptr, FormatText(kStrImportStoreFailed, text).c_str(), DbText(kStrCouldNotSaveRecord),
                         MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

std::string FormatTextV(int id, std::span<const std::string> values)
{
    // Copied a run at a time between the markers: the importer formats a
    // note for many of the lines it reads.
    const std::string_view format = DbText(id);
    std::string text;
    text.reserve(format.size() + 32);
    // `next` is the index of the next value to use, and `from` is where the literal text not yet
    // copied starts.
    std::size_t next = 0;
    std::size_t from = 0;
    for (std::size_t at = format.find('%'); at != std::string_view::npos; at = format.find('%', at + 1)) {
        // Only "%s" and "%d" take a value, in order; any other '%' is copied as it stands. A
        // marker with no value left turns into nothing, so "%s of %d" with the one value "a" gives
        // "a of ", and extra values are ignored.
        if (at + 1 < format.size() && (format[at + 1] == 's' || format[at + 1] == 'd')) {
            text.append(format.substr(from, at - from));
            if (next < values.size())
                text += values[next++];
            from = at + 2;
            // Steps past the marker's letter so that the next search starts after it.
            ++at;
        }
    }
    text.append(format.substr(from));
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The comparison is byte by byte through the current C locale's tolower, so both texts must
    // have the same length.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word)
{
    // Every start position is tried. An empty word matches at position 0, so it is contained in
    // any text, the empty one included.
    if (word.size() > text.size())
        return false;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (EqualsIgnoringCase(text.substr(at, word.size()), word))
            return true;
    }
    return false;
}

// Returns the first match in table order. The text is compared untrimmed, so blanks around a word
// make the lookup fail.
int FindWord(TWords table, std::string_view text)
{
    const std::span<const std::string_view> words = Words(table);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (EqualsIgnoringCase(words[i], text))
            return static_cast<int>(i);
    }
    return -1;
}

std::string_view WordAt(TWords table, int index)
{
    const std::span<const std::string_view> words = Words(table);
    // An index outside the table gives an empty view, never an out-of-bounds read.
    return index >= 0 && static_cast<std::size_t>(index) < words.size() ? words[static_cast<std::size_t>(index)]
                                                                        : std::string_view();
}

namespace {

// Sets value to 0 first, so every refusal leaves 0. An empty or blank field is accepted as 0. The
// result is the signed magnitude in units of 10^-decimals.
bool ReadNumber(std::string_view field, std::string_view column, int decimals, bool fractionAllowed,
                std::int64_t lowest, std::int64_t highest, std::int64_t& value, std::string& error)
{
    value = 0;
    std::string_view text = Trimmed(field);
    if (text.empty())
        return true;
    bool negative = false;
    // Only one sign is taken, so "--5" leaves "-5", which starts with no digit and is refused.
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t at = 0;
    std::int64_t magnitude = 0;
    bool digits = false;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        magnitude = Accumulate(magnitude, text[at]);
        digits = true;
    }
    int fraction = 0;
    // Without fractionAllowed a '.' ends the scan before the end of the text, so ReadWhole refuses
    // "1.0" rather than truncating it. With a fraction, ".5" and "5." both count as numbers, but a
    // lone "." does not.
    if (fractionAllowed && at < text.size() && text[at] == '.') {
        for (++at; at < text.size() && IsDigit(text[at]); ++at) {
            digits = true;
            // Fraction digits beyond `decimals` are consumed but not added: "1.239" with 2
            // decimals gives 123, truncating toward zero.
            if (fraction < decimals) {
                magnitude = Accumulate(magnitude, text[at]);
                ++fraction;
            }
        }
    }
    if (!digits || at != text.size())
        return NotANumber(field, column, error);
    // Scales the value up to the full number of decimals: "12.5" with 2 decimals is 125 after the
    // loops and 1250 here.
    for (; fraction < decimals; ++fraction)
        magnitude = Accumulate(magnitude, '0');
    value = negative ? -magnitude : magnitude;
    // The bounds are compared with the scaled value, so lowest and highest must be given in the
    // same units.
    if (value < lowest || value > highest) {
        value = 0;
        return OutOfRange(field, column, FixedText(lowest, decimals), FixedText(highest, decimals), error);
    }
    return true;
}

}  // namespace

bool ReadWhole(std::string_view field, std::string_view column, std::int64_t lowest, std::int64_t highest,
               std::int64_t& value, std::string& error)
{
    return ReadNumber(field, column, 0, false, lowest, highest, value, error);
}

bool ReadFixed(std::string_view field, std::string_view column, int decimals, std::int64_t lowest,
               std::int64_t highest, std::int64_t& value, std::string& error)
{
    return ReadNumber(field, column, decimals, true, lowest, highest, value, error);
}

bool ReadFloat(std::string_view field, std::string_view column, float& value, std::string& error)
{
    value = 0;
    std::string_view text = Trimmed(field);
    if (text.empty())
        return true;
    // std::from_chars rejects a leading '+', so one '+' is dropped here; a second one still fails
    // in from_chars.
    if (text.front() == '+')
        text.remove_prefix(1);
    // from_chars reads "inf" and "nan"; a report holds digits only.
    for (char c : text) {
        if (!IsDigit(c) && c != '.' && c != '-' && c != 'e' && c != 'E' && c != '+')
            return NotANumber(field, column, error);
    }
    float read = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), read);
    // Text that parses only in part, such as "1.2.3", leaves `end` short of the text's end and is
    // refused as no number.
    if (code == std::errc::invalid_argument || end != text.data() + text.size())
        return NotANumber(field, column, error);
    // std::from_chars leaves `read` untouched when the value is out of range (e.g. "1e40"), so the
    // error code is checked and not only the value.
    if (code == std::errc::result_out_of_range || !std::isfinite(read)) {
        error = FormatText(kStrImportNotFinite, column, Shown(field));
        return false;
    }
    value = read;
    return true;
}

std::string_view Unquoted(std::string_view field)
{
    // Any number of quotes is removed at each end, and inner quotes stay; a field made only of
    // quotes becomes empty.
    while (!field.empty() && field.front() == '"')
        field.remove_prefix(1);
    while (!field.empty() && field.back() == '"')
        field.remove_suffix(1);
    return field;
}

std::string ExpandLineBreaks(std::string_view text)
{
    constexpr std::string_view kMark = "<cr>";
    std::string expanded;
    expanded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // The marker is matched with exact case, so "<CR>" is copied unchanged.
        if (text.substr(at, kMark.size()) == kMark) {
            expanded += "\r\n";
            at += kMark.size();
        } else {
            expanded += text[at++];
        }
    }
    return expanded;
}

// --- TParser ------------------------------------------------------------------

TParser::TParser(TImportOwner& owner, int kindId) : owner_(owner), kind_(DbText(kindId))
{
    fields_.reserve(26);
}

TParser::~TParser() = default;

std::string TParser::KindTitle() const
{
    std::string title = kind_;
    // Only the first byte is raised to upper case; an empty kind name stays empty.
    if (!title.empty())
        title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

void TParser::Reset()
{
    // switchedOff_, storing_ and inCommand_ keep their values across a Reset.
    imported_ = skipped_ = 0;
    mode_ = TMode::Ask;
    overwrite_ = false;
    fields_.clear();
}

bool TParser::ParseLine(std::string_view, int)
{
    // The base parser takes each line it is given as one skipped record and never asks a question.
    ++skipped_;
    return true;
}

void TParser::RefuseLine(std::string_view line, int lineNumber, int reasonId)
{
    // A switched-off parser counts the line as skipped without a progress line.
    if (switchedOff_) {
        ++skipped_;
        return;
    }
    // The name shown is the text up to the first TAB, at most 40 characters, and then cut at a
    // NUL, so "Pump1\tx" shows "Pump1".
    const std::string_view name = line.substr(0, std::min(line.find('\t'), std::min<std::size_t>(line.size(), 40)));
    Refuse(lineNumber, std::string(name.substr(0, name.find('\0'))), DbText(reasonId));
}

void TParser::BeginSection()
{
    // The answer mode is reset as well, so a Yes All or Never given in one section does not carry
    // into the next.
    Reset();
}

void TParser::EndSection()
{
    ShowTotals();
}

void TParser::Abandon()
{
    ShowTotals();
}

void TParser::ShowTotals()
{
    // The plural is the kind name with "s" appended, and a line is shown only for a count above
    // zero.
    auto kind = [this](int n) { return n == 1 ? kind_ : kind_ + "s"; };
    if (skipped_ > 0)
        Progress(FormatText(kStrImportTotalSkipped, skipped_, kind(skipped_)));
    if (imported_ > 0)
        Progress(FormatText(kStrImportTotalImported, imported_, kind(imported_)));
}

std::string TParser::CountText(int n) const
{
    return std::to_string(n) + " " + (n == 1 ? kind_ : kind_ + "s");
}

int TParser::CommandPutBack()
{
    // A section that ended within the command has said its totals; those
    // of the running one are put right.
    const int inSection = std::min(inCommand_, imported_);
    imported_ -= inSection;
    skipped_ += inSection;
    const int putBack = inCommand_;
    inCommand_ = 0;
    return putBack;
}

std::size_t TParser::Split(std::string_view line)
{
    // Always gives at least one field (an empty line gives one empty field). Adjacent or trailing
    // TABs give empty fields. The fields are views into `line`, which must outlive their use.
    fields_.clear();
    std::size_t at = 0;
    while (true) {
        const std::size_t tab = line.find('\t', at);
        fields_.emplace_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos)
            break;
        at = tab + 1;
    }
    return fields_.size();
}

bool TParser::SplitFields(std::string_view line, int lineNumber, std::size_t minimum)
{
    if (Split(line) >= minimum)
        return true;
    // fields_[0] exists here because Split always yields at least one field.
    Refuse(lineNumber, fields_[0], DbText(kStrImportTooFewFields));
    return false;
}

void TParser::Refuse(int lineNumber, std::string_view name, std::string_view reason)
{
    Progress(FormatText(kStrImportRefused, lineNumber, KindTitle(), Shown(name), reason));
    // Each refusal counts one skipped record, whether or not the parser is switched off.
    ++skipped_;
}

void TParser::Note(int lineNumber, std::string_view name, std::string_view note)
{
    Progress(FormatText(kStrImportNote, lineNumber, KindTitle(), Shown(name), note));
}

void TParser::ReportSkipped(std::string_view name)
{
    // A switched-off parser skips silently, but the skip is still counted.
    if (!switchedOff_)
        Progress(FormatText(kStrImportSkipped, KindTitle(), name));
    ++skipped_;
}

void TParser::ReportOverwritten(std::string_view name)
{
    Progress(FormatText(kStrImportOverwritten, KindTitle(), name));
}

int TParser::Word(TWords table, std::size_t field, std::string_view column, int lineNumber, std::string_view name)
{
    // `field` must be below FieldCount(); it is used unchecked. An empty field reads as 0 without
    // a note, and an unknown word reads as 0 with a note naming the table's first word.
    const std::string_view text = fields_[field];
    const int index = FindWord(table, text);
    if (index >= 0)
        return index;
    if (!text.empty())
        Note(lineNumber, name, FormatText(kStrImportUnknownWord, column, Shown(text), WordAt(table, 0)));
    return 0;
}

bool TParser::Existing(const std::string& name, bool& asked)
{
    asked = false;
    // The mode left by an earlier Answer decides without asking: OverwriteAll imports over the
    // existing record, and Never skips with a line.
    switch (mode_) {
    case TMode::OverwriteAll:
        overwrite_ = true;
        return true;
    case TMode::Never:
        SkipPending();
        return false;
    case TMode::Ask:
        break;
    }
    // In Ask mode the question is raised and false returned; the record stays pending until
    // Answer.
    Progress(FormatText(kStrImportExists, KindTitle(), name));
    owner_.EnableQuestion(true);
    asked = true;
    return false;
}

bool TParser::RoomFor(tagregistry& registry, int lineNumber, std::string_view name)
{
    // A first free id above 0 means the registry still has room.
    if (registry.FirstFreeId() > 0)
        return true;
    Refuse(lineNumber, name, FormatText(kStrImportCapacity, kind_));
    return false;
}

void TParser::SkipPending()
{
    // Reading waits while a question is pending, so the last split line's first field is the
    // pending record's name.
    ReportSkipped(fields_.empty() ? std::string_view() : fields_[0]);
}

void TParser::Answer(int button)
{
    // The question is closed first, and overwrite_ cleared, so only Yes and Yes All import.
    owner_.EnableQuestion(false);
    overwrite_ = false;
    switch (button) {
    case kAnswerYes:
        overwrite_ = true;
        break;
    case kAnswerYesAll:
        mode_ = TMode::OverwriteAll;
        overwrite_ = true;
        break;
    // No, and any unknown button id, only skip this record; Never also skips every later existing
    // record without asking.
    case kAnswerNever:
        mode_ = TMode::Never;
        break;
    default:
        break;
    }
    // overwrite_ stays set during ImportPending, which reads it through IsOverwrite.
    if (overwrite_)
        ImportPending();
    else
        SkipPending();
}
