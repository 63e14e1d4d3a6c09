/*
 * Keeps a menu as a list of Items mirrored onto a QMenu, built from a registered template or by
 * Append calls, and reports to an owner window with Windows menu messages. Each Item owns its
 * pop-up TMenu, and every change to an Item's flags, id or text reaches its QAction through Sync.
 * Choosing an item sends WM_COMMAND with the id held in the action's data, opening a menu sends
 * WM_INITMENUPOPUP, and TMenuSelectTracker turns highlighting into WM_MENUSELECT. Lookups by
 * command go down into pop-ups depth first; lookups by position stay in this menu.
 * TMenuItemEnabler ties a command enabler to one position, and FillMenuBar puts a menu's top items
 * on a QMenuBar.
 */
#include "platform/ui/menu.h"

#include "platform/ui/qt_text.h"
#include "platform/ui/window_api.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <map>

// Qt tells of items highlighted; the mouse over a greyed item it does not
// highlight, so mouse moves are watched as well.
class TMenuSelectTracker : public QObject {
public:
    explicit TMenuSelectTracker(TMenu& menu) : menu_(menu) {}

    // Reports an item only when it differs from the last one, so a hovered signal and mouse moves
    // over the same item send one WM_MENUSELECT. Null, between items, is remembered but not
    // reported.
    void Select(QAction* action)
    {
        if (action == last_)
            return;
        last_ = action;
        if (action)
            menu_.ReportSelect(action);
    }
    // Called as the menu hides, so the same item is reported again the next time it opens.
    void Reset() { last_ = nullptr; }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove) {
            auto* menu = static_cast<QMenu*>(object);
            // actionAt gives null over no item; returning false leaves the event to the menu.
            Select(menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        }
        return false;
    }

private:
    TMenu& menu_;
    QAction* last_ = nullptr;
};

namespace {

// Templates keyed by the resource id's Key(); registering under a key already present replaces the
// earlier items.
std::map<std::string, std::vector<TMenuTemplateItem>>& Templates()
{
    static std::map<std::string, std::vector<TMenuTemplateItem>> table;
    return table;
}

}  // namespace

void RegisterMenuTemplate(TResId id, std::vector<TMenuTemplateItem> items)
{
    Templates()[id.Key()] = std::move(items);
}

bool HasMenuTemplate(TResId id)
{
    return Templates().count(id.Key()) != 0;
}

TMenu::TMenu() : menu_(std::make_unique<QMenu>())
{
    // Before the menu shows, the owner gets WM_INITMENUPOPUP with this menu and its index in the
    // parent, and can set item states then; with no owner window nothing is sent.
    QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] {
        if (IsWindow(owner_))
            SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(this), MAKELPARAM(PositionInParent(), 0));
    });
    // The owner hears which item is under the mouse or highlighted (a frame
    // shows its hint), greyed items too, and that the menu closed (flags
    // 0xFFFF, no menu).
    auto* tracker = new TMenuSelectTracker(*this);
    // Parented to the QMenu, the tracker is deleted with it, and the connections made with the
    // tracker as context end then too.
    tracker->setParent(menu_.get());
    menu_->installEventFilter(tracker);
    QObject::connect(menu_.get(), &QMenu::hovered, tracker, [tracker](QAction* action) { tracker->Select(action); });
    QObject::connect(menu_.get(), &QMenu::aboutToHide, tracker, [this, tracker] {
        tracker->Reset();
        if (IsWindow(owner_))
            SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    });
}

// Finds the item behind the action; separators and unknown actions send nothing. The low word
// carries the item's id; the high word carries only its grayed, disabled, checked and pop-up bits.
void TMenu::ReportSelect(QAction* action)
{
    if (!IsWindow(owner_))
        return;
    for (const Item& item : items_) {
        if (item.action != action || (item.flags & MF_SEPARATOR))
            continue;
        const UINT flags = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP);
        SendMessage(owner_, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item.id), static_cast<WORD>(flags)),
                    reinterpret_cast<LPARAM>(this));
        return;
    }
}

