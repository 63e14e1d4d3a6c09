/*
 * Drives the library's UDP channel. A session record in the shared heap holds the peers, hashed by
 * address into list chains, and a fixed table of datagram records: data waiting for its
 * acknowledgement, delayed acknowledgements, delayed query answers, the keep-alive run and
 * node-status waits, each with a due time and an order stamp. A transmit poll takes messages off
 * the channel's send list, numbers them per peer and sends them, then runs the records that are
 * due. A receive poll reads datagrams from this process's socket and hands each to HandleDatagram,
 * which checks the numbering, acknowledges and delivers. The socket belongs to one process, while
 * the session outlives it in shared memory, so a take-over opens a new socket and sends the
 * unacknowledged data again.
 */
#include "varnht32/src/knsock.h"

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>

#include "varnht32/src/datagram_port.h"
#include "varnht32/src/kelmnet_messages.h"
#include "varnht32/src/library_frame.h"
#include "varnht32/src/link_channel.h"
#include "varnht32/src/link_settings.h"
#include "varnht32/src/message_buffers.h"
#include "varnht32/src/message_routing.h"
#include "varnht32/src/node_data.h"
#include "varnht32/src/peer_numbering.h"
#include "varnht32/src/trace.h"
#include "varnht32/src/udp_datagram.h"

