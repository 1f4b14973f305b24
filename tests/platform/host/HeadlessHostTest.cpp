#include "platform/host/HeadlessHost.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "tests/platform/host/HostTestSupport.h"

namespace host::testing {
namespace {

    class HeadlessHostSnapshotTest : public HostTest {
    protected:
        HeadlessHostSnapshotTest()
        {
            auto shown = base::makeRef<ui::Window>(ui::Screen::main().bounds());
            shown->setBackgroundColor(gfx::Color::white());
            shown->makeKeyAndVisible();
            start(shown);
        }
    };

    TEST_F(HeadlessHostSnapshotTest, DrawsOnlyTheFramesStillOwed)
    {
        host->snapshot();
        auto drawn = host->compositor().frameCount();
        ASSERT_GT(drawn, 0u);

        // Nothing changed: the last frame is the picture.
        host->snapshot();
        EXPECT_EQ(host->compositor().frameCount(), drawn);

        // A change draws exactly one new frame, and the picture shows it.
        window->setBackgroundColor(gfx::Color::black());
        auto image = host->snapshot();
        EXPECT_EQ(host->compositor().frameCount(), drawn + 1);
        EXPECT_EQ(image->pixelAt(10, 10).r, 0);
    }

    // Frames that do not wait for the workers go on while a worker task runs, as a window's do; the task's answer
    // comes on the first frame after it ends.
    TEST_F(HeadlessHostSnapshotTest, FramesGoOnWhileWorkersRunWhenTheyNeedNotWait)
    {
        struct Gate {
            std::mutex mutex;
            std::condition_variable opened;
            bool open = false;
        };
        auto gate = std::make_shared<Gate>();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        base::DispatchQueue::global().async([gate, answered] {
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
            base::DispatchQueue::main().async([answered] { *answered = true; });
        });
        host->setFramesWaitForWorkersForTesting(false);
        auto drawn = host->compositor().frameCount();
        window->setBackgroundColor(gfx::Color::black());
        host->advance(HeadlessHost::kStep * 3);
        EXPECT_GT(host->compositor().frameCount(), drawn) << "frames went on";
        EXPECT_FALSE(*answered);
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
        host->setFramesWaitForWorkersForTesting(true);
        host->advance(HeadlessHost::kStep);
        EXPECT_TRUE(*answered);
        EXPECT_TRUE(host->takeFrameWorkFailure().hasValue());
    }

    // A view that counts its layout passes.
    class CountingView : public ui::View {
    public:
        using ui::View::View;
        void layoutSubviews() override
        {
            ui::View::layoutSubviews();
            ++layouts;
        }
        int layouts { 0 };
    };

    class PaintOnlyLookedAtTest : public HostTest {
    protected:
        // What a test looks at after each step, painting every frame or only those looked at.
        std::vector<std::vector<gfx::Pixel>> play(bool paintOnlyLookedAt)
        {
            auto shown = base::makeRef<ui::Window>(ui::Screen::main().bounds());
            shown->setBackgroundColor(gfx::Color::white());
            shown->makeKeyAndVisible();
            start(shown);
            host->compositor().setPaintsOnlyWhenLooked(paintOnlyLookedAt);

            auto card = ui::View::create({ 20, 40, 120, 80 });
            card->setBackgroundColor(gfx::Color { 0.9, 0.2, 0.1, 1 });
            card->layer().setCornerRadius(12);
            card->layer().setShadowColor(gfx::Color::black());
            card->layer().setShadowOpacity(0.5);
            card->layer().setShadowRadius(8);
            card->layer().setShadowOffset({ 4, 6 });
            shown->addSubview(card);
            auto group = ui::View::create({ 40, 300, 200, 200 });
            auto inner = ui::View::create({ 20, 20, 60, 60 });
            inner->setBackgroundColor(gfx::Color { 0.1, 0.4, 0.9, 1 });
            group->addSubview(inner);
            shown->addSubview(group);

            std::vector<std::function<void()>> steps = {
                [] {},
                // Looked at halfway through a move and after it.
                [&] { ui::View::animate(0.5, [&] {
                          card->setFrame({ 200, 120, 120, 80 });
                      }); },
                [] {},
                // A fade of a group whose sublayer moves at once; a view that comes and goes between looks.
                [&] {
                    ui::View::animate(0.3, [&] { group->setAlpha(0.4); });
                    inner->setFrame({ 100, 90, 60, 60 });
                    auto passing = ui::View::create({ 10, 600, 300, 100 });
                    passing->setBackgroundColor(gfx::Color::black());
                    shown->addSubview(passing);
                    host->advance(0.1);
                    passing->removeFromSuperview();
                },
                // A change inside the shadow caster, then its colour, several frames before a look.
                [&] {
                    card->setBackgroundColor(gfx::Color { 0.2, 0.8, 0.3, 1 });
                    host->advance(0.05);
                    card->layer().setShadowOffset({ -6, 2 });
                },
                [&] { card->removeFromSuperview(); },
            };
            std::vector<std::vector<gfx::Pixel>> looks;
            for (auto& step : steps) {
                step();
                host->advance(0.2);
                looks.push_back(pixels(*host->snapshot()));
            }
            return looks;
        }

