/*
 * Tests painting over a photo and what comes out of it. Strokes mostly go straight to the drawing
 * board, and buttons and sliders through the screen's handlers; one test drags a finger through
 * the headless host instead. Results are read from the delegate's images, the cut-out folder or
 * the state of the views. Two coordinate systems meet here: strokes are in board points and
 * cut-outs in photo pixels, so a 300 pixel wide photo on a 390 point board scales lengths by 300 /
 * 390. Tests that open a screen per case pop it before the next.
 */
#include <functional>

#include <gtest/gtest.h>

#include "cutout/LMCutoutManager.h"
#include "cutout/screens/LMCutoutDisplaySizes.h"
#include "cutout/screens/LMCutoutMainVC.h"
#include "cutout/screens/LMCutoutShapVC.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Screen.h"
#include "tests/cutout/screens/CutoutScreenTestSupport.h"
#include "tests/support/ViewById.h"

// The painted cut-out: what is painted (and not erased) of the photo is what is stored and handed back.

namespace cutout_screens_test {
namespace {

    using kit::DrawingTool;
    using testing_support::viewById;

    // The sizes follow from a box per orientation. Upright it is 390 wide and 844 - 222 = 622
    // high: the 1000 x 500 photo is limited by the width (390 x 195), the 500 x 1000 one by the
    // height (311 x 622). Turned, 390 - 222 = 168 of height is left, giving 336 x 168 and 84 x
    // 168. An empty photo must give zero sizes, not the result of dividing by its sides.
    TEST(LMCutoutDisplaySizesTest, PhotoFitsTheScreenLessTheBarsUprightAndTurned)
    {
        struct Case {
            gfx::Size image;
            gfx::Size screen;
            bool landscape;
            gfx::Size portrait;
            gfx::Size turned;
        } cases[] = {
            { { 1000, 500 }, { 390, 844 }, false, { 390, 195 }, { 336, 168 } },
            { { 500, 1000 }, { 390, 844 }, false, { 311, 622 }, { 84, 168 } },
            // Turned, the view's sides swap and the boxes stay the same.
            { { 1000, 500 }, { 844, 390 }, true, { 390, 195 }, { 336, 168 } },
            { { 0, 0 }, { 390, 844 }, false, { 0, 0 }, { 0, 0 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.image.width << "x" << c.image.height << " landscape " << c.landscape);
            auto sizes = LMCutoutDisplaySizes::fit(c.image, c.screen, c.landscape, 34);
            EXPECT_NEAR(sizes.portrait.width, c.portrait.width, 0.5);
            EXPECT_NEAR(sizes.portrait.height, c.portrait.height, 0.5);
            EXPECT_NEAR(sizes.landscape.width, c.turned.width, 0.5);
            EXPECT_NEAR(sizes.landscape.height, c.turned.height, 0.5);
        }
    }

    class LMCutoutMainVCTest : public CutoutScreenTest {
    protected:
        // A 300 x 200 photo, shown at 390 x 260 points on the phone.
        Ref<LMCutoutMainVC> open(Ref<gfx::Image> photo = solidImage({ 300, 200 }, { 200, 40, 40, 255 }))
        {
            return push<LMCutoutMainVC>({ photo, false, receiver });
        }

        // Feeds the board directly, in the board's own points. The list must not be empty, as its
        // first point starts the stroke.
        static void stroke(LMCutoutMainVC& screen, std::vector<gfx::Point> points)
        {
            auto& board = viewById<kit::DrawingView>(screen, "cutoutDrawingBoard");
            board.beginStroke(points.front());
            for (size_t i = 1; i < points.size(); ++i)
                board.continueStroke(points[i]);
            board.endStroke();
        }

        static int alphaAt(const gfx::Image& image, double x, double y) { return image.pixelAt(int(x), int(y)).a; }
    };

    TEST_F(LMCutoutMainVCTest, PaintedBandIsCutOutTrimmedStoredAndHandedBack)
    {
        auto screen = open();
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").frame().size, (gfx::Size { 390, 260 }));
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").lineWidth(), 20);
        // Across the middle, 20 points wide: 300 / 390 of that on the photo.
        stroke(*screen, { { 100, 130 }, { 290, 130 } });
        screen->clickOkBtn();
        settle();

        ASSERT_EQ(savedCutouts().size(), 1u);
        ASSERT_EQ(receiver->received.size(), 1u);
        auto cutout = receiver->received.front();
        ASSERT_TRUE(cutout);
        // The stroke runs 190 points and its ends add 10 each, so the trimmed cut-out is about 210
        // x 20 points. On the photo that is 210 x 300 / 390 = 161.5 by 20 x 300 / 390 = 15.4. The
        // tolerance of 3 leaves room for soft edges and whole pixels.
        double scale = 300.0 / 390;
        EXPECT_NEAR(cutout->size().width, (190 + 20) * scale, 3);
        EXPECT_NEAR(cutout->size().height, 20 * scale, 3);
        EXPECT_EQ(cutout->pixelAt(int(cutout->pixelWidth() / 2), int(cutout->pixelHeight() / 2)),
            (gfx::Pixel { 200, 40, 40, 255 }))
            << "the photo shows through the paint, at full strength";
        auto stored = LMCutoutManager::shared().loadCutoutImage(savedCutouts().front());
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->pixelSize(), cutout->pixelSize());
    }

