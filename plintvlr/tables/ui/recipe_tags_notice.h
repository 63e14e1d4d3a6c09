#pragma once
// What changes the project's tags tells the open recipe group editor, which
// lists the recipe tags.

#include "platform/ui/window_api.h"
#include "plintvlr/tables/recipe_editor_window.h"

inline void NotifyRecipeTagsChanged()
{
    if (RecipeGroupEditorWindow)
        ::SendMessage(RecipeGroupEditorWindow, kRecipeTagsChangedMessage);
}
