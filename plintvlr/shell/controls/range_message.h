#pragma once
// The message a numeric field or cell gives when the value it holds is taken
// and lies outside its range: "Value must be between <min> and <max>",
// captioned "Invalid range".

#include <string>

class TWindow;

// The message's text with the two bounds as they are to be read.
std::string RangeMessageText(const std::string& minimum, const std::string& maximum);
// Shows the message over the field's window.
void ShowRangeMessage(TWindow* field, const std::string& text);
// Tells that the field takes whole numbers only, where a decimal point was
// typed: dropping it without a word would turn 1.5 into 15.
void ShowNoDecimalPlacesMessage(TWindow* field);
