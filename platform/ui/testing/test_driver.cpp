/*
 * Drives the Qt-based window layer from tests the way a person would: it turns key codes,
 * characters, clicks, wheel turns and menu choices into Qt input events aimed at the widget behind
 * a TWindow or control, then pumps the event loop with ProcessEvents so every handler has run
 * before the next step. Modal windows are answered through a modal hook: each dialog or message
 * box that starts its loop calls OnModal, which takes the oldest entry from the expected_ queue
 * filled by OnNextDialog, AnswerMessageBox and OnNextMessageBox, and records message boxes in
 * shown_. Failures are reported with gtest's ADD_FAILURE rather than by stopping, so a caller gets
 * nullptr or -1 and goes on. The destructor restores the frame and modal hooks and fails the test
 * when scripted answers were left unused.
 */
#include "platform/ui/testing/test_driver.h"

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/group_box.h"
#include "platform/ui/controls/list_box.h"
#include "platform/ui/controls/tab_control.h"
#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"
#include "platform/ui/window_frame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTreeView>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace {

// Only the Shift, Control and Alt bits count; any other MK_ bits are dropped, so MK_SHIFT |
// MK_CONTROL gives Shift plus Control.
Qt::KeyboardModifiers Modifiers(UINT keys)
{
    Qt::KeyboardModifiers mods;
    if (keys & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        mods |= Qt::ControlModifier;
    if (keys & MK_ALT)
        mods |= Qt::AltModifier;
    return mods;
}

// The widget a click at `point` of the window's client area lands on, with
// the point in its coordinates.
QWidget* WidgetAt(TWindow& window, TPoint point, QPoint& local)
{
    QWidget* client = window.GetClientWidget();
    const QPoint p(point.x, point.y);
    QWidget* hit = client->childAt(p);
    // A spot with no child, or a child that TWindowBridge maps to no window, is handed to the
    // client widget itself at the unmapped point.
    if (!hit || !TWindowBridge::WindowFor(hit)) {
        local = p;
        return client;
    }
    local = hit->mapFrom(client, p);
    return hit;
}

// Where a person clicks a control: the middle, or a check box's box.
QPoint ClickPoint(QWidget* widget)
{
    // SE_CustomBase stands for "no indicator": a widget that is neither a radio button nor a check
    // box keeps it and is clicked in its middle.
    QStyle::SubElement element = QStyle::SE_CustomBase;
    if (qobject_cast<QRadioButton*>(widget))
        element = QStyle::SE_RadioButtonIndicator;
    else if (qobject_cast<QCheckBox*>(widget))
        element = QStyle::SE_CheckBoxIndicator;
    if (element != QStyle::SE_CustomBase) {
        QStyleOptionButton option;
        // initFrom copies the widget's rectangle and state into the option, so the style places
        // the indicator where it paints it.
        option.initFrom(widget);
        return widget->style()->subElementRect(element, &option, widget).center();
    }
    return widget->rect().center();
}

// A double click as the system reports it: down, up, double click, up.
void DoubleClick(QWidget* target, QPoint point, Qt::KeyboardModifiers mods)
{
    // Qt reports a double click only after a press and release, so the order here is what a real
    // mouse produces.
    QTest::mousePress(target, Qt::LeftButton, mods, point);
    QTest::mouseRelease(target, Qt::LeftButton, mods, point);
    QTest::mouseDClick(target, Qt::LeftButton, mods, point);
    QTest::mouseRelease(target, Qt::LeftButton, mods, point);
}

}  // namespace

// Beeps made before the driver exists are counted now, so BeepCount reports only those made during
// the test.
TTestDriver::TTestDriver() : beepsAtStart_(MessageBeepHistory().size())
{
    // From here on every modal window that starts its loop comes to OnModal to be answered.
    SetModalHook([this](TWindow& modal) { OnModal(modal); });
    InstallFrameHooks();
}

TTestDriver::~TTestDriver()
{
    // Only undoes FrameLikeADesktop when it was called, so other tests keep Qt's own frames.
    if (framesLikeADesktop_)
        FrameTesting::UseQtFrames();
    SetModalHook(nullptr);
    RemoveFrameHooks();
    if (!expected_.empty())
        ADD_FAILURE() << expected_.size() << " scripted answer(s) to modal windows were never used";
}

