// Opens arbitrary bytes as a keyed record file and works on it: walk, read,
// find, write, rewrite and delete. Whatever the links say, every operation
// must answer and every walk must end; a file whose chains are whole keeps
// them whole through every operation, and holds what was written to it.
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/fuzz/scratch_folder.h"
#include "plintvlr/db/keyed_record_file_index.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

std::uint8_t g_buffer[65535];

// Walks the file in key order: every record with the walk's answers, and
// the last key seen.
struct Walked {
    std::string records;
    std::uint32_t lastKey = 0;
};

Walked Walk(int handle)
{
    const std::int64_t size = FileLength(handle);
    Walked walked;
    std::uint16_t length = sizeof g_buffer;
    std::uint32_t key = 0, position = 0;
    int rc = DfFirstRecord(handle, g_buffer, length, key, position);
    for (std::int64_t steps = 0;; ++steps) {
        walked.records += std::to_string(rc) + ":" + std::to_string(key) + ":";
        if (rc != DF_OK && rc != DF_BAD_CHECK)
            return walked;
        // Keys rise along a walk, so no block comes twice.
        Check(steps <= size);
        walked.records.append(reinterpret_cast<const char*>(g_buffer), length);
        walked.lastKey = key;
        if (position == 0)
            return walked;
        length = sizeof g_buffer;
        rc = DfNextRecord(handle, g_buffer, length, key, position);
    }
}

// Whether both chains are whole now; once they are, every later operation
// must keep them so.
bool StillWhole(int handle, bool whole)
{
    const bool now = DfCheckChains(handle) == DF_OK;
    Check(now || !whole);
    return now;
}

// A write answered with success stores the record (length 0: removes it).
void CheckStored(int handle, bool whole, int rc, std::uint32_t key, const std::uint8_t* data, std::uint16_t length)
{
    if (!whole || rc != DF_OK)
        return;
    std::uint16_t got = sizeof g_buffer;
    const int read = DfReadRecord(handle, key, g_buffer, got);
    if (length == 0) {
        Check(read == DF_NOT_FOUND);
        return;
    }
    Check(read == DF_OK && got == length && std::memcmp(g_buffer, data, length) == 0);
}

// A look-up through the index kept by the reads before answers as a walk
// from the file header does.
void CheckIndexedAsWalked(int handle, std::uint32_t key)
{
    static std::uint8_t walked[65535];
    std::uint16_t got = sizeof g_buffer;
    const int rc = DfReadRecord(handle, key, g_buffer, got);
    std::uint32_t at = 0;
    std::uint16_t length = 0;
    const int info = DfRecordInfo(handle, key, at, length);
    df_detail::ForgetIndex(handle);
    std::uint16_t gotWalked = sizeof walked;
    Check(DfReadRecord(handle, key, walked, gotWalked) == rc);
    Check(rc != DF_OK || (got == gotWalked && std::memcmp(g_buffer, walked, got) == 0));
    df_detail::ForgetIndex(handle);
    std::uint32_t atWalked = 0;
    std::uint16_t lengthWalked = 0;
    Check(DfRecordInfo(handle, key, atWalked, lengthWalked) == info);
    Check(info != DF_OK || (at == atWalked && length == lengthWalked));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = MakeScratchFolder("plv-fuzz-df") + "/table.db3";
    if (!WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    int handle = DfOpen(path);
    if (handle < 0) {
        FileDelete(path);
        return 0;
    }

    // Keys and a record to write come from the file's own bytes.
    std::uint32_t key = size >= 18 ? GetLe32(data + 14) : 1;
    std::uint32_t other = Walk(handle).lastKey;
    static std::uint8_t payload[320];
    for (std::size_t i = 0; i < sizeof payload; ++i)
        payload[i] = size ? data[(size - 1 - i % size)] : 0;
    std::uint16_t length = static_cast<std::uint16_t>(size % 300);

    std::uint16_t bufferSize = sizeof g_buffer;
    DfReadRecord(handle, key, g_buffer, bufferSize);
    std::uint32_t position = 0, previous = 0, next = 0;
    std::uint16_t recordLength = 0;
    DfRecordInfo(handle, other, position, recordLength);
    DfFindRecord(handle, key + 1);
    DfFindRecordLinks(handle, key, previous, next);
    for (std::uint32_t k : {key, other, key + 1})
        CheckIndexedAsWalked(handle, k);

    bool whole = DfCheckChains(handle) == DF_OK;
    // A damaged file may become whole by an operation (its damage deleted)
    // without that operation having worked as on a whole file.
    auto write = [&](std::uint32_t k, std::uint16_t n) {
        const bool wasWhole = whole;
        const int rc = DfWriteRecord(handle, k, payload, n);
        whole = StillWhole(handle, whole);
        CheckStored(handle, wasWhole, rc, k, payload, n);
    };
    write(key, length);
    Walk(handle);
    write(key, static_cast<std::uint16_t>(length / 2));
    write(key ^ 0x55, static_cast<std::uint16_t>(length + 7));
    const bool wasWhole = whole;
    const int removed = DfDeleteRecord(handle, other);
    whole = StillWhole(handle, whole);
    CheckStored(handle, wasWhole, removed, other, payload, 0);
    DfTakeFreeBlock(handle, 1);
    whole = StillWhole(handle, whole);
    Walk(handle);
    // Mending makes whole a file whose live chain is sound (a damaged free
    // chain is built anew), and keeps every record as it was.
    const std::string records = Walk(handle).records;
    if (DfMendLinks(handle) == DF_OK) {
        Check(DfCheckChains(handle) == DF_OK);
        Check(Walk(handle).records == records);
    }
    bufferSize = sizeof g_buffer;
    DfReadRecord(handle, key, g_buffer, bufferSize);
    for (std::uint32_t k : {key, key ^ 0x55, other})
        CheckIndexedAsWalked(handle, k);
    DfClose(handle);
    FileDelete(path);
    return 0;
}
