#pragma once
// Moving controls of a dialog together, as one group.

#include <span>

class TWindow;

// Centres the controls of `dialog` with these ids horizontally in its
// client area as one group: each moves by the same amount, so they keep
// their places to each other. Ids the dialog lacks are passed over.
void CenterControlGroup(TWindow& dialog, std::span<const int> ids);
