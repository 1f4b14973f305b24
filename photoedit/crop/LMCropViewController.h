#pragma once

#include <functional>
#include <optional>
#include <string>

#include "photoedit/crop/LMCropToolbar.h"
#include "photoedit/crop/LMCropView.h"
#include "photoedit/crop/LMCropViewControllerTransitioning.h"
#include "platform/ui/screens/ViewController.h"

class LMCropViewController;
namespace ui {
class Label;
}

enum class LMCropAspectPreset {
    LMCropAspectPresetOriginal = 0,
    LMCropAspectPresetSquare = 1,
    LMCropAspectPreset3x2 = 2,
    LMCropAspectPreset5x3 = 3,
    LMCropAspectPreset4x3 = 4,
    LMCropAspectPreset5x4 = 5,
    LMCropAspectPreset7x5 = 6,
    LMCropAspectPreset16x9 = 7,
    LMCropAspectPresetCustom = 8,
};

enum class LMCropToolbarPlacement {
    LMCropToolbarPlacementBottom = 0,
    LMCropToolbarPlacementTop = 1,
};

// The receiver of the crop screen's results. Every operation is optional: the receiver names the ones it
// answers in answeredOperations(), and only those are called.
class LMCropViewControllerDelegate {
public:
    enum Operation : unsigned {
        DidCropImageToRect = 1,
        DidCropToImage = 2,
        DidCropToCircularImage = 4,
        DidFinishCancelled = 8,
    };
    virtual ~LMCropViewControllerDelegate() = default;
    virtual unsigned answeredOperations() const = 0;
    virtual void cropViewControllerDidCropImageToRect(LMCropViewController&, gfx::Rect, int /*angle*/) { }
    virtual void cropViewControllerDidCropToImage(LMCropViewController&, Ref<gfx::Image>, gfx::Rect, int) { }
    virtual void cropViewControllerDidCropToCircularImage(LMCropViewController&, Ref<gfx::Image>, gfx::Rect, int) { }
    virtual void cropViewControllerDidFinishCancelled(LMCropViewController&, bool /*cancelled*/) { }
};

