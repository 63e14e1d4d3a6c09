/*
 * Implements the analog tag, whose setters keep scale and alarm limits as raw 32-bit words
 * whatever the data type; the formatting and range methods read those words back by dataType_ as
 * unsigned, signed or float, dividing the integer types by ten to the power of decimals_.
 * PackRecord and UnpackRecord write and read the record in one fixed field order, with the scaling
 * and alarm blocks present only when their flag bits are set. Write, Read and Delete hand the tag
 * to the shared tag-record helpers with table 1. GetColumnText builds the browse row's texts, and
 * EnsureCommsErrTag adds tag 99 or clears its system mark depending on the panel type.
 */
#include "plintvlr/db/atag.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/float_text.h"
#include "plintvlr/db/frequency_codes.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_project.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tag_registry.h"

#include <array>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The project table that holds analog tag records, passed to the shared write, read and delete
// helpers.
constexpr int kAnalogTable = 1;
// The addresses whose channels the channel byte holds.
constexpr std::array<int, 2> kChannelAddresses = {0, kOutputAddress};
// Register 499, where the panel keeps its communications error.
constexpr std::array<std::uint8_t, 4> kCommsErrRegister = {0xF3, 0x01, 0x00, 0x00};

// One title string id per browse column, in the order GetColumnText answers columns 0 to 22.
constexpr std::array<int, kAtagColumnCount> kColumnTitles = {
    kStrColTagName,     kStrColInput,        kStrColInp1Channel,    kStrColOutput,      kStrColOutputChannel,
    kStrColRefresh,     kStrColFrequency,    kStrColRdAfterWrt,     kStrColUnits,       kStrColDataType,
    kStrColRecipeTag,   kStrColDecimalPlaces, kStrColTxtDataLength, kStrColScaling,     kStrColLinearValueExt,
    kStrColExternalUpr, kStrColExternalLwr,  kStrColInternalUpr,    kStrColInternalLwr, kStrColAlarmsType,
    kStrColPrintAlarms, kStrColAlarmsUprLmt, kStrColAlarmsLwrLmt};

// Ten to the power of decimals in long double, used to turn stored integers into real values; e.g.
// 2 gives 100.
long double PowerOfTen(int decimals)
{
    return std::pow(10.0L, static_cast<long double>(decimals));
}

std::string Printf(const char* format, auto... values)
{
    // The first call only measures the text; a length of zero or less (empty text or a format
    // error) gives an empty string.
    const int n = std::snprintf(nullptr, 0, format, values...);
    if (n <= 0)
        return {};
    // One byte more for the NUL that snprintf writes, cut off again by the resize.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

// Alarm types are letters: 'A' to 'G' in either case pick one of seven consecutive text ids from
// kStrAlarmHighLow, so 'c' and 'C' both give kStrAlarmHighLow + 2; any other byte reads as no
// alarm.
std::string AlarmTypeText(std::uint8_t type)
{
    const int letter = std::toupper(type);
    if (letter >= 'A' && letter <= 'G')
        return DbText(kStrAlarmHighLow + (letter - 'A'));
    return DbText(kStrAlarmNone);
}

}  // namespace

