// A page of 50 message displays, each on its own message table of 100
// entries, in a project whose text pool holds 2,000 texts, measured in one
// run beside the 1,000-element page of page_canvas_bench. Every display
// takes its texts from the pool and its table when the page is read.
//
// - Reading: the stored page read into a page model (the element factory's
//   walk). Goal: read_over_canvas at most 1, against one full redraw of the
//   1,000-element page.
// - Full redraw of the message page on the canvas. Goal: redraw_over_canvas
//   at most 0.25 (50 texts against about 285 texts and 715 other elements).

#include "bench/page_canvas.h"

#include "plintvlr/dataelements/message_elem.h"
#include "plintvlr/db/menv.h"
#include "plintvlr/db/text_pool.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int kTables = 50;
constexpr int kEntries = 100;
constexpr int kPoolTexts = 2000;
constexpr std::uint32_t kMessagePage = 2;

// The pool's texts, the tables, and page 2 with one display per table.
bool StoreMessagePage()
{
    pile pool;
    std::uint32_t id = 0;
    char text[40];
    for (int n = 1; n <= kPoolTexts; ++n) {
        std::snprintf(text, sizeof text, "Station %04d state", n);
        pool.Add(text, id);
    }
    for (int t = 1; t <= kTables; ++t) {
        menv table(&pool, t);
        std::snprintf(text, sizeof text, "Stations %02d", t);
        table.SetName(text);
        for (int i = 0; i < kEntries; ++i) {
            table.AddEntry();
            table.SetEntryValue(i, i);
            table.SetEntryTextNumber(i, (t * 40 + i) % kPoolTexts + 1);
            table.SetEntryFlag(i, 2 + i % 6);
        }
        if (!table.Save())
            return false;
    }
    if (pool.Store() != 0)
        return false;
    SizeRectManager model(nullptr, false);
    const TSize screen = GetScreenSize();
    for (int t = 1; t <= kTables; ++t) {
        const int x = (t % 2) * (screen.cx / 2) * 20;
        const int y = (t * 8 % screen.cy) * 20;
        auto element = std::make_unique<MessageElem>(TPoint(x, y), TPoint(x + 20, y + 20));
        element->LoadTable(t);
        model.AddElement(std::move(element));
    }
    model.SetModified();
    return model.SavePage(SizeRectManager::kPageMode, kMessagePage);
}

void BM_MessagePage(benchmark::State& state)
{
    CanvasPage page;
    if (!page.HasPanelFonts()) {
        state.SkipWithError(("no panel fonts at " + PanelFontFile() + " (set PLV_PROGRAM_FONT)").c_str());
        return;
    }
    if (!StoreMessagePage()) {
        state.SkipWithError("the message page was not stored");
        return;
    }
    double canvas = 0;
    double read = 0;
    double redraw = 0;
    for (auto _ : state) {
        canvas = page.FullRedraw();
        read = Time([] {
            SizeRectManager model(nullptr, false);
            model.LoadPage(SizeRectManager::kPageMode, kMessagePage);
            benchmark::DoNotOptimize(model.GetElements().Count());
        });
        SizeRectManager& shown = page.Canvas().GetModel();
        shown.LoadPage(SizeRectManager::kPageMode, kMessagePage);
        if (shown.GetElements().Count() != kTables) {
            state.SkipWithError("the message page did not read back whole");
            return;
        }
        redraw = page.FullRedraw();
        state.SetIterationTime(read);
        // The 1,000 elements again for the next round.
        page.Refill();
    }
    state.counters["canvas_ms"] = canvas * 1000;
    state.counters["read_ms"] = read * 1000;
    state.counters["redraw_ms"] = redraw * 1000;
    state.counters["read_over_canvas"] = canvas > 0 ? read / canvas : 0;
    state.counters["redraw_over_canvas"] = canvas > 0 ? redraw / canvas : 0;
}
BENCHMARK(BM_MessagePage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
