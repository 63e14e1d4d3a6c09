// The checks the test driver makes of a window: letters that two controls
// or menu items share, a window at the keyboard alone, and the layout of
// its controls and of the dialog templates.
#include "platform/ui/testing/test_driver.h"

#include "platform/ui/controls/combo_box.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/scroll_bar.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/control.h"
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
#include <QPlainTextEdit>
#include <QTextEdit>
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

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace {

// The marked letter of a menu text, upper case; 0 for none ("&&" is an ampersand).
char MarkedLetter(const std::string& text)
{
    for (std::size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        ++i;
    }
    return 0;
}

void CollectClashes(const TMenu& menu, const std::string& title, std::vector<std::string>& clashes)
{
    std::map<char, std::string> taken;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const std::string text = menu.GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
        if (const char letter = MarkedLetter(text)) {
            const auto [it, added] = taken.emplace(letter, text);
            if (!added)
                clashes.push_back(title + ": " + letter + " in " + it->second + ", " + text);
        }
        if (const TMenu* popup = menu.GetSubMenu(i))
            CollectClashes(*popup, text, clashes);
    }
}

}  // namespace

std::vector<std::string> TTestDriver::MnemonicClashes(TWindow& window)
{
    const TMenu* bar = MenuOf(window);
    return bar ? MnemonicClashes(*bar) : std::vector<std::string>{};
}

std::vector<std::string> TTestDriver::ControlMnemonicClashes(TWindow& dialog)
{
    std::map<char16_t, std::vector<std::string>> texts;
    const auto add = [&](const std::string& text) {
        const QChar letter = MnemonicOf(ToQString(text));
        if (!letter.isNull())
            texts[letter.unicode()].push_back(text);
    };
    std::function<void(TWindow&)> walk = [&](TWindow& parent) {
        for (TWindow* child : parent.GetChildren()) {
            if (!child->IsWindow() || !(child->GetStyle() & WS_CHILD) || !child->IsWindowVisible() ||
                !child->IsWindowEnabled())
                continue;
            if (auto* tabs = dynamic_cast<TTabControl*>(child)) {
                for (int i = 0; i < tabs->GetCount(); ++i)
                    add(tabs->GetItemText(i));
            } else if (dynamic_cast<TDialog*>(child)) {
                walk(*child);
            } else {
                add(child->GetWindowText());
            }
        }
    };
    walk(dialog);
    std::vector<std::string> clashes;
    for (const auto& [letter, marked] : texts) {
        if (marked.size() < 2)
            continue;
        std::string line = FromQString(QString(QChar(letter))) + ":";
        for (std::size_t i = 0; i < marked.size(); ++i)
            line += (i ? ", " : " ") + marked[i];
        clashes.push_back(line);
    }
    return clashes;
}

namespace {

bool IsPushButton(TWindow& control)
{
    return (control.SendMessage(WM_GETDLGCODE) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The shown OK button of a window (its pages included), by its text; null when it has none.
TWindow* FindOkButton(TWindow& window)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !child->IsWindowVisible())
            continue;
        if (IsPushButton(*child) && StripMnemonic(ToQString(child->GetWindowText())).compare(
                                        QStringLiteral("OK"), Qt::CaseInsensitive) == 0)
            return child;
        if (dynamic_cast<TDialog*>(child)) {
            if (TWindow* ok = FindOkButton(*child))
                return ok;
        }
    }
    return nullptr;
}

// The letters the window's shown, enabled controls mark (a tab control's in its tabs).
void MarkedLetters(TWindow& window, std::set<char16_t>& letters)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !child->IsWindowVisible() || !child->IsWindowEnabled())
            continue;
        if (auto* tabs = dynamic_cast<TTabControl*>(child)) {
            for (int i = 0; i < tabs->GetCount(); ++i) {
                if (const QChar m = MnemonicOf(ToQString(tabs->GetItemText(i))); !m.isNull())
                    letters.insert(m.unicode());
            }
        } else if (dynamic_cast<TDialog*>(child)) {
            MarkedLetters(*child, letters);
        } else if (const QChar m = MnemonicOf(ToQString(child->GetWindowText())); !m.isNull()) {
            letters.insert(m.unicode());
        }
    }
}