    // Six strokes side by side, each as wide as they lie apart, their edges meeting inside pixels: the cut-out is
    // whole between them. Before, each stroke's antialiased edge was laid over the last, and the photo showed
    // through a faint line where two met.
    TEST_F(LMCutoutMainVCTest, StrokesThatMeetLeaveNoSeamInTheCutOut)
    {
        // Three photo pixels to a board point.
        auto screen = open(solidImage({ 1170, 780 }, { 200, 40, 40, 255 }));
        // The centres lie at 70.25, 90.25 and so on to 170.25, so the first two bands meet at
        // 80.25. At three pixels to a point that is 240.75 on the photo, inside a pixel that both
        // edges cover only in part.
        for (int i = 0; i < 6; ++i)
            stroke(*screen, { { 60, 70.25 + 20 * i }, { 330, 70.25 + 20 * i } });
        screen->clickOkBtn();
        settle();
        ASSERT_EQ(receiver->received.size(), 1u);
        auto& cutout = *receiver->received.front();
        EXPECT_NEAR(cutout.pixelHeight(), 120 * 3, 3) << "six bands of 20 points";
        int x = cutout.pixelWidth() / 2;
        int seeThrough = 0;
        // Leaves out three rows at the top and bottom, where the outer edges may be soft. The
        // middle column is far from the stroke ends, so partial alpha in between points to a seam.
        for (int y = 3; y < cutout.pixelHeight() - 3; ++y) {
            // The count goes up on each see-through row, but only the first five are reported, to
            // keep the output short.
            if (alphaAt(cutout, x, y) != 255 && seeThrough++ < 5)
                ADD_FAILURE() << "alpha " << alphaAt(cutout, x, y) << " at row " << y;
        }
        EXPECT_EQ(seeThrough, 0);
    }

    TEST_F(LMCutoutMainVCTest, ErasedPaintIsLeftOutOfTheCutOut)
    {
        auto screen = open();
        stroke(*screen, { { 100, 130 }, { 290, 130 } });
        screen->clickOnEraser();
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").tool(), DrawingTool::Eraser);
        // Crosses at x 195, halfway between 100 and 290, and runs from y 100 to 160, well past the
        // band's 120 to 140. The gap thus falls on the centre of the cut-out, and the untouched
        // ends keep the trimmed width at 210 points.
        stroke(*screen, { { 195, 100 }, { 195, 160 } });
        screen->clickOkBtn();
        settle();
        ASSERT_EQ(receiver->received.size(), 1u);
        auto& cutout = *receiver->received.front();
        // The band still spans the same width, with a gap where the eraser crossed it.
        EXPECT_NEAR(cutout.size().width, 210 * 300.0 / 390, 3);
        EXPECT_EQ(alphaAt(cutout, cutout.pixelWidth() / 2.0, cutout.pixelHeight() / 2.0), 0);
        // Four pixels in from the left is about 5 points, inside the painted end and well clear of
        // the gap.
        EXPECT_EQ(alphaAt(cutout, 4, cutout.pixelHeight() / 2.0), 255);
    }

