// Element kinds as the page editor takes them from their descriptions: every
// registered kind has its pictures and cursors, the tools are the frame's
// tool commands, and a kind registered from this file alone (a stand-in with
// a code byte no record uses) is placed by its tool, saved and read back byte
// for byte, shown with its picture in the z-order dialog and on the graphics
// tool bar, limited per page, and cannot be registered twice.

#include "plintvlr/pageedit/ui/tests/draw_window_fixture.h"

#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/pageedit/ui/canvas_cursors.h"
#include "plintvlr/pageedit/ui/zorder_dlg.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/mdi_hosts.h"
#include "plintvlr/shell/tool_items.h"
#include "platform/ui/button_gadget.h"
#include "platform/ui/resources.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <typeinfo>

namespace {

// --- The stand-in kind ----------------------------------------------------------

constexpr std::uint8_t kStandInCode = 0x3B;
constexpr UINT kStandInTool = 4711;
// A second stand-in, registered only once a graphics bar stands.
constexpr std::uint8_t kLateCode = 0x3C;
constexpr UINT kLateTool = 4712;
constexpr int kStandInsPerPage = 2;

// Its record: the code byte, then left, top, right and bottom in pixels.
class StandInElem : public SizeRect {
public:
    StandInElem() = default;
    StandInElem(const TPoint& a, const TPoint& b) : SizeRect(a, b) {}

