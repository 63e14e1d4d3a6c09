// The macro keypads as the panel model's keypad query opens them: every key
// posts its panel key code to the owner while the keypad stays open, the
// printer and Escape keys show only where the panel has them, the text
// panels' arrows, the keyboard, and the keypad over a real operation
// dialog putting keys into its macro.

#include "plintvlr/dataelements/ui/tests/data_element_window_fixture.h"

#include "plintvlr/dataelements/touch_elem.h"
#include "plintvlr/dataelements/ui/edit_touch_dlg.h"
#include "plintvlr/dataelements/ui/macro_keypad_glyphs.h"
#include "plintvlr/dataelements/ui/macro_keypads.h"
#include "plintvlr/dataelements/ui/operation_dlg.h"
#include "plintvlr/dataelements/ui/sys_key_dlg.h"
#include "plintvlr/db/quellstor.h"
#include "platform/ui/controls/glyph_button.h"
#include "platform/ui/window_api.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The window a keypad is opened over: it keeps every key message it gets.
class TKeyOwner : public TWindow {
public:
    TKeyOwner() : TWindow(nullptr, "owner") {}
    static const TResponseTable Responses;
    // Keys are handled only through this response table, so message 2024 reaches EvMacroKey and
    // any other message falls back to the TWindow table chained in `Responses`.
    const TResponseTable& GetResponseTable() const override { return Responses; }
    // Each message the keypad sends, as (wParam, lParam) in arrival order; tests clear it before
    // each key, so a size of 1 means exactly one key was sent.
    std::vector<std::pair<WPARAM, LPARAM>> keys;

private:
    // Records the key and returns 0 without acting on it, so the owner only observes what the
    // keypad sends.
    LRESULT EvMacroKey(WPARAM wParam, LPARAM lParam)
    {
        keys.emplace_back(wParam, lParam);
        return 0;
    }
};

// Chaining to TWindow::Responses keeps the base window's handling for everything except 2024.
const TResponseTable TKeyOwner::Responses{&TWindow::Responses, {
    OnMessage<&TKeyOwner::EvMacroKey>(2024),
}};

// The panel models' key tables, entries 0-10.
const std::vector<int> kTypes6And7 = {160, 161, 162, 164, 165, 166, 167, 168, 169, 172, 173};
// Used for type 5; it keeps the other tables' codes but in a different order, and has 175 at entry
// 8, so entries 2 and 7-8 give different codes than on types 6 and 7.
const std::vector<int> kLargeGraphic = {160, 161, 168, 164, 166, 162, 169, 163, 175, 172, 173};
// Shared by types 14 and 16, so the text panel's arrow keys give the same codes as the graphic
// keypad's.
const std::vector<int> kOthers = {160, 161, 162, 163, 170, 164, 165, 168, 169, 172, 173};

// Each key of a keypad and what it posts: a code, or (with `entry` set) the
// key table's entry; -1 posts nothing.
struct KeyCase {
    int id;
    int code;
    // Left at -1, `code` is what is expected; at 0 or above the code is looked up in the panel's
    // table instead.
    int entry = -1;
};

// Keys present on every keypad: digits post 0x30-0x39, Enter 0x0D, and 396 0x7F, while 383, 382,
// 144 and 145 post table entries 7-10; for example 383 on type 6 expects kTypes6And7[7] = 168.
const std::vector<KeyCase> kCommonKeys = {
    {378, 0x30}, {374, 0x31}, {375, 0x32}, {376, 0x33}, {371, 0x34}, {372, 0x35}, {373, 0x36},
    {368, 0x37}, {369, 0x38}, {370, 0x39}, {381, 0x0D}, {396, 0x7F}, {383, 0, 7}, {382, 0, 8},
    {144, 0, 9}, {145, 0, 10},
};
// Keys only the non-text keypads have: entries 0-6 via the table (387 posts entry 0, which is 160
// in all three tables), and 163 and 399 carry code -1, so they must post nothing.
const std::vector<KeyCase> kPanelOnlyKeys = {
    {379, 0x2E},   {380, 0x2D},   {384, 0x80},   {385, 0x81},   {386, 0x82},   {392, 0x83},
    {393, 0x84},   {394, 0x85},   {387, 0, 0},   {388, 0, 1},   {389, 0, 2},   {390, 0, 3},
    {391, 0, 4},   {397, 0, 5},   {398, 0, 6},   {163, -1},     {399, -1},
};

