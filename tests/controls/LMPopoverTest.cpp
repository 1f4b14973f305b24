/*
 * Shows popovers in a 375 by 667 container view and checks where they land, what they draw, when
 * their callbacks fire and what a dismissal leaves behind. The fixture puts the container on
 * screen, and the tests move time on with host->advance, so a show or a dismissal must be given
 * its time before its end state is read. Expected frames follow from the sizes of container and
 * content plus the arrow, which by default adds 10 points on the side facing the point.
 */
#include "controls/LMPopover.h"

#include <cmath>

#include "ControlsTestSupport.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/ViewController.h"
#include "tests/support/ViewById.h"

namespace controls::testing {
namespace {

    using testing_support::viewById;

    class LMPopoverTest : public ControlsTest {
    protected:
        LMPopoverTest()
        {
            container = ui::View::create({ 0, 0, 375, 667 });
            showView(container);
        }

        Ref<ui::View> content(double width = 100, double height = 50)
        {
            return ui::View::create({ 0, 0, width, height });
        }

        // One list takes all four callbacks, so a comparison checks their order and that none ran
        // twice.
        std::vector<std::string> events;
        Ref<LMPopover> popoverRecording(std::vector<PopoverOption> options = {})
        {
            // The will handlers are set after creation but before any show, because willShow is
            // recorded during the show call itself. All four write into the fixture, so it must
            // outlive the popover's animations.
            auto popover = LMPopover::create(
                std::move(options), [this] { events.push_back("didShow"); },
                [this] { events.push_back("didDismiss"); });
            popover->setWillShowHandlerForTesting([this] { events.push_back("willShow"); });
            popover->setWillDismissHandlerForTesting([this] { events.push_back("willDismiss"); });
            return popover;
        }

        Ref<ui::View> container;
    };

    TEST_F(LMPopoverTest, ShownAtAPointWithDefaults)
    {
        auto popover = popoverRecording();
        popover->show(content(200, 100), { 187.5, 300 }, *container);
        // The arrow tip goes on the point: x is 187.5 - 200 / 2 = 87.5, and the height is the
        // content's 100 plus the 10-point arrow.
        EXPECT_EQ(popover->frame(), (gfx::Rect { 87.5, 300, 200, 110 }));
        // The anchor is the point as a fraction of the frame, (187.5 - 87.5) / 200 = 0.5 across
        // and 0 down, so scaling starts from the arrow tip.
        EXPECT_EQ(popover->layer().anchorPoint(), (gfx::Point { 0.5, 0 }));
        EXPECT_EQ(popover->contentView()->frame(), (gfx::Rect { 0, 10, 200, 100 }));
        auto& overlay = viewById(*container, "blackOverlay");
        EXPECT_EQ(overlay.backgroundColor(), gfx::Color::fromWhite(0, 0.2));
        EXPECT_EQ(events, (std::vector<std::string> { "willShow" }));
        host->advance(0.2);
        EXPECT_NEAR(overlay.layer().presentation().opacity, 1, 1e-6);
        host->advance(0.5);
        EXPECT_EQ(events, (std::vector<std::string> { "willShow", "didShow" }));
        EXPECT_EQ(popover->transform(), gfx::AffineTransform());
    }

