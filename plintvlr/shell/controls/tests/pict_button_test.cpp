// The glyph button of the element and table dialogs: it shows its glyph, the
// gray glyph while disabled, and clicks like any push button.

#include "plintvlr/shell/controls/pict_button.h"

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/resources.h"
#include "platform/ui/testing/test_driver.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

enum : int {
    kPictDialog = 42695,
    kBlackGlyph = 42696,
    kGrayGlyph = 42697,
    IDC_LEFT = 201,
    IDC_PLAIN = 202,
};

// A 10 x 10 picture: white, with a filled block in the colour where an arrow
// would be, so the two glyphs differ in a known place.
void RegisterGlyph(int id, QRgb color)
{
    QImage glyph(10, 10, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x)
            glyph.setPixel(x, y, color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(glyph.save(&buffer, "BMP"));
    ASSERT_TRUE(RegisterBitmapResource(id, bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

class TPictDlg : public TDialog {
public:
    TPictDlg() : TDialog(nullptr, kPictDialog)
    {
        left = new TPictButton(this, IDC_LEFT, kBlackGlyph, kGrayGlyph);
        plain = new TPictButton(this, IDC_PLAIN, kBlackGlyph);
    }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    TPictButton* left;
    TPictButton* plain;
    int clicks = 0;

private:
    void Left() { ++clicks; }
};

const TResponseTable TPictDlg::Responses{&TDialog::Responses, {
    OnCommand<&TPictDlg::Left>(IDC_LEFT),
}};

class PictButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterGlyph(kBlackGlyph, qRgb(0, 0, 0));
        RegisterGlyph(kGrayGlyph, qRgb(128, 128, 128));
        RegisterDialogTemplate(kPictDialog, {"Glyphs", 0, 0, 120, 40, WS_POPUP | WS_CAPTION | DS_MODALFRAME,
            "MS Sans Serif", 8, {
            PushButton("", IDC_LEFT, 10, 10, 14, 14, WS_TABSTOP),
            PushButton("", IDC_PLAIN, 30, 10, 14, 14, WS_TABSTOP),
            DefPushButton("OK", IDOK, 60, 10, 50, 14),
        }});
    }

    // The colour at the middle of the button, where its glyph's block is.
    static QRgb Middle(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

    TTestDriver driver;
};

TEST_F(PictButtonTest, ShowsTheBlackGlyphEnabledAndTheGrayOneDisabled)
{
    TPictDlg dialog;
    driver.Show(dialog);
    auto* button = qobject_cast<QPushButton*>(dialog.left->GetWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->iconSize(), QSize(10, 10));
    EXPECT_EQ(dialog.left->GetDisabledGlyph(), TResId(kGrayGlyph));

    const QImage enabled = driver.Grab(*dialog.left).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Middle(enabled), qRgb(0, 0, 0));
    driver.Click(dialog, IDC_LEFT);
    EXPECT_EQ(dialog.clicks, 1);

    dialog.left->EnableWindow(false);
    driver.ProcessEvents();
    const QImage disabled = driver.Grab(*dialog.left).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Middle(disabled), qRgb(128, 128, 128));
    driver.Click(dialog, IDC_LEFT);
    EXPECT_EQ(dialog.clicks, 1);  // a disabled button does nothing

    // Without a gray glyph the style greys the black one: not black any more.
    dialog.plain->EnableWindow(false);
    driver.ProcessEvents();
    EXPECT_NE(Middle(driver.Grab(*dialog.plain).convertToFormat(QImage::Format_RGB32)), qRgb(0, 0, 0));

    QDir().mkpath(PLV_SCREENSHOT_DIR);
    driver.Grab(dialog).save(PLV_SCREENSHOT_DIR "/pict_button_disabled.png");
    dialog.left->EnableWindow(true);
    driver.ProcessEvents();
    driver.Grab(dialog).save(PLV_SCREENSHOT_DIR "/pict_button_enabled.png");
}

}  // namespace
