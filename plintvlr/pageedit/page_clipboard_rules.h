#pragma once
// The page canvas's Copy, Cut and Paste commands over the element clipboard
// that every page editor shares: an element array and its bitmap paster
// (the canvas passes the main frame's). Nothing goes onto the desktop
// clipboard.

class BitmapPaster;
class SizeRectArray;
class SizeRectManager;

struct ElementClipboard {
    SizeRectArray& elements;
    BitmapPaster& bitmaps;
};

// Copy: the selection, with its pictures and the project's name; with
// nothing selected, the current function key alone (pictures and name stay).
void EditCopy(SizeRectManager& model, ElementClipboard clipboard);
// Cut: Copy, then the selection is deleted (undoable) or the current
// function key removed (not undoable).
void EditCut(SizeRectManager& model, ElementClipboard clipboard);
void EditPaste(SizeRectManager& model, ElementClipboard clipboard);
// Paste is offered outside point pick-up when an element of the clipboard
// is allowed on the panel.
bool CanEditPaste(const ElementClipboard& clipboard, bool pickupMode);

