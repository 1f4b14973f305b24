#pragma once

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class PanGestureRecognizer;
}

class LMCropDialView;

class LMCropDialViewDelegate {
public:
    virtual ~LMCropDialViewDelegate() = default;
    virtual void cropDialViewDidBeginRotation(LMCropDialView&) = 0;
    virtual void cropDialViewDidChangeRotation(LMCropDialView&, int angle) = 0;
    virtual void cropDialViewDidEndRotation(LMCropDialView&) = 0;
};

// The straighten dial under the crop box: the lowest arc of a large round dial whose centre lies far above the
// view, with a fixed pointer beneath it. A sideways drag turns the dial by at most 45 degrees either way and
// reports whole degrees. Main thread only.
class LMCropDialView : public ui::View {
public:
    static constexpr double kMaximumAngle = 0.7853982;
    static constexpr double kZeroZone = 0.01;
    // Under the view's top edge: a band left clear, then the band over which the dial fades in.
    static constexpr double kClearTop = 4;
    static constexpr double kFadeHeight = 12;

    static Ref<LMCropDialView> create(gfx::Rect frame);
    explicit LMCropDialView(gfx::Rect frame);

    // The crop view owns the dial and outlives it.
    LMCropDialViewDelegate* delegate { nullptr };

    void resetAngle();
    // The dial's turn now, in whole degrees truncated toward zero.
    int dialAngleInDegree() const;
    ui::ImageView& dialImageView() const { return *m_dialImageView; }

    // One step of a drag at `point` in this view (the recogniser's handler; tests drive it directly).
    void rotateDialBegan(gfx::Point);
    void rotateDialChanged(gfx::Point);
    void rotateDialEnded();

    // The dial angle (radians) for a touch angle and the drag's starting difference, kept within 45 degrees.
    static double clampedDialAngle(double touchAngle, double deltaAngle);

private:
    void setup();
    double touchAngle(gfx::Point) const;

    Ref<ui::ImageView> m_dialImageView;
    Ref<ui::ImageView> m_arrowImageView;
    double m_deltaAngle { 0 };
    bool m_isVibrated { false };
};
