/*
 * Tests the heap's list links, block allocation, type words, handle checks, record pools, and the
 * reuse and joining of freed blocks. Every test builds a fresh Arena and works on the Heap that
 * arena.heap() returns, so no offsets carry over between tests. Allocation calls return an offset,
 * or 0 when the record does not fit. Pools sit on top of the heap: PoolSetUp makes the initial
 * records, PoolGet takes one from the free list or makes refill more, and PoolPut gives one back.
 */
#include "varnht32/src/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "varnht32/src/pool.h"
#include "varnht32/tests/arena.h"

namespace {

using vnh::Heap;
using vnh_test::Arena;

// Runs a script of list operations over two heads (H, G) and the elements
// a..e, then names the elements of H in order.
struct ListCase {
  const char* what;
  const char* script;  // "I x" Into H, "J x" Into G, "F x" IntoAsFirst H, "A x y" Follow x after y, "T x" Takeout
  // Letters of H's elements from First to the end, or an empty string when H ends with no element.
  const char* expect_h;
  const char* expect_g;
};

// Walks from First through SuccElem until it meets 0, turning each offset back into its letter;
// name.at throws if an offset outside a..e turns up in the list, which fails the test.
std::string Names(Heap& heap, std::uint32_t head, const std::map<std::uint32_t, char>& name) {
  std::string out;
  for (std::uint32_t e = heap.First(head); e != 0; e = heap.SuccElem(e)) out += name.at(e);
  return out;
}

TEST(ListTest, OperationsKeepOrderAndLinks) {
  const ListCase cases[] = {
      {"Into appends in order", "I a;I b;I c", "abc", ""},
      {"IntoAsFirst inserts at the front", "I a;I b;F c", "cab", ""},
      {"Follow inserts after an element", "I a;I b;A c a", "acb", ""},
      {"Follow after the last element appends", "I a;I b;A c b", "abc", ""},
      {"Takeout unlinks the middle", "I a;I b;I c;T b", "ac", ""},
      {"Takeout of the only element empties", "I a;T a", "", ""},
      {"Takeout of an element in no list changes nothing", "I a;T c;T c", "a", ""},
      {"Into moves an element from another list", "I a;J b;J c;I b", "ab", "c"},
      {"Into of an element already there moves it last", "I a;I b;I a", "ba", ""},
      {"Follow of an element after itself changes nothing", "I a;I b;A a a", "ab", ""},
  };
  for (const ListCase& c : cases) {
    // A fresh 4096-byte arena per case, so one case's links never leak into the next.
    Arena arena(4096);
    Heap heap = arena.heap();
    std::uint32_t h = heap.NewListHead();
    std::uint32_t g = heap.NewListHead();
    std::map<char, std::uint32_t> block;
    std::map<std::uint32_t, char> name;
    for (char n = 'a'; n <= 'e'; ++n) {
      block[n] = heap.AllocateTyped(vnh::kTypeEvent);
      name[block[n]] = n;
    }
    std::stringstream script(c.script);
    std::string step;
    while (std::getline(script, step, ';')) {
      // Steps have a fixed layout of op, space, letter (and for A, space and a second letter at
      // index 4); map operator[] gives 0 for a letter that was never allocated.
      std::uint32_t x = block[step[2]];
      switch (step[0]) {
        case 'I': heap.Into(x, h); break;
        case 'J': heap.Into(x, g); break;
        case 'F': heap.IntoAsFirst(x, h); break;
        case 'A': heap.Follow(x, block[step[4]]); break;
        case 'T': heap.Takeout(x); break;
      }
    }
    EXPECT_EQ(Names(heap, h, name), c.expect_h) << c.what;
    EXPECT_EQ(Names(heap, g, name), c.expect_g) << c.what;
    // CountList returns a signed 64-bit count, so the expected length is cast to match.
    EXPECT_EQ(heap.CountList(h), static_cast<std::int64_t>(std::string(c.expect_h).size())) << c.what;
    EXPECT_EQ(heap.CountList(g), static_cast<std::int64_t>(std::string(c.expect_g).size())) << c.what;
    // Last(h) is expected to be true exactly when H has no element, matching its result on an
    // empty and a null head below.
    EXPECT_EQ(heap.Last(h), std::string(c.expect_h).empty()) << c.what;
  }
}

TEST(ListTest, EmptyAndNullHeads) {
  Arena arena(4096);
  Heap heap = arena.heap();
  std::uint32_t h = heap.NewListHead();
  // Offset 0 is accepted by First, Last, SuccElem and BlockType, which give 0, true, 0 and
  // kTypeNull instead of reading a block.
  EXPECT_EQ(heap.First(h), 0u);
  EXPECT_TRUE(heap.Last(h));
  EXPECT_EQ(heap.First(0), 0u);
  EXPECT_TRUE(heap.Last(0));
  EXPECT_EQ(heap.SuccElem(0), 0u);
  EXPECT_EQ(heap.BlockType(0), vnh::kTypeNull);
  EXPECT_EQ(heap.BlockType(h), vnh::kTypeListHead);
}

TEST(ListTest, ClearUnlinksElementsAndRetiresTheHead) {
  Arena arena(4096);
  Heap heap = arena.heap();
  std::uint32_t h = heap.NewListHead();
  std::uint32_t a = heap.AllocateTyped(vnh::kTypeEvent);
  std::uint32_t b = heap.AllocateTyped(vnh::kTypeEvent);
  heap.Into(a, h);
  heap.Into(b, h);
  // Clear zeroes both the head's links and those of every element it held.
  heap.Clear(h);
  EXPECT_TRUE(heap.Last(h));
  EXPECT_EQ(heap.Header(h)->next, 0u);
  EXPECT_EQ(heap.Header(h)->prev, 0u);
  EXPECT_EQ(heap.Header(a)->next, 0u);
  EXPECT_EQ(heap.Header(b)->prev, 0u);
  // A retired head takes no element until it is activated again.
  heap.ActivateListHead(h);
  heap.Into(b, h);
  EXPECT_EQ(heap.First(h), b);
  // Only an empty head is retired.
  heap.DeactivateListHead(h);
  EXPECT_EQ(heap.First(h), b);
  heap.Takeout(b);
  heap.DeactivateListHead(h);
  EXPECT_EQ(heap.Header(h)->next, 0u);
}

TEST(HeapTest, AllocatesFromTheBottomUntilTooFewBytesAreLeft) {
  Arena arena(1000);
  Heap heap = arena.heap();
  std::uint32_t first = heap.Allocate(100, vnh::kTypeStringStorage, false);
  std::uint32_t second = heap.Allocate(5, vnh::kTypeStringStorage, false);
  // Each block is a 12-byte header plus its data, so the second starts 12 + 100 = 112 bytes after
  // the first.
  EXPECT_EQ(second, first + 112);  // 12-byte header and 100 bytes of data
  // 5 data bytes round up to 8, so the second block takes 12 + 8 = 20 bytes.
  EXPECT_EQ(heap.Used(), 112u + 20u);  // 5 bytes round up to 8
  EXPECT_EQ(heap.Bytes(second) - heap.Bytes(first), 112);
  std::uint32_t left = heap.Left();
  // With left bytes free, left - 12 data bytes plus the 12-byte header fill the rest exactly,
  // while left - 11 needs more than is left and is refused.
  EXPECT_EQ(heap.Allocate(left - 11, vnh::kTypeStringStorage, false), 0u);
  EXPECT_NE(heap.Allocate(left - 12, vnh::kTypeStringStorage, false), 0u);
  EXPECT_EQ(heap.Left(), 0u);
  // Even a block with no data needs its 12-byte header, so nothing fits once Left() is 0.
  EXPECT_EQ(heap.Allocate(0, vnh::kTypeListHead, false), 0u);
  EXPECT_EQ(heap.NewListHead(), 0u);
}

TEST(HeapTest, TypeWordCarriesTypeAndFlags) {
  Arena arena(4096);
  Heap heap = arena.heap();
  std::uint32_t element = heap.AllocateTyped(vnh::kTypeUdpPeer);
  std::uint32_t plain = heap.Allocate(4, vnh::kTypeIntegerStorage, false);
  std::uint32_t head = heap.NewListHead();
  // The type word is the block type ORed with flags: list elements carry kFlagListElement, plain
  // storage carries none, heads carry kFlagListHead, and a new record's generation starts at 0.
  EXPECT_EQ(heap.TypeWord(element), 2027 | vnh::kFlagListElement);
  EXPECT_EQ(heap.TypeWord(plain), vnh::kTypeIntegerStorage);
  EXPECT_EQ(heap.TypeWord(head), vnh::kTypeListHead | vnh::kFlagListHead);
  EXPECT_EQ(heap.Header(element)->generation, 0u);
  EXPECT_EQ(heap.BlockType(element), vnh::kTypeUdpPeer);
}

TEST(HeapTest, HandleChecksNeverReachOutsideTheHeap) {
  Arena arena(4096);
  Heap heap = arena.heap();
  vnh::Pool pool{};
  ASSERT_TRUE(vnh::PoolSetUp(heap, pool, 0, 1, vnh::kTypeAction));
  std::uint32_t action = vnh::PoolGet(heap, pool);
  // With a refill of 1 this second get makes a second action; given back through a copy, since
  // PoolPut clears the offset it is passed, it waits in the pool as a stale handle.
  std::uint32_t stale = vnh::PoolGet(heap, pool);
  std::uint32_t given_back = stale;
  vnh::PoolPut(heap, pool, &given_back);
  std::uint32_t event = heap.AllocateTyped(vnh::kTypeEvent);
  struct Case {
    const char* what;
    std::uint32_t handle;
    std::int32_t expect;
  } cases[] = {
      {"null", 0, -2},
      {"live record", action, 1},
      {"record of another type", event, -3},
      {"record waiting in its pool", stale, -3},
      {"inside a record", action + 4, -3},
      {"inside a record's data, header-aligned", action + 12, -3},
      {"below the heap", 8, -3},
      {"above the used heap", event + 200, -3},
      {"far outside", 0xFFFFFFF0u, -3},
  };
  for (const Case& c : cases) {
    // CheckHandle gives 1 only for a live action, -2 for null, and -3 for every other case here.
    EXPECT_EQ(heap.CheckHandle(c.handle, vnh::kTypeAction), c.expect) << c.what;
  }
}

struct PoolCase {
  const char* what;
  std::uint16_t type;
  std::uint32_t initial;
  std::uint32_t refill;
  int gets;
  // pool.made after PoolSetUp; made_after_gets is pool.made once all gets are done.
  std::uint32_t made_after_setup;
  std::uint32_t made_after_gets;
};

TEST(PoolTest, InitialAndRefillCounts) {
  // For events, setup makes 10; the 11th get finds the free list empty and makes a refill of 10,
  // so made reaches 20; actions with 0 and 1 make one record per get, so 3 gets give 3.
  const PoolCase cases[] = {
      {"client records 1 and 1", vnh::kTypeClient, 1, 1, 2, 1, 2},
      {"events 10 and 10", vnh::kTypeEvent, 10, 10, 11, 10, 20},
      {"variable entries 0 and 10", vnh::kTypeVariableEntry, 0, 10, 1, 0, 10},
      {"actions 0 and 1", vnh::kTypeAction, 0, 1, 3, 0, 3},
      {"a refill of 0 counts as 1", vnh::kTypeStream, 0, 0, 2, 0, 2},
  };
  for (const PoolCase& c : cases) {
    Arena arena(64 * 1024);
    Heap heap = arena.heap();
    vnh::Pool pool{};
    ASSERT_TRUE(vnh::PoolSetUp(heap, pool, c.initial, c.refill, c.type)) << c.what;
    EXPECT_EQ(pool.made, c.made_after_setup) << c.what;
    EXPECT_EQ(vnh::PoolFreeCount(heap, pool), c.made_after_setup) << c.what;
    std::vector<std::uint32_t> got;
    for (int i = 0; i < c.gets; ++i) {
      got.push_back(vnh::PoolGet(heap, pool));
      ASSERT_NE(got.back(), 0u) << c.what;
      EXPECT_EQ(heap.CheckHandle(got.back(), c.type), 1) << c.what;
    }
    EXPECT_EQ(pool.made, c.made_after_gets) << c.what;
    // Every record goes back, so the free count ends equal to all that were made.
    for (std::uint32_t& b : got) vnh::PoolPut(heap, pool, &b);
    EXPECT_EQ(vnh::PoolFreeCount(heap, pool), c.made_after_gets) << c.what;
    EXPECT_EQ(got.front(), 0u) << c.what << ": the caller's offset is cleared";
  }
}

TEST(PoolTest, RecordsAreRecycled) {
  Arena arena(8192);
  Heap heap = arena.heap();
  vnh::Pool pool{};
  vnh::PoolSetUp(heap, pool, 0, 1, vnh::kTypeAction);
  std::uint32_t a = vnh::PoolGet(heap, pool);
  std::uint32_t keep = a;
  std::uint32_t used = heap.Used();
  vnh::PoolPut(heap, pool, &a);
  EXPECT_EQ(vnh::PoolGet(heap, pool), keep);
  // Used() is unchanged because the get took the record from the free list instead of from the
  // heap.
  EXPECT_EQ(heap.Used(), used);
}

TEST(PoolTest, PutTwiceOrOfAnotherTypeLeavesTheFreeListSound) {
  Arena arena(8192);
  Heap heap = arena.heap();
  vnh::Pool pool{};
  vnh::PoolSetUp(heap, pool, 0, 1, vnh::kTypeAction);
  std::uint32_t a = vnh::PoolGet(heap, pool);
  std::uint32_t copy = a;
  vnh::PoolPut(heap, pool, &a);
  vnh::PoolPut(heap, pool, &copy);
  std::uint32_t event = heap.AllocateTyped(vnh::kTypeEvent);
  vnh::PoolPut(heap, pool, &event);
  // The second put of the same record and the put of an event are both ignored, so only one record
  // waits; of the next two gets one reuses it and one makes a new record, making 2 in all.
  EXPECT_EQ(vnh::PoolFreeCount(heap, pool), 1);
  EXPECT_NE(vnh::PoolGet(heap, pool), 0u);
  EXPECT_NE(vnh::PoolGet(heap, pool), 0u);
  EXPECT_EQ(pool.made, 2u);
}

TEST(PoolTest, WithoutPoolingEveryRecordIsNewHeap) {
  Arena arena(8192);
  Heap heap = arena.heap();
  // With pooling off, setup makes no records, each get makes a new one and each put discards its
  // record.
  heap.SetPoolAllowed(false);
  vnh::Pool pool{};
  vnh::PoolSetUp(heap, pool, 10, 10, vnh::kTypeEvent);
  EXPECT_EQ(pool.made, 0u);
  std::uint32_t a = vnh::PoolGet(heap, pool);
  std::uint32_t first = a;
  vnh::PoolPut(heap, pool, &a);
  std::uint32_t b = vnh::PoolGet(heap, pool);
  EXPECT_NE(b, first);
  EXPECT_EQ(pool.made, 2u);
  EXPECT_EQ(vnh::PoolFreeCount(heap, pool), 0);
  // Freed records are lost, so the heap runs out in the end.
  int taken = 0;
  while (vnh::PoolGet(heap, pool) != 0) ++taken;
  // Each event record takes 28 bytes, and the two taken above are counted out before dividing what
  // remains.
  EXPECT_EQ(taken, static_cast<int>((8192 - 2 * 28 - 12) / 28));
}

TEST(PoolTest, HeadPoolHandsOutEmptyUsableHeads) {
  Arena arena(8192);
  Heap heap = arena.heap();
  vnh::Pool pool{};
  // The final argument sets up a pool of list heads, made with their head flag.
  vnh::PoolSetUp(heap, pool, 2, 1, vnh::kTypeListHead, true);
  std::uint32_t head = vnh::PoolGet(heap, pool);
  ASSERT_NE(head, 0u);
  EXPECT_TRUE(heap.Last(head));
  std::uint32_t a = heap.AllocateTyped(vnh::kTypeEvent);
  std::uint32_t b = heap.AllocateTyped(vnh::kTypeEvent);
  heap.Into(a, head);
  heap.Into(b, head);
  std::uint32_t keep = head;
  // Putting a head back unlinks its elements, so a and b are left with zero links.
  vnh::PoolPut(heap, pool, &head);
  EXPECT_EQ(heap.Header(a)->next, 0u);
  EXPECT_EQ(heap.Header(b)->next, 0u);
  EXPECT_EQ(vnh::PoolFreeCount(heap, pool), 2);
  // The free list is walked to its end although its members are heads.
  std::uint32_t again = vnh::PoolGet(heap, pool);
  std::uint32_t other = vnh::PoolGet(heap, pool);
  // Either of the two gets may return the head that was put back; whichever it is comes out empty,
  // keeps its head type word, and takes an element with no ActivateListHead call.
  EXPECT_TRUE(again == keep || other == keep);
  EXPECT_TRUE(heap.Last(again));
  EXPECT_EQ(heap.TypeWord(again), vnh::kTypeListHead | vnh::kFlagListHead);
  heap.Into(a, again);
  EXPECT_EQ(heap.First(again), a);
}

TEST(PoolTest, ExhaustedHeapGivesNoRecord) {
  Arena arena(100);
  Heap heap = arena.heap();
  vnh::Pool pool{};
  ASSERT_TRUE(vnh::PoolSetUp(heap, pool, 0, 1, vnh::kTypeAction));
  // A 100-byte arena cannot hold an action record, so the get gives 0 and made stays 0.
  EXPECT_EQ(vnh::PoolGet(heap, pool), 0u);
  EXPECT_EQ(pool.made, 0u);
}

}  // namespace

