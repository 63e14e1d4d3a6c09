#pragma once
// The editors of a project as the engineer opens them, each from its menu
// command. The graphic page editor comes first: it needs a page to open on,
// and tests of projects without pages take the others only.

#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/mdi_client_win.h"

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