    std::unique_ptr<SizeRect> Clone() const override { return std::make_unique<StandInElem>(*this); }
    std::string GetTypeName() const override { return "standin"; }
    bool ReadRecord(RecordReader& in) override
    {
        std::uint8_t code = 0;
        std::uint16_t side[4] = {};
        if (!in.ReadByte(code))
            return false;
        for (std::uint16_t& value : side) {
            if (!in.ReadWord(value))
                return false;
        }
        SetRect({side[0] * 20, side[1] * 20, side[2] * 20, side[3] * 20});
        return true;
    }
    bool WriteRecord(RecordWriter& out) const override
    {
        const TRect& r = GetRect();
        return out.WriteByte(kStandInCode) && out.WriteWord(static_cast<std::uint16_t>(r.left / 20)) &&
               out.WriteWord(static_cast<std::uint16_t>(r.top / 20)) &&
               out.WriteWord(static_cast<std::uint16_t>(r.right / 20)) &&
               out.WriteWord(static_cast<std::uint16_t>(r.bottom / 20));
    }
};

// A 16 x 16 picture: a black frame on white.
std::string FramePicture(const char* name)
{
    std::string xpm = "/* XPM */\nstatic const char* " + std::string(name) + "[] = {\n\"16 16 2 1\",\n";
    xpm += "\"  c #FFFFFF\",\n\". c #000000\",\n";
    for (int y = 0; y < 16; ++y) {
        std::string row(16, ' ');
        for (int x = 0; x < 16; ++x) {
            if (x == 0 || y == 0 || x == 15 || y == 15)
                row[static_cast<std::size_t>(x)] = '.';
        }
        xpm += "\"" + row + "\"" + (y < 15 ? ",\n" : "\n");
    }
    return xpm + "};\n";
}

const std::string kPicture = FramePicture("standin");
const std::string kCursor = FramePicture("standincur");
const std::string kToolPicture = FramePicture("tool4711");
const EmbeddedFile kPictures[] = {
    {"standin.xpm", reinterpret_cast<const unsigned char*>(kPicture.data()), kPicture.size()}};
const EmbeddedFile kToolBarPictures[] = {
    {"tool4711.xpm", reinterpret_cast<const unsigned char*>(kToolPicture.data()), kToolPicture.size()},
    {"tool4712.xpm", reinterpret_cast<const unsigned char*>(kToolPicture.data()), kToolPicture.size()}};
const EmbeddedFile kCursors[] = {
    {"standincur.xpm", reinterpret_cast<const unsigned char*>(kCursor.data()), kCursor.size()}};

int g_built = 0;

ElementKind StandInKind()
{
    ElementKind kind;
    kind.name = "stand-in";
    kind.type = typeid(StandInElem);
    kind.codes = {kStandInCode};
    kind.read = [](const ElementReadContext&) { return std::make_unique<StandInElem>(); };
    kind.tools = {{kStandInTool, "standincur", ToolPanels::Touch, [](const ElementPlacement& p) {
                       ++g_built;
                       return std::make_unique<StandInElem>(p.a, p.b);
                   }}};
    kind.typeNames = {"standin"};
    kind.pictures = kPictures;
    kind.cursors = kCursors;
    // On the bar after the push button, with a picture of its own.
    kind.tools[0].barGroup = 3;
    kind.tools[0].barPlace = 195;
    kind.toolBarPictures = kToolBarPictures;
    kind.maxPerPage = kStandInsPerPage;
    kind.tooMany = {kStrApplicationMessage, kStrApplicationMessage, MB_ICONSTOP};
    return kind;
}

// Registered after the program's own kinds, as a new kind's registration
// would stand anywhere in the start-up list.
const bool kStandInRegistered = RegisterElementKind(StandInKind());

bool CursorHasPicture(const std::string& name)
{
    SetCursor(LoadCursor(nullptr, TResId(name.c_str())));
    const QCursor* shown = QGuiApplication::overrideCursor();
    const bool has = shown && !shown->pixmap().isNull();
    SetCursor(nullptr);
    return has;
}

class ElementKindsTest : public CanvasFixture {
protected:
    StandInElem* LastStandIn()
    {
        const SizeRectArray& elements = Model().GetElements();
        return elements.IsEmpty() ? nullptr : dynamic_cast<StandInElem*>(elements[elements.Count() - 1]);
    }
};

// --- Every kind -----------------------------------------------------------------

TEST(ElementKinds, EveryKindHasItsPicturesAndEveryToolItsCursor)
{
    ASSERT_TRUE(kStandInRegistered);
    RegisterZOrderResources();
    RegisterCanvasCursors();
    RegisterToolBarPictures();
    for (const auto& kind : ElementKinds()) {
        SCOPED_TRACE(kind->name);
        EXPECT_FALSE(kind->typeNames.empty());
        for (const std::string& word : kind->typeNames)
            EXPECT_TRUE(LoadDibResource(nullptr, TResId(word.c_str())).IsOK()) << "no picture " << word;
        for (const ElementTool& tool : kind->tools) {
            EXPECT_TRUE(CursorHasPicture(tool.cursor)) << "no cursor " << tool.cursor;
            if (tool.barGroup >= 0) {
                EXPECT_TRUE(LoadDibResource(nullptr, TResId(static_cast<int>(tool.id))).IsOK())
                    << "no tool bar picture " << tool.id;
            }
        }
    }
}

TEST(ElementKinds, TheToolsAreTheFrameToolCommands)
{
    std::set<UINT> tools;
    for (const auto& kind : ElementKinds()) {
        for (const ElementTool& tool : kind->tools) {
            EXPECT_TRUE(tools.insert(tool.id).second) << tool.id;
            EXPECT_TRUE(tool.place || tool.id == CM_ADDLINES) << tool.id << " places nothing";
        }
    }
    tools.erase(kStandInTool);
    tools.erase(kLateTool);
    const std::set<UINT> expected = {CM_ADDTEXT,    CM_ADDTAGDISPLAY,       DrawWindow::kDigitalTagDisplayTool,
                                     CM_ADDDRIVEOUT, CM_ADDMESSAGE,          CM_ADDLINES,
                                     CM_ADDFRAME,   CM_ADDCIRCLE,           CM_ADDRECTANGLE,
                                     CM_ADDBITMAP,  CM_ADDTREND,            CM_ADDMETER,
                                     CM_ADDTRENDRECORDER, CM_ADDTOUCHREGION, CM_ADDPUSHBUTTON};
    EXPECT_EQ(tools, expected);
}

// --- The stand-in -----------------------------------------------------------------

TEST(ElementKinds, ASecondRegistrationOfACodeOrClassIsRefused)
{
    ASSERT_TRUE(kStandInRegistered);
    const std::size_t kinds = ElementKinds().size();
    const std::size_t refused = RefusedElementKinds().size();

    // The same description again: its class, code and tool are taken.
    EXPECT_FALSE(RegisterElementKind(StandInKind()));
    // Another class on the stand-in's code.
    struct Other : SizeRect {};
    ElementKind sameCode;
    sameCode.name = "same code";
    sameCode.type = typeid(Other);
    sameCode.codes = {kStandInCode};
    sameCode.read = [](const ElementReadContext&) { return std::make_unique<Other>(); };
    EXPECT_FALSE(RegisterElementKind(sameCode));
    // Codes that are the page record's own are no element's.
    for (std::uint8_t code : {kPageEndCode, kFieldRecordCode, kCommsBlockEntryCode, kBackgroundEntryCode}) {
        ElementKind reserved = sameCode;
        reserved.codes = {code};
        EXPECT_FALSE(RegisterElementKind(reserved)) << int(code);
    }

    EXPECT_EQ(ElementKinds().size(), kinds);
    ASSERT_EQ(RefusedElementKinds().size(), refused + 6);
    EXPECT_NE(RefusedElementKinds()[refused].find("stand-in"), std::string::npos);
    // The first registration still reads the code.
    EXPECT_EQ(FindKindByCode(kStandInCode)->type, std::type_index(typeid(StandInElem)));
    EXPECT_EQ(FindKindByCode(kStandInCode | kElementCodeFlag)->type, std::type_index(typeid(StandInElem)));
}

TEST_F(ElementKindsTest, TheCanvasPlacesTheStandInWithItsToolAndThePageKeepsItsBytes)
{
    DrawWindow& canvas = OpenCanvas(14);
    canvas.SendMessage(WM_COMMAND, kStandInTool, 0);
    EXPECT_STREQ(canvas.GetCursorName(), "standincur");
    canvas.PlaceElement(TPoint(200, 400), TPoint(600, 800));
    StandInElem* placed = LastStandIn();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetRect(), TRect(200, 400, 600, 800));
    EXPECT_TRUE(Model().IsModified());

