#pragma once
// The values the tag editor's Properties and Alarm pages exchange with a
// tag: the items of the analog alarm type list and their letters, the bounds
// of each data type, and the reading of a value typed in a value box into the
// 32 bits a tag stores. No windows here, so the encodings can be checked
// case by case.

#include <cstdint>
#include <string_view>

// The analog alarm type list, in list order. Deviation is offered only to a
// tag that already has it: older projects and imported report files carry it,
// and an edit of such a tag must not change its alarm.
enum : int {
    kAlarmItemNone = 0,
    kAlarmItemHighLow = 1,
    kAlarmItemHigh = 2,
    kAlarmItemLow = 3,
    kAlarmItemHighHigh = 4,
    kAlarmItemLowLow = 5,
    kAlarmItemNoDisplay = 6,
    kAlarmItemDeviation = 7,
};

// The list item of a stored alarm letter (either case); None for no letter
// and for any other character.
int AlarmItemOfLetter(std::uint8_t letter);
// The letter stored for an item, upper case when the alarms are printed; 0
// for None and for an item outside the list.
std::uint8_t AlarmLetterOfItem(int item, bool print);
// Whether the item shows the upper (lower) limit.
bool AlarmItemShowsUpper(int item);
bool AlarmItemShowsLower(int item);

// The range of values of an integer data type (0-3); false for Floating
// Point, Text and anything else, which have none.
bool DataTypeBounds(int type, long double& lower, long double& upper);
// The same bounds as a value box shows them with `decimals` places: times 0.1
// for each place, as the boxes scale theirs, so that the largest raw value
// still reads as within them.
bool ShownBounds(int type, int decimals, long double& lower, long double& upper);

// A value box's text as the 32 bits an integer data type stores: the number
// times 10^decimals, scaled exactly on its decimal digits (the first digit
// beyond them rounds half away from zero), kept within the 32-bit range of
// the signedness. An empty text, or one without digits, gives 0.
std::uint32_t ReadScaledValue(std::string_view text, int decimals, bool isSigned);
// A value box's text as the bits of a single-precision float; 0 when empty.
std::uint32_t ReadFloatBits(std::string_view text);
// ReadScaledValue or ReadFloatBits by data type; 0 for Text and the others.
std::uint32_t ReadTagValue(std::string_view text, int type, int decimals);
