/*
 * Turns touches on a colour wheel, and changes of a paired brightness slider, into the colour of
 * the current handle. The handles are subviews of the wheel, so touch locations, handle frames and
 * wheel colours all use the wheel's coordinates. A touch is looked up as a wheel colour, given the
 * handle's old brightness, then passed to the slider, the delegate and the value-changed targets
 * in that order. A slider change takes the shorter way: handle colour, then delegate. Each layout
 * pass works out the handle positions again from their colours.
 */
#include "controls/SpectrumColorPicker.h"

#include <cmath>

#include "controls/ColorUtilities.h"
#include "controls/SpectrumBrightnessSlider.h"
#include "controls/UIViewExtensions.h"
#include "platform/ui/Layer.h"
#include "platform/ui/touch/Touch.h"

namespace controls {

Ref<SpectrumColorPicker> SpectrumColorPicker::create(gfx::Rect frame)
{
    return base::makeRef<SpectrumColorPicker>(frame);
}

SpectrumColorPicker::SpectrumColorPicker(gfx::Rect frame)
    : ui::Control(frame)
    , m_colorWheelView(ColorWheelView::create())
{
    // The background stays clear until the first layout, when updateBorderIfNeeded paints the
    // border and gives the wheel its frame.
    setBackgroundColor(gfx::Color::clear());
    addSubview(m_colorWheelView);
}

// Lays out at once instead of waiting for the next pass: border and shadow are applied from
// layoutSubviews, so a setter that calls this returns with its change already visible.
void SpectrumColorPicker::relayout()
{
    setNeedsLayout();
    layoutIfNeeded();
}

void SpectrumColorPicker::setBorderWidth(double width)
{
    m_borderWidth = width;
    relayout();
}

void SpectrumColorPicker::setBorderColor(gfx::Color color)
{
    m_borderColor = color;
    relayout();
}

void SpectrumColorPicker::setShowsShadow(bool shows)
{
    m_showsShadow = shows;
    relayout();
}

void SpectrumColorPicker::setHandleSize(gfx::Size size)
{
    m_handleSize = size;
    setNeedsLayout();
}

SpectrumBrightnessSlider* SpectrumColorPicker::brightnessSlider() const
{
    return m_brightnessSlider.lock().get();
}

Ref<SpectrumColorHandle> SpectrumColorPicker::addHandle(std::optional<gfx::Color> color)
{
    auto handle = SpectrumColorHandle::create(gfx::Rect {});
    handle->setColor(color.value_or(gfx::Color::white()));
    handle->setNeedsLayout();
    handle->layoutIfNeeded();
    addHandle(handle);
    return handle;
}

// The new handle becomes the current one, replacing any earlier choice. It gets its size and its
// place on the wheel in the layout pass requested here, not before.
void SpectrumColorPicker::addHandle(Ref<SpectrumColorHandle> handle)
{
    m_handles.push_back(handle);
    m_colorWheelView->addSubview(handle);
    setNeedsLayout();
    if (auto slider = m_brightnessSlider.lock())
        slider->setTrackColor(handle->color());
    m_currentHandle = handle;
}

void SpectrumColorPicker::connect(SpectrumBrightnessSlider& slider)
{
    slider.addTarget(this,
        [this](ui::Control& sender) { brightnessSliderDidValueChange(static_cast<SpectrumBrightnessSlider&>(sender)); },
        ui::ControlEvent::ValueChanged);
    // The old slider has to be read before the member is overwritten. It is detached only if it is
    // a different one: connecting the same slider again would otherwise remove the target just
    // added above.
    auto previous = m_brightnessSlider.lock();
    m_brightnessSlider = std::static_pointer_cast<SpectrumBrightnessSlider>(slider.shared_from_this());
    if (previous && previous.get() != &slider)
        previous->removeTarget(this, ui::ControlEvent::ValueChanged);
}

// Puts the middle of the handle's bottom edge on the location, so the handle stands above the
// chosen colour. A handle 52 high placed at (100, 100) gets its centre at (100, 74). The bounds
// must already have their final height.
void SpectrumColorPicker::placeHandle(SpectrumColorHandle& handle, gfx::Point location)
{
    handle.setCenter({ location.x, location.y - handle.bounds().size.height / 2 });
}

// For changes made from code: the handle moves and the slider's track is recoloured, but neither
// the delegate nor the value-changed targets are told. The slider's value stays as it was.
void SpectrumColorPicker::setCurrentHandleColor(gfx::Color color)
{
    if (!m_currentHandle)
        return;
    m_currentHandle->setColor(color);
    placeHandle(*m_currentHandle, m_colorWheelView->pointForColor(color));
    if (auto slider = m_brightnessSlider.lock())
        slider->setTrackColor(m_currentHandle->color());
}

// Brightness has no place on the wheel, so the handle is recoloured without being moved.
void SpectrumColorPicker::brightnessSliderDidValueChange(SpectrumBrightnessSlider& slider)
{
    if (!m_currentHandle)
        return;
    m_currentHandle->setColor(slider.handleColor());
    if (auto target = delegate.lock())
        target->colorPickerHandleDidChange(*this, *m_currentHandle, m_currentHandle->color());
}

void SpectrumColorPicker::updateShadowIfNeeded()
{
    if (m_showsShadow) {
        UIViewExtensions::dropShadow(*this, gfx::Color::black(), 0.35, { 0, bounds().size.height * 0.01 }, 4);
    } else {
        layer().setShadowColor(std::nullopt);
        layer().setShadowOpacity(0);
    }
}

// The border is no layer border: it is the control's own background showing around a smaller
// wheel. With a width of 6, a 300 by 300 control gets a wheel of 288 by 288 at (6, 6). The corner
// radius of half the height makes a square control round.
void SpectrumColorPicker::updateBorderIfNeeded()
{
    setBackgroundColor(m_borderWidth > 0 ? m_borderColor : gfx::Color::clear());
    layer().setCornerRadius(bounds().size.height / 2);
    // Handles stand above their point and reach past the edge near the top of the wheel; masking
    // would cut them off there.
    layer().setMasksToBounds(false);
    // The wheel sits centred, square, as wide as the control less the border on both sides.
    double side = bounds().size.width - 2 * m_borderWidth;
    m_colorWheelView->setFrame({ bounds().midX() - side / 2, bounds().midY() - side / 2, side, side });
}

void SpectrumColorPicker::layoutSubviews()
{
    ui::Control::layoutSubviews();
    updateShadowIfNeeded();
    updateBorderIfNeeded();
    m_colorWheelView->layoutIfNeeded();
    // Runs after the wheel has its new frame and layout, because pointForColor is asked about the
    // wheel as it is now. The handle is resized first, since placeHandle reads its height; the old
    // origin kept here is then replaced.
    for (auto& handle : m_handles) {
        auto frame = handle->frame();
        handle->setFrame({ frame.origin, m_handleSize });
        handle->setNeedsLayout();
        handle->layoutIfNeeded();
        placeHandle(*handle, m_colorWheelView->pointForColor(handle->color()));
    }
}

bool SpectrumColorPicker::pointInside(gfx::Point point, const ui::Event* event) const
{
    // Negative insets grow the area by one handle size on each side, so that a handle standing
    // outside the wheel can still be touched. For a 300 by 300 control and handles of 42 by 52 it
    // spans -42 to 342 across and -52 to 352 down.
    auto grown = bounds().insetBy(-m_handleSize.width, -m_handleSize.height);
    if (grown.contains(point))
        return true;
    return ui::Control::pointInside(point, event);
}

void SpectrumColorPicker::feedSlider(gfx::Color trackColor, double brightness)
{
    auto slider = m_brightnessSlider.lock();
    if (!slider)
        return;
    slider->setTrackColor(trackColor);
    slider->setCurrentValue(SpectrumBrightnessSlider::value(brightness));
    slider->updateHandle(slider->currentValue());
}

// Needs a current handle; the tracking methods check for one first. The brightness is read before
// the colour is replaced: a handle at brightness 0.4 dragged onto red becomes red at 0.4, while
// the slider's track gets the wheel's red itself.
void SpectrumColorPicker::moveCurrentHandle(gfx::Point location, gfx::Color wheelColor)
{
    double brightness = m_currentHandle->color().hsb().brightness;
    m_currentHandle->setColor(colorWithBrightness(wheelColor, brightness));
    placeHandle(*m_currentHandle, location);
    feedSlider(wheelColor, brightness);
    if (auto target = delegate.lock())
        target->colorPickerHandleDidChange(*this, *m_currentHandle, m_currentHandle->color());
    sendActions(ui::ControlEvent::ValueChanged);
}

bool SpectrumColorPicker::beginTracking(const ui::Touch& touch, const ui::Event&)
{
    auto location = touch.location(m_colorWheelView.get());
    if (m_currentHandle) {
        // A point without a wheel colour refuses the touch, so no tracking starts and the handle
        // stays where it is.
        auto color = m_colorWheelView->colorAtPoint(location);
        if (!color)
            return false;
        moveCurrentHandle(location, *color);
        return true;
    }
    for (auto& handle : m_handles) {
        auto frame = handle->frame();
        frame.size.height += handleHitboxExtensionY;
        if (!frame.contains(location))
            continue;
        m_colorWheelView->bringSubviewToFront(*handle);
        animateHandleScale(*handle, true);
        if (auto slider = m_brightnessSlider.lock()) {
            auto brightness = handle->color().hsb().brightness;
            slider->setTrackColor(colorWithBrightness(handle->color(), 1));
            slider->setCurrentValue(SpectrumBrightnessSlider::value(brightness));
            slider->updateHandle(slider->currentValue());
        }
        m_currentHandle = handle;
        return true;
    }
    return false;
}

bool SpectrumColorPicker::continueTracking(const ui::Touch& touch, const ui::Event&)
{
    if (!m_currentHandle)
        return false;
    auto location = touch.location(m_colorWheelView.get());
    // A finger that leaves the wheel keeps steering along the rim: the location is pulled back on
    // the line to the centre. With centre (100, 100) and radius 90, a touch at (220, 260) is 200
    // away and becomes (154, 172). The distance check avoids dividing by zero.
    if (!m_colorWheelView->containsWheelPoint(location)) {
        auto centre = m_colorWheelView->wheelCentre();
        double radius = m_colorWheelView->wheelRadius();
        double dx = location.x - centre.x;
        double dy = location.y - centre.y;
        double distance = std::hypot(dx, dy);
        if (distance > 0)
            location = { centre.x + dx / distance * radius, centre.y + dy / distance * radius };
    }
    // Without a colour at the location this move is skipped, but the drag goes on and later moves
    // can still take effect.
    if (auto color = m_colorWheelView->colorAtPoint(location))
        moveCurrentHandle(location, *color);
    return true;
}

void SpectrumColorPicker::endTracking(const ui::Touch*, const ui::Event*)
{
    // The control sends touch-up-inside itself at the end of the sequence.
    if (m_currentHandle)
        animateHandleScale(*m_currentHandle, false);
}

// Shrinking animates back to the identity transform. The animation block holds a strong reference,
// so the handle outlives the block even if the picker is gone.
void SpectrumColorPicker::animateHandleScale(SpectrumColorHandle& handle, bool grow)
{
    gfx::AffineTransform target;
    if (grow) {
        if (handle.transform().d > 1)
            return;
        target = gfx::AffineTransform::makeTranslation(0, -(handle.bounds().size.height * 0.25 * 0.5))
                     .concatenating(gfx::AffineTransform::makeScale(1.25, 1.25));
    }
    auto view = std::static_pointer_cast<SpectrumColorHandle>(handle.shared_from_this());
    ui::View::animateWithSpring(0.15, 0, 1.0, 0.6, [view, target] { view->setTransform(target); });
}

} // namespace controls