TMenu::TMenu(TResId id) : TMenu()
{
    // An unregistered id leaves the menu empty.
    auto it = Templates().find(id.Key());
    if (it != Templates().end())
        Build(it->second);
}

TMenu::~TMenu()
{
    // Items' actions belong to the QMenu; pop-ups delete their own menus.
    items_.clear();
}

void TMenu::Build(const std::vector<TMenuTemplateItem>& items)
{
    for (const TMenuTemplateItem& t : items) {
        // Each pop-up is filled depth first before it is appended, so its items exist when its
        // action joins this menu.
        if (t.flags & MF_POPUP) {
            auto* popup = new TMenu;
            popup->Build(t.popup);
            AppendPopup(t.flags, popup, t.text.c_str());
        } else {
            AppendMenu(t.flags, t.id, t.text.c_str());
        }
    }
}

void TMenu::Insert(Item item)
{
    items_.push_back(std::move(item));
    Sync(items_.back());
}

bool TMenu::AppendMenu(UINT flags, UINT id, const char* text)
{
    Item item;
    // The pop-up bit is dropped so an item without a TMenu is never taken for a pop-up, and a
    // separator's id is forced to 0.
    item.flags = flags & ~MF_POPUP;
    item.id = (flags & MF_SEPARATOR) ? 0 : id;
    item.text = text ? text : "";
    Insert(std::move(item));
    return true;
}

bool TMenu::AppendPopup(UINT flags, TMenu* popup, const char* text)
{
    // Takes ownership of popup, which is deleted with this item. The pop-up gets this menu's
    // current owner; a later SetOwner passes a new one down.
    if (!popup)
        return false;
    Item item;
    item.flags = flags | MF_POPUP;
    item.text = text ? text : "";
    item.popup.reset(popup);
    popup->parent_ = this;
    popup->SetOwner(owner_);
    Insert(std::move(item));
    return true;
}

// Index of the parent's item that holds this menu; a top-level menu, or one the parent does not
// list, gives 0.
int TMenu::PositionInParent() const
{
    if (!parent_)
        return 0;
    for (std::size_t i = 0; i < parent_->items_.size(); ++i) {
        if (parent_->items_[i].popup.get() == this)
            return static_cast<int>(i);
    }
    return 0;
}

void TMenu::Sync(Item& item)
{
    // The QAction is made once per item: a pop-up uses its QMenu's menuAction, a separator the one
    // addSeparator returns, and a command gets a new action whose trigger sends WM_COMMAND. Later
    // calls only refresh it.
    if (!item.action) {
        if (item.popup) {
            item.action = item.popup->menu_->menuAction();
            menu_->addAction(item.action);
        } else if (item.flags & MF_SEPARATOR) {
            item.action = menu_->addSeparator();
        } else {
            QAction* action = menu_->addAction(QString());
            item.action = action;
            QObject::connect(action, &QAction::triggered, [this, action] {
                // Qt turns a checkable item's check over as it is chosen. The
                // mark shows the item's state, which its owner alone changes
                // (CheckMenuItem); a command that leaves it, or refuses to
                // act, leaves the mark as it was.
                for (const Item& item : items_) {
                    if (item.action == action) {
                        action->setChecked(item.flags & MF_CHECKED);
                        break;
                    }
                }
                if (IsWindow(owner_))
                    SendMessage(owner_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(action->data().toUInt()), 0), 0);
            });
        }
    }
    // Separators carry no id, text or state.
    if (item.flags & MF_SEPARATOR)
        return;
    item.action->setData(item.id);
    item.action->setText(ToQString(item.text));
    item.action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (!item.popup) {
        // An item becomes checkable the first time it is checked and stays so; unchecking later
        // only clears the mark.
        if (item.flags & MF_CHECKED)
            item.action->setCheckable(true);
        item.action->setChecked(item.flags & MF_CHECKED);
    }
    QFont font = item.action->font();
    // MF_DEFAULT shows as bold text.
    font.setBold(item.flags & MF_DEFAULT);
    item.action->setFont(font);
}

