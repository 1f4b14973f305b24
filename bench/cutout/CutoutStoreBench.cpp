// Saving a 12 MP cut-out (4000 x 3000, a subject on a transparent ground): the trim and the PNG encode, the
// synchronous save, and the background save's main-thread stall (the time the call holds its caller) against
// its whole time in the same run. Then the saved cut-out row and grid with 200 cut-outs: cells fed by the kept
// downscaledForTesting copies against a full decode of every file.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/ScratchFolder.h"
#include "cutout/CutoutTrim.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/LMCutoutThumbnails.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"

namespace {

// A fresh $VANTOR_HOME for the store, removed afterwards.
class CutoutHome {
public:
    CutoutHome()
    {
        setenv("VANTOR_HOME", m_folder.path().c_str(), 1);
        m_store = LMCutoutManager::installFreshForTesting();
        LMCutoutThumbnails::shared().removeAll();
    }
    ~CutoutHome()
    {
        m_store.reset();
        LMCutoutThumbnails::shared().removeAll();
        unsetenv("VANTOR_HOME");
    }

private:
    base::SharedInstance<LMCutoutManager>::Registration m_store;
    benchsupport::ScratchFolder m_folder { "vantor-cutout-bench" };
};

// A subject (a shaded disc) with transparent margins, as a removal answer looks.
Ref<gfx::Image> makeCutout(int width, int height)
{
    auto bitmap = gfx::BitmapContext::createWithPixels({ width, height }).value();
    auto& context = bitmap->context();
    for (int band = 0; band < 12; ++band) {
        context.setFillColor(gfx::Color { 0.9 - band * 0.05, 0.4 + band * 0.04, 0.2 + band * 0.05, 1 });
        double inset = band * width * 0.02;
        context.fillEllipseIn(
            { width * 0.15 + inset, height * 0.1 + inset, width * 0.7 - 2 * inset, height * 0.8 - 2 * inset });
    }
    return bitmap->makeImage();
}

const Ref<gfx::Image>& twelveMegapixels()
{
    static Ref<gfx::Image> image = makeCutout(4000, 3000);
    return image;
}

void BM_TrimTwelveMegapixels(benchmark::State& state)
{
    const auto& image = twelveMegapixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(cutout::trimmedToContent(image));
}
BENCHMARK(BM_TrimTwelveMegapixels)->Unit(benchmark::kMillisecond);

void BM_PngEncodeTwelveMegapixels(benchmark::State& state)
{
    auto trimmed = cutout::trimmedToContent(twelveMegapixels()).image;
    for (auto _ : state)
        benchmark::DoNotOptimize(gfx::encodePng(*trimmed));
}
BENCHMARK(BM_PngEncodeTwelveMegapixels)->Unit(benchmark::kMillisecond);

// Trim, then the store's save as the screens call it: the caller waits for the encode and the write.
void BM_SaveTwelveMegapixelsOnCaller(benchmark::State& state)
{
    base::ScopedLogCapture quiet([](std::string_view) {});
    CutoutHome home;
    for (auto _ : state) {
        auto trimmed = cutout::trimmedToContent(twelveMegapixels()).image;
        benchmark::DoNotOptimize(LMCutoutManager::shared().saveCutout(trimmed));
    }
}
BENCHMARK(BM_SaveTwelveMegapixelsOnCaller)->Unit(benchmark::kMillisecond)->Iterations(5);

// The background save: "stall_ms" is how long the call holds the main thread, the time reported is the whole
// save until its completion ran on the main queue.
void BM_SaveTwelveMegapixelsInBackground(benchmark::State& state)
{
    base::ScopedLogCapture quiet([](std::string_view) {});
    base::ManualClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop scoped(loop);
    CutoutHome home;
    auto trimmed = cutout::trimmedToContent(twelveMegapixels()).image;
    double stall = 0;
    for (auto _ : state) {
        bool done = false;
        auto start = std::chrono::steady_clock::now();
        LMCutoutManager::shared().saveCutoutInBackground(trimmed, [&](const std::string&) { done = true; });
        stall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        loop.runUntil([&] { return done; }, 60);
    }
    state.counters["stall_ms"] = benchmark::Counter(stall / double(state.iterations()));
}
BENCHMARK(BM_SaveTwelveMegapixelsInBackground)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// 200 saved cut-outs of 1200 x 900 for the row and grid benchmarks, made once.
class ListHome {
public:
    static ListHome& shared()
    {
        static ListHome home;
        return home;
    }
    std::vector<std::string> names;

private:
    ListHome()
    {
        auto image = makeCutout(1200, 900);
        for (int i = 0; i < 200; ++i)
            LMCutoutManager::shared().saveCutout(image);
        names = LMCutoutManager::shared().sortedCutoutFileNames().value_or(std::vector<std::string> {});
    }
    CutoutHome m_home;
};

// One pass over the cells a list shows (the row's 20, then the whole grid), as cells are configured while
// scrolling: the kept downscaledForTesting copies (300 pixels, the row's 100-point cells at scale 3).
void BM_CutoutCellsFromKeptCopies(benchmark::State& state)
{
    auto& home = ListHome::shared();
    auto folder = *LMCutoutManager::shared().baseURL();
    for (const auto& name : home.names)
        LMCutoutThumbnails::shared().thumbnail(folder, name, 300);
    for (auto _ : state) {
        for (const auto& name : home.names)
            benchmark::DoNotOptimize(LMCutoutThumbnails::shared().thumbnail(folder, name, 300));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(home.names.size()));
}
BENCHMARK(BM_CutoutCellsFromKeptCopies)->Unit(benchmark::kMillisecond);

// The same pass reading every file in full, as cells that load the stored cut-out would.
void BM_CutoutCellsFromFullDecodes(benchmark::State& state)
{
    auto& home = ListHome::shared();
    for (auto _ : state) {
        for (const auto& name : home.names)
            benchmark::DoNotOptimize(LMCutoutManager::shared().loadCutoutImage(name));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(home.names.size()));
}
BENCHMARK(BM_CutoutCellsFromFullDecodes)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first showing: every copy made from its file (decode and downscale), nothing kept yet.
void BM_CutoutCellsFirstShowing(benchmark::State& state)
{
    auto& home = ListHome::shared();
    auto folder = *LMCutoutManager::shared().baseURL();
    for (auto _ : state) {
        state.PauseTiming();
        LMCutoutThumbnails::shared().removeAll();
        state.ResumeTiming();
        for (const auto& name : home.names)
            benchmark::DoNotOptimize(LMCutoutThumbnails::shared().thumbnail(folder, name, 300));
    }
}
BENCHMARK(BM_CutoutCellsFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
