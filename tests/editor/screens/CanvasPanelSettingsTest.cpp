// The editing screen's canvas panel: the background colour, transparency and the canvas size list.
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/screens/LMEditMainVC.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

#include "controls/BundleImages.h"
#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/screens/LMEditCanvasVC.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "editor/screens/LMObjectUnlockVC.h"
#include "editor/screens/LMSaveVC.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectManager.h"
#include "shell/CustomCanvasSize.h"
#include "shell/LMCanvasSizeChooser.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/FreedMemory.h"

namespace editor_screens_test {
namespace {

    using LMEditMainVCTest = EditScreenTest;

    // The panel is driven through real taps here, and the canvas, the switch and the colour button
    // have to agree. The order matters: red is picked while the canvas is see-through, then the
    // switch goes on and off again to show that red outlives the clear background.
    TEST_F(LMEditMainVCTest, CanvasSettingsColourAndTransparency)
    {
        auto screen = openBlankCanvas();
        auto canvas = screen->editorView();
        closeStartPanel(*screen);
        // Set on the image view directly and before the panel opens, so the panel finds a clear
        // colour without the switch having been touched.
        canvas->imgView()->setBackgroundColor(gfx::Color::clear());
        auto* tool = host->findView("#tool_Background");
        ASSERT_TRUE(tool);
        host->tap(host->centerOf(*tool));
        settle();
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        auto& colourButton = viewById<controls::LMColorButton>(*panel, "btnBgColor");
        auto& transparent = viewById<ui::Switch>(*panel, "transparentSwitch");
        EXPECT_EQ(colourButton.color(), gfx::Color::white()) << "a clear background shows white";
        EXPECT_TRUE(screen->viewMenuUndoRedo()->isHidden());
        EXPECT_EQ(viewById(*screen, "viewToolsContainer").frame().size.height, 188);

        host->tap(host->centerOf(transparent));
        settle();
        EXPECT_TRUE(canvas->enableTransparentBackground());
        EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::clear());
        gfx::Color red { 0.9, 0.1, 0.1, 1 };
        host->tap(host->centerOf(colourButton));
        settle();
        auto* picker = dynamic_cast<controls::LMMainColorPicker*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(picker) << "the colour panel is pushed";
        // The pick goes straight to the picker's callback, with no sampling tap on the canvas.
        // onApply() then keeps it, and keeping a colour also ends the see-through state the colour
        // panel was opened in.
        picker->eyeDropperDidPickColor(red);
        picker->onApply();
        settle();
        ASSERT_EQ(screen->navBottomTool()->topViewController(), panel);
        EXPECT_FALSE(transparent.isOn());
        EXPECT_FALSE(canvas->enableTransparentBackground());
        EXPECT_EQ(canvas->imgView()->backgroundColor(), red);
        host->tap(host->centerOf(transparent));
        settle();
        // Stops the test if the first tap failed: the next tap would then turn the switch on
        // instead of off, and the colour check below would fail for the wrong reason.
        ASSERT_TRUE(transparent.isOn());
        host->tap(host->centerOf(transparent));
        settle();
        EXPECT_EQ(canvas->imgView()->backgroundColor(), red) << "the colour button's colour comes back";
        EXPECT_TRUE(canvas->document().hasEdits());

        host->tap(host->centerOf(*host->findView("#btnOK")));
        settle();
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
        EXPECT_EQ(viewById(*screen, "viewToolsContainer").frame().size.height, 120);
    }

    // The panel's operations, called by name as their controls call them.
    TEST_F(LMEditMainVCTest, CanvasPanelOperationsByName)
    {
        auto screen = openBlankCanvas(600, 400);
        auto canvas = screen->editorView();
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel) << "a blank canvas opens on its panel";
        auto& add = viewById(*panel, "btnAddBg");
        auto& remove = viewById(*panel, "btnDeleteBg");
        auto& colourButton = viewById<controls::LMColorButton>(*panel, "btnBgColor");
        auto& transparent = viewById<ui::Switch>(*panel, "transparentSwitch");
        ASSERT_FALSE(add.isHidden());
        ASSERT_TRUE(remove.isHidden());

        panel->enableDeleteButton();
        EXPECT_TRUE(add.isHidden());
        EXPECT_FALSE(remove.isHidden());

        // Cleared before the call so that the check after it depends on onDeleteBackground()
        // marking the document as edited. The switch part below does the same.
        canvas->document().setHasEdits(false);
        panel->onDeleteBackground();
        EXPECT_FALSE(add.isHidden());
        EXPECT_TRUE(remove.isHidden());
        EXPECT_TRUE(canvas->document().hasEdits());

