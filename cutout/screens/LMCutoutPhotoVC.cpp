/*
 * Holds what the photo-based cut-out screens share: the inputs from the opener, the fitted photo
 * sizes and the edge swipe's state. A subclass calls fitPhotoToView once the photo is set; after
 * that, layout passes switch between the two stored sizes and centeredPhotoFrame places the
 * result.
 */
#include "cutout/screens/LMCutoutPhotoVC.h"

#include "cutout/screens/LMCutoutDisplaySizes.h"
#include "platform/gfx/Image.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"

void LMCutoutPhotoVC::applyCutoutToolInputs(const shell::LMCutoutToolInputs& inputs)
{
    image = inputs.image;
    isFromHome = inputs.isFromHome;
    delegate = inputs.delegate;
}

void LMCutoutPhotoVC::viewWillAppear(bool)
{
    shell::logScreenView(m_screenName);
}

void LMCutoutFittedPhotoVC::fitPhotoToView()
{
    auto sizes = LMCutoutDisplaySizes::fitInView(image ? image->size() : gfx::Size {}, view());
    poraritSize = sizes.portrait;
    landScapeSize = sizes.landscape;
    m_isLandscape = LMCutoutDisplaySizes::isLandscape();
    layoutImageSize = m_isLandscape ? landScapeSize : poraritSize;
}

void LMCutoutFittedPhotoVC::viewWillLayoutSubviews()
{
    bool landscape = LMCutoutDisplaySizes::isLandscape();
    if (landscape == m_isLandscape)
        return;
    m_isLandscape = landscape;
    layoutImageSize = landscape ? landScapeSize : poraritSize;
}

// A 390 by 260 photo in a 390 by 592 area gets the origin (0, 166).
gfx::Rect LMCutoutFittedPhotoVC::centeredPhotoFrame(gfx::Rect area) const
{
    return { (area.width() - layoutImageSize.width) / 2, (area.height() - layoutImageSize.height) / 2,
        layoutImageSize.width, layoutImageSize.height };
}

void LMCutoutFittedPhotoVC::viewDidAppear(bool)
{
    auto* navigation = navigationController();
    auto* swipe = navigation ? navigation->interactivePopGestureRecognizer() : nullptr;
    if (!swipe)
        return;
    // Recorded once per appearance: a second call before the screen disappears would otherwise
    // store the swipe's state as off, and viewWillDisappear would leave it off.
    if (!m_edgeSwipe.lock()) {
        m_edgeSwipe = swipe->weak_from_this();
        m_edgeSwipeWasEnabled = swipe->isEnabled();
    }
    swipe->setEnabled(false);
}

void LMCutoutFittedPhotoVC::viewWillDisappear(bool)
{
    if (auto swipe = m_edgeSwipe.lock())
        swipe->setEnabled(m_edgeSwipeWasEnabled);
    m_edgeSwipe.reset();
}