class MacroKeypadTest : public DataElementWindowFixture {
protected:
    void SetUp() override
    {
        DataElementWindowFixture::SetUp();
        // The owner needs a real handle before any keypad can be opened over it, so a failed
        // Create stops the test here.
        ASSERT_TRUE(owner.Create());
    }

    // Opens the keypad of panel type `type` over the owner through the
    // panel model's keypad query and hands it to `script`, which must close it.
    void OpenKeypad(int type, bool excludePrinter, const std::function<void(TDialog&)>& script)
    {
        bool opened = false;
        // The handler must be registered before the call below, because the keypad is modal and
        // ShowKeypadDialog returns only after `script` has closed it.
        driver.OnNextDialog([&](TDialog& keypad) {
            opened = true;
            script(keypad);
        });
        Quellstor(type).ShowKeypadDialog(owner.GetHandle(), excludePrinter);
        // `opened` stays false when the panel model shows no dialog at all, for instance a panel
        // without S keys.
        EXPECT_TRUE(opened) << "no keypad on type " << type;
    }
    static bool Shown(TDialog& keypad, int id) { return IsWindowVisible(keypad.GetDlgItem(id)); }
    static TResId GlyphOf(TDialog& keypad, int id)
    {
        // Controls that are not glyph buttons give nullptr here and yield an empty TResId, so a
        // wrong control fails the comparison instead of crashing.
        auto* button = dynamic_cast<TGlyphButton*>(GetWindowPtr(keypad.GetDlgItem(id)));
        return button ? button->GetGlyph() : TResId();
    }

    TKeyOwner owner;
};

TEST_F(MacroKeypadTest, EveryKeyPostsItsCodeToTheOwnerWhileTheKeypadStaysOpen)
{
    struct PanelCase {
        int type;
        const char* caption;
        const std::vector<int>* table;
        bool textPanel;
    };
    // Types 6, 5 and 14 each use a different table; type 16 shares type 14's table but is the text
    // panel, which gets only the common keys.
    const PanelCase panels[] = {
        {6, "Quellstor F Mark 2 Macro Keypad", &kTypes6And7, false},
        {5, "Quellstor SWBV Macro Keypad", &kLargeGraphic, false},
        {14, "Quellstor SWA Q Macro Keypad", &kOthers, false},
        {16, "Quellstor KA Macro Keypad", &kOthers, true},
    };
    for (const PanelCase& panel : panels) {
        SCOPED_TRACE(panel.caption);
        OpenKeypad(panel.type, false, [&](TDialog& keypad) {
            EXPECT_EQ(keypad.GetWindowText(), panel.caption);
            // Text panels are checked only against kCommonKeys; graphic panels append
            // kPanelOnlyKeys to them.
            std::vector<KeyCase> keys = kCommonKeys;
            if (!panel.textPanel)
                keys.insert(keys.end(), kPanelOnlyKeys.begin(), kPanelOnlyKeys.end());
            for (const KeyCase& key : keys) {
                SCOPED_TRACE(key.id);
                owner.keys.clear();
                // Escape shows only with a touch screen; a hidden key is
                // still asked, as a click on it would be.
                if (Shown(keypad, key.id))
                    driver.Click(keypad, key.id);
                else
                    keypad.SendMessage(WM_COMMAND, MAKEWPARAM(key.id, BN_CLICKED),
                                       HandleToLParam(keypad.GetDlgItem(key.id)));
                // The key reaches the owner only once the message queue is run, so the check must
                // come after this call.
                driver.ProcessEvents();
                // For type 5, key 383 expects kLargeGraphic[7] = 163, while key 163 itself has
                // code -1 and so expects nothing.
                const int expected = key.entry >= 0 ? (*panel.table)[key.entry] : key.code;
                if (expected < 0) {
                    EXPECT_TRUE(owner.keys.empty());
                } else {
                    // An ASSERT so that indexing keys[0] below never reads an empty vector.
                    ASSERT_EQ(owner.keys.size(), 1u);
                    EXPECT_EQ(owner.keys[0], std::make_pair(static_cast<WPARAM>(expected), LPARAM{0}));
                }
                // The keypad must survive every key; an ASSERT ends the loop if a key closed it.
                ASSERT_TRUE(keypad.IsExecuting());
            }
            // The keys a text panel has not are not on its keypad.
            if (panel.textPanel) {
                // 384 is the first F-key button (0x80), absent rather than hidden on the text
                // keypad.
                EXPECT_EQ(keypad.GetDlgItem(384), nullptr);
            }
            // Closing here lets ShowKeypadDialog in OpenKeypad return.
            driver.Click(keypad, IDCANCEL);
        });
    }
}