// The full-screen crop screen: the crop view above a toolbar with cancel, done, rotate, reset and aspect-ratio
// controls. Done works out the crop rectangle in image points and the whole-degree angle, renders the result
// where the receiver wants one and hands it out 0.03 s later; the receiver dismisses the screen. It fades in
// and out over 0.45 s, the time of its animator, which the platform asks the screen for as its own transitioning
// delegate. Main thread only.
class LMCropViewController : public ui::ViewController,
                             public ui::ViewControllerTransitioningDelegate,
                             private LMCropViewDelegate,
                             private LMCropToolbarDelegate {
public:
    static constexpr double kTransitionDuration = LMCropViewControllerTransitioning::kTransitionDuration;
    static constexpr double kResultDelay = 0.03;

    static Ref<LMCropViewController> create(Ref<gfx::Image>);
    static Ref<LMCropViewController> create(LMCropStyle, Ref<gfx::Image>);
    LMCropViewController(LMCropStyle, Ref<gfx::Image>);
    ~LMCropViewController() override;

    // The ratio of a preset as width : height (zero for the original and anything outside the table).
    static gfx::Size aspectRatioForPreset(LMCropAspectPreset, gfx::Size customAspectRatio = {});
    // The aspect-ratio menu's titles, "Original" first, for a landscape or portrait crop box.
    static std::vector<std::string> aspectRatioMenuTitles(bool portrait);

    const Ref<gfx::Image>& image() const { return m_image; }
    LMCropStyle croppingStyle() const { return m_croppingStyle; }
    WeakRef<LMCropViewControllerDelegate> delegate;

    LMCropView& cropView();
    LMCropToolbar& toolbar();
    ui::Label* titleLabel();

    LMCropAspectPreset aspectRatioPreset() const { return m_aspectRatioPreset; }
    void setAspectRatioPreset(LMCropAspectPreset preset) { m_aspectRatioPreset = preset; }
    void setAspectRatioPreset(LMCropAspectPreset, bool animated);
    gfx::Size customAspectRatio() const { return m_customAspectRatio; }
    // Also applies the custom preset at once, without animation.
    void setCustomAspectRatioForTesting(gfx::Size);
    bool aspectRatioLockEnabled();
    void setAspectRatioLockEnabled(bool);
    bool aspectRatioLockDimensionSwapEnabled { false };
    bool resetAspectRatioEnabled();
    void setResetAspectRatioEnabled(bool);
    LMCropToolbarPlacement toolbarPosition { LMCropToolbarPlacement::LMCropToolbarPlacementBottom };
    bool rotateClockwiseButtonHidden();
    void setRotateClockwiseButtonHidden(bool);
    // True only while both rotate buttons are hidden.
    bool rotateButtonsHidden();
    void setRotateButtonsHidden(bool);
    void setAspectRatioPickerButtonHidden(bool);
    bool aspectRatioPickerButtonHidden();
    // Titles of the toolbar's text buttons (none: "Done" and "Cancel").
    const std::optional<std::string>& doneButtonTitle() const { return m_doneButtonTitle; }
    void setDoneButtonTitle(std::string);
    const std::optional<std::string>& cancelButtonTitle() const { return m_cancelButtonTitle; }
    void setCancelButtonTitleForTesting(std::string);
    // The share branch of done stays off on this platform.
    bool showActivitySheetOnDone { false };
    int angle();
    void setAngle(int);
    gfx::Rect imageCropFrame();
    void setImageCropFrame(gfx::Rect);
    void setTitle(std::string);

    // Results for a receiver without a delegate, each called after the delegate's operation of the same
    // result. Set before the screen is shown.
    using ImageResult = std::function<void(Ref<gfx::Image>, gfx::Rect, int angle)>;
    void setOnDidFinishCancelled(std::function<void(bool cancelled)> block)
    {
        m_onDidFinishCancelled = std::move(block);
    }
    void setOnDidCropImageToRect(std::function<void(gfx::Rect, int angle)> block)
    {
        m_onDidCropImageToRect = std::move(block);
    }
    void setOnDidCropToRect(ImageResult block) { m_onDidCropToRect = std::move(block); }
    void setOnDidCropToCircleImage(ImageResult block) { m_onDidCropToCircleImage = std::move(block); }

    void doneButtonTapped();
    void cancelButtonTapped();
    void resetCropViewLayout();
    void showAspectRatioDialog();
    void rotateCropViewClockwise();
    void rotateCropViewCounterclockwise();

    // The screen's own entry and exit: a 0.45 s fade (the crop view stays in simple render mode until it has
    // appeared). The receiver of a result leaves through dismissAnimated.
    void presentAnimatedFromParentViewController(ui::ViewController& parent, std::function<void()> completion = {});
    void dismissAnimated(std::function<void()> completion = {});

    // Layout (vertical: the view is narrower than tall).
    bool verticalLayout();
    gfx::Rect frameForToolbarWithVerticalLayout(bool vertical);
    gfx::Rect frameForCropViewWithVerticalLayout(bool vertical);
    gfx::Rect frameForTitleLabelWithSize(gfx::Size, bool vertical);
    void adjustCropViewInsets();
    void adjustToolbarInsets();
    bool firstTime() const { return m_firstTime; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void cropViewDidBecomeResettable(LMCropView&) override;
    void cropViewDidBecomeNonResettable(LMCropView&) override;
    void cancelButtonTapped(LMCropToolbar&) override { cancelButtonTapped(); }
    void doneButtonTapped(LMCropToolbar&) override { doneButtonTapped(); }
    void rotateCounterclockwiseButtonTapped(LMCropToolbar&) override { rotateCropViewCounterclockwise(); }
    void rotateClockwiseButtonTapped(LMCropToolbar&) override { rotateCropViewClockwise(); }
    void clampButtonTapped(LMCropToolbar&) override { showAspectRatioDialog(); }
    void resetButtonTapped(LMCropToolbar&) override { resetCropViewLayout(); }
    // The fade's timing, or none where the platform's own slide is used (inside a navigation controller, and
    // with cover-vertical).
    Ref<ui::AnimatedTransitioning> animationControllerForPresented(ui::ViewController&, ui::ViewController&) override;
    Ref<ui::AnimatedTransitioning> animationControllerForDismissed(ui::ViewController&) override;
    bool usesOwnTransition() const;
    Ref<LMCropViewControllerDelegate> liveDelegate() const { return delegate.lock(); }
    bool delegateAnswers(unsigned operation) const;
    void relayoutAcrossOrientation(bool vertical);

    std::function<void(bool cancelled)> m_onDidFinishCancelled;
    std::function<void(gfx::Rect, int angle)> m_onDidCropImageToRect;
    ImageResult m_onDidCropToRect;
    ImageResult m_onDidCropToCircleImage;
    Ref<gfx::Image> m_image;
    LMCropStyle m_croppingStyle;
    Ref<LMCropView> m_cropView;
    Ref<LMCropToolbar> m_toolbar;
    Ref<ui::Label> m_titleLabel;
    Ref<ui::View> m_toolbarSnapshotView;
    Ref<LMCropViewControllerTransitioning> m_transitionController;
    LMCropAspectPreset m_aspectRatioPreset { LMCropAspectPreset::LMCropAspectPresetOriginal };
    gfx::Size m_customAspectRatio;
    std::optional<std::string> m_doneButtonTitle;
    std::optional<std::string> m_cancelButtonTitle;
    bool m_aspectRatioPickerButtonHidden { false };
    bool m_inTransition { false };
    bool m_navigationBarHidden { false };
    bool m_firstTime { false };
    std::optional<bool> m_laidOutVertical;
    gfx::Rect m_laidOutCropViewFrame;
};

// Shows the crop screen for `image` over `presenter` with the 0.45 s fade; the delegate receives the results
// (and leaves the screen with dismissAnimated). The photo editing panel's CROP tool and the image wizard
// open it this way.
Ref<LMCropViewController> presentCropViewController(
    ui::ViewController& presenter, Ref<gfx::Image> image, WeakRef<LMCropViewControllerDelegate> delegate);
