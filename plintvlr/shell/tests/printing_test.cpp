// Printing graphic pages with the frame's printer: the picture printout
// written to PDF files under the build folder and read back as a reader shows
// them, and Printer Setup. The listing's printout is the page editor's.

#include "plintvlr/db/quellstor.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/frame_printer.h"
#include "plintvlr/shell/graph_printout.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/printer.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_api.h"
#include "platform/tests/scoped_env.h"
#include "pdf_pages.h"
#include "printing_fixture.h"
#include "shell_fixture.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The printout's title: the page header is expected to read this, then "-Graphic Page ", then
// kPageNumber, as in "PRINTS(V5.20)-Graphic Page 7".
constexpr const char* kTitle = "PRINTS(V5.20)";
constexpr int kPageNumber = 7;

// The page canvas: maps the panel's screen (320 x 240 pixels, page units of
// 1/20 pixel) onto its client area, as the page editor's canvas does, and
// paints a red block inset by 40 pixels left and right and 20 top and bottom.
constexpr int kScreenW = 320;
constexpr int kScreenH = 240;

// Stands in for the page editor's canvas in GraphPrintout. It records every paint, so a test can
// tell the printer's paint from screen repaints and see the client size the printout gave the
// canvas while printing.
class TStandInCanvas : public TWindow, public TPrintCanvas {
public:
    TStandInCanvas(TWindow* parent, int width, int height) : TWindow(parent, "canvas")
    {
        Attr.Style = WS_CHILD | WS_VISIBLE;
        Attr.W = width;
        Attr.H = height;
    }
    TWindow& GetCanvasWindow() override { return *this; }
    // Scales device pixels to page units, 6400 across and 4800 down, whatever the client size. For
    // example, with a 1410-pixel-wide client, x = 1410 maps to 1410 * 6400 / 1410 = 6400.
    TRect DeviceToLogicalRect(const TRect& rect) override
    {
        const TRect client = GetClientRect();
        return TRect(MulDiv(rect.left, kScreenW * 20, client.Width()), MulDiv(rect.top, kScreenH * 20, client.Height()),
                     MulDiv(rect.right, kScreenW * 20, client.Width()),
                     MulDiv(rect.bottom, kScreenH * 20, client.Height()));
    }
    // The call is recorded before drawing. The anisotropic mapping stretches 6400 x 4800 units
    // over the client, so the block keeps its proportions: 40/320 = 1/8 of the width on each side,
    // and 20/240 = 1/12 of the height top and bottom. The layout checks below expect exactly these
    // fractions.
    void Paint(TDC& dc, bool erase, TRect&) override
    {
        paints.push_back({GetClientRect().Size(), erase, dc.IsPrinter()});
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(TSize(kScreenW * 20, kScreenH * 20));
        dc.SetViewportExt(GetClientRect().Size());
        dc.FillRect(TRect(40 * 20, 20 * 20, 280 * 20, 220 * 20), TBrush(TColor(255, 0, 0)));
    }

    struct PaintCall {
        TSize client;
        bool erase;
        bool printer;
    };
    std::vector<PaintCall> paints;
};

// Squeezes each run of spaces to one blank, so the header is found however the extracted page text
// spaces its words.
std::string Collapsed(const std::string& text)
{
    return std::regex_replace(text, std::regex(" +"), " ");
}

// Pure red counts as dark too: qGray(255, 0, 0) = 87. Layout keeps the red rows out of the frame
// by their run length, not by colour.
bool IsDark(QRgb pixel)
{
    return qGray(pixel) < 128;
}
bool IsRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// Where a rasterised picture page has its frame and its red figure.
struct TPictureLayout {
    int headerBottom = -1;  // last row of the header's text
    QRect frame;            // the frame's outer edges
    QRect red;              // the red figure's bounds
};

