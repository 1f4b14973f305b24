/*
 * Puts a side panel container with a left and a center controller into a real window, toggles and
 * resizes it, and reads the resulting frames and states. The fixture lays everything out once
 * before each test. Time passes only when a test advances the loop, which runs on a manual clock,
 * so the state after a slide can be checked without waiting.
 */
#include "platform/kit/SidePanelController.h"

#include <gtest/gtest.h>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/window/Window.h"

namespace {

class SidePanelControllerTest : public testing::Test {
protected:
    SidePanelControllerTest()
    {
        container->leftFixedWidth = 300;
        container->setLeftPanel(left);
        container->setCenterPanel(center);
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        container->view().layoutIfNeeded();
    }
    // Takes the container out of the window before the members go. They are destroyed in reverse
    // order, the window first and the loop and clock last.
    ~SidePanelControllerTest() override { window->setRootViewController(nullptr); }

    // The clock comes before the loop that reads it, and the loop before the scope that makes it
    // the main one.
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
    Ref<kit::SidePanelController> container = base::makeRef<kit::SidePanelController>();
    Ref<ui::ViewController> left = base::makeRef<ui::ViewController>();
    Ref<ui::ViewController> center = base::makeRef<ui::ViewController>();
    Ref<ui::Window> window = ui::Window::create();
};

TEST_F(SidePanelControllerTest, TheLeftPanelSlidesInAtItsFixedWidthAndBack)
{
    EXPECT_EQ(container.get(), left->parent());
    EXPECT_FALSE(left->isViewLoaded()) << "made when first shown";
    EXPECT_EQ(0, center->view().superview()->frame().origin.x);

    container->toggleLeftPanel();
    // One second is enough for the slide to end, so the checks below see the settled state.
    loop.advance(1);
    EXPECT_EQ(kit::SidePanelController::State::LeftVisible, container->state());
    ASSERT_TRUE(left->isViewLoaded());
    EXPECT_EQ(300, left->view().superview()->frame().width());
    EXPECT_EQ(300, center->view().superview()->frame().origin.x);
    EXPECT_EQ(ui::AppearanceState::Appeared, left->appearanceState());

    container->toggleLeftPanel();
    loop.advance(1);
    EXPECT_EQ(kit::SidePanelController::State::CenterVisible, container->state());
    EXPECT_EQ(0, center->view().superview()->frame().origin.x);
    EXPECT_TRUE(left->view().superview()->isHidden());
    EXPECT_EQ(ui::AppearanceState::Disappeared, left->appearanceState());
}

TEST_F(SidePanelControllerTest, ResizingTheWindowResizesTheCentre)
{
    // The frame is set on the container's own view, not the window, and the layout pass carries
    // the new size down to the center view.
    container->view().setFrame({ 0, 0, 820, 1180 });
    container->view().layoutIfNeeded();
    EXPECT_EQ(820, center->view().frame().width());
    EXPECT_EQ(1180, center->view().frame().height());
}

} // namespace