    // Key 7, the stand-in (10, 20, 30, 40 pixels), the end byte.
    const std::string stored = "07 00 3B 0A 00 14 00 1E 00 28 00 00";
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 7));
    EXPECT_EQ(StoredPage(7), stored);
    Model().LoadPage(SizeRectManager::kPageMode, 7);
    ASSERT_NE(LastStandIn(), nullptr);
    EXPECT_EQ(LastStandIn()->GetRect(), TRect(200, 400, 600, 800));
    Model().SetModified();
    ASSERT_TRUE(Model().SavePage(SizeRectManager::kPageMode, 7));
    EXPECT_EQ(StoredPage(7), stored);

    // Beside other kinds, and with bit 6 of its code set, it reads back too.
    const std::string mixed = "08 00 7B 01 00 02 00 03 00 04 00 3B 0A 00 14 00 1E 00 28 00 00";
    EXPECT_EQ(RoundTrip(Model(), 8, mixed), "08 00 3B 01 00 02 00 03 00 04 00 3B 0A 00 14 00 1E 00 28 00 00");
}

TEST_F(ElementKindsTest, TheStandInsLimitIsCheckedBeforeAnythingIsBuilt)
{
    DrawWindow& canvas = OpenCanvas(14);
    for (int i = 0; i < kStandInsPerPage; ++i)
        Model().AddElement(std::make_unique<StandInElem>(TPoint(i * 400, 0), TPoint(i * 400 + 300, 300)));
    Model().SetModified(false);
    g_built = 0;
    canvas.SendMessage(WM_COMMAND, kStandInTool, 0);
    prompts_.Answer(IDOK);
    canvas.PlaceElement(TPoint(2000, 2000), TPoint(3000, 3000));
    EXPECT_EQ(g_built, 0);
    EXPECT_EQ(Model().GetElements().Count(), kStandInsPerPage);
    EXPECT_FALSE(Model().IsModified());
    ASSERT_EQ(prompts_.Shown().size(), 1u);
    EXPECT_EQ(prompts_.Shown()[0].text, Str(kStrApplicationMessage));
    EXPECT_EQ(prompts_.Shown()[0].flags & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));

    // Its tool is a touch panel's only.
    EXPECT_TRUE(canvas.IsToolEnabled(kStandInTool));
    EXPECT_FALSE(OpenCanvas(9).IsToolEnabled(kStandInTool));
}

