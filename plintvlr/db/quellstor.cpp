#include "plintvlr/db/quellstor.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/project_string_ids.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace {

KeypadDialogs* g_keypads = nullptr;

const int kSpecialKeys1[kSpecialKeyCount] = {160, 161, 162, 164, 165, 166, 167, 168, 169, 172, 173};
const int kSpecialKeys2[kSpecialKeyCount] = {160, 161, 168, 164, 166, 162, 169, 163, 175, 172, 173};
const int kSpecialKeys3[kSpecialKeyCount] = {160, 161, 162, 163, 170, 164, 165, 168, 169, 172, 173};

// The panel font the editors draw with, and its character cell.
struct PanelFont {
    const char* name;
    int cellWidth, cellHeight;
};
constexpr PanelFont kFont5x8{"ANSI Zobrel 5x8", 6, 8};
constexpr PanelFont kFont8x12{"ANSI Zobrel 8x12", 8, 12};
constexpr PanelFont kFont8x14{"ANSI Zobrel 8x14", 8, 14};
constexpr PanelFont kFont6x9{"QS VZKA/MA 6x9", 6, 9};

// What a panel type has or does, one bit each. A bit names the exception,
// so that what is no panel type has none of them.
enum Trait : std::uint32_t {
    // The page editor's drawing tools, the motion pages and the graphic
    // settings (system keys, passwords, comms blocks, message tables,
    // overview groups) are offered.
    kPageTools = 1u << 0,
    // The large graphic models: the large memory model, with its panel bit
    // and register ranges.
    kLargeGraphic = 1u << 1,
    kLargeDisplay = 1u << 2,
    kTextPanel = 1u << 3,
    kRTCV = 1u << 4,
    kLNP = 1u << 5,
    // Function-key labels of nine characters instead of five.
    kLongKeyLabels = 1u << 6,
    // The panel prints: the keypad offers its print keys and the protocol
    // page its print options.
    kPrinter = 1u << 7,
    // The protocol and port settings have a page for the second port.
    kSecondPortPage = 1u << 8,
    // Shapes may be filled and frames recessed.
    kFilledShapes = 1u << 9,
    kStyleBitmaps = 1u << 10,
    kNoMeters = 1u << 11,
    kNoAdvancedProtocols = 1u << 12,
    kRecipes = 1u << 13,
    // A new project's option flags have the panel ignore its function keys.
    kIgnoreFunctionKeys = 1u << 14,
    // A project of this type opens as it is stored, without conversion.
    kOpensAsStored = 1u << 15,
    // A page without a template page may also take the template's room.
    kTemplateRoom = 1u << 16,
    // The backlight is always on, with a timeout of 0 or 60.
    kFixedBacklight = 1u << 17,
    // The function keys stand in two bars.
    kTwoKeyRows = 1u << 18,
    // The status LEDs' four function keys are F5 to F8 (stored as F1 to F4).
    kLedKeysFromF5 = 1u << 19,
    kNoStatusLeds = 1u << 20,
    // The status LEDs have eight function keys, not four.
    kEightStatusLedKeys = 1u << 21,
};

constexpr std::uint32_t TypeSet(std::initializer_list<int> types)
{
    std::uint32_t set = 0;
    for (int type : types)
        set |= 1u << type;
    return set;
}

// The types a project can be saved as (the text panels among themselves by
// their size, every project as a Quellstor SWA Q).
constexpr std::uint32_t kSaveAsGraphic = TypeSet({14});
constexpr std::uint32_t kSaveAsRTB = TypeSet({14, 9});
constexpr std::uint32_t kSaveAsRTA = TypeSet({14, 9, 11});
constexpr std::uint32_t kSaveAsPA = kSaveAsRTA | TypeSet({21, 24});
constexpr std::uint32_t kSaveAsNA = kSaveAsPA | TypeSet({20, 23});
constexpr std::uint32_t kSaveAsMA = kSaveAsNA | TypeSet({15, 17});
constexpr std::uint32_t kSaveAsLA = kSaveAsMA | TypeSet({19, 22});
constexpr std::uint32_t kSaveAsKA = kSaveAsLA | TypeSet({16, 18});

