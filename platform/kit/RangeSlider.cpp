/*
 * Runs a two-handle slider that stores its settings raw and works out usable values whenever they
 * are read. Tracking picks a handle, turns the finger's x into a value and stores it; drawing
 * turns the values back into positions through the same track geometry. During a drag the delegate
 * hears the start, then the changes, then the end. The handles are painted, not subviews, so
 * whatever moves them has to ask for a repaint.
 */
#include "platform/kit/RangeSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "platform/ui/touch/Touch.h"

namespace kit {

namespace {

    // Room at each end of the track so a handle at either end is drawn whole, even when grown.
    constexpr double kTrackPadding = 4;

} // namespace

Ref<RangeSlider> RangeSlider::create(gfx::Rect frame)
{
    return base::makeRef<RangeSlider>(frame);
}

RangeSlider::RangeSlider(gfx::Rect frame)
    : Control(frame)
{
}

// A maximum below the minimum collapses the range onto the minimum: 50 and 20 give 50. This also
// keeps the bounds passed to clamp in order while a panel is halfway through its setup.
double RangeSlider::upperBound() const
{
    return std::max(m_minValue, m_maxValue);
}

double RangeSlider::clamped(double value) const
{
    // NaN would pass through clamp unchanged and end up in the geometry.
    if (!std::isfinite(value))
        return m_minValue;
    return stepped(std::clamp(value, m_minValue, upperBound()));
}

double RangeSlider::stepped(double value) const
{
    // Written as a negation so a NaN step is turned away along with zero and negative ones.
    if (!m_enableStep || !(m_step > 0))
        return value;
    // Steps count from the minimum: with minimum 5 and step 10, 17 becomes 15. In a range of 0 to
    // 95 the value 95 rounds to 100, and the clamp brings it back to 95.
    double snapped = m_minValue + std::round((value - m_minValue) / m_step) * m_step;
    // A range that is no multiple of the step keeps its last value reachable.
    return std::clamp(snapped, m_minValue, upperBound());
}

double RangeSlider::selectedMaximum() const
{
    return clamped(m_selectedMaximum);
}

double RangeSlider::selectedMinimum() const
{
    // The ordering happens on reading and the stored values stay as set. With 10 and 90 stored, a
    // maximum of 5 reads as 5 and 5; raising it to 100 brings back 10 and 90.
    return std::min(clamped(m_selectedMinimum), selectedMaximum());
}

void RangeSlider::setMinValue(double value)
{
    m_minValue = value;
    refresh();
}

void RangeSlider::setMaxValue(double value)
{
    m_maxValue = value;
    refresh();
}

void RangeSlider::setSelectedMinimum(double value)
{
    m_selectedMinimum = value;
    refresh();
}

void RangeSlider::setSelectedMaximum(double value)
{
    m_selectedMaximum = value;
    refresh();
}

void RangeSlider::setEnableStep(bool enable)
{
    m_enableStep = enable;
    refresh();
}

void RangeSlider::setStep(double step)
{
    m_step = step;
    refresh();
}

void RangeSlider::setLeftHandleHidden(bool hidden)
{
    m_leftHandleHidden = hidden;
    refresh();
}

void RangeSlider::refresh()
{
    setNeedsLayout();
    setNeedsDisplay();
}

void RangeSlider::layoutSubviews()
{
    Control::layoutSubviews();
    setNeedsDisplay();
}

double RangeSlider::trackStart() const
{
    return bounds().minX() + m_handleDiameter / 2 + kTrackPadding;
}

double RangeSlider::trackEnd() const
{
    // In a frame too narrow for the paddings the track shrinks to zero length instead of turning
    // negative.
    return std::max(trackStart(), bounds().maxX() - m_handleDiameter / 2 - kTrackPadding);
}

double RangeSlider::positionForValue(double value) const
{
    double span = upperBound() - m_minValue;
    // In a view 300 wide the default track runs from 12 to 288, so 25 of 0 to 100 lands at 12 +
    // 276 × 0.25 = 81. An empty range puts every value at the start.
    double fraction = span > 0 ? std::clamp((value - m_minValue) / span, 0.0, 1.0) : 0;
    return trackStart() + (trackEnd() - trackStart()) * fraction;
}

double RangeSlider::valueForPosition(double x) const
{
    double length = trackEnd() - trackStart();
    // An x beyond either end gives that end's value. The result is not snapped; moveHandle does
    // that.
    double fraction = length > 0 ? std::clamp((x - trackStart()) / length, 0.0, 1.0) : 0;
    return m_minValue + (upperBound() - m_minValue) * fraction;
}

gfx::Point RangeSlider::lowerHandleCenter() const
{
    return { positionForValue(selectedMinimum()), bounds().midY() };
}

gfx::Point RangeSlider::upperHandleCenter() const
{
    return { positionForValue(selectedMaximum()), bounds().midY() };
}

bool RangeSlider::beginTracking(const ui::Touch& touch, const ui::Event&)
{
    gfx::Point point = touch.location(this);
    double reach = m_handleDiameter / 2 + kHandleSlop;
    auto distanceTo = [&](gfx::Point center) { return std::hypot(point.x - center.x, point.y - center.y); };
    double toUpper = distanceTo(upperHandleCenter());
    // Infinite distance keeps a hidden handle from being grabbed or winning the comparison below.
    double toLower = m_leftHandleHidden ? INFINITY : distanceTo(lowerHandleCenter());
    bool onHandle = toUpper <= reach || toLower <= reach;
    double lowerX = lowerHandleCenter().x;
    double upperX = upperHandleCenter().x;
    if (onHandle) {
        // Handles on top of each other: the finger's side of them decides, so both can still move apart.
        if (toLower < toUpper || (toLower == toUpper && point.x < upperX))
            m_activeHandle = Handle::Lower;
        else
            m_activeHandle = Handle::Upper;
        double center = m_activeHandle == Handle::Lower ? lowerX : upperX;
        // A handle at 81 grabbed at 85 keeps an offset of 4, so a finger moved to 90 puts its
        // centre at 86.
        m_grabOffset = point.x - center;
    } else {
        // Elsewhere on the track the nearer handle jumps under the finger, then follows it.
        bool lower
            = !m_leftHandleHidden && (point.x < lowerX || (point.x <= upperX && point.x - lowerX < upperX - point.x));
        // A touch exactly midway goes to the upper handle, as does any touch while the lower one
        // is hidden.
        m_activeHandle = lower ? Handle::Lower : Handle::Upper;
        m_grabOffset = 0;
    }
    setNeedsDisplay();
    // The delegate may drop the last reference to the slider, which is still used after the call.
    Ref<View> protect = shared_from_this();
    if (m_delegate)
        m_delegate->rangeSliderDidStartTouches(*this);
    // Runs after the start notice, so the delegate never hears a change before the drag has begun.
    if (!onHandle)
        moveHandle(point.x);
    return true;
}

void RangeSlider::moveHandle(double x)
{
    double value = stepped(valueForPosition(x - m_grabOffset));
    double lower = selectedMinimum();
    double upper = selectedMaximum();
    // Each handle stops at the other one. With the lower handle hidden the upper may go down to
    // the minimum, and selectedMinimum follows it down when read.
    if (m_activeHandle == Handle::Lower)
        m_selectedMinimum = std::min(value, upper);
    else if (m_activeHandle == Handle::Upper)
        m_selectedMaximum = std::max(value, m_leftHandleHidden ? m_minValue : lower);
    // Compared through the getters, so a drag within one step or past the end of the track reports
    // nothing.
    if (selectedMinimum() == lower && selectedMaximum() == upper)
        return;
    setNeedsDisplay();
    Ref<View> protect = shared_from_this();
    if (m_delegate)
        m_delegate->rangeSliderDidChange(*this, selectedMinimum(), selectedMaximum());
    sendActions(ui::ControlEvent::ValueChanged);
}

bool RangeSlider::continueTracking(const ui::Touch& touch, const ui::Event&)
{
    moveHandle(touch.location(this).x);
    return true;
}

void RangeSlider::endTracking(const ui::Touch* touch, const ui::Event*)
{
    // The last position is applied while a handle is still active, so its change comes before the
    // end notice.
    if (touch)
        moveHandle(touch->location(this).x);
    finishTouches();
}

void RangeSlider::cancelTracking(const ui::Event* event)
{
    Control::cancelTracking(event);
    finishTouches();
}

void RangeSlider::finishTouches()
{
    if (m_activeHandle == Handle::None)
        return;
    // Cleared before the delegate is told, so a finish triggered from inside that call returns
    // early and the end is not reported twice.
    m_activeHandle = Handle::None;
    setNeedsDisplay();
    Ref<View> protect = shared_from_this();
    if (m_delegate)
        m_delegate->rangeSliderDidEndTouches(*this);
}

void RangeSlider::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    double midY = bounds().midY();
    gfx::Rect track { trackStart(), midY - kTrackHeight / 2, trackEnd() - trackStart(), kTrackHeight };
    context.setFillColor(m_tintColor.resolved());
    context.fillPath(gfx::Path::roundedRect(track, kTrackHeight / 2));
    double lower = lowerHandleCenter().x;
    double upper = upperHandleCenter().x;
    context.setFillColor(m_spanColor.resolved());
    context.fillRect({ lower, track.minY(), std::max(0.0, upper - lower), kTrackHeight });

    auto drawHandle = [&](gfx::Point center, bool active) {
        // The growth is for show: 16 becomes 27.2 while dragged, but the grabbing distance keeps
        // using the plain diameter.
        double diameter = m_handleDiameter * (active ? m_selectedMultiplier : 1);
        gfx::Rect circle { center.x - diameter / 2, center.y - diameter / 2, diameter, diameter };
        // Puts the state back at the end of the lambda, so the shadow does not spill onto later
        // drawing.
        gfx::GraphicsStateSaver saver(context);
        context.setShadow({ { 0, 1 }, 3, gfx::Color::black().withAlpha(0.3) });
        context.setFillColor(m_handleColor.resolved());
        context.fillEllipseIn(circle);
    };
    if (!m_leftHandleHidden)
        drawHandle(lowerHandleCenter(), m_activeHandle == Handle::Lower);
    // Drawn last, so the upper handle lies on top where the two overlap.
    drawHandle(upperHandleCenter(), m_activeHandle == Handle::Upper);
}

} // namespace kit
