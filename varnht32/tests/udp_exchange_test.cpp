// Two library instances, each in a process of its own with a shared segment
// of its own (two PCs), talk over UDP on loopback: 127.0.0.2 and 127.0.0.3.
// The processes share the virtual clock; the test moves it on and, when
// neither side has anything to do, jumps it to the next time-out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/little_endian.h"
#include "varnht32/include/varnht32.h"
#include "varnht32/src/channels.h"
#include "varnht32/src/clock.h"
#include "varnht32/src/datagram_port.h"
#include "varnht32/src/knsock.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/message_buffers.h"
#include "varnht32/src/message_routing.h"
#include "varnht32/src/node_data.h"
#include "varnht32/src/segment.h"
#include "varnht32/src/system_variables.h"
#include "varnht32/tests/link_support.h"
#include "varnht32/tests/test_support.h"

namespace {

using vnh_test::Child;
using vnh_test::Loopback;
using vnh_test::Scratch;
using vnh_test::VirtualClock;

constexpr std::uint8_t kTestCode = 31;

// The fault pattern's seed; VARNHT32_FAULT_SEED tries others.
std::uint32_t Seed(std::uint32_t fixed) {
  const char* env = std::getenv("VARNHT32_FAULT_SEED");
  return env != nullptr ? static_cast<std::uint32_t>(std::strtoul(env, nullptr, 10)) : fixed;
}

// What one side reports to the test after each step.
struct Side {
  std::uint32_t own_host;
  std::uint32_t other_host;
  std::atomic<int> target{0};
  std::atomic<int> sent{0};
  std::atomic<int> received{0};
  std::atomic<int> out_of_order{0};  // a message not after the one before it
  std::atomic<int> gaps{0};          // a message not right after the one before it
  std::atomic<long long> last{-1};
  std::atomic<int> activity{0};
  std::atomic<std::uint32_t> next_due{0};
  std::atomic<int> idle{0};  // every transmit buffer is free again
  std::atomic<std::uint32_t> resets{0};
  std::atomic<std::uint32_t> given_up{0};
  std::atomic<std::uint32_t> resent{0};
  std::atomic<std::uint64_t> dropped{0};
  std::atomic<std::uint64_t> duplicated{0};
  std::atomic<std::uint64_t> reordered{0};
  std::atomic<int> downs{0};
  std::atomic<int> received_after_reset{0};
  std::atomic<int> late_copies{0};  // copies of old acknowledgements sent again
  std::atomic<int> mark{0};         // the start mark of its library
  std::int32_t answer_timeout_ms = 0;  // its KelmnetTransTimeOut; 0: the library's default
};

struct Exchange {
  Side side[2];
  vnh::DatagramFaultPlan plan;
  std::atomic<int> handover_owner{-1};
  bool late_acknowledgements = false;  // the network of LateAcknowledgementsPort
  std::atomic<int> mark_to_take{0};     // for kTakeMark
};

Exchange* g_exchange = nullptr;
int g_me = 0;  // which side this child is

enum Command : std::int32_t {
  kSetUp = 1,
  kPump,
  kCloseCommunication,
  kInitOnly,  // a second client of an instance: joins, does not set faults
  kTakeMark,  // the library's start mark becomes mark_to_take
};

void CountMessage(std::uint32_t buffer) {
  const vnh::MessageBuffer* b = vnh::Buffer(buffer);
  if (b->length < 5 || b->message[0] != kTestCode) return;
  Side& s = g_exchange->side[g_me];
  long long n = GetLe32(b->message + 1);
  long long last = s.last.load();
  if (n <= last) ++s.out_of_order;
  if (n != last + 1) ++s.gaps;
  s.last = n;
  ++s.received;
  if (s.resets.load() > 0 || g_exchange->side[1 - g_me].resets.load() > 0) ++s.received_after_reset;
}

void VNH_CALL CountNode(const VNHIdentifier*, const VNHIdentifier*, const std::uint32_t* up) {
  if (*up == 0) ++g_exchange->side[g_me].downs;
}

std::vector<std::uint8_t> TestMessage(int n) {
  // Sizes from 5 to 1024 bytes, so that datagrams of every length travel.
  std::size_t size = 5 + static_cast<std::size_t>(n) * 131 % 1020;
  std::vector<std::uint8_t> m(size, static_cast<std::uint8_t>(n));
  m[0] = kTestCode;
  PutLe32(m.data() + 1, static_cast<std::uint32_t>(n));
  return m;
}

std::uint32_t OtherElement() {
  vnh::MutexLock lock;
  vnh::UdpSession* s = vnh::TheUdpSession();
  if (s == nullptr) return 0;
  return vnh::NodeElement(s->channel, Loopback(g_exchange->side[g_me].other_host));
}

// The network of a test in which side 1's first two reset controls are
// lost, so that side 0 answers its first datagrams with "numbering lost"
// (acknowledgement 255). Copies of those answers arrive again every 500 ms
// for as long as the exchange runs, from a side 0 that never started anew.
class LateAcknowledgementsPort : public vnh::DatagramPort {
 public:
  explicit LateAcknowledgementsPort(std::unique_ptr<vnh::DatagramPort> port) : port_(std::move(port)) {}

