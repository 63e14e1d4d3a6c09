/*
 * Holds the editable address fields of PLC protocols for a table of columns. The constructor asks
 * ProtLib for each protocol's fields until kNoField and lays them out in one flat list, with each
 * channel owning a contiguous range of it (first, count). Each column stores one value per field,
 * two text slots per channel and a blank flag per channel, plus a register value. Load and Parse
 * turn an address's bytes into values through the library. Cell and SetCell present and edit them
 * as grid cells. Build formats the bytes back and keeps them only when they parse to the same
 * entries.
 */
#include "plintvlr/tables/address_fields.h"

#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/protocol_info_file.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr long kLargestCellValue = 65535;

std::uint16_t ToCellRange(long value)
{
    // Library numbers are cut to 0..65535 so they fit the cell type. For example, -5 gives 0 and
    // 70000 gives 65535.
    return static_cast<std::uint16_t>(std::clamp(value, 0L, kLargestCellValue));
}

std::string_view UpToNul(std::string_view text)
{
    // Without a NUL, find returns npos and the whole text is kept.
    return text.substr(0, text.find('\0'));
}

bool SameWithoutCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Characters pass through unsigned char because std::toupper is undefined for
               // negative values. Different lengths never match, so a choice compares equal only
               // at exactly its size.
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

TAddressFields::TAddressFields(const ProtLib* library, std::vector<int> protocols, int columns)
    : library_(library), columns_(std::max(columns, 0))
{
    for (std::size_t c = 0; c < protocols.size(); ++c) {
        Channel channel;
        channel.protocol = protocols[c];
        channel.first = static_cast<int>(fields_.size());
        const int protocol = channel.protocol;
        // A null library or a negative protocol leaves the channel with no fields. Its `first`
        // still equals the current field count, so its range stays empty and in order.
        for (int f = 0; library && protocol >= 0; ++f) {
            long n = 0;
            const int kind = library->GetFieldMaximum(protocol, f, n);
            if (kind == kNoField)
                break;
            TAddressField field;
            field.kind = kind;
            field.channel = static_cast<int>(c);
            field.number = f;
            long limit = 0;
            // For fields other than choices, a high limit the library reports overrides the field
            // maximum. For choice fields, the maximum is the width of each choice in the field
            // text.
            if (kind != kChoiceField && library->GetHighLimit(protocol, f, limit))
                n = limit;
            field.maximum = ToCellRange(n);
            field.label = library->GetLabel(protocol, f);
            field.defaultValue = ToCellRange(library->GetDefault(protocol, f));
            if (kind == kChoiceField && field.maximum > 0) {
                const std::string all = library->GetFieldText(protocol, f);
                // The field text is cut into pieces of `maximum` characters. For example, width 3
                // and "ONETWOSIX" give "ONE", "TWO", "SIX"; a shorter tail becomes its own last
                // choice.
                for (std::size_t at = 0; at < all.size(); at += field.maximum)
                    field.choices.push_back(all.substr(at, field.maximum));
            }
            if (protocol == kTextAddressProtocol && kind == kTextField) {
                // The first text ends where the second begins.
                field.secondText = f > 0;
                if (!field.secondText)
                    field.maximum = std::min<std::uint16_t>(field.maximum, ProtLib::kSecondTextOffset - 1);
            }
            fields_.push_back(std::move(field));
            ++channel.count;
        }
        channels_.push_back(channel);
    }
    values_.resize(static_cast<std::size_t>(columns_));
    for (Column& column : values_) {
        column.values.assign(fields_.size(), 0);
        // Slot channel*2 holds the first text and slot channel*2+1 the second, as TextSlot indexes
        // them.
        column.texts.assign(channels_.size() * 2, std::string());
        column.blank.assign(channels_.size(), false);
    }
    Reset();
}

int TAddressFields::Protocol(int channel) const
{
    // Out-of-range channels report protocol -1, an empty range starting at FieldCount(), and a
    // count of 0. Loops over FirstField..FirstField+FieldCount therefore run zero times for them.
    return channel >= 0 && channel < ChannelCount() ? channels_[static_cast<std::size_t>(channel)].protocol : -1;
}

int TAddressFields::FirstField(int channel) const
{
    return channel >= 0 && channel < ChannelCount() ? channels_[static_cast<std::size_t>(channel)].first
                                                    : FieldCount();
}

