/*
 * Reads the report's analog and digital tag lines into the open project's tag records. ParseLine
 * splits a line, checks its name and looks it up in the registry of its kind, then hands the line
 * to the derived Build, which assembles the whole tag in its `tag_` member. A new name is imported
 * at once if the registry has room; an existing one goes through Existing, which may ask a
 * question first, and ImportPending picks the import up again. Import then picks the number, calls
 * the derived Store, and adds a new name to the registry only after the record is written.
 * TWordTag also reserves a run of internal memory for the tag; TBitTag needs none.
 */
#include "plintvlr/tables/tag_import.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/tables/import_string_ids.h"

#include <array>
#include <bit>
#include <limits>
#include <span>
#include <vector>

namespace {

// The number of columns a line is split into; each equals the count of names in its enum below and
// sizes its title array.
constexpr std::size_t kAnalogFields = 23;
constexpr std::size_t kDigitalFields = 21;

// The protocols on which a Signed Word tag may scale linearly.
constexpr int kLinearProtocol1 = 9;
constexpr int kLinearProtocol2 = 141;

// Kept as 64-bit so that both ranges fit one type: unsigned reads allow 0..4294967295, signed ones
// -2147483648..2147483647.
constexpr std::int64_t kUnsignedHighest = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t kSignedLowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kSignedHighest = std::numeric_limits<std::int32_t>::max();

adatabase& Db()
{
    return _QSglobals.GetDatabase();
}

// Analog columns.
enum : std::size_t {
    // Column positions in line order, so they can index both Field and kAnalogTitles; kAName is 0,
    // the column CheckName reads.
    kAName, kAInput, kAInputChannel, kAOutput, kAOutputChannel, kARefresh, kAFrequency, kAReadAfterWrite,
    kAUnits, kADataType, kARecipe, kADecimals, kATextLength, kAScaling, kALinear, kAExtUpper, kAExtLower,
    kAIntUpper, kAIntLower, kAAlarmType, kAPrint, kAAlarmUpper, kAAlarmLower,
};
// The column titles put into refusal and note texts, indexed by the enum above, so the two lists
// must stay in the same order.
constexpr std::array<std::string_view, kAnalogFields> kAnalogTitles = {
    "Tag Name",       "Input",        "Inp1 Channel",  "Output",         "Output Channel", "Refresh",
    "Frequency",      "Rd after Wrt", "Units",         "DataType",       "Recipe Tag",     "Decimal Places",
    "TxtDataLength",  "Scaling",      "LinearValueExt", "External Upr",  "External Lwr",   "Internal Upr",
    "Internal Lwr",   "Alarms Type",  "Print alarms",  "Alarms Upr Lmt", "Alarms Lwr Lmt"};

// Digital columns.
enum : std::size_t {
    kDName, kDInput1, kDInput1Channel, kDInput2, kDInput2Channel, kDOutput, kDOutputChannel, kDRecipe,
    kDRefresh, kDFrequency, kDReadAfterWrite, kDStatus0, kDAlarm0, kDStatus1, kDAlarm1, kDStatus2, kDAlarm2,
    kDStatus3, kDAlarm3, kDEvent, kDPrint,
};
constexpr std::array<std::string_view, kDigitalFields> kDigitalTitles = {
    "Tag Name",     "Input_1",      "Inp1 Channel", "Input_2",      "Inp2 Channel", "Output",
    "Output Channel", "Recipe Tag", "Refresh",      "Frequency",    "Rd after Wrt", "Status 0",
    "Stat Alm0 On", "Status 1",     "Stat Alm1 On", "Status 2",     "Stat Alm2 On", "Status 3",
    "Stat Alm3 On", "Event On",     "Print alarms"};

}  // namespace

// Ports 1 and 2 fill protocolA and protocolB, which Protocol returns for channel index 0 and 1;
// the code from the port reads is not checked.
TImportProject TImportProject::Read()
{
    TImportProject project;
    int code = 0;
    project.protocolA = Db().GetPortProtocol(1, code);
    project.protocolB = Db().GetPortProtocol(2, code);
    project.portTable = HasPortTable();
    project.panelType = Db().GetPanelType();
    return project;
}

// --- TTagParser -----------------------------------------------------------------

TTagParser::TTagParser(TImportOwner& owner, int kindId, const TImportProject& project, bool digital,
                       std::size_t fields)
    : TParser(owner, kindId), project_(project), digital_(digital), fields_(fields)
{
}

