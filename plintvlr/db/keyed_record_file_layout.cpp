// The layout's coding: the two headers, the check, and the files made,
// opened and written in one pass.

#include "plintvlr/db/keyed_record_file_index.h"
#include "plintvlr/db/keyed_record_file_io.h"

#include "platform/base/little_endian.h"

#include <cerrno>
#include <utility>

using namespace df_detail;

// Writes the file header little-endian: magic in bytes 0–1, first record at 2, first free at 6,
// reserved at 10. Decode reads back the same offsets.
void DfFileHeader::Encode(std::uint8_t* out) const
{
    PutLe16(out, magic);
    PutLe32(out + 2, firstRecord);
    PutLe32(out + 6, firstFree);
    PutLe32(out + 10, reserved);
}

DfFileHeader DfFileHeader::Decode(const std::uint8_t* in)
{
    DfFileHeader h;
    h.magic = GetLe16(in);
    h.firstRecord = GetLe32(in + 2);
    h.firstFree = GetLe32(in + 6);
    h.reserved = GetLe32(in + 10);
    return h;
}

// Writes the record header little-endian: key at 0, next at 4, previous at 8, length at 12 and
// check at 14.
void DfRecordHeader::Encode(std::uint8_t* out) const
{
    PutLe32(out, key);
    PutLe32(out + 4, next);
    PutLe32(out + 8, previous);
    PutLe16(out + 12, length);
    PutLe16(out + 14, check);
}

DfRecordHeader DfRecordHeader::Decode(const std::uint8_t* in)
{
    DfRecordHeader h;
    h.key = GetLe32(in);
    h.next = GetLe32(in + 4);
    h.previous = GetLe32(in + 8);
    h.length = GetLe16(in + 12);
    h.check = GetLe16(in + 14);
    return h;
}

namespace {

// Opens the file and accepts it only when its header reads whole and carries kMagic. On any
// failure the handle is closed and -1 returned.
int OpenChecked(std::string_view name, FileMode mode)
{
    int handle = FileOpenNoLink(name, mode);
    if (handle < 0)
        return -1;
    std::uint8_t bytes[kFileHeaderSize];
    if (!ReadAll(handle, bytes, sizeof bytes, 0) || DfFileHeader::Decode(bytes).magic != DfFileHeader::kMagic) {
        FileClose(handle);
        return -1;
    }
    // A handle number closed by other means than DfClose may have left one.
    ForgetIndex(handle);
    return handle;
}

}  // namespace

namespace {
// One guard for the whole process, made on first use and replaced by DfSetWriteGuard.
DfWriteGuard& WriteGuard()
{
    static DfWriteGuard guard;
    return guard;
}
}  // namespace

namespace df_detail {
bool PassesWriteGuard(int handle, std::span<const std::pair<std::uint64_t, std::uint64_t>> ranges)
{
    const DfWriteGuard& guard = WriteGuard();
    // With no guard set, every write passes.
    return !guard || guard(handle, ranges);
}
}  // namespace df_detail

void DfSetWriteGuard(DfWriteGuard guard)
{
    WriteGuard() = std::move(guard);
}

int DfCreate(std::string_view name)
{
    int handle = FileCreateNoLink(name);
    if (handle < 0)
        return DF_NOT_CREATED;
    std::uint8_t bytes[kFileHeaderSize];
    DfFileHeader{}.Encode(bytes);
    bool ok = WriteAll(handle, bytes, sizeof bytes, 0);
    // Kept because FileClose and FileDelete may overwrite errno, so the caller still sees the
    // write's error.
    const int error = errno;
    FileClose(handle);
    if (ok)
        return DF_OK;
    // An empty file would pass for a table that was lost, and never open.
    FileDelete(name);
    errno = error;
    return DF_WRITE_ERROR;
}

int DfOpen(std::string_view name)
{
    return OpenChecked(name, FileMode::ReadWrite);
}

int DfOpenReadOnly(std::string_view name)
{
    return OpenChecked(name, FileMode::ReadOnly);
}

void DfClose(int handle)
{
    // Before the number is free for another file to take.
    ForgetIndex(handle);
    FileClose(handle);
}

// Returns the two's complement of the byte sum, so the bytes plus the check add to 0 mod 65536.
// Bytes 1 and 2 sum to 3 and give 65533; no bytes give 0.
std::uint16_t DfChecksum(const void* data, std::uint16_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint16_t sum = 0;
    for (std::uint16_t i = 0; i < length; ++i)
        sum = static_cast<std::uint16_t>(sum + bytes[i]);
    return static_cast<std::uint16_t>(~sum + 1);
}

int DfCreateOpen(std::string_view name)
{
    int handle = FileCreateNoLink(name);
    if (handle < 0)
        return -1;
    std::uint8_t bytes[kFileHeaderSize];
    DfFileHeader header;
    // The first block is to be written right after the header, by DfAppendRecord.
    header.firstRecord = kFileHeaderSize;
    header.Encode(bytes);
    if (!WriteAll(handle, bytes, sizeof bytes, 0)) {
        FileClose(handle);
        FileDelete(name);
        return -1;
    }
    ForgetIndex(handle);
    return handle;
}

// Writes one block at the file's end. previous carries the last block's offset in and this block's
// offset out, so successive calls chain. next is where the following block will start, e.g. end
// 100 and length 20 give 120 + kBlockHeaderSize, or 0 for the last.
int DfAppendRecord(int handle, std::uint32_t key, const void* data, std::uint16_t length,
                   std::uint32_t& previous, bool last)
{
    std::int64_t end = FileLength(handle);
    if (end < 0)
        return DF_WRITE_ERROR;
    std::uint64_t after = static_cast<std::uint64_t>(end) + kBlockHeaderSize + length;
    // Checked before any write, so a record whose end would not fit leaves the file as it was.
    if (after > kLargestOffset)
        return DF_WRITE_ERROR;
    DfRecordHeader header{key, last ? 0 : static_cast<std::uint32_t>(after), previous, length,
                          DfChecksum(data, length)};
    std::vector<std::uint8_t> bytes = BlockBytes(header, data);
    if (!WriteAll(handle, bytes.data(), bytes.size(), static_cast<std::uint64_t>(end)))
        return DF_WRITE_ERROR;
    previous = static_cast<std::uint32_t>(end);
    return DF_OK;
}
