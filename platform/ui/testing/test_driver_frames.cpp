// The test driver's part for frames, bars, pop-up menus and the common
// dialogs.

#include "platform/gdi/printer.h"
#include "platform/ui/application.h"
#include "platform/ui/decorated_frame.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_bar.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/testing/test_driver.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {})
{
    // The global position comes from mapToGlobal, so a handler reading either position gets the
    // same point. sendEvent delivers the event at once, so the target has handled it when this
    // returns.
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// A left-button drag: press at from, moves to the midpoint and then to the end with the button
// held, release at to. For from (10,10) and to (50,30), the middle move goes to (30,20), so the
// widget sees at least two moves while the button is down.
void DragOn(QWidget* target, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    // The mouse comes to the point before the button goes down, as a hand moves it.
    SendMouse(target, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton, modifiers);
    // On a press, the changed button and the held buttons are both Left. The moves after it give
    // NoButton as the changed button but Left as held.
    SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    SendMouse(target, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, modifiers);
    SendMouse(target, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    // The release names Left as the button that changed and NoButton as held, which is the state
    // after it.
    SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Looks through the sub-window's system menu and returns the first non-separator action whose
// data, read as unsigned, equals command. Separators are skipped because an action with no data
// reads as 0. Returns null when there is no sub-window, no system menu or no match.
QAction* SystemMenuAction(TMDIChild& child, UINT command)
{
    QMdiSubWindow* sub = child.GetSubWindow();
    if (!sub || !sub->systemMenu())
        return nullptr;
    for (QAction* action : sub->systemMenu()->actions()) {
        if (!action->isSeparator() && action->data().toUInt() == command)
            return action;
    }
    return nullptr;
}

// A caption as the engineer reads it: without its mnemonic marker and
// without the shortcut after a tab.
QString ReadableCaption(std::string_view caption)
{
    // When there is no tab, find gives npos and substr keeps the whole caption. For
    // "&Open\tCtrl+O", the part before the tab is "&Open", which then loses its mnemonic marker.
    return StripMnemonic(ToQString(caption.substr(0, caption.find('\t'))));
}

// The position of the item (or sub-menu) with the caption, -1 when none has it.
int FindMenuCaption(const TMenu& menu, std::string_view caption)
{
    // Both sides are made readable the same way, so the caller may pass a caption with or without
    // its marker or shortcut.
    const QString wanted = ReadableCaption(caption);
    // Walks the items by position and skips separators. With duplicate captions, the earliest one
    // is returned.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const UINT state = menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        if (!(state & MF_SEPARATOR) && ReadableCaption(menu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION)) == wanted)
            return i;
    }
    return -1;
}

}  // namespace

// Drags in the window's own widget coordinates, not its client's. The window is activated first,
// and events are processed afterwards so the drag's handling and repaints have run before the test
// looks. With no widget, the test gets a non-fatal failure and nothing is sent.
void TTestDriver::DragFrame(TWindow& window, TPoint from, TPoint to)
{
    QWidget* widget = window.GetWidget();
    if (!widget) {
        ADD_FAILURE() << "the window has no widget to drag";
        return;
    }
    Activate(window);
    DragOn(widget, QPoint(from.x, from.y), QPoint(to.x, to.y), {});
    ProcessEvents();
}

// A single move with no button held. The window is not activated, so a hover can be checked
// without changing focus.
void TTestDriver::HoverFrame(TWindow& window, TPoint point)
{
    QWidget* widget = window.GetWidget();
    if (!widget) {
        ADD_FAILURE() << "the window has no widget to move over";
        return;
    }
    SendMouse(widget, QEvent::MouseMove, QPoint(point.x, point.y), Qt::NoButton, Qt::NoButton);
    ProcessEvents();
}

// The press goes to the visible child under the start point, when there is one. Every later move
// and the release go to that same child, even when they fall outside it, as they would with a
// mouse grab. Only MK_SHIFT and MK_CONTROL in keys become modifiers.
void TTestDriver::Drag(TWindow& window, TPoint from, TPoint to, UINT keys)
{
    QWidget* client = window.GetClientWidget();
    if (!client) {
        ADD_FAILURE() << "the window has no widget to drag";
        return;
    }
    Activate(window);
    // The press lands on the window under the point; the rest follows it.
    QWidget* target = client;
    QPoint offset;
    if (QWidget* hit = client->childAt(QPoint(from.x, from.y)); hit && hit->isVisible()) {
        target = hit;
        // The offset is the client's origin in the hit child's coordinates. For a child at (40,20)
        // in the client, the offset is (-40,-20), and a start at (50,25) becomes (10,5) in the
        // child.
        offset = hit->mapFrom(client, QPoint(0, 0));
    }
    Qt::KeyboardModifiers modifiers;
    if (keys & MK_SHIFT)
        modifiers |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        modifiers |= Qt::ControlModifier;
    // Both ends move by the same offset, so the drag covers the same distance it would in client
    // coordinates.
    DragOn(target, QPoint(from.x, from.y) + offset, QPoint(to.x, to.y) + offset, modifiers);
    ProcessEvents();
}

// Opens the system menu as a user would, reads the command's action, then hides the menu and
// processes events, so nothing is left open. Returns static_cast<UINT>(-1) when there is no
// sub-window or no such item, 0 when the item is enabled, and MF_GRAYED when it is disabled.
UINT TTestDriver::SystemMenuItemState(TMDIChild& child, UINT command)
{
    QMdiSubWindow* sub = child.GetSubWindow();
    if (!sub) {
        ADD_FAILURE() << "the MDI child has no window";
        return static_cast<UINT>(-1);
    }
    Activate(child);
    sub->showSystemMenu();
    ProcessEvents();
    QAction* action = SystemMenuAction(child, command);
    // The state is read while the menu is still shown, before it is hidden.
    const UINT state = !action ? static_cast<UINT>(-1) : action->isEnabled() ? 0 : MF_GRAYED;
    if (!action)
        ADD_FAILURE() << "the system menu has no item " << command;
    if (sub->systemMenu())
        sub->systemMenu()->hide();
    ProcessEvents();
    return state;
}

// Returns false, with no failure recorded, when there is no sub-window, no such item or a disabled
// one. In those cases nothing is triggered.
bool TTestDriver::ChooseSystemMenuItem(TMDIChild& child, UINT command)
{
    QMdiSubWindow* sub = child.GetSubWindow();
    if (!sub)
        return false;
    Activate(child);
    sub->showSystemMenu();
    ProcessEvents();
    QAction* action = SystemMenuAction(child, command);
    const bool enabled = action && action->isEnabled();
    // The menu is hidden before the action is triggered, so the command runs with no menu open.
    if (sub->systemMenu())
        sub->systemMenu()->hide();
    if (enabled)
        action->trigger();
    ProcessEvents();
    return enabled;
}

// Sends two moves over the item: first 2 pixels inside its top-left corner, then to its centre, so
// the menu sees the pointer come onto the item and move within it. When OpenPopupWith gives no
// menu, nothing is sent.
void TTestDriver::HoverMenuItem(TWindow& frame, UINT id)
{
    int position = -1;
    TMenu* popup = OpenPopupWith(frame, id, position);
    if (!popup)
        return;
    QMenu* menu = popup->GetQMenu();
    const QRect item = menu->actionGeometry(popup->GetAction(position));
    SendMouse(menu, QEvent::MouseMove, item.topLeft() + QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    SendMouse(menu, QEvent::MouseMove, item.center(), Qt::NoButton, Qt::NoButton);
    ProcessEvents();
}

// Hides every visible top-level menu, whatever opened it, then processes events.
void TTestDriver::CloseMenus()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            menu->hide();
    }
    ProcessEvents();
}