int TMenu::Find(UINT item, UINT flags) const
{
    // By position this is the index if in range, else -1. By command it is the first plain item of
    // this menu with the id; pop-ups and separators never match and pop-ups are not searched.
    if (flags & MF_BYPOSITION)
        return item < items_.size() ? static_cast<int>(item) : -1;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!items_[i].popup && !(items_[i].flags & MF_SEPARATOR) && items_[i].id == item)
            return static_cast<int>(i);
    }
    return -1;
}

TMenu* TMenu::FindCommand(UINT id, int* position)
{
    // Depth first in item order, so a match inside an earlier pop-up wins over a later item of
    // this menu. position is written only on a match.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].popup) {
            if (TMenu* found = items_[i].popup->FindCommand(id, position))
                return found;
        } else if (!(items_[i].flags & MF_SEPARATOR) && items_[i].id == id) {
            if (position)
                *position = static_cast<int>(i);
            return this;
        }
    }
    return nullptr;
}

bool TMenu::DeleteMenu(UINT item, UINT flags)
{
    int position = -1;
    TMenu* menu = Locate(item, flags, position);
    if (!menu)
        return false;
    Item& doomed = menu->items_[static_cast<std::size_t>(position)];
    // A pop-up's action belongs to its QMenu and goes with the pop-up TMenu when the item is
    // erased; only a command's action is deleted here.
    menu->menu_->removeAction(doomed.action);
    if (!doomed.popup)
        delete doomed.action;
    menu->items_.erase(menu->items_.begin() + position);
    return true;
}

bool TMenu::ModifyMenu(UINT item, UINT flags, UINT newId, const char* text)
{
    // By command the item may be in any pop-up below this menu.
    int position = -1;
    TMenu* menu = Locate(item, flags, position);
    if (!menu)
        return false;
    Item& it = menu->items_[static_cast<std::size_t>(position)];
    if (it.popup)
        return false;
    // The passed flags replace the old ones whole, so state bits not passed are cleared; pop-up
    // items are refused above.
    it.flags = flags & ~(MF_BYPOSITION | MF_POPUP);
    it.id = newId;
    it.text = text ? text : "";
    menu->Sync(it);
    return true;
}

TMenu* TMenu::Locate(UINT item, UINT flags, int& position)
{
    // Commands are looked for in the pop-ups too, as the system does.
    position = Find(item, flags);
    if (position >= 0)
        return this;
    // Example: EnableMenuItem(id, MF_BYCOMMAND) with id inside a pop-up: Find here gives -1,
    // FindCommand returns the pop-up and the index within it, and the change is made there. A
    // position out of range gives null.
    return (flags & MF_BYPOSITION) ? nullptr : FindCommand(item, &position);
}

UINT TMenu::SetStateBits(UINT item, UINT flags, UINT mask)
{
    int position = -1;
    TMenu* menu = Locate(item, flags, position);
    // A missing item gives -1 cast to UINT.
    if (!menu)
        return static_cast<UINT>(-1);
    Item& it = menu->items_[static_cast<std::size_t>(position)];
    const UINT previous = it.flags & mask;
    // Only the masked bits change. Example: a checked item and CheckMenuItem(pos, MF_BYPOSITION |
    // MF_UNCHECKED) with mask MF_CHECKED: previous is MF_CHECKED, the bit is cleared, and Sync
    // removes the mark.
    it.flags = (it.flags & ~mask) | (flags & mask);
    menu->Sync(it);
    return previous;
}

UINT TMenu::EnableMenuItem(UINT item, UINT flags)
{
    return SetStateBits(item, flags, MF_GRAYED | MF_DISABLED);
}

UINT TMenu::CheckMenuItem(UINT item, UINT flags)
{
    return SetStateBits(item, flags, MF_CHECKED);
}

UINT TMenu::GetMenuState(UINT item, UINT flags) const
{
    int position = -1;
    // The cast only lets the const method reuse Locate, which reads the items without changing
    // them.
    const TMenu* menu = const_cast<TMenu*>(this)->Locate(item, flags, position);
    if (!menu)
        return static_cast<UINT>(-1);
    const Item& it = menu->items_[static_cast<std::size_t>(position)];
    return it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_DEFAULT);
}

