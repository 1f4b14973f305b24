// The canvas's project document on real folders in a temporary home: saving a canvas of 50 image objects
// (against the PNG encodes of the same pictures alone, which a save cannot avoid) and opening it again, and
// opening designs of thousands of objects, whose cost per object must not grow with their number.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/BenchCanvas.h"
#include "bench/support/DesignMix.h"
#include "bench/support/QuietLoopHome.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"
#include "text/TextModule.h"

namespace {

constexpr int kObjectCount = 50;
constexpr const char* kProjectId = "1700000000050";

class BenchHome {
public:
    BenchHome() { shell::AppData::shared().enableExportProject = true; }
    ~BenchHome() { m_world.loop().advance(1); }
    void drain() { m_world.loop().advance(1); }
    const std::filesystem::path& path() const { return m_world.path(); }

private:
    benchsupport::QuietLoopHome m_world;
};

std::vector<Ref<gfx::Image>> stickerPictures()
{
    return benchsupport::stickerPictures(kObjectCount);
}

// A phone-sized canvas set up as the editor sets one up: a new design, or the saved project `projectId`.
Ref<LMEditorView> setUpCanvas(const char* projectId = nullptr)
{
    auto canvas = LMEditorView::loadFromNib({ 0, 0, 390, 600 });
    auto inputs = canvas->inputs();
    inputs.maxEditorSize = { 390, 600 };
    if (projectId)
        inputs.localProjectId = projectId;
    else
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
    canvas->setInputs(inputs);
    canvas->setupEditor();
    return canvas;
}

Ref<LMEditorView> canvasWithObjects(const std::vector<Ref<gfx::Image>>& pictures)
{
    auto canvas = setUpCanvas();
    benchsupport::addImageObjects(canvas, pictures);
    return canvas;
}

void BM_SaveProjectOf50ImageObjects(benchmark::State& state)
{
    BenchHome home;
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    auto canvas = canvasWithObjects(stickerPictures());
    LMProjectManager::shared().createProjectFolder(kProjectId);
    for (auto _ : state) {
        bool saved = canvas->document().buildProjectDocument(kProjectId);
        benchmark::DoNotOptimize(saved);
        home.drain();
    }
}
BENCHMARK(BM_SaveProjectOf50ImageObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG encodes a save of that canvas makes: every object picture, the thumbnail and the sticker picture
// (encoded, and shrunk and encoded again while it is too large).
void BM_PngEncodesOf50ImageObjects(benchmark::State& state)
{
    BenchHome home;
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    auto pictures = stickerPictures();
    auto canvas = canvasWithObjects(pictures);
    auto thumbnail = canvas->document().renderThumbnail();
    for (auto _ : state)
        benchsupport::encodeAsProjectSaveDoes(pictures, thumbnail);
}
BENCHMARK(BM_PngEncodesOf50ImageObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenProjectOf50ImageObjects(benchmark::State& state)
{
    BenchHome home;
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    {
        auto canvas = canvasWithObjects(stickerPictures());
        LMProjectManager::shared().createProjectFolder(kProjectId);
        canvas->document().buildProjectDocument(kProjectId);
        home.drain();
    }
    for (auto _ : state) {
        auto canvas = setUpCanvas(kProjectId);
        if (canvas->objects().arrayObjects().size() != size_t(kObjectCount))
            state.SkipWithError("objects missing after the open");
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(BM_OpenProjectOf50ImageObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr const char* kManyObjectsProjectId = "1700000003000";

// Opening a design of that many objects, saved by the canvas's own writer, into a new canvas. With
// VANTOR_BENCH_KEEP_HOME set, the home holding the saved project is copied there (to open in the app).
void BM_OpenProjectOfManyObjects(benchmark::State& state)
{
    BenchHome home;
    ui::Screen::main().configure(ui::Screen::Configuration::phone());
    registerTextModule();
    int count = int(state.range(0));
    {
        auto canvas = setUpCanvas();
        benchsupport::addObjectMix(canvas, count);
        LMProjectManager::shared().createProjectFolder(kManyObjectsProjectId);
        if (!canvas->document().buildProjectDocument(kManyObjectsProjectId)) {
            state.SkipWithError("the project was not written");
            return;
        }
        home.drain();
    }
    if (const char* keep = std::getenv("VANTOR_BENCH_KEEP_HOME")) {
        std::filesystem::remove_all(keep);
        std::filesystem::copy(home.path(), keep, std::filesystem::copy_options::recursive);
    }
    for (auto _ : state) {
        auto canvas = setUpCanvas(kManyObjectsProjectId);
        canvas->layoutIfNeeded();
        if (canvas->objects().arrayObjects().size() != size_t(count))
            state.SkipWithError("objects missing after the open");
        benchmark::DoNotOptimize(canvas);
    }
    state.counters["us_per_object"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["document_MB"] = double(std::filesystem::file_size(home.path() / "group" / "projects"
                                        / kManyObjectsProjectId / std::string(LMProjectManager::kProjectFile)))
        / 1e6;
}
BENCHMARK(BM_OpenProjectOfManyObjects)
    ->Arg(750)
    ->Arg(1500)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
