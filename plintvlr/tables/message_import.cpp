/*
 * Gathers the lines of the "\Message" section into message tables and stores each table once it
 * has been read in full. A table is a run of lines that share a name, letter case aside. ParseLine
 * either adds a row to the current table or flushes it and starts a new one. Flush settles each
 * table in one place: a skipped table is dropped, a table with a recorded failure is refused at
 * that failure's line, and any other table goes to StoreTable. StoreTable adds the missing texts
 * to the pool and stores the pool, then saves the table and registers a new name. The per-table
 * state (gathering_, skip_, replacing_, failure_, rows_) lives from StartTable until Flush.
 */
#include "plintvlr/tables/message_import.h"

#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/tables/import_string_ids.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

// A line needs at least five tab-separated fields, indexed by the enum below: name, decimals, data
// type, value and text.
constexpr std::size_t kMessageFields = 5;
// The largest size of the pool's record, checked in StoreTable against the pool's current name
// bytes plus the texts a table adds.
constexpr std::size_t kLargestPoolRecord = 65535;
// The code TypeCode gives to any DataType word after the fifth.
constexpr std::int32_t kMsgTypeText = 127;

enum : std::size_t { kMName, kMDecimals, kMDataType, kMValue, kMText };

// The range of a value by the table's type: the integer types in their
// width; digital values are one byte, written signed or not.
void ValueRange(std::int32_t type, std::int64_t& lowest, std::int64_t& highest)
{
    switch (type) {
    case kMsgTypeUnsignedWord:
        lowest = 0;
        highest = std::numeric_limits<std::uint16_t>::max();
        break;
    case kMsgTypeSignedWord:
        lowest = std::numeric_limits<std::int16_t>::min();
        highest = std::numeric_limits<std::int16_t>::max();
        break;
    case kMsgTypeUnsignedDword:
        lowest = 0;
        highest = std::numeric_limits<std::uint32_t>::max();
        break;
    case kMsgTypeSignedDword:
        lowest = std::numeric_limits<std::int32_t>::min();
        highest = std::numeric_limits<std::int32_t>::max();
        break;
    // Any other code, 127 included, accepts -128 to 255.
    default:
        lowest = std::numeric_limits<std::int8_t>::min();
        highest = std::numeric_limits<std::uint8_t>::max();
        break;
    }
}

}  // namespace

TMessageTable::TMessageTable(TImportOwner& owner, Menv_registry* registry)
    : TParser(owner, kStrImportKindMessage), registry_(registry), pool_(kTextPoolCapacity)
{
    // With no registry given, the parser loads and owns one, and registry_ points into
    // ownRegistry_ for the parser's lifetime.
    if (!registry_) {
        ownRegistry_ = std::make_unique<Menv_registry>();
        ownRegistry_->Load();
        registry_ = ownRegistry_.get();
    }
    pool_.Load();
}

TMessageTable::~TMessageTable() = default;

void TMessageTable::Reload()
{
    // Afresh: a name or text loaded over itself would be taken for another.
    registry_->Clear();
    registry_->Load();
    pool_.Clear();
    pool_.Load();
}

std::int32_t TMessageTable::TypeCode(std::string_view word)
{
    const int index = FindWord(TWords::DataType, word);
    if (index < 0)
        return -1;
    // Word index 0 gives code 1 and index 4 gives code 5; every later word gives 127.
    return index <= 4 ? index + 1 : kMsgTypeText;
}

void TMessageTable::BeginSection()
{
    TParser::BeginSection();
    // No flush here: a table left gathering from before is dropped. The switched-off tracker is
    // cleared, so the first switched-off line of this section is counted again.
    gathering_ = false;
    rows_.clear();
    offTable_ = false;
    offName_.clear();
}

void TMessageTable::EndSection()
{
    // The last table of the section is ended only by this flush, so it must run before the totals
    // are shown.
    Flush();
    ShowTotals();
}

void TMessageTable::Abandon()
{
    // The rows after the last one read are unknown: no part of a table is stored.
    gathering_ = false;
    rows_.clear();
    ShowTotals();
}

void TMessageTable::SkipSwitchedOff(std::string_view name)
{
    // One count for each run of same-named lines: the names A, a, B, A count three tables, because
    // the second A follows another name.
    if (offTable_ && EqualsIgnoringCase(name, offName_))
        return;
    offTable_ = true;
    offName_ = std::string(name);
    CountSkipped();
}