// A name longer than kMaxTagName is refused rather than cut, and the refusal carries the name as
// read.
bool TTagParser::CheckName(int lineNumber)
{
    name_ = Field(0);
    if (name_.empty()) {
        Refuse(lineNumber, name_, DbText(kStrImportNoName));
        return false;
    }
    // Names are keys: a name cut to its length could meet another one.
    if (name_.size() > kMaxTagName) {
        Refuse(lineNumber, name_, DbText(kStrImportNameTooLong));
        return false;
    }
    return true;
}

// `format` must not be empty, since its first character is passed on. If either the parse or the
// conversion to the stored form fails, false is returned and address i of the tag is left as it
// was.
bool TTagParser::ReadAddress(tagbase& tag, int i, std::size_t field, int channelIndex, std::string_view format)
{
    std::array<std::uint8_t, kMaxPlcAddressBytes + 4> bytes{};
    int length = 0;
    int kind = kAddressInvalid;
    const int protocol = project_.Protocol(channelIndex);
    if (!ParseTagAddress(Unquoted(Field(field)), bytes, length, kind, format, protocol))
        return false;
    // Taken only in the form the tag editor would store it, and only when
    // that form reads back: an import stores nothing the editor would not.
    std::vector<std::uint8_t> stored;
    if (!StoredTagAddress(kind, std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(length)),
                          format.front(), protocol, stored))
        return false;
    tag.SetAddress(i, stored.data(), stored.size(), kind);
    return true;
}

// The channel is stored one above its index, so index 0 is stored as 1 and index 1 as 2. Only
// PLC-kind addresses in a project with a port table get it.
void TTagParser::SetChannel(tagbase& tag, int i, int channelIndex)
{
    if (!project_.portTable || tag.Address(i).GetKind() != kAddressPlc)
        return;
    tag.SetAddressChannel(i, static_cast<std::uint8_t>(channelIndex + 1));
    tag.SetFlag(kTagFlagChannels);
}

// True means the reader goes on with the next line; false means a question is pending. Every
// refusal here still returns true, because the line is done with.
bool TTagParser::ParseLine(std::string_view line, int lineNumber)
{
    if (IsSwitchedOff()) {
        CountSkipped();
        return true;
    }
    if (!SplitFields(line, lineNumber, fields_) || !CheckName(lineNumber))
        return true;
    // Kept for Import, which can run later from ImportPending without a line number.
    line_ = lineNumber;
    tagregistry* registry = digital_ ? static_cast<tagregistry*>(Db().GetDigitalRegistry())
                                     : static_cast<tagregistry*>(Db().GetAnalogRegistry());
    if (!registry) {
        Refuse(lineNumber, name_, DbText(kStrImportNotStored));
        return true;
    }
    // A number of 0 means the name is not in this registry.
    number_ = registry->Find(name_);
    // One name names one tag: a line of one kind does not make a second
    // tag beside the other kind's of that name.
    if (number_ == 0 && registry->NameTaken(name_)) {
        Refuse(lineNumber, name_, DbText(kStrImportNameOfOtherKind));
        return true;
    }
    // The program's own read-only tag: its line has no read-only flag to give back.
    if (number_ != 0 && IsSystemTag(number_)) {
        Refuse(lineNumber, name_, DbText(kStrImportSystemTag));
        return true;
    }
    if (!Build(lineNumber))
        return true;
    // Recorded here because Import reads IsOverwrite to decide between a fresh number and number_.
    SetOverwrite(number_ != 0);
    if (number_ == 0) {
        if (RoomFor(*registry, lineNumber, name_))
            Import();
        return true;
    }
    // When Existing asks, name_, number_, line_ and the built tag stay in the members, and
    // returning false pauses the reader until ImportPending imports them.
    bool asked = false;
    if (Existing(name_, asked))
        Import();
    return !asked;
}

void TTagParser::ImportPending()
{
    Import();
}

// With storing off the record still counts as imported, so a dry run gives the same totals. A
// record that fails here is refused and not counted.
void TTagParser::Import()
{
    if (!IsStoring()) {
        CountImported();
        return;
    }
    tagregistry* registry = digital_ ? static_cast<tagregistry*>(Db().GetDigitalRegistry())
                                     : static_cast<tagregistry*>(Db().GetAnalogRegistry());
    const bool replacing = IsOverwrite();
    std::uint32_t number = number_;
    // A new tag takes the registry's first free number at store time, not at parse time. If there
    // is none (0 or less), RoomFor is called again with the kept line and name, and nothing is
    // stored.
    if (!replacing) {
        const std::int32_t free = registry->FirstFreeId();
        if (free <= 0) {
            RoomFor(*registry, line_, name_);
            return;
        }
        number = static_cast<std::uint32_t>(free);
    }
    std::string reason;
    if (!Store(number, replacing, reason)) {
        Refuse(line_, name_, reason);
        return;
    }
    if (replacing) {
        ReportOverwritten(name_);
    } else {
        // Named only now that the record is there: listeners hear of a tag
        // that exists.
        std::uint32_t id = 0;
        registry->Add(name_, id);
    }
    CountImported();
}