        // color() is an optional, and white stands in for an empty one. It has to be read before
        // the switch changes, as the colour expected back at the end.
        gfx::Color shown = colourButton.color().value_or(gfx::Color::white());
        canvas->document().setHasEdits(false);
        // onTransparent() takes no argument, so the switch has to hold its new state before the
        // call, both for on and for off.
        transparent.setOn(true);
        panel->onTransparent();
        EXPECT_TRUE(canvas->enableTransparentBackground());
        EXPECT_EQ(canvas->imgView()->backgroundColor(), gfx::Color::clear());
        EXPECT_TRUE(canvas->document().hasEdits());
        transparent.setOn(false);
        panel->onTransparent();
        EXPECT_FALSE(canvas->enableTransparentBackground());
        EXPECT_EQ(canvas->imgView()->backgroundColor(), shown);

        panel->onBackgroundColor();
        settle();
        EXPECT_TRUE(dynamic_cast<controls::LMMainColorPicker*>(screen->navBottomTool()->topViewController()))
            << "the colour panel is pushed above the canvas panel";
        screen->navBottomTool()->popViewController(false);
        settle();
        ASSERT_EQ(screen->navBottomTool()->topViewController(), panel);

        // Back leaves one level; OK leaves every panel above the root.
        size_t depth = screen->navBottomTool()->viewControllers().size();
        // Back removes one panel, so there has to be one above the root to remove: with just the
        // root and the canvas panel, depth is 2 and Back leaves 1.
        ASSERT_GT(depth, 1u);
        panel->clickOnBackButton();
        settle();
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), depth - 1);
    }

    TEST_F(LMEditMainVCTest, CanvasPanelOkReturnsToTheRootPanel)
    {
        auto screen = openBlankCanvas(600, 400);
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        // Switched on first so that the check at the end shows OK turning it off; without this
        // line it could pass with the mode never having been on.
        screen->editorView()->setFirstOnCutoutMode(true);
        panel->clickOnOKButton();
        settle();
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
        EXPECT_FALSE(screen->editorView()->isFirstOnCutoutMode());
    }

    // The design size list, as the editing screen makes it: told whether it resizes the open design.
    class RecordingSizeList : public ui::ViewController, public LMCanvasSizeChooser {
    public:
        // Only records the value. The member starts empty, so a list that is never told differs
        // from one told false, and comparing it with true fails in both cases.
        void setFromEditMode(bool fromEditMode) override { this->fromEditMode = fromEditMode; }
        std::optional<bool> fromEditMode;
    };

    // The size button opens the design size list over the editing screen, in its edit mode; the panel itself
    // asks for no size (the list's Custom cell does).
    TEST_F(LMEditMainVCTest, CanvasSizeOpensTheDesignSizeList)
    {
        // Has to be registered before the tap, so that the size button finds this recording list
        // under the scene's name. The factory makes a new list on each call, which is why the test
        // picks it up from the navigation stack.
        ui::Storyboard::registerScene(
            "Design", "LMDesignTemplateListVC", [] { return base::makeRef<RecordingSizeList>(); });
        auto screen = openBlankCanvas(1000, 1000);
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        // This is the outer navigation stack, not the panels' own one in navBottomTool(). The list
        // is pushed there and not presented over the screen, so presented() stays null.
        auto depth = navigation->viewControllers().size();
        host->tap(host->centerOf(viewById(*panel, "btnChangeSize")));
        settle();
        EXPECT_EQ(presented(), nullptr);
        ASSERT_EQ(navigation->viewControllers().size(), depth + 1);
        auto* list = dynamic_cast<RecordingSizeList*>(navigation->topViewController());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->fromEditMode, true);
        EXPECT_EQ(screen->editorView()->inputs().canvasSize, (gfx::Size { 1000, 1000 }));
    }

    // The cases show a limit on each side and one on the two together: 8192 x 4000 (32,768,000)
    // passes and 8193 x 100 does not, while 8000 x 8000 (64,000,000) is refused although both
    // sides are under 8192.
    TEST(LMCanvasSizeLimitsTest, RefusesZeroAndOversizedCanvases)
    {
        struct Case {
            double width;
            double height;
            bool accepted;
        };
        // NaN compares false with every number, so a check written only as refusals of too small
        // or too large would let it through; it has to be refused like infinity.
        const Case cases[] = {
            { 1080, 1080, true },
            { 1, 1, true },
            { 0, 500, false },
            { 500, 0, false },
            { -10, 500, false },
            { 8192, 4000, true },
            { 8193, 100, false },
            { 100, 9000, false },
            { 8000, 8000, false },
            { std::numeric_limits<double>::infinity(), 100, false },
            { std::nan(""), 100, false },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
            EXPECT_EQ(LMCanvasSizeLimits::isAcceptable(c.width, c.height), c.accepted);
        }
    }

} // namespace
} // namespace editor_screens_test