namespace vnh {

namespace {

constexpr char kSessionTag[4] = {'D', 'O', 'N', '!'};
constexpr std::uint8_t kModeAtReset = 2;
constexpr std::uint8_t kModeMax = 2;
// Delay of an acknowledgement for an in-order datagram; a later ScheduleAck for the same peer may
// only bring it forward.
constexpr std::int32_t kAckDelayMs = 100;
constexpr std::int32_t kSequenceErrorAckMs = 10;
// Per unit of the low byte of our own address: host .37 waits 37 * 4 = 148 ms before answering a
// query sent to every node.
constexpr std::int32_t kQueryAnswerMsPerHost = 4;
// The retransmission interval is 170 ms per second of the peer's timeout, so a 3-second timeout
// resends every 510 ms.
constexpr std::int32_t kRetransmitMsPerSecond = 170;
// Each resend is scheduled this much before the full interval, so a poll that lands right on the
// interval still finds it due.
constexpr std::int32_t kResendEarlyMs = 2;
constexpr std::int32_t kKeepAliveMinimumMs = 1000;
constexpr std::uint32_t kTimeoutMin = 1;
constexpr std::uint32_t kTimeoutMax = 30;
// Caps how many due records one poll handles, because a handler may schedule records for now again
// (DataRecordDue does for a peer's later data).
constexpr int kDueRecordsPerPoll = 8 * kDatagramRecords;

// AllocateTyped hands out the size registered for the type, so these structs must fit in it.
static_assert(sizeof(UdpSession) <= RegisteredSize(kTypeUdpSession));
static_assert(sizeof(UdpPeer) <= RegisteredSize(kTypeUdpPeer));

// The socket of this process while it drives the channel.
std::unique_ptr<DatagramPort> g_port;
// Only the callback given by the latest UdpNodeStatus call is kept; every pending node-status
// record reports to it.
NodeStatusDone g_status_done = nullptr;

// The session timeout in seconds, cut to the one byte that the datagram header and the options
// carry.
std::uint8_t OwnTimeout(const UdpSession* s) { return static_cast<std::uint8_t>(s->default_timeout); }

// Peers whose addresses leave the same remainder share a chain; the reference lets callers pass
// the chain's list head.
std::uint32_t& ChainOf(UdpSession* s, std::uint32_t address) {
  return s->chains[address % kPeerChains];
}

std::int32_t SinceMs(TimeStamp since) { return ElapsedMs(since, Now()); }

// The successor is read before `step` runs, so a step may take the current peer out of its chain
// or free it, as ForgetUdp does.
template <class Step>
void ForEachPeer(UdpSession* s, Step step) {
  Heap heap = SharedHeap();
  for (std::uint32_t chain : s->chains) {
    std::uint32_t p = heap.First(chain);
    while (p != 0) {
      std::uint32_t next = heap.SuccElem(p);
      step(p);
      p = next;
    }
  }
}

// ---- records ----

int NewRecord(UdpSession* s, DatagramRecordKind kind, std::uint32_t peer) {
  // First free slot, reset to a default record with kind and peer set; -1 when all
  // kDatagramRecords are in use. The caller still has to give it a due time through Schedule.
  for (int i = 0; i < kDatagramRecords; ++i) {
    DatagramRecord& r = s->records[i];
    if (r.kind != kRecordFree) continue;
    r = DatagramRecord{};
    r.kind = kind;
    r.peer = peer;
    return i;
  }
  return -1;
}

}  // namespace

// The rising order stamp breaks ties between records due at the same millisecond, so they run in
// the order they were scheduled.
void Schedule(UdpSession* s, int i, TimeStamp due) {
  s->records[i].due = due;
  s->records[i].order = s->next_order++;
}

// Only data records own a message buffer; every other kind is simply cleared.
void FreeRecord(UdpSession* s, int i) {
  DatagramRecord& r = s->records[i];
  if (r.kind == kRecordData) FreeMessageBuffer(r.buffer);
  r = DatagramRecord{};
}

namespace {

// The first record of that kind and peer; the keep-alive and node-status records use peer 0.
int FindRecord(const UdpSession* s, DatagramRecordKind kind, std::uint32_t peer) {
  for (int i = 0; i < kDatagramRecords; ++i) {
    if (s->records[i].kind == kind && s->records[i].peer == peer) return i;
  }
  return -1;
}

// A peer that some record still names cannot be lent to another address, because the record would
// then act on the new address.
bool PeerHasRecords(const UdpSession* s, std::uint32_t peer) {
  for (const DatagramRecord& r : s->records) {
    if (r.kind != kRecordFree && r.peer == peer) return true;
  }
  return false;
}

// A data record with no sendings yet is one that was queued behind an earlier one to the same
// peer.
bool PeerHasUnsentData(const UdpSession* s, std::uint32_t peer) {
  for (const DatagramRecord& r : s->records) {
    if (r.kind == kRecordData && r.peer == peer && r.tries == 0) return true;
  }
  return false;
}

// Earlier due time first; on equal times, the smaller order stamp, taken as a signed difference of
// the two stamps.
bool Earlier(const DatagramRecord& a, const DatagramRecord& b) {
  std::uint64_t ta = TotalMs(a.due);
  std::uint64_t tb = TotalMs(b.due);
  return ta != tb ? ta < tb : static_cast<std::int32_t>(a.order - b.order) < 0;
}

// Linear scan over the whole table; -1 when no record is in use.
int EarliestRecord(const UdpSession* s) {
  int best = -1;
  for (int i = 0; i < kDatagramRecords; ++i) {
    if (s->records[i].kind == kRecordFree) continue;
    if (best < 0 || Earlier(s->records[i], s->records[best])) best = i;
  }
  return best;
}

// ---- peers ----

void InitPeer(UdpSession* s, std::uint32_t peer, std::uint32_t address) {
  // The sequence fields start at kSequenceReset, so the first message to the peer makes SendData
  // send a reset control first. The first-contact flag asks for an identity announcement.
  UdpPeer* p = Peer(peer);
  std::memset(p, 0, sizeof *p);
  p->address = address;
  p->last_received = Now();
  p->last_sent = kSequenceReset;
  p->oldest_unacked = kSequenceReset;
  p->next_send = kSequenceReset;
  p->next_expected = kSequenceReset;
  p->current_timeout = OwnTimeout(s);
  p->default_timeout = OwnTimeout(s);
  p->flags = kPeerFirstContact;
  p->element = NodeElement(s->channel, address);
  p->opening_unheard = 1;
}

// The idle peer that has been silent longest and may serve another address.
std::uint32_t ReusablePeer(UdpSession* s) {
  std::uint32_t best = 0;
  std::uint64_t best_heard = 0;
  ForEachPeer(s, [&](std::uint32_t peer) {
    const UdpPeer* p = Peer(peer);
    if ((p->flags & (kPeerActive | kPeerBroadcast)) != 0) return;
    if (p->default_timeout < s->default_timeout) return;
    std::uint64_t heard = TotalMs(p->last_received);
    if (best != 0 && heard >= best_heard) return;
    if (PeerHasRecords(s, peer)) return;
    best = peer;
    best_heard = heard;
  });
  return best;
}

// The peer of an address, made when it does not exist; a full table lends the
// longest-silent idle peer, or refuses (0).
std::uint32_t PeerFor(UdpSession* s, std::uint32_t address) {
  // Below kPeersBeforeReuse a new peer is always allocated. From there on, a reusable peer is lent
  // when it has been silent kPeerReuseSilenceMs or the table is at kMaxPeers. At kMaxPeers with
  // nothing to lend, the address is refused. peer_count grows only with a new allocation.
  std::uint32_t found = FindPeer(address);
  if (found != 0) return found;
  Heap heap = SharedHeap();
  if (s->peer_count >= kPeersBeforeReuse) {
    std::uint32_t reuse = ReusablePeer(s);
    if (reuse != 0 && (SinceMs(Peer(reuse)->last_received) >= kPeerReuseSilenceMs ||
                       s->peer_count >= kMaxPeers)) {
      UdpPeer* old = Peer(reuse);
      // The address it stood for loses its peer, so a node reported up is set down first.
      if ((old->flags & kPeerReportedUp) != 0) SetNodeDown(old->element);
      // The new address may hash to another chain, so the peer leaves its old one before it is
      // filled in and linked in again.
      heap.Takeout(reuse);
      InitPeer(s, reuse, address);
      heap.Into(reuse, ChainOf(s, address));
      return reuse;
    }
    if (s->peer_count >= kMaxPeers) {
      Trace("knsock: peer table full, datagram of %s dropped", DottedAddress(address).c_str());
      return 0;
    }
  }
  std::uint32_t peer = heap.AllocateTyped(kTypeUdpPeer);
  if (peer == 0) return 0;
  InitPeer(s, peer, address);
  heap.Into(peer, ChainOf(s, address));
  ++s->peer_count;
  return peer;
}

// ---- sending ----

void SendBytes(UdpSession* s, std::uint32_t address, const std::uint8_t* bytes, std::size_t n) {
  // Counted before the send, so a datagram sent with no socket, or one whose send failed, still
  // counts as sent.
  ++s->counters.sent;
  if (g_port != nullptr) g_port->Send(address, bytes, n);  // a failure is traced and counts as sent
}

// Header with our timeout, the given type and sequence, and the peer's next expected number as
// acknowledgement, followed by up to kControlOptionsMax option bytes.
void SendShort(UdpSession* s, std::uint32_t peer, std::uint8_t type, std::uint8_t sequence,
               std::initializer_list<std::uint8_t> options) {
  const UdpPeer* p = Peer(peer);
  std::uint8_t bytes[kDatagramHeaderBytes + kControlOptionsMax];
  EncodeDatagramHeader(type, OwnTimeout(s), sequence, p->next_expected, bytes);
  std::size_t n = kDatagramHeaderBytes;
  for (std::uint8_t o : options) bytes[n++] = o;
  SendBytes(s, p->address, bytes, n);
}

void SendAck(UdpSession* s, std::uint32_t peer) { SendShort(s, peer, kDatagramControl, kSequenceNone, {}); }

void SendQuery(UdpSession* s, std::uint32_t peer) { SendShort(s, peer, kDatagramQuery, kSequenceNone, {}); }

}  // namespace

// Opens a fresh numbering towards the peer: the reset control, then numbers from 0.
void SendResetControl(UdpSession* s, std::uint32_t peer) {
  // The options are our timeout, the mode and the session mark. The peer's numbering then starts
  // over at 0, and the time of the reset is stamped.
  SendShort(s, peer, kDatagramControl, kSequenceReset, {OwnTimeout(s), kModeAtReset, s->mark});
  UdpPeer* p = Peer(peer);
  p->next_send = 0;
  p->oldest_unacked = 0;
  p->numbering_heard = 0;
  p->answer_awaited = 0;
  Stamp24(p->reset_sent_ms);
}

namespace {

// The flag tells whether an acknowledgement record exists, so the table is searched only then.
void CancelScheduledAck(UdpSession* s, std::uint32_t peer) {
  UdpPeer* p = Peer(peer);
  if ((p->flags & kPeerAckScheduled) == 0) return;
  p->flags &= ~kPeerAckScheduled;
  int i = FindRecord(s, kRecordAck, peer);
  if (i >= 0) FreeRecord(s, i);
}

// A waiting acknowledgement is only moved earlier. One due in 100 ms moves to 10 ms when a
// sequence error asks for kSequenceErrorAckMs, but not the other way round. With no free record,
// the acknowledgement goes at once.
void ScheduleAck(UdpSession* s, std::uint32_t peer, std::int32_t delay_ms) {
  UdpPeer* p = Peer(peer);
  TimeStamp due = AddMilliSeconds(Now(), delay_ms);
  int i = (p->flags & kPeerAckScheduled) != 0 ? FindRecord(s, kRecordAck, peer) : -1;
  if (i >= 0) {
    if (TotalMs(due) < TotalMs(s->records[i].due)) Schedule(s, i, due);
    return;
  }
  i = NewRecord(s, kRecordAck, peer);
  if (i < 0) {
    SendAck(s, peer);  // no record to wait in: acknowledged at once
    return;
  }
  p->flags |= kPeerAckScheduled;
  Schedule(s, i, due);
}

// A program polls the library only while it has work (the transfer program
// while a transfer runs): time in which it did not poll sent nothing again,
// so a datagram is given up only once it has also gone this often, and the
// peer is reset no sooner than one interval after its last sending.
constexpr std::uint8_t kSendingsBeforeGivingUp = 4;

// The peer is reset when the record comes due again. That is at five intervals after the first
// sending, but no sooner than about one interval from now. With t = 510 and a first sending 2100
// ms ago, the reset point is now + 450, which is below now + 508, so now + 508 is taken.
void GiveUp(UdpSession* s, int i, std::int32_t t) {
  DatagramRecord& r = s->records[i];
  r.given_up = 1;
  ++s->counters.given_up;
  TimeStamp reset = AddMilliSeconds(r.first_sent, 5 * t);
  TimeStamp earliest = AddMilliSeconds(Now(), t - kResendEarlyMs);
  Schedule(s, i, TotalMs(reset) >= TotalMs(earliest) ? reset : earliest);
}

// The record gives up only when both hold: at least four intervals will have passed since the
// first sending, and it went at least four times. Long gaps between polls therefore add time but
// no sendings, and alone do not make it give up.
void ScheduleRetransmission(UdpSession* s, int i) {
  DatagramRecord& r = s->records[i];
  std::int32_t t = RetransmitInterval(*Peer(r.peer));
  TimeStamp next = AddMilliSeconds(Now(), t - kResendEarlyMs);
  if (TotalMs(next) - TotalMs(r.first_sent) >= static_cast<std::uint64_t>(4 * t) &&
      r.tries >= kSendingsBeforeGivingUp) {
    GiveUp(s, i, t);
    return;
  }
  Schedule(s, i, next);
}

// The header is encoded again on every sending, since its acknowledgement field follows the peer's
// next_expected. first_sent is set only on the first sending.
void SendDataRecord(UdpSession* s, int i) {
  DatagramRecord& r = s->records[i];
  UdpPeer* p = Peer(r.peer);
  MessageBuffer* b = Buffer(r.buffer);
  EncodeDatagramHeader(kDatagramData, OwnTimeout(s), r.sequence, p->next_expected, b->link);
  if (r.tries == 0) r.first_sent = Now();
  ++r.tries;
  SendBytes(s, p->address, b->link, kLinkHeaderBytes + b->length);
  ScheduleRetransmission(s, i);
}

// Gives the data record the peer's next number; it goes out at once unless an
// earlier datagram to the peer still waits, behind which it queues.
void NumberAndSend(UdpSession* s, std::uint32_t peer, int i, std::uint32_t buffer) {
  UdpPeer* p = Peer(peer);
  DatagramRecord& r = s->records[i];
  bool behind = PeerHasUnsentData(s, peer);
  r.kind = kRecordData;
  r.peer = peer;
  r.buffer = buffer;
  r.sequence = p->next_send;
  r.tries = 0;
  p->last_sent = p->next_send;
  p->next_send = NextSequence(p->next_send);
  if (behind) {
    Schedule(s, i, Now());
  } else {
    SendDataRecord(s, i);
  }
}

// Needs a transmit buffer and a free record; without both, it returns false and the first-contact
// flag stays set. It opens the numbering with a reset control if none is open yet. Returns true
// once the announcement is numbered and sent or queued.
bool AnnounceIdentity(UdpSession* s, std::uint32_t peer) {
  // Not before the peer answers our reset control: the next data datagram
  // taken after that announces it.
  if (AwaitsAnswer(Peer(peer))) return false;
  std::uint32_t buffer = TakeTransmitBuffer();
  int i = buffer != 0 ? NewRecord(s, kRecordData, peer) : -1;
  if (i < 0) {
    FreeMessageBuffer(buffer);
    return false;
  }
  if (Peer(peer)->next_send == kSequenceReset) SendResetControl(s, peer);
  MessageBuffer* b = Buffer(buffer);
  b->message[0] = kCodeIdentity;
  b->message[1] = kResultNewIdentity;
  b->length = 2;
  b->element = Peer(peer)->element;
  Peer(peer)->flags &= ~kPeerFirstContact;
  NumberAndSend(s, peer, i, buffer);
  return true;
}

bool IsIdentityAnnouncement(const MessageBuffer* b) {
  // Only the function-code bits of the first byte are compared, so other bits set in it do not
  // hide an announcement.
  return b->length >= 2 && (b->message[0] & kFunctionCodeMask) == kCodeIdentity &&
         b->message[1] == kResultNewIdentity;
}

// Whether the message waits in the send list for its peer to answer our
// reset control; those to other peers go on meanwhile.
bool HeldForAnswer(std::uint32_t buffer) {
  const NodeData* node = Node(Buffer(buffer)->element);
  if ((node->flags & kNodeBroadcast) != 0) return false;
  std::uint32_t peer = FindPeer(node->address);
  return peer != 0 && AwaitsAnswer(Peer(peer));
}

// The send rule for one waiting message. False when no datagram record is
// free: the message waits for the next poll.
bool SendData(UdpSession* s, std::uint32_t buffer) {
  MessageBuffer* b = Buffer(buffer);
  const NodeData* node = Node(b->element);
  if ((node->flags & kNodeBroadcast) != 0) {
    EncodeDatagramHeader(kDatagramData, OwnTimeout(s), kSequenceNone, kSequenceNone, b->link);
    SendBytes(s, s->broadcast_address, b->link, kLinkHeaderBytes + b->length);
    if (IsIdentityAnnouncement(b)) {
      // After a broadcast identity announcement every peer is marked first contact again, so a
      // later reset or incoming data announces identity to it once more.
      ForEachPeer(s, [](std::uint32_t peer) { Peer(peer)->flags |= kPeerFirstContact; });
    }
    FreeMessageBuffer(buffer);
    return true;
  }
  std::uint32_t peer = PeerFor(s, node->address);
  if (peer == 0) {
    FreeMessageBuffer(buffer);
    return true;
  }
  int i = NewRecord(s, kRecordData, peer);
  if (i < 0) return false;
  UdpPeer* p = Peer(peer);
  if (p->next_send == kSequenceReset) {
    SendResetControl(s, peer);
    // The identity announcement is numbered before the message that opened the numbering, unless
    // it is itself that message.
    if ((p->flags & kPeerFirstContact) != 0 && !IsIdentityAnnouncement(b)) AnnounceIdentity(s, peer);
  }
  NumberAndSend(s, peer, i, buffer);
  return true;
}

// ---- options, queries and delivery ----

void TakeOptions(UdpSession* s, std::uint32_t peer, const DatagramView& v) {
  UdpPeer* p = Peer(peer);
  std::uint8_t timeout = v.payload[0];
  if (timeout != 0) {
    if (timeout > p->default_timeout) {
      SendShort(s, peer, kDatagramControl, kSequenceNone, {OwnTimeout(s), kModeAtReset, s->mark});
    } else if (timeout != p->current_timeout) {
      p->current_timeout = timeout;
      p->flags |= kPeerTimeoutChanged;
    }
  }
  if (v.payload_length >= 2 && v.payload[1] <= kModeMax) p->option = v.payload[1];
  if (v.payload_length >= 3) p->spare = v.payload[2];
}

// An acknowledgement field of kSequenceNone marks a query to every node, which waits for the
// per-host delay. A directed query, a host with low byte 0, or a full table is answered at once.
void AnswerQuery(UdpSession* s, std::uint32_t peer, std::uint8_t ack) {
  // A query to every node is answered after a pause that differs by host, so
  // that the answers spread out.
  std::int32_t delay = ack == kSequenceNone
                           ? static_cast<std::int32_t>(s->own_address & 0xFF) * kQueryAnswerMsPerHost
                           : 0;
  int i = delay > 0 ? NewRecord(s, kRecordQueryAnswer, peer) : -1;
  if (i < 0) {
    SendAck(s, peer);
    return;
  }
  Schedule(s, i, AddMilliSeconds(Now(), delay));
}

// The payload is cut to kMessageMax. An empty payload frees the buffer. Otherwise the buffer
// passes to ReceiveMessage.
void Deliver(std::uint32_t rx, std::uint32_t element, const DatagramView& v) {
  MessageBuffer* m = Buffer(rx);
  std::size_t n = std::min<std::size_t>(v.payload_length, kMessageMax);
  if (n == 0) {
    FreeMessageBuffer(rx);
    return;
  }
  std::memcpy(m->message, v.payload, n);
  m->length = static_cast<std::uint32_t>(n);
  m->element = element;
  ReceiveMessage(rx);
}

// ---- timers ----

void RunKeepAlive(UdpSession* s, int i) {
  std::uint32_t count = 0;
  ForEachPeer(s, [&](std::uint32_t peer) {
    if ((Peer(peer)->flags & kPeerActive) != 0) ++count;
  });
  if (count == 0) {
    FreeRecord(s, i);
    return;
  }
  std::uint32_t start = s->keepalive_cursor % count;
  std::uint32_t examine = std::min<std::uint32_t>(count, kKeepAlivePeersPerRun);
  std::uint32_t index = 0;
  ForEachPeer(s, [&](std::uint32_t peer) {
    UdpPeer* p = Peer(peer);
    if ((p->flags & kPeerActive) == 0) return;
    std::uint32_t k = index++;
    if ((k + count - start) % count >= examine) return;
    std::int32_t silent = SinceMs(p->last_received);
    // A peer already marked as needing a reset is not reset again; it falls through to the query
    // when silent long enough.
    if (silent >= kKeepAliveResetMs && (p->flags & kPeerResetNeeded) == 0) {
      ResetPeer(s, peer);
    } else if (silent >= kKeepAliveQueryMs) {
      SendQuery(s, peer);
    }
  });
  s->keepalive_cursor = (start + examine) % count;
  // One more division per ten active peers, with at least one second between runs. For 25 peers,
  // (24 / 10 + 1) = 3, so runs come every third of kKeepAliveIntervalMs.
  std::int32_t next = kKeepAliveIntervalMs / static_cast<std::int32_t>((count - 1) / 10 + 1);
  Schedule(s, i, AddMilliSeconds(Now(), std::max(next, kKeepAliveMinimumMs)));
}

// A record with no sendings was queued and now goes for the first time. A given-up record resets
// its peer. Otherwise the same give-up rule as at scheduling is checked on the time actually
// passed.
void DataRecordDue(UdpSession* s, int i) {
  DatagramRecord& r = s->records[i];
  UdpPeer* p = Peer(r.peer);
  if (r.tries == 0) {
    SendDataRecord(s, i);
    return;
  }
  if (r.given_up != 0) {
    ResetPeer(s, r.peer);
    return;
  }
  std::int32_t t = RetransmitInterval(*p);
  if (SinceMs(r.first_sent) >= 4 * t && r.tries >= kSendingsBeforeGivingUp) {
    GiveUp(s, i, t);
    return;
  }
  if (r.sequence == p->oldest_unacked) {
    // Whatever followed it was dropped by the peer as out of order.
    TimeStamp now = Now();
    // The later sent data to this peer is made due now, and it goes again in the following passes
    // of this poll, within the poll's cap.
    for (int k = 0; k < kDatagramRecords; ++k) {
      DatagramRecord& o = s->records[k];
      if (k != i && o.kind == kRecordData && o.peer == r.peer && o.tries > 0 && o.given_up == 0) {
        Schedule(s, k, now);
      }
    }
  }
  ++s->counters.resent;
  SendDataRecord(s, i);
}

// An acknowledgement record clears the peer's flag before sending, so a new one can be scheduled.
// A node-status record ends one request: the status-asked flags of all peers are cleared and the
// callback is told. Any other kind is just freed.
void RecordDue(UdpSession* s, int i) {
  DatagramRecord& r = s->records[i];
  switch (r.kind) {
    case kRecordData:
      DataRecordDue(s, i);
      return;
    case kRecordAck:
      Peer(r.peer)->flags &= ~kPeerAckScheduled;
      SendAck(s, r.peer);
      FreeRecord(s, i);
      return;
    case kRecordQueryAnswer:
      SendAck(s, r.peer);
      FreeRecord(s, i);
      return;
    case kRecordKeepAlive:
      RunKeepAlive(s, i);
      return;
    case kRecordNodeStatus: {
      FreeRecord(s, i);
      if (s->status_requests > 0) --s->status_requests;
      ForEachPeer(s, [](std::uint32_t peer) { Peer(peer)->flags &= ~kPeerStatusAsked; });
      if (g_status_done != nullptr) g_status_done(s->channel);
      return;
    }
    default:
      FreeRecord(s, i);
      return;
  }
}

// The earliest record is looked up again each pass, because a handler may reschedule it or others.
// The loop stops at the first record not yet due.
void ProcessDueRecords(UdpSession* s) {
  for (int n = 0; n < kDueRecordsPerPoll; ++n) {
    int i = EarliestRecord(s);
    if (i < 0 || !IsDue(s->records[i].due, Now())) return;
    RecordDue(s, i);
  }
}

// ---- the channel ----

std::uint32_t ClassMask(std::uint32_t network) {
  std::uint32_t first = network >> 24;
  if (first < 128) return 0xFF000000u;
  if (first < 192) return 0xFFFF0000u;
  return 0xFFFFFF00u;
}

// The broadcast peer carries no numbering (kSequenceNone throughout), stands for the broadcast
// node element and starts the peer count at 1.
std::uint32_t NewSession(std::uint32_t channel, std::uint32_t own, std::uint32_t broadcast,
                         std::uint32_t mask) {
  Heap heap = SharedHeap();
  std::uint32_t block = heap.AllocateTyped(kTypeUdpSession);
  if (block == 0) return 0;
  auto* s = heap.Data<UdpSession>(block);
  std::memset(s, 0, sizeof *s);
  std::memcpy(s->tag, kSessionTag, sizeof s->tag);
  s->channel = channel;
  s->own_address = own;
  s->mask = mask;
  s->broadcast_address = broadcast;
  s->default_timeout = kSessionTimeoutAtStart;
  s->mark = StartMark(own);
  for (std::uint32_t& chain : s->chains) {
    chain = heap.NewListHead();
    if (chain == 0) return 0;
  }
  std::uint32_t peer = heap.AllocateTyped(kTypeUdpPeer);
  if (peer == 0) return 0;
  InitPeer(s, peer, broadcast);
  UdpPeer* p = Peer(peer);
  p->element = NodeElement(channel, kBroadcastNode);
  p->flags = kPeerBroadcast;
  p->last_sent = p->oldest_unacked = p->next_send = p->next_expected = kSequenceNone;
  heap.Into(peer, ChainOf(s, broadcast));
  s->broadcast_peer = peer;
  s->peer_count = 1;
  return block;
}

// Only one UDP session exists per shared segment, under one channel number. An adapter card with
// that number blocks it, and so does a host with no address. The socket moves to g_port only once
// channel and session exist; on any failure before that it is closed when `port` goes out of
// scope.
void OpenUdpChannel() {
  if (SimulatedChannelOnly() || !TcpIpEnabled()) return;
  const std::uint8_t number = TcpIpChannelNumber();
  if (const UdpSession* open = TheUdpSession()) {
    // One socket serves the PC: a program that wants it under another number
    // hears whose it is.
    if (Channel(open->channel)->number != number) {
      Trace("Kelmnet channel %d cannot be opened: the TCP/IP channel is open as channel %d, by %s", number,
            static_cast<int>(Channel(open->channel)->number), ChannelHolder(open->channel).c_str());
    }
    return;
  }
  if (std::uint32_t card = FindChannel(number)) {
    Trace("Kelmnet channel %d cannot be opened: adapter card %d of %s has that number", number, number,
          ChannelHolder(card).c_str());
    return;
  }
  UdpEndpoint endpoint = ConfiguredUdpEndpoint();
  std::uint32_t own = OwnUdpAddress(endpoint);
  if (own == 0) {
    Trace("Init Kelmnet/TCP/IP: no IP address of this host");
    return;
  }
  std::unique_ptr<DatagramPort> port = OpenDatagramPort(endpoint);
  if (port == nullptr) return;
  // The network defaults to our own /24. A bad network string makes the network our own address,
  // so the class mask is applied to it.
  std::uint32_t network = own & 0xFFFFFF00u;
  std::string network_text = TcpIpNetwork();
  if (!network_text.empty() && !ParseDottedAddress(network_text, &network)) {
    Trace("Init Kelmnet/TCP/IP: Bad IP network string.");
    network = own;
  }
  std::uint32_t mask = ClassMask(network);
  std::uint32_t broadcast = (network & mask) | ~mask;
  // A library bound to one address shares its machine with other instances:
  // its broadcasts stay within its own /24.
  if (endpoint.bind_address != 0) broadcast = own | 0xFFu;
  std::uint32_t c = NewLinkChannel(kChannelTcpIp, number);
  if (c == 0) return;
  LinkChannel* l = Link(c);
  l->common.own_address = own;
  l->common.state = kChannelUp;
  l->common.device = 1;
  std::memcpy(l->common.version, "1.1 95-11-17", sizeof l->common.version);
  l->alone = 0;
  l->network = network & mask;
  l->broadcast = broadcast;
  std::uint32_t session = NewSession(c, own, broadcast, mask);
  if (session == 0) {
    RetireChannel(c);
    return;
  }
  Shared().udp_session = session;
  g_port = std::move(port);
  GiveChannelNodeElements(c);
}

// `next` is read before the message is taken out, since taking out unlinks it. A message that
// SendData cannot take goes back in its place, after its predecessor or first, so the list keeps
// its order, and the walk stops. Messages held for an answer stay in the list while the others
// pass them.
void UdpTransmitPoll(std::uint32_t channel) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr || s->channel != channel) return;
  Heap heap = SharedHeap();
  std::uint32_t list = Channel(channel)->send_list;
  std::uint32_t m = heap.First(list);
  while (m != 0) {
    std::uint32_t next = heap.SuccElem(m);
    if (HeldForAnswer(m)) {
      m = next;
      continue;
    }
    std::uint32_t before = heap.Prev(m);
    heap.Takeout(m);
    if (!SendData(s, m)) {
      if (before != 0) {
        heap.Follow(m, before);
      } else {
        heap.IntoAsFirst(m, list);
      }
      break;
    }
    m = next;
  }
  ProcessDueRecords(s);
}

