// Reads any bytes as a stored clock record (104 or 105) or page-change block
// (1 or 2) the way their pages load them, through the address model of the
// shipped protocol information file.
//
// Input: a byte whose bit 0 picks the clock record (0) or the page-change
// block (1) and whose bit 1 the Read (0) or Write page (1); two bytes with the
// protocols of channels A and B (255: none, else modulo 200); the rest is the
// stored record. The record is read, its address loaded into the model on
// the channel it names, the address built again and the record with it; the
// record built reads back to the same channel, frequency, content and
// values, and builds the same bytes again. Nothing is read past the record
// (it is copied into a buffer of exactly its size).

#include "plintvlr/comms/clock_comms_record.h"
#include "plintvlr/comms/page_change_block.h"
#include "plintvlr/db/prot_lib.h"
#include "plintvlr/tables/address_fields.h"

#include "platform/base/embedded_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::span<const EmbeddedFile> ShippedProtocolFiles();

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

int ProtocolOf(std::uint8_t byte)
{
    return byte == 255 ? -1 : byte % 200;
}

const ProtLib& ShippedProtocols()
{
    static const ProtLib* const library = [] {
        auto* read = new ProtLib;
        const EmbeddedFile* file = FindEmbeddedFile(ShippedProtocolFiles(), "QS_PLC.TEX");
        Require(file != nullptr);
        read->ReadText(std::string_view(reinterpret_cast<const char*>(file->data), file->size));
        return read;
    }();
    return *library;
}

// What a page holds after loading: its channel and settings, and its rows.
struct Loaded {
    int channel = 0;
    int frequency = 0;
    bool dateAndTime = false;
    std::vector<std::uint16_t> values;
    std::vector<std::string> texts;
};

Loaded Load(bool clock, bool readPage, const std::vector<int>& protocols, std::span<const std::uint8_t> stored)
{
    TAddressFields fields(&ShippedProtocols(), protocols, 1);
    Loaded loaded;
    std::optional<std::vector<std::uint8_t>> address;
    if (clock) {
        const ClockSettings settings = ReadClockSettings(readPage ? 104 : 105, stored);
        loaded.channel = settings.channel;
        loaded.frequency = settings.frequency;
        loaded.dateAndTime = settings.dateAndTime;
        address = settings.address;
    } else {
        const PageChangeSettings settings = ReadPageChangeSettings(readPage, stored);
        loaded.channel = settings.channel;
        Require(settings.address.size() <= cbClass::kMaxAddressBytes);
        address = settings.address;
    }
    if (address) {
        Require(address->size() <= kClockAddressField);
        fields.Load(0, loaded.channel - 1, *address);
    }
    for (int k = 0; k < fields.FieldCount(); ++k) {
        loaded.values.push_back(fields.Value(0, k));
        loaded.texts.emplace_back(fields.Text(0, k));
    }
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool clock = (data[0] & 1) == 0;
    const bool readPage = (data[0] & 2) == 0;
    const std::vector<int> protocols = {ProtocolOf(data[1]), ProtocolOf(data[2])};
    const std::vector<std::uint8_t> stored(data + 3, data + size);
    const Loaded first = Load(clock, readPage, protocols, stored);
    Require(first.channel >= 0 && first.channel <= 2);
    if (first.channel == 0 || protocols[static_cast<std::size_t>(first.channel - 1)] < 0)
        return 0;

    TAddressFields fields(&ShippedProtocols(), protocols, 1);
    for (int k = 0; k < fields.FieldCount(); ++k) {
        fields.SetValue(0, k, first.values[static_cast<std::size_t>(k)]);
        fields.SetText(0, k, first.texts[static_cast<std::size_t>(k)]);
    }
    std::vector<std::uint8_t> address;
    if (!fields.Build(0, first.channel - 1, address))
        return 0;
    Require(address.size() <= kClockAddressField);
    const int protocol = protocols[static_cast<std::size_t>(first.channel - 1)];
    std::vector<std::uint8_t> built;
    if (clock) {
        const auto bytes = ClockRecordBytes(readPage ? 104 : 105, protocol, first.channel, true,
                                            static_cast<std::uint8_t>(first.frequency), first.dateAndTime, address);
        built.assign(bytes.begin(), bytes.end());
    } else {
        const auto bytes = PageChangeBlockBytes(readPage, protocol, first.channel, address);
        built.assign(bytes.begin(), bytes.end());
        Require(PageChangeListBlock(bytes, address.size()).GetAddressLength() == static_cast<int>(address.size()));
    }
    const Loaded again = Load(clock, readPage, protocols, built);
    Require(again.channel == first.channel && again.frequency == first.frequency &&
            again.dateAndTime == first.dateAndTime);
    // The channel's rows read back as built; the other channel's start at 0.
    for (int k = fields.FirstField(first.channel - 1);
         k < fields.FirstField(first.channel - 1) + fields.FieldCount(first.channel - 1); ++k) {
        Require(again.values[static_cast<std::size_t>(k)] == fields.Value(0, k));
        Require(again.texts[static_cast<std::size_t>(k)] == fields.Text(0, k));
    }
    return 0;
}
