#pragma once
// The open recipe group editor's window, kept program-wide so that whatever
// changes the project's tags (the Tag Editor, the database import) can tell
// it to list the recipe tags afresh, without knowing the editor's class.

#include "platform/base/win_types.h"

// Sent to the recipe group editor after tags were stored or deleted: it
// fills its list of recipe tags again and answers 1. No parameters.
inline constexpr UINT kRecipeTagsChangedMessage = 1427;

// Null while no recipe group editor is open.
extern HWND RecipeGroupEditorWindow;
