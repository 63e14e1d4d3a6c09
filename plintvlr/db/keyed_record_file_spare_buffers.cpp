/*
 * Keeps, for each thread, one spare file window and one spare record room. TakeSpare hands the
 * buffer out and leaves the slot empty, and KeepSpare puts a larger one back, so the next
 * operation reuses the memory. When the thread ends, a thread-local releaser frees both and marks
 * them released; after that KeepSpare keeps nothing, and the caller's unique_ptr frees the buffer.
 */
#include "plintvlr/db/keyed_record_file_spare_buffers.h"

#include <utility>

namespace df_detail {
namespace {

thread_local SpareForNextOperation spareFileWindow{};
thread_local SpareForNextOperation spareRecordRoom{};
struct SparesForNextOperationRelease {
    ~SparesForNextOperationRelease()
    {
        for (SpareForNextOperation* spare : {&spareFileWindow, &spareRecordRoom}) {
            delete[] spare->buffer;
            *spare = {nullptr, 0, true};
        }
    }
};
thread_local SparesForNextOperationRelease sparesForNextOperationRelease;

}  // namespace

SpareForNextOperation& SpareFileWindow()
{
    return spareFileWindow;
}

std::unique_ptr<std::uint8_t[]> TakeSpare(SpareForNextOperation& spare, std::size_t& room)
{
    room = std::exchange(spare.room, 0);
    return std::unique_ptr<std::uint8_t[]>(std::exchange(spare.buffer, nullptr));
}

void KeepSpare(SpareForNextOperation& spare, std::unique_ptr<std::uint8_t[]>& buffer, std::size_t room)
{
    // A buffer no larger than the one kept stays with the caller, whose unique_ptr frees it.
    if (spare.released || !buffer || room <= spare.room)
        return;
    (void)&sparesForNextOperationRelease;  // frees the spares when the thread ends
    delete[] spare.buffer;
    spare.buffer = buffer.release();
    spare.room = room;
}

}  // namespace df_detail

DfRecordRoom::DfRecordRoom()
{
    std::size_t room = 0;
    buffer_ = df_detail::TakeSpare(df_detail::spareRecordRoom, room);
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kSize);
}

DfRecordRoom::~DfRecordRoom()
{
    df_detail::KeepSpare(df_detail::spareRecordRoom, buffer_, kSize);
}