// Finds the frame, the header above it and the red figure on a page rasterised in memory. Returns
// the default layout (invalid frame, headerBottom -1, empty red) when no row has a dark run of at
// least a quarter of the page width.
TPictureLayout Layout(const QImage& page)
{
    TPictureLayout layout;
    // The frame's top and bottom edges: the rows with the longest dark runs.
    int longest = 0;
    // The longest unbroken dark run in each row.
    std::vector<int> runs(page.height(), 0);
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = IsDark(page.pixel(x, y)) ? run + 1 : 0;
            runs[y] = std::max(runs[y], run);
        }
        longest = std::max(longest, runs[y]);
    }
    // A page without a frame, such as the header-only page of an empty canvas, stops here.
    if (longest < page.width() / 4)
        return layout;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
        // The 90% cut keeps the red rows out. Their dark run is 3/4 of the frame's width: 240 of
        // 320 units.
        if (runs[y] >= longest * 9 / 10) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    int left = page.width();
    int right = -1;
    for (int x = 0; x < page.width(); ++x) {
        // Left and right are taken from the top edge's row alone: its leftmost and rightmost dark
        // pixels.
        if (IsDark(page.pixel(x, top))) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    layout.frame = QRect(QPoint(left, top), QPoint(right, bottom));
    // Scans only the rows above the frame, so the last dark one is the header's lowest text row.
    for (int y = 0; y < top; ++y)
        for (int x = 0; x < page.width(); ++x)
            if (IsDark(page.pixel(x, y)))
                layout.headerBottom = y;
    // Unites 1x1 rects. The first union with the empty default rect yields that pixel alone.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (IsRed(page.pixel(x, y)))
                layout.red |= QRect(x, y, 1, 1);
    return layout;
}

class PrintingTest : public PrintingFixture {
protected:
    // The fixture calls this in SetUp between ShellTest::SetUp and Start, so the printing commands
    // exist when the frame is built.
    void BeforeStart() override { RegisterPrintingCommands(); }

    // The canvas's paints into a printer's context.
    static int PrinterPaints(const TStandInCanvas& canvas)
    {
        // Counts only paints into a printer's context; screen repaints in between do not count.
        return static_cast<int>(std::count_if(canvas.paints.begin(), canvas.paints.end(),
                                              [](const TStandInCanvas::PaintCall& c) { return c.printer; }));
    }
};

