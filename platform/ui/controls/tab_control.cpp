/*
 * Builds a tab control from a QTabBar placed above a widget that paints the tab frame. While the
 * control has no window, the tab texts and selection live in pending_ and pendingSel_;
 * CreateWidget moves them into the bar and WidgetReleased copies them back. Each editing method
 * therefore works on the vector or on the bar depending on bar_. Program changes set
 * programChange_, so the currentChanged handler does not send TCN_SELCHANGE. A click, an arrow
 * key, Turn or TurnTo first asks the parent through TCN_SELCHANGING. The TCM_ messages map onto
 * the same methods.
 */
#include "platform/ui/controls/tab_control.h"

#include "platform/ui/qt_text.h"
#include "platform/ui/window_api.h"
#include "platform/ui/window_bridge.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

namespace {

// The tabs above a framed area, as the system's tab control draws them.
class TTabFrameWidget : public QWidget {
public:
    // The bar draws no base line, does not stretch its tabs, and shows scroll arrows when the row
    // is too wide; focus given to the frame passes to the bar.
    explicit TTabFrameWidget(QWidget* parent) : QWidget(parent), bar(new QTabBar(this))
    {
        bar->setDrawBase(false);
        bar->setExpanding(false);
        bar->setUsesScrollButtons(true);
        setFocusProxy(bar);
    }

    // The frame starts one pixel above the bar's bottom edge: with a bar height of 24, it starts
    // at y = 23.
    QRect FrameRect() const { return rect().adjusted(0, bar->sizeHint().height() - 1, 0, 0); }
    // The row as high as its tabs: also after tabs come or go in a control
    // already sized (a row made without tabs has no height to click).
    void LayoutBar()
    {
        bar->setGeometry(0, 0, width(), bar->sizeHint().height());
        update();
    }

    QTabBar* bar;

protected:
    void resizeEvent(QResizeEvent* /*event*/) override { LayoutBar(); }
    // Only the frame is painted here; the bar is a child widget and paints its own tabs.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QStylePainter painter(this);
        QStyleOptionTabWidgetFrame option;
        option.initFrom(this);
        option.rect = FrameRect();
        option.tabBarSize = bar->sizeHint();
        option.shape = QTabBar::RoundedNorth;
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    }
};

// Room between the frame and the display area.
constexpr int kDisplayMargin = 4;

}  // namespace

TTabControl::TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TControl(parent, id, nullptr, x, y, w, h, module)
{
    // WS_GROUP is cleared from the default style.
    Attr.Style &= ~WS_GROUP;
}

TTabControl::TTabControl(TWindow* parent, int resourceId, TModule* module) : TControl(parent, resourceId, module)
{
}

QWidget* TTabControl::CreateWidget(QWidget* parent)
{
    auto* widget = new TTabFrameWidget(parent);
    bar_ = widget->bar;
    ApplyFocusPolicy(bar_);
    widget->setFocusPolicy(Qt::NoFocus);
    // The tabs and selection are put in before the currentChanged connection exists, so restoring
    // them sends no TCN_SELCHANGE. An out-of-range saved selection is ignored.
    for (const std::string& text : pending_)
        bar_->addTab(ToQString(text));
    pending_.clear();
    if (pendingSel_ >= 0 && pendingSel_ < bar_->count())
        bar_->setCurrentIndex(pendingSel_);
    QObject::connect(bar_, &QTabBar::currentChanged, SignalContext(), [this](int) {
        if (!programChange_)
            Notify(TCN_SELCHANGE);
    });
    return widget;
}

void TTabControl::WidgetCreated()
{
    TControl::WidgetCreated();
    TWindowBridge::AddEventSource(*this, bar_);
}

void TTabControl::WidgetReleased()
{
    TControl::WidgetReleased();
    // The tabs belong to the control, not to its window: one made again
    // shows them again. The bar goes with the window after this.
    pending_.clear();
    for (int i = 0; i < bar_->count(); ++i)
        pending_.push_back(FromQString(bar_->tabText(i)));
    // The selection is kept too, so CreateWidget can restore it.
    pendingSel_ = bar_->currentIndex();
    bar_ = nullptr;
}