void UdpReceivePoll(std::uint32_t channel) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr || s->channel != channel || g_port == nullptr) return;
  // One byte more than the largest datagram, so an oversized datagram arrives with a length above
  // kDatagramMax rather than cut to exactly the maximum.
  std::uint8_t bytes[kDatagramMax + 1];
  for (int i = 0; i < kDatagramsPerPoll; ++i) {
    std::uint32_t from = 0;
    long n = g_port->Receive(bytes, sizeof bytes, &from);
    if (n < 0) break;
    // HandleDatagram returns true for data, so a poll takes at most one data datagram, after any
    // number of other datagrams up to kDatagramsPerPoll.
    if (HandleDatagram(bytes, static_cast<std::size_t>(n), from)) break;
  }
}

// The socket belongs to the process that drives the channel: a new
// communication owner makes its own. Handed over by the owner before, the
// channel keeps its address, whatever address this program was told: the
// programs on one PC are one node, whose number the nodes and the programs
// that share the channel know it by, and what is under way on the channel
// goes on. Otherwise a program told another address is another node: the
// channel is made anew for it.
bool TakeOverUdp(std::uint32_t channel, bool handed_over) {
  UdpEndpoint endpoint = ConfiguredUdpEndpoint();
  const UdpSession* held = TheUdpSession();
  if (held != nullptr && held->channel == channel && OwnUdpAddress(endpoint) != held->own_address) {
    if (!handed_over) return false;
    endpoint.bind_address = held->own_address;
    endpoint.own_address = held->own_address;
  }
  g_port = OpenDatagramPort(endpoint);
  Channel(channel)->device = g_port != nullptr ? 1 : -1;
  if (g_port == nullptr) return false;
  // Datagrams still waiting for their acknowledgement were sent by a program
  // that has gone (ended, or killed midway); the acknowledgements went to its
  // socket.
  // While no program drove the channel nothing could be resent and nothing
  // the peers sent could be read: that time does not count against them.
  // The datagrams go again as new ones, each with its whole time to be
  // acknowledged, instead of giving the peer up at once.
  UdpSession* s = TheUdpSession();
  if (s != nullptr && s->channel == channel) {
    TimeStamp now = Now();
    // Data records with sendings are reset to none and made due now; given-up ones are taken back
    // too.
    for (int i = 0; i < kDatagramRecords; ++i) {
      DatagramRecord& r = s->records[i];
      if (r.kind != kRecordData || r.tries == 0) continue;
      r.tries = 0;
      r.given_up = 0;
      Schedule(s, i, now);
    }
    ForEachPeer(s, [&](std::uint32_t peer) { Peer(peer)->last_received = now; });
  }
  return true;
}

