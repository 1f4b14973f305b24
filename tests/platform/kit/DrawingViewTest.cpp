/*
 * Draws strokes on a board, by direct calls or by simulated touches, and judges the result mainly
 * by reading pixels from the rendered image. A stroke runs from begin through any number of
 * continues to end or cancel; finished strokes form the undo history, painted over an optional
 * loaded picture. Most tests use a small board at scale 1, so board points and image pixels share
 * coordinates. A counter of change notifications shows which operations alter the finished
 * drawing. The touch test puts a larger board in a window, offset from its origin.
 */
#include "platform/kit/DrawingView.h"

#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/ui/window/Window.h"
#include "tests/platform/ui/TouchDriver.h"
#include "tests/platform/ui/render/RenderTestSupport.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"

namespace {

using kit::DrawingTool;
using kit::DrawingView;
using ui::testing::pixelString;

// Builds a one-colour picture with unpremultiplied alpha, four bytes per pixel and no row padding.
// Components are truncated, not rounded, so 0.5 would become 127; the tests pass only 0 and 1,
// which come out exact.
Ref<gfx::Image> solid(gfx::IntSize size, gfx::Color color)
{
    std::vector<uint8_t> pixels(size_t(size.width * size.height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(color.red * 255);
        pixels[i + 1] = uint8_t(color.green * 255);
        pixels[i + 2] = uint8_t(color.blue * 255);
        pixels[i + 3] = uint8_t(color.alpha * 255);
    }
    return gfx::Image::fromRGBA(pixels.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
}

::testing::AssertionResult samePixels(const gfx::Image& a, const gfx::Image& b)
{
    // Sizes are compared first because the loops use the first image's range to read both.
    if (a.pixelSize() != b.pixelSize())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            if (pixelString(a, x, y) != pixelString(b, x, y))
                return ::testing::AssertionFailure()
                    << "(" << x << ", " << y << "): " << pixelString(a, x, y) << " vs " << pixelString(b, x, y);
        }
    }
    return ::testing::AssertionSuccess();
}

int alphaAt(const gfx::Image& image, int x, int y)
{
    return image.pixelAt(x, y).a;
}

// A 40 x 30 board at one pixel per point.
class DrawingViewTest : public ::testing::Test {
protected:
    DrawingViewTest()
    {
        // Fixes the scale regardless of the screen, as tests address image pixels by board points.
        board->setContentScaleFactor(1);
        board->setDrawingDidChange([this] { ++changes; });
    }

    void stroke(std::vector<gfx::Point> points)
    {
        // Needs at least one point, since front() on an empty vector is undefined. A single point
        // makes a stroke without moves.
        board->beginStroke(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            board->continueStroke(points[i]);
        board->endStroke();
    }

    Ref<DrawingView> board { DrawingView::create({ 0, 0, 40, 30 }) };
    int changes { 0 };
};

TEST_F(DrawingViewTest, PenDrawsOpaqueRoundStrokesOnlyWhereItGoes)
{
    board->setLineColor(gfx::Color(1, 0, 0));
    board->setLineWidth(4);
    // A 4 point line centred on y 15 covers about 13 to 17, and its round end at x 35 reaches
    // about 37. Rows such as 5 and column 39 therefore stay transparent.
    stroke({ { 5, 15 }, { 20, 15 }, { 35, 15 } });
    auto image = board->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelSize(), (gfx::IntSize { 40, 30 }));
    EXPECT_EQ(pixelString(*image, 20, 15), "255,0,0,255");
    EXPECT_EQ(pixelString(*image, 5, 15), "255,0,0,255") << "round start cap";
    EXPECT_EQ(alphaAt(*image, 20, 5), 0);
    EXPECT_EQ(alphaAt(*image, 39, 15), 0);
    // Three points, one notification: changes are counted per finished stroke, not per move.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(board->holdsAnything());

