/*
 * Drives the one shared HUD through its static calls and checks what a user would notice: who gets
 * the touches and Escape, when it goes away and which pixels are repainted. The fixture puts a
 * button over the whole window and counts its taps, so a touch that gets past the HUD is seen.
 * Time moves only when a test advances the loop, which lets it stop in the middle of a fade or
 * just before a timer. The HUD and its defaults outlive a test, so the constructor sets the
 * defaults and the destructor dismisses the HUD.
 */
#include "platform/kit/ProgressHud.h"

#include <gtest/gtest.h>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using kit::ProgressHud;
using kit::ProgressHudMaskType;

// The launch defaults, a visible window and a button under the middle of the screen, where the HUD's box is.
class ProgressHudTest : public ui::testing::ScreenTest {
protected:
    ProgressHudTest()
    {
        // Tests below change the mask type for the whole process, so it is set afresh for each
        // one.
        ProgressHud::setDefaultMaskType(ProgressHudMaskType::Black);
        ProgressHud::setDefaultAnimationType(kit::ProgressHudAnimationType::Flat);
        ProgressHud::setDefaultStyle(kit::ProgressHudStyle::Dark);
        auto root = make("root");
        show(root);
        gfx::Rect b = window->bounds();
        button = ui::Button::create(ui::ButtonType::Custom, { 0, 0, b.width(), b.height() });
        button->addAction([this](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
        root->view().addSubview(button);
    }

    ~ProgressHudTest() override
    {
        ProgressHud::dismiss();
        // Long enough for the fade to end, so the next test starts with no HUD.
        loop.advance(1);
    }

    gfx::Point middle() const { return { window->bounds().midX(), window->bounds().midY() }; }

    Ref<ui::Button> button;
    int taps { 0 };
};

TEST_F(ProgressHudTest, CoverSwallowsTouchesOnlyWhileShown)
{
    struct Case {
        ProgressHudMaskType mask;
        int tapsWhileShown;
    } cases[]
        = { { ProgressHudMaskType::Black, 0 }, { ProgressHudMaskType::Clear, 0 }, { ProgressHudMaskType::None, 1 } };
    ui::testing::TouchDriver touches(loop, *window);
    for (auto c : cases) {
        SCOPED_TRACE(int(c.mask));
        ProgressHud::setDefaultMaskType(c.mask);
        taps = 0;
        ProgressHud::showWithStatus("Saving...");
        loop.advance(0.5);
        ASSERT_TRUE(ProgressHud::isVisible());
        // It hangs on the window itself, not on the root screen's view.
        EXPECT_EQ(ProgressHud::current()->superview(), window.get());
        EXPECT_EQ(ProgressHud::current()->status(), "Saving...");
        touches.tap(middle());
        EXPECT_EQ(taps, c.tapsWhileShown);

        ProgressHud::dismiss();
        loop.advance(1);
        EXPECT_EQ(ProgressHud::current(), nullptr);
        touches.tap(middle());
        // The same tap now reaches the button in each case: the count goes from 0 to 1 under a
        // cover and from 1 to 2 without one.
        EXPECT_EQ(taps, c.tapsWhileShown + 1);
    }
}

TEST_F(ProgressHudTest, DismissIsIdempotentAndAShowingDuringTheFadeKeepsTheHud)
{
    // With no HUD up, dismissing does nothing and creates none.
    ProgressHud::dismiss();
    EXPECT_EQ(ProgressHud::current(), nullptr);

    ProgressHud::show();
    ProgressHud::dismiss();
    ProgressHud::dismiss();
    // Two states differ here: isVisible() turns false as soon as the HUD is dismissed, while
    // current() keeps returning it until the fade is over.
    EXPECT_FALSE(ProgressHud::isVisible());
    ASSERT_NE(ProgressHud::current(), nullptr) << "still fading out";
    loop.advance(1);
    EXPECT_EQ(ProgressHud::current(), nullptr);

    ProgressHud::show();
    loop.advance(0.5);
    ProgressHud::dismiss();
    loop.advance(ProgressHud::kFadeDuration / 2);
    // Showing again halfway through the fade has to call off the removal that was under way. If it
    // did not, the HUD would be gone after the second that follows.
    ProgressHud::showWithStatus("again");
    loop.advance(1);
    ASSERT_TRUE(ProgressHud::isVisible());
    EXPECT_EQ(ProgressHud::current()->status(), "again");
}

TEST_F(ProgressHudTest, MarksDismissThemselvesAndProgressIsClamped)
{
    ProgressHud::showSuccess("Done");
    ASSERT_TRUE(ProgressHud::isVisible());
    EXPECT_EQ(ProgressHud::current()->kind(), ProgressHud::Kind::Success);
    // A tenth of a second before its time is up the mark still shows. The next advance goes 0.9
    // seconds past it, which covers the fade as well.
    loop.advance(ProgressHud::kMarkDuration - 0.1);
    EXPECT_TRUE(ProgressHud::isVisible());
    loop.advance(1);
    EXPECT_EQ(ProgressHud::current(), nullptr);

    // A spinner shown after a mark is not dismissed by the mark's timer.
    ProgressHud::showError();
    ProgressHud::show();
    loop.advance(ProgressHud::kMarkDuration + 1);
    EXPECT_TRUE(ProgressHud::isVisible());

    ProgressHud::showProgress(1.7);
    EXPECT_DOUBLE_EQ(ProgressHud::current()->progress(), 1);
    // NaN fails every comparison, so a plain clamp between 0 and 1 would let it through. It has to
    // be caught separately and counts as 0.
    ProgressHud::showProgress(NAN);
    EXPECT_DOUBLE_EQ(ProgressHud::current()->progress(), 0);
}

// Work shown behind the HUD may offer a Cancel: its button sits in the box, takes the tap even where the HUD lets
// touches through, and Escape before the screen under the HUD does, runs the newest offer's action and goes with
// the offer.
TEST_F(ProgressHudTest, ACancelOfferShowsAButtonThatEndsTheWork)
{
    ui::testing::TouchDriver touches(loop, *window);
    // The screen under the HUD: Escape is its full-screen button.
    button->superview()->setEscapeButton(button);
    for (auto mask : { ProgressHudMaskType::Black, ProgressHudMaskType::None }) {
        SCOPED_TRACE(int(mask));
        ProgressHud::setDefaultMaskType(mask);
        taps = 0;
        int older = 0;
        int newer = 0;
        ProgressHud::showWithStatus("Processing...");
        // An offer lasts as long as its returned handle is held. Two are held at once to see which
        // one the button serves.
        auto first = ProgressHud::offerCancel([&] { ++older; });
        auto second = ProgressHud::offerCancel([&] { ++newer; });
        loop.advance(0.5);
        ASSERT_TRUE(ProgressHud::isCancelOfferedForTesting());
        auto* hud = ProgressHud::current();
        // The Cancel button's frame is only valid after layout, and the tap below is aimed by it.
        hud->layoutIfNeeded();
        ui::View* cancel = nullptr;
        for (auto& child : hud->subviews()) {
            if (child->accessibilityIdentifier() == "progressHudCancel")
                cancel = child.get();
        }
        ASSERT_TRUE(cancel);
        // This frame is in the HUD's coordinates and is used unconverted for a tap in the window.
        // That works as long as the HUD starts at the window's origin.
        gfx::Rect frame = cancel->frame();
        EXPECT_TRUE(hud->boxFrameForTesting().contains(frame));
        EXPECT_GT(frame.minY(), hud->frame().midY()) << "under the spinner and status";

        touches.tap({ frame.midX(), frame.midY() });
        EXPECT_EQ(newer, 1);
        EXPECT_EQ(older, 0);
        EXPECT_EQ(taps, 0) << "the tap went to Cancel, not through";
        EXPECT_TRUE(window->sendKeyEvent(ui::KeyEvent(ui::Key::Escape)));
        // Using an offer does not use it up: the tap made it 1 and Escape makes it 2.
        EXPECT_EQ(newer, 2);
        EXPECT_EQ(taps, 0) << "Escape went to Cancel, not to the screen under the HUD";

        // Updates of the HUD keep the offer; the offer's end takes the button.
        ProgressHud::showProgress(0.5, "50% Complete");
        EXPECT_TRUE(ProgressHud::isCancelOfferedForTesting());
        second.reset();
        first.reset();
        EXPECT_FALSE(ProgressHud::isCancelOfferedForTesting());
        EXPECT_TRUE(window->sendKeyEvent(ui::KeyEvent(ui::Key::Escape)));
        EXPECT_EQ(taps, 1) << "without an offer Escape is the screen's";
        EXPECT_EQ(newer, 2);
        ProgressHud::dismiss();
        loop.advance(1);
    }
}

// Frames of the HUD fading in over a screen, its spinner turning, then growing for a status and a Cancel: each
// frame is the plain repaint's, and without a cover only the box's room is repainted, not the window.
TEST_F(ProgressHudTest, FramesMatchThePlainRepaintAndACoverlessHudRepaintsOnlyItsBox)
{
    struct Case {
        ProgressHudMaskType mask;
        bool boxOnly;
    } cases[] = { { ProgressHudMaskType::None, true }, { ProgressHudMaskType::Black, false } };
    gfx::Size size = window->bounds().size;
    // Draws the whole layer tree from scratch at the loop's present time, so the spinner stands at
    // the same angle as in the compositor's frame.
    auto repaint = [&] { return ui::testing::plainRepaint(window->layer(), size, 1, loop.now()); };
    button->setBackgroundColor(gfx::Color(0.2, 0.5, 0.8));
    for (auto c : cases) {
        SCOPED_TRACE(int(c.mask));
        ProgressHud::setDefaultMaskType(c.mask);
        ui::Compositor compositor(loop.loop(), window->layer().shared_from_this(), size, 1);
        // The first frame is drawn before the HUD appears, so the damage checked later comes from
        // the HUD and not from the screen's first painting.
        compositor.renderFrame();
        ProgressHud::show();
        auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            compositor.renderFrame();
            // Compared inside EXPECT_TRUE so that a mismatch does not print two whole frames of
            // bytes.
            EXPECT_TRUE(
                ui::testing::pixelBytes(*compositor.frameBuffer()->makeImage()) == ui::testing::pixelBytes(*repaint()));
            gfx::Rect box = ProgressHud::current()->boxFrameForTesting();
            for (auto rect : compositor.lastDamage()) {
                if (c.boxOnly) {
                    // The box is widened by 4 points on each side before the test. With a cover
                    // the whole window changes as it fades, so no limit is checked there.
                    EXPECT_TRUE(box.insetBy(-4, -4).contains(rect.toRect())) << rect.x << "," << rect.y;
                }
            }
        };
        // Six quarters make one and a half fades, so the last frames are taken when only the
        // spinner still moves.
        for (int frame = 0; frame < 6; ++frame) {
            loop.advance(ProgressHud::kFadeDuration / 4);
            check("fading in");
        }
        gfx::Rect small = ProgressHud::current()->boxFrameForTesting();
        ProgressHud::showWithStatus("Saving the project and the picture...");
        auto offer = ProgressHud::offerCancel([] {});
        loop.advance(0.02);
        check("grown");
        EXPECT_GT(ProgressHud::current()->boxFrameForTesting().size.height, small.size.height);
        // Both the offer and the status have to go for the box to shrink: show() replaces the
        // status but would keep the offer.
        offer.reset();
        ProgressHud::show();
        loop.advance(0.02);
        check("shrunk");
        ProgressHud::dismiss();
        loop.advance(1);
        compositor.renderFrame();
        EXPECT_TRUE(
            ui::testing::pixelBytes(*compositor.frameBuffer()->makeImage()) == ui::testing::pixelBytes(*repaint()))
            << "gone";
    }
}

TEST_F(ProgressHudTest, NothingShowsWithoutAKeyWindow)
{
    // With the window released and the application reset there is no key window left to hold the
    // HUD, so show() has no effect.
    window = nullptr;
    ui::Application::shared().reset();
    ProgressHud::show();
    EXPECT_FALSE(ProgressHud::isVisible());
}

} // namespace
