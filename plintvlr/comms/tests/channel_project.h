#pragma once
// Projects whose elements name the PLC channels, written through the open
// project database as the editors write them: tags with addresses on a
// channel, comms blocks with their type byte, clock records, and the
// channel table (record 122) as bytes written out by hand.

#include "plintvlr/comms/channel_change.h"
#include "plintvlr/comms/channel_records.h"
#include "plintvlr/db/adatabase.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/tests/hex_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace channel_project {

using Bytes = std::vector<std::uint8_t>;

// The shipped protocol information file, into a program folder.
inline void CopyProtocolFile(const std::string& programFolder)
{
    const char* source = std::getenv("PLV_TEST_SOURCE_DIR");
    std::filesystem::copy_file(std::string(source ? source : ".") + "/data/QS_PLC.TEX",
                               programFolder + "/QS_PLC.TEX", std::filesystem::copy_options::overwrite_existing);
}

// A row of record 122 as its layout has it: i16 protocol, u8 port, the name
// in 33 bytes.
inline std::string ChannelRowHex(const char* protocolAndPort, const std::string& name)
{
    std::string hex = protocolAndPort;
    for (std::size_t i = 0; i < kChannelNameField; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %02x", i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
        hex += byte;
    }
    return hex;
}

// Channel A protocol 0 on COM1, channel B protocol 9 on COM2.
inline Bytes TwoChannelTable()
{
    return HexVector("7A 00 " + ChannelRowHex("00 00 | 00", "00: Simulation(default init)") +
                     ChannelRowHex("09 00 | 01", "09: Ostmark LinearLink"));
}

inline void PutSystem(adatabase& db, std::uint16_t key, const Bytes& bytes)
{
    ASSERT_EQ(db.PutSystemRecord(key, bytes.data(), static_cast<std::uint16_t>(bytes.size())), 0);
}

inline Bytes Record(adatabase& db, int table, std::uint32_t key)
{
    Bytes buffer(65535);
    std::uint16_t length = static_cast<std::uint16_t>(buffer.size());
    if (db.GetRecord(table, key, buffer.data(), length) != 0)
        return {};
    buffer.resize(length);
    return buffer;
}

// The project protocol, as the opening reads it from record 100.
inline void SetProjectProtocol(adatabase& db, int protocol)
{
    Bytes ports = Record(db, 8, 100);
    ports.resize(12, 0);
    ports[10] = static_cast<std::uint8_t>(protocol);
    ports[11] = static_cast<std::uint8_t>(protocol < 0 ? 0xFF : 0);
    PutSystem(db, 100, ports);
    db.SetProtocol(protocol);
}

template <class Tag>
void SetChannel(Tag& tag, int channel, bool system)
{
    const std::uint8_t address[] = {0x01, 0x00, 0x05};
    tag.SetAddress(0, address, sizeof address, kAddressPlc);
    tag.SetAddressChannel(0, static_cast<std::uint8_t>(channel));
    // A record keeps the channel of its addresses only with this flag.
    if (channel != 1)
        tag.SetFlag(kTagFlagChannels);
    tag.SetSystemTag(system);
}

// Adds the tag to the registry and writes its record; its number.
template <class Tag>
std::uint32_t AddTag(tagregistry& registry, const std::string& name, int channel, bool system)
{
    std::uint32_t id = 0;
    EXPECT_TRUE(registry.Add(name, id));
    Tag tag;
    tag.SetName(name);
    SetChannel(tag, channel, system);
    EXPECT_TRUE(tag.Write(id));
    return id;
}

inline std::uint32_t AddAnalogTag(adatabase& db, const std::string& name, int channel, bool system = false)
{
    return AddTag<atag>(*db.GetAnalogRegistry(), name, channel, system);
}

inline std::uint32_t AddDigitalTag(adatabase& db, const std::string& name, int channel, bool system = false)
{
    return AddTag<dtag>(*db.GetDigitalRegistry(), name, channel, system);
}

// The protocol page's choice, its print options as a new record has them.
inline ChannelChoice Choice(int a, int portA, int b, int portB)
{
    ChannelChoice choice;
    choice.protocolA = a;
    choice.portA = portA;
    choice.protocolB = b;
    choice.portB = portB;
    InitOptionFlagsRecord(choice.options);
    return choice;
}

// Writes the block and reloads the program's block list from the table.
inline void AddBlock(adatabase& db, std::uint16_t number, std::uint8_t typeByte)
{
    cbClass block(number);
    block.SetTypeByte(typeByte);
    const std::uint8_t address[] = {0x01, 0x00, 0x10};
    block.SetRemoteAddress(address);
    ASSERT_EQ(block.Write(db), 0);
    GetCbList().Load(db);
}

// A clock record of 45 bytes with that action byte.
inline void PutClock(adatabase& db, std::uint16_t key, std::uint8_t action)
{
    Bytes record(45, 0);
    record[0] = static_cast<std::uint8_t>(key);
    record[2] = 9;
    record[3] = action;
    record[5] = 3;
    record[7] = 0xEB;
    record[8] = 0x01;
    record[9] = 0x01;
    PutSystem(db, key, record);
}

template <class Tag>
Tag ReadTag(std::uint32_t number)
{
    Tag tag;
    EXPECT_TRUE(tag.Read(static_cast<std::int32_t>(number)));
    return tag;
}

// Every table file of a project folder, by name.
inline std::map<std::string, Bytes> TableFiles(const std::string& folder)
{
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".db3")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

}  // namespace channel_project
