/*
 * Lets a touch on the colour wheel drag the current handle and keeps that handle, the paired
 * brightness slider and the delegate in step. A touch becomes a point on the wheel, the wheel
 * gives its colour, and moveCurrentHandle recolours and places the handle before it feeds the
 * slider and reports the change. Slider changes come back through the target added in connect and
 * alter only the handle's colour. Layout works the other way round, finding each handle's place
 * from its colour, so the wheel must have its final size first.
 */
#include "controls/WheelColorPicker.h"

#include <cmath>

#include "controls/ColorUtilities.h"
#include "controls/UIViewExtensions.h"
#include "controls/WheelBrightnessSlider.h"
#include "platform/ui/Layer.h"
#include "platform/ui/touch/Touch.h"

namespace controls {

Ref<WheelColorPicker> WheelColorPicker::create(gfx::Rect frame)
{
    return base::makeRef<WheelColorPicker>(frame);
}

WheelColorPicker::WheelColorPicker(gfx::Rect frame)
    : ui::Control(frame)
    , WheelControlStylable(6.0)
    , m_colorWheelView(ColorWheelView::create())
{
    setBackgroundColor(gfx::Color::clear());
    addSubview(m_colorWheelView);
}

void WheelColorPicker::relayout()
{
    setNeedsLayout();
    layoutIfNeeded();
}

WheelBrightnessSlider* WheelColorPicker::brightnessSlider() const
{
    // The slider is held weakly, so this is null once its owners let it go, and the pointer is
    // good only while one of them keeps it.
    return m_brightnessSlider.lock().get();
}

Ref<WheelColorHandle> WheelColorPicker::addHandle(std::optional<gfx::Color> color)
{
    // No colour means white. The handle starts with an empty frame and gets its size and place
    // from the picker's next layout.
    auto handle = WheelColorHandle::create(gfx::Rect {});
    handle->setColor(color.value_or(gfx::Color::white()));
    handle->setNeedsLayout();
    handle->layoutIfNeeded();
    addHandle(handle);
    return handle;
}

void WheelColorPicker::addHandle(Ref<WheelColorHandle> handle)
{
    m_handles.push_back(handle);
    m_colorWheelView->addSubview(handle);
    setNeedsLayout();
    if (auto slider = m_brightnessSlider.lock())
        slider->setTrackColor(handle->color());
    // The newest handle becomes the current one, so the next touch on the wheel moves it and not
    // an earlier handle.
    m_currentHandle = handle;
}

void WheelColorPicker::connect(WheelBrightnessSlider& slider)
{
    slider.addTarget(
        this,
        [this](ui::Control& sender) { brightnessSliderDidValueChange(static_cast<WheelBrightnessSlider&>(sender)); },
        ui::ControlEvent::ValueChanged);
    auto previous = m_brightnessSlider.lock();
    // shared_from_this needs a slider that is already owned by a Ref.
    m_brightnessSlider = std::static_pointer_cast<WheelBrightnessSlider>(slider.shared_from_this());
    // Connecting the same slider again must skip this step, as it would take away the target just
    // added above.
    if (previous && previous.get() != &slider)
        previous->removeTarget(this, ui::ControlEvent::ValueChanged);
}

void WheelColorPicker::placeHandle(WheelColorHandle& handle, gfx::Point location)
{
    // The location is where the tip goes, so the centre lies half a height above it: a handle 52
    // high with its tip at y = 100 has its centre at y = 74. The bounds are used because, unlike
    // the frame, they don't change with the handle's transform.
    handle.setCenter({ location.x, location.y - handle.bounds().size.height / 2 });
}

// Meant for changes made in code: it neither calls the delegate nor sends value-changed itself.
// Without a current handle the colour is dropped.
void WheelColorPicker::setCurrentHandleColor(gfx::Color color)
{
    if (!m_currentHandle)
        return;
    m_currentHandle->setColor(color);
    placeHandle(*m_currentHandle, m_colorWheelView->pointForColor(color));
    if (auto slider = m_brightnessSlider.lock())
        slider->setTrackColor(m_currentHandle->color());
}

void WheelColorPicker::brightnessSliderDidValueChange(WheelBrightnessSlider& slider)
{
    if (!m_currentHandle)
        return;
    // The slider's handle already shows the finished colour, so it is copied whole and the wheel
    // handle stays where it is. The delegate hears of it, but the picker sends no value-changed of
    // its own here.
    m_currentHandle->setColor(slider.handleColor());
    if (auto target = delegate.lock())
        target->colorPickerHandleDidChange(*this, *m_currentHandle, m_currentHandle->color());
}

void WheelColorPicker::updateShadowIfNeeded()
{
    if (showsShadow()) {
        UIViewExtensions::dropShadow(*this, gfx::Color::black(), 0.35, { 0, bounds().size.height * 0.01 }, 4);
    } else {
        layer().setShadowColor(std::nullopt);
        layer().setShadowOpacity(0);
    }
}

void WheelColorPicker::updateBorderIfNeeded()
{
    // The border is the picker's own background showing around the smaller wheel. At width 300 and
    // border 6 the wheel is 288 wide and starts 6 in from the left.
    setBackgroundColor(borderWidth() > 0 ? borderColor() : gfx::Color::clear());
    layer().setCornerRadius(bounds().size.height / 2);
    layer().setMasksToBounds(false);
    // The wheel sits centred, square, as wide as the control less the border on both sides.
    double side = bounds().size.width - 2 * borderWidth();
    m_colorWheelView->setFrame({ bounds().midX() - side / 2, bounds().midY() - side / 2, side, side });
}

void WheelColorPicker::setHandleSizeForTesting(gfx::Size size)
{
    m_handleSize = size;
    setNeedsLayout();
}

void WheelColorPicker::layoutSubviews()
{
    ui::Control::layoutSubviews();
    updateShadowIfNeeded();
    updateBorderIfNeeded();
    // Handle places are read from the wheel, so its new frame has to be set and laid out before
    // the loop asks for them.
    m_colorWheelView->layoutIfNeeded();
    for (auto& handle : m_handles) {
        auto frame = handle->frame();
        handle->setFrame({ frame.origin, m_handleSize });
        handle->setNeedsLayout();
        handle->layoutIfNeeded();
        // setFrame changed the size but kept the old origin, so the tip has to be put back on its
        // colour.
        placeHandle(*handle, m_colorWheelView->pointForColor(handle->color()));
    }
}

bool WheelColorPicker::pointInside(gfx::Point point, const ui::Event* event) const
{
    // Handles at the rim stand out beyond the control, and touches there must still count. With
    // handles of 42 x 52, a 300 x 300 picker accepts x from -42 to 342 and y from -52 to 352.
    auto grown = bounds().insetBy(-m_handleSize.width, -m_handleSize.height);
    if (grown.contains(point))
        return true;
    return ui::Control::pointInside(point, event);
}

void WheelColorPicker::feedSlider(gfx::Color trackColor, double brightness)
{
    auto slider = m_brightnessSlider.lock();
    if (!slider)
        return;
    slider->setTrackColor(trackColor);
    // Brightness and slider value run in opposite directions, hence the conversion. The handle is
    // then updated from the value as the slider holds it.
    slider->setCurrentValue(WheelBrightnessSlider::value(brightness));
    slider->updateHandle(slider->currentValue());
}

void WheelColorPicker::moveCurrentHandle(gfx::Point location, gfx::Color wheelColor)
{
    // Needs a current handle. The brightness is read before setColor overwrites it, so a drag
    // changes hue and saturation while the slider's setting carries over.
    double brightness = m_currentHandle->color().hsb().brightness;
    m_currentHandle->setColor(colorWithBrightness(wheelColor, brightness));
    placeHandle(*m_currentHandle, location);
    feedSlider(wheelColor, brightness);
    if (auto target = delegate.lock())
        target->colorPickerHandleDidChange(*this, *m_currentHandle, m_currentHandle->color());
    sendActions(ui::ControlEvent::ValueChanged);
}

bool WheelColorPicker::beginTracking(const ui::Touch& touch, const ui::Event&)
{
    auto location = touch.location(m_colorWheelView.get());
    if (m_currentHandle) {
        // A touch off the wheel gives no colour, and tracking is refused with nothing changed.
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
            slider->setCurrentValue(WheelBrightnessSlider::value(brightness));
            slider->updateHandle(slider->currentValue());
        }
        m_currentHandle = handle;
        return true;
    }
    return false;
}

