/*
 * Runs the crop screen: it creates the crop view and the toolbar on first use, turns button taps
 * into calls on the crop view, and hands the result or the cancellation to a delegate, to
 * callbacks or to both. Many settings are forwarded straight to those two children, so reading or
 * changing one can create the child. On done, the crop rectangle and angle are reported at once,
 * while a rendered image follows after a delay. The screen closes itself on done or cancel only
 * when no receiver has answered.
 */
#include "photoedit/crop/LMCropViewController.h"

#include <cmath>

#include "photoedit/crop/LMCropOverlayView.h"
#include "photoedit/crop/LMCropStrings.h"
#include "photoedit/crop/LMCropToolbar.h"
#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/base/DispatchQueue.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/PopoverPresentationController.h"

namespace {

// A ratio of {0, 0} stands for no fixed ratio. The rest are stored with the width no smaller than
// the height, and setAspectRatioPreset swaps the sides for a portrait box.
struct Preset {
    gfx::Size ratio;
    const char* landscapeTitle;
    const char* portraitTitle;
};

// The order is a contract: aspectRatioForPreset indexes this table by the preset's integer value,
// and the menu turns its row number back into a preset. Moving a row means changing the enum to
// match.
constexpr Preset kPresets[] = {
    { { 0, 0 }, "Original", "Original" },
    { { 1, 1 }, "Square", "Square" },
    { { 3, 2 }, "3:2", "2:3" },
    { { 5, 3 }, "5:3", "3:5" },
    { { 4, 3 }, "4:3", "3:4" },
    { { 5, 4 }, "5:4", "4:5" },
    { { 7, 5 }, "7:5", "5:7" },
    { { 16, 9 }, "16:9", "9:16" },
};

} // namespace

Ref<LMCropViewController> LMCropViewController::create(Ref<gfx::Image> image)
{
    return create(LMCropStyle::LMCropStyleRectangle, std::move(image));
}

Ref<LMCropViewController> LMCropViewController::create(LMCropStyle style, Ref<gfx::Image> image)
{
    return base::makeRef<LMCropViewController>(style, std::move(image));
}

// One transition object serves both directions; the two animation controller methods set
// isDismissing on it before handing it out.
LMCropViewController::LMCropViewController(LMCropStyle style, Ref<gfx::Image> image)
    : m_image(std::move(image))
    , m_croppingStyle(style)
    , m_transitionController(base::makeRef<LMCropViewControllerTransitioning>())
{
    setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
}

// The crop view keeps a plain pointer to this screen, so it is cleared in case something else
// still holds the view.
LMCropViewController::~LMCropViewController()
{
    if (m_cropView)
        m_cropView->delegate = nullptr;
}

// The custom preset is handled before the lookup and returns the given size unchanged. A value
// outside the table gives an empty size, the same free ratio as the first row.
gfx::Size LMCropViewController::aspectRatioForPreset(LMCropAspectPreset preset, gfx::Size custom)
{
    if (preset == LMCropAspectPreset::LMCropAspectPresetCustom)
        return custom;
    int index = int(preset);
    if (index < 0 || index >= int(std::size(kPresets)))
        return {};
    return kPresets[index].ratio;
}

std::vector<std::string> LMCropViewController::aspectRatioMenuTitles(bool portrait)
{
    std::vector<std::string> titles;
    for (const auto& preset : kPresets) {
        std::string title = portrait ? preset.portraitTitle : preset.landscapeTitle;
        // Only the two named entries are translated; ratios read the same everywhere.
        bool named = preset.ratio.width == preset.ratio.height;
        // Equal sides pick out {0, 0} and {1, 1}, the rows with words for titles. Another row with
        // equal sides would be sent for translation too.
        titles.push_back(named ? LMCropLocalizedString(title) : title);
    }
    return titles;
}

LMCropView& LMCropViewController::cropView()
{
    if (!m_cropView) {
        m_cropView = LMCropView::create(m_croppingStyle, m_image, view().bounds());
        // Set before the view is returned, so a change in its reset state reaches the toolbar
        // button from the start.
        m_cropView->delegate = this;
        m_cropView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        view().addSubview(m_cropView);
    }
    return *m_cropView;
}