// The same three conditions that OpenUdpChannel checks before it opens anything.
bool UdpWanted(std::uint32_t channel) {
  return !SimulatedChannelOnly() && TcpIpEnabled() && Channel(channel)->number == TcpIpChannelNumber();
}

// Only this process's socket is closed; the session and its records stay in shared memory for the
// next owner.
void LetGoOfUdp(std::uint32_t channel) {
  g_port.reset();
  Channel(channel)->device = -1;
}

// Without this a TCP/IP channel once dropped could never be opened again.
void ForgetUdp(std::uint32_t channel) {
  UdpSession* s = TheUdpSession();
  if (s != nullptr && s->channel == channel) {
    for (int i = 0; i < kDatagramRecords; ++i) FreeRecord(s, i);
    Heap heap = SharedHeap();  // the session's place goes back for the next one
    ForEachPeer(s, [&](std::uint32_t peer) { heap.Free(peer); });
    for (std::uint32_t chain : s->chains) heap.Free(chain);
    heap.Free(Shared().udp_session);
    Shared().udp_session = 0;
  }
  ReleaseLinkBuffers(channel);
  LetGoOfUdp(channel);
}

const ChannelBackend kUdpBackend = {
    .open = OpenUdpChannel,
    .wanted = UdpWanted,
    .transmit_poll = UdpTransmitPoll,
    .receive_poll = UdpReceivePoll,
    .housekeeping = nullptr,
    .take_over = TakeOverUdp,
    .let_go = LetGoOfUdp,
    .peer_defined = ActivatePeer,
    .peer_released = DeactivatePeer,
    .forget = ForgetUdp,
};

