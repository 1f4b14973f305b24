/*
 * Sizes and places the photo and its container on the editor canvas, builds the layers drawn over
 * the photo, and decides which taps and two-finger gestures take effect. A photo enters through
 * showPhoto, which sets the image and has setupPhotoLayer lay out the canvas before the layers are
 * made from the photo's bounds. The layout works out one fitted size for portrait and one for
 * landscape, so a later rotation can scale the finished canvas between them without laying it out
 * again. Taps either clear the selection or start main editing, while pinches and rotations are
 * passed on to the active object.
 */
#include "editor/LMEditorView.h"
#include "editor/LMTransparencyPattern.h"

#include <utility>

#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEffectView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectView.h"
#include "editor/LMPaintLayer.h"
#include "editor/LMVideoBackground.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/collage/MaskView.h"
#include "gpu/LMGpuScreenView.h"
#include "gpu/LMGpuView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/Screen.h"
#include "shell/NamedColors.h"

namespace {

constexpr auto kFlexibleSize = ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight;

// Fits a w by h picture into the area with its proportions kept. A 200x100 picture in 300x400
// becomes 300x150. A 100x200 picture in 100x400 first gets 400 high by 200 wide, which is too
// wide, so the factor 0.5 brings it to 100x200. The longer picture side is the divisor, so it must
// not be zero.
gfx::Size fitToAspect(gfx::Size area, double w, double h)
{
    // The picture's longer side fills the area's; both shrink when the other side then does not fit.
    auto fit = [](double areaAlong, double areaAcross, double along, double across) -> std::pair<double, double> {
        double fittedAlong = areaAlong;
        double fittedAcross = areaAlong * across / along;
        if (areaAcross < fittedAcross) {
            double factor = areaAcross / fittedAcross;
            fittedAlong *= factor;
            fittedAcross = areaAcross;
        }
        return { fittedAlong, fittedAcross };
    };
    if (w > h) {
        auto [width, height] = fit(area.width, area.height, w, h);
        return { width, height };
    }
    // Square pictures come here too. Height is now the "along" side, so the arguments go in
    // swapped and the result is unpacked height first.
    auto [height, width] = fit(area.height, area.width, h, w);
    return { width, height };
}

} // namespace

bool LMEditorView::isLandscapeOrientation()
{
    // Orientation is judged from the whole screen, not from this view's bounds, and a square
    // screen counts as portrait.
    auto bounds = ui::Screen::main().bounds();
    return bounds.size.width > bounds.size.height;
}

std::pair<double, double> LMEditorView::memeTextAreas()
{
    // Zero margins outside meme mode let callers add or subtract the text areas without a mode
    // check of their own.
    if (m_inputs.mEditMode != shell::LM_MODE::_MEME)
        return { 0, 0 };
    return meme().textAreas();
}

void LMEditorView::computeFitSizes(double w, double h)
{
    // A zero side would end up as a divisor in the fit. The sizes and the adjusted flag from an
    // earlier call stay as they were.
    if (w == 0 || h == 0)
        return;
    // The photo is fitted into what the meme style's text areas around it leave.
    auto [sideMargin, textHeight] = memeTextAreas();
    // A quote meme is fitted as a double-width picture, because photo and panel sit side by side,
    // and the width is halved afterwards. With 300x600 available and no text areas, a 400x400
    // photo is fitted as 800x400, giving 300x150, so the photo gets 150x150 and the panel the
    // other 150.
    bool quote = m_inputs.mEditMode == shell::LM_MODE::_MEME && meme().memeStyle() == shell::MEME_STYLE::_QUOTE;
    if (quote)
        w *= 2;
    gfx::Size available = m_inputs.maxEditorSize;
    // The swap here and the one in landscapeArea cancel out on a landscape screen: a maxEditorSize
    // of 800x300 becomes 300x800 available, and the landscape area is 800x300 again, less the text
    // areas.
    if (isLandscapeOrientation())
        available = { m_inputs.maxEditorSize.height, m_inputs.maxEditorSize.width };
    gfx::Size portraitArea { available.width - 2 * sideMargin, available.height - textHeight };
    gfx::Size landscapeArea { available.height - 2 * sideMargin, available.width - textHeight };
    m_portraitSize = fitToAspect(portraitArea, w, h);
    m_landScapeSize = fitToAspect(landscapeArea, w, h);
    if (quote) {
        m_portraitSize.width /= 2;
        m_landScapeSize.width /= 2;
    }
    m_isAdjustedImageViewSize = true;
}

