#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/render/BackdropCache.h"
#include "platform/ui/render/FadeCache.h"
#include "platform/ui/render/RenderTarget.h"
#include "tests/support/HomeAndLoop.h"

namespace {

constexpr gfx::Size kScreen { 390, 844 };
constexpr double kScreenScale = 3;

// A photo-like picture to show in image views: a soft gradient with a disc, 180x180 pixels at scale 3.
Ref<gfx::Image> makePicture()
{
    auto bitmap = gfx::BitmapContext::create({ 60, 60 }, 3).value();
    auto& context = bitmap->context();
    context.drawLinearGradient(
        gfx::Gradient({ gfx::Color(0.9, 0.5, 0.2), gfx::Color(0.2, 0.3, 0.8) }), { 0, 0 }, { 60, 60 });
    context.setFillColor(gfx::Color(1, 1, 1, 0.7));
    context.fillEllipseIn({ 15, 15, 30, 30 });
    return bitmap->makeImage();
}

// One card of five views: a rounded card with a drop shadow, an image, a title bar, a badge and a ring.
Ref<ui::View> makeCard(gfx::Rect frame, const Ref<gfx::Image>& picture)
{
    auto card = ui::View::create(frame);
    card->setBackgroundColor(gfx::Color::white());
    card->layer().setCornerRadius(10);
    card->layer().setShadowOpacity(0.3);
    card->layer().setShadowRadius(4);
    card->layer().setShadowOffset({ 0, frame.height() * 0.125 });

    auto image = ui::View::create({ 6, 6, frame.width() - 12, frame.height() - 30 });
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    image->layer().setContents(picture);
    image->layer().setContentsScale(3);
    card->addSubview(image);

    auto title = ui::View::create({ 6, frame.height() - 20, frame.width() - 30, 12 });
    title->setBackgroundColor(gfx::Color::fromWhite(0.2));
    title->layer().setCornerRadius(3);
    card->addSubview(title);

    auto badge = ui::View::create({ frame.width() - 20, frame.height() - 22, 14, 14 });
    badge->setBackgroundColor(gfx::Color(0.1, 0.7, 0.3));
    badge->layer().setCornerRadius(7);
    card->addSubview(badge);

    auto ring = ui::View::create({ 0, 0, frame.width(), frame.height() });
    ring->layer().setBorderWidth(1.5);
    ring->layer().setBorderColor(gfx::Color::fromRGBA8(0x04, 0xD9, 0xDE));
    ring->layer().setCornerRadius(10);
    card->addSubview(ring);
    return card;
}

// 200 views: a full screen of 32 cards in a grid, plus a turned and scaled canvas of 7 more cards, like an
// editing screen over a project list.
Ref<ui::View> makeScreen()
{
    auto picture = makePicture();
    auto root = ui::View::create({ { 0, 0 }, kScreen });
    root->setBackgroundColor(gfx::Color::fromWhite(0.95));
    int views = 1;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 4; ++column) {
            root->addSubview(makeCard({ 8 + column * 95.0, 8 + row * 104.0, 87, 96 }, picture));
            views += 5;
        }
    }
    auto canvas = ui::View::create({ 45, 250, 300, 300 });
    canvas->setBackgroundColor(gfx::Color(1, 1, 1, 0.8));
    canvas->setTransform(gfx::AffineTransform::makeScale(0.9, 0.9).rotated(0.15));
    root->addSubview(canvas);
    views += 1;
    for (int i = 0; views + 5 <= 200; ++i, views += 5) {
        auto card = makeCard({ 10 + (i % 3) * 95.0, 10 + (i / 3) * 100.0, 85, 90 }, picture);
        card->setTransform(gfx::AffineTransform::makeRotation(0.1 * (i - 3)));
        canvas->addSubview(card);
    }
    return root;
}

void renderScreen(ui::View& screen, gfx::BitmapContext& frame)
{
    auto& context = frame.context();
    context.clearRect({ { 0, 0 }, kScreen });
    screen.layer().renderInContext(context, 0, ui::RenderTarget::WindowFrame);
    benchmark::DoNotOptimize(frame.readPixel(0, 0));
}

// The usual frame: everything is drawn again, while shadows of unchanged cards come from their caches.
void BM_FullScreenRedraw(benchmark::State& state)
{
    auto screen = makeScreen();
    auto frame = gfx::BitmapContext::create(kScreen, kScreenScale).value();
    renderScreen(*screen, *frame);
    for (auto _ : state)
        renderScreen(*screen, *frame);
}
BENCHMARK(BM_FullScreenRedraw)->Unit(benchmark::kMillisecond);

// The worst case: every card changed, so every shadow is blurred again.
void BM_FullScreenRedrawAllShadowsChanged(benchmark::State& state)
{
    auto screen = makeScreen();
    auto frame = gfx::BitmapContext::create(kScreen, kScreenScale).value();
    std::vector<ui::View*> cards;
    for (auto& view : screen->subviews())
        cards.push_back(view.get());
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        flip = !flip;
        for (auto* card : cards)
            card->subviews().front()->setAlpha(flip ? 0.99 : 1);
        state.ResumeTiming();
        renderScreen(*screen, *frame);
    }
}
BENCHMARK(BM_FullScreenRedrawAllShadowsChanged)->Unit(benchmark::kMillisecond);

