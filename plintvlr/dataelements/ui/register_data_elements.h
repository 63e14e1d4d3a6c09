#pragma once
// The data and operator elements as the program joins them: every kind (its
// records, its tools on the canvas and the graphics tool bar), and what their
// windows bring: each element's Edit opening its dialog, the dialogs'
// templates and pictures, and the commands they carry out (the page
// canvas's "Embed Comms Blocks"...). The composition calls
// RegisterDataElements once at start-up.

void RegisterDataElements();

// What the windows bring, alone: the page editor's tests register the kinds
// before main (element_kinds_registered.h) and then this. Calling it again
// registers the same again, harmlessly.
void RegisterDataElementDialogs();
