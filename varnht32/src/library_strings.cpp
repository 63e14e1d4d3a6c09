/*
 * Maps a numeric string id to its fixed text by scanning a constant table, so ids need not be
 * contiguous.
 */
#include "varnht32/src/library_strings.h"

namespace vnh {

namespace {

struct Entry {
  std::uint32_t id;
  const char* text;
};

// Looked up by search, not index: the gap at id 4 costs nothing.
constexpr Entry kStrings[] = {
    {kStrUnknownError, "unknown error"},
    {kStrValueOutOfRange, "value out of range"},
    {kStrConfigurationError, "Configuration Error"},
    {kStrInvalidValue, "invalid value"},
    {kStrChannel, "Channel "},
    {kStrNone, "<none>"},
    {kStrUnableToWriteSettings, "Unable to write configuration file 'openfb.inf' !"},
    {kStrRangeOfNumbers, "%ld to %ld"},
};

}  // namespace

const char* LibraryString(std::uint32_t id) {
  for (const Entry& e : kStrings) {
    if (e.id == id) return e.text;
  }
  // An id not in the table, such as 4, gets an empty text, not a null pointer.
  return "";
}

}  // namespace vnh