  bool Send(std::uint32_t address, const std::uint8_t* data, std::size_t length) override {
    if (g_me == 1 && resets_lost_ < 2 && length >= 4 && data[0] == '!' && data[2] == 255) {
      ++resets_lost_;
      return true;
    }
    if (g_me == 0 && length == 4 && data[0] == '!' && data[2] == 254 && data[3] == 255 && held_.size() < 4) {
      held_.emplace_back(data, data + length);
      held_to_ = address;
      last_copy_ms_ = vnh::TotalMs(vnh::Now());
    }
    bool sent = port_->Send(address, data, length);
    std::uint64_t now = vnh::TotalMs(vnh::Now());
    if (!held_.empty() && now - last_copy_ms_ >= 500) {
      last_copy_ms_ = now;
      for (const std::vector<std::uint8_t>& copy : held_) port_->Send(held_to_, copy.data(), copy.size());
      ++g_exchange->side[g_me].late_copies;
    }
    return sent;
  }
  long Receive(std::uint8_t* data, std::size_t capacity, std::uint32_t* from) override {
    return port_->Receive(data, capacity, from);
  }

 private:
  std::unique_ptr<vnh::DatagramPort> port_;
  int resets_lost_ = 0;
  std::vector<std::vector<std::uint8_t>> held_;
  std::uint32_t held_to_ = 0;
  std::uint64_t last_copy_ms_ = 0;
};

std::unique_ptr<vnh::DatagramPort> OpenLateAcknowledgementsPort(const vnh::UdpEndpoint& endpoint) {
  std::unique_ptr<vnh::DatagramPort> port = vnh::OpenUdpPort(endpoint);
  if (port == nullptr) return nullptr;
  return std::make_unique<LateAcknowledgementsPort>(std::move(port));
}

std::int32_t Join(bool with_faults) {
  if (InitVarnholtnet() != 1) return -1;
  if (g_exchange->late_acknowledgements) vnh::SetDatagramPortOpener(OpenLateAcknowledgementsPort);
  if (!vnh_test::SetBoolSetting("EnableKelmnetTCPIP", true)) return -3;
  const std::int32_t timeout = g_exchange->side[g_me].answer_timeout_ms;
  if (timeout != 0 && !vnh_test::SetIntSetting("KelmnetTransTimeOut", timeout)) return -4;
  vnh::SetMessageHandler(CountMessage);
  std::uint32_t on = 1;
  std::int32_t status = 0;
  VNHSetNodeStatusCallBack(CountNode, &on, &status);
  VNHInitCommunication(&status);
  if (with_faults) vnh::SetDatagramFaults(&g_exchange->plan);
  std::uint32_t element = OtherElement();
  if (element == 0) return -2;
  vnh::MutexLock lock;
  vnh::ActivatePeer(element);
  return status;
}

std::int32_t Pump() {
  Side& me = g_exchange->side[g_me];
  std::uint32_t element = OtherElement();
  std::uint32_t before = 0;
  {
    vnh::MutexLock lock;
    vnh::UdpSession* s = vnh::TheUdpSession();
    before = s->counters.sent + s->counters.received;
  }
  int handed = 0;
  while (me.sent.load() < me.target.load() && vnh_test::SendTestMessage(element, TestMessage(me.sent))) {
    ++me.sent;
    ++handed;
  }
  for (int i = 0; i < 24; ++i) VNHPollCommunication();
  vnh::MutexLock lock;
  vnh::UdpSession* s = vnh::TheUdpSession();
  std::uint32_t after = s->counters.sent + s->counters.received;
  me.activity = handed + static_cast<int>(after - before);
  vnh::TimeStamp due{};
  me.next_due = vnh::NextSessionDue(&due) ? static_cast<std::uint32_t>(vnh::TotalMs(due)) : 0;
  me.idle = vnh::FreeTransmitBuffers() == vnh::kTransmitBuffers &&
            vnh::SharedHeap().Last(vnh::Channel(s->channel)->send_list);
  me.mark = s->mark;
  me.resets = s->counters.resets;
  me.given_up = s->counters.given_up;
  me.resent = s->counters.resent;
  vnh::DatagramFaultCounts faults = vnh::DatagramFaultTotals();
  me.dropped = faults.dropped;
  me.duplicated = faults.duplicated;
  me.reordered = faults.reordered;
  return 1;
}

std::int32_t Step(std::int32_t command) {
  switch (command) {
    case kSetUp: return Join(true);
    case kInitOnly: return Join(false);
    case kPump: return Pump();
    case kCloseCommunication: return VNHCloseCommunication();
    case kTakeMark: {
      vnh::MutexLock lock;
      vnh::TheUdpSession()->mark = static_cast<std::uint8_t>(g_exchange->mark_to_take.load());
      return 1;
    }
    default: return -12345;
  }
}

class UdpExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_.Install();
    // The instances run on the library's defaults and what the test assigns.
    setenv(vnh::kSettingsDirectoryEnvironment, "/nonexistent", 1);
    g_exchange = &*exchange_;
    port_ = vnh_test::FreeUdpPort(Loopback(2), Loopback(3));
    ASSERT_NE(port_, 0);
    exchange_->side[0].own_host = 2;
    exchange_->side[0].other_host = 3;
    exchange_->side[1].own_host = 3;
    exchange_->side[1].other_host = 2;
  }
  void TearDown() override {
    children_.clear();
    unsetenv(vnh::kSettingsDirectoryEnvironment);
    for (const std::string& name : segments_) vnh::Segment::Remove(name);
  }

  // A process of instance `side`: its own segment, its own address.
  Child& Start(int side, const std::string& instance) {
    std::string segment = "/vnhudp." + std::to_string(getpid()) + "." + instance;
    if (std::find(segments_.begin(), segments_.end(), segment) == segments_.end()) {
      vnh::Segment::Remove(segment);
      segments_.push_back(segment);
    }
    setenv(vnh::kSegmentEnvironment, segment.c_str(), 1);
    setenv(vnh::kUdpAddressEnvironment,
           vnh::DottedAddress(Loopback(exchange_->side[side].own_host)).c_str(), 1);
    setenv(vnh::kUdpPortEnvironment, std::to_string(port_).c_str(), 1);
    g_me = side;
    children_.push_back(std::make_unique<Child>(Step));
    unsetenv(vnh::kSegmentEnvironment);
    unsetenv(vnh::kUdpAddressEnvironment);
    unsetenv(vnh::kUdpPortEnvironment);
    return *children_.back();
  }

  // The two instances, set up, each with `each_way` messages to send; nulls
  // when either failed to start.
  std::pair<Child*, Child*> StartPair(int each_way) {
    Child& a = Start(0, "a");
    Child& b = Start(1, "b");
    if (a.Run(kSetUp) != 1 || b.Run(kSetUp) != 1) return {nullptr, nullptr};
    for (Side& side : exchange_->side) side.target = each_way;
    return {&a, &b};
  }

  enum MarkOfNewStart { kAnotherMark, kTheEarlierMark };

  // After side 1 has sent and taken ten messages, its program is killed and
  // started again with a library state of its own, whose start mark differs
  // from the earlier start's or repeats it; null when it did not start.
  Child* StartSideOneAnew(Child& a, Child& b, MarkOfNewStart mark) {
    Side* s = exchange_->side;
    if (!Run(a, b, 600000, [&] {
          return s[0].received == 10 && s[1].received == 10 && s[0].idle && s[1].idle;
        })) {
      return nullptr;
    }
    const int earlier = s[1].mark;
    b.Kill();
    Child& b2 = Start(1, "b2");
    if (b2.Run(kSetUp) != 1) return nullptr;
    exchange_->mark_to_take = mark == kTheEarlierMark ? earlier : earlier % 255 + 1;
    if (b2.Run(kTakeMark) != 1) return nullptr;
    return &b2;
  }

  // After side 1 started anew, side 0 sends ten messages, meant for whichever
  // start answers; then both go on under their new numberings, side 0 with
  // ten more and side 1 with ten. True once side 1 has taken side 0's last
  // and side 0 all twenty of side 1's.
  bool GoOnWithTheNewStart(Child& a, Child& b2) {
    Side* s = exchange_->side;
    s[0].target = 20;
    if (!Run(a, b2, 600000, [&] { return s[0].sent == 20 && s[0].idle; })) return false;
    s[0].target = 30;
    s[1].target = 20;
    return Run(a, b2, 600000, [&] {
      return s[1].last == 29 && s[0].received == 20 && s[0].idle && s[1].idle;
    });
  }

  // Side 1 started anew under the earlier start's mark; side 0, whose T is
  // `t_ms`, goes on with it.
  void ExpectANewStartOfTheEarlierMarkHeardWithinThreeT(std::uint32_t t_ms) {
    auto [a, b] = StartPair(10);
    ASSERT_NE(a, nullptr);
    Child* b2 = StartSideOneAnew(*a, *b, kTheEarlierMark);
    ASSERT_NE(b2, nullptr);
    Side* s = exchange_->side;
    const std::uint32_t restarted = clock_.ticks();
    EXPECT_TRUE(GoOnWithTheNewStart(*a, *b2));
    EXPECT_LT(clock_.ticks() - restarted, 3 * t_ms) << "heard within 3T, long before a give-up at 4T";
    EXPECT_EQ(s[0].given_up, 0u) << "side 0 gave side 1 up instead of hearing its new start";
    EXPECT_EQ(s[0].received, 20) << "side 1's last is " << s[1].last;
    EXPECT_EQ(s[0].gaps, 0) << "the new start's messages arrive whole";
    for (int i = 0; i < 2; ++i) EXPECT_EQ(s[i].out_of_order, 0) << "nothing twice or out of order: side " << i;
  }

  // Runs both pumps until `done`, moving the clock: 1 ms after a step in
  // which anything happened, else straight to the next time-out.
  template <class Done>
  bool Run(Child& a, Child& b, std::uint32_t limit_ms, Done done) {
    std::uint32_t end = clock_.ticks() + limit_ms;
    while (clock_.ticks() < end) {
      a.Send(kPump);
      b.Send(kPump);
      if (a.Wait() != 1 || b.Wait() != 1) return false;
      if (done()) return true;
      Side* s = exchange_->side;
      if (s[0].activity > 0 || s[1].activity > 0) {
        clock_.Advance(1);
        continue;
      }
      std::uint32_t due = std::min(s[0].next_due ? s[0].next_due.load() : end,
                                   s[1].next_due ? s[1].next_due.load() : end);
      clock_.Set(std::max(due, clock_.ticks() + 1));
    }
    return false;
  }

  VirtualClock clock_;
  Scratch<Exchange> exchange_;
  std::uint16_t port_ = 0;
  std::vector<std::string> segments_;
  std::vector<std::unique_ptr<Child>> children_;
};

