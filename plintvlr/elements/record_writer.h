#pragma once
// A writing position inside a caller's buffer that knows where the buffer
// ends: the writing twin of RecordReader. Every element record and attribute
// is written through this: a write that would pass the end fails, writes
// nothing, and every later write fails too, so a writer may write a whole
// record and check once. Nothing is ever written past the end.

#include <cstddef>
#include <cstdint>
#include <span>

struct FieldRecordCursor;

class RecordWriter {
public:
    RecordWriter() = default;
    RecordWriter(std::uint8_t* data, std::size_t capacity)
        : start_(data), at_(data), end_(data ? data + capacity : data)
    {
    }
    explicit RecordWriter(std::span<std::uint8_t> room) : RecordWriter(room.data(), room.size()) {}

    std::uint8_t* Start() const { return start_; }
    std::uint8_t* Position() const { return at_; }
    std::uint8_t* End() const { return end_; }
    // The bytes written so far.
    std::size_t Written() const { return static_cast<std::size_t>(at_ - start_); }
    std::span<const std::uint8_t> Bytes() const { return {start_, Written()}; }
    std::size_t Remaining() const { return failed_ ? 0 : static_cast<std::size_t>(end_ - at_); }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

    bool WriteByte(std::uint8_t value);
    // A 16-bit little-endian value.
    bool WriteWord(std::uint16_t value);
    bool WriteBytes(const void* data, std::size_t count);
    // Sets a byte already written (a flags byte whose bits the pieces after
    // it decide); nothing for one not written yet.
    void SetByteAt(std::size_t offset, std::uint8_t value);
    // Moves on to a position that another writer of the same buffer reached
    // (the field record writer's end); fails for null, one behind the
    // position or one past the end.
    bool MoveTo(const std::uint8_t* position);

private:
    bool Take(std::size_t count);

    std::uint8_t* start_ = nullptr;
    std::uint8_t* at_ = nullptr;
    std::uint8_t* end_ = nullptr;
    bool failed_ = false;
};

// Field records written at the writer's position and bounded by its room:
// Begin opens one (a dead cursor and a failed writer when it cannot), End
// closes it and moves the writer past it, or fails the writer when any of its
// fields could not be written.
bool BeginFieldRecord(FieldRecordCursor& cursor, RecordWriter& out, std::uint16_t type, std::uint16_t flags);
bool BeginRawFieldRecord(FieldRecordCursor& cursor, RecordWriter& out);
bool EndFieldRecord(FieldRecordCursor& cursor, RecordWriter& out);