        static std::vector<gfx::Pixel> pixels(const gfx::Image& image)
        {
            std::vector<gfx::Pixel> all;
            auto size = image.pixelSize();
            for (int y = 0; y < size.height; y += 3) {
                for (int x = 0; x < size.width; x += 3)
                    all.push_back(image.pixelAt(x, y));
            }
            return all;
        }
    };

    TEST_F(PaintOnlyLookedAtTest, LooksTheSameAsPaintingEveryFrame)
    {
        auto everyFrame = play(false);
        auto onlyLookedAt = play(true);
        ASSERT_EQ(everyFrame.size(), onlyLookedAt.size());
        for (size_t look = 0; look < everyFrame.size(); ++look)
            EXPECT_TRUE(everyFrame[look] == onlyLookedAt[look]) << "look " << look;
        EXPECT_TRUE(everyFrame[1] != everyFrame[2]) << "the move was looked at on its way";
    }

    TEST_F(PaintOnlyLookedAtTest, FramesStillLayOutAndPaintWhenLookedAt)
    {
        auto shown = base::makeRef<ui::Window>(ui::Screen::main().bounds());
        shown->setBackgroundColor(gfx::Color::white());
        shown->makeKeyAndVisible();
        start(shown);
        host->compositor().setPaintsOnlyWhenLooked(true);
        auto view = base::makeRef<CountingView>(gfx::Rect { 0, 0, 100, 100 });
        shown->addSubview(view);
        host->snapshot();
        auto painted = host->compositor().paintedFrameCountForTesting();
        auto frames = host->compositor().frameCount();

        // An animation asks for frames all along; they lay out but paint nothing until looked at.
        ui::View::animate(1.0, [&] { view->setAlpha(0.5); });
        view->setNeedsLayout();
        int layouts = view->layouts;
        host->advance(0.5);
        EXPECT_GT(view->layouts, layouts) << "a frame laid the view out";
        EXPECT_GE(host->compositor().frameCount(), frames + 20);
        EXPECT_EQ(host->compositor().paintedFrameCountForTesting(), painted);

        // The end of a step paints the frame owed, once.
        host->paintOwedFrame();
        host->paintOwedFrame();
        EXPECT_EQ(host->compositor().paintedFrameCountForTesting(), painted + 1);

        // Past the animation's end, a look paints its last frame, and only once.
        host->advance(0.6);
        EXPECT_EQ(host->compositor().paintedFrameCountForTesting(), painted + 1);
        host->snapshot();
        host->snapshot();
        EXPECT_EQ(host->compositor().paintedFrameCountForTesting(), painted + 2);
    }

} // namespace
} // namespace host::testing
