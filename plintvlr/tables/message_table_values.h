#pragma once
// What the message table editor does with a table's values and texts apart
// from its windows: the six data types and their ranges, value texts read
// and written in the C locale whatever the program's locale, values moved
// between decimal places, the stored form of a shown row, and the project
// pool numbers of the rows' texts at a save.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class pile;

struct TMessageTableType {
    std::int32_t code;
    int nameId;  // string table id of the type box entry
    long double minimum;
    long double maximum;
};

// The type box's entries in order.
const std::array<TMessageTableType, 6>& MessageTableTypes();
// The entry of a type code; -1 for a code that is none of the six.
int MessageTableTypeIndex(std::int32_t code);
bool IsIntegerMessageType(std::int32_t code);

// A value text read as a number: leading blanks and tabs skipped, reading
// stops at the first character that does not belong to a number; 0 when
// nothing reads.
long double ReadValueText(std::string_view text);
// Fixed-point with `decimals` places.
std::string FormatFixed(long double value, int decimals);
// "% Lf": six places, a blank where a minus would go.
std::string FormatShownFloat(long double value);
// A re-expressed value: fixed-point with `decimals` places, decimals cut so
// that the text holds at most 13 characters; the integer part is never cut.
std::string FormatReexpressed(long double value, int decimals);
// A value stored as it is shown (Floating Point, and a Digital table's rows
// after the fourth) with the table's `decimals` places, or with more, up to
// six, where fewer would store another value.
std::string FormatTableValue(long double value, int decimals);
// The text without its blanks and tabs.
std::string StripBlanks(std::string_view text);
// True when the text holds nothing but blanks and tabs: a row without a value.
bool IsBlankValue(std::string_view text);

// A Digital table has this many rows, whose value texts are fixed.
inline constexpr int kDigitalRows = 4;
const std::array<const char*, kDigitalRows>& DigitalValueTexts();

// Moves shown values from `from` to `to` decimal places, each first limited
// to the type's range (taken in stored units at `from` places); a blank
// value stays as it is. The values read before the move are returned for the
// sort, a blank one as infinity.
std::vector<long double> ReexpressValues(std::vector<std::string>& values, int from, int to, long double minimum,
                                         long double maximum);
// The order that sorts `keys` ascending, equal keys keeping their order.
std::vector<int> StableAscendingOrder(const std::vector<long double>& keys);

// The value a shown row stores, in stored units, for a table of that type
// and decimal places (integer types are scaled up and rounded to the unit).
long double StoredValueOf(std::string_view valueText, std::int32_t type, int decimals);

// A row's text reference at a save: its number (a pool number, 0 for none,
// or a temporary number of 10000 and up) and the text it shows.
struct TRowText {
    std::int32_t number = 0;
    std::string text;
};
enum class TPoolMergeResult { Unchanged, Added, Full };
// Gives every row a number of `pool` (loaded afresh from the project): a row
// keeps its number while the pool holds exactly its text under it (or the
// pool lacks the number and the row shows no text: a reference the editor
// could not resolve stays as it was); every other row is looked up by its
// text, which is added when the pool lacks it. Full: a text found no room,
// and the rows are as they were.
TPoolMergeResult MergeRowTexts(pile& pool, std::vector<TRowText>& rows);

// Temporary text numbers count up from here.
inline constexpr std::int32_t kFirstTemporaryTextNumber = 10000;
// The pool takes texts numbered 1 to 1999.
inline constexpr std::uint32_t kMostPoolTexts = 1999;
