/*
 * Runs one long scenario on the editing screen through scripted taps and drags: a stroke is
 * painted, kept as a canvas object, and its colour is read back with the loupe. The scripts give
 * the input, while the C++ between them looks up the live views, works out coordinates for the
 * next script and checks the outcome. Each stage starts from what the one before left on screen,
 * so the scripts cannot be reordered or run alone.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMColorMagnifier.h"
#include "editor/LMEditorView.h"
#include "editor/LMEyeDropperView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMPaintLayer.h"
#include "editor/screens/LMEditPaintVC.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/kit/DrawingView.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/ViewById.h"

// The paint panel and the canvas panel's eyedropper on a blank canvas, driven by UI scripts. Screenshots go
// to $VANTOR_EDITOR_SCREENSHOTS/paint when set.

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    class PaintEyeDropperUiScriptTest : public EditScreenScriptTest {
    protected:
        PaintEyeDropperUiScriptTest() { startScripts("paint"); }
    };

    TEST_F(PaintEyeDropperUiScriptTest, PaintAStrokeThenPickItsColourForTheBackground)
    {
        auto screen = openBlankCanvas(1080, 1080);
        settle();
        closeStartPanel(*screen);
        auto canvas = screen->editorView();
        auto middle = host->centerOf(*canvas->imgView());
        run("drag #toolCollectionView by -300 0\nsettle\ntap #tool_Paint\nwait 0.3\nexpect #sizeSlider\n"
            "tap #btnPaintColor\nwait 0.3\nscreenshot 60-paint-colour\ntap 160 734\nwait 0.2\ntap #btnApply\nwait "
            "0.3\n",
            "paint-colour");
        auto* paintPanel = dynamic_cast<LMEditPaintVC*>(screen->navBottomTool()->topViewController());
        ASSERT_TRUE(paintPanel);
        auto& size = viewById<kit::RangeSlider>(*paintPanel, "sizeSlider");
        // Looked up at run time because the handle sits where the current width puts it; the
        // script then drags it 60 points to the right.
        auto handle = size.convertPointToView(size.upperHandleCenter(), nullptr);
        // The stroke is 200 points long and level, from 100 left of the canvas middle to 100 right
        // of it, so the object made by Done is centred near the middle.
        run("drag " + at(handle) + " to " + at({ handle.x + 60, handle.y })
                + "\nwait 0.2\nscreenshot 61-paint-panel\ndrag " + at({ middle.x - 100, middle.y }) + " to "
                + at({ middle.x + 100, middle.y })
                + "\nwait 0.3\nscreenshot 62-painted\ntap #btnDone\nwait 0.3\nscreenshot 63-paint-object",
            "paint");
        ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
        auto* board = dynamic_cast<kit::DrawingView*>(canvas->paintLayer().imgPaintBoard().get());
        ASSERT_TRUE(board);
        // A copy of the brush colour, kept as the reference for what the loupe reads later.
        auto paint = board->lineColor();
        EXPECT_NE(paint, gfx::Color::white()) << "a colour was chosen";
        EXPECT_GT(board->lineWidth(), 10);
        // A drawing kept by Done is left selected, and the next script needs the tool grid rather
        // than that object's panel.
        canvas->deselectAll();
        settle(0.2);

        // The canvas panel's colour, picked from the painted stroke with the loupe.
        run("drag #toolCollectionView by 600 0\nsettle\ntap #tool_Background\nwait 0.3\ntap #btnBgColor\nwait 0.3\n"
            "tap #btnEyeDropper\nwait 0.3\nexpect #colorHandle\nscreenshot 64-eyedropper",
            "eyedropper");
        auto* eyeDropper = dynamic_cast<LMEyeDropperView*>(canvas->viewMainImageContainer().get());
        ASSERT_TRUE(eyeDropper && eyeDropper->isRunning());
        // It starts over the middle of the white canvas; dragged onto the painted stroke it reads its colour.
        EXPECT_EQ(eyeDropper->colorHandle()->color(), gfx::Color(1, 1, 1, 1));
        auto stroke = canvas->objects().arrayObjects().front();
        // Stroke and loupe live in different superviews, so both centres are converted to one
        // shared space before they are subtracted. With the target at (200, 340) and the loupe at
        // (200, 300) the drag is by 0 40.
        auto target = stroke->superview()->convertPointToView(stroke->center(), nullptr);
        auto loupe
            = eyeDropper->colorHandle()->superview()->convertPointToView(eyeDropper->colorHandle()->center(), nullptr);
        run("drag #colorHandle by " + at({ target.x - loupe.x, target.y - loupe.y })
                + " 0.5\nwait 0.3\n"
                  "screenshot 65-eyedropper-on-stroke",
            "eyedropper-drag");
        auto picked = eyeDropper->colorHandle()->color();
        // The picked colour comes from rendered pixels, so it may differ by 0.02 a channel, about
        // 5 steps of 255.
        EXPECT_NEAR(picked.red, paint.red, 0.02);
        EXPECT_NEAR(picked.green, paint.green, 0.02);
        EXPECT_NEAR(picked.blue, paint.blue, 0.02);
        run("tap #btnApply\nwait 0.3\nexpect-not #colorHandle", "eyedropper-done");
        EXPECT_FALSE(eyeDropper->isRunning());
    }

} // namespace
} // namespace editor_screens_test
