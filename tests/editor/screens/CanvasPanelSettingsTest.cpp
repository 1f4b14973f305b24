// The editing screen's canvas panel: the background colour, transparency and a typed-in canvas size.
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasExporter.h"
#include "editor/LMCanvasObjects.h"
#include "editor/screens/LMEditMainVC.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

#include "controls/BundleImages.h"
#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/screens/LMCustomCanvasSizeVC.h"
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
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/FreedMemory.h"

namespace editor_screens_test {
namespace {

    using LMEditMainVCTest = EditScreenTest;

    TEST_F(LMEditMainVCTest, CanvasSettingsColourAndTransparency)
    {
        auto screen = openBlankCanvas();
        auto canvas = screen->editorView();
        closeStartPanel(*screen);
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
        picker->eyeDropperDidPickColor(red);
        picker->onApply();
        settle();
        ASSERT_EQ(screen->navBottomTool()->topViewController(), panel);
        EXPECT_FALSE(transparent.isOn());
        EXPECT_FALSE(canvas->enableTransparentBackground());
        EXPECT_EQ(canvas->imgView()->backgroundColor(), red);
        host->tap(host->centerOf(transparent));
        settle();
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

        canvas->document().setHasEdits(false);
        panel->onDeleteBackground();
        EXPECT_FALSE(add.isHidden());
        EXPECT_TRUE(remove.isHidden());
        EXPECT_TRUE(canvas->document().hasEdits());

        gfx::Color shown = colourButton.color().value_or(gfx::Color::white());
        canvas->document().setHasEdits(false);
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

        panel->onChangeSize();
        settle();
        ASSERT_TRUE(dynamic_cast<LMCustomCanvasSizeVC*>(presented()));
        dynamic_cast<LMCustomCanvasSizeVC*>(presented())->onCancel();
        settle();

        // Back leaves one level; OK leaves every panel above the root.
        size_t depth = screen->navBottomTool()->viewControllers().size();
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
        screen->editorView()->setFirstOnCutoutMode(true);
        panel->clickOnOKButton();
        settle();
        EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);
        EXPECT_FALSE(screen->editorView()->isFirstOnCutoutMode());
    }

    // The size button types a new size in; the design takes it with its objects, a refused size changes nothing.
    TEST_F(LMEditMainVCTest, CanvasSizeTypedInResizesTheDesign)
    {
        auto screen = openBlankCanvas(1000, 1000);
        auto canvas = screen->editorView();
        auto object = canvas->objects().addGraphicImage(makeImage(100, 100), false, false, std::nullopt);
        canvas->deselectAll();
        settle();
        auto* panel = dynamic_cast<LMEditCanvasVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(panel);
        host->tap(host->centerOf(viewById(*panel, "btnChangeSize")));
        settle();
        auto* dialog = dynamic_cast<LMCustomCanvasSizeVC*>(presented());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
        dialog->onCancel();
        settle();
        EXPECT_EQ(canvas->inputs().canvasSize, (gfx::Size { 1000, 1000 }));

        struct Case {
            gfx::Size size;
            bool taken;
        };
        const Case cases[]
            = { { { 1600, 800 }, true }, { { 0, 800 }, false }, { { 9000, 800 }, false }, { { 800, 1600 }, true } };
        for (auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
            auto before = canvas->inputs().canvasSize;
            auto shown = canvas->imgView()->bounds().size;
            auto objectWidth = object->bounds().width();
            canvas->document().setHasEdits(false);
            // As the size dialog reports a size.
            static_cast<LMCustomeCanvasSizeVCDelegate&>(*panel).didSetCustomCanvasSize(c.size);
            settle();
            EXPECT_EQ(canvas->inputs().canvasSize, c.taken ? c.size : before);
            EXPECT_EQ(canvas->document().hasEdits(), c.taken);
            auto now = canvas->imgView()->bounds().size;
            if (c.taken) {
                EXPECT_NEAR(now.width / now.height, c.size.width / c.size.height, 0.01);
                EXPECT_EQ(
                    canvas->inputs().designItem, shell::AppData::customCanvasSize(true, c.size.width, c.size.height));
                double f = std::min(now.width / shown.width, now.height / shown.height);
                double inset = object->hasContentInset() ? 2 * object->globalInset : 0;
                EXPECT_NEAR(object->bounds().width() - inset, (objectWidth - inset) * f, 0.5)
                    << "objects rescale with the canvas";
            } else {
                EXPECT_EQ(now, shown);
            }
        }
    }

    TEST(LMCanvasSizeLimitsTest, RefusesZeroAndOversizedCanvases)
    {
        struct Case {
            double width;
            double height;
            bool accepted;
        };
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
