/*
 * Checks Quellstor, the description of a panel type, against a table written out per type: display
 * and touch geometry, font, keys, memory, limits, flags and zoom. Quellstor(type) builds a
 * description from the number alone, while PanelModelOf hands out one shared instance per type.
 * Answers turns every field and answer into one string so that the two can be compared whole.
 * Other tests cover the special-key tables, the keypad dialogs reached through SetKeypadDialogs,
 * the abilities that editors and project opening ask about, the models offered for a new project,
 * and qsGlobals::GetPanelLimit. The numbers 0, 12, 25 and above, and negatives, keep the defaults
 * of no panel type.
 */
#include "plintvlr/db/quellstor.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/qs_globals.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every panel type as the product sheet of each model describes it.
struct TypeCase {
    int type;
    const char* model;
    const char* code;
    int dispW, dispH, touchW, touchH, cellW, cellH;
    const char* font;
    int fkeys;
    int dbSize;
    // These follow the column header below. portMask is compared as a bit mask, and secondPort
    // only as zero or not zero.
    int largeMem, bitmaps, secondPort, portMask, advanced, portPage, contrast, lastSKey, keyString;
    // Comms blocks, pages, tags (used for both the analog and the digital maximum), overview
    // groups, and then the protocol family bit.
    int commsBlocks, pages, tags, ovGroups, familyBit;
    bool recipes;
    // Backlight timeout, contrast levels, handle size and print scale.
    int backlight, contrastLevels, handle, printScale;
    // Zoom before SetZoom(true) and after it.
    float zoom, zoomUp;
};

const char* kF58 = "ANSI Zobrel 5x8";
const char* kF812 = "ANSI Zobrel 8x12";
const char* kF814 = "ANSI Zobrel 8x14";
const char* kF69 = "QS VZKA/MA 6x9";

