/*
 * Keeps a button's normal and disabled pictures as resource ids and rebuilds the Qt icon from them
 * each time the button's text is refreshed, so SetGlyph and SetDisabledGlyph both end by calling
 * TextChanged.
 */
#include "platform/ui/controls/glyph_button.h"

#include "platform/ui/resources_qt.h"

#include <QPixmap>
#include <QPushButton>

TGlyphButton::TGlyphButton(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TResId glyph,
                           bool isDefault, TModule* module)
    : TButton(parent, id, text, x, y, w, h, isDefault, module), glyph_(glyph)
{
}

TGlyphButton::TGlyphButton(TWindow* parent, int resourceId, TResId glyph, TModule* module)
    : TButton(parent, resourceId, module), glyph_(glyph)
{
}

void TGlyphButton::SetGlyph(TResId glyph)
{
    glyph_ = glyph;
    TextChanged();
}

void TGlyphButton::SetDisabledGlyph(TResId glyph)
{
    disabledGlyph_ = glyph;
    TextChanged();
}

void TGlyphButton::TextChanged()
{
    TButton::TextChanged();
    auto* button = qobject_cast<QPushButton*>(GetWidget());
    if (!button)
        return;
    // A null id and a resource that fails to load both give a null image, so the icon stays empty
    // and setIcon removes any earlier picture.
    const QImage image = glyph_.IsNull() ? QImage() : BitmapResourceImage(glyph_);
    QIcon icon;
    if (!image.isNull()) {
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        // The disabled picture is only added when the normal one loaded.
        const QImage disabled = disabledGlyph_.IsNull() ? QImage() : BitmapResourceImage(disabledGlyph_);
        if (!disabled.isNull())
            icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
    }
    button->setIcon(icon);
    // The icon is shown at the bitmap's own pixel size; with no image the last size set stays.
    if (!image.isNull())
        button->setIconSize(image.size());
}