// The fields a record of the type stores, in the record's order.
struct StoredFields {
    int modelNameId;
    int transferCodeId;
    int displayWidth, displayHeight;
    int originX, originY;
    int touchWidth, touchHeight;
    int functionKeys;
    std::int32_t databaseSize;
    BYTE largeMemory, bitmapSupport, secondPort;
    std::uint32_t portMask;
    BYTE advancedProtocol, portPageFlag, defaultContrast;
    const int* specialKeys;
    int lastSKeyCode, maxKeyString;
};

// What the type answers besides its stored fields. The defaults are the
// answers of what is no panel type.
struct TypeAnswers {
    const PanelFont* font = &kFont5x8;
    float zoom = 1.0f;
    float largeZoom = 1.2f;
    int handleSize = 4;
    PanelSize defaultTouch{};
    // Rows of the display a bitmap may not take.
    int bitmapHeightCut = 0;
    int contrastLevels = 8;
    int printScale = 831;
    int backlightTimeout = 10;
    int maxCommsBlocks = 100;
    int maxPages = 100;
    int maxTags = 500;
    int maxOverviewGroups = 100;
    // Members an overview group shows.
    int overviewGroupMembers = 5;
    int globalDataAddress = 0;
    int protocolFamilyBit = 0;
    // Most characters a text element holds (-1: as many as fit), and the
    // length its sheet's edit takes (0: no limit).
    int textElementLimit = -1;
    int textEditLimit = 0;
    // The type a project stored as this type is converted to when it opens,
    // and, on that type, the end of the question that asks.
    int convertsTo = 0;
    int conversionQuestionId = 0;
    // Where New Project lists the type (1 first; 0: not offered), and the
    // string-table id of the name it lists it under (0: the model name).
    int newProjectEntry = 0;
    int newProjectNameId = 0;
    // The string-table id of the status line's short model code; 0: none.
    int shortCodeId = 0;
    std::uint32_t saveAs = kSaveAsGraphic;
    std::uint32_t traits = 0;
};

struct TypeRow {
    StoredFields stored;
    TypeAnswers answers;
};

// The text panels answer alike but for these.
constexpr TypeAnswers TextPanel(int printScale, int protocolFamilyBit, std::uint32_t saveAs, std::uint32_t traits,
                                int textElementLimit, int textEditLimit, int shortCodeId, int newProjectEntry,
                                int newProjectNameId = 0)
{
    return {.font = &kFont6x9,
            .zoom = 3.0f,
            .largeZoom = 5.0f,
            .handleSize = 2,
            .contrastLevels = 64,
            .printScale = printScale,
            .maxCommsBlocks = 0,
            .maxPages = 200,
            .maxTags = 100,
            .maxOverviewGroups = 0,
            .protocolFamilyBit = protocolFamilyBit,
            .textElementLimit = textElementLimit,
            .textEditLimit = textEditLimit,
            .newProjectEntry = newProjectEntry,
            .newProjectNameId = newProjectNameId,
            .shortCodeId = shortCodeId,
            .saveAs = saveAs,
            .traits = kTextPanel | kNoMeters | kOpensAsStored | traits};
}

