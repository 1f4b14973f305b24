/*
 * Drives the cut-out flow up to the point where a photo is painted or shaped, with the real
 * screens and a double for the photo chooser. The first test presents the whole flow from its
 * storyboard and follows the swipe-back gesture as screens come and go. The other two push a
 * single screen, call its handlers and compare the photo and delegate of the screen on top with
 * what was handed in. Moves between screens are followed by settle before the navigation is read.
 */
#include <gtest/gtest.h>

#include "cutout/screens/LMCutoutIntroVC.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "cutout/screens/LMCutoutNavigationVC.h"
#include "cutout/screens/LMCutoutShapVC.h"
#include "cutout/screens/LMCutoutToolVC.h"
#include "cutout/screens/LMNewCutoutIntroVC.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "tests/cutout/screens/CutoutScreenTestSupport.h"
#include "tests/support/ViewById.h"

// The screens before a photo is chosen: the intro at the root of the flow, and the two preview scenes.

namespace cutout_screens_test {
namespace {

    using testing_support::viewById;

    // Stands in for the photo chooser and keeps what it was given.
    class ChooserDouble final : public ui::ViewController, public shell::LMSelectPhotoInputReceiver {
    public:
        // The intro hands these over when it opens the chooser; the test reads them back from the
        // screen on top.
        void applySelectPhotoInputs(const shell::LMSelectPhotoInputs& given) override { inputs = given; }
        shell::LMSelectPhotoInputs inputs;
    };

    // Has nothing of its own to do: the test compares its address to see that the delegate
    // arrived.
    class ChooserDelegate final : public shell::LMSelectPhotoVCDelegate { };

    using CutoutStartScreensTest = CutoutScreenTest;

    TEST_F(CutoutStartScreensTest, IntroIsTheFlowsRootRecordsItWasSeenAndLeadsToTheChooser)
    {
        // Must be registered before onSelectImage, which leads to this scene. The fixture clears
        // the storyboards on the way out, so the double does not reach other tests.
        ui::Storyboard::registerScene("SelectPhoto", "LMSelectPhotoVC",
            [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<ChooserDouble>()); });
        // The flag lives both in AppData and in the user defaults. Both start false here, so
        // finding them true below shows that opening the intro set them.
        auto& data = shell::AppData::shared();
        data.setDisplayedCutoutIntro(false);
        data.userDefaults->set("AppIsDisplayedCutoutIntro", false);

        auto flow = std::dynamic_pointer_cast<LMCutoutNavigationVC>(
            ui::Storyboard::named("Cutout")->instantiateInitialViewController());
        ASSERT_TRUE(flow);
        auto intro = std::dynamic_pointer_cast<LMNewCutoutIntroVC>(flow->viewControllers().front());
        ASSERT_TRUE(intro);
        auto chooserDelegate = std::make_shared<ChooserDelegate>();
        intro->applyCutoutFlowInputs({ true, chooserDelegate });
        root->present(flow, false);
        settle();
        EXPECT_TRUE(data.isDisplayedCutoutIntro());
        EXPECT_TRUE(data.userDefaults->boolValue("AppIsDisplayedCutoutIntro"));
        EXPECT_FALSE(flow->interactivePopGestureRecognizer()->isEnabled()) << "nothing to swipe back to";

        intro->onSelectImage();
        settle();
        auto* chooser = dynamic_cast<ChooserDouble*>(flow->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->inputs.isFromStartPage);
        // The inputs hold the delegate weakly, so the local chooserDelegate has to stay alive
        // until this check.
        EXPECT_EQ(chooser->inputs.delegate.lock(), chooserDelegate);
        EXPECT_TRUE(flow->interactivePopGestureRecognizer()->isEnabled());