// Registers the backend during static initialisation; the comma expression lets a constant run the
// call.
[[maybe_unused]] const bool g_registered = (RegisterChannelBackend(kChannelTcpIp, &kUdpBackend), true);

}  // namespace

// Null when no UDP session exists in the shared segment.
UdpSession* TheUdpSession() {
  std::uint32_t session = Shared().udp_session;
  return session != 0 ? SharedHeap().Data<UdpSession>(session) : nullptr;
}

UdpPeer* Peer(std::uint32_t peer) { return SharedHeap().Data<UdpPeer>(peer); }

// Only the chain of the address is searched; 0 when no session or no peer.
std::uint32_t FindPeer(std::uint32_t address) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr) return 0;
  Heap heap = SharedHeap();
  for (std::uint32_t p = heap.First(ChainOf(s, address)); p != 0; p = heap.SuccElem(p)) {
    if (Peer(p)->address == address) return p;
  }
  return 0;
}

// Uses the peer's current timeout as it stands; the clamp to 1 to 30 seconds is only in
// RetransmitIntervalFor.
std::int32_t RetransmitInterval(const UdpPeer& peer) {
  return kRetransmitMsPerSecond * static_cast<std::int32_t>(peer.current_timeout);
}

// A timeout of 0 counts as 1 second, giving 170 ms; 45 counts as 30, giving 5100 ms.
std::int32_t RetransmitIntervalFor(std::uint8_t timeout_seconds) {
  std::uint32_t seconds = std::clamp<std::uint32_t>(timeout_seconds, kTimeoutMin, kTimeoutMax);
  return kRetransmitMsPerSecond * static_cast<std::int32_t>(seconds);
}

