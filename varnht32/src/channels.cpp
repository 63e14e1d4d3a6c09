#include "varnht32/src/channels.h"

#include "varnht32/src/block_types.h"
#include "varnht32/src/client.h"
#include "varnht32/src/kelmnet_messages.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/message_buffers.h"
#include "varnht32/src/message_routing.h"
#include "varnht32/src/node_data.h"
#include "varnht32/src/process_identity.h"
#include "varnht32/src/trace.h"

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
  RetireChannel(channel);
}

bool HeldHere(std::uint32_t channel) { return Channel(channel)->holder == ThisProcess().pid; }

// Whether a running process serves the channel (this one included).
bool Held(std::uint32_t channel) {
  return HeldHere(channel) || ProcessAlive(ProcessIdentity{Channel(channel)->holder, 0});
}

// The calling process takes the channel up (opens its device, makes its
// socket). False, with the channel dropped, when it cannot: its device is
// gone, or its address is not this program's.
bool TakeUp(std::uint32_t channel, bool handed_over = false) {
  const ChannelBackend* b = BackendOf(channel);
  bool ok = Channel(channel)->state == kChannelUp &&
            (b == nullptr || b->take_over == nullptr || b->take_over(channel, handed_over));
  if (!ok) {
    DropChannel(channel);
    return false;
  }
  Channel(channel)->holder = ThisProcess().pid;
  return true;
}

// Opens the channels that the calling program's settings switch on and that
// are not open yet, in its process.
void OpenMissingChannels() {
  for (const ChannelBackend* backend : {g_backends[kChannelCard], g_backends[kChannelTcpIp],
                                        g_backends[kChannelSimulated]}) {
    if (backend != nullptr && backend->open != nullptr) backend->open();
  }
}

// A channel the client drives that another process held (it was handed to
// the client) is taken up here before it is polled, at the address it had;
// false when it went.
bool HeldForPoll(std::uint32_t channel) { return HeldHere(channel) || TakeUp(channel, true); }

}  // namespace

void RegisterChannelBackend(ChannelKind kind, const ChannelBackend* backend) {
  if (kind < kChannelKinds) g_backends[kind] = backend;
}

ChannelRecord* Channel(std::uint32_t channel) { return SharedHeap().Data<ChannelRecord>(channel); }

void SetUpChannelModule() {
  Heap heap = SharedHeap();
  Shared().channel_list = heap.NewListHead();
  Shared().dropped_channels = heap.NewListHead();
}

std::uint32_t NewChannel(ChannelKind kind, std::uint8_t number) {
  Heap heap = SharedHeap();
  std::uint32_t c = heap.First(Shared().dropped_channels);
  while (c != 0 && (Channel(c)->kind != kind || Channel(c)->number != number)) c = heap.SuccElem(c);
  if (c != 0) {
    heap.Takeout(c);
    // Its nodes are not known to be up on the channel's new start.
    for (std::uint32_t e = heap.First(Channel(c)->node_list); e != 0; e = heap.SuccElem(e)) {
      Node(e)->flags &= ~(kNodeUp | kNodeIdentifyPending);
    }
  } else {
    c = heap.AllocateTyped(kTypeChannel);
    if (c == 0) return 0;
    Channel(c)->node_list = heap.NewListHead();
    Channel(c)->send_list = heap.NewListHead();
  }
  ChannelRecord* r = Channel(c);
  r->state = kChannelDown;
  r->number = number;
  r->kind = kind;
  r->device = -1;
  r->driver = 0;
  r->driven = Now();
  r->holder = ThisProcess().pid;
  heap.Into(c, Shared().channel_list);
  return c;
}