UINT TMenu::GetMenuItemID(int position) const
{
    // A pop-up's position gives -1 as UINT, the same as one out of range.
    if (position < 0 || position >= GetMenuItemCount() || items_[static_cast<std::size_t>(position)].popup)
        return static_cast<UINT>(-1);
    return items_[static_cast<std::size_t>(position)].id;
}

TMenu* TMenu::GetSubMenu(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    return items_[static_cast<std::size_t>(position)].popup.get();
}

std::string TMenu::GetMenuString(UINT item, UINT flags) const
{
    int position = -1;
    const TMenu* menu = const_cast<TMenu*>(this)->Locate(item, flags, position);
    return menu ? menu->items_[static_cast<std::size_t>(position)].text : std::string();
}

bool TMenu::SetMenuDefaultItem(UINT item, bool byPosition)
{
    // Only this menu's items are searched. The default bit is set on the found item and cleared on
    // all others, and only items whose flags changed are synced.
    const int position = Find(item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (position < 0)
        return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        const UINT flags = static_cast<int>(i) == position ? (it.flags | MF_DEFAULT) : (it.flags & ~MF_DEFAULT);
        if (flags != it.flags) {
            it.flags = flags;
            Sync(it);
        }
    }
    return true;
}

QAction* TMenu::GetAction(int position) const
{
    if (position < 0 || position >= GetMenuItemCount())
        return nullptr;
    return items_[static_cast<std::size_t>(position)].action;
}

void TMenu::SetOwner(HWND owner)
{
    owner_ = owner;
    // The owner passes down to every pop-up at any depth.
    for (Item& item : items_) {
        if (item.popup)
            item.popup->SetOwner(owner);
    }
}

void TMenuItemEnabler::Enable(bool enable)
{
    TCommandEnabler::Enable(enable);
    // Besides the enabler's own state, the item at position_ is enabled or greyed.
    menu_.EnableMenuItem(static_cast<UINT>(position_), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

void TMenuItemEnabler::SetCheck(int state)
{
    TCommandEnabler::SetCheck(state);
    menu_.CheckMenuItem(static_cast<UINT>(position_), MF_BYPOSITION | (state == Checked ? MF_CHECKED : MF_UNCHECKED));
}

void TMenuItemEnabler::SetText(const char* text)
{
    // A relabelled item says what the command does now; the key that runs
    // it is the same, so a label without a key text keeps the item's.
    std::string label = text ? text : "";
    // Example: the item shows "Open\tCtrl+O" and the new text is "Reopen"; the label becomes
    // "Reopen\tCtrl+O". A new text with its own tab is kept as given.
    if (label.find('\t') == std::string::npos) {
        const std::string shown = menu_.GetMenuString(static_cast<UINT>(position_), MF_BYPOSITION);
        if (const std::size_t tab = shown.find('\t'); tab != std::string::npos)
            label += shown.substr(tab);
    }
    TCommandEnabler::SetText(label.c_str());
    // ModifyMenu replaces all flags, so the grayed, checked and default bits are read first and
    // passed back; the id becomes the enabler's.
    const UINT flags = menu_.GetMenuState(static_cast<UINT>(position_), MF_BYPOSITION);
    menu_.ModifyMenu(static_cast<UINT>(position_), MF_BYPOSITION | (flags & (MF_GRAYED | MF_CHECKED | MF_DEFAULT)),
                     GetId(), label.c_str());
}

void FillMenuBar(QMenuBar* bar, TMenu* menu)
{
    QList<QAction*> actions;
    // Only items with an action go on the bar; a null menu leaves the list empty.
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i) {
        if (QAction* action = menu->GetAction(i))
            actions.push_back(action);
    }
    // A bar redrawn from a pop-up's WM_INITMENUPOPUP is the one opening that
    // pop-up: rebuilt, it would lose the pop-up on its way (Alt and a letter
    // then opened nothing). Changed texts and states show by themselves.
    if (bar->actions() == actions)
        return;
    bar->clear();
    bar->addActions(actions);
}
