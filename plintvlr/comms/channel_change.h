#pragma once
// Changing the protocols of the two PLC channels (1 "Channel A", 2 "Channel
// B"), as the protocol page applies its choice. Tags, comms blocks and clock
// records name a channel; a channel that loses its protocol must not keep
// them. The change runs in two phases:
//
// 1. Checks, which write nothing: a channel whose elements have nowhere to
//    go (it gets another protocol, or loses its protocol while the other
//    channel has none) must be empty, else "Operation Error" ends the
//    change; a channel that loses its protocol while the other keeps one
//    lists its elements, each with whether it keeps its address on the
//    other channel or which address it loses there (the other protocol
//    reads addresses otherwise), and the engineer may have them moved
//    ("Change All") or give up. Read-only (system) tags never block: they
//    follow their channel's elements, and are listed only when they lose
//    an address. Only an element with address bytes on a channel is on it.
// 2. The commit, once everything was agreed: the offer of the recommended
//    port settings of a channel whose protocol changed, then the moves,
//    flag 0x80 of every tag (set while both channels have a protocol: the
//    record then keeps a channel per address), the option flags, records
//    102, 122 and 100 and the page's advanced records 123 and 124. Each tag
//    record is read once and written at most once.
//
// Whatever gives up (a check, the port pair, Cancel) leaves every record as
// it was. So does a write that fails: what the commit wrote before it is
// put back, and the program's comms block list and project protocol change
// only once everything is stored.

#include "plintvlr/comms/advanced_records.h"
#include "plintvlr/comms/option_flags.h"
#include "plintvlr/comms/port_records.h"

#include "platform/base/win_types.h"

#include <array>
#include <string>
#include <vector>

class ProtLib;

// The protocol page's choice.
struct ChannelChoice {
    int protocolA = kNoProtocol;
    int protocolB = kNoProtocol;
    // The ports of the two choosers: kPortCom1, kPortCom2, kPortPc104, kPortNone.
    int portA = kPortNone;
    int portB = kPortNone;
    // The page's option-flags record, its six print bits set as checked.
    OptionFlagsRecord options{};
    // The page's advanced records of channel A and B, stored with the
    // channels; null: left as they are.
    std::array<const PendingAdvancedRecord*, 2> advanced{};
};

// What the change needs of the windows around it.
class ChannelChangeHost {
public:
    virtual ~ChannelChangeHost() = default;
    // Owner of the message boxes.
    virtual HWND Owner() const { return nullptr; }
    // Lists the elements on `channel`, which loses its protocol, and what the
    // move does to their addresses; true when the engineer has them all
    // moved to the other channel. Nothing is written before the answer.
    virtual bool AgreeToMove(const std::vector<std::string>& items, int channel) = 0;
    // The checks or moves run (a wait cursor shows) or stopped.
    virtual void Working(bool on) { (void)on; }
    // The port settings chosen on the sheet and not stored yet go into the
    // record 100 that the change writes, so the offer of recommended
    // settings compares with and quotes what will be stored.
    virtual void TakePendingPortSettings(PortSettingsRecord& record) { (void)record; }
    // Recommended settings were stored into the COM1 (first) or COM2 group:
    // the port page showing that group loads again.
    virtual void ReloadPortPage(bool first) { (void)first; }
    // Channel-bound records were rewritten or the channels changed: editors
    // that keep copies of such records take them afresh.
    virtual void ChannelsChanged() {}
};

// Applies the choice to the open project; true when it was stored, false
// when it was given up or a write failed.
bool ChangeChannelProtocols(const ChannelChoice& choice, ChannelChangeHost& host);

// Offers the protocol's recommended settings for a COM port of record 100
// when they differ from the port's group; true when the engineer took them
// (the group then holds them). A protocol without recommended settings, or
// with settings outside the code tables, and any port other than COM1 or
// COM2 ask nothing.
bool OfferRecommendedSettings(const ProtLib* library, int protocol, int port, PortSettingsRecord& record, HWND owner);