// --- TWordTag --------------------------------------------------------------------

TWordTag::TWordTag(TImportOwner& owner, const TImportProject& project)
    : TTagParser(owner, kStrImportKindAnalog, project, false, kAnalogFields)
{
}

// Fills raw[0..count-1] one column at a time, and the first bad column refuses the whole line. A
// float limit is kept as its bit pattern. Integer types up to kTypeSignedDword are range-checked
// by signedness and then kept as two's complement, so a Signed Word limit of -5 is stored as
// 0xFFFFFFFB. Any other type leaves 0 and passes.
bool TWordTag::ReadLimits(std::size_t first, std::uint32_t* raw, int count, int decimals, bool fixed)
{
    const std::uint8_t type = tag_.GetDataType();
    for (int i = 0; i < count; ++i) {
        const std::size_t column = first + static_cast<std::size_t>(i);
        std::string error;
        bool ok = true;
        raw[i] = 0;
        if (type == kTypeFloat) {
            float value = 0;
            ok = ReadFloat(Field(column), kAnalogTitles[column], value, error);
            raw[i] = std::bit_cast<std::uint32_t>(value);
        } else if (type <= kTypeSignedDword) {
            const bool isSigned = type == kTypeSignedWord || type == kTypeSignedDword;
            const std::int64_t lowest = isSigned ? kSignedLowest : 0;
            const std::int64_t highest = isSigned ? kSignedHighest : kUnsignedHighest;
            std::int64_t value = 0;
            ok = fixed ? ReadFixed(Field(column), kAnalogTitles[column], decimals, lowest, highest, value, error)
                       : ReadWhole(Field(column), kAnalogTitles[column], lowest, highest, value, error);
            raw[i] = static_cast<std::uint32_t>(value);
        }
        if (!ok) {
            Refuse(line_, name_, error);
            return false;
        }
    }
    return true;
}

