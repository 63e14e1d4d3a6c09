#pragma once
// The macro keypads: on-screen copies of the panel keyboards that a dialog
// editing a macro opens beside itself, so the macro being built stays in
// sight (until the engineer moves the keypad: it keeps its place between
// openings). Each key pressed posts (queues) the
// macro key message with the panel's key code to the keypad's parent, which
// the keypad's modal loop delivers while the keypad stays open; "&Close",
// Escape and the close box end it. key_SWAVDlg is the keypad of the
// graphic panels, keyMADlg that of the text panels (types 15-24). Both keep
// their place between openings.
//
// The system function keys and the arrows post the entries of the panel
// model's eleven-key table; the digits, ".", "-", Enter, "Delete" and the
// soft keys F1-F6 post fixed codes. "Esc" and the name-plate strip post
// nothing. The PC keyboard's keys that the keypad shows press them: the
// digits, "." and "-", Enter, Delete, the arrows and F1-F6; Tab and Space
// move to and press a key as in any dialog, Escape closes.

#include "plintvlr/shell/pos_dialog.h"

#include <string>

class TGlyphButton;

inline constexpr int IDD_PANEL_KEYPAD = 6900;
inline constexpr int IDD_TEXT_PANEL_KEYPAD = 147;

// The keys, by control id (both templates use the same ids).
inline constexpr int IDC_KEYPAD_0 = 378;
inline constexpr int IDC_KEYPAD_1 = 374;
inline constexpr int IDC_KEYPAD_2 = 375;
inline constexpr int IDC_KEYPAD_3 = 376;
inline constexpr int IDC_KEYPAD_4 = 371;
inline constexpr int IDC_KEYPAD_5 = 372;
inline constexpr int IDC_KEYPAD_6 = 373;
inline constexpr int IDC_KEYPAD_7 = 368;
inline constexpr int IDC_KEYPAD_8 = 369;
inline constexpr int IDC_KEYPAD_9 = 370;
inline constexpr int IDC_KEYPAD_POINT = 379;
inline constexpr int IDC_KEYPAD_MINUS = 380;
inline constexpr int IDC_KEYPAD_ENTER = 381;
inline constexpr int IDC_KEYPAD_UP = 383;
inline constexpr int IDC_KEYPAD_DOWN = 382;
inline constexpr int IDC_KEYPAD_LEFT = 144;
inline constexpr int IDC_KEYPAD_RIGHT = 145;
inline constexpr int IDC_KEYPAD_DELETE = 396;
inline constexpr int IDC_KEYPAD_ESCAPE = 399;
inline constexpr int IDC_KEYPAD_STRIP = 163;
inline constexpr int IDC_KEYPAD_F1 = 384;
inline constexpr int IDC_KEYPAD_F2 = 385;
inline constexpr int IDC_KEYPAD_F3 = 386;
inline constexpr int IDC_KEYPAD_F4 = 392;
inline constexpr int IDC_KEYPAD_F5 = 393;
inline constexpr int IDC_KEYPAD_F6 = 394;
// The system function keys, in the order of their key-table entries 0-6.
inline constexpr int IDC_KEYPAD_SCREEN = 387;
inline constexpr int IDC_KEYPAD_VIEW = 388;
inline constexpr int IDC_KEYPAD_ALARMS = 389;
inline constexpr int IDC_KEYPAD_CYCLE = 390;
inline constexpr int IDC_KEYPAD_PRINTER = 391;
inline constexpr int IDC_KEYPAD_TOOLS = 397;
inline constexpr int IDC_KEYPAD_ALARM_TOOLS = 398;
// The labels and groups.
inline constexpr int IDC_KEYPAD_SYSTEM_LABEL = 160;
inline constexpr int IDC_KEYPAD_SOFT_LABEL = 161;

// What the two keypads share: the caption, the key table, and the keys'
// posting.
class TMacroKeypad : public TPosDialog {
public:
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

    const std::string& GetModelName() const { return modelName_; }

    // Posts the code of key `id` to the parent; nothing for a key without one.
    void PressKey(int id);

    bool PreProcessMsg(MSG& msg) override;

protected:
    TMacroKeypad(TWindow* parent, TResId resId, int positionId, const std::string& modelName, const int* keyTable,
                 TModule* module);
    void SetupWindow() override;
    TGlyphButton* Glyph(int id, int glyph);

private:
    std::string modelName_;
    const int* keyTable_;
};

// The keypad of the graphic panels (template 6900).
class key_SWAVDlg : public TMacroKeypad {
public:
    key_SWAVDlg(TWindow* parent, const std::string& modelName, bool hasTouch, bool printerAllowed,
                const int* keyTable, TModule* module = nullptr);

protected:
    void SetupWindow() override;

private:
    bool printerAllowed_;
    bool hasTouch_;
};

// The keypad of the text panels (template 147).
class keyMADlg : public TMacroKeypad {
public:
    keyMADlg(TWindow* parent, const std::string& modelName, const int* keyTable, TModule* module = nullptr);
};

// The templates, the key glyphs, and the keypads installed as the ones the
// panel model's keypad query shows.
void RegisterMacroKeypads();
