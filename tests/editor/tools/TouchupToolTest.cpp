// The touch-up tool view: the picture's area in the view, the brush width at each zoom, the strength the
// panels start at, the pinch that takes back only the stroke it started, results at the picture's size, and
// the preview through the look the picture is kept with.
#include <algorithm>

#include <gtest/gtest.h>

#include "editor/LMTouchupToolOverlayView.h"
#include "editor/LMTouchupToolView.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "gpu/LMGpuView.h"
#include "photoedit/LMEffectLook.h"
#include "photoedit/LMTouchupItem.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/kit/DrawingView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/lists/ScrollView.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

Ref<LMTouchupItem> itemOf(LM_TOUCHUP_TYPE type)
{
    return base::makeRef<LMTouchupItem>(type, "", "item");
}

int redAt(const gfx::Image& image, int x, int y)
{
    auto rgba = image.toRGBA(gfx::AlphaFormat::Premultiplied);
    return rgba[(size_t(y) * size_t(image.pixelSize().width) + size_t(x)) * 4];
}

// The tool posts and its filters run as on the main thread.
class TouchupToolTest : public testing::Test {
protected:
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scopedLoop { loop };
};

Ref<LMTouchupToolView> toolOfSize(double width, double height)
{
    auto tool = LMTouchupToolView::create({ 0, 0, width, height });
    tool->layoutIfNeeded();
    return tool;
}

TEST_F(TouchupToolTest, ThePictureTakesTheLargestAreaOfItsAspect)
{
    struct Case {
        int width;
        int height;
        gfx::Size area;
    };
    for (auto c : { Case { 3000, 1000, { 300, 100 } }, Case { 1000, 3000, { 400.0 / 3, 400 } },
             Case { 300, 400, { 300, 400 } } }) {
        SCOPED_TRACE(c.width);
        auto tool = toolOfSize(300, 400);
        tool->resetTool(editor_testing::solidImage(c.width, c.height, gfx::Color::white()));
        EXPECT_NEAR(viewById<ui::View>(*tool, "containerView").bounds().width(), c.area.width, 1e-9);
        EXPECT_NEAR(viewById<ui::View>(*tool, "containerView").bounds().height(), c.area.height, 1e-9);
    }
}

TEST_F(TouchupToolTest, BrushWidthIsTheBrushSizeOverTheZoom)
{
    auto tool = toolOfSize(300, 400);
    tool->startTouchup(editor_testing::solidImage(300, 400, gfx::Color::white()), itemOf(LM_TOUCHUP_TYPE::_BLEMISH));
    for (auto [zoom, width] : { std::pair { 1.0, 10.0 }, std::pair { 2.0, 5.0 }, std::pair { 10.0, 1.0 } }) {
        tool->containerScrollView->setZoomScale(zoom);
        tool->updateBrushWidth();
        EXPECT_DOUBLE_EQ(tool->mOverlayView->mDrawingView->lineWidth(), width) << zoom;
    }
}