TWindow* FirstTabStop(TWindow& window)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !child->IsWindowVisible() || !child->IsWindowEnabled())
            continue;
        if (dynamic_cast<TDialog*>(child)) {
            if (TWindow* inner = FirstTabStop(*child))
                return inner;
        } else if (child->GetStyle() & WS_TABSTOP) {
            return child;
        }
    }
    return nullptr;
}

// Whether the engineer acts on the control with the keys: a control that
// takes the focus, not a label or a frame, nor a field he cannot change.
bool TakesTheKeys(TWindow& control)
{
    QWidget* widget = control.GetWidget();
    if (!dynamic_cast<TControl*>(&control) || dynamic_cast<TScrollBar*>(&control) || !widget ||
        widget->focusPolicy() == Qt::NoFocus)
        return false;
    if (dynamic_cast<TEdit*>(&control)) {
        if (control.GetStyle() & ES_READONLY)
            return false;
        QList<QWidget*> parts = widget->findChildren<QWidget*>();
        parts << widget;
        for (QWidget* w : parts) {
            const auto* line = qobject_cast<QLineEdit*>(w);
            const auto* plain = qobject_cast<QPlainTextEdit*>(w);
            const auto* rich = qobject_cast<QTextEdit*>(w);
            if ((line && line->isReadOnly()) || (plain && plain->isReadOnly()) || (rich && rich->isReadOnly()))
                return false;
        }
        return true;
    }
    return !(control.SendMessage(WM_GETDLGCODE) & DLGC_STATIC);
}

// The shown, enabled controls of a window in their order (the pages of a
// sheet walked as the sheet's own, only the page shown).
void ShownControls(TWindow& window, std::vector<TWindow*>& controls)
{
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !(child->GetStyle() & WS_CHILD) || !child->IsWindowVisible() ||
            !child->IsWindowEnabled())
            continue;
        if (dynamic_cast<TDialog*>(child))
            ShownControls(*child, controls);
        else
            controls.push_back(child);
    }
}

bool HasWords(const std::string& text)
{
    const QString shown = StripMnemonic(ToQString(text));
    int letters = 0;
    for (const QChar c : shown)
        letters += c.isLetter() ? 1 : 0;
    return letters >= 2;
}

bool IsLabel(TWindow& control)
{
    return dynamic_cast<TStatic*>(&control) && !dynamic_cast<TEdit*>(&control) &&
           !dynamic_cast<TGroupBox*>(&control) && !(control.GetStyle() & SS_NOPREFIX);
}

// One of a sheet's own buttons (OK, Cancel, Apply, Help), which the sheet
// letters for all its pages.
bool IsSheetButton(TWindow& control)
{
    return dynamic_cast<TPropertySheet*>(control.GetParentO()) && !dynamic_cast<TTabControl*>(&control);
}

