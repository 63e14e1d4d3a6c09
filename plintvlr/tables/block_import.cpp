/*
 * Turns each line of a "\Comm" or "\Overview" section into a comms block or overview group of the
 * open project. TNumberedParser::ParseLine splits the line, reads its number in 1 to the panel
 * model's limit, and lets the subclass Build the record into its own member. A new number is
 * imported at once. An existing one goes through Existing, and when that had to ask, the line
 * returns false and ImportPending later imports the record still held from it. Import counts the
 * record and, when storing, calls the subclass's Store, which acts on the last record Build made.
 */
#include "plintvlr/tables/block_import.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/tables/import_string_ids.h"

#include <array>

namespace {

// Fields per comms line; kCommsTitles and the field-index enum follow the same order.
constexpr std::size_t kCommsFields = 8;
constexpr std::size_t kOverviewFields = 12;
// The limit kinds given to qsGlobals::GetPanelLimit for the largest record number of each section.
constexpr int kLimitCommsBlocks = 0;
constexpr int kLimitOverviewGroups = 4;
// 32767 is 0x7FFF, so the stored address never reaches bit 15.
constexpr std::int64_t kMaxPanelAddress = 32767;  // bit 15 tells register from bit
// The largest count a 16-bit point count holds.
constexpr std::int64_t kMaxPoints = 65535;

// Field indices into a comms line, used with both Field and kCommsTitles.
enum : std::size_t {
    kCNumber, kCRemote, kCChannel, kCRegisterBit, kCPanelAddress, kCPoints, kCBlockType, kCFrequency,
};
constexpr std::array<std::string_view, kCommsFields> kCommsTitles = {
    "Number", "Remote Addr", "Inp1 Channel", "Register or Bit", "Quellstor Addr", "Num of Points", "Block Type",
    "Frequency"};
constexpr std::array<std::string_view, kOverviewFields> kOverviewTitles = {
    "Number",    "Overview group name", "Tag Name1", "Tag Name2", "Tag Name3", "Tag Name4",
    "Tag Name5", "Tag Name6",           "Tag Name7", "Tag Name8", "Tag Name9", "Tag Name10"};

adatabase& Db()
{
    return _QSglobals.GetDatabase();
}

}  // namespace

// --- TNumberedParser ------------------------------------------------------------

TNumberedParser::TNumberedParser(TImportOwner& owner, int kindId, const TImportProject& project,
                                 std::size_t fields, int limitKind)
    : TParser(owner, kindId), project_(project), fields_(fields), limitKind_(limitKind)
{
}

// Returns true when the line is finished, and false only when Existing asked about an overwrite.
bool TNumberedParser::ParseLine(std::string_view line, int lineNumber)
{
    // A switched-off section reads nothing and counts each line as skipped.
    if (IsSwitchedOff()) {
        CountSkipped();
        return true;
    }
    // A line that does not split into the section's fields is dropped, and parsing goes on with
    // the next line.
    if (!SplitFields(line, lineNumber, fields_))
        return true;
    name_ = Field(0);
    line_ = lineNumber;
    // Numbers run from 1: 0 and below are no record's number.
    const int limit = qsGlobals::GetPanelLimit(project_.panelType, limitKind_);
    std::int64_t number = 0;
    std::string error;
    if (!ReadWhole(Field(0), "Number", 1, limit, number, error) || number == 0) {
        // When ReadWhole gives no error text, the refusal states the range 1 to limit instead.
        Refuse(lineNumber, name_, error.empty() ? FormatText(kStrImportOutOfRange, "Number", name_, 1, limit) : error);
        return true;
    }
    // Build refuses the line itself, so no message is needed here.
    if (!Build(lineNumber, static_cast<std::uint16_t>(number)))
        return true;
    // Whether this is an overwrite is fixed from the list before anything is stored, so Import can
    // report it afterwards.
    SetOverwrite(Exists(static_cast<std::uint16_t>(number)));
    if (!IsOverwrite()) {
        Import();
        return true;
    }
    bool asked = false;
    if (Existing(name_, asked))
        Import();
    // False tells the caller the line waits on the question asked by Existing.
    return !asked;
}

void TNumberedParser::ImportPending()
{
    Import();
}

void TNumberedParser::Import()
{
    // When not storing, the record is counted as imported and neither the database nor the lists
    // change.
    if (!IsStoring()) {
        CountImported();
        return;
    }
    if (!Store()) {
        Refuse(line_, name_, DbText(kStrImportNotStored));
        return;
    }
    // Overwrites are reported only after a successful store.
    if (IsOverwrite())
        ReportOverwritten(name_);
    CountImported();
}

// --- TCommsBlock ----------------------------------------------------------------