TEST_F(MacroKeypadTest, AKeyIsQueuedForTheOwnerNotSent)
{
    OpenKeypad(14, false, [&](TDialog& keypad) {
        // SendMessage runs the click synchronously, yet `keys` stays empty until the queue runs:
        // the keypad posts rather than sends.
        keypad.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_KEYPAD_7, BN_CLICKED),
                           HandleToLParam(keypad.GetDlgItem(IDC_KEYPAD_7)));
        EXPECT_TRUE(owner.keys.empty());
        driver.ProcessEvents();
        EXPECT_EQ(owner.keys.size(), 1u);
        driver.Click(keypad, IDCANCEL);
    });
}

TEST_F(MacroKeypadTest, PrinterOnlyOnTypes9And14UnlessLeftOutAndEscapeOnlyWithATouchScreen)
{
    // Type 14 shows both keys, and leaving the printer out hides only the printer; type 9 has the
    // printer but no Escape, 5 has Escape only, and 6 has neither; View shows in every case.
    const struct {
        int type;
        bool excluded;
        bool printer;
        bool escape;
    } cases[] = {
        {14, false, true, true},    // touch cells
        {14, true, false, true},
        {9, false, true, false},    // no touch screen
        {9, true, false, false},
        {5, false, false, true},    // touch by pixel
        {6, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.excluded ? " excluded" : ""));
        OpenKeypad(c.type, c.excluded, [&](TDialog& keypad) {
            EXPECT_EQ(Shown(keypad, IDC_KEYPAD_PRINTER), c.printer);
            EXPECT_EQ(Shown(keypad, IDC_KEYPAD_ESCAPE), c.escape);
            EXPECT_TRUE(Shown(keypad, IDC_KEYPAD_VIEW));
            driver.Click(keypad, IDCANCEL);
        });
    }
}

TEST_F(MacroKeypadTest, TextPanelsNamedForSidewaysKeysShowLeftAndRightOnTheUpAndDownKeys)
{
    // Types 15-18 put the left and right glyphs on the up and down keys, type 19 keeps up and
    // down; the left and Enter keys look the same on all five.
    const struct {
        int type;
        TResId up;
        TResId down;
    } cases[] = {
        {15, kGlyphLeft, kGlyphRight},  // Quellstor MA
        {16, kGlyphLeft, kGlyphRight},  // Quellstor KA
        {17, kGlyphLeft, kGlyphRight},  // Quellstor MB
        {18, kGlyphLeft, kGlyphRight},  // Quellstor KB
        {19, kGlyphUp, kGlyphDown},     // Quellstor LA
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        OpenKeypad(c.type, false, [&](TDialog& keypad) {
            EXPECT_EQ(GlyphOf(keypad, IDC_KEYPAD_UP), c.up);
            EXPECT_EQ(GlyphOf(keypad, IDC_KEYPAD_DOWN), c.down);
            EXPECT_EQ(GlyphOf(keypad, IDC_KEYPAD_LEFT), TResId(kGlyphLeft));
            EXPECT_EQ(GlyphOf(keypad, IDC_KEYPAD_ENTER), TResId(kGlyphEnter));
            driver.Click(keypad, IDCANCEL);
        });
    }
}

TEST_F(MacroKeypadTest, NoKeypadOpensWhereThePanelHasNoSKeys)
{
    // A modal dialog that no script expects fails the test.
    for (int lastSKey : {0, 130}) {
        Quellstor panel(14);
        panel.lastSKeyCode = lastSKey;
        panel.ShowKeypadDialog(owner.GetHandle(), false);
    }
    Quellstor lowest(14);
    lowest.lastSKeyCode = 131;
    bool opened = false;
    driver.OnNextDialog([&](TDialog& keypad) {
        opened = true;
        driver.Click(keypad, IDCANCEL);
    });
    lowest.ShowKeypadDialog(owner.GetHandle(), false);
    EXPECT_TRUE(opened);
}

