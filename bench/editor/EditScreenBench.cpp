// The editing screen: opening it on a 12 MP photo up to its first drawn frame (against decoding and fitting
// the same photo alone), share on a 30-object canvas up to the save screen (against the PNG encodes the
// project save needs), further shares of an unedited photo design, and a frame of a text animation against a
// whole-window repaint of the same screen.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/support/BenchCanvas.h"
#include "bench/support/EditScreenWindow.h"
#include "bench/support/RepaintScene.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "shell/AppData.h"

namespace {

constexpr int kObjectCount = 30;

// The editing screen's window over a home with the stores and photos, exporting projects as Share does.
struct ScreenBench : benchsupport::EditScreenWindow {
    ScreenBench()
        : EditScreenWindow(true)
    {
        shell::AppData::shared().enableExportProject = true;
    }
};

// A 12 MP camera-like photo as JPEG bytes.
const std::vector<uint8_t>& twelveMegapixelJpeg()
{
    static std::vector<uint8_t> bytes = [] {
        auto bitmap = gfx::BitmapContext::create({ 4000, 3000 }, 1).valueOrFixme();
        auto& context = bitmap->context();
        context.drawLinearGradient(
            gfx::Gradient({ gfx::Color(0.1, 0.4, 0.8), gfx::Color(0.9, 0.6, 0.2) }), { 0, 0 }, { 4000, 3000 });
        std::mt19937 random(3);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int shape = 0; shape < 200; ++shape) {
            context.setFillColor(gfx::Color(unit(random), unit(random), unit(random), 0.7));
            context.fillEllipseIn(
                { unit(random) * 3800, unit(random) * 2800, 40 + unit(random) * 300, 40 + unit(random) * 300 });
        }
        return gfx::encodeJpeg(*bitmap->makeImage(), 0.9).valueOrFixme();
    }();
    return bytes;
}

