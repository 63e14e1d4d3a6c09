#pragma once
// The fixture of the keyed record file's tests: a scratch folder with one
// table file, its image, writes and walks, and the tables the tests share.

#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline std::string Hex(std::string_view text)
{
    return HexBytes(text);
}

// Keys 5 "ab", 1 "c" and 3 "dd", written in that order: blocks at 14, 32, 49.
inline const std::string kThreeRecords = Hex(
    "44 46 | 20 00 00 00 | 00 00 00 00 | 00 00 00 00"
    "05 00 00 00 | 00 00 00 00 | 31 00 00 00 | 02 00 | 3D FF | 61 62"
    "01 00 00 00 | 31 00 00 00 | 00 00 00 00 | 01 00 | 9D FF | 63"
    "03 00 00 00 | 0E 00 00 00 | 20 00 00 00 | 02 00 | 38 FF | 64 64");

class KeyedRecordFileTest : public ::testing::Test {
public:
    void SetUp() override
    {
        char tmpl[] = "/tmp/plv-df-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        name_ = dir_ + "/dtb-01.db3";
    }
    void TearDown() override
    {
        FileFaults::Reset();
        if (handle_ >= 0)
            DfClose(handle_);
        std::filesystem::remove_all(dir_);
    }

    int Open(const std::string& image)
    {
        if (handle_ >= 0)
            DfClose(handle_);
        EXPECT_TRUE(WriteWholeFile(name_, image));
        handle_ = DfOpen(name_);
        EXPECT_GE(handle_, 0);
        return handle_;
    }
    std::string Image() const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(name_, bytes));
        return bytes;
    }
    int Write(std::uint32_t key, std::string_view data)
    {
        return DfWriteRecord(handle_, key, data.data(), static_cast<std::uint16_t>(data.size()));
    }
    // Every record in key order as "key=data", stopping at a nonzero code
    // other than a failed check (shown as "key!length").
    std::string Walk(int limit = 1000)
    {
        std::string out;
        char buffer[512];
        std::uint16_t length = sizeof buffer;
        std::uint32_t key = 0, position = 0;
        int rc = DfFirstRecord(handle_, buffer, length, key, position);
        for (int steps = 0; steps < limit; ++steps) {
            if (rc != DF_OK && rc != DF_BAD_CHECK)
                return out + "<" + std::to_string(rc) + ">";
            out += std::to_string(key) + (rc == DF_OK ? "=" + std::string(buffer, length) : "!" + std::to_string(length)) + " ";
            if (position == 0)
                return out;
            length = sizeof buffer;
            rc = DfNextRecord(handle_, buffer, length, key, position);
        }
        return out + "<endless>";
    }

    std::string dir_;
    std::string name_;
    int handle_ = -1;
    std::uint32_t position_ = 0;
    std::uint16_t length_ = 0;

    void MakeBaseTable();
};

using Records = std::map<std::uint32_t, std::string>;

// Every record of the open file in key order; nothing when a step of the
// walk answers anything but 0.
inline std::optional<Records> ReadRecords(int handle)
{
    Records records;
    std::vector<char> buffer(65535);
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    std::uint32_t key = 0, position = 0;
    int rc = DfFirstRecord(handle, buffer.data(), length, key, position);
    if (rc == DF_NOT_FOUND)
        return records;
    for (std::size_t steps = 0; rc == DF_OK && steps < 1000; ++steps) {
        records[key] = std::string(buffer.data(), length);
        if (position == 0)
            return records;
        length = static_cast<std::uint16_t>(buffer.size());
        rc = DfNextRecord(handle, buffer.data(), length, key, position);
    }
    return std::nullopt;
}

inline std::string Filled(char c, std::size_t n)
{
    std::string s(n, c);
    for (std::size_t i = 0; i < n; i += 7)
        s[i] = static_cast<char>(c + i % 5);
    return s;
}

// Keys 10 to 50 and 70, and between 50 and 70 a free block of 200 bytes.
inline void KeyedRecordFileTest::MakeBaseTable()
{
    ASSERT_EQ(DfCreate(name_), DF_OK);
    handle_ = DfOpen(name_);
    const std::pair<std::uint32_t, std::size_t> base[] = {{10, 30}, {20, 1500}, {30, 50}, {40, 2500},
                                                          {50, 30}, {60, 200},  {70, 40}};
    for (const auto& [key, length] : base)
        ASSERT_EQ(Write(key, Filled('a', length)), DF_OK);
    ASSERT_EQ(DfDeleteRecord(handle_, 60), DF_OK);
}
