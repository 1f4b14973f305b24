/*
 * Drives the crop view, its straighten dial, grid overlay and toolbar, and the crop screen around
 * them on a simulated phone, and checks the geometry and the calls that come out. Each test runs
 * on a fixture that owns a manual clock, a run loop, a window with an empty root controller and a
 * headless host. Tests usually build a view or present the screen, act by calling its methods
 * directly, then let the host settle or advance so that layout, timers and animations finish
 * before anything is read. Where coverage matters, the crop frame and angle are passed to the same
 * rendering function and the corner pixels are inspected. A recording delegate logs the screen's
 * callbacks in order.
 */
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include "photoedit/crop/LMCropDialView.h"
#include "photoedit/crop/LMCropOverlayView.h"
#include "photoedit/crop/LMCropScrollView.h"
#include "photoedit/crop/LMCropToolbar.h"
#include "photoedit/crop/LMCropView.h"
#include "photoedit/crop/LMCropViewController.h"
#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "shell/DeviceFeedback.h"

namespace {

// Makes a flat, opaque picture at scale 1, so its size in points is its size in pixels. The blue
// part of 0.8 becomes 0.8 x 255 = 204, the value the corner checks look for.
Ref<gfx::Image> photo(double width, double height)
{
    auto bitmap = gfx::BitmapContext::create({ width, height }, 1, gfx::Opaque::Yes).value();
    bitmap->context().setFillColor(gfx::Color(0.2, 0.5, 0.8));
    bitmap->context().fillRect({ 0, 0, width, height });
    return bitmap->makeImage();
}

// Compares the origin and the size separately, each within the tolerance, for results that go
// through rounding to whole points.
void expectNear(gfx::Rect actual, gfx::Rect expected, double tolerance)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// The constructor puts up the window before making the host, because the host takes the window by
// reference. Tests add views to root or present controllers from it.
class CropTest : public ::testing::Test {
protected:
    CropTest()
        : m_loop(m_clock)
        , m_scope(m_loop)
    {
        // The screen is set before the window is made. The expected frames in the tests depend on
        // 375 x 667 points, and at scale 2 half a point is one pixel.
        ui::Screen::main().configure({ { 375, 667 }, 2, ui::UserInterfaceIdiom::Phone });
        window = ui::Window::create();
        root = base::makeRef<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *window);
        host->settle();
    }
    ~CropTest() override
    {
        // The host was given the window by reference, so it goes first, then the controller, then
        // the window itself.
        host = nullptr;
        window->setRootViewController(nullptr);
        window = nullptr;
        // The application object is shared by the whole process, so it is reset here to keep one
        // test's state out of the next.
        ui::Application::shared().reset();
    }

    // A crop view filling the phone screen, laid out for the first time.
    Ref<LMCropView> shownCropView(gfx::Size imageSize)
    {
        auto view = LMCropView::create(
            LMCropStyle::LMCropStyleRectangle, photo(imageSize.width, imageSize.height), { 0, 0, 375, 667 });
        root->view().addSubview(view);
        // The view is already in the window when its first setup runs, and settling afterwards
        // lets pending layout finish before a test reads any frame.
        view->performInitialSetup();
        host->settle();
        return view;
    }

    // Declaration order matters: the loop is built on the clock and the scope on the loop, and
    // members are destroyed in the reverse order.
    base::ManualClock m_clock { 100 };
    base::RunLoop m_loop;
    base::ScopedMainRunLoop m_scope;
    Ref<ui::Window> window;
    Ref<ui::ViewController> root;
    std::unique_ptr<host::HeadlessHost> host;
};

TEST_F(CropTest, FittedViewReportsTheWholePicture)
{
    auto view = shownCropView({ 4000, 3000 });
    // The box keeps 14 points on either side, 375 - 28 = 347, and the 4:3 picture gives a height
    // of 347 x 3 / 4 = 260.25, which ends up as 260.
    EXPECT_EQ(view->cropBoxFrame(), gfx::Rect(14, 178, 347, 260));
    // The crop frame is in the picture's own units, not in view points, so a fitted box reports
    // the full 4000 x 3000.
    EXPECT_EQ(view->imageCropFrame(), gfx::Rect(0, 0, 4000, 3000));
    EXPECT_FALSE(view->canBeReset());
    EXPECT_DOUBLE_EQ(view->angleInDegreeWithStraighten(), 0);
}

