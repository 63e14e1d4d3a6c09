/*
 * Finds the editors held by an MDI client's children, asks whether they hold changes, and saves
 * them through TSavable. SavableOf finds the editor for one child, and ForEachEditor walks the
 * client's live children in order with it. The public queries and SaveEveryEditor are built on
 * that walk. RegisterSaveAll binds CM_SAVEALL to the frame: its handler saves every editor, and
 * its enabler greys the item unless some editor is modified.
 */
#include "plintvlr/shell/save_all.h"

#include "plintvlr/shell/command_registry.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/shell/main_frame.h"
#include "plintvlr/shell/mdi_client_win.h"
#include "platform/ui/command_enabler.h"

#include <functional>

namespace {

// The child itself when it is a TSavable; otherwise only the first child window that exists is
// tried, and the result is null when that window is not a TSavable.
TSavable* SavableOf(TWindow& child)
{
    if (auto* savable = dynamic_cast<TSavable*>(&child))
        return savable;
    for (TWindow* carried : child.GetChildren()) {
        if (carried->IsWindow())
            return dynamic_cast<TSavable*>(carried);
    }
    return nullptr;
}

// Calls `visit` on each editor until it answers false.
void ForEachEditor(TWindow& client, const std::function<bool(TSavable&)>& visit)
{
    // Children that are not live windows are skipped, and children with no editor are passed over
    // without calling `visit`.
    const std::vector<TWindow*> children = client.GetChildren();
    for (TWindow* child : children) {
        if (!child->IsWindow())
            continue;
        if (TSavable* savable = SavableOf(*child); savable && !visit(*savable))
            return;
    }
}

}  // namespace

bool AnyEditorModified(TWindow& client)
{
    bool modified = false;
    // Returning !modified stops the walk at the first modified editor, so `modified` stays true; a
    // client with no editors gives false.
    ForEachEditor(client, [&](TSavable& editor) {
        modified = editor.IsModified();
        return !modified;
    });
    return modified;
}

bool EditorModified(TWindow& child)
{
    TSavable* savable = SavableOf(child);
    return savable && savable->IsModified();
}

bool EditorSaveRefused(TWindow& child)
{
    const TSavable* savable = SavableOf(child);
    return savable && savable->SaveRefused();
}

void SaveEveryEditor(TWindow& client)
{
    // Answering true keeps the walk going, so every editor is saved in child order, modified or
    // not.
    ForEachEditor(client, [](TSavable& editor) {
        editor.Save();
        return true;
    });
}

void RegisterSaveAll()
{
    RegisterFrameCommand(CM_SAVEALL, {
        [](MDIFrame& frame) {
            if (TMDIClientWin* client = frame.GetClient())
                SaveEveryEditor(*client);
        },
        [](MDIFrame& frame, TCommandEnabler& enabler) {
            TMDIClientWin* client = frame.GetClient();
            // With no client the item is greyed, as it is when no editor answers IsModified with
            // true.
            enabler.Enable(client && AnyEditorModified(*client));
        },
    });
}