// Starts from an empty atag, so nothing carries over from the previous line. Decimals must lie in
// 0..kMaxImportDecimals and text length in 0..kMaxTagName.
bool TWordTag::Build(int lineNumber)
{
    tag_ = atag();
    std::string error;
    std::int64_t decimals = 0;
    std::int64_t textLength = 0;
    if (!ReadWhole(Field(kADecimals), kAnalogTitles[kADecimals], 0, kMaxImportDecimals, decimals, error) ||
        !ReadWhole(Field(kATextLength), kAnalogTitles[kATextLength], 0, kMaxTagName, textLength, error)) {
        Refuse(lineNumber, name_, error);
        return false;
    }
    // These helpers bind each column's title, the line number and the name, so a bad word or
    // yes/no is reported against its column.
    auto word = [&](TWords table, std::size_t field) {
        return Word(table, field, kAnalogTitles[field], lineNumber, name_);
    };
    auto yes = [&](std::size_t field) { return YesNo(field, kAnalogTitles[field], lineNumber, name_); };

    tag_.SetName(name_);
    tag_.SetRecipeTag(yes(kARecipe));
    // "Digital" is no analog type: the tag keeps Unsigned Word.
    tag_.SetDataType(static_cast<std::uint8_t>(word(TWords::DataType, kADataType)));
    // Read back from the tag, so the checks below use the type it kept rather than the column's
    // word.
    const std::uint8_t type = tag_.GetDataType();
    tag_.SetRefresh(static_cast<std::uint8_t>(word(TWords::Refresh, kARefresh)));
    tag_.SetFrequencyIndex(word(TWords::Frequency, kAFrequency));
    tag_.SetDecimals(static_cast<std::uint8_t>(decimals));
    tag_.SetUnits(Field(kAUnits));
    const int inputChannel = word(TWords::Channel, kAInputChannel);
    const int outputChannel = word(TWords::Channel, kAOutputChannel);

    if (yes(kAScaling)) {
        std::uint32_t raw[4] = {};  // external upper, external lower, internal upper, internal lower
        // External limits are read as whole numbers. Internal limits are read as fixed-point with
        // the tag's decimal places, so with 2 decimals "12.5" stands for 1250 if ReadFixed scales
        // by the decimals.
        if (!ReadLimits(kAExtUpper, raw, 2, 0, false) || !ReadLimits(kAIntUpper, raw + 2, 2, int(decimals), true))
            return false;
        tag_.SetScaleRange(raw[0], raw[1], raw[2], raw[3]);
        const bool linearProtocol = project_.protocolA == kLinearProtocol1 || project_.protocolA == kLinearProtocol2 ||
                                    project_.protocolB == kLinearProtocol1 || project_.protocolB == kLinearProtocol2;
        // Linear scaling needs all three: the column says yes, the type is Signed Word, and either
        // channel runs one of the two protocols above. Anything else is stored as 'A'.
        const bool linear = yes(kALinear) && type == kTypeSignedWord && linearProtocol;
        tag_.SetScaling(linear ? kScalingLinear : 'A');
        tag_.SetFlag(kAtagScaling);
    }

    const int alarm = word(TWords::AlarmType, kAAlarmType);
    if (alarm > 0) {
        // Alarm type n becomes the nth letter, upper case when alarms print, so type 2 gives 'B'
        // with printing and 'b' without.
        const char letter = static_cast<char>((yes(kAPrint) ? 'A' : 'a') + alarm - 1);
        std::uint32_t raw[2] = {};
        if (!ReadLimits(kAAlarmUpper, raw, 2, int(decimals), true))
            return false;
        tag_.SetAlarmType(static_cast<std::uint8_t>(letter));
        tag_.SetAlarmLimits(raw[0], raw[1]);
        tag_.SetFlag(kAtagAlarm);
    }

    // A recipe tag has no input: the panel's recipe writes it.
    if (tag_.IsRecipeTag()) {
        // Address 0 is set empty but of PLC kind.
        tag_.SetAddress(0, nullptr, 0, kAddressPlc);
    } else if (!ReadAddress(tag_, 0, kAInput, inputChannel, kAnalogRegisterFormat)) {
        Refuse(lineNumber, name_, FormatText(kStrImportNoInput, kAnalogTitles[kAInput], Field(kAInput)));
        return false;
    } else {
        SetChannel(tag_, 0, inputChannel);
    }

    if (!Unquoted(Field(kAOutput)).empty()) {
        if (ReadAddress(tag_, kOutputAddress, kAOutput, outputChannel, kAnalogRegisterFormat)) {
            tag_.SetReadAfterWrite(yes(kAReadAfterWrite) ? 1 : 0);
            tag_.SetFlag(kAtagOutput);
            SetChannel(tag_, kOutputAddress, outputChannel);
        } else {
            // A bad output address only drops the output with a note; a bad input refuses the
            // line.
            Note(lineNumber, name_, FormatText(kStrImportAddressLeftOut, kAnalogTitles[kAOutput], Field(kAOutput)));
        }
    }

    // The internal run's length in registers comes from the type and, for text, the text length;
    // text tags are sized in other units than words (inWords_ false).
    size_ = static_cast<std::uint32_t>(atag::RegistersForType(type, static_cast<int>(textLength)));
    inWords_ = type != kTypeText;
    return true;
}

bool TWordTag::IsSystemTag(std::uint32_t number)
{
    atag stored;
    // A record that cannot be read counts as no system tag.
    return stored.Read(static_cast<std::int32_t>(number)) && stored.IsSystemTag();
}

// The old run is freed before the new one is allocated, so the replacement may reuse its space. If
// allocating or writing fails, the new run is freed and the old start and size are reserved again.
// For example, a tag holding 2 registers at 100 that now needs 4 gets 100..101 back if the write
// fails.
bool TWordTag::Store(std::uint32_t number, bool replacing, std::string& reason)
{
    Atag_registry& registry = *Db().GetAnalogRegistry();
    // The run the tag has now, given back exactly when the replacement fails.
    std::uint32_t oldStart = 0;
    std::uint32_t oldSize = 0;
    bool oldInWords = true;
    const bool hadRun = replacing && registry.GetInternal(number, oldStart, oldSize);
    if (hadRun) {
        atag stored;
        if (stored.Read(static_cast<std::int32_t>(number)))
            oldInWords = stored.GetDataType() != kTypeText;
        registry.FreeInternal(number, oldInWords);
    }
    auto restore = [&] {
        if (hadRun)
            registry.ReserveInternal(number, oldStart, oldSize, oldInWords);
    };
    const std::int32_t start = registry.AllocateInternal(number, size_, inWords_);
    if (start < 0) {
        restore();
        reason = DbText(kStrImportMemoryFull);
        return false;
    }
    tag_.SetInternalAddress(static_cast<std::uint32_t>(start), static_cast<std::uint8_t>(size_));
    if (!tag_.Write(number)) {
        registry.FreeInternal(number, inWords_);
        restore();
        reason = DbText(kStrImportNotStored);
        return false;
    }
    return true;
}

