/*
 * Builds the two macro keypad dialogs and carries their key presses to the parent. kKeys maps each
 * key that posts to a fixed code or to a key-table entry. KeyEntries turns that table into
 * WM_COMMAND responses that all lead through KeyClicked to PressKey, and PreProcessMsg sends PC
 * keystrokes to the same PressKey through KeypadKeyOf. Both dialog templates are built in code and
 * registered on first use: asking for either template id registers both templates, the glyphs and
 * the MacroKeypads object that the keypad query calls to run them modally.
 */
#include "plintvlr/dataelements/ui/macro_keypads.h"

#include "plintvlr/base/str.h"
#include "plintvlr/dataelements/dataelements_string_ids.h"
#include "plintvlr/dataelements/ui/macro_keypad_glyphs.h"
#include "plintvlr/dataelements/ui/operation_dlg.h"
#include "plintvlr/db/project_string_ids.h"
#include "plintvlr/db/quellstor.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/window_api.h"

#include <array>
#include <cstdio>
#include <vector>

namespace {

// What a key posts: a fixed code, or an entry of the panel's key table.
struct KeypadKey {
    // Control id of the key; IDC_KEYPAD_ESCAPE and IDC_KEYPAD_STRIP have no row, so FindKey
    // returns null for them.
    int id;
    int code;   // -1: an entry of the key table instead
    int entry;  // -1: a fixed code instead
};

// In each row exactly one of code and entry is -1, and PressKey tests only entry. Entries run from
// 0 to 10, so a key table that is not null must hold at least eleven ints.
constexpr std::array<KeypadKey, 31> kKeys{{
    {IDC_KEYPAD_0, '0', -1},
    {IDC_KEYPAD_1, '1', -1},
    {IDC_KEYPAD_2, '2', -1},
    {IDC_KEYPAD_3, '3', -1},
    {IDC_KEYPAD_4, '4', -1},
    {IDC_KEYPAD_5, '5', -1},
    {IDC_KEYPAD_6, '6', -1},
    {IDC_KEYPAD_7, '7', -1},
    {IDC_KEYPAD_8, '8', -1},
    {IDC_KEYPAD_9, '9', -1},
    {IDC_KEYPAD_POINT, '.', -1},
    {IDC_KEYPAD_MINUS, '-', -1},
    {IDC_KEYPAD_ENTER, 0x0D, -1},
    {IDC_KEYPAD_DELETE, 0x7F, -1},
    // The soft keys are the first S-keys on every model.
    {IDC_KEYPAD_F1, 0x80, -1},
    {IDC_KEYPAD_F2, 0x81, -1},
    {IDC_KEYPAD_F3, 0x82, -1},
    {IDC_KEYPAD_F4, 0x83, -1},
    {IDC_KEYPAD_F5, 0x84, -1},
    {IDC_KEYPAD_F6, 0x85, -1},
    {IDC_KEYPAD_SCREEN, -1, 0},
    {IDC_KEYPAD_VIEW, -1, 1},
    {IDC_KEYPAD_ALARMS, -1, 2},
    {IDC_KEYPAD_CYCLE, -1, 3},
    {IDC_KEYPAD_PRINTER, -1, 4},
    {IDC_KEYPAD_TOOLS, -1, 5},
    {IDC_KEYPAD_ALARM_TOOLS, -1, 6},
    // The arrows post the table's last four entries by their place, whatever
    // their glyphs show (the text panels with sideways arrows).
    {IDC_KEYPAD_UP, -1, 7},
    {IDC_KEYPAD_DOWN, -1, 8},
    {IDC_KEYPAD_LEFT, -1, 9},
    {IDC_KEYPAD_RIGHT, -1, 10},
}};

// Linear search over the 31 rows; null for any id not listed, which PressKey treats as a key that
// posts nothing.
const KeypadKey* FindKey(int id)
{
    for (const KeypadKey& key : kKeys) {
        if (key.id == id)
            return &key;
    }
    return nullptr;
}

// The keypad key a key of the PC keyboard stands for; 0 for none.
int KeypadKeyOf(const MSG& msg)
{
    // GetKeyState is negative while the key is held, so any chord with Ctrl or Alt is left to the
    // dialog.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return 0;
    // Digits, "." and "-" come from WM_CHAR, so the main keys and the number pad both work; their
    // WM_KEYDOWN hits the default case below and reaches the dialog untouched.
    if (msg.message == WM_CHAR) {
        switch (msg.wParam) {
        case '0': return IDC_KEYPAD_0;
        case '1': return IDC_KEYPAD_1;
        case '2': return IDC_KEYPAD_2;
        case '3': return IDC_KEYPAD_3;
        case '4': return IDC_KEYPAD_4;
        case '5': return IDC_KEYPAD_5;
        case '6': return IDC_KEYPAD_6;
        case '7': return IDC_KEYPAD_7;
        case '8': return IDC_KEYPAD_8;
        case '9': return IDC_KEYPAD_9;
        case '.': return IDC_KEYPAD_POINT;
        case '-': return IDC_KEYPAD_MINUS;
        default: return 0;
        }
    }
    // The other keys come from WM_KEYDOWN, and only without Shift, so Shift with Enter, Delete, an
    // arrow or a function key keeps whatever meaning the dialog gives it.
    if (msg.message != WM_KEYDOWN || GetKeyState(VK_SHIFT) < 0)
        return 0;
    switch (msg.wParam) {
    case VK_RETURN: return IDC_KEYPAD_ENTER;
    case VK_DELETE:
    case VK_BACK:  // the key a PC's keyboard deletes with most
        return IDC_KEYPAD_DELETE;
    case VK_UP: return IDC_KEYPAD_UP;
    case VK_DOWN: return IDC_KEYPAD_DOWN;
    case VK_LEFT: return IDC_KEYPAD_LEFT;
    case VK_RIGHT: return IDC_KEYPAD_RIGHT;
    case VK_F1: return IDC_KEYPAD_F1;
    // The virtual-key codes for F1 to F6 are consecutive, so VK_F1 + 1 is F2, and so on.
    case VK_F1 + 1: return IDC_KEYPAD_F2;
    case VK_F1 + 2: return IDC_KEYPAD_F3;
    case VK_F1 + 3: return IDC_KEYPAD_F4;
    case VK_F1 + 4: return IDC_KEYPAD_F5;
    case VK_F1 + 5: return IDC_KEYPAD_F6;
    default: return 0;
    }
}

// LOWORD of a WM_COMMAND's wParam is the control id. The reference dynamic_cast throws
// std::bad_cast if the window is not a TMacroKeypad.
LRESULT KeyClicked(TWindow& window, WPARAM wParam, LPARAM)
{
    dynamic_cast<TMacroKeypad&>(window).PressKey(LOWORD(wParam));
    return 0;
}

// Makes one command entry per kKeys row, all sharing KeyClicked; it runs once, when
// TMacroKeypad::Responses is initialised.
std::vector<TResponseEntry> KeyEntries()
{
    std::vector<TResponseEntry> entries;
    for (const KeypadKey& key : kKeys)
        entries.push_back({TResponseKind::Command, WM_COMMAND, static_cast<UINT>(key.id), 0, &KeyClicked});
    return entries;
}

constexpr DWORD kKeyStyle = WS_TABSTOP;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Fills the localised soft-key pattern with the key's number; snprintf cuts off anything past 15
// characters.
std::string SoftKeyText(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, Str(kStrKeypadSoftKey), number);
    return text;
}