// The button of `tool` in the bar's group, or null.
const TButtonGadget* ToolButton(const TGraphToolBar& bar, int group, UINT tool)
{
    for (const TGadget* gadget : bar.GetGroup(group)) {
        if (gadget->GetId() == static_cast<int>(tool))
            return dynamic_cast<const TButtonGadget*>(gadget);
    }
    return nullptr;
}

TEST_F(ElementKindsTest, TheGraphicsBarShowsTheStandInsToolWithItsPicture)
{
    RegisterPageCanvasCommands();
    RegisterToolBarPictures();
    TGraphToolBar bar(nullptr);
    bar.SetToolLevel(3, true);
    const TButtonGadget* button = ToolButton(bar, 3, kStandInTool);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(bar.GetGroup(3).back(), button) << "after the push button";
    EXPECT_EQ(button->GetGadgetWindow(), &bar);
    EXPECT_EQ(button->GetGlyph().Id(), static_cast<int>(kStandInTool));
    const TDib picture = LoadDibResource(nullptr, button->GetGlyph());
    ASSERT_TRUE(picture.IsOK());
    EXPECT_EQ(picture.Width(), 16);

    // A kind registered once the bar stands joins it where its place says,
    // on the bar at the level shown, with its own picture.
    ElementKind late = StandInKind();
    late.name = "late stand-in";
    struct LateElem : StandInElem {};
    late.type = typeid(LateElem);
    late.codes = {kLateCode};
    late.tools[0].id = kLateTool;
    late.tools[0].barGroup = 2;
    late.tools[0].barPlace = 85;  // first of group 2, before the rectangle
    ASSERT_TRUE(RegisterElementKind(std::move(late)));
    const TButtonGadget* lateButton = ToolButton(bar, 2, kLateTool);
    ASSERT_NE(lateButton, nullptr);
    EXPECT_EQ(bar.GetGroup(2).front(), lateButton);
    EXPECT_EQ(lateButton->GetGadgetWindow(), &bar);
    EXPECT_TRUE(LoadDibResource(nullptr, lateButton->GetGlyph()).IsOK());
    // The rest of the bar is as before.
    ASSERT_NE(ToolButton(bar, 3, kStandInTool), nullptr);
    EXPECT_EQ(ToolButton(bar, 3, kStandInTool)->GetGadgetWindow(), &bar);
    const std::vector<TGadget*>& shown = bar.GetGadgets();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), lateButton), 1);
}

TEST_F(ElementKindsTest, TheZOrderDialogShowsTheStandInsPicture)
{
    OpenCanvas(14);
    Model().AddElement(std::make_unique<StandInElem>(TPoint(0, 0), TPoint(300, 300)));
    Model().AddElement(std::make_unique<SizeRect>(TPoint(400, 0), TPoint(700, 300)));
    Model().SelectAll();
    auto* dialog = new ZOrderDlg(EditorFake().client, Model());
    ASSERT_TRUE(dialog->Create());
    driver.ProcessEvents();
    ASSERT_EQ(dialog->GetShown().Count(), 2);
    EXPECT_EQ(dialog->GetShown()[1]->GetTypeName(), "standin");
    const TDib picture = LoadDibResource(nullptr, TResId("standin"));
    ASSERT_TRUE(picture.IsOK());
    EXPECT_EQ(picture.Width(), 16);
    dialog->GetHost()->Destroy();
    driver.ProcessEvents();
}

}  // namespace
