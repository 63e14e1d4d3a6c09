/*
 * Copy, Cut and Paste drive the model's selection and function-key calls; Cut runs Copy before
 * removing anything and marks the model modified. ElementClipboard holds references, so passing it
 * by value still writes the shared clipboard.
 */
#include "plintvlr/pageedit/page_clipboard_rules.h"

#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/bitmap_paster.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/elements/element_roles.h"
#include "plintvlr/pageedit/size_rect_manager.h"

#include <algorithm>

void EditCopy(SizeRectManager& model, ElementClipboard clipboard)
{
    if (model.SelectionCount() == 0) {
        const SizeRect* key = model.CurrentFunctionKey();
        if (!key)
            return;
        clipboard.elements.Flush();
        // If Clone yields nothing, the clipboard stays empty after the flush.
        if (std::unique_ptr<SizeRect> copy = key->Clone()) {
            copy->SetRecipeInUse(false);
            clipboard.elements.Add(std::move(copy));
        }
        return;
    }
    clipboard.elements.Flush();
    // Clearing the numbers first leaves only this selection's bitmaps on the paster.
    clipboard.bitmaps.ClearNumbers();
    clipboard.bitmaps.SetText(SizeRectManager::ClipboardProjectName(_QSglobals.GetDatabase().GetName()));
    model.CopySelectionTo(clipboard.elements, clipboard.bitmaps);
}

void EditCut(SizeRectManager& model, ElementClipboard clipboard)
{
    if (model.SelectionCount() == 0) {
        const SizeRect* key = model.CurrentFunctionKey();
        if (!key)
            return;
        // The key number is read before removal, while the key pointer still points into the
        // model.
        const int number = AsFunctionKey(key)->GetKeyNumber();
        EditCopy(model, clipboard);
        model.RemoveFunctionKey(number);
        model.SetModified();
        return;
    }
    EditCopy(model, clipboard);
    model.DeleteSelection();
    model.SetModified();
}

void EditPaste(SizeRectManager& model, ElementClipboard clipboard)
{
    model.Paste(clipboard.elements, clipboard.bitmaps);
}

bool CanEditPaste(const ElementClipboard& clipboard, bool pickupMode)
{
    // In pick-up mode Paste is never offered, whatever the clipboard holds.
    return !pickupMode && std::any_of(clipboard.elements.begin(), clipboard.elements.end(),
                                      [](const auto& element) { return element->IsAllowedOnPanel(); });
}