TEST_F(MacroKeypadTest, ThePcKeyboardTypesTheKeysTheKeypadShows)
{
    // `code` is expected from type 14, `textCode` from text panel 16; -1 means nothing may reach
    // the owner.
    struct PcKey {
        UINT key;        // a key pressed
        char character;  // or a character typed
        int code;        // what the owner gets; -1 nothing
        int textCode;    // what it gets from the text panels' keypad
    };
    // Backspace gives the same 0x7F as Delete; the arrows give kOthers entries 7-10 (168, 169,
    // 172, 173); F1 to F1+5 give 0x80-0x85 and F1+6 gives nothing; '.', '-' and the F keys give
    // nothing on the text panel, and 'a' gives nothing on either.
    const PcKey keys[] = {
        {0, '0', '0', '0'},        {0, '7', '7', '7'},         {0, '9', '9', '9'},
        {0, '.', '.', -1},         {0, '-', '-', -1},          {0, 'a', -1, -1},
        {VK_RETURN, 0, 0x0D, 0x0D}, {VK_DELETE, 0, 0x7F, 0x7F}, {VK_BACK, 0, 0x7F, 0x7F},
        {VK_UP, 0, 168, 168},
        {VK_DOWN, 0, 169, 169},    {VK_LEFT, 0, 172, 172},     {VK_RIGHT, 0, 173, 173},
        {VK_F1, 0, 0x80, -1},      {VK_F1 + 5, 0, 0x85, -1},   {VK_F1 + 6, 0, -1, -1},
    };
    for (const int type : {14, 16}) {
        SCOPED_TRACE(type);
        OpenKeypad(type, false, [&](TDialog& keypad) {
            // Key 5 gets the focus so that the Space presses below have a known first target.
            driver.Focus(keypad, IDC_KEYPAD_5);
            for (const PcKey& k : keys) {
                SCOPED_TRACE(k.key ? static_cast<int>(k.key) : k.character);
                owner.keys.clear();
                if (k.key)
                    driver.PressKey(k.key);
                else
                    driver.TypeKeys(std::string(1, k.character));
                driver.ProcessEvents();
                const int expected = type == 16 ? k.textCode : k.code;
                if (expected < 0) {
                    EXPECT_TRUE(owner.keys.empty());
                } else {
                    EXPECT_EQ(owner.keys, (std::vector<std::pair<WPARAM, LPARAM>>{{expected, 0}}));
                }
                ASSERT_TRUE(keypad.IsExecuting());
            }
            // Space presses the focused key, Tab moves on, Escape closes.
            owner.keys.clear();
            driver.PressKey(VK_SPACE);
            driver.PressKey(VK_TAB);
            driver.PressKey(VK_SPACE);
            driver.ProcessEvents();
            // Space presses key 5, Tab moves the focus to another key, and the second Space
            // presses that one: two posts, the first being '5'.
            EXPECT_EQ(owner.keys.size(), 2u);
            EXPECT_EQ(owner.keys.front(), std::make_pair(WPARAM{'5'}, LPARAM{0}));
            driver.PressKey(VK_ESCAPE);
            // Escape closes the keypad while the script is still running, so IsExecuting is
            // already false here.
            EXPECT_FALSE(keypad.IsExecuting());
        });
    }
}

TEST_F(MacroKeypadTest, TheKeypadButtonOfAnOperationDialogPutsKeysIntoItsMacro)
{
    OpenTagCanvas(kTouchCellPanel);
    auto element = std::make_unique<TouchElem>(TRect(0, 0, 400, 400));
    // Add takes ownership of the element, and the pointer it returns is cast back to reach the
    // TouchElem interface.
    auto& region = *static_cast<TouchElem*>(Model().GetElements().Add(std::move(element)));
    region.Edit(EditorFake().client);
    auto* dialog = OpenDialog<TEditTouchDlg>("Touch Region Operation");
    ASSERT_NE(dialog, nullptr);
    // The keypad button shows only once the operation is "Macro".
    driver.SelectComboItem(*dialog, IDC_OP_LIST, "Macro");
    ASSERT_TRUE(IsWindowVisible(dialog->GetDlgItem(IDC_OP_KEYPAD)));
    Screenshot(*dialog->GetHost(), "touch_region_operation_macro");

    bool opened = false;
    driver.OnNextDialog([&](TDialog& keypad) {
        opened = true;
        EXPECT_EQ(keypad.GetParentO(), dialog);
        // The keypad must not overlap the operation dialog, so the macro edit stays visible while
        // keys are added.
        EXPECT_FALSE(keypad.GetWindowRect().Touches(dialog->GetWindowRect())) << "the macro stays in sight";
        driver.Click(keypad, IDC_KEYPAD_1);
        driver.Click(keypad, IDC_KEYPAD_F1);
        driver.Click(keypad, IDC_KEYPAD_ENTER);
        // The macro grows while the keypad is open.
        EXPECT_EQ(dialog->GetDlgItemText(IDC_OP_MACRO), "1[S1][CR]*");
        Screenshot(keypad, "macro_keypad_graphic_panel");
        driver.Click(keypad, IDCANCEL);
    });
    driver.Click(*dialog, IDC_OP_KEYPAD);
    EXPECT_TRUE(opened);
    driver.Click(*dialog, IDC_OP_OK);
    driver.ProcessEvents();
    const auto stored = region.GetFunctionString();
    // The stored function string holds raw codes: '1', 0x80 for F1 (the same code the F1 button
    // posts) and 0x0D for Enter.
    EXPECT_EQ(std::vector<std::uint8_t>(stored.begin(), stored.end()), (std::vector<std::uint8_t>{'1', 0x80, 0x0D}));
}

