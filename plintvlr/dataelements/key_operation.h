#pragma once
// The key operation behind a function key, push button or touch region: the
// function string the panel receives when the control is pressed, and its
// fields parsed out of it. The accessors keep the string laid out byte for
// byte as the panel reads it, so the string stays the stored truth and the
// fields follow it.
//
// The string holds at most 65 characters and its terminator. Parsing zeroes
// the bytes past the terminator, so a short string never lends an accessor
// the digits of an earlier, longer one. A setter whose text would not fit the string
// refuses (false) and leaves the string as it was.

#include "plintvlr/elements/panel_queries.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

class TFkey {
public:
    // Operation types.
    static constexpr int kMacro = 0;
    static constexpr int kRamp = 1;
    static constexpr int kJog = 2;
    static constexpr int kToggle = 3;
    static constexpr int kWrite = 4;            // direct write without value
    static constexpr int kWriteValue = 5;       // with value
    static constexpr int kWriteValueCr = 6;     // with value and one carriage return
    static constexpr int kWriteValueCrCr = 7;   // with value and two
    static constexpr int kRecipe = 8;           // only while the operation dialog is open
    static constexpr int kGoto = 9;

    // Address kinds of the point.
    static constexpr int kNoKind = 0;
    static constexpr int kAnalog = 1;
    static constexpr int kDigital = 2;
    static constexpr int kRegister = 3;  // older projects' addresses
    static constexpr int kBit = 4;

    static constexpr std::size_t kStringSize = 66;
    static constexpr std::size_t kMaxLength = kStringSize - 1;
    static constexpr std::uint8_t kLead = 0x1C;
    static constexpr int kDeleteKey = 127;
    // Refresh codes by refresh index 0-9, and the code of an index outside them.
    static constexpr std::array<std::uint8_t, 10> kRefreshCodes{255, 110, 120, 130, 140, 150, 160, 170, 180, 190};
    static constexpr std::uint8_t kOutsideRefreshCode = 150;
    static constexpr int kUnknownRefreshIndex = 5;
    static constexpr std::uint8_t kJogFlagsReset = 0x40;

    // Direct write without value of analog tag 1: 1C 1E "A0001".
    TFkey();

    // Takes the string up to its terminator, the end of the bytes or 65
    // characters, whichever comes first, and sets the fields from it.
    void ParseFunctionString(std::span<const std::uint8_t> bytes);
    void ParseFunctionString(const std::string& text);
    const std::uint8_t* FunctionString() const { return string_.data(); }
    std::size_t FunctionStringLength() const;
    // The string's characters without the terminator.
    std::span<const std::uint8_t> FunctionBytes() const { return {string_.data(), FunctionStringLength()}; }
    // Copies the string as it is and sets the type without parsing.
    void SetRaw(std::span<const std::uint8_t> bytes, int type);
    // The empty string.
    void Clear();

    int GetType() const { return type_; }
    // Lays the code bytes of the type; other types change only the field.
    void SetType(int type);
    // 4 lays a write without value, 7 one whose value and two carriage
    // returns follow; other values set only the type.
    void SetDirectWriteType(int type);

    int GetKind() const { return kind_; }
    void SetKind(int kind);
    int GetPointNumber() const { return pointNumber_; }
    // Four digits: false for numbers above 9999.
    bool SetPointNumber(int number);
    // The point as a tag reference: 0x0000 analog, 0x8000 digital, 0x4000
    // register, 0xC000 bit; 0 for a Macro and a Goto.
    std::uint16_t GetPointWord() const;
    // The number with bit 15 for a digital tag, as the tag lists take it.
    std::uint32_t GetTagWord() const;
    // Digital when bit 15 is set, else analog; the number is the low 14 bits.
    bool SetPointWord(std::uint32_t word);

    float GetRampIncrement() const { return rampIncrement_; }
    void SetRampIncrement(float increment);
    long double GetWriteValue() const { return writeValue_; }
    // Writes the value and the ending of the type; false (string unchanged,
    // the value kept) when its text does not fit.
    bool SetWriteValue(long double value);

    // Jog.
    bool IsActiveHigh() const;
    void SetActiveHigh(bool high);
    bool IsExclusive() const;
    void SetExclusive(bool exclusive);
    int GetRefreshIndex() const;
    void SetRefreshIndex(int index);
    int GetFeedbackTag() const;
    // 0 takes the feedback tag off; false for numbers above 9999.
    bool SetFeedbackTag(int tag);
    void ResetJogFlags();

    bool SetGotoPage(int page);
    int GetGotoPage() const;

    int CountSKeys() const;
    // Macro editing at an index of the string (-1: the end): 1 when a fourth
    // S-key is refused, else 0.
    int AddKey(int code, int position);
    // The macro as the engineer reads it, '*' marking the cursor.
    const std::string& FormatMacro(int cursor);
    const std::string& GetMacroText() const { return macroText_; }

    // Adds the page report's line of the operation.
    void Describe(ReportLines& lines);

    friend bool operator==(const TFkey& a, const TFkey& b);

private:
    std::uint8_t At(std::size_t index) const { return index < kStringSize ? string_[index] : 0; }
    void Put(std::size_t index, std::uint8_t byte);
    // Writes text at an index with the terminator after it; false when it
    // would pass the string's end.
    bool PutText(std::size_t index, const std::string& text, bool terminate);
    void Terminate(std::size_t index) { Put(index, 0); }
    // The decimal number of the digits at [from, to) up to the first
    // non-digit or the terminator.
    int DigitsAt(std::size_t from, std::size_t to) const;
    std::string TextFrom(std::size_t index) const;
    bool IsSKey(int code) const;

    std::int32_t type_ = kWrite;
    std::int32_t kind_ = kAnalog;
    float rampIncrement_ = 0;
    long double writeValue_ = 0;
    std::uint16_t pointNumber_ = 1;
    std::string macroText_;
    std::array<std::uint8_t, kStringSize> string_{};
};

// A stored function string at the front of `bytes`: in `length` the
// characters taken (those before the terminator, at most 65) and in `used`
// the bytes up to and with the terminator; false when the bytes hold no
// terminator.
bool MeasureFunctionString(std::span<const std::uint8_t> bytes, std::size_t& length, std::size_t& used);