bool TMessageTable::ParseLine(std::string_view line, int lineNumber)
{
    // In a switched-off section only the name field is looked at; the line is not split or
    // checked.
    if (IsSwitchedOff()) {
        SkipSwitchedOff(line.substr(0, line.find('\t')));
        return true;
    }
    Split(line);
    // A line with the current table's name is one more row of it, even after the table has failed
    // or been skipped, so its rows are never taken for a new table.
    if (gathering_ && EqualsIgnoringCase(Field(kMName), name_)) {
        AddRow(lineNumber);
        return true;
    }
    // The previous table is stored before StartTable overwrites the per-table state.
    Flush();
    StartTable(lineNumber);
    if (skip_ || !failure_.empty())
        return true;
    // A number of 0 means the name is new. If the registry has no room, the table is skipped
    // whole; Flush checks the room again at store time.
    number_ = registry_->Find(name_);
    if (number_ == 0) {
        if (!RoomFor(*registry_, lineNumber, name_))
            skip_ = true;
        return true;
    }
    // The result is false only when Existing asked a question. replacing_ is then left false here,
    // and ImportPending or SkipPending set replacing_ or skip_.
    bool asked = false;
    if (Existing(name_, asked))
        replacing_ = true;
    return !asked;
}

void TMessageTable::RefuseLine(std::string_view line, int lineNumber, int reasonId)
{
    if (IsSwitchedOff()) {
        SkipSwitchedOff(line.substr(0, line.find('\t')));
        return;
    }
    const std::string_view name = line.substr(0, line.find('\t'));
    // A refused line of the current table fails the whole table, keeping only its first failure,
    // rather than being refused on its own.
    if (gathering_ && EqualsIgnoringCase(name, name_)) {
        Fail(lineNumber, DbText(reasonId));
        return;
    }
    Flush();
    TParser::RefuseLine(line, lineNumber, reasonId);
}

void TMessageTable::StartTable(int lineNumber)
{
    // All per-table state is reset before the checks. A table that fails at its first line still
    // gathers its later rows, which AddRow ignores, and Flush refuses the table once.
    gathering_ = true;
    skip_ = replacing_ = false;
    failure_.clear();
    rows_.clear();
    number_ = 0;
    name_ = std::string(Field(kMName));
    firstLine_ = lineNumber;
    decimals_ = 0;
    type_ = kMsgTypeUnsignedWord;
    if (FieldCount() < kMessageFields) {
        Fail(lineNumber, DbText(kStrImportTooFewFields));
        return;
    }
    if (name_.empty()) {
        Fail(lineNumber, DbText(kStrImportNoName));
        return;
    }
    if (name_.size() > menv::kMaxName) {
        Fail(lineNumber, DbText(kStrImportNameTooLong));
        return;
    }
    std::int64_t decimals = 0;
    std::string error;
    // Decimal places must be a whole number from 0 to kMaxImportDecimals.
    if (!ReadWhole(Field(kMDecimals), "Decimal Places", 0, kMaxImportDecimals, decimals, error)) {
        Fail(lineNumber, error);
        return;
    }
    decimals_ = static_cast<std::uint8_t>(decimals);
    type_ = TypeCode(Field(kMDataType));
    // An unknown or empty DataType falls back to unsigned word. Only a non-empty unknown word gets
    // a note naming the first word as the one used.
    if (type_ < 0) {
        type_ = kMsgTypeUnsignedWord;
        if (!Field(kMDataType).empty())
            Note(lineNumber, name_,
                 FormatText(kStrImportUnknownWord, "DataType", Field(kMDataType), WordAt(TWords::DataType, 0)));
    }
    // The table's first line is also its first row.
    AddRow(lineNumber);
}

void TMessageTable::AddRow(int lineNumber)
{
    // Once a table has failed or is skipped, its rows are not read.
    if (skip_ || !failure_.empty())
        return;
    if (FieldCount() < kMessageFields) {
        Fail(lineNumber, DbText(kStrImportTooFewFields));
        return;
    }
    const std::string_view field = Field(kMValue);
    // A table without values is written as one line with an empty Value.
    if (field.find_first_not_of(" \t") == std::string_view::npos)
        return;
    Row row;
    std::string error;
    bool ok = true;
    // Floating point values are read as floats, without the table's decimals.
    if (type_ == kMsgTypeFloat) {
        float value = 0;
        ok = ReadFloat(field, "Value", value, error);
        row.value = value;
    } else {
        // The writer puts the decimals into the integer types only.
        std::int64_t lowest = 0;
        std::int64_t highest = 0;
        ValueRange(type_, lowest, highest);
        std::int64_t value = 0;
        // The integer types read the value scaled by decimals_ places within the type's range. Any
        // other code reads a whole number from -128 to 255.
        const bool integer = type_ >= kMsgTypeUnsignedWord && type_ <= kMsgTypeSignedDword;
        ok = integer ? ReadFixed(field, "Value", decimals_, lowest, highest, value, error)
                     : ReadWhole(field, "Value", lowest, highest, value, error);
        row.value = static_cast<long double>(value);
    }
    if (!ok) {
        Fail(lineNumber, error);
        return;
    }
    row.text = ExpandLineBreaks(Field(kMText));
    rows_.push_back(std::move(row));
}

