#pragma once
// TMessageBar: a bar whose first gadget, the message area, takes what room
// the other gadgets leave. It shows the program's message text, or a hint
// (a menu item's or a tool bar button's) while there is one.

#include "platform/ui/gadget_window.h"

#include <string>
#include <string_view>

class TTextGadget;

// The id of the message area.
constexpr int IDG_MESSAGE = 0xFFFF;

class TMessageBar : public TGadgetWindow {
public:
    explicit TMessageBar(TWindow* parent = nullptr, TModule* module = nullptr);

    void SetText(const char* text);
    // A text that may hold characters beyond the 8-bit ones, shown as they
    // are; GetText gives them as '?'.
    void SetText(std::u16string_view text);
    const std::string& GetText() const { return text_; }
    const std::u16string& GetWideText() const { return wide_; }
    // A hint shown instead of the text; null takes it away.
    void SetHintText(const char* hint);
    bool HasHint() const { return hasHint_; }
    // What the message area shows now.
    std::string GetShownText() const;
    TTextGadget* GetMessageGadget() const { return message_; }

private:
    void Show();

    TTextGadget* message_;
    std::string text_;
    std::u16string wide_;
    std::string hint_;
    bool hasHint_ = false;
};

// The program's status line: the message bar of its main window, when that
// is a decorated frame with one; null otherwise.
TMessageBar* ProgramStatusLine();
// Shows `text` in the program's status line; a program without one shows nothing.
void SayInStatusLine(const std::string& text);
void SayInStatusLine(std::u16string_view text);
// Takes `text` away again, if the status line still shows it: what a field
// said goes with the field, so no old word stays under the next one.
void WithdrawFromStatusLine(const std::string& text);
void WithdrawFromStatusLine(std::u16string_view text);
