#pragma once

#include "photoedit/crop/LMCropDialView.h"
#include "photoedit/crop/LMCropGeometry.h"
#include "photoedit/crop/LMCropScrollView.h"
#include "platform/base/Timer.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/lists/ScrollViewDelegate.h"

namespace ui {
class ImageView;
class PanGestureRecognizer;
class ScrollView;
class ShapeLayer;
class VisualEffectView;
}
class LMCropOverlayView;
class LMCropView;

enum class LMCropStyle {
    LMCropStyleRectangle = 0,
    LMCropStyleCircle = 1,
};

class LMCropViewDelegate {
public:
    virtual ~LMCropViewDelegate() = default;
    virtual void cropViewDidBecomeResettable(LMCropView&) = 0;
    virtual void cropViewDidBecomeNonResettable(LMCropView&) = 0;
};

// The interactive crop surface: the whole picture zoomable and scrollable under a dimmed, blurred surround,
// an unblurred copy inside the crop box, the box's outline and grids, and the straighten dial under it. It
// reports whether it differs from the fitted start and, on request, the crop rectangle in image points with
// the total angle. Main thread only.
class LMCropView : public ui::View,
                   private ui::ScrollViewDelegate,
                   private ui::GestureRecognizerDelegate,
                   private LMCropDialViewDelegate,
                   private LMCropScrollViewTouchDelegate {
public:
    static Ref<LMCropView> create(LMCropStyle, Ref<gfx::Image>, gfx::Rect frame = {});
    LMCropView(LMCropStyle, Ref<gfx::Image>, gfx::Rect frame);
    ~LMCropView() override;

    // The host (the crop screen) owns this view and clears the delegate before it goes.
    LMCropViewDelegate* delegate { nullptr };

    const Ref<gfx::Image>& image() const { return m_image; }
    LMCropStyle croppingStyle() const { return m_croppingStyle; }
    LMCropScrollView& scrollView() const { return *m_scrollView; }
    LMCropOverlayView* gridOverlayView() const { return m_gridOverlayView.get(); }
    LMCropDialView* straightenDialView() const { return m_straightenDialView.get(); }

    void performInitialSetup();

    gfx::Rect cropBoxFrame() const { return m_cropBoxFrame; }
    void setCropBoxFrame(gfx::Rect);
    gfx::EdgeInsets cropRegionInsets() const { return m_cropRegionInsets; }
    void setCropRegionInsets(gfx::EdgeInsets insets) { m_cropRegionInsets = insets; }
    gfx::Rect contentBounds() const;
    gfx::Size imageSize() const;
    // The zoomed picture as it lies under the view now: the scroll view's content, less its offset.
    gfx::Rect imageViewFrame() const;
    bool hasAspectRatio() const;
    bool cropBoxAspectRatioIsPortrait() const;

    gfx::Rect imageCropFrame() const;
    void setImageCropFrame(gfx::Rect);
    void updateToImageCropFrame(gfx::Rect);

    gfx::Size aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(gfx::Size ratio) { setAspectRatio(ratio, false); }
    void setAspectRatio(gfx::Size, bool animated);
    bool aspectRatioLockEnabled { false };
    bool resetAspectRatioEnabled { true };
    // Whether a drag on the box's edges and corners resizes it (never in the circle style).
    bool cropBoxResizeEnabled() const { return m_cropBoxResizeEnabled; }
    void setCropBoxResizeEnabled(bool);

    void moveCroppedContentToCenterAnimated(bool animated);
    void matchForegroundToBackground();
    void layoutInitialImage();

    void prepareforRotation();
    void performRelayoutForRotation();

    void resetLayoutToDefaultAnimated(bool animated);
    bool canBeReset() const { return m_canBeReset; }
    void setCanBeReset(bool);
    void checkForCanReset();

    bool simpleRenderMode() const { return m_simpleRenderMode; }
    void setSimpleRenderMode(bool simple) { setSimpleRenderMode(simple, false); }
    void setSimpleRenderMode(bool, bool animated);
    bool internalLayoutDisabled { false };
    // Hides the picture, the box and the blur together, leaving the bare background.
    bool croppingViewsHidden() const { return m_croppingViewsHidden; }
    void setCroppingViewsHidden(bool hidden) { setCroppingViewsHidden(hidden, false); }
    void setCroppingViewsHidden(bool, bool animated);
    void setBackgroundImageViewHidden(bool, bool animated);
    bool gridOverlayHidden() const { return m_gridOverlayHidden; }
    void setGridOverlayHidden(bool, bool animated);
    void toggleTranslucencyViewVisible(bool visible);

    // Gestures and the editing state.
    LMCropGeometry::LMCropBoxEdge cropEdgeForPoint(gfx::Point) const;
    void gridPanGestureRecognized(ui::GestureRecognizerState, gfx::Point);
    void updateCropBoxFrameWithGesturePoint(gfx::Point);
    void startEditing();
    void startResetTimer();
    void cancelResetTimer();
    void timerTriggered();
    bool isResetTimerPendingForTesting() const { return m_resetTimer.isActive(); }
    bool editing() const { return m_editing; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool, bool animated);

    // Quarter turns and straightening.
    int angle() const { return m_angle; }
    void setAngle(int degrees);
    int straightenAngle() const { return m_straightenAngle; }
    void rotateImageNinetyDegreesAnimated(bool animated) { rotateImageNinetyDegreesAnimated(animated, false); }
    void rotateImageNinetyDegreesAnimated(bool animated, bool clockwise);
    void straightenImage(int degrees);
    double angleInRadiansWithStraighten() const;
    double angleInDegreeWithStraighten() const { return m_angle + m_straightenAngle; }
    void captureStateForImageRotation();
    double initialZoomScale() const { return m_initialZoomScale; }

private:
    void setup();
    // Whether the straightened picture covers the whole crop box, corners included.
    bool boxCovered() const;
    // Moves a straightened picture the least way towards the box's centre that covers the box again.
    void keepBoxCovered();
    gfx::AffineTransform straightenTransform() const;
    void endPendingEditing();
    // A turn while an edit still waits to settle: the edit ends now and the turn starts from it.
    void settlePendingEditBeforeTurn();

    // LMCropScrollViewTouchDelegate
    void cropScrollViewTouchesBegan(LMCropScrollView&) override { startEditing(); }
    void cropScrollViewTouchesEnded(LMCropScrollView&) override { startResetTimer(); }

    // ScrollViewDelegate
    ui::View* viewForZooming(ui::ScrollView&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillBeginZooming(ui::ScrollView&, ui::View*) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double) override;
    void scrollViewDidZoom(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    // GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer&) override;
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch&) override;
    // LMCropDialViewDelegate
    void cropDialViewDidBeginRotation(LMCropDialView&) override { }
    void cropDialViewDidChangeRotation(LMCropDialView&, int angle) override;
    void cropDialViewDidEndRotation(LMCropDialView&) override;

    Ref<gfx::Image> m_image;
    LMCropStyle m_croppingStyle { LMCropStyle::LMCropStyleRectangle };
    Ref<LMCropScrollView> m_scrollView;
    Ref<ui::View> m_backgroundContainerView;
    Ref<ui::ImageView> m_backgroundImageView;
    Ref<ui::View> m_overlayView;
    Ref<ui::VisualEffectView> m_translucencyView;
    Ref<ui::View> m_foregroundContainerView;
    Ref<ui::ImageView> m_foregroundImageView;
    Ref<LMCropOverlayView> m_gridOverlayView;
    Ref<LMCropDialView> m_straightenDialView;
    Ref<ui::ShapeLayer> m_circularMaskLayer;
    Ref<ui::PanGestureRecognizer> m_gridPanGestureRecognizer;

    gfx::Rect m_cropBoxFrame;
    gfx::EdgeInsets m_cropRegionInsets;
    gfx::Size m_aspectRatio;
    bool m_cropBoxResizeEnabled { true };
    int m_angle { 0 };
    int m_straightenAngle { 0 };
    double m_initialZoomScale { 0 };
    bool m_canBeReset { false };
    bool m_editing { false };
    bool m_simpleRenderMode { false };
    bool m_croppingViewsHidden { false };
    bool m_gridOverlayHidden { false };
    bool m_disableForgroundMatching { false };
    bool m_rotateAnimationInProgress { false };
    bool m_initialSetupPerformed { false };
    int m_restoreAngle { 0 };
    gfx::Rect m_restoreImageCropFrame;
    LMCropGeometry::LMCropBoxEdge m_tappedEdge { LMCropGeometry::LMCropBoxEdge::none };
    gfx::Rect m_cropOriginFrame;
    gfx::Point m_panOriginPoint;
    base::Timer m_resetTimer;
    gfx::Point m_rotationContentOffset;
    gfx::Size m_rotationContentSize;
    gfx::Rect m_rotationBoundFrame;
    gfx::Size m_cropBoxLastEditedSize;
    int m_cropBoxLastEditedAngle { 0 };
    double m_cropBoxLastEditedZoomScale { 0 };
    double m_cropBoxLastEditedMinZoomScale { 0 };
    // The straighten angle the last-edited zoom was taken at.
    int m_cropBoxLastEditedStraightenAngle { 0 };
    gfx::Size m_originalCropBoxSize;
    gfx::Point m_originalContentOffset;
};