TEST_F(PrintingTest, ThePicturePageLiesInItsFrameJustBelowTheHeaderAtAnyResolution)
{
    TWindow host(nullptr, "editor");
    host.Attr.W = 400;
    host.Attr.H = 300;
    auto* canvas = new TStandInCanvas(&host, 320, 240);
    driver.Show(host);
    const TRect windowBefore = canvas->GetWindowRect();
    const TRect clientBefore = canvas->GetClientRect();

    TPictureLayout layouts[2];
    const int dpis[2] = {300, 600};
    // 4.70 inches at 300 dpi is 1410 pixels, and 3/4 of that is 1057.5, rounded to 1058. At 600
    // dpi the sizes are 2820 and 2115.
    const TSize sizes[2] = {{1410, 1058}, {2820, 2115}};  // 4.70 inches wide, 3/4 of that high
    // Both passes are rasterised at 200 dpi, so their layouts compare directly: the frame should
    // be 940 x 705 pixels.
    constexpr int kRaster = 200;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(dpis[i]);
        Frame().GetPrinter()->GetQPrinter().setResolution(dpis[i]);
        // Cleared before each print, so paints[0] is the printout's paint.
        canvas->paints.clear();
        GraphPrintout printout(kTitle, kPageNumber, *canvas);
        EXPECT_TRUE(printout.WantBanding());
        const std::string file = Pdf("picture_" + std::to_string(dpis[i]));
        ASSERT_TRUE(PrintTo(file, printout));
        ASSERT_EQ(pdf_pages::PageCount(file), 1);
        const std::string text = Collapsed(pdf_pages::PageText(file, 1));
        EXPECT_NE(text.find("PRINTS(V5.20)-Graphic Page 7"), std::string::npos) << text;
        EXPECT_NE(text.find("Page 1"), std::string::npos) << text;

        // Panel type 14 prints at scale 470: the picture is 4.70 inches wide,
        // 3/4 of that high as the canvas is, painted once without erasing.
        ASSERT_EQ(PrinterPaints(*canvas), 1);
        EXPECT_TRUE(canvas->paints[0].printer);
        EXPECT_FALSE(canvas->paints[0].erase);
        EXPECT_EQ(canvas->paints[0].client, sizes[i]);

        const QImage page = pdf_pages::PageImage(file, 1, kRaster);
        ASSERT_FALSE(page.isNull());
        if (i == 1)
            Shot(page, "printout_picture");
        // The layout is kept in the array so the two resolutions can be compared after the loop.
        const TPictureLayout& l = layouts[i] = Layout(page);
        ASSERT_TRUE(l.frame.isValid()) << "no frame found";
        EXPECT_NEAR(l.frame.width(), 4.70 * kRaster, 4);
        EXPECT_NEAR(l.frame.height(), 4.70 * 0.75 * kRaster, 4);
        // The frame follows the header closely, the figure lies inside it
        // where the canvas put it.
        EXPECT_GT(l.frame.top(), l.headerBottom);
        // The gap from the header to the frame must be under a quarter inch: 50 pixels at 200 dpi.
        EXPECT_LT(l.frame.top() - l.headerBottom, kRaster / 4);
        // At 940 pixels wide the red inset should be 117.5 pixels on each side, and at 705 high
        // about 58.75 top and bottom, within 3 pixels.
        EXPECT_NEAR(l.red.left() - l.frame.left(), l.frame.width() / 8, 3);
        EXPECT_NEAR(l.frame.right() - l.red.right(), l.frame.width() / 8, 3);
        EXPECT_NEAR(l.red.top() - l.frame.top(), l.frame.height() / 12, 3);
        EXPECT_NEAR(l.frame.bottom() - l.red.bottom(), l.frame.height() / 12, 3);

        // The canvas has its size back and paints on the screen again.
        EXPECT_EQ(canvas->GetWindowRect(), windowBefore);
        EXPECT_EQ(canvas->GetClientRect(), clientBefore);
        canvas->paints.clear();
        canvas->Invalidate();
        canvas->UpdateWindow();
        ASSERT_FALSE(canvas->paints.empty());
        EXPECT_FALSE(canvas->paints.back().printer);
        EXPECT_EQ(canvas->paints.back().client, clientBefore.Size());
    }
    // Header and frame lie at the same place on the page whichever resolution the printer had.
    EXPECT_NEAR(layouts[0].frame.top(), layouts[1].frame.top(), 1) << "the same distance below the header";
    EXPECT_NEAR(layouts[0].headerBottom, layouts[1].headerBottom, 1);
}

TEST_F(PrintingTest, APrintScaleAbove800PrintsAtFactorEight)
{
    TWindow host(nullptr, "editor");
    auto* canvas = new TStandInCanvas(&host, 320, 240);
    driver.Show(host);
    Frame().GetPrinter()->GetQPrinter().setResolution(300);
    struct Case {
        int panelType;
        int printScale;
        TSize size;  // pixels at 300 dots per inch
    };
    // Scale 835 is capped at factor eight: 8.00 inches at 300 dpi is 2400 pixels wide, and 3/4 of
    // that is 1800 high.
    const Case cases[] = {{14, 470, {1410, 1058}}, {10, 835, {2400, 1800}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelType);
        // The print scale follows the open database's panel type, so the type is set before each
        // printout is made.
        _QSglobals.GetDatabase().SetPanelType(c.panelType);
        ASSERT_EQ(Quellstor(c.panelType).GetPrintScale(), c.printScale);
        canvas->paints.clear();
        GraphPrintout printout(kTitle, kPageNumber, *canvas);
        ASSERT_TRUE(PrintTo(Pdf("picture_type_" + std::to_string(c.panelType)), printout));
        ASSERT_EQ(PrinterPaints(*canvas), 1);
        EXPECT_EQ(canvas->paints[0].client, c.size);
    }
}

