// The editor moving up and down as its background panel opens and closes over a canvas of 30 objects, a frame at a
// time, against a whole-window copy of the same screen: the window's finished picture copied once into a frame of
// the same size with cairo alone (the plain cairo repaint of the screen is left to the performance table, from the
// scene written when VANTOR_REPAINT_SCENE is set). Counters: the median CPU per frame of the slides (all threads of
// the process), the same for the copy, and their ratio; and the median CPU per frame of the thread that runs the
// frames alone, which shows how much of a frame other threads of the pool take.
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench/support/EditScreenWindow.h"
#include "bench/support/RepaintFloor.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/gfx/Image.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/ShadowCache.h"
#include "platform/ui/render/SlideCache.h"

namespace {

using benchsupport::processCpuMs;

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The CPU of each frame while the editor's view slides after `line` (a tap), until it stands still: of the whole
// process, and of the thread that runs the frames.
struct SlideFrames {
    std::vector<double> process;
    std::vector<double> thread;
};

void slideFrames(benchsupport::EditScreenWindow& window, host::UiScriptRunner& runner, ui::Layer& editor,
    const char* line, SlideFrames& frames)
{
    if (!runner.run(line, "slide").hasValue())
        return;
    size_t before = frames.process.size();
    for (int frame = 0; frame < 60; ++frame) {
        bool sliding = editor.hasAnimations();
        double processBefore = processCpuMs();
        double threadBefore = threadCpuMs();
        window.host->advance(host::HeadlessHost::kStep);
        if (sliding) {
            frames.process.push_back(processCpuMs() - processBefore);
            frames.thread.push_back(threadCpuMs() - threadBefore);
        } else if (frames.process.size() > before) {
            break;
        }
    }
}

void BM_EditorPanelSlideFrame(benchmark::State& state)
{
    auto keptSlides = ui::SlideCache::drawCount.watch();
    benchsupport::EditScreenWindow window(true);
    auto screen = window.openDesignWithObjects(benchsupport::stickerPictures(30), 0.5);
    host::UiScriptRunner runner(*window.host, std::filesystem::temp_directory_path());
    ui::Layer& editor = screen->editorView()->layer();
    SlideFrames frames;
    auto copiedCasters = ui::ShadowCache::copiedPictures.watch();
    for (auto _ : state) {
        for (const char* line : { "tap #btnEditBack", "tap #tool_Background" }) {
            slideFrames(window, runner, editor, line, frames);
            window.advance(0.3);
        }
    }
    if (frames.process.empty()) {
        state.SkipWithError("the editor did not slide");
        return;
    }

    benchsupport::countFramesAgainstFloors(
        state, frames.process, window.host->compositor(), window.host->runLoop().now(), frames.process.size() * 3);
    state.counters["frame_thread_cpu_ms"] = benchsupport::medianOf(frames.thread);
    state.counters["frames"] = double(frames.process.size());
    state.counters["kept_slides"] = double(keptSlides.count());
    state.counters["copied_casters"] = double(copiedCasters.count());
}
BENCHMARK(BM_EditorPanelSlideFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
