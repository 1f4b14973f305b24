/*
 * Maps a value in a range to a thumb position on a track and back. thumbRect and valueAt are
 * inverses built on the same travel, so they have to change together. Touches that move the thumb
 * go through setValueFromTracking, which notes whether the value changed; endTracking relies on
 * that note when events are held back until the end.
 */
#include "platform/ui/controls/Slider.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

Ref<Slider> Slider::create(gfx::Rect frame)
{
    return base::makeRef<Slider>(frame);
}

Slider::Slider(gfx::Rect frame)
    : Control(frame)
{
}

void Slider::setValue(double value, bool)
{
    value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    if (value == m_value)
        return;
    m_value = value;
    setNeedsDisplay();
}

void Slider::setMinimumValue(double minimum)
{
    m_minimum = minimum;
    // Pulls the maximum along so the range never inverts; setValue then clamps the value into it.
    // The redraw is asked for separately because the thumb moves even when the value stays the
    // same.
    m_maximum = std::max(m_maximum, minimum);
    setValue(m_value);
    setNeedsDisplay();
}

void Slider::setMaximumValue(double maximum)
{
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    setValue(m_value);
    setNeedsDisplay();
}

void Slider::setMinimumTrackTintColor(DynamicColor color)
{
    m_minimumTrackColor = color;
    setNeedsDisplay();
}

void Slider::setMaximumTrackTintColor(DynamicColor color)
{
    m_maximumTrackColor = color;
    setNeedsDisplay();
}

void Slider::setThumbTintColor(DynamicColor color)
{
    m_thumbColor = color;
    setNeedsDisplay();
}

gfx::Rect Slider::thumbRect() const
{
    gfx::Rect b = bounds();
    double span = m_maximum - m_minimum;
    double fraction = span > 0 ? (m_value - m_minimum) / span : 0;
    // The thumb stays inside the bounds, so its left edge travels the width less one thumb: at
    // width 228, a fraction of 0.25 puts it 50 points in.
    double travel = std::max(0.0, b.width() - kThumbSize);
    return { b.minX() + travel * fraction, b.midY() - kThumbSize / 2, kThumbSize, kThumbSize };
}

double Slider::valueAt(double x) const
{
    gfx::Rect b = bounds();
    double travel = std::max(0.0, b.width() - kThumbSize);
    // Measures to the thumb's centre, half a thumb in: at width 228, x 64 gives (64 - 14) / 200 =
    // 0.25. With no travel the result is the minimum.
    double fraction = travel > 0 ? std::clamp((x - b.minX() - kThumbSize / 2) / travel, 0.0, 1.0) : 0;
    return m_minimum + (m_maximum - m_minimum) * fraction;
}

void Slider::setValueFromTracking(double x)
{
    double old = m_value;
    // A thumb grabbed 6 points right of its centre keeps that distance: a finger at 90 asks for
    // the value at 84.
    setValue(valueAt(x - m_grabOffset));
    if (m_value == old)
        return;
    m_changedWhileTracking = true;
    if (m_continuous)
        sendActions(ControlEvent::ValueChanged);
}

bool Slider::beginTracking(const Touch& touch, const Event&)
{
    gfx::Point point = touch.location(this);
    gfx::Rect thumb = thumbRect();
    m_changedWhileTracking = false;
    if (thumb.insetBy(-kThumbSlop, -kThumbSlop).contains(point)) {
        m_grabOffset = point.x - thumb.midX();
        return true;
    }
    // Elsewhere on the track the thumb jumps under the finger, then follows it.
    m_grabOffset = 0;
    setValueFromTracking(point.x);
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event&)
{
    setValueFromTracking(touch.location(this).x);
    return true;
}

void Slider::endTracking(const Touch* touch, const Event*)
{
    if (touch)
        setValueFromTracking(touch->location(this).x);
    // Runs without a touch too, so a change made by an earlier move is still reported.
    if (!m_continuous && m_changedWhileTracking)
        sendActions(ControlEvent::ValueChanged);
    m_changedWhileTracking = false;
}

void Slider::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    gfx::Rect b = bounds();
    gfx::Rect thumb = thumbRect();
    gfx::Rect track { b.minX() + kThumbSize / 2, b.midY() - kTrackHeight / 2, std::max(0.0, b.width() - kThumbSize),
        kTrackHeight };
    context.setFillColor(m_maximumTrackColor.resolved());
    context.fillPath(gfx::Path::roundedRect(track, kTrackHeight / 2));
    gfx::Rect filled = track;
    filled.size.width = std::max(0.0, thumb.midX() - track.minX());
    context.setFillColor(m_minimumTrackColor.resolved());
    context.fillPath(gfx::Path::roundedRect(filled, kTrackHeight / 2));
    gfx::GraphicsStateSaver saver(context);
    context.setShadow({ { 0, 2 }, 4, gfx::Color::black().withAlpha(0.25) });
    context.setFillColor(m_thumbColor.resolved());
    context.fillEllipseIn(thumb);
}

} // namespace ui