LRESULT TTabControl::Notify(UINT code)
{
    // The NMHDR carries the handle, the id and the code. The parent's answer is returned, and a
    // control without a parent answers 0.
    NMHDR header{GetHandle(), static_cast<UINT>(GetId()), code};
    return GetParentO() ? GetParentO()->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetId()),
                                                    reinterpret_cast<LPARAM>(&header))
                        : 0;
}

bool TTabControl::MayChange()
{
    // A nonzero answer from the parent keeps the current tab.
    return Notify(TCN_SELCHANGING) == 0;
}

int TTabControl::Add(const char* text)
{
    return Insert(text, GetCount());
}

int TTabControl::Insert(const char* text, int index)
{
    const std::string t = text ? text : "";
    if (!bar_) {
        // Without a window the index is clamped: -3 becomes 0, and 10 with two pending tabs
        // becomes 2. With a bar, QTabBar appends when the index is out of range, and the index it
        // actually used is returned.
        index = std::clamp(index, 0, static_cast<int>(pending_.size()));
        pending_.insert(pending_.begin() + index, t);
        return index;
    }
    // Inserting can change the current tab (the first tab becomes current), so the flag suppresses
    // the notice.
    programChange_ = true;
    const int at = bar_->insertTab(index, ToQString(t));
    programChange_ = false;
    // The row is laid out again so that a row created without tabs gains its height.
    static_cast<TTabFrameWidget*>(GetWidget())->LayoutBar();
    return at;
}

bool TTabControl::Delete(int index)
{
    if (!bar_) {
        if (index < 0 || index >= static_cast<int>(pending_.size()))
            return false;
        pending_.erase(pending_.begin() + index);
        return true;
    }
    if (index < 0 || index >= bar_->count())
        return false;
    programChange_ = true;
    bar_->removeTab(index);
    programChange_ = false;
    static_cast<TTabFrameWidget*>(GetWidget())->LayoutBar();
    return true;
}

void TTabControl::DeleteAll()
{
    // Removes tabs from the end.
    while (GetCount() > 0)
        Delete(GetCount() - 1);
}

int TTabControl::GetCount() const
{
    return bar_ ? bar_->count() : static_cast<int>(pending_.size());
}

int TTabControl::GetSel() const
{
    return bar_ ? bar_->currentIndex() : pendingSel_;
}

int TTabControl::SetSel(int index)
{
    const int previous = GetSel();
    // An out-of-range index, including any index when there are no tabs, answers -1 and changes
    // nothing.
    if (index < 0 || index >= GetCount())
        return -1;
    if (!bar_) {
        // The selection is stored and applied when the widget is created.
        pendingSel_ = index;
        return previous;
    }
    programChange_ = true;
    bar_->setCurrentIndex(index);
    programChange_ = false;
    return previous;
}

std::string TTabControl::GetItemText(int index) const
{
    if (!bar_)
        return index >= 0 && index < static_cast<int>(pending_.size()) ? pending_[static_cast<std::size_t>(index)]
                                                                       : std::string();
    return index >= 0 && index < bar_->count() ? FromQString(bar_->tabText(index)) : std::string();
}

bool TTabControl::SetItemText(int index, const char* text)
{
    if (index < 0 || index >= GetCount())
        return false;
    if (!bar_)
        pending_[static_cast<std::size_t>(index)] = text ? text : "";
    else
        bar_->setTabText(index, ToQString(text ? text : ""));
    return true;
}

