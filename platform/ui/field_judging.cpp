/*
 * Finds and reports the field whose validator refuses its text. FirstRefusedField searches a
 * window's children depth first and stops at the first enabled, visibly styled field that fails.
 * The JudgeFields overloads run that search on a dialog, or on each page of a sheet with the front
 * page first, and hand the hit to ReportRefusedField.
 */
#include "platform/ui/field_judging.h"

#include "platform/ui/controls/edit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_page.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/styles.h"

#include <vector>

bool ReportRefusedField(TEdit& field)
{
    field.SetFocus();
    // The argument true lets the validator say why it refuses; the search below asks with false,
    // which only tests.
    field.IsValid(true);
    // The message took the focus for a while; the field is where the
    // engineer puts it right.
    field.TakeBackRefused();
    return false;
}

TEdit* FirstRefusedField(TWindow& window)
{
    // Depth first: a refused field inside a child is found before any later sibling of that child.
    for (TWindow* child : window.GetChildren()) {
        if (!child->IsWindow() || !(child->GetStyle() & WS_VISIBLE))
            continue;
        if (auto* edit = dynamic_cast<TEdit*>(child); edit && edit->IsWindowEnabled() && !edit->IsValid(false))
            return edit;
        if (TEdit* inner = FirstRefusedField(*child))
            return inner;
    }
    return nullptr;
}

bool JudgeFields(TDialog& dialog)
{
    TEdit* field = FirstRefusedField(dialog);
    return !field || ReportRefusedField(*field);
}

bool JudgeFields(TPropertySheet& sheet)
{
    TPropertyPage* current = sheet.GetCurrentPage();
    std::vector<TPropertyPage*> pages;
    // Putting the front page first means a refusal there is reported without switching pages.
    if (current)
        pages.push_back(current);
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        if (sheet.GetPage(i) != current)
            pages.push_back(sheet.GetPage(i));
    }
    for (TPropertyPage* page : pages) {
        // Pages the sheet has not made yet have no window and are passed over.
        if (!page->IsWindow())
            continue;
        if (TEdit* field = FirstRefusedField(*page)) {
            // A field is never asked to speak from behind another page.
            if (page != current && !sheet.SelectPage(*page))
                return false;
            return ReportRefusedField(*field);
        }
    }
    return true;
}
