// Keyed record file: the buffers a thread keeps between record operations.
#include "plintvlr/db/keyed_record_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

// A record room given back is lent again to the thread's next user (the
// first one given back is kept); one lent while another is out is a buffer
// of its own; each has room for the largest record and one byte more.
TEST(KeyedRecordFileSpareBuffersTest, ARecordRoomIsLentAgainToTheThreadsNextUser)
{
    const std::uint8_t* givenBackFirst = nullptr;
    {
        const DfRecordRoom room;
        room.data()[DfRecordRoom::kSize - 1] = 0x5A;  // the whole room is the caller's
        const DfRecordRoom other;
        EXPECT_NE(other.data(), room.data());
        givenBackFirst = other.data();  // the later one goes back first
    }
    const DfRecordRoom again;
    EXPECT_EQ(again.data(), givenBackFirst);
    EXPECT_GE(DfRecordRoom::kSize, 65536u);
}

// Another thread keeps a room of its own.
TEST(KeyedRecordFileSpareBuffersTest, EachThreadKeepsItsOwnRoom)
{
    const std::uint8_t* here = nullptr;
    {
        const DfRecordRoom room;
        here = room.data();
    }
    const std::uint8_t* there = nullptr;
    std::thread([&there, here] {
        const DfRecordRoom room;
        there = room.data();
        EXPECT_NE(there, here);
    }).join();
    const DfRecordRoom again;
    EXPECT_EQ(again.data(), here);
}

}  // namespace
