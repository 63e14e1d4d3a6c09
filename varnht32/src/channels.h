#pragma once
// The channel list and the transports behind it. Each kind of channel
// (simulated loopback, adapter card, TCP/IP) is one table of functions, so the
// frame and the protocol never ask which transport they are on. Channel records
// are shared; what a transport holds in a process (a device handle, a socket)
// belongs to the process that drives the channel: the communication owner's,
// whose role it moves with, or the process of a client that started later and
// opened a channel its settings switch on that was not open yet.

#include <cstdint>
#include <string>

#include "varnht32/src/clock.h"

namespace vnh {

enum ChannelKind : std::uint32_t {
  kChannelSimulated = 0,
  kChannelCard = 1,
  kChannelTcpIp = 2,
  kChannelKinds = 3,
};

enum ChannelState : std::uint32_t {
  kChannelDown = 0,
  kChannelStarting = 1,
  kChannelUp = 2,
};

// Lives in the shared heap (type 18); the link layers keep their own state
// behind these fields.
struct ChannelRecord {
  std::uint32_t state;
  std::uint8_t number;
  std::uint8_t reserved[3];
  std::uint32_t card_memory;
  std::int32_t device;  // driver handle, valid in the process that drives the channel only
  std::uint32_t kind;
  std::uint32_t node_list;
  std::uint32_t own_address;
  std::uint32_t own_node;
  char version[12];
  std::uint32_t send_list;
  // The client whose polls drive the channel: 0 for the communication owner,
  // else the later client that opened it, with whose communication it ends.
  std::uint32_t driver;
  TimeStamp driven;  // the last poll that drove it
  // The process whose device or socket serves the channel now; 0 while none
  // does (its process let go of it). A process that ended holds nothing.
  std::uint32_t holder;
};

struct ChannelBackend {
  // Creates and starts the channels of this kind that the settings switch on
  // and that are not open yet.
  void (*open)();
  // Whether the settings in force switch the channel on.
  bool (*wanted)(std::uint32_t channel);
  void (*transmit_poll)(std::uint32_t channel);
  void (*receive_poll)(std::uint32_t channel);
  void (*housekeeping)(std::uint32_t channel);
  // The calling process has become the communication owner: it takes up what
  // the channel needs in a process (opens the device again, creates the
  // socket again). With `handed_over` the channel passes on, from a program
  // that ended or was killed, to one that shared it: it keeps what the
  // programs and nodes know it by (the TCP/IP channel its address, the PC's
  // node number). False when it cannot; the channel is then dropped.
  bool (*take_over)(std::uint32_t channel, bool handed_over);
  // The calling process stops driving the channel and lets go of its device
  // or socket, so that the next owner can take them up.
  void (*let_go)(std::uint32_t channel);
  // A connection to the node of a node-data element was defined, or its last
  // one released: the TCP/IP channel keeps a session with the node meanwhile.
  void (*peer_defined)(std::uint32_t element);
  void (*peer_released)(std::uint32_t element);
  // The channel is dropped: the buffers and records it holds go back, so that
  // neither they nor the channel's place are lost for good.
  void (*forget)(std::uint32_t channel);
};

// Process-local registry of the transports; null unregisters.
void RegisterChannelBackend(ChannelKind kind, const ChannelBackend* backend);

ChannelRecord* Channel(std::uint32_t channel);
void SetUpChannelModule();
// A new channel record at the end of the channel list, held by the calling
// process; 0 when the heap is used up. The record of a channel of that kind
// and number that was dropped before is used again, with its node-data
// elements, so that programs that come and go take no memory for good and
// what still points at those elements stays sound.
std::uint32_t NewChannel(ChannelKind kind, std::uint8_t number);
// A channel whose device could not be opened leaves the list again.
void RetireChannel(std::uint32_t channel);

// The channel of a number, of any kind; 0 when none is open.
std::uint32_t FindChannel(std::uint8_t number);
// The program that drives the channel, as "name (process N)".
std::string ChannelHolder(std::uint32_t channel);
// Whether the channel waits for a process other than the client's, which
// drives it, still runs and has not polled for a while: its messages move
// only while that process polls. A driver killed or ended is waited for by
// nobody, though the channel passes on only once the library finds it gone.
bool WaitsForAnotherProcess(std::uint32_t channel, std::uint32_t client);
// Traces to the client, when it changes, whether the channel waits for the
// process that drives it ("Kelmnet channel N is driven by PROGRAM") or moves
// again ("Kelmnet channel N moves again"); `again` says a wait once more.
// The channel's socket is that process's: while it is stopped no other
// program can read what the nodes send to the address they know this PC by.
void SayWhetherChannelWaits(std::uint32_t channel, std::uint32_t client, bool again);

// All of these run under the library mutex.
// The first communicating client (`first`) takes up the channels that
// programs which have ended left and that its settings switch on, drops the
// others, and opens what is still missing, for the communication owner. A
// later client takes up the channels its settings switch on that no running
// process serves (their program ended or was killed), opens those that are
// not open, and drives them itself; those that a running program serves it
// shares.
void OpenChannels(std::uint32_t client, bool first);
// Transmit poll, receive poll and housekeeping of every channel the client
// drives (the owner's with `owner`), in channel order. A channel handed to
// the client is taken up in its process first; one it cannot take up goes.
void PollChannels(std::uint32_t client, bool owner);
void PollChannelsTransmit(std::uint32_t client, bool owner);
// The client's communication ended: the channels it drives go to the
// communication owner, for the programs that share them, and the owner's
// next poll takes them up; without another owner they are dropped.
void HandOverChannelsOf(std::uint32_t client);
// Ownership moved to the calling process: every channel that is up is taken
// over (`handed_over`: from the owner before, see take_over); those that are
// not up, or cannot be taken over, are dropped and opened anew in its
// process as its settings say, so that the programs that share the fieldbus
// keep a channel. The channels of later clients stay with them.
void TakeOverChannels(bool handed_over);
void LetGoOfChannels();
// The connection services tell the channel of the node when a connection to
// it is defined and when its last one is released.
void ChannelPeerDefined(std::uint32_t element);
void ChannelPeerReleased(std::uint32_t element);
// Announces the identity of the node on every channel.
void AnnounceNodeIdentity();

}  // namespace vnh