LMCropToolbar& LMCropViewController::toolbar()
{
    if (!m_toolbar) {
        m_toolbar = LMCropToolbar::create({});
        view().addSubview(m_toolbar);
    }
    return *m_toolbar;
}

// Returns null while the title is empty, so callers must check unless they have just set one. The
// label takes its text when it is made; later changes to text and frame are made by setTitle.
ui::Label* LMCropViewController::titleLabel()
{
    if (title().empty())
        return nullptr;
    if (!m_titleLabel) {
        m_titleLabel = ui::Label::create();
        m_titleLabel->setFont(text::Font::boldSystemFont(17));
        m_titleLabel->setBackgroundColor(gfx::Color::clear());
        m_titleLabel->setTextColor(gfx::Color::white());
        m_titleLabel->setNumberOfLines(1);
        m_titleLabel->setClipsToBounds(true);
        m_titleLabel->setTextAlignment(text::TextAlignment::Center);
        m_titleLabel->setText(title());
        view().insertSubviewAbove(m_titleLabel, cropView());
    }
    return m_titleLabel.get();
}

// The base class is updated first because titleLabel reads title() to decide whether a label is
// due. An empty text removes the label and clears the crop view's region insets. Before the view
// is loaded a text is only stored, and viewDidLoad makes the label later.
void LMCropViewController::setTitle(std::string text)
{
    ui::ViewController::setTitle(text);
    if (text.empty()) {
        if (m_titleLabel)
            m_titleLabel->removeFromSuperview();
        m_titleLabel = nullptr;
        if (m_cropView)
            m_cropView->setCropRegionInsets({});
        return;
    }
    if (!isViewLoaded())
        return;
    auto* label = titleLabel();
    label->setText(text);
    label->sizeToFit();
    label->setFrame(frameForTitleLabelWithSize(label->frame().size, verticalLayout()));
}

void LMCropViewController::viewDidLoad()
{
    view().setBackgroundColor(cropView().backgroundColor());
    toolbar();
    bool circular = m_croppingStyle == LMCropStyle::LMCropStyleCircle;
    // The circle style has a fixed 1:1 ratio, so its clamp button is hidden whatever the picker
    // setting says.
    toolbar().setClampButtonHidden(m_aspectRatioPickerButtonHidden || circular);
    // The toolbar holds the screen weakly, through the screen's own count.
    toolbar().setDelegate(
        Ref<LMCropToolbarDelegate>(weak_from_this().lock(), static_cast<LMCropToolbarDelegate*>(this)));
    if (!title().empty())
        titleLabel();
}

// The screen's own transition applies when there is no navigation controller and the style is not
// CoverVertical. Otherwise the two methods below return null and leave the animation to the
// platform, which is how cancelButtonTapped opts out.
bool LMCropViewController::usesOwnTransition() const
{
    return !navigationController() && modalTransitionStyle() != ui::ModalTransitionStyle::CoverVertical;
}

Ref<ui::AnimatedTransitioning> LMCropViewController::animationControllerForPresented(
    ui::ViewController&, ui::ViewController&)
{
    if (!usesOwnTransition())
        return nullptr;
    // Takes the blur away for the transition; viewDidAppear puts it back.
    cropView().setSimpleRenderMode(true, false);
    m_transitionController->isDismissing = false;
    return m_transitionController;
}

Ref<ui::AnimatedTransitioning> LMCropViewController::animationControllerForDismissed(ui::ViewController&)
{
    if (!usesOwnTransition())
        return nullptr;
    // Nothing flies to a place on the screen below: the picture fades with the rest.
    cropView().setSimpleRenderMode(true, false);
    m_transitionController->isDismissing = true;
    return m_transitionController;
}

// Under a navigation controller the bar's state is saved before the bar is hidden, so that
// viewWillDisappear can restore it. Otherwise the dimmed picture, and on an animated arrival the
// title too, stay invisible until viewDidAppear reveals them.
void LMCropViewController::viewWillAppear(bool animated)
{
    if (animated)
        m_inTransition = true;
    if (auto* navigation = navigationController()) {
        m_navigationBarHidden = navigation->isNavigationBarHidden();
        navigation->setNavigationBarHidden(true, animated);
        setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
    } else {
        cropView().setBackgroundImageViewHidden(true, false);
        if (m_titleLabel)
            m_titleLabel->setAlpha(animated ? 0 : 1);
    }
    // Before the crop view's first layout this only stores the ratio there, for layoutInitialImage
    // to use. The box is still empty then and counts as landscape, so the sides are not swapped.
    if (m_aspectRatioPreset != LMCropAspectPreset::LMCropAspectPresetOriginal)
        setAspectRatioPreset(m_aspectRatioPreset, false);
}

