// A gesture step on a design canvas's background photo (a 12 MP picture, cut down to the canvas's photo limit
// on the way in): the step turns the design view and the compositor draws the next frame. The step must be a
// transform of the picture already drawn, so it is set against a frame that runs the photo's filter chain
// again. "filterRuns" counts the design view's new pictures during the measured steps and "shadowBlurs" the
// container shadow's new blurs (one a step here: the turn changes the outline the shadow follows).
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/render/ShadowCache.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace {

Ref<gfx::Image> twelveMegapixels()
{
    auto bitmap = gfx::BitmapContext::create({ 4000, 3000 }, 1);
    auto& context = bitmap.value()->context();
    for (int band = 0; band < 30; ++band) {
        context.setFillColor({ band / 30.0, 0.4, 1 - band / 30.0, 1 });
        context.fillRect({ 0, band * 100.0, 4000, 100 });
    }
    return bitmap.value()->makeImage();
}

class DesignScene {
public:
    DesignScene()
    {
        window = ui::Window::create();
        canvas = LMEditorView::loadFromNib({ 0, 0, 390, 600 });
        window->addSubview(canvas);
        window->makeKeyAndVisible();
        auto inputs = canvas->inputs();
        inputs.maxEditorSize = { 390, 600 };
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = { 1080, 1080 };
        canvas->setInputs(inputs);
        canvas->setupEditor();
        canvas->designBackground().setDesignBackgroundImage(twelveMegapixels(), true);
        loop.advance(1);
        compositor = std::make_unique<ui::Compositor>(loop,
            std::static_pointer_cast<ui::Layer>(window->layer().shared_from_this()), gfx::Size { 390, 844 },
            ui::Screen::main().scale());
        compositor->renderFrame();
    }
    ~DesignScene()
    {
        compositor.reset();
        loop.advance(1);
    }

    base::ManualClock clock { 100 };
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop mainLoop { loop };
    Ref<ui::Window> window;
    Ref<LMEditorView> canvas;
    std::unique_ptr<ui::Compositor> compositor;
};

// Gesture steps back and forth, each drawn; counts how often the filter chain drew the picture again and
// how often the container's shadow was blurred again.
template<typename Step> void runDesignSteps(benchmark::State& state, DesignScene& scene, Step step)
{
    auto& design = *scene.canvas->designBackground().designImgView();
    auto contents = design.layer().contents();
    int filterRuns = 0;
    auto blurs = ui::ShadowCache::blurCount.watch();
    double sign = 1;
    for (auto _ : state) {
        step(sign);
        sign = -sign;
        scene.compositor->renderFrame();
        if (design.layer().contents() != contents) {
            ++filterRuns;
            contents = design.layer().contents();
        }
    }
    state.counters["filterRuns"] = filterRuns;
    state.counters["shadowBlurs"] = double(blurs.count());
}

void BM_DesignBackgroundTurnStep(benchmark::State& state)
{
    DesignScene scene;
    auto rotation = ui::RotationGestureRecognizer::create();
    runDesignSteps(state, scene, [&](double sign) {
        rotation->setRotation(0.2 * sign);
        scene.canvas->designBackground().rotationDetectedForDesignView(*rotation);
    });
}
BENCHMARK(BM_DesignBackgroundTurnStep)->Unit(benchmark::kMillisecond);

// A pan step of the same picture: it stays over the whole canvas, so the shadow's outline, and its blur, stay.
void BM_DesignBackgroundPanStep(benchmark::State& state)
{
    DesignScene scene;
    auto pan = ui::PanGestureRecognizer::create();
    runDesignSteps(state, scene, [&](double sign) {
        pan->setTranslation({ 20 * sign, 0 }, scene.canvas->imgView().get());
        scene.canvas->designBackground().panDetectedForDesignView(*pan);
    });
}
BENCHMARK(BM_DesignBackgroundPanStep)->Unit(benchmark::kMillisecond);

// A pinch step, larger then back: the picture keeps covering the canvas.
void BM_DesignBackgroundPinchStep(benchmark::State& state)
{
    DesignScene scene;
    auto pinch = ui::PinchGestureRecognizer::create();
    runDesignSteps(state, scene, [&](double sign) {
        pinch->setScale(sign > 0 ? 1.1 : 1 / 1.1);
        scene.canvas->designBackground().pinchDetectedForDesignView(*pinch);
    });
}
BENCHMARK(BM_DesignBackgroundPinchStep)->Unit(benchmark::kMillisecond);

// The same step without the container's drop shadow: the share of the step that is the picture's own
// transform. (Turning the picture uncovers other corners of the canvas, so the shadow's outline really
// changes and it is blurred again each step, on a coarse grid.)
void BM_DesignBackgroundTurnStepNoShadow(benchmark::State& state)
{
    DesignScene scene;
    scene.canvas->viewMainImageContainer()->layer().setShadowOpacity(0);
    auto rotation = ui::RotationGestureRecognizer::create();
    double sign = 1;
    for (auto _ : state) {
        rotation->setRotation(0.2 * sign);
        sign = -sign;
        scene.canvas->designBackground().rotationDetectedForDesignView(*rotation);
        scene.compositor->renderFrame();
    }
}
BENCHMARK(BM_DesignBackgroundTurnStepNoShadow)->Unit(benchmark::kMillisecond);

// The floor: the same window drawn again in full with nothing changed (a compositor frame would draw nothing,
// as nothing is damaged).
void BM_DesignBackgroundFrameOnly(benchmark::State& state)
{
    DesignScene scene;
    auto& compositor = *scene.compositor;
    auto bitmap = gfx::BitmapContext::create(compositor.size(), compositor.scale()).value();
    auto& root = compositor.rootLayer();
    for (auto _ : state) {
        auto& context = bitmap->context();
        context.clearRect({ { 0, 0 }, compositor.size() });
        gfx::GraphicsStateSaver saver(context);
        context.translate(-root.bounds().origin.x, -root.bounds().origin.y);
        root.renderInContext(context, ui::RenderTarget::WindowFrame);
    }
}
BENCHMARK(BM_DesignBackgroundFrameOnly)->Unit(benchmark::kMillisecond);

// The reference: the same frame after the filter chain drew the photo again.
void BM_DesignBackgroundFilterRerun(benchmark::State& state)
{
    DesignScene scene;
    for (auto _ : state) {
        scene.canvas->photoEffectChain()->refreshPhotoFilters();
        scene.loop.advance(0);
        scene.compositor->renderFrame();
    }
}
BENCHMARK(BM_DesignBackgroundFilterRerun)->Unit(benchmark::kMillisecond);

} // namespace
