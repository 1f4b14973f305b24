// The transform, arrange and source tools of the photo editing panel.

#include "editor/LMBackupItem.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMEffectView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LimitedPicture.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "editor/screens/touchup/TouchupPanels.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMTouchupItem.h"
#include "photoedit/crop/UIImageCropRotate.h"
#include "platform/gfx/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/LMTapticEngine.h"
#include "shell/UIKitExtensions.h"
#include "text/LMCanvasText.h"
#include "text/LMEditTextVC.h"

namespace {

// The selection tick of the nudge and duplicate buttons, on the app's shared generator.
void tick()
{
    shell::LMTapticEngine::selection().feedback();
}

} // namespace

// Only the picture callback is claimed, and it is the one overridden below. Another crop callback
// taken up here needs its flag added to this value.
unsigned LMImageEditVC::answeredOperations() const
{
    return LMCropViewControllerDelegate::DidCropToImage;
}

void LMImageEditVC::cropViewControllerDidCropToImage(
    LMCropViewController& crop, Ref<gfx::Image> cropped, gfx::Rect, int)
{
    crop.dismissAnimated();
    cropDidFinish(cropped);
}

// Mirrors whatever the current mode edits: the object's view, the design background or the canvas
// photo. The object and background branches record their backup before they change anything, so
// the recorded step precedes the flip it belongs to.
void LMImageEditVC::onFlip(bool horizontal)
{
    auto canvas = m_editorView.lock();
    // Exactly one factor is -1: a horizontal flip gives (-1, 1), a vertical one (1, -1). Only the
    // background branch uses them, since objects and the photo do their own flipping.
    double sx = horizontal ? -1 : 1;
    double sy = horizontal ? 1 : -1;
    switch (editMode) {
    case LM_ImageEdit_Mode::_STICKER:
    case LM_ImageEdit_Mode::_HOTSPOT:
    case LM_ImageEdit_Mode::_COLLAGE_MASK:
        if (auto view = m_editingEffectView.lock()) {
            if (horizontal) {
                view->backupFlipHorizontal();
                view->flipHorizontal();
            } else {
                view->backupFlipVertical();
                view->flipVertical();
            }
        }
        break;
    case LM_ImageEdit_Mode::_DESIGN_BG:
        if (canvas) {
            auto& design = canvas->designBackground();
            if (const auto& manager = design.designBackupManager())
                manager->addBackup(LMBackupItem::create(
                    horizontal ? LMBackupType::flip_horizontal : LMBackupType::flip_vertical, {}, {}));
            // The scale is multiplied into the transform already there, so an earlier turn is kept
            // and a second flip of the same kind cancels the first.
            if (const auto& view = design.designImgView())
                view->setTransform(view->transform().scaled(sx, sy));
            // The flag changes together with the transform. The two describe the same mirror, and
            // forgetCanvasPictureTurns clears them as a pair.
            if (horizontal)
                design.setFlipHorizontal(!design.isFlipHorizontal());
            else
                design.setFlipVertical(!design.isFlipVertical());
        }
        break;
    case LM_ImageEdit_Mode::_PHOTO:
        if (canvas)
            canvas->document().flipPhoto(horizontal);
        break;
    case LM_ImageEdit_Mode::_NONE:
        break;
    }
    markEdited();
}

// Objects turn through their own view, again with the backup taken first, while the background
// turns through turnBackground. The canvas photo has no branch here.
void LMImageEditVC::onRotation(bool left)
{
    auto canvas = m_editorView.lock();
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock()) {
            if (left) {
                view->backupRotateLeft();
                view->rotateLeft();
            } else {
                view->backupRotateRight();
                view->rotateRight();
            }
        }
    } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG && canvas) {
        canvas->designBackground().turnBackground(left, true);
    }
    markEdited();
}