// Type 12 has no row. Types 6 and 7 share a model name, and so do 19 and 22, 20 and 23, and 21 and
// 24.
const TypeCase kTypes[] = {
    // type model                    code   disp      touch   cell  font  fk dbsize  lm bm 2p mk ad pp ct  S   ks   cb   pg   tags ov  fam rec    bl ctl hs  ps   zoom
    {1, "Quellstor E", "QSK", 256, 48, 0, 0, 6, 8, kF58, 6, 65535, 0, 0, 0, 3, 0, 0, 6, 133, 25, 100, 100, 500, 100, 0, false, 10, 8, 2, 488, 2.0f, 3.0f},
    {2, "Quellstor D+", "QSK", 256, 48, 0, 0, 6, 8, kF58, 6, 65535, 0, 1, 0, 3, 0, 0, 6, 133, 25, 100, 100, 500, 100, 0, false, 10, 8, 2, 488, 2.0f, 3.0f},
    {3, "Quellstor RTCV", "QSC", 192, 48, 16, 16, 6, 8, kF58, 6, 65535, 0, 1, 1, 7, 0, 0, 5, 133, 25, 100, 100, 500, 100, 0, false, 10, 8, 2, 388, 2.0f, 3.0f},
    {4, "Quellstor SWAV", "QSK", 240, 112, 40, 16, 6, 8, kF58, 6, 65535, 0, 1, 0, 3, 0, 0, 5, 133, 25, 100, 100, 500, 100, 0, false, 0, 8, 2, 470, 2.0f, 3.0f},
    {5, "Quellstor SWBV", "QSW", 320, 224, 1, 1, 8, 14, kF814, 6, 107000, 1, 1, 1, 7, 1, 0, 5, 133, 65, 999, 200, 1000, 100, 0, true, 10, 32, 4, 460, 1.0f, 2.0f},
    {6, "Quellstor F Mark 2", "QSH", 640, 168, 0, 0, 8, 12, kF812, 8, 65535, 0, 1, 1, 3, 0, 0, 7, 135, 25, 100, 100, 500, 100, 0, false, 10, 8, 4, 831, 1.0f, 1.2f},
    {7, "Quellstor F Mark 2", "QSH", 640, 168, 0, 0, 8, 12, kF812, 8, 65535, 0, 1, 1, 3, 0, 0, 7, 135, 25, 250, 100, 500, 100, 0, true, 10, 16, 6, 831, 1.0f, 1.2f},
    {8, "Quellstor UXYA/UXYB", "QSW", 640, 464, 1, 1, 8, 14, kF814, 0, 131072, 1, 1, 1, 7, 1, 0, 5, 139, 65, 999, 200, 1000, 120, 0, true, 10, 32, 6, 835, 0.75f, 1.0f},
    {9, "Quellstor RTB", "QSE", 240, 48, 0, 0, 6, 8, kF58, 6, 65535, 0, 1, 1, 7, 1, 0, 5, 133, 25, 100, 100, 500, 100, 8, true, 10, 8, 2, 470, 2.0f, 3.0f},
    {10, "Quellstor UXYC", "QSW", 640, 464, 1, 1, 8, 14, kF814, 24, 131072, 1, 1, 1, 7, 1, 0, 5, 151, 65, 999, 200, 1000, 120, 0, true, 10, 32, 6, 835, 0.75f, 1.0f},
    {11, "Quellstor RTA", "QSD", 240, 48, 0, 0, 6, 8, kF58, 6, 65535, 0, 0, 0, 3, 0, 1, 31, 133, 25, 100, 100, 500, 100, 16, true, 10, 64, 2, 470, 2.0f, 3.0f},
    {13, "UXYA/UXYB Exp-Memory", "QSW", 640, 464, 1, 1, 8, 14, kF814, 0, 204800, 1, 1, 1, 7, 1, 0, 5, 139, 65, 999, 1000, 1000, 120, 0, true, 10, 32, 6, 835, 0.75f, 1.0f},
    {14, "Quellstor SWA Q", "QSE", 240, 112, 40, 16, 6, 8, kF58, 6, 131072, 0, 1, 1, 7, 1, 0, 6, 133, 25, 100, 100, 500, 100, 8, true, 60, 8, 2, 470, 2.0f, 3.0f},
    {15, "Quellstor MA", "QSG", 120, 18, 0, 0, 6, 9, kF69, 5, 32767, 0, 0, 0, 1, 0, 1, 31, 132, 25, 0, 200, 100, 0, 32, true, 10, 64, 2, 319, 3.0f, 5.0f},
    {16, "Quellstor KA", "QSG", 120, 18, 0, 0, 6, 9, kF69, 0, 32767, 0, 0, 0, 1, 0, 1, 31, 131, 25, 0, 200, 100, 0, 32, false, 10, 64, 2, 319, 3.0f, 5.0f},
    {17, "Quellstor MB", "QSG", 120, 18, 0, 0, 6, 9, kF69, 5, 32767, 0, 0, 0, 1, 0, 1, 31, 132, 25, 0, 200, 100, 0, 32, true, 10, 64, 2, 319, 3.0f, 5.0f},
    {18, "Quellstor KB", "QSG", 120, 18, 0, 0, 6, 9, kF69, 0, 32767, 0, 0, 0, 1, 0, 1, 31, 131, 25, 0, 200, 100, 0, 32, false, 10, 64, 2, 319, 3.0f, 5.0f},
    {19, "Quellstor LA", "QSG", 96, 18, 0, 0, 6, 9, kF69, 6, 32767, 0, 0, 0, 1, 0, 0, 31, 133, 25, 0, 200, 100, 0, 64, false, 10, 64, 2, 255, 3.0f, 5.0f},
    {20, "Quellstor NA", "QSG", 96, 36, 0, 0, 6, 9, kF69, 8, 32767, 0, 0, 0, 1, 0, 0, 31, 135, 25, 0, 200, 100, 0, 64, false, 10, 64, 2, 255, 3.0f, 5.0f},
    {21, "Quellstor PA", "QSG", 120, 36, 0, 0, 6, 9, kF69, 8, 32767, 0, 0, 0, 1, 0, 0, 31, 135, 25, 0, 200, 100, 0, 64, false, 10, 64, 2, 319, 3.0f, 5.0f},
    {22, "Quellstor LA", "QSG", 96, 18, 0, 0, 6, 9, kF69, 6, 32767, 0, 0, 0, 1, 0, 0, 31, 133, 25, 0, 200, 100, 0, 128, false, 10, 64, 2, 255, 3.0f, 5.0f},
    {23, "Quellstor NA", "QSG", 96, 36, 0, 0, 6, 9, kF69, 8, 32767, 0, 0, 0, 1, 0, 0, 31, 135, 25, 0, 200, 100, 0, 128, false, 10, 64, 2, 255, 3.0f, 5.0f},
    {24, "Quellstor PA", "QSG", 120, 36, 0, 0, 6, 9, kF69, 8, 32767, 0, 0, 0, 1, 0, 0, 31, 135, 25, 0, 200, 100, 0, 128, false, 10, 64, 2, 319, 3.0f, 5.0f},
};

