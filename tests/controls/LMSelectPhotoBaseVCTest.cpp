/*
 * Checks that screens and panels are made from their storyboards by identifier, with their default
 * settings, and that a request that cannot be met gives an empty reference. It also pins the
 * measures of the tool bar's grid layout.
 */
#include "controls/LMSelectPhotoBaseVC.h"
#include "controls/LMToolBaseVC.h"

#include <gtest/gtest.h>

namespace controls {
namespace {

    // Two distinct types under one base make it possible to ask for one class while the scene
    // makes the other.
    class PickingScreen : public LMSelectPhotoBaseVC { };
    class OtherScreen : public LMSelectPhotoBaseVC { };
    class ToolPanel : public LMToolBaseVC { };

    TEST(ScreenFactoriesTest, ScreensAreMadeByClassNameFromTheirStoryboards)
    {
        // The scene table is shared by the whole process, so it is emptied first, and again at the
        // end to leave nothing for later tests.
        ui::Storyboard::removeAll();
        ui::Storyboard::registerScene("SelectPhoto", "PickingScreen", [] { return base::makeRef<PickingScreen>(); });
        ui::Storyboard::registerScene("EditorTool", "ToolPanel", [] { return base::makeRef<ToolPanel>(); });
        auto screen = LMSelectPhotoBaseVC::instantiate<PickingScreen>("PickingScreen");
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->editMode, shell::LM_MODE::_DESIGN);
        EXPECT_FALSE(screen->isFromStartPage);
        EXPECT_EQ(screen->storyboardName(), "SelectPhoto");
        // An identifier of another class, an unknown identifier or storyboard gives nothing.
        EXPECT_FALSE(LMSelectPhotoBaseVC::instantiate<OtherScreen>("PickingScreen"));
        EXPECT_FALSE(LMSelectPhotoBaseVC::instantiate<PickingScreen>("Missing"));
        auto panel = LMToolBaseVC::instantiate<ToolPanel>("ToolPanel");
        ASSERT_TRUE(panel);
        EXPECT_TRUE(panel->isAutoUpdateToolViewHeight);
        EXPECT_FALSE(panel->isMainTool);
        ui::Storyboard::removeAll();
        // The same call succeeded above, so it is the emptied table that makes it fail now.
        EXPECT_FALSE(LMToolBaseVC::instantiate<ToolPanel>("ToolPanel"));
    }

    TEST(ScreenFactoriesTest, ToolBarLayoutCells)
    {
        auto layout = LMEditToolCollectionViewFlowLayout::create();
        EXPECT_EQ(layout->itemSize(), (gfx::Size { 58, 58 }));
        EXPECT_EQ(layout->minimumInteritemSpacing(), 5);
        EXPECT_EQ(layout->minimumLineSpacing(), 6);
        EXPECT_EQ(layout->scrollDirection(), ui::ScrollDirection::Horizontal);
        EXPECT_EQ(layout->sectionInset(), (gfx::EdgeInsets { 8, 3, 8, 3 }));
    }

} // namespace
} // namespace controls