bool ParseTcpIpNodeAddress(std::uint32_t channel, std::string_view text, std::uint32_t* address) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (text.find('.') != std::string_view::npos) {
    return ParseDottedAddress(std::string(text), address);
  }
  if (text.size() > 10) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value == 0 || value > 0xFFFFFFFFu) return false;
  if (value == kBroadcastNode || value > 255) {
    *address = static_cast<std::uint32_t>(value);
  } else {
    *address = Link(channel)->network | static_cast<std::uint32_t>(value);
  }
  return true;
}

// Returns true for a data datagram, which ends the receive poll; a datagram that cannot be decoded
// counts as dropped and returns false. A first datagram from an unknown address makes a peer,
// except one from our own address, which is our own broadcast come back. A datagram whose source
// is the broadcast address is dropped.
bool HandleDatagram(const std::uint8_t* bytes, std::size_t length, std::uint32_t from) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr) return false;
  DatagramView v{};
  if (!DecodeDatagram(bytes, length, &v)) {
    ++s->counters.dropped;
    return false;
  }
  ++s->counters.received;
  bool is_data = v.type == kDatagramData;
  std::uint32_t peer = FindPeer(from);
  if (peer == 0) {
    // A broadcast of our own comes back to us.
    peer = from != s->own_address ? PeerFor(s, from) : 0;
    if (peer == 0) {
      ++s->counters.dropped;
      return is_data;
    }
  }
  UdpPeer* p = Peer(peer);
  if ((p->flags & kPeerBroadcast) != 0) {
    ++s->counters.dropped;
    return is_data;
  }
  // The node is reported up on the first datagram heard, and again after a reset was needed.
  if ((p->flags & kPeerResetNeeded) != 0 || (p->flags & kPeerReportedUp) == 0) {
    p->flags = static_cast<std::uint8_t>((p->flags | kPeerReportedUp) & ~kPeerResetNeeded);
    SetNodeUp(p->element);
  }
  p->last_received = Now();
  p->flags &= ~kPeerStatusAsked;

  std::uint32_t rx = 0;
  // Numbers below kSequenceNone are numbered datagrams and must be exactly the next expected one.
  if (v.sequence < kSequenceNone) {
    if (v.sequence != p->next_expected) {
      ++s->counters.sequence_errors;
      if (MustAnnounceStart(p)) {
        // Our reset control says "numbering lost" (its acknowledgement 255)
        // and, by its mark, which start of ours says it.
        AnnounceStart(s, peer);
      } else if (MustAnnounceUnderAnotherMark(s, peer, v)) {
        AnnounceUnderAnotherMark(s, peer);
      } else {
        ScheduleAck(s, peer, kSequenceErrorAckMs);
      }
      return is_data;
    }
    if (is_data) {
      // Without a buffer the datagram counts as lost: it is sent again.
      rx = TakeReceiveBuffer();
      // next_expected has not moved yet, so the peer's resend of this datagram is taken in order
      // later.
      if (rx == 0) {
        ++s->counters.dropped;
        return true;
      }
    }
    p->next_expected = NextSequence(p->next_expected);
    if (is_data) Stamp24(p->data_taken_ms);
    // An in-order data datagram from a first-contact peer is answered by the identity
    // announcement, whose header carries the acknowledgement; when it cannot go, an
    // acknowledgement is scheduled.
    if (!is_data || (p->flags & kPeerFirstContact) == 0 || !AnnounceIdentity(s, peer)) {
      ScheduleAck(s, peer, kAckDelayMs);
    }
  } else if (v.sequence == kSequenceReset) {
    // Only a control datagram may reset the numbering, and a late copy of a reset already taken is
    // dropped. The reset is acknowledged at once, replacing any waiting acknowledgement.
    if (v.type != kDatagramControl || IsLateResetCopy(p, v)) {
      ++s->counters.dropped;
      return is_data;
    }
    p->next_expected = 0;
    p->reset_taken_ms = NowMs();
    CancelScheduledAck(s, peer);
    SendAck(s, peer);
    if (v.ack == kSequenceReset) TakeResetWithoutOurNumbering(s, peer, v);
  } else if (is_data) {
    // Unnumbered data, as sent to every node, needs no numbering check; if no buffer is free it is
    // simply not delivered.
    rx = TakeReceiveBuffer();
  }

  // Every datagram that got this far has its acknowledgement field taken, whatever its type.
  TakeAcknowledgement(s, peer, v);
  if (is_data) {
    if (rx != 0) Deliver(rx, p->element, v);
  } else if (v.type == kDatagramControl && v.payload_length >= 1) {
    TakeOptions(s, peer, v);
  } else if (v.type == kDatagramQuery) {
    AnswerQuery(s, peer, v.ack);
  }
  return is_data;
}

