/*
 * Checks how the paint panel and the drawing board share their work: what is already on the board
 * when the panel opens, what Done turns into a canvas object, and who answers undo while the panel
 * shows. The helpers open a photo, start the Paint tool from the grid and draw straight on the
 * board, with no touches involved. The board belongs to the editor's paint layer and outlives the
 * panel, so the tests can still look at it after the panel has gone.
 */
#include <gtest/gtest.h>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMPaintLayer.h"
#include "editor/screens/LMEditPaintVC.h"
#include "editor/screens/LMEditSubMenuMainVC.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    class PaintPanelTest : public EditScreenTest {
    protected:
        // The callback runs once the screen has settled but before the Paint tool starts. That
        // order matters, since opening the panel is what moves existing paint off the board;
        // anything drawn later would be the panel's own work.
        Ref<LMEditMainVC> openPaint(const std::function<void(kit::DrawingView&)>& beforeOpening = {})
        {
            auto screen = openPhoto(makeImage(1200, 900));
            settle();
            if (beforeOpening)
                beforeOpening(board(*screen));
            // The tool grid is the root of the bottom navigation, hence front(). Casting to a
            // reference throws std::bad_cast if another controller sits there, so a wrong setup
            // fails at once.
            auto& grid = dynamic_cast<LMEditSubMenuMainVC&>(*screen->navBottomTool()->viewControllers().front());
            grid.startTool(LM_EDIT_TOOL_TYPE::_PAINT);
            settle();
            return screen;
        }
        static kit::DrawingView& board(LMEditMainVC& screen)
        {
            return dynamic_cast<kit::DrawingView&>(*screen.editorView()->paintLayer().imgPaintBoard());
        }
        // Gives null when another controller is on top, which the tests use to tell that the paint
        // panel has closed.
        static LMEditPaintVC* panel(LMEditMainVC& screen)
        {
            return dynamic_cast<LMEditPaintVC*>(screen.navBottomTool()->topViewController());
        }
        static size_t objectCount(LMEditMainVC& screen) { return screen.editorView()->objects().arrayObjects().size(); }
        // Feeds the board a begin, two moves and an end. The middle point lies halfway, so (100,
        // 100) to (160, 100) passes through (130, 100) and stays a straight line.
        static void stroke(kit::DrawingView& board, gfx::Point from, gfx::Point to)
        {
            board.beginStroke(from);
            board.continueStroke({ (from.x + to.x) / 2, (from.y + to.y) / 2 });
            board.continueStroke(to);
            board.endStroke();
        }
    };

    TEST_F(PaintPanelTest, OpeningKeepsAPaintLayerReadFromTheProjectAsAnImageObject)
    {
        // A 40 x 20 point block of paint at (30, 50), as a project's paint layer lays it on the board.
        auto screen = openPaint([](kit::DrawingView& board) {
            // The bitmap is as large as the board, so the block's place in the picture is also its
            // place on the board.
            auto size = board.bounds().size;
            auto bitmap = gfx::BitmapContext::create(size, 2);
            // A failed ASSERT returns from this lambda only; the test body then goes on and fails
            // at its own checks.
            ASSERT_TRUE(bitmap.hasValue());
            bitmap.value()->context().setFillColor(gfx::Color(1, 0, 0));
            bitmap.value()->context().fillRect({ 30, 50, 40, 20 });
            board.startFromPicture(bitmap.value()->makeImage());
        });
        auto* paint = panel(*screen);
        ASSERT_TRUE(paint);
        EXPECT_FALSE(board(*screen).holdsAnything()) << "the panel paints on an empty board";
        ASSERT_EQ(objectCount(*screen), 1u);
        auto object
            = std::dynamic_pointer_cast<LMImageObjectView>(screen->editorView()->objects().arrayObjects().front());
        ASSERT_TRUE(object && object->image());
        // The object is cut down to the visible paint instead of taking the whole board. Its
        // centre is (30 + 40 / 2, 50 + 20 / 2), that is (50, 60), so the paint stays where it was.
        EXPECT_EQ(object->image()->size(), gfx::Size(40, 20));
        EXPECT_TRUE(ui::testing::pointsNear(object->center(), { 50, 60 }, 0.5));
        // The panel's controls show the board's brush.
        EXPECT_EQ(viewById<kit::RangeSlider>(*paint, "sizeSlider").maxValue(), 80);
        EXPECT_EQ(viewById<kit::RangeSlider>(*paint, "sizeSlider").selectedMaximum(), board(*screen).lineWidth());
    }

    TEST_F(PaintPanelTest, DoneAddsWhatIsVisibleAndNothingForErasedStrokes)
    {
        // The two flags choose which strokes are made, pen first and eraser second; objects is how
        // many canvas objects Done should leave.
        struct Case {
            const char* label;
            bool paint;
            bool eraseAll;
            size_t objects;
        };
        const Case cases[] = {
            { "one stroke", true, false, 1 },
            { "stroke erased again", true, true, 0 },
            { "only eraser strokes", false, true, 0 },
            { "nothing drawn", false, false, 0 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.label);
            auto screen = openPaint();
            auto& surface = board(*screen);
            ASSERT_TRUE(panel(*screen));
            if (c.paint) {
                surface.setTool(kit::DrawingTool::Pen);
                surface.setLineWidth(10);
                stroke(surface, { 100, 100 }, { 160, 100 });
            }
            // An eraser 80 wide along y = 100 clears y from 60 to 140 and reaches past both ends
            // of the pen stroke, which covers only y 95 to 105 and x 95 to 165. Used alone it
            // still leaves a stroke behind but nothing visible, so the count must not come from
            // the number of strokes.
            if (c.eraseAll) {
                surface.setTool(kit::DrawingTool::Eraser);
                surface.setLineWidth(80);
                stroke(surface, { 60, 100 }, { 200, 100 });
            }
            panel(*screen)->onDone();
            settle(0.1);
            EXPECT_EQ(objectCount(*screen), c.objects);
            EXPECT_FALSE(surface.holdsAnything());
            // The paint panel is gone; a drawing added as an object is selected, so its photo panel follows.
            EXPECT_FALSE(panel(*screen));
            // Two controllers are the tool grid and the new object's panel; one is the grid alone.
            EXPECT_EQ(screen->navBottomTool()->viewControllers().size(), c.objects == 1 ? 2u : 1u);
            if (c.objects == 1) {
                auto object = screen->editorView()->objects().arrayObjects().front();
                // The stroke from (100, 100) to (160, 100), 10 wide with round ends.
                EXPECT_TRUE(ui::testing::pointsNear(object->center(), { 130, 100 }, 1));
            }
            // Each case opens a screen of its own, so this one is taken off the stack before the
            // next.
            navigation->popToRootViewController(false);
            settle(0.1);
        }
    }

    TEST_F(PaintPanelTest, UndoButtonsActOnTheBoardWhileThePanelShows)
    {
        auto screen = openPaint();
        auto& surface = board(*screen);
        EXPECT_TRUE(surface.isUserInteractionEnabled());
        surface.setTool(kit::DrawingTool::Pen);
        stroke(surface, { 50, 50 }, { 90, 90 });
        auto* paint = panel(*screen);
        // Passes the end of the stroke to the panel by hand, as the stroke was drawn without
        // touches.
        paint->drawingViewDidEndStroke(surface);
        EXPECT_TRUE(screen->undoRedoDelegate());
        // Undo is asked of the screen, not of the panel, to show that it reaches the board's
        // strokes while the panel is open.
        screen->undo();
        EXPECT_TRUE(surface.strokes().empty());
        EXPECT_TRUE(paint->canRedo());
        screen->redo();
        EXPECT_EQ(surface.strokes().size(), 1u);
        // The slider sets the width as it is, with no zoom factor.
        paint->rangeSliderDidChange(viewById<kit::RangeSlider>(*paint, "sizeSlider"), 0, 33);
        EXPECT_EQ(surface.lineWidth(), 33);
        paint->onDeleteAll();
        EXPECT_FALSE(surface.holdsAnything());
        // Leaving the panel has to release both the screen's undo and the board's touches.
        // Otherwise undo would still be sent to a closed panel, and the board would go on taking
        // touches meant for the canvas.
        screen->navBottomTool()->popViewController(false);
        settle(0.1);
        EXPECT_FALSE(screen->undoRedoDelegate());
        EXPECT_FALSE(surface.isUserInteractionEnabled());
    }

} // namespace
} // namespace editor_screens_test