void TTestDriver::ProcessEvents()
{
    // At most 20 rounds; it stops once nothing is posted, but never after the first round, because
    // handlers run in that round can post more. Deferred deletions are delivered each round as
    // well, and windows shown during the round get their frames.
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameTesting::FrameShownWindows();
        if (PostedMessageCount() == 0 && round > 0)
            break;
    }
}

void TTestDriver::FrameLikeADesktop()
{
    // A caption and borders as a desktop's window manager draws them.
    FrameTesting::UseLateFrames({4, 24, 4, 4});
    // Read by the destructor to put Qt's frames back.
    framesLikeADesktop_ = true;
}

void TTestDriver::Activate(TWindow& window)
{
    // Acts on the top-level window, so passing a control activates its dialog; a window with no
    // widget is left alone.
    QWidget* top = window.GetTopLevel()->GetWidget();
    if (!top)
        return;
    if (!top->isVisible())
        top->show();
    // Changes nothing when the window is already active; otherwise Qt is told which window is
    // active as well as the window system.
    if (QApplication::activeWindow() != top->window()) {
        top->activateWindow();
        QApplication::setActiveWindow(top->window());
    }
    QCoreApplication::processEvents();
}

void TTestDriver::Show(TWindow& window)
{
    // Creates the window only when it has none yet, so showing a window twice does not create it
    // again.
    if (!window.IsWindow())
        window.Create();
    window.ShowWindow(SW_SHOW);
    Activate(window);
    ProcessEvents();
}

TWindow* TTestDriver::Control(TWindow& parent, int id)
{
    TWindow* control = parent.ChildWithId(id);
    // A missing or not yet created control fails the test and gives nullptr, which every caller
    // checks before going on.
    if (!control || !control->IsWindow())
        ADD_FAILURE() << "no control " << id << " in window \"" << parent.GetCaption() << "\"";
    return control && control->IsWindow() ? control : nullptr;
}

void TTestDriver::Focus(TWindow& parent, int id)
{
    TWindow* control = Control(parent, id);
    if (!control)
        return;
    Activate(parent);
    // MouseFocusReason gives the control focus as a click would.
    control->GetWidget()->setFocus(Qt::MouseFocusReason);
    ProcessEvents();
}