    TEST_F(LMCutoutMainVCTest, UndoAndRedoButtonsFollowTheBoardsHistory)
    {
        auto screen = open();
        struct State {
            bool hidden;
            bool undo;
            bool redo;
        };
        // Compares both buttons with the expected state after a step. Hidden buttons skip the
        // enabled and alpha checks, so undo and redo in State carry no meaning when hidden is
        // true.
        auto expect = [&](const char* step, State state) {
            SCOPED_TRACE(step);
            for (auto [button, enabled] : { std::pair { &viewById<ui::Button>(*screen, "cutoutUndo"), state.undo },
                     std::pair { &viewById<ui::Button>(*screen, "cutoutRedo"), state.redo } }) {
                EXPECT_EQ(button->isHidden(), state.hidden);
                if (state.hidden)
                    continue;
                EXPECT_EQ(button->isEnabled(), enabled);
                EXPECT_EQ(button->alpha(), enabled ? 1.0 : 0.5);
            }
        };
        // Hidden until the first stroke ends (the board exists, but nothing refreshed them since).
        expect("opened", { true, false, false });
        stroke(*screen, { { 50, 50 }, { 150, 50 } });
        expect("one stroke", { false, true, false });
        screen->onUndo();
        expect("undone", { false, false, true });
        EXPECT_TRUE(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").strokes().empty());
        screen->onRedo();
        expect("redone", { false, true, false });
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").strokes().size(), 1u);
    }

    // A second finger turns painting into a zoom, so the half-made stroke has to go while finished
    // ones stay. In the first case one stroke is finished and one under way, and one remains after
    // the pinch. With none under way nothing may be taken away, so two stay two.
    TEST_F(LMCutoutMainVCTest, PinchStartDropsOnlyTheStrokeInProgress)
    {
        struct Case {
            const char* name;
            int finishedStrokes;
            bool strokeInProgress;
            bool panMode;
            size_t strokesAfter;
        } cases[] = {
            { "a second finger while painting", 1, true, false, 1 },
            { "a pinch with no finger painting", 2, false, false, 2 },
            { "a pinch in pan mode", 1, false, true, 1 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = open();
            for (int i = 0; i < c.finishedStrokes; ++i)
                stroke(*screen, { { 40, 40.0 + 30 * i }, { 200, 40.0 + 30 * i } });
            if (c.panMode)
                screen->onPan();
            if (c.strokeInProgress) {
                viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").beginStroke({ 60, 200 });
                viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").continueStroke({ 120, 210 });
            }
            auto pinch = ui::PinchGestureRecognizer::create();
            // Asking whether the pinch may begin is itself what drops the stroke, so this call has
            // a side effect and must come before the checks below.
            EXPECT_TRUE(screen->gestureRecognizerShouldBegin(*pinch)) << "the pinch may always begin";
            EXPECT_FALSE(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").isDrawing());
            EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").strokes().size(), c.strokesAfter);
            EXPECT_FALSE(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").canRedo()) << "nothing was undone";
            navigation->popToRootViewController(false);
            settle();
        }
    }

    TEST_F(LMCutoutMainVCTest, OkWithoutPaintStoresAndReturnsThePhotoAsItCame)
    {
        auto photo = solidImage({ 300, 200 }, { 10, 20, 30, 255 });
        auto screen = open(photo);
        screen->clickOkBtn();
        // Refs are compared there, so the delegate must get the very image that was opened, not an
        // equal copy.
        expectStoredAsItCame(photo);
    }

    TEST_F(LMCutoutMainVCTest, MaskThatCannotBeBuiltAlertsAndSavesNothing)
    {
        // Half a point on a side: the bitmap of its whole points has no pixels.
        auto photo = solidImage({ 1, 1 }, { 10, 20, 30, 255 })->withScaleAndOrientation(2, gfx::ImageOrientation::Up);
        auto screen = open(photo);
        // Paint is needed to get as far as the mask: without it OK hands the photo back as it
        // came.
        stroke(*screen, { { 100, 100 }, { 300, 300 } });
        screen->clickOkBtn();
        settle();
        auto* alert = dynamic_cast<ui::AlertController*>(presented());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), "Sorry!");
        EXPECT_TRUE(savedCutouts().empty());
        EXPECT_TRUE(receiver->received.empty());
        EXPECT_EQ(navigation->topViewController(), screen.get()) << "the screen stays for another try";
    }

    // Brush and eraser exclude each other, while pan is a mode on top of them: the first tap on
    // pan leaves the eraser selected and set on the board. A second tap does not return to the
    // eraser but to the brush.
    TEST_F(LMCutoutMainVCTest, ToolButtonsSwitchBetweenBrushEraserAndPan)
    {
        struct Expected {
            bool brush;
            bool eraser;
            bool pan;
            DrawingTool tool;
        };
        struct Case {
            const char* name;
            std::vector<void (LMCutoutMainVC::*)()> taps;
            Expected expected;
        } cases[] = {
            { "opened", {}, { true, false, false, DrawingTool::Pen } },
            { "eraser", { &LMCutoutMainVC::clickOnEraser }, { false, true, false, DrawingTool::Eraser } },
            { "pan keeps the tool", { &LMCutoutMainVC::clickOnEraser, &LMCutoutMainVC::onPan },
                { false, true, true, DrawingTool::Eraser } },
            { "pan again paints with the brush",
                { &LMCutoutMainVC::clickOnEraser, &LMCutoutMainVC::onPan, &LMCutoutMainVC::onPan },
                { true, false, false, DrawingTool::Pen } },
            { "brush ends pan", { &LMCutoutMainVC::onPan, &LMCutoutMainVC::clickOnBrush },
                { true, false, false, DrawingTool::Pen } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = open();
            for (auto tap : c.taps)
                ((*screen).*tap)();
            EXPECT_EQ(viewById<ui::Button>(*screen, "cutoutBrush").isSelected(), c.expected.brush);
            EXPECT_EQ(viewById<ui::Button>(*screen, "cutoutEraser").isSelected(), c.expected.eraser);
            EXPECT_EQ(viewById<ui::Button>(*screen, "cutoutPan").isSelected(), c.expected.pan);
            // A drag moves the photo in pan mode and paints otherwise, so scrolling and the
            // board's touch handling must be opposites.
            EXPECT_EQ(viewById<ui::ScrollView>(*screen, "cutoutScroll").isScrollEnabled(), c.expected.pan);
            EXPECT_EQ(
                viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").isUserInteractionEnabled(), !c.expected.pan);
            EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").tool(), c.expected.tool);
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // The photo reaches the window's left edge, where a swipe would go back: a stroke or drag that starts there
    // stays on the screen, and the painting with it. Once the screen is gone the swipe works again.
    TEST_F(LMCutoutMainVCTest, ADragFromTheLeftEdgeStaysOnThePhotoScreens)
    {
        struct Case {
            const char* name;
            std::function<Ref<ui::ViewController>()> open;
            // Whether the drag paints.
            bool paints;
        };
        const Case cases[] = {
            { "painting", [this] { return open(); }, true },
            { "moving the painted photo",
                [this] {
                    auto screen = open();
                    screen->onPan();
                    return screen;
                },
                false },
            { "shape",
                [this] {
                    return push<LMCutoutShapVC>({ solidImage({ 300, 200 }, { 1, 2, 3, 255 }), false, receiver });
                },
                false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = c.open();
            ASSERT_TRUE(screen);
            // Across the middle of the screen, where the photo is.
            auto& root = screen->view();
            // The drag is given in window coordinates, so the middle of the view is converted
            // first; a null target stands for the window. The drag starts at x 2, within reach of
            // the edge swipe.
            double y = root.convertPointToView({ 0, root.bounds().midY() }, nullptr).y;
            host->drag({ 2, y }, { 300, y }, 0.3);
            settle();
            EXPECT_EQ(navigation->topViewController(), screen.get()) << "still on the screen";
            // The cast fails for the shape screen, which skips the check of the drawing board
            // there. For the painted screen undo is possible exactly when the drag left a stroke,
            // which it must not do in pan mode.
            if (auto* painted = dynamic_cast<LMCutoutMainVC*>(screen.get())) {
                EXPECT_EQ(viewById<kit::DrawingView>(*painted, "cutoutDrawingBoard").canUndo(), c.paints);
            }
            navigation->popViewController(false);
            settle();
            EXPECT_TRUE(navigation->interactivePopGestureRecognizer()->isEnabled());
        }
    }

    TEST_F(LMCutoutMainVCTest, TurningTheScreenShowsThePhotoAtTheSizeForTheNewOrientation)
    {
        auto screen = open(solidImage({ 1000, 500 }, { 1, 2, 3, 255 }));
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "cutoutImage").frame().size, (gfx::Size { 390, 195 }));
        ui::Screen::main().setSize({ 844, 390 });
        // Asks for a layout pass and runs it at once, so that the new frames can be read straight
        // away without advancing the loop.
        screen->view().setNeedsLayout();
        screen->view().layoutIfNeeded();
        // Turned, 390 - 188 leaves 202 of height, and twice that is the width, 404. The size table
        // above ends at 168 for the same photo, which is this less the 34 it passes to fit.
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "cutoutImage").frame().size, (gfx::Size { 404, 202 }));
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").frame().size, (gfx::Size { 390, 195 }))
            << "the drawing keeps its frame";
        ui::Screen::main().setSize({ 390, 844 });
        screen->view().setNeedsLayout();
        screen->view().layoutIfNeeded();
        EXPECT_EQ(viewById<ui::ImageView>(*screen, "cutoutImage").frame().size, (gfx::Size { 390, 195 }));
    }

    // The board is magnified along with the photo, so the line width is the chosen size divided by
    // the zoom: 40 / 4 = 10 on the board, which shows as 40 on the screen. The preview takes the
    // 40 undivided, with a corner radius of 20 to make it a circle.
    TEST_F(LMCutoutMainVCTest, BrushKeepsItsScreenWidthAtAnyZoom)
    {
        auto screen = open();
        EXPECT_EQ(viewById<kit::RangeSlider>(*screen, "cutoutSizeSlider").minValue(), 5);
        EXPECT_EQ(viewById<kit::RangeSlider>(*screen, "cutoutSizeSlider").maxValue(), 80);
        EXPECT_EQ(viewById<kit::RangeSlider>(*screen, "cutoutZoomSlider").maxValue(), 10);
        viewById<kit::RangeSlider>(*screen, "cutoutSizeSlider").setSelectedMaximum(40);
        viewById<ui::ScrollView>(*screen, "cutoutScroll").setZoomScale(4);
        EXPECT_EQ(viewById<kit::RangeSlider>(*screen, "cutoutZoomSlider").selectedMaximum(), 4)
            << "the zoom slider follows the zoom";
        auto& sizeSlider = viewById<kit::RangeSlider>(*screen, "cutoutSizeSlider");
        // Called directly, after the zoom is set, because the width comes from both values. The
        // arguments repeat the slider's minimum of 5 and its selected maximum of 40.
        screen->rangeSliderDidChange(sizeSlider, 5, 40);
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").lineWidth(), 10);
        auto& preview = viewById(*screen, "cutoutBrushPreview");
        auto& brush = viewById<controls::RoundView>(*screen, "cutoutBrushSize");
        EXPECT_FALSE(preview.isHidden());
        EXPECT_EQ(brush.frame().size, (gfx::Size { 40, 40 }));
        EXPECT_EQ(brush.cornerRadius(), 20);
        screen->rangeSliderDidEndTouches(sizeSlider);
        EXPECT_TRUE(preview.isHidden());

        // Touching the size slider ends pan mode and keeps the tool.
        screen->clickOnEraser();
        // With the eraser chosen first, ending pan mode through the slider can be told apart from
        // tapping pan again, which would go back to the brush.
        screen->onPan();
        screen->rangeSliderDidStartTouches(sizeSlider);
        EXPECT_FALSE(viewById<ui::Button>(*screen, "cutoutPan").isSelected());
        EXPECT_EQ(viewById<kit::DrawingView>(*screen, "cutoutDrawingBoard").tool(), DrawingTool::Eraser);
    }

} // namespace
} // namespace cutout_screens_test