// The direction is the plain number of a shell::LMNudgeDirection and is cast unchecked, so callers
// must pass one of its values. The step is 1.0 for each press.
void LMImageEditVC::nudgeObject(int direction)
{
    tick();
    if (auto sticker = m_stickerObjectView.lock()) {
        shell::nudge(*sticker, static_cast<shell::LMNudgeDirection>(direction), 1.0);
        // The handles are placed from the sticker's position, so this has to follow the move or
        // they would stay behind by one step.
        sticker->updateOuterHandlePositions();
        // A nudge moves the sticker as a drag does.
        markEdited();
    }
}

void LMImageEditVC::onDuplicate()
{
    tick();
    if (auto canvas = m_editorView.lock())
        canvas->objects().duplicateObject();
}

// Both forward moves go through the canvas actions shared with the text panel, while the two
// backward moves below call the canvas's objects directly.
void LMImageEditVC::onBringFront()
{
    LMCanvasText::textPanelCanvasActions()->bringToFront();
}

void LMImageEditVC::onBringForwardOne()
{
    LMCanvasText::textPanelCanvasActions()->bringForward();
}

void LMImageEditVC::onSendBack()
{
    if (auto canvas = m_editorView.lock())
        canvas->objects().sendObjectToBack();
}

void LMImageEditVC::onSendBackwardOne()
{
    if (auto canvas = m_editorView.lock())
        canvas->objects().sendObjectBackwardOne();
}

// Gives the transform of the view that shows the background or the photo. Without a canvas or
// view, or in another mode, the default transform is returned, so callers need no separate case.
gfx::AffineTransform LMImageEditVC::canvasPictureTransform() const
{
    auto canvas = m_editorView.lock();
    if (!canvas)
        return {};
    if (editMode == LM_ImageEdit_Mode::_DESIGN_BG) {
        if (const auto& view = canvas->designBackground().designImgView())
            return view->transform();
    } else if (editMode == LM_ImageEdit_Mode::_PHOTO) {
        if (const auto& view = canvas->photoImageView())
            return view->transform();
    }
    return {};
}

// Describes how the keeper shows its stored picture. For an object only the two mirrors count:
// flipped horizontally it is a scale of (-1, 1), flipped both ways (-1, -1). An object's rotation
// is not included, whereas the canvas transform carries the turns as well.
gfx::AffineTransform LMImageEditVC::shownPictureTransform() const
{
    if (!isObjectMode())
        return canvasPictureTransform();
    auto view = m_editingEffectView.lock();
    if (!view)
        return {};
    return gfx::AffineTransform::makeScale(view->isFlipHorizontal() ? -1 : 1, view->isFlipVertical() ? -1 : 1);
}

// The tools receive this picture, with flips and canvas turns drawn into its pixels, so the user
// works on what the canvas displays. The result can be null, and the methods that open a tool
// check for that.
Ref<gfx::Image> LMImageEditVC::pictureAsShown() const
{
    return photoedit::imageShownThrough(currentImage(), shownPictureTransform());
}

// Reverses pictureAsShown, so that a tool's result looks right once its keeper applies its
// transform again. With a horizontal mirror the inverse is the same mirror: the result is stored
// mirrored and shown as the tool left it. A transform without an inverse leaves the picture
// unchanged.
Ref<gfx::Image> LMImageEditVC::pictureAsKept(const Ref<gfx::Image>& shown) const
{
    auto back = shownPictureTransform().inverted();
    return back ? photoedit::imageShownThrough(shown, *back) : shown;
}

// The view must be the one in m_editingEffectView, because pictureAsKept reads the mirrors from
// there and not from this argument.
void LMImageEditVC::replaceObjectPicture(LMEffectView& view, const Ref<gfx::Image>& shown)
{
    // Both mirrors are read before setImage, which may clear them; afterwards there would be
    // nothing left to compare with.
    bool horizontal = view.isFlipHorizontal();
    bool vertical = view.isFlipVertical();
    view.setImage(pictureAsKept(shown), std::nullopt, true);
    // A picture framed anew inside its object forgets its mirror: the new picture is mirrored as the old one was.
    if (horizontal && !view.isFlipHorizontal())
        view.flipHorizontal();
    // Only a mirror that was set before and is missing now is put back. Where setImage kept it,
    // nothing is flipped.
    if (vertical && !view.isFlipVertical())
        view.flipVertical();
}