// Tried in order: an open pop-up menu, then the focus widget, then the active window; the result
// can be nullptr.
QWidget* TTestDriver::KeyTarget()
{
    // An open pop-up menu has the keyboard, as it grabs it on a desktop.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && qobject_cast<QMenu*>(popup))
        return popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void TTestDriver::SendChar(QWidget* target, char c)
{
    // Through unsigned char, so a Latin-1 character above 127 keeps its code instead of turning
    // negative.
    const auto uc = static_cast<unsigned char>(c);
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    QString text(QChar(static_cast<char16_t>(uc)));
    // CR and LF are both sent as the Return key with the text "\r".
    if (uc == '\r' || uc == '\n') {
        key = Qt::Key_Return;
        text = QStringLiteral("\r");
    } else if (uc == '\t') {
        key = Qt::Key_Tab;
    } else if (uc == '\b') {
        key = Qt::Key_Backspace;
    } else if (uc >= 'a' && uc <= 'z') {
        // 'c' gives Key_A + 2, that is Key_C, with no modifier; 'C' gives the same key with Shift.
        key = static_cast<Qt::Key>(Qt::Key_A + (uc - 'a'));
    } else if (uc >= 'A' && uc <= 'Z') {
        key = static_cast<Qt::Key>(Qt::Key_A + (uc - 'A'));
        mods = Qt::ShiftModifier;
    } else {
        // Punctuation, digits and Latin-1 letters have Qt key codes equal to their characters.
        key = static_cast<Qt::Key>(uc);
    }
    QTest::sendKeyEvent(QTest::Click, target, key, text, mods);
}

void TTestDriver::Type(TWindow& parent, int id, std::string_view text)
{
    Focus(parent, id);
    TypeKeys(text);
}

void TTestDriver::TypeKeys(std::string_view text)
{
    for (char c : text) {
        // The target is looked up again for each character, since a key can move the focus or open
        // a menu.
        if (QWidget* target = KeyTarget())
            SendChar(target, c);
        ProcessEvents();
    }
}

void TTestDriver::TypeKeys(std::u16string_view text)
{
    // Converting to UCS-4 joins surrogate pairs, so a character outside the 16-bit range is typed
    // once.
    for (const char32_t c : QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toUcs4()) {
        QWidget* target = KeyTarget();
        // Characters up to 0xFF go through SendChar and so get its key codes and Shift for
        // capitals.
        if (target && c < 0x100) {
            SendChar(target, static_cast<char>(c));
        } else if (target) {
            // As a keyboard layout that has the character types it: the key
            // is the character's upper case, the text the character.
            const QString typed = QString::fromUcs4(&c, 1);
            // value(0, c) falls back to the character itself when upper-casing gives nothing; 'ж'
            // is sent as key 'Ж' with the text "ж".
            const auto key = static_cast<Qt::Key>(typed.toUpper().toUcs4().value(0, c));
            QTest::sendKeyEvent(QTest::Click, target, key, typed, Qt::NoModifier);
        }
        ProcessEvents();
    }
}

void TTestDriver::PressKey(UINT virtualKey, UINT keys)
{
    QWidget* target = KeyTarget();
    if (!target) {
        ADD_FAILURE() << "no window has the focus for key " << virtualKey;
        return;
    }
    Qt::KeyboardModifiers mods = Modifiers(keys);
    // Names the Qt key; the text a key types is chosen below, since QtKeyFromVirtualKey gives the
    // key only.
    auto key = static_cast<Qt::Key>(QtKeyFromVirtualKey(virtualKey));
    QString text;
    switch (virtualKey) {
    case VK_RETURN:
        text = QStringLiteral("\r");
        break;
    case VK_TAB:
        text = QStringLiteral("\t");
        // Shift+Tab is reported by Qt as Backtab, so widgets that look for Backtab see it.
        if (mods & Qt::ShiftModifier)
            key = Qt::Key_Backtab;
        break;
    case VK_ESCAPE:
        // Escape types the character 27.
        text = QString(QChar(27));
        break;
    case VK_BACK:
        text = QStringLiteral("\b");
        break;
    case VK_SPACE:
        text = QStringLiteral(" ");
        break;
    default:
        // For 'C': with Ctrl the text is character 3, with Shift "C", with neither "c".
        if (virtualKey >= 'A' && virtualKey <= 'Z') {
            // Ctrl with a letter types its control character.
            text = (mods & Qt::ControlModifier) ? QString(QChar(static_cast<char16_t>(virtualKey - 'A' + 1)))
                   : (mods & Qt::ShiftModifier) ? QString(QChar(static_cast<char16_t>(virtualKey)))
                                                 : QString(QChar(static_cast<char16_t>(virtualKey - 'A' + 'a')));
        } else if (virtualKey >= '0' && virtualKey <= '9') {
            // Digits type themselves; function keys, arrows and other keys send no text.
            text = QString(QChar(static_cast<char16_t>(virtualKey)));
        }
        break;
    }
    QTest::sendKeyEvent(QTest::Click, target, key, text, mods);
    ProcessEvents();
}

void TTestDriver::Click(TWindow& parent, int id, UINT keys)
{
    TWindow* control = Control(parent, id);
    if (!control)
        return;
    Activate(parent);
    QWidget* widget = control->GetWidget();
    // Clicked at ClickPoint, so a check box or radio button is hit on its indicator, as a person
    // would click it.
    QTest::mouseClick(widget, Qt::LeftButton, Modifiers(keys), ClickPoint(widget));
    ProcessEvents();
}

void TTestDriver::AtPoint(TWindow& window, TPoint point, const std::function<void(QWidget*, QPoint)>& act)
{
    // The window is activated before the spot is resolved, and the loop pumped after the action.
    Activate(window);
    QPoint local;
    QWidget* target = WidgetAt(window, point, local);
    act(target, local);
    ProcessEvents();
}

void TTestDriver::ClickAt(TWindow& window, TPoint point, UINT keys)
{
    AtPoint(window, point, [&](QWidget* w, QPoint p) { QTest::mouseClick(w, Qt::LeftButton, Modifiers(keys), p); });
}

void TTestDriver::DoubleClickAt(TWindow& window, TPoint point, UINT keys)
{
    AtPoint(window, point, [&](QWidget* w, QPoint p) { DoubleClick(w, p, Modifiers(keys)); });
}

void TTestDriver::RightClickAt(TWindow& window, TPoint point, UINT keys)
{
    AtPoint(window, point, [&](QWidget* w, QPoint p) { QTest::mouseClick(w, Qt::RightButton, Modifiers(keys), p); });
}

void TTestDriver::MouseDown(TWindow& window, TPoint point, UINT keys)
{
    AtPoint(window, point, [&](QWidget* w, QPoint p) { QTest::mousePress(w, Qt::LeftButton, Modifiers(keys), p); });
}

void TTestDriver::Wheel(TWindow& window, TPoint point, int delta, UINT keys)
{
    Activate(window);
    QWidget* client = window.GetClientWidget();
    const QPoint p(point.x, point.y);
    // Unlike WidgetAt, any child under the point gets the wheel, whether or not it belongs to a
    // window.
    QWidget* target = client->childAt(p);
    if (!target)
        target = client;
    const QPoint local = target->mapFrom(client, p);
    // Only angleDelta is set: delta 120 turns the wheel one notch away from the user, and the
    // pixel delta stays zero.
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Modifiers(keys), Qt::NoScrollPhase, false);
    // Only the window system's wheel events go on to the parents of a
    // widget that ignores them (sendEvent would mark it the program's own).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Delivered through notify so the spontaneous flag set above reaches event dispatch.
    qApp->notify(target, &wheel);
    ProcessEvents();
}

