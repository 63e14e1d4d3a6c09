// The size bound of a keyed record file: whatever the sequence of puts,
// rewrites and deletes, after every operation the file holds at most twice
// its live bytes (record headers included), one largest live block and the
// file header; both chains are whole and the records are those written.
#include "plintvlr/db/keyed_record_file.h"

#include "platform/base/files.h"
#include "platform/base/little_endian.h"
#include "plintvlr/db/tests/keyed_record_file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

class KeyedRecordFileBoundTest : public ::testing::Test {
public:
    void SetUp() override
    {
        char tmpl[] = "/tmp/plv-df-bound-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        name_ = dir_ + "/dtb-08.db3";
        ASSERT_EQ(DfCreate(name_), DF_OK);
        handle_ = DfOpen(name_);
        ASSERT_GE(handle_, 0);
    }
    void TearDown() override
    {
        FileFaults::Reset();
        DfClose(handle_);
        std::filesystem::remove_all(dir_);
    }

    // Stores the record (empty: deletes it) and checks the file afterwards.
    void Put(std::uint32_t key, const std::string& data)
    {
        ASSERT_EQ(DfWriteRecord(handle_, key, data.data(), static_cast<std::uint16_t>(data.size())), DF_OK);
        if (data.empty())
            records_.erase(key);
        else
            records_[key] = data;
        Check(key);
    }
    void Delete(std::uint32_t key)
    {
        ASSERT_EQ(DfDeleteRecord(handle_, key), DF_OK);
        records_.erase(key);
        Check(key);
    }

    // The bound and both chains, and the key's record as written.
    void Check(std::uint32_t key)
    {
        std::uint64_t live = 0, largest = 0;
        for (const auto& [k, data] : records_) {
            live += 16 + data.size();
            largest = std::max<std::uint64_t>(largest, 16 + data.size());
        }
        const std::int64_t size = FileSizeOf(name_);
        ++operations_;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << "after operation " << operations_;
        ASSERT_LE(static_cast<std::uint64_t>(size), 14 + 2 * live + largest)
            << "after operation " << operations_ << ", live " << live << ", largest " << largest;
        largestSize_ = std::max(largestSize_, size);
        std::uint16_t length = 65535;
        const int rc = DfReadRecord(handle_, key, buffer_.data(), length);
        const auto found = records_.find(key);
        if (found == records_.end()) {
            ASSERT_EQ(rc, DF_NOT_FOUND) << "after operation " << operations_;
        } else {
            ASSERT_EQ(rc, DF_OK) << "after operation " << operations_;
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(buffer_.data()), length), found->second)
                << "after operation " << operations_;
        }
    }

    // Every record, walked in key order.
    void CheckAll()
    {
        std::map<std::uint32_t, std::string> walked;
        std::uint16_t length = 65535;
        std::uint32_t key = 0, position = 0;
        int rc = DfFirstRecord(handle_, buffer_.data(), length, key, position);
        while (rc == DF_OK) {
            walked[key] = std::string(reinterpret_cast<const char*>(buffer_.data()), length);
            if (position == 0)
                break;
            length = 65535;
            rc = DfNextRecord(handle_, buffer_.data(), length, key, position);
        }
        ASSERT_TRUE(rc == DF_OK || (rc == DF_NOT_FOUND && records_.empty()));
        ASSERT_EQ(walked, records_);
    }

    std::int64_t Size() const { return FileSizeOf(name_); }

    std::string dir_;
    std::string name_;
    int handle_ = -1;
    std::map<std::uint32_t, std::string> records_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65535);
    int operations_ = 0;
    std::int64_t largestSize_ = 0;
};

// Bytes that differ from one round to the next.
std::string Bytes(std::size_t length, unsigned round)
{
    std::string s(length, static_cast<char>('a' + round % 26));
    for (std::size_t i = 0; i < length; i += 97)
        s[i] = static_cast<char>(round * 7 + i);
    return s;
}

struct RandomCase {
    const char* name;
    unsigned seed;
    std::uint32_t keys;
    int operations;
    int deletePercent;
};