// For a new picture that already has the flips drawn in. If a mirrored photo is cropped, the crop
// comes back mirrored, and keeping the old flip would mirror it a second time.
void LMImageEditVC::forgetCanvasPictureTurns()
{
    auto canvas = m_editorView.lock();
    if (!canvas)
        return;
    if (editMode == LM_ImageEdit_Mode::_DESIGN_BG) {
        auto& design = canvas->designBackground();
        design.setFlipHorizontal(false);
        design.setFlipVertical(false);
        if (const auto& view = design.designImgView())
            view->setTransform({});
    } else if (editMode == LM_ImageEdit_Mode::_PHOTO) {
        canvas->document().clearPhotoFlips();
    }
}

void LMImageEditVC::onCropImage()
{
    auto picture = pictureAsShown();
    auto main = m_editMainVC.lock();
    if (!picture || !main)
        return;
    // The crop screen gets only a weak reference, so it does not keep this panel alive; its answer
    // arrives in cropViewControllerDidCropToImage.
    auto self = std::static_pointer_cast<LMImageEditVC>(shared_from_this());
    presentCropViewController(*main, picture, WeakRef<LMCropViewControllerDelegate>(self));
}

// Puts the crop where the edited picture lives. The crop has the shown flips in its pixels, so
// each mode must account for them: an object stores it unflipped again, the photo drops its flips.
// A null picture changes nothing and does not mark an edit.
void LMImageEditVC::cropDidFinish(const Ref<gfx::Image>& picture)
{
    if (!picture)
        return;
    auto canvas = m_editorView.lock();
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock())
            replaceObjectPicture(*view, picture);
    } else if (editMode == LM_ImageEdit_Mode::_PHOTO && canvas) {
        // The canvas photo is replaced: the canvas takes the crop's shape instead of cutting it to the old one.
        forgetCanvasPictureTurns();
        if (auto limited = limitedPicture(picture)) {
            canvas->setImage(limited, std::nullopt);
            // The layer is measured from the limited picture and not from the crop, so it fits the
            // image the canvas now holds.
            canvas->setupPhotoLayer(limited->size().width, limited->size().height);
        }
    } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG && canvas) {
        // The background still carries its turns here: they tell the shape the canvas showed it in.
        canvas->designBackground().setCroppedBackgroundImage(picture);
    }
    markEdited();
}

void LMImageEditVC::onCutoutCustom()
{
    presentCutoutScreen("LMNewCutoutToolVC");
}

void LMImageEditVC::onCutoutShape()
{
    presentCutoutScreen("LMCutoutShapVC");
}

// Opens a cut-out tool on the picture as shown; the result returns through didFinishCutout. The
// identifier both names the screen and decides how it is presented, so the text passed by
// onCutoutShape must stay equal to the one compared below, or that screen would end up inside a
// navigation.
void LMImageEditVC::presentCutoutScreen(std::string_view identifier)
{
    auto picture = pictureAsShown();
    auto main = m_editMainVC.lock();
    if (!picture || !main)
        return;
    auto self = std::dynamic_pointer_cast<LMImageEditVC>(shared_from_this());
    auto screen = shell::makeCutoutToolScreen(
        "LMImageEditVC", identifier, { picture, false, WeakRef<shell::LMCutoutToolDelegate>(self) });
    if (!screen)
        return;
    // The shape cut-out is presented as it is: it dismisses itself when done, where a navigation's root could
    // not leave.
    if (identifier == "LMCutoutShapVC") {
        screen->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        main->present(screen, true);
        return;
    }
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    navigation->setNavigationBarHidden(true);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    main->present(navigation, true);
}