// Keys are laid out on a grid: a key is this wide and high, in dialog units,
// and the next one starts a pitch further on.
constexpr int kKeyWidth = 26;
constexpr int kKeyHeight = 18;
constexpr int kPitchX = 30;
constexpr int kPitchY = 22;

TDialogItem Key(const char* text, int id, int x, int y, int cx = kKeyWidth, int cy = kKeyHeight)
{
    return PushButton(text, id, x, y, cx, cy, kKeyStyle);
}

void RegisterPanelKeypadTemplate()
{
    // Along the top the six system function keys, under them the soft keys;
    // the number block with its printer, Escape, Enter and up and down keys
    // in a frame; the editing keys and "&Close" down the right.
    std::vector<TDialogItem> items;
    items.push_back(LText(Str(kStrKeypadSystemFunctions), IDC_KEYPAD_SYSTEM_LABEL, 8, 6, 176, 8));
    constexpr std::array<int, 6> kSystem{IDC_KEYPAD_SCREEN, IDC_KEYPAD_VIEW, IDC_KEYPAD_ALARMS,
                                         IDC_KEYPAD_CYCLE,  IDC_KEYPAD_TOOLS, IDC_KEYPAD_ALARM_TOOLS};
    // The six keys start at x = 8, 38, 68, 98, 128 and 158, so the last ends at 184, the right
    // edge of the label above.
    for (std::size_t i = 0; i < kSystem.size(); ++i)
        items.push_back(Key("", kSystem[i], 8 + static_cast<int>(i) * kPitchX, 16, kKeyWidth, 22));
    items.push_back(LText(Str(kStrKeypadSoftKeys), IDC_KEYPAD_SOFT_LABEL, 8, 44, 176, 8));
    constexpr std::array<int, 6> kSoft{IDC_KEYPAD_F1, IDC_KEYPAD_F2, IDC_KEYPAD_F3,
                                       IDC_KEYPAD_F4, IDC_KEYPAD_F5, IDC_KEYPAD_F6};
    for (std::size_t i = 0; i < kSoft.size(); ++i) {
        const std::string text = SoftKeyText(static_cast<int>(i) + 1);
        items.push_back(Key(text.c_str(), kSoft[i], 8 + static_cast<int>(i) * kPitchX, 54, kKeyWidth, 14));
    }

    constexpr int kTop = 82;
    items.push_back(GroupBox("", -1, 4, kTop - 8, 184, 4 * kPitchY + 34));
    // Columns 3 and 4 get 6 and 12 extra units, which leaves a gap beside the number block: x =
    // 10, 40, 70, 106 and 142. The rows are at 82, 104, 126 and 148.
    const int column[5] = {10, 10 + kPitchX, 10 + 2 * kPitchX, 10 + 3 * kPitchX + 6, 10 + 4 * kPitchX + 12};
    const int row[4] = {kTop, kTop + kPitchY, kTop + 2 * kPitchY, kTop + 3 * kPitchY};
    const struct {
        const char* text;
        int id;
    } kDigits[12] = {{"7", IDC_KEYPAD_7}, {"8", IDC_KEYPAD_8}, {"9", IDC_KEYPAD_9},    {"4", IDC_KEYPAD_4},
                     {"5", IDC_KEYPAD_5}, {"6", IDC_KEYPAD_6}, {"1", IDC_KEYPAD_1},    {"2", IDC_KEYPAD_2},
                     {"3", IDC_KEYPAD_3}, {"0", IDC_KEYPAD_0}, {".", IDC_KEYPAD_POINT}, {"-", IDC_KEYPAD_MINUS}};
    // Filled row by row, three to a row: i = 9 lands in column 0 of row 3, so "0", "." and "-"
    // form the bottom row under "1 2 3".
    for (int i = 0; i < 12; ++i)
        items.push_back(Key(kDigits[i].text, kDigits[i].id, column[i % 3], row[i / 3]));
    items.push_back(Key("", IDC_KEYPAD_PRINTER, column[3], row[0]));
    items.push_back(Key(Str(kStrKeypadEscape), IDC_KEYPAD_ESCAPE, column[3], row[1]));
    // Enter covers rows 2 and 3: 126 + 22 + 18 = 166, level with the bottom of row 3.
    items.push_back(Key("", IDC_KEYPAD_ENTER, column[3], row[2], kKeyWidth, kPitchY + kKeyHeight));
    items.push_back(Key("", IDC_KEYPAD_UP, column[4], row[0]));
    items.push_back(Key("", IDC_KEYPAD_DOWN, column[4], row[1]));
    // The strip sits at y = 148 + 22 + 2 = 172 and is 20 high, so it ends at 192, inside the frame
    // that runs from 74 to 74 + 4 * 22 + 34 = 196.
    items.push_back(Key("", IDC_KEYPAD_STRIP, 10, row[3] + kPitchY + 2, 172, 20));

    constexpr int kRight = 196;
    items.push_back(Key(Str(kStrKeypadDelete), IDC_KEYPAD_DELETE, kRight, 16, 44, kKeyHeight));
    items.push_back(Key("", IDC_KEYPAD_LEFT, kRight, 16 + kPitchY, 44, kKeyHeight));
    items.push_back(Key("", IDC_KEYPAD_RIGHT, kRight, 16 + 2 * kPitchY, 44, kKeyHeight));
    items.push_back(PushButton(Str(kStrKeypadClose), IDCANCEL, kRight, row[3] + kPitchY + 5, 44, 14, kKeyStyle));
    // The height row[3] + kPitchY + 30 = 200 leaves room for "&Close" and the strip; the width of
    // 248 holds the right column, which ends at 196 + 44 = 240.
    RegisterDialogTemplate(IDD_PANEL_KEYPAD, {"", 0, 0, 248, row[3] + kPitchY + 30, kDialogStyle, "MS Sans Serif", 8,
                                              items});
}

