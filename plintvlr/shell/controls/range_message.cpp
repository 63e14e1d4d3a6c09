/*
 * Builds the range message from the string table and shows it, or the whole-numbers notice, as a
 * task-modal exclamation box owned by the field's window, or by no window when the field is null.
 */
#include "plintvlr/shell/controls/range_message.h"

#include "platform/ui/window.h"
#include "plintvlr/base/app.h"
#include "plintvlr/base/str.h"
#include "plintvlr/shell/controls/grid_string_ids.h"

std::string RangeMessageText(const std::string& minimum, const std::string& maximum)
{
    std::string text = Str(kStrValueRange);
    // The bounds go in by hand: a table text is never a format of its own.
    for (const std::string* value : {&minimum, &maximum}) {
        // Each pass fills the first remaining %s, the minimum first and then the maximum, so a
        // table text with a single placeholder shows only the minimum and one with none is left as
        // it is.
        const std::size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
    }
    return text;
}

void ShowRangeMessage(TWindow* field, const std::string& text)
{
    TApp::MessageBox(nullptr, field ? field->GetHandle() : nullptr, text.c_str(), Str(kStrInvalidRange),
                     MB_ICONEXCLAMATION | MB_TASKMODAL);
}

void ShowNoDecimalPlacesMessage(TWindow* field)
{
    TApp::MessageBox(nullptr, field ? field->GetHandle() : nullptr, Str(kStrNoDecimalPlaces), Str(kStrInvalidValue),
                     MB_ICONEXCLAMATION | MB_TASKMODAL);
}
