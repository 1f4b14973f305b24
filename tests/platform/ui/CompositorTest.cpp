#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/platform/ui/render/RenderTestSupport.h"

namespace ui {
namespace {

    class CountingView : public View {
    public:
        using View::View;
        int layouts { 0 };
        int draws { 0 };
        void layoutSubviews() override
        {
            ++layouts;
            if (!subviews().empty())
                subviews().front()->setFrame({ 0, 0, bounds().width() / 2, bounds().height() });
        }
        void draw(gfx::GraphicsContext&, gfx::Rect) override { ++draws; }
    };

    struct Screen {
        ui::testing::ManualMainLoop loop;
        Ref<CountingView> window = base::makeRef<CountingView>(gfx::Rect(0, 0, 20, 10));
        Compositor compositor { loop.loop(), window->layer().shared_from_this(), { 20, 10 }, 2 };
    };

    TEST(CompositorTest, ChangesCoalesceIntoOneLayoutAndOneFrame)
    {
        Screen screen;
        auto half = View::create();
        half->setBackgroundColor(gfx::Color(1, 0, 0));
        screen.window->addSubview(half);
        screen.window->setNeedsLayout();
        screen.window->setBackgroundColor(gfx::Color(0, 0, 1));
        screen.window->setNeedsDisplay();
        EXPECT_EQ(screen.compositor.frameCount(), 0u);
        screen.loop.runUntilIdle();
        EXPECT_EQ(screen.compositor.frameCount(), 1u);
        EXPECT_EQ(screen.window->layouts, 1);
        EXPECT_EQ(screen.window->draws, 1);
        // The frame shows the layout's result, at the screen's scale.
        auto frame = screen.compositor.frameBuffer()->makeImage();
        EXPECT_EQ(frame->pixelSize(), gfx::IntSize(40, 20));
        EXPECT_EQ(ui::testing::pixelString(*frame, 5, 5), "255,0,0,255");
        EXPECT_EQ(ui::testing::pixelString(*frame, 35, 5), "0,0,255,255");
        // Nothing changed: no more frames.
        screen.loop.advance(1);
        EXPECT_EQ(screen.compositor.frameCount(), 1u);
    }

    TEST(CompositorTest, AtMostOneFramePerFrameInterval)
    {
        Screen screen;
        screen.loop.runUntilIdle();
        ASSERT_EQ(screen.compositor.frameCount(), 1u);
        screen.window->setAlpha(0.5);
        screen.window->setAlpha(0.6);
        screen.loop.runUntilIdle();
        EXPECT_EQ(screen.compositor.frameCount(), 1u);
        EXPECT_TRUE(screen.compositor.hasPendingFrame());
        screen.loop.advance(Compositor::kFrameInterval);
        EXPECT_EQ(screen.compositor.frameCount(), 2u);
    }

    TEST(CompositorTest, FramesKeepComingWhileAnimationsRun)
    {
        Screen screen;
        screen.loop.runUntilIdle();
        View::animate(0.5, [&] { screen.window->setAlpha(0); });
        screen.loop.advance(0.5);
        auto framesDuringAnimation = screen.compositor.frameCount();
        // About one frame per sixtieth of a second.
        EXPECT_GE(framesDuringAnimation, 29u);
        EXPECT_LE(framesDuringAnimation, 33u);
        screen.loop.advance(1);
        EXPECT_LE(screen.compositor.frameCount(), framesDuringAnimation + 1);
    }

    TEST(CompositorTest, SnapshotRendersPendingChangesFirst)
    {
        Screen screen;
        screen.window->setBackgroundColor(gfx::Color(0, 1, 0));
        auto image = screen.compositor.snapshot();
        ASSERT_TRUE(image);
        EXPECT_EQ(ui::testing::pixelString(*image, 1, 1), "0,255,0,255");
        EXPECT_FALSE(screen.compositor.hasPendingFrame());
    }

} // namespace
} // namespace ui
