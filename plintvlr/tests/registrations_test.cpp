// The program's composition: its registrations give the same frame whatever
// their order (menus, tool bars, editors and the database's services), and
// what a subsystem keeps for the frame's life lives and goes with the frame.

#include "plintvlr/registrations.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/elements/size_rect.h"
#include "plintvlr/elements/size_rect_array.h"
#include "plintvlr/pageedit/ui/draw_window.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/graph_tool_bar.h"
#include "plintvlr/shell/main_tool_bar.h"
#include "plintvlr/shell/tests/shell_fixture.h"
#include "plintvlr/shell/zk_harbor.h"
#include "platform/ui/gadget.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/menu.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Order = std::vector<TProgramRegistration>;

// Every item of a menu with its command id, a pop-up's items inside braces.
std::string Describe(const TMenu& menu)
{
    std::string text;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (i > 0)
            text += " | ";
        const UINT state = menu.GetMenuState(i, MF_BYPOSITION);
        if (state != static_cast<UINT>(-1) && (state & MF_SEPARATOR))
            text += "-";
        else if (TMenu* popup = menu.GetSubMenu(i))
            text += menu.GetMenuString(i, MF_BYPOSITION) + "{" + Describe(*popup) + "}";
        else
            text += menu.GetMenuString(i, MF_BYPOSITION) + "#" + std::to_string(menu.GetMenuItemID(i));
    }
    return text;
}

std::vector<int> GadgetIds(const TGadgetWindow& bar)
{
    std::vector<int> ids;
    for (const TGadget* gadget : bar.GetGadgets())
        ids.push_back(gadget->GetId());
    return ids;
}

// What the registrations give a started program.
struct Composed {
    std::string menu;
    std::vector<int> mainTools;
    std::vector<int> graphicsTools;
    std::vector<bool> editorFactories;  // by TEditorKind
    std::vector<std::string> openEditors;
    bool fontManager = false;
    bool pageSummary = false;
    bool optionFlags = false;
    bool elementClipboard = false;

    friend bool operator==(const Composed&, const Composed&) = default;
    friend void PrintTo(const Composed& c, std::ostream* out)
    {
        const auto ids = [](const std::vector<int>& list) {
            std::string text;
            for (int id : list)
                text += std::to_string(id) + " ";
            return text;
        };
        *out << "menu " << c.menu << "\nmain bar " << ids(c.mainTools) << "\ngraphics bar " << ids(c.graphicsTools)
             << "\neditors open " << c.openEditors.size() << ", services " << c.fontManager << c.pageSummary
             << c.optionFlags << c.elementClipboard;
    }
};

class RegistrationsTest : public ShellTest {
protected:
    // Forgets every registration, runs `order`'s, starts the program on a
    // type 14 project (the graphics bar's every level, the page editor
    // opened at start) and notes what the frame shows.
    Composed StartIn(const Order& order)
    {
        Forget();
        for (const TProgramRegistration& registration : order)
            registration.run();
        MakeProject("ORDER");
        MDIFrame& frame = Start();

        Composed composed;
        composed.menu = Describe(*frame.GetMenu());
        composed.mainTools = GadgetIds(frame.GetHarbor()->GetMainBar());
        composed.graphicsTools = GadgetIds(frame.GetHarbor()->GetGraphBar());
        for (int kind = 0; kind < kEditorKindCount; ++kind)
            composed.editorFactories.push_back(FindEditorFactory(static_cast<TEditorKind>(kind)) != nullptr);
        for (TMDIChild* child : Client().GetMDIChildren())
            composed.openEditors.push_back(child->GetWindowText());
        const ProjectHooks& hooks = GetProjectHooks();
        composed.fontManager = static_cast<bool>(hooks.makeFontManager);
        composed.pageSummary = static_cast<bool>(hooks.makePageSummary);
        composed.optionFlags = static_cast<bool>(hooks.writeDefaultOptionFlags);
        composed.elementClipboard = FrameElementClipboard() != nullptr;
        End();
        return composed;
    }