void RetireChannel(std::uint32_t channel) {
  Heap heap = SharedHeap();
  heap.Takeout(channel);
  ChannelRecord* r = Channel(channel);
  r->state = kChannelDown;
  r->driver = 0;
  r->holder = 0;
  // One record waits for each kind and number: the list stays as short as
  // the channels there can be.
  heap.Into(channel, Shared().dropped_channels);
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
  if (ElapsedMs(Channel(channel)->driven, Now()) < kIdleDriverMs) return false;
  // A driver killed or ended polls no more, but the channel passes on only
  // once the library finds its process gone, not while the kernel still tears
  // it down: meanwhile nothing waits for it, and naming it would give a
  // transfer an untrue reason.
  return !ProcessEnding(ClientProcess(driver));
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
    TakeOverChannels(false);
  } else {
    // A channel that no running process serves (its program ended while the
    // owner-to-be has not polled yet, or was killed) would carry nothing
    // for this program: it takes the channel up and drives it, as one it
    // opened, at the address the programs that share it know it by.
    ForEachChannel([client](std::uint32_t c) {
      if (!Wanted(c) || Held(c)) return;
      if (TakeUp(c, true)) Channel(c)->driver = client;
    });
  }
  Heap heap = SharedHeap();
  std::uint32_t before = 0;  // the last channel open before
  ForEachChannel([&before](std::uint32_t c) { before = c; });
  OpenMissingChannels();
  if (first) return;
  // What a later client opened is driven by its own process, where its
  // device or socket is.
  std::uint32_t c = before != 0 ? heap.SuccElem(before) : heap.First(Shared().channel_list);
  for (; c != 0; c = heap.SuccElem(c)) {
    Channel(c)->driver = client;
  }
}

void SayWhetherChannelWaits(std::uint32_t channel, std::uint32_t client, bool again) {
  // What this process said last of each channel number, so that each change
  // is said once.
  static bool said_waiting[256] = {};
  const std::uint8_t number = Channel(channel)->number;
  const bool waits = WaitsForAnotherProcess(channel, client);
  if (waits == said_waiting[number] && !(waits && again)) return;
  said_waiting[number] = waits;
  // Said to the caller: a transfer that hears nothing then says whom it
  // waits for instead of blaming its peer.
  OwnTraces own;
  if (waits) {
    Trace("Kelmnet channel %d is driven by %s", static_cast<int>(number), ChannelHolder(channel).c_str());
  } else {
    Trace("Kelmnet channel %d moves again", static_cast<int>(number));
  }
}

void PollChannels(std::uint32_t client, bool owner) {
  ForEachChannel([=](std::uint32_t c) {
    if (!Drives(c, client, owner)) {
      SayWhetherChannelWaits(c, client, false);
      return;
    }
    if (!HeldForPoll(c)) return;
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
    if (!Drives(c, client, owner) || !HeldForPoll(c)) return;
    const ChannelBackend* b = BackendOf(c);
    if (b != nullptr && b->transmit_poll != nullptr) b->transmit_poll(c);
  });
}

void HandOverChannelsOf(std::uint32_t client) {
  const std::uint32_t owner = Shared().communication_owner;
  ForEachChannel([=](std::uint32_t c) {
    ChannelRecord* r = Channel(c);
    if (r->driver != client) return;
    // The owner that ends hands its channels to the next owner, when another
    // program still communicates: dropped, a channel would be made anew at
    // that program's own address, not the one the programs on this PC and
    // the nodes know it by.
    if (owner == 0 || (owner == client && Shared().communication_count <= 1)) {
      DropChannel(c);
      return;
    }
    // A program that shares the channel keeps it: its connections and
    // streams on it go on once the owner has taken it up.
    if (HeldHere(c)) {
      const ChannelBackend* b = BackendOf(c);
      if (b != nullptr && b->let_go != nullptr) b->let_go(c);
    }
    r->driver = 0;
    r->holder = 0;
  });
}

void TakeOverChannels(bool handed_over) {
  ForEachChannel([handed_over](std::uint32_t c) {
    if (Channel(c)->driver == 0) TakeUp(c, handed_over);
  });
  // One it could not take up (its device or address cannot be had in this
  // process) is opened anew as its settings say, so that the programs still
  // sharing the fieldbus keep one.
  OpenMissingChannels();
}

void LetGoOfChannels() {
  ForEachChannel([](std::uint32_t c) {
    if (Channel(c)->driver != 0 || !HeldHere(c)) return;
    const ChannelBackend* b = BackendOf(c);
    if (b != nullptr && b->let_go != nullptr) b->let_go(c);
    Channel(c)->holder = 0;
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