void RegisterTextPanelKeypadTemplate()
{
    std::vector<TDialogItem> items;
    items.push_back(GroupBox(Str(kStrKeypadVirtualKeys), -1, 4, 4, 192, 60));
    const struct {
        const char* text;
        int id;
    } kDigits[10] = {{"6", IDC_KEYPAD_6}, {"7", IDC_KEYPAD_7}, {"8", IDC_KEYPAD_8}, {"9", IDC_KEYPAD_9},
                     {"0", IDC_KEYPAD_0}, {"1", IDC_KEYPAD_1}, {"2", IDC_KEYPAD_2}, {"3", IDC_KEYPAD_3},
                     {"4", IDC_KEYPAD_4}, {"5", IDC_KEYPAD_5}};
    constexpr int kDigitPitch = 24;
    // Five keys to a row on a 24-unit pitch, each 22 wide: 6 7 8 9 0 on top and 1 2 3 4 5 below.
    // The rows end at x = 10 + 4 * 24 + 22 = 128, left of the arrows at 134.
    for (int i = 0; i < 10; ++i)
        items.push_back(Key(kDigits[i].text, kDigits[i].id, 10 + (i % 5) * kDigitPitch, 16 + (i / 5) * kPitchY, 22));
    items.push_back(Key("", IDC_KEYPAD_UP, 134, 16));
    items.push_back(Key("", IDC_KEYPAD_DOWN, 134, 16 + kPitchY));
    items.push_back(Key("", IDC_KEYPAD_ENTER, 164, 16, kKeyWidth, kPitchY + kKeyHeight));
    items.push_back(GroupBox(Str(kStrKeypadEditing), -1, 4, 68, 130, 38));
    items.push_back(Key(Str(kStrKeypadDelete), IDC_KEYPAD_DELETE, 10, 80, 50));
    items.push_back(Key("", IDC_KEYPAD_LEFT, 66, 80));
    items.push_back(Key("", IDC_KEYPAD_RIGHT, 98, 80));
    items.push_back(PushButton(Str(kStrKeypadClose), IDCANCEL, 146, 88, 50, 14, kKeyStyle));
    RegisterDialogTemplate(IDD_TEXT_PANEL_KEYPAD, {Str(kStrTextKeypadTemplateCaption), 0, 0, 200, 112, kDialogStyle,
                                                   "MS Sans Serif", 8, items});
}

