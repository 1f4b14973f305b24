#pragma once

#include "editor/LMObjectViewDelegate.h"
#include "platform/ui/View.h"

class LMImageObjectView;
namespace ui {
class ImageView;
}

// The photo with a movable shape over it: outside the shape the photo is dimmed, inside it shows as it is.
// The shape is moved, scaled and turned with the handles of an image object that draws nothing itself; the
// mask follows the object. Main thread only.
class LMShapeCutoutView final : public ui::View, public LMObjectViewDelegate {
public:
    static Ref<LMShapeCutoutView> create(gfx::Rect frame);
    explicit LMShapeCutoutView(gfx::Rect frame);
    ~LMShapeCutoutView() override;

    Ref<gfx::Image> mEditImage;
    bool isSetShape { false };

    void setEditImage(Ref<gfx::Image>);
    // Replaces the shape and puts it back in the middle at its starting size, with its handles shown.
    void setShape(Ref<gfx::Image>);
    void syncMaskToObject();
    // The photo inside the shape, transparent outside, at the screen's scale and this view's size.
    Ref<gfx::Image> renderMaskedOverlay();

    void layoutSubviews() override;

    void objectViewDidBeginEditing(LMObjectView&) override { syncMaskToObject(); }
    void objectViewDidChangeEditing(LMObjectView&) override { syncMaskToObject(); }
    void objectViewDidEndEditing(LMObjectView&) override { syncMaskToObject(); }

private:
    Ref<LMImageObjectView> mImageObjectView;
    Ref<ui::ImageView> mOrginalImageView;
    Ref<ui::View> mOverlayBackgroundView;
    Ref<ui::ImageView> mOverlayImageView;
    Ref<ui::ImageView> mMaskImageView;

    void setupLayers();
};
