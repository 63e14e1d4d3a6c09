#pragma once
// The description of one panel type: a small value record built on the stack
// from a type number (1-24) and then asked. Everything here is fixed by the
// type; nothing is read from files. Type 12 and numbers outside 1-24 are no
// panel type: such a record keeps the defaults and zero sizes.

#include "platform/base/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

struct PanelSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const PanelSize&, const PanelSize&) = default;
};

// The macro keypad dialogs live with the operator elements, which are built on
// the user interface; the panel description reaches them through this
// interface, which that code installs at start-up.
class KeypadDialogs {
public:
    virtual ~KeypadDialogs() = default;
    // keyMADlg, the keypad of the text panels.
    virtual void RunTextPanelKeypad(HWND parent, const std::string& caption,
                                    const int* specialKeys, int sKeyCount) = 0;
    // key_SWAVDlg, the keypad of the other panel types.
    virtual void RunPanelKeypad(HWND parent, const std::string& caption, bool hasTouch,
                                bool option, const int* specialKeys, int sKeyCount) = 0;
};
// Installs the keypad dialogs (none: the keypad query shows nothing). The
// caller keeps ownership.
void SetKeypadDialogs(KeypadDialogs* dialogs);
// Whether keypad dialogs are installed: without them no keypad can be shown.
bool HasKeypadDialogs();

// Number of key codes in each special-key table.
constexpr int kSpecialKeyCount = 11;

// The panel type a project has when nothing says otherwise: the database
// before a project is opened, a project without its information record, a
// New Project dialog with no model chosen.
constexpr int kDefaultPanelType = 14;

class Quellstor {
public:
    explicit Quellstor(int type);

    // Fields, in the record's order. Callers read some of them directly (the
    // touch cell, the character cell and font, the function-key count, the
    // large-memory, port page and advanced protocol flags).
    int displayWidth = 0;
    int displayHeight = 0;
    int touchCellWidth = 0;
    int touchCellHeight = 0;
    int charCellWidth = 0;
    int charCellHeight = 0;
    char fontName[20] = {};
    int type = 0;
    int displayOriginX = 0;
    int displayOriginY = 0;
    int functionKeyCount = 0;
    float zoomFactor = 1.0f;
    bool zoomFlag = false;
    BYTE largeMemory = 0;
    BYTE bitmapSupport = 0;
    BYTE portPageFlag = 0;
    BYTE secondPort = 0;
    std::uint32_t portMask = 0;
    BYTE advancedProtocol = 0;
    int transferCodeId = 0;  // string-table id; 0 = none
    int modelNameId = 0;     // string-table id; 0 = none
    BYTE defaultContrast = 0;
    std::int32_t databaseSize = 0;
    const int* specialKeys = nullptr;  // kSpecialKeyCount codes, or none
    int lastSKeyCode = 0;
    int maxKeyStringLength = 0;

