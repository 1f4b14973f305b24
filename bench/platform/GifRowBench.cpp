// A row of five bundled featured GIFs (656 px, as a canvas shows them) playing in 100 x 100 pt cells on a phone
// screen (scale 3), each cell with its own animated image as the GIF lists load them, for 10 s of the manual clock
// with a compositor drawing every 1/60 s. Reported: the CPU of the whole process per second of playback (every
// thread: decoding, scaling, drawing), the main thread's CPU per second and per GIF frame shown, and the main
// thread's wall time per GIF frame (what a frame step costs it, waits included). The same row of 656 px GIFs made
// here measures the frames shrunk to the cells' kept size wherever the bundled GIFs are smaller than the cells.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <span>
#include <vector>

#include "bench/support/MovingFrame.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/support/HomeAndLoop.h"

namespace {

constexpr int kCells = 5;
constexpr double kCellSide = 100;
constexpr double kSeconds = 10;
constexpr double kTick = 1.0 / 60;

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<std::uint8_t> bundledGifBytes(int number)
{
    auto file = base::Bundle::main().resourcePath() / "content/graphics/gifs"
        / base::formatted("featured_gif_%03d.gif", number);
    auto bytes = base::readFile(file);
    if (!bytes.hasValue())
        return {};
    return { bytes.value().begin(), bytes.value().end() };
}

// Ten frames of a moving picture 656 px a side, a different motion for each `number`.
std::vector<std::uint8_t> madeGifBytes(int number)
{
    constexpr int kSide = 656, kFrames = 10;
    gfx::GifWriter writer;
    for (int i = 0; i < kFrames; ++i) {
        auto frame
            = benchsupport::movingFrame({ kSide, kSide }, i, kFrames, { 40.0 * number, 200, 60.0 + 10 * number });
        if (!writer.addFrame(frame, 0.1).hasValue())
            return {};
    }
    auto bytes = writer.encode();
    return bytes.hasValue() ? std::move(bytes.value()) : std::vector<std::uint8_t> {};
}

void playRow(benchmark::State& state, const std::vector<std::vector<std::uint8_t>>& files)
{
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    double processCpu = 0, mainCpu = 0, mainWall = 0;
    size_t framesShown = 0;
    int side = 0;
    for (auto _ : state) {
        testing_support::ManualMainLoop mainLoop;
        auto window = ui::Window::create({ 0, 0, kCells * kCellSide, kCellSide });
        ui::Compositor compositor(mainLoop.loop, window->layer().shared_from_this(), window->bounds().size, 3);
        std::vector<Ref<kit::AnimatedImageView>> views;
        for (int i = 0; i < kCells; ++i) {
            auto view = kit::AnimatedImageView::create({ i * kCellSide, 0, kCellSide, kCellSide });
            view->setContentMode(ui::ContentMode::ScaleAspectFit);
            auto gif = kit::AnimatedImage::create(files[size_t(i)]).value();
            side = gif->reader().canvasSize().width;
            view->setAnimatedImage(gif);
            window->addSubview(view);
            views.push_back(view);
        }
        compositor.renderFrame();
        for (auto& view : views)
            view->startAnimating();
        std::vector<size_t> last(views.size(), 0);
        double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        double mainStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        auto wallStart = std::chrono::steady_clock::now();
        for (double t = 0; t < kSeconds; t += kTick) {
            mainLoop.loop.advance(kTick);
            for (size_t i = 0; i < views.size(); ++i) {
                if (views[i]->currentFrameIndex() != last[i])
                    ++framesShown;
                last[i] = views[i]->currentFrameIndex();
            }
        }
        mainWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainStart;
        processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
        for (auto& view : views)
            view->stopAnimating();
    }
    double playback = kSeconds * double(state.iterations());
    double frames = std::max<double>(1, double(framesShown));
    state.counters["gif_side_px"] = side;
    state.counters["cpu_ms_per_s"] = 1000 * processCpu / playback;
    state.counters["main_cpu_ms_per_s"] = 1000 * mainCpu / playback;
    state.counters["main_cpu_ms_per_frame"] = 1000 * mainCpu / frames;
    state.counters["main_wall_ms_per_frame"] = 1000 * mainWall / frames;
    state.counters["frames_shown"] = double(framesShown) / double(state.iterations());
}
void BM_RowOfFiveBundledGifsIn100ptCellsAtScale3(benchmark::State& state)
{
    std::vector<std::vector<std::uint8_t>> files;
    for (int n = 1; n <= kCells; ++n) {
        files.push_back(bundledGifBytes(n));
        if (files.back().empty()) {
            state.SkipWithError("no bundled GIFs");
            return;
        }
    }
    playRow(state, files);
}
BENCHMARK(BM_RowOfFiveBundledGifsIn100ptCellsAtScale3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RowOfFive656pxGifsIn100ptCellsAtScale3(benchmark::State& state)
{
    static const std::vector<std::vector<std::uint8_t>> files = [] {
        std::vector<std::vector<std::uint8_t>> made;
        for (int n = 1; n <= kCells; ++n)
            made.push_back(madeGifBytes(n));
        return made;
    }();
    if (std::any_of(files.begin(), files.end(), [](const auto& bytes) { return bytes.empty(); })) {
        state.SkipWithError("the GIFs could not be made");
        return;
    }
    playRow(state, files);
}
BENCHMARK(BM_RowOfFive656pxGifsIn100ptCellsAtScale3)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
