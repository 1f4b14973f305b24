#pragma once

#include <optional>
#include <string>

#include "editor/LMEffectView.h"
#include "platform/base/Json.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Size.h"

namespace ui {
class Layer;
class ShapeLayer;
}
class MaskView;

// What a collage cell asks of the collage it belongs to.
class MaskViewDelegate {
public:
    virtual ~MaskViewDelegate() = default;
    virtual void maskViewDidSelectAddPhoto(MaskView&) = 0;
    // A pan of the cell's photo ended at the point, in the coordinates of the cell's superview.
    virtual void maskViewOutsidePanGestureWithPoint(MaskView&, gfx::Point pointInSuperview) = 0;
    virtual void maskViewWillShowDeleteButton(MaskView&) = 0;
    virtual void maskViewWillRemoveDeleteButton(MaskView&) = 0;
};

// A collage cell: a photo clipped to one shape of the collage layout, moved, scaled and turned inside the cell
// by the active cell's gestures. Owned by the collage view as its subview. Main thread.
class MaskView final : public LMEffectView {
public:
    static Ref<MaskView> create(gfx::Rect frame);
    ~MaskView() override;

    gfx::Color kColorContentBackground;
    WeakRef<MaskViewDelegate> maskViewDelegate;
    Ref<ui::ShapeLayer> maskBorderLayer;

    // Clips the content to the layer (centred in the cell) and keeps a copy of a shape layer as the border.
    void applyShapeMask(const Ref<ui::Layer>&);
    // Gives the shape mask set by applyShapeMask another outline in place, centred as there, the border with it
    // (the spacing and corner sliders reshape every cell per tick). False when the cell has no shape mask.
    bool reshapeMask(const std::optional<gfx::Path>&, gfx::Size);
    void setActive(bool);
    void drawBorder();

    // The cell's record; "hotspot" is the cell's position counted from 1.
    base::Json toDictionary(const std::string& projectId, int hotspot, bool isLocal);
    void restore(const std::string& projectId, const base::Json& record, bool isLocal, double scale);

    void clickAddPhotoButton();
    void deleteImage() override;
    void reloadImage() override;

    void panDetected(ui::GestureRecognizer&);
    void pinchDetected(ui::GestureRecognizer&);
    void rotationDetected(ui::GestureRecognizer&);
    void longPressDetected(ui::GestureRecognizer&);

    void setupContentView() override;
    // A cell's gestures start whenever it takes touches; their handlers decide by the active state.
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    // The photo view's frame with the mirror kept apart from the rotation.
    std::optional<LMAnyDictionary> frameInfo() const override;
    void setFrameInfo(const std::any&) override;

private:
    explicit MaskView(gfx::Rect frame);
    void initWithFrame() override;
    void applyDownloadedPhoto(const std::optional<std::string>& data);
    void stopActivityIndicator();

    Ref<ui::View> m_activityIndicator;
};