    // A type 14 project, left closed as the last one, whose two ports have
    // a protocol, so that the page editor opens without asking for one.
    void MakeProject(const std::string& name)
    {
        MakeLastProject(name, 14);
        adatabase db;
        ASSERT_EQ(db.OpenProject(name), 1);
        ASSERT_NO_FATAL_FAILURE(GiveBothChannelsAProtocol(db));
        db.Close();
    }

    void Forget()
    {
        End();
        driver.ProcessEvents();
        _QSglobals.NewDatabase();
        GetProjectHooks() = ProjectHooks{};
        ClearCommandRegistrations();
    }

    static Order Forward() { return Order(ProgramRegistrations().begin(), ProgramRegistrations().end()); }
};

TEST_F(RegistrationsTest, AnyOrderGivesTheSameMenusToolsAndEditors)
{
    // Reversed first: in a process of its own (as CTest runs each test) the
    // element kinds then register after the page canvas that offers their
    // tools. What is registered for the whole process (the element kinds)
    // stays for the later orders; the rest is forgotten between them.
    Order reversed = Forward();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::pair<std::string, Order>> orders{{"reversed", reversed}, {"forward", Forward()}};
    for (unsigned seed : {1u, 2u, 3u}) {
        Order shuffled = Forward();
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
        orders.emplace_back("shuffled " + std::to_string(seed), shuffled);
    }

    const Composed first = StartIn(orders.front().second);
    // The composition is not empty: the program's menu, bars and editors.
    EXPECT_NE(first.menu.find("&Graphic Pages#"), std::string::npos) << first.menu;
    EXPECT_NE(first.menu.find("P&rinter Setup..."), std::string::npos) << first.menu;
    EXPECT_FALSE(first.mainTools.empty());
    // Drawn and data elements' tools alike, once each.
    for (int tool : {static_cast<int>(CM_ADDTEXT), static_cast<int>(CM_ADDLINES), static_cast<int>(CM_ADDTREND)})
        EXPECT_EQ(std::count(first.graphicsTools.begin(), first.graphicsTools.end(), tool), 1) << tool;
    EXPECT_TRUE(first.editorFactories[static_cast<std::size_t>(TEditorKind::GraphicPages)]);
    EXPECT_TRUE(first.editorFactories[static_cast<std::size_t>(TEditorKind::Tags)]);
    EXPECT_EQ(first.openEditors.size(), 1u);
    EXPECT_TRUE(first.fontManager && first.pageSummary && first.optionFlags && first.elementClipboard);

    for (std::size_t i = 1; i < orders.size(); ++i) {
        const auto& [name, order] = orders[i];
        std::string names;
        for (const TProgramRegistration& registration : order)
            names += std::string(registration.name) + "; ";
        SCOPED_TRACE(name + ": " + names);
        const Composed other = StartIn(order);
        EXPECT_EQ(other.menu, first.menu);
        EXPECT_EQ(other.mainTools, first.mainTools);
        EXPECT_EQ(other.graphicsTools, first.graphicsTools);
        EXPECT_EQ(other.editorFactories, first.editorFactories);
        EXPECT_EQ(other.openEditors, first.openEditors);
        EXPECT_EQ(other, first);
    }
}

TEST_F(RegistrationsTest, TheElementClipboardLivesAndGoesWithTheFrame)
{
    // An element that tells when it is deleted.
    struct Watched : SizeRect {
        explicit Watched(int& gone) : gone_(gone) {}
        ~Watched() override { ++gone_; }
        int& gone_;
    };
    int gone = 0;
    RegisterProgram();
    MakeProject("CLIPS");
    Start();
    ASSERT_NE(FrameElementClipboard(), nullptr);
    EXPECT_TRUE(FrameElementClipboard()->IsEmpty());
    FrameElementClipboard()->Add(std::make_unique<Watched>(gone));
    FrameElementClipboard()->Add(std::make_unique<Watched>(gone));
    EXPECT_EQ(gone, 0);
    End();
    EXPECT_EQ(gone, 2);
    EXPECT_EQ(FrameElementClipboard(), nullptr);
}

}  // namespace
