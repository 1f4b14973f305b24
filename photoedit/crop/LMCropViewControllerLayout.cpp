// The crop screen's own layout (toolbar at the bottom or top when narrower than tall, a strip on the left
// otherwise), its relayout when the window crosses between portrait and landscape, and its fade in and out.
#include <cmath>

#include "photoedit/crop/LMCropToolbar.h"
#include "photoedit/crop/LMCropViewController.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/window/Screen.h"

namespace {

// The toolbar's thickness: its height when it lies along the top or bottom edge, its width when it
// is the strip on the left.
constexpr double kToolbarSide = LMCropToolbar::kButtonSide;
// The gap above the title in both layouts, and the inset at its left when the view is not
// vertical.
constexpr double kTitleMargin = 14;

// Safe areas are empty on this platform, so the status bar takes no room either.
constexpr gfx::EdgeInsets kSafeInsets {};

} // namespace

// The comparison is strict, so a square view takes the strip layout.
bool LMCropViewController::verticalLayout()
{
    return view().bounds().width() < view().bounds().height();
}

// toolbarPosition counts only in the vertical layout; the strip stays on the left whatever it
// says.
gfx::Rect LMCropViewController::frameForToolbarWithVerticalLayout(bool vertical)
{
    gfx::Rect b = view().bounds();
    if (!vertical)
        return { kSafeInsets.left, 0, kToolbarSide, view().frame().height() };
    if (toolbarPosition == LMCropToolbarPlacement::LMCropToolbarPlacementTop)
        return { 0, kSafeInsets.top, b.width(), kToolbarSide };
    return { 0, b.height() - (kSafeInsets.bottom + kToolbarSide), b.width(), kToolbarSide };
}

// This is the complement of frameForToolbarWithVerticalLayout: the two must cut off the same edge,
// or the toolbar covers part of the picture. The size comes from the parent's view where there is
// a parent.
gfx::Rect LMCropViewController::frameForCropViewWithVerticalLayout(bool vertical)
{
    gfx::Rect b = parent() ? parent()->view().bounds() : view().bounds();
    if (!vertical)
        return { kSafeInsets.left + kToolbarSide, 0, b.width() - (kSafeInsets.left + kToolbarSide), b.height() };
    if (toolbarPosition == LMCropToolbarPlacement::LMCropToolbarPlacementTop)
        return { 0, kSafeInsets.top + kToolbarSide, b.width(), b.height() - (kSafeInsets.top + kToolbarSide) };
    return { 0, 0, b.width(), b.height() - (kSafeInsets.bottom + kToolbarSide) };
}

// Expects a size already fitted to the text; adjustCropViewInsets does that fitting.
gfx::Rect LMCropViewController::frameForTitleLabelWithSize(gfx::Size size, bool vertical)
{
    double offset = vertical ? 0 : kSafeInsets.left + kTitleMargin;
    double available = view().bounds().width() - offset;
    // Rounded up to a whole point. In a vertical view 320 wide, a title 101 wide gives 109.5 and
    // so x = 110; otherwise the 14-point offset leaves 306, which gives 102.5, then 103, and x =
    // 117.
    double x = offset + double(std::ceil(float((available - size.width) * 0.5)));
    return { x, kSafeInsets.top + kTitleMargin, size.width, size.height };
}

void LMCropViewController::adjustCropViewInsets()
{
    // With a title, the crop region starts below it in either layout: a label 20 high gives a top
    // inset of 34. The label is fitted first because both this inset and the later title frame
    // read its size.
    if (auto* label = titleLabel()) {
        label->sizeToFit();
        cropView().setCropRegionInsets({ kTitleMargin + label->frame().height(), 0, kSafeInsets.bottom, 0 });
        return;
    }
    if (verticalLayout())
        cropView().setCropRegionInsets({ kSafeInsets.top, 0, 0, 0 });
    else
        cropView().setCropRegionInsets({ 0, 0, kSafeInsets.bottom, 0 });
}

// Extends the toolbar's background over the safe area on the one edge the toolbar touches, so the
// branches must match those of frameForToolbarWithVerticalLayout.
void LMCropViewController::adjustToolbarInsets()
{
    gfx::EdgeInsets outsets;
    if (!verticalLayout())
        outsets.left = kSafeInsets.left;
    else if (toolbarPosition == LMCropToolbarPlacement::LMCropToolbarPlacementTop)
        outsets.top = kSafeInsets.top;
    else
        outsets.bottom = kSafeInsets.bottom;
    toolbar().backgroundViewOutsets = outsets;
    toolbar().setStatusBarHeightInset(0);
    toolbar().setNeedsLayout();
}

