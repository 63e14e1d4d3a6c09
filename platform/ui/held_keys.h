#pragma once
// Keys the X server hands to a window that a modal dialog blocks, kept for
// the dialog. A command's keys and the name typed after them reach the
// program long before a window manager has framed, mapped and activated the
// dialog the command opens; until then the server gives them to the window
// that had the keyboard (the frame), and Qt drops every key of a window
// behind a modal one. They are held in the order typed and handed back once
// a window that can take them has the keyboard, as a keyboard's queue gives
// keys to the window that has the focus when they are read.
//
// Only under X11 (Qt's xcb platform); elsewhere this does nothing.

namespace HeldKeys {

// Starts holding such keys for the rest of the program; once is enough.
void Install();

}  // namespace HeldKeys
