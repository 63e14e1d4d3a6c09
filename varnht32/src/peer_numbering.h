#pragma once
// The numbering of the UDP session: what each side counts of the other's
// datagrams. Acknowledgements release what the peer took; a peer given up is
// reset; a peer that has not taken our numbering yet gets our reset control
// again; and the start mark of a reset control tells a new start of the
// peer's library, and a new numbering, from a late copy of the one before.
// A peer's new start is known by its mark alone: an acknowledgement saying
// "numbering lost" can be a copy the network delivers long after, so it never
// renumbers what the peer has acknowledged.

#include <cstdint>

#include "varnht32/src/knsock.h"
#include "varnht32/src/udp_datagram.h"

namespace vnh {

// The low 32 bits of the library's millisecond.
std::uint32_t NowMs();
// Stamps the low 24 bits of the millisecond.
void Stamp24(std::uint8_t (&stamp)[3]);
// The mark of this start of the library, sent in our control datagrams.
std::uint8_t StartMark(std::uint32_t own);

// A numbered datagram came from a peer whose numbering we do not hold, and
// ours towards it is not open: the peer numbers for an earlier start of our
// library. Our answer is our reset control, whose mark tells the peer that
// this is another start.
bool MustAnnounceStart(const UdpPeer* p);
void AnnounceStart(UdpSession* s, std::uint32_t peer);
// The peer goes on numbering for an earlier start of ours a while after our
// reset control: it took the control for one of that start, whose mark ours
// repeats. Our answer is the control again, under another mark.
bool MustAnnounceUnderAnotherMark(const UdpSession* s, std::uint32_t peer, const DatagramView& v);
void AnnounceUnderAnotherMark(UdpSession* s, std::uint32_t peer);
// Nothing more is numbered towards the peer until it answers our reset
// control (see UdpPeer::answer_awaited).
bool AwaitsAnswer(const UdpPeer* p);
// The peer's reset control (taken) says that it holds no numbering of ours.
void TakeResetWithoutOurNumbering(UdpSession* s, std::uint32_t peer, const DatagramView& v);

// The peer is given up: its datagrams are released and its node goes down.
void ResetPeer(UdpSession* s, std::uint32_t peer);
void SoftRestart(UdpSession* s, std::uint32_t peer);
// Whether numbered datagrams to the peer still wait.
bool PeerHasData(const UdpSession* s, std::uint32_t peer);
// The acknowledgement a datagram of the peer carries.
void TakeAcknowledgement(UdpSession* s, std::uint32_t peer, const DatagramView& v);
bool IsLateResetCopy(const UdpPeer* p, const DatagramView& v);

// Of the session's records and sending (knsock.cpp).
void Schedule(UdpSession* s, int i, TimeStamp due);
void FreeRecord(UdpSession* s, int i);
void SendResetControl(UdpSession* s, std::uint32_t peer);

}  // namespace vnh