TEST_F(CropTest, QuarterTurnsReportTheTurnedPictureAndSetAngleKeepsTheSign)
{
    auto view = shownCropView({ 400, 300 });
    // Taken before any turn, to be compared exactly after turning there and back.
    double zoom = view->scrollView().zoomScale();
    // The first argument turns animation off, so the result can be read at once. The second asks
    // for a clockwise turn, which counts as +90.
    view->rotateImageNinetyDegreesAnimated(false, true);
    EXPECT_EQ(view->angle(), 90);
    EXPECT_EQ(view->imageSize(), gfx::Size(300, 400));
    // The turned box is rounded to whole points, which may cost a point of the picture.
    expectNear(view->imageCropFrame(), { 0, 0, 300, 400 }, 1);
    EXPECT_TRUE(view->canBeReset());
    // Turning back restores the exact box size and zoom of the first orientation.
    view->rotateImageNinetyDegreesAnimated(false, false);
    EXPECT_EQ(view->cropBoxFrame().size, gfx::Size(347, 260));
    EXPECT_DOUBLE_EQ(view->scrollView().zoomScale(), zoom);

    // Each case goes from one angle to another. The sign survives, so -90 and 270 stay distinct
    // although they show the picture alike, and 45, which is no quarter turn, gives 0.
    struct Case {
        int from;
        int requested;
        int expected;
    } cases[] = { { 90, -90, -90 }, { -90, 90, 90 }, { 90, 45, 0 }, { 0, 270, 270 }, { 180, -180, -180 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.requested));
        view->setAngle(c.from);
        // Stops the test if the starting angle was not reached, since the request after it would
        // then prove nothing.
        ASSERT_EQ(view->angle(), c.from);
        view->setAngle(c.requested);
        EXPECT_EQ(view->angle(), c.expected);
        // An odd number of quarter turns swaps the sides. This also holds for negative angles: -90
        // / 90 = -1 and -1 % 2 = -1, which is not zero, while -180 gives 0.
        gfx::Size turned = (c.expected / 90) % 2 ? gfx::Size(300, 400) : gfx::Size(400, 300);
        expectNear(view->imageCropFrame(), { { 0, 0 }, turned }, 1);
    }
}

TEST_F(CropTest, AngleRequestedBeforeLayoutIsAppliedByTheFirstLayout)
{
    auto view = LMCropView::create(LMCropStyle::LMCropStyleRectangle, photo(400, 300), { 0, 0, 375, 667 });
    root->view().addSubview(view);
    view->setAngle(-90);
    // The request is only remembered at this point. The angle stays 0 until the initial setup has
    // a layout to turn.
    EXPECT_EQ(view->angle(), 0);
    view->performInitialSetup();
    EXPECT_EQ(view->angle(), -90);
}

TEST_F(CropTest, StraighteningZoomsInAndResetClearsIt)
{
    auto view = shownCropView({ 400, 300 });
    double z0 = view->initialZoomScale();
    view->straightenImage(0);
    // Straightening by zero must leave the smallest zoom at the fitted zoom, so merely touching
    // the dial does not enlarge the picture.
    EXPECT_NEAR(view->scrollView().minimumZoomScale(), z0, 1e-6);
    view->straightenImage(-7);
    EXPECT_EQ(view->straightenAngle(), -7);
    // A tilted picture no longer reaches the corners of the box at the fitted zoom, so the zoom
    // has to grow.
    EXPECT_GT(view->scrollView().zoomScale(), z0);
    view->setAngle(90);
    // The quarter turn and the straighten angle add up, 90 + (-7) = 83, which shows that setting
    // the angle keeps the straightening.
    EXPECT_DOUBLE_EQ(view->angleInDegreeWithStraighten(), 83);
    view->resetLayoutToDefaultAnimated(false);
    EXPECT_EQ(view->straightenAngle(), 0);
    EXPECT_EQ(view->angle(), 0);
    // The dial keeps an angle of its own, so a reset has to turn it back as well as the picture.
    EXPECT_EQ(view->straightenDialView()->dialAngleInDegree(), 0);
    EXPECT_EQ(view->imageCropFrame(), gfx::Rect(0, 0, 400, 300));
    EXPECT_FALSE(view->canBeReset());
}

