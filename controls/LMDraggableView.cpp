/*
 * Turns pan, pinch and rotation gestures into changes of one view's centre and transform. A pan
 * records where the finger and the centre began, and `newCenter` works out each position from
 * those two points; pinch and rotation multiply small steps into the transform. The recognisers
 * hold the view weakly and call its handlers.
 */
#include "controls/LMDraggableView.h"

#include <cmath>

#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"

namespace controls {

Ref<LMDraggableView> LMDraggableView::create(gfx::Rect frame)
{
    auto view = base::makeRef<LMDraggableView>(frame);
    view->installRecognizers();
    return view;
}

LMDraggableView::LMDraggableView(gfx::Rect frame)
    : ui::View(frame)
{
}

void LMDraggableView::installRecognizers()
{
    auto weakSelf = base::weakSelf(this);
    auto self = [weakSelf] { return weakSelf.lock(); };
    m_moveGesture = ui::PanGestureRecognizer::create([self](ui::GestureRecognizer& r) {
        if (auto view = self())
            view->moveGestureChanged(static_cast<ui::PanGestureRecognizer&>(r));
    });
    addGestureRecognizer(m_moveGesture);
    m_pinchGesture = ui::PinchGestureRecognizer::create([self](ui::GestureRecognizer& r) {
        if (auto view = self())
            view->pinchGestureChanged(static_cast<ui::PinchGestureRecognizer&>(r));
    });
    m_pinchGesture->setDelegate(this);
    addGestureRecognizer(m_pinchGesture);
    auto rotation = ui::RotationGestureRecognizer::create([self](ui::GestureRecognizer& r) {
        if (auto view = self())
            view->rotationGestureChanged(static_cast<ui::RotationGestureRecognizer&>(r));
    });
    rotation->setDelegate(this);
    addGestureRecognizer(rotation);
    // A new view moves without limits; an owner that wants the restriction sets it after `create`.
    enableMoveRestriction = false;
}

void LMDraggableView::moveGestureChanged(ui::PanGestureRecognizer& recognizer)
{
    touchLocation = recognizer.location(superview());
    auto state = recognizer.state();
    if (state == ui::GestureRecognizerState::Began) {
        beginningPoint = touchLocation;
        beginningCenter = center();
    }
    if (state == ui::GestureRecognizerState::Began || state == ui::GestureRecognizerState::Changed
        || state == ui::GestureRecognizerState::Ended)
        setCenter(newCenter());
    prevPoint = touchLocation;
}

gfx::Point LMDraggableView::newCenter() const
{
    // Measured from the start of the drag, not from the last position, so a snapped or held centre
    // adds no error to later moves.
    double x = beginningCenter.x + (touchLocation.x - beginningPoint.x);
    double y = beginningCenter.y + (touchLocation.y - beginningPoint.y);
    auto* parent = superview();
    if (!parent)
        return { x, y };
    auto parentBounds = parent->bounds();
    // Each axis is held on its own: a centre that would bring an edge to the superview's border
    // keeps its current value there, while the other axis still moves.
    if (enableMoveRestriction) {
        auto size = frame().size;
        if (x - size.width / 2 <= 0 || x + size.width / 2 >= parentBounds.size.width)
            x = center().x;
        if (y - size.height / 2 <= 0 || y + size.height / 2 >= parentBounds.size.height)
            y = center().y;
    }
    double midX = parentBounds.midX();
    double midY = parentBounds.midY();
    // In a superview 390 wide the middle is 195: an x of 199 becomes 195, an x of 201 stays and so
    // leaves the snap.
    if (std::abs(x - midX) <= 5)
        x = midX;
    if (std::abs(y - midY) <= 5)
        y = midY;
    return { x, y };
}

void LMDraggableView::pinchGestureChanged(ui::PinchGestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerState::Changed)
        return;
    setTransform(transform().scaled(recognizer.scale(), recognizer.scale()));
    // Back to 1, so that the next event brings only its own step; otherwise pinching to 1.2 and
    // then 1.5 would multiply to 1.8.
    recognizer.setScale(1);
}

void LMDraggableView::rotationGestureChanged(ui::RotationGestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizerState::Changed)
        return;
    setTransform(transform().rotated(recognizer.rotation()));
    setNeedsDisplay();
    recognizer.setRotation(0);
}

bool LMDraggableView::gestureRecognizerShouldRecognizeSimultaneously(
    ui::GestureRecognizer& recognizer, ui::GestureRecognizer& other)
{
    // Refuses only the pinch beside the move; rotation may run together with either.
    return !(&recognizer == m_pinchGesture.get() && &other == m_moveGesture.get());
}

} // namespace controls