bool In(int type, std::initializer_list<int> set)
{
    for (int t : set)
        if (t == type)
            return true;
    return false;
}

// Every field and answer of a model but its number, as one text.
std::string Answers(const Quellstor& qs)
{
    // Some flags are written without separators, so the string only serves for comparing equal or
    // not; it is never parsed.
    std::ostringstream out;
    out << qs.displayWidth << ' ' << qs.displayHeight << ' ' << qs.touchCellWidth << ' ' << qs.touchCellHeight << ' '
        << qs.charCellWidth << ' ' << qs.charCellHeight << ' ' << qs.fontName << ' ' << qs.displayOriginX << ' '
        << qs.displayOriginY << ' ' << qs.functionKeyCount << ' ' << qs.zoomFactor << ' ' << qs.zoomFlag << ' '
        << int(qs.largeMemory) << ' ' << int(qs.bitmapSupport) << ' ' << int(qs.portPageFlag) << ' '
        << int(qs.secondPort) << ' ' << qs.portMask << ' ' << int(qs.advancedProtocol) << ' ' << qs.GetTypeCode()
        << ' ' << qs.GetModelName() << ' ' << qs.GetDefaultContrast() << ' ' << qs.GetDatabaseSize() << ' '
        << qs.specialKeys << ' ' << qs.GetLastSKeyCode() << ' ' << qs.GetMaxKeyStringLength() << ' '
        << qs.GetTouchKind() << ' ' << qs.IsLargeDisplay() << qs.IsRTCV() << ' ' << qs.GetKeyLabelLength() << ' '
        << qs.GetHandleSize() << ' ' << qs.GetDefaultTouchSize().cx << 'x' << qs.GetDefaultTouchSize().cy << ' '
        << qs.GetMaxBitmapSize().cx << 'x' << qs.GetMaxBitmapSize().cy << ' ' << qs.GetContrastLevels() << ' '
        << qs.GetPrintScale() << ' ' << qs.GetDefaultBacklightTimeout() << ' ' << qs.GetMaxCommsBlocks() << ' '
        << qs.GetMaxPages() << ' ' << qs.GetMaxAnalogTags() << ' ' << qs.GetMaxDigitalTags() << ' '
        << qs.GetMaxOverviewGroups() << ' ' << qs.GetMaxPanelBit() << ' ' << qs.GetMaxPanelRegister() << ' '
        << qs.GetInternalRegisterCount() << ' ' << qs.UsesStyleBitmaps() << qs.IsLargeMemoryModel()
        << qs.SupportsMeters() << ' ' << qs.GetMaxPageSize() << ' ' << qs.GetMaxTemplateSize() << ' '
        << qs.GetDefaultGlobalDataAddress() << ' ' << qs.SupportsAdvancedProtocol() << qs.HasRecipes()
        << qs.IsTextPanel() << qs.IsNotLNPModel() << qs.HasPageTools() << ' ' << qs.GetProtocolFamilyBit();
    return out.str();
}

