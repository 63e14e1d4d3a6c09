#pragma once
// Judging the fields of a dialog or a sheet before what they hold is stored.
// OK judges them (CanClose); every other way a program stores them (Save,
// Next, a pick of another record, a sheet's page left) asks these first, so
// that no text a validator refuses is stored, whichever way the engineer
// leaves the field.

class TDialog;
class TEdit;
class TPropertySheet;
class TWindow;

// The first field within `window` (its children, and theirs) that the user
// can change and whose validator refuses its text; null when there is none.
// A field hidden by its own window style (a choice made it irrelevant) is
// passed over; one hidden only because a window around it is (a page not in
// front) is not.
TEdit* FirstRefusedField(TWindow& window);

// A refused field gets the focus and says why; false, the answer of every
// judging that found it.
bool ReportRefusedField(TEdit& field);

// The first refused field of the dialog gets the focus and says why; false
// then.
bool JudgeFields(TDialog& dialog);
// The same over every page the sheet has made, the page in front first; a
// refused field on another page brings its page to the front, unless the
// page in front refuses to be left (then it says why itself).
bool JudgeFields(TPropertySheet& sheet);