// Where Tab and Shift+Tab go in a window: each control the keys act on is
// reached, and the focus never rests where nothing shows it.
void CollectTabFaults(TTestDriver& driver, TWindow& window, const std::function<void()>& restart,
                      const std::string& where, std::vector<std::string>& faults)
{
    std::vector<TWindow*> shown;
    ShownControls(window, shown);
    std::vector<TWindow*> wanted;
    for (TWindow* c : shown) {
        if (TakesTheKeys(*c))
            wanted.push_back(c);
    }
    if (wanted.empty())
        return;
    const auto describe = [](TWindow* w) {
        if (!w)
            return std::string("nothing");
        std::string text = w->GetWindowText();
        return (text.empty() ? std::string() : "\"" + text + "\" ") + "(control " + std::to_string(w->GetId()) + ")";
    };
    const int presses = 2 * static_cast<int>(wanted.size()) + 4;
    for (const bool back : {false, true}) {
        restart();
        std::set<TWindow*> reached;
        std::set<std::string> stops;
        for (int i = 0; i < presses && window.IsWindow(); ++i) {
            driver.PressKey(VK_TAB, back ? MK_SHIFT : 0);
            TWindow* focus = GetWindowPtr(GetFocus());
            TWindow* control = nullptr;
            for (TWindow* w = focus; w && !control; w = w->GetParentO()) {
                if (std::find(wanted.begin(), wanted.end(), w) != wanted.end())
                    control = w;
            }
            const bool inside = focus && focus->IsChildOf(&window) && focus->IsWindowVisible();
            if (control) {
                reached.insert(control);
            } else if (!inside || dynamic_cast<TDialog*>(focus)) {
                stops.insert(describe(focus));
            }
        }
        for (const std::string& stop : stops)
            faults.push_back(where + (back ? "Shift+Tab" : "Tab") + " rests where nothing shows it: on " + stop);
        for (TWindow* c : wanted) {
            if (reached.count(c) || !c->IsWindow())
                continue;
            // A radio button, or a control of a group of its own without a
            // tab stop (a set of keys), is reached with its group: the
            // arrows walk the group.
            bool groupReached = false;
            const std::vector<TWindow*> group = GroupOf(c->GetParentO()->GetChildren(), c);
            const bool ownGroup = !group.empty() && (group.front()->GetStyle() & WS_GROUP);
            if ((c->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON) || (ownGroup && !(c->GetStyle() & WS_TABSTOP))) {
                for (TWindow* member : group)
                    groupReached = groupReached || reached.count(member) != 0;
            }
            if (!groupReached)
                faults.push_back(where + "no " + (back ? "Shift+Tab" : "Tab") + " reaches " + describe(c));
        }
    }
}

// A button of a set walked by the arrows (a group of push buttons, not each
// its own tab stop): it shows what the set's key holds, the engineer's
// words rather than the window's, and is reached with its set.
bool IsKeyOfASet(TWindow& control)
{
    if (!IsPushButton(control) || !control.GetParentO())
        return false;
    const std::vector<TWindow*> group = GroupOf(control.GetParentO()->GetChildren(), &control);
    bool untabbed = false;
    for (TWindow* member : group) {
        if (!IsPushButton(*member))
            return false;
        untabbed = untabbed || !(member->GetStyle() & WS_TABSTOP);
    }
    return group.size() >= 2 && untabbed;
}

// Letters: a window whose controls have words marks letters, on each of its
// buttons when it marks them on any, and on each label of a field (a label
// shared by several fields excepted: one letter cannot tell them apart).
void CollectLetterFaults(TWindow& window, const std::string& where, std::vector<std::string>& faults)
{
    std::vector<TWindow*> shown;
    ShownControls(window, shown);
    std::map<std::string, int> labelTexts;
    bool worded = false;
    bool lettered = false;
    bool buttonLettered = false;
    for (TWindow* c : shown) {
        const std::string text = c->GetWindowText();
        if (IsSheetButton(*c) || dynamic_cast<TTabControl*>(c) || IsKeyOfASet(*c))
            continue;
        const bool marks = !MnemonicOf(ToQString(text)).isNull();
        worded = worded || HasWords(text);
        lettered = lettered || marks;
        if (IsPushButton(*c))
            buttonLettered = buttonLettered || marks;
        if (IsLabel(*c))
            ++labelTexts[text];
    }
    if (worded && !lettered) {
        faults.push_back(where + "no control marks a letter");
        return;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        TWindow* c = shown[i];
        const std::string text = c->GetWindowText();
        if (IsSheetButton(*c) || !HasWords(text) || !MnemonicOf(ToQString(text)).isNull())
            continue;
        if (IsPushButton(*c) && buttonLettered && !IsKeyOfASet(*c))
            faults.push_back(where + "the button \"" + text + "\" marks no letter where the others do");
        const bool field = i + 1 < shown.size() && !IsLabel(*shown[i + 1]) && TakesTheKeys(*shown[i + 1]) &&
                           !(shown[i + 1]->SendMessage(WM_GETDLGCODE) &
                             (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON));
        if (IsLabel(*c) && field && labelTexts[text] == 1)
            faults.push_back(where + "the label \"" + text + "\" of a field marks no letter");
    }
}

}  // namespace

