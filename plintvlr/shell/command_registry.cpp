/*
 * Keeps every registration the shell's subsystems make in one function-local static Registrations,
 * built on first use. The Register functions only store what they are given, so registrations can
 * come in any order. FindFrameCommand, FindEditorFactory and IsCommandProvided read those stores
 * when the frame builds its menu or runs a command. RunFrameSetupSteps and
 * RunFrameDestructionSteps call the stored life steps in the order they were registered.
 * ClearCommandRegistrations resets the whole store at once.
 */
#include "plintvlr/shell/command_registry.h"

#include "plintvlr/shell/frame_commands.h"
#include "platform/ui/mdi_client.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace {

// frameCommands and shownRules share their keys: RegisterFrameCommand writes both for an id, and
// shownRules holds an empty function when no rule was given. editors is indexed by TEditorKind
// cast to size_t.
struct Registrations {
    std::map<UINT, TFrameCommand> frameCommands;
    std::map<UINT, std::function<bool()>> shownRules;
    std::set<UINT> windowCommands;
    std::vector<std::function<bool(UINT)>> windowCommandRules;
    std::array<TEditorFactory, kEditorKindCount> editors;
    std::vector<std::function<void()>> atSetup;
    std::vector<std::function<void()>> atDestruction;
};

Registrations& Registry()
{
    static Registrations registrations;
    return registrations;
}

// The commands the frame and its client carry out themselves.
constexpr UINT kOwnCommands[] = {
    CM_CLOSEWINDOW, CM_EXIT, CM_CLOSEPROJECT, CM_HELPCONTENTS, CM_HELPSEARCH, CM_HELPONHELP, CM_ABOUT,
    CM_CASCADECHILDREN, CM_TILECHILDREN, CM_ARRANGEICONS, CM_CLOSECHILDREN,
};

// The client's editor commands and the editor each opens.
struct EditorCommand {
    UINT id;
    TEditorKind kind;
};
constexpr EditorCommand kEditorCommands[] = {
    {CM_GRAPHICPAGES, TEditorKind::GraphicPages}, {CM_TAGS, TEditorKind::Tags},
    {CM_SYSTEMSETTINGS, TEditorKind::SystemSettings}, {CM_PASSWORDS, TEditorKind::SystemSettings},
    {CM_OVERVIEWGROUPS, TEditorKind::OverviewGroups}, {CM_MESSAGETABLES, TEditorKind::MessageTables},
    {CM_COMMSBLOCKS, TEditorKind::CommsBlocks}, {CM_RECIPEGROUPS, TEditorKind::RecipeGroups},
};

}  // namespace

void RegisterFrameCommand(UINT id, TFrameCommand command, std::function<bool()> shown)
{
    // Registering an id again replaces both its command and its shown rule.
    Registry().frameCommands[id] = std::move(command);
    Registry().shownRules[id] = std::move(shown);
}

const TFrameCommand* FindFrameCommand(UINT id)
{
    auto it = Registry().frameCommands.find(id);
    // A command registered with an empty run counts as not registered, both here and in
    // IsCommandProvided.
    return it == Registry().frameCommands.end() || !it->second.run ? nullptr : &it->second;
}

void RegisterWindowCommand(UINT id)
{
    Registry().windowCommands.insert(id);
}

void RegisterWindowCommands(std::function<bool(UINT id)> provides)
{
    // An empty rule is dropped here, so IsCommandProvided can call every stored rule without
    // checking it.
    if (provides)
        Registry().windowCommandRules.push_back(std::move(provides));
}

void RegisterEditorFactory(TEditorKind kind, TEditorFactory factory)
{
    // The kind must be below kEditorKindCount; the array index is not checked.
    Registry().editors[static_cast<std::size_t>(kind)] = std::move(factory);
}

const TEditorFactory* FindEditorFactory(TEditorKind kind)
{
    const TEditorFactory& factory = Registry().editors[static_cast<std::size_t>(kind)];
    return factory ? &factory : nullptr;
}

void RegisterFrameLifeSteps(std::function<void()> atSetup, std::function<void()> atDestruction)
{
    if (atSetup)
        Registry().atSetup.push_back(std::move(atSetup));
    if (atDestruction)
        Registry().atDestruction.push_back(std::move(atDestruction));
}

void RunFrameSetupSteps()
{
    for (const auto& step : Registry().atSetup)
        step();
}

void RunFrameDestructionSteps()
{
    for (const auto& step : Registry().atDestruction)
        step();
}

bool IsCommandProvided(UINT id)
{
    // The checks run in this order and stop at the first match. An id that is an editor command
    // ends the search with whether that editor's factory is registered.
    if (std::find(std::begin(kOwnCommands), std::end(kOwnCommands), id) != std::end(kOwnCommands))
        return true;
    if (FindFrameCommand(id)) {
        const auto rule = Registry().shownRules.find(id);
        // A missing or empty shown rule means the item is shown; only a rule that returns false
        // hides it.
        if (rule == Registry().shownRules.end() || !rule->second || rule->second())
            return true;
    }
    if (Registry().windowCommands.count(id))
        return true;
    for (const auto& provides : Registry().windowCommandRules) {
        if (provides(id))
            return true;
    }
    for (const EditorCommand& command : kEditorCommands) {
        if (command.id == id)
            return FindEditorFactory(command.kind) != nullptr;
    }
    return false;
}

void ClearCommandRegistrations()
{
    // Replacing the struct drops every stored function and rule, including those in the life-step
    // vectors.
    Registry() = Registrations{};
}