TEST_F(KeyedRecordFileBoundTest, RandomPutsRewritesAndDeletesKeepTheBoundAndTheChains)
{
    const RandomCase cases[] = {
        {"three keys", 1, 3, 1500, 10},
        {"three keys, many deletes", 2, 3, 1500, 40},
        {"forty keys", 3, 40, 2500, 15},
        {"four hundred keys", 4, 400, 3000, 10},
        {"four hundred keys, many deletes", 5, 400, 3000, 45},
    };
    for (const RandomCase& c : cases) {
        SCOPED_TRACE(c.name);
        records_.clear();
        DfClose(handle_);
        ASSERT_EQ(DfCreate(name_), DF_OK);
        handle_ = DfOpen(name_);
        std::mt19937 random(c.seed);
        std::uniform_int_distribution<std::uint32_t> key(1, c.keys);
        std::uniform_int_distribution<int> percent(0, 99);
        // Mostly short records, some of a few KB, a few up to the largest.
        auto length = [&] {
            const int p = percent(random);
            const int most = p < 60 ? 200 : p < 90 ? 4000 : 65535;
            return std::uniform_int_distribution<int>(1, most)(random);
        };
        std::map<std::uint32_t, std::size_t> fixed;  // some keys keep their length
        for (int i = 0; i < c.operations; ++i) {
            const std::uint32_t k = key(random);
            const int p = percent(random);
            if (p < c.deletePercent) {
                Delete(k);
            } else if (p < c.deletePercent + 20 && records_.count(k)) {
                Put(k, Bytes(records_[k].size(), static_cast<unsigned>(i)));  // rewritten at its length
            } else if (p % 7 == 0) {
                Put(k, "");  // a put of nothing deletes
            } else {
                Put(k, Bytes(static_cast<std::size_t>(length()), static_cast<unsigned>(i)));
            }
            if (HasFatalFailure())
                return;
            if (i % 250 == 0)
                CheckAll();
        }
        CheckAll();
    }
}

// The cases measured on the write order that let files grow, each with the
// size the file had before and what it may reach now.
TEST_F(KeyedRecordFileBoundTest, TheMeasuredCasesStayWithinTheBound)
{
    struct Measured {
        const char* name;
        std::function<void(KeyedRecordFileBoundTest&)> run;
        std::int64_t at_most;  // the file's size at the end
    };
    const Measured cases[] = {
        {"a 60,000-byte and a 10-byte record rewritten in turn, 20 rounds (was 1,260,376 bytes)",
         [](KeyedRecordFileBoundTest& t) {
             for (unsigned round = 0; round < 20; ++round) {
                 t.Put(1, Bytes(60000, round));
                 t.Put(2, Bytes(10, round));
             }
         },
         14 + 2 * (60016 + 26) + 60016},
        {"seven records of 4 to 600 bytes stored again unchanged 2,000 times (was 2,153,398 bytes)",
         [](KeyedRecordFileBoundTest& t) {
             const std::size_t lengths[] = {4, 20, 60, 100, 200, 300, 600};
             for (int round = 0; round < 2000; ++round)
                 for (std::uint32_t k = 0; k < 7; ++k)
                     t.Put(100 + k, Bytes(lengths[k], k));
         },
         14 + 7 * 16 + 4 + 20 + 60 + 100 + 200 + 300 + 600},
        {"two records of 60 and 20 bytes rewritten in turn, 100 rounds (was 7,726 bytes)",
         [](KeyedRecordFileBoundTest& t) {
             for (unsigned round = 0; round < 100; ++round) {
                 t.Put(1, Bytes(60, round));
                 t.Put(2, Bytes(20, round));
             }
         },
         14 + 2 * (76 + 36)},
        {"100 records each rewritten at its own length, 10,000 puts (was 205,754 bytes)",
         [](KeyedRecordFileBoundTest& t) {
             for (unsigned i = 0; i < 10000; ++i)
                 t.Put(i % 100, Bytes(20 + (i % 100) * 2, i));
         },
         14 + 2 * (100 * 16 + 100 * 20 + 99 * 100) + 16 + 218},
        {"one record of 20 renamed and toggled 10,000 times, lengths 120 to 128 (grew before too)",
         [](KeyedRecordFileBoundTest& t) {
             for (std::uint32_t k = 1; k <= 20; ++k)
                 t.Put(k, Bytes(120, k));
             for (unsigned i = 0; i < 10000; ++i)
                 t.Put(7, Bytes(120 + (i * 5) % 9, i));
         },
         14 + 2 * (20 * 136 + 8) + 144},
        {"a 6,000-byte record rewritten at 5,000 to 7,000 bytes, 3,000 times (grew before too)",
         [](KeyedRecordFileBoundTest& t) {
             std::mt19937 random(6);
             std::uniform_int_distribution<int> length(5000, 7000);
             t.Put(1, Bytes(6000, 0));
             t.Put(2, Bytes(50, 0));
             for (unsigned i = 1; i <= 3000; ++i)
                 t.Put(1, Bytes(static_cast<std::size_t>(length(random)), i));
         },
         14 + 2 * (7016 + 66) + 7016},
    };
    for (const Measured& c : cases) {
        SCOPED_TRACE(c.name);
        records_.clear();
        largestSize_ = 0;
        DfClose(handle_);
        ASSERT_EQ(DfCreate(name_), DF_OK);
        handle_ = DfOpen(name_);
        c.run(*this);
        if (HasFatalFailure())
            return;
        CheckAll();
        EXPECT_LE(Size(), c.at_most);
        std::cout << "[ sizes    ] " << c.name << ": " << Size() << " bytes at the end, at most " << largestSize_
                  << " on the way\n";
    }
}