std::string InsertDecimalPoint(std::string_view text, int decimals)
{
    if (decimals <= 0 || text.find('.') != std::string_view::npos)
        return std::string(text);
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    std::string digits(text);
    // At least one digit must stand before the point; e.g. "-5" with 2 decimals: the sign is set
    // aside, "5" is padded to "005", becomes "0.05" and is returned as "-0.05".
    const auto need = static_cast<std::size_t>(decimals) + 1;
    if (digits.size() < need)
        digits.insert(0, need - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
    return sign + digits;
}

atag::atag()
{
    SetAddressChannel(1, 0);
}

void atag::Reset()
{
    ResetCommon();
    // Reset repeats the constructor's channel setting so a reset tag matches a new one.
    SetAddressChannel(1, 0);
    // Every analog field is cleared here; the common tag fields were reset by ResetCommon just
    // before.
    dataType_ = decimals_ = size1_ = size2_ = scaling_ = alarmType_ = 0;
    start1_ = start2_ = 0;
    units_.clear();
    extUpper_ = extLower_ = intUpper_ = intLower_ = alarmUpper_ = alarmLower_ = 0;
}

void atag::SetRecipeTag(bool on)
{
    if (on)
        SetFlag(kAtagRecipe);
    else
        ClearFlag(kAtagRecipe);
}

void atag::SetDataType(std::uint8_t type)
{
    // A type above kTypeText is dropped and the previous type stays.
    if (type <= kTypeText)
        dataType_ = type;
}

void atag::GetUnits(char* buffer, std::size_t n) const
{
    if (units_.empty()) {
        std::memset(buffer, 0, n);
        return;
    }
    CopyTagText(units_, buffer, n);
}

void atag::SetUnits(std::string_view units)
{
    units_.assign(TagText(units, kMaxUnits));
}

void atag::SetScaleRange(std::uint32_t extUpper, std::uint32_t extLower, std::uint32_t intUpper,
                         std::uint32_t intLower)
{
    extUpper_ = extUpper;
    extLower_ = extLower;
    intUpper_ = intUpper;
    intLower_ = intLower;
}

void atag::SetScaleRange(std::int32_t extUpper, std::int32_t extLower, std::int32_t intUpper, std::int32_t intLower)
{
    // The signed values keep their two's-complement bits, so -1 is stored as 0xFFFFFFFF and
    // FormatRaw shows it as -1 again for the signed types.
    SetScaleRange(static_cast<std::uint32_t>(extUpper), static_cast<std::uint32_t>(extLower),
                  static_cast<std::uint32_t>(intUpper), static_cast<std::uint32_t>(intLower));
}

void atag::SetScaleRange(float extUpper, float extLower, float intUpper, float intLower)
{
    // The float's bit pattern is stored, not a converted integer, so 1.5f reads back as 1.5 only
    // while dataType_ is kTypeFloat.
    SetScaleRange(std::bit_cast<std::uint32_t>(extUpper), std::bit_cast<std::uint32_t>(extLower),
                  std::bit_cast<std::uint32_t>(intUpper), std::bit_cast<std::uint32_t>(intLower));
}

void atag::SetAlarmLimits(std::uint32_t upper, std::uint32_t lower)
{
    alarmUpper_ = upper;
    alarmLower_ = lower;
}

// Same raw-bit conversions as the scale-range overloads above.
void atag::SetAlarmLimits(std::int32_t upper, std::int32_t lower)
{
    SetAlarmLimits(static_cast<std::uint32_t>(upper), static_cast<std::uint32_t>(lower));
}

void atag::SetAlarmLimits(float upper, float lower)
{
    SetAlarmLimits(std::bit_cast<std::uint32_t>(upper), std::bit_cast<std::uint32_t>(lower));
}

void atag::GetInternalAddress(std::uint32_t& start, std::uint8_t& size) const
{
    // Only the first copy is read; SetInternalAddress keeps both copies equal.
    start = start1_;
    size = size1_;
}

void atag::SetInternalAddress(std::uint32_t start, std::uint8_t size)
{
    // Both copies take the same start and size, and PackRecord writes both.
    start1_ = start2_ = start;
    size1_ = size2_ = size;
}

bool atag::IsDword() const
{
    return dataType_ == kTypeUnsignedDword || dataType_ == kTypeSignedDword || dataType_ == kTypeFloat;
}

// Registers one value takes: one for a word, two for a double word or float, and `count` for text
// with 0 taken as 1; e.g. text of 8 takes 8, an unknown type 1.
int atag::RegistersForType(int type, int count)
{
    switch (type) {
    case kTypeUnsignedWord:
    case kTypeSignedWord:
        return 1;
    case kTypeUnsignedDword:
    case kTypeSignedDword:
    case kTypeFloat:
        return 2;
    case kTypeText:
        return count == 0 ? 1 : count;
    default:
        return 1;
    }
}

std::string atag::FormatRaw(std::uint32_t raw) const
{
    // The signed types read the 32 bits as int32, so 0xFFFFFFFF shows as -1 there but as
    // 4294967295 for the unsigned types; text and any unlisted type show "0".
    switch (dataType_) {
    case kTypeUnsignedWord:
    case kTypeUnsignedDword:
        return Printf("%lu", static_cast<unsigned long>(raw));
    case kTypeSignedWord:
    case kTypeSignedDword:
        return Printf("%ld", static_cast<long>(static_cast<std::int32_t>(raw)));
    case kTypeFloat:
        return Printf("%f", static_cast<double>(std::bit_cast<float>(raw)));
    default:
        return Printf("%i", 0);
    }
}

std::string atag::ColumnLimit(std::uint32_t raw) const
{
    // Six decimals, as the other texts of a float, unless the value needs
    // more to be read back as itself (an import of the browse texts must
    // store the value the tag holds).
    if (dataType_ == kTypeFloat)
        return FloatText(std::bit_cast<float>(raw), 6);
    return FormatRaw(raw);
}

void atag::FormatScaleRange(std::string& extUpper, std::string& extLower, std::string& intUpper,
                            std::string& intLower) const
{
    // The raw stored words with no decimals applied; FormatInternalRange gives the scaled values.
    extUpper = FormatRaw(extUpper_);
    extLower = FormatRaw(extLower_);
    intUpper = FormatRaw(intUpper_);
    intLower = FormatRaw(intLower_);
}

void atag::FormatAlarmLimits(std::string& upper, std::string& lower) const
{
    upper = FormatRaw(alarmUpper_);
    lower = FormatRaw(alarmLower_);
}

// The integer types divide by ten to the power of decimals_: raw 1234 with 2 decimals is 12.34,
// and signed raw 0xFFFFFF9C (-100) with 1 decimal is -10.0; a float is taken as stored, text gives
// 0.
long double atag::RawToReal(std::uint32_t raw) const
{
    switch (dataType_) {
    case kTypeUnsignedWord:
    case kTypeUnsignedDword:
        return static_cast<long double>(raw) / PowerOfTen(decimals_);
    case kTypeSignedWord:
    case kTypeSignedDword:
        return static_cast<long double>(static_cast<std::int32_t>(raw)) / PowerOfTen(decimals_);
    case kTypeFloat:
        return static_cast<long double>(std::bit_cast<float>(raw));
    default:
        return 0;
    }
}

bool atag::GetInternalRange(long double& lower, long double& upper) const
{
    lower = RawToReal(intLower_);
    upper = RawToReal(intUpper_);
    // A range counts only when lower is strictly below upper; equal limits, such as both 0 on a
    // new tag, give false.
    return lower < upper;
}

bool atag::GetAlarmRange(long double& lower, long double& upper) const
{
    lower = RawToReal(alarmLower_);
    upper = RawToReal(alarmUpper_);
    return lower < upper;
}

bool atag::GetDefaultRange(long double& lower, long double& upper) const
{
    // The full range of the integer type in real units; e.g. an unsigned word with 1 decimal gives
    // 0 to 6553.5. Float, text and unknown types have none and give false.
    switch (dataType_) {
    case kTypeUnsignedWord:
        lower = 0;
        upper = 65535;
        break;
    case kTypeSignedWord:
        lower = -32768;
        upper = 32767;
        break;
    case kTypeUnsignedDword:
        lower = 0;
        upper = 4294967295.0L;
        break;
    case kTypeSignedDword:
        lower = -2147483647;
        upper = 2147483647;
        break;
    default:
        return false;
    }
    lower /= PowerOfTen(decimals_);
    upper /= PowerOfTen(decimals_);
    return true;
}

bool atag::GetValidRange(long double& lower, long double& upper) const
{
    // The internal scale range when it is a proper range, else the type's full range; false only
    // when neither exists, as for float or text without an internal range.
    return GetInternalRange(lower, upper) || GetDefaultRange(lower, upper);
}

std::string atag::FormatReal(long double value) const
{
    // The value printed with exactly decimals_ decimals, rounded by printf.
    return Printf("%.*Lf", static_cast<int>(decimals_), value);
}

bool atag::FormatInternalRange(std::string& lower, std::string& upper) const
{
    long double low = 0;
    long double high = 0;
    // Both texts are filled even when the range is not valid, so the caller always gets texts
    // together with the flag.
    const bool ok = GetInternalRange(low, high);
    lower = FormatReal(low);
    upper = FormatReal(high);
    return ok;
}

bool atag::FormatAlarmRange(std::string& lower, std::string& upper) const
{
    long double low = 0;
    long double high = 0;
    const bool ok = GetAlarmRange(low, high);
    lower = FormatReal(low);
    upper = FormatReal(high);
    return ok;
}

bool atag::IsSame(const atag& other) const
{
    // The common fields and the always-stored analog fields are compared first; scaling fields
    // count only when this tag's scaling flag is set and alarm fields only when its alarm flag is
    // set, so unused limits that differ do not make two tags different.
    bool same = IsSameAs(other);
    same = same && dataType_ == other.dataType_ && decimals_ == other.decimals_ && size1_ == other.size1_ &&
           size2_ == other.size2_ && units_ == other.units_;
    if (GetFlags() & kAtagScaling)
        same = same && scaling_ == other.scaling_ && extUpper_ == other.extUpper_ &&
               extLower_ == other.extLower_ && intUpper_ == other.intUpper_ && intLower_ == other.intLower_;
    if (GetFlags() & kAtagAlarm)
        same = same && alarmType_ == other.alarmType_ && alarmUpper_ == other.alarmUpper_ &&
               alarmLower_ == other.alarmLower_;
    return same;
}

std::size_t atag::PackRecord(std::span<std::uint8_t> buffer, TagTextForm texts) const
{
    // The field order here must match UnpackRecord exactly; the leading word is the tag number cut
    // to 16 bits.
    TagRecordWriter out(buffer, texts);
    out.Word(static_cast<std::uint16_t>(GetNumber()));
    out.Byte(GetFlags());
    out.Byte(dataType_);
    out.Byte(GetRefresh());
    out.Byte(decimals_);
    out.Byte(GetFrequency());
    out.Byte(size1_);
    out.Long(start1_);
    out.Byte(size2_);
    out.Long(start2_);
    // A failed address stops packing before any text is written; callers take 0 as nothing to
    // store.
    if (!out.Address(*this, 0))
        return 0;
    out.Text(GetName(), kMaxTagName);
    out.Text(units_, kMaxUnits);
    // The flags byte was written above, so the reader knows from it whether this block and the
    // alarm block follow.
    if (GetFlags() & kAtagScaling) {
        out.Byte(scaling_);
        out.Long(extUpper_);
        out.Long(extLower_);
        out.Long(intUpper_);
        out.Long(intLower_);
    }
    if (GetFlags() & kAtagAlarm) {
        out.Byte(alarmType_);
        out.Long(alarmUpper_);
        out.Long(alarmLower_);
    }
    out.Output(*this);
    out.Channels(*this, kChannelAddresses);
    return out.Size();
}

TagUnpack atag::UnpackRecord(std::uint32_t number, std::span<const std::uint8_t> record)
{
    // Reset first, so every field a short record does not reach keeps a new tag's value.
    Reset();
    SetNumber(number);
    TagRecordReader in(record);
    std::uint16_t key = 0;
    std::uint8_t byte = 0;
    // Without the key word nothing is read; the key's value itself is not used, the number comes
    // from the caller.
    if (!in.Word(key))
        return in.Result();
    // The flags byte read here decides below whether the scaling and alarm blocks are read.
    if (in.Byte(byte))
        SetFlags(byte);
    in.Byte(dataType_);
    if (in.Byte(byte))
        SetRefreshByte(byte);
    in.Byte(decimals_);
    if (in.Byte(byte))
        SetFrequency(byte);
    in.Byte(size1_);
    in.Long(start1_);
    in.Byte(size2_);
    in.Long(start2_);
    in.Address(*this, 0);
    std::string text;
    // The stored name may be one character longer than a name can be.
    if (in.Text(text, kMaxTagName + 1, kMaxTagName))
        SetName(text);
    if (in.Text(text, kMaxUnits, kMaxUnits))
        SetUnits(text);
    // A failure in the fixed part ends reading before the optional blocks; later failures show
    // only in the final Result.
    if (in.Failed())
        return in.Result();

    if (GetFlags() & kAtagScaling) {
        in.Byte(scaling_);
        in.Long(extUpper_);
        in.Long(extLower_);
        in.Long(intUpper_);
        in.Long(intLower_);
    }
    if (GetFlags() & kAtagAlarm) {
        in.Byte(alarmType_);
        in.Long(alarmUpper_);
        in.Long(alarmLower_);
    }
    in.Output(*this);
    in.Channels(*this, kChannelAddresses);
    return in.Result();
}

bool atag::Write(std::uint32_t number)
{
    return WriteTagRecord(*this, kAnalogTable, number);
}

bool atag::Read(std::int32_t number)
{
    return ReadTagRecord(*this, kAnalogTable, number);
}

bool atag::Delete()
{
    // Only a return code of 0 counts as deleted.
    return DeleteTagTableRecord(kAnalogTable, GetNumber()) == 0;
}

int atag::GetColumnTitle(std::string& title, int column) const
{
    return ColumnTitle(kColumnTitles, title, column);
}

int atag::GetColumnText(std::string& text, int column)
{
    switch (column) {
    case 0: {
        std::string name;
        // Column 0 shows the name the registry holds for this tag number, not the tag's own name;
        // when no registry is returned the column is empty.
        if (tagregistry* registry = OpenTagRegistry(false))
            registry->GetName(GetNumber(), name);
        return ColumnText(text, name);
    }
    case 1:
        return ColumnText(text, FormatTagAddress(*this, 0, 'R'));
    case 2:
        return ColumnText(text, AddressChannelText(*this, 0));
    case 3:
        return ColumnText(text, FormatTagAddress(*this, kOutputAddress, 'R'));
    case 4:
        return ColumnText(text, AddressChannelText(*this, kOutputAddress));
    case 5:
        return ColumnText(text, RefreshText(GetRefresh()));
    case 6:
        return ColumnText(text, FrequencyText(GetFrequency()));
    case 7:
        return ColumnText(text, YesNoText(GetReadAfterWrite() != 0));
    case 8:
        return ColumnText(text, units_);
    case 9:
        // Type names are consecutive ids from kStrTypeUnsignedWord; a type beyond kTypeText shows
        // empty.
        return ColumnText(text, dataType_ <= kTypeText ? DbText(kStrTypeUnsignedWord + dataType_) : "");
    case 10:
        return ColumnText(text, YesNoText(IsRecipeTag()));
    case 11:
        return ColumnText(text, std::to_string(decimals_));
    case 12:
        // The text length shows size1_ only for text tags, 0 for every other type.
        return ColumnText(text, std::to_string(dataType_ == kTypeText ? size1_ : 0));
    case 13:
        // Scaling shows yes for any mode but none; the next column shows yes only for the linear
        // mode 'L'.
        return ColumnText(text, YesNoText(scaling_ != kScalingNone));
    case 14:
        return ColumnText(text, YesNoText(scaling_ == kScalingLinear));
    case 15:
        // External limits show their raw text without a decimal point, while the internal and
        // alarm limits get decimals_ put into their digits; e.g. internal upper raw 1234 with 2
        // decimals shows "12.34".
        return ColumnText(text, ColumnLimit(extUpper_));
    case 16:
        return ColumnText(text, ColumnLimit(extLower_));
    case 17:
    case 18:
        return ColumnText(text, InsertDecimalPoint(ColumnLimit(column == 17 ? intUpper_ : intLower_), decimals_));
    case 19:
        return ColumnText(text, AlarmTypeText(alarmType_));
    case 20:
        // An upper-case alarm letter means the alarm is printed.
        return ColumnText(text, YesNoText(std::isupper(alarmType_) != 0));
    case 21:
    case 22:
        return ColumnText(text, InsertDecimalPoint(ColumnLimit(column == 21 ? alarmUpper_ : alarmLower_), decimals_));
    default:
        return ColumnText(text, {});
    }
}

bool atag::GetIdRange(std::int32_t& first, std::int32_t& last)
{
    return RegistryIdRange(first, last);
}

bool EnsureCommsErrTag(adatabase& db)
{
    // The buffer holds the largest record; length starts at its capacity and is used below as the
    // record's length.
    std::array<std::uint8_t, kMaxTagRecord> record{};
    std::uint16_t length = static_cast<std::uint16_t>(record.size());
    const int code = db.GetAnalogTag(kCommsErrTag, record.data(), length);
    atag tag;
    if (Quellstor(db.GetPanelType()).IsTextPanel()) {
        // Only a missing tag is made: a damaged record is not overwritten.
        if (code != DF_NOT_FOUND)
            return true;
        tag.SetName(DbText(kStrCommsErrTagName));
        tag.SetDataType(kTypeUnsignedWord);
        tag.SetAddress(0, kCommsErrRegister.data(), kCommsErrRegister.size(), kAddressRegister);
        tag.SetSystemTag(true);
    } else {
        // On other panels only a readable tag 99 marked as a system tag is changed, by clearing
        // that mark and storing it again; every other case leaves the project alone and answers
        // true.
        if (code != DF_OK)
            return true;
        tag.UnpackRecord(kCommsErrTag, std::span(record.data(), length));
        if (!tag.IsSystemTag())
            return true;
        tag.SetSystemTag(false);
    }
    // The text-panel tag is new and gets its number only here; the stored one already has it from
    // UnpackRecord.
    tag.SetNumber(kCommsErrTag);
    // A tag that cannot be packed is not written and still answers true; only a refused put gives
    // false.
    if (const std::size_t n = tag.PackRecord(record))
        return db.PutAnalogTag(kCommsErrTag, record.data(), static_cast<std::uint16_t>(n)) == DF_OK;
    return true;
}