// The earliest record's due time, for a caller choosing how long to wait; false with no session or
// no record in use.
bool NextSessionDue(TimeStamp* due) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr) return false;
  int i = EarliestRecord(s);
  if (i < 0) return false;
  *due = s->records[i].due;
  return true;
}

void ActivatePeer(std::uint32_t element) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr || element == 0 || (Node(element)->flags & kNodeBroadcast) != 0) return;
  // An answer timeout of 2500 ms gives 2 seconds, and anything under a second becomes 1. The
  // session's timeout changes for every peer made afterwards, and for this peer now.
  std::int32_t seconds = AnswerTimeOutMs() / 1000;
  s->default_timeout = static_cast<std::uint32_t>(
      std::clamp<std::int32_t>(seconds, kTimeoutMin, kTimeoutMax));
  std::uint32_t peer = PeerFor(s, Node(element)->address);
  if (peer == 0) return;
  UdpPeer* p = Peer(peer);
  // A peer's silence counts only while a connection uses it: the program may
  // not have polled, and so not have heard the peer, since its last one.
  if ((p->flags & kPeerActive) == 0) p->last_received = Now();
  p->flags |= kPeerActive;
  p->default_timeout = OwnTimeout(s);
  p->current_timeout = OwnTimeout(s);
  // One keep-alive record, with peer 0, serves the whole session; it is made only when missing.
  if (FindRecord(s, kRecordKeepAlive, 0) >= 0) return;
  int i = NewRecord(s, kRecordKeepAlive, 0);
  if (i >= 0) Schedule(s, i, AddMilliSeconds(Now(), kKeepAliveIntervalMs));
}