    int GetTouchKind() const;
    void SetZoom(bool flag);
    bool IsLargeDisplay() const;
    bool IsRTCV() const;
    int GetKeyLabelLength() const;
    void ShowKeypadDialog(HWND parent, bool flag) const;
    int GetHandleSize() const;
    PanelSize GetDefaultTouchSize() const;
    PanelSize GetMaxBitmapSize() const;
    int GetContrastLevels() const;
    int GetPrintScale() const;
    // Copy the text into the buffer (at most size - 1 characters and a NUL).
    void GetTypeCode(char* buffer, std::size_t size) const;
    void GetModelName(char* buffer, std::size_t size) const;
    std::string GetTypeCode() const;
    std::string GetModelName() const;
    int GetDefaultContrast() const { return defaultContrast; }
    int GetDefaultBacklightTimeout() const;
    int GetMaxCommsBlocks() const;
    int GetMaxPages() const;
    int GetMaxAnalogTags() const;
    int GetMaxDigitalTags() const;
    int GetMaxOverviewGroups() const;
    int GetMaxPanelBit() const;
    int GetMaxPanelRegister() const;
    int GetInternalRegisterCount() const;
    std::int32_t GetDatabaseSize() const { return databaseSize; }
    int GetLastSKeyCode() const { return lastSKeyCode; }
    int GetMaxKeyStringLength() const { return maxKeyStringLength; }
    bool UsesStyleBitmaps() const;
    bool IsLargeMemoryModel() const;
    bool SupportsMeters() const;
    int GetMaxPageSize() const;
    int GetMaxTemplateSize() const;
    bool HasSecondPort() const { return secondPort != 0; }
    std::uint32_t GetPortMask() const { return portMask; }
    int GetDefaultGlobalDataAddress() const;
    bool SupportsAdvancedProtocol() const;
    bool HasRecipes() const;
    bool IsTextPanel() const;
    bool IsGraphicPanel() const { return !IsTextPanel(); }
    // Whether the page editor offers the elements beyond texts and tag
    // displays (drive-outs, messages, lines, embedded comms blocks). On such
    // a panel, bitmap support adds the shapes, bitmaps, trends and meters,
    // and a touch screen the touch regions and push buttons.
    bool HasPageTools() const;
    int GetProtocolFamilyBit() const;
    bool IsNotLNPModel() const;
    // Whether the panel prints: the keypad offers its print keys and the
    // protocol page its print options.
    bool HasPrinter() const;
    // Whether the protocol and port settings have a page for the second port.
    bool HasSecondPortPage() const;
    // Whether shapes may be filled and frames recessed.
    bool HasFilledShapes() const;
    // Whether a new project's option flags have the panel ignore its
    // function keys.
    bool IgnoresFunctionKeysByDefault() const;
    // How many tags an overview group shows.
    int GetOverviewGroupMembers() const;
    // Whether a project stored as this type opens as it is; else it is
    // converted to GetConversionType(), when that is not 0, or not opened.
    bool OpensAsStored() const;
    int GetConversionType() const;
    // The string-table id of the end of the question that asks whether to
    // convert a project to this type; 0 when none is converted to it.
    int GetConversionQuestionId() const;
    // Whether a project of this type may be saved as one of `otherType`.
    bool CanBeSavedAs(int otherType) const;
    // Whether a page without a template page may also take the template's
    // room.
    bool PageTakesTemplateRoom() const;
    // Whether the backlight is always on, with a timeout of 0 or 60.
    bool HasFixedBacklight() const;
    // Whether the function keys stand in two bars.
    bool HasTwoKeyRows() const;
    // Whether the status LEDs' four function keys are F5 to F8 (stored as F1
    // to F4).
    bool HasLedKeysFromF5() const;
    bool HasStatusLedPage() const;
    // Whether the status LEDs have eight function keys rather than four.
    bool HasEightStatusLedKeys() const;
    // Most characters a text element holds; -1: as many as fit.
    int GetTextElementLimit() const;
    // The length the text element sheet's edit takes; 0: no limit.
    int GetTextEditLimit() const;
    // The name New Project lists the type under: its model name, but for
    // the second revisions of the LA, NA and PA panels (types 22 to 24).
    std::string GetNewProjectName() const;
    // The string-table id of the short model code the status line shows
    // ("SWAQ"); 0 for the types that have none.
    int GetShortModelCodeId() const;
    // Which of the three special-key tables the keypad has (1-3; 0: none).
    int GetSpecialKeyTable() const;
    // How many groups of drawing tools the page editor's graphics bar
    // offers beyond its base: none without page tools; the page tools;
    // with bitmap support the shapes and bitmaps too; with a touch screen
    // also the touch regions and push buttons.
    int GetGraphToolLevel() const;
};

// The panel types New Project offers, in the order it lists them.
std::vector<int> NewProjectTypes();

// The model of a panel type, made once per type and never changed: screen and
// font sizes are asked for at every step of laying out a text. A copy is
// needed to change its zoom. A number the table does not know gets the model
// of no panel type (0), whose `type` reads 0.
const Quellstor& PanelModelOf(int type);