// What Done renders keeps the picture in all four corners: a quarter turn after a straighten may not bring back
// a zoom taken before it.
TEST_F(CropTest, QuarterTurnsAfterAStraightenKeepTheBoxCovered)
{
    // Covers both directions of tilt and of turning, with 45 degrees in either direction as the
    // largest tilt.
    struct Case {
        int degrees;
        bool clockwise;
    } cases[] = { { 45, true }, { -45, false }, { 20, true }, { -12, false } };
    for (const auto& c : cases) {
        auto view = shownCropView({ 400, 300 });
        view->straightenImage(c.degrees);
        // Four turns make a full circle, so every orientation is checked, including the return to
        // the first one, where an older zoom could be reused.
        for (int turn = 1; turn <= 4; ++turn) {
            SCOPED_TRACE(std::to_string(c.degrees) + " degrees, turn " + std::to_string(turn));
            view->rotateImageNinetyDegreesAnimated(false, c.clockwise);
            // Renders with the frame and total angle the view reports, so an error in either of
            // them shows up in the pixels. The last argument asks for a plain rectangle, not a
            // circle.
            auto result = photoedit::croppedImageWithFrame(
                *view->image(), view->imageCropFrame(), int(view->angleInDegreeWithStraighten()), false);
            ASSERT_TRUE(result);
            auto rgba = result->toRGBA(gfx::AlphaFormat::Straight);
            int w = result->pixelWidth();
            int h = result->pixelHeight();
            // The samples lie one pixel in from the edges, which keeps blending along the border
            // out of the result.
            for (auto [x, y] : { std::pair { 1, 1 }, { w - 2, 1 }, { 1, h - 2 }, { w - 2, h - 2 } }) {
                // The buffer is row by row with four bytes per pixel, and offset 2 is blue. As the
                // picture has one flat colour, about 204 there means the corner is covered.
                size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
                EXPECT_NEAR(rgba[i + 2], 204, 3) << "corner " << x << ", " << y << " shows the picture";
            }
        }
        // Takes this case's view out of the window so that the next one starts alone.
        view->removeFromSuperview();
    }
}

// After a straighten, a pinch out as far as it goes, about a point off the box's centre, or a drag of the
// picture, then the pause that re-centres the box: the corners of the box still show the picture.
TEST_F(CropTest, AStraightenedBoxStaysCoveredAfterAPinchOrDrag)
{
    // The `moved` distance is added to the content offset in points. With `pinch` set, the zoom
    // first drops to its minimum and the edit ends as a zoom; otherwise it ends as a drag.
    struct Case {
        const char* name;
        int degrees;
        gfx::Point moved;
        bool pinch;
    } cases[] = {
        { "45 degrees, pinched", 45, { 0, 0 }, true },
        { "-20 degrees, pinched above the left", -20, { -40, -30 }, true },
        { "7 degrees, pinched below the right", 7, { 50, 20 }, true },
        { "-30 degrees, dragged", -30, { 60, -40 }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = shownCropView({ 400, 300 });
        view->straightenImage(c.degrees);
        auto& scroll = view->scrollView();
        // Zoom and offset are set from code here, so the test itself has to tell the delegate that
        // the gesture ended.
        auto* delegate = scroll.delegate();
        ASSERT_TRUE(delegate);
        // Follows the order of a real gesture: editing starts, the picture moves, then the end is
        // reported. That last call is what leaves the reset timer pending.
        auto move = [&] {
            view->startEditing();
            if (c.pinch)
                scroll.setZoomScale(scroll.minimumZoomScale());
            // Read after the zoom change, because the shift has to start from the offset that
            // belongs to the new zoom.
            auto offset = scroll.contentOffset();
            scroll.setContentOffset({ offset.x + c.moved.x, offset.y + c.moved.y });
            if (c.pinch)
                delegate->scrollViewDidEndZooming(scroll, nullptr, scroll.zoomScale());
            else
                delegate->scrollViewDidEndDragging(scroll, false);
        };
        // Once, and again after the box settled with the zoom it then allows.
        for (int time = 0; time < 2; ++time) {
            move();
            // What the pause after the edit does, without its animation.
            ASSERT_TRUE(view->isResetTimerPendingForTesting());
            // The pending timer is cancelled before editing is ended by hand, so the same edit is
            // not finished a second time.
            view->cancelResetTimer();
            view->setEditing(false);
        }
        auto result = photoedit::croppedImageWithFrame(
            *view->image(), view->imageCropFrame(), int(view->angleInDegreeWithStraighten()), false);
        ASSERT_TRUE(result);
        auto rgba = result->toRGBA(gfx::AlphaFormat::Straight);
        int w = result->pixelWidth();
        int h = result->pixelHeight();
        for (auto [x, y] : { std::pair { 1, 1 }, { w - 2, 1 }, { 1, h - 2 }, { w - 2, h - 2 } }) {
            size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            EXPECT_NEAR(rgba[i + 2], 204, 3) << "corner " << x << ", " << y << " shows the picture";
        }
        view->removeFromSuperview();
    }
}

// Passing zero gives one short vibration per entry into the zero zone, however long the finger stays there.
TEST_F(CropTest, StraightenDialVibratesEachTimeItPassesZero)
{
    // The handler adds to this count by reference, so it is a running total over the whole drag.
    int vibrations = 0;
    auto handler = shell::installVibrationHandler([&] { ++vibrations; });
    auto dial = LMCropDialView::create({ 0, 0, 200, 50 });
    gfx::Point centre = dial->dialImageView().center();
    // A finger on the dial's lower arc, `degrees` turned from straight below the centre.
    auto at = [&](double degrees) {
        // With y growing downwards, a quarter circle points straight below the centre. At 10
        // degrees the angle is 100, which puts the finger about 31 points left of the centre and
        // 177 below it.
        double angle = M_PI / 2 + degrees * M_PI / 180;
        return gfx::Point { centre.x + 180 * std::cos(angle), centre.y + 180 * std::sin(angle) };
    };
    dial->rotateDialBegan(at(0));
    // `vibrations` is the total so far, not the number for this step. Moving from 0.2 to -0.3
    // stays in the zero zone and adds nothing; leaving to -10 and coming back to 0.1 makes it 2.
    // The last step asks for 60 and is held at 45.
    struct Step {
        double degrees;
        int vibrations;
        int reported;
    } steps[] = { { 10, 0, 10 }, { 0.2, 1, 0 }, { -0.3, 1, 0 }, { -10, 1, -10 }, { 0.1, 2, 0 }, { 0.4, 2, 0 },
        { 60, 2, 45 } };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.degrees);
        dial->rotateDialChanged(at(step.degrees));
        EXPECT_EQ(vibrations, step.vibrations);
        EXPECT_EQ(dial->dialAngleInDegree(), step.reported);
    }
}