void LMCropViewController::viewDidAppear(bool animated)
{
    m_inTransition = false;
    cropView().setSimpleRenderMode(false, animated);
    if (m_titleLabel) {
        if (animated)
            ui::View::animate(0.3, [label = m_titleLabel] { label->setAlpha(1); });
        else
            m_titleLabel->setAlpha(1);
    }
    // The circle style has no grid view, hence the null test.
    if (cropView().gridOverlayView() && cropView().gridOverlayView()->alpha() < 1)
        cropView().setGridOverlayHidden(false, animated);
    if (!navigationController())
        cropView().setBackgroundImageViewHidden(false, animated);
}

void LMCropViewController::viewWillDisappear(bool animated)
{
    m_inTransition = true;
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(m_navigationBarHidden, animated);
}

void LMCropViewController::viewDidDisappear(bool)
{
    m_inTransition = false;
}

void LMCropViewController::cropViewDidBecomeResettable(LMCropView&)
{
    toolbar().setResetButtonEnabled(true);
}

void LMCropViewController::cropViewDidBecomeNonResettable(LMCropView&)
{
    toolbar().setResetButtonEnabled(false);
}

// The delegate states what it handles as a bit mask, so an operation it does not list is treated
// as if there were no delegate. The delegate is looked up afresh on each call, because it may have
// gone since the last one.
bool LMCropViewController::delegateAnswers(unsigned operation) const
{
    auto receiver = liveDelegate();
    return receiver && (receiver->answeredOperations() & operation);
}

void LMCropViewController::setCustomAspectRatioForTesting(gfx::Size ratio)
{
    // Stored first, because applying the custom preset reads it.
    m_customAspectRatio = ratio;
    setAspectRatioPreset(LMCropAspectPreset::LMCropAspectPresetCustom, false);
}

bool LMCropViewController::aspectRatioLockEnabled()
{
    return cropView().aspectRatioLockEnabled;
}

// The picker button is hidden when the ratio is locked and a reset may not release it;
// setResetAspectRatioEnabled applies the same rule from the other side. A button that is already
// hidden is left alone, so neither setter brings it back.
void LMCropViewController::setAspectRatioLockEnabled(bool enabled)
{
    toolbar().setClampButtonGlowing(enabled);
    cropView().aspectRatioLockEnabled = enabled;
    if (!m_aspectRatioPickerButtonHidden)
        setAspectRatioPickerButtonHidden(enabled && !cropView().resetAspectRatioEnabled);
}

bool LMCropViewController::resetAspectRatioEnabled()
{
    return cropView().resetAspectRatioEnabled;
}

void LMCropViewController::setResetAspectRatioEnabled(bool enabled)
{
    cropView().resetAspectRatioEnabled = enabled;
    if (!m_aspectRatioPickerButtonHidden)
        setAspectRatioPickerButtonHidden(!enabled && cropView().aspectRatioLockEnabled);
}

void LMCropViewController::setAspectRatioPickerButtonHidden(bool hidden)
{
    m_aspectRatioPickerButtonHidden = hidden;
    toolbar().setClampButtonHidden(hidden);
}

bool LMCropViewController::aspectRatioPickerButtonHidden()
{
    return m_aspectRatioPickerButtonHidden;
}

bool LMCropViewController::rotateClockwiseButtonHidden()
{
    return toolbar().rotateClockwiseButtonHidden();
}

void LMCropViewController::setRotateClockwiseButtonHidden(bool hidden)
{
    toolbar().setRotateClockwiseButtonHidden(hidden);
}

// With just one of the two buttons hidden this is false.
bool LMCropViewController::rotateButtonsHidden()
{
    return toolbar().rotateClockwiseButtonHidden() && toolbar().rotateCounterclockwiseButtonHidden();
}

void LMCropViewController::setRotateButtonsHidden(bool hidden)
{
    toolbar().setRotateClockwiseButtonHidden(hidden);
    toolbar().setRotateCounterclockwiseButtonHidden(hidden);
}

