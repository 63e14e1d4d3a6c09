#pragma once
// What changes the project's tags tells the open recipe group editor, which
// lists the recipe tags.

#include "platform/ui/window_api.h"
#include "plintvlr/tables/recipe_editor_window.h"

#include <cstdint>

// `tag`: the one tag that was stored or deleted (a digital tag's number with
// 0x8000), or 0 when tags may have changed anywhere.
inline void NotifyRecipeTagsChanged(std::uint16_t tag = 0)
{
    if (RecipeGroupEditorWindow)
        ::SendMessage(RecipeGroupEditorWindow, kRecipeTagsChangedMessage, tag);
}
