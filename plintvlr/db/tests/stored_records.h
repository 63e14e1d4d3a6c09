#pragma once
// For tests: records to store and what a keyed record file holds, read past
// the project.

#include "plintvlr/db/keyed_record_file.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// n bytes that differ for each seed.
inline std::vector<std::uint8_t> Filled(std::size_t n, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

// A recipe counter record of n pairs for the key.
inline std::vector<std::uint8_t> Counts(std::uint32_t key, std::uint16_t n)
{
    std::vector<std::uint8_t> record(4 + 4 * std::size_t{n});
    record[0] = static_cast<std::uint8_t>(key);
    record[1] = static_cast<std::uint8_t>(key >> 8);
    record[2] = static_cast<std::uint8_t>(n);
    record[3] = static_cast<std::uint8_t>(n >> 8);
    for (std::uint16_t i = 0; i < n; ++i) {
        record[4 + 4 * i] = static_cast<std::uint8_t>(i + 1);
        record[5 + 4 * i] = static_cast<std::uint8_t>((i + 1) >> 8);
        record[6 + 4 * i] = static_cast<std::uint8_t>(key + i);
    }
    return record;
}

// The records of a keyed record file by key; none when it is missing or
// holds no header.
inline std::map<std::uint32_t, std::vector<std::uint8_t>> FileRecords(const std::string& path)
{
    std::map<std::uint32_t, std::vector<std::uint8_t>> records;
    const int handle = DfOpenReadOnly(path);
    if (handle < 0)
        return records;
    std::vector<std::uint8_t> buffer(65535);
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    std::uint32_t key = 0;
    std::uint32_t position = 0;
    for (int code = DfFirstRecord(handle, buffer.data(), length, key, position); code == DF_OK;) {
        records[key].assign(buffer.begin(), buffer.begin() + length);
        if (position == 0)
            break;
        length = static_cast<std::uint16_t>(buffer.size());
        code = DfNextRecord(handle, buffer.data(), length, key, position);
    }
    DfClose(handle);
    return records;
}
