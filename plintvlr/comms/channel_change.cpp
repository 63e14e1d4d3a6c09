#include "plintvlr/comms/channel_change.h"

#include "plintvlr/base/message_box.h"
#include "plintvlr/base/shell_string_ids.h"
#include "plintvlr/base/str.h"
#include "plintvlr/comms/channel_records.h"
#include "plintvlr/comms/clock_comms_record.h"
#include "plintvlr/comms/comms_string_ids.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/keyed_record_file.h"
#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/db/qs_globals.h"
#include "plintvlr/db/quellstor.h"
#include "plintvlr/db/record_journal.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// The addresses whose channel a move sets, by tag kind.
constexpr std::array<int, 2> kAnalogAddresses = {0, kOutputAddress};
constexpr std::array<int, 3> kDigitalAddresses = {0, 1, kOutputAddress};

template <class Tag>
struct TagEntry {
    std::uint32_t number = 0;
    std::string name;
    Tag tag;
};

// Everything that names a channel, each record read once.
struct ChannelUse {
    std::vector<TagEntry<atag>> analog;
    std::vector<TagEntry<dtag>> digital;
    std::vector<ClockRecord> clocks;
};

// The tags of a registry in its order whose records read whole. A record
// that is absent or does not unpack completely is left out: it is neither
// listed nor written over.
template <class Tag>
std::vector<TagEntry<Tag>> ReadTags(adatabase& db, tagregistry* registry, int table)
{
    std::vector<TagEntry<Tag>> tags;
    if (!registry)
        return tags;
    std::array<std::uint8_t, kMaxTagRecord> record{};
    for (std::uint32_t id = 1; id < registry->Capacity(); ++id) {
        TagEntry<Tag> entry;
        if (!registry->GetName(id, entry.name))
            continue;
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        if (db.GetRecord(table, id, record.data(), length) != DF_OK)
            continue;
        if (entry.tag.UnpackRecord(id, std::span<const std::uint8_t>(record.data(), length)) != TagUnpack::kComplete)
            continue;
        entry.number = id;
        tags.push_back(std::move(entry));
    }
    return tags;
}

ChannelUse ReadChannelUse(adatabase& db)
{
    ChannelUse use;
    use.analog = ReadTags<atag>(db, db.GetAnalogRegistry(), kTableAnalogTags);
    use.digital = ReadTags<dtag>(db, db.GetDigitalRegistry(), kTableDigitalTags);
    for (std::uint16_t key : {kRecClockRead, kRecClockWrite}) {
        if (auto bytes = ReadSystemRecordBytes(db, key))
            use.clocks.emplace_back(key, *bytes);
    }
    return use;
}

// The blocks a change looks at, in ascending number: the walk ends at the
// first block numbered 0 or above the panel's limit. Text panels have a
// limit of 0, which means none: their page-change blocks 1 and 2 count.
template <class Visit>
void ForEachCountedBlock(int panelType, Visit visit)
{
    const int limit = qsGlobals::GetPanelLimit(panelType, 0);
    for (cbClass& block : GetCbList()) {
        if (block.GetNumber() == 0 || (limit > 0 && block.GetNumber() > limit))
            return;
        if (!visit(block))
            return;
    }
}

// An element is on a channel only where it holds address bytes there. One
// without any (a recipe tag, an address taken off by an earlier change, a
// block or clock stored without one) reads nothing from any PLC: it never
// blocks a change and is not asked about, though a move takes it along so
// that nothing names a channel without a protocol.
template <class Tag>
bool NamesChannel(const Tag& tag, std::span<const int> addresses, int channel)
{
    return std::any_of(addresses.begin(), addresses.end(), [&](int i) {
        return tag.Address(i).GetKind() == kAddressPlc && tag.GetAddressChannel(i) == channel;
    });
}

bool BlockHasAddressOn(const cbClass& block, int channel)
{
    return block.IsOnChannel(channel) && block.GetAddressLength() > 0;
}

bool ClockHasAddressOn(const ClockRecord& clock, int channel)
{
    return clock.Channel() == channel && !IsNoClockAddress(clock.Address());
}

// The bytes of a tag's address i, none for an address that is no protocol address.
std::span<const std::uint8_t> ProtocolAddressBytes(const tagbase& tag, int i)
{
    const remote_address& address = tag.Address(i);
    if (address.GetKind() != kAddressPlc || !address.GetData())
        return {};
    return std::span(address.GetData(), std::min<std::size_t>(address.GetLength(), address.DataSize()));
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : ", ") + text;
    return joined;
}