    // A tap leaves a dot.
    board->beginStroke({ 10, 25 });
    board->endStroke();
    EXPECT_EQ(pixelString(*board->image(), 10, 25), "255,0,0,255");
}

TEST_F(DrawingViewTest, MarkerStrokeDoesNotDarkenWhereItCrossesItselfButASecondStrokeDoes)
{
    board->setTool(DrawingTool::Marker);
    board->setLineColor(gfx::Color(0, 0, 1));
    board->setLineWidth(4);
    // A plus sign drawn in one stroke, crossing at (20, 15).
    stroke({ { 5, 15 }, { 35, 15 }, { 35, 16 }, { 20, 16 }, { 20, 2 }, { 20, 28 } });
    auto once = board->image();
    int single = alphaAt(*once, 10, 15);
    // The marker covers at about half strength, 128 of 255. The crossing and the last leg must
    // match this value exactly, so a stroke is laid as one coat however often it overlaps itself.
    EXPECT_NEAR(single, 128, 2);
    EXPECT_EQ(alphaAt(*once, 20, 15), single);
    EXPECT_EQ(alphaAt(*once, 20, 25), single);

    // Crosses the first stroke at (10, 15). The new coat covers half of what was still clear: 128
    // plus half of the remaining 127 gives about 191.
    stroke({ { 10, 5 }, { 10, 25 } });
    EXPECT_NEAR(alphaAt(*board->image(), 10, 15), 191, 2) << "two strokes lay two coats";
}

TEST_F(DrawingViewTest, EraserClearsStrokesAndTheLoadedPictureToTransparent)
{
    board->startFromPicture(solid({ 40, 30 }, gfx::Color(0, 1, 0)));
    board->setLineWidth(4);
    stroke({ { 2, 5 }, { 38, 5 } });
    board->setTool(DrawingTool::Eraser);
    board->setLineWidth(6);
    // A 6 point eraser line at x 20 clears roughly x 17 to 23 over the board's height, crossing
    // both the pen stroke and bare picture. The probes at x 5 lie well outside it.
    stroke({ { 20, 0 }, { 20, 29 } });
    auto image = board->image();
    EXPECT_EQ(alphaAt(*image, 20, 5), 0) << "stroke erased";
    EXPECT_EQ(alphaAt(*image, 20, 20), 0) << "picture erased";
    EXPECT_EQ(pixelString(*image, 5, 20), "0,255,0,255");
    // No line colour was set, so the pen draws in its default black.
    EXPECT_EQ(pixelString(*image, 5, 5), "0,0,0,255");
    // The bounds come from the strokes' geometry, not from surviving pixels: (20, 5) counts
    // although it was erased. At (20, 20) there are only picture and eraser, and neither counts.
    EXPECT_TRUE(board->drawingBounds().contains(gfx::Point(20, 5)));
    EXPECT_FALSE(board->drawingBounds().contains(gfx::Point(20, 20))) << "eraser strokes cover nothing";
}

TEST_F(DrawingViewTest, UndoRedoMoveWholeStrokesAndReplayGivesTheSamePixels)
{
    board->setLineColor(gfx::Color(1, 0, 0));
    stroke({ { 5, 5 }, { 12, 20 }, { 30, 8 }, { 35, 25 } });
    board->setTool(DrawingTool::Marker);
    board->setLineColor(gfx::Color(0, 0, 1));
    stroke({ { 3, 25 }, { 20, 3 }, { 38, 20 } });
    auto live = board->image();

    board->undo();
    board->undo();
    EXPECT_FALSE(board->canUndo());
    EXPECT_TRUE(board->canRedo());
    EXPECT_FALSE(board->holdsAnything());
    EXPECT_EQ(alphaAt(*board->image(), 12, 20), 0);
    // Nothing is left to undo here, so this call must neither disturb the redo list nor raise a
    // notification; both redos still work after it.
    board->undo();
    board->redo();
    board->redo();
    EXPECT_FALSE(board->canRedo());
    // After both undos the strokes are painted again from their stored points, and the result must
    // match the image made while they were first drawn, pixel for pixel.
    EXPECT_TRUE(samePixels(*board->image(), *live));

    // A new stroke drops what could be redone.
    board->undo();
    stroke({ { 1, 1 }, { 2, 2 } });
    EXPECT_FALSE(board->canRedo());
    // Two strokes, two undos, two redos, one more undo and one more stroke make 8. The undo on an
    // empty history adds nothing.
    EXPECT_EQ(changes, 2 + 2 + 2 + 1 + 1);
}

TEST_F(DrawingViewTest, CancellingAStrokeInProgressLeavesTheFinishedDrawingAndItsHistoryAsTheyWere)
{
    for (DrawingTool tool : { DrawingTool::Pen, DrawingTool::Eraser }) {
        SCOPED_TRACE(int(tool));
        // The board is shared by both rounds of the loop, so the second starts from an empty one.
        board->clear();
        board->setTool(DrawingTool::Pen);
        board->setLineColor(gfx::Color(1, 0, 0));
        board->setLineWidth(6);
        stroke({ { 2, 15 }, { 38, 15 } });
        stroke({ { 20, 2 }, { 20, 28 } });
        // Leaves one finished stroke and one that can be redone, so the test can see whether a
        // cancelled stroke harms either list.
        board->undo();
        auto before = board->image();
        int changesBefore = changes;

        board->setTool(tool);
        // The path runs down the left side and along the bottom, crossing the finished line at (5,
        // 15). With the eraser, cancelling must therefore bring back pixels already wiped, not
        // just remove new ones.
        board->beginStroke({ 5, 2 });
        board->continueStroke({ 5, 28 });
        board->continueStroke({ 35, 28 });
        board->cancelStroke();
        EXPECT_FALSE(board->isDrawing());
        EXPECT_TRUE(samePixels(*board->image(), *before));
        EXPECT_EQ(board->strokes().size(), 1u);
        // Merely beginning a stroke must not drop the redo list; that happens only once a new
        // stroke is finished.
        EXPECT_TRUE(board->canRedo()) << "the undone stroke can still come back";
        EXPECT_EQ(changes, changesBefore);
        // Ending after a cancel must not add a stroke, and a second cancel must not remove a
        // finished one.
        board->endStroke();
        EXPECT_EQ(board->strokes().size(), 1u) << "nothing left to finish";
        board->cancelStroke();
        EXPECT_EQ(board->strokes().size(), 1u) << "without a stroke in progress nothing happens";
    }
}

TEST_F(DrawingViewTest, StartingFromAPictureAndClearingDropTheHistory)
{
    stroke({ { 5, 5 }, { 30, 5 } });
    board->undo();
    stroke({ { 5, 10 }, { 30, 10 } });
    // Replaces everything drawn: the strokes vanish and cannot be undone, while the picture alone
    // makes the board count as holding something.
    board->startFromPicture(solid({ 40, 30 }, gfx::Color(0, 0, 1)));
    EXPECT_FALSE(board->canUndo());
    EXPECT_FALSE(board->canRedo());
    EXPECT_TRUE(board->strokes().empty());
    EXPECT_TRUE(board->holdsAnything());
    EXPECT_EQ(pixelString(*board->image(), 20, 10), "0,0,255,255");

    // Clearing removes the loaded picture as well as strokes.
    board->clear();
    EXPECT_FALSE(board->holdsAnything());
    EXPECT_FALSE(board->loadedPictureForTesting());
    EXPECT_EQ(alphaAt(*board->image(), 20, 10), 0);
}

TEST_F(DrawingViewTest, ScaledModeFillsTheBoardWithThePictureAndImagesRenderAtAnySize)
{
    auto picture = solid({ 10, 10 }, gfx::Color(0, 1, 0));
    struct Case {
        kit::DrawingMode mode;
        int alphaFarCorner;
    } cases[] = { { kit::DrawingMode::Scaled, 255 }, { kit::DrawingMode::OriginalSize, 0 } };
    // The 10 x 10 picture covers (5, 5) in both modes, but reaches (35, 25) only when stretched
    // over the 40 x 30 board. The mode is set before the picture is loaded.
    for (auto c : cases) {
        SCOPED_TRACE(int(c.mode));
        board->setDrawMode(c.mode);
        board->startFromPicture(picture);
        auto image = board->image();
        EXPECT_EQ(alphaAt(*image, 35, 25), c.alphaFarCorner);
        EXPECT_EQ(pixelString(*image, 5, 5), "0,255,0,255");
    }

    board->clear();
    board->setLineColor(gfx::Color(1, 0, 0));
    board->setLineWidth(2);
    stroke({ { 0, 15 }, { 40, 15 } });
    // At double size the line moves from y 15 to 30 and thickens from 2 to 4 pixels, covering
    // about 28 to 32, so row 25 stays clear.
    auto doubled = board->image(gfx::IntSize { 80, 60 });
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->pixelSize(), (gfx::IntSize { 80, 60 }));
    EXPECT_EQ(pixelString(*doubled, 40, 30), "255,0,0,255");
    EXPECT_EQ(alphaAt(*doubled, 40, 25), 0);
    // A size with a zero side gives no image.
    EXPECT_FALSE(board->image(gfx::IntSize { 0, 10 }));