        // The painted screen's photo reaches the left edge: no swipe back while it shows, and again after.
        auto painted = LMCutoutBaseVC::instantiate<LMCutoutMainVC>(LMCutoutMainVC::kClassName);
        ASSERT_TRUE(painted);
        painted->applyCutoutToolInputs({ solidImage({ 30, 20 }, { 1, 2, 3, 255 }), true, {} });
        flow->pushViewController(painted, false);
        settle();
        EXPECT_FALSE(flow->interactivePopGestureRecognizer()->isEnabled());
        flow->popViewController(false);
        settle();
        EXPECT_TRUE(flow->interactivePopGestureRecognizer()->isEnabled());

        // Takes the chooser off so that the intro is on top again; its back then dismisses the
        // presented flow.
        flow->popViewController(false);
        settle();
        intro->onBack();
        settle();
        EXPECT_EQ(presented(), nullptr);
        EXPECT_TRUE(data.isDisplayedCutoutIntro()) << "leaving with back keeps the flag";
    }

    TEST_F(CutoutStartScreensTest, ToolScreenOpensTheMethodChosenLastWithThePickedPhoto)
    {
        using Tap = void (LMCutoutToolVC::*)();
        struct Case {
            const char* name;
            std::vector<Tap> taps;
            bool painted;
        } cases[] = {
            { "custom at first", {}, true },
            { "shape", { &LMCutoutToolVC::onShape }, false },
            { "back to custom", { &LMCutoutToolVC::onShape, &LMCutoutToolVC::onCustom }, true },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // No photo is given yet: it arrives later through the chooser's callback, as if the
            // user had just picked one.
            auto tool = push<LMCutoutToolVC>({ nullptr, true, receiver });
            for (auto tap : c.taps)
                ((*tool).*tap)();
            // The views are picked by the mode the screen reports, so the borders show only that
            // the highlight agrees with it. Whether the mode itself is right shows in the type of
            // screen opened below.
            auto& chosen = viewById<ui::ImageView>(*tool, tool->mIsCustomMode ? "igvCustom" : "igvShape");
            auto& other = viewById<ui::ImageView>(*tool, tool->mIsCustomMode ? "igvShape" : "igvCustom");
            EXPECT_EQ(chosen.layer().borderWidth(), 2);
            EXPECT_EQ(other.layer().borderWidth(), 0);

            auto photo = solidImage({ 40, 30 }, { 5, 6, 7, 255 });
            tool->selectPhotoControllerDidChooseImage(*tool, photo, std::nullopt);
            settle();
            auto* top = navigation->topViewController();
            if (c.painted) {
                auto* painted = dynamic_cast<LMCutoutMainVC*>(top);
                ASSERT_TRUE(painted);
                EXPECT_EQ(painted->image, photo);
                EXPECT_TRUE(painted->isFromHome);
                EXPECT_EQ(painted->delegate.lock(), receiver);
            } else {
                auto* shape = dynamic_cast<LMCutoutShapVC*>(top);
                ASSERT_TRUE(shape);
                EXPECT_EQ(shape->image, photo);
                EXPECT_TRUE(shape->isFromHome);
                EXPECT_EQ(shape->delegate.lock(), receiver);
            }
            // Back to the plain root, so that the next case starts from the same place.
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(CutoutStartScreensTest, IntroSceneOkPaintsTheHandedPhotoAndBackReturns)
    {
        auto photo = solidImage({ 40, 30 }, { 5, 6, 7, 255 });
        auto intro = push<LMCutoutIntroVC>({ photo, false, receiver });
        EXPECT_TRUE(intro->preview.mPlayerLayer) << "the preview clip is shown";
        intro->onOk();
        settle();
        auto* painted = dynamic_cast<LMCutoutMainVC*>(navigation->topViewController());
        ASSERT_TRUE(painted);
        EXPECT_EQ(painted->image, photo);
        EXPECT_EQ(painted->delegate.lock(), receiver);
        // The painted screen goes first, so that the intro's back is tried with the intro on top
        // and must leave the root there.
        navigation->popViewController(false);
        settle();
        intro->onBack();
        settle();
        EXPECT_EQ(navigation->topViewController(), root.get());
    }

} // namespace
} // namespace cutout_screens_test
