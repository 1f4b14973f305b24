// The collage view as the edit panel's spacing and corner sliders move: one relayout of a 20-cell layout per
// slider value, on cells that already hold photos. The layout SVG is parsed once; each tick re-frames the
// cells and replaces their shapes. Compared with the parse of the same SVG alone, which a tick must not pay,
// and read against one displayed frame (16.7 ms at 60 Hz).
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/BenchCanvas.h"
#include "editor/collage/CollageView.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/SvgDocument.h"
#include "platform/ui/Layer.h"

namespace {

struct CollageScene {
    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scope { loop };
    Ref<CollageView> collage = CollageView::create({ 0, 0, 390, 312 });

    CollageScene()
    {
        if (!collage->setLayoutData(benchsupport::twentyCellLayout()))
            std::abort();
        collage->layoutIfNeeded();
        if (collage->arrayMaskViews().size() != 20)
            std::abort();
        benchsupport::fillCollageCells(*collage);
    }
};

// One relayout per value of a slider that moves from 0 to 1 in hundredths, as a drag along it sets them.
template<typename SetValue> void relayoutPerTick(benchmark::State& state, CollageScene& scene, SetValue setValue)
{
    int step = 0;
    for (auto _ : state) {
        setValue((step++ % 100) / 100.0);
        scene.collage->layoutIfNeeded();
        benchmark::DoNotOptimize(scene.collage->layer().sublayers().data());
    }
}

void BM_CollageRelayoutPerSpacingTick(benchmark::State& state)
{
    CollageScene scene;
    relayoutPerTick(state, scene, [&](double value) { scene.collage->setSpacingValue(value); });
    state.counters["cells"] = double(scene.collage->arrayMaskViews().size());
}
BENCHMARK(BM_CollageRelayoutPerSpacingTick)->Unit(benchmark::kMillisecond);

void BM_CollageRelayoutPerCornerTick(benchmark::State& state)
{
    CollageScene scene;
    relayoutPerTick(state, scene, [&](double value) { scene.collage->setCornerValue(value); });
}
BENCHMARK(BM_CollageRelayoutPerCornerTick)->Unit(benchmark::kMillisecond);

// What a tick would cost on top if it parsed the layout again.
void BM_CollageLayoutParseAlone(benchmark::State& state)
{
    benchsupport::parseTwentyCellLayout(state);
}
BENCHMARK(BM_CollageLayoutParseAlone)->Unit(benchmark::kMillisecond);

} // namespace