// --- TBitTag ---------------------------------------------------------------------

TBitTag::TBitTag(TImportOwner& owner, const TImportProject& project)
    : TTagParser(owner, kStrImportKindDigital, project, true, kDigitalFields)
{
}

// Builds the digital tag in the same order as the analog one: alarm check first, then the input,
// the second input, the alarm flags and the output.
bool TBitTag::Build(int lineNumber)
{
    tag_ = dtag();
    auto word = [&](TWords table, std::size_t field) {
        return Word(table, field, kDigitalTitles[field], lineNumber, name_);
    };
    auto yes = [&](std::size_t field) { return YesNo(field, kDigitalTitles[field], lineNumber, name_); };

    // Every yes/no is read before the refusal check, so bad values in these columns are reported
    // even when the line is then refused.
    const bool event = yes(kDEvent);
    const bool alarms[4] = {yes(kDAlarm0), yes(kDAlarm1), yes(kDAlarm2), yes(kDAlarm3)};
    // No letter stands for all four: the tag would be stored without an alarm.
    if (!event && alarms[0] && alarms[1] && alarms[2] && alarms[3]) {
        Refuse(lineNumber, name_, DbText(kStrImportFourAlarms));
        return false;
    }
    tag_.SetName(name_);
    tag_.SetRecipeTag(yes(kDRecipe));
    tag_.SetRefresh(static_cast<std::uint8_t>(word(TWords::Refresh, kDRefresh)));
    tag_.SetFrequencyIndex(word(TWords::Frequency, kDFrequency));
    const int channel1 = word(TWords::Channel, kDInput1Channel);
    const int channel2 = word(TWords::Channel, kDInput2Channel);
    const int outputChannel = word(TWords::Channel, kDOutputChannel);

    if (tag_.IsRecipeTag()) {
        tag_.SetAddress(0, nullptr, 0, kAddressPlc);
    } else if (!ReadAddress(tag_, 0, kDInput1, channel1, kDigitalRegisterFormat)) {
        Refuse(lineNumber, name_, FormatText(kStrImportNoInput, kDigitalTitles[kDInput1], Field(kDInput1)));
        return false;
    } else {
        SetChannel(tag_, 0, channel1);
    }
    // A recipe tag keeps its state texts too: the Alarm page keeps them.
    tag_.SetStatusText0(Field(kDStatus0));
    // Status texts 0 and 1 are always set; 2 and 3 only come with a second input that reads.
    tag_.SetStatusText1(Field(kDStatus1));

    if (!Unquoted(Field(kDInput2)).empty()) {
        if (ReadAddress(tag_, 1, kDInput2, channel2, kDigitalRegisterFormat)) {
            tag_.SetStatusText2(Field(kDStatus2));
            tag_.SetStatusText3(Field(kDStatus3));
            tag_.SetFlag(kDtagSecondInput);
            SetChannel(tag_, 1, channel2);
        } else {
            Note(lineNumber, name_, FormatText(kStrImportAddressLeftOut, kDigitalTitles[kDInput2], Field(kDInput2)));
        }
    }

    // The alarm flags are set whether or not a second input was taken.
    tag_.SetAlarmFlags(event, alarms[0], alarms[1], alarms[2], alarms[3], yes(kDPrint));

    if (!Unquoted(Field(kDOutput)).empty()) {
        if (ReadAddress(tag_, kOutputAddress, kDOutput, outputChannel, kDigitalRegisterFormat)) {
            tag_.SetReadAfterWrite(yes(kDReadAfterWrite) ? 1 : 0);
            tag_.SetFlag(kDtagOutput);
            SetChannel(tag_, kOutputAddress, outputChannel);
        } else {
            Note(lineNumber, name_, FormatText(kStrImportAddressLeftOut, kDigitalTitles[kDOutput], Field(kDOutput)));
        }
    }
    return true;
}

bool TBitTag::IsSystemTag(std::uint32_t number)
{
    dtag stored;
    return stored.Read(static_cast<std::int32_t>(number)) && stored.IsSystemTag();
}

// Digital tags take no run of memory: the internal address is assigned from the number alone, so
// replacing needs no undo and its flag is unused.
bool TBitTag::Store(std::uint32_t number, bool, std::string& reason)
{
    tag_.AssignInternalAddress(number);
    if (tag_.Write(number))
        return true;
    reason = DbText(kStrImportNotStored);
    return false;
}