// A file grown by an earlier write order, with dead blocks the chains no
// longer reach and a long free chain, is compacted to its live records by
// DfShrink, records and order kept.
TEST_F(KeyedRecordFileBoundTest, AGrownFileShrinksBackToItsRecords)
{
    // One-pass writing lays the records out; then the file gets 100 free
    // blocks of 5,000 bytes and 20,000 bytes no chain reaches.
    DfClose(handle_);
    handle_ = DfCreateOpen(name_);
    std::uint32_t previous = 0;
    for (std::uint32_t k = 1; k <= 50; ++k) {
        records_[k] = Bytes(100 + k, k);
        ASSERT_EQ(DfAppendRecord(handle_, k, records_[k].data(), static_cast<std::uint16_t>(records_[k].size()),
                                 previous, k == 50),
                  DF_OK);
    }
    DfClose(handle_);
    handle_ = DfOpen(name_);
    for (std::uint32_t k = 1000; k < 1100; ++k) {
        const std::string dead = Bytes(5000, k);
        ASSERT_EQ(DfWriteRecord(handle_, k, dead.data(), 5000), DF_OK);
    }
    for (std::uint32_t k = 1000; k < 1100; k += 2) {
        const std::string dead = Bytes(5000, k);
        ASSERT_EQ(DfDeleteRecord(handle_, k), DF_OK);  // compacts once the bound is passed
    }
    const std::string tail(20000, 'x');
    std::string image;
    ASSERT_TRUE(ReadWholeFile(name_, image));
    ASSERT_TRUE(WriteWholeFile(name_, image + tail));
    DfClose(handle_);
    handle_ = DfOpen(name_);
    for (std::uint32_t k = 1001; k < 1100; k += 2)
        records_[k] = Bytes(5000, k);
    const std::int64_t grown = Size();
    ASSERT_EQ(DfShrink(handle_), DF_OK);
    CheckAll();
    EXPECT_LT(Size(), grown - 20000);
    std::uint64_t live = 0;
    for (const auto& [k, data] : records_)
        live += 16 + data.size();
    EXPECT_LT(static_cast<std::uint64_t>(Size()), 14 + 2 * live);
    EXPECT_EQ(DfCheckChains(handle_), DF_OK);
    // Within its bound now, it is left as it is.
    const std::int64_t shrunk = Size();
    ASSERT_EQ(DfShrink(handle_), DF_OK);
    EXPECT_EQ(Size(), shrunk);
}

// A table laid out block by block, as a file grown by earlier write orders
// may lie: live records (linked in key order, wherever they lie), free
// blocks (linked newest first, which is not offset order) and dead space
// that no chain reaches.
struct Piece {
    enum Kind { Live, Free, Dead } kind;
    std::size_t length;  // the data of a block, or the bytes of dead space
    std::uint32_t key = 0;
};

struct LaidOutTable {
    std::string image;
    Records records;
    std::map<std::uint32_t, std::uint32_t> at;  // where each record lies
    std::uint64_t live = 0;     // the live blocks, record headers included
    std::uint64_t largest = 0;  // the largest of them
};