TEST_F(PrintingTest, ACanvasWithoutAreaPrintsTheHeaderOnly)
{
    TWindow host(nullptr, "editor");
    // A zero-by-zero canvas: the printout prints the header, never paints the canvas, and leaves
    // its client empty.
    auto* canvas = new TStandInCanvas(&host, 0, 0);
    driver.Show(host);
    GraphPrintout printout(kTitle, kPageNumber, *canvas);
    const std::string file = Pdf("picture_empty_canvas");
    ASSERT_TRUE(PrintTo(file, printout));
    ASSERT_EQ(pdf_pages::PageCount(file), 1);
    EXPECT_NE(Collapsed(pdf_pages::PageText(file, 1)).find("PRINTS(V5.20)-Graphic Page 7"), std::string::npos);
    EXPECT_EQ(PrinterPaints(*canvas), 0);
    const QImage page = pdf_pages::PageImage(file, 1, 100);
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(Layout(page).frame.isValid()) << "no frame";
    EXPECT_EQ(canvas->GetClientRect(), TRect(0, 0, 0, 0));
}

TEST_F(PrintingTest, PrinterSetupKeepsTheChoiceOnOkAndPutsTheDefaultBackOnCancel)
{
    MDIFrame& frame = Frame();
    TPrinter& printer = *frame.GetPrinter();
    EXPECT_EQ(driver.MenuItemText(frame, CM_PRINTERSETUP), "P&rinter Setup...");
    EXPECT_EQ(driver.OpenMenuItem(frame, CM_PRINTERSETUP) & MF_GRAYED, 0u);

    // A default-constructed printer holds the defaults that Cancel is expected to restore.
    const TPrinter fresh;
    printer.SetOutputFileName(Pdf("chosen"));
    // Accepting the dialog keeps the output file chosen before it.
    driver.AnswerPrintDialog(true);
    ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_PRINTERSETUP));
    EXPECT_EQ(printer.GetOutputFileName(), Pdf("chosen"));

    driver.AnswerPrintDialog(false);
    ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_PRINTERSETUP));
    EXPECT_EQ(printer.GetOutputFileName(), fresh.GetOutputFileName());
    EXPECT_EQ(printer.GetDeviceName(), fresh.GetDeviceName());

    // The dialog as the engineer sees it.
    QImage shot;
    std::string okText;
    // The hook stands in for running the dialog. It reads the OK button's text, shows the dialog
    // long enough to grab it, and answers Rejected as Cancel would.
    TPrinter::SetDialogHook([&](QDialog& dialog) {
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            okText = buttons->button(QDialogButtonBox::Ok)->text().toStdString();
        dialog.show();
        driver.ProcessEvents();
        shot = dialog.grab().toImage();
        dialog.hide();
        return static_cast<int>(QDialog::Rejected);
    });
    ASSERT_TRUE(driver.ChooseMenuItem(frame, CM_PRINTERSETUP));
    // The hook is cleared, so later dialogs run as usual.
    TPrinter::SetDialogHook(nullptr);
    EXPECT_EQ(okText, "OK") << "setting up prints nothing";
    ASSERT_FALSE(shot.isNull());
    Shot(shot, "printer_setup");
}

TEST(PrintDateTest, EnglishNamesAndASpacePaddedDay)
{
    struct Case {
        int weekday, month, day, hour, minute, second, year;
        const char* text;
    };
    const Case cases[] = {
        {6, 11, 19, 9, 36, 14, 2026, "Sat Dec 19 09:36:14 2026"},
        {1, 0, 4, 23, 5, 9, 2027, "Mon Jan  4 23:05:09 2027"},
    };
    for (const Case& c : cases) {
        // Only the fields the format uses are set. tm_mon counts from 0 (11 is December) and
        // tm_year from 1900. A one-digit day is padded with a blank, as in "Jan  4".
        std::tm time{};
        time.tm_wday = c.weekday;
        time.tm_mon = c.month;
        time.tm_mday = c.day;
        time.tm_hour = c.hour;
        time.tm_min = c.minute;
        time.tm_sec = c.second;
        time.tm_year = c.year - 1900;
        EXPECT_EQ(FormatPrintDate(time), c.text);
    }
}

}  // namespace