std::vector<std::string> TTestDriver::KeyboardFaults(TWindow& window, int presses)
{
    std::vector<std::string> faults;
    auto* sheet = dynamic_cast<TPropertySheet*>(&window);
    const int pages = sheet ? sheet->GetPageCount() : 1;
    const bool answering = answerUnscripted_;
    answerUnscripted_ = true;
    auto* dialog = dynamic_cast<TDialog*>(&window);
    const bool ownMenu = dialog && dialog->GetMenu();
    for (int page = 0; page < pages; ++page) {
        std::string where = "\"" + window.GetWindowText() + "\"";
        if (sheet) {
            sheet->SelectPage(page);
            ProcessEvents();
            where += " page \"" + (sheet->GetPage(page) ? sheet->GetPage(page)->GetWindowText() : std::string()) + "\"";
        }
        where += ": ";
        for (const std::string& clash : ControlMnemonicClashes(window))
            faults.push_back(where + "letter " + clash);
        // Where the engineer's keys start from.
        TWindow* start = GetWindowPtr(GetFocus());
        if (!start || (start != &window && !start->IsChildOf(&window)))
            start = FirstTabStop(window);
        if (!start) {
            faults.push_back(where + "no control takes the focus");
            continue;
        }
        // The keys start from the window checked, whatever window had the
        // keyboard before.
        const auto restart = [&] {
            CloseMenus();
            Activate(window);
            if (start->IsWindow())
                start->SetFocus();
            ProcessEvents();
        };
        restart();
        // Letters that no control marks reach no menu of another window. An
        // editor in an MDI child is part of the frame's window, whose menus
        // they open.
        std::set<char16_t> marked;
        MarkedLetters(window, marked);
        for (char16_t c : std::u16string(u"abcdefghijklmnopqrstuvwxyz0123456789")) {
            if (marked.count(c) || (window.GetStyle() & WS_CHILD))
                continue;
            PressKey(static_cast<UINT>(QChar(c).toUpper().unicode()), MK_ALT);
            const std::string opened = OpenPopupText();
            if (!opened.empty() && !ownMenu)
                faults.push_back(where + "Alt+" + FromQString(QString(QChar(c)).toUpper()) + " opens the menu \"" +
                                 opened + "\" of another window");
            restart();
        }
        // A letter a control marks is the window's, not its own menu bar's.
        if (ownMenu) {
            for (char16_t c : marked) {
                const std::string menu = [&] {
                    const TMenu* bar = dialog->GetMenu();
                    for (int i = 0; i < bar->GetMenuItemCount(); ++i) {
                        const std::string text = bar->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION);
                        if (MnemonicOf(ToQString(text)) == QChar(c))
                            return text;
                    }
                    return std::string();
                }();
                if (!menu.empty())
                    faults.push_back(where + "Alt+" + FromQString(QString(QChar(c)).toUpper()) +
                                     " is marked by a control and by the menu \"" + menu + "\"");
            }
        }
        CollectLetterFaults(window, where, faults);
        CollectTabFaults(*this, window, restart, where, faults);
        restart();
        // OK within reach.
        TWindow* ok = FindOkButton(window);
        if (!ok || !ok->IsWindowEnabled())
            continue;
        const QChar okLetter = MnemonicOf(ToQString(ok->GetWindowText()));
        if (!okLetter.isNull())
            continue;
        const UINT startCode = static_cast<UINT>(start->SendMessage(WM_GETDLGCODE));
        if ((ok->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON) && !IsPushButton(*start) &&
            !(startCode & DLGC_WANTALLKEYS))
            continue;
        int tabs = 0;
        bool reached = GetWindowPtr(GetFocus()) == ok;
        std::string path;
        while (!reached && tabs < presses) {
            PressKey(VK_TAB);
            ++tabs;
            TWindow* focus = GetWindowPtr(GetFocus());
            path += " " + (focus ? std::to_string(focus->GetId()) : std::string("nothing"));
            reached = focus == ok;
        }
        if (!reached)
            faults.push_back(where + "no key reaches \"" + ok->GetWindowText() + "\" in " + std::to_string(presses) +
                             " presses from \"" + start->GetWindowText() + "\" (control " +
                             std::to_string(start->GetId()) + "; Tab goes to" + path + ")");
        restart();
    }
    answerUnscripted_ = answering;
    return faults;
}

