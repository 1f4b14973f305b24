/*
 * Exercises the colour dialog from both sides: as an object whose selected colour is set and
 * observed in code, and as a presented popover whose slider and hex field are worked like a user
 * would. The fixture shows a root screen with a button to anchor to. Tests collect what observers
 * hear in local vectors, so the lambdas hold references to the test body's stack. One subscription
 * slot is shared through a free function rather than owned by the fixture, which is why it is
 * emptied after each test.
 */
#include "platform/kit/ColorDialog.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using kit::ColorDialog;
using kit::ColorSubscription;

class ColorDialogTest : public ui::testing::ScreenTest {
protected:
    ColorDialogTest()
    {
        root = make("root");
        show(root);
        button = ui::Button::create(ui::ButtonType::System, { 40, 300, 44, 44 });
        root->view().addSubview(button);
    }

    // A subscription left in the shared slot would keep a lambda that refers to vectors of a
    // finished test, so the slot is cancelled here even when a test stops early on a failed
    // ASSERT.
    ~ColorDialogTest() override { kit::systemColorPickerSubscription().cancel(); }

    Ref<ui::testing::RecordingController> root;
    Ref<ui::Button> button;
};

TEST_F(ColorDialogTest, ObserverHearsTheCurrentColourAtOnceThenEachChangeUntilCancelled)
{
    auto dialog = ColorDialog::create(gfx::Color(1, 0, 0, 0.5));
    std::vector<gfx::Color> heard;
    // Subscribing calls the lambda before returning, so one colour has been heard before any
    // setter runs.
    auto subscription = dialog->observeSelectedColor([&](gfx::Color color) { heard.push_back(color); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], gfx::Color(1, 0, 0, 0.5));

    dialog->setSelectedColor(gfx::Color(0, 0, 1));
    // The same blue twice: the first call is reported, the second compares equal to the held
    // colour and adds nothing, leaving two entries.
    dialog->setSelectedColor(gfx::Color(0, 0, 1));
    ASSERT_EQ(heard.size(), 2u) << "an unchanged colour is not reported again";
    EXPECT_EQ(heard[1], gfx::Color(0, 0, 1));

    subscription.cancel();
    dialog->setSelectedColor(gfx::Color(0, 1, 0));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(dialog->observerCount(), 0u);
}

TEST_F(ColorDialogTest, TheSharedSlotEndsTheSubscriptionItHeldBefore)
{
    std::vector<int> heardBy;
    auto first = ColorDialog::create();
    kit::systemColorPickerSubscription() = first->observeSelectedColor([&](gfx::Color) { heardBy.push_back(1); });
    auto second = ColorDialog::create();
    // Assigning over an active subscription must end the old one. Each subscribe reports at once,
    // so the list reads 1, 2 before any colour is changed.
    kit::systemColorPickerSubscription() = second->observeSelectedColor([&](gfx::Color) { heardBy.push_back(2); });
    EXPECT_EQ(heardBy, (std::vector<int> { 1, 2 }));

    // The first dialog changes with nobody listening; only the second dialog's change adds an
    // entry, a further 2.
    first->setSelectedColor(gfx::Color(0.2, 0.3, 0.4));
    second->setSelectedColor(gfx::Color(0.2, 0.3, 0.4));
    EXPECT_EQ(heardBy, (std::vector<int> { 1, 2, 2 }));
    EXPECT_EQ(first->observerCount(), 0u);

    // The subscription may outlive its dialog.
    second = nullptr;
    // The slot still holds a subscription to the dialog whose reference was just dropped;
    // cancelling must cope with that and leave the slot inactive.
    kit::systemColorPickerSubscription().cancel();
    EXPECT_FALSE(kit::systemColorPickerSubscription().isActive());
}

