#pragma once
// Buffers a thread keeps between record operations, so that the operations
// that run at every opening and saving do not allocate them afresh: the
// record room below, lent to any code that reads or packs one record, and
// the file window of the record file's own operations.

#include <cstddef>
#include <cstdint>
#include <memory>

// Room for the largest record (65,535 bytes) and one byte more, for a
// writer that finds a record too long by writing past it; not cleared (only
// what a read or a writer fills is looked at). Each thread keeps one such
// buffer between uses and lends it out when it is free: tables are walked
// and records packed at every opening and saving, and a fresh buffer each
// time cost more than the reading and writing.
class DfRecordRoom {
public:
    static constexpr std::size_t kSize = 65536;
    DfRecordRoom();
    ~DfRecordRoom();
    DfRecordRoom(const DfRecordRoom&) = delete;
    DfRecordRoom& operator=(const DfRecordRoom&) = delete;
    std::uint8_t* data() const { return buffer_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
};

namespace df_detail {

// A buffer a thread keeps between operations. It is a plain value, so that
// an operation during the program's last clean-up (a project closed by a
// static destructor) still finds it usable after its release ran: it then
// keeps nothing.
struct SpareForNextOperation {
    std::uint8_t* buffer;
    std::size_t room;
    bool released;
};

// The thread's spare file window of the record operations.
SpareForNextOperation& SpareFileWindow();

// The thread's spare, or nothing when another use holds it.
std::unique_ptr<std::uint8_t[]> TakeSpare(SpareForNextOperation& spare, std::size_t& room);
// Kept as the spare when it is larger than the one there.
void KeepSpare(SpareForNextOperation& spare, std::unique_ptr<std::uint8_t[]>& buffer, std::size_t room);

}  // namespace df_detail