// An object takes the cut-out as its new picture. In the photo and background modes the source
// picture is removed from the canvas and the cut-out becomes an object of its own. A null result
// leaves everything as it was.
void LMImageEditVC::didFinishCutout(const Ref<gfx::Image>& cutout)
{
    if (!cutout)
        return;
    auto canvas = m_editorView.lock();
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock())
            replaceObjectPicture(*view, cutout);
    } else if (editMode == LM_ImageEdit_Mode::_PHOTO && canvas) {
        // The canvas keeps its shape without a photo; the cut-out joins the objects.
        forgetCanvasPictureTurns();
        canvas->imgView()->setBackgroundColor(gfx::Color::clear());
        // The photo is emptied before setupPhotoSource runs, the same order as in
        // applyTouchupToolResultImage, so the source is set up for the canvas's new state before
        // the cut-out is placed.
        canvas->setImage(nullptr, std::nullopt);
        canvas->setupPhotoSource();
        canvas->objects().placeCutoutImage(cutout, true, true);
    } else if (editMode == LM_ImageEdit_Mode::_DESIGN_BG && canvas) {
        // The cut-out leaves the background and joins the objects, over a see-through canvas; undo brings the
        // background back, with its flips and turns.
        canvas->designBackground().removeBackgroundImage(true);
        canvas->setEnableTransparentBackground(true);
        canvas->imgView()->setBackgroundColor(gfx::Color::clear());
        canvas->objects().placeCutoutImage(cutout, true, true);
    }
    markEdited();
}

// Unlike a crop or cut-out, a touch-up keeps the keeper's flips, so the result is converted back
// first and no mirror has to be restored or forgotten.
void LMImageEditVC::applyTouchupToolResultImage(const Ref<gfx::Image>& picture)
{
    if (!picture)
        return;
    // The tool worked on the picture as shown; the flips and turns of its keeper stay where they are.
    auto kept = pictureAsKept(picture);
    if (isObjectMode()) {
        if (auto view = m_editingEffectView.lock()) {
            view->replacePicture(kept);
            view->reloadImage();
        }
        return;
    }
    // Without an edited picture there is no keeper to receive the result.
    if (editMode == LM_ImageEdit_Mode::_NONE)
        return;
    if (auto canvas = m_editorView.lock()) {
        canvas->setImage(kept, std::nullopt);
        canvas->setupPhotoSource();
    }
}

void LMImageEditVC::setupTouchupPanel()
{
    // The list is filled before reloadData, because selectTouchupItem uses the chosen index
    // directly on m_touchupItems.
    m_touchupItems = LMTouchupItem::defaultList();
    m_touchupCollectionView->setDataSource(this);
    m_touchupCollectionView->setDelegate(this);
    m_touchupCollectionView->reloadData();
}

// The tool starts on the picture being edited and its panel opens over this screen; the result comes back
// as "LM_applyTouchupToolResultImage".
void LMImageEditVC::selectTouchupItem(size_t index)
{
    auto picture = pictureAsShown();
    if (index >= m_touchupItems.size() || !picture)
        return;
    auto canvas = m_editorView.lock();
    if (!canvas)
        return;
    // The preview shows the picture as its keeper shows it: the object's look, or the canvas photo's.
    auto object = isObjectMode() ? m_editingEffectView.lock() : nullptr;
    // The tool must be started before its panel opens: the touch-up panels look up the canvas's
    // tool view once, in viewDidLoad. Outside object mode, or when the object is gone, the look
    // comes from the photo's effect chain.
    canvas->startTouchup(m_touchupItems[index], picture, object ? object->look() : canvas->photoEffectChain()->look());
    if (auto* navigation = navigationController())
        openTouchupPanel(*navigation, m_touchupItems[index]);
}
