// The overview group editor on the tags of the largest project against a
// project of 100 tags, measured side by side in one run.
//
// - Opening: the editor with its ten tag combo boxes, each filled from both
//   registries, made and shown over an MDI client. Goal: open_large_over_small
//   at most 25.
// - Stepping: one Next Record, stepping round 100 stored groups (the combo boxes
//   select the group's tags; their lists are not filled again). Goal:
//   next_large_over_small at most 2.
// The largest project holds every tag number both registries give, made
// through the record classes (bench/largest_project.h); the small one 50 analog and 50
// digital tags. Both have 100 groups of ten tags.

#include "bench/headless_ui.h"
#include "bench/largest_project.h"
#include "plintvlr/db/ov_class.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/tables/ui/ov_group_dlg.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/window_api.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

constexpr int kGroups = 100;
constexpr int kSmallTagsPerKind = 50;
constexpr int kOpenRounds = 5;
constexpr int kSteps = 100;
constexpr int kLaps = 5;

// The fastest of several rounds each, so that a busy machine's pauses do
// not count.
struct Timing {
    double open = 1e9;  // seconds per opening
    double next = 1e9;  // seconds per Next
};

void AddGroups(adatabase& db, int analogTags, int digitalTags)
{
    for (int n = 1; n <= kGroups; ++n) {
        ovClass group(static_cast<std::uint16_t>(n));
        group.SetName("Group " + std::to_string(n));
        for (int i = 0; i < ovClass::kMemberCount; ++i) {
            const bool digital = i % 2 != 0;
            const int tag = 1 + (n * 7 + i) % (digital ? digitalTags : analogTags);
            group.SetMember(i, static_cast<std::uint16_t>(digital ? 0x8000 | tag : tag));
        }
        group.Save(db);
    }
}

// The project's tags and 100 groups; the project is left open.
void OpenProject(bool large)
{
    const std::string name = NextName();
    // On the panel type a new project has, which opens (the largest model's
    // own type does not); its registries give as many tags as it holds.
    adatabase& db = _QSglobals.NewDatabase();
    db.Create(name);
    db.OpenProject(name);
    if (large) {
        FillWithRecords(db);
        // The largest model's own groups give way to the 100 stepped through.
        for (int n = 1; n <= Quellstor(kLargestPanelType).GetMaxOverviewGroups(); ++n)
            db.DeleteOverviewGroup(static_cast<std::uint32_t>(n));
        AddGroups(db, static_cast<int>(db.GetAnalogRegistry()->Count()),
                  static_cast<int>(db.GetDigitalRegistry()->Count()));
    } else {
        std::uint32_t id = 0;
        for (int n = 1; n <= kSmallTagsPerKind; ++n) {
            db.GetAnalogRegistry()->Add("ANALOG_" + std::to_string(n), id);
            db.GetDigitalRegistry()->Add("DIGITAL_" + std::to_string(n), id);
        }
        AddGroups(db, kSmallTagsPerKind, kSmallTagsPerKind);
    }
    GetOvList().Load(db);
    _QSglobals.SetCurrentOverviewGroup(1);
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

Timing Measure(bool large, TMDIClient& client)
{
    OpenProject(large);
    Timing timing;
    using Clock = std::chrono::steady_clock;
    for (int round = 0; round < kOpenRounds; ++round) {
        const auto start = Clock::now();
        auto* editor = new TOVGroupDlg(&client, IDD_OVGROUP_TEN_SLOTS);
        editor->Create();
        QApplication::processEvents();
        timing.open = std::min(timing.open, Seconds(Clock::now() - start));
        if (round + 1 < kOpenRounds) {
            editor->Destroy(IDCANCEL);
            delete editor;
            QApplication::processEvents();
            continue;
        }
        for (int lap = 0; lap < kLaps; ++lap) {
            const auto stepStart = Clock::now();
            for (int step = 0; step < kSteps; ++step)
                editor->SendMessage(WM_COMMAND, CM_NEXTRECORD);
            QApplication::processEvents();
            timing.next = std::min(timing.next, Seconds(Clock::now() - stepStart) / kSteps);
        }
        editor->Destroy(IDCANCEL);
        delete editor;
        QApplication::processEvents();
    }
    GetOvList().Clear();
    _QSglobals.NewDatabase();
    return timing;
}

void BM_OverviewGroupEditor(benchmark::State& state)
{
    StartHeadlessUi("overview_group_editor_bench");
    BenchFolder folder;
    auto* client = new TMDIClient;
    TMDIFrame frame("Overview groups", TResId(), client);
    frame.Create();
    frame.ShowWindow(SW_SHOW);
    Timing small;
    Timing large;
    for (auto _ : state) {
        small = Measure(false, *client);
        large = Measure(true, *client);
    }
    state.counters["open_small_ms"] = small.open * 1000;
    state.counters["open_large_ms"] = large.open * 1000;
    state.counters["open_large_over_small"] = large.open / small.open;
    state.counters["next_small_ms"] = small.next * 1000;
    state.counters["next_large_ms"] = large.next * 1000;
    state.counters["next_large_over_small"] = large.next / small.next;
}
BENCHMARK(BM_OverviewGroupEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
