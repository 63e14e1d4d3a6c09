/*
 * Reads system records from the project database as raw bytes and wraps records 100 and 120 in
 * fixed-size arrays that write back whole. Stored bytes are zero-padded or cut to the layout, and
 * the key copy at byte 0 is always rewritten with the record's own key.
 */
#include "plintvlr/comms/port_records.h"

#include "platform/base/little_endian.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/keyed_record_file.h"

#include <algorithm>

namespace {

template <std::size_t N>
void CopyPadded(std::array<std::uint8_t, N>& bytes, std::span<const std::uint8_t> stored)
{
    bytes.fill(0);
    std::copy_n(stored.begin(), std::min(stored.size(), N), bytes.begin());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadSystemRecordBytes(adatabase& db, std::uint16_t key)
{
    // A stored length of 0 is taken as no record.
    const std::uint16_t stored = db.GetSystemRecordLength(key);
    if (stored == 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(stored);
    std::uint16_t length = stored;
    // GetSystemRecord takes the buffer size in length, and the vector is then cut to whatever
    // length holds afterwards.
    if (db.GetSystemRecord(key, bytes.data(), length) != DF_OK)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

int NormalisedProtocol(int stored)
{
    // E.g. 200 or -5 both give kNoProtocol.
    return stored >= 0 && stored <= 199 ? stored : kNoProtocol;
}

PortSettingsRecord::PortSettingsRecord()
{
    PutLe16(bytes_.data(), kRecPortSettings);
    SetGroup(0, SerialCodes{});
    SetGroup(1, SerialCodes{});
    SetProtocol(kNoProtocol);
}

PortSettingsRecord::PortSettingsRecord(std::span<const std::uint8_t> stored)
{
    CopyPadded(bytes_, stored);
    // The key copy is the key the record is stored under, whatever it holds.
    PutLe16(bytes_.data(), kRecPortSettings);
}

SerialCodes PortSettingsRecord::Group(int group) const
{
    // Any group other than 0 reads the COM2 bytes at 6..9.
    const std::uint8_t* at = &bytes_[group == 0 ? 2 : 6];
    return SerialCodes{at[0], at[1], at[2], at[3]};
}

void PortSettingsRecord::SetGroup(int group, const SerialCodes& codes)
{
    std::uint8_t* at = &bytes_[group == 0 ? 2 : 6];
    at[0] = codes.baud;
    at[1] = codes.parity;
    at[2] = codes.stopBits;
    at[3] = codes.dataBits;
}

int PortSettingsRecord::Protocol() const
{
    // The signed cast turns a stored 0xFFFF into -1, which stays kNoProtocol.
    return NormalisedProtocol(static_cast<std::int16_t>(GetLe16(&bytes_[10])));
}

void PortSettingsRecord::SetProtocol(int protocol)
{
    // kNoProtocol is written back as 0xFFFF.
    PutLe16(&bytes_[10], static_cast<std::uint16_t>(NormalisedProtocol(protocol)));
}

ConnectionRecord::ConnectionRecord()
{
    PutLe16(bytes_.data(), kRecConnection);
}

ConnectionRecord::ConnectionRecord(std::span<const std::uint8_t> stored)
{
    CopyPadded(bytes_, stored);
    PutLe16(bytes_.data(), kRecConnection);
}

void ConnectionRecord::SetIndex(int index)
{
    bytes_[2] = static_cast<std::uint8_t>(index);
}