TEST(QuellstorTest, EveryPanelTypeAsDescribed)
{
    for (const TypeCase& c : kTypes) {
        SCOPED_TRACE("panel type " + std::to_string(c.type));
        Quellstor qs(c.type);
        // For these four types the bit, register and internal-register limits are higher and the
        // global data address is 0xD000.
        const bool large = In(c.type, {5, 8, 10, 13});
        const bool text = c.type >= 15;

        EXPECT_EQ(qs.type, c.type);
        EXPECT_EQ(qs.GetModelName(), c.model);
        EXPECT_EQ(qs.GetTypeCode(), c.code);
        EXPECT_EQ(qs.displayWidth, c.dispW);
        EXPECT_EQ(qs.displayHeight, c.dispH);
        EXPECT_EQ(qs.touchCellWidth, c.touchW);
        EXPECT_EQ(qs.touchCellHeight, c.touchH);
        EXPECT_EQ(qs.charCellWidth, c.cellW);
        EXPECT_EQ(qs.charCellHeight, c.cellH);
        EXPECT_STREQ(qs.fontName, c.font);
        EXPECT_EQ(qs.functionKeyCount, c.fkeys);
        EXPECT_EQ(qs.GetDatabaseSize(), c.dbSize);
        EXPECT_EQ(qs.largeMemory, c.largeMem);
        EXPECT_EQ(qs.bitmapSupport, c.bitmaps);
        EXPECT_EQ(qs.HasSecondPort(), c.secondPort != 0);
        EXPECT_EQ(qs.GetPortMask(), static_cast<std::uint32_t>(c.portMask));
        EXPECT_EQ(qs.advancedProtocol, c.advanced);
        EXPECT_EQ(qs.portPageFlag, c.portPage);
        EXPECT_EQ(qs.GetDefaultContrast(), c.contrast);
        EXPECT_EQ(qs.GetLastSKeyCode(), c.lastSKey);
        EXPECT_EQ(qs.GetMaxKeyStringLength(), c.keyString);

        EXPECT_EQ(qs.GetMaxCommsBlocks(), c.commsBlocks);
        EXPECT_EQ(qs.GetMaxPages(), c.pages);
        EXPECT_EQ(qs.GetMaxAnalogTags(), c.tags);
        EXPECT_EQ(qs.GetMaxDigitalTags(), c.tags);
        EXPECT_EQ(qs.GetMaxOverviewGroups(), c.ovGroups);
        // For example, type 8 allows 10200 bits, 1050 registers and 2200 internal registers, while
        // type 14 allows 5000, 550 and 1000.
        EXPECT_EQ(qs.GetMaxPanelBit(), large ? 10200 : 5000);
        EXPECT_EQ(qs.GetMaxPanelRegister(), large ? 1050 : 550);
        EXPECT_EQ(qs.GetInternalRegisterCount(), large ? 2200 : 1000);
        EXPECT_EQ(qs.GetMaxPageSize(), c.largeMem ? 10000 : 4000);
        EXPECT_EQ(qs.GetMaxTemplateSize(), c.largeMem ? 5000 : 1000);

        EXPECT_EQ(qs.GetProtocolFamilyBit(), c.familyBit);
        EXPECT_EQ(qs.HasRecipes(), c.recipes);
        EXPECT_EQ(qs.IsTextPanel(), text);
        EXPECT_EQ(qs.IsGraphicPanel(), !text);
        EXPECT_EQ(qs.IsLargeMemoryModel(), large);
        EXPECT_EQ(qs.IsLargeDisplay(), In(c.type, {5, 6, 7, 8, 10, 13}));
        EXPECT_EQ(qs.IsRTCV(), c.type == 3);
        EXPECT_EQ(qs.IsNotLNPModel(), c.type < 19);
        EXPECT_EQ(qs.UsesStyleBitmaps(), In(c.type, {4, 5, 8, 10, 13, 14}));
        EXPECT_EQ(qs.SupportsMeters(), !(In(c.type, {1, 2, 3, 11}) || text));
        EXPECT_EQ(qs.SupportsAdvancedProtocol(), !In(c.type, {1, 2, 4}));
        EXPECT_EQ(qs.GetKeyLabelLength(), In(c.type, {6, 7}) ? 9 : 5);
        // For example, type 8 answers 0xD000, type 9 answers 0x4000 and type 1 answers 0.
        EXPECT_EQ(qs.GetDefaultGlobalDataAddress(), large ? 0xD000 : In(c.type, {9, 14}) ? 0x4000 : 0);
        EXPECT_EQ(qs.GetDefaultBacklightTimeout(), c.backlight);
        EXPECT_EQ(qs.GetContrastLevels(), c.contrastLevels);
        EXPECT_EQ(qs.GetHandleSize(), c.handle);
        EXPECT_EQ(qs.GetPrintScale(), c.printScale);
        // The answer is 0 without touch and 1 where the touch cell is 1 wide (types 5, 8, 10 and
        // 13). It is 2 where the cell has a real size (types 3, 4 and 14).
        EXPECT_EQ(qs.GetTouchKind(), c.touchW == 0 ? 0 : c.touchW == 1 ? 1 : 2);

        EXPECT_FLOAT_EQ(qs.zoomFactor, c.zoom);
        EXPECT_FALSE(qs.zoomFlag);
        // SetZoom(true) moves the factor to the second value, for example from 0.75 to 1.0 for
        // type 8, and sets zoomFlag.
        qs.SetZoom(true);
        EXPECT_FLOAT_EQ(qs.zoomFactor, c.zoomUp);
        EXPECT_TRUE(qs.zoomFlag);

        const PanelSize bitmap = qs.GetMaxBitmapSize();
        // Types 8, 10 and 13 lose four rows (640x460). Other bitmap types get the full display,
        // and types without bitmaps answer 0x0.
        if (c.bitmaps)
            EXPECT_EQ(bitmap, (PanelSize{c.dispW, In(c.type, {8, 10, 13}) ? c.dispH - 4 : c.dispH}));
        else
            EXPECT_EQ(bitmap, (PanelSize{0, 0}));

        char buffer[8];
        // An 8-byte buffer keeps seven characters and the NUL, so "Quellstor KA" becomes
        // "Quellst".
        qs.GetModelName(buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), std::string(c.model).substr(0, 7));
    }
}

