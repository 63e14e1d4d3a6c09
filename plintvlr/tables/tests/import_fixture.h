#pragma once
// Projects and imports for the report reader's tests: an owner that keeps
// the progress lines and answers questions from a list, the records of a
// project's tables for byte comparisons, and a project made as the editors
// make their records (tags numbered 1 to n with their runs reserved in that
// order, flag 0x80 only with a protocol address, message rows with entry
// flag 0 and a text pool as packing leaves it).

#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/menv_registry.h"
#include "plintvlr/tables/database_report.h"
#include "plintvlr/tables/report_reader.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

constexpr unsigned kImportAll = kReportAnalog | kReportComms | kReportDigital | kReportMessages | kReportOverview;
constexpr int kPortA = 0;  // "Simulation": D or M and a register
constexpr int kPortB = 9;  // "Ostmark LinearLink": station - register; linear scaling allowed

// Keeps the progress lines; the question's state as the dialog would show it.
class RecordingOwner : public TImportOwner {
public:
    void ShowProgress(std::string_view text) override { lines.emplace_back(text); }
    void EnableQuestion(bool on) override { asking = on; }
    void TagSectionEnded() override { ++tagSections; }

    std::vector<std::string> lines;
    bool asking = false;
    int tagSections = 0;
};

using TableRecords = std::map<std::uint32_t, std::vector<std::uint8_t>>;

class ImportFixture : public ReportFixture {
protected:
    // Imports the text with those sections on, each question answered by the
    // next of `answers` (No once they run out). The progress lines.
    std::vector<std::string> Import(const std::string& text, unsigned sections = kImportAll,
                                    std::vector<int> answers = {}, Menv_registry* registry = nullptr)
    {
        RecordingOwner owner;
        TReportReader reader(owner, registry);
        reader.Begin(text, sections);
        std::size_t next = 0;
        while (reader.Read() == TReportReader::TState::Question) {
            EXPECT_TRUE(owner.asking);
            reader.Answer(next < answers.size() ? answers[next++] : kAnswerNo);
            EXPECT_FALSE(owner.asking);
        }
        EXPECT_EQ(next, answers.size()) << "questions asked";
        return owner.lines;
    }

    static bool HasLine(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::string Joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines)
            all += ">>" + line + "\n";
        return all;
    }

    // Every record of a table of the open project, by key.
    TableRecords Records(int table)
    {
        TableRecords records;
        WalkTable(TableWalkOf(Db(), table), [&](std::uint32_t key, std::span<const std::uint8_t> record) {
            records[key].assign(record.begin(), record.end());
        });
        return records;
    }
    std::vector<std::uint8_t> TextPool()
    {
        std::vector<std::uint8_t> record(65535);
        std::uint16_t length = static_cast<std::uint16_t>(record.size());
        if (Db().GetSystemRecord(kTextPoolRecord, record.data(), length) != DF_OK)
            return {};
        record.resize(length);
        return record;
    }

    // A new empty project with the two channel protocols, opened with its lists.
    void MakeTarget(const std::string& name, int panelType = 14)
    {
        CreateAndOpen(name, panelType);
        PutPortProtocols({kPortA, kPortB});
        Reopen();
    }

    // --- Records as the editors make them -------------------------------------

    // An analog tag under the registry's next number, its run reserved now.
    static void PutAnalog(atag& tag)
    {
        Atag_registry& registry = *_QSglobals.GetDatabase().GetAnalogRegistry();
        std::uint32_t id = 0;
        ASSERT_TRUE(registry.Add(tag.GetName(), id)) << tag.GetName();
        const bool text = tag.GetDataType() == kTypeText;
        std::uint32_t start = 0;
        std::uint8_t size = 0;
        tag.GetInternalAddress(start, size);
        const int registers = atag::RegistersForType(tag.GetDataType(), size);
        const std::int32_t at = registry.AllocateInternal(id, static_cast<std::uint32_t>(registers), !text);
        ASSERT_GT(at, 0);
        tag.SetInternalAddress(static_cast<std::uint32_t>(at), static_cast<std::uint8_t>(registers));
        ASSERT_TRUE(tag.Write(id)) << tag.GetName();
    }
    static void PutDigital(dtag& tag)
    {
        std::uint32_t id = 0;
        ASSERT_TRUE(_QSglobals.GetDatabase().GetDigitalRegistry()->Add(tag.GetName(), id));
        tag.AssignInternalAddress(id);
        ASSERT_TRUE(tag.Write(id)) << tag.GetName();
    }
    // A register address: no channel of its own, as the Input page stores it.
    template <class Tag>
    static void Register(Tag& tag, int i, std::uint16_t number)
    {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8), 0, 0};
        tag.SetAddress(i, bytes, 4, kAddressRegister);
    }
    // A message table whose rows carry entry flag 0.
    static void PutTable(std::int32_t number, const std::string& name, std::int32_t type, std::uint8_t decimals,
                         const std::vector<std::pair<long double, std::string>>& rows)
    {
        PutMessageTable(number, name, type, decimals, rows);
        pile pool;
        pool.Load();
        menv table(&pool, number);
        ASSERT_TRUE(table.Read(number));
        for (int i = 0; i < table.GetEntryCount(); ++i)
            table.SetEntryFlag(i, 0);
        ASSERT_TRUE(table.Save());
    }

    // The round trip's source: a type-14 project on both protocols with a
    // record of every column kind.
    void MakeEditorProject(const std::string& name);
};