// The dial's arc rises to its top edge, which lies on the crop box's bottom: whatever way the dial is turned, it
// draws nothing in the band under that edge, and its zero tick still shows below.
TEST_F(CropTest, StraightenDialStandsClearOfTheCropBox)
{
    auto view = shownCropView({ 400, 300 });
    auto& dial = *view->straightenDialView();
    // Half a point is one pixel on this screen, which is the most the dial may be away from the
    // box.
    EXPECT_NEAR(dial.frame().minY(), view->cropBoxFrame().maxY(), 0.5);
    gfx::Point centre = dial.dialImageView().center();
    auto at = [&](double degrees) {
        double angle = M_PI / 2 + degrees * M_PI / 180;
        return gfx::Point { centre.x + 180 * std::cos(angle), centre.y + 180 * std::sin(angle) };
    };
    // Zero, a middle turn and both ends of the dial's range.
    for (double degrees : { 0.0, 20.0, 45.0, -45.0 }) {
        SCOPED_TRACE(degrees);
        // Each angle starts from zero. Without the reset the turns would add up from one round to
        // the next.
        dial.resetAngle();
        dial.rotateDialBegan(at(0));
        dial.rotateDialChanged(at(degrees));
        dial.rotateDialEnded();
        double scale = 2;
        // The bitmap is not asked to be opaque, so places the dial does not draw keep an alpha of
        // 0, which is what both scans below measure.
        auto bitmap = gfx::BitmapContext::create(dial.bounds().size, scale).value();
        dial.layer().renderInContext(bitmap->context(), ui::RenderTarget::Picture);
        auto picture = bitmap->makeImage();
        // The clear band is given in points, so it is multiplied by the scale to get rows of
        // pixels.
        int clearRows = int(LMCropDialView::kClearTop * scale);
        int strongest = 0;
        for (int y = 0; y < clearRows; ++y) {
            for (int x = 0; x < picture->pixelWidth(); ++x)
                strongest = std::max<int>(strongest, picture->pixelAt(x, y).a);
        }
        EXPECT_EQ(strongest, 0) << "drawn under the crop box's edge";
        // An empty rendering would also pass the check of the band, so the part below must hold at
        // least one nearly opaque pixel.
        int shown = 0;
        for (int y = clearRows; y < picture->pixelHeight(); ++y) {
            for (int x = 0; x < picture->pixelWidth(); ++x)
                shown = std::max<int>(shown, picture->pixelAt(x, y).a);
        }
        EXPECT_GT(shown, 200) << "the dial shows below the band";
    }
}

TEST_F(CropTest, DraggingTheBoxEdgeShrinksTheCropAndTheGridShowsWhileEditing)
{
    auto view = shownCropView({ 400, 300 });
    gfx::Rect box = view->cropBoxFrame();
    // Grabs the middle of the right edge, so only the width should follow the finger.
    view->gridPanGestureRecognized(ui::GestureRecognizerState::Began, { box.maxX(), box.midY() });
    EXPECT_TRUE(view->editing());
    EXPECT_FALSE(view->gridOverlayView()->gridHidden());
    view->gridPanGestureRecognized(ui::GestureRecognizerState::Changed, { box.maxX() - 100, box.midY() });
    view->gridPanGestureRecognized(ui::GestureRecognizerState::Ended, { box.maxX() - 100, box.midY() });
    // The box goes from 347 to 247 points wide.
    EXPECT_EQ(view->cropBoxFrame().size.width, box.size.width - 100);
    gfx::Rect frame = view->imageCropFrame();
    EXPECT_EQ(frame.origin, gfx::Point(0, 0));
    // The zoom has not changed, so the crop shrinks in proportion: 400 x 247 / 347 is about 284.7
    // picture units.
    EXPECT_NEAR(frame.size.width, 400 * 247 / 347.0, 1);
    // 0.8 s after the finger lifted the box is re-centred and fills the bounds again, same crop.
    host->advance(1.5);
    EXPECT_FALSE(view->editing());
    EXPECT_TRUE(view->gridOverlayView()->gridHidden());
    expectNear(view->imageCropFrame(), frame, 1);
}