// Returns the display size of the photo alone, not that of the container, which may be larger by
// the quote panel and the text areas.
gfx::Size LMEditorView::updateCanvasLayout(double w, double h)
{
    m_widthReal = w;
    m_heightReal = h;
    computeFitSizes(w, h);
    auto size = isLandscapeOrientation() ? landScapeSize() : portraitSize();
    // The nib's width and height constraints centre the container in the canvas at the display size. The
    // quote panel stands beside the photo, as wide as it, and the meme style's text areas lie around it: the
    // container holds them all.
    gfx::Size containerSize = size;
    if (m_inputs.mEditMode == shell::LM_MODE::_MEME && meme().memeStyle() == shell::MEME_STYLE::_QUOTE)
        containerSize.width *= 2;
    auto [sideMargin, textHeight] = memeTextAreas();
    containerSize.width += 2 * sideMargin;
    containerSize.height += textHeight;
    auto canvasBounds = bounds();
    // Centres the container by halving the space left over: a 300x500 container in a 400x700
    // canvas starts at 50, 100.
    gfx::Rect containerFrame { (canvasBounds.size.width - containerSize.width) / 2,
        (canvasBounds.size.height - containerSize.height) / 2, containerSize.width, containerSize.height };
    // A scale left by applyOrientationScale is cleared before the frame is set, so the new layout
    // starts unscaled.
    viewMainImageContainer()->setTransform({});
    viewMainImageContainer()->setFrame(containerFrame);
    imgView()->setFrame({ 0, 0, size.width, size.height });
    // The meme views are laid out again after the container and photo have their new frames.
    if (m_inputs.mEditMode == shell::LM_MODE::_MEME)
        meme().relayoutMemeViews();
    layoutIfNeeded();
    return size;
}

// Adapts to a rotation by scaling the container instead of laying it out again. The scale is
// measured from the photo's frame as last laid out, so repeated rotations don't accumulate: a
// photo laid out at 300x200 with a landscape size of 450x300 gets 1.5, and going back to portrait
// gives 1.
void LMEditorView::applyOrientationScale()
{
    if (!m_isAdjustedImageViewSize)
        return;
    viewMainImageContainer()->setTransform({});
    auto size = isLandscapeOrientation() ? landScapeSize() : portraitSize();
    auto frame = imgView()->frame();
    // Both sides are divisors in the scale below, so a photo without a layout is left unscaled.
    if (frame.size.width == 0 || frame.size.height == 0)
        return;
    auto scale = gfx::AffineTransform::makeScale(size.width / frame.size.width, size.height / frame.size.height);
    viewMainImageContainer()->setTransform(scale);
    igvTransparentBackground()->setTransform(scale);
}

void LMEditorView::setupPhotoLayer(double w, double h)
{
    // The photo view is created once and reused for later photos. It is made before the canvas is
    // laid out, so its flexible mask has to carry it along when updateCanvasLayout resizes
    // imgView.
    if (!photoImageView()) {
        m_photoImageView = LMGpuScreenView::create(imgView()->bounds());
        photoImageView()->setAccessibilityIdentifier("photoImageView");
        photoImageView()->setAutoresizingMask(kFlexibleSize);
        photoImageView()->setClipsToBounds(true);
        photoImageView()->setUserInteractionEnabled(true);
        photoImageView()->setBackgroundColor(gfx::Color::clear());
        photoImageView()->gpuView()->setContentModeSetting(LMGpuView::TextureContentMode::stretch);
        // Index 0 keeps the photo beneath the other subviews of imgView.
        imgView()->insertSubview(photoImageView(), 0);
    }
    photoImageView()->setHidden(false);
    m_frameLayers->setAvailableForCustomBorder(true);
    // The layout must come before setupCanvasLayers, which takes its rectangle from the bounds set
    // here.
    updateCanvasLayout(w, h);
    setupPhotoSource();
    setupCanvasLayers(imgView()->bounds());
    rebuildPhotoTapRecognizer();
}

