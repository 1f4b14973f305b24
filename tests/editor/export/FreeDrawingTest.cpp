/*
 * Draws strokes on the surface a photo canvas lays over its objects, then checks what committing
 * and cancelling leave behind. createDrawingCanvas puts the surface up, commitDrawing turns a
 * non-empty drawing into an image object, and removeDrawingCanvas takes the surface down. A
 * drawing that is to be kept must therefore be committed before the surface is removed.
 */
#include "editor/LMCanvasObjects.h"
#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/kit/DrawingView.h"
#include "tests/editor/canvas/CanvasTestSupport.h"

namespace {

using namespace editor_canvas_test;

class FreeDrawingTest : public CanvasTest { };

TEST_F(FreeDrawingTest, CommittedStrokesBecomeAnImageObjectWhereTheyWereDrawn)
{
    auto canvas = makePhotoCanvas();
    auto first = canvas->createDrawingCanvas();
    // This second call takes the first surface out of the view tree, so the strokes below must go
    // to the newer one.
    auto surface = std::dynamic_pointer_cast<kit::DrawingView>(canvas->createDrawingCanvas());
    ASSERT_TRUE(surface);
    // At most one surface, on top of the objects.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(canvas->imgView()->subviews().back(), surface);
    surface->setLineColor({ 0, 0, 1, 1 });
    surface->setLineWidth(6);
    surface->beginStroke({ 50, 60 });
    surface->continueStroke({ 150, 100 });
    surface->endStroke();
    // Read before the commit, so that the expected place comes from the strokes alone.
    auto bounds = surface->drawingBounds();
    size_t objects = canvas->objects().arrayObjects().size();

    canvas->commitDrawing();
    ASSERT_EQ(canvas->objects().arrayObjects().size(), objects + 1);
    auto* object = dynamic_cast<LMImageObjectView*>(canvas->objects().arrayObjects().back().get());
    ASSERT_TRUE(object);
    EXPECT_NEAR(object->center().x, bounds.center().x, 1e-6);
    EXPECT_NEAR(object->center().y, bounds.center().y, 1e-6);
    auto picture = object->image();
    ASSERT_TRUE(picture);
    EXPECT_NEAR(picture->size().width, bounds.size.width, 1);
    EXPECT_NEAR(picture->size().height, bounds.size.height, 1);
    EXPECT_TRUE(object->isShowingEditingHandles());

    canvas->removeDrawingCanvas();
    EXPECT_FALSE(canvas->pkCanvasView());
    // The test still holds a reference, so the surface can be queried after the canvas has let it
    // go.
    EXPECT_EQ(surface->superview(), nullptr);
}

TEST_F(FreeDrawingTest, NothingDrawnOrCancelledAddsNothing)
{
    auto canvas = makePhotoCanvas();
    size_t objects = canvas->objects().arrayObjects().size();
    canvas->commitDrawing(); // no surface
    canvas->createDrawingCanvas();
    canvas->commitDrawing(); // empty drawing
    // One count covers both commits above, without a surface and with an empty one.
    EXPECT_EQ(canvas->objects().arrayObjects().size(), objects);
    auto surface = std::dynamic_pointer_cast<kit::DrawingView>(canvas->pkCanvasView());
    surface->beginStroke({ 10, 10 });
    surface->continueStroke({ 90, 40 });
    surface->endStroke();
    // Counted while the surface is still up, so cancelling a finished stroke must lower it by
    // exactly one.
    size_t subviews = canvas->imgView()->subviews().size();
    canvas->removeDrawingCanvas(); // cancel
    EXPECT_EQ(canvas->objects().arrayObjects().size(), objects);
    EXPECT_EQ(canvas->imgView()->subviews().size(), subviews - 1);
}

} // namespace