// RegisterMacroKeypads does all the registration, so whichever template is asked for first brings
// in the other one too.
TResId PanelKeypadTemplate()
{
    if (!FindDialogTemplate(IDD_PANEL_KEYPAD))
        RegisterMacroKeypads();
    return IDD_PANEL_KEYPAD;
}

TResId TextPanelKeypadTemplate()
{
    if (!FindDialogTemplate(IDD_TEXT_PANEL_KEYPAD))
        RegisterMacroKeypads();
    return IDD_TEXT_PANEL_KEYPAD;
}

// The text panels whose keyboards have left and right keys where the others
// have up and down.
bool HasSidewaysArrows(const std::string& modelName)
{
    // Compares the name with the localised model names from the string table, so it must match one
    // of them exactly.
    for (int id : {kStrModelMB, kStrModelMA, kStrModelKB, kStrModelKA}) {
        if (modelName == Str(id))
            return true;
    }
    return false;
}

// The keypad query's dialogs: modal, over the dialog that asked.
class MacroKeypads : public KeypadDialogs {
public:
    // The caption argument becomes the keypad's model name, which SetupWindow puts into the title
    // bar. Execute runs the keypad modally over the dialog that asked.
    void RunTextPanelKeypad(HWND parent, const std::string& caption, const int* specialKeys, int) override
    {
        keyMADlg(GetWindowPtr(parent), caption, specialKeys).Execute();
    }
    void RunPanelKeypad(HWND parent, const std::string& caption, bool hasTouch, bool printerAllowed,
                        const int* specialKeys, int) override
    {
        key_SWAVDlg(GetWindowPtr(parent), caption, hasTouch, printerAllowed, specialKeys).Execute();
    }
};

}  // namespace