// A message followed by the elements it is about, one a line; a long list
// is cut so that the box stays on the screen.
std::string ListedText(const std::string& message, const std::vector<std::string>& items)
{
    constexpr std::size_t kMostListed = 20;
    std::string text = message + "\n";
    const std::size_t listed = items.size() > kMostListed + 1 ? kMostListed : items.size();
    for (std::size_t i = 0; i < listed; ++i)
        text += "\n" + items[i];
    if (listed < items.size()) {
        char more[64];
        std::snprintf(more, sizeof more, Str(kStrMoreElements), static_cast<int>(items.size() - listed));
        text += std::string("\n") + more;
    }
    return text;
}

// A comms block's record as table 3 holds it; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> StoredBlockRecord(adatabase& db, std::uint16_t number)
{
    std::vector<std::uint8_t> record(cbClass::kMaxRecordSize);
    std::uint16_t length = static_cast<std::uint16_t>(record.size());
    if (db.GetCommsBlock(number, record.data(), length) != DF_OK)
        return std::nullopt;
    record.resize(length);
    return record;
}

// What the commit does once every check agreed.
struct ChangePlan {
    int moveFrom = 0;  // 0: nothing moves
    int moveTo = 0;
    std::optional<bool> channelFlags;
};

class ChannelChange {
public:
    ChannelChange(const ChannelChoice& choice, ChannelChangeHost& host)
        : choice_(choice), host_(host), db_(_QSglobals.GetDatabase()), panel_(db_.GetPanelType()), journal_(db_)
    {
    }

    bool Run();

private:
    class Working {
    public:
        explicit Working(ChannelChangeHost& host) : host_(host) { host_.Working(true); }
        ~Working() { host_.Working(false); }
        Working(const Working&) = delete;
        Working& operator=(const Working&) = delete;

    private:
        ChannelChangeHost& host_;
    };

    bool WorkOutPorts();
    bool Check();
    // The texts of the elements with an address on a channel, in the order
    // the engineer reads them: analog tags, digital tags, blocks, then the
    // clock once. Read-only tags never block, so they are left out, unless
    // the move planned loses their address: each text of a move then says
    // whether its element keeps its address or which one it loses.
    std::vector<std::string> ListUse(int channel, bool moving) const;
    // " (keeps its address)", or " (loses ...)" with the addresses lost.
    std::string Fate(const std::vector<std::string>& lost) const;
    // The texts of the addresses of a tag on the source channel that the
    // planned move takes off.
    std::vector<std::string> LostAddresses(const tagbase& tag, std::span<const int> addresses) const;
    // A channel must hold nothing: "Operation Error" otherwise.
    bool MustBeEmpty(int channel);
    // A channel losing its protocol: its elements go to `to` with consent.
    bool MoveWithConsent(int from, int to);
    // The offers of recommended settings, before anything is written.
    void OfferSettings();
    // Notes every record of the change in the journal, then writes them
    // all: false when any could not be noted or written.
    bool Commit();
    bool MoveAndFlagTags();
    bool MoveBlocksAndClocks();
    bool StoreChannels();
    // Works out whether the moved addresses mean the same on the target
    // channel: only when both protocols read addresses alike.
    void PlanAddresses();
    // An address as the source channel's protocol reads it; its bytes in
    // hexadecimal when that protocol cannot.
    std::string SourceAddressText(std::span<const std::uint8_t> bytes) const;
    // The listed blocks that moved take their records as stored.
    void ReloadMovedBlocks();
    // What a commit that failed wrote is put back, and the engineer told.
    // Puts back what was written, and says so with the refusal heard.
    void TakeBack(const std::string& refusal);
    // After a whole commit: the program's copies follow the records.
    void Kept();
    std::string ProtocolName(int protocol) const;
    bool Put(std::uint16_t key, std::span<const std::uint8_t> bytes);

    const ChannelChoice& choice_;
    ChannelChangeHost& host_;
    adatabase& db_;
    Quellstor panel_;
    int oldA_ = kNoProtocol;
    int oldB_ = kNoProtocol;
    int portA_ = kPortNone;
    int portB_ = kPortNone;
    std::optional<PortSettingsRecord> ports_;
    ChannelUse use_;
    bool useRead_ = false;
    ChangePlan plan_;
    RecordJournal journal_;
    // The listed blocks whose records now name the target channel.
    std::vector<std::uint16_t> movedBlocks_;
    // The protocol of the target channel, and whether the source channel's
    // addresses read alike there.
    int targetProtocol_ = kNoProtocol;
    bool sameAddresses_ = true;
    std::optional<PlcAddressFormat> sourceFormat_;
    // The port pages whose group the offers changed (true: COM1).
    std::vector<bool> reloads_;
    bool rewrote_ = false;
};