LaidOutTable LayOut(const std::vector<Piece>& pieces)
{
    LaidOutTable table;
    std::string& image = table.image;
    image.assign(DfFileHeader::kSize, '\0');
    auto put = [&](std::uint32_t at, const DfRecordHeader& h) {
        std::uint8_t bytes[DfRecordHeader::kSize];
        h.Encode(bytes);
        image.replace(at, sizeof bytes, reinterpret_cast<const char*>(bytes), sizeof bytes);
    };
    std::map<std::uint32_t, std::uint32_t>& liveAt = table.at;
    std::vector<std::pair<std::uint32_t, std::size_t>> frees;  // offset, length
    for (const Piece& p : pieces) {
        const auto at = static_cast<std::uint32_t>(image.size());
        if (p.kind == Piece::Dead) {
            image += Filled('D', p.length);
            continue;
        }
        image += std::string(DfRecordHeader::kSize, '\0');
        if (p.kind == Piece::Free) {
            image += Filled('F', p.length);
            frees.emplace_back(at, p.length);
            continue;
        }
        const std::string data = Filled(static_cast<char>('a' + p.key % 20), p.length);
        image += data;
        liveAt[p.key] = at;
        table.records[p.key] = data;
        table.live += DfRecordHeader::kSize + p.length;
        table.largest = std::max<std::uint64_t>(table.largest, DfRecordHeader::kSize + p.length);
    }
    std::vector<std::uint32_t> chain;
    for (const auto& [key, at] : liveAt)
        chain.push_back(at);
    std::size_t i = 0;
    for (const auto& [key, data] : table.records) {
        const auto length = static_cast<std::uint16_t>(data.size());
        put(chain[i], DfRecordHeader{key, i + 1 < chain.size() ? chain[i + 1] : 0, i ? chain[i - 1] : 0, length,
                                     DfChecksum(data.data(), length)});
        ++i;
    }
    // Every third block first, then those after them, and so on.
    std::vector<std::pair<std::uint32_t, std::size_t>> freeChain;
    for (std::size_t start = 0; start < 3; ++start)
        for (std::size_t j = start; j < frees.size(); j += 3)
            freeChain.push_back(frees[j]);
    for (std::size_t j = 0; j < freeChain.size(); ++j)
        put(freeChain[j].first, DfRecordHeader{7, j + 1 < freeChain.size() ? freeChain[j + 1].first : 0,
                                               j ? freeChain[j - 1].first : 0,
                                               static_cast<std::uint16_t>(freeChain[j].second), 0});
    DfFileHeader header;
    header.firstRecord = chain.empty() ? 0 : chain.front();
    header.firstFree = freeChain.empty() ? 0 : freeChain.front().first;
    std::uint8_t bytes[DfFileHeader::kSize];
    header.Encode(bytes);
    image.replace(0, sizeof bytes, reinterpret_cast<const char*>(bytes), sizeof bytes);
    return table;
}

std::uint64_t Bound(const Records& records)
{
    std::uint64_t live = 0, largest = 0;
    for (const auto& [key, data] : records) {
        live += DfRecordHeader::kSize + data.size();
        largest = std::max<std::uint64_t>(largest, DfRecordHeader::kSize + data.size());
    }
    return DfFileHeader::kSize + 2 * live + largest;
}

enum class Fault { Kill, KillHalfWay, Fail, Short, ShortLink, FailFromHere, FailRead };
constexpr Fault kFaults[] = {Fault::Kill,      Fault::KillHalfWay,  Fault::Fail,    Fault::Short,
                             Fault::ShortLink, Fault::FailFromHere, Fault::FailRead};

void Arm(Fault fault, int n)
{
    switch (fault) {
    case Fault::Kill: FileFaults::KillAt(n); break;
    case Fault::KillHalfWay: FileFaults::KillAt(n, 1000); break;
    case Fault::Fail: FileFaults::FailWrite(n); break;
    case Fault::Short: FileFaults::ShortWrite(n, 5); break;
    case Fault::ShortLink: FileFaults::ShortWrite(n, 2); break;  // half a link
    case Fault::FailFromHere: FileFaults::FailAllWritesFrom(n); break;
    case Fault::FailRead: FileFaults::FailRead(n); break;
    }
}

bool IsKill(Fault fault)
{
    return fault == Fault::Kill || fault == Fault::KillHalfWay;
}