TEST_F(UdpExchangeTest, TenThousandMessagesThroughLossDuplicationAndReorderingArriveOnceAndInOrder) {
  constexpr int kEachWay = 5000;
  exchange_->plan = vnh::DatagramFaultPlan{.seed = Seed(14), .drop_per_mille = 20,
                                           .duplicate_per_mille = 20, .reorder_per_mille = 10,
                                           .faulty_sendings = 2};
  auto [a, b] = StartPair(kEachWay);
  ASSERT_NE(a, nullptr);
  Side* s = exchange_->side;
  bool done = Run(*a, *b, 4 * 3600 * 1000, [&] {
    return s[0].received == kEachWay && s[1].received == kEachWay;
  });
  EXPECT_TRUE(done) << s[0].received << " and " << s[1].received << " arrived";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s[i].out_of_order, 0) << i;
    EXPECT_EQ(s[i].received, kEachWay) << i;
    EXPECT_EQ(s[i].gaps, 0) << "every message once, in order, none lost: side " << i;
    EXPECT_EQ(s[i].resets, 0u) << i;
    EXPECT_GT(s[i].dropped, 0u) << i;
    EXPECT_GT(s[i].duplicated, 0u) << i;
    EXPECT_GT(s[i].reordered, 0u) << i;
    EXPECT_GT(s[i].resent, 0u) << i;
  }
}