TEST_F(CropTest, ATouchOnThePictureEditsUntilThePauseAfterIt)
{
    auto view = shownCropView({ 400, 300 });
    gfx::Rect box = view->cropBoxFrame();
    // The scroll view under the box takes the touch and tells the crop view as it starts and ends.
    host->tap(view->convertPointToView({ box.midX(), box.midY() }, nullptr));
    EXPECT_TRUE(view->editing());
    EXPECT_FALSE(view->gridOverlayView()->gridHidden());
    // The tap is already over here. It is the pending timer that keeps editing on until the pause
    // has passed.
    EXPECT_TRUE(view->isResetTimerPendingForTesting());
    host->advance(1.5);
    EXPECT_FALSE(view->editing());
    EXPECT_TRUE(view->gridOverlayView()->gridHidden());
}

TEST_F(CropTest, OverlayGridLinesSitInEvenGaps)
{
    // Scale 3 replaces the fixture's 2, which makes a one-pixel line a third of a point thick. The
    // expected offsets depend on it.
    ui::Screen::main().configure({ { 375, 667 }, 3, ui::UserInterfaceIdiom::Phone });
    auto overlay = LMCropOverlayView::create({ 0, 0, 300, 200 });
    overlay->layoutLines();
    ASSERT_EQ(overlay->horizontalGridLines().size(), 2u);
    // Two lines take 2/3 point from the height, leaving three gaps of (200 - 2/3) / 3 = 66.444.
    EXPECT_NEAR(overlay->horizontalGridLines()[0]->frame().minY(), 66.444444, 1e-5);
    // The second line follows two gaps and one line: 2 x 66.444 + 0.333 = 133.222.
    EXPECT_NEAR(overlay->horizontalGridLines()[1]->frame().minY(), 133.222222, 1e-5);
    EXPECT_DOUBLE_EQ(overlay->horizontalGridLines()[0]->frame().width(), 300);
    ASSERT_EQ(overlay->verticalGridLines().size(), 2u);
    // The same sum across the width: (300 - 2/3) / 3 = 99.778.
    EXPECT_NEAR(overlay->verticalGridLines()[0]->frame().minX(), 99.777778, 1e-5);
    EXPECT_DOUBLE_EQ(overlay->verticalGridLines()[0]->frame().height(), 200);
    // A direction turned off has no lines; turned on again it has two new ones.
    overlay->setDisplayVerticalGridLines(false);
    EXPECT_TRUE(overlay->verticalGridLines().empty());
    overlay->setDisplayVerticalGridLines(true);
    EXPECT_EQ(overlay->verticalGridLines().size(), 2u);
    // Showing the straighten grid hides the thirds grid.
    overlay->setGridHidden(false, false);
    overlay->setStraightenGridHidden(false);
    EXPECT_TRUE(overlay->gridHidden());
    EXPECT_FALSE(overlay->straightenGridHidden());
    // Eight lines of half a point leave 270 - 4 = 266 points for nine gaps, so the first line
    // starts at 266 / 9 = 29.556.
    EXPECT_NEAR(LMCropOverlayView::gridLineOffset(270, 8, 0, 0.5), 29.5555556, 1e-6);
}

