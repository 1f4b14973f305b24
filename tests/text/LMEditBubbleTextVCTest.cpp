#include "text/LMEditBubbleTextVC.h"

#include "controls/LMColorButton.h"
#include "editor/LMBackupItem.h"
#include "platform/ui/controls/ImageView.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/text/TextTestSupport.h"

namespace {

class BubblePanelTest : public ::testing::Test {
protected:
    BubblePanelTest()
    {
        bubble = LMTextObjectView::create({ 0, 0, 300, 300 });
        bubble->setBubbleType(LM_BUBBLE_TYPE::comic);
        bubble->updateBubbleType();
        bubble->_outlineWidth = 3;
        bubble->updateOutline();
        bubble->setText("Boom");
        panel = base::makeRef<LMEditBubbleTextVC>();
        panel->textObj = bubble;
        panel->loadViewIfNeeded();
    }

    ui::testing::ManualMainLoop loop;
    Ref<LMTextObjectView> bubble;
    Ref<LMEditBubbleTextVC> panel;
};

TEST_F(BubblePanelTest, OutlineDragToZeroDimsItsColourAndUndoBringsItBack)
{
    EXPECT_EQ(panel->btnShadowColor->alpha(), 0.5) << "no shadow when opened";
    EXPECT_EQ(panel->btnOutlineColor->alpha(), 1.0);
    panel->rangeSliderDidStartTouches(*panel->outlineSlider);
    for (double value : { 2.0, 1.0, 0.0 }) {
        panel->outlineSlider->setSelectedMaximum(value);
        panel->rangeSliderDidChange(*panel->outlineSlider, 0, value);
    }
    panel->rangeSliderDidEndTouches(*panel->outlineSlider);
    EXPECT_EQ(panel->btnOutlineColor->alpha(), 0.5);
    EXPECT_FALSE(panel->btnOutlineColor->isUserInteractionEnabled());
    ASSERT_EQ(bubble->backupManager->pathArray.size(), 1u);
    bubble->backupManager->undo();
    EXPECT_EQ(bubble->_outlineWidth, 3);
    EXPECT_EQ(panel->outlineSlider->selectedMaximum(), 3);
    EXPECT_EQ(panel->btnOutlineColor->alpha(), 1.0);
}

TEST_F(BubblePanelTest, FlipsMirrorOnlyTheBubbleAndColoursRecordEachPick)
{
    panel->onFlipHorizontal();
    EXPECT_TRUE(bubble->isFlipHorizontal);
    EXPECT_EQ(bubble->bubbleImageView()->transform().a, -1);
    EXPECT_EQ(bubble->contentView->transform().a, 1) << "the text stays readable";
    panel->onFlipHorizontal();
    EXPECT_FALSE(bubble->isFlipHorizontal);
    EXPECT_EQ(bubble->bubbleImageView()->transform().a, 1);
    panel->mColorPickerMode = 1;
    for (auto color : { gfx::Color(1, 0, 0), gfx::Color(0, 1, 0), gfx::Color(0, 0, 1) })
        panel->applyColor(color);
    EXPECT_EQ(bubble->backupManager->pathArray.size(), 5u);
    EXPECT_EQ(bubble->bubbleColor(), gfx::Color(0, 0, 1));
    bubble->backupManager->undo();
    EXPECT_EQ(panel->btnBubbleColor->color(), gfx::Color(0, 1, 0));
}

TEST(LMEditTextBubblesVCTest, PickingABubbleWithoutACanvasDoesNothing)
{
    ui::testing::ManualMainLoop loop;
    auto picker = base::makeRef<LMEditTextBubblesVC>();
    picker->loadViewIfNeeded();
    ASSERT_FALSE(LMEditTextBubblesVC::canvasHook().isInstalled());
    picker->onBubble(LM_BUBBLE_TYPE::talk);
    EXPECT_FALSE(picker->presentedViewController());
}

} // namespace