void LMEditorView::showPhoto(const PhotoRecord& photo)
{
    setImage(photo.picture, photo.imageUrl);
    setupPhotoLayer(photo.contentSize.width, photo.contentSize.height);
    if (!photo.downloading)
        return;
    if (m_photoImageView) {
        // One indicator serves every download. It is centred after setupPhotoLayer, when the photo
        // view has its final size.
        if (!m_photoDownloadIndicator) {
            m_photoDownloadIndicator = ui::ActivityIndicator::create(ui::ActivityIndicatorStyle::Medium);
            m_photoDownloadIndicator->setColor(ui::DynamicColor(gfx::Color { 0.5, 0.5, 0.5, 1 }));
        }
        m_photoDownloadIndicator->setCenter(m_photoImageView->bounds().center());
        m_photoImageView->addSubview(m_photoDownloadIndicator);
        m_photoDownloadIndicator->startAnimating();
    }
    showLoadingIndicator();
}

void LMEditorView::showDownloadedPhoto(std::optional<Ref<gfx::Image>> picture)
{
    // Without a picture the current image stays, but both loading indicators are still taken down.
    // The canvas is not laid out again, so a picture that does arrive is shown in the layout
    // showPhoto made.
    if (picture) {
        setImage(std::move(*picture), m_inputs.imageUrl);
        setupPhotoSource();
    }
    if (m_photoDownloadIndicator) {
        m_photoDownloadIndicator->stopAnimating();
        m_photoDownloadIndicator->removeFromSuperview();
    }
    hideLoadingIndicator();
}

// The photo view's transform is only ever its mirroring.
bool LMEditorView::showPhotoFlipped(bool horizontal, bool vertical)
{
    if (!m_photoImageView)
        return false;
    // The transform is replaced, not combined with the old one, so callers pass the full state
    // each time: true, false gives a scale of -1, 1, and false, false restores the unmirrored
    // photo.
    m_photoImageView->setTransform(gfx::AffineTransform::makeScale(horizontal ? -1 : 1, vertical ? -1 : 1));
    return true;
}

// One tap recogniser on the photo view, however often the layer is set up again.
void LMEditorView::rebuildPhotoTapRecognizer()
{
    // A recogniser still attached to the current photo view is kept. Adding another on each setup
    // would run the tap handler several times per tap.
    if (m_photoTapGesture && m_photoTapGesture->view() == photoImageView().get())
        return;
    m_photoTapGesture = base::makeRef<ui::TapGestureRecognizer>();
    m_photoTapGesture->addTarget(this, [this](ui::GestureRecognizer&) { tapDetectedForPhotoView(); });
    photoImageView()->addGestureRecognizer(m_photoTapGesture);
}

void LMEditorView::setupCanvasLayers(gfx::Rect rect)
{
    // The paint board first, so the frame layers lie above it.
    m_paintLayer->setupPaintBoard();

    // Layers of an earlier run are replaced, not stacked: only the newest would be referenced and the
    // others would stay drawn over the photo.
    if (imgEffectBorderLayer()) {
        imgEffectBorderLayer()->removeFromSuperview();
        m_imgEffectBorderLayer = nullptr;
    }
    // Collages get no effect border layer, so the pointer stays null for them and users of the
    // layer must check it.
    if (m_inputs.mEditMode != shell::LM_MODE::_COLLAGE) {
        m_imgEffectBorderLayer = ui::ImageView::create(rect);
        imgEffectBorderLayer()->setAccessibilityIdentifier("imgEffectBorderLayer");
        // Touches must pass through this layer to the photo view beneath it, which carries the tap
        // recogniser.
        imgEffectBorderLayer()->setUserInteractionEnabled(false);
        imgView()->addSubview(imgEffectBorderLayer());
    }

    m_frameLayers->setupLayers(rect);

    meme().setupMemeViews();
}

void LMEditorView::setMainEditingActive(bool active, bool openTool)
{
    // Repeating the current state does nothing, so the tool is not opened a second time. With an
    // editable video the state can't change in either direction.
    if (isActiveStateMainEditing() == active || m_videoBackground->isEditableVideo())
        return;
    m_isActiveStateMainEditing = active;
    auto& layer = viewMainImageContainer()->layer();
    if (active) {
        layer.setBorderWidth(1.5);
        static const std::optional<ui::DynamicColor>& selectedBorder = shell::NamedColors::selected_border();
        layer.setBorderColor(selectedBorder ? selectedBorder->resolved() : gfx::Color { 0, 0.48, 1, 1 });
        // Collage mode matches neither branch, so it gets the border but no tool.
        if (openTool) {
            if (m_inputs.mEditMode == shell::LM_MODE::_PHOTO || m_inputs.mEditMode == shell::LM_MODE::_MEME)
                openImageEditTool(LM_ImageEdit_Mode::_PHOTO, nullptr);
            else if (m_inputs.mEditMode == shell::LM_MODE::_DESIGN)
                openImageEditTool(LM_ImageEdit_Mode::_DESIGN_BG, nullptr);
        }
    } else {
        layer.setBorderWidth(0);
        layer.setBorderColor(gfx::Color::clear());
    }
}