// Runs on each layout pass. Ordinary passes set everything directly; only a change of orientation
// after the first setup goes to the animated path.
void LMCropViewController::viewDidLayoutSubviews()
{
    bool vertical = verticalLayout();
    if (m_laidOutVertical && *m_laidOutVertical != vertical && m_firstTime) {
        relayoutAcrossOrientation(vertical);
        return;
    }
    m_laidOutVertical = vertical;
    cropView().setFrame(frameForCropViewWithVerticalLayout(vertical));
    // Kept because a later resize alters the crop view's frame before relayoutAcrossOrientation
    // can measure it.
    m_laidOutCropViewFrame = cropView().frame();
    adjustCropViewInsets();
    cropView().moveCroppedContentToCenterAnimated(false);
    // The setup runs once, and only after the crop view has its frame and insets. Despite its
    // name, m_firstTime is true from then on.
    if (!m_firstTime) {
        cropView().performInitialSetup();
        m_firstTime = true;
    }
    if (auto* label = titleLabel()) {
        label->setFrame(frameForTitleLabelWithSize(label->frame().size, vertical));
        cropView().moveCroppedContentToCenterAnimated(false);
    }
    // Keeps the toolbar from sliding when this pass happens inside someone else's animation block.
    ui::View::performWithoutAnimation([&] {
        toolbar().setFrame(frameForToolbarWithVerticalLayout(vertical));
        adjustToolbarInsets();
        toolbar().layoutIfNeeded();
    });
}

void LMCropViewController::relayoutAcrossOrientation(bool vertical)
{
    // A window resize across the portrait/landscape boundary stands in for the device rotation.
    m_laidOutVertical = vertical;
    // Read before the toolbar moves: the snapshot is drawn at this size and stays at this place
    // while it fades.
    gfx::Rect oldToolbar = toolbar().frame();
    auto snapshot = gfx::BitmapContext::create(oldToolbar.size, ui::Screen::main().scale());
    // Without a bitmap the relayout still runs, only with no old toolbar fading out.
    if (snapshot.hasValue()) {
        toolbar().layer().renderInContext(snapshot.value()->context(), ui::RenderTarget::Picture);
        auto image = ui::ImageView::create(snapshot.value()->makeImage());
        image->setFrame(oldToolbar);
        view().addSubview(image);
        m_toolbarSnapshotView = image;
    }
    gfx::Rect target = frameForToolbarWithVerticalLayout(vertical);
    ui::View::performWithoutAnimation([&] {
        // The toolbar starts just out of view, below the bottom edge or left of the left one, and
        // slides in from there.
        gfx::Point outside = vertical ? gfx::Point { target.minX(), view().bounds().height() }
                                      : gfx::Point { -target.width(), target.minY() };
        toolbar().setFrame({ outside, target.size });
        toolbar().layoutIfNeeded();
        toolbar().setAlpha(0);
    });
    // The window's resize has already stretched the crop view: measure it as it was laid out.
    ui::View::performWithoutAnimation([&] { cropView().setFrame(m_laidOutCropViewFrame); });
    // Must come between restoring the old frame and setting the new one, since it records the
    // state that performRelayoutForRotation works from.
    cropView().prepareforRotation();
    cropView().setFrame(frameForCropViewWithVerticalLayout(vertical));
    m_laidOutCropViewFrame = cropView().frame();
    cropView().setSimpleRenderMode(true, false);
    // Holds off the crop view's own layout while the animation drives its frame; the completion
    // turns it back on.
    cropView().internalLayoutDisabled = true;
    adjustCropViewInsets();

    auto weakSelf = base::weakSelf(this);
    ui::View::animate(
        kTransitionDuration,
        [this, target, vertical] {
            toolbar().setFrame(target);
            adjustToolbarInsets();
            cropView().setFrame(frameForCropViewWithVerticalLayout(vertical));
            cropView().performRelayoutForRotation();
            if (m_toolbarSnapshotView)
                m_toolbarSnapshotView->setAlpha(0);
            toolbar().setAlpha(1);
        },
        [weakSelf](bool) {
            // The screen may be gone by the time the animation ends, hence the weak reference.
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (self->m_toolbarSnapshotView)
                self->m_toolbarSnapshotView->removeFromSuperview();
            self->m_toolbarSnapshotView = nullptr;
            self->cropView().setSimpleRenderMode(false, true);
            self->cropView().internalLayoutDisabled = false;
        });
}

void LMCropViewController::presentAnimatedFromParentViewController(
    ui::ViewController& parent, std::function<void()> completion)
{
    loadViewIfNeeded();
    // Set before presenting and cleared only when the platform reports the presentation complete.
    m_inTransition = true;
    // The platform's cross-dissolve keeps the screen below in view while this one fades in (a full-screen
    // presentation takes that screen away once it has shown, so a fade of its own afterwards is not seen); the
    // screen's animator times it.
    setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    auto weakSelf = base::weakSelf(this);
    parent.present(shared_from_this(), true, [weakSelf, completion = std::move(completion)] {
        if (auto self = weakSelf.lock()) {
            self->m_inTransition = false;
            self->cropView().setSimpleRenderMode(false, true);
        }
        // The caller's completion runs even if the screen itself no longer exists.
        if (completion)
            completion();
    });
}

void LMCropViewController::dismissAnimated(std::function<void()> completion)
{
    m_inTransition = true;
    setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    dismiss(true, std::move(completion));
}
