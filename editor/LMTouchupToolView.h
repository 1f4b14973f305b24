#pragma once

#include <string>
#include <utility>

#include "photoedit/LMEffectLook.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/lists/ScrollViewDelegate.h"

class LMTouchupItem;
class LMTouchupToolOverlayView;
namespace gfx {
class Image;
}
namespace ui {
class ImageView;
class PinchGestureRecognizer;
class ScrollView;
} // namespace ui

// Posted when a touch-up starts, a stroke begins and after an undo or redo of strokes; the object is the tool
// view or its preview overlay.
inline const std::string updateTouchupToolStatusNotification = "LM_updateTouchupToolStatusNotification";

// What covers the canvas photo while a touch-up runs: a zoomable copy of the picture with the touch-up's
// preview laid over it, painted on with a brush whose width stays the same on the picture at every zoom. Both
// show through the look the picture is kept with (its effect and adjustments), so the preview is what Done
// keeps; the result is the touched-up picture itself, to which its keeper applies the look. A pinch that
// starts while a tool runs takes back the stroke its first finger began. Main thread.
class LMTouchupToolView final : public ui::View, public ui::ScrollViewDelegate, public ui::GestureRecognizerDelegate {
public:
    static Ref<LMTouchupToolView> create(gfx::Rect frame);
    explicit LMTouchupToolView(gfx::Rect frame);
    ~LMTouchupToolView() override;

    void setupView();
    // Shows the picture through its look with no tool running.
    void resetTool(const Ref<gfx::Image>& picture, const LMEffectLook& look = {});
    void startTouchup(const Ref<gfx::Image>& picture, const Ref<LMTouchupItem>& item, const LMEffectLook& look = {});
    // The brush panel's slider: the filter's strength, or the preview's opacity for teeth and eyes.
    void setStrength(double);
    std::pair<double, double> strengthRange() const;
    // The picture with the touch-up applied, at the picture's pixel size. None without a tool.
    Ref<gfx::Image> resultImage();
    // The largest size of the picture's aspect inside the view.
    void updateContentSize();
    // The board's line width: the brush size over the zoom.
    void updateBrushWidth();

    void layoutSubviews() override;
    ui::View* viewForZooming(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override
    {
        return true;
    }

    Ref<ui::ScrollView> containerScrollView;
    Ref<LMTouchupToolOverlayView> mOverlayView;
    bool mDisableDrawing { false };
    Ref<ui::PinchGestureRecognizer> mPinchGesture;
    Ref<gfx::Image> orgImage;
    Ref<LMTouchupItem> touchupItem;
    double mOpacity { 1.0 };
    double mBrushSize { 10 };

private:
    Ref<ui::View> containerView;
    Ref<ui::ImageView> mSourceImageView;
};
