#pragma once

#include "controls/RoundView.h"
#include "cutout/screens/LMCutoutPhotoVC.h"
#include "platform/gfx/Size.h"
#include "platform/kit/DrawingView.h"
#include "platform/kit/RangeSlider.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/lists/ScrollViewDelegate.h"
#include "shell/EditorInputs.h"

namespace ui {
class Button;
class ImageView;
class ScrollView;
}

// The hand-painted cut-out: the user paints over what to keep with a brush and an eraser, on a photo that
// zooms up to ten times; OK clips the photo to the paint, trims it, stores it as a cut-out and hands it
// back (or, from the home screen, opens it as a new design). Main thread only.
class LMCutoutMainVC final : public LMCutoutFittedPhotoVC,
                             private ui::ScrollViewDelegate,
                             private kit::DrawingViewDelegate,
                             private ui::GestureRecognizerDelegate,
                             private kit::RangeSliderDelegate {
public:
    static constexpr const char* kClassName = "LMCutoutMainVC";
    static constexpr double kInitialLineWidth = 20;
    static constexpr double kMaximumZoom = 10;

    LMCutoutMainVC();
    ~LMCutoutMainVC() override;

    void clickOnBrush();
    void clickOnEraser();
    void onPan();
    void onUndo();
    void onRedo();
    void clickBackBtn();
    void clickOkBtn() { finishCutout(); }

    void refreshUndoRedoButtons();
    void updateBrushPreview(double size, bool hide);
    // The photo clipped to the painted strokes; none when nothing was painted or the bitmap cannot be made.
    Ref<gfx::Image> maskedImage() const;
    void finishCutout();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // The scroll view's, the drawing board's, the extra pinch's and the sliders' callbacks.
    ui::View* viewForZooming(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override;
    void drawingViewDidEndStroke(kit::DrawingView&) override;
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override
    {
        return true;
    }
    void rangeSliderDidChange(kit::RangeSlider&, double selectedMinimum, double selectedMaximum) override;
    void rangeSliderDidStartTouches(kit::RangeSlider&) override;
    void rangeSliderDidEndTouches(kit::RangeSlider&) override;

private:
    void setupSliders();
    void setPanMode(bool);
    void selectTool(kit::DrawingTool);
    void updateLineWidth();
    void layoutImage();

    Ref<ui::View> m_topBar;
    Ref<ui::View> m_toolBar;
    Ref<ui::Button> m_backButton;
    Ref<ui::Button> m_okButton;

    Ref<kit::DrawingView> imgDrawingBoard;
    bool mIsZoomSliderMode { false };

    Ref<ui::ScrollView> containerScrollView;
    Ref<ui::View> containerView;
    Ref<ui::ImageView> imgView;
    Ref<ui::Button> btnBrush;
    Ref<ui::Button> btnEraser;
    Ref<kit::RangeSlider> sizeSlider;
    Ref<ui::Button> btnPanHandle;
    Ref<kit::RangeSlider> zoomSlider;
    Ref<ui::View> viewBrushPreview;
    Ref<controls::RoundView> viewBrushSize;
    double layoutBrushSizeViewWidth { 0 };
    Ref<ui::Button> btnUndo;
    Ref<ui::Button> btnRedo;
};
