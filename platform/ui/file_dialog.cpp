/*
 * Open, save and folder dialogs built on Qt's own QFileDialog. Execute turns TData (filter string,
 * filter index, initial folder, file name, default extension) into dialog settings, runs it
 * through RunDialog, and writes the chosen path and filter index back. On OK,
 * TFileDialogWidget::accept re-filters when the typed name is a pattern. Otherwise it lets the
 * owner's CheckChoice apply the OFN_ flags, and accepts only if they pass. BrowseForFolder uses
 * the same widget in folder mode, with no owner.
 */
#include "platform/ui/file_dialog.h"

#include "platform/base/files.h"
#include "platform/base/prompt.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/window_bridge.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

// A path the file layer answered, in the file system's own characters.
QString SystemPathToQString(const std::string& path)
{
    // The bytes are read in the encoding Qt uses for file names, not as program text.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Empty until SetFileDialogHook is called; RunDialog calls it for every dialog it shows.
TFileDialogHook g_hook;

// "Desc|*.dtb;*.db|Other|*.x||" as pairs of description and patterns.
std::vector<std::pair<std::string, std::string>> ParseFilter(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    std::vector<std::pair<std::string, std::string>> pairs;
    // A part without a partner is dropped: the example splits into five parts, the fifth empty,
    // and gives two pairs.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty() && parts[i + 1].empty())
            break;  // the closing "||"
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

// A pattern that matches without regard to case: "*.dtb" -> "*.[dD][tT][bB]".
std::string CaselessPattern(const std::string& pattern)
{
    // Letters become bracketed pairs; every other character, such as '*', '?' and '.', is kept as
    // it is.
    std::string out;
    for (char c : pattern) {
        const auto uc = static_cast<unsigned char>(c);
        if (std::isalpha(uc)) {
            out += '[';
            out += static_cast<char>(std::tolower(uc));
            out += static_cast<char>(std::toupper(uc));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

QStringList NameFilters(const std::string& filter)
{
    // Each description gets one Qt filter, for example "Desc (*.[dD][tT][bB] *.[dD][bB])" from
    // "Desc" and "*.dtb;*.db".
    QStringList filters;
    for (const auto& [description, patterns] : ParseFilter(filter)) {
        std::string qtPatterns;
        std::string one;
        // Skips empty pieces, so ";;" or a trailing space adds nothing.
        auto flush = [&] {
            if (one.empty())
                return;
            if (!qtPatterns.empty())
                qtPatterns += ' ';
            qtPatterns += CaselessPattern(one);
            one.clear();
        };
        for (char c : patterns) {
            if (c == ';' || c == ' ')
                flush();
            else
                one += c;
        }
        flush();
        // Only the description is shown (HideNameFilterDetails).
        filters << ToQString(description + " (" + qtPatterns + ")");
    }
    return filters;
}

bool HasWildcard(const std::string& name)
{
    return name.find_first_of("*?") != std::string::npos;
}

// The dialog's own checks replace Qt's: the questions go through the message
// box service, in the programs' words.
class TFileDialogWidget : public QFileDialog {
public:
    // owner_ is null when browsing for a folder; then no CheckChoice runs.
    TFileDialogWidget(QWidget* parent, TOpenSaveDialog* owner) : QFileDialog(parent), owner_(owner) {}

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return;
        // Only the first selected file counts.
        std::string path = FromQString(files.first());
        const std::string name = FromQString(QFileInfo(files.first()).fileName());
        // In folder mode a name with '*' is not taken as a pattern.
        if (fileMode() != QFileDialog::Directory && HasWildcard(name)) {
            // A pattern typed as the name lists the files it matches.
            setNameFilter(ToQString(CaselessPattern(name)));
            return;
        }
        // CheckChoice may add the default extension to path, so the adjusted path is the one kept.
        if (owner_ && !owner_->CheckChoice(path))
            return;
        if (fileMode() == QFileDialog::Directory && !DirExists(path)) {
            const std::string text = path + "\nThe folder does not exist.";
            ShowMessageBox(nullptr, text.c_str(), FromQString(windowTitle()).c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Stored before QFileDialog::accept, so Chosen() is already set when exec returns
        // Accepted.
        chosen_ = path;
        QFileDialog::accept();
    }

    const std::string& Chosen() const { return chosen_; }

private:
    TOpenSaveDialog* owner_;
    std::string chosen_;
};

int RunDialog(TFileDialogWidget& dialog)
{
    // Qt's own widget dialog is used rather than the platform's, so the accept override above sees
    // every OK.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The question about replacing a file is CheckChoice's, and is asked only under
    // OFN_OVERWRITEPROMPT.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The columns beside the names (size, type, date) are as wide as what
    // they show: a size is read whole, never cut to "471...tes".
    for (QTreeView* list : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = list->header();
        // Column 0, the name, keeps the header's own sizing.
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    TWindowBridge::SendTypedAheadKeysToModalDialogs();
    // A zero-delay timer fires from inside the loop that exec starts, so the hook gets the dialog
    // while it runs.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (g_hook)
            g_hook(dialog);
    });
    return dialog.exec();
}

QWidget* ParentWidget(TWindow* parent)
{
    // The Qt parent is the top-level window around the parent's widget; no parent, or one without
    // a window, gives none.
    return parent && parent->IsWindow() ? parent->GetWidget()->window() : nullptr;
}

}  // namespace

void SetFileDialogHook(TFileDialogHook hook)
{
    g_hook = std::move(hook);
}

TOpenSaveDialog::TData::TData(DWORD flags, const char* filter, const char* /*customFilter*/, const char* initialDir,
                              const char* defExt)
    : Flags(flags), Filter(filter ? filter : ""), InitialDir(initialDir ? initialDir : ""),
      DefExt(defExt ? defExt : "")
{
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, const char* title, bool save)
    : parent_(parent), data_(data), title_(title ? title : ""), save_(save)
{
}

TOpenSaveDialog::~TOpenSaveDialog() = default;

// Checks run in a fixed order, and the first that fails ends the call. If the path has no suffix
// and no such file exists, the default extension is added first. For example, with DefExt "dtb",
// "report" becomes "report.dtb", while an existing file "report" stays as typed.
bool TOpenSaveDialog::CheckChoice(std::string& path)
{
    const DWORD flags = data_.Flags;
    // Message boxes are owned by the parent's handle, if there is a parent.
    const HWND owner = parent_ ? parent_->GetHandle() : nullptr;
    QFileInfo info(ToQString(path));
    if (!data_.DefExt.empty() && info.suffix().isEmpty() && !FileExists(path)) {
        path += "." + data_.DefExt;
        info = QFileInfo(ToQString(path));
    }
    const std::string name = FromQString(info.fileName());
    const std::string folder = FromQString(info.absolutePath());
    const bool exists = FileExists(path);
    auto ask = [&](const std::string& text, UINT buttons) {
        return ShowMessageBox(owner, text.c_str(), title_.c_str(), buttons | MB_ICONEXCLAMATION);
    };
    // Either flag requires the folder to exist.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !DirExists(folder)) {
        ask(path + "\nThe folder does not exist.\nCheck the path and try again.", MB_OK);
        return false;
    }
    if ((flags & OFN_FILEMUSTEXIST) && !exists) {
        ask(name + "\nFile not found.\nCheck the file name and try again.", MB_OK);
        return false;
    }
    // An existing file the program may not write to is refused only when OFN_NOREADONLYRETURN is
    // set.
    if (exists && (flags & OFN_NOREADONLYRETURN) && ::access(ResolvePath(path).c_str(), W_OK) != 0) {
        ask(name + "\nThis file is read-only.\nTry again with a different file name.", MB_OK);
        return false;
    }
    // Only the save dialog asks this; any answer other than Yes keeps the dialog open.
    if (exists && save_ && (flags & OFN_OVERWRITEPROMPT) &&
        ask(name + " already exists.\nDo you want to replace it?", MB_YESNO) != IDYES)
        return false;
    if (!exists && (flags & OFN_CREATEPROMPT) &&
        ask(name + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO) != IDYES)
        return false;
    return true;
}

int TOpenSaveDialog::Execute()
{
    TFileDialogWidget dialog(ParentWidget(parent_), this);
    dialog.setWindowTitle(ToQString(title_));
    dialog.setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The dialog's own checks are made in CheckChoice.
    dialog.setFileMode(QFileDialog::AnyFile);
    // Options set later would rebuild the filter list and the name field,
    // losing the filter and the name chosen below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = NameFilters(data_.Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1 and is clamped. With two filters, 0 selects the first and 5
        // selects the second.
        const int index = std::clamp(data_.FilterIndex, 1, static_cast<int>(filters.size())) - 1;
        dialog.selectNameFilter(filters[index]);
    }
    std::string start = data_.InitialDir;
    std::string name = data_.FileName;
    // A name with a wildcard is dropped. A name with a slash or backslash, such as "data/x.dtb",
    // is split: its folder replaces InitialDir and "x.dtb" goes in the name field.
    if (!name.empty() && !HasWildcard(name)) {
        const QFileInfo info(SystemPathToQString(ResolvePath(name)));
        if (name.find_first_of("/\\") != std::string::npos) {
            start = FromQString(info.absolutePath());
            name = FromQString(info.fileName());
        }
    } else {
        name.clear();
    }
    // A start folder that does not exist leaves Qt's default.
    if (!start.empty() && DirExists(start))
        dialog.setDirectory(SystemPathToQString(ResolvePath(start)));
    if (!name.empty())
        dialog.selectFile(ToQString(name));
    // A cancelled dialog leaves data_ unchanged.
    if (RunDialog(dialog) != QDialog::Accepted)
        return IDCANCEL;
    data_.FileName = dialog.Chosen();
    // The index is -1 when no filter was set, and FilterIndex then keeps its value.
    const int index = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    if (index >= 0)
        data_.FilterIndex = index + 1;
    return IDOK;
}

bool BrowseForFolder(TWindow* parent, const char* title, std::string& folder, const char* caption)
{
    TFileDialogWidget dialog(ParentWidget(parent), nullptr);
    const char* shownTitle = title ? title : "Browse for Folder";
    dialog.setWindowTitle(ToQString(caption ? caption : shownTitle));
    // With a caption, the caption becomes the window title and the title moves to the "Look in"
    // label.
    if (caption)
        dialog.setLabelText(QFileDialog::LookIn, ToQString(shownTitle));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!folder.empty() && DirExists(folder))
        dialog.setDirectory(SystemPathToQString(ResolvePath(folder)));
    if (RunDialog(dialog) != QDialog::Accepted)
        return false;
    // folder changes only when the dialog is accepted.
    folder = dialog.Chosen();
    return true;
}
