// The touch-up brush panel opened from the photo panel of a design's background photo: a stroke on the picture
// paints the mask, the editing screen's undo and redo act on strokes, and Done hands the retouched picture back.
#include <gtest/gtest.h>

#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "editor/screens/touchup/LMEditTouchupBrushVC.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    using testing_support::viewById;

    using Mode = LM_ImageEdit_Mode;

    // Blue above, red below: a blur shows where the two meet.
    Ref<gfx::Image> twoColours()
    {
        auto bitmap = gfx::BitmapContext::create({ 400, 300 }, 1, gfx::Opaque::Yes).value();
        bitmap->context().setFillColor(gfx::Color { 0.1, 0.2, 0.9, 1 });
        bitmap->context().fillRect({ 0, 0, 400, 150 });
        bitmap->context().setFillColor(gfx::Color { 0.9, 0.1, 0.1, 1 });
        bitmap->context().fillRect({ 0, 150, 400, 150 });
        return bitmap->makeImage();
    }

    int blueAt(const gfx::Image& image, int x, int y)
    {
        auto rgba = image.toRGBA(gfx::AlphaFormat::Straight);
        return rgba[(size_t(y) * size_t(image.pixelWidth()) + size_t(x)) * 4 + 2];
    }

    class TouchupBrushTest : public EditScreenTest { };

    TEST_F(TouchupBrushTest, StrokeIsUndoneRedoneAndAppliedFromTheEditingScreen)
    {
        auto design = openToolGrid();
        auto canvas = design->editorView();
        auto source = twoColours();
        canvas->designBackground().setDesignBackgroundImage(source, true);
        design->pushToolPanel({ LMToolPanelRequest::Kind::ImageEdit, Mode::_DESIGN_BG, nullptr });
        settle();
        auto panel = std::dynamic_pointer_cast<LMImageEditVC>(design->navBottomTool()->viewControllers().back());
        ASSERT_TRUE(panel);
        panel->selectTouchupItem(1);
        settle();
        auto brush = std::dynamic_pointer_cast<LMEditTouchupBrushVC>(design->navBottomTool()->viewControllers().back());
        ASSERT_TRUE(brush) << "Blemish Fix opens the brush panel";
        auto& tool = *canvas->touchupToolView();
        auto& drawing = *tool.mOverlayView->mDrawingView;
        auto& undo = viewById<ui::Button>(design->view(), "btnUndo");
        auto& redo = viewById<ui::Button>(design->view(), "btnRedo");

        // Across the picture where blue meets red.
        gfx::Point centre = host->centerOf(viewById<ui::View>(tool, "containerView"));
        host->drag(centre - gfx::Point { 80, 0 }, centre + gfx::Point { 80, 0 });
        settle();
        EXPECT_EQ(drawing.strokes().size(), 1u);
        EXPECT_TRUE(undo.isEnabled()) << "the stroke can be undone";
        undo.sendActions(ui::ControlEvent::TouchUpInside);
        settle();
        EXPECT_TRUE(drawing.strokes().empty());
        EXPECT_TRUE(redo.isEnabled());
        redo.sendActions(ui::ControlEvent::TouchUpInside);
        settle();
        EXPECT_EQ(drawing.strokes().size(), 1u);

        brush->onDone();
        settle();
        auto result = canvas->inputs().image;
        ASSERT_TRUE(result);
        ASSERT_NE(result, source) << "the retouched picture replaced the photo";
        EXPECT_EQ(result->pixelSize(), source->pixelSize());
        // Just below the line the red took some blue from the blur; far from the stroke it did not.
        EXPECT_GT(blueAt(*result, 200, 153), blueAt(*source, 200, 153) + 20);
        EXPECT_EQ(blueAt(*result, 10, 290), blueAt(*source, 10, 290));
    }

} // namespace
} // namespace editor_screens_test