void TTestDriver::AnswerPopupMenu(UINT id)
{
    // Queues an answer by command id for the next pop-up menu. Answers are used first in, first
    // out, one per menu, by the hook from InstallFrameHooks. An id of 0 closes the menu without
    // choosing and without recording a failure.
    popupAnswers_.push_back({id, {}});
}

void TTestDriver::AnswerPopupMenu(std::vector<std::string> captions)
{
    // Queues an answer as a path of captions. Each caption but the last must open a sub-menu, and
    // the last must name an item in it, e.g. {"Edit", "Paste"}.
    popupAnswers_.push_back({0, std::move(captions)});
}

// Answers one tracked pop-up menu by clicking an item, opening sub-menus on the way when the
// answer gives captions. Every failure is recorded without stopping the test, and all opened menus
// are closed.
void TTestDriver::AnswerPopup(TMenu& menu, const PopupAnswer& answer)
{
    // The menus opened so far, the tracked one first; a failed answer closes them all.
    std::vector<QMenu*> open{menu.GetQMenu()};
    // Sends Escape to the deepest menu open, then hides each one still visible, deepest first.
    const auto closeAll = [&open] {
        QTest::keyClick(open.back(), Qt::Key_Escape);
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            if ((*it)->isVisible())
                (*it)->hide();
        }
    };
    // The answer as messages name it: the id in decimal, or the captions quoted and joined, as
    // "Edit" > "Paste".
    std::string named;
    TMenu* holder = &menu;
    int position = -1;
    if (answer.captions.empty()) {
        named = std::to_string(answer.id);
        // FindCommand must return this menu itself. An id found only in a sub-menu counts as
        // missing, so an id answer can choose only a top-level item.
        if (answer.id == 0 || menu.FindCommand(answer.id, &position) != &menu) {
            if (answer.id != 0)
                ADD_FAILURE() << "the pop-up menu has no item " << answer.id << " of its own";
            closeAll();
            return;
        }
    } else {
        // Each caption is looked up in the menu reached so far. A failure at any step closes
        // everything opened up to that point.
        for (std::size_t i = 0; i < answer.captions.size(); ++i) {
            named += (i ? " > \"" : "\"") + answer.captions[i] + "\"";
            position = FindMenuCaption(*holder, answer.captions[i]);
            if (position < 0) {
                ADD_FAILURE() << "the pop-up menu has no item " << named;
                closeAll();
                return;
            }
            TMenu* sub = holder->GetSubMenu(position);
            if (i + 1 == answer.captions.size()) {
                if (sub) {
                    ADD_FAILURE() << "pop-up menu item " << named << " opens a sub-menu; name an item in it";
                    closeAll();
                    return;
                }
                break;
            }
            if (!sub) {
                ADD_FAILURE() << "pop-up menu item " << named << " opens no sub-menu";
                closeAll();
                return;
            }
            // A greyed cascade item is reported and the menus are closed, rather than clicking it.
            QAction* cascade = holder->GetAction(position);
            if (!cascade->isEnabled()) {
                ADD_FAILURE() << "pop-up menu item " << named << " is greyed";
                closeAll();
                return;
            }
            // Onto the item and a click on it: the sub-menu opens beside it.
            QMenu* shown = holder->GetQMenu();
            const QPoint at = shown->actionGeometry(cascade).center();
            SendMouse(shown, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            SendMouse(shown, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            SendMouse(shown, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            QMenu* opened = sub->GetQMenu();
            // Spins events for up to 2000 ms until the sub-menu shows. A timeout counts as a
            // failure.
            if (!QTest::qWaitFor([opened] { return opened->isVisible(); }, 2000)) {
                ADD_FAILURE() << "pop-up menu item " << named << " did not open its sub-menu";
                closeAll();
                return;
            }
            // Recording the sub-menu lets closeAll and the final hiding reach it too.
            open.push_back(opened);
            holder = sub;
        }
    }
    // Here holder is the menu that holds the chosen item, and position is that item's index in it.
    QMenu* shown = holder->GetQMenu();
    QAction* action = holder->GetAction(position);
    // A greyed item is reported, but the click below is still sent to it.
    if (!action->isEnabled())
        ADD_FAILURE() << "pop-up menu item " << named << " is greyed";
    const QPoint at = shown->actionGeometry(action).center();
    SendMouse(shown, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendMouse(shown, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(shown, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // After the click, hides whatever is still visible, deepest menu first.
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if ((*it)->isVisible())
            (*it)->hide();
    }
}

void TTestDriver::AnswerFileDialog(std::string name)
{
    // Queues a name to type into the next file dialog. Answers are used in order.
    fileAnswers_.emplace_back(std::move(name));
}

void TTestDriver::CancelFileDialog()
{
    // Queues a cancel; the empty optional tells the hook to press Cancel.
    fileAnswers_.emplace_back(std::nullopt);
}

void TTestDriver::AnswerPrintDialog(bool ok)
{
    // Queues a print-dialog result: true accepts, false rejects.
    printAnswers_.push_back(ok);
}

void TTestDriver::Idle(TWindow& window)
{
    // One idle pass with a count of 0, then its posted events are handled.
    window.IdleAction(0);
    ProcessEvents();
}

void TTestDriver::InstallFrameHooks()
{
    // With no answer queued, the pop-up is hidden and a failure recorded. The answer is copied
    // before pop_front, since popping destroys the queued element.
    SetPopupMenuHook([this](TMenu& menu) {
        if (popupAnswers_.empty()) {
            ADD_FAILURE() << "unexpected pop-up menu";
            menu.GetQMenu()->hide();
            return;
        }
        const PopupAnswer answer = popupAnswers_.front();
        popupAnswers_.pop_front();
        AnswerPopup(menu, answer);
    });
    // The print hook returns a dialog result code in place of a user's choice. An unexpected
    // dialog is rejected.
    TPrinter::SetDialogHook([this](QDialog& dialog) {
        if (printAnswers_.empty()) {
            ADD_FAILURE() << "unexpected print dialog \"" << dialog.windowTitle().toStdString() << "\"";
            return static_cast<int>(QDialog::Rejected);
        }
        const bool ok = printAnswers_.front();
        printAnswers_.pop_front();
        return static_cast<int>(ok ? QDialog::Accepted : QDialog::Rejected);
    });
    // First records what the dialog shows in fileDialogs_, then answers it. Its parts are found by
    // object name, and a field whose part is absent keeps its default.
    SetFileDialogHook([this](QFileDialog& dialog) {
        ShownFileDialog shown;
        shown.title = dialog.windowTitle().toStdString();
        shown.prompt = dialog.labelText(QFileDialog::LookIn).toStdString();
        const QStringList filters = dialog.nameFilters();
        for (const QString& f : filters)
            shown.filters.push_back(f.toStdString());
        if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            shown.filterIndex = types->currentIndex() + 1;
        shown.save = dialog.acceptMode() == QFileDialog::AcceptSave;
        shown.folder = dialog.directory().absolutePath().toStdString();
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            shown.name = edit->text().toStdString();
        // The dialog as it shows once its list has been read (on a thread of
        // its own): every column whole.
        auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        // Waits up to 2 s for the list to have rows, except in directory mode. The result is
        // ignored. Layout faults are read only after this.
        if (list && list->model() && dialog.fileMode() != QFileDialog::Directory) {
            (void)QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) > 0; }, 2000);
            QCoreApplication::processEvents();
        }
        shown.layoutFaults = WindowLayoutFaults(dialog);
        fileDialogs_.push_back(shown);
        // Each pass uses one answer. When an accepted name leaves the dialog open, the next answer
        // is used, and the dialog is rejected once the answers run out.
        while (dialog.isVisible()) {
            if (fileAnswers_.empty()) {
                ADD_FAILURE() << "unexpected file dialog \"" << dialog.windowTitle().toStdString() << "\"";
                dialog.reject();
                return;
            }
            const std::optional<std::string> answer = fileAnswers_.front();
            fileAnswers_.pop_front();
            auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            if (!answer) {
                QPushButton* cancel = buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
                if (cancel)
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    dialog.reject();
                continue;
            }
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!edit || !buttons) {
                ADD_FAILURE() << "the file dialog has no name field";
                dialog.reject();
                return;
            }
            // Select-all and Delete clear any name the dialog started with. The answer is then
            // typed key by key, as a user would type it.
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QString::fromLatin1(answer->c_str()));
            QCoreApplication::processEvents();
            // A file the dialog started with can stay chosen in its list
            // beside the name typed (its file list loads late offscreen):
            // the name typed is the answer.
            const QStringList chosen = dialog.selectedFiles();
            const QString typed = QString::fromLatin1(answer->c_str());
            // Forces the typed name when the field differs or the selection is not exactly one
            // file with that name. For example, typing "out.txt" while the list still selects
            // "/dir/old.txt" leads to selectFile("out.txt").
            if (edit->text() != typed || chosen.size() != 1 ||
                QFileInfo(chosen.front()).fileName() != QFileInfo(typed).fileName()) {
                dialog.selectFile(typed);
                edit->setText(typed);
            }
            // The Save button in save mode, the Open button otherwise.
            QPushButton* accept = buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                                : QDialogButtonBox::Open);
            if (!accept) {
                ADD_FAILURE() << "the file dialog has no accept button";
                dialog.reject();
                return;
            }
            QTest::mouseClick(accept, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
    });
}