// The photo decoded and drawn once at the size the editor fits it to (the edit area at the screen's scale).
void BM_DecodeAndFit12MPPhoto(benchmark::State& state)
{
    ScreenBench bench;
    auto& bytes = twelveMegapixelJpeg();
    double scale = ui::Screen::main().scale();
    for (auto _ : state) {
        auto photo = gfx::decodeImage(bytes).valueOrFixme();
        gfx::Size fitted { 390, 390 * 3000.0 / 4000.0 };
        auto bitmap = gfx::BitmapContext::create(fitted, scale).valueOrFixme();
        bitmap->context().drawImage(*photo, { { 0, 0 }, fitted });
        benchmark::DoNotOptimize(bitmap->makeImage());
    }
}
BENCHMARK(BM_DecodeAndFit12MPPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding the same photo, opening the editing screen on it and drawing its first frame.
void BM_OpenEditorOn12MPPhotoToFirstFrame(benchmark::State& state)
{
    ScreenBench bench;
    auto& bytes = twelveMegapixelJpeg();
    for (auto _ : state) {
        auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
        screen->canvasInputs.mEditMode = shell::LM_MODE::_PHOTO;
        screen->canvasInputs.image = gfx::decodeImage(bytes).valueOrFixme();
        bench.navigation->pushViewController(screen, false);
        bench.host->settle();
        benchmark::DoNotOptimize(bench.host->snapshot());
        state.PauseTiming();
        bench.navigation->popToRootViewController(false);
        screen = nullptr;
        bench.advance(0.5);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditorOn12MPPhotoToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<Ref<gfx::Image>> stickerPictures()
{
    return benchsupport::stickerPictures(kObjectCount);
}

// Share up to the save screen, then back to the editing screen.
bool shareToSaveScreen(ScreenBench& bench, LMEditMainVC& screen)
{
    // The frames go on while the workers encode, as a window's do.
    bench.host->setFramesWaitForWorkersForTesting(false);
    screen.exportAndShare();
    // The save waits 300 ms of the (manual) clock after the HUD shows; nothing else waits.
    while (!bench.navigation->presentedViewController())
        bench.advance(0.35);
    bench.host->setFramesWaitForWorkersForTesting(true);
    return dynamic_cast<LMSaveVC*>(bench.navigation->presentedViewController());
}

void backFromSaveScreen(ScreenBench& bench)
{
    (void)bench.host->finishBackgroundWork();
    bench.navigation->dismiss(false);
    bench.advance(0.5);
}

// One Share timed; the way back is not.
void timedShareAndBack(benchmark::State& state, ScreenBench& bench, LMEditMainVC& screen)
{
    bool shown = shareToSaveScreen(bench, screen);
    state.PauseTiming();
    if (!shown)
        state.SkipWithError("no save screen");
    backFromSaveScreen(bench);
    state.ResumeTiming();
}

// Share: the project saved, the canvas exported and the save screen presented with the result. Each Share is
// of a canvas whose pictures are new to the project (as on the first Share), so every object picture is
// encoded, as the floor below encodes it.
void BM_ShareCanvasOf30ObjectsToSaveScreen(benchmark::State& state)
{
    ScreenBench bench;
    // The project stores as any launch after the first finds them, made by an earlier save: making them is a
    // first launch's cost, which would otherwise land in the first timed Share alone.
    (void)LMProjectFolderManager::shared();
    (void)LMRecentManager::shared();
    bench.advance(0.1);
    auto pictures = stickerPictures();
    auto screen = bench.openDesignWithObjects(pictures, 0.1);
    auto canvas = screen->editorView();
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh picture objects of the same pixels: a picture stored before is not encoded again.
        for (const auto& view : canvas->objects().arrayObjects()) {
            auto* object = dynamic_cast<LMImageObjectView*>(view.get());
            if (object && object->originalImage())
                object->setImage(object->originalImage()->withScaleAndOrientation(
                                     object->originalImage()->scale(), object->originalImage()->orientation()),
                    std::nullopt, false);
        }
        // The new pictures are drawn before the Share, as they would have been when they were added.
        bench.advance(0.1);
        state.ResumeTiming();
        timedShareAndBack(state, bench, *screen);
    }
}
BENCHMARK(BM_ShareCanvasOf30ObjectsToSaveScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A design on a 12 MP photo picked from a file, shared once; then each further Share of it unedited (its CPU
// is the whole process's, every thread of the pool).
void BM_FurtherShareOfUnedited12MPPhotoDesign(benchmark::State& state)
{
    ScreenBench bench;
    auto file = std::filesystem::temp_directory_path() / ("vantor-bench-photo-" + std::to_string(getpid()) + ".jpg");
    {
        auto& bytes = twelveMegapixelJpeg();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    auto screen = LMPhotoEditBaseVC::instantiate<LMEditMainVC>();
    screen->canvasInputs.mEditMode = shell::LM_MODE::_DESIGN;
    screen->canvasInputs.designItem = shell::AppData::customCanvasSize(true, 1080, 1080);
    screen->canvasInputs.canvasSize = { 1080, 1080 };
    screen->canvasInputs.image = gfx::decodeImageFile(file).valueOrFixme();
    std::filesystem::remove(file);
    bench.navigation->pushViewController(screen, false);
    bench.advance(0.5);
    if (!shareToSaveScreen(bench, *screen))
        state.SkipWithError("no save screen");
    backFromSaveScreen(bench);
    for (auto _ : state)
        timedShareAndBack(state, bench, *screen);
}
BENCHMARK(BM_FurtherShareOfUnedited12MPPhotoDesign)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(3);

// The PNG encodes that share's project save makes: every object picture, the thumbnail and the sticker
// picture.
void BM_PngEncodesOfShareOf30Objects(benchmark::State& state)
{
    ScreenBench bench;
    auto pictures = stickerPictures();
    auto screen = bench.openDesignWithObjects(pictures, 0.1);
    auto thumbnail = screen->editorView()->document().renderThumbnail();
    for (auto _ : state)
        benchsupport::encodeAsProjectSaveDoes(pictures, thumbnail);
}
BENCHMARK(BM_PngEncodesOfShareOf30Objects)->Unit(benchmark::kMillisecond)->UseRealTime();

// A canvas of 30 objects with an animated heading added as a person adds it, its animation playing.
Ref<LMEditMainVC> openCanvasWithAnimatedText(ScreenBench& bench, benchmark::State& state)
{
    auto screen = bench.openDesignWithObjects(stickerPictures(), 0.1);
    host::UiScriptRunner runner(*bench.host, std::filesystem::temp_directory_path());
    auto added = runner.run(R"(
tap #btnEditBack
wait 0.5
tap #tool_Text
wait 0.4
tap #btnAddHeading
wait 0.4
type "Big news"
tap #btnOk
wait 0.4
tap "STYLE"
wait 0.4
tap "BACKGROUND"
wait 0.4
tap "CURVE"
wait 0.4
tap "ANIMATE"
wait 0.4
tap #effect4
wait 0.8
tap #btnEditBack
wait 0.5
)",
        "animated-text");
    if (!added.hasValue())
        state.SkipWithError(added.error().toString().c_str());
    return screen;
}

// One 60 Hz frame of the editing screen while only the text's animation moves (the process's CPU, every
// thread). Frames that repainted nothing are counted: a figure made of them would be cheap.
void BM_TextAnimationFrame(benchmark::State& state)
{
    ScreenBench bench;
    auto screen = openCanvasWithAnimatedText(bench, state);
    auto canvas = screen->editorView();
    if (!canvas->objects().hasAnimatedObjects())
        state.SkipWithError("the text is not animated");
    screen->onPlayAnimations();
    bench.host->advance(1.0 / 60);
    auto& compositor = bench.host->compositor();
    int idle = 0;
    int frames = 0;
    double damaged = 0;
    for (auto _ : state) {
        if (!compositor.rootLayer().hasRunningAnimationsInTree(bench.host->runLoop().now())) {
            state.PauseTiming();
            screen->onPlayAnimations();
            state.ResumeTiming();
        }
        bench.host->advance(1.0 / 60);
        idle += compositor.lastDamage().empty() ? 1 : 0;
        for (auto rect : compositor.lastDamage())
            damaged += double(rect.width) * rect.height;
        ++frames;
    }
    state.counters["frames_repainting_nothing"] = idle;
    // Against the window's pixels: the share of it a frame repaints.
    double window
        = double(compositor.size().width) * compositor.scale() * compositor.size().height * compositor.scale();
    state.counters["damaged_share"] = frames ? damaged / frames / window : 0;
}
BENCHMARK(BM_TextAnimationFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The same screen repainted whole: every layer drawn into a window-sized frame, as a change covering the
// window would.
void BM_WholeWindowRepaintOfTextAnimationScreen(benchmark::State& state)
{
    ScreenBench bench;
    auto screen = openCanvasWithAnimatedText(bench, state);
    auto& compositor = bench.host->compositor();
    auto frame = gfx::BitmapContext::create(compositor.size(), compositor.scale()).valueOrFixme();
    // The performance table's plain cairo peer draws the same picture from this scene.
    if (const char* folder = std::getenv("VANTOR_REPAINT_SCENE")) {
        if (!benchsupport::writeRepaintScene(
                compositor.rootLayer(), compositor.size(), compositor.scale(), bench.host->runLoop().now(), folder))
            state.SkipWithError("the scene could not be written");
    }
    for (auto _ : state) {
        auto& context = frame->context();
        context.clearRect({ { 0, 0 }, compositor.size() });
        compositor.rootLayer().renderInContext(context, bench.host->runLoop().now(), ui::RenderTarget::WindowFrame);
        benchmark::DoNotOptimize(frame->readPixel(0, 0));
    }
}
BENCHMARK(BM_WholeWindowRepaintOfTextAnimationScreen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