std::vector<std::string> TTestDriver::MnemonicClashes(const TMenu& bar)
{
    std::vector<std::string> clashes;
    CollectClashes(bar, "menu bar", clashes);
    return clashes;
}

namespace {

bool IsStandardClass(const std::string& name)
{
    for (const char* standard : {"BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX", "SCROLLBAR"}) {
        if (::strcasecmp(name.c_str(), standard) == 0)
            return true;
    }
    return false;
}

// Where the text of one control does not fit; empty when it does.
std::string TextFault(QWidget* widget, const QString& text)
{
    const QFontMetrics fm(widget->font());
    const QString shown = StripMnemonic(text);
    const int width = fm.horizontalAdvance(shown);
    auto fault = [&](const QRect& room) {
        if (width <= room.width() && fm.height() <= room.height())
            return std::string();
        return "needs " + std::to_string(width) + "x" + std::to_string(fm.height()) + ", has " +
               std::to_string(room.width()) + "x" + std::to_string(room.height());
    };
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        const QRect title(fm.averageCharWidth(), 0, width, fm.height());
        return title.right() < box->width() - 1 ? std::string() : fault(QRect(0, 0, box->width() - title.left() - 1, box->height()));
    }
    if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.text = text;
        return fault(check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check));
    }
    if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = text;
        return fault(radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio));
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        return fault(button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button));
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Where QLabel writes: inside its frame and margin, and a framed
        // label with no indent of its own indents the edges it aligns to.
        QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        int indent = label->indent();
        if (indent < 0)
            indent = label->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
        const Qt::Alignment align = label->alignment();
        room.adjust(align & Qt::AlignLeft ? indent : 0, align & Qt::AlignTop ? indent : 0,
                    align & Qt::AlignRight ? -indent : 0, align & Qt::AlignBottom ? -indent : 0);
        if (!label->wordWrap())
            return fault(room);
        const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, shown);
        if (needed.width() <= room.width() && needed.height() <= room.height())
            return std::string();
        return "needs " + std::to_string(needed.width()) + "x" + std::to_string(needed.height()) + " wrapped, has " +
               std::to_string(room.width()) + "x" + std::to_string(room.height());
    }
    return std::string();
}

// The template as a window of its own, with the standard controls only: the
// program's own classes draw themselves and carry no template text.
TDialogTemplate StandardControlsOnly(const TDialogTemplate& registered)
{
    TDialogTemplate shown = registered;
    shown.style = (shown.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_CAPTION;
    for (TDialogItem& item : shown.items) {
        if (!IsStandardClass(item.className)) {
            item.className = "STATIC";
            item.text.clear();
            item.style = SS_LEFT;
        }
    }
    return shown;
}

bool IsRadio(TWindow& control)
{
    return (control.SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON) != 0;
}

}  // namespace

