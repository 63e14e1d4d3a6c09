#pragma once
// The frame's "&Clock Communications" (graphic panels) and "&Page Change"
// (text panels): modal sheets of a Read and a Write page each, the clock
// records 104 and 105 and the page-change blocks 1 and 2.

class TWindow;

void RunClockCommsSheet(TWindow* parent);
void RunPageControlSheet(TWindow* parent);

// The two commands and the pages' dialogs (at start-up).
void RegisterClockAndPageSheets();
