/*
 * Draws an on/off toggle of fixed size and flips it when a touch ends on it. Both setOn and a
 * touch change the same flag and ask for a redraw, but only the touch sends an event. draw works
 * out the thumb's place from the flag each time.
 */
#include "platform/ui/controls/Switch.h"

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/touch/Touch.h"

namespace ui {

namespace {

    constexpr double kThumbInset = 2;
    constexpr double kDisabledAlpha = 0.5;

} // namespace

Ref<Switch> Switch::create(gfx::Point origin)
{
    return base::makeRef<Switch>(gfx::Rect(origin, kSize));
}

// Only the origin of the frame is used; the size is always kSize.
Switch::Switch(gfx::Rect frame)
    : Control({ frame.origin, kSize })
{
}

void Switch::setOn(bool on, bool)
{
    if (m_on == on)
        return;
    m_on = on;
    setNeedsDisplay();
}

void Switch::setThumbTintColor(DynamicColor color)
{
    m_thumbTintColor = color;
    setNeedsDisplay();
}

void Switch::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    // Replaces whatever alpha the view had, also when enabling.
    setAlpha(enabled ? 1 : kDisabledAlpha);
}

void Switch::endTracking(const Touch* touch, const Event* event)
{
    Control::endTracking(touch, event);
    // A tap that ends on the switch flips it; a finger that slides off lets it be.
    if (!touch || !bounds().insetBy(-kTouchInsideSlop, -kTouchInsideSlop).contains(touch->location(this)))
        return;
    // Flipped before the event goes out, so handlers read the new state from isOn.
    m_on = !m_on;
    setNeedsDisplay();
    sendActions(ControlEvent::ValueChanged);
}

void Switch::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    gfx::Rect track = bounds();
    double radius = track.height() / 2;
    context.setFillColor(m_on ? m_onTintColor.resolved() : DynamicColor::systemFill().resolved());
    context.fillPath(gfx::Path::roundedRect(track, radius));
    double thumbSize = track.height() - 2 * kThumbInset;
    // At 51 x 31 the thumb is 31 - 4 = 27 wide, so it sits at 22 when on and at 2 when off.
    double x = m_on ? track.maxX() - kThumbInset - thumbSize : track.minX() + kThumbInset;
    gfx::GraphicsStateSaver saver(context);
    context.setShadow({ { 0, 2 }, 4, gfx::Color::black().withAlpha(0.2) });
    context.setFillColor(m_thumbTintColor.resolved());
    context.fillEllipseIn({ x, track.minY() + kThumbInset, thumbSize, thumbSize });
}

} // namespace ui