    TEST_F(LMPopoverTest, FramePerSideAndSideways)
    {
        // Left and right put the arrow into the width: for left, x is 200 - 110 = 90 and y is 300
        // - 50 / 2 = 275. For down at x 5, centring would give -45, so the frame is moved to 20
        // and the anchor becomes (5 - 20) / 100 = -0.15. Content 400 wide cannot keep that margin
        // and starts at 0, with the anchor at 5 / 400 = 0.0125.
        struct Case {
            const char* name;
            PopoverType side;
            gfx::Point point;
            double width;
            gfx::Rect frame;
            gfx::Point anchor;
        } cases[] = {
            { "up: bottom edge on the point", PopoverType::up, { 187.5, 300 }, 100, { 137.5, 190, 100, 110 },
                { 0.5, 1 } },
            { "left: right edge on the point", PopoverType::left, { 200, 300 }, 100, { 90, 275, 110, 50 }, { 1, 0.5 } },
            { "right: left edge on the point", PopoverType::right, { 200, 300 }, 100, { 200, 275, 110, 50 },
                { 0, 0.5 } },
            { "down near the left edge shifts to sideEdge", PopoverType::down, { 5, 300 }, 100, { 20, 300, 100, 60 },
                { -0.15, 0 } },
            { "as wide as the container is shifted only to its edge", PopoverType::down, { 5, 300 }, 400,
                { 0, 300, 400, 60 }, { 0.0125, 0 } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto popover = LMPopover::create({ { PopoverOption::Kind::type, c.side } });
            double height = c.side == PopoverType::up ? 100 : 50;
            popover->show(content(c.width, height), c.point, *container);
            auto frame = popover->frame();
            EXPECT_NEAR(frame.origin.x, c.frame.origin.x, 1e-9);
            EXPECT_NEAR(frame.origin.y, c.frame.origin.y, 1e-9);
            EXPECT_NEAR(frame.size.width, c.frame.size.width, 1e-9);
            EXPECT_NEAR(frame.size.height, c.frame.size.height, 1e-9);
            EXPECT_NEAR(popover->layer().anchorPoint().x, c.anchor.x, 1e-9);
            EXPECT_NEAR(popover->layer().anchorPoint().y, c.anchor.y, 1e-9);
            // The cases share one container, so each popover is taken down and its animation run
            // out before the next show.
            popover->dismiss();
            host->advance(0.4);
        }
    }

    // Held off the container's edges, the popover's outline reads where the point lies against its frame: past
    // the right edge the top-right corner is given up; near the left edge the arrow leans off the corner arc.
    TEST_F(LMPopoverTest, OutlineOfAPointNearTheContainersEdge)
    {
        // At x 365 the frame's right edge stops at 375 - 20 = 355, so it starts at 255 and the tip
        // reads 110, past the width of 100. At x 25 the frame starts at 20 and the tip reads 5;
        // half the 16-point arrow further on is its foot at 13. The corner radius of 6 gives 94,
        // 54 and 16 from the edges at 100, 60 and 10.
        struct Case {
            const char* name;
            gfx::Point point;
            std::vector<gfx::Point> points;
            size_t corners;
        } cases[] = {
            { "10 points from the right edge", { 365, 300 },
                { { 110, 0 }, { 100, 16 }, { 100, 10 }, { 100, 54 }, { 6, 60 }, { 0, 16 }, { 92, 10 } }, 3 },
            { "25 points from the left edge", { 25, 300 },
                { { 5, 0 }, { 13, 10 }, { 94, 10 }, { 100, 54 }, { 6, 60 }, { 0, 16 } }, 4 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto popover = LMPopover::create();
            popover->show(content(100, 50), c.point, *container);
            std::vector<gfx::Point> points;
            size_t corners = 0;
            // Arcs are only counted; the other segments add their point, so the list follows the
            // outline in drawing order.
            for (const auto& segment : popover->outline()) {
                if (segment.kind == PopoverOutlineSegment::Kind::Arc)
                    ++corners;
                else
                    points.push_back(segment.point);
            }
            // This one must stop the test, because the loop below uses one index for both lists.
            ASSERT_EQ(points.size(), c.points.size());
            for (size_t i = 0; i < points.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9);
                EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9);
            }
            EXPECT_EQ(corners, c.corners);
            popover->dismiss();
            host->advance(0.4);
        }
    }

    TEST_F(LMPopoverTest, AutomaticSideFromAView)
    {
        // nearTop has 30 points above it and 667 - 70 = 597 below; lower has 400 above and 667 -
        // 440 = 227 below. In both cases the popover goes to the roomier side.
        auto nearTop = ui::View::create({ 100, 30, 80, 40 });
        auto lower = ui::View::create({ 100, 400, 80, 40 });
        container->addSubview(nearTop);
        container->addSubview(lower);
        auto popover = LMPopover::create({ { PopoverOption::Kind::type, PopoverType::automatic } });
        // The side shows in the anchor: the top edge for a popover below its point, the bottom one above it.
        popover->show(content(100, 50), *nearTop, *container);
        EXPECT_EQ(popover->layer().anchorPoint().y, 0);
        // The tip lies at the view's middle, 100 + 80 / 2 = 140, and 6 points inside the edge it
        // points at: 70 - 6 = 64 here, and 400 + 6 = 406 for the lower view.
        EXPECT_EQ(popover->arrowShowPointForTesting(), (gfx::Point { 140, 64 }));
        popover->dismiss();
        host->advance(0.4);
        auto fromLower = LMPopover::create({ { PopoverOption::Kind::type, PopoverType::automatic } });
        fromLower->show(content(100, 50), *lower, *container);
        EXPECT_EQ(fromLower->layer().anchorPoint().y, 1);
        EXPECT_EQ(fromLower->arrowShowPointForTesting(), (gfx::Point { 140, 406 }));

        // This view is never added to the container, so its place there is not known; the show
        // must still work, and the popover ends up above its point.
        auto loose = ui::View::create({ 0, 0, 10, 10 });
        auto another = LMPopover::create({ { PopoverOption::Kind::type, PopoverType::automatic } });
        another->show(content(), *loose, *container);
        EXPECT_EQ(another->layer().anchorPoint().y, 1);
    }

