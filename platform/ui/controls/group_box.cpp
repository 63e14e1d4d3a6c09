/*
 * Draws a group frame itself rather than through the style. GroupFrame paints an etched rectangle
 * whose top line lies half a font height down, then clears a strip behind the title with the
 * parent's background and draws the title over the line. FrameOf and TitleOf compute both
 * rectangles from the widget's font, and the same two functions serve GetFrameRect and
 * GetTitleRect, so the reported geometry matches what is painted. The widget refuses the focus and
 * lets mouse events pass through to the controls it surrounds.
 */
#include "platform/ui/controls/group_box.h"

#include "platform/ui/qt_text.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {

// Where the frame and the title of a box of this size lie in this font.
QRect FrameOf(const QRect& box, const QFontMetrics& fm)
{
    // The frame starts half a line down so its top edge passes through the title's middle; a font
    // 14 pixels high puts the line at y = 7.
    return box.adjusted(0, fm.height() / 2, 0, 0);
}

QRect TitleOf(const QString& title, const QFontMetrics& fm)
{
    if (title.isEmpty())
        return {};
    // The title starts one average character in from the left and is measured on StripMnemonic's
    // result, while the painting below draws the title with Qt::TextShowMnemonic.
    return {fm.averageCharWidth(), 0, fm.horizontalAdvance(StripMnemonic(title)), fm.height()};
}

class GroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics fm(font());
        // An etched line, as the system draws group frames.
        qDrawShadeRect(&painter, FrameOf(rect(), fm), palette(), true, 1);
        const QRect text = TitleOf(title(), fm);
        if (text.isEmpty())
            return;
        // The title stands on the dialog's background, breaking the line.
        const QWidget* under = parentWidget() ? parentWidget() : this;
        // The cleared strip reaches a little past the text on each side; with an average character
        // width of 6 pixels the gap is 6 / 3 + 1 = 3 pixels.
        const int gap = fm.averageCharWidth() / 3 + 1;
        painter.fillRect(text.adjusted(-gap, 0, gap, 0), under->palette().color(under->backgroundRole()));
        style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }
};

}  // namespace

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, text, x, y, w, h, module)
{
    // A box made in code is never a tab stop and gets BS_GROUPBOX; a box made from a resource
    // keeps the template's style.
    Attr.Style = (Attr.Style | BS_GROUPBOX) & ~WS_TABSTOP;
}

TGroupBox::TGroupBox(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module)
{
}

QWidget* TGroupBox::CreateWidget(QWidget* parent)
{
    auto* box = new GroupFrame(parent);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

void TGroupBox::TextChanged()
{
    if (auto* box = qobject_cast<QGroupBox*>(GetWidget())) {
        box->setTitle(ToQString(StoredTitle()));
        // The focus policy is set again after the title changes, so the box stays out of the focus
        // chain.
        box->setFocusPolicy(Qt::NoFocus);
    }
}

TRect TGroupBox::GetFrameRect() const
{
    const QWidget* box = GetWidget();
    if (!box)
        return {};
    const QRect r = FrameOf(box->rect(), QFontMetrics(box->font()));
    // Qt rectangles are inclusive, so one is added to right and bottom to give TRect's exclusive
    // edges; a box 100 pixels wide has right() 99 and a TRect right of 100.
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

TRect TGroupBox::GetTitleRect() const
{
    const auto* box = qobject_cast<const QGroupBox*>(GetWidget());
    if (!box)
        return {};
    const QRect r = TitleOf(box->title(), QFontMetrics(box->font()));
    return r.isEmpty() ? TRect() : TRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

UINT TGroupBox::DialogCode(const MSG* /*msg*/) const
{
    return DLGC_STATIC;
}
