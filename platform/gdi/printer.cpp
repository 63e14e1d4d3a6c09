/*
 * Prints through Qt. TPrinter owns a QPrinter set to the desktop's default printer, or to PDF
 * output when there is none, and runs the print dialogs on it. Print then drives a TPrintout in a
 * fixed order. It gets the page range with GetDialogInfo and may narrow it with the dialog. It
 * picks a PDF file name if none was chosen and opens a TPrintDC. It then calls SetPrintParams,
 * BeginPrinting and BeginDocument, PrintPage for each page HasPage accepts, and EndDocument.
 * Finally it clears the parameters and calls EndPrinting. Every dialog passes through one
 * process-wide hook, and namedForPrintout_ remembers the file names Print made up itself.
 */
#include "platform/gdi/printer.h"

#include "platform/gdi/print_dc.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <climits>

namespace {

// The function-local static holds one hook shared by all printers, built on first use.
std::function<int(QDialog&)>& DialogHook()
{
    static std::function<int(QDialog&)> hook;
    return hook;
}

// With no hook set, the dialog runs modally.
int RunDialog(QDialog& dialog)
{
    if (DialogHook())
        return DialogHook()(dialog);
    return dialog.exec();
}

// Where a printout goes when there is no printer and no file was chosen: a
// PDF named after it in the user's documents folder, under a name no file
// has yet, so that it never replaces an earlier printout.
QString DefaultPdfPath(const std::string& title)
{
    // The title's bytes are read as Latin-1. Separators, colons and control characters become '_',
    // so "Plan 3/4" names "Plan 3_4.pdf".
    QString name = QString::fromLatin1(title.c_str()).trimmed();
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c == ':' || c.unicode() < 0x20)
            c = '_';
    if (name.isEmpty())
        name = QStringLiteral("printout");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // The folder is made first so the PDF can be written even when the documents folder does not
    // exist yet.
    QDir().mkpath(folder);
    const QDir dir(folder);
    QString path = dir.filePath(name + QStringLiteral(".pdf"));
    // If "Plan.pdf" exists, the name tried next is "Plan (2).pdf", then "Plan (3).pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return path;
}

}  // namespace

// --- TPrintout -------------------------------------------------------------------

TPrintout::TPrintout(const char* title) : title_(title ? title : "")
{
}

TPrintout::~TPrintout() = default;

std::string TPrintout::GetFileTitle() const
{
    return title_;
}

void TPrintout::SetPrintParams(TPrintDC* dc, TSize pageSize)
{
    dc_ = dc;
    pageSize_ = pageSize;
}

void TPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage)
{
    minPage = 1;
    // INT_MAX stands for no upper limit, and a selected start of 0 means all pages.
    maxPage = INT_MAX;
    selFromPage = 0;
    selToPage = 0;
}

void TPrintout::BeginPrinting()
{
}

void TPrintout::BeginDocument(int, int, unsigned)
{
}

bool TPrintout::HasPage(int page)
{
    return page == 1;
}

void TPrintout::EndDocument()
{
}

void TPrintout::EndPrinting()
{
}

// --- TPrinter --------------------------------------------------------------------

TPrinter::TPrinter()
{
    ResetToDefault();
}

TPrinter::~TPrinter() = default;

void TPrinter::ResetToDefault()
{
    // A new QPrinter drops every earlier setting, and the name kept for a printout no longer
    // applies.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    printer_ = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                             : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (info.isNull())
        printer_->setOutputFormat(QPrinter::PdfFormat);
    namedForPrintout_.clear();
}

void TPrinter::SetDialogHook(std::function<int(QDialog&)> hook)
{
    DialogHook() = std::move(hook);
}

std::vector<std::string> TPrinter::PrinterNames()
{
    std::vector<std::string> names;
    for (const QString& n : QPrinterInfo::availablePrinterNames())
        names.push_back(n.toStdString());
    return names;
}

void TPrinter::SetOutputFileName(const std::string& fileName)
{
    namedForPrintout_.clear();
    // An empty name returns to the printer. With no default printer, the output stays PDF with no
    // file, so Print names one per printout.
    if (fileName.empty()) {
        printer_->setOutputFileName(QString());
        if (QPrinterInfo::defaultPrinter().isNull())
            printer_->setOutputFormat(QPrinter::PdfFormat);
        return;
    }
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(fileName));
}

std::string TPrinter::GetOutputFileName() const
{
    return printer_->outputFileName().toStdString();
}