// One row per panel type; index 0 and 12 are no panel type. A row holds the
// stored fields in the record's order, then the answers in which the type
// differs from no panel type.
constexpr int kTypeCount = 25;
const TypeRow* RowOf(int type)
{
    static const TypeRow rows[kTypeCount] = {
        {},
        {{kStrModelE, kStrCodeQSK, 256, 48, 34, 11, 0, 0, 6, 65535, 0, 0, 0, 3, 0, 0, 6, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .printScale = 488, .convertsTo = 11,
          .traits = kNoMeters | kNoAdvancedProtocols}},
        {{kStrModelDPlus, kStrCodeQSK, 256, 48, 34, 11, 0, 0, 6, 65535, 0, 1, 0, 3, 0, 0, 6, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .printScale = 488, .convertsTo = 9,
          .traits = kNoMeters | kNoAdvancedProtocols}},
        {{kStrModelRTCV, kStrCodeQSC, 192, 48, 67, 20, 16, 16, 6, 65535, 0, 1, 1, 7, 0, 0, 5, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .defaultTouch = {16, 16}, .printScale = 388,
          .traits = kRTCV | kNoMeters}},
        {{kStrModelSWAV, kStrCodeQSK, 240, 112, 34, 11, 40, 16, 6, 65535, 0, 1, 0, 3, 0, 0, 5, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .defaultTouch = {40, 16}, .printScale = 470,
          .backlightTimeout = 0, .convertsTo = 14, .traits = kStyleBitmaps | kNoAdvancedProtocols}},
        {{kStrModelSWBV, kStrCodeQSW, 320, 224, 45, 20, 1, 1, 6, 107000, 1, 1, 1, 7, 1, 0, 5, kSpecialKeys2, 133, 65},
         {.font = &kFont8x14, .largeZoom = 2.0f, .defaultTouch = {32, 16}, .contrastLevels = 32, .printScale = 460,
          .maxCommsBlocks = 999, .maxPages = 200, .maxTags = 1000,
          .globalDataAddress = 0xD000, .traits = kLargeGraphic | kLargeDisplay | kStyleBitmaps | kRecipes}},
        {{kStrModelFMark2, kStrCodeQSH, 640, 168, 73, 20, 0, 0, 8, 65535, 0, 1, 1, 3, 0, 0, 7, kSpecialKeys1, 135, 25},
         {.font = &kFont8x12, .traits = kLargeDisplay | kLongKeyLabels | kTemplateRoom}},
        {{kStrModelFMark2, kStrCodeQSH, 640, 168, 73, 20, 0, 0, 8, 65535, 0, 1, 1, 3, 0, 0, 7, kSpecialKeys1, 135, 25},
         {.font = &kFont8x12, .handleSize = 6, .contrastLevels = 16, .maxCommsBlocks = 250, .convertsTo = 14,
          .traits = kLargeDisplay | kLongKeyLabels | kRecipes | kTemplateRoom}},
        {{kStrModelUXYAB, kStrCodeQSW, 640, 464, 0, 0, 1, 1, 0, 131072, 1, 1, 1, 7, 1, 0, 5, kSpecialKeys2, 139, 65},
         {.font = &kFont8x14, .zoom = 0.75f, .largeZoom = 1.0f, .handleSize = 6, .defaultTouch = {64, 32},
          .bitmapHeightCut = 4, .contrastLevels = 32, .printScale = 835, .maxCommsBlocks = 999, .maxPages = 200,
          .maxTags = 1000, .maxOverviewGroups = 120, .globalDataAddress = 0xD000,
          .traits = kLargeGraphic | kLargeDisplay | kStyleBitmaps | kRecipes}},
        {{kStrModelRTB, kStrCodeQSE, 240, 48, 34, 11, 0, 0, 6, 65535, 0, 1, 1, 7, 1, 0, 5, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .printScale = 470, .globalDataAddress = 0x4000,
          .protocolFamilyBit = 8, .conversionQuestionId = kStrConvertToRTB, .newProjectEntry = 2,
          .shortCodeId = kStrShortCodeRTB, .saveAs = kSaveAsRTB,
          .traits = kPageTools | kPrinter | kSecondPortPage | kFilledShapes | kRecipes | kOpensAsStored}},
        {{kStrModelUXYC, kStrCodeQSW, 640, 464, 52, 21, 1, 1, 24, 131072, 1, 1, 1, 7, 1, 0, 5, kSpecialKeys2, 151, 65},
         {.font = &kFont8x14, .zoom = 0.75f, .largeZoom = 1.0f, .handleSize = 6, .defaultTouch = {64, 32},
          .bitmapHeightCut = 4, .contrastLevels = 32, .printScale = 835, .maxCommsBlocks = 999, .maxPages = 200,
          .maxTags = 1000, .maxOverviewGroups = 120, .globalDataAddress = 0xD000,
          .traits = kLargeGraphic | kLargeDisplay | kStyleBitmaps | kRecipes}},
        {{kStrModelRTA, kStrCodeQSD, 240, 48, 34, 11, 0, 0, 6, 65535, 0, 0, 0, 3, 0, 1, 31, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .contrastLevels = 64, .printScale = 470,
          .protocolFamilyBit = 16, .conversionQuestionId = kStrConvertToRTA, .newProjectEntry = 3,
          .shortCodeId = kStrShortCodeRTA, .saveAs = kSaveAsRTA,
          .traits = kPageTools | kNoMeters | kRecipes | kOpensAsStored}},
        {},
        {{kStrModelUXYExp, kStrCodeQSW, 640, 464, 0, 0, 1, 1, 0, 204800, 1, 1, 1, 7, 1, 0, 5, kSpecialKeys2, 139, 65},
         {.font = &kFont8x14, .zoom = 0.75f, .largeZoom = 1.0f, .handleSize = 6, .defaultTouch = {64, 32},
          .bitmapHeightCut = 4, .contrastLevels = 32, .printScale = 835, .maxCommsBlocks = 999, .maxPages = 1000,
          .maxTags = 1000, .maxOverviewGroups = 120, .globalDataAddress = 0xD000,
          .traits = kLargeGraphic | kLargeDisplay | kStyleBitmaps | kRecipes}},
        {{kStrModelSWAQ, kStrCodeQSE, 240, 112, 34, 11, 40, 16, 6, 131072, 0, 1, 1, 7, 1, 0, 6, kSpecialKeys3, 133, 25},
         {.zoom = 2.0f, .largeZoom = 3.0f, .handleSize = 2, .defaultTouch = {40, 16}, .printScale = 470,
          .backlightTimeout = 60, .overviewGroupMembers = 10, .globalDataAddress = 0x4000, .protocolFamilyBit = 8,
          .conversionQuestionId = kStrConvertToSWAQ, .newProjectEntry = 1, .shortCodeId = kStrShortCodeSWAQ,
          .traits = kPageTools | kPrinter | kSecondPortPage | kFilledShapes | kStyleBitmaps | kRecipes |
                    kIgnoreFunctionKeys | kFixedBacklight | kOpensAsStored}},
        {{kStrModelMA, kStrCodeQSG, 120, 18, 11, 11, 0, 0, 5, 32767, 0, 0, 0, 1, 0, 1, 31, kSpecialKeys3, 132, 25},
         TextPanel(319, 32, kSaveAsMA, kRecipes, 20, 21, kStrShortCodeMA, 9)},
        {{kStrModelKA, kStrCodeQSG, 120, 18, 11, 11, 0, 0, 0, 32767, 0, 0, 0, 1, 0, 1, 31, kSpecialKeys3, 131, 25},
         TextPanel(319, 32, kSaveAsKA, kNoStatusLeds, 20, 21, kStrShortCodeKA, 13)},
        {{kStrModelMB, kStrCodeQSG, 120, 18, 11, 11, 0, 0, 5, 32767, 0, 0, 0, 1, 0, 1, 31, kSpecialKeys3, 132, 25},
         TextPanel(319, 32, kSaveAsMA, kRecipes, 20, 21, kStrShortCodeMB, 8)},
        {{kStrModelKB, kStrCodeQSG, 120, 18, 11, 11, 0, 0, 0, 32767, 0, 0, 0, 1, 0, 1, 31, kSpecialKeys3, 131, 25},
         TextPanel(319, 32, kSaveAsKA, kNoStatusLeds, 20, 21, kStrShortCodeKB, 12)},
        {{kStrModelLA, kStrCodeQSG, 96, 18, 11, 11, 0, 0, 6, 32767, 0, 0, 0, 1, 0, 0, 31, kSpecialKeys3, 133, 25},
         TextPanel(255, 64, kSaveAsLA, kLNP | kNoStatusLeds, 16, 17, kStrShortCodeLA, 11)},
        {{kStrModelNA, kStrCodeQSG, 96, 36, 11, 11, 0, 0, 8, 32767, 0, 0, 0, 1, 0, 0, 31, kSpecialKeys3, 135, 25},
         TextPanel(255, 64, kSaveAsNA, kLNP | kTwoKeyRows | kLedKeysFromF5, 16, 17, kStrShortCodeNA, 7)},
        {{kStrModelPA, kStrCodeQSG, 120, 36, 11, 11, 0, 0, 8, 32767, 0, 0, 0, 1, 0, 0, 31, kSpecialKeys3, 135, 25},
         TextPanel(319, 64, kSaveAsPA, kLNP | kEightStatusLedKeys, -1, 21, kStrShortCodePA, 5)},
        {{kStrModelLA, kStrCodeQSG, 96, 18, 11, 11, 0, 0, 6, 32767, 0, 0, 0, 1, 0, 0, 31, kSpecialKeys3, 133, 25},
         TextPanel(255, 128, kSaveAsLA, kLNP | kNoStatusLeds, 16, 17, kStrShortCodeLB, 10, kStrModelLB)},
        {{kStrModelNA, kStrCodeQSG, 96, 36, 11, 11, 0, 0, 8, 32767, 0, 0, 0, 1, 0, 0, 31, kSpecialKeys3, 135, 25},
         TextPanel(255, 128, kSaveAsNA, kLNP | kTwoKeyRows | kLedKeysFromF5, 16, 17, kStrShortCodeNB, 6,
                   kStrModelNB)},
        {{kStrModelPA, kStrCodeQSG, 120, 36, 11, 11, 0, 0, 8, 32767, 0, 0, 0, 1, 0, 0, 31, kSpecialKeys3, 135, 25},
         TextPanel(319, 128, kSaveAsPA, kLNP | kEightStatusLedKeys, -1, 21, kStrShortCodePB, 4, kStrModelPB)},
    };
    if (type < 1 || type >= kTypeCount || rows[type].stored.modelNameId == 0)
        return nullptr;
    return &rows[type];
}