TEST_F(TouchupToolTest, StrengthStartsAndRangesPerKind)
{
    struct Case {
        LM_TOUCHUP_TYPE type;
        double maximum;
        double filterStrength;
        double opacity;
    };
    const Case cases[] = {
        { LM_TOUCHUP_TYPE::_BLEMISH, 15, 15, 1.0 },
        { LM_TOUCHUP_TYPE::_WRINKLE, 1, 1, 1.0 },
        { LM_TOUCHUP_TYPE::_AIRBRUSH, 1, 1, 1.0 },
        { LM_TOUCHUP_TYPE::_TEETH, 1, 0, 0.5 },
        { LM_TOUCHUP_TYPE::_EYE, 1, 0, 0.5 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(rawValue(c.type));
        auto tool = toolOfSize(300, 400);
        tool->startTouchup(editor_testing::solidImage(30, 40, gfx::Color::white()), itemOf(c.type));
        EXPECT_EQ(tool->strengthRange(), (std::pair { 0.0, c.maximum }));
        EXPECT_DOUBLE_EQ(tool->mOverlayView->strength(), c.filterStrength);
        EXPECT_DOUBLE_EQ(tool->mOpacity, c.opacity);
        EXPECT_DOUBLE_EQ(tool->mOverlayView->alpha(), c.opacity);
        // The fading kinds' slider moves the preview's opacity.
        tool->setStrength(0.25);
        if (c.opacity < 1)
            EXPECT_DOUBLE_EQ(tool->mOverlayView->alpha(), 0.25);
        else
            EXPECT_DOUBLE_EQ(tool->mOverlayView->strength(), 0.25);
    }
}

TEST_F(TouchupToolTest, APinchTakesBackOnlyTheStrokeItsFirstFingerStarted)
{
    auto tool = toolOfSize(300, 400);
    tool->startTouchup(editor_testing::solidImage(300, 400, gfx::Color::white()), itemOf(LM_TOUCHUP_TYPE::_BLEMISH));
    tool->mDisableDrawing = false;
    auto& board = *tool->mOverlayView->mDrawingView;
    board.beginStroke({ 10, 10 });
    board.continueStroke({ 100, 100 });
    board.endStroke();
    // A pinch with no stroke under way keeps the finished one.
    tool->gestureRecognizerShouldBegin(*tool->mPinchGesture);
    EXPECT_EQ(board.strokes().size(), 1u);
    board.beginStroke({ 50, 50 });
    board.continueStroke({ 60, 60 });
    tool->gestureRecognizerShouldBegin(*tool->mPinchGesture);
    EXPECT_EQ(board.strokes().size(), 1u);
    EXPECT_FALSE(board.isDrawing());
    // With no tool running nothing is taken back.
    tool->mDisableDrawing = true;
    board.beginStroke({ 50, 50 });
    board.continueStroke({ 60, 60 });
    tool->gestureRecognizerShouldBegin(*tool->mPinchGesture);
    board.endStroke();
    EXPECT_EQ(board.strokes().size(), 2u);
}

TEST_F(TouchupToolTest, ResultsKeepThePicturesPixelsAndChangeOnlyWherePainted)
{
    // A grey picture larger than the view, which the teeth whitening brightens where painted.
    auto picture = editor_testing::solidImage(1200, 800, gfx::Color { 0.4, 0.4, 0.4, 1 });
    auto tool = toolOfSize(300, 400);
    tool->startTouchup(picture, itemOf(LM_TOUCHUP_TYPE::_TEETH));
    // Nothing painted: the picture comes back unchanged, at its own size.
    auto unpainted = tool->resultImage();
    ASSERT_TRUE(unpainted);
    EXPECT_EQ(unpainted->pixelSize(), picture->pixelSize());
    int grey = redAt(*picture, 600, 400);
    EXPECT_NEAR(redAt(*unpainted, 900, 400), grey, 1);

    // A stroke across the left half of the view's picture lands on the left half of the picture's pixels.
    auto& board = *tool->mOverlayView->mDrawingView;
    auto area = viewById<ui::View>(*tool, "containerView").bounds();
    board.setLineWidth(20);
    board.beginStroke({ 0, area.height() / 2 });
    board.continueStroke({ area.width() / 2, area.height() / 2 });
    board.endStroke();
    auto painted = tool->resultImage();
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->pixelSize(), picture->pixelSize());
    EXPECT_GT(redAt(*painted, 300, 400), grey + 10) << "brightened where painted";
    EXPECT_NEAR(redAt(*painted, 900, 400), grey, 1) << "untouched elsewhere";
    EXPECT_NEAR(redAt(*painted, 300, 100), grey, 1) << "untouched above the stroke";

    tool->startTouchup(picture, itemOf(LM_TOUCHUP_TYPE::_AUTO));
    auto automatic = tool->resultImage();
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->pixelSize(), picture->pixelSize()) << "the whole picture, unpainted";

    // No tool, no result.
    tool->resetTool(picture);
    EXPECT_FALSE(tool->resultImage());
}

TEST_F(TouchupToolTest, PreviewShowsThePictureThroughItsLookWhileTheResultLeavesTheLookToItsKeeper)
{
    // A red picture kept in grey (an effect of one grayscale step).
    auto picture = editor_testing::solidImage(120, 80, gfx::Color { 0.9, 0.1, 0.1, 1 });
    LMEffectLook grey({ { { "filter", "grayscale" } } }, {}, 1, {});
    auto spreadOf = [](gfx::Pixel pixel) {
        return std::max({ pixel.r, pixel.g, pixel.b }) - std::min({ pixel.r, pixel.g, pixel.b });
    };
    struct Case {
        LM_TOUCHUP_TYPE type;
    };
    for (auto c : { Case { LM_TOUCHUP_TYPE::_AUTO }, Case { LM_TOUCHUP_TYPE::_AIRBRUSH } }) {
        SCOPED_TRACE(rawValue(c.type));
        auto tool = toolOfSize(300, 400);
        tool->startTouchup(picture, itemOf(c.type), grey);
        auto source = viewById<ui::ImageView>(*tool, "mSourceImageView").image();
        ASSERT_TRUE(source);
        EXPECT_LT(spreadOf(source->pixelAt(60, 40)), 8) << "the picture shows grey under the preview";
        EXPECT_EQ(source->pixelSize(), picture->pixelSize());
        // The preview's last texture, as its view draws it.
        auto shown
            = viewById<LMGpuScreenView>(*tool->mOverlayView, "mRenderView").gpuView()->presentedTextureForTesting();
        ASSERT_TRUE(shown);
        auto preview = LMGpuStaticImageSource::imageFromTexture(*shown);
        ASSERT_TRUE(preview);
        EXPECT_LT(spreadOf(preview->pixelAt(preview->pixelWidth() / 2, preview->pixelHeight() / 2)), 8)
            << "the touch-up's preview shows grey as well";

        auto& board = *tool->mOverlayView->mDrawingView;
        auto area = viewById<ui::View>(*tool, "containerView").bounds();
        board.setLineWidth(40);
        board.beginStroke({ 0, area.height() / 2 });
        board.continueStroke({ area.width(), area.height() / 2 });
        board.endStroke();
        auto result = tool->resultImage();
        ASSERT_TRUE(result);
        EXPECT_GT(spreadOf(result->pixelAt(60, 40)), 100) << "the result is still red: its keeper greys it";
    }
    // Without a look the picture shows as it is.
    auto tool = toolOfSize(300, 400);
    tool->resetTool(picture);
    EXPECT_EQ(viewById<ui::ImageView>(*tool, "mSourceImageView").image(), picture);
    tool->resetTool(picture, grey);
    EXPECT_LT(spreadOf(viewById<ui::ImageView>(*tool, "mSourceImageView").image()->pixelAt(60, 40)), 8);
}

} // namespace