namespace {

// A block given back goes to the next allocation that fits, whatever its
// type, cut to what that needs; its stale handle fails; a second give-back,
// or one of what is no block, changes nothing; a list head lets go of its
// elements first; blocks given back side by side become one, and one that
// reaches the top brings the top down.
TEST(HeapTest, ABlockGivenBackIsHandedOutAgainToWhatFitsAndJoinsItsNeighbours) {
  Arena arena(16384);
  Heap heap = arena.heap();
  const std::uint32_t begin = heap.control()->begin;
  const std::uint32_t session = heap.AllocateTyped(vnh::kTypeUdpSession);
  const std::uint32_t head = heap.NewListHead();
  const std::uint32_t element = heap.AllocateTyped(vnh::kTypeEvent);
  const std::uint32_t last = heap.AllocateTyped(vnh::kTypeUdpPeer);
  heap.Into(element, head);
  const std::uint32_t used = heap.Used();

  heap.Free(session);
  // Freeing twice, or at an offset inside the block, changes nothing: InUse drops only once, by
  // the session's 2452 bytes (12-byte header plus 2440 of data).
  heap.Free(session);
  heap.Free(session + 4);
  EXPECT_EQ(heap.CheckHandle(session, vnh::kTypeUdpSession), -3) << "a stale handle";
  EXPECT_EQ(heap.InUse(), used - 2452u);
  // The head's 12 bytes lie right after the freed session, so the two join into one free place of
  // 2464 bytes and the head's offset no longer starts a block.
  heap.Free(head);
  EXPECT_EQ(heap.InUse(), used - 2452u - 12u) << "the head joins the session's place";
  EXPECT_EQ(heap.First(head), 0u);
  EXPECT_EQ(heap.Prev(element), 0u) << "the head let go of its element";
  EXPECT_FALSE(heap.IsBlock(head)) << "one block with the session's";

  // The 28-byte event is cut from the front of that 2464-byte place, leaving 2436 bytes.
  const std::uint32_t event = heap.AllocateTyped(vnh::kTypeEvent);
  EXPECT_EQ(event, session) << "the front of the joined place";
  EXPECT_EQ(heap.CheckHandle(event, vnh::kTypeEvent), 1);
  EXPECT_EQ(heap.InUse(), used - 2452u - 12u + 28u);
  // 2400 data bytes plus the header take 2412 of those 2436, leaving 24, too few for the next
  // 112-byte block, which therefore comes from the top.
  const std::uint32_t text = heap.Allocate(2400, vnh::kTypeStringStorage, false);
  EXPECT_EQ(text, session + 28) << "the rest, which is large enough";
  EXPECT_EQ(heap.Allocate(100, vnh::kTypeStringStorage, false), begin + used) << "nothing left below: from the top";
  EXPECT_EQ(heap.CheckHandle(last, vnh::kTypeUdpPeer), 1);

  // Everything given back, in any order, is one place again: the top comes
  // back to the bottom.
  for (std::uint32_t block : {last, event, element, begin + used, text}) heap.Free(block);
  EXPECT_EQ(heap.Used(), 0u);
  EXPECT_EQ(heap.InUse(), 0u);
  // After everything is freed the top is back at begin, and the new session's data is zero
  // although the event and the text filled those bytes before.
  EXPECT_EQ(heap.AllocateTyped(vnh::kTypeUdpSession), begin);
  std::vector<std::uint8_t> zero(2440, 0);
  EXPECT_EQ(std::memcmp(heap.Bytes(begin), zero.data(), zero.size()), 0) << "a record starts as zero";
}

// Records of forty sizes come and go many times, some of them kept over to
// the next round, given back in another order each time: whatever their
// number of sizes, the heap's use stays about where the first rounds took
// it, and comes back to nothing when all are given back.
TEST(HeapTest, RecordsOfFortySizesGivenBackAgainAndAgainTakeNoMoreOfTheHeap) {
  Arena arena(1 << 20);
  Heap heap = arena.heap();
  std::vector<std::uint32_t> sizes;
  // Sizes grow by 52 with a small extra, e.g. i = 1 gives 63 and i = 2 gives 122; each round
  // starts the list at a different place.
  for (std::uint32_t i = 0; i < 40; ++i) sizes.push_back(4 + i * 52 + (i % 3) * 7);
  std::vector<std::uint32_t> kept;
  std::uint32_t settled = 0;  // the highest use of the first rounds
  std::uint32_t seed = 12345;
  // A fixed seed makes the shuffle order the same on every run.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 500; ++round) {
    std::vector<std::uint32_t> blocks = kept;
    kept.clear();
    for (std::uint32_t i = 0; i < sizes.size(); ++i) {
      std::uint32_t size = sizes[(i + static_cast<std::uint32_t>(round)) % sizes.size()];
      std::uint32_t block = heap.Allocate(size, vnh::kTypeStringStorage, false);
      ASSERT_NE(block, 0u) << "round " << round;
      std::memset(heap.Bytes(block), 0xA5, size);
      blocks.push_back(block);
    }
    // Cut blocks leave a little room between the records: a quarter more
    // than the first rounds took is as far as it goes.
    if (round <= 20) {
      settled = std::max(settled, heap.Used());
    } else {
      // After round 20 use may rise at most a quarter above the highest use of the first 21
      // rounds.
      ASSERT_LE(heap.Used(), settled + settled / 4) << "round " << round;
    }
    // Fisher-Yates shuffle, so the blocks are freed in a new order each round.
    for (std::size_t i = blocks.size(); i > 1; --i) std::swap(blocks[i - 1], blocks[next() % i]);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      // On even rounds every fourth shuffled block is kept for the next round; odd rounds free
      // everything, including what was kept, so Used() must fall to 0 there.
      if (i % 4 == 0 && round % 2 == 0) {
        kept.push_back(blocks[i]);
      } else {
        heap.Free(blocks[i]);
      }
    }
    if (round % 2 == 1) {
      ASSERT_EQ(heap.Used(), 0u) << "round " << round << ": every record given back";
    }
  }
  // The loop ends after an odd round, so kept is empty here and the heap is already empty.
  for (std::uint32_t block : kept) heap.Free(block);
  EXPECT_EQ(heap.Used(), 0u) << "all given back: the heap is empty again";
  EXPECT_EQ(heap.InUse(), 0u);
}

}  // namespace