bool WheelColorPicker::continueTracking(const ui::Touch& touch, const ui::Event&)
{
    if (!m_currentHandle)
        return false;
    auto location = touch.location(m_colorWheelView.get());
    // A finger beyond the rim drags the handle along it: the point is pulled back on the line from
    // the centre. With centre (100, 100) and radius 100, a touch at (300, 100) becomes (200, 100).
    if (!m_colorWheelView->containsWheelPoint(location)) {
        auto centre = m_colorWheelView->wheelCentre();
        double radius = m_colorWheelView->wheelRadius();
        double dx = location.x - centre.x;
        double dy = location.y - centre.y;
        double distance = std::hypot(dx, dy);
        if (distance > 0)
            location = { centre.x + dx / distance * radius, centre.y + dy / distance * radius };
    }
    // If the wheel gives no colour for the point, the handle waits where it is and the drag goes
    // on.
    if (auto color = m_colorWheelView->colorAtPoint(location))
        moveCurrentHandle(location, *color);
    return true;
}

void WheelColorPicker::endTracking(const ui::Touch*, const ui::Event*)
{
    // The control sends touch-up-inside itself at the end of the sequence.
    if (m_currentHandle)
        animateHandleScale(*m_currentHandle, false);
}

bool WheelColorPicker::isTouchUpInside(const ui::Touch& touch, bool endsTracking) const
{
    return endsTracking || ui::Control::isTouchUpInside(touch, endsTracking);
}

void WheelColorPicker::animateHandleScale(WheelColorHandle& handle, bool grow)
{
    gfx::AffineTransform target;
    if (grow) {
        if (handle.transform().d > 1)
            return;
        target = gfx::AffineTransform::makeTranslation(0, -(handle.bounds().size.height * 0.25 * 0.5))
                     .concatenating(gfx::AffineTransform::makeScale(1.25, 1.25));
    }
    // The animation block holds its own reference, so the handle outlives the call for as long as
    // the block does.
    auto view = std::static_pointer_cast<WheelColorHandle>(handle.shared_from_this());
    ui::View::animateWithSpring(0.15, 0, 1.0, 0.6, [view, target] { view->setTransform(target); });
}

} // namespace controls
