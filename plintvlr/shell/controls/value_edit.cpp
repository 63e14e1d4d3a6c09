#include "plintvlr/shell/controls/value_edit.h"

#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/edit_char_apply.h"
#include "plintvlr/shell/controls/grid_string_ids.h"
#include "plintvlr/shell/controls/range_message.h"
#include "platform/ui/validators.h"

namespace {

// The limits, judged when the value is taken (the focus moves on to another
// control, OK or Apply): a number outside them is refused with the range
// message. An empty field reads 0 and is let be, as it always was. In numeric
// entry only a number's characters get in, pasted ones too.
class TValueEditLimits : public TValidator {
public:
    explicit TValueEditLimits(const ValueEdit& edit) : edit_(edit) {}

    bool IsValidInput(char* text, bool /*suppressFill*/) override
    {
        const TValueEditSettings s = edit_.Settings();
        if (s.mode == TValueEditSettings::kTextMode)
            return true;
        std::string allowed = "0123456789-.";
        if (s.extraChar)
            allowed += s.extraChar;
        return std::string(text).find_first_not_of(allowed) == std::string::npos;
    }
    bool IsValid(const char* text) override
    {
        const TValueEditSettings s = edit_.Settings();
        if (s.mode == TValueEditSettings::kTextMode)
            return true;
        // A required number is never empty, whoever emptied it.
        if (!*text)
            return !edit_.IsRequired();
        // A text the program put there is the program's to answer for.
        if (!s.limitsOn || !edit_.IsModified())
            return true;
        const long double value = ValueEditTextValue(text);
        return value >= s.minimum && value <= s.maximum;
    }
    void Error(TWindow* owner) override
    {
        const TValueEditSettings s = edit_.Settings();
        if (!s.limitsOn) {
            ShowRangeMessage(owner, Str(kStrValueMissing));
            return;
        }
        ShowRangeMessage(owner, RangeMessageText(FormatValueEditText(s.minimum, s.decimals),
                                                 FormatValueEditText(s.maximum, s.decimals)));
    }

private:
    const ValueEdit& edit_;
};

}  // namespace

const TResponseTable ValueEdit::Responses{&TEdit::Responses, {
    OnMessage<&ValueEdit::EvChar>(WM_CHAR),
    OnMessage<&ValueEdit::EvKillFocus>(WM_KILLFOCUS),
}};

ValueEdit::ValueEdit(TWindow* parent, int resourceId, TModule* module) : TEdit(parent, resourceId, kTextLimit, module)
{
    SetValidator(new TValueEditLimits(*this));
}

ValueEdit::ValueEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, UINT /*textLimit*/,
                     bool multiline, TModule* module)
    : TEdit(parent, id, text, x, y, w, h, kTextLimit, multiline, module)
{
    SetValidator(new TValueEditLimits(*this));
}

TValueEditSettings ValueEdit::Settings() const
{
    TValueEditSettings s;
    s.limitsOn = limitsOn_;
    s.minimum = minimum_;
    s.maximum = maximum_;
    s.decimals = decimals_;
    s.extraChar = extraChar_;
    s.mode = mode;
    s.clampWhileTyping = clampWhileTyping_;
    s.textLimit = static_cast<int>(GetLimitText());
    return s;
}

void ValueEdit::SetLimits(int decimals, bool limitsOn, long double minimum, long double maximum)
{
    limitsOn_ = limitsOn;
    decimals_ = decimals;
    if (limitsOn) {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    // A value the program showed (a stored one, perhaps beyond a range
    // that has changed since) is shown as it is, in the new places. So is
    // the engineer's own typing, which stays theirs: a value beyond the new
    // limits is refused with the range message when it is taken, never
    // brought within them unseen.
    if (mode == kTextMode || GetWindowTextLength() == 0)
        return;
    const bool typed = IsModified();
    SetValue(GetValue());
    if (typed)
        SendMessage(EM_SETMODIFY, 1);
}

void ValueEdit::SetDecimals(int decimals)
{
    const int change = decimals - decimals_;
    decimals_ = decimals;
    long double value = GetValue();
    // Scaling by 0.1 rather than dividing by 10 keeps the stored integers
    // exactly as they always came out.
    const long double factor = change <= 0 ? 10.0L : static_cast<long double>(0.1);
    for (int i = 0; i < (change <= 0 ? -change : change); ++i) {
        value *= factor;
        minimum_ *= factor;
        maximum_ *= factor;
    }
    SetValue(value);
}

long double ValueEdit::GetValue() const
{
    return ValueEditTextValue(GetWindowText());
}

void ValueEdit::SetValue(long double value)
{
    SetWindowText(FormatValueEditText(value, decimals_).c_str());
}

void ValueEdit::GetScaledValue(long double& value) const
{
    value = GetValue();
    for (int i = 0; i < decimals_; ++i)
        value *= 10;
}

void ValueEdit::SetScaledValue(long double value)
{
    for (int i = 0; i < decimals_; ++i)
        value *= static_cast<long double>(0.1);
    SetValue(value);
}

void ValueEdit::SetInteger(int value)
{
    SetWindowText(std::to_string(value).c_str());
}

std::string ValueEdit::GetText() const
{
    return GetWindowText().substr(0, kTextLimit - 1);
}

bool ValueEdit::IsNegative() const
{
    const std::string text = GetWindowText();
    return !text.empty() && text[0] == '-';
}

int ValueEdit::GetDecimalPointPos() const
{
    const std::size_t dot = GetWindowText().rfind('.');
    return dot == std::string::npos ? -1 : static_cast<int>(dot);
}

bool ValueEdit::Validate()
{
    if (mode == kTextMode || GetWindowTextLength() == 0)
        return false;
    long double value = GetValue();
    bool replaced = false;
    if (limitsOn_ && value < minimum_) {
        value = minimum_;
        replaced = true;
    } else if (limitsOn_ && value > maximum_) {
        value = maximum_;
        replaced = true;
    }
    SetValue(value);
    return replaced;
}

void ValueEdit::EvChar(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    const char c = static_cast<char>(key & 0xFF);
    if (c == '.' && decimals_ == 0 && mode != kTextMode && c != extraChar_) {
        // The point would be dropped and the digits after it joined to the
        // whole number: the engineer is told instead.
        ShowNoDecimalPlacesMessage(this);
        return;
    }
    const TEditState before = ReadEditState(*this);
    ApplyEditChar(*this, c, before, ValueEditChar(before, c, Settings()));
}

void ValueEdit::EvKillFocus(HWND gaining)
{
    // A value within the limits is written with its decimals; one outside is
    // left as typed for the range message, not silently replaced.
    if (IsValid(false))
        Validate();
    TEdit::EvKillFocus(gaining);
}
