/*
 * Sets options on the crop screen, its toolbar and its crop view, and checks both the value read
 * back and what changes on screen. The fixture builds a window, a root controller and a headless
 * host over a manual clock, so time moves when a test advances it. Tests of the whole screen
 * present it on the root and advance one second before they look. Tests of the crop view alone add
 * it to the root and run its initial setup themselves, and one test uses a toolbar with no screen
 * around it.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "photoedit/crop/LMCropOverlayView.h"
#include "photoedit/crop/LMCropScrollView.h"
#include "photoedit/crop/LMCropToolbar.h"
#include "photoedit/crop/LMCropView.h"
#include "photoedit/crop/LMCropViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Image.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace crop_settings_test {

// A plain opaque picture at scale 1, so its points and pixels are the same; the tests look at its
// shape, not at what it shows.
Ref<gfx::Image> photo(double width, double height)
{
    auto bitmap = gfx::BitmapContext::create({ width, height }, 1, gfx::Opaque::Yes).value();
    bitmap->context().setFillColor(gfx::Color(0.2, 0.5, 0.8));
    bitmap->context().fillRect({ 0, 0, width, height });
    return bitmap->makeImage();
}

// The crop screen's settings as its caller sets them, on a phone-sized window driven by a manual clock.
class CropSettingsTest : public ::testing::Test {
protected:
    CropSettingsTest()
        : m_loop(m_clock)
        , m_scope(m_loop)
    {
        // Each test starts on a phone; a test for another device calls `configure` again.
        configure(ui::UserInterfaceIdiom::Phone, { 375, 667 });
    }
    ~CropSettingsTest() override { tearDown(); }

    // Can be called repeatedly, because it first takes down what is there. The screen is set
    // before the window is created, as `Window::create` is given no size of its own. The host
    // comes last, since it is built on the finished window.
    void configure(ui::UserInterfaceIdiom idiom, gfx::Size size)
    {
        tearDown();
        ui::Screen::main().configure({ size, 2, idiom });
        window = ui::Window::create();
        root = base::makeRef<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(m_loop, m_clock, *window);
        host->settle();
    }
    void tearDown()
    {
        // There is nothing to take down on the first `configure`, which the constructor calls
        // before a window exists.
        if (!window)
            return;
        // The host was made with a reference to the window, so it goes first. The root then leaves
        // the window, the window is released, and the shared application is reset so that nothing
        // carries over to the next test.
        host = nullptr;
        window->setRootViewController(nullptr);
        window = nullptr;
        ui::Application::shared().reset();
    }

    Ref<LMCropView> shownCropView(LMCropStyle style = LMCropStyle::LMCropStyleRectangle)
    {
        // The view covers the whole 375 x 667 window from its origin, so a crop box frame can be
        // used directly as touch positions. The initial setup runs after the view has been added
        // to its parent, and the host settles before frames are read.
        auto view = LMCropView::create(style, photo(400, 300), { 0, 0, 375, 667 });
        root->view().addSubview(view);
        view->performInitialSetup();
        host->settle();
        return view;
    }

    // The order of these members matters: the loop is built on the clock and the scope on the
    // loop, and they are destroyed in reverse.
    base::ManualClock m_clock { 100 };
    base::RunLoop m_loop;
    base::ScopedMainRunLoop m_scope;
    Ref<ui::Window> window;
    Ref<ui::ViewController> root;
    std::unique_ptr<host::HeadlessHost> host;
};

TEST_F(CropSettingsTest, ButtonTitlesReachTheBarAndKeepDoneAtItsEnd)
{
    auto crop = presentCropViewController(*root, photo(400, 300), {});
    host->advance(1);
    auto& toolbar = crop->toolbar();
    // With no title set the screen reports none, while the button itself shows "Done".
    EXPECT_FALSE(crop->doneButtonTitle());
    EXPECT_EQ(toolbar.doneTextButton().currentTitle(), "Done");

    crop->setDoneButtonTitle("Use this crop");
    crop->setCancelButtonTitleForTesting("Back");
    host->settle();
    EXPECT_EQ(crop->doneButtonTitle(), "Use this crop");
    EXPECT_EQ(toolbar.doneTextButtonTitle(), "Use this crop");
    EXPECT_EQ(toolbar.doneTextButton().currentTitle(), "Use this crop");
    EXPECT_EQ(toolbar.cancelTextButton().currentTitle(), "Back");
    // The longer title is measured again and the bar laid out around it: done still ends 10 points from the edge.
    auto done = toolbar.doneTextButton().frame();
    EXPECT_NEAR(done.maxX(), toolbar.bounds().width() - 10, 1e-9);
    EXPECT_GT(done.width(), 50);
    // A long title may not take more than a third of the bar, which is 125 points on a bar 375
    // wide.
    EXPECT_LE(done.width(), toolbar.frame().width() / 3);
    EXPECT_EQ(toolbar.doneButtonFrame(), done);
    EXPECT_LE(toolbar.rotateClockwiseButton().frame().maxX(), done.minX());

    // A narrow strip points at the done icon instead.
    toolbar.setFrame({ 0, 0, 44, 600 });
    // The frames are read on the next line, so the layout is run here and not left to the host.
    toolbar.layoutIfNeeded();
    EXPECT_EQ(toolbar.doneButtonFrame(), toolbar.doneIconButton().frame());
}

TEST_F(CropSettingsTest, RotateButtonsHideTogether)
{
    auto crop = presentCropViewController(*root, photo(400, 300), {});
    host->advance(1);
    auto& toolbar = crop->toolbar();
    EXPECT_FALSE(crop->rotateButtonsHidden());
    crop->setRotateButtonsHidden(true);
    EXPECT_TRUE(crop->rotateButtonsHidden());
    EXPECT_TRUE(toolbar.rotateClockwiseButtonHidden());
    EXPECT_TRUE(toolbar.rotateCounterclockwiseButtonHidden());
    // One shown again: no longer both hidden.
    crop->setRotateClockwiseButtonHidden(false);
    EXPECT_FALSE(crop->rotateClockwiseButtonHidden());
    // The combined getter is true just when both buttons are hidden, so showing one is enough to
    // turn it off.
    EXPECT_FALSE(crop->rotateButtonsHidden());
    crop->setRotateClockwiseButtonHidden(true);
    EXPECT_TRUE(crop->rotateClockwiseButtonHidden());
    EXPECT_TRUE(toolbar.rotateClockwiseButtonHidden());
    crop->setRotateButtonsHidden(false);
    EXPECT_FALSE(toolbar.rotateCounterclockwiseButtonHidden());
}

TEST_F(CropSettingsTest, EachToolbarButtonFiresItsOwnBlock)
{
    auto toolbar = LMCropToolbar::create({ 0, 0, 375, 44 });
    std::vector<std::string> fired;
    // Writes down which callback came, in a list that belongs to the test. The list is declared
    // before the delegate and stays readable after the delegate is gone.
    struct Taps final : LMCropToolbarDelegate {
        explicit Taps(std::vector<std::string>& fired)
            : fired(fired)
        {
        }
        void cancelButtonTapped(LMCropToolbar&) override { fired.push_back("cancel"); }
        void doneButtonTapped(LMCropToolbar&) override { fired.push_back("done"); }
        void rotateCounterclockwiseButtonTapped(LMCropToolbar&) override { fired.push_back("ccw"); }
        void rotateClockwiseButtonTapped(LMCropToolbar&) override { fired.push_back("cw"); }
        void clampButtonTapped(LMCropToolbar&) override { fired.push_back("clamp"); }
        void resetButtonTapped(LMCropToolbar&) override { fired.push_back("reset"); }
        std::vector<std::string>& fired;
    };
    auto taps = base::makeRef<Taps>(fired);
    toolbar->setDelegate(taps);
    toolbar->setResetButtonEnabled(true);
    struct Case {
        const char* name;
        ui::Button& button;
        const char* block;
    };
    // The text and icon forms of cancel and done are separate buttons that lead to the same
    // callback.
    const Case cases[] = {
        { "cancel text", toolbar->cancelTextButton(), "cancel" },
        { "cancel icon", toolbar->cancelIconButton(), "cancel" },
        { "done text", toolbar->doneTextButton(), "done" },
        { "done icon", toolbar->doneIconButton(), "done" },
        { "rotate (counter-clockwise)", toolbar->rotateButton(), "ccw" },
        { "clockwise", toolbar->rotateClockwiseButton(), "cw" },
        { "clamp", toolbar->clampButton(), "clamp" },
        { "reset", toolbar->resetButton(), "reset" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        c.button.sendActions(ui::ControlEvent::TouchUpInside);
        // The list was emptied before the tap, so comparing it whole also catches a second call or
        // a call to another callback.
        EXPECT_EQ(fired, std::vector<std::string> { c.block });
    }
    // Two names for one button: the addresses are compared, not the looks.
    EXPECT_EQ(&toolbar->rotateButton(), &toolbar->rotateCounterclockwiseButton());

    // Once the delegate went away a tap does nothing.
    taps.reset();
    // The reset above dropped the test's own reference. If the toolbar kept the delegate alive,
    // "clamp" would be recorded here.
    fired.clear();
    toolbar->clampButton().sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(fired.empty());
}

TEST_F(CropSettingsTest, ACustomRatioIsAppliedAtOnce)
{
    auto crop = presentCropViewController(*root, photo(400, 300), {});
    host->advance(1);
    crop->setCustomAspectRatioForTesting({ 2, 1 });
    EXPECT_EQ(crop->customAspectRatio(), gfx::Size(2, 1));
    // Setting a custom ratio also selects the custom preset, with no separate call.
    EXPECT_EQ(crop->aspectRatioPreset(), LMCropAspectPreset::LMCropAspectPresetCustom);
    EXPECT_EQ(crop->cropView().aspectRatio(), gfx::Size(2, 1));
    gfx::Rect box = crop->cropView().cropBoxFrame();
    // The tolerance leaves room for whole-point edges: a box of 347 x 174, for example, has a
    // ratio of 1.994.
    EXPECT_NEAR(box.width() / box.height(), 2, 0.02);
}

TEST_F(CropSettingsTest, AResetThatKeepsTheRatioHidesThePickerWhileLocked)
{
    auto crop = presentCropViewController(*root, photo(400, 300), {});
    host->advance(1);
    // The ratio is chosen and locked before resets are told to keep it, because it is the lock
    // together with that setting that hides the picker.
    crop->setAspectRatioPreset(LMCropAspectPreset::LMCropAspectPresetSquare, false);
    crop->setAspectRatioLockEnabled(true);
    EXPECT_FALSE(crop->toolbar().clampButtonHidden());

    crop->setResetAspectRatioEnabled(false);
    EXPECT_FALSE(crop->resetAspectRatioEnabled());
    EXPECT_TRUE(crop->toolbar().clampButtonHidden()) << "locked for good: nothing to pick";
    crop->resetCropViewLayout();
    host->advance(1);
    EXPECT_TRUE(crop->aspectRatioLockEnabled());
    EXPECT_EQ(crop->cropView().aspectRatio(), gfx::Size(1, 1));

    // Allowed again, a reset releases the ratio.
    crop->setAspectRatioPickerButtonHidden(false);
    crop->setResetAspectRatioEnabled(true);
    EXPECT_FALSE(crop->toolbar().clampButtonHidden());
    crop->resetCropViewLayout();
    host->advance(1);
    EXPECT_FALSE(crop->aspectRatioLockEnabled());
    // An empty size stands for no fixed ratio, so the reset gave up both the lock and the square.
    EXPECT_EQ(crop->cropView().aspectRatio(), gfx::Size());
}

TEST_F(CropSettingsTest, OnAPadTheRatioMenuPointsAtTheClampButton)
{
    // Replaces the phone window made by the constructor. `root` is a new controller afterwards, so
    // the screen is presented after this call.
    configure(ui::UserInterfaceIdiom::Pad, { 1024, 768 });
    auto crop = presentCropViewController(*root, photo(400, 300), {});
    host->advance(1);
    crop->showAspectRatioDialog();
    host->advance(1);
    auto* sheet = crop->presentedViewController();
    ASSERT_TRUE(sheet);
    auto* popover = sheet->popoverPresentationController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->sourceView(), &crop->toolbar());
    EXPECT_EQ(popover->sourceRect(), crop->toolbar().clampButtonFrame());
    // Two empty rectangles would also be equal, so the width shows that the menu points at a
    // button that is really laid out.
    EXPECT_GT(crop->toolbar().clampButtonFrame().width(), 0);
}

TEST_F(CropSettingsTest, ADragOnTheBoxEdgeResizesOnlyWhileResizingIsOn)
{
    struct Case {
        const char* name;
        bool enabled;
        bool resized;
    } cases[] = { { "on", true, true }, { "off", false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = shownCropView();
        EXPECT_TRUE(view->cropBoxResizeEnabled());
        view->setCropBoxResizeEnabled(c.enabled);
        EXPECT_EQ(view->cropBoxResizeEnabled(), c.enabled);
        gfx::Rect box = view->cropBoxFrame();
        // The touch starts 2 points inside the right edge and moves 100 points left. The check
        // below asks for a loss of more than 50, so the box need not follow the finger exactly.
        host->drag({ box.maxX() - 2, box.midY() }, { box.maxX() - 102, box.midY() });
        EXPECT_EQ(view->cropBoxFrame().width() < box.width() - 50, c.resized);
        // Gives anything that follows the drag time to finish before the view is removed.
        host->advance(2);
        view->removeFromSuperview();
    }
    // The circular style starts with resizing off, unlike the rectangular one checked above.
    EXPECT_FALSE(shownCropView(LMCropStyle::LMCropStyleCircle)->cropBoxResizeEnabled());
}

TEST_F(CropSettingsTest, HidingTheCroppingViewsLeavesTheBareBackground)
{
    auto view = shownCropView();
    // Back to front: scroll view, dimming, blur, the box's picture, the grid, the dial.
    auto& picture = *view->scrollView().subviews()[0]->subviews()[0];
    // These positions rest on the order given above, and the cast is not checked: a view inserted
    // further back would shift them, and this reference would then name the wrong type.
    auto& blur = static_cast<ui::VisualEffectView&>(*view->subviews()[2]);
    auto& boxPicture = *view->subviews()[3];
    ASSERT_TRUE(blur.effect());

    view->setCroppingViewsHidden(true);
    EXPECT_TRUE(view->croppingViewsHidden());
    EXPECT_EQ(picture.alpha(), 0);
    EXPECT_EQ(boxPicture.alpha(), 0);
    EXPECT_EQ(view->gridOverlayView()->alpha(), 0);
    // The blur is hidden by taking its effect away, so it is the effect and not the alpha that is
    // tested.
    EXPECT_FALSE(blur.effect());

    // The second argument asks for an animation. The picture's alpha is already 1 right after the
    // call, while the grid and the blur are checked once a second has passed.
    view->setCroppingViewsHidden(false, true);
    EXPECT_EQ(picture.alpha(), 1);
    host->advance(1);
    EXPECT_EQ(view->gridOverlayView()->alpha(), 1);
    EXPECT_TRUE(blur.effect());
}

TEST_F(CropSettingsTest, ImageViewFrameIsWhereThePictureLies)
{
    auto view = shownCropView();
    auto& container = *view->scrollView().subviews()[0];
    // Works out the picture's place by converting its container's bounds into the crop view, then
    // compares this with what `imageViewFrame` reports, so the two are found in different ways.
    auto expectOnPicture = [&] {
        gfx::Rect lies = view->convertRectFromView(container.bounds(), &container);
        gfx::Rect reported = view->imageViewFrame();
        EXPECT_NEAR(reported.minX(), lies.minX(), 1e-6);
        EXPECT_NEAR(reported.minY(), lies.minY(), 1e-6);
        // The content size is kept in whole points.
        EXPECT_NEAR(reported.width(), lies.width(), 1);
        EXPECT_NEAR(reported.height(), lies.height(), 1);
    };
    expectOnPicture();
    // Zooming and scrolling move the picture, so a frame remembered from the setup would fail the
    // second check.
    view->scrollView().setZoomScale(view->scrollView().zoomScale() * 2);
    view->scrollView().setContentOffset({ 120, 300 });
    expectOnPicture();
    // Scrolling 120 points to the right puts the picture's left edge 120 points left of the view.
    EXPECT_NEAR(view->imageViewFrame().minX(), -120, 1e-6);
}

} // namespace crop_settings_test