std::vector<std::string> TTestDriver::WindowLayoutFaults(QWidget& window)
{
    std::vector<std::string> faults;
    const std::string where = "window \"" + FromQString(window.windowTitle()) + "\": ";
    const QRect inside(QPoint(0, 0), window.size());
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow())
            continue;
        const std::string what = "\"" + FromQString(widget->objectName().isEmpty()
                                                         ? QString::fromLatin1(widget->metaObject()->className())
                                                         : widget->objectName()) + "\"";
        // Inside the window: nothing cut off by its edge. A control's inner
        // parts are its own business; its place in the window is checked.
        if (widget->parentWidget() && widget->parentWidget()->isVisibleTo(&window)) {
            const QRect placed(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            const QRect parentPlaced(widget->parentWidget()->mapTo(&window, QPoint(0, 0)),
                                     widget->parentWidget()->size());
            if (!inside.contains(placed) && inside.contains(parentPlaced.topLeft()))
                faults.push_back(where + what + " lies outside the window (" + std::to_string(placed.right() + 1) +
                                 "," + std::to_string(placed.bottom() + 1) + " past " +
                                 std::to_string(inside.width()) + "x" + std::to_string(inside.height()) + ")");
        }
        // Labels and buttons show their whole text.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->textFormat() != Qt::RichText)
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(widget))
            text = box->title();
        if (!text.isEmpty() && !text.contains(QLatin1Char('<'))) {
            if (const std::string fault = TextFault(widget, text); !fault.empty())
                faults.push_back(where + "\"" + FromQString(StripMnemonic(text)) + "\" " + fault);
        }
        // The columns of a list beside its names show their whole entries.
        if (auto* tree = qobject_cast<QTreeView*>(widget); tree && tree->model() && !tree->isHeaderHidden()) {
            QAbstractItemModel* model = tree->model();
            const QModelIndex root = tree->rootIndex();
            const QFontMetrics fm(tree->font());
            const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
            for (int column = 1; column < model->columnCount(root); ++column) {
                if (tree->isColumnHidden(column))
                    continue;
                const int room = tree->header()->sectionSize(column);
                for (int row = 0; row < std::min(model->rowCount(root), 200); ++row) {
                    const QString entry = model->data(model->index(row, column, root)).toString();
                    if (fm.horizontalAdvance(entry) + margin > room) {
                        faults.push_back(where + "column \"" +
                                         FromQString(model->headerData(column, Qt::Horizontal).toString()) +
                                         "\" cuts \"" + FromQString(entry) + "\"");
                        break;
                    }
                }
            }
        }
    }
    return faults;
}