TEST_F(MacroKeypadTest, KeySetKeysOfferThePrinterOnlyForTheGraphicTaskKeys)
{
    OpenTagCanvas(kTouchCellPanel);
    auto* sets = new PVSysKeyDlg(EditorFake().client);
    sets->Create();
    driver.ProcessEvents();
    const struct {
        int button;
        const char* caption;
        bool printer;
    } cases[] = {
        {841, "Graphic Task Key: 1", true},
        {817, "System Wide Function Key: 1", false},
        {865, "Alarm Task Key: 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each button opens the editor for the first key of its set; only the graphic task key
        // offers the printer.
        driver.Click(*sets, c.button);
        auto* key = OpenDialog<FKeyEditDialog>(c.caption);
        ASSERT_NE(key, nullptr);
        driver.SelectComboItem(*key, IDC_OP_LIST, "Macro");
        bool opened = false;
        driver.OnNextDialog([&](TDialog& keypad) {
            opened = true;
            EXPECT_EQ(Shown(keypad, IDC_KEYPAD_PRINTER), c.printer);
            driver.Click(keypad, IDCANCEL);
        });
        driver.Click(*key, IDC_OP_KEYPAD);
        EXPECT_TRUE(opened);
        // The key dialog is cancelled so the next button opens a fresh one and nothing is stored.
        driver.Click(*key, IDCANCEL);
        driver.ProcessEvents();
    }
    driver.Click(*sets, IDCANCEL);
    driver.ProcessEvents();
}

TEST_F(MacroKeypadTest, TheTextPanelKeypadAsShown)
{
    OpenKeypad(16, false, [&](TDialog& keypad) {
        Screenshot(keypad, "macro_keypad_text_panel");
        driver.Click(keypad, IDCANCEL);
    });
}

// Every control of both keypads lies inside the window as it is shown and
// framed by the desktop, with room for the frame of a group box around it.
TEST_F(MacroKeypadTest, EveryKeyAndGroupOfBothKeypadsIsInsideItsWindow)
{
    driver.FrameLikeADesktop();
    // Both templates are covered: type 14 uses the panel keypad, 16 the text one, and 21 is
    // included too.
    for (const int type : {14, 16, 21}) {
        OpenKeypad(type, false, [&](TDialog& keypad) {
            const TRect client = keypad.GetClientRect();
            for (TWindow* control : keypad.GetChildren()) {
                // Hidden controls such as a missing printer or Escape key are skipped, since only
                // what is shown must fit.
                if (!control->IsWindow() || !control->IsWindowVisible())
                    continue;
                const TRect outer = control->GetWindowRect();
                // GetWindowRect is in screen coordinates, so the top-left corner is mapped into
                // the keypad's client area and the size kept.
                const TPoint topLeft = keypad.ScreenToClient(outer.TopLeft());
                const TRect at(topLeft, outer.Size());
                // Right and bottom must leave 2 pixels free for a surrounding group box's frame;
                // left and top only need to be non-negative.
                EXPECT_TRUE(at.left >= 0 && at.top >= 0 && at.right <= client.right - 2 && at.bottom <= client.bottom - 2)
                    << "type " << type << ": control " << control->GetId() << " \"" << control->GetWindowText()
                    << "\" at " << at.left << "," << at.top << "-" << at.right << "," << at.bottom << " in "
                    << client.right << "x" << client.bottom;
            }
            driver.Click(keypad, IDCANCEL);
        });
    }
}

TEST_F(MacroKeypadTest, BothTemplatesLayOutCleanly)
{
    // Compared with an empty vector so that a failure prints each layout fault the driver reports.
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_PANEL_KEYPAD), std::vector<std::string>{});
    EXPECT_EQ(TTestDriver::TemplateLayoutFaults(IDD_TEXT_PANEL_KEYPAD), std::vector<std::string>{});
}

}  // namespace
