// The colour wheel's disc for a 150-point radius at scale 3 (900 x 900 pixels): laid out the first time
// (computed) and again at the same size (cached), against a plain loop converting as many HSV pixels.
#include <cmath>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "controls/ColorWheelView.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Color.h"
#include "platform/ui/window/Screen.h"

namespace {

constexpr double kRadiusPoints = 150;
constexpr double kScale = 3;
constexpr int kPixelRadius = int(kRadiusPoints * kScale);
constexpr int kSide = 2 * kPixelRadius;

// A phone screen and a main loop on a manual clock, where a wheel view lays out.
struct WheelScene {
    WheelScene() { ui::Screen::main().configure(ui::Screen::Configuration::phone()); }

    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scope { loop };
};

// The reference: every pixel of the square converted from its hue and saturation with the platform's HSB
// conversion, one after another on one thread.
void BM_PlainHsvLoop(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    for (auto _ : state) {
        uint8_t* out = pixels.data();
        for (int y = 0; y < kSide; ++y) {
            double dy = y + 0.5 - kPixelRadius;
            for (int x = 0; x < kSide; ++x, out += 4) {
                double dx = x + 0.5 - kPixelRadius;
                double hue = std::atan2(-dy, dx) / (2 * std::numbers::pi);
                double saturation = std::min(std::hypot(dx, dy) / kPixelRadius, 1.0);
                auto color = gfx::Color::fromHSB(hue < 0 ? hue + 1 : hue, saturation, 1);
                out[0] = uint8_t(color.red * 255);
                out[1] = uint8_t(color.green * 255);
                out[2] = uint8_t(color.blue * 255);
                out[3] = 255;
            }
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PlainHsvLoop)->Unit(benchmark::kMillisecond);

// A wheel view laid out at a size it has not seen: the disc is computed.
void BM_WheelFirstLayout(benchmark::State& state)
{
    WheelScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        controls::clearColorWheelDiscCacheForTesting();
        auto wheel = controls::ColorWheelView::create({ 0, 0, 2 * kRadiusPoints, 2 * kRadiusPoints });
        state.ResumeTiming();
        wheel->layoutSubviews();
        benchmark::DoNotOptimize(wheel.get());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_WheelFirstLayout)->Unit(benchmark::kMillisecond);

// The same wheel laid out again at the same size: the disc comes from the cache.
void BM_WheelCachedLayout(benchmark::State& state)
{
    WheelScene scene;
    auto wheel = controls::ColorWheelView::create({ 0, 0, 2 * kRadiusPoints, 2 * kRadiusPoints });
    wheel->layoutSubviews();
    for (auto _ : state) {
        wheel->layoutSubviews();
        benchmark::DoNotOptimize(wheel.get());
    }
}
BENCHMARK(BM_WheelCachedLayout)->Unit(benchmark::kMicrosecond);

// The disc alone, computed afresh each time.
void BM_DiscComputed(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(controls::makeColorWheelDisc(kPixelRadius, kScale));
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DiscComputed)->Unit(benchmark::kMillisecond);

} // namespace
