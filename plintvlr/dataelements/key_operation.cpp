/*
 * Keeps a function key's operation as a fixed-size byte string together with parsed fields (type,
 * kind, point number, ramp increment, write value), and keeps the two in step. Each setter writes
 * its field and its characters at fixed places, while ParseFunctionString rebuilds the fields from
 * a stored string. A string that does not start with kLead is a macro of raw key codes: AddKey
 * edits it and FormatMacro renders it with the panel's key names. A goto holds a page number from
 * byte 2, and every other type holds a type code at 1, a kind letter at 2, four point digits at
 * 3-6 and type-specific text from 7. Numbers are always written and read in the "C" locale.
 */
#include "plintvlr/dataelements/key_operation.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/operation_string_ids.h"
#include "plintvlr/db/db_string_ids.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/tag_names.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The byte at 1 selects the operation; ParseFunctionString switches on these codes and SetType
// writes them back.
constexpr std::uint8_t kRampCode = 0x1F;
constexpr std::uint8_t kJogCode = '%';
constexpr std::uint8_t kToggleCode = 0x1D;
constexpr std::uint8_t kWriteCode = 0x1E;
constexpr std::uint8_t kGotoCode = ')';
// Only a write value's ending carries these; their count after byte 8 tells kWriteValueCr (one)
// from kWriteValueCrCr (two).
constexpr std::uint8_t kCarriageReturn = 0x0D;

// Places in the string.
constexpr std::size_t kKindAt = 2;
// The point's four digits fill 3-6, and the value types put a comma at 7.
constexpr std::size_t kPointAt = 3;
constexpr std::size_t kSeparatorAt = 7;
constexpr std::size_t kParameterAt = 8;
// The increment text is cut to 7 characters, so it fills 8-14 and ends at kRampEndAt.
constexpr std::size_t kRampLength = 7;  // characters of the increment
constexpr std::size_t kRampEndAt = 15;
// Jog layout: flag bits at 8, a refresh code at 9, and an optional feedback tag "A" plus four
// digits at 10-14.
constexpr std::size_t kJogFlagsAt = 8;
constexpr std::size_t kRefreshAt = 9;
constexpr std::size_t kFeedbackAt = 10;
constexpr std::size_t kFeedbackEndAt = 15;

// Jog flag bits.
constexpr std::uint8_t kActiveLow = 0x01;
constexpr std::uint8_t kExclusive = 0x02;
constexpr std::uint8_t kHasFeedback = 0x10;

// Codes from 128 up to the panel's last S-key code are S-keys; AddKey allows at most kMaxSKeys of
// them in one string.
constexpr int kFirstSKey = 128;
constexpr int kMaxSKeys = 3;

// Made once per process and reused by every formatting and reading call.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// printf in the "C" locale: numbers in stored strings and reports never
// take the desktop's decimal comma.
template <class... Args>
std::string FormatC(const char* format, Args... args)
{
    // uselocale changes only this thread's locale, and the previous one is put back so callers
    // keep theirs.
    const locale_t previous = uselocale(CLocale());
    std::string text = FormatText(format, args...);
    uselocale(previous);
    return text;
}

// Reading stops at the first character that is not part of a number, so "12.500\r\r" reads as
// 12.5; text with no number reads as 0.
long double ReadLongDouble(const std::string& text)
{
    return strtold_l(text.c_str(), nullptr, CLocale());
}

float ReadFloat(const std::string& text)
{
    return strtof_l(text.c_str(), nullptr, CLocale());
}

