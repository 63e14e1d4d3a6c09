// Reads any bytes as one of the port and channel records: the first byte
// picks the record (modulo 5: 100 port settings, 120 connection, 122
// channel table, 104 clock read, 105 clock write), the rest is the stored
// record. What was read is written back and read again, and must read the
// same; the readers never look past the bytes they were given (the record
// is copied into a buffer of exactly its size).

#include "plintvlr/comms/channel_records.h"
#include "plintvlr/comms/port_records.h"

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

template <class Array>
std::vector<std::uint8_t> AsVector(const Array& bytes)
{
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> stored(data + 1, data + size);
    switch (data[0] % 5) {
    case 0: {
        const PortSettingsRecord first(stored);
        const PortSettingsRecord again(AsVector(first.Bytes()));
        Require(again.Bytes() == first.Bytes());
        Require(again.Protocol() == first.Protocol());
        Require(first.Protocol() >= -1 && first.Protocol() <= 199);
        for (int group : {0, 1})
            Require(again.Group(group) == first.Group(group));
        break;
    }
    case 1: {
        const ConnectionRecord first(stored);
        const ConnectionRecord again(AsVector(first.Bytes()));
        Require(again.Bytes() == first.Bytes() && again.Index() == first.Index());
        break;
    }
    case 2: {
        const ChannelTableRecord first(stored);
        const ChannelTableRecord again(AsVector(first.Bytes()));
        for (int channel : {1, 2}) {
            Require(again.Row(channel) == first.Row(channel));
            Require(first.Row(channel).protocol >= -1 && first.Row(channel).protocol <= 199);
        }
        break;
    }
    default: {
        const std::uint16_t key = data[0] % 5 == 3 ? kRecClockRead : kRecClockWrite;
        const ClockRecord first(key, stored);
        const ClockRecord again(key, first.Bytes());
        Require(again.Bytes() == stored && again.Channel() == first.Channel());
        ClockRecord moved = first;
        for (int channel : {1, 2}) {
            moved.SetChannel(channel);
            Require(moved.Bytes().size() == stored.size());
            Require(moved.Channel() == (stored.size() > 3 ? channel : 0));
        }
        break;
    }
    }
    return 0;
}
