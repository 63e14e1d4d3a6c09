#include "varnht32/src/peer_numbering.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "varnht32/src/kelmnet_messages.h"
#include "varnht32/src/message_buffers.h"
#include "varnht32/src/node_data.h"

namespace vnh {

std::uint32_t NowMs() { return static_cast<std::uint32_t>(TotalMs(Now())); }

// Stamps of the low 24 bits of the millisecond, good for spans of hours.
void Stamp24(std::uint8_t (&stamp)[3]) {
  std::uint32_t now = NowMs();
  for (int i = 0; i < 3; ++i) stamp[i] = static_cast<std::uint8_t>(now >> (8 * i));
}

// A byte from 1 to 255 that two starts of the library hardly ever share.
std::uint8_t StartMark(std::uint32_t own) {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  std::uint64_t x = static_cast<std::uint64_t>(t.tv_nsec) ^ (static_cast<std::uint64_t>(t.tv_sec) << 20) ^
                    (static_cast<std::uint64_t>(getpid()) << 8) ^ own;
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<std::uint8_t>(x % 255 + 1);
}

namespace {

std::int64_t SinceMs(std::uint32_t since_ms) {
  return static_cast<std::int64_t>(static_cast<std::uint32_t>(NowMs() - since_ms));
}

std::int64_t Since24(const std::uint8_t (&stamp)[3]) {
  std::uint32_t at = stamp[0] | (stamp[1] << 8) | (stamp[2] << 16);
  return (NowMs() - at) & 0xFFFFFFu;
}

// Whether a datagram of the peer that still counts an earlier numbering
// (ours, or its own for an earlier start of ours) came a full T after our
// reset control: one the peer sent before it took the control may arrive
// until then. T is the shorter of ours and the peer's own, as its datagram
// states it: a peer that holds our control for a late copy never answers it
// with its time-out, and it gives us up 4 of its own T after it first sent
// what we refuse, which may be sooner than our T.
bool RefusedAfterOurControl(const UdpPeer* p, const DatagramView& v) {
  std::int32_t t = std::min(RetransmitInterval(*p), RetransmitIntervalFor(v.timeout));
  return Since24(p->reset_sent_ms) >= t;
}

// A mark from 1 to 255 that is not `old`.
std::uint8_t OtherStartMark(std::uint8_t old, std::uint32_t own) {
  std::uint8_t mark = StartMark(own);
  return mark != old ? mark : static_cast<std::uint8_t>(old % 255 + 1);
}

}  // namespace

void ResetPeer(UdpSession* s, std::uint32_t peer) {
  for (int i = 0; i < kDatagramRecords; ++i) {
    if (s->records[i].kind != kRecordFree && s->records[i].peer == peer) FreeRecord(s, i);
  }
  UdpPeer* p = Peer(peer);
  // The numbering towards the peer starts afresh. What arrived from the peer
  // stays counted: its next reset control says when to count from 0 again,
  // so a datagram that was delivered is never delivered twice.
  p->last_sent = kSequenceReset;
  p->oldest_unacked = kSequenceReset;
  p->next_send = kSequenceReset;
  p->flags &= static_cast<std::uint8_t>(~(kPeerAckScheduled | kPeerReportedUp | kPeerStatusAsked));
  p->flags |= kPeerResetNeeded;
  p->opening_unheard = 0;
  p->numbering_heard = 0;
  p->answer_awaited = 0;
  ++s->counters.resets;
  SetNodeDown(p->element);
}

// Numbers every waiting datagram of the peer anew, after a fresh reset
// control, and sends them again in their order. It runs only for a new start
// of the peer, which holds nothing of ours, or while the peer has
// acknowledged nothing since our last reset control: then every datagram
// keeps the number it had, and a peer that took some of them after all
// takes none of them twice.
void SoftRestart(UdpSession* s, std::uint32_t peer) {
  UdpPeer* p = Peer(peer);
  int order[kDatagramRecords];
  int n = 0;
  for (int i = 0; i < kDatagramRecords; ++i) {
    if (s->records[i].kind == kRecordData && s->records[i].peer == peer) order[n++] = i;
  }
  std::uint8_t oldest = p->oldest_unacked < kSequenceNone ? p->oldest_unacked : 0;
  std::sort(order, order + n, [&](int a, int b) {
    return SequenceDistance(oldest, s->records[a].sequence) <
           SequenceDistance(oldest, s->records[b].sequence);
  });
  ++s->counters.soft_restarts;
  p->opening_unheard = 0;
  SendResetControl(s, peer);
  TimeStamp now = Now();
  for (int k = 0; k < n; ++k) {
    DatagramRecord& r = s->records[order[k]];
    r.sequence = p->next_send;
    r.tries = 0;
    r.given_up = 0;
    p->last_sent = p->next_send;
    p->next_send = NextSequence(p->next_send);
    Schedule(s, order[k], now);
  }
}

bool PeerHasData(const UdpSession* s, std::uint32_t peer) {
  for (const DatagramRecord& r : s->records) {
    if (r.kind == kRecordData && r.peer == peer) return true;
  }
  return false;
}

void TakeAcknowledgement(UdpSession* s, std::uint32_t peer, const DatagramView& v) {
  const std::uint8_t ack = v.ack;
  if (ack == kSequenceNone) return;
  UdpPeer* p = Peer(peer);
  if (ack < kSequenceNone && p->next_send < kSequenceNone && p->oldest_unacked < kSequenceNone) {
    std::uint32_t out = SequenceDistance(p->oldest_unacked, p->next_send);
    std::uint32_t upto = SequenceDistance(p->oldest_unacked, ack);
    if (upto <= out) {
      for (int i = 0; i < kDatagramRecords; ++i) {
        DatagramRecord& r = s->records[i];
        if (r.kind == kRecordData && r.peer == peer &&
            SequenceDistance(p->oldest_unacked, r.sequence) < upto) {
          FreeRecord(s, i);
        }
      }
      p->oldest_unacked = ack;
      p->opening_unheard = 0;
      p->numbering_heard = 1;
      p->answer_awaited = 0;
      return;
    }
  }
  // "Numbering lost" from a peer that has not acknowledged our numbering:
  // our reset control did not reach it, and goes again with what waits. Not
  // within T of our reset control, whose acknowledgement may still be under
  // way. From a peer that has acknowledged it, this is a copy of what it said
  // before (the network can deliver one long after): a new start of its
  // library would say so by its reset control's mark. Renumbering then would
  // have the peer take again what it took already.
  if (ack == kSequenceReset && p->numbering_heard == 0 && PeerHasData(s, peer) &&
      Since24(p->reset_sent_ms) >= RetransmitInterval(*p)) {
    SoftRestart(s, peer);
    return;
  }
  // While nothing of our first numbering towards the peer is acknowledged,
  // an acknowledgement outside it counts the numbering of an earlier start
  // of ours at this address: the peer took our reset control for a late
  // copy of that start's, whose mark ours happens to repeat, and drops what
  // we number. Waiting for it to give us up would take 5T; we open again
  // under another mark. Not within T of our reset control, so that an
  // acknowledgement already under way when the peer took it is not counted
  // as a refusal. Until the peer answers, what it acknowledges still counts
  // the earlier numbering, which our new one would reach as it grows: it
  // grows no further until then.
  if (ack < kSequenceNone && p->opening_unheard != 0 && (PeerHasData(s, peer) || p->answer_awaited != 0) &&
      RefusedAfterOurControl(p, v)) {
    s->mark = OtherStartMark(s->mark, s->own_address);
    SoftRestart(s, peer);
    p->answer_awaited = 1;
  }
}

// A reset control is not taken when it cannot open a new numbering: the peer
// opens one only after it gave up a datagram (at 5T) or lost its state. So a
// reset control that follows the one before it within 4T, or arrives within
// T of data taken in order, is a late copy, or one that the network put
// behind the datagrams it opened; taking it would count them again. Unless
// it bears another start mark than the peer's controls before it: then the
// peer's library has started anew (a program restarted at once) and waits
// for us to take its new numbering.
//
// Data taken within T proves nothing when this program did not read the
// channel for longer than the peer waited (stopped, or held up): what it
// takes then is what waited in its socket, and the peer gave it up long
// before. A control that acknowledges a datagram of ours still waiting for
// its acknowledgement is new: a copy of one we took, or of one before it,
// acknowledges no more than we heard then, and a datagram the peer sent
// after it would have acknowledged that datagram as we took it. So none of
// the numbering it opens has been taken. Only within a numbering of ours
// that has stood 4T, so that the acknowledgement counts our datagrams as we
// number them now.
bool IsLateResetCopy(const UdpPeer* p, const DatagramView& v) {
  if (p->next_expected == kSequenceReset || p->next_expected == 0) return false;
  if (v.payload_length >= 3 && v.payload[2] != 0 && v.payload[2] != p->spare) return false;
  std::int32_t t = RetransmitInterval(*p);
  if (SinceMs(p->reset_taken_ms) < 4 * t) return true;
  if (Since24(p->data_taken_ms) >= t) return false;
  bool acknowledges_waiting = v.ack < kSequenceNone && p->next_send < kSequenceNone &&
                              p->oldest_unacked < kSequenceNone && v.ack != p->oldest_unacked &&
                              SequenceDistance(p->oldest_unacked, v.ack) <=
                                  SequenceDistance(p->oldest_unacked, p->next_send) &&
                              Since24(p->reset_sent_ms) >= 4 * t;
  return !acknowledges_waiting;
}

namespace {

// The control carries the mark of a start of the peer's library other than
// the one whose controls came before it.
bool IsAnotherStart(const UdpPeer* p, const DatagramView& v) {
  return v.payload_length >= 3 && v.payload[2] != 0 && p->spare != 0 && v.payload[2] != p->spare;
}

bool IsConnectRequest(const DatagramRecord& r) {
  const MessageBuffer* b = Buffer(r.buffer);
  return b->length >= 1 && (b->message[0] & kFunctionCodeMask) == kCodeConnectRequest;
}

// Releases what waited for an earlier start of the peer's library, but for
// connect requests: they open a session with whichever start answers. The
// rest belongs to a session that is gone (answers to a program that has
// ended, frames of its streams) and would reach the new start as its own.
void DropDataOfEarlierStart(UdpSession* s, std::uint32_t peer) {
  for (int i = 0; i < kDatagramRecords; ++i) {
    const DatagramRecord& r = s->records[i];
    if (r.kind == kRecordData && r.peer == peer && !IsConnectRequest(r)) FreeRecord(s, i);
  }
}

}  // namespace

bool MustAnnounceStart(const UdpPeer* p) {
  return p->next_expected == kSequenceReset && p->next_send == kSequenceReset;
}

// The peer numbers for an earlier start of ours, so its acknowledgements
// count that start's datagrams until it takes our reset control; should it
// hold that for a late copy of the earlier start's (whose mark ours may
// repeat), they go on doing so. Nothing is numbered towards it before it
// answers: only its answer then lies within our numbering.
void AnnounceStart(UdpSession* s, std::uint32_t peer) {
  SendResetControl(s, peer);
  Peer(peer)->answer_awaited = 1;
}

// We hold no numbering of the peer yet: it has not opened one since our
// start, which it does at once when our control tells it that another start
// answers. Still numbering for the start before, a full T after our control
// left (datagrams under way when it was sent are not counted), the peer
// holds our start for that one: its mark was drawn again. Only while we have
// numbered nothing since our control: saying it again opens our numbering
// anew, which would give a datagram the peer took a second number.
bool MustAnnounceUnderAnotherMark(const UdpSession* s, std::uint32_t peer, const DatagramView& v) {
  const UdpPeer* p = Peer(peer);
  return p->next_expected == kSequenceReset && p->next_send == 0 && !PeerHasData(s, peer) &&
         RefusedAfterOurControl(p, v);
}

void AnnounceUnderAnotherMark(UdpSession* s, std::uint32_t peer) {
  s->mark = OtherStartMark(s->mark, s->own_address);
  AnnounceStart(s, peer);
}

bool AwaitsAnswer(const UdpPeer* p) { return p->answer_awaited != 0 && p->next_send != kSequenceReset; }

void TakeResetWithoutOurNumbering(UdpSession* s, std::uint32_t peer, const DatagramView& v) {
  UdpPeer* p = Peer(peer);
  if (p->next_send == kSequenceReset) return;  // our next datagram opens ours anyway
  if (IsAnotherStart(p, v)) {
    // Its library started anew: at once, not after it refused what we send
    // under a numbering it never had.
    DropDataOfEarlierStart(s, peer);
  } else if (p->numbering_heard != 0) {
    return;  // said before it took our numbering, and delivered after it acknowledged it
  }
  // Ours opens afresh now, with what still waits for the peer.
  if (PeerHasData(s, peer)) {
    SoftRestart(s, peer);
  } else {
    p->last_sent = p->oldest_unacked = p->next_send = kSequenceReset;
  }
}

}  // namespace vnh
