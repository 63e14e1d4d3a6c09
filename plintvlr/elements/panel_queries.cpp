/*
 * Answers the panel questions that elements ask, picking a source for each. The active page
 * editor's panel model is used when an editor is open; otherwise the model for the database's
 * panel type is used. Fonts come from the database's font manager when it exists, and otherwise
 * from the panel model's single face and character cell. IsColorPanel has no fallback and is false
 * without an editor.
 */
#include "plintvlr/elements/panel_queries.h"

#include "plintvlr/base/str.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/elements/active_page_editor.h"
#include "plintvlr/elements/element_string_ids.h"
#include "plintvlr/elements/font_manager.h"

#include <cstdarg>
#include <cstdio>

namespace {

const Quellstor& OpenPanelModel()
{
    // Looks up the model for the panel type stored in the open database.
    return PanelModelOf(_QSglobals.GetDatabase().GetPanelType());
}

}  // namespace

bool IsColorPanel()
{
    // The panel models with the large memory are the ones with colour screens.
    const ActivePageEditor* editor = GetActivePageEditor();
    return editor && editor->GetPanelModel().largeMemory != 0;
}

TSize GetTouchCellSize()
{
    if (const ActivePageEditor* editor = GetActivePageEditor()) {
        const Quellstor& panel = editor->GetPanelModel();
        return {panel.touchCellWidth, panel.touchCellHeight};
    }
    const Quellstor& panel = OpenPanelModel();
    return {panel.touchCellWidth, panel.touchCellHeight};
}

bool IsEditorLargeDisplay()
{
    if (const ActivePageEditor* editor = GetActivePageEditor())
        return editor->GetPanelModel().IsLargeDisplay();
    return OpenPanelModel().IsLargeDisplay();
}

std::string GetFontName(int fontNumber)
{
    if (const fontmanager* fonts = _QSglobals.GetDatabase().GetFontManager())
        return fonts->GetFontName(fontNumber);
    // Without a font manager, every font number gets the panel model's face, and GetFontSize
    // likewise gets its character cell.
    return OpenPanelModel().fontName;
}

TSize GetFontSize(int fontNumber)
{
    if (const fontmanager* fonts = _QSglobals.GetDatabase().GetFontManager()) {
        const PanelSize cell = fonts->GetFontSize(fontNumber);
        return {cell.cx, cell.cy};
    }
    const Quellstor& panel = OpenPanelModel();
    return {panel.charCellWidth, panel.charCellHeight};
}

std::string GetDataTypeText(int dataType)
{
    // Out-of-range types fall back to 0, so the string id stays within the five data-type texts.
    if (dataType < 0 || dataType > 4)
        dataType = 0;
    return Str(kStrDataTypeValue + dataType);
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes its va_list, so the measuring pass runs on a copy and the
    // second pass uses the original.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative result (an encoding error) or empty output gives an empty string.
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}