void LMEditorView::showBrushSizePreview(bool hideWhenDone, double size)
{
    viewBrushPreview()->setHidden(false);
    // Half the side as corner radius makes the square a circle: size 20 in a 100x100 preview gives
    // radius 10 and the frame 40, 40, 20, 20.
    viewBrushSize()->layer().setCornerRadius(size / 2);
    auto center = viewBrushPreview()->bounds().center();
    viewBrushSize()->setFrame({ center.x - size / 2, center.y - size / 2, size, size });
    viewBrushPreview()->layoutIfNeeded();
    if (hideWhenDone)
        viewBrushPreview()->setHidden(true);
}

// While an object is selected or its photo slot is active, a tap on the photo only clears the
// selection. Main editing starts on a tap that finds neither.
void LMEditorView::tapDetectedForPhotoView()
{
    auto& registry = LMDocumentRegistry::shared();
    for (const auto& view : m_objects->arrayObjects()) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (!object)
            continue;
        if (registry.stageRecords().photoSlots()->isActiveSlot(*object) || object->isSelected()) {
            deselectAll();
            return;
        }
    }
    setMainEditingActive(true, true);
}

void LMEditorView::touchOutside()
{
    if (!touchupContainerView()->isHidden())
        return;
    deselectAll();
}

namespace {

bool takesTwoFingerGestures(const LMObjectView& object)
{
    auto type = object.objectViewType();
    return object.isSelected()
        && (type == LMObjectViewType::image || type == LMObjectViewType::gif || type == LMObjectViewType::text);
}

} // namespace

void LMEditorView::pinchGesture(ui::GestureRecognizer& recognizer)
{
    // The recognisers report to the editor, not to the object, so the fingers need not be on the
    // object itself. The check is repeated here because the selection can change after the gesture
    // has begun.
    if (m_objects->activeObjectView() && takesTwoFingerGestures(*m_objects->activeObjectView()))
        m_objects->activeObjectView()->handlePinchGesture(&recognizer);
}

void LMEditorView::rotationGesture(ui::GestureRecognizer& recognizer)
{
    if (m_objects->activeObjectView() && takesTwoFingerGestures(*m_objects->activeObjectView()))
        m_objects->activeObjectView()->handleRotationGesture(&recognizer);
}

bool LMEditorView::gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&)
{
    // Lets pinch and rotation follow the same two fingers, so an object can be resized and turned
    // in one movement.
    return true;
}

bool LMEditorView::gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer)
{
    // A tap on a cell's or a photo slot's add-photo button, or on the cell delete button, is the button's, not a
    // tap on the canvas.
    if (&recognizer == m_canvasTapGesture.get()) {
        if (LMEditorViewCollage::deleteButtonTakesTap(*this, recognizer))
            return false;
        if (auto* collage = LMEditorViewCollage::collageViewOf(*this)) {
            if (collage->selectedMaskView() && collage->selectedMaskView()->addPhotoButtonTakesTap(recognizer))
                return false;
        }
        // Every photo slot is asked, not just the active one, since a tap may land on the button
        // of an unselected slot.
        for (const auto& view : m_objects->arrayObjects()) {
            if (auto* slot = dynamic_cast<LMEffectView*>(view.get()); slot && slot->addPhotoButtonTakesTap(recognizer))
                return false;
        }
    }
    // Refused unless the active object can use them, which leaves the fingers to other
    // recognisers.
    if (&recognizer == m_imgPinchGesture.get() || &recognizer == m_imgRotationGesture.get())
        return m_objects->activeObjectView() && takesTwoFingerGestures(*m_objects->activeObjectView());
    // Recognisers on other views may begin freely. On the design background its own tap always
    // may, while the rest, such as a drag, need main editing to be active.
    if (recognizer.view() != designBackground().designImgView().get())
        return true;
    if (&recognizer == designBackground().designImgViewTapGesture().get())
        return true;
    return isActiveStateMainEditing();
}