std::vector<std::string> TTestDriver::TemplateMnemonicFaults(TResId dialogId)
{
    const TDialogTemplate* registered = FindDialogTemplate(dialogId);
    if (!registered)
        return {"no template " + dialogId.ToString()};
    const TDialogTemplate shown = StandardControlsOnly(*registered);
    TDialog dialog(nullptr, shown);
    if (!dialog.Create())
        return {"template " + dialogId.ToString() + " makes no dialog"};
    Show(dialog);
    const std::string where = "dialog " + dialogId.ToString() + " \"" + shown.caption + "\": ";
    const std::vector<TWindow*> children = dialog.GetChildren();
    auto usable = [](TWindow* w) { return w->IsWindowVisible() && w->IsWindowEnabled(); };
    // A letter the template marks twice is the clash check's: which of the
    // two shows depends on what the program hides.
    std::map<QChar, int> marked;
    for (TWindow* child : children) {
        if (const QChar letter = MnemonicOf(ToQString(child->GetWindowText())); !letter.isNull())
            ++marked[letter];
    }
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < children.size(); ++i) {
        TWindow* control = children[i];
        const QChar letter = MnemonicOf(ToQString(control->GetWindowText()));
        if (letter.isNull() || marked[letter] > 1 || !usable(control) || letter.unicode() > 0x7F ||
            !letter.isLetterOrNumber())
            continue;
        const UINT code = static_cast<UINT>(control->SendMessage(WM_GETDLGCODE));
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            continue;  // pressed, a push button would act
        // Its own control: a label's or a group's is the next control that
        // is not a label; a box's or a radio button's, itself.
        TWindow* own = control;
        if (code & DLGC_STATIC) {
            own = nullptr;
            for (std::size_t j = i + 1; j < children.size() && !own; ++j) {
                if (usable(children[j]) && !(children[j]->SendMessage(WM_GETDLGCODE) & DLGC_STATIC))
                    own = children[j];
            }
            if (!own)
                continue;  // a letter that marks a label of nothing
        }
        // Start from another control, so that the focus must move.
        TWindow* start = nullptr;
        for (TWindow* w : children) {
            if (w != own && (w->GetStyle() & WS_TABSTOP) && usable(w) && !(own && IsRadio(*own) && IsRadio(*w))) {
                start = w;
                break;
            }
        }
        if (start) {
            start->SetFocus();
            ProcessEvents();
        }
        const LRESULT check = control->SendMessage(BM_GETCHECK);
        const QChar upper = letter.toUpper();
        PressKey(upper.unicode(), MK_ALT);
        CloseMenus();
        TWindow* focus = GetWindowPtr(GetFocus());
        while (focus && focus->GetParentO() && focus->GetParentO() != &dialog)
            focus = focus->GetParentO();
        // A group's letter lands on its checked radio button.
        const auto at = std::find(children.begin(), children.end(), focus);
        const bool reached = focus == own || (focus && IsRadio(*own) && IsRadio(*focus) && at != children.end() &&
                                              at - children.begin() > static_cast<std::ptrdiff_t>(i));
        if (!reached)
            faults.push_back(where + "Alt+" + FromQString(QString(upper)) + " of \"" + control->GetWindowText() +
                             "\" reaches " +
                             (focus ? "control " + std::to_string(focus->GetId()) + " \"" + focus->GetWindowText() + "\""
                                    : std::string("nothing")) +
                             ", not control " + std::to_string(own->GetId()));
        if (control->IsWindow())
            control->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
    }
    dialog.Destroy(IDCANCEL);
    ProcessEvents();
    return faults;
}

