// Trend recorders on the page canvas, measured in one run beside the page
// canvas benchmark's 1,000-element page (page_canvas.h): a 640 x 464 colour
// page (type 10) with four recorders of four pens each, every pen field,
// label and scale shown, on a canvas of its own in a project of its own.
//
// - Full redraw of the recorder page. Goal: recorder_canvas_ms at most half
//   the 1,000-element page's canvas_ms (about 250 drawn pieces and 60 texts
//   against 1,000 elements).
// - One dialog change: a recorder laid out again (its trend area one step
//   wider, then back) and what it invalidated painted, per change. Goal:
//   recorder_change_ms at most twice the 1,000-element page's edit_ms.
// Both ratios are reported as counters, with the recorders' own drawing
// (recorder_draw_ms, without the canvas) and an empty canvas of the same
// panel (empty_canvas_ms): the canvas of type 10 is eleven times the pixels
// of the 1,000-element page's type 14.

#include "bench/page_canvas.h"
#include "plintvlr/dataelements/trend_record.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/atag_registry.h"
#include "plintvlr/db/dtag_registry.h"
#include "plintvlr/db/remote_address.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecorderPanel = 10;

// Analog tags 1-3 and digital tag 1, with names and units, for the pens.
void AddPenTags(adatabase& db)
{
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    const char* names[] = {"LEVEL", "FLOW", "TEMP"};
    for (int i = 0; i < 3; ++i) {
        atag tag;
        tag.SetName(names[i]);
        tag.SetAddress(0, register12, 4, kAddressRegister);
        tag.SetDecimals(static_cast<std::uint8_t>(i));
        tag.SetUnits("bar");
        std::uint32_t id = 0;
        db.GetAnalogRegistry()->Add(names[i], id);
        tag.Write(i + 1);
    }
    std::uint32_t id = 0;
    db.GetDigitalRegistry()->Add("DOOR", id);
}

// Four recorders in the page's quarters, each with four pens and everything shown.
void FillRecorders(SizeRectManager& model, const TSize& screen)
{
    AddPenTags(_QSglobals.GetDatabase());
    const int w = screen.cx * 20 / 2;
    const int h = screen.cy * 20 / 2;
    for (int q = 0; q < 4; ++q) {
        const int x = (q % 2) * w;
        const int y = (q / 2) * h;
        auto recorder = std::make_unique<TTrendRecord>(TPoint(x, y), TPoint(x + w - 20, y + h - 20));
        recorder->SetEditTag(1);
        for (std::uint16_t tag : {2, 3, 0x8001})
            recorder->AddPen(TTrendAttr(tag, 2));
        for (int pen = 0; pen < 4; ++pen) {
            recorder->SelectPen(pen);
            for (int field = 0; field < 3; ++field)
                recorder->ShowPenField(field, true);
        }
        recorder->SetLabelText(0, "Tank " + std::to_string(q + 1));
        recorder->SetLabelText(1, "Time");
        recorder->SetLabelText(2, "Level");
        recorder->ShowXScale(true);
        recorder->ShowYScale(true);
        model.AddElement(std::move(recorder));
    }
    model.DeselectAll();
}

void BM_TrendRecorderPage(benchmark::State& state)
{
    double canvas = 0;
    double edit = 0;
    double recorderCanvas = 0;
    double recorderChange = 0;
    double emptyCanvas = 0;
    double recorderDraw = 0;
    for (auto _ : state) {
        {
            CanvasPage page;
            if (!page.HasPanelFonts()) {
                state.SkipWithError(("no panel fonts at " + PanelFontFile() + " (set PLV_PROGRAM_FONT)").c_str());
                return;
            }
            canvas = page.FullRedraw();
            edit = page.Edit();
        }
        {
            CanvasPage empty(kRecorderPanel, [](SizeRectManager&, const TSize&) {});
            emptyCanvas = empty.FullRedraw();
        }
        CanvasPage recorders(kRecorderPanel, FillRecorders);
        recorderCanvas = recorders.FullRedraw();
        recorderDraw = recorders.ElementsDrawn();
        auto* recorder = static_cast<TTrendRecord*>(recorders.Model().GetElements()[0]);
        recorderChange = recorders.Changed([&] {
            recorder->ResizeTrendArea(+40);
            recorder->ResizeTrendArea(-40);
        }) / 2;
        state.SetIterationTime(recorderCanvas);
    }
    state.counters["canvas_ms"] = canvas * 1000;
    state.counters["edit_ms"] = edit * 1000;
    state.counters["empty_canvas_ms"] = emptyCanvas * 1000;
    state.counters["recorder_canvas_ms"] = recorderCanvas * 1000;
    state.counters["recorder_draw_ms"] = recorderDraw * 1000;
    state.counters["recorder_draw_over_canvas"] = canvas > 0 ? recorderDraw / canvas : 0;
    state.counters["recorder_change_ms"] = recorderChange * 1000;
    state.counters["recorder_canvas_over_canvas"] = canvas > 0 ? recorderCanvas / canvas : 0;
    state.counters["recorder_change_over_edit"] = edit > 0 ? recorderChange / edit : 0;
}
BENCHMARK(BM_TrendRecorderPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