TEST_F(CropTest, ToolbarLaysOutAsBarOrStrip)
{
    // Wider than tall, so the toolbar lays out as a bar with text buttons and keeps the icon
    // versions hidden.
    auto toolbar = LMCropToolbar::create({ 0, 0, 375, 44 });
    root->view().addSubview(toolbar);
    toolbar->layoutIfNeeded();
    EXPECT_FALSE(toolbar->doneTextButton().isHidden());
    EXPECT_TRUE(toolbar->doneIconButton().isHidden());
    EXPECT_EQ(toolbar->cancelTextButton().frame().minX(), 10);
    // The margin of 10 points applies on the right as well: 375 - 10 = 365.
    EXPECT_NEAR(toolbar->doneTextButton().frame().maxX(), 365, 1e-9);
    // Four buttons spread evenly between the text buttons.
    double left = toolbar->cancelTextButton().frame().maxX();
    double right = toolbar->doneTextButton().frame().minX();
    // The space in front of the first icon must equal the space after the last one. The text
    // buttons' edges are rounded outwards to whole points before measuring.
    double gap = toolbar->rotateCounterclockwiseButton().frame().minX() - std::floor(left);
    EXPECT_NEAR(toolbar->rotateClockwiseButton().frame().maxX() + gap, std::ceil(right), 1e-9);

    toolbar->reverseContentLayout = true;
    // The flag is a plain field, so writing it does not start a layout; that has to be requested.
    toolbar->setNeedsLayout();
    toolbar->layoutIfNeeded();
    EXPECT_GT(toolbar->cancelTextButton().frame().minX(), toolbar->doneTextButton().frame().minX());

    // Taller than wide, which switches the same toolbar to a strip with icon buttons at its ends.
    toolbar->setFrame({ 0, 0, 44, 600 });
    toolbar->setStatusBarHeightInset(20);
    toolbar->layoutIfNeeded();
    EXPECT_TRUE(toolbar->doneTextButton().isHidden());
    // The status bar inset moves the top icon down to 20, while the bottom one sits at 600 - 44 =
    // 556.
    EXPECT_EQ(toolbar->doneIconButton().frame(), gfx::Rect(0, 20, 44, 44));
    EXPECT_EQ(toolbar->cancelIconButton().frame(), gfx::Rect(0, 556, 44, 44));

    // Hiding every optional button leaves reset centred.
    toolbar->setClampButtonHidden(true);
    toolbar->setRotateClockwiseButtonHidden(true);
    toolbar->setRotateCounterclockwiseButtonHidden(true);
    toolbar->layoutIfNeeded();
    // The free space runs from 20 + 44 = 64 to 556, so its middle is at 310.
    EXPECT_NEAR(toolbar->resetButton().frame().midY(), (64 + 556) / 2.0, 1e-9);
}

// Records what the crop screen hands out.
class Receiver : public LMCropViewControllerDelegate {
public:
    explicit Receiver(unsigned answers)
        : answers(answers)
    {
    }
    // A set of bits that tells the crop screen which of the callbacks this delegate answers. The
    // tests vary it to change what the screen does by itself.
    unsigned answeredOperations() const override { return answers; }
    void cropViewControllerDidCropImageToRect(LMCropViewController&, gfx::Rect rect, int angle) override
    {
        // The names go into one list, so a test can compare the order of the calls as well as
        // which ones came.
        calls.push_back("rect");
        this->rect = rect;
        this->angle = angle;
    }
    void cropViewControllerDidCropToImage(
        LMCropViewController&, Ref<gfx::Image> image, gfx::Rect rect, int angle) override
    {
        calls.push_back("image");
        this->image = image;
        this->rect = rect;
        this->angle = angle;
    }
    void cropViewControllerDidFinishCancelled(LMCropViewController&, bool cancelled) override
    {
        // One callback reports both outcomes, so the flag is recorded as two different names.
        calls.push_back(cancelled ? "cancelled" : "finished");
    }
    unsigned answers;
    std::vector<std::string> calls;
    Ref<gfx::Image> image;
    gfx::Rect rect;
    // Not an angle the tests expect, so a receiver that was not called cannot be mistaken for one
    // told 0.
    int angle { -1 };
};