std::vector<std::string> TTestDriver::TemplateLayoutFaults(TResId dialogId)
{
    std::vector<std::string> faults;
    const TDialogTemplate* registered = FindDialogTemplate(dialogId);
    if (!registered)
        return {"no template " + dialogId.ToString()};
    const TDialogTemplate shown = StandardControlsOnly(*registered);
    TDialog dialog(nullptr, shown);
    if (!dialog.Create())
        return {"template " + dialogId.ToString() + " makes no dialog"};
    const std::string where = "dialog " + dialogId.ToString() + " \"" + shown.caption + "\": ";
    auto name = [](TWindow& control) {
        return "control " + std::to_string(control.GetId()) + " \"" + control.GetWindowText() + "\"";
    };
    const std::vector<TWindow*>& children = dialog.GetChildren();
    // Every control lies inside the window: none is cut off by its edge.
    const QRect client(QPoint(0, 0), dialog.GetWidget()->size());
    for (TWindow* child : children) {
        QWidget* widget = child->GetWidget();
        if (widget && !client.contains(widget->geometry()))
            faults.push_back(where + name(*child) + " lies outside the window (" +
                             std::to_string(widget->geometry().right() + 1) + "," +
                             std::to_string(widget->geometry().bottom() + 1) + " past " +
                             std::to_string(client.width()) + "x" + std::to_string(client.height()) + ")");
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        QWidget* widget = children[i]->GetWidget();
        if (!widget)
            continue;
        const std::string text = children[i]->GetWindowText();
        if (text.empty() || (children[i]->GetStyle() & SS_TYPEMASK) == SS_ICON)
            continue;
        const std::string fault = TextFault(widget, ToQString(text));
        if (!fault.empty())
            faults.push_back(where + name(*children[i]) + ": " + fault);
    }
    // An edit has room for its text, or for three digits when it has none
    // yet (a number the program fills in), after an arrow pair aligned to it as
    // its buddy has taken its width off the edit's side.
    if (children.size() == shown.items.size()) {
        for (std::size_t i = 1; i < children.size(); ++i) {
            const TDialogItem& item = registered->items[i];
            if (::strcasecmp(item.className.c_str(), "msctls_updown32") != 0 ||
                !(item.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) ||
                ::strcasecmp(shown.items[i - 1].className.c_str(), "EDIT") != 0)
                continue;
            QWidget* edit = children[i - 1]->GetWidget();
            QWidget* arrows = children[i]->GetWidget();
            if (!edit || !arrows)
                continue;
            const QRect r = edit->geometry();
            const int left = (item.style & UDS_ALIGNLEFT) ? arrows->width() : 0;
            edit->setGeometry(r.left() + left, r.top(), std::max(0, r.width() - arrows->width()), r.height());
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        TWindow* child = children[i];
        auto* line = child->GetWidget() ? child->GetWidget()->findChild<QLineEdit*>() : nullptr;
        if (!line && child->GetWidget())
            line = qobject_cast<QLineEdit*>(child->GetWidget());
        if (!line || qobject_cast<QComboBox*>(child->GetWidget()))
            continue;
        // A placeholder of a dot or two, which the program hides or moves, holds nothing here.
        if (children.size() == shown.items.size() && (shown.items[i].cx < 4 || shown.items[i].cy < 4))
            continue;
        QStyleOptionFrame option;
        option.initFrom(line);
        option.rect = QRect(QPoint(0, 0), child->GetWidget()->size());
        option.lineWidth = line->hasFrame() ? line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, line) : 0;
        const QMargins margins = line->textMargins();
        const QRect room = line->style()->subElementRect(QStyle::SE_LineEditContents, &option, line).marginsRemoved(margins);
        const QString text = line->text().isEmpty() ? QStringLiteral("000") : line->text();
        // The text, the caret and the edit's own spacing of two pixels a side.
        const int needs = line->fontMetrics().horizontalAdvance(text) + 1 + 4;
        if (room.width() < needs)
            faults.push_back(where + name(*child) + ": an edit with room for " + std::to_string(room.width()) +
                             " pixels of text, needs " + std::to_string(needs));
    }
    // The controls of a group follow its box in the template and lie within
    // it (a template may stack the controls of several modes in one place);
    // each keeps clear of the box's lines and its title.
    for (std::size_t g = 0; g < children.size(); ++g) {
        auto* group = dynamic_cast<TGroupBox*>(children[g]);
        if (!group || !group->GetWidget())
            continue;
        const QRect box = group->GetWidget()->geometry();
        const TRect frame = group->GetFrameRect();
        const TRect title = group->GetTitleRect();
        const QRect lines(box.left() + frame.left, box.top() + frame.top, frame.Width(), frame.Height());
        const QRect titleRect(box.left() + title.left, box.top() + title.top, title.Width(), title.Height());
        for (std::size_t i = g + 1; i < children.size(); ++i) {
            QWidget* widget = children[i]->GetWidget();
            if (!widget || dynamic_cast<TGroupBox*>(children[i]) || !box.contains(widget->geometry()))
                break;
            const QRect r = widget->geometry();
            const bool inside = r.left() > lines.left() + 1 && r.right() < lines.right() - 1 &&
                                r.top() > lines.top() + 1 && r.bottom() < lines.bottom() - 1;
            const bool underTitle = !titleRect.isEmpty() && r.intersects(titleRect);
            if (!inside || underTitle)
                faults.push_back(where + name(*children[i]) + " touches the frame of group " +
                                 std::to_string(group->GetId()) + " \"" + group->GetWindowText() + "\"");
        }
    }
    dialog.Destroy(IDCANCEL);
    return faults;
}
