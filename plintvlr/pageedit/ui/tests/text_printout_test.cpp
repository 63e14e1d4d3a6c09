// The listing of a graphic page printed with the frame's printer: written
// to PDF files under the build folder and read back as a reader shows them,
// over as many pages as its lines need, and its failures told.

#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/pageedit/ui/text_printout.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/tests/pdf_pages.h"
#include "plintvlr/shell/tests/printing_fixture.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "platform/gdi/printer.h"
#include "platform/tests/scoped_env.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char* kTitle = "PRINTS(V5.20)";
constexpr int kPageNumber = 7;

// An element that describes itself in a given number of lines.
class TDescribedElement : public SizeRect {
public:
    // A line count of zero makes Describe add nothing, and extra_ is appended to every line, so
    // whatever it holds (line breaks, a long run of letters) reaches each line the printout is
    // given.
    explicit TDescribedElement(int lineCount, std::string extra = {}) : lineCount_(lineCount), extra_(std::move(extra)) {}
    void Describe(int number, ReportLines& lines, int) const override
    {
        for (int i = 1; i <= lineCount_; ++i)
            lines.push_back(std::to_string(number) + ". Element line " + std::to_string(i) + extra_);
    }

private:
    int lineCount_;
    std::string extra_;
};

// Runs of spaces become a single space, so "1.  Element" and "1. Element" compare equal however
// the extracted PDF text spaces its words. Both the page text and the expected date are collapsed
// so the two sides match the same way.
std::string Collapsed(const std::string& text)
{
    return std::regex_replace(text, std::regex(" +"), " ");
}