// The answers of a type, those of no panel type for a number the table does
// not know.
const TypeAnswers& AnswersOf(int type)
{
    static const TypeAnswers none;
    const TypeRow* row = RowOf(type);
    return row ? row->answers : none;
}

bool Has(int type, Trait trait)
{
    return (AnswersOf(type).traits & trait) != 0;
}

// A view: the font names are literals, and need no string made for them.
void CopyText(std::string_view text, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

const Quellstor& PanelModelOf(int type)
{
    // One model for each row of the table, made on the first question.
    static const std::vector<Quellstor> models = [] {
        std::vector<Quellstor> made;
        made.reserve(kTypeCount);
        for (int t = 0; t < kTypeCount; ++t)
            made.emplace_back(t);
        return made;
    }();
    // A number past the table is no panel type, as 0 is: it answers every
    // question as 0 does, and gets that model.
    if (type < 0 || type >= kTypeCount)
        type = 0;
    return models[static_cast<std::size_t>(type)];
}

void SetKeypadDialogs(KeypadDialogs* dialogs)
{
    g_keypads = dialogs;
}

bool HasKeypadDialogs()
{
    return g_keypads != nullptr;
}

Quellstor::Quellstor(int panelType)
{
    touchCellWidth = touchCellHeight = 0;
    functionKeyCount = 6;
    largeMemory = 1;
    bitmapSupport = 1;
    secondPort = 1;
    portMask = 7;
    advancedProtocol = 0;
    portPageFlag = 0;
    type = panelType;
    if (const TypeRow* row = RowOf(panelType)) {
        const StoredFields& f = row->stored;
        modelNameId = f.modelNameId;
        transferCodeId = f.transferCodeId;
        displayWidth = f.displayWidth;
        displayHeight = f.displayHeight;
        displayOriginX = f.originX;
        displayOriginY = f.originY;
        touchCellWidth = f.touchWidth;
        touchCellHeight = f.touchHeight;
        functionKeyCount = f.functionKeys;
        databaseSize = f.databaseSize;
        largeMemory = f.largeMemory;
        bitmapSupport = f.bitmapSupport;
        secondPort = f.secondPort;
        portMask = f.portMask;
        advancedProtocol = f.advancedProtocol;
        portPageFlag = f.portPageFlag;
        defaultContrast = f.defaultContrast;
        specialKeys = f.specialKeys;
        lastSKeyCode = f.lastSKeyCode;
        maxKeyStringLength = f.maxKeyString;
    }
    const PanelFont& font = *AnswersOf(type).font;
    charCellWidth = font.cellWidth;
    charCellHeight = font.cellHeight;
    CopyText(font.name, fontName, sizeof fontName);
    SetZoom(false);
}

int Quellstor::GetTouchKind() const
{
    if (touchCellWidth == 0 && touchCellHeight == 0)
        return 0;
    if (touchCellWidth == 1 && touchCellHeight == 1)
        return 1;
    return 2;
}

void Quellstor::SetZoom(bool flag)
{
    zoomFlag = flag;
    zoomFactor = flag ? AnswersOf(type).largeZoom : AnswersOf(type).zoom;
}

bool Quellstor::IsLargeDisplay() const
{
    return Has(type, kLargeDisplay);
}

bool Quellstor::IsRTCV() const
{
    return Has(type, kRTCV);
}

int Quellstor::GetKeyLabelLength() const
{
    return Has(type, kLongKeyLabels) ? 9 : 5;
}

void Quellstor::ShowKeypadDialog(HWND parent, bool flag) const
{
    if (lastSKeyCode < 131 || !g_keypads)
        return;
    const int sKeys = lastSKeyCode - 131;
    const std::string caption = GetModelName();
    if (IsTextPanel())
        g_keypads->RunTextPanelKeypad(parent, caption, specialKeys, sKeys);
    else
        g_keypads->RunPanelKeypad(parent, caption, GetTouchKind() != 0, HasPrinter() && !flag, specialKeys, sKeys);
}

int Quellstor::GetHandleSize() const
{
    return AnswersOf(type).handleSize;
}

PanelSize Quellstor::GetDefaultTouchSize() const
{
    return AnswersOf(type).defaultTouch;
}

PanelSize Quellstor::GetMaxBitmapSize() const
{
    if (!bitmapSupport)
        return {};
    return {displayWidth, displayHeight - AnswersOf(type).bitmapHeightCut};
}

int Quellstor::GetContrastLevels() const
{
    return AnswersOf(type).contrastLevels;
}

int Quellstor::GetPrintScale() const
{
    return AnswersOf(type).printScale;
}

std::string Quellstor::GetTypeCode() const
{
    return transferCodeId ? Str(transferCodeId) : std::string();
}

std::string Quellstor::GetModelName() const
{
    return modelNameId ? Str(modelNameId) : std::string();
}

void Quellstor::GetTypeCode(char* buffer, std::size_t size) const
{
    CopyText(GetTypeCode(), buffer, size);
}

void Quellstor::GetModelName(char* buffer, std::size_t size) const
{
    CopyText(GetModelName(), buffer, size);
}

int Quellstor::GetDefaultBacklightTimeout() const
{
    return AnswersOf(type).backlightTimeout;
}

int Quellstor::GetMaxCommsBlocks() const
{
    return AnswersOf(type).maxCommsBlocks;
}

int Quellstor::GetMaxPages() const
{
    return AnswersOf(type).maxPages;
}

int Quellstor::GetMaxAnalogTags() const
{
    return AnswersOf(type).maxTags;
}

int Quellstor::GetMaxDigitalTags() const
{
    return GetMaxAnalogTags();
}

int Quellstor::GetMaxOverviewGroups() const
{
    return AnswersOf(type).maxOverviewGroups;
}

int Quellstor::GetMaxPanelBit() const
{
    return IsLargeMemoryModel() ? 10200 : 5000;
}

int Quellstor::GetMaxPanelRegister() const
{
    return IsLargeMemoryModel() ? 1050 : 550;
}

int Quellstor::GetInternalRegisterCount() const
{
    return IsLargeMemoryModel() ? 2200 : 1000;
}

bool Quellstor::UsesStyleBitmaps() const
{
    return Has(type, kStyleBitmaps);
}

bool Quellstor::IsLargeMemoryModel() const
{
    return Has(type, kLargeGraphic);
}

bool Quellstor::SupportsMeters() const
{
    return !Has(type, kNoMeters);
}

int Quellstor::GetMaxPageSize() const
{
    return largeMemory ? 10000 : 4000;
}

int Quellstor::GetMaxTemplateSize() const
{
    return largeMemory ? 5000 : 1000;
}

int Quellstor::GetDefaultGlobalDataAddress() const
{
    return AnswersOf(type).globalDataAddress;
}

bool Quellstor::SupportsAdvancedProtocol() const
{
    return !Has(type, kNoAdvancedProtocols);
}

bool Quellstor::HasRecipes() const
{
    return Has(type, kRecipes);
}

bool Quellstor::HasPageTools() const
{
    return Has(type, kPageTools);
}

bool Quellstor::IsTextPanel() const
{
    return Has(type, kTextPanel);
}

int Quellstor::GetProtocolFamilyBit() const
{
    return AnswersOf(type).protocolFamilyBit;
}

bool Quellstor::IsNotLNPModel() const
{
    return !Has(type, kLNP);
}

bool Quellstor::HasPrinter() const
{
    return Has(type, kPrinter);
}

bool Quellstor::HasSecondPortPage() const
{
    return Has(type, kSecondPortPage);
}

bool Quellstor::HasFilledShapes() const
{
    return Has(type, kFilledShapes);
}

bool Quellstor::IgnoresFunctionKeysByDefault() const
{
    return Has(type, kIgnoreFunctionKeys);
}

int Quellstor::GetOverviewGroupMembers() const
{
    return AnswersOf(type).overviewGroupMembers;
}

bool Quellstor::OpensAsStored() const
{
    return Has(type, kOpensAsStored);
}

int Quellstor::GetConversionType() const
{
    return AnswersOf(type).convertsTo;
}

int Quellstor::GetConversionQuestionId() const
{
    return AnswersOf(type).conversionQuestionId;
}

bool Quellstor::CanBeSavedAs(int otherType) const
{
    return otherType >= 0 && otherType < kTypeCount && (AnswersOf(type).saveAs & (1u << otherType)) != 0;
}

bool Quellstor::PageTakesTemplateRoom() const
{
    return Has(type, kTemplateRoom);
}

bool Quellstor::HasFixedBacklight() const
{
    return Has(type, kFixedBacklight);
}

bool Quellstor::HasTwoKeyRows() const
{
    return Has(type, kTwoKeyRows);
}

bool Quellstor::HasLedKeysFromF5() const
{
    return Has(type, kLedKeysFromF5);
}

bool Quellstor::HasStatusLedPage() const
{
    return !Has(type, kNoStatusLeds);
}

bool Quellstor::HasEightStatusLedKeys() const
{
    return Has(type, kEightStatusLedKeys);
}

int Quellstor::GetTextElementLimit() const
{
    return AnswersOf(type).textElementLimit;
}

int Quellstor::GetTextEditLimit() const
{
    return AnswersOf(type).textEditLimit;
}

std::string Quellstor::GetNewProjectName() const
{
    const int id = AnswersOf(type).newProjectNameId;
    return id ? Str(id) : GetModelName();
}

int Quellstor::GetShortModelCodeId() const
{
    return AnswersOf(type).shortCodeId;
}

int Quellstor::GetSpecialKeyTable() const
{
    if (specialKeys == kSpecialKeys1)
        return 1;
    if (specialKeys == kSpecialKeys2)
        return 2;
    return specialKeys == kSpecialKeys3 ? 3 : 0;
}

int Quellstor::GetGraphToolLevel() const
{
    if (!HasPageTools())
        return 0;
    return 1 + (bitmapSupport ? 1 : 0) + (GetTouchKind() != 0 ? 1 : 0);
}

std::vector<int> NewProjectTypes()
{
    std::vector<std::pair<int, int>> offered;  // entry, type
    for (int type = 0; type < kTypeCount; ++type)
        if (const int entry = AnswersOf(type).newProjectEntry)
            offered.emplace_back(entry, type);
    std::sort(offered.begin(), offered.end());
    std::vector<int> types;
    for (const auto& [entry, type] : offered)
        types.push_back(type);
    return types;
}
