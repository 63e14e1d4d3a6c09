// Removing channel B's protocol from the largest project a two-port panel
// holds (type 14: 499 analog and 499 digital tags, 100 comms blocks and both
// clock records, everything on channel B) with "Change All": every element
// moves to channel A and every tag's channel flag is cleared. Against one
// pass that reads and rewrites the same tag and block records; the change
// should stay within 1.5 times that pass (each record written once).

#include "bench/largest_project.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/base/prompt.h"
#include "plintvlr/comms/channel_change.h"
#include "plintvlr/comms/channel_records.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/cb_class.h"
#include "plintvlr/db/dtag.h"
#include "plintvlr/db/dtag_registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The panel type used both for the new project and for the Quellstor that sizes the tag and block
// counts below.
constexpr int kPanelType = 14;

// Approves every proposed move, so the change never stops to ask.
class AgreeingHost : public ChannelChangeHost {
public:
    bool AgreeToMove(const std::vector<std::string>&, int) override { return true; }
};

// Registers and writes tags named prefix1 to prefix<count>, each with its main and output address
// on channel 2 and the channel flag set; the id that registry.Add returns is the record key.
template <class Tag>
void AddTags(adatabase& db, tagregistry& registry, const char* prefix, int count)
{
    const std::uint8_t address[] = {0x01, 0x00, 0x05};
    for (int i = 1; i <= count; ++i) {
        std::uint32_t id = 0;
        const std::string name = prefix + std::to_string(i);
        registry.Add(name, id);
        Tag tag;
        tag.SetName(name);
        tag.SetAddress(0, address, sizeof address, kAddressPlc);
        tag.SetAddress(kOutputAddress, address, sizeof address, kAddressPlc);
        tag.SetFlag(kTagFlagOutput | kTagFlagChannels);
        for (int a : {0, kOutputAddress})
            tag.SetAddressChannel(a, 2);
        tag.Write(id);
    }
    (void)db;
}

// The project, made once, closed; each run works on a copy of its folder.
std::string MakeTemplate(const std::string& programFolder)
{
    WriteWholeFile(programFolder + "/QS_PLC.TEX",
                   "PCL ->00: Simulation(default init)<-\n0x02,0x02,'D,'M, 0x29, 0\n"
                   "PCL ->09: Ostmark LinearLink<-\n0x24, 0x42,0x01,'-, 0x2B, 0\n");
    adatabase& db = _QSglobals.NewDatabase();
    db.SetPanelType(kPanelType);
    db.Create("CHANNELS");
    db.OpenProject("CHANNELS");
    const Quellstor panel(kPanelType);
    // One below each of the panel's maxima; names start at 1, so the last is A499 and D499 for
    // this type.
    AddTags<atag>(db, *db.GetAnalogRegistry(), "A", panel.GetMaxAnalogTags() - 1);
    AddTags<dtag>(db, *db.GetDigitalRegistry(), "D", panel.GetMaxDigitalTags() - 1);
    // Block numbers run from 1 up to and including the panel's maximum.
    for (int number = 1; number <= panel.GetMaxCommsBlocks(); ++number) {
        cbClass block(static_cast<std::uint16_t>(number));
        block.SetTypeByte(0x61);
        const std::uint8_t address[] = {0x01, 0x00, 0x10};
        block.SetRemoteAddress(address);
        block.Write(db);
    }
    // Both clock records are 45 bytes, keyed in byte 0, with byte 3 from ClockActionByte for
    // channel 2.
    for (std::uint16_t key : {kRecClockRead, kRecClockWrite}) {
        std::vector<std::uint8_t> clock(45, 0);
        clock[0] = static_cast<std::uint8_t>(key);
        clock[3] = ClockActionByte(key, 2);
        db.PutSystemRecord(key, clock.data(), 45);
    }
    // Row labels match the entries in the QS_PLC.TEX file written above.
    ChannelTableRecord table;
    table.SetRow(1, ChannelRow{0, 0, "00: Simulation(default init)"});
    table.SetRow(2, ChannelRow{9, 1, "09: Ostmark LinearLink"});
    db.PutSystemRecord(kRecChannelProtocols, table.Bytes().data(), kChannelTableLength);
    std::vector<std::uint8_t> ports(12, 0);
    ports[0] = 100;
    db.PutSystemRecord(kRecPortSettings, ports.data(), 12);
    db.SetModified(false);
    // Marking the database unmodified first, then replacing it with a new one, leaves the template
    // closed before any run copies its folder.
    _QSglobals.NewDatabase();
    return adatabase::ProjectFolderFor("CHANNELS");
}