TEST_F(UdpExchangeTest, UnderHeavyLossPeersGiveUpAndResetButNothingArrivesTwiceOrOutOfOrder) {
  constexpr int kEachWay = 1500;
  exchange_->plan = vnh::DatagramFaultPlan{.seed = Seed(99), .drop_per_mille = 350,
                                           .duplicate_per_mille = 30, .reorder_per_mille = 30,
                                           .faulty_sendings = -1};
  auto [a, b] = StartPair(kEachWay);
  ASSERT_NE(a, nullptr);
  Side* s = exchange_->side;
  bool done = Run(*a, *b, 12 * 3600 * 1000, [&] {
    return s[0].sent == kEachWay && s[1].sent == kEachWay && s[0].idle && s[1].idle;
  });
  EXPECT_TRUE(done);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s[i].out_of_order, 0) << "no duplicate and no reordering: side " << i;
    EXPECT_GT(s[i].given_up, 0u) << i;
    EXPECT_GT(s[i].resets, 0u) << i;
    EXPECT_GT(s[i].downs, 0) << "a reset peer is reported down: side " << i;
    EXPECT_GT(s[i].received_after_reset, 0) << "the session goes on after a reset: side " << i;
    EXPECT_LT(s[i].received, kEachWay) << "some were given up: side " << i;
    EXPECT_GT(s[i].received, kEachWay / 10) << i;
  }
}

