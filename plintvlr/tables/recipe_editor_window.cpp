/*
 * Holds the recipe group editor's window handle; it is null while no editor is open.
 */
#include "plintvlr/tables/recipe_editor_window.h"

HWND RecipeGroupEditorWindow = nullptr;