TEST_F(CropTest, DoneHandsOutTheResultThroughTheDelegate)
{
    auto source = photo(400, 300);
    // `sameImage` asks for the very same image object, not an equal copy, and `presented` says
    // whether the screen is still up after Done. The second case expects 90 - 7 = 83 degrees.
    struct Case {
        const char* name;
        unsigned answers;
        int straighten;
        int turns;
        std::vector<std::string> calls;
        bool sameImage;
        bool portrait;
        int angle;
        bool presented;
    } cases[] = {
        { "untouched: the original image itself", LMCropViewControllerDelegate::DidCropToImage, 0, 0, { "image" }, true,
            false, 0, true },
        { "turned and straightened: re-rendered",
            LMCropViewControllerDelegate::DidCropToImage | LMCropViewControllerDelegate::DidCropImageToRect, -7, 1,
            { "rect", "image" }, false, true, 83, true },
        { "rectangle only: the screen stays", LMCropViewControllerDelegate::DidCropImageToRect, 0, 0, { "rect" }, false,
            false, 0, true },
        { "nobody: the screen leaves", 0, 0, 0, {}, false, false, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<Receiver>(c.answers);
        auto crop = presentCropViewController(*root, source, receiver);
        // One second lets the presentation finish before the buttons are used.
        host->advance(1);
        ASSERT_EQ(root->presentedViewController(), crop.get());
        for (int i = 0; i < c.turns; ++i)
            crop->cropView().rotateImageNinetyDegreesAnimated(false, true);
        if (c.straighten)
            crop->cropView().straightenImage(c.straighten);
        crop->doneButtonTapped();
        host->advance(1);
        EXPECT_EQ(receiver->calls, c.calls);
        if (!c.calls.empty()) {
            EXPECT_EQ(receiver->angle, c.angle);
        }
        // Cases that hand out no image skip these checks, so their `sameImage` and `portrait`
        // entries are not read.
        if (receiver->image) {
            EXPECT_EQ(receiver->image == source, c.sameImage);
            // The picture is the reported rectangle; a turn makes it portrait.
            EXPECT_EQ(receiver->image->size(), receiver->rect.size);
            EXPECT_EQ(receiver->image->size().width < receiver->image->size().height, c.portrait);
        }
        // A delegate that answers a result keeps the screen up and has to dismiss it. With nobody
        // answering, Done dismisses it.
        EXPECT_EQ(root->presentedViewController() == crop.get(), c.presented);
        // Clears the root controller, as the next case presents from it again.
        if (root->presentedViewController()) {
            crop->dismissAnimated();
            host->advance(1);
        }
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(CropTest, CancelLeavesDismissalToADelegateThatAnswers)
{
    auto receiver = std::make_shared<Receiver>(LMCropViewControllerDelegate::DidFinishCancelled);
    auto crop = presentCropViewController(*root, photo(400, 300), receiver);
    host->advance(1);
    crop->cancelButtonTapped();
    host->advance(1);
    EXPECT_EQ(receiver->calls, std::vector<std::string> { "cancelled" });
    // The delegate said it handles cancelling, so the screen reports the event and waits for it to
    // dismiss.
    EXPECT_EQ(root->presentedViewController(), crop.get());
    // With the delegate gone nobody answers, and the same button now has to dismiss the screen
    // itself.
    crop->delegate.reset();
    crop->cancelButtonTapped();
    host->advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CropTest, ResultBlocksFollowTheDelegateAndKeepTheScreen)
{
    // `calls` is the expected order across both the blocks and the delegate. In the first case the
    // delegate answers only the image, so no "rect" entry appears next to the rectangle block's.
    struct Case {
        const char* name;
        LMCropStyle style;
        unsigned answers;
        bool cancel;
        std::vector<std::string> calls;
    } cases[] = {
        { "rectangle: the rectangle, then the image after the delegate's", LMCropStyle::LMCropStyleRectangle,
            LMCropViewControllerDelegate::DidCropToImage, false, { "rect block", "image", "image block" } },
        { "circle with no delegate: the circle block alone", LMCropStyle::LMCropStyleCircle, 0, false,
            { "rect block", "circle block" } },
        { "cancel with no delegate: the block, and the screen stays", LMCropStyle::LMCropStyleRectangle, 0, true,
            { "cancelled block" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<Receiver>(c.answers);
        // The blocks write to the receiver's own list, which gives one shared order for blocks and
        // delegate calls.
        auto& calls = receiver->calls;
        // Created and presented in two steps, so that all the blocks are in place before the
        // screen appears.
        auto crop = LMCropViewController::create(c.style, photo(400, 300));
        crop->delegate = receiver;
        crop->setOnDidCropImageToRect([&](gfx::Rect, int) { calls.push_back("rect block"); });
        crop->setOnDidCropToRect([&](Ref<gfx::Image>, gfx::Rect, int) { calls.push_back("image block"); });
        // Stays null unless the circle block runs, which limits the size check below to the circle
        // case.
        Ref<gfx::Image> circle;
        crop->setOnDidCropToCircleImage([&](Ref<gfx::Image> image, gfx::Rect, int) {
            calls.push_back("circle block");
            circle = image;
        });
        crop->setOnDidFinishCancelled(
            [&](bool cancelled) { calls.push_back(cancelled ? "cancelled block" : "finished block"); });
        crop->presentAnimatedFromParentViewController(*root);
        host->advance(1);
        if (c.cancel)
            crop->cancelButtonTapped();
        else
            crop->doneButtonTapped();
        host->advance(1);
        EXPECT_EQ(calls, c.calls);
        if (circle) {
            // A square box; each side of the frame is rounded up on its own.
            EXPECT_NEAR(circle->size().width, circle->size().height, 1);
        }
        // A block counts as someone taking the result, so the screen stays even with no delegate
        // answering, and the test dismisses it.
        EXPECT_EQ(root->presentedViewController(), crop.get());
        crop->dismissAnimated();
        host->advance(1);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(CropTest, PresetsFollowTheBoxOrientation)
{
    EXPECT_EQ(LMCropViewController::aspectRatioMenuTitles(false),
        (std::vector<std::string> { "Original", "Square", "3:2", "5:3", "4:3", "5:4", "7:5", "16:9" }));
    EXPECT_EQ(LMCropViewController::aspectRatioMenuTitles(true),
        (std::vector<std::string> { "Original", "Square", "2:3", "3:5", "3:4", "4:5", "5:7", "9:16" }));
    EXPECT_EQ(LMCropViewController::aspectRatioForPreset(LMCropAspectPreset::LMCropAspectPreset16x9), gfx::Size(16, 9));
    // A value outside the presets gives an empty size instead of a ratio.
    EXPECT_EQ(LMCropViewController::aspectRatioForPreset(LMCropAspectPreset(42)), gfx::Size());
    // For the custom preset the ratio is the size passed as the second argument, unchanged.
    EXPECT_EQ(LMCropViewController::aspectRatioForPreset(LMCropAspectPreset::LMCropAspectPresetCustom, { 2, 7 }),
        gfx::Size(2, 7));

    // On a portrait box a 3:2 preset becomes 2:3 unless the lock forbids swapping.
    auto crop = presentCropViewController(*root, photo(300, 400), {});
    host->advance(1);
    crop->setAspectRatioPreset(LMCropAspectPreset::LMCropAspectPreset3x2, false);
    EXPECT_EQ(crop->cropView().aspectRatio(), gfx::Size(2, 3));
    gfx::Rect box = crop->cropView().cropBoxFrame();
    EXPECT_NEAR(box.width() / box.height(), 2.0 / 3, 0.01);
    crop->setAspectRatioLockEnabled(true);
    EXPECT_TRUE(crop->toolbar().clampButtonGlowing());
    // The same preset as before, now with the lock on, so it arrives as 3:2 although the box is
    // portrait.
    crop->setAspectRatioPreset(LMCropAspectPreset::LMCropAspectPreset3x2, false);
    EXPECT_EQ(crop->cropView().aspectRatio(), gfx::Size(3, 2));
    // With the lock on the clamp button unlocks instead of opening the menu.
    crop->showAspectRatioDialog();
    EXPECT_FALSE(crop->cropView().aspectRatioLockEnabled);
    EXPECT_FALSE(crop->toolbar().clampButtonGlowing());
    // Confirms that the call only unlocked and did not put up a menu.
    EXPECT_EQ(crop->presentedViewController(), nullptr);
}

TEST_F(CropTest, LayoutPutsTheToolbarBelowOrBeside)
{
    auto crop = presentCropViewController(*root, photo(400, 300), {});
    host->advance(1);
    // The bar takes the bottom 44 points, 667 - 44 = 623, and the crop view gets the 623 above it.
    EXPECT_EQ(crop->toolbar().frame(), gfx::Rect(0, 623, 375, 44));
    EXPECT_EQ(crop->toolbar().resetButton().frame().minY(), 0) << "the icons sit in the bar";
    EXPECT_EQ(crop->cropView().frame(), gfx::Rect(0, 0, 375, 623));
    // These frame methods work the answer out from their argument, so both layouts can be asked
    // for without turning the window.
    EXPECT_EQ(crop->frameForToolbarWithVerticalLayout(false), gfx::Rect(0, 0, 44, 667));
    crop->toolbarPosition = LMCropToolbarPlacement::LMCropToolbarPlacementTop;
    EXPECT_EQ(crop->frameForToolbarWithVerticalLayout(true), gfx::Rect(0, 0, 375, 44));
    EXPECT_EQ(crop->frameForCropViewWithVerticalLayout(true), gfx::Rect(0, 44, 375, 623));
    // Put back before the window turns, so the layout that follows runs with the default position.
    crop->toolbarPosition = LMCropToolbarPlacement::LMCropToolbarPlacementBottom;

    // A window turned landscape relays the screen out with the toolbar as a strip on the left.
    window->setFrame({ 0, 0, 667, 375 });
    // Settling handles the new window size, and the extra second lets the turn's animation end
    // before the frames are read.
    host->settle();
    host->advance(1);
    EXPECT_EQ(crop->toolbar().frame(), gfx::Rect(0, 0, 44, 375));
    EXPECT_EQ(crop->cropView().frame(), gfx::Rect(44, 0, 623, 375));
    // The simple rendering, the blocked layout and any fading of the toolbar belong to the turn
    // itself and must be over once it has finished.
    EXPECT_FALSE(crop->cropView().simpleRenderMode());
    EXPECT_FALSE(crop->cropView().internalLayoutDisabled);
    EXPECT_EQ(crop->toolbar().alpha(), 1);
    // The same part of the picture stays in the box, to the rounding of a point.
    expectNear(crop->cropView().imageCropFrame(), { 0, 0, 400, 300 }, 2);
}

} // namespace