// The peer stays in its chain, idle, and ReusablePeer may lend it to another address later.
void DeactivatePeer(std::uint32_t element) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr || element == 0) return;
  std::uint32_t peer = FindPeer(Node(element)->address);
  if (peer != 0) Peer(peer)->flags &= ~kPeerActive;
}

// A named node gets a query and is marked status-asked. Otherwise an unnumbered connect request
// goes to every node, and whoever answers is heard as up. A record waits kNodeStatusWaitMs before
// the callback; with no free record the callback runs at once.
void UdpNodeStatus(std::uint32_t element, NodeStatusDone done) {
  UdpSession* s = TheUdpSession();
  if (s == nullptr) return;
  g_status_done = done;
  if (element != 0 && (Node(element)->flags & kNodeBroadcast) == 0) {
    std::uint32_t peer = PeerFor(s, Node(element)->address);
    if (peer != 0) {
      Peer(peer)->flags |= kPeerStatusAsked;
      SendQuery(s, peer);
    }
  } else {
    // A connect request to every node: whoever answers is up.
    std::uint8_t bytes[kDatagramHeaderBytes + 2];
    EncodeDatagramHeader(kDatagramData, OwnTimeout(s), kSequenceNone, kSequenceNone, bytes);
    bytes[4] = kCodeConnectRequest;
    bytes[5] = 0;
    SendBytes(s, s->broadcast_address, bytes, sizeof bytes);
  }
  int i = NewRecord(s, kRecordNodeStatus, 0);
  if (i < 0) {
    if (done != nullptr) done(s->channel);
    return;
  }
  ++s->status_requests;
  Schedule(s, i, AddMilliSeconds(Now(), kNodeStatusWaitMs));
}

}  // namespace vnh