// The listing lines found on a page, in order.
std::vector<std::string> ListedLines(const std::string& pageText)
{
    std::vector<std::string> out;
    // The pattern stops at the line index, so any text appended after it is left out of the match,
    // and header and footer text is never picked up.
    const std::regex line(R"(\d+\. Element line \d+)");
    for (auto it = std::sregex_iterator(pageText.begin(), pageText.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

class TextPrintoutTest : public PrintingFixture {};

TEST_F(TextPrintoutTest, TheListingRunsOverAsManyPagesAsItsLinesNeed)
{
    struct Case {
        const char* name;
        int elements;
        int linesEach;
        int pages;
    };
    // The empty case must still give one page, whose header is checked below. The long case has 34
    // × 5 = 170 lines, which must spill onto a third page.
    const Case cases[] = {
        {"listing_empty", 0, 0, 1},
        {"listing_short", 3, 2, 1},
        {"listing_long", 34, 5, 3},  // 170 lines: somewhat more than two pages
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SizeRectArray elements;
        std::vector<std::string> expected;
        // expected is built in the same order the elements are added, so the comparison at the end
        // checks order across page breaks as well as content.
        for (int e = 1; e <= c.elements; ++e) {
            elements.Add(std::make_unique<TDescribedElement>(c.linesEach));
            for (int l = 1; l <= c.linesEach; ++l)
                expected.push_back(std::to_string(e) + ". Element line " + std::to_string(l));
        }
        TextPrintout printout(kTitle, kPageNumber, elements);
        const std::string file = Pdf(c.name);
        ASSERT_TRUE(PrintTo(file, printout));
        // This is an assertion so that the loop below never asks for a page the file does not
        // have.
        ASSERT_EQ(pdf_pages::PageCount(file), c.pages);

        std::vector<std::string> listed;
        for (int page = 1; page <= c.pages; ++page) {
            const std::string text = Collapsed(pdf_pages::PageText(file, page));
            EXPECT_NE(text.find("PRINTS(V5.20)-Graphic Page 7"), std::string::npos) << text;
            // The date is taken from the printout itself, so the test does not depend on how or
            // when it was formatted.
            EXPECT_NE(text.find(Collapsed(printout.GetDateText())), std::string::npos) << text;
            EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos) << text;
            const std::vector<std::string> lines = ListedLines(text);
            // Only pages before the last must be full; the last may hold any remainder. For 170
            // lines over 3 pages, pages 1 and 2 must each list more than 50 lines.
            if (page < c.pages) {
                EXPECT_GT(lines.size(), 50u) << "a full page holds more than 50 lines";
            }
            listed.insert(listed.end(), lines.begin(), lines.end());
        }
        EXPECT_EQ(listed, expected) << "every line once, in element order";
        // Only the three-element listing is saved as a picture, rendered at 60 dots per inch.
        if (c.pages == 1 && c.elements == 3) {
            Shot(pdf_pages::PageImage(file, 1, 60), "printout_listing");
        }
    }
}

TEST_F(TextPrintoutTest, APageTooShortForALineBelowTheHeaderStillPrintsOneLinePerPage)
{
    // 12 mm of paper: the header takes about 9 of them, a body line 4.
    QPrinter& printer = Frame().GetPrinter()->GetQPrinter();
    // With zero margins, 12 mm less the 9 mm header leaves 3 mm, less than one 4 mm line. The
    // printout must still put exactly one body line on each page, so three lines give three pages.
    printer.setPageSize(QPageSize(QSizeF(120, 12), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    SizeRectArray elements;
    elements.Add(std::make_unique<TDescribedElement>(3));
    TextPrintout printout(kTitle, kPageNumber, elements);
    const std::string file = Pdf("listing_short_paper");
    ASSERT_TRUE(PrintTo(file, printout));
    ASSERT_EQ(pdf_pages::PageCount(file), 3);
    for (int page = 1; page <= 3; ++page)
        EXPECT_EQ(ListedLines(Collapsed(pdf_pages::PageText(file, page))),
                  std::vector<std::string>{"1. Element line " + std::to_string(page)});
}

TEST_F(TextPrintoutTest, ALineWiderThanThePaperEndsAtThePrintableArea)
{
    QPrinter& printer = Frame().GetPrinter()->GetQPrinter();
    // The 20 mm margins on every side make the printable area end 20 mm before the paper's right
    // edge.
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    SizeRectArray elements;
    // A space and 400 W's make the first line far wider than the paper. The second element checks
    // that the listing goes on normally after it.
    elements.Add(std::make_unique<TDescribedElement>(1, " " + std::string(400, 'W')));
    elements.Add(std::make_unique<TDescribedElement>(1));
    TextPrintout printout(kTitle, kPageNumber, elements);
    const std::string file = Pdf("listing_wide_line");
    ASSERT_TRUE(PrintTo(file, printout));
    ASSERT_EQ(pdf_pages::PageCount(file), 1);
    // The last listed line must belong to the second element, so the wide line neither swallowed
    // it nor pushed it off the page.
    EXPECT_EQ(ListedLines(Collapsed(pdf_pages::PageText(file, 1))).back(), "2. Element line 1");
    // Nothing in the right margin (20 mm, 0.79 inch): at 50 dots per inch
    // the 35 columns at the paper's right edge stay white.
    const QImage page = pdf_pages::PageImage(file, 1, 50);
    ASSERT_FALSE(page.isNull());
    // This counts pixels darker than gray 250 in the rightmost 35 columns. At 50 dots per inch,
    // 0.79 inch is about 39 dots, so all 35 columns lie inside the margin with about 4 to spare.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - 35; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 250;
    EXPECT_EQ(dark, 0);
}

TEST_F(TextPrintoutTest, EachLineOfAMultiLineTextIsPrintedOnALineOfItsOwn)
{
    SizeRectArray elements;
    // The text holds a CRLF, a lone LF, a lone CR and a trailing CRLF, so every kind of break must
    // start a new printed line: "...: Tank", "TankL2", "Level", "High".
    elements.Add(std::make_unique<TDescribedElement>(1, ": Tank\r\nTankL2\nLevel\rHigh\r\n"));
    elements.Add(std::make_unique<TDescribedElement>(1));
    TextPrintout printout(kTitle, kPageNumber, elements);
    const std::string file = Pdf("listing_multi_line_text");
    ASSERT_TRUE(PrintTo(file, printout));
    std::vector<std::string> printed;
    std::istringstream text(pdf_pages::PageText(file, 1));
    // Each extracted line is collapsed and trimmed of spaces. A line of only spaces becomes ""
    // rather than being dropped, so positions in printed still follow the page's lines.
    for (std::string line; std::getline(text, line);) {
        line = Collapsed(line);
        const auto first = line.find_first_not_of(' ');
        const auto last = line.find_last_not_of(' ');
        printed.push_back(first == std::string::npos ? "" : line.substr(first, last - first + 1));
    }
    const auto at = std::find(printed.begin(), printed.end(), "1. Element line 1: Tank");
    ASSERT_NE(at, printed.end()) << pdf_pages::PageText(file, 1);
    const std::vector<std::string> expected = {"1. Element line 1: Tank", "TankL2", "Level", "High"};
    // This guard keeps at + 4 inside the vector before the range is copied.
    ASSERT_GE(printed.end() - at, 4);
    EXPECT_EQ(std::vector<std::string>(at, at + 4), expected);
    // The second element's line must still come after the four pieces, so the multi-line text did
    // not absorb the listing that follows it.
    EXPECT_NE(std::find(at + 4, printed.end(), "2. Element line 1"), printed.end());
}

TEST_F(TextPrintoutTest, FailuresAreReportedNotPassedOver)
{
    SizeRectArray elements;
    elements.Add(std::make_unique<TDescribedElement>(2));
    // A file that cannot be written.
    TextPrintout printout(kTitle, kPageNumber, elements);
    // The file lies under a folder that does not exist, so writing it fails.
    const std::string unwritable = (folder_ / "no-such-folder" / "x.pdf").string();
    Frame().GetPrinter()->SetOutputFileName(unwritable);
    // The answer is set before Print so that the message box raised by the failure is closed with
    // OK.
    driver.AnswerMessageBox(IDOK);
    EXPECT_FALSE(Frame().Print(nullptr, printout));
    // The message box list accumulates over the whole test, so the second part expects 2 entries
    // and reads index 1.
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "The printout could not be written to the file " + unwritable);
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // A printer that reports no paper: nothing printed, said so.
    QPrinter& printer = Frame().GetPrinter()->GetQPrinter();
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // With zero margins, a 0.1 mm page is what the printout treats as no paper. HasFailed is
    // already true straight after construction, before any Print call.
    printer.setPageSize(QPageSize(QSizeF(0.1, 0.1), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    const std::string file = Pdf("no_paper");
    // The file is removed first so that the exists check at the end shows this run wrote nothing.
    std::filesystem::remove(file);
    Frame().GetPrinter()->SetOutputFileName(file);
    TextPrintout noPaper(kTitle, kPageNumber, elements);
    EXPECT_TRUE(noPaper.HasFailed());
    EXPECT_FALSE(noPaper.HasPage(1));
    driver.AnswerMessageBox(IDOK);
    EXPECT_FALSE(Frame().Print(nullptr, noPaper));
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    EXPECT_EQ(driver.MessageBoxes()[1].text,
              "The printer reports no paper size or resolution; nothing was printed.");
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
