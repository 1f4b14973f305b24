// The offline home scrolled from its top to its last row, a frame at a time as a fling would move it, against a
// whole-window copy of the same screen: the window's finished picture copied once into a frame of the same size
// with cairo alone (the plain cairo repaint of the screen is left to the performance table, from the scene written
// when VANTOR_REPAINT_SCENE is set). Counters: the median CPU per scroll frame (all threads of the process), the
// same for the copy, and their ratio.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <ctime>
#include <vector>

#ifdef VANTOR_APP_SCREENS
#include "app/screens/AppScreens.h"
#endif
#include "bench/support/RepaintFloor.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/render/FrameDamage.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "tests/support/TallestList.h"

namespace {

using benchsupport::processCpuMs;

// The app's start page as the program opens it in a phone window, its cover gone, drawn once at rest.
struct HomeWindow {
    base::ScopedLogCapture quiet { [](std::string_view) {} };
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scope { loop };
    Ref<ui::Window> window = ui::Window::create();
    std::unique_ptr<host::HeadlessHost> host;
    ui::TableView* list { nullptr };

    HomeWindow()
    {
#ifdef VANTOR_APP_SCREENS
        // The home's rows come from the modules, connected once as the program does.
        static base::HookRegistrations screens = registerAppScreens();
#endif
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        window->setRootViewController(ui::Storyboard::named("Main")->instantiateInitialViewController());
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
        host->advance(2.0);
        (void)host->finishBackgroundWork();
        host->advance(0.5);
        list = testing_support::tallestScrollingList(*window); // the home's list
    }
    ~HomeWindow()
    {
        host.reset();
        window->setRootViewController(nullptr);
    }

    ui::TableView& table()
    {
        return *list;
    }

    // The offsets of a fling from the top to the last row: fast at first, slowing to a stop, in points that
    // fall between device pixels as a deceleration's do.
    std::vector<double> flingOffsets()
    {
        double end = table().maximumContentOffset().y;
        std::vector<double> offsets;
        constexpr int kFrames = 90;
        for (int frame = 1; frame <= kFrames; ++frame) {
            double t = double(frame) / kFrames;
            offsets.push_back(end * (1 - std::pow(1 - t, 3)));
        }
        return offsets;
    }

    // One frame at each offset, as the app runs it (its timers, layout, the thumbnails its workers decode and the
    // frame's painting); returns each frame's CPU time.
    std::vector<double> scroll(const std::vector<double>& offsets)
    {
        std::vector<double> frames;
        frames.reserve(offsets.size());
        for (double offset : offsets) {
            double before = processCpuMs();
            table().setContentOffset({ 0, offset });
            host->advance(host::HeadlessHost::kStep);
            frames.push_back(processCpuMs() - before);
        }
        return frames;
    }
};

void BM_HomeScrollFrame(benchmark::State& state)
{
    HomeWindow home;
    if (!home.list) {
        state.SkipWithError("the home's list was not found");
        return;
    }
    auto offsets = home.flingOffsets();
    std::vector<double> frames;
    auto shifted = ui::FrameDamage::shiftedFrames.watch();
    for (auto _ : state) {
        home.table().setContentOffset({ 0, 0 });
        home.host->advance(host::HeadlessHost::kStep);
        auto pass = home.scroll(offsets);
        frames.insert(frames.end(), pass.begin(), pass.end());
    }

    benchsupport::countFramesAgainstFloors(state, frames, home.host->compositor(), home.loop.now(), offsets.size() * 3);
    double total = 0;
    for (double frame : frames)
        total += frame;
    state.counters["mean_frame_cpu_ms"] = frames.empty() ? 0 : total / double(frames.size());
    state.counters["frames"] = double(offsets.size());
    state.counters["shifted_frames"] = double(shifted.count());
}
BENCHMARK(BM_HomeScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