int TAddressFields::FieldCount(int channel) const
{
    return channel >= 0 && channel < ChannelCount() ? channels_[static_cast<std::size_t>(channel)].count : 0;
}

std::vector<int> TAddressFields::AddressChannels() const
{
    std::vector<int> channels;
    for (int c = 0; c < ChannelCount(); ++c) {
        if (Protocol(c) >= 0 && FieldCount(c) > 0)
            channels.push_back(c);
    }
    return channels;
}

int TAddressFields::ChoiceIndex(int k, std::string_view text) const
{
    // Returns -1 for a bad index, a field that is not a choice, or text that matches no choice.
    // With duplicate choices, the first one wins.
    if (k < 0 || k >= FieldCount() || Field(k).kind != kChoiceField)
        return -1;
    const std::vector<std::string>& choices = Field(k).choices;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (SameWithoutCase(choices[i], text))
            return static_cast<int>(i);
    }
    return -1;
}

bool TAddressFields::Valid(int column, int k) const
{
    return column >= 0 && column < columns_ && k >= 0 && k < FieldCount();
}

std::uint16_t TAddressFields::Register(int column) const
{
    // Out-of-range columns read as register 0. Reset stores 1 in every column.
    return column >= 0 && column < columns_ ? values_[static_cast<std::size_t>(column)].registerValue : 0;
}

void TAddressFields::SetRegister(int column, std::uint16_t value)
{
    if (column >= 0 && column < columns_)
        values_[static_cast<std::size_t>(column)].registerValue = value;
}

std::uint16_t TAddressFields::Value(int column, int k) const
{
    return Valid(column, k) ? values_[static_cast<std::size_t>(column)].values[static_cast<std::size_t>(k)] : 0;
}

void TAddressFields::SetValue(int column, int k, std::uint16_t value)
{
    if (!Valid(column, k))
        return;
    // Entering the channel must come before the write: on a blank channel, EnterInto refills every
    // field of that channel with defaults and would overwrite the new value.
    EnterInto(column, k);
    values_[static_cast<std::size_t>(column)].values[static_cast<std::size_t>(k)] = value;
}

bool TAddressFields::IsBlank(int column, int channel) const
{
    return column >= 0 && column < columns_ && channel >= 0 && channel < ChannelCount() &&
           values_[static_cast<std::size_t>(column)].blank[static_cast<std::size_t>(channel)];
}

void TAddressFields::EnterInto(int column, int k)
{
    // Callers have already checked column and k. When the channel is not blank, nothing changes.
    const int channel = Field(k).channel;
    if (!IsBlank(column, channel))
        return;
    Column& values = values_[static_cast<std::size_t>(column)];
    values.blank[static_cast<std::size_t>(channel)] = false;
    for (int f = FirstField(channel); f < FirstField(channel) + FieldCount(channel); ++f)
        values.values[static_cast<std::size_t>(f)] = Field(f).kind == kTextField ? 0 : Field(f).defaultValue;
    values.texts[static_cast<std::size_t>(channel) * 2].clear();
    values.texts[static_cast<std::size_t>(channel) * 2 + 1].clear();
}

std::string& TAddressFields::TextSlot(int column, int k)
{
    const TAddressField& field = Field(k);
    return values_[static_cast<std::size_t>(column)]
        .texts[static_cast<std::size_t>(field.channel) * 2 + (field.secondText ? 1 : 0)];
}

const std::string& TAddressFields::TextSlot(int column, int k) const
{
    // The const overload reuses the mutable one and only reads the returned slot.
    return const_cast<TAddressFields*>(this)->TextSlot(column, k);
}

std::string_view TAddressFields::Text(int column, int k) const
{
    if (!Valid(column, k) || Field(k).kind != kTextField)
        return {};
    // The view points into the stored string. It is invalidated when that slot is next changed,
    // cleared or reset.
    return TextSlot(column, k);
}

void TAddressFields::SetText(int column, int k, std::string_view text)
{
    if (!Valid(column, k) || Field(k).kind != kTextField)
        return;
    text = UpToNul(text);
    // Copied first: the text may be one this model handed out.
    std::string kept(text.substr(0, Field(k).maximum));
    EnterInto(column, k);
    TextSlot(column, k) = std::move(kept);
}