std::string TPrinter::GetDeviceName() const
{
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        return std::string();
    return printer_->printerName().toStdString();
}

bool TPrinter::Setup(QWidget* parent)
{
    // With no file chosen the dialog would offer a folder, which its OK
    // refuses. It offers the name a printout without a title gets instead;
    // left as it is, each printout still gets a file named after itself.
    QString offered;
    // Only a PDF output with no file, or with a name Print made up, gets a placeholder file name.
    if (printer_->outputFormat() == QPrinter::PdfFormat &&
        (printer_->outputFileName().isEmpty() || printer_->outputFileName().toStdString() == namedForPrintout_)) {
        offered = DefaultPdfPath(std::string());
        printer_->setOutputFileName(offered);
    }
    QPrintDialog dialog(printer_.get(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Setting up prints nothing: its button says OK, not Print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    if (RunDialog(dialog) == QDialog::Accepted) {
        // If the placeholder was accepted unchanged, it is removed again so each printout is still
        // named after itself. A file the user picked is kept.
        if (!offered.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat &&
            printer_->outputFileName() == offered) {
            printer_->setOutputFileName(QString());
            namedForPrintout_.clear();
        }
        return true;
    }
    // Cancel discards everything the dialog may have changed by rebuilding the default printer.
    ResetToDefault();
    return false;
}

bool TPrinter::Print(QWidget* parent, TPrintout& printout, bool prompt)
{
    // Cleared so an earlier failure does not carry over into this answer.
    error_ = 0;
    int minPage = 1;
    int maxPage = INT_MAX;
    int fromPage = 0;
    int toPage = 0;
    printout.GetDialogInfo(minPage, maxPage, fromPage, toPage);
    if (prompt) {
        QPrintDialog dialog(printer_.get(), parent);
        dialog.setMinMax(minPage, maxPage);
        // A range is preselected only when the printout asks for one.
        if (fromPage > 0) {
            dialog.setFromTo(fromPage, toPage);
            dialog.setPrintRange(QAbstractPrintDialog::PageRange);
        }
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (RunDialog(dialog) != QDialog::Accepted)
            return false;
        if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
            fromPage = dialog.fromPage();
            toPage = dialog.toPage();
        } else {
            fromPage = 0;
        }
    }
    // A start of 0 means every page from min to max. With the defaults 1 to INT_MAX, the loop
    // stops when HasPage says no.
    if (fromPage <= 0) {
        fromPage = minPage;
        toPage = maxPage;
    }
    if (printer_->outputFormat() == QPrinter::PdfFormat &&
        (printer_->outputFileName().isEmpty() || printer_->outputFileName().toStdString() == namedForPrintout_)) {
        // Print remembers the name it made up so the next printout is given a fresh one instead of
        // reusing it.
        printer_->setOutputFileName(DefaultPdfPath(printout.GetFileTitle()));
        namedForPrintout_ = printer_->outputFileName().toStdString();
    }
    printer_->setDocName(QString::fromLatin1(printout.GetTitle().c_str()));

    TPrintDC dc(*printer_);
    // If the context cannot be opened, no hook of the printout is called.
    if (!dc.IsOK()) {
        error_ = SP_ERROR;
        return false;
    }
    const TSize pageSize(dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    printout.SetPrintParams(&dc, pageSize);
    printout.BeginPrinting();
    printout.BeginDocument(fromPage, toPage, 0);
    for (int page = fromPage; page <= toPage && printout.HasPage(page); ++page) {
        // Pages after the first start with NewPage. On failure the loop stops, but the end hooks
        // and EndDoc still run.
        if (page > fromPage && !dc.NewPage()) {
            error_ = SP_ERROR;
            break;
        }
        // Each page starts from a fresh context state, whatever the last left.
        const int level = dc.SaveDC();
        TRect band(0, 0, pageSize.cx, pageSize.cy);
        printout.PrintPage(page, band, 0);
        dc.RestoreDC(level);
        // Stops before ++page would overflow when the range reaches INT_MAX.
        if (page == INT_MAX)
            break;
    }
    printout.EndDocument();
    // The context is destroyed when Print returns, so the printout's pointer is cleared first.
    printout.SetPrintParams(nullptr, TSize());
    printout.EndPrinting();
    // An EndDoc failure is reported only when no earlier error was recorded.
    if (!dc.EndDoc() && error_ == 0)
        error_ = SP_ERROR;
    return error_ == 0;
}
