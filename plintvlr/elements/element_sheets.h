#pragma once
// How an element's Edit slot reaches its property sheet. The sheets are
// windows and live in the window library above the elements (ui/), so the
// element code cannot name them: each sheet's file registers a function that
// opens it under the element kind it edits, and Edit calls that function
// through this table. Without a registration (a program or test with no
// windows) Edit opens nothing.
//
// Message boxes that an element shows on its own (before its sheet opens)
// need the handle of their owner window; the window library registers how a
// window gives it, for the same reason.

#include "platform/base/win_types.h"

#include <string_view>

class SizeRect;
class TWindow;

using ElementSheetOpener = void (*)(SizeRect& element, TWindow* parent);

// Registers the opener of one element kind's sheet; a later registration of
// the same kind replaces the earlier one, so registering again is harmless.
void RegisterElementSheet(std::string_view kind, ElementSheetOpener opener);
// Opens the sheet registered for the kind; false when none is.
bool OpenElementSheet(std::string_view kind, SizeRect& element, TWindow* parent);

using WindowHandleQuery = HWND (*)(const TWindow* window);
void SetWindowHandleQuery(WindowHandleQuery query);
// The window's handle; null for no window or before the query is registered.
HWND WindowHandleOf(const TWindow* window);
