/*
 * Lets a movable object choose which part of the photo stays bright. The same photo is drawn
 * twice, a plain copy below a dimming view and a masked copy above it, and the mask takes its
 * place, turn and size from the object. setEditImage fills both copies, and setShape sizes and
 * reveals the object and the mask; after that, each editing callback runs syncMaskToObject.
 * renderMaskedOverlay takes its picture from the masked copy alone.
 */
#include "cutout/screens/LMShapeCutoutView.h"

#include "editor/LMImageObjectView.h"
#include "editor/ViewGeometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"

namespace {

// A starting shape is as wide as the view divided by this: 200 in a view 300 wide.
constexpr double kStartFraction = 1.5;

} // namespace

Ref<LMShapeCutoutView> LMShapeCutoutView::create(gfx::Rect frame)
{
    auto view = base::makeRef<LMShapeCutoutView>(frame);
    // Done after construction, since shared_from_this works only once a shared pointer owns the
    // view.
    view->setupLayers();
    return view;
}

LMShapeCutoutView::LMShapeCutoutView(gfx::Rect frame)
    : ui::View(frame)
{
}

LMShapeCutoutView::~LMShapeCutoutView()
{
    if (mImageObjectView)
        mImageObjectView->setDelegate({});
}

void LMShapeCutoutView::setupLayers()
{
    // Every layer follows the view's bounds (layoutSubviews), as a flexible width and height would.
    setClipsToBounds(true);
    mOrginalImageView = ui::ImageView::create(bounds());
    mOrginalImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    addSubview(mOrginalImageView);

    mOverlayBackgroundView = ui::View::create(bounds());
    mOverlayBackgroundView->setBackgroundColor(gfx::Color::fromWhite(0, 0.7));
    mOverlayBackgroundView->setHidden(true);
    mOverlayBackgroundView->setAccessibilityIdentifier("mOverlayBackgroundView");
    addSubview(mOverlayBackgroundView);

    mOverlayImageView = ui::ImageView::create(bounds());
    mOverlayImageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    mOverlayImageView->setAccessibilityIdentifier("shapeOverlay");
    addSubview(mOverlayImageView);
    mMaskImageView = ui::ImageView::create(bounds());
    mMaskImageView->setHidden(true);
    mOverlayImageView->setMask(mMaskImageView);

    mImageObjectView = LMImageObjectView::create(bounds());
    mImageObjectView->setDelegate(std::dynamic_pointer_cast<LMShapeCutoutView>(shared_from_this()));
    mImageObjectView->setEnableMoveRestriction(false);
    mImageObjectView->removeDeleteHandle();
    mImageObjectView->setAccessibilityIdentifier("shapeFrame");
    mImageObjectView->setHidden(true);
    addSubview(mImageObjectView);
}

void LMShapeCutoutView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // The object and the mask are not resized here; their geometry comes from setShape and
    // syncMaskToObject.
    for (ui::View* layer : { static_cast<ui::View*>(mOrginalImageView.get()), mOverlayBackgroundView.get(),
             static_cast<ui::View*>(mOverlayImageView.get()) })
        layer->setFrame(bounds());
}

void LMShapeCutoutView::setEditImage(Ref<gfx::Image> image)
{
    mEditImage = std::move(image);
    mOrginalImageView->setImage(mEditImage);
    mOverlayImageView->setImage(mEditImage);
}

void LMShapeCutoutView::setShape(Ref<gfx::Image> shape)
{
    if (!shape)
        return;
    isSetShape = true;
    gfx::Size size = shape->size();
    gfx::Rect b = bounds();
    double width = b.width() / kStartFraction;
    double height = size.height * width / size.width;
    // In a view of 300 by 400, a shape of 100 by 300 would get 200 by 600; that is too tall, so
    // the height becomes 400 / 1.5, about 267, and the width about 89.
    if (height > b.height()) {
        height = b.height() / kStartFraction;
        width = height * size.width / size.height;
    }
    // The last shape's turn and scale are cleared first, as a frame set under a transform would
    // not give this size.
    mImageObjectView->setTransform(gfx::AffineTransform {});
    mImageObjectView->setFrame({ 0, 0, width, height });
    mImageObjectView->setCenter({ b.midX(), b.midY() });
    mImageObjectView->layoutIfNeeded();

    mMaskImageView->setImage(std::move(shape));
    syncMaskToObject();

    mOverlayBackgroundView->setHidden(false);
    mMaskImageView->setHidden(false);
    mImageObjectView->setHidden(false);
    mImageObjectView->showEditingHandles(true);
}

void LMShapeCutoutView::syncMaskToObject()
{
    auto& content = *mImageObjectView->contentView();
    mMaskImageView->setTransform(mImageObjectView->transform());
    // The mask lies in the overlay's coordinates, which match this view's because the overlay
    // fills its bounds, so the content's centre is converted to them.
    mMaskImageView->setCenter(mImageObjectView->convertPointToView(content.center(), this));
    mMaskImageView->setBounds(content.bounds());
}

Ref<gfx::Image> LMShapeCutoutView::renderMaskedOverlay()
{
    return snapshotImage(*mOverlayImageView);
}
