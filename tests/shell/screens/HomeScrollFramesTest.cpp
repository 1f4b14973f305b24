// The app's home scrolled from its top to its last row and flung back, every frame held byte for byte against a full
// repaint of the window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/screens/AppScreens.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/FramesAgainstRepaint.h"
#include "tests/support/TallestList.h"

namespace {

// The app as the program opens it on a phone, its start page's thumbnails in and its cover gone.
class HomeScrollFramesTest : public testing::Test, protected shell_ui_script_test::ScriptedApp {
protected:
    HomeScrollFramesTest()
    {
        ui::Storyboard::removeAll();
        appScreens = registerAppScreens();
        ui::Screen::main().configure(ui::Screen::Configuration::phone());
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        openApp("home-scroll-frames");
        host->advance(2.0);
        EXPECT_TRUE(host->finishBackgroundWork().hasValue());
        host->advance(0.5);
    }
    ~HomeScrollFramesTest() override
    {
        closeApp();
        appScreens.clear();
    }

    base::HookRegistrations appScreens;
};

TEST_F(HomeScrollFramesTest, EveryFrameOfAScrollAndAFlingMatchesAFullRepaint)
{
    auto* list = testing_support::tallestScrollingList(*window);
    ASSERT_NE(list, nullptr);
    testing_support::FramesAgainstRepaint frames(host->compositor());
    // Slowing to a stop from the top to the last row, at offsets between device pixels as a deceleration's are.
    double end = list->maximumContentOffset().y;
    ASSERT_GT(end, 400);
    constexpr int kSteps = 45;
    for (int step = 1; step <= kSteps; ++step) {
        double t = double(step) / kSteps;
        list->setContentOffset({ 0, end * (1 - std::pow(1 - t, 3)) });
        host->advance(host::HeadlessHost::kStep);
    }
    // A finger flinging it back down, and the list coasting to a stop.
    gfx::Rect shown = list->convertRectToView(list->bounds(), nullptr);
    gfx::Point from { shown.midX(), shown.minY() + 80 };
    host->drag(from, { from.x, shown.maxY() - 40 }, 0.1);
    double before = list->contentOffset().y;
    host->advance(2.0);
    EXPECT_LT(list->contentOffset().y, before) << "the list coasted on";
    EXPECT_GE(frames.frames(), kSteps);
    EXPECT_TRUE(frames.allMatched());
}

} // namespace
