// One step of a touch-up's strength slider on a 1080 x 1920 picture: the preview's filters run again on the
// cached picture and the result reaches the preview. Blemish is a Gaussian blur of sigma 15; its peer is
// `vips gaussblur` at sigma 15 on the same size (build-bench/bin/vips_peer gauss15 FILE 1080 1920 5 with a raw
// RGBA file of that size). Airbrush (the bilateral beauty filter) is reported beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "editor/LMTouchupToolOverlayView.h"
#include "photoedit/LMTouchupItem.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

Ref<gfx::Image> portrait()
{
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            auto* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
            p[0] = std::uint8_t(180 + (x * 40 / kWidth));
            p[1] = std::uint8_t(120 + (y * 60 / kHeight));
            p[2] = std::uint8_t(100 + ((x ^ y) & 31));
            p[3] = 255;
        }
    }
    return gfx::Image::fromRGBA(pixels.data(), { kWidth, kHeight }, std::size_t(kWidth) * 4, gfx::AlphaFormat::Straight)
        .value();
}

void sliderSteps(benchmark::State& state, LM_TOUCHUP_TYPE type, double low, double high)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop scope(loop);
    auto overlay = LMTouchupToolOverlayView::create({ 0, 0, 390, 693 });
    overlay->setup(portrait(), base::makeRef<LMTouchupItem>(type, "", "bench"));
    bool up = false;
    for (auto _ : state) {
        overlay->setStrength(up ? high : low);
        up = !up;
    }
}

void BM_TouchupBlemishSliderStep(benchmark::State& state)
{
    sliderSteps(state, LM_TOUCHUP_TYPE::_BLEMISH, 14, 15);
}
BENCHMARK(BM_TouchupBlemishSliderStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TouchupAirbrushSliderStep(benchmark::State& state)
{
    sliderSteps(state, LM_TOUCHUP_TYPE::_AIRBRUSH, 0.9, 1.0);
}
BENCHMARK(BM_TouchupAirbrushSliderStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
