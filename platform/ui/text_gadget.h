#pragma once
// TTextGadget: a text in a gadget window (a status bar pane), aligned left,
// centred or right, as wide as `numChars` average characters of the
// window's font unless it is as wide as possible.

#include "platform/ui/gadget.h"

#include <string>
#include <string_view>

class TTextGadget : public TGadget {
public:
    enum TAlign { Left, Center, Right };

    TTextGadget(int id = 0, TBorderStyle borderStyle = Recessed, TAlign align = Left, UINT numChars = 10,
                const char* text = nullptr);

    // The text in 8-bit characters: one beyond them reads as '?'.
    const char* GetText() const { return text_.c_str(); }
    void SetText(const char* text);
    // A text that may hold characters beyond the 8-bit ones, shown as they are.
    void SetText(std::u16string_view text);
    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign align);
    UINT GetNumChars() const { return numChars_; }
    void SetNumChars(UINT numChars);

protected:
    TSize ContentsSize() override;
    void PaintContents(QPainter& painter, const QRect& inner) override;

private:
    std::string text_;
    std::u16string shown_;
    TAlign align_;
    UINT numChars_;
};
