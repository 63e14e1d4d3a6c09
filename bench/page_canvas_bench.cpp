// The page canvas on a page of 1,000 elements (rectangles, circles, frames,
// lines and shapes, formatted texts and tag displays in panel fonts, a few
// bitmaps) in the mix and sizes of gdi_draw_bench.
//
// - Full redraw: the canvas paints the whole page into an image, against the
//   platform's raw drawing of the same primitives through TDC into an image
//   of the same size. Goal: canvas_over_raw at most 1.5.
// - An edit: one element moved with MoveSelection, then what it invalidated
//   painted. Goal: edit_over_full at most 0.05.
// Both are measured side by side in one run and reported as counters. The
// texts are drawn in the panel fonts of the program's font file, as the
// program draws them.

#include "bench/page_canvas.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PageCanvas(benchmark::State& state)
{
    CanvasPage page;
    if (!page.HasPanelFonts()) {
        state.SkipWithError(("no panel fonts at " + PanelFontFile() + " (set PLV_PROGRAM_FONT)").c_str());
        return;
    }
    double canvas = 0;
    double raw = 0;
    double edit = 0;
    for (auto _ : state) {
        canvas = page.FullRedraw();
        raw = page.RawRedraw();
        edit = page.Edit();
        state.SetIterationTime(canvas);
    }
    state.counters["canvas_ms"] = canvas * 1000;
    state.counters["raw_ms"] = raw * 1000;
    state.counters["edit_ms"] = edit * 1000;
    state.counters["canvas_over_raw"] = raw > 0 ? canvas / raw : 0;
    state.counters["edit_over_full"] = canvas > 0 ? edit / canvas : 0;
}
BENCHMARK(BM_PageCanvas)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
