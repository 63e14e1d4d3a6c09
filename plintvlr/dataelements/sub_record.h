#pragma once
// The field-record pieces the meter and its scale share: reading one of their
// sub-records into fixed buffers, and the place of a rectangle as their parts
// store it.

#include "plintvlr/db/field_record.h"
#include "plintvlr/elements/record_reader.h"

#include "platform/base/geometry.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// A field of a sub-record: byte or word field `field` into `out` (`size`
// bytes, or words for a word field); `filled`, when given, gets how many
// bytes of a byte field the record held.
struct SubRecordField {
    int field = 0;
    bool words = false;
    void* out = nullptr;
    std::uint16_t size = 0;
    std::size_t* filled = nullptr;
};

// Reads the field record of `type` at the reader's position, each wanted
// field (in ascending slot order) into its zero-filled buffer, and moves the
// reader past it; false, and a failed reader, for another type or a damaged
// or cut record.
bool ReadSubRecord(RecordReader& in, std::uint16_t type, std::initializer_list<SubRecordField> fields);

// Opens the field record of `type` at the reader's position for reading, its
// fields bounded by the record's own length: the record's end, or null and a
// failed reader for another type or a record the reader does not hold whole.
const std::uint8_t* BeginFieldRecordIn(RecordReader& in, FieldRecordCursor& cursor, std::uint16_t type);

// x of the left edge, stored y of the bottom edge, width and height in
// pixels, four little-endian u16.
void PackPixelPlace(const TRect& rect, std::uint8_t place[8]);