// A frame of the whole phone window while only a small spinner turns, as under a progress HUD: the window's
// compositor draws each frame into its frame buffer.
void BM_SpinnerFrame(benchmark::State& state)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    auto screen = makeScreen();
    auto hud = ui::View::create({ 145, 372, 100, 100 });
    hud->setBackgroundColor(gfx::Color(0.1, 0.1, 0.1, 0.8));
    hud->layer().setCornerRadius(12);
    auto spinner = ui::ShapeLayer::create();
    spinner->setFrame({ 30, 30, 40, 40 });
    spinner->setPath(gfx::Path::ellipseIn({ 2, 2, 36, 36 }));
    spinner->setFillColor(std::nullopt);
    spinner->setStrokeColor(gfx::Color::white());
    spinner->setLineWidth(4);
    spinner->setLineDashPattern({ 60, 200 });
    hud->layer().addSublayer(spinner);
    screen->addSubview(hud);
    ui::Compositor compositor(loop, screen->layer().shared_from_this(), kScreen, kScreenScale);
    compositor.renderFrame();
    double angle = 0;
    for (auto _ : state) {
        angle += 0.2;
        spinner->setAffineTransform(gfx::AffineTransform::makeRotation(angle));
        clock.advance(ui::Compositor::kFrameInterval);
        compositor.renderFrame();
        benchmark::DoNotOptimize(compositor.frameBuffer()->readPixel(585, 1266));
    }
}
BENCHMARK(BM_SpinnerFrame)->Unit(benchmark::kMillisecond);

// A frame an iteration of the view fading from one alpha to the other, the fade started again when it ends;
// each frame must repaint something.
void fadeFrames(benchmark::State& state, base::ManualClock& clock, ui::Compositor& compositor, ui::View& view,
    double from, double to, double seconds)
{
    auto framesPerFade = int(std::lround(seconds / ui::Compositor::kFrameInterval));
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % framesPerFade == 0) {
            ui::View::performWithoutAnimation([&] { view.setAlpha(from); });
            ui::View::animate(seconds, [&] { view.setAlpha(to); });
        }
        clock.advance(ui::Compositor::kFrameInterval);
        compositor.renderFrame();
        benchmark::DoNotOptimize(compositor.frameBuffer()->readPixel(585, 1266));
        if (compositor.lastDamage().empty())
            state.SkipWithError("a fade frame repainted nothing");
    }
}

// A frame of the launch cover's fade: an opaque full-window cover fades out over the unchanged screen, so
// every frame repaints the whole window.
void BM_CoverFadeFrame(benchmark::State& state)
{
    // Animations take their times from the main run loop's clock.
    testing_support::ManualMainLoop mainLoop;
    auto screen = makeScreen();
    auto cover = ui::View::create({ { 0, 0 }, kScreen });
    cover->setBackgroundColor(gfx::Color::white());
    auto logo = ui::View::create({ 145, 372, 100, 100 });
    logo->setBackgroundColor(gfx::Color(0.1, 0.6, 0.9));
    logo->layer().setCornerRadius(20);
    cover->addSubview(logo);
    screen->addSubview(cover);
    ui::Compositor compositor(mainLoop.loop, screen->layer().shared_from_this(), kScreen, kScreenScale);
    compositor.renderFrame();
    auto fadePictures = ui::FadeCache::drawCount.watch();
    auto screenPictures = ui::BackdropCache::drawCount.watch();
    fadeFrames(state, mainLoop.clock, compositor, *cover, 1, 0, 1.5);
    // Pictures of the cover and of the screen below made per frame: each fade should make one of each.
    state.counters["fadePictures"]
        = benchmark::Counter(double(fadePictures.count()), benchmark::Counter::kAvgIterations);
    state.counters["screenPictures"]
        = benchmark::Counter(double(screenPictures.count()), benchmark::Counter::kAvgIterations);
}
// Long enough for whole fades: a fade's first frames make its pictures, the rest only composite them.
BENCHMARK(BM_CoverFadeFrame)->Unit(benchmark::kMillisecond)->MinTime(3);

// A frame of a small animation over the unchanged screen: one text-sized layer fades in, again and again.
void BM_SmallFadeOverScreenFrame(benchmark::State& state)
{
    testing_support::ManualMainLoop mainLoop;
    auto screen = makeScreen();
    auto text = ui::View::create({ 100, 300, 190, 60 });
    text->setBackgroundColor(gfx::Color(0.9, 0.2, 0.3));
    screen->addSubview(text);
    ui::Compositor compositor(mainLoop.loop, screen->layer().shared_from_this(), kScreen, kScreenScale);
    compositor.renderFrame();
    fadeFrames(state, mainLoop.clock, compositor, *text, 0.2, 1, 1);
}
BENCHMARK(BM_SmallFadeOverScreenFrame)->Unit(benchmark::kMillisecond);

} // namespace
