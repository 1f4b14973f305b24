// Every screen a way into the app asks for by name is one the program registers: a way in that finds none
// opens nothing and only logs, so a missing registration would pass unnoticed by the screens' own tests.
#include <gtest/gtest.h>

#include "app/screens/AppScreens.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"
#include "tests/support/TempHome.h"

namespace {

TEST(AppScreensTest, EveryScreenAWayInAsksForIsRegistered)
{
    testing_support::TempHome home;
    base::ManualClock clock;
    // The loop is built from the clock and the scope from the loop. Locals are destroyed last to
    // first, so the scope ends before the loop it names, and the loop before its clock.
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop scope(loop);
    // Registrations are shared by the whole process. Without this, a screen left by an earlier
    // test could hide one that registerAppScreens leaves out.
    ui::Storyboard::removeAll();
    // Kept in a local so that whatever the returned value owns lives until the screens have been
    // made.
    auto hooks = registerAppScreens();
    struct Scene {
        const char* storyboard;
        const char* identifier; // null: the storyboard's initial screen
    };
    // A storyboard can appear both with null and with identifiers, as "Design" does, because its
    // initial screen is looked up separately from its named ones.
    const Scene scenes[] = {
        { "Main", nullptr },
        { "Design", nullptr },
        { "Collage", nullptr },
        { "Cutout", nullptr },
        { "Design", "LMDesignTemplateListVC" },
        { "Design", "LMDesignPerviewVC" },
        { "Template", "LMTemplatesVC" },
        { "Template", "LMTemplatesOldVC" },
        { "MemeLayout", "LMMemeStyleListVC" },
        { "MagicAI", "LMAICreateVC" },
        { "MagicAI", "LMAICreateStickerVC" },
        { "MagicAI", "LMAIStyleListVC" },
        { "MagicAI", "LMAIResultVC" },
        { "PhotoEdit", "LMEditMainVC" },
        { "PhotoEdit", "LMGraphicNavigationVC" },
        { "PhotoEdit", "LMGraphicCategoryListVC" },
        { "PhotoEdit", "LMGraphicListVC" },
        { "PhotoEdit", "LMStickerSearchVC" },
        { "PhotoEdit", "LMFeedbackVC" },
        { "PhotoEdit", "LMShareAppPopupVC" },
        { "PhotoEdit", "LMRateAppPopupVC" },
        { "EditorTool", "LMEditCollageVC" },
        { "EditorTool", "LMStickerSubMenuVC" },
        { "EditorTool", "LMStickerDetailsSubmenuVC" },
        { "EditorTool", "LMMemeMenuVC" },
        { "EditorTool", "LMEditTouchupVC" },
        { "EditorTool", "LMEditTouchupAutoVC" },
        { "EditorTool", "LMEditTouchupBrushVC" },
        { "SelectPhoto", "LMPhotoPickerVC" },
        { "SelectPhoto", "LMImageWizardVC" },
        { "SelectPhoto", "LMImageListVC" },
        { "SelectPhoto", "LMVideoTrimVC" },
        { "Cutout", "LMCutoutMainVC" },
        { "Cutout", "LMCutoutShapVC" },
        { "Cutout", "LMNewCutoutToolVC" },
        { "Collage", "LMCollageCategoryVC" },
    };
    for (auto& scene : scenes) {
        // Names the failing row, for instance "Main/initial" or "Design/LMDesignPerviewVC".
        SCOPED_TRACE(std::string(scene.storyboard) + "/" + (scene.identifier ? scene.identifier : "initial"));
        auto storyboard = ui::Storyboard::named(scene.storyboard);
        // A missing storyboard has to end the test, since the next statement dereferences it. A
        // missing screen is only an EXPECT, so one run reports all the gaps of the storyboards it
        // reaches.
        ASSERT_TRUE(storyboard);
        auto screen = scene.identifier ? storyboard->instantiateViewController(scene.identifier)
                                       : storyboard->instantiateInitialViewController();
        EXPECT_TRUE(screen);
    }
    // Later tests in this process start without these registrations.
    ui::Storyboard::removeAll();
}

} // namespace