// A late copy of a "numbering lost" acknowledgement says nothing of a new
// start of its sender: the numbering both ways goes on, so nothing arrives
// twice or out of order and nothing is lost. (Numbering anew on such a copy
// would have the other side, once it takes the new numbering, deliver again
// what it had taken.)
TEST_F(UdpExchangeTest, LateCopiesOfAnAcknowledgementFromAPeerThatNeverStartedAnewChangeNoNumbering) {
  constexpr int kEachWay = 3000;
  exchange_->late_acknowledgements = true;
  auto [a, b] = StartPair(kEachWay);
  ASSERT_NE(a, nullptr);
  Side* s = exchange_->side;
  bool done = Run(*a, *b, 3600 * 1000, [&] {
    return s[0].received == kEachWay && s[1].received == kEachWay && s[0].idle && s[1].idle;
  });
  EXPECT_TRUE(done) << s[0].received << " and " << s[1].received << " arrived";
  EXPECT_GT(s[0].late_copies, 0) << "the late copies went";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s[i].out_of_order, 0) << "no duplicate and no reordering: side " << i;
    EXPECT_EQ(s[i].gaps, 0) << "none lost: side " << i;
    EXPECT_EQ(s[i].received, kEachWay) << i;
  }
}

// Side 1's program is killed and started again with a library state of its
// own: another start at the same address, which side 0 still numbers for
// the start before. Its start mark is made to differ from the earlier
// start's, which a new start's mark repeats now and then (the next test).
// The new start answers with its reset control; by its
// mark side 0 knows at once that it talks to another start, drops what it
// had numbered for the earlier one and opens anew, instead of giving side 1
// up after 5T.
TEST_F(UdpExchangeTest, ASideStartedAnewIsKnownByItsMarkAndHeardAtOnce) {
  auto [a, b] = StartPair(10);
  ASSERT_NE(a, nullptr);
  Child* b2 = StartSideOneAnew(*a, *b, kAnotherMark);
  ASSERT_NE(b2, nullptr);
  Side* s = exchange_->side;
  const std::uint32_t restarted = clock_.ticks();
  ASSERT_TRUE(GoOnWithTheNewStart(*a, *b2));
  EXPECT_LT(clock_.ticks() - restarted, 2550u) << "heard within T";
  EXPECT_EQ(s[0].given_up, 0u);
  EXPECT_EQ(s[0].resets, 0u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(s[i].out_of_order, 0) << "nothing twice or out of order: side " << i;
  EXPECT_EQ(s[0].gaps, 0) << "the new start's messages arrive whole";
}

// A start mark is one byte: now and then a new start draws the mark of the
// start before it. Side 0 then holds the new start's reset control for a
// copy of the earlier one and goes on under the earlier numbering, and its
// acknowledgements count the earlier start's datagrams. The new start, still
// refused after its control, says it again under another mark: side 0 hears
// it within 3 of its own T, long before it would give side 1 up at 4T, and
// until side 0 answers that, none of those acknowledgements may release a
// datagram of the new start: every message still arrives, once and in order.
// The new start has not heard side 0's time-out (side 0 dropped the control
// it would have answered with it): its wait for side 0's next sending is
// side 0's T, as side 0's datagrams state it, also when side 0 waits for an
// answer far shorter than the new start does (a transfer program of short
// time-outs and a node started anew on its defaults).
TEST_F(UdpExchangeTest, ANewStartThatDrewTheEarlierStartsMarkLosesNothing) {
  ExpectANewStartOfTheEarlierMarkHeardWithinThreeT(2550);
}

TEST_F(UdpExchangeTest, ANewStartThatDrewTheEarlierStartsMarkIsHeardByAPeerOfAShorterTimeOut) {
  exchange_->side[0].answer_timeout_ms = 3000;
  ExpectANewStartOfTheEarlierMarkHeardWithinThreeT(510);
}

TEST_F(UdpExchangeTest, ANewCommunicationOwnerMakesTheSocketAgainInItsOwnProcess) {
  Child& a1 = Start(0, "a");
  Child& a2 = Start(0, "a");  // a second program of the same PC
  Child& b = Start(1, "b");
  ASSERT_EQ(a1.Run(kSetUp), 1);
  ASSERT_EQ(a2.Run(kInitOnly), 2) << "a1 is the server client";
  ASSERT_EQ(b.Run(kSetUp), 1);
  Side* s = exchange_->side;
  s[0].target = 20;
  s[1].target = 20;
  ASSERT_TRUE(Run(a1, b, 600000, [&] { return s[0].received == 20 && s[1].received == 20; }));
  ASSERT_EQ(a1.Run(kCloseCommunication), 1);
  // a2 drives the channel 1000 ms later, with a socket of its own.
  s[0].target = 40;
  s[1].target = 40;
  ASSERT_TRUE(Run(a2, b, 600000, [&] { return s[0].received == 40 && s[1].received == 40; }));
  EXPECT_EQ(s[0].gaps, 0);
  EXPECT_EQ(s[1].gaps, 0);
}

}  // namespace
