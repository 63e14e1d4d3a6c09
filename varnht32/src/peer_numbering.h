#pragma once
// The numbering of the UDP session: what each side counts of the other's
// datagrams. Acknowledgements release what the peer took; a peer given up is
// reset; a peer that lost our numbering gets what still waits numbered anew;
// and the start mark of a reset control tells a new numbering, or a new start
// of the peer's library, from a late copy of the one before.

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

// What our datagrams to the peer acknowledge: the number we expect next from
// it, or none while we cannot tell whether the peer's library started anew.
std::uint8_t AcknowledgementFor(const UdpPeer* p);
// The peer has told whether it started anew: its reset control was taken,
// which opens our count from 0; or a datagram of its numbering arrived in
// order, or one we took already came again (our acknowledgement of it was
// lost, or never sent while the count was in doubt), which shows that the
// numbering goes on. A new start numbers nothing before its reset control.
void CountSettled(UdpPeer* p);
// A number we took from the peer within the last datagrams it can have out.
bool IsTakenAlready(const UdpPeer* p, std::uint8_t sequence);

// The peer is given up: its datagrams are released and its node goes down.
void ResetPeer(UdpSession* s, std::uint32_t peer);
void SoftRestart(UdpSession* s, std::uint32_t peer);
// Whether numbered datagrams to the peer still wait.
bool PeerHasData(const UdpSession* s, std::uint32_t peer);
// The acknowledgement a datagram of the peer carries.
void TakeAcknowledgement(UdpSession* s, std::uint32_t peer, std::uint8_t ack);
bool IsLateResetCopy(const UdpPeer* p, const DatagramView& v);
bool IsAnotherStart(const UdpPeer* p, const DatagramView& v);
// Releases every numbered datagram that waits for the peer.
void DropData(UdpSession* s, std::uint32_t peer);

// Of the session's records and sending (knsock.cpp).
void Schedule(UdpSession* s, int i, TimeStamp due);
void FreeRecord(UdpSession* s, int i);
void SendResetControl(UdpSession* s, std::uint32_t peer);

}  // namespace vnh
