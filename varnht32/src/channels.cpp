#include "varnht32/src/channels.h"

#include "varnht32/src/block_types.h"
#include "varnht32/src/client.h"
#include "varnht32/src/kelmnet_messages.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/message_buffers.h"
#include "varnht32/src/message_routing.h"
#include "varnht32/src/node_data.h"
#include "varnht32/src/process_identity.h"

namespace vnh {

static_assert(sizeof(ChannelRecord) <= RegisteredSize(kTypeChannel));

namespace {

const ChannelBackend* g_backends[kChannelKinds] = {};

const ChannelBackend* BackendOf(std::uint32_t channel) {
  std::uint32_t kind = Channel(channel)->kind;
  return kind < kChannelKinds ? g_backends[kind] : nullptr;
}

template <class Step>
void ForEachChannel(Step step) {
  Heap heap = SharedHeap();
  std::uint32_t c = heap.First(Shared().channel_list);
  while (c != 0) {
    std::uint32_t next = heap.SuccElem(c);
    step(c);
    c = next;
  }
}

// A driver that has not polled for this long is taken to poll only now and then.
constexpr std::int32_t kIdleDriverMs = 1000;

bool Drives(std::uint32_t channel, std::uint32_t client, bool owner) {
  std::uint32_t driver = Channel(channel)->driver;
  return driver == 0 ? owner : driver == client;
}

bool Wanted(std::uint32_t channel) {
  const ChannelBackend* b = BackendOf(channel);
  return b != nullptr && (b->wanted == nullptr || b->wanted(channel));
}

void DropChannel(std::uint32_t channel) {
  const ChannelBackend* b = BackendOf(channel);
  if (b != nullptr && b->forget != nullptr) b->forget(channel);
  SharedHeap().Takeout(channel);
}

}  // namespace

void RegisterChannelBackend(ChannelKind kind, const ChannelBackend* backend) {
  if (kind < kChannelKinds) g_backends[kind] = backend;
}

ChannelRecord* Channel(std::uint32_t channel) { return SharedHeap().Data<ChannelRecord>(channel); }

void SetUpChannelModule() { Shared().channel_list = SharedHeap().NewListHead(); }

std::uint32_t NewChannel(ChannelKind kind, std::uint8_t number) {
  Heap heap = SharedHeap();
  std::uint32_t c = heap.AllocateTyped(kTypeChannel);
  if (c == 0) return 0;
  ChannelRecord* r = Channel(c);
  r->state = kChannelDown;
  r->number = number;
  r->kind = kind;
  r->device = -1;
  r->driver = 0;
  r->driven = Now();
  r->node_list = heap.NewListHead();
  r->send_list = heap.NewListHead();
  heap.Into(c, Shared().channel_list);
  return c;
}

std::uint32_t FindChannel(std::uint8_t number) {
  std::uint32_t found = 0;
  ForEachChannel([&](std::uint32_t c) {
    if (found == 0 && Channel(c)->number == number) found = c;
  });
  return found;
}

std::string ChannelHolder(std::uint32_t channel) {
  std::uint32_t client = Channel(channel)->driver;
  if (client == 0) client = Shared().communication_owner;
  if (client == 0 || SharedHeap().CheckHandle(client, kTypeClient) != 1) return "another program";
  return ProgramOfProcess(Client(client)->process_id);
}

bool WaitsForAnotherProcess(std::uint32_t channel, std::uint32_t client) {
  std::uint32_t driver = Channel(channel)->driver;
  if (driver == 0) driver = Shared().communication_owner;
  if (driver == 0 || driver == client || SharedHeap().CheckHandle(driver, kTypeClient) != 1 ||
      Client(driver)->process_id == Client(client)->process_id) {
    return false;
  }
  return ElapsedMs(Channel(channel)->driven, Now()) >= kIdleDriverMs;
}

void OpenChannels(std::uint32_t client, bool first) {
  if (!SetUpMessageBuffers()) return;
  if (first) {
    // Left by programs that have ended: what this program's settings switch
    // on is taken up again (the TCP/IP channel with the peers' numbering of
    // this PC); what they do not goes with the programs that wanted it.
    ForEachChannel([](std::uint32_t c) {
      if (Channel(c)->driver != 0 || !Wanted(c)) DropChannel(c);
    });
    TakeOverChannels();
  }
  Heap heap = SharedHeap();
  std::uint32_t before = 0;  // the last channel open before
  ForEachChannel([&before](std::uint32_t c) { before = c; });
  for (const ChannelBackend* backend : {g_backends[kChannelCard], g_backends[kChannelTcpIp],
                                        g_backends[kChannelSimulated]}) {
    if (backend != nullptr && backend->open != nullptr) backend->open();
  }
  if (first) return;
  // What a later client opened is driven by its own process, where its
  // device or socket is.
  std::uint32_t c = before != 0 ? heap.SuccElem(before) : heap.First(Shared().channel_list);
  for (; c != 0; c = heap.SuccElem(c)) {
    Channel(c)->driver = client;
  }
}

void PollChannels(std::uint32_t client, bool owner) {
  ForEachChannel([=](std::uint32_t c) {
    if (!Drives(c, client, owner)) return;
    Channel(c)->driven = Now();
    const ChannelBackend* b = BackendOf(c);
    if (b == nullptr) return;
    if (b->transmit_poll != nullptr) b->transmit_poll(c);
    if (b->receive_poll != nullptr) b->receive_poll(c);
    if (b->housekeeping != nullptr) b->housekeeping(c);
  });
}

void PollChannelsTransmit(std::uint32_t client, bool owner) {
  ForEachChannel([=](std::uint32_t c) {
    if (!Drives(c, client, owner)) return;
    const ChannelBackend* b = BackendOf(c);
    if (b != nullptr && b->transmit_poll != nullptr) b->transmit_poll(c);
  });
}

void DropChannelsOf(std::uint32_t client) {
  ForEachChannel([=](std::uint32_t c) {
    if (Channel(c)->driver == client) DropChannel(c);
  });
}

void TakeOverChannels() {
  ForEachChannel([](std::uint32_t c) {
    if (Channel(c)->driver != 0) return;
    const ChannelBackend* b = BackendOf(c);
    bool keep = Channel(c)->state == kChannelUp &&
                (b == nullptr || b->take_over == nullptr || b->take_over(c));
    if (!keep) DropChannel(c);
  });
}

void LetGoOfChannels() {
  ForEachChannel([](std::uint32_t c) {
    if (Channel(c)->driver != 0) return;
    const ChannelBackend* b = BackendOf(c);
    if (b != nullptr && b->let_go != nullptr) b->let_go(c);
  });
}

void ChannelPeerDefined(std::uint32_t element) {
  if (SharedHeap().CheckHandle(element, kTypeNodeData) != 1) return;
  const ChannelBackend* b = BackendOf(Node(element)->channel);
  if (b != nullptr && b->peer_defined != nullptr) b->peer_defined(element);
}

void ChannelPeerReleased(std::uint32_t element) {
  if (SharedHeap().CheckHandle(element, kTypeNodeData) != 1) return;
  const ChannelBackend* b = BackendOf(Node(element)->channel);
  if (b != nullptr && b->peer_released != nullptr) b->peer_released(element);
}

void AnnounceNodeIdentity() {
  // An identity message with result 20 to every node of every channel; a
  // channel without a free transmit buffer now misses this announcement.
  ForEachChannel([](std::uint32_t c) {
    std::uint32_t broadcast = FindNodeElement(c, kBroadcastNode);
    if (broadcast == 0) return;
    std::uint32_t buffer = TakeTransmitBuffer();
    if (buffer == 0) return;
    MessageBuffer* b = Buffer(buffer);
    b->message[0] = kCodeIdentity;
    b->message[1] = kResultNewIdentity;
    b->length = 2;
    SendMessage(broadcast, buffer);
  });
}

}  // namespace vnh