// "%f" without its trailing zeros, and without the point when they were all.
std::string Trimmed(std::string text)
{
    // Text without a point is returned as it is, so "100" keeps its zeros. Otherwise "2.500000"
    // gives "2.5" and "3.000000" gives "3".
    if (text.find('.') == std::string::npos)
        return text;
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

struct KeyName {
    int code;
    const char* name;
};

// These are looked up only after the panel's table, so a code found in both takes the panel's
// name.
constexpr KeyName kOperationKeys[] = {{28, "[D0]"}, {29, "[TG]"}, {30, "[DW]"}, {31, "[RP]"}, {13, "[CR]"}};

// The names of the special keys, by the special-key table of the panel
// (Quellstor::GetSpecialKeyTable).
constexpr KeyName kTable3KeyNames[] = {{160, "[GR]"}, {161, "[OV]"}, {162, "[AL]"}, {163, "[DO]"}, {164, "[MM]"},
                                  {165, "[AA]"}, {168, "[UP]"}, {169, "[DN]"}, {170, "[PR]"}};
// The same code can carry different names from table to table: 163 is "[DO]" in table 3, "[UP]"
// here and "[MN]" in table 1.
constexpr KeyName kTable2KeyNames[] = {{160, "[GR]"}, {161, "[OV]"}, {162, "[MM]"}, {164, "[DO]"}, {165, "[TR]"},
                                  {166, "[PR]"}, {168, "[AL]"}, {169, "[AA]"}, {163, "[UP]"}, {175, "[DN]"}};
constexpr KeyName kTable1KeyNames[] = {{160, "[GR]"}, {161, "[OV]"}, {162, "[AL]"}, {163, "[MN]"}, {164, "[DO]"},
                                  {165, "[PR]"}, {166, "[MM]"}, {167, "[AA]"}, {168, "[UP]"}, {169, "[DN]"}};

int PanelType()
{
    return _QSglobals.GetDatabase().GetPanelType();
}

// The name of a key on the open project's panel type, or null.
const char* KeyNameOf(int code)
{
    // Tables 1 and 2 pick their own lists, and any other table value falls back to table 3's
    // names.
    const int table = PanelModelOf(PanelType()).GetSpecialKeyTable();
    const std::span<const KeyName> panelKeys = table == 1   ? std::span<const KeyName>(kTable1KeyNames)
                                               : table == 2 ? std::span<const KeyName>(kTable2KeyNames)
                                                            : std::span<const KeyName>(kTable3KeyNames);
    for (const KeyName& key : panelKeys)
        if (key.code == code)
            return key.name;
    for (const KeyName& key : kOperationKeys)
        if (key.code == code)
            return key.name;
    return nullptr;
}

// Any kind not listed, analog included, gives 'A'.
std::uint8_t KindLetter(int kind)
{
    switch (kind) {
    case TFkey::kDigital: return 'D';
    case TFkey::kRegister: return 'R';
    case TFkey::kBit: return 'B';
    default: return 'A';
    }
}

}  // namespace

// Finds a stored string's terminator. length is capped at kMaxLength, but used counts every byte
// up to and including the NUL: "AB\0xy" gives length 2 and used 3. With no NUL it returns false
// and leaves both outputs untouched.
bool MeasureFunctionString(std::span<const std::uint8_t> bytes, std::size_t& length, std::size_t& used)
{
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    if (nul == bytes.end())
        return false;
    const auto at = static_cast<std::size_t>(nul - bytes.begin());
    length = std::min(at, TFkey::kMaxLength);
    used = at + 1;
    return true;
}

// Seven bytes are copied with no terminator: the write code at 1, kind 'A' and point 0001.
TFkey::TFkey()
{
    const char initial[] = "\x1C\x1E" "A0001";
    std::copy_n(initial, sizeof initial - 1, string_.begin());
}

// Indexes outside the buffer are ignored.
void TFkey::Put(std::size_t index, std::uint8_t byte)
{
    if (index < kStringSize)
        string_[index] = byte;
}

// All or nothing: if the text, plus its terminator when asked for, would pass kStringSize, nothing
// is written and the call returns false.
bool TFkey::PutText(std::size_t index, const std::string& text, bool terminate)
{
    if (index + text.size() + (terminate ? 1 : 0) > kStringSize)
        return false;
    std::copy(text.begin(), text.end(), string_.begin() + static_cast<std::ptrdiff_t>(index));
    if (terminate)
        string_[index + text.size()] = 0;
    return true;
}

// Counts bytes up to the first NUL and caps the result at kMaxLength, so a buffer with no NUL
// still gives a bounded length.
std::size_t TFkey::FunctionStringLength() const
{
    const auto nul = std::find(string_.begin(), string_.end(), std::uint8_t{0});
    return std::min(static_cast<std::size_t>(nul - string_.begin()), kMaxLength);
}

// Reads decimal digits from `from` until a non-digit, `to` or the string's end, and gives 0 when
// no digit is found. With "0042," at 3, DigitsAt(3, 7) is 42.
int TFkey::DigitsAt(std::size_t from, std::size_t to) const
{
    const std::size_t end = std::min(to, FunctionStringLength());
    int number = 0;
    for (std::size_t i = from; i < end && string_[i] >= '0' && string_[i] <= '9'; ++i)
        number = number * 10 + (string_[i] - '0');
    return number;
}

