#pragma once

#include "platform/ui/View.h"
#include "platform/ui/gestures/GestureRecognizerDelegate.h"

namespace ui {
class PanGestureRecognizer;
class PinchGestureRecognizer;
class RotationGestureRecognizer;
}

namespace controls {

// A container the user moves with one finger, scales with a pinch and turns with two fingers. While dragged
// its centre snaps to its superview's centre lines within 5 points; with the restriction on it stays inside
// the superview. The owner reads centre and transform. Main thread only.
class LMDraggableView : public ui::View, private ui::GestureRecognizerDelegate {
public:
    // Made from a frame: with its recognisers. (An archived one has none and ignores gestures.)
    static Ref<LMDraggableView> create(gfx::Rect frame);
    explicit LMDraggableView(gfx::Rect frame);

    gfx::Point beginningPoint;
    gfx::Point beginningCenter;
    gfx::Point prevPoint;
    gfx::Point touchLocation;
    bool enableMoveRestriction { false };

    ui::PinchGestureRecognizer* pinchGesture() const { return m_pinchGesture.get(); }

    void moveGestureChanged(ui::PanGestureRecognizer&);
    void pinchGestureChanged(ui::PinchGestureRecognizer&);
    void rotationGestureChanged(ui::RotationGestureRecognizer&);
    gfx::Point newCenter() const;

private:
    void installRecognizers();
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override;

    Ref<ui::PanGestureRecognizer> m_moveGesture;
    Ref<ui::PinchGestureRecognizer> m_pinchGesture;
};

} // namespace controls
