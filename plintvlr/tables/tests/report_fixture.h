#pragma once
// Projects for the database report's tests: a project of a panel type in a
// program folder of its own, the shipped protocol information file loaded,
// records written through the record classes and the project opened again,
// so that its registries and lists are what a real opening gives.

#include "plintvlr/db/atag.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/db/plc_address.h"
#include "plintvlr/db/plc_address_tables.h"
#include "plintvlr/db/tag_reference.h"
#include "plintvlr/db/tests/project_fixture.h"
#include "plintvlr/db/text_pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

class ReportFixture : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        const char* source = std::getenv("PLV_TEST_SOURCE_DIR");
        ASSERT_EQ(LoadPlcAddressTables(std::string(source ? source : ".") + "/data/QS_PLC.TEX"), kPlcTablesLoaded);
    }

    // Opens the project again with its registries and lists loaded.
    void Reopen()
    {
        const std::string name = Db().GetName();
        adatabase& db = _QSglobals.NewDatabase();
        ASSERT_EQ(db.OpenProject(name), 1);
        GetCbList().Load(db);
        GetOvList().Load(db);
    }

    // Record 122: the protocol of each port.
    static void PutPortProtocols(std::initializer_list<std::int16_t> protocols)
    {
        std::vector<std::uint8_t> record = {122, 0};
        for (std::int16_t protocol : protocols) {
            record.push_back(static_cast<std::uint8_t>(protocol));
            record.push_back(static_cast<std::uint8_t>(protocol >> 8));
            record.push_back(0);
            record.resize(record.size() + 33, 0);
        }
        ASSERT_EQ(_QSglobals.GetDatabase().PutSystemRecord(122, record.data(),
                                                           static_cast<std::uint16_t>(record.size())), 0);
    }

    // The bytes of an address text of a protocol.
    static std::vector<std::uint8_t> PlcAddress(const std::string& text, int protocol)
    {
        std::vector<std::uint8_t> bytes(kMaxPlcAddressBytes);
        const int n = ParsePlcAddress(text, bytes, protocol);
        EXPECT_GT(n, 0) << text;
        bytes.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        return bytes;
    }

    template <class Tag>
    static void SetPlcAddress(Tag& tag, int i, const std::string& text, int protocol, std::uint8_t channel)
    {
        const std::vector<std::uint8_t> bytes = PlcAddress(text, protocol);
        tag.SetAddress(i, bytes.data(), bytes.size(), kAddressPlc);
        tag.SetAddressChannel(i, channel);
        tag.SetFlag(kTagFlagChannels);
    }

    template <class Tag>
    static void SetRegister(Tag& tag, int i, std::uint16_t number, std::uint8_t channel = kChannelA)
    {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8), 0, 0};
        tag.SetAddress(i, bytes, 4, kAddressRegister);
        tag.SetAddressChannel(i, channel);
        tag.SetFlag(kTagFlagChannels);
    }

    static void PutSystemRecord(std::uint16_t key, std::vector<std::uint8_t> record)
    {
        record[0] = static_cast<std::uint8_t>(key);
        record[1] = static_cast<std::uint8_t>(key >> 8);
        ASSERT_EQ(_QSglobals.GetDatabase().PutSystemRecord(key, record.data(),
                                                           static_cast<std::uint16_t>(record.size())), 0);
    }

    // A message table of the type and decimals with these values and texts
    // (texts added to the project's pool).
    static void PutMessageTable(std::int32_t number, const std::string& name, std::int32_t type, std::uint8_t decimals,
                                const std::vector<std::pair<long double, std::string>>& rows)
    {
        pile pool;
        pool.Load();
        menv table(&pool, number);
        table.SetName(name);
        table.SetDataType(type);
        table.SetDecimals(decimals);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            table.AddEntry();
            table.SetEntryValue(static_cast<int>(i), rows[i].first);
            std::uint32_t text = 0;
            pool.Add(rows[i].second, text);
            table.SetEntryTextNumber(static_cast<int>(i), static_cast<std::int32_t>(text));
        }
        ASSERT_EQ(pool.Store(), 0);
        ASSERT_TRUE(table.Save());
    }

    // Lines joined, each ended by CR LF.
    static std::string Lines(std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        return text;
    }
};
