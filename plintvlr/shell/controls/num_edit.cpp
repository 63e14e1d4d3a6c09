#include "plintvlr/shell/controls/num_edit.h"

#include "plintvlr/shell/controls/edit_char_apply.h"
#include "plintvlr/shell/controls/edit_char_rules.h"
#include "plintvlr/shell/controls/range_message.h"
#include "platform/ui/validators.h"

#include <algorithm>
#include <string>

namespace {

// Whether the field takes a typed text: digits only, read as the field reads
// them, inside the range (a reversed range takes its maximum only).
bool TakesText(const TNumEdit& edit, const std::string& text)
{
    if (text.empty())
        return edit.IsEmptyTaken();
    if (text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = NumEditTextValue(text);
    return std::min(std::max(value, edit.GetMinimum()), edit.GetMaximum()) == value;
}

// The field's range, judged when its value is taken (the focus moves on to
// another control, OK or Apply): a typed text that is empty or outside the
// range is refused with the range message. While it is typed, only digits get in,
// pasted ones too.
class TNumEditRange : public TValidator {
public:
    explicit TNumEditRange(const TNumEdit& edit) : edit_(edit) {}

    bool IsValidInput(char* text, bool /*suppressFill*/) override
    {
        return std::string(text).find_first_not_of("0123456789") == std::string::npos;
    }
    bool IsValid(const char* text) override
    {
        // A text the program put there is the program's to answer for.
        return !edit_.IsModified() || TakesText(edit_, text);
    }
    void Error(TWindow* owner) override
    {
        ShowRangeMessage(owner, RangeMessageText(std::to_string(edit_.GetMinimum()),
                                                 std::to_string(edit_.GetMaximum())));
    }

private:
    const TNumEdit& edit_;
};

}  // namespace

const TResponseTable TNumEdit::Responses{&TEdit::Responses, {
    OnMessage<&TNumEdit::EvChar>(WM_CHAR),
}};

TNumEdit::TNumEdit(TWindow* parent, int resourceId, TModule* module) : TEdit(parent, resourceId, kTextLimit, module)
{
    SetValidator(new TNumEditRange(*this));
}

void TNumEdit::SetRange(int maximum, int minimum)
{
    maximum_ = maximum;
    minimum_ = minimum;
}

int TNumEdit::GetValue() const
{
    // A reversed range answers its maximum, as the maximum is checked last.
    return std::min(std::max(GetRawValue(), minimum_), maximum_);
}

int TNumEdit::GetPreviewValue() const
{
    if (!IsModified())
        return GetValue();
    const std::string text = GetWindowText();
    if (TakesText(*this, text)) {
        taken_ = NumEditTextValue(text);
        return taken_;
    }
    // What the field would refuse never reaches the element: it keeps the
    // last value the field took.
    return std::min(std::max(taken_, minimum_), maximum_);
}

void TNumEdit::TextChanged()
{
    TEdit::TextChanged();
    taken_ = GetRawValue();
}

int TNumEdit::GetRawValue() const
{
    return NumEditTextValue(GetWindowText());
}

void TNumEdit::SetValue(int value)
{
    SetWindowText(std::to_string(value).c_str());
}

void TNumEdit::EvChar(UINT key, UINT /*repeat*/, UINT /*flags*/)
{
    const char c = static_cast<char>(key & 0xFF);
    const TEditState before = ReadEditState(*this);
    const TNumEditSettings settings{maximum_, minimum_, static_cast<int>(GetLimitText())};
    ApplyEditChar(*this, c, before, NumEditChar(before, c, settings));
}