TEST_F(ColorDialogTest, HexTextReadsSixDigitsWithOrWithoutHash)
{
    // An empty optional marks text that must be refused: wrong digit counts, digits outside hex,
    // and a lone hash. Upper, lower and mixed case are all accepted.
    struct Case {
        const char* text;
        std::optional<gfx::Color> expected;
    } cases[] = {
        { "FF0000", gfx::Color::fromRGBA8(255, 0, 0) },
        { "#00ff80", gfx::Color::fromRGBA8(0, 255, 128) },
        { "12AbCd", gfx::Color::fromRGBA8(0x12, 0xAB, 0xCD) },
        { "FFF", std::nullopt },
        { "#FF00000", std::nullopt },
        { "GG0000", std::nullopt },
        { "", std::nullopt },
        { "#", std::nullopt },
    };
    for (auto& c : cases) {
        // Names the failing text in the output, since all cases share one expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColorDialog::colorFromHexText(c.text), c.expected);
    }
    // The alpha of 10 leaves no trace in the text, which holds red, green and blue only, in
    // capitals and without a hash.
    EXPECT_EQ(ColorDialog::hexText(gfx::Color::fromRGBA8(0x12, 0xAB, 0xCD, 10)), "12ABCD");
    // Components outside 0 to 1 are clamped, so 2 gives FF and -1 gives 00. The 0.5 becomes 127.5,
    // which rounds up to 128, or 80 in hex.
    EXPECT_EQ(ColorDialog::hexText(gfx::Color(2, -1, 0.5)), "FF0080");
}

TEST_F(ColorDialogTest, PresentedAsAPopoverOnTheTappedButtonAndDrivenByItsControls)
{
    auto dialog = ColorDialog::create(gfx::Color::fromRGBA8(255, 0, 0));
    std::vector<gfx::Color> heard;
    auto subscription = dialog->observeSelectedColor([&](gfx::Color color) { heard.push_back(color); });
    // Anchoring comes before presenting; it already gives the dialog a popover controller with the
    // button as its source view.
    dialog->anchorTo(button);
    ASSERT_NE(dialog->popoverPresentationController(), nullptr);
    EXPECT_EQ(dialog->popoverPresentationController()->sourceView(), button.get());
    root->present(dialog, false);
    finishAnimations();
    EXPECT_EQ(root->presentedViewController(), dialog.get());
    EXPECT_EQ(dialog->hexFieldForTesting()->text(), "FF0000");

    // Dragging the opacity slider's thumb to the far left makes the colour transparent.
    ui::testing::TouchDriver touches(loop, *window);
    ui::Slider& alpha = *dialog->alphaSliderForTesting();
    gfx::Rect thumb = alpha.thumbRect();
    gfx::Point from = alpha.convertPointToView({ thumb.midX(), thumb.midY() }, nullptr);
    // The target lies 40 points beyond the slider's left edge, so the value is held at its minimum
    // and alpha can be compared with exactly 0. Both points are converted to window coordinates
    // for the touch driver.
    gfx::Point to = alpha.convertPointToView({ alpha.bounds().minX() - 40, thumb.midY() }, nullptr);
    touches.drag(from, to, 5);
    // One entry comes from subscribing, so a second proves that the drag reached the observer.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_DOUBLE_EQ(heard.back().alpha, 0);
    EXPECT_NEAR(heard.back().red, 1, 1e-9);

    // The hex field applies on end of editing and keeps the opacity; unreadable text goes back.
    dialog->hexFieldForTesting()->setText("00FF00");
    dialog->hexFieldForTesting()->sendActions(ui::ControlEvent::EditingDidEnd);
    // The fourth component is 0 because the drag left it there; six hex digits replace only the
    // other three.
    EXPECT_EQ(dialog->selectedColor(), gfx::Color::fromRGBA8(0, 255, 0, 0));
    dialog->hexFieldForTesting()->setText("nonsense");
    dialog->hexFieldForTesting()->sendActions(ui::ControlEvent::EditingDidEnd);
    EXPECT_EQ(dialog->hexFieldForTesting()->text(), "00FF00");
    // Pure green sits at 120 of 360 degrees on the hue circle, hence a third. The refused text has
    // not moved the slider.
    EXPECT_DOUBLE_EQ(dialog->hueSliderForTesting()->value(), 1.0 / 3);
}

TEST_F(ColorDialogTest, WithoutAlphaSupportColoursAreOpaque)
{
    auto dialog = ColorDialog::create(gfx::Color(0, 0, 1, 0.3));
    // Switching alpha off also changes the colour already held, from 0.3 to 1, not just colours
    // set later.
    dialog->setSupportsAlpha(false);
    EXPECT_DOUBLE_EQ(dialog->selectedColor().alpha, 1);
    dialog->setSelectedColor(gfx::Color(1, 1, 0, 0.2));
    EXPECT_DOUBLE_EQ(dialog->selectedColor().alpha, 1);
    // This dialog is never presented, so its view is loaded by hand before the slider is examined.
    dialog->loadViewIfNeeded();
    EXPECT_TRUE(dialog->alphaSliderForTesting()->isHidden());
}

} // namespace
