/*
 * Drives the bubble text panel on a live text object and checks both ends of an edit: the object's
 * state and the panel's controls. The fixture gives the object its bubble, outline and text, hands
 * it to the panel and only then loads the view. Edits enter through slider callbacks, button taps
 * and applyColor, and leave records in the object's backup manager, whose undo must also refresh
 * the open panel. The last test runs the bubble picker with no canvas hook installed.
 */
#include "text/LMEditBubbleTextVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMBackupItem.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"
#include "tests/text/TextTestSupport.h"

namespace {

class BubblePanelTest : public ::testing::Test {
protected:
    BubblePanelTest()
    {
        bubble = LMTextObjectView::create({ 0, 0, 300, 300 });
        bubble->setBubbleType(LM_BUBBLE_TYPE::comic);
        bubble->updateBubbleType();
        bubble->setOutlineWidth(3);
        bubble->updateOutline();
        bubble->setText("Boom");
        panel = base::makeRef<LMEditBubbleTextVC>();
        panel->setTextObj(bubble);
        panel->loadViewIfNeeded();
    }

    controls::LMColorButton& colour(const char* identifier)
    {
        return testing_support::viewById<controls::LMColorButton>(panel->view(), identifier);
    }
    kit::RangeSlider& outline() { return testing_support::viewById<kit::RangeSlider>(panel->view(), "outlineSlider"); }
    void tap(const char* identifier)
    {
        testing_support::viewById<ui::Control>(panel->view(), identifier).sendActions(ui::ControlEvent::TouchUpInside);
    }

    // Declared first, so the loop is built before the text object and the panel and destroyed
    // after them.
    ui::testing::ManualMainLoop loop;
    Ref<LMTextObjectView> bubble;
    Ref<LMEditBubbleTextVC> panel;
};

TEST_F(BubblePanelTest, OutlineDragToZeroDimsItsColourAndUndoBringsItBack)
{
    EXPECT_EQ(colour("btnShadowColor").alpha(), 0.5) << "no shadow when opened";
    EXPECT_EQ(colour("btnOutlineColor").alpha(), 1.0);
    panel->rangeSliderDidStartTouches(outline());
    // The callbacks are called by hand here, so the slider itself is moved before each one.
    for (double value : { 2.0, 1.0, 0.0 }) {
        outline().setSelectedMaximum(value);
        panel->rangeSliderDidChange(outline(), 0, value);
    }
    panel->rangeSliderDidEndTouches(outline());
    EXPECT_EQ(colour("btnOutlineColor").alpha(), 0.5);
    EXPECT_FALSE(colour("btnOutlineColor").isUserInteractionEnabled());
    // Three changes between one start and one end leave a single record, so one undo goes from 0
    // straight back to 3, not to 1.
    ASSERT_EQ(bubble->backupManager()->pathArray.size(), 1u);
    bubble->backupManager()->undo();
    EXPECT_EQ(bubble->outlineWidth(), 3);
    EXPECT_EQ(outline().selectedMaximum(), 3);
    EXPECT_EQ(colour("btnOutlineColor").alpha(), 1.0);
}

TEST_F(BubblePanelTest, FlipsMirrorOnlyTheBubbleAndColoursRecordEachPick)
{
    tap("btnFlipHorizontal");
    EXPECT_TRUE(bubble->isFlipHorizontal());
    EXPECT_EQ(bubble->bubbleImageView()->transform().a, -1);
    EXPECT_EQ(bubble->contentView()->transform().a, 1) << "the text stays readable";
    tap("btnFlipHorizontal");
    EXPECT_FALSE(bubble->isFlipHorizontal());
    EXPECT_EQ(bubble->bubbleImageView()->transform().a, 1);
    // The bubble's colour, as its button opens the colour panel for it.
    tap("btnBubbleColor");
    for (auto color : { gfx::Color(1, 0, 0), gfx::Color(0, 1, 0), gfx::Color(0, 0, 1) })
        panel->applyColor(color);
    // Two flips and three colours make five records: unlike the steps of a drag, each pick counts
    // alone. Undo therefore goes from blue to green.
    EXPECT_EQ(bubble->backupManager()->pathArray.size(), 5u);
    EXPECT_EQ(bubble->bubbleColor(), gfx::Color(0, 0, 1));
    bubble->backupManager()->undo();
    EXPECT_EQ(colour("btnBubbleColor").color(), gfx::Color(0, 1, 0));
}

TEST(LMEditTextBubblesVCTest, PickingABubbleWithoutACanvasDoesNothing)
{
    ui::testing::ManualMainLoop loop;
    auto picker = base::makeRef<LMEditTextBubblesVC>();
    picker->loadViewIfNeeded();
    // A hook left installed by another test would make the check below meaningless, so the test
    // stops here.
    ASSERT_FALSE(LMEditTextBubblesVC::canvasHook().isInstalled());
    picker->onBubble(LM_BUBBLE_TYPE::talk);
    EXPECT_FALSE(picker->presentedViewController());
}

} // namespace
