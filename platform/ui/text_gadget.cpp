/*
 * A gadget that shows one line of text, kept as UTF-16 for drawing along with an 8-bit copy. Its
 * width is a fixed count of average characters in the gadget window's font, whatever the text's
 * own width; changing that count resizes the gadget, while changing the text or alignment only
 * repaints it. Painting aligns the text, colours it by enabled state and clips it to the pane.
 */
#include "platform/ui/text_gadget.h"

#include "platform/ui/gadget_window.h"
#include "platform/ui/qt_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

TTextGadget::TTextGadget(int id, TBorderStyle borderStyle, TAlign align, UINT numChars, const char* text)
    : TGadget(id, borderStyle),
      text_(text ? text : ""),
      shown_(ToQString(text_).toStdU16String()),
      align_(align),
      numChars_(numChars)
{
    SetMargins({2, 2, 1, 1});
}

void TTextGadget::SetText(const char* text)
{
    SetText(ToQString(text ? text : "").toStdU16String());
}

void TTextGadget::SetText(std::u16string_view text)
{
    // Setting the same text again repaints nothing.
    if (text == shown_)
        return;
    shown_ = text;
    // text_ holds the Latin-1 form of shown_.
    text_ = QString::fromStdU16String(shown_).toLatin1().toStdString();
    Invalidate();
}

void TTextGadget::SetAlign(TAlign align)
{
    align_ = align;
    Invalidate();
}

void TTextGadget::SetNumChars(UINT numChars)
{
    numChars_ = numChars;
    SizeChanged();
}

TSize TTextGadget::ContentsSize()
{
    const QFont font = GetGadgetWindow() ? GetGadgetWindow()->GetFont() : QFont();
    const QFontMetrics metrics(font);
    // With numChars 10 and an average character width of 6, the contents are 60 wide.
    return {static_cast<int>(numChars_) * metrics.averageCharWidth(), metrics.height()};
}

void TTextGadget::PaintContents(QPainter& painter, const QRect& inner)
{
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    flags |= align_ == Left ? Qt::AlignLeft : align_ == Center ? Qt::AlignHCenter : Qt::AlignRight;
    if (GetGadgetWindow() && GetGadgetWindow()->GetWidget())
        painter.setPen(GetGadgetWindow()->GetWidget()->palette().color(GetEnabled() ? QPalette::Active : QPalette::Disabled,
                                                                       QPalette::WindowText));
    // A text wider than its pane is cut at the pane's edge.
    painter.setClipRect(inner);
    painter.drawText(inner, flags, QString::fromStdU16String(shown_));
}
