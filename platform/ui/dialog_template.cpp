/*
 * Keeps the dialog templates and dialog menus that programs register, in tables keyed by each
 * resource id's Key(), and builds template items the way resource-script statements would.
 * TDialogUnits turns dialog units into pixels from a font's base units, which DialogUnitsOf
 * measures. Each helper starts from its statement's usual style and ORs in the caller's `style`,
 * so a caller can add bits but cannot remove the defaults.
 */
#include "platform/ui/dialog_template.h"

#include "platform/ui/font_map.h"
#include "platform/ui/window_api.h"

#include <QFontMetrics>

#include <map>

namespace {

std::map<std::string, TDialogTemplate>& Templates()
{
    // A function-local static, so the table exists before any registration that runs during static
    // initialization.
    static std::map<std::string, TDialogTemplate> table;
    return table;
}

// The id each template was registered under, by its key.
std::map<std::string, TResId>& TemplateIds()
{
    static std::map<std::string, TResId> table;
    return table;
}

TDialogItem Item(const char* className, const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    TDialogItem item;
    item.className = className;
    item.id = id;
    // A null text becomes an empty string, because std::string cannot be built from a null
    // pointer.
    item.text = text ? text : "";
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.style = style;
    return item;
}

}  // namespace

void RegisterDialogTemplate(TResId id, TDialogTemplate dialog)
{
    // A second registration under the same key replaces the earlier template.
    Templates()[id.Key()] = std::move(dialog);
    TemplateIds()[id.Key()] = id;
}

std::vector<TResId> RegisteredDialogTemplates()
{
    std::vector<TResId> ids;
    // The ids come out in the map's key order, not in the order they were registered.
    for (const auto& [key, id] : TemplateIds())
        ids.push_back(id);
    return ids;
}

const TDialogTemplate* FindDialogTemplate(TResId id)
{
    auto it = Templates().find(id.Key());
    // The pointer refers into the table, so re-registering the same key changes what it points at.
    return it == Templates().end() ? nullptr : &it->second;
}

namespace {

std::map<std::string, TResId>& DialogMenus()
{
    static std::map<std::string, TResId> table;
    return table;
}

}  // namespace

void RegisterDialogMenu(TResId dialogId, TResId menuId)
{
    DialogMenus()[dialogId.Key()] = menuId;
}

TResId FindDialogMenu(TResId dialogId)
{
    auto it = DialogMenus().find(dialogId.Key());
    // A default TResId means the dialog has no menu bar.
    return it == DialogMenus().end() ? TResId() : it->second;
}

int TDialogUnits::XToPixels(int x) const
{
    // Four horizontal dialog units make one baseX, so 50 units at baseX 6 give 75 pixels.
    return MulDiv(x, baseX, 4);
}

int TDialogUnits::YToPixels(int y) const
{
    // Eight vertical dialog units make one baseY, so 16 units at baseY 13 give 26 pixels.
    return MulDiv(y, baseY, 8);
}

TRect TDialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    const int left = XToPixels(x);
    const int top = YToPixels(y);
    // The right and bottom edges come from converting the size on its own and adding it to the
    // converted origin; with base units 6 and 13, (8, 8, 50, 8) gives {12, 13, 87, 26}.
    return {left, top, left + XToPixels(cx), top + YToPixels(cy)};
}

TDialogUnits DialogUnitsOf(const std::string& fontName, int fontSize)
{
    return DialogUnitsOf(PlatformFont(fontName, fontSize));
}

TDialogUnits DialogUnitsOf(const QFont& font)
{
    const QFontMetrics fm(font);
    // The width of the 52 letters is twice the width of 26 average characters.
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    TDialogUnits units;
    // Divides by 26 for twice the average width, then halves it rounding up: a width of 338 gives
    // 13, then (13 + 1) / 2 = 7. The floor of 1 keeps the unit conversions from collapsing to
    // zero.
    units.baseX = std::max(1, (width / 26 + 1) / 2);
    units.baseY = std::max(1, fm.height());
    return units;
}

TDialogItem Control(const char* text, int id, const char* className, DWORD style, int x, int y, int cx, int cy,
                    DWORD exStyle)
{
    TDialogItem item = Item(className, text, id, x, y, cx, cy, style);
    // Only Control sets an extended style; the other helpers leave it at 0.
    item.exStyle = exStyle;
    return item;
}

TDialogItem LText(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    // Each static label starts a group, so the controls after it make up a new arrow-key group.
    return Item("STATIC", text, id, x, y, cx, cy, SS_LEFT | WS_GROUP | style);
}

TDialogItem RText(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("STATIC", text, id, x, y, cx, cy, SS_RIGHT | WS_GROUP | style);
}

TDialogItem CText(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("STATIC", text, id, x, y, cx, cy, SS_CENTER | WS_GROUP | style);
}

TDialogItem PushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("BUTTON", text, id, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP | style);
}

TDialogItem DefPushButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("BUTTON", text, id, x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP | style);
}

TDialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("EDIT", "", id, x, y, cx, cy, ES_LEFT | WS_BORDER | WS_TABSTOP | style);
}

TDialogItem GroupBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("BUTTON", text, id, x, y, cx, cy, BS_GROUPBOX | style);
}

TDialogItem CheckBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("BUTTON", text, id, x, y, cx, cy, BS_CHECKBOX | WS_TABSTOP | style);
}

TDialogItem AutoCheckBox(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("BUTTON", text, id, x, y, cx, cy, BS_AUTOCHECKBOX | WS_TABSTOP | style);
}

TDialogItem RadioButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    // Radio buttons get no WS_TABSTOP by default, so Tab skips the group unless the caller adds it
    // to a button.
    return Item("BUTTON", text, id, x, y, cx, cy, BS_RADIOBUTTON | style);
}

TDialogItem AutoRadioButton(const char* text, int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("BUTTON", text, id, x, y, cx, cy, BS_AUTORADIOBUTTON | style);
}

TDialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("COMBOBOX", "", id, x, y, cx, cy, style);
}

TDialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD style)
{
    // LBS_NOTIFY is always added, so the list box reports selection changes to the dialog.
    return Item("LISTBOX", "", id, x, y, cx, cy, LBS_NOTIFY | WS_BORDER | style);
}

TDialogItem ScrollBar(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("SCROLLBAR", "", id, x, y, cx, cy, style);
}

TDialogItem UpDown(int id, int x, int y, int cx, int cy, DWORD style)
{
    return Item("msctls_updown32", "", id, x, y, cx, cy, style);
}