void TMessageTable::Fail(int lineNumber, std::string reason)
{
    // Only the first failure is kept, with its line, and it is the one that Flush reports.
    if (!failure_.empty())
        return;
    failLine_ = lineNumber;
    failure_ = std::move(reason);
}

void TMessageTable::ImportPending()
{
    replacing_ = true;
}

void TMessageTable::SkipPending()
{
    ReportSkipped(name_);
    skip_ = true;
}

void TMessageTable::Flush()
{
    // Flush may run several times for one table, for example from ParseLine and then from
    // EndSection. Clearing gathering_ makes every call after the first do nothing.
    if (!gathering_)
        return;
    gathering_ = false;
    if (skip_)
        return;
    if (!failure_.empty()) {
        Refuse(failLine_, name_, failure_);
        return;
    }
    // A new name is checked for room again, because tables stored earlier in this section may have
    // taken registry slots through registry_->Add.
    if (!replacing_ && !RoomFor(*registry_, firstLine_, name_))
        return;
    // When not storing, a table that passed every check is counted as imported, and the pool and
    // registry are left untouched.
    if (!IsStoring()) {
        CountImported();
        return;
    }
    std::string reason;
    if (!StoreTable(reason)) {
        Refuse(firstLine_, name_, reason);
        return;
    }
    if (replacing_)
        ReportOverwritten(name_);
    CountImported();
}

bool TMessageTable::StoreTable(std::string& reason)
{
    // A replaced table keeps the number the registry found; a new table takes the registry's first
    // free id.
    const std::uint32_t number = replacing_ ? number_ : static_cast<std::uint32_t>(registry_->FirstFreeId());
    // The texts the pool lacks, each once, and what they add to record 118.
    std::vector<std::string> added;
    std::set<std::string_view> seen;
    // For example, with 1000 name bytes in the pool and the new texts "On" and "Off", bytes is 2 +
    // 1000 + 3 + 4 = 1009.
    std::size_t bytes = 2 + pool_.GetTotalNameLength();
    for (const Row& row : rows_) {
        // An empty text is a text of the pool too: a table names no offset
        // the pool lacks.
        if (pool_.Find(row.text) != 0 || !seen.insert(row.text).second)
            continue;
        added.push_back(row.text);
        bytes += row.text.size() + 1;
    }
    // The pool's count plus the texts added must stay below its capacity, and the record must fit
    // within 65535 bytes. Otherwise nothing is added.
    if (pool_.Count() + added.size() >= pool_.Capacity() || bytes > kLargestPoolRecord) {
        reason = DbText(kStrImportTextsFull);
        return false;
    }
    // The ids from Add are not kept; each row's number is looked up by its text when the entries
    // are written.
    for (const std::string& text : added) {
        std::uint32_t id = 0;
        pool_.Add(text, id);
    }
    // The texts are stored before the table that names them.
    if (!added.empty() && pool_.Store() != 0) {
        // If the pool cannot be stored, the new texts are taken out of the in-memory pool again.
        DropTexts(added);
        reason = DbText(kStrImportNotStored);
        return false;
    }
    menv table(&pool_, static_cast<std::int32_t>(number));
    table.SetName(name_);
    table.SetDecimals(decimals_);
    table.SetDataType(type_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int at = static_cast<int>(i);
        table.AddEntry();
        table.SetEntryValue(at, rows_[i].value);
        // Every row's text is in the pool by now, so Find returns the number that the row refers
        // to.
        table.SetEntryTextNumber(at, static_cast<std::int32_t>(pool_.Find(rows_[i].text)));
        // As the message table editor gives a new row.
        table.SetEntryFlag(at, 0);
    }
    if (!table.Save()) {
        // A record that still encodes means the save itself failed; a record that does not encode
        // means it holds too many rows.
        reason = DbText(table.EncodeRecord(true) ? kStrImportNotStored : kStrImportTooManyRows);
        // The new texts are removed and the pool is stored again without them, so a failed table
        // leaves no text behind.
        if (!added.empty()) {
            DropTexts(added);
            pool_.Store();
        }
        return false;
    }
    // A new name is registered only after its table has been saved.
    if (!replacing_) {
        std::uint32_t id = 0;
        registry_->Add(name_, id);
    }
    return true;
}

void TMessageTable::DropTexts(const std::vector<std::string>& added)
{
    // The texts are removed in the reverse of the order in which they were added.
    for (auto it = added.rbegin(); it != added.rend(); ++it)
        pool_.Remove(*it, 0);
}
