// The tag editor on the largest project (every tag number both registries
// give, about 2,000 names in the name box) against a project of 100 tags, in
// the same run:
//
// - opening the editor: goal open_ratio (large over small) at most 25;
// - one Next Tag, with all four pages loaded: goal next_ratio at most 2;
// - one save of a changed tag: goal save_ratio at most 2.
//
// Neither a Next Tag nor a save may refill the name list or rebuild a grid,
// so their cost should not grow with the project.
//
// A second case: one save on the largest project with every other tag a
// recipe tag, with the recipe group editor open (which hears of every save and
// lists the recipe tags afresh) against closed: goal recipe_ratio at most 2.

#include "bench/headless_ui.h"
#include "bench/largest_project.h"
#include "plintvlr/shell/frame_commands.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/tables/ui/edit_combo_box.h"
#include "plintvlr/tables/ui/recipe_group_dlg.h"
#include "plintvlr/tables/ui/tag_edit.h"
#include "plintvlr/tables/ui/tag_input_page.h"
#include "plintvlr/tables/ui/tag_properties_page.h"
#include "platform/ui/mdi_client.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/messages.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Through the 100 tags of the small project, from its first name.
constexpr int kSteps = 99;
constexpr int kSaves = 200;
constexpr int kSmallTags = 100;
constexpr int kRecipeSaves = 20;

// Processor time: the machine may be shared, and the editor works on one thread.
double SecondsOf(const auto& work)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

std::string MakeProject(bool largest)
{
    const std::string name = NextName();
    adatabase& db = _QSglobals.NewDatabase();
    db.Create(name);
    db.OpenProject(name);
    if (largest) {
        FillWithRecords(db);
    } else {
        // Tags of the same kinds as the largest project's.
        std::uint32_t id = 0;
        for (int n = 1; n <= kSmallTags / 2; ++n) {
            if (db.GetAnalogRegistry()->Add("ANALOG_" + std::to_string(n), id))
                BenchAnalogTag(n).Write(id);
            if (db.GetDigitalRegistry()->Add("DIGITAL_" + std::to_string(n), id))
                BenchDigitalTag(n).Write(id);
        }
    }
    _QSglobals.NewDatabase().OpenProject(name);
    return name;
}

struct Figures {
    double open = 0;
    double next = 0;
    double save = 0;
    int names = 0;
    bool stepped = false;
};

Figures Measure(bool largest)
{
    MakeProject(largest);
    auto* client = new TMDIClient;
    TMDIFrame frame("Tags", TResId(), client);
    frame.Attr.W = 900;
    frame.Attr.H = 700;
    frame.Create();
    Figures figures;
    TagEdit* editor = nullptr;
    figures.open = SecondsOf([&] {
        editor = new TagEdit(client);
        editor->Create();
    });
    editor->OpenTagByName("ANALOG_1");
    figures.names = editor->GetInputPage()->GetNameBox()->GetCount();
    figures.next = SecondsOf([&] {
                       for (int i = 0; i < kSteps; ++i)
                           editor->SendMessage(WM_COMMAND, CM_NEXTRECORD);
                   }) /
                   kSteps;
    // Each step showed the next name of the list.
    figures.stepped = editor->GetInputPage()->GetNameBox()->GetText() ==
                      editor->GetInputPage()->GetNameBox()->GetString(kSteps);
    editor->OpenTagByName("ANALOG_2");
    TWindow* units = editor->GetPropertiesPage()->ChildWithId(IDC_PROP_UNITS);
    figures.save = SecondsOf([&] {
                       for (int i = 0; i < kSaves; ++i) {
                           units->SetWindowText(i % 2 ? "bar" : "psi");
                           editor->SaveTag(true);
                       }
                   }) /
                   kSaves;
    frame.Destroy();
    return figures;
}

