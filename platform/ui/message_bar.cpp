/*
 * Keeps two texts for the message area: the program's message, held as UTF-16 and as an 8-bit
 * copy, and a hint that is shown in its place while set. Every setter ends in Show, which puts the
 * hint on the gadget if there is one, else the UTF-16 message. The free functions reach the main
 * window's message bar through the application and do nothing without one.
 */
#include "platform/ui/message_bar.h"

#include "platform/ui/application.h"
#include "platform/ui/decorated_frame.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/text_gadget.h"

TMessageBar::TMessageBar(TWindow* parent, TModule* module)
    : TGadgetWindow(parent, Horizontal, module), message_(new TTextGadget(IDG_MESSAGE, TGadget::None, TTextGadget::Left, 10))
{
    message_->WideAsPossible = true;
    Insert(*message_);
    SetMargins({2, 2, 2, 2});
}

void TMessageBar::SetText(const char* text)
{
    SetText(ToQString(text ? text : "").toStdU16String());
}

void TMessageBar::SetText(std::u16string_view text)
{
    wide_ = text;
    // toLatin1 makes the 8-bit copy that GetText returns and that the string form of
    // WithdrawFromStatusLine compares against.
    text_ = QString::fromStdU16String(wide_).toLatin1().toStdString();
    Show();
}

void TMessageBar::SetHintText(const char* hint)
{
    // A null hint and an empty one differ: an empty hint still hides the message.
    hasHint_ = hint != nullptr;
    hint_ = hint ? hint : "";
    Show();
}

std::string TMessageBar::GetShownText() const
{
    return hasHint_ ? hint_ : text_;
}

void TMessageBar::Show()
{
    if (hasHint_)
        message_->SetText(hint_.c_str());
    else
        message_->SetText(std::u16string_view(wide_));
}

TMessageBar* ProgramStatusLine()
{
    TApplication* app = TApplication::Current();
    auto* frame = app ? dynamic_cast<TDecoratedFrame*>(app->GetMainWindow()) : nullptr;
    return frame ? frame->GetMessageBar() : nullptr;
}

void SayInStatusLine(const std::string& text)
{
    if (TMessageBar* bar = ProgramStatusLine())
        bar->SetText(text.c_str());
}

void WithdrawFromStatusLine(const std::string& text)
{
    // Cleared only while the bar still holds this text, so a newer message is kept.
    if (TMessageBar* bar = ProgramStatusLine(); bar && bar->GetText() == text)
        bar->SetText("");
}

void SayInStatusLine(std::u16string_view text)
{
    if (TMessageBar* bar = ProgramStatusLine())
        bar->SetText(text);
}

void WithdrawFromStatusLine(std::u16string_view text)
{
    // Compares the UTF-16 form, so characters beyond 8 bits count in the match.
    if (TMessageBar* bar = ProgramStatusLine(); bar && bar->GetWideText() == text)
        bar->SetText("");
}
