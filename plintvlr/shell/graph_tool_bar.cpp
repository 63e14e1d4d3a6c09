#include "plintvlr/shell/graph_tool_bar.h"

#include "plintvlr/base/str.h"
#include "plintvlr/elements/element_kind.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/tool_items.h"
#include "plintvlr/shell/toolbar_string_ids.h"

#include <algorithm>

namespace {

struct GroupedTool {
    int group;
    int place;
    TToolItem item;
};

// The bar's own rows: the selection arrow, the font, the alignment commands
// and the separators, each picture numbered as its command. The element
// kinds' tools join them by their place (ElementTool::barPlace); today's
// kinds take the places left free here, 30 to 190.
constexpr GroupedTool kBarRows[] = {
    {0, 10, {CM_SELECTGRAPHICS, CM_SELECTGRAPHICS}},
    {0, 20, kToolSeparator},
    {1, 60, {CM_CHOOSEFONT, CM_CHOOSEFONT}},
    {1, 70, kToolSeparator},
    {2, 120, kToolSeparator},
    {3, 170, kToolSeparator},
    {4, 200, kToolSeparator},
    {4, 210, {CM_ALIGNLEFT, CM_ALIGNLEFT}},
    {4, 220, {CM_ALIGNHCENTER, CM_ALIGNHCENTER}},
    {4, 230, {CM_ALIGNRIGHT, CM_ALIGNRIGHT}},
    {4, 240, kToolSeparator},
    {4, 250, {CM_ALIGNTOP, CM_ALIGNTOP}},
    {4, 260, {CM_ALIGNVCENTER, CM_ALIGNVCENTER}},
    {4, 270, {CM_ALIGNBOTTOM, CM_ALIGNBOTTOM}},
};

// Every row in bar order: the bar's own and the registered tools'. The
// separators are dropped as the menu's are, over the whole bar.
std::vector<GroupedTool> GraphRows()
{
    std::vector<GroupedTool> rows(std::begin(kBarRows), std::end(kBarRows));
    for (const auto& kind : ElementKinds()) {
        for (const ElementTool& tool : kind->tools) {
            if (tool.barGroup >= 0 && tool.barGroup < TGraphToolBar::kAlignmentGroup)
                rows.push_back({tool.barGroup, tool.barPlace, {tool.id, static_cast<int>(tool.id)}});
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GroupedTool& a, const GroupedTool& b) { return a.place < b.place; });
    return rows;
}

std::vector<TToolItem> ToolItems(const std::vector<GroupedTool>& rows)
{
    std::vector<TToolItem> items;
    for (const GroupedTool& row : rows)
        items.push_back(row.item);
    return items;
}

// The bars alive, told of a tool registered after they were built.
std::vector<TGraphToolBar*>& LiveBars()
{
    static std::vector<TGraphToolBar*> bars;
    return bars;
}

}  // namespace

TGraphToolBar::TGraphToolBar(TWindow* harbor) : TDecToolBar(harbor, 1, Str(kStrGraphicsToolbarCaption))
{
    static bool listening = false;
    if (!listening) {
        // Installed before any bar is listed, so the tools registered so far
        // rebuild nothing.
        listening = true;
        ForEachElementTool([](const ElementKind&, const ElementTool& tool) {
            if (tool.barGroup < 0)
                return;
            for (TGraphToolBar* bar : LiveBars())
                bar->RebuildGroups();
        });
    }
    BuildGroups();
    LiveBars().push_back(this);
}

void TGraphToolBar::BuildGroups()
{
    const std::vector<GroupedTool> rows = GraphRows();
    for (std::size_t i : ProvidedToolItems(ToolItems(rows))) {
        const GroupedTool& row = rows[i];
        groups_[static_cast<std::size_t>(row.group)].push_back(MakeToolGadget(row.item));
    }
}

void TGraphToolBar::FreeGroups()
{
    // The gadgets on the bar go with it; the others are the groups' to free.
    for (std::vector<TGadget*>& group : groups_) {
        for (TGadget* gadget : group) {
            if (gadget->GetGadgetWindow() != this)
                delete gadget;
        }
        group.clear();
    }
}

void TGraphToolBar::RebuildGroups()
{
    // The bar is emptied and filled again as a bar built now would be, at
    // the groups it showed.
    for (int group = 0; group < kGroupCount; ++group)
        RemoveGroup(group);
    FreeGroups();
    BuildGroups();
    if (baseInserted_)
        InsertGroup(0);
    for (int group = 1; group <= level_; ++group)
        InsertGroup(group);
    if (level_ > 0)
        InsertGroup(kAlignmentGroup);
    LayoutSession();
    Invalidate();
}

TGraphToolBar::~TGraphToolBar()
{
    std::erase(LiveBars(), this);
    FreeGroups();
}

bool TGraphToolBar::HasButtons()
{
    return AnyToolProvided(ToolItems(GraphRows()));
}

void TGraphToolBar::InsertGroup(int group)
{
    for (TGadget* gadget : groups_[static_cast<std::size_t>(group)])
        Insert(*gadget);
}

void TGraphToolBar::RemoveGroup(int group)
{
    // A gadget that is not on the bar is left as it is.
    for (TGadget* gadget : groups_[static_cast<std::size_t>(group)])
        Remove(*gadget);
}

void TGraphToolBar::SetToolLevel(int level, bool insertBase)
{
    level = std::clamp(level, 0, kMaxLevel);
    if (insertBase) {
        InsertGroup(0);
        baseInserted_ = true;
    }
    if (level == level_)
        return;
    if (level_ > 0)
        RemoveGroup(kAlignmentGroup);
    if (level > level_) {
        for (int group = level_ + 1; group <= level; ++group)
            InsertGroup(group);
    } else {
        for (int group = kMaxLevel; group > level; --group)
            RemoveGroup(group);
    }
    if (level > 0)
        InsertGroup(kAlignmentGroup);
    LayoutSession();
    Invalidate();
    level_ = level;
}