// An index at or past the string's end gives an empty string.
std::string TFkey::TextFrom(std::size_t index) const
{
    const std::size_t length = FunctionStringLength();
    if (index >= length)
        return {};
    return std::string(reinterpret_cast<const char*>(string_.data()) + index, length - index);
}

// An embedded NUL ends the copy early because the terminator is put at FunctionStringLength. Only
// type_ is set; kind, point and values keep their earlier contents.
void TFkey::SetRaw(std::span<const std::uint8_t> bytes, int type)
{
    string_.fill(0);
    const std::size_t n = std::min(bytes.size(), kMaxLength);
    std::copy_n(bytes.begin(), n, string_.begin());
    string_[FunctionStringLength()] = 0;
    type_ = type;
}

// Leaves an empty string whose bytes up to kMaxLength are spaces; the parsed fields are not
// touched.
void TFkey::Clear()
{
    std::fill_n(string_.begin(), kMaxLength, static_cast<std::uint8_t>(' '));
    string_[0] = 0;
}

void TFkey::ParseFunctionString(const std::string& text)
{
    ParseFunctionString(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void TFkey::ParseFunctionString(std::span<const std::uint8_t> bytes)
{
    // Only the string itself is copied: the rest of the record is zeroed, so
    // nothing past the terminator is ever read as part of it.
    const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    string_.fill(0);
    std::copy_n(bytes.begin(), std::min(static_cast<std::size_t>(nul - bytes.begin()), kMaxLength), string_.begin());
    // Cleared so that a parse keeps no value from an earlier one; a toggle sets its own increment
    // below.
    rampIncrement_ = 0;
    writeValue_ = 0;
    const std::size_t length = FunctionStringLength();

    // A macro has no kind, and its point number keeps whatever it held before.
    if (string_[0] != kLead) {
        type_ = kMacro;
        kind_ = kNoKind;
        return;
    }
    // A goto returns before the point and kind are read, so kind_ and pointNumber_ keep their
    // earlier values.
    if (string_[1] == kGotoCode) {
        type_ = kGoto;
        return;
    }
    // Written in the layout of the type the record had; the type's own
    // layout below puts back its separator and terminator.
    SetPointNumber(DigitsAt(kPointAt, kSeparatorAt));

    // SetType rewrites the lead byte and the code, then ends the string at the new type's length.
    switch (string_[1]) {
    case kRampCode:
        SetType(kRamp);
        // The increment is read from byte 8 and rewritten in its formatted form, so "1.5" is
        // stored again as "1.500".
        SetRampIncrement(ReadFloat(TextFrom(kParameterAt)));
        break;
    case kToggleCode:
        SetType(kToggle);
        // A toggle stores no increment text; its increment is always 0.001.
        rampIncrement_ = 0.001f;
        break;
    // SetType puts the comma at 7 and ends the string at 15; the flag, refresh and feedback bytes
    // stay as they were read.
    case kJogCode:
        SetType(kJog);
        break;
    case kWriteCode: {
        // As given, before the point's layout: a write of 7 characters has
        // no value whatever the record held before.
        if (length == 7) {
            SetType(kWrite);
            break;
        }
        // Only the value's ending carries carriage returns; one in the kind
        // or digits of a damaged string would make the type another on
        // every parse.
        const std::size_t end = FunctionStringLength();
        const auto returns = end > kParameterAt ? std::count(string_.begin() + kParameterAt,
                                                             string_.begin() + static_cast<std::ptrdiff_t>(end),
                                                             kCarriageReturn)
                                                : 0;
        // One carriage return gives kWriteValueCr, two give kWriteValueCrCr, and none or three and
        // more give kWriteValue.
        type_ = returns == 1 ? kWriteValueCr : returns == 2 ? kWriteValueCrCr : kWriteValue;
        // SetType is not called on this path, so the separator is put here before the value is
        // rewritten.
        string_[kSeparatorAt] = ',';
        // The value is rewritten as "%.3Lf" plus the type's carriage returns, so ",12.5\r" becomes
        // ",12.500\r".
        SetWriteValue(ReadLongDouble(TextFrom(kParameterAt)));
        break;
    }
    // An unknown code leaves type_ and the bytes as they are.
    default:
        break;
    }

    // Any other letter at byte 2 keeps the earlier kind_.
    switch (At(kKindAt)) {
    case 'A': kind_ = kAnalog; break;
    case 'D': kind_ = kDigital; break;
    case 'R': kind_ = kRegister; break;
    case 'B': kind_ = kBit; break;
    default: break;
    }
}

// Only the seven typed layouts write bytes; macro, goto and unknown types set type_ alone. The end
// is each layout's length, e.g. a plain write ends at 7 after the four point digits.
void TFkey::SetType(int type)
{
    type_ = type;
    std::uint8_t code = 0;
    std::size_t end = 0;
    switch (type) {
    case kRamp: code = kRampCode; end = kRampEndAt; break;
    case kJog: code = kJogCode; end = 15; break;
    case kToggle: code = kToggleCode; end = 7; break;
    case kWrite: code = kWriteCode; end = 7; break;
    case kWriteValue: code = kWriteCode; end = 12; break;
    case kWriteValueCr: code = kWriteCode; end = 13; break;
    case kWriteValueCrCr: code = kWriteCode; end = 14; break;
    default: return;
    }
    string_[0] = kLead;
    string_[1] = code;
    if (type == kJog)
        string_[kSeparatorAt] = ',';
    Terminate(end);
}

// Only kWrite and kWriteValueCrCr rewrite bytes. The latter stores ",0\r\r" and a NUL from byte 7,
// so the value shows as zero.
void TFkey::SetDirectWriteType(int type)
{
    type_ = type;
    if (type != kWrite && type != kWriteValueCrCr)
        return;
    string_[0] = kLead;
    string_[1] = kWriteCode;
    if (type == kWrite) {
        Terminate(kSeparatorAt);
        return;
    }
    const std::uint8_t tail[] = {',', '0', kCarriageReturn, kCarriageReturn, 0};
    std::copy(std::begin(tail), std::end(tail), string_.begin() + kSeparatorAt);
}

// A macro never carries a kind, whatever is asked.
void TFkey::SetKind(int kind)
{
    if (type_ == kMacro) {
        kind_ = kNoKind;
        return;
    }
    kind_ = kind;
    // Byte 2 of a Goto is a digit of its page.
    if (type_ != kGoto)
        string_[kKindAt] = KindLetter(kind);
}

// Accepts 0-9999 and writes four digits at 3. The value types also write the comma at 7 (42 gives
// "0042,"). A macro or goto stores only the number.
bool TFkey::SetPointNumber(int number)
{
    if (number < 0 || number > 9999)
        return false;
    pointNumber_ = static_cast<std::uint16_t>(number);
    switch (type_) {
    case kRamp:
    case kWriteValue:
    case kWriteValueCr:
    case kWriteValueCrCr:
        PutText(kPointAt, FormatC("%04i,", number), false);
        break;
    case kJog:
    case kToggle:
    case kWrite:
        PutText(kPointAt, FormatC("%04i", number), false);
        break;
    default:
        break;
    }
    return true;
}

// The kind goes in the top two bits and the number in the low 14: kinds 0 and 1 add nothing, and
// 2, 3 and 4 add 0x8000, 0x4000 and 0xC000. Point 42 with 0x8000 gives 0x802A.
std::uint16_t TFkey::GetPointWord() const
{
    if (type_ == kMacro || type_ == kGoto)
        return 0;
    static constexpr std::uint16_t kKindBits[] = {0x0000, 0x0000, 0x8000, 0x4000, 0xC000};
    const std::uint16_t bits = kind_ >= 0 && kind_ <= kBit ? kKindBits[kind_] : 0;
    return static_cast<std::uint16_t>(bits | (pointNumber_ & 0x3FFF));
}

// Only a digital point is marked, with bit 15.
std::uint32_t TFkey::GetTagWord() const
{
    return kind_ == kDigital ? pointNumber_ | 0x8000u : pointNumber_;
}

// The low 14 bits can reach 16383; anything past 9999 is refused before the kind changes. Bit 15
// picks digital, otherwise analog, and bit 14 is ignored.
bool TFkey::SetPointWord(std::uint32_t word)
{
    const int number = static_cast<int>(word & 0x3FFF);
    if (number > 9999)
        return false;
    SetKind(word & 0x8000 ? kDigital : kAnalog);
    return SetPointNumber(number);
}

// A NUL is added only when the text is shorter than 7 characters: 1.5 gives "1.500" and a
// terminator. 1234.5 is cut to "1234.50" and keeps the terminator already at 15.
void TFkey::SetRampIncrement(float increment)
{
    rampIncrement_ = increment;
    const std::string text = FormatC("%4.3f", static_cast<double>(increment)).substr(0, kRampLength);
    PutText(kParameterAt, text, text.size() < kRampLength);
}

// writeValue_ is set even when the text does not fit; PutText then writes nothing and the call
// returns false.
bool TFkey::SetWriteValue(long double value)
{
    writeValue_ = value;
    if (type_ == kWrite) {
        Terminate(kSeparatorAt);
        return true;
    }
    std::string text = FormatC("%.3Lf", value);
    if (type_ == kWriteValueCr)
        text += static_cast<char>(kCarriageReturn);
    else if (type_ == kWriteValueCrCr)
        text += std::string(2, static_cast<char>(kCarriageReturn));
    return PutText(kParameterAt, text, true);
}

// Bit 0 set means active low; clear means active high.
bool TFkey::IsActiveHigh() const
{
    return (At(kJogFlagsAt) & kActiveLow) == 0;
}

void TFkey::SetActiveHigh(bool high)
{
    Put(kJogFlagsAt, static_cast<std::uint8_t>(high ? At(kJogFlagsAt) & ~kActiveLow : At(kJogFlagsAt) | kActiveLow));
}

bool TFkey::IsExclusive() const
{
    return (At(kJogFlagsAt) & kExclusive) != 0;
}

void TFkey::SetExclusive(bool exclusive)
{
    Put(kJogFlagsAt,
        static_cast<std::uint8_t>(exclusive ? At(kJogFlagsAt) | kExclusive : At(kJogFlagsAt) & ~kExclusive));
}

void TFkey::ResetJogFlags()
{
    Put(kJogFlagsAt, kJogFlagsReset);
}

// The position of byte 9's code in kRefreshCodes; a code not in the list gives
// kUnknownRefreshIndex.
int TFkey::GetRefreshIndex() const
{
    const auto found = std::find(kRefreshCodes.begin(), kRefreshCodes.end(), At(kRefreshAt));
    return found == kRefreshCodes.end() ? kUnknownRefreshIndex : static_cast<int>(found - kRefreshCodes.begin());
}

// An index outside 0-9 stores kOutsideRefreshCode.
void TFkey::SetRefreshIndex(int index)
{
    Put(kRefreshAt, index >= 0 && index < 10 ? kRefreshCodes[static_cast<std::size_t>(index)] : kOutsideRefreshCode);
}

// The tag counts only while the feedback flag is set; its digits follow the 'A' at 10.
int TFkey::GetFeedbackTag() const
{
    if ((At(kJogFlagsAt) & kHasFeedback) == 0)
        return 0;
    return DigitsAt(kFeedbackAt + 1, kFeedbackEndAt);
}

// Tag 0 clears the flag and ends the string at 10. Any other tag is written as "A%04d" at 10-14
// with a NUL at 15.
bool TFkey::SetFeedbackTag(int tag)
{
    if (tag < 0 || tag > 9999)
        return false;
    if (tag == 0) {
        Put(kJogFlagsAt, static_cast<std::uint8_t>(At(kJogFlagsAt) & ~kHasFeedback));
        Terminate(kFeedbackAt);
        return true;
    }
    Put(kJogFlagsAt, static_cast<std::uint8_t>(At(kJogFlagsAt) | kHasFeedback));
    return PutText(kFeedbackAt, FormatC("A%04d", tag), true);
}

// A negative page is written with '-', which GetGotoPage's digit reading turns into 0.
bool TFkey::SetGotoPage(int page)
{
    const std::string text = FormatC("%d", page);
    if (2 + text.size() > kMaxLength)
        return false;
    string_[0] = kLead;
    string_[1] = kGotoCode;
    return PutText(2, text, true);
}

int TFkey::GetGotoPage() const
{
    if (string_[0] != kLead || string_[1] != kGotoCode)
        return 0;
    return DigitsAt(2, kMaxLength);
}

bool TFkey::IsSKey(int code) const
{
    return code >= kFirstSKey && code <= Quellstor(PanelType()).GetLastSKeyCode();
}

int TFkey::CountSKeys() const
{
    const auto bytes = FunctionBytes();
    return static_cast<int>(std::count_if(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return IsSKey(b); }));
}

// Returns 1 only when a fourth S-key is refused, otherwise 0, even when nothing changed. A
// negative position appends. An insert shifts the tail right one byte; the delete key removes the
// byte before the position, so "AB" at 1 becomes "B".
int TFkey::AddKey(int code, int position)
{
    if (IsSKey(code) && CountSKeys() >= kMaxSKeys)
        return 1;
    const std::size_t length = FunctionStringLength();
    const int limit = std::min(Quellstor(PanelType()).GetMaxKeyStringLength(), static_cast<int>(kMaxLength));
    const std::size_t at = position < 0 ? length : std::min(static_cast<std::size_t>(position), length);
    if (static_cast<int>(length) < limit && code != kDeleteKey) {
        // A key code is one byte and never the terminator.
        if (code <= 0 || code > 255)
            return 0;
        std::copy_backward(string_.begin() + static_cast<std::ptrdiff_t>(at),
                           string_.begin() + static_cast<std::ptrdiff_t>(length),
                           string_.begin() + static_cast<std::ptrdiff_t>(length + 1));
        string_[at] = static_cast<std::uint8_t>(code);
        string_[length + 1] = 0;
    } else if (length > 0 && code == kDeleteKey && at > 0) {
        std::copy(string_.begin() + static_cast<std::ptrdiff_t>(at),
                  string_.begin() + static_cast<std::ptrdiff_t>(length + 1),
                  string_.begin() + static_cast<std::ptrdiff_t>(at - 1));
        string_[length] = 0;
    }
    return 0;
}

// A '*' goes before the byte at the cursor, or at the end for -1 or the string's length. S-keys
// show as "[S1]" from 128. The text lives in macroText_ until the next call.
const std::string& TFkey::FormatMacro(int cursor)
{
    macroText_.clear();
    const auto bytes = FunctionBytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<int>(i) == cursor)
            macroText_ += '*';
        const int code = bytes[i];
        if (IsSKey(code))
            macroText_ += FormatC("[S%i]", code - 127);
        else if (const char* name = KeyNameOf(code))
            macroText_ += name;
        else
            macroText_ += static_cast<char>(code);
    }
    if (cursor == -1 || cursor == static_cast<int>(bytes.size()))
        macroText_ += '*';
    return macroText_;
}