void TTestDriver::MouseMove(TWindow& window, TPoint point, UINT /*keys*/)
{
    AtPoint(window, point, [&](QWidget* w, QPoint p) {
        // The window system drops a move to the point where the cursor
        // already is, and a window opened in the same place as an earlier
        // one (an earlier test's) can find it there: the hand comes from a
        // pixel beside it.
        if (QCursor::pos() == w->mapToGlobal(p))
            QTest::mouseMove(w, p + QPoint(p.x() > 0 ? -1 : 1, 0));
        QTest::mouseMove(w, p);
    });
}

void TTestDriver::MouseUp(TWindow& window, TPoint point, UINT keys)
{
    AtPoint(window, point, [&](QWidget* w, QPoint p) { QTest::mouseRelease(w, Qt::LeftButton, Modifiers(keys), p); });
}

void TTestDriver::SelectComboItem(TWindow& parent, int id, int index)
{
    auto* combo = dynamic_cast<TComboBox*>(Control(parent, id));
    if (!combo) {
        ADD_FAILURE() << "control " << id << " is no combo box";
        return;
    }
    // An index outside 0 .. GetCount() - 1 fails before anything is clicked.
    if (index < 0 || index >= combo->GetCount()) {
        ADD_FAILURE() << "combo box " << id << " has no item " << index;
        return;
    }
    auto* box = qobject_cast<QComboBox*>(combo->GetWidget());
    Activate(parent);
    // A list that is already open is used as it is.
    if (!combo->GetDroppedState()) {
        // A click opens a drop-down list; an edit field's list opens with F4.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        ProcessEvents();
        if (!combo->GetDroppedState()) {
            QTest::keyClick(box, Qt::Key_F4);
            ProcessEvents();
        }
    }
    QAbstractItemView* view = box->view();
    // Home then Down index times: index 2 sends Home, Down, Down, Return.
    QTest::keyClick(view, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    ProcessEvents();
}

void TTestDriver::SelectComboItem(TWindow& parent, int id, std::string_view text)
{
    auto* combo = dynamic_cast<TComboBox*>(Control(parent, id));
    if (!combo)
        return;
    // A negative result means no item has that exact text.
    const int index = combo->FindExactString(std::string(text).c_str(), -1);
    if (index < 0) {
        ADD_FAILURE() << "combo box " << id << " has no item \"" << text << "\"";
        return;
    }
    SelectComboItem(parent, id, index);
}

void TTestDriver::OpenAndCancelCombo(TWindow& parent, int id)
{
    auto* combo = dynamic_cast<TComboBox*>(Control(parent, id));
    if (!combo)
        return;
    auto* box = qobject_cast<QComboBox*>(combo->GetWidget());
    Activate(parent);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    ProcessEvents();
    // Escape closes the list without choosing, so the selection stays as it was.
    QTest::keyClick(box->view(), Qt::Key_Escape);
    ProcessEvents();
}

QListWidget* TTestDriver::ShowListItem(TWindow& parent, int id, int index, QPoint& centre)
{
    TWindow* control = Control(parent, id);
    auto* list = qobject_cast<QListWidget*>(control ? control->GetWidget() : nullptr);
    if (!list || index < 0 || index >= list->count()) {
        ADD_FAILURE() << "list box " << id << " has no item " << index;
        return nullptr;
    }
    Activate(parent);
    // The item is scrolled into view first; visualItemRect is in viewport coordinates, so clicks
    // go to the viewport.
    list->scrollToItem(list->item(index));
    centre = list->visualItemRect(list->item(index)).center();
    return list;
}

void TTestDriver::ClickListItem(TWindow& parent, int id, int index, UINT keys)
{
    QPoint centre;
    if (QListWidget* list = ShowListItem(parent, id, index, centre)) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Modifiers(keys), centre);
        ProcessEvents();
    }
}