TAddressCell TAddressFields::Cell(int column, int k) const
{
    if (!Valid(column, k))
        return {};
    const TAddressField& field = Field(k);
    // Every field of a blank channel shows as empty text, whatever its stored value.
    if (IsBlank(column, field.channel))
        return TAddressCell::Text("");
    switch (field.kind) {
    case kChoiceField: {
        const auto value = static_cast<std::int16_t>(Value(column, k));
        // The value is read as signed, so 32768..65535 become negative and show the first choice.
        // For example, 65535 reads as -1, which is index 0. An index past the choices shows as
        // empty.
        const std::size_t index = value < 0 ? 0 : static_cast<std::size_t>(value);
        if (index >= field.choices.size())
            return TAddressCell::Text("");
        return TAddressCell::Text(field.choices[index].c_str());
    }
    case kTextField:
        return TAddressCell::Text(TextSlot(column, k).c_str());
    default:
        return TAddressCell::Number(Value(column, k));
    }
}

void TAddressFields::SetCell(int column, int k, const TAddressCell& cell)
{
    if (!Valid(column, k))
        return;
    const TAddressField& field = Field(k);
    // A blank cell given back as it was shown enters nothing.
    if (IsBlank(column, field.channel) && cell.IsText() && *cell.GetText() == '\0')
        return;
    switch (field.kind) {
    case kChoiceField: {
        if (!cell.IsText())
            return;
        const int index = ChoiceIndex(k, cell.GetText());
        // Text that matches no choice stores index 0, the first choice. A numeric cell on a choice
        // field is ignored.
        SetValue(column, k, static_cast<std::uint16_t>(index < 0 ? 0 : index));
        return;
    }
    case kTextField:
        if (cell.IsText())
            SetText(column, k, cell.GetText());
        return;
    default:
        if (cell.IsNumber())
            SetValue(column, k, cell.GetNumber());
        return;
    }
}

void TAddressFields::Reset()
{
    for (Column& column : values_) {
        // Unlike ClearColumn, Reset restores the register to 1 and non-text fields to their
        // library defaults.
        column.registerValue = 1;
        for (std::size_t k = 0; k < fields_.size(); ++k)
            column.values[k] = fields_[k].kind == kTextField ? 0 : fields_[k].defaultValue;
        std::fill(column.texts.begin(), column.texts.end(), std::string());
        std::fill(column.blank.begin(), column.blank.end(), false);
    }
}

void TAddressFields::ClearColumn(int column, bool registers)
{
    if (column < 0 || column >= columns_)
        return;
    Column& values = values_[static_cast<std::size_t>(column)];
    if (registers)
        values.registerValue = 1;
    // Every value goes to 0, not to its default, and the register keeps its value unless
    // `registers` is set.
    std::fill(values.values.begin(), values.values.end(), 0);
    std::fill(values.texts.begin(), values.texts.end(), std::string());
    std::fill(values.blank.begin(), values.blank.end(), false);
}

std::size_t TAddressFields::TextAreaSize(int channel) const
{
    // The area needs room for every text field's offset, maximum and NUL, and at least 1 byte. For
    // example, a first text of maximum 10 needs 11 bytes. The text protocol always reaches past
    // the second text's offset.
    std::size_t size = 1;
    for (int k = FirstField(channel); k < FirstField(channel) + FieldCount(channel); ++k) {
        const TAddressField& field = Field(k);
        if (field.kind == kTextField)
            size = std::max<std::size_t>(size, (field.secondText ? ProtLib::kSecondTextOffset : 0) + field.maximum + 1);
    }
    if (Protocol(channel) == kTextAddressProtocol)
        size = std::max<std::size_t>(size, ProtLib::kSecondTextOffset + 1);
    return size;
}

