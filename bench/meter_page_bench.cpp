// Meters on the page canvas, measured in one run beside the page of 1,000
// elements of page_canvas_bench: a 640 x 464 colour page (type 10) of 16
// meters, each with every part shown (title, tag name, value, unit, scale
// with its three labels, alarm bar with three zones), built in code.
//
// - Full redraw of the meter page. Goal: meter_over_page (its time over the
//   1,000-element page's canvas time) at most 0.5: 16 meters of about 19
//   parts and 7 texts each are some 300 drawn pieces, under a third of that
//   page.
// - One change of the Meter dialog: the bar width of one meter set (its
//   layout) and what it invalidated painted. Goal: change_over_edit (its time
//   over the 1,000-element page's edit) at most 2.
// The animation redraws the page at every step and the dialog at every
// change, so both are what the engineer waits for.

#include "bench/page_canvas.h"
#include "plintvlr/dataelements/meter_elem.h"
#include "plintvlr/db/atag.h"
#include "plintvlr/db/plc_address_tables.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kMeterPanel = 10;
constexpr int kMeters = 16;

// Tag 1: 0.00 .. 100.00 with alarms at 20.00 and 80.00, in m3.
void WriteMeterTag()
{
    atag tag;
    tag.SetName("LEVEL");
    const std::uint8_t register12[] = {0x0C, 0, 0, 0};
    tag.SetAddress(0, register12, 4, kAddressRegister);
    tag.SetDecimals(2);
    tag.SetUnits("m3");
    tag.SetFlag(kAtagScaling);
    tag.SetScaling(kScalingLinear);
    tag.SetScaleRange(std::uint32_t{10000}, std::uint32_t{0}, std::uint32_t{10000}, std::uint32_t{0});
    tag.SetFlag(kAtagAlarm);
    tag.SetAlarmType('D');
    tag.SetAlarmLimits(std::uint32_t{8000}, std::uint32_t{2000});
    tag.Write(1);
}

void BuildMeters(SizeRectManager& model, const TSize& screen)
{
    WriteMeterTag();
    const int w = screen.cx * 20 / 4;
    const int h = screen.cy * 20 / 4;
    for (int i = 0; i < kMeters; ++i) {
        const int x = (i % 4) * w;
        const int y = (i / 4) * h;
        auto meter = std::make_unique<MeterElem>(TPoint(x, y), TPoint(x + w, y + h));
        meter->SetTag(1);
        meter->SetTitle("TANK " + std::to_string(i + 1));
        for (int part : {MeterElem::kPartTagName, MeterElem::kPartValue, MeterElem::kPartUnit})
            meter->ShowPart(part, true);
        meter->ShowScale(true);
        meter->ShowPart(MeterElem::kPartLimits, true);
        meter->ShowAlarmBar(true);
        // Half way up, as the animation shows it.
        for (int step = 0; step < 10; ++step)
            meter->AnimateStep();
        model.AddElement(std::move(meter));
    }
}

void BM_MeterPage(benchmark::State& state)
{
    double pageCanvas = 0;
    double pageEdit = 0;
    {
        CanvasPage page;
        if (!page.HasPanelFonts()) {
            state.SkipWithError(("no panel fonts at " + PanelFontFile() + " (set PLV_PROGRAM_FONT)").c_str());
            return;
        }
        pageCanvas = page.FullRedraw();
        pageEdit = page.Edit();
    }
    CanvasPage meters(kMeterPanel, BuildMeters);
    auto* meter = dynamic_cast<MeterElem*>(meters.Model().GetElements()[kMeters / 2]);
    if (!meter) {
        state.SkipWithError("no meter on the page");
        return;
    }
    double full = 0;
    double change = 0;
    for (auto _ : state) {
        full = meters.FullRedraw();
        int width = meter->GetBarWidth();
        change = meters.Changed([&] {
            width = width == 4 ? 5 : 4;
            meter->SetBarWidth(width);
        });
        state.SetIterationTime(full);
    }
    state.counters["page_canvas_ms"] = pageCanvas * 1000;
    state.counters["page_edit_ms"] = pageEdit * 1000;
    state.counters["meter_canvas_ms"] = full * 1000;
    state.counters["meter_change_ms"] = change * 1000;
    state.counters["meter_over_page"] = pageCanvas > 0 ? full / pageCanvas : 0;
    state.counters["change_over_edit"] = pageEdit > 0 ? change / pageEdit : 0;
}
BENCHMARK(BM_MeterPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
