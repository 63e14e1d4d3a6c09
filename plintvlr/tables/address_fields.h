#pragma once
// TAddressFields: the values behind an address grid. A PLC address is entered
// field by field in the address format of the protocol that serves its
// channel: one field per address field of each channel's protocol (channel
// A's first), each with its kind, limit, label, choices and default as the
// protocol library gives them, and per column (one input of a tag, or the
// one address of a comms block) a register value, one value per field and
// the texts of each channel's text fields.
//
// The protocol information file can be edited, so nothing here has a fixed
// size: a format with more fields, longer texts or wider choices than usual
// gets a model of its size.
//
// Cells are exchanged as a grid shows them: a choice field as its choice's
// text, a text field as its text, a number field as one 16-bit value.
//
// A column can hold no address on a channel: one loaded from no bytes (an
// address a channel change took off because the new channel's protocol
// reads it otherwise, a block stored without one). Its cells show blank,
// never a decode of nothing, and it builds no bytes: saved untouched, it
// stays as it was stored. The first value entered on the channel starts the
// others at the protocol's defaults, as in a new record.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ProtLib;

// One cell as a grid and the model exchange it: a text, a 16-bit number, or
// nothing (a row the model does not know). The text is not owned.
class TAddressCell {
public:
    TAddressCell() = default;
    static TAddressCell Text(const char* text) { return TAddressCell(text, 0, true); }
    static TAddressCell Number(std::uint16_t number) { return TAddressCell(nullptr, number, false); }

    bool IsNone() const { return !isText_ && !isNumber_; }
    bool IsText() const { return isText_; }
    bool IsNumber() const { return isNumber_; }
    const char* GetText() const { return isText_ ? text_ : nullptr; }
    std::uint16_t GetNumber() const { return number_; }

private:
    TAddressCell(const char* text, std::uint16_t number, bool isText)
        : text_(text), number_(number), isText_(isText), isNumber_(!isText)
    {
    }
    const char* text_ = nullptr;
    std::uint16_t number_ = 0;
    bool isText_ = false;
    bool isNumber_ = false;
};

// One address field of a channel's protocol.
struct TAddressField {
    int kind = 0;          // PlcFieldKind: choice, octal, decimal, hexadecimal or text
    int channel = 0;       // the model's channel index (0 for A)
    int number = 0;        // the field's number within its protocol
    // A number field's largest value, a text field's most characters (the
    // protocol's high limit where it has one, never above 65535); a choice
    // field's width.
    std::uint16_t maximum = 0;
    std::string label;
    std::vector<std::string> choices;  // the choice texts, each cut at the width
    std::uint16_t defaultValue = 0;
    // Protocol 68 keeps the texts of its later text fields in a second slot.
    bool secondText = false;
};

class TAddressFields {
public:
    // The fields of each channel's protocol (-1: none, so no fields) from the
    // library, and `columns` columns of values, reset as for a new record.
    TAddressFields(const ProtLib* library, std::vector<int> protocols, int columns);

    int ColumnCount() const { return columns_; }
    int ChannelCount() const { return static_cast<int>(channels_.size()); }
    int Protocol(int channel) const;
    // The channel's fields are FirstField(channel) .. + FieldCount(channel) - 1.
    int FirstField(int channel) const;
    int FieldCount(int channel) const;
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const TAddressField& Field(int k) const { return fields_[static_cast<std::size_t>(k)]; }
    // The channels an address can be entered on, in order: those whose
    // protocol has an address format of at least one field.
    std::vector<int> AddressChannels() const;
    // The index of choice field k's choice equal to `text` without regard to
    // case; -1 when none is (or k is no choice field).
    int ChoiceIndex(int k, std::string_view text) const;

    // Values; a column or field outside the model reads 0 and keeps nothing.
    std::uint16_t Register(int column) const;
    void SetRegister(int column, std::uint16_t value);
    // A choice field's index or a number field's value; text fields hold 0.
    std::uint16_t Value(int column, int k) const;
    void SetValue(int column, int k, std::uint16_t value);
    // The text a text field shows: every text field of a channel shares one
    // text, but protocol 68's later fields share a second one.
    std::string_view Text(int column, int k) const;
    // Keeps at most the field's most characters, up to a NUL.
    void SetText(int column, int k, std::string_view text);

    // No address on the channel in the column (see above).
    bool IsBlank(int column, int channel) const;

    // The grid's cell exchange for field k of a column: a choice field as the
    // text of its choice (a value read as a negative 16-bit number shows the
    // first choice, one past the list shows nothing), a text field as its
    // text, a number field as its value; every field of a blank channel as an
    // empty text. A text valid until the text changes.
    TAddressCell Cell(int column, int k) const;
    // A choice field takes the index of the choice equal to the text without
    // regard to case (0 when none is), a text field the text, a number field
    // the number; a cell of the other form, or outside the model, changes
    // nothing, nor does an empty text given to a blank channel's field.
    void SetCell(int column, int k, const TAddressCell& cell);

    // A new record: registers 1, every field at its protocol's default, no texts.
    void Reset();
    // Registers 1 where `registers`, every field 0 and no texts in one column.
    void ClearColumn(int column, bool registers);

    // What a field the address bytes do not reach reads.
    enum class TShortAddress { Zero, Default };
    // Loads a column from stored address bytes read through the channel's
    // protocol; the other channels' fields of the column become 0. A field
    // the bytes do not reach reads 0, as unused address bytes do, or the
    // protocol's default for it. No bytes leave the channel blank.
    void Load(int column, int channel, std::span<const std::uint8_t> address,
              TShortAddress missing = TShortAddress::Zero);
    // The same for the channel's fields and texts alone; the other channels' stay as they were.
    void LoadChannel(int column, int channel, std::span<const std::uint8_t> address,
                     TShortAddress missing = TShortAddress::Zero);
    // The address bytes of a column's fields of the channel, none for a blank
    // channel; false, with no bytes, when the channel's protocol has no
    // address format, or the address entered would not fit a stored address,
    // or would not load back to the column's values and texts.
    bool Build(int column, int channel, std::vector<std::uint8_t>& address) const;

private:
    struct Channel {
        int protocol = -1;
        int first = 0;
        int count = 0;
    };
    struct Column {
        std::uint16_t registerValue = 1;
        std::vector<std::uint16_t> values;
        // Per channel: the first text and protocol 68's second one.
        std::vector<std::string> texts;
        // Per channel: no address (see above).
        std::vector<bool> blank;
    };

    bool Valid(int column, int k) const;
    // Before a value is entered into field k: a blank channel takes its
    // protocol's defaults and is blank no more.
    void EnterInto(int column, int k);
    // The channel's field values (text fields 0) and its two texts read from address bytes.
    void Parse(int channel, std::span<const std::uint8_t> address, std::vector<std::uint16_t>& values,
               std::vector<std::string>& texts, TShortAddress missing = TShortAddress::Zero) const;
    std::string& TextSlot(int column, int k);
    const std::string& TextSlot(int column, int k) const;
    // The text area the protocol library reads and writes for a channel.
    std::size_t TextAreaSize(int channel) const;

    const ProtLib* library_;
    int columns_;
    std::vector<Channel> channels_;
    std::vector<TAddressField> fields_;
    std::vector<Column> values_;
};