TRect TTabControl::GetItemRect(int index) const
{
    if (!bar_ || index < 0 || index >= bar_->count())
        return {};
    // The tab rectangle is in bar coordinates and is shifted by the bar's position in the frame
    // widget. The result has an exclusive right and bottom edge: (3,0) with size 60x24 becomes
    // {3,0,63,24}.
    const QRect r = bar_->tabRect(index).translated(bar_->pos());
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

TRect TTabControl::GetDisplayRect() const
{
    const TRect client = GetClientRect();
    const int tabs = GetTabHeight();
    // For example, a client area of {0,0,200,150} with tabs 24 high gives {4,28,196,146}.
    return {client.left + kDisplayMargin, client.top + tabs + kDisplayMargin, client.right - kDisplayMargin,
            client.bottom - kDisplayMargin};
}

int TTabControl::GetTabHeight() const
{
    if (bar_)
        return bar_->sizeHint().height();
    // Without a bar, a temporary bar holding one tab measures the height a row would have in the
    // current style.
    QTabBar probe;
    probe.addTab(QStringLiteral("X"));
    return probe.sizeHint().height();
}

int TTabControl::GetTabRowWidth() const
{
    // The size hint is the row laid out without any limit.
    return bar_ && bar_->count() > 0 ? bar_->sizeHint().width() : 0;
}

int TTabControl::DisplayMargin()
{
    return kDisplayMargin;
}

bool TTabControl::Turn(int step)
{
    const int count = GetCount();
    if (!bar_ || count < 2 || step == 0)
        return false;
    const int from = bar_->currentIndex();
    // The modulo wraps both ways: with four tabs, stepping -1 from 0 gives ((-1)%4+4)%4 = 3, and
    // stepping +1 from 3 gives 0.
    return TurnTo(((from + step) % count + count) % count);
}

bool TTabControl::TurnTo(int index)
{
    // Reselecting the current tab, an index out of range, or a veto from the parent leaves the
    // selection unchanged. The parent is asked only after the other checks pass.
    if (!bar_ || index < 0 || index >= bar_->count() || index == bar_->currentIndex() || !MayChange())
        return false;
    bar_->setCurrentIndex(index);  // announced as the user's change
    return true;
}

int TTabControl::FindMnemonic(UINT ch) const
{
    // Control characters are never marks. The key is lowercased before it is compared with each
    // label's mark.
    if (ch < 0x20)
        return -1;
    const QChar wanted = QChar(static_cast<char16_t>(ch)).toLower();
    for (int i = 0; i < GetCount(); ++i) {
        if (MnemonicOf(ToQString(GetItemText(i))) == wanted)
            return i;
    }
    return -1;
}

bool TTabControl::Holds(const TWindow& control) const
{
    if (&control == this)
        return true;
    // Both windows must exist and share a parent, and this control's window rectangle must contain
    // the other's.
    if (!IsWindow() || !control.IsWindow() || control.GetParentO() != GetParentO())
        return false;
    return GetWindowRect().Contains(control.GetWindowRect());
}

int TTabControl::TurnKeyStep(const MSG& msg)
{
    // Only a key press with Ctrl down and Alt up counts; a negative GetKeyState means the key is
    // held. Ctrl+Shift+Tab gives -1.
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0)
        return 0;
    switch (msg.wParam) {
    case VK_TAB:
        return GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    case VK_NEXT:
        return 1;
    case VK_PRIOR:
        return -1;
    default:
        return 0;
    }
}

UINT TTabControl::DialogCode(const MSG* /*msg*/) const
{
    return DLGC_WANTARROWS;
}

LRESULT TTabControl::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN: {
        // The parent may keep the old tab before Qt changes it.
        if (!bar_)
            break;
        // The click arrives in client-widget coordinates and is mapped into the bar to find the
        // tab under it. Clicking the current tab or empty space asks the parent nothing.
        const QPoint at = bar_->mapFrom(GetClientWidget(), QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        const int index = bar_->tabAt(at);
        if (index >= 0 && index != bar_->currentIndex() && !MayChange())
            return 0;
        break;
    }
    case WM_KEYDOWN:
        if (bar_ && (wParam == VK_LEFT || wParam == VK_RIGHT)) {
            const int next = bar_->currentIndex() + (wParam == VK_LEFT ? -1 : 1);
            // At either end of the row the arrow has no next tab, so the parent is not asked.
            if (next >= 0 && next < bar_->count() && !MayChange())
                return 0;
        }
        break;
    case WM_GETDLGCODE:
        // The arrows move between the tabs, not on to the next control.
        return TControl::DefWindowProc(msg, wParam, lParam) | DLGC_WANTARROWS;
    case TCM_GETITEMCOUNT:
        return GetCount();
    case TCM_INSERTITEM:
        // wParam carries the index and lParam the text.
        return Insert(reinterpret_cast<const char*>(lParam), static_cast<int>(wParam));
    case TCM_DELETEITEM:
        return Delete(static_cast<int>(wParam));
    case TCM_DELETEALLITEMS:
        DeleteAll();
        return 1;
    case TCM_GETCURSEL:
        return GetSel();
    case TCM_SETCURSEL:
        return SetSel(static_cast<int>(wParam));
    default:
        break;
    }
    return TControl::DefWindowProc(msg, wParam, lParam);
}