void TTestDriver::DoubleClickListItem(TWindow& parent, int id, int index)
{
    QPoint centre;
    if (QListWidget* list = ShowListItem(parent, id, index, centre)) {
        DoubleClick(list->viewport(), centre, {});
        ProcessEvents();
    }
}

void TTestDriver::CloseBox(TWindow& window)
{
    // close() sends a close event, as the caption's close box does, so the window's own close
    // handling runs.
    if (QWidget* top = window.GetTopLevel()->GetWidget())
        top->close();
    ProcessEvents();
}

TMenu* TTestDriver::MenuOf(TWindow& window)
{
    // Only frame windows and dialogs carry a menu bar here; any other window gives nullptr.
    if (auto* frame = dynamic_cast<TFrameWindow*>(&window))
        return frame->GetMenu();
    if (auto* dialog = dynamic_cast<TDialog*>(&window))
        return dialog->GetMenu();
    return nullptr;
}

std::string TTestDriver::OpenPopupText()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Empty when no pop-up menu is open.
    return menu && menu->isVisible() ? FromQString(menu->title()) : std::string();
}

TMenu* TTestDriver::OpenMenuPopup(TWindow& window, int position)
{
    TMenu* bar = MenuOf(window);
    TMenu* popup = bar ? bar->GetSubMenu(position) : nullptr;
    if (!popup) {
        ADD_FAILURE() << "the menu bar has no pop-up at " << position;
        return nullptr;
    }
    Activate(window);
    // Opening and closing the pop-up once runs whatever the program does when it opens, and leaves
    // no menu on screen.
    popup->GetQMenu()->popup(QPoint(0, 0));
    ProcessEvents();
    popup->GetQMenu()->hide();
    ProcessEvents();
    return popup;
}

TMenu* TTestDriver::OpenPopupWith(TWindow& frame, UINT id, int& position)
{
    position = -1;
    // FindCommand gives the pop-up that holds the command and sets position to its place in that
    // pop-up.
    TMenu* popup = MenuOf(frame) ? MenuOf(frame)->FindCommand(id, &position) : nullptr;
    if (!popup) {
        ADD_FAILURE() << "the menu has no command " << id;
        return nullptr;
    }
    Activate(frame);
    popup->GetQMenu()->popup(QPoint(0, 0));
    ProcessEvents();
    return popup;
}

UINT TTestDriver::OpenMenuItem(TWindow& frame, UINT id)
{
    int position = -1;
    TMenu* popup = OpenPopupWith(frame, id, position);
    if (!popup)
        return static_cast<UINT>(-1);
    // The state is read while the pop-up is open, after its opening has updated it; a missing
    // command gives -1 as UINT.
    const UINT state = popup->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION);
    popup->GetQMenu()->hide();
    ProcessEvents();
    return state;
}

std::string TTestDriver::MenuItemText(TWindow& frame, UINT id)
{
    // The menu is opened first so the text is the one a person would see.
    OpenMenuItem(frame, id);
    return MenuOf(frame) ? MenuOf(frame)->GetMenuString(id, MF_BYCOMMAND) : std::string();
}

bool TTestDriver::ChooseMenuItem(TWindow& frame, UINT id)
{
    int position = -1;
    TMenu* popup = OpenPopupWith(frame, id, position);
    if (!popup)
        return false;
    QAction* action = popup->GetAction(position);
    // The menu is hidden before the action fires, so its handler runs with no menu open; a
    // disabled item is not triggered and false is returned.
    const bool enabled = action && action->isEnabled();
    popup->GetQMenu()->hide();
    if (enabled)
        action->trigger();
    ProcessEvents();
    return enabled;
}

void TTestDriver::OnNextDialog(std::function<void(TDialog& dialog)> script)
{
    // Entries are used in the order modal windows appear; an entry holds whether a message box is
    // expected, the button to click, a dialog script and a box script.
    expected_.push_back({false, 0, std::move(script), {}});
}