// A fresh copy of the template, open, with its block list loaded.
adatabase& OpenCopy(const std::string& templateFolder, int run)
{
    const std::string name = "RUN" + std::to_string(run);
    const std::string folder = adatabase::ProjectFolderFor(name);
    // Clears a folder that an earlier run of the program may have left under this name, since
    // std::filesystem::copy fails on files that already exist.
    std::filesystem::remove_all(folder);
    std::filesystem::copy(templateFolder, folder);
    adatabase& db = _QSglobals.NewDatabase();
    db.OpenProject(name);
    // The block list must be loaded, because RewritePass and the change both walk it.
    GetCbList().Load(db);
    return db;
}

double SecondsOf(auto&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reads and rewrites every tag record and every block record as they are.
void RewritePass(adatabase& db)
{
    // One buffer serves both tables; length is reset to its full size before each read and then
    // carries the read size into the write.
    std::array<std::uint8_t, kMaxTagRecord> record{};
    for (int table : {kTableAnalogTags, kTableDigitalTags}) {
        tagregistry* registry = table == kTableAnalogTags ? static_cast<tagregistry*>(db.GetAnalogRegistry())
                                                          : static_cast<tagregistry*>(db.GetDigitalRegistry());
        std::string name;
        // Ids run from 1 to below Capacity; ids with no name are gaps and are skipped.
        for (std::uint32_t id = 1; id < registry->Capacity(); ++id) {
            if (!registry->GetName(id, name))
                continue;
            std::uint16_t length = record.size();
            // Only records that read back successfully are rewritten.
            if (db.GetRecord(table, id, record.data(), length) == 0)
                db.PutRecord(table, id, record.data(), length);
        }
    }
    for (const cbClass& block : GetCbList())
        block.Write(db);
}

void BM_RemoveChannelBWithChangeAll(benchmark::State& state)
{
    BenchFolder folder;
    const std::string templateFolder = MakeTemplate(_QSglobals.GetProgramDirectory());
    ScriptedPrompts prompts;
    // Best times start huge so that the first measurement replaces them.
    double changing = 1e9;
    double rewriting = 1e9;
    int run = 0;
    for (auto _ : state) {
        // The benchmark's own timer covers only the change; the rewrite pass is timed separately
        // with SecondsOf.
        state.PauseTiming();
        adatabase& passDb = OpenCopy(templateFolder, ++run);
        rewriting = std::min(rewriting, SecondsOf([&] { RewritePass(passDb); }));
        passDb.SetModified(false);
        // A second fresh copy becomes the global database that ChangeChannelProtocols works on, so
        // the change never sees the rewritten copy.
        OpenCopy(templateFolder, ++run);
        ChannelChoice choice;
        // Channel A gets protocol 0 on COM1.
        choice.protocolA = 0;
        choice.portA = kPortCom1;
        InitOptionFlagsRecord(choice.options);
        AgreeingHost host;
        state.ResumeTiming();
        bool stored = false;
        changing = std::min(changing, SecondsOf([&] { stored = ChangeChannelProtocols(choice, host); }));
        if (!stored)
            state.SkipWithError("the change was not stored");
        state.PauseTiming();
        // Untimed, so that the next OpenCopy drops this copy without saving it.
        _QSglobals.GetDatabase().SetModified(false);
        state.ResumeTiming();
    }
    state.counters["change_best_ms"] = changing * 1e3;
    state.counters["rewrite_best_ms"] = rewriting * 1e3;
    // The ratio of best times, for example 30 ms over 25 ms gives 1.2.
    state.counters["times_rewrite"] = changing / rewriting;
}
BENCHMARK(BM_RemoveChannelBWithChangeAll)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