void LMCropViewController::setDoneButtonTitle(std::string title)
{
    // The copy is kept before the move below empties the argument.
    m_doneButtonTitle = title;
    toolbar().setDoneTextButtonTitle(std::move(title));
}

void LMCropViewController::setCancelButtonTitleForTesting(std::string title)
{
    m_cancelButtonTitle = title;
    toolbar().setCancelTextButtonTitle(std::move(title));
}

int LMCropViewController::angle()
{
    return cropView().angle();
}

void LMCropViewController::setAngle(int degrees)
{
    cropView().setAngle(degrees);
}

gfx::Rect LMCropViewController::imageCropFrame()
{
    return cropView().imageCropFrame();
}

void LMCropViewController::setImageCropFrame(gfx::Rect frame)
{
    cropView().setImageCropFrame(frame);
}

// Over a portrait box 3:2 becomes 2:3, while {0, 0} and 1:1 are unaffected by the swap. With the
// ratio locked, the sides are swapped only if aspectRatioLockDimensionSwapEnabled is set.
void LMCropViewController::setAspectRatioPreset(LMCropAspectPreset preset, bool animated)
{
    m_aspectRatioPreset = preset;
    gfx::Size ratio = aspectRatioForPreset(preset, m_customAspectRatio);
    bool swapAllowed = !cropView().aspectRatioLockEnabled || aspectRatioLockDimensionSwapEnabled;
    if (swapAllowed && cropView().cropBoxAspectRatioIsPortrait())
        ratio = { ratio.height, ratio.width };
    cropView().setAspectRatio(ratio, animated);
}

// While the ratio is locked, a tap just releases the lock and shows no sheet; the next tap opens
// it. The titles follow the box's orientation, in line with the swap setAspectRatioPreset makes.
void LMCropViewController::showAspectRatioDialog()
{
    if (cropView().aspectRatioLockEnabled) {
        cropView().aspectRatioLockEnabled = false;
        toolbar().setClampButtonGlowing(false);
        return;
    }
    auto titles = aspectRatioMenuTitles(cropView().cropBoxAspectRatioIsPortrait());
    auto sheet = ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::create(LMCropLocalizedString("Cancel"), ui::AlertActionStyle::Cancel));
    auto weakSelf = base::weakSelf(this);
    for (size_t k = 0; k < titles.size(); ++k) {
        // The row number doubles as the preset's value because the titles come in table order. The
        // screen is held weakly, so a choice made after it has gone does nothing.
        sheet->addAction(ui::AlertAction::create(titles[k], ui::AlertActionStyle::Default, [weakSelf, k](auto&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The preset goes before the lock: once locked, setAspectRatioPreset would not swap
            // the sides for a portrait box unless the swap flag is set.
            self->setAspectRatioPreset(LMCropAspectPreset(int(k)), true);
            self->setAspectRatioLockEnabled(true);
        }));
    }
    // Where the sheet opens as a popover (a pad), it points at the clamp button.
    if (auto* popover = sheet->popoverPresentationController()) {
        popover->setSourceView(std::static_pointer_cast<ui::View>(toolbar().shared_from_this()));
        popover->setSourceRect(toolbar().clampButtonFrame());
    }
    present(sheet, true);
}

void LMCropViewController::rotateCropViewClockwise()
{
    cropView().rotateImageNinetyDegreesAnimated(true, true);
}

void LMCropViewController::rotateCropViewCounterclockwise()
{
    cropView().rotateImageNinetyDegreesAnimated(true, false);
}

void LMCropViewController::resetCropViewLayout()
{
    // The lock is released only where the crop view's reset also drops the ratio; otherwise both
    // stay.
    if (cropView().resetAspectRatioEnabled)
        setAspectRatioLockEnabled(false);
    // The same test the crop view makes: a picture with a quarter turn is reset without animation.
    cropView().resetLayoutToDefaultAnimated(cropView().angle() == 0);
}