// A table stopped somewhere, opened again as a program started afterwards
// finds it: mended as a project open does, its chains are whole, puts,
// rewrites and deletes work, and a compaction brings it within its bound.
void ExpectTheTableWorksOn(KeyedRecordFileTest& t, Records expected, const std::string& where)
{
    ASSERT_EQ(DfMendLinks(t.handle_), DF_OK) << where;
    ASSERT_EQ(DfCheckChains(t.handle_), DF_OK) << where;
    const std::string more = Filled('m', 120);
    ASSERT_EQ(t.Write(33, more), DF_OK) << where;
    ASSERT_EQ(t.Write(45, Filled('z', 400)), DF_OK) << where;
    ASSERT_EQ(DfDeleteRecord(t.handle_, 30), DF_OK) << where;
    ASSERT_EQ(t.Write(20, Filled('r', 5)), DF_OK) << where;
    expected[33] = more;
    expected[45] = Filled('z', 400);
    expected.erase(30);
    expected[20] = Filled('r', 5);
    ASSERT_EQ(DfShrink(t.handle_), DF_OK) << where;
    ASSERT_EQ(ReadRecords(t.handle_), expected) << where;
    ASSERT_EQ(DfCheckChains(t.handle_), DF_OK) << where;
    ASSERT_LE(static_cast<std::uint64_t>(FileSizeOf(t.name_)), Bound(expected)) << where;
}

// The grown table, in offset order: a record in place, one that cannot
// move because the room before it is smaller than it (10 bytes, lost), one
// that cannot move with room for a free block before it (136 bytes), one in
// place after it, another that cannot move with a free block before it (the
// free chain's second); then free blocks and dead space among records that move,
// a 3,000-byte one into the old places of records moved before it; a long
// free chain of small blocks between small records; and free blocks and
// dead space at the end, cut off.
std::vector<Piece> GrownPieces()
{
    std::vector<Piece> pieces = {
        {Piece::Live, 100, 40}, {Piece::Dead, 10},       {Piece::Live, 2000, 10}, {Piece::Free, 120},
        {Piece::Live, 300, 70}, {Piece::Live, 5, 30},    {Piece::Free, 30},       {Piece::Live, 600, 36},
        {Piece::Free, 1000},    {Piece::Dead, 40},
        {Piece::Free, 40},      {Piece::Live, 700, 20},  {Piece::Free, 1500},     {Piece::Live, 50, 35},
        {Piece::Free, 2000},    {Piece::Live, 3000, 15}, {Piece::Dead, 3},        {Piece::Live, 1, 5},
    };
    for (std::uint32_t k = 0; k < 20; ++k) {
        pieces.push_back({Piece::Free, 20 + 9 * k});
        pieces.push_back({Piece::Live, 10 + 4 * k, 41 + 2 * k});
    }
    pieces.push_back({Piece::Free, 2500});
    pieces.push_back({Piece::Dead, 1500});
    pieces.push_back({Piece::Free, 800});
    return pieces;
}

// The grown table with its free chain damaged as a crash or a foreign
// writer may leave it: the chain's links and lengths are not to be trusted,
// the live chain is whole. Each case damages one way.
struct FreeChainDamage {
    const char* name;
    std::function<void(std::string& image, const LaidOutTable& table)> damage;
};

std::vector<std::uint32_t> FreeChainOf(const std::string& image)
{
    std::vector<std::uint32_t> chain;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    for (std::uint32_t at = DfFileHeader::Decode(bytes).firstFree; at != 0 && chain.size() < 1000;
         at = DfRecordHeader::Decode(bytes + at).next)
        chain.push_back(at);
    return chain;
}

void PutAt(std::string& image, std::size_t offset, std::uint32_t value, std::size_t width = 4)
{
    std::uint8_t bytes[4];
    PutLe32(bytes, value);
    image.replace(offset, width, reinterpret_cast<const char*>(bytes), width);
}

const FreeChainDamage kFreeChainDamages[] = {
    {"the free chain loops back to its head",
     [](std::string& image, const LaidOutTable&) { PutAt(image, FreeChainOf(image).back() + 4, FreeChainOf(image)[0]); }},
    {"a free link leaves the file",
     [](std::string& image, const LaidOutTable&) {
         PutAt(image, FreeChainOf(image)[1] + 4, static_cast<std::uint32_t>(image.size() + 4096));
     }},
    {"a free block runs past the end of the file",
     [](std::string& image, const LaidOutTable&) { PutAt(image, FreeChainOf(image)[2] + 12, 0xFFFF, 2); }},
    {"a free block reaches into the live record after it",
     [](std::string& image, const LaidOutTable& table) {
         // The 120-byte free block right before key 70's record.
         PutAt(image, table.at.at(70) - 120 - 16 + 12, 120 + 40, 2);
     }},
    {"the free chain's head lies in the file header",
     [](std::string& image, const LaidOutTable&) { PutAt(image, 6, 4); }},
};

