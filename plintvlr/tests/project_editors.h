#pragma once
// The editors of a project as the engineer opens them, each from its menu
// command. The graphic page editor comes first: it needs a page to open on,
// and tests of projects without pages take the others only.

#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "platform/ui/mdi_child.h"
#include "platform/ui/testing/test_driver.h"

#include <gtest/gtest.h>

#include <span>

struct EditorCase {
    const char* name;
    UINT command;
    TEditorKind kind;
};

inline constexpr EditorCase kProjectEditors[] = {
    {"graphic page editor", CM_GRAPHICPAGES, TEditorKind::GraphicPages},
    {"tag editor", CM_TAGS, TEditorKind::Tags},
    {"comms block editor", CM_COMMSBLOCKS, TEditorKind::CommsBlocks},
    {"message table editor", CM_MESSAGETABLES, TEditorKind::MessageTables},
    {"overview group editor", CM_OVERVIEWGROUPS, TEditorKind::OverviewGroups},
    {"recipe group editor", CM_RECIPEGROUPS, TEditorKind::RecipeGroups},
    {"system settings", CM_SYSTEMSETTINGS, TEditorKind::SystemSettings},
};

// Every editor but the graphic page editor.
inline constexpr std::span<const EditorCase> kTableEditors = std::span(kProjectEditors).subspan(1);

// Closes the editor from its window's system menu, as its close box does,
// and checks that it is gone: an editor left untouched asks nothing.
inline void CloseEditor(TTestDriver& driver, TMDIClientWin& client, const EditorCase& e)
{
    auto* host = dynamic_cast<TMDIChild*>(client.GetEditorHost(e.kind));
    ASSERT_NE(host, nullptr) << e.name;
    ASSERT_TRUE(driver.ChooseSystemMenuItem(*host, SC_CLOSE));
    driver.ProcessEvents();
    EXPECT_EQ(client.GetEditor(e.kind), nullptr) << e.name;
}
