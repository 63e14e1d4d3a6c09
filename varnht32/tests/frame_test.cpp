// The library frame across processes: one shared state, the library mutex and
// its recovery, the communication owner and its handover, trace output.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.h"
#include "varnht32/include/varnht32.h"
#include "varnht32/src/channels.h"
#include "varnht32/src/client.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/process_identity.h"
#include "varnht32/src/trace.h"
#include "varnht32/tests/test_support.h"

namespace {

using vnh_test::Child;
using vnh_test::Scratch;
using vnh_test::VirtualClock;

enum Command : std::int32_t {
  kInit = 1,
  kCloseLibrary,
  kInitComm,
  kPoll,
  kCloseComm,
  kDisableServer,
  kHoldMutex,
  kOwnsCommunication,
  kFirstTestCommand = 100,
};

// What every child of these tests can do; a test adds its own commands.
std::int32_t ClientStep(std::int32_t command) {
  std::int32_t status = 0;
  switch (command) {
    case kInit: return InitVarnholtnet();
    case kCloseLibrary: return CloseVarnholtnet();
    case kInitComm: VNHInitCommunication(&status); return status;
    case kPoll: return VNHPollCommunication();
    case kCloseComm: return VNHCloseCommunication();
    case kDisableServer: return VNHDisableServerEntity();
    case kHoldMutex: return vnh::LockMutex();  // and never lets go
    case kOwnsCommunication: {
      vnh::MutexLock lock;
      return vnh::Client(vnh::CurrentClient())->owns_communication;
    }
    default: return -12345;
  }
}

Child::Step With(std::function<std::int32_t(std::int32_t)> own) {
  return [own](std::int32_t command) {
    return command >= kFirstTestCommand ? own(command) : ClientStep(command);
  };
}

// The shared state as the test process sees it, under the library mutex.
struct Snapshot {
  std::vector<std::uint32_t> client_pids;
  std::uint32_t owner_pid = 0;
  std::uint32_t server_pid = 0;
  std::uint32_t communication_count = 0;
  std::uint32_t module_setups = 0;
  std::uint32_t init_count = 0;
  std::uint32_t attach_count = 0;
};

Snapshot Inspect() {
  Snapshot snap;
  EXPECT_TRUE(vnh::AttachThread());
  vnh::MutexLock lock;
  EXPECT_TRUE(lock.held());
  vnh::SharedState& s = vnh::Shared();
  vnh::Heap heap = vnh::SharedHeap();
  for (std::uint32_t c = heap.First(s.client_list); c != 0; c = heap.SuccElem(c)) {
    snap.client_pids.push_back(vnh::Client(c)->process_id);
  }
  auto pid_of = [](std::uint32_t c) { return c != 0 ? vnh::Client(c)->process_id : 0u; };
  snap.owner_pid = pid_of(s.communication_owner);
  snap.server_pid = pid_of(s.server_client);
  snap.communication_count = s.communication_count;
  snap.module_setups = s.module_setups;
  snap.init_count = s.init_count;
  snap.attach_count = vnh::AttachedPrograms();
  return snap;
}

std::vector<std::uint32_t> Pids(std::initializer_list<const Child*> children) {
  std::vector<std::uint32_t> pids;
  for (const Child* c : children) pids.push_back(static_cast<std::uint32_t>(c->pid()));
  return pids;
}

class FrameTest : public vnh_test::SegmentTest {};

TEST_F(FrameTest, ExportsBeforeInitVarnholtnetGiveMinus2) {
  VNHIdentifier name{1, "1"};
  VNHHandle handle = 0x1234;
  VNHHandle action = 77;
  std::uint32_t word = 1;
  VNHValue value{};
  VNHVariableValue container{};
  VNHTovraMessage message{};
  VNHReplyHandle reply{8, {'A', 'A', 'A', 'A'}, 0};
  VNHTovraData data{};
  using Call = std::function<std::int32_t(std::int32_t*)>;
  struct Case {
    const char* what;
    Call call;
  } cases[] = {
      {"VNHInitCommunication", [&](std::int32_t* s) { return VNHInitCommunication(s); }},
      {"VNHAssignSystemVariable", [&](std::int32_t* s) { return VNHAssignSystemVariable(&name, &value, s); }},
      {"VNHGetSystemVariable", [&](std::int32_t* s) { return VNHGetSystemVariable(&name, &value, s); }},
      {"VNHSetAsyncActionCallBack", [&](std::int32_t* s) { return VNHSetAsyncActionCallBack(nullptr, s); }},
      {"VNHAllocateStringInVV", [&](std::int32_t* s) { return VNHAllocateStringInVV(&container, &word, s); }},
      {"VNHAllocateBitStringInVV", [&](std::int32_t* s) { return VNHAllocateBitStringInVV(&container, &word, s); }},
      {"VNHAllocateArrayInVV", [&](std::int32_t* s) { return VNHAllocateArrayInVV(&container, &word, s); }},
      {"VNHSetVariableCallBacks", [&](std::int32_t* s) { return VNHSetVariableCallBacks(nullptr, nullptr, s); }},
      {"VNHDefineConnection", [&](std::int32_t* s) { return VNHDefineConnection(&name, &name, &handle, s); }},
      {"VNHReleaseConnection", [&](std::int32_t* s) { return VNHReleaseConnection(&handle, s); }},
      {"VNHReadNamedVariable", [&](std::int32_t* s) { return VNHReadNamedVariable(&handle, &name, &name, &word, &action, s); }},
      {"VNHWriteNamedVariable", [&](std::int32_t* s) { return VNHWriteNamedVariable(&handle, &name, &name, &word, &action, s); }},
      {"VNHModuleRestart", [&](std::int32_t* s) { return VNHModuleRestart(&name, &word, s); }},
      {"VNHSetRemoteTime", [&](std::int32_t* s) { return VNHSetRemoteTime(&handle, &action, s); }},
      {"VNHDefineVarGlobalReport", [&](std::int32_t* s) { return VNHDefineVarGlobalReport(&name, s); }},
      {"VNHSendVarReport", [&](std::int32_t* s) { return VNHSendVarReport(&name, s); }},
      {"VNHSubscribeVarReport", [&](std::int32_t* s) { return VNHSubscribeVarReport(&handle, &name, &name, &word, &action, s); }},
      {"VNHNodeStatusRequest", [&](std::int32_t* s) { return VNHNodeStatusRequest(&name, &name, &action, s); }},
      {"VNHSetNodeStatusCallBack", [&](std::int32_t* s) { return VNHSetNodeStatusCallBack(nullptr, &word, s); }},
      {"VNHSetStreamCallBacks", [&](std::int32_t* s) { return VNHSetStreamCallBacks(nullptr, nullptr, nullptr, nullptr, s); }},
      {"VNHStreamRequest", [&](std::int32_t* s) { return VNHStreamRequest(&handle, &word, &name, &handle, &action, s); }},
      {"VNHStreamSendData", [&](std::int32_t* s) { return VNHStreamSendData(&handle, &action, s); }},
      {"VNHStreamClose", [&](std::int32_t* s) { return VNHStreamClose(&handle, &action, s); }},
      {"VNHStreamRestart", [&](std::int32_t* s) { return VNHStreamRestart(&handle, &action, s); }},
      {"VNHSetTovraCallBacks", [&](std::int32_t* s) { return VNHSetTovraCallBacks(nullptr, nullptr, s); }},
      {"VNHSendTovraTransparentReply", [&](std::int32_t* s) { return VNHSendTovraTransparentReply(&reply, &data, s); }},
      {"VNHSendTovraTransparentMessage", [&](std::int32_t* s) { return VNHSendTovraTransparentMessage(&handle, &message, &action, s); }},
      {"VNHSetIdentifyCallBack", [&](std::int32_t* s) { return VNHSetIdentifyCallBack(nullptr, s); }},
      {"VNHIdentifyRemsys", [&](std::int32_t* s) { return VNHIdentifyRemsys(&name, &name, &action, s); }},
      {"VNHConfigIdentity", [&](std::int32_t* s) { return VNHConfigIdentity(&name, &word, s); }},
      // Exports without a status: the return value tells.
      {"CloseVarnholtnet", [&](std::int32_t* s) { return *s = CloseVarnholtnet(); }},
      {"VNHPollCommunication", [&](std::int32_t* s) { return *s = VNHPollCommunication(); }},
      {"VNHCloseCommunication", [&](std::int32_t* s) { return *s = VNHCloseCommunication(); }},
      {"VNHDisableServerEntity", [&](std::int32_t* s) { return *s = VNHDisableServerEntity(); }},
      {"VNHConnectionStatus", [&](std::int32_t* s) { return *s = VNHConnectionStatus(&handle); }},
      {"VNHAsynchronousStatus", [&](std::int32_t* s) { return *s = VNHAsynchronousStatus(&handle, &action); }},
      {"VNHShowCommInfoDialog", [&](std::int32_t* s) { return *s = VNHShowCommInfoDialog(nullptr); }},
  };
  auto expect_all_refused = [&](const char* when) {
    for (const Case& c : cases) {
      std::int32_t status = 99;
      std::int32_t result = c.call(&status);
      EXPECT_EQ(status, -2) << c.what << " " << when;
      EXPECT_TRUE(result == -2 || result == 1) << c.what << " " << when;
    }
  };
  expect_all_refused("before InitVarnholtnet");
  ASSERT_EQ(InitVarnholtnet(), 1);
  ASSERT_EQ(CloseVarnholtnet(), 1);
  expect_all_refused("after CloseVarnholtnet");
  // Available at any time.
  EXPECT_EQ(VNHVersion(), 522);
  std::int32_t status = 0;
  VNHSetResourceCallBack(&status);
  EXPECT_EQ(status, -485);
}

TEST_F(FrameTest, TwoProcessesShareAllocationsAndOneClientList) {
  struct Shared {
    std::uint32_t block;
  };
  Scratch<Shared> scratch;
  const char kText[] = "written by the first process";
  enum { kWrite = kFirstTestCommand, kRead };
  auto step = With([&](std::int32_t command) -> std::int32_t {
    vnh::MutexLock lock;
    vnh::Heap heap = vnh::SharedHeap();
    if (command == kWrite) {
      scratch->block = heap.Allocate(sizeof kText, vnh::kTypeStringStorage, false);
      std::memcpy(heap.Bytes(scratch->block), kText, sizeof kText);
      return scratch->block != 0;
    }
    return heap.CheckHandle(scratch->block, vnh::kTypeStringStorage) == 1 &&
           std::memcmp(heap.Bytes(scratch->block), kText, sizeof kText) == 0;
  });
  Child a(step);
  Child b(step);
  ASSERT_EQ(a.Run(kInit), 1);
  ASSERT_EQ(a.Run(kWrite), 1);
  ASSERT_EQ(b.Run(kInit), 1);
  EXPECT_EQ(b.Run(kRead), 1);
  Snapshot snap = Inspect();
  EXPECT_EQ(snap.client_pids, Pids({&a, &b}));
  EXPECT_EQ(snap.init_count, 2u);
  EXPECT_EQ(snap.module_setups, 1u) << "the modules are set up once for the machine";
  EXPECT_EQ(snap.attach_count, 3u);  // both children and this process

  // Leaving normally releases a process's clients.
  EXPECT_EQ(a.Quit(), 0);
  snap = Inspect();
  EXPECT_EQ(snap.client_pids, Pids({&b}));
  EXPECT_EQ(snap.attach_count, 2u);

  // A program killed outside its control never detaches: it counts no more
  // once it has gone, however many were killed before.
  for (int i = 0; i < 3; ++i) {
    Child killed(ClientStep);
    ASSERT_EQ(killed.Run(kInit), 1);
    EXPECT_EQ(Inspect().attach_count, 3u);
    killed.Kill();
  }
  b.Kill();
  snap = Inspect();
  EXPECT_EQ(snap.attach_count, 1u) << "this process alone";
}

TEST_F(FrameTest, ThreadsHaveClientsOfTheirOwnAndThreadExitReleasesThem) {
  ASSERT_EQ(InitVarnholtnet(), 1);
  std::uint32_t main_client = vnh::CurrentClient();
  std::uint32_t other_client = 0;
  std::size_t clients_while_running = 0;
  std::thread t([&] {
    EXPECT_EQ(VNHPollCommunication(), -2);
    ASSERT_EQ(InitVarnholtnet(), 1);
    other_client = vnh::CurrentClient();
    clients_while_running = Inspect().client_pids.size();
  });
  t.join();
  EXPECT_NE(other_client, 0u);
  EXPECT_NE(other_client, main_client);
  EXPECT_EQ(clients_while_running, 2u);
  EXPECT_EQ(Inspect().client_pids.size(), 1u);
  EXPECT_EQ(InitVarnholtnet(), 1) << "a second call keeps the thread's record";
  EXPECT_EQ(vnh::CurrentClient(), main_client);
  EXPECT_EQ(Inspect().client_pids.size(), 1u);
}

TEST_F(FrameTest, AnOwnerKilledInsideOrOutsideTheMutexIsReplaced) {
  const struct {
    const char* what;
    bool holds_mutex;
  } cases[] = {{"killed holding the mutex", true}, {"killed outside the mutex", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) Restart();  // each case on a machine of its own
    VirtualClock clock;
    clock.Install();
    Child a(ClientStep);
    Child b(ClientStep);
    ASSERT_EQ(a.Run(kInit), 1);
    ASSERT_EQ(a.Run(kInitComm), 1);
    ASSERT_EQ(b.Run(kInit), 1);
    ASSERT_EQ(b.Run(kInitComm), 2);
    if (c.holds_mutex) {
      ASSERT_EQ(a.Run(kHoldMutex), 1);
    }
    a.Kill();
    // B's next call recovers the mutex (or finds the owner dead) and drops the
    // dead process's client; the roles pass to B, which drives the channels
    // one second later.
    EXPECT_EQ(b.Run(kPoll), 1);
    Snapshot snap = Inspect();
    EXPECT_EQ(snap.client_pids, Pids({&b}));
    EXPECT_EQ(snap.owner_pid, static_cast<std::uint32_t>(b.pid()));
    EXPECT_EQ(snap.server_pid, static_cast<std::uint32_t>(b.pid()));
    EXPECT_EQ(snap.communication_count, 1u);
    EXPECT_EQ(b.Run(kOwnsCommunication), 0);
    clock.Advance(1000);
    EXPECT_EQ(b.Run(kPoll), 1);
    EXPECT_EQ(b.Run(kOwnsCommunication), 1);
  }
}

TEST_F(FrameTest, ANormalExitReleasesTheClientsOfThreadsThatStillRun) {
  enum { kWorkerCommunicates = kFirstTestCommand, kExit };
  auto step = With([](std::int32_t command) -> std::int32_t {
    if (command == kExit) std::exit(0);  // as a program returns from main
    // A worker that takes the roles and is still running when the process
    // ends: its thread detach never comes.
    std::promise<std::int32_t> started;
    std::future<std::int32_t> result = started.get_future();
    std::thread([promise = std::move(started)]() mutable {
      std::int32_t status = 0;
      if (InitVarnholtnet() == 1) VNHInitCommunication(&status);
      promise.set_value(status);
      for (;;) pause();
    }).detach();
    return result.get();
  });
  Child a(step);
  ASSERT_EQ(a.Run(kInit), 1);
  ASSERT_EQ(a.Run(kWorkerCommunicates), 1);
  Snapshot snap = Inspect();
  ASSERT_EQ(snap.client_pids, Pids({&a, &a}));
  ASSERT_EQ(snap.owner_pid, static_cast<std::uint32_t>(a.pid()));
  EXPECT_EQ(a.Run(kExit), Child::kNoAnswer) << "the child has ended";
  a.Kill();
  snap = Inspect();
  EXPECT_TRUE(snap.client_pids.empty());
  EXPECT_EQ(snap.owner_pid, 0u);
  EXPECT_EQ(snap.server_pid, 0u);
  EXPECT_EQ(snap.communication_count, 0u);
  EXPECT_EQ(snap.attach_count, 1u) << "this process alone";
}

// A stand-in for the TCP/IP transport that notes in which process its socket is.
struct ChannelLog {
  std::atomic<int> socket_pid{0};
  std::atomic<int> let_go_pid{0};
  std::atomic<int> transmit_pid{0};
  std::atomic<int> take_overs{0};
};
ChannelLog* g_channel_log = nullptr;

const vnh::ChannelBackend kLoggingTcpIp = {
    .open = [] {
      if (vnh::FindChannel(5) != 0) return;  // open already: shared
      std::uint32_t c = vnh::NewChannel(vnh::kChannelTcpIp, 5);
      vnh::Channel(c)->state = vnh::kChannelUp;
      g_channel_log->socket_pid = getpid();
    },
    .wanted = nullptr,
    .transmit_poll = [](std::uint32_t) { g_channel_log->transmit_pid = getpid(); },
    .receive_poll = nullptr,
    .housekeeping = nullptr,
    .take_over = [](std::uint32_t, bool) {
      g_channel_log->socket_pid = getpid();
      ++g_channel_log->take_overs;
      return true;
    },
    .let_go = [](std::uint32_t) { g_channel_log->let_go_pid = getpid(); },
    .peer_defined = nullptr,
    .peer_released = nullptr,
    .forget = nullptr,
};

// Two client processes forked while a stand-in channel backend is in place
// (the test process itself keeps none), with the log of which process
// opened, drove or let go of the channel's socket.
struct TwoClientsOnABackend {
  struct Logging {
    Scratch<ChannelLog> log;
    explicit Logging(const vnh::ChannelBackend& backend) {
      g_channel_log = &*log;
      vnh::RegisterChannelBackend(vnh::kChannelTcpIp, &backend);
    }
  };
  TwoClientsOnABackend(const vnh::ChannelBackend& backend, const Child::Step& step)
      : logging(backend), first(step), second(step) {
    vnh::RegisterChannelBackend(vnh::kChannelTcpIp, nullptr);
  }
  Logging logging;
  Child first;
  Child second;
};

TEST_F(FrameTest, AfterTheOwnerClosesAClientOfAnotherProcessTakesOverTheChannels) {
  VirtualClock clock;
  clock.Install();
  TwoClientsOnABackend clients(kLoggingTcpIp, ClientStep);
  Scratch<ChannelLog>& log = clients.logging.log;
  Child& a = clients.first;
  Child& b = clients.second;

  ASSERT_EQ(a.Run(kInit), 1);
  ASSERT_EQ(a.Run(kInitComm), 1);
  EXPECT_EQ(log->socket_pid, a.pid());
  ASSERT_EQ(b.Run(kInit), 1);
  EXPECT_EQ(b.Run(kInitComm), 2) << "A is the server client";
  EXPECT_EQ(b.Run(kPoll), 1);
  EXPECT_EQ(log->transmit_pid, 0) << "only the owner's polls move data";
  EXPECT_EQ(a.Run(kPoll), 1);
  EXPECT_EQ(log->transmit_pid, a.pid());

  ASSERT_EQ(a.Run(kCloseComm), 1);
  EXPECT_EQ(log->let_go_pid, a.pid());
  Snapshot snap = Inspect();
  EXPECT_EQ(snap.owner_pid, static_cast<std::uint32_t>(b.pid()));
  EXPECT_EQ(snap.server_pid, static_cast<std::uint32_t>(b.pid()));
  EXPECT_EQ(snap.communication_count, 1u);

  clock.Advance(999);
  EXPECT_EQ(b.Run(kPoll), 1);
  EXPECT_EQ(b.Run(kOwnsCommunication), 0);
  EXPECT_EQ(log->socket_pid, a.pid());
  clock.Advance(1);
  EXPECT_EQ(b.Run(kPoll), 1);
  EXPECT_EQ(b.Run(kOwnsCommunication), 1);
  EXPECT_EQ(log->socket_pid, b.pid()) << "the new owner has a socket of its own";
  EXPECT_EQ(log->transmit_pid, b.pid());
  EXPECT_EQ(log->take_overs, 1);

  // A may start again, now as a plain client.
  EXPECT_EQ(a.Run(kInitComm), 2);
  EXPECT_EQ(a.Run(kOwnsCommunication), 0);
  EXPECT_EQ(Inspect().communication_count, 2u);
}

TEST_F(FrameTest, TheLastOwnerLeavingLetsGoAndTheNextFirstClientTakesTheChannelsUp) {
  TwoClientsOnABackend clients(kLoggingTcpIp, ClientStep);
  Scratch<ChannelLog>& log = clients.logging.log;
  Child& a = clients.first;
  Child& b = clients.second;
  ASSERT_EQ(a.Run(kInit), 1);
  ASSERT_EQ(a.Run(kInitComm), 1);
  ASSERT_EQ(a.Run(kCloseComm), 1);
  EXPECT_EQ(log->let_go_pid, a.pid());
  EXPECT_EQ(Inspect().owner_pid, 0u);
  ASSERT_EQ(b.Run(kInit), 1);
  ASSERT_EQ(b.Run(kInitComm), 1);
  EXPECT_EQ(log->socket_pid, b.pid());
  EXPECT_EQ(log->take_overs, 1) << "the channel record is taken up, not made twice";
}

// A stand-in for the TCP/IP transport that opens its channel only when the
// settings in force switch it on, as the real one does.
const vnh::ChannelBackend kSwitchedTcpIp = {
    .open = [] {
      if (!vnh::TcpIpEnabled() || vnh::FindChannel(5) != 0) return;
      std::uint32_t c = vnh::NewChannel(vnh::kChannelTcpIp, 5);
      vnh::Channel(c)->state = vnh::kChannelUp;
      g_channel_log->socket_pid = getpid();
    },
    .wanted = [](std::uint32_t) { return vnh::TcpIpEnabled(); },
    .transmit_poll = [](std::uint32_t) { g_channel_log->transmit_pid = getpid(); },
    .receive_poll = nullptr,
    .housekeeping = nullptr,
    .take_over = [](std::uint32_t, bool) {
      g_channel_log->socket_pid = getpid();
      return true;
    },
    .let_go = [](std::uint32_t) { g_channel_log->let_go_pid = getpid(); },
    .peer_defined = nullptr,
    .peer_released = nullptr,
    .forget = [](std::uint32_t) { g_channel_log->let_go_pid = getpid(); },
};

// A program that starts communication while another owns it, with a channel
// switched on that the owner did not open: it opens the channel itself and
// drives it with its own polls until it ends; then the owner drives it, for
// the programs that share it.
TEST_F(FrameTest, AChannelSwitchedOnForALaterClientIsOpenedAndDrivenByItUntilItEnds) {
  TwoClientsOnABackend clients(kSwitchedTcpIp, ClientStep);
  Scratch<ChannelLog>& log = clients.logging.log;
  Child& owner = clients.first;
  Child& later = clients.second;
  auto channels = [] {
    EXPECT_TRUE(vnh::AttachThread());
    vnh::MutexLock lock;
    return vnh::SharedHeap().CountList(vnh::Shared().channel_list);
  };

  ASSERT_EQ(owner.Run(kInit), 1);
  ASSERT_EQ(owner.Run(kInitComm), 1);
  EXPECT_EQ(log->socket_pid, 0) << "the owner's settings switch no channel on";
  ASSERT_TRUE(WriteWholeFile(settings_file(), "EnableKelmnetTCPIP\nB true\n"));
  ASSERT_EQ(later.Run(kInit), 1);
  ASSERT_EQ(later.Run(kInitComm), 2);
  EXPECT_EQ(log->socket_pid, later.pid());
  EXPECT_EQ(owner.Run(kPoll), 1);
  EXPECT_EQ(log->transmit_pid, 0) << "the owner does not drive a channel it has no socket of";
  EXPECT_EQ(later.Run(kPoll), 1);
  EXPECT_EQ(log->transmit_pid, later.pid());

  ASSERT_EQ(later.Run(kCloseComm), 1);
  EXPECT_EQ(log->let_go_pid, later.pid());
  EXPECT_EQ(channels(), 1) << "a program that shares the channel keeps it";
  EXPECT_EQ(Inspect().owner_pid, static_cast<std::uint32_t>(owner.pid()));
  log->transmit_pid = 0;
  EXPECT_EQ(owner.Run(kPoll), 1);
  EXPECT_EQ(log->socket_pid, owner.pid()) << "the owner takes the channel up in its process";
  EXPECT_EQ(log->transmit_pid, owner.pid());
}

// Heap bytes below the top, and those of the blocks in use.
std::pair<std::uint32_t, std::uint32_t> HeapUse() {
  EXPECT_TRUE(vnh::AttachThread());
  vnh::MutexLock lock;
  vnh::Heap heap = vnh::SharedHeap();
  return {heap.Used(), heap.InUse()};
}

// A UDP port of the loopback host that nobody holds now.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

// Programs come and go on one segment for as long as the machine runs, with
// settings that differ: one that switches the TCP/IP channel on starts alone
// and ends, one that does not starts first and drops what the one before
// left, one that does starts later, opens the channel itself and ends. What
// each frees goes back for the next: after the first round the heap takes
// no more, however many programs follow.
TEST_F(FrameTest, AThousandProgramsStartingAndEndingTakeNoMoreOfTheHeap) {
  const int port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  setenv(vnh::kUdpAddressEnvironment, "127.0.0.1", 1);
  setenv(vnh::kUdpPortEnvironment, std::to_string(port).c_str(), 1);
  auto program = [&](bool tcp_ip) {
    EXPECT_TRUE(WriteWholeFile(settings_file(), tcp_ip ? "EnableKelmnetTCPIP\nB true\n" : ""));
    auto child = std::make_unique<Child>(ClientStep);
    EXPECT_EQ(child->Run(kInit), 1);
    EXPECT_GE(child->Run(kInitComm), 1);  // 2 for a later one: not the server
    EXPECT_EQ(child->Run(kPoll), 1);
    return child;
  };
  std::pair<std::uint32_t, std::uint32_t> after_first;
  int programs = 0;
  for (int round = 0; programs < 1000; ++round) {
    program(true)->Quit();
    auto first = program(false);
    program(true)->Quit();
    first->Quit();
    programs += 3;
    if (round == 0) after_first = HeapUse();
    if (::testing::Test::HasFailure()) break;
  }
  const auto after_all = HeapUse();
  EXPECT_EQ(after_all.first, after_first.first) << "bytes taken from the heap";
  EXPECT_EQ(after_all.second, after_first.second) << "bytes in use";
  unsetenv(vnh::kUdpAddressEnvironment);
  unsetenv(vnh::kUdpPortEnvironment);
}

struct TraceLog {
  char text[512];
  std::atomic<int> used{0};
};
TraceLog* g_trace_log = nullptr;

void VNH_CALL CollectTrace(const char* text) {
  int n = static_cast<int>(std::strlen(text));
  int at = g_trace_log->used.fetch_add(n + 1);
  std::memcpy(g_trace_log->text + at, text, static_cast<std::size_t>(n));
  g_trace_log->text[at + n] = '|';
}

TEST_F(FrameTest, TraceTextsReachTheOwnerInOrder) {
  Scratch<TraceLog> log;
  g_trace_log = &*log;
  enum { kCollect = kFirstTestCommand, kTrace1, kTrace2, kWarn };
  auto step = With([](std::int32_t command) -> std::int32_t {
    switch (command) {
      case kCollect: vnh::SetTraceCallBack(CollectTrace); return 1;
      case kTrace1: vnh::Trace("%s %d", getpid() % 2 ? "odd" : "even", 1); return 1;
      case kTrace2: vnh::Trace("second"); return 1;
      case kWarn: vnh::TraceWarning("%s", "careful"); return 1;
      default: return 0;
    }
  });
  Child owner(step);
  Child other(step);
  ASSERT_EQ(owner.Run(kInit), 1);
  ASSERT_EQ(owner.Run(kCollect), 1);
  ASSERT_EQ(other.Run(kInit), 1);
  other.Run(kTrace1);  // nobody communicates: dropped
  ASSERT_EQ(owner.Run(kInitComm), 1);
  ASSERT_EQ(other.Run(kInitComm), 2);
  other.Run(kTrace1);
  other.Run(kWarn);
  owner.Run(kTrace2);  // texts of the other process wait: this one queues behind them
  EXPECT_EQ(log->used, 0);
  owner.Run(kPoll);
  std::string other_first = std::string(other.pid() % 2 ? "odd" : "even") + " 1";
  EXPECT_EQ(std::string(log->text, static_cast<std::size_t>(log->used.load())),
            other_first + "|W   careful|second|");
  owner.Run(kTrace2);  // nothing waits now: straight out
  EXPECT_EQ(std::string(log->text, static_cast<std::size_t>(log->used.load())),
            other_first + "|W   careful|second|second|");
}

// A program that shares a channel whose driver has not polled for a second
// hears, when it defines a connection, which program it waits for: the one
// whose socket serves the channel. A driver that was killed is no such
// program from its death on, before the library has noticed it and whether
// or not its parent has reaped it yet: a transfer is not told that it waits
// for a process that has ended.
TEST_F(FrameTest, AChannelWaitsOnlyForADriverThatStillRuns) {
  enum { kCollect = kFirstTestCommand, kDefine };
  auto step = With([](std::int32_t command) -> std::int32_t {
    switch (command) {
      case kCollect: vnh::SetTraceCallBack(CollectTrace); return 1;
      case kDefine: {
        VNHIdentifier channel{1, "5"};
        VNHIdentifier node{9, "127.0.0.9"};
        VNHHandle connection = 0;
        std::int32_t status = 0;
        VNHDefineConnection(&channel, &node, &connection, &status);
        return status;
      }
      default: return 0;
    }
  });
  enum class Driver { kIdle, kKilledAndReaped, kKilledNotReaped };
  const struct {
    const char* what;
    Driver driver;
  } cases[] = {
      {"idle, its process running", Driver::kIdle},
      {"killed and reaped", Driver::kKilledAndReaped},
      {"killed, not reaped yet (a zombie)", Driver::kKilledNotReaped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) Restart();
    VirtualClock clock;
    clock.Install();
    Scratch<TraceLog> log;
    g_trace_log = &*log;
    TwoClientsOnABackend clients(kLoggingTcpIp, step);
    Scratch<ChannelLog>& channel_log = clients.logging.log;
    Child& driver = clients.first;
    Child& sharer = clients.second;
    ASSERT_EQ(driver.Run(kInit), 1);
    ASSERT_EQ(driver.Run(kInitComm), 1);
    ASSERT_EQ(channel_log->socket_pid, driver.pid()) << "the owner opened the channel";
    ASSERT_EQ(sharer.Run(kInit), 1);
    ASSERT_EQ(sharer.Run(kInitComm), 2);
    ASSERT_EQ(sharer.Run(kCollect), 1);
    ASSERT_EQ(driver.Run(kPoll), 1);
    ASSERT_EQ(channel_log->transmit_pid, driver.pid());
    const std::string driven_by = "Kelmnet channel 5 is driven by ";
    const std::string name = vnh::ProgramOfProcess(static_cast<std::uint32_t>(driver.pid()));
    clock.Advance(1000);  // the driver has not polled for a second
    switch (c.driver) {
      case Driver::kIdle: break;
      case Driver::kKilledAndReaped: driver.Kill(); break;
      case Driver::kKilledNotReaped: {
        ASSERT_EQ(kill(driver.pid(), SIGKILL), 0);
        siginfo_t info{};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(driver.pid()), &info, WEXITED | WNOWAIT), 0);
        break;
      }
    }
    ASSERT_EQ(sharer.Run(kDefine), 1);
    const std::string said(log->text, static_cast<std::size_t>(log->used.load()));
    if (c.driver == Driver::kIdle) {
      EXPECT_NE(said.find(driven_by + name + "|"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find(driven_by), std::string::npos) << said;
    }
    driver.Kill();
  }
}

