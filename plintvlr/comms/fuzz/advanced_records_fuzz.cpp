// Reads any bytes as an advanced protocol record (records 123 and 124 come
// from project files and panel databases): the first byte picks the loader
// (modulo 3: protocol 68, 91, 80), the rest is the stored record, copied
// into a buffer of exactly its size so that reading past it is caught.
// What was loaded is written back and loaded again, and must load the same;
// no record written is longer than 263 bytes (protocol 68 with 32 names).

#include "plintvlr/comms/advanced_records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

constexpr std::size_t kLongestRecord = 263;

template <class Load, class Write>
void RoundTrip(const std::vector<std::uint8_t>& stored, Load load, Write write)
{
    const auto first = load(stored);
    if (!first)
        return;
    const RecordBytes written = write(kRecAdvancedChannelA, *first);
    Require(written.size() <= kLongestRecord);
    const auto again = load(written);
    Require(again.has_value() && *again == *first);
    Require(write(kRecAdvancedChannelA, *again) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> stored(data + 1, data + size);
    switch (data[0] % 3) {
    case 0:
        RoundTrip(stored, LoadNodeNetSettings, NodeNetRecord);
        break;
    case 1:
        RoundTrip(stored, LoadDorvSettings, DorvRecord);
        break;
    default:
        RoundTrip(stored, LoadHostCommsSettings, HostCommsRecord);
        break;
    }
    return 0;
}
