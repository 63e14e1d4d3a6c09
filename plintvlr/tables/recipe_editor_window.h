#pragma once
// The open recipe group editor's window, kept program-wide so that whatever
// changes the project's tags (the Tag Editor, the database import) can tell
// it to list the recipe tags afresh, without knowing the editor's class.

#include "platform/base/win_types.h"

// Sent to the recipe group editor after tags were stored or deleted: it
// lists the recipe tags afresh and answers 1. wParam: the one tag that
// changed (a digital tag's number with 0x8000), whose entry alone is then
// taken afresh, or 0 for every tag.
inline constexpr UINT kRecipeTagsChangedMessage = 1427;

// Null while no recipe group editor is open.
extern HWND RecipeGroupEditorWindow;