TEST(QuellstorTest, TouchSizesAndSpecialKeys)
{
    // Where the touch cell has a real size, the default touch size equals it. Types 5 and 13 have
    // 1x1 cells and answer 32x16 and 64x32. Type 9 has no touch and answers 0x0.
    EXPECT_EQ(Quellstor(3).GetDefaultTouchSize(), (PanelSize{16, 16}));
    EXPECT_EQ(Quellstor(14).GetDefaultTouchSize(), (PanelSize{40, 16}));
    EXPECT_EQ(Quellstor(5).GetDefaultTouchSize(), (PanelSize{32, 16}));
    EXPECT_EQ(Quellstor(13).GetDefaultTouchSize(), (PanelSize{64, 32}));
    EXPECT_EQ(Quellstor(9).GetDefaultTouchSize(), (PanelSize{0, 0}));

    const std::vector<int> table1 = {160, 161, 162, 164, 165, 166, 167, 168, 169, 172, 173};
    const std::vector<int> table2 = {160, 161, 168, 164, 166, 162, 169, 163, 175, 172, 173};
    const std::vector<int> table3 = {160, 161, 162, 163, 170, 164, 165, 168, 169, 172, 173};
    // Copies the first kSpecialKeyCount entries of the type's key table, which the tables below
    // show to be 11.
    auto keys = [](int type) {
        const int* k = Quellstor(type).specialKeys;
        return std::vector<int>(k, k + kSpecialKeyCount);
    };
    // Table 1 serves types 6 and 7, and table 2 serves 5, 8, 10 and 13. The rest use table 3, as
    // GetSpecialKeyTable confirms in a later test.
    EXPECT_EQ(keys(6), table1);
    EXPECT_EQ(keys(7), table1);
    EXPECT_EQ(keys(10), table2);
    EXPECT_EQ(keys(5), table2);
    EXPECT_EQ(keys(14), table3);
    EXPECT_EQ(keys(24), table3);
}

