/*
 * Shows a QLabel as a system static control, where the SS_ type in the style decides the content:
 * text, an icon named by the title, a bitmap set through STM_SETIMAGE, or an empty rectangle or
 * frame. ApplyStaticStyle turns the style bits into the label's alignment, wrapping, frame and
 * background. TextChanged reapplies that style before filling in the content, and StyleChanged
 * calls TextChanged, so a new style also updates the content. A left click is reported to the
 * parent as STN_CLICKED only when SS_NOTIFY is set.
 */
#include "platform/ui/controls/static.h"

#include "platform/gdi/bitmap.h"

#include "platform/ui/qt_text.h"
#include "platform/ui/resources_qt.h"

#include <QLabel>
#include <QPixmap>

TStatic::TStatic(TWindow* parent, int id, const char* title, int x, int y, int w, int h, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, w, h, module), textLimit_(textLimit)
{
    // Statics are left out of the tab order.
    Attr.Style = (Attr.Style | SS_LEFT) & ~WS_TABSTOP;
}

TStatic::TStatic(TWindow* parent, int resourceId, UINT textLimit, TModule* module)
    : TControl(parent, resourceId, module), textLimit_(textLimit)
{
}

QWidget* TStatic::CreateWidget(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Labels start as plain text; TextChanged switches to rich text only to underline a marked
    // letter.
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

void TStatic::ApplyStaticStyle()
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label)
        return;
    const DWORD type = Attr.Style & SS_TYPEMASK;
    Qt::Alignment align = Qt::AlignTop;
    // For example, SS_RIGHT gives AlignTop with AlignRight, and an unknown type aligns left.
    align |= type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    // With SS_CENTERIMAGE, vertical centering replaces the top alignment.
    if (Attr.Style & SS_CENTERIMAGE)
        align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    label->setAlignment(align);
    // Only the three text types wrap.
    label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
    int frame = QFrame::NoFrame;
    switch (type) {
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
        frame = QFrame::Box | QFrame::Plain;
        break;
    case SS_ETCHEDFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        frame = QFrame::Box | QFrame::Sunken;
        break;
    default:
        // For the other types, SS_SUNKEN takes precedence over WS_BORDER.
        if (Attr.Style & SS_SUNKEN)
            frame = QFrame::Panel | QFrame::Sunken;
        else if (Attr.Style & WS_BORDER)
            frame = QFrame::Box | QFrame::Plain;
        break;
    }
    label->setFrameStyle(frame);
    // The system writes a static's text right inside its rectangle (and its
    // border); QLabel's own indent for framed labels pushed a one-line text
    // out at the bottom.
    label->setIndent(0);
    // Filled rectangles paint the palette's window color across the whole label.
    if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, type == SS_BLACKRECT  ? QColor(Qt::black)
                                           : type == SS_GRAYRECT ? QColor(Qt::gray)
                                                                 : QColor(Qt::white));
        label->setPalette(palette);
    }
}

void TStatic::PrepareNativePaint()
{
    // The parent answers WM_CTLCOLORSTATIC with colors for the widget before it paints.
    AskParentColors(WM_CTLCOLORSTATIC, GetWidget());
}

void TStatic::TextChanged()
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label)
        return;
    // The style is applied again because the type may have changed since the last call.
    ApplyStaticStyle();
    const DWORD type = Attr.Style & SS_TYPEMASK;
    if (type == SS_ICON) {
        // The text names the icon resource ("#32515" or a name).
        const std::string& name = StoredTitle();
        // "#32515" loads the integer id 32515 via atoi; any other title, including an empty one,
        // is looked up as a name. The icon is drawn at 32 by 32.
        const TResId icon = (!name.empty() && name[0] == '#') ? TResId(std::atoi(name.c_str() + 1))
                                                              : TResId(name.c_str());
        label->setPixmap(IconResource(icon).pixmap(32, 32));
        return;
    }
    if (type == SS_BITMAP) {
        ShowImage();
        return;
    }
    // Rectangles and frames show no text: types from SS_BLACKRECT to SS_WHITEFRAME, and
    // SS_ETCHEDHORZ upward.
    if ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type >= SS_ETCHEDHORZ) {
        label->clear();
        return;
    }
    const QString text = ToQString(StoredTitle());
    const bool prefix = !(Attr.Style & SS_NOPREFIX);
    // With prefixes on, a marked letter switches to underlined rich text and an unmarked title has
    // its marks stripped. With SS_NOPREFIX, the title is shown exactly as stored.
    const bool underline = prefix && !MnemonicOf(text).isNull();
    label->setTextFormat(underline ? Qt::RichText : Qt::PlainText);
    label->setText(underline ? MnemonicHtml(text) : prefix ? StripMnemonic(text) : text);
}

void TStatic::StyleChanged(DWORD oldStyle)
{
    TControl::StyleChanged(oldStyle);
    if (GetWidget()) {
        // Focus is refused again after the base class has handled the new style.
        GetWidget()->setFocusPolicy(Qt::NoFocus);
        TextChanged();
    }
}

void TStatic::ShowImage()
{
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label)
        return;
    // With no image, or one that is not OK, the label shows nothing.
    if (image_ && image_->IsOK())
        label->setPixmap(QPixmap::fromImage(image_->Image()));
    else
        label->clear();
}

LRESULT TStatic::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == STM_SETIMAGE || msg == STM_GETIMAGE) {
        // Only IMAGE_BITMAP is handled; any other type answers 0 and leaves the stored image
        // alone.
        if (wParam != IMAGE_BITMAP)
            return 0;
        const TBitmap* previous = image_;
        // Both the set and get messages answer the previous pointer. A stored image is drawn only
        // while the type is SS_BITMAP; otherwise TextChanged draws it once the type changes.
        if (msg == STM_SETIMAGE) {
            image_ = reinterpret_cast<const TBitmap*>(lParam);
            if ((Attr.Style & SS_TYPEMASK) == SS_BITMAP)
                ShowImage();
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    const LRESULT result = TControl::DefWindowProc(msg, wParam, lParam);
    // The click notice follows the base processing of the release.
    if (msg == WM_LBUTTONUP && (Attr.Style & SS_NOTIFY))
        NotifyParent(STN_CLICKED);
    return result;
}

UINT TStatic::DialogCode(const MSG* /*msg*/) const
{
    return DLGC_STATIC;
}