// ------------------------------------------------------------ TMacroKeypad

const TResponseTable TMacroKeypad::Responses{&TPosDialog::Responses, KeyEntries()};

// keyTable is kept as a pointer, and PressKey reads it on every click, so the table must outlive
// the keypad.
TMacroKeypad::TMacroKeypad(TWindow* parent, TResId resId, int positionId, const std::string& modelName,
                           const int* keyTable, TModule* module)
    : TPosDialog(parent, resId, positionId, module), modelName_(modelName), keyTable_(keyTable)
{
    OpenBesideParent();
}

bool TMacroKeypad::PreProcessMsg(MSG& msg)
{
    // Only a key the keypad shows: the text panels' keypad has no "." or
    // soft keys, and a panel without a touch screen no "Esc".
    if (const int id = KeypadKeyOf(msg)) {
        // Returning true swallows the message. Enter then presses the keypad's Enter key rather
        // than the dialog's default button, and the arrows post codes instead of moving the focus.
        // A key this template lacks, hides or disables falls through to normal dialog handling.
        const HWND key = GetDlgItem(id);
        if (key && ::IsWindowVisible(key) && ::IsWindowEnabled(key)) {
            PressKey(id);
            return true;
        }
    }
    return TPosDialog::PreProcessMsg(msg);
}

void TMacroKeypad::SetupWindow()
{
    TPosDialog::SetupWindow();
    char caption[256];
    std::snprintf(caption, sizeof caption, Str(kStrKeypadCaption), modelName_.c_str());
    SetWindowText(caption);
}

TGlyphButton* TMacroKeypad::Glyph(int id, int glyph)
{
    return new TGlyphButton(this, id, glyph);
}

void TMacroKeypad::PressKey(int id)
{
    // For example, IDC_KEYPAD_5 posts '5' (0x35), IDC_KEYPAD_VIEW posts keyTable_[1] and
    // IDC_KEYPAD_RIGHT posts keyTable_[10]. Nothing is posted without a parent.
    const KeypadKey* key = FindKey(id);
    if (!key || !GetParentO())
        return;
    int code = key->code;
    if (key->entry >= 0) {
        // A model without a key table has no system keys to post.
        if (!keyTable_)
            return;
        code = keyTable_[key->entry];
    }
    // Queued, not sent: the owner takes the key once this click is done,
    // from the keypad's own modal loop.
    GetParentO()->PostMessage(kMacroKeyMessage, static_cast<WPARAM>(code), 0);
}