TCommsBlock::TCommsBlock(TImportOwner& owner, const TImportProject& project)
    : TNumberedParser(owner, kStrImportKindComms, project, kCommsFields, kLimitCommsBlocks)
{
}

// Both numeric fields are read before anything else, so a bad panel address or point count refuses
// the line before any word lookup or database query.
bool TCommsBlock::Build(int lineNumber, std::uint16_t number)
{
    std::string error;
    std::int64_t panelAddress = 0;
    std::int64_t points = 0;
    if (!ReadWhole(Field(kCPanelAddress), kCommsTitles[kCPanelAddress], 0, kMaxPanelAddress, panelAddress, error) ||
        !ReadWhole(Field(kCPoints), kCommsTitles[kCPoints], 0, kMaxPoints, points, error)) {
        Refuse(lineNumber, name_, error);
        return false;
    }
    // Looks up a field's index in a word table, passing the field's title, line and name so that
    // Word can report on it.
    auto word = [&](TWords table, std::size_t field) {
        return Word(table, field, kCommsTitles[field], lineNumber, name_);
    };
    const int channel = word(TWords::Channel, kCChannel);
    // The channel word selects the project's protocol for that channel, and that protocol is then
    // stored in the block.
    const int protocol = project_.Protocol(channel);
    // A new block does not take the number of one deleted while something
    // still names it: the line is refused, saying what names it.
    if (!Exists(number)) {
        const std::vector<std::string> holders = Db().HoldersOfNumber(kTableCommsBlocks, number);
        if (!holders.empty()) {
            Refuse(lineNumber, name_, FormatText(kStrImportNumberHeld, holders.front()));
            return false;
        }
    }
    // Starting from a fresh block of this number means no value from an earlier line carries over.
    block_ = cbClass(number);
    block_.SetProtocol(static_cast<std::uint8_t>(protocol));
    block_.SetFrequencyIndex(word(TWords::Frequency, kCFrequency));
    // The block type index is read against the channel, so the channel must be known first.
    block_.SetTypeIndex(word(TWords::BlockType, kCBlockType), channel);
    // "R" is a register; "B" and anything else a bit.
    block_.SetPanelAddress(static_cast<std::uint16_t>(panelAddress),
                           FindWord(TWords::RegisterBit, Field(kCRegisterBit)) == 1);
    block_.SetPointCount(static_cast<std::uint16_t>(points));
    const std::string_view remote = Unquoted(Field(kCRemote));
    // A remote address that does not parse through the protocol is cleared and noted, and the
    // block is still imported without it.
    if (!remote.empty() && !block_.ParseRemoteAddress(remote, protocol)) {
        block_.SetRemoteAddress({});
        Note(lineNumber, name_, FormatText(kStrImportAddressLeftOut, kCommsTitles[kCRemote], Field(kCRemote)));
    }
    return true;
}

bool TCommsBlock::Exists(std::uint16_t number) const
{
    return GetCbList().Contains(number);
}

bool TCommsBlock::Store()
{
    return GetCbList().Update(Db(), block_) == DF_OK;
}

// --- TOverviewGroup -------------------------------------------------------------

TOverviewGroup::TOverviewGroup(TImportOwner& owner, const TImportProject& project)
    : TNumberedParser(owner, kStrImportKindOverview, project, kOverviewFields, kLimitOverviewGroups)
{
}

// Only the first GetOverviewGroupMembers tag fields are read, from field 2 on. An empty field
// leaves its member as a fresh group has it.
bool TOverviewGroup::Build(int lineNumber, std::uint16_t number)
{
    group_ = ovClass(number);
    group_.SetName(Field(1));
    const int members = PanelModelOf(project_.panelType).GetOverviewGroupMembers();
    for (int i = 0; i < members; ++i) {
        const std::size_t column = 2 + static_cast<std::size_t>(i);
        const std::string_view tag = Field(column);
        if (tag.empty())
            continue;
        const std::uint16_t reference = TagNameToRef(tag);
        // An unknown tag name is noted, and its member is still set to reference 0.
        if (reference == 0)
            Note(lineNumber, name_, FormatText(kStrImportNoSuchTag, kOverviewTitles[column], tag));
        group_.SetMember(i, reference);
    }
    return true;
}

bool TOverviewGroup::Exists(std::uint16_t number) const
{
    return GetOvList().Contains(number);
}

bool TOverviewGroup::Store()
{
    // The list changes only after the database save succeeds.
    if (group_.Save(Db()) != DF_OK)
        return false;
    // In place: an open editor may hold the list's group.
    OvList& list = GetOvList();
    if (ovClass* held = list.Find(group_.GetNumber()))
        held->CopyFrom(group_);
    else
        list.Add(group_);
    return true;
}