TEST(QuellstorTest, NoPanelTypeKeepsTheDefaults)
{
    // None of these numbers has a row, so every field keeps its default.
    for (int type : {0, 12, 25, -3}) {
        Quellstor qs(type);
        EXPECT_EQ(qs.GetDatabaseSize(), 0);
        EXPECT_EQ(qs.displayWidth, 0);
        EXPECT_EQ(qs.functionKeyCount, 6);
        EXPECT_EQ(qs.largeMemory, 1);
        EXPECT_EQ(qs.GetPortMask(), 7u);
        EXPECT_EQ(qs.GetModelName(), "");
        // A null table here means callers cannot index specialKeys without checking it first.
        EXPECT_EQ(qs.specialKeys, nullptr);
    }
}

TEST(QuellstorTest, EveryTypeHasOneModelThatNeverChanges)
{
    // One model for each row of the table, answering as a record made from
    // its number.
    for (int type = 0; type <= 24; ++type) {
        SCOPED_TRACE("panel type " + std::to_string(type));
        const Quellstor& model = PanelModelOf(type);
        // Each call gives the same address, so there is one instance per type.
        EXPECT_EQ(&PanelModelOf(type), &model);
        EXPECT_EQ(model.type, type);
        EXPECT_EQ(Answers(model), Answers(Quellstor(type)));
    }
    // Types 9 and 14 share family bit 8 but are still separate instances.
    EXPECT_NE(&PanelModelOf(9), &PanelModelOf(14));

    // A number the table does not know answers as no panel type, and what
    // it was given stays as it was, whatever is asked next.
    const Quellstor& first = PanelModelOf(40);
    const int number = first.type;
    const std::string answers = Answers(first);
    EXPECT_EQ(answers, Answers(Quellstor(40)));
    const Quellstor& second = PanelModelOf(-3);
    EXPECT_EQ(Answers(second), Answers(Quellstor(-3)));
    EXPECT_EQ(Answers(PanelModelOf(25)), Answers(Quellstor(25)));
    EXPECT_EQ(first.type, number);
    EXPECT_EQ(Answers(first), answers);
}

class RecordingKeypads : public KeypadDialogs {
public:
    struct Call {
        bool textPanel;
        std::string caption;
        bool touch;
        bool option;
        int first;
        int sKeys;
    };
    void RunTextPanelKeypad(HWND, const std::string& caption, const int* keys, int sKeys) override
    {
        // Text panels record keys[0], and other panels record keys[4].
        calls.push_back({true, caption, false, false, keys[0], sKeys});
    }
    void RunPanelKeypad(HWND, const std::string& caption, bool touch, bool option, const int* keys,
                        int sKeys) override
    {
        calls.push_back({false, caption, touch, option, keys[4], sKeys});
    }
    std::vector<Call> calls;
};

TEST(QuellstorTest, KeypadQueryChoosesTheDialogAndItsKeys)
{
    RecordingKeypads keypads;
    SetKeypadDialogs(&keypads);
    // The calls, in order: a text panel, a touch panel, type 14 with each flag value, a panel
    // without touch, and no type.
    Quellstor(16).ShowKeypadDialog(nullptr, false);
    Quellstor(10).ShowKeypadDialog(nullptr, false);
    Quellstor(14).ShowKeypadDialog(nullptr, false);
    Quellstor(14).ShowKeypadDialog(nullptr, true);
    Quellstor(9).ShowKeypadDialog(nullptr, false);
    Quellstor(12).ShowKeypadDialog(nullptr, false);  // no panel type: nothing
    // Cleared because `keypads` goes out of scope when the test ends.
    SetKeypadDialogs(nullptr);

    ASSERT_EQ(keypads.calls.size(), 5u);
    EXPECT_TRUE(keypads.calls[0].textPanel);
    EXPECT_EQ(keypads.calls[0].caption, "Quellstor KA");
    EXPECT_EQ(keypads.calls[0].sKeys, 0);
    EXPECT_FALSE(keypads.calls[1].textPanel);
    EXPECT_EQ(keypads.calls[1].caption, "Quellstor UXYC");
    EXPECT_EQ(keypads.calls[1].sKeys, 20);
    EXPECT_TRUE(keypads.calls[1].touch);
    EXPECT_FALSE(keypads.calls[1].option);
    EXPECT_EQ(keypads.calls[1].first, 166);  // fifth key of table 2
    // For type 14, passing false sets the option flag and passing true clears it.
    EXPECT_TRUE(keypads.calls[2].option);
    EXPECT_TRUE(keypads.calls[2].touch);
    EXPECT_FALSE(keypads.calls[3].option);
    EXPECT_TRUE(keypads.calls[4].option);
    EXPECT_FALSE(keypads.calls[4].touch);
    // Type 9 has no touch, and it is given two special keys.
    EXPECT_EQ(keypads.calls[4].sKeys, 2);
}

