// The editor moving up and down as its background panel opens and closes over a canvas of 30 objects, a frame at a
// time, against a whole-window copy of the same screen: the window's finished picture copied once into a frame of
// the same size with cairo alone (the plain cairo repaint of the screen is left to the performance table, from the
// scene written when VANTOR_REPAINT_SCENE is set). Counters: the median CPU per frame of the slides (all threads of
// the process), the same for the copy, and their ratio.
#include <benchmark/benchmark.h>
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

// The CPU of each frame while the editor's view slides after `line` (a tap), until it stands still.
std::vector<double> slideFrames(
    benchsupport::EditScreenWindow& window, host::UiScriptRunner& runner, ui::Layer& editor, const char* line)
{
    std::vector<double> frames;
    if (!runner.run(line, "slide").hasValue())
        return frames;
    for (int frame = 0; frame < 60; ++frame) {
        bool sliding = editor.hasAnimations();
        double before = processCpuMs();
        window.host->advance(host::HeadlessHost::kStep);
        if (sliding)
            frames.push_back(processCpuMs() - before);
        else if (!frames.empty())
            break;
    }
    return frames;
}

void BM_EditorPanelSlideFrame(benchmark::State& state)
{
    auto keptSlides = ui::SlideCache::drawCount.watch();
    benchsupport::EditScreenWindow window(true);
    auto screen = window.openDesignWithObjects(benchsupport::stickerPictures(30), 0.5);
    host::UiScriptRunner runner(*window.host, std::filesystem::temp_directory_path());
    ui::Layer& editor = screen->editorView()->layer();
    std::vector<double> frames;
    auto copiedCasters = ui::ShadowCache::copiedPictures.watch();
    for (auto _ : state) {
        for (const char* line : { "tap #btnEditBack", "tap #tool_Background" }) {
            auto slide = slideFrames(window, runner, editor, line);
            frames.insert(frames.end(), slide.begin(), slide.end());
            window.advance(0.3);
        }
    }
    if (frames.empty()) {
        state.SkipWithError("the editor did not slide");
        return;
    }

    benchsupport::countFramesAgainstFloors(
        state, frames, window.host->compositor(), window.host->runLoop().now(), frames.size() * 3);
    state.counters["frames"] = double(frames.size());
    state.counters["kept_slides"] = double(keptSlides.count());
    state.counters["copied_casters"] = double(copiedCasters.count());
}
BENCHMARK(BM_EditorPanelSlideFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