// A child that takes the library mutex and lets it go when told, and
// another whose traces are collected.
struct HolderAndOther {
  enum { kCollect = kFirstTestCommand, kLetGo };
  static Child::Step Step() {
    return With([](std::int32_t command) -> std::int32_t {
      switch (command) {
        case kCollect: vnh::SetTraceCallBack(CollectTrace); return 1;
        case kLetGo: vnh::UnlockMutex(); return 1;
        default: return 0;
      }
    });
  }
  struct Log {
    Scratch<TraceLog> log;
    Log() { g_trace_log = &*log; }
  };
  // Both attached, the other's traces collected.
  void Start() {
    ASSERT_EQ(holder.Run(kInit), 1);
    ASSERT_EQ(other.Run(kInit), 1);
    ASSERT_EQ(other.Run(kCollect), 1);
  }
  std::string Said() { return std::string(traces.log->text, static_cast<std::size_t>(traces.log->used.load())); }

  Log traces;  // before the children, which inherit where it is
  Child holder{Step()};
  Child other{Step()};
};

// Every program on the PC waits for the library mutex while another holds
// it. A holder that works is waited for however long it takes; one that is
// stopped (SIGSTOP, a debugger) would hold every other program, its window
// and its transfer's own time-out too, for as long as it stays stopped: a call
// then fails at once, and the calling program hears which program it waits
// for, once, and again once the library is free.
TEST_F(FrameTest, AProgramStoppedHoldingTheMutexHoldsUpNoOtherAndIsNamed) {
  HolderAndOther c;
  ASSERT_NO_FATAL_FAILURE(c.Start());

  // Working: the other's call waits for it.
  ASSERT_EQ(c.holder.Run(kHoldMutex), 1);
  c.other.Send(kPoll);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_EQ(c.holder.Run(HolderAndOther::kLetGo), 1);
  EXPECT_EQ(c.other.Wait(), 1);
  EXPECT_EQ(c.Said(), "");

  // Stopped.
  ASSERT_EQ(c.holder.Run(kHoldMutex), 1);
  ASSERT_EQ(kill(c.holder.pid(), SIGSTOP), 0);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(c.holder.pid()), &info, WSTOPPED | WNOWAIT), 0);
  const std::string held = "the fieldbus library is held by " +
                           vnh::ProgramOfProcess(static_cast<std::uint32_t>(c.holder.pid())) +
                           ", which is stopped|";
  EXPECT_EQ(c.other.Run(kPoll), -2);
  EXPECT_EQ(c.other.Run(kPoll), -2);
  EXPECT_EQ(c.Said(), held) << "said once";
  {
    // A program that starts meanwhile is not held up either.
    Child late(HolderAndOther::Step());
    EXPECT_EQ(late.Run(kInit), -2);
  }

  ASSERT_EQ(kill(c.holder.pid(), SIGCONT), 0);
  ASSERT_EQ(c.holder.Run(HolderAndOther::kLetGo), 1);
  EXPECT_EQ(c.other.Run(kPoll), 1);
  EXPECT_EQ(c.other.Run(kPoll), 1);
  EXPECT_EQ(c.Said(), held + "the fieldbus library is free again|");
}