    // A 10 x 10 area at scale 2 gives 20 x 20 pixels. Pixel (10, 10) is 5 points into the area,
    // board point (15, 15), which lies on the line.
    auto part = board->image(gfx::Rect(10, 10, 10, 10), 2);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->pixelSize(), (gfx::IntSize { 20, 20 }));
    EXPECT_EQ(pixelString(*part, 10, 10), "255,0,0,255");
}

TEST_F(DrawingViewTest, EachMoveAsksToRedrawOnlyAroundTheNewPiece)
{
    board->setLineWidth(4);
    board->beginStroke({ 5, 5 });
    auto context = gfx::BitmapContext::create({ 40, 30 }, 1).value();
    // Drawing the whole board first uses up the area marked by beginning the stroke, so what is
    // pending afterwards comes from the move alone.
    board->draw(context->context(), board->bounds());
    board->continueStroke({ 10, 6 });
    gfx::Rect dirty = board->pendingDirtyRectForTesting();
    // The limit is a quarter of the board, 300 square points. The piece from (5, 5) to (10, 6),
    // widened by 2 on each side, needs only about 9 x 5, which leaves room for some margin.
    EXPECT_LT(dirty.width() * dirty.height(), 40 * 30 / 4) << dirty.toString();
    EXPECT_TRUE(dirty.contains(gfx::Point(7.5, 5.5)));

    // A marker's growing stroke shows before it ends.
    board->endStroke();
    board->setTool(DrawingTool::Marker);
    board->setLineColor(gfx::Color(0, 0, 1));
    board->beginStroke({ 5, 20 });
    board->continueStroke({ 30, 20 });
    board->draw(context->context(), board->pendingDirtyRectForTesting());
    // The stroke has not ended, yet its half-strength coat is already painted. Drawing the pending
    // area also leaves nothing pending.
    EXPECT_NEAR(context->readPixel(12, 20).a, 128, 2);
    EXPECT_TRUE(board->pendingDirtyRectForTesting().isNull());
}

