// The collage panel on a collage editing screen: it opens with the screen, shows what the layout allows,
// drives the collage's spacing, corners, frame colour and background picture, and changes the layout keeping
// the photos.
#include "catalogues/screens/LMEditCollageVC.h"

#include <gtest/gtest.h>

#include "controls/BundleImages.h"
#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMEditorView.h"
#include "editor/collage/CollageView.h"
#include "platform/gfx/Image.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "shell/AppData.h"
#include "tests/catalogues/collage/CollageScreenTest.h"
#include "tests/support/ViewById.h"

namespace {

using collage_screens_test::CollageScreenTest;
using testing_support::viewById;

// The tests read the panel through the screen's tool stack, and drive its controls either by
// touches on the headless host or by direct calls. They then compare the collage with what the
// panel shows.
class LMEditCollageVCTest : public CollageScreenTest {
protected:
    // Gives nullptr both when the screen has no tool stack and when another controller is on top
    // of it, so callers assert the result before using it.
    LMEditCollageVC* panelOf(LMEditMainVC& screen)
    {
        return screen.navBottomTool() ? dynamic_cast<LMEditCollageVC*>(screen.navBottomTool()->topViewController())
                                      : nullptr;
    }

    // Drags the slider's handle from where it is to the value.
    void dragSlider(kit::RangeSlider& slider, double value)
    {
        // Both ends are converted out of the slider's own coordinates, since the host knows
        // nothing of the view the numbers belong to.
        auto from = slider.convertPointToView(slider.upperHandleCenter(), nullptr);
        // The end point keeps the handle's y, so the gesture runs along the track only.
        auto to = slider.convertPointToView({ slider.positionForValue(value), slider.upperHandleCenter().y }, nullptr);
        host->drag(from, to, 0.3);
        settle(0.2);
    }
};

TEST_F(LMEditCollageVCTest, ShowsTheControlsTheLayoutAllows)
{
    struct Case {
        const char* name;
        bool editable;
        bool hasBackground;
        bool slidersShown;
        bool frameAndBackgroundShown;
    };
    // In these rows the sliders go with editable, while the frame colour and the background button
    // go with the layout having no picture of its own. The two conditions are independent.
    const Case cases[] = {
        { "rectangular layout", true, false, true, true },
        { "shaped layout", false, false, false, true },
        { "layout with its own picture", true, true, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openGridCollage(3, c.editable, c.hasBackground);
        auto* panel = panelOf(*screen);
        ASSERT_TRUE(panel) << "the collage panel opens with the collage editor";
        EXPECT_EQ(!viewById(*panel, "viewSpacing").isHidden(), c.slidersShown);
        EXPECT_EQ(!viewById(*panel, "viewCorner").isHidden(), c.slidersShown);
        EXPECT_EQ(!viewById(*panel, "viewFrameColor").isHidden(), c.frameAndBackgroundShown);
        EXPECT_EQ(!viewById(*panel, "btnAddBGImage").isHidden(), c.frameAndBackgroundShown);
        auto frame = viewById(*panel, "viewFrameColor").frame();
        // The third case also takes the else branch: its frame colour view is hidden, yet its
        // place beside the layout button is still checked.
        if (!c.slidersShown)
            EXPECT_NEAR(frame.midX(), panel->view().bounds().midX(), 0.5) << "the frame colour is centred";
        else
            EXPECT_DOUBLE_EQ(frame.minX(), viewById(*panel, "btnChangeLayout").frame().maxX() + 16)
                << "the frame colour follows the layout button";
        // Takes the editor off the stack, so the next case pushes its own above the start screen.
        navigation->popToRootViewController(false);
        settle(0.2);
    }
}

TEST_F(LMEditCollageVCTest, SlidersSetSpacingAndCornersAtOnce)
{
    auto screen = openGridCollage(3);
    auto* panel = panelOf(*screen);
    ASSERT_TRUE(panel);
    auto* collage = collageOf(*screen);
    ASSERT_TRUE(collage);
    // Stops the test here if the layout differs, because cell 0 is dereferenced below.
    ASSERT_EQ(collage->arrayMaskViews().size(), 4u);
    auto canvas = screen->editorView();
    // Cleared first, so that the flag found set after the drag must come from the drag.
    canvas->document().setHasEdits(false);
    // A copy taken before the drag, against which the cell's frame is compared afterwards.
    auto cell = collage->arrayMaskViews()[0]->frame();

    dragSlider(viewById<kit::RangeSlider>(*panel, "spacingSlider"), 0.5);
    // The drag ends at a position on screen that is turned back into a value, hence the tolerance
    // instead of an exact match.
    EXPECT_NEAR(collage->spacingValue(), 0.5, 0.02);
    EXPECT_TRUE(canvas->document().hasEdits());
    // The photo area of a cell shrinks to 1 - spacing / 2 of its frame, centred; the frame stays.
    EXPECT_EQ(collage->arrayMaskViews()[0]->frame(), cell);

    dragSlider(viewById<kit::RangeSlider>(*panel, "cornerSlider"), 1.0);
    EXPECT_NEAR(collage->cornerValue(), 1.0, 0.02);

    // What the panel shows follows the collage when it loads again (a layout change posts the update).
    collage->setSpacingValue(0.25);
    // Called directly instead of waiting for a posted update, so the check covers just the reading
    // of the collage. The value 0.25 was never dragged to, so the slider can only have it from
    // there.
    panel->refreshControls();
    EXPECT_DOUBLE_EQ(viewById<kit::RangeSlider>(*panel, "spacingSlider").selectedMaximum(), 0.25);
}

TEST_F(LMEditCollageVCTest, BackgroundButtonAddsAndRemovesThePicture)
{
    auto screen = openGridCollage(3);
    auto* panel = panelOf(*screen);
    ASSERT_TRUE(panel);
    auto* collage = collageOf(*screen);
    EXPECT_EQ(viewById<ui::Button>(*panel, "btnAddBGImage").image(ui::ControlState::Normal),
        controls::bundledImage(LMEditCollageVC::kAddBackgroundImage, 36));

    auto picture = gfx::Image::createTransparent(gfx::IntSize { 40, 30 }).value();
    // No photo screen is opened: the test makes the panel's callback itself and passes the start
    // screen as the controller argument.
    panel->selectPhotoControllerDidChooseImage(*start, picture, std::string("https://example.invalid/bg.jpg"));
    EXPECT_TRUE(collage->hasBackgroundImage());
    EXPECT_EQ(collage->imageBG()->image(), picture);
    EXPECT_EQ(viewById<ui::Button>(*panel, "btnAddBGImage").image(ui::ControlState::Normal),
        controls::bundledImage(LMEditCollageVC::kDeleteBackgroundImage, 36));

    // One tap removes it, without asking.
    host->tap(host->centerOf(viewById(*panel, "btnAddBGImage")));
    settle(0.2);
    EXPECT_FALSE(collage->hasBackgroundImage());
    EXPECT_FALSE(collage->imageBG()->image());
    // A confirmation dialog would show up here as a presented controller.
    EXPECT_FALSE(presented());
    EXPECT_EQ(viewById<ui::Button>(*panel, "btnAddBGImage").image(ui::ControlState::Normal),
        controls::bundledImage(LMEditCollageVC::kAddBackgroundImage, 36));
}

TEST_F(LMEditCollageVCTest, FrameColourFromTheColourPanelShowsBetweenTheCells)
{
    auto screen = openGridCollage(3);
    auto* panel = panelOf(*screen);
    ASSERT_TRUE(panel);
    auto* collage = collageOf(*screen);
    host->tap(host->centerOf(viewById(*panel, "btnColor")));
    settle(0.3);
    // The picker now covers the panel on the same stack, so panelOf would no longer find it. The
    // pointer taken before the tap is used from here on.
    auto* picker = dynamic_cast<controls::LMMainColorPicker*>(screen->navBottomTool()->topViewController());
    ASSERT_TRUE(picker) << "the colour panel is pushed on the tool stack";
    auto cells = viewById<ui::CollectionView>(*picker, "colorsCollectionView").visibleCells();
    // The fourth cell is tapped next, so there must be more than three.
    ASSERT_GT(cells.size(), 3u);
    host->tap(host->centerOf(*cells[3]));
    settle(0.3);
    ASSERT_TRUE(collage->backgroundColor());
    // The expected colour is read from the picker, so the test does not depend on which colour the
    // fourth cell holds.
    EXPECT_EQ(*collage->backgroundColor(), picker->currentColor);
    auto& colorButton = viewById<controls::LMColorButton>(*panel, "btnColor");
    ASSERT_TRUE(colorButton.color());
    EXPECT_EQ(*colorButton.color(), picker->currentColor);
    EXPECT_TRUE(screen->editorView()->document().hasEdits());
}

} // namespace