    TEST_F(LMPopoverTest, DownNearTheBottomIsLifted)
    {
        // The view ends at 660, which puts the tip at 654 and the end of a 60-point popover at
        // 714, below the container's 667. It is lifted until 10 points stay free.
        auto low = ui::View::create({ 100, 620, 80, 40 });
        container->addSubview(low);
        auto popover = LMPopover::create();
        popover->show(content(100, 50), *low, *container);
        EXPECT_DOUBLE_EQ(popover->frame().maxY(), 667 - 10);
    }

    TEST_F(LMPopoverTest, DialogIsCentredWithoutArrow)
    {
        auto popover = LMPopover::create();
        popover->showAsDialog(content(200, 100), *container);
        // Without an arrow the content starts at the bubble's top and the frame is the content's height.
        EXPECT_EQ(popover->contentView()->frame(), (gfx::Rect { 0, 0, 200, 100 }));
        // The frame is centred both ways: (375 - 200) / 2 = 87.5 and (667 - 100) / 2 = 283.5.
        EXPECT_EQ(popover->frame(), (gfx::Rect { 87.5, 283.5, 200, 100 }));
        EXPECT_EQ(popover->layer().anchorPoint(), (gfx::Point { 0.5, 0.5 }));
    }

    TEST_F(LMPopoverTest, OptionsApplyInOrder)
    {
        auto popover = LMPopover::create({ { PopoverOption::Kind::sideOffset, 3.0 },
            { PopoverOption::Kind::sideOffset, 20.0 }, { PopoverOption::Kind::showBlackOverlay, false },
            { PopoverOption::Kind::color, gfx::Color::black() } });
        auto target = ui::View::create({ 100, 300, 80, 40 });
        container->addSubview(target);
        popover->show(content(100, 50), *target, *container);
        // The pixel below is read after the animation has ended. The snapshot has three pixels to
        // a point, and y 355 is in the middle of the bubble, which spans 330 to 380 under the
        // arrow.
        host->advance(0.7);
        // The later offset wins: the arrow tip lies 20 above the view's bottom edge.
        EXPECT_EQ(popover->arrowShowPointForTesting(), (gfx::Point { 140, 320 }));
        EXPECT_EQ(viewById(*container, "blackOverlay").backgroundColor(), gfx::Color::clear());
        // The bubble under the clear content is filled with the option's colour.
        EXPECT_EQ(host->snapshot()->pixelAt(3 * 140, 3 * 355), (gfx::Pixel { 0, 0, 0, 255 }));
        EXPECT_EQ(popoverTypeFromRawValue(5), std::nullopt);
        EXPECT_EQ(popoverTypeFromRawValue(3), PopoverType::right);
    }

    TEST_F(LMPopoverTest, SettingsAreStoredAndUsedFromTheNextShow)
    {
        auto plain = LMPopover::create();
        EXPECT_EQ(plain->arrowSize(), (gfx::Size { 16, 10 }));
        EXPECT_EQ(plain->popoverType(), PopoverType::down);
        EXPECT_EQ(plain->blackOverlayColor(), gfx::Color::fromWhite(0, 0.2));
        EXPECT_EQ(plain->overlayBlur(), std::nullopt);
        EXPECT_TRUE(plain->dismissOnBlackOverlayTap());
        EXPECT_FALSE(plain->highlightFromView());
        EXPECT_EQ(plain->borderColor(), std::nullopt);
        EXPECT_EQ(plain->blackOverlay()->accessibilityIdentifier(), "blackOverlay");

        // Options apply in list order, so the later one of a kind wins.
        auto popover = LMPopover::create({ { PopoverOption::Kind::type, PopoverType::up },
            { PopoverOption::Kind::sideOffset, 9.0 }, { PopoverOption::Kind::type, PopoverType::left },
            { PopoverOption::Kind::borderColor, gfx::Color(1, 0, 0) } });
        EXPECT_EQ(popover->popoverType(), PopoverType::left);
        EXPECT_EQ(popover->sideOffset(), 9);
        EXPECT_EQ(popover->borderColor(), gfx::Color(1, 0, 0));

        // The setter replaces the side chosen by the options, so the show below puts the arrow on
        // top.
        popover->setPopoverType(PopoverType::down);
        popover->show(content(200, 100), { 187.5, 300 }, *container);
        host->advance(0.7);
        EXPECT_EQ(popover->frame(), (gfx::Rect { 87.5, 300, 200, 110 }));
        // Written while shown: nothing moves until the next show.
        popover->setArrowSize({ 16, 20 });
        // Time passes here so that a move started by the setter, even an animated one, would show
        // in the frame.
        host->advance(0.1);
        EXPECT_EQ(popover->frame(), (gfx::Rect { 87.5, 300, 200, 110 }));
        popover->dismiss();
        host->advance(0.4);
        popover->show(content(200, 100), { 187.5, 300 }, *container);
        host->advance(0.7);
        EXPECT_EQ(popover->frame(), (gfx::Rect { 87.5, 300, 200, 120 }));
    }