// A damaged free chain is no reason to keep a table as it is: the mending
// an open does lets it go and compacts the table, which builds a new one
// from the live records alone. Nothing live is lost, and the table takes
// puts and deletes again.
TEST_F(KeyedRecordFileTest, ADamagedFreeChainIsRebuiltByTheCompaction)
{
    const LaidOutTable grown = LayOut(GrownPieces());
    for (const FreeChainDamage& c : kFreeChainDamages) {
        std::string image = grown.image;
        c.damage(image, grown);
        Open(image);
        ASSERT_EQ(ReadRecords(handle_), grown.records) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_READ_ERROR) << c.name;
        ASSERT_EQ(DfMendLinks(handle_), DF_OK) << c.name;
        ASSERT_EQ(ReadRecords(handle_), grown.records) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;
        ASSERT_LE(static_cast<std::uint64_t>(FileSizeOf(name_)), Bound(grown.records)) << c.name;
        ExpectTheTableWorksOn(*this, grown.records, c.name);
        if (HasFatalFailure())
            return;
        // The compaction called by itself rebuilds the chain as well.
        Open(image);
        ASSERT_EQ(DfShrink(handle_), DF_OK) << c.name;
        ASSERT_EQ(ReadRecords(handle_), grown.records) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;
    }
}

// A compaction stopped at each of its writes in turn: the process killed
// before the write or half way through it, that write failing alone
// (outright or short), every write failing from it on, or a read failing.
// The records are those before whatever happened; an answer of 0 is a
// table within its bound, a failure answered leaves the chains whole
// without mending, or the file as it was. Run on the grown table by
// DfShrink, and on the grown table with a damaged free chain by the
// mending an open does.
TEST_F(KeyedRecordFileTest, ACompactionStoppedAtAnyWriteLeavesTheRecordsAsTheyWere)
{
    const LaidOutTable grown = LayOut(GrownPieces());
    ASSERT_GT(grown.image.size(), DfFileHeader::kSize + 2 * grown.live + grown.largest);
    std::string looped = grown.image;
    kFreeChainDamages[0].damage(looped, grown);
    struct Case {
        const char* name;
        const std::string& image;
        int (*run)(int handle);
    } cases[] = {
        {"the grown table compacted", grown.image, DfShrink},
        {"the grown table with a looping free chain mended", looped, DfMendLinks},
    };
    for (const Case& c : cases) {
        Open(c.image);
        ASSERT_EQ(ReadRecords(handle_), grown.records) << c.name;
        FileFaults::CountChanges();
        ASSERT_EQ(c.run(handle_), DF_OK) << c.name;
        const int changes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        ASSERT_EQ(ReadRecords(handle_), grown.records) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;
        ASSERT_LT(static_cast<std::uint64_t>(FileSizeOf(name_)), DfFileHeader::kSize + 2 * grown.live) << c.name;
        // The records that cannot move stay where they lay.
        for (const std::uint32_t key : {40u, 10u, 70u, 30u, 36u}) {
            ASSERT_EQ(DfRecordInfo(handle_, key, position_, length_), DF_OK) << c.name;
            EXPECT_EQ(position_, grown.at.at(key)) << c.name << ", key " << key;
        }
        ASSERT_GE(changes, 60) << c.name;

        for (Fault fault : kFaults) {
            for (int n = 1; n <= (fault == Fault::FailRead ? 60 : changes); ++n) {
                const std::string where = std::string(c.name) + ", fault " +
                                          std::to_string(static_cast<int>(fault)) + " at " + std::to_string(n);
                Open(c.image);
                Arm(fault, n);
                const int rc = c.run(handle_);
                FileFaults::Reset();
                if (!IsKill(fault)) {
                    if (rc == DF_OK) {
                        ASSERT_LE(static_cast<std::uint64_t>(FileSizeOf(name_)), Bound(grown.records)) << where;
                    } else {
                        ASSERT_EQ(rc, fault == Fault::FailRead ? DF_READ_ERROR : DF_WRITE_ERROR) << where;
                    }
                    if (fault != Fault::FailFromHere) {
                        ASSERT_TRUE(DfCheckChains(handle_) == DF_OK || Image() == c.image) << where << " answered " << rc;
                    }
                }
                DfClose(handle_);
                handle_ = DfOpen(name_);
                ASSERT_GE(handle_, 0) << where;
                ASSERT_EQ(ReadRecords(handle_), grown.records) << where << " answered " << rc;
                ExpectTheTableWorksOn(*this, grown.records, where);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// A delete and rewrites that take a table within its bound past it, so that
// the operation compacts it after its own writes, stopped at each write in
// turn (the compaction's included). The table reads as before or as after
// the operation; a failure answered is the table as before, byte for byte,
// a success the table as after, whatever became of the compaction.
TEST_F(KeyedRecordFileTest, AnOperationThatCompactsStoppedAtAnyWriteLeavesTheTableBeforeOrAfter)
{
    std::vector<Piece> pieces = {
        {Piece::Live, 100, 40}, {Piece::Dead, 10},      {Piece::Live, 2000, 10}, {Piece::Free, 120},
        {Piece::Live, 300, 70}, {Piece::Live, 5, 30},   {Piece::Free, 200},      {Piece::Live, 700, 20},
        {Piece::Dead, 0},       {Piece::Live, 3000, 15}, {Piece::Free, 60},      {Piece::Live, 40, 45},
        {Piece::Free, 90},      {Piece::Live, 1500, 25}, {Piece::Live, 20, 55},  {Piece::Free, 150},
        {Piece::Live, 80, 65},
    };
    // Dead space brings the table to 500 bytes below its bound.
    const LaidOutTable unpadded = LayOut(pieces);
    const std::uint64_t bound = DfFileHeader::kSize + 2 * unpadded.live + unpadded.largest;
    pieces[8].length = bound - 500 - unpadded.image.size();
    const LaidOutTable base = LayOut(pieces);
    ASSERT_EQ(base.image.size(), bound - 500);

    struct Case {
        const char* name;
        std::uint32_t key;
        std::size_t length;  // 0 deletes
        bool byDelete;
    } cases[] = {
        {"a middle record of 2,000 bytes deleted", 10, 0, true},
        {"a record of 1,500 bytes written empty", 25, 0, false},
        {"a record of 1,500 bytes rewritten short, into a free block", 25, 10, false},
        {"the largest record rewritten longer, at the end", 15, 3100, false},
    };
    for (const Case& c : cases) {
        const std::string data = Filled('n', c.length);
        auto run = [&] { return c.byDelete ? DfDeleteRecord(handle_, c.key) : Write(c.key, data); };
        Records after = base.records;
        if (c.length)
            after[c.key] = data;
        else
            after.erase(c.key);

        Open(base.image);
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;
        FileFaults::CountChanges();
        ASSERT_EQ(run(), DF_OK) << c.name;
        const int changes = FileFaults::ChangesCounted();
        FileFaults::Reset();
        ASSERT_EQ(ReadRecords(handle_), after) << c.name;
        ASSERT_EQ(DfCheckChains(handle_), DF_OK) << c.name;
        // Compacted: smaller than before, though the operation alone frees
        // no bytes at the end or appends.
        ASSERT_LT(FileSizeOf(name_), static_cast<std::int64_t>(base.image.size())) << c.name;
        ASSERT_LE(static_cast<std::uint64_t>(FileSizeOf(name_)), Bound(after)) << c.name;

        for (Fault fault : kFaults) {
            for (int n = 1; n <= (fault == Fault::FailRead ? 80 : changes); ++n) {
                const std::string where = std::string(c.name) + ", fault " +
                                          std::to_string(static_cast<int>(fault)) + " at " + std::to_string(n);
                Open(base.image);
                Arm(fault, n);
                const int rc = run();
                FileFaults::Reset();
                if (!IsKill(fault)) {
                    ASSERT_TRUE(rc == DF_OK || rc == (fault == Fault::FailRead ? DF_READ_ERROR : DF_WRITE_ERROR))
                        << where << " answered " << rc;
                }
                if (fault != Fault::FailFromHere && !IsKill(fault) && rc != DF_OK) {
                    ASSERT_EQ(Image(), base.image) << where;
                }
                DfClose(handle_);
                handle_ = DfOpen(name_);
                ASSERT_GE(handle_, 0) << where;
                const std::optional<Records> found = ReadRecords(handle_);
                ASSERT_TRUE(found == base.records || found == after) << where;
                if (!IsKill(fault)) {
                    ASSERT_EQ(found, rc == DF_OK ? after : base.records) << where << " answered " << rc;
                }
                ExpectTheTableWorksOn(*this, *found, where);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

}  // namespace
