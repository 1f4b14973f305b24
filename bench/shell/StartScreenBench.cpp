// (1) Launch to the first drawn frame: the side-panel container with the start screen, its cover and the
// home, against the placeholder screen's first frame in the same run. (3) A burst of 20 keystrokes in the
// home's search bar, counting the suggestion requests sent.
#include <benchmark/benchmark.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/PlaceholderViewController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/screens/MNHomeVC.h"
#include "shell/screens/ShellScenes.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/ViewById.h"

namespace {

// Times building, showing and snapshotting a root controller in a new window, and separately feeds
// growing text to a home controller that has no window. The screen configuration, app target and
// scene registration made here are process-wide, so each benchmark body holds them in a
// function-local static, built ahead of its timed loop. Each pass then makes its own manual main
// loop, and time there moves by explicit steps instead of waiting.
struct Setup {
    Setup()
    {
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        shell::screens::registerShellScenes();
    }
};

// Takes a factory, not a finished controller, so that building the root falls inside the timed
// loop along with the window, the host and the snapshot.
void drawFirstFrame(benchmark::State& state, const std::function<Ref<ui::ViewController>()>& makeRoot)
{
    static Setup setup;
    for (auto _ : state) {
        // Declared first so it is destroyed last, after the host that holds its loop and clock.
        testing_support::ManualMainLoop mainLoop;
        auto window = ui::Window::create();
        window->setRootViewController(makeRoot());
        window->makeKeyAndVisible();
        host::HeadlessHost host(mainLoop.loop, mainLoop.clock, *window);
        auto frame = host.snapshot();
        benchmark::DoNotOptimize(frame);
        // Detaches the root while the host, window and loop still exist; this teardown is timed
        // too.
        window->setRootViewController(nullptr);
    }
}

void BM_FirstFramePlaceholder(benchmark::State& state)
{
    drawFirstFrame(state, [] { return base::makeRef<host::PlaceholderViewController>(); });
}
BENCHMARK(BM_FirstFramePlaceholder)->Unit(benchmark::kMillisecond);

void BM_FirstFrameStartScreen(benchmark::State& state)
{
    drawFirstFrame(state, [] { return ui::Storyboard::named("Main")->instantiateInitialViewController(); });
}
BENCHMARK(BM_FirstFrameStartScreen)->Unit(benchmark::kMillisecond);

void BM_SearchBurstOf20Keystrokes(benchmark::State& state)
{
    static Setup setup;
    std::uint64_t requests = 0;
    for (auto _ : state) {
        testing_support::ManualMainLoop mainLoop;
        auto home = base::makeRef<shell::screens::MNHomeVC>();
        // The view must be loaded before the search bar can be looked up in it.
        home->loadViewIfNeeded();
        auto& bar = testing_support::viewById<ui::SearchBar>(*home, "mSearchBar");
        std::string text;
        for (int i = 0; i < 20; ++i) {
            text += char('a' + i % 26);
            // Passes the whole text so far, as typing would: "a", "ab", up to the 20 letters
            // ending in "t".
            home->searchBarTextDidChange(bar, text);
            // Keys come 0.05 s apart on the manual clock, so the burst spans 1 s of simulated
            // time.
            mainLoop.loop.advance(0.05);
        }
        // One more simulated second lets work still pending after the last key come due before the
        // count is read.
        mainLoop.loop.advance(1);
        // Assigned, not added up, so the counter reports the last pass's reading.
        requests = home->suggestionRequestCountForTesting();
    }
    state.counters["requests"] = double(requests);
}
BENCHMARK(BM_SearchBurstOf20Keystrokes)->Unit(benchmark::kMillisecond);

} // namespace