void TAddressFields::Parse(int channel, std::span<const std::uint8_t> address, std::vector<std::uint16_t>& values,
                           std::vector<std::string>& texts, TShortAddress missing) const
{
    // Results are sized before the library check, so with no library the caller gets zeros and two
    // empty texts.
    values.assign(static_cast<std::size_t>(FieldCount(channel)), 0);
    texts.assign(2, std::string());
    if (!library_)
        return;
    std::vector<char> area(TextAreaSize(channel));
    for (int i = 0; i < FieldCount(channel); ++i) {
        const TAddressField& field = Field(FirstField(channel) + i);
        // The area is cleared before each field so that text left by the previous field cannot be
        // read as this one's.
        std::fill(area.begin(), area.end(), '\0');
        const int value = library_->ParseAddress(Protocol(channel), field.number, address, area);
        if (field.kind == kTextField) {
            const std::size_t at = field.secondText ? ProtLib::kSecondTextOffset : 0;
            const std::string_view text = UpToNul(std::string_view(area.data() + at, area.size() - at));
            texts[field.secondText ? 1 : 0] = std::string(text.substr(0, field.maximum));
        } else {
            const std::uint16_t unread = missing == TShortAddress::Default ? field.defaultValue : 0;
            // A negative result from ParseAddress means the field was not read. It becomes the
            // field's default or 0, as `missing` selects. Text fields keep 0 in `values`.
            values[static_cast<std::size_t>(i)] = value < 0 ? unread : static_cast<std::uint16_t>(value);
        }
    }
}

void TAddressFields::Load(int column, int channel, std::span<const std::uint8_t> address, TShortAddress missing)
{
    if (column < 0 || column >= columns_)
        return;
    // Registers are kept, and every other channel of the column is zeroed and unblanked before
    // this channel loads.
    ClearColumn(column, false);
    LoadChannel(column, channel, address, missing);
}

void TAddressFields::LoadChannel(int column, int channel, std::span<const std::uint8_t> address,
                                 TShortAddress missing)
{
    if (column < 0 || column >= columns_ || channel < 0 || channel >= ChannelCount())
        return;
    std::vector<std::uint16_t> values;
    std::vector<std::string> texts;
    Parse(channel, address, values, texts, missing);
    Column& target = values_[static_cast<std::size_t>(column)];
    // Parse sized `values` to this channel's field count, so the copy fills exactly the channel's
    // range.
    std::copy(values.begin(), values.end(), target.values.begin() + FirstField(channel));
    target.texts[static_cast<std::size_t>(channel) * 2] = texts[0];
    target.texts[static_cast<std::size_t>(channel) * 2 + 1] = texts[1];
    // An empty address marks the channel blank, so it shows empty cells and Build writes no bytes
    // for it.
    target.blank[static_cast<std::size_t>(channel)] = address.empty();
}

bool TAddressFields::Build(int column, int channel, std::vector<std::uint8_t>& address) const
{
    address.clear();
    if (!library_ || column < 0 || column >= columns_ || channel < 0 || channel >= ChannelCount() ||
        Protocol(channel) < 0)
        return false;
    // A blank channel succeeds with an empty address.
    if (IsBlank(column, channel))
        return true;
    const Column& values = values_[static_cast<std::size_t>(column)];
    const auto first = static_cast<std::size_t>(FirstField(channel));
    const std::span<const std::uint16_t> channelValues(values.values.data() + first,
                                                      static_cast<std::size_t>(FieldCount(channel)));
    std::string area = values.texts[static_cast<std::size_t>(channel) * 2];
    if (Protocol(channel) == kTextAddressProtocol) {
        // For the text protocol, the first text is padded with NULs up to the second text's
        // offset, and the second text follows directly after it.
        area.resize(ProtLib::kSecondTextOffset, '\0');
        area += values.texts[static_cast<std::size_t>(channel) * 2 + 1];
    }
    if (!library_->FormatAddress(Protocol(channel), channelValues, address, area))
        return false;
    // An address that would read back as something else than was entered
    // (a value too large for its byte, a text address that reads ambiguously)
    // is not stored.
    std::vector<std::uint16_t> parsed;
    std::vector<std::string> texts;
    Parse(channel, address, parsed, texts);
    bool same = texts[0] == values.texts[static_cast<std::size_t>(channel) * 2] &&
                texts[1] == values.texts[static_cast<std::size_t>(channel) * 2 + 1];
    // Values of text fields are not compared: Parse leaves them 0, and the texts were already
    // compared above.
    for (std::size_t i = 0; i < parsed.size(); ++i)
        same = same && (Field(FirstField(channel) + static_cast<int>(i)).kind == kTextField ||
                        parsed[i] == channelValues[i]);
    if (!same)
        address.clear();
    return same;
}