void TTestDriver::RemoveFrameHooks()
{
    // The hooks are cleared first. Each queue that still holds answers is then reported with its
    // count.
    SetPopupMenuHook(nullptr);
    SetFileDialogHook(nullptr);
    TPrinter::SetDialogHook(nullptr);
    if (!printAnswers_.empty())
        ADD_FAILURE() << printAnswers_.size() << " answer(s) to print dialogs were never used";
    if (!popupAnswers_.empty())
        ADD_FAILURE() << popupAnswers_.size() << " answer(s) to pop-up menus were never used";
    if (!fileAnswers_.empty())
        ADD_FAILURE() << fileAnswers_.size() << " answer(s) to file dialogs were never used";
}

TTestStatusLine::TTestStatusLine()
{
    // Builds an application whose main window is a frame titled "Program", with a message bar
    // along its bottom. The frame is created at once, so the bar's text can be read straight away.
    EXPECT_EQ(TApplication::Current(), nullptr) << "the test has an application object and its main window";
    app_ = std::make_unique<TApplication>();
    auto* frame = new TDecoratedFrame(nullptr, "Program", nullptr);
    bar_ = new TMessageBar(frame);
    frame->Insert(*bar_, TDecoratedFrame::Bottom);
    app_->SetMainWindow(frame);
    frame->Create();
}

// Destroying app_ ends the application object made in the constructor.
TTestStatusLine::~TTestStatusLine() = default;

std::string TTestStatusLine::Text() const
{
    // The message bar's text, narrow here and wide in WideText.
    return bar_->GetText();
}

std::u16string TTestStatusLine::WideText() const
{
    return bar_->GetWideText();
}
