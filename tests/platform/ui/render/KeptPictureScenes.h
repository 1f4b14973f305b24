#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Tally.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/animation/BasicAnimation.h"
#include "platform/ui/animation/MediaTime.h"
#include "platform/ui/render/LayerRenderer.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

// Scenes whose animations the renderer keeps pictures for: a cover fading over a still screen, and a screen sliding
// in, each drawn frame after frame in a window.
namespace ui::testing {

// A cover fading out over a still screen, frame after frame in the window's compositor.
struct Fade {
    ui::testing::ManualMainLoop loop;
    HiddenScene scene;
    Ref<Layer> cover = solid({ 0, 0, 80, 60 }, gfx::Color::white());
    Ref<Layer> logo = solid({ 30, 20, 20, 20 }, gfx::Color(0.1, 0.6, 0.9));
    Ref<CountingLayer> badge = base::makeRef<CountingLayer>();
    Compositor compositor;

    Fade()
        : compositor(loop.loop(), scene.root, { 80, 60 }, 2)
    {
        scene.panel->removeFromSuperlayer();
        logo->setCornerRadius(4);
        cover->addSublayer(logo);
        badge->setFrame({ 55.5, 6.25, 12, 9 });
        cover->addSublayer(badge);
        scene.root->addSublayer(cover);
        compositor.renderFrame();
        cover->addAnimation(animation("opacity", 1.0, 0.0), "fade");
    }

    void frame()
    {
        loop.advance(Compositor::kFrameInterval);
        compositor.renderFrame();
    }

    ::testing::AssertionResult matchesPlainRepaint()
    {
        // Drawn as one picture, what lies below blends into the frame in another order: a level off at most.
        return ui::testing::matchesPlainRepaint(compositor, *scene.root, loop.now(), 1);
    }
};

// A screen sliding in over the scene from a place a fraction of a pixel off, frame after frame in the
// window's compositor, as a screen pushed in or a panel rising does.
struct Slide {
    ui::testing::ManualMainLoop loop;
    HiddenScene scene;
    Ref<Layer> screen = solid({ 0, 0, 60, 50 }, gfx::Color(0.97, 0.96, 0.9));
    Ref<Layer> card = solid({ 6, 6, 30, 18 }, gfx::Color(0.3, 0.5, 0.9));
    Ref<CountingLayer> badge = base::makeRef<CountingLayer>();
    Compositor compositor;

    explicit Slide(double scale = 2)
        : compositor(loop.loop(), scene.root, { 80, 60 }, scale)
    {
        scene.panel->removeFromSuperlayer();
        card->setCornerRadius(5);
        card->setShadowOpacity(0.5);
        card->setShadowRadius(2);
        card->setShadowOffset({ 1, 2 });
        screen->addSublayer(card);
        badge->setFrame({ 38.5, 30.25, 14, 11 });
        screen->addSublayer(badge);
        screen->setMasksToBounds(true);
        scene.root->addSublayer(screen);
        compositor.renderFrame();
        auto move = BasicAnimation::create("position");
        move->setFromValue(gfx::Point { 110.37, 35.2 });
        move->setToValue(gfx::Point { 40, 30 });
        move->setDuration(1);
        screen->addAnimation(move, "move");
    }

    void frame()
    {
        loop.advance(Compositor::kFrameInterval * 1.37);
        compositor.renderFrame();
    }

    ::testing::AssertionResult matchesPlainRepaint()
    {
        return ui::testing::matchesPlainRepaint(compositor, *scene.root, loop.now());
    }
};

// `frames` frames of a scene, each with the plain repaint's pixels, over which the kept picture that `made` counts
// the drawings of is made once and `drawn` is drawn (into it) once: the picture serves every other frame.
template<typename Scene> void expectPaintedOnce(Scene& scene, int frames, base::Tally& made, CountingLayer& drawn)
{
    auto madeSince = made.watch();
    FrameDraws draws { drawn };
    EXPECT_TRUE(framesMatchPlainRepaint(scene, frames, nullptr, &draws));
    EXPECT_EQ(madeSince.count(), 1u);
    EXPECT_EQ(draws.count, 1);
}

} // namespace ui::testing
