/*
 * Holds the sheet openers by kind name and one window-handle query, both set by the window
 * library; Edit finds its kind's opener here and calls it, and WindowHandleOf asks the query.
 */
#include "plintvlr/elements/element_sheets.h"

#include <map>
#include <string>

namespace {

std::map<std::string, ElementSheetOpener, std::less<>>& Openers()
{
    static std::map<std::string, ElementSheetOpener, std::less<>> openers;
    return openers;
}

WindowHandleQuery g_handleQuery = nullptr;

}  // namespace

void RegisterElementSheet(std::string_view kind, ElementSheetOpener opener)
{
    Openers()[std::string(kind)] = opener;
}

bool OpenElementSheet(std::string_view kind, SizeRect& element, TWindow* parent)
{
    const auto it = Openers().find(kind);
    // A null opener stored for a kind counts as none.
    if (it == Openers().end() || !it->second)
        return false;
    it->second(element, parent);
    return true;
}

void SetWindowHandleQuery(WindowHandleQuery query)
{
    g_handleQuery = query;
}

HWND WindowHandleOf(const TWindow* window)
{
    return window && g_handleQuery ? g_handleQuery(window) : nullptr;
}