void TFkey::Describe(ReportLines& lines)
{
    // For a macro or goto the point word is 0.
    const std::string tag = GetTagName(GetPointWord());
    switch (type_) {
    case kMacro:
        lines.push_back(FormatText(Str(kStrDescribeMacro), FormatMacro(-1).c_str()));
        break;
    case kGoto:
        lines.push_back(FormatText(Str(kStrDescribeGoto), TextFrom(2).c_str()));
        break;
    case kRamp:
        lines.push_back(FormatText(Str(kStrDescribeRamp), tag.c_str(),
                                   Trimmed(FormatC("%f", static_cast<double>(rampIncrement_))).c_str()));
        break;
    case kToggle:
        lines.push_back(FormatText(Str(kStrDescribeToggle), tag.c_str()));
        break;
    case kJog: {
        const int refresh = GetRefreshIndex();
        // Refresh index 0 reads as the fastest; any other index, the unknown one included, is
        // shown as its number in tenths.
        const std::string refreshText = refresh == 0 ? Str(kStrRefreshFastest) : FormatText(Str(kStrRefreshTenths), refresh);
        const int feedback = GetFeedbackTag();
        const std::string feedbackName = feedback ? GetTagName(static_cast<std::uint16_t>(feedback)) : Str(kStrNoTag);
        lines.push_back(FormatText(Str(kStrDescribeJog), tag.c_str(), Str(IsActiveHigh() ? kStrJogHigh : kStrJogLow),
                                   Str(IsExclusive() ? kStrExclusiveYes : kStrExclusiveNo), refreshText.c_str(), feedbackName.c_str()));
        break;
    }
    case kWriteValue:
    case kWriteValueCr:
    case kWriteValueCrCr:
        lines.push_back(FormatText(Str(kStrDescribeWriteValue), tag.c_str(), Trimmed(FormatC("%Lf", writeValue_)).c_str()));
        break;
    // Covers kWrite and any type not listed above.
    default:
        lines.push_back(FormatText(Str(kStrDescribeWrite), tag.c_str()));
        break;
    }
}

// Compares every parsed field and the whole buffer, bytes past the terminator included.
bool operator==(const TFkey& a, const TFkey& b)
{
    // NaN is a value like any other here: it reads and writes as "nan".
    const auto same = [](auto x, auto y) { return x == y || (x != x && y != y); };
    return a.type_ == b.type_ && a.kind_ == b.kind_ && a.pointNumber_ == b.pointNumber_ &&
           same(a.rampIncrement_, b.rampIncrement_) && same(a.writeValue_, b.writeValue_) && a.string_ == b.string_;
}