// A tracer or debugger stops a working program at each of its steps, for a
// moment each time: that program works, and is waited for.
TEST_F(FrameTest, AHolderStoppedAgainAndAgainAsItIsTracedIsWaitedFor) {
  HolderAndOther c;
  ASSERT_NO_FATAL_FAILURE(c.Start());
  ASSERT_EQ(c.holder.Run(kHoldMutex), 1);
  c.other.Send(kPoll);
  // Stopped three fifths of the time, in steps far shorter than the time
  // a stopped holder is watched.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
  while (std::chrono::steady_clock::now() < until) {
    kill(c.holder.pid(), SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    kill(c.holder.pid(), SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(c.holder.Run(HolderAndOther::kLetGo), 1);
  EXPECT_EQ(c.other.Wait(), 1);
  EXPECT_EQ(c.Said(), "");
}

// True when a thread that never held the library mutex can take it now.
bool MutexIsFree() {
  bool free = false;
  std::thread probe([&] {
    pthread_mutex_t* m = &vnh::Shared().mutex;
    if (pthread_mutex_trylock(m) == 0) {
      free = true;
      pthread_mutex_unlock(m);
    }
  });
  probe.join();
  return free;
}

TEST_F(FrameTest, InitCommunicationReleasesTheMutexOnEveryPath) {
  // Becomes the server client (the path that once returned still locked).
  ASSERT_EQ(InitVarnholtnet(), 1);
  std::int32_t status = 0;
  VNHInitCommunication(&status);
  EXPECT_EQ(status, 1);
  ASSERT_TRUE(MutexIsFree()) << "server client";
  std::thread second([] {
    ASSERT_EQ(InitVarnholtnet(), 1);
    std::int32_t s = 0;
    VNHInitCommunication(&s);
    EXPECT_EQ(s, 2);
    EXPECT_TRUE(MutexIsFree()) << "offers a server entity, another is the server";
  });
  second.join();
  std::thread third([] {
    ASSERT_EQ(InitVarnholtnet(), 1);
    VNHDisableServerEntity();
    std::int32_t s = 0;
    VNHInitCommunication(&s);
    EXPECT_EQ(s, 1);
    EXPECT_TRUE(MutexIsFree()) << "no server entity";
  });
  third.join();
  // Calling it again changes no count.
  VNHInitCommunication(&status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(Inspect().communication_count, 1u);
}

TEST_F(FrameTest, ExhaustedClientPoolIsReportedByInitVarnholtnet) {
  ASSERT_EQ(InitVarnholtnet(), 1);  // takes the one record made in advance
  {
    vnh::MutexLock lock;
    vnh::Heap heap = vnh::SharedHeap();
    ASSERT_NE(heap.Allocate(heap.Left() - vnh::kBlockHeaderSize, vnh::kTypeStringStorage, false),
              0u);
  }
  std::thread t([] {
    EXPECT_EQ(InitVarnholtnet(), -4);
    std::int32_t status = 0;
    EXPECT_EQ(VNHInitCommunication(&status), -2);
    EXPECT_EQ(status, -2);
  });
  t.join();
  EXPECT_EQ(Inspect().client_pids.size(), 1u);
}

TEST_F(FrameTest, ServerRoleFollowsTheFirstEligibleCommunicatingClient) {
  Child a(ClientStep);
  Child b(ClientStep);
  Child c(ClientStep);
  for (Child* child : {&a, &b, &c}) ASSERT_EQ(child->Run(kInit), 1);
  ASSERT_EQ(b.Run(kDisableServer), 1);
  ASSERT_EQ(a.Run(kInitComm), 1);
  ASSERT_EQ(b.Run(kInitComm), 1);
  ASSERT_EQ(c.Run(kInitComm), 2);
  ASSERT_EQ(a.Run(kCloseComm), 1);
  Snapshot snap = Inspect();
  EXPECT_EQ(snap.server_pid, static_cast<std::uint32_t>(c.pid())) << "B offers no server entity";
  EXPECT_EQ(snap.owner_pid, static_cast<std::uint32_t>(c.pid())) << "the server client is preferred";
  ASSERT_EQ(c.Run(kCloseLibrary), 1);
  snap = Inspect();
  EXPECT_EQ(snap.server_pid, 0u);
  EXPECT_EQ(snap.owner_pid, static_cast<std::uint32_t>(b.pid()));
  EXPECT_EQ(snap.communication_count, 1u);
}

}  // namespace

namespace {

// A segment as a program of another build left it, or holds it: its name,
// and a first word that is not this build's.
void LeaveForeignSegment(const std::string& name, std::uint32_t magic, std::size_t size) {
  int fd = shm_open(name.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  ASSERT_EQ(pwrite(fd, &magic, sizeof magic, 0), static_cast<ssize_t>(sizeof magic));
  close(fd);
}

}  // namespace

// A segment of another layout or size that no running program holds (left by
// an earlier build) is made anew, so an updated program starts at once.
TEST_F(FrameTest, ASegmentOfAnotherBuildThatNobodyHoldsIsMadeAnew) {
  const struct {
    std::uint32_t magic;
    std::size_t size;
  } cases[] = {
      {0x3148'4E56, vnh::Segment::TotalSize() - 4096},  // "VNH1", the first layout, smaller
      {0x3148'4E56, vnh::Segment::TotalSize()},
      {0x3248'4E56, 4096},                               // this magic, cut short
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Restart();
    LeaveForeignSegment(segment_name(), c.magic, c.size);
    ASSERT_EQ(InitVarnholtnet(), 1);
    std::int32_t status = 0;
    VNHInitCommunication(&status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Inspect().client_pids, std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())});
  }
}

// A segment that a program of the build before this one left, of the same
// size and first word (a change of the layout that kept its size, as the
// shared state grew within its reserve): only its layout's number tells it
// from one of this build, and it is made anew, not taken up as this build's.
TEST_F(FrameTest, ASegmentOfTheLayoutBeforeOfTheSameSizeIsMadeAnew) {
  Child earlier(ClientStep);
  ASSERT_EQ(earlier.Run(kInit), 1);
  ASSERT_EQ(earlier.Run(kInitComm), 1);
  earlier.Kill();
  {
    int fd = shm_open(segment_name().c_str(), O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    const std::uint32_t older = vnh::kSegmentLayout - 1;
    EXPECT_EQ(pwrite(fd, &older, sizeof older, offsetof(vnh::SharedState, layout)),
              static_cast<ssize_t>(sizeof older));
    close(fd);
  }
  ASSERT_EQ(InitVarnholtnet(), 1);
  Snapshot snap = Inspect();
  EXPECT_EQ(snap.init_count, 1u) << "the earlier program's state was taken up";
  EXPECT_EQ(snap.module_setups, 1u);
  EXPECT_EQ(snap.client_pids, std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())});
  vnh::MutexLock lock;
  EXPECT_EQ(vnh::Shared().layout, vnh::kSegmentLayout);
}

// One that a running program of another build holds is left to it, and the
// program to end is named.
TEST_F(FrameTest, ASegmentOfAnotherBuildThatAProgramHoldsIsSaidNamingIt) {
  const std::string name = segment_name();
  Child old([name](std::int32_t) {
    int fd = shm_open(name.c_str(), O_RDWR, 0600);
    void* p = fd >= 0 ? mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    return p != MAP_FAILED ? 1 : 0;
  });
  LeaveForeignSegment(name, 0x3148'4E56, 4096);
  ASSERT_EQ(old.Run(kFirstTestCommand), 1);
  EXPECT_EQ(InitVarnholtnet(), -2);
  const std::string& problem = vnh::TheSegment().OpenProblem();
  EXPECT_NE(problem.find("is of another version"), std::string::npos) << problem;
  EXPECT_NE(problem.find("(process " + std::to_string(old.pid()) + ")"), std::string::npos) << problem;
  EXPECT_NE(problem.find("end it, then start this program again"), std::string::npos) << problem;
  old.Kill();
  EXPECT_EQ(InitVarnholtnet(), 1) << "once it has ended";
}

namespace {

bool BooleanSetting(const char* name) {
  VNHIdentifier id{};
  id.length = static_cast<std::uint32_t>(std::strlen(name));
  std::memcpy(id.text, name, id.length);
  VNHValue value{};
  value.type = VNH_VALUE_BOOLEAN;
  std::int32_t status = 0;
  VNHGetSystemVariable(&id, &value, &status);
  return status == 1 && value.value.boolean != 0;
}

}  // namespace

// The shared state holds only what running programs share: each program's
// settings come from the settings file when it starts, whether the state was
// left by programs that have ended or is held by one that runs, and never
// from what the program before had.
TEST_F(FrameTest, EachProgramTakesItsSettingsFromTheFileWhenItStarts) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "a program holds the shared state" : "nobody holds the shared state");
    Restart();
    std::unique_ptr<Child> holder;
    if (held) {
      holder = std::make_unique<Child>(ClientStep);
      ASSERT_EQ(holder->Run(kInit), 1);
      ASSERT_EQ(holder->Run(kInitComm), 1);
    }
    ASSERT_TRUE(WriteWholeFile(settings_file(), "EnableKelmnet1\nB true\n"));
    Child first(With([](std::int32_t) { return BooleanSetting("EnableKelmnet1") ? 1 : 0; }));
    ASSERT_EQ(first.Run(kInit), 1);
    EXPECT_EQ(first.Run(kFirstTestCommand), 1) << "its own file switches channel 1 on";
    first.Kill();
    ASSERT_TRUE(FileDelete(settings_file()));
    ASSERT_EQ(InitVarnholtnet(), 1);
    EXPECT_FALSE(BooleanSetting("EnableKelmnet1")) << "without a file every setting is its default";
  }
}