bool ChannelChange::Run()
{
    int port = 0;
    oldA_ = db_.GetPortProtocol(1, port);
    const int oldPortA = port;
    oldB_ = db_.GetPortProtocol(2, port);
    const int oldPortB = port;
    if (!WorkOutPorts() || !Check())
        return false;
    OfferSettings();
    // A part of the change that is refused is said once, in the change's
    // own words with the refusal's.
    std::string refusal;
    db_.SetPutFailureListener([&refusal](const std::string&, const std::string& text) {
        if (refusal.empty())
            refusal = text;
    });
    const bool stored = Commit();
    db_.SetPutFailureListener(nullptr);
    if (stored)
        Kept();
    else
        TakeBack(refusal);
    const int nowA = db_.GetPortProtocol(1, port);
    const int nowPortA = port;
    const int nowB = db_.GetPortProtocol(2, port);
    if (rewrote_ || nowA != oldA_ || nowB != oldB_ || nowPortA != oldPortA || port != oldPortB)
        host_.ChannelsChanged();
    return stored;
}

// The ports the channels will run on, and record 100 as it will be
// written: both worked out before anything is written, so that a pair of
// ports that cannot be told apart gives the change up whole.
bool ChannelChange::WorkOutPorts()
{
    const int a = choice_.protocolA;
    const int b = choice_.protocolB;
    portA_ = choice_.portA;
    portB_ = choice_.portB;
    const ProtLib* library = db_.GetProtocolLibrary();
    if (b == kNoProtocol) {
        if (a != kNoProtocol && portA_ == kPortNone)
            portA_ = library && (library->GetRules(a) & ProtLib::kRulePc104) ? kPortPc104 : kPortCom1;
    } else if (a != kNoProtocol) {
        const auto pair = DistinctPortPair(portA_, portB_);
        if (!pair) {
            AppMessageBox(host_.Owner(), Str(kStrPortsNotDistinct), Str(kStrApplicationMessage),
                          MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        std::tie(portA_, portB_) = *pair;
    } else if (portB_ == kPortNone || portB_ == kPortPc104) {
        portB_ = kPortCom1;
    }
    // A project without the record gets the one a new project has.
    if (auto stored = ReadSystemRecordBytes(db_, kRecPortSettings))
        ports_.emplace(*stored);
    else
        ports_.emplace();
    host_.TakePendingPortSettings(*ports_);
    return true;
}

bool ChannelChange::MustBeEmpty(int channel)
{
    std::vector<std::string> items;
    {
        Working working(host_);
        items = ListUse(channel, false);
    }
    if (items.empty())
        return true;
    // The engineer is told what to remove, as the move to the other channel lists it.
    AppMessageBox(host_.Owner(), ListedText(Str(kStrElementsMustBeRemoved), items).c_str(), Str(kStrOperationError),
                  MB_OK | MB_ICONSTOP);
    return false;
}

bool ChannelChange::MoveWithConsent(int from, int to)
{
    // Read-only tags of the channel go too, listed or not.
    plan_.moveFrom = from;
    plan_.moveTo = to;
    std::vector<std::string> items;
    {
        Working working(host_);
        PlanAddresses();
        items = ListUse(from, true);
    }
    // The engineer sees what loses its address before anything is written.
    return items.empty() || host_.AgreeToMove(items, from);
}

std::string ChannelChange::Fate(const std::vector<std::string>& lost) const
{
    if (lost.empty())
        return Str(kStrKeepsAddress);
    char fate[512];
    std::snprintf(fate, sizeof fate, Str(kStrLosesAddress), Joined(lost).c_str());
    return fate;
}

std::vector<std::string> ChannelChange::LostAddresses(const tagbase& tag, std::span<const int> addresses) const
{
    std::vector<std::string> lost;
    if (sameAddresses_)
        return lost;
    for (int i : addresses) {
        const std::span<const std::uint8_t> bytes = ProtocolAddressBytes(tag, i);
        if (tag.GetAddressChannel(i) == plan_.moveFrom && !bytes.empty())
            lost.push_back(SourceAddressText(bytes));
    }
    return lost;
}

std::vector<std::string> ChannelChange::ListUse(int channel, bool moving) const
{
    std::vector<std::string> items;
    const auto listTags = [&](const auto& tags, std::span<const int> addresses, int prefix) {
        for (const auto& entry : tags) {
            if (!entry.tag.HasAddressOnChannel(static_cast<std::uint8_t>(channel)))
                continue;
            if (!moving) {
                if (!entry.tag.IsSystemTag())
                    items.push_back(Str(prefix) + entry.name);
                continue;
            }
            const std::vector<std::string> lost = LostAddresses(entry.tag, addresses);
            if (!entry.tag.IsSystemTag() || !lost.empty())
                items.push_back(Str(prefix) + entry.name + Fate(lost));
        }
    };
    listTags(use_.analog, kAnalogAddresses, kStrListAnalogTag);
    listTags(use_.digital, kDigitalAddresses, kStrListDigitalTag);
    ForEachCountedBlock(panel_.type, [&](cbClass& block) {
        if (!BlockHasAddressOn(block, channel))
            return true;
        std::string text = Str(kStrListCommsBlock) + std::to_string(block.GetNumber());
        if (moving) {
            std::vector<std::string> lost;
            if (!sameAddresses_)
                lost.push_back(SourceAddressText(std::span(block.GetRemoteAddress(),
                                                           static_cast<std::size_t>(block.GetAddressLength()))));
            text += Fate(lost);
        }
        items.push_back(std::move(text));
        return true;
    });
    bool clock = false;
    std::vector<std::string> lost;
    for (const ClockRecord& record : use_.clocks) {
        if (!ClockHasAddressOn(record, channel))
            continue;
        clock = true;
        if (moving && !sameAddresses_)
            lost.push_back(SourceAddressText(record.Address()));
    }
    if (clock)
        items.push_back(Str(kStrListClockComms) + (moving ? Fate(lost) : std::string()));
    return items;
}

bool ChannelChange::Check()
{
    const int a = choice_.protocolA;
    const int b = choice_.protocolB;
    if (a == oldA_ && b == oldB_)
        return true;
    {
        Working working(host_);
        use_ = ReadChannelUse(db_);
        useRead_ = true;
    }
    const bool exchange = a == oldB_ && b == oldA_;
    if (!exchange) {
        // A channel whose elements would have nowhere to go: it had a
        // protocol and gets another, or loses it while the other channel
        // has none.
        const bool strandedA = oldA_ != kNoProtocol && a != oldA_ && (a != kNoProtocol || b == kNoProtocol);
        const bool strandedB = oldB_ != kNoProtocol && b != oldB_ && (b != kNoProtocol || a == kNoProtocol);
        if ((strandedA && !MustBeEmpty(1)) || (strandedB && !MustBeEmpty(2)))
            return false;
    }
    // A panel without a second port can still hold a channel B protocol
    // from before: its elements go to channel A as on a panel with one.
    if (b == kNoProtocol && (panel_.HasSecondPort() || oldB_ != kNoProtocol)) {
        if (!MoveWithConsent(2, 1))
            return false;
        plan_.channelFlags = false;
    }
    if (b != kNoProtocol && a == kNoProtocol) {
        plan_.channelFlags = true;
        if (!MoveWithConsent(1, 2))
            return false;
    }
    if (b != kNoProtocol && a != kNoProtocol) {
        plan_.channelFlags = true;
        if (a != oldA_ && oldA_ != kNoProtocol && !MustBeEmpty(1))
            return false;
        if (b != oldB_ && oldB_ != kNoProtocol && !MustBeEmpty(2))
            return false;
    }
    return true;
}

bool ChannelChange::Put(std::uint16_t key, std::span<const std::uint8_t> bytes)
{
    return journal_.Put(kTableSystem, key, bytes) == DF_OK;
}

bool ChannelChange::MoveAndFlagTags()
{
    const auto pass = [&](auto& tags, std::span<const int> addresses, int table) {
        std::array<std::uint8_t, kMaxTagRecord> record{};
        for (auto& entry : tags) {
            auto& tag = entry.tag;
            const std::uint8_t before = tag.GetFlags();
            bool moved = false;
            if (plan_.moveFrom != 0 && NamesChannel(tag, addresses, plan_.moveFrom)) {
                for (int i : addresses) {
                    // An address without bytes is kept as none on the target channel.
                    if (!sameAddresses_ && tag.GetAddressChannel(i) == plan_.moveFrom &&
                        !ProtocolAddressBytes(tag, i).empty())
                        tag.SetAddress(i, nullptr, 0, kAddressPlc);
                    tag.SetAddressChannel(i, static_cast<std::uint8_t>(plan_.moveTo));
                }
                moved = true;
            }
            if (plan_.channelFlags) {
                if (*plan_.channelFlags)
                    tag.SetFlag(kTagFlagChannels);
                else
                    tag.ClearFlag(kTagFlagChannels);
            }
            if (!moved && tag.GetFlags() == before)
                continue;
            tag.SetNumber(entry.number);
            const std::size_t n = tag.PackRecord(record);
            // A tag that cannot be packed again (no input address) keeps
            // its record rather than losing it.
            if (n == 0)
                continue;
            if (journal_.Put(table, entry.number, std::span<const std::uint8_t>(record.data(), n)) != DF_OK)
                return false;
            rewrote_ = true;
        }
        return true;
    };
    return pass(use_.analog, kAnalogAddresses, kTableAnalogTags) &&
           pass(use_.digital, kDigitalAddresses, kTableDigitalTags);
}

bool ChannelChange::MoveBlocksAndClocks()
{
    if (plan_.moveFrom == 0)
        return true;
    bool written = true;
    // The listed blocks keep their channel until the whole change is
    // stored: the list and table 3 must never disagree.
    ForEachCountedBlock(panel_.type, [&](cbClass& block) {
        if (!block.IsOnChannel(plan_.moveFrom))
            return true;
        cbClass moved = block;
        moved.SetChannel(plan_.moveTo);
        moved.SetProtocol(static_cast<std::uint8_t>(targetProtocol_));
        if (!sameAddresses_ && block.GetAddressLength() > 0)
            moved.SetRemoteAddress({});
        written = journal_.Put(kTableCommsBlocks, moved.GetNumber(), moved.GetRecord()) == DF_OK;
        if (written) {
            movedBlocks_.push_back(static_cast<std::uint16_t>(moved.GetNumber()));
            rewrote_ = true;
        }
        return written;
    });
    if (!written)
        return false;
    for (ClockRecord& clock : use_.clocks) {
        if (clock.Channel() != plan_.moveFrom)
            continue;
        clock.SetChannel(plan_.moveTo);
        clock.SetProtocol(targetProtocol_, sameAddresses_ || IsNoClockAddress(clock.Address()));
        if (!Put(clock.Key(), clock.Bytes()))
            return false;
        rewrote_ = true;
    }
    return true;
}

// The name stored for a protocol: the protocol library's, found by the
// protocol's number (a name list in the order of a chooser's entries
// would not match once protocols of another panel family are left out).
std::string ChannelChange::ProtocolName(int protocol) const
{
    if (protocol == kNoProtocol)
        return Str(kStrNoProtocolName);
    std::string name;
    if (const ProtLib* library = db_.GetProtocolLibrary())
        library->GetProtocolName(protocol, name);
    return name;
}

void ChannelChange::PlanAddresses()
{
    if (plan_.moveFrom == 0)
        return;
    const int source = plan_.moveFrom == 1 ? oldA_ : oldB_;
    targetProtocol_ = plan_.moveTo == 1 ? choice_.protocolA : choice_.protocolB;
    const ProtLib* library = db_.GetProtocolLibrary();
    if (library)
        sourceFormat_ = library->AddressFormat(source);
    const std::optional<PlcAddressFormat> target =
        library ? library->AddressFormat(targetProtocol_) : std::optional<PlcAddressFormat>();
    // Two protocols of one address form share the bytes' meaning; any other
    // pair would show the bytes as an address they never were.
    sameAddresses_ = source == targetProtocol_ ||
                     (sourceFormat_ && target && sourceFormat_->descriptor == target->descriptor &&
                      sourceFormat_->caseSensitive == target->caseSensitive &&
                      sourceFormat_->textAddress == target->textAddress);
}

std::string ChannelChange::SourceAddressText(std::span<const std::uint8_t> bytes) const
{
    std::string text = sourceFormat_ ? FormatPlcAddress(*sourceFormat_, bytes) : std::string();
    if (text.empty()) {
        for (std::uint8_t b : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", b);
            text += hex;
        }
    }
    return text;
}

void ChannelChange::ReloadMovedBlocks()
{
    for (std::uint16_t number : movedBlocks_) {
        cbClass* block = GetCbList().Find(number);
        const std::optional<std::vector<std::uint8_t>> record = StoredBlockRecord(db_, number);
        if (block && record && cbClass::IsStoredRecord(*record))
            *block = cbClass(*record);
    }
}

void ChannelChange::OfferSettings()
{
    // Only a channel that gets another protocol is offered its settings:
    // the engineer chose the settings of a protocol kept.
    const ProtLib* library = db_.GetProtocolLibrary();
    PortSettingsRecord& ports = *ports_;
    const int a = choice_.protocolA;
    const int b = choice_.protocolB;
    if (a != kNoProtocol && a != oldA_ && OfferRecommendedSettings(library, a, portA_, ports, host_.Owner()))
        reloads_.push_back(portA_ == kPortCom1);
    if (b != kNoProtocol && b != oldB_ && OfferRecommendedSettings(library, b, portB_, ports, host_.Owner()))
        reloads_.push_back(portB_ == kPortCom1);
}

bool ChannelChange::StoreChannels()
{
    const int a = choice_.protocolA;
    const int b = choice_.protocolB;
    if (auto info = ReadSystemRecordBytes(db_, kRecProjectInfo)) {
        if (!Put(kRecProjectInfo, WithProjectInfoName(*info, ProtocolName(a))))
            return false;
    }
    if (b == kNoProtocol) {
        const int code = journal_.Delete(kTableSystem, kRecChannelProtocols);
        if (code != DF_OK && code != DF_NOT_FOUND)
            return false;
    } else {
        ChannelTableRecord table;
        table.SetRow(1, a == kNoProtocol ? ChannelRow{kNoProtocol, kPortNone, ProtocolName(a)}
                                         : ChannelRow{a, portA_, ProtocolName(a)});
        table.SetRow(2, ChannelRow{b, portB_, ProtocolName(b)});
        if (!Put(kRecChannelProtocols, table.Bytes()))
            return false;
    }
    PortSettingsRecord& ports = *ports_;
    ports.SetProtocol(a);
    if (!Put(kRecPortSettings, ports.Bytes()))
        return false;
    for (const PendingAdvancedRecord* advanced : choice_.advanced) {
        if (advanced && !advanced->Write(journal_))
            return false;
    }
    return true;
}

void ChannelChange::TakeBack(const std::string& refusal)
{
    const bool whole = journal_.Undo();
    if (whole)
        rewrote_ = false;
    else
        ReloadMovedBlocks();  // what stayed written is what the listed blocks show
    std::string text = Str(whole ? kStrChannelsNotStored : kStrChannelsPartlyStored);
    if (!refusal.empty())
        text += "\n\n" + refusal;
    AppMessageBox(host_.Owner(), text.c_str(), Str(kStrApplicationMessage), MB_OK | MB_ICONEXCLAMATION);
}

void ChannelChange::Kept()
{
    ReloadMovedBlocks();
    db_.SetProtocol(choice_.protocolA);
    for (bool first : reloads_)
        host_.ReloadPortPage(first);
}

bool ChannelChange::Commit()
{
    Working working(host_);
    if (useRead_ && !(MoveAndFlagTags() && MoveBlocksAndClocks()))
        return false;
    if (!Put(kRecOptionFlags, choice_.options))
        return false;
    return StoreChannels() && journal_.Commit();
}

}  // namespace

bool ChangeChannelProtocols(const ChannelChoice& choice, ChannelChangeHost& host)
{
    ChannelChange change(choice, host);
    return change.Run();
}

bool OfferRecommendedSettings(const ProtLib* library, int protocol, int port, PortSettingsRecord& record, HWND owner)
{
    if (!library || (port != kPortCom1 && port != kPortCom2))
        return false;
    std::int32_t baud = 0;
    std::uint8_t dataBits = 0;
    std::uint8_t stopBits = 0;
    char parity = 0;
    if (!library->GetCommSettings(protocol, baud, dataBits, stopBits, parity))
        return false;
    // Settings the port cannot be given are no recommendation: storing them
    // would put codes outside the tables into the record.
    const std::optional<SerialCodes> recommended = SerialCodesFor(baud, dataBits, stopBits, parity);
    if (!recommended)
        return false;
    const int group = port == kPortCom1 ? 0 : 1;
    if (record.Group(group) == *recommended)
        return false;
    const std::string text = std::string(Str(kStrRecommendedSettings)) + SerialSettingsText(*recommended) +
                             Str(kStrCurrentSettings) + SerialSettingsText(record.Group(group));
    const std::string caption = Str(group == 0 ? kStrModifyCom1Settings : kStrModifyCom2Settings);
    if (AppMessageBox(owner, text.c_str(), caption.c_str(), MB_YESNO) != IDYES)
        return false;
    record.SetGroup(group, *recommended);
    return true;
}