// What the editors and the opening of a project ask of a type, written out
// per type from the product sheets, so that no type gains or loses one.
TEST(QuellstorTest, WhatEachTypeOffersTheEditorsAndTheOpening)
{
    // The range goes one past each end and includes 12, so numbers that are no type are checked as
    // well.
    for (int type = -1; type <= 26; ++type) {
        SCOPED_TRACE("panel type " + std::to_string(type));
        const Quellstor& qs = PanelModelOf(type);
        const bool q = In(type, {9, 14});
        EXPECT_EQ(qs.HasPrinter(), q);
        EXPECT_EQ(qs.HasSecondPortPage(), q);
        EXPECT_EQ(qs.HasFilledShapes(), q);
        EXPECT_EQ(qs.IgnoresFunctionKeysByDefault(), type == 14);
        EXPECT_EQ(qs.GetOverviewGroupMembers(), type == 14 ? 10 : 5);
        EXPECT_EQ(qs.OpensAsStored(), In(type, {9, 11}) || (type >= 14 && type <= 24));
        // Only 1 (to 11), 2 (to 9), 4 and 7 (both to 14) name a conversion type. Every other
        // number answers 0.
        const int convertsTo = type == 1 ? 11 : type == 2 ? 9 : In(type, {4, 7}) ? 14 : 0;
        EXPECT_EQ(qs.GetConversionType(), convertsTo);
        // Only 9, 11 and 14 have a question. Str turns its id into the text.
        const char* question = type == 9 ? "RTB?" : type == 11 ? "RTA?" : type == 14 ? "SWAQ?" : nullptr;
        if (question)
            EXPECT_STREQ(Str(qs.GetConversionQuestionId()), question);
        else
            EXPECT_EQ(qs.GetConversionQuestionId(), 0);
        EXPECT_EQ(qs.PageTakesTemplateRoom(), In(type, {6, 7}));
        EXPECT_EQ(qs.HasFixedBacklight(), type == 14);
        EXPECT_EQ(qs.HasTwoKeyRows(), In(type, {20, 23}));
        EXPECT_EQ(qs.HasLedKeysFromF5(), In(type, {20, 23}));
        // Every number has the status LED page except 16, 18, 19 and 22, including numbers that
        // are no type.
        EXPECT_EQ(qs.HasStatusLedPage(), !In(type, {16, 18, 19, 22}));
        EXPECT_EQ(qs.HasEightStatusLedKeys(), In(type, {21, 24}));
        EXPECT_EQ(qs.GetGraphToolLevel(), type == 11 ? 1 : type == 9 ? 2 : type == 14 ? 3 : 0);
        const bool known = type >= 1 && type <= 24 && type != 12;
        EXPECT_EQ(qs.GetSpecialKeyTable(),
                  In(type, {6, 7}) ? 1 : In(type, {5, 8, 10, 13}) ? 2 : known ? 3 : 0);
        const bool narrow = In(type, {19, 20, 22, 23});
        // Types 15–18 limit text elements to 20 and edits to 21. The narrow types 19, 20, 22 and
        // 23 limit them to 16 and 17. Types 21 and 24 have no element limit (-1) but limit edits
        // to 21. Graphic types answer -1 and 0.
        EXPECT_EQ(qs.GetTextElementLimit(), type >= 15 && type <= 18 ? 20 : narrow ? 16 : -1);
        EXPECT_EQ(qs.GetTextEditLimit(), type >= 15 && type <= 24 ? (narrow ? 17 : 21) : 0);
        // Every project may become a Quellstor SWA Q; nothing becomes what is
        // no panel type.
        EXPECT_TRUE(qs.CanBeSavedAs(14));
        for (int other : {-1, 0, 12, 25, 40})
            EXPECT_FALSE(qs.CanBeSavedAs(other));
    }
    // Other targets are allowed per pair: 11 may be saved as 9 but not the reverse, and 19 as 22.
    // 20 may not be saved as 15, nor 4 as 9.
    EXPECT_TRUE(Quellstor(11).CanBeSavedAs(9));
    EXPECT_FALSE(Quellstor(9).CanBeSavedAs(11));
    EXPECT_TRUE(Quellstor(19).CanBeSavedAs(22));
    EXPECT_FALSE(Quellstor(20).CanBeSavedAs(15));
    EXPECT_FALSE(Quellstor(4).CanBeSavedAs(9));
}

