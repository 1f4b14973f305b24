#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/base/MemoryArenas.h"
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
        EXPECT_TRUE(screen.compositor.hasPendingFrameForTesting());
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

    // Freed memory noted meanwhile goes back to the system once no frame has come for the idle interval, not
    // while frames come.
    TEST(CompositorTest, NotedFreedMemoryGoesBackOnceTheWindowIsIdle)
    {
        struct Case {
            const char* name;
            double animation;
            double advance;
            bool givenBack;
        };
        const double idle = Compositor::kIdleInterval;
        const Case cases[] = {
            { "quiet for the interval", 0, idle + 0.1, true },
            { "quiet for less", 0, idle - 0.1, false },
            { "frames all along", 2 * idle, 2 * idle - 0.1, false },
            { "quiet for the interval after frames", idle, 2 * idle + 0.2, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Screen screen;
            screen.loop.runUntilIdle();
            base::noteFreedMemory();
            screen.window->setAlpha(0.5);
            if (c.animation > 0)
                View::animate(c.animation, [&] { screen.window->setAlpha(0); });
            screen.loop.advance(c.advance);
            // What is still noted is given back here, so true says it was not before.
            EXPECT_EQ(base::returnNotedFreedMemory(), !c.givenBack);
        }
    }

    TEST(CompositorTest, SnapshotRendersPendingChangesFirst)
    {
        Screen screen;
        screen.window->setBackgroundColor(gfx::Color(0, 1, 0));
        auto image = screen.compositor.snapshot();
        ASSERT_TRUE(image);
        EXPECT_EQ(ui::testing::pixelString(*image, 1, 1), "0,255,0,255");
        EXPECT_FALSE(screen.compositor.hasPendingFrameForTesting());
    }

    // A view whose next drawing leaves cairo's context in an error state, as a drawing cairo cannot do does.
    class FailingDrawView : public View {
    public:
        using View::View;
        bool failsNext { false };
        void draw(gfx::GraphicsContext& context, gfx::Rect) override
        {
            if (std::exchange(failsNext, false))
                cairo_scale(context.cairo(), 0, 0);
        }
    };

    // After a frame whose drawing failed, the window still shows every change: frames must not go on drawing
    // into a context that refuses everything, whether the failure came in a whole frame or in a frame repainting
    // only what changed (drawn into a piece of its own first).
    TEST(CompositorTest, FramesAfterAFailedDrawingShowTheirChanges)
    {
        struct Case {
            const char* name;
            bool inTheFirstFrame;
            // Frames the compositor had to paint again.
            std::uint64_t repainted;
        };
        for (auto c : { Case { "the first frame", true, 1 }, Case { "a frame of changes", false, 0 } }) {
            SCOPED_TRACE(c.name);
            Screen screen;
            auto failing = base::makeRef<FailingDrawView>(gfx::Rect(0, 0, 10, 10));
            screen.window->addSubview(failing);
            screen.window->setBackgroundColor(gfx::Color(0, 0, 1));
            if (!c.inTheFirstFrame)
                screen.loop.runUntilIdle();
            failing->failsNext = true;
            failing->setNeedsDisplay();
            screen.loop.advance(1);
            ASSERT_TRUE(screen.compositor.frameBuffer());
            EXPECT_EQ(ui::testing::pixelString(*screen.compositor.frameBuffer()->makeImage(), 35, 5), "0,0,255,255");
            EXPECT_EQ(screen.compositor.failedDrawingCountForTesting(), c.repainted);
            struct Change {
                gfx::Color color;
                const char* shown;
            };
            for (auto change :
                { Change { gfx::Color(0, 1, 0), "0,255,0,255" }, Change { gfx::Color(1, 0, 0), "255,0,0,255" } }) {
                failing->setBackgroundColor(change.color);
                screen.loop.advance(1);
                ASSERT_TRUE(screen.compositor.frameBuffer());
                EXPECT_EQ(ui::testing::pixelString(*screen.compositor.frameBuffer()->makeImage(), 5, 5), change.shown);
            }
        }
    }

    // A view that counts its layouts and may do more while laying out.
    class LayoutProbe : public View {
    public:
        using View::View;
        int layouts { 0 };
        std::function<void()> duringLayout;
        void layoutSubviews() override
        {
            ++layouts;
            if (auto then = std::exchange(duringLayout, nullptr))
                then();
        }
    };

    TEST(CompositorTest, AFrameLaysOutEveryViewThatAskedAndNoOther)
    {
        Screen screen;
        auto make = [](View& parent) {
            auto view = base::makeRef<LayoutProbe>(gfx::Rect(0, 0, 4, 4));
            parent.addSubview(view);
            return view;
        };
        auto left = make(*screen.window);
        auto deep = make(*make(*left));
        auto right = make(*screen.window);
        screen.loop.runUntilIdle();
        auto layouts = [&] { return std::vector { left->layouts, deep->layouts, right->layouts }; };
        auto frame = [&] {
            screen.loop.advance(1);
            return layouts();
        };
        ASSERT_EQ(layouts(), (std::vector { 1, 1, 1 }));

        // Deep in one branch.
        deep->setNeedsLayout();
        EXPECT_EQ(frame(), (std::vector { 1, 2, 1 }));
        // Asked before it joined the tree.
        auto late = base::makeRef<LayoutProbe>(gfx::Rect(0, 0, 4, 4));
        late->setNeedsLayout();
        late->layoutIfNeeded();
        late->setNeedsLayout();
        right->addSubview(late);
        frame();
        EXPECT_EQ(late->layouts, 2);
        // Asked by a layout for a view the frame's walk has passed: the same frame lays it out.
        right->duringLayout = [&] { deep->setNeedsLayout(); };
        right->setNeedsLayout();
        EXPECT_EQ(frame(), (std::vector { 1, 3, 2 }));
        // A view asking on every layout of its own is laid out twice in a frame, and the frames stop.
        std::function<void()> again = [&] {
            right->setNeedsLayout();
            right->duringLayout = again;
        };
        right->duringLayout = again;
        right->setNeedsLayout();
        auto frames = screen.compositor.frameCount();
        EXPECT_EQ(frame(), (std::vector { 1, 3, 4 }));
        EXPECT_EQ(screen.compositor.frameCount(), frames + 1);
        right->duringLayout = nullptr;
        right->setNeedsLayout();
        frame();
        // Asked by a layout for a view the walk has yet to reach: the same frame lays it out.
        left->duringLayout = [&] { right->setNeedsLayout(); };
        left->setNeedsLayout();
        EXPECT_EQ(frame(), (std::vector { 2, 3, 6 }));
        // Laid out ahead of the frame by its own request: the frame has nothing left to do there.
        deep->setNeedsLayout();
        deep->layoutIfNeeded();
        EXPECT_EQ(frame(), (std::vector { 2, 4, 6 }));
    }

    // A frame asks which layers still animate, to draw them and to know whether another frame is due. Those walks go
    // down the branches holding animations only: a window of many still views (a design of many GIFs, which change
    // their pictures on timers) costs them no more than one of a few, with or without an animation running.
    TEST(CompositorTest, WalksForAnimationsStayOffStillViews)
    {
        struct Case {
            const char* name;
            bool animating;
        };
        for (const Case& c :
            { Case { "a fade running", true }, Case { "a picture changing, nothing animating", false } }) {
            SCOPED_TRACE(c.name);
            auto visitsInAFrame = [&](int stillViews) {
                Screen screen;
                for (int index = 0; index < stillViews; ++index) {
                    auto still = View::create(gfx::Rect(index % 20, 0, 1, 1));
                    still->addSubview(View::create(gfx::Rect(0, 0, 1, 1)));
                    screen.window->addSubview(still);
                }
                auto changing = View::create(gfx::Rect(2, 2, 4, 4));
                changing->addSubview(View::create(gfx::Rect(0, 0, 2, 2)));
                screen.window->insertSubview(changing, 0);
                screen.loop.runUntilIdle();
                if (c.animating)
                    View::animate(10, [&] { changing->setAlpha(0); });
                screen.loop.advance(0.5);
                changing->setBackgroundColor(gfx::Color(1, 0, 0));
                auto visits = Layer::animationWalkVisits.watch();
                auto frames = screen.compositor.frameCount();
                screen.loop.advance(Compositor::kFrameInterval);
                EXPECT_EQ(screen.compositor.frameCount(), frames + 1);
                return visits.count();
            };
            auto few = visitsInAFrame(10);
            EXPECT_EQ(visitsInAFrame(1000), few);
        }
    }

} // namespace
} // namespace ui