    TEST_F(LMPopoverTest, OverlayTapDismissesOnceEvenWhenTappedAgain)
    {
        // The overlay is still put into the container, in a clear colour, because dismissal by tap
        // is on by default and needs a view that catches the tap.
        auto popover = popoverRecording({ { PopoverOption::Kind::showBlackOverlay, false } });
        popover->show(content(), { 187, 100 }, *container);
        host->advance(0.7);
        auto& overlay = viewById(*container, "blackOverlay");
        EXPECT_EQ(overlay.superview(), container.get());
        host->tap({ 300, 600 });
        // A second dismissal while the first runs is ignored.
        popover->dismiss();
        host->advance(0.5);
        EXPECT_EQ(events, (std::vector<std::string> { "willShow", "didShow", "willDismiss", "didDismiss" }));
        EXPECT_EQ(popover->superview(), nullptr);
        EXPECT_EQ(overlay.superview(), nullptr);
        EXPECT_EQ(popover->transform(), gfx::AffineTransform());
        // Dismissing a popover that is no longer shown does nothing, so the list stays at four
        // events.
        popover->dismiss();
        EXPECT_EQ(events.size(), 4u);
    }

    TEST_F(LMPopoverTest, NoOverlayLetsTouchesThrough)
    {
        // With both options off the overlay is left out: viewById finds no such view and throws,
        // and a tap outside leaves the popover up.
        auto popover = LMPopover::create({ { PopoverOption::Kind::showBlackOverlay, false },
            { PopoverOption::Kind::dismissOnBlackOverlayTap, false } });
        popover->show(content(), { 187, 100 }, *container);
        host->advance(0.7);
        EXPECT_THROW(viewById(*container, "blackOverlay"), std::runtime_error);
        host->tap({ 300, 600 });
        host->advance(0.5);
        EXPECT_EQ(popover->superview(), container.get());
    }

    TEST_F(LMPopoverTest, ReuseStartsFromACleanOverlay)
    {
        auto target = ui::View::create({ 100, 300, 80, 40 });
        container->addSubview(target);
        auto popover = LMPopover::create({ { PopoverOption::Kind::overlayBlur, ui::BlurStyle::Dark } });
        popover->setHighlightFromView(true);
        // One popover is shown three times, and each showing must find one subview and two
        // sublayers. Anything a dismissal left in the overlay would make these counts grow.
        for (int showing = 0; showing < 3; ++showing) {
            popover->show(content(), *target, *container);
            host->advance(0.7);
            auto& overlay = viewById(*container, "blackOverlay");
            EXPECT_EQ(overlay.subviews().size(), 1u);
            EXPECT_EQ(overlay.layer().sublayers().size(), 2u);
            popover->dismiss();
            host->advance(0.4);
        }
    }

    TEST_F(LMPopoverTest, ZeroWidthContentScalesAboutItsCentre)
    {
        auto popover = LMPopover::create();
        // The anchor is a fraction of the frame's width, and a width of 0 has no such fraction.
        // The middle, 0.5, is used, and the origin must stay a finite number.
        popover->show(content(0, 50), { 100, 100 }, *container);
        EXPECT_EQ(popover->layer().anchorPoint(), (gfx::Point { 0.5, 0 }));
        EXPECT_TRUE(std::isfinite(popover->frame().origin.x));
    }

    TEST_F(LMPopoverTest, TheFirstFrameOfTheSpringLeavesTheRestDrawn)
    {
        // The marker spans y 600 to 660 and the popover ends at 410, so the marker's pixels show
        // whether the rest of the screen is still drawn. Pixel (30, 1890) is the point (10, 630).
        auto marker = ui::View::create({ 0, 600, 375, 60 });
        marker->setBackgroundColor(gfx::Color(1, 0, 0));
        container->addSubview(marker);
        auto popover = LMPopover::create({ { PopoverOption::Kind::showBlackOverlay, false } });
        popover->show(content(200, 100), { 187.5, 300 }, *container);
        // Rendered at the spring's start, while the popover is scaled to nothing.
        auto first = host->snapshot();
        EXPECT_EQ(first->pixelAt(30, 3 * 630), (gfx::Pixel { 255, 0, 0, 255 }));
        host->advance(0.7);
        auto shown = host->snapshot();
        EXPECT_EQ(shown->pixelAt(3 * 187, 3 * 360), (gfx::Pixel { 255, 255, 255, 255 }));
        EXPECT_EQ(shown->pixelAt(30, 3 * 630), (gfx::Pixel { 255, 0, 0, 255 }));
    }

} // namespace
} // namespace controls::testing