// Notes the number of finished strokes at each callback, which reveals whether the stroke has
// joined the list by then.
class RecordingDrawingDelegate : public kit::DrawingViewDelegate {
public:
    void drawingViewDidBeginStroke(DrawingView& view) override
    {
        events.push_back("begin " + std::to_string(view.strokes().size()));
    }
    void drawingViewDidEndStroke(DrawingView& view) override
    {
        events.push_back("end " + std::to_string(view.strokes().size()));
    }
    std::vector<std::string> events;
};

class DrawingViewTouchTest : public ui::testing::ScreenTest { };

TEST_F(DrawingViewTouchTest, FingerDrawsOnlyWithTouchesOn)
{
    auto root = make("root");
    show(root);
    // Touches use window coordinates and strokes store board coordinates: with this origin, (40,
    // 150) becomes (20, 50) and (180, 150) becomes (160, 50).
    auto board = DrawingView::create({ 20, 100, 200, 200 });
    board->setContentScaleFactor(1);
    root->view().addSubview(board);
    ui::testing::TouchDriver touches(loop, *window);

    board->setUserInteractionEnabled(false);
    touches.drag({ 40, 150 }, { 180, 150 }, 8);
    EXPECT_TRUE(board->strokes().empty());

    board->setUserInteractionEnabled(true);
    touches.drag({ 40, 150 }, { 180, 150 }, 8);
    ASSERT_EQ(board->strokes().size(), 1u);
    EXPECT_EQ(board->strokes()[0].points.front(), gfx::Point(20, 50));
    EXPECT_EQ(board->strokes()[0].points.back(), gfx::Point(160, 50));
    EXPECT_EQ(alphaAt(*board->image(), 100, 50), 255);

    // A touch taken away mid-stroke (a pinch starting) ends the stroke; the screen may then undo it.
    RecordingDrawingDelegate delegate;
    board->setDelegate(&delegate);
    touches.down(1, { 60, 200 });
    touches.move(1, { 120, 220 });
    touches.cancel(1);
    // One stroke remains from the drag. The new one is not yet listed when it begins, but is by
    // the time the end is reported, so a delegate can undo it from there on.
    EXPECT_EQ(delegate.events, (std::vector<std::string> { "begin 1", "end 2" }));
    // The cancelled touch ran from (40, 100) to (100, 120) on the board, and this is its midpoint.
    // It is painted until the undo removes it.
    EXPECT_EQ(alphaAt(*board->image(), 70, 110), 255);
    board->undo();
    EXPECT_EQ(board->strokes().size(), 1u);
    EXPECT_EQ(alphaAt(*board->image(), 70, 110), 0);
    // The delegate is a local passed by address, so it is detached before it goes out of scope.
    board->setDelegate(nullptr);
}

} // namespace