// Delegate and callbacks are independent: whichever answers is called, and both are if both do.
// Images are rendered here but delivered after kResultDelay through a weak reference, so the
// result is dropped if the screen has gone by then. The paths that produce an image need m_image
// to be set, since they dereference it.
void LMCropViewController::doneButtonTapped()
{
    gfx::Rect cropFrame = cropView().imageCropFrame();
    // The quarter turn and the straighten angle added together: 90 with -12 gives 78. Each
    // receiver below gets this same angle and rectangle.
    int angle = int(std::trunc(cropView().angleInDegreeWithStraighten()));
    // The share branch is off on this platform: done always hands out a result.
    bool toldRect = false;
    if (delegateAnswers(LMCropViewControllerDelegate::DidCropImageToRect)) {
        liveDelegate()->cropViewControllerDidCropImageToRect(*this, cropFrame, angle);
        toldRect = true;
    }
    if (m_onDidCropImageToRect) {
        m_onDidCropImageToRect(cropFrame, angle);
        toldRect = true;
    }
    auto weakSelf = base::weakSelf(this);
    bool circular = m_croppingStyle == LMCropStyle::LMCropStyleCircle;
    // In the circle style with no receiver for a circular image, control falls through to the
    // plain image path below.
    if (circular
        && (delegateAnswers(LMCropViewControllerDelegate::DidCropToCircularImage) || m_onDidCropToCircleImage)) {
        auto image = photoedit::croppedImageWithFrame(*m_image, cropFrame, angle, true);
        base::DispatchQueue::main().asyncAfter(kResultDelay, [weakSelf, image, cropFrame, angle] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Asked again because the delegate may have gone during the delay.
            if (self->delegateAnswers(LMCropViewControllerDelegate::DidCropToCircularImage))
                self->liveDelegate()->cropViewControllerDidCropToCircularImage(*self, image, cropFrame, angle);
            if (self->m_onDidCropToCircleImage)
                self->m_onDidCropToCircleImage(image, cropFrame, angle);
        });
        return;
    }
    // With no receiver for an image, nothing is rendered. If the rectangle was reported, closing
    // is left to whoever received it; otherwise the screen closes itself.
    if (!delegateAnswers(LMCropViewControllerDelegate::DidCropToImage) && !m_onDidCropToRect) {
        if (!toldRect)
            dismissAnimated();
        return;
    }
    gfx::Size size = m_image->size();
    // An untouched picture is handed back as the same object without rendering: angle 0 and a crop
    // rectangle covering the full size, such as { 0, 0, 400, 300 } for a 400 by 300 picture.
    Ref<gfx::Image> image = (angle == 0 && cropFrame == gfx::Rect { 0, 0, size.width, size.height })
        ? m_image
        : photoedit::croppedImageWithFrame(*m_image, cropFrame, angle, false);
    base::DispatchQueue::main().asyncAfter(kResultDelay, [weakSelf, image, cropFrame, angle] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (self->delegateAnswers(LMCropViewControllerDelegate::DidCropToImage))
            self->liveDelegate()->cropViewControllerDidCropToImage(*self, image, cropFrame, angle);
        if (self->m_onDidCropToRect)
            self->m_onDidCropToRect(image, cropFrame, angle);
    });
}

void LMCropViewController::cancelButtonTapped()
{
    // Recorded before the call, so the decision below does not depend on what the delegate does
    // during it, such as removing itself.
    bool answered = delegateAnswers(LMCropViewControllerDelegate::DidFinishCancelled);
    if (answered)
        liveDelegate()->cropViewControllerDidFinishCancelled(*this, true);
    // The callback runs even if the delegate has answered. Either one makes closing the screen the
    // receiver's job, so the steps below run only when neither is there.
    if (m_onDidFinishCancelled) {
        m_onDidFinishCancelled(true);
        return;
    }
    if (answered)
        return;
    // A screen under a navigation controller is popped from it; one presented on its own is
    // dismissed instead.
    if (auto* navigation = navigationController()) {
        navigation->popViewController(true);
        return;
    }
    // Leaves with the platform's slide, not the fade.
    setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
    dismiss(true);
}

// Returns null and presents nothing when there is no picture, since cropping needs one. The
// delegate is in place before the screen is presented, so it can be told of anything that happens
// from then on.
Ref<LMCropViewController> presentCropViewController(
    ui::ViewController& presenter, Ref<gfx::Image> image, WeakRef<LMCropViewControllerDelegate> delegate)
{
    if (!image)
        return nullptr;
    auto crop = LMCropViewController::create(std::move(image));
    crop->delegate = std::move(delegate);
    crop->presentAnimatedFromParentViewController(presenter);
    return crop;
}