void BM_TagEditor(benchmark::State& state)
{
    // The project opening's notices (no protocol file here) take their default answer.
    setenv("PLV_HEADLESS_PROMPTS", "1", 0);
    StartHeadlessUi("tag_editor_bench");
    BenchFolder folder;
    Figures small;
    Figures large;
    // Once first, so that neither project pays for what the first editor of a run sets up.
    Measure(false);
    for (auto _ : state) {
        small = Measure(false);
        large = Measure(true);
    }
    if (!small.stepped || !large.stepped)
        state.SkipWithError("Next Tag did not step through the names");
    state.counters["names_large"] = large.names;
    state.counters["names_small"] = small.names;
    state.counters["open_small_ms"] = small.open * 1e3;
    state.counters["open_large_ms"] = large.open * 1e3;
    state.counters["open_ratio"] = large.open / small.open;
    state.counters["next_small_ms"] = small.next * 1e3;
    state.counters["next_large_ms"] = large.next * 1e3;
    state.counters["next_ratio"] = large.next / small.next;
    state.counters["save_small_ms"] = small.save * 1e3;
    state.counters["save_large_ms"] = large.save * 1e3;
    state.counters["save_ratio"] = large.save / small.save;
}
BENCHMARK(BM_TagEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every tag of the open project but the one the benchmark saves made a
// recipe tag (a recipe tag needs an output address, which the saved tag
// could not be given here without a protocol file).
void MakeEveryTagARecipeTag(adatabase& db, const std::string& except)
{
    std::string name;
    std::uint32_t id = 0;
    db.GetAnalogRegistry()->SetIteration(1, 0);
    while (db.GetAnalogRegistry()->Next(name, id, kWalkForward)) {
        atag tag;
        if (name != except && tag.Read(static_cast<std::int32_t>(id))) {
            tag.SetRecipeTag(true);
            tag.Write(id);
        }
    }
    db.GetDigitalRegistry()->SetIteration(1, 0);
    while (db.GetDigitalRegistry()->Next(name, id, kWalkForward)) {
        dtag tag;
        if (tag.Read(static_cast<std::int32_t>(id))) {
            tag.SetRecipeTag(true);
            tag.Write(id);
        }
    }
}

void BM_TagSaveBesideTheRecipeEditor(benchmark::State& state)
{
    setenv("PLV_HEADLESS_PROMPTS", "1", 0);
    StartHeadlessUi("tag_editor_bench");
    BenchFolder folder;
    double closed = 0;
    double open = 0;
    int listed = 0;
    for (auto _ : state) {
        MakeProject(true);
        MakeEveryTagARecipeTag(_QSglobals.GetDatabase(), "ANALOG_2");
        auto* client = new TMDIClient;
        TMDIFrame frame("Tags", TResId(), client);
        frame.Attr.W = 900;
        frame.Attr.H = 700;
        frame.Create();
        auto* editor = new TagEdit(client);
        editor->Create();
        editor->OpenTagByName("ANALOG_2");
        TWindow* units = editor->GetPropertiesPage()->ChildWithId(IDC_PROP_UNITS);
        auto saves = [&] {
            return SecondsOf([&] {
                       for (int i = 0; i < kRecipeSaves; ++i) {
                           units->SetWindowText(i % 2 ? "bar" : "psi");
                           editor->SaveTag(true);
                       }
                   }) /
                   kRecipeSaves;
        };
        closed = saves();
        TRecipeArray recipes;
        auto* groups = new TRecipeGroupDlg(client, recipes);
        groups->Create();
        listed = static_cast<int>(groups->SendDlgItemMessage(IDC_RG_CONFIGURED, LB_GETCOUNT));
        open = saves();
        frame.Destroy();
    }
    state.counters["recipe_tags_listed"] = listed;
    state.counters["save_closed_ms"] = closed * 1e3;
    state.counters["save_open_ms"] = open * 1e3;
    state.counters["recipe_ratio"] = open / closed;
}
BENCHMARK(BM_TagSaveBesideTheRecipeEditor)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
