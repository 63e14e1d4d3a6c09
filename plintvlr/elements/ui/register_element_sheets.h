#pragma once
// Makes the elements' Edit slots open their property sheets: registers every
// sheet of this library under its element kind, and how a window gives its
// handle to the elements' own message boxes (element_sheets.h). The program
// calls it once at start; tests that open sheets call it in their set-up.
// Calling it again registers the same again, harmlessly.
void RegisterElementSheets();