// ------------------------------------------------------------ key_SWAVDlg

key_SWAVDlg::key_SWAVDlg(TWindow* parent, const std::string& modelName, bool hasTouch, bool printerAllowed,
                         const int* keyTable, TModule* module)
    : TMacroKeypad(parent, PanelKeypadTemplate(), IDD_PANEL_KEYPAD, modelName, keyTable, module),
      printerAllowed_(printerAllowed),
      hasTouch_(hasTouch)
{
    // Puts a glyph on each of the 13 keys that the panel template draws with empty text: the
    // arrows, Enter, the strip, the printer and the six system function keys.
    Glyph(IDC_KEYPAD_UP, kGlyphUp);
    Glyph(IDC_KEYPAD_DOWN, kGlyphDown);
    Glyph(IDC_KEYPAD_ENTER, kGlyphEnter);
    Glyph(IDC_KEYPAD_LEFT, kGlyphLeft);
    Glyph(IDC_KEYPAD_RIGHT, kGlyphRight);
    Glyph(IDC_KEYPAD_STRIP, kGlyphStrip);
    Glyph(IDC_KEYPAD_VIEW, kGlyphSpectacles);
    Glyph(IDC_KEYPAD_PRINTER, kGlyphPrinter);
    Glyph(IDC_KEYPAD_SCREEN, kGlyphKeyboardScreen);
    Glyph(IDC_KEYPAD_ALARMS, kGlyphBeacon);
    Glyph(IDC_KEYPAD_CYCLE, kGlyphCircledArrow);
    Glyph(IDC_KEYPAD_TOOLS, kGlyphTools);
    Glyph(IDC_KEYPAD_ALARM_TOOLS, kGlyphBeaconTool);
}

void key_SWAVDlg::SetupWindow()
{
    // The base setup comes first and sets the caption. The controls exist only from here on, so
    // they are hidden now rather than in the constructor. A hidden key also stops answering the PC
    // keyboard, because PreProcessMsg tests visibility.
    TMacroKeypad::SetupWindow();
    ::ShowWindow(GetDlgItem(IDC_KEYPAD_PRINTER), printerAllowed_ ? SW_SHOW : SW_HIDE);
    ::ShowWindow(GetDlgItem(IDC_KEYPAD_ESCAPE), hasTouch_ ? SW_SHOW : SW_HIDE);
}

// ------------------------------------------------------------ keyMADlg

keyMADlg::keyMADlg(TWindow* parent, const std::string& modelName, const int* keyTable, TModule* module)
    : TMacroKeypad(parent, TextPanelKeypadTemplate(), IDD_TEXT_PANEL_KEYPAD, modelName, keyTable, module)
{
    Glyph(IDC_KEYPAD_ENTER, kGlyphEnter);
    Glyph(IDC_KEYPAD_LEFT, kGlyphLeft);
    Glyph(IDC_KEYPAD_RIGHT, kGlyphRight);
    // On the sideways models the up and down buttons show left and right arrows but still post
    // key-table entries 7 and 8; the real left and right keys keep posting 9 and 10.
    const bool sideways = HasSidewaysArrows(modelName);
    Glyph(IDC_KEYPAD_UP, sideways ? kGlyphLeft : kGlyphUp);
    Glyph(IDC_KEYPAD_DOWN, sideways ? kGlyphRight : kGlyphDown);
}

void RegisterMacroKeypads()
{
    // Every call registers the templates again. keypads is a function-local static, created on the
    // first call and kept until the program ends, so the pointer given to SetKeypadDialogs stays
    // valid.
    RegisterMacroKeypadGlyphs();
    RegisterPanelKeypadTemplate();
    RegisterTextPanelKeypadTemplate();
    static MacroKeypads keypads;
    SetKeypadDialogs(&keypads);
}