void TTestDriver::AnswerMessageBox(int button)
{
    expected_.push_back({true, button, {}, {}});
}

void TTestDriver::OnNextMessageBox(std::function<void(TMessageBox& box)> script)
{
    expected_.push_back({true, 0, {}, std::move(script)});
}

int TTestDriver::ForgetAnswers()
{
    // Returns the number dropped; cleared entries no longer fail the test in the destructor.
    const int left = PendingAnswers();
    expected_.clear();
    return left;
}

void TTestDriver::OnModal(TWindow& modal)
{
    auto* dialog = dynamic_cast<TDialog*>(&modal);
    auto* box = dynamic_cast<TMessageBox*>(&modal);
    // A modal window that is not a TDialog is left to run its loop unanswered.
    if (!dialog)
        return;
    // Every modal window is shown, and the modal window in front, as its
    // loop runs: a loop held for a window nobody sees blocks the program.
    if (QWidget* widget = modal.GetWidget(); !widget->isVisible() || QApplication::activeModalWidget() != widget)
        ADD_FAILURE() << "modal window \"" << modal.GetCaption() << "\" runs its loop "
                      << (widget->isVisible() ? "behind another window" : "unseen");
    Activate(modal);
    // The window manager takes the shown window in while its loop starts.
    FrameTesting::FrameShownWindows();
    const HWND handle = modal.GetHandle();
    if (box)
        shown_.push_back({box->GetText(), box->GetBoxCaption(), box->GetFlags(), 0});
    // Reports the failure and ends a dialog still running with IDCANCEL, so the test does not stay
    // inside its modal loop.
    auto giveUp = [&](const std::string& why) {
        ADD_FAILURE() << why;
        if (IsWindow(handle) && dialog->IsExecuting())
            dialog->Destroy(IDCANCEL);
    };
    const std::string what = box ? "message box \"" + box->GetText() + "\"" : "dialog \"" + modal.GetCaption() + "\"";
    // In this mode a message box is closed at its default button unless the next entry is a
    // message-box answer; a dialog entry at the front is not used up.
    if (box && answerUnscripted_ && (expected_.empty() || !expected_.front().messageBox)) {
        PressKey(VK_RETURN);
        if (IsWindow(handle) && box->IsExecuting())
            giveUp(what + " did not close at its default button");
        return;
    }
    if (expected_.empty()) {
        giveUp("unexpected " + what);
        return;
    }
    // Taken off the queue before the script runs, so a modal window the script opens gets the next
    // entry.
    Expected next = std::move(expected_.front());
    expected_.pop_front();
    if (box) {
        if (!next.messageBox) {
            giveUp(what + " came where a dialog was expected");
            return;
        }
        if (next.boxScript) {
            next.boxScript(*box);
            if (IsWindow(handle) && box->IsExecuting())
                giveUp("the script left " + what + " open");
            return;
        }
        // shown_.back() is the entry recorded above for this box.
        shown_.back().answer = next.answer;
        if (!box->GetDlgItem(next.answer)) {
            giveUp(what + " has no button " + std::to_string(next.answer));
            return;
        }
        // The box is its own parent here, so the button is found by its id among the box's
        // children.
        Click(*box, next.answer);
        if (IsWindow(handle) && box->IsExecuting())
            giveUp(what + " did not close when its button was clicked");
        return;
    }
    if (next.messageBox) {
        giveUp(what + " came where a message box was expected");
        return;
    }
    // The script runs inside the dialog's loop and has to close the dialog itself, or the test
    // fails.
    next.script(*dialog);
    if (IsWindow(handle) && dialog->IsExecuting())
        giveUp("the script left " + what + " open");
}

void TTestDriver::AdvanceTime(long ms)
{
    // Moves the timers' virtual clock; timers that come due fire during the pumping that follows.
    TimerTesting::AdvanceVirtualTime(ms);
    ProcessEvents();
}

QImage TTestDriver::Grab(TWindow& window)
{
    // Pumps first so pending layout and painting are done before the widget is rendered.
    ProcessEvents();
    QWidget* widget = window.GetWidget();
    return widget ? widget->grab().toImage() : QImage();
}

int TTestDriver::BeepCount() const
{
    // Beeps since the driver was made: 5 in the history at start and 7 now gives 2.
    return static_cast<int>(MessageBeepHistory().size() - beepsAtStart_);
}