TEST(QuellstorTest, NewProjectOffersTheModelsInItsOrderUnderItsNames)
{
    const struct {
        int type;
        const char* name;
    } offered[] = {
        {14, "Quellstor SWA Q"}, {9, "Quellstor RTB"}, {11, "Quellstor RTA"}, {24, "Quellstor PB"},
        {21, "Quellstor PA"},    {23, "Quellstor NB"}, {20, "Quellstor NA"},  {17, "Quellstor MB"},
        {15, "Quellstor MA"},    {22, "Quellstor LB"}, {19, "Quellstor LA"},  {18, "Quellstor KB"},
        {16, "Quellstor KA"},
    };
    // Thirteen types are offered, newest first. Types 22, 23 and 24 are offered under their
    // second-revision names.
    const std::vector<int> types = NewProjectTypes();
    ASSERT_EQ(types.size(), std::size(offered));
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i], offered[i].type) << "entry " << i + 1;
        EXPECT_EQ(PanelModelOf(offered[i].type).GetNewProjectName(), offered[i].name);
    }
    // The second revisions keep the model names of the first.
    EXPECT_EQ(PanelModelOf(24).GetModelName(), "Quellstor PA");
    EXPECT_EQ(PanelModelOf(22).GetModelName(), "Quellstor LA");
}

TEST(QuellstorTest, PanelLimitsByKind)
{
    // The values match the type table. Kind 0 gives comms blocks (999 for type 13) and kind 1
    // gives pages (1000). Kinds 2 and 3 give the tag counts (500 for type 14, 100 for 16), and
    // kind 4 gives overview groups (0 for 16). Kind 7 gives the register maximum, kind 8 the
    // internal registers and kind 9 the bit maximum.
    EXPECT_EQ(qsGlobals::GetPanelLimit(16, 4), 0);
    EXPECT_EQ(qsGlobals::GetPanelLimit(13, 0), 999);
    EXPECT_EQ(qsGlobals::GetPanelLimit(13, 1), 1000);
    EXPECT_EQ(qsGlobals::GetPanelLimit(14, 2), 500);
    EXPECT_EQ(qsGlobals::GetPanelLimit(16, 3), 100);
    EXPECT_EQ(qsGlobals::GetPanelLimit(8, 7), 1050);
    EXPECT_EQ(qsGlobals::GetPanelLimit(9, 8), 1000);
    EXPECT_EQ(qsGlobals::GetPanelLimit(10, 9), 10200);
    // Kinds 5, 6, 10 and 11 do not depend on the type, even for 12 and 30, which are no panel
    // types.
    for (int type : {5, 12, 16, 30}) {
        EXPECT_EQ(qsGlobals::GetPanelLimit(type, 6), 100);
        EXPECT_EQ(qsGlobals::GetPanelLimit(type, 10), 1);
        EXPECT_EQ(qsGlobals::GetPanelLimit(type, 5), 1);
        EXPECT_EQ(qsGlobals::GetPanelLimit(type, 11), 1);
    }
}

}  // namespace
