/*
 * Draws and tracks a horizontal slider that picks the brightness of a colour, running from full
 * brightness at the left to black at the right. The slider's value is therefore the reverse of
 * brightness: 0 is brightest and 1 is black. Setting the track colour repaints the gradient and
 * moves the handle, while dragging changes the value, recolours the handle and sends a value
 * change. Layout sets the track's corner radius, which the handle position, the touch area and the
 * drag calculation depend on.
 */
#include "controls/WheelBrightnessSlider.h"

#include <algorithm>

#include "controls/ColorUtilities.h"
#include "controls/UIViewExtensions.h"
#include "controls/WheelColorPicker.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/touch/Touch.h"

namespace controls {

Ref<SliderTrackView> SliderTrackView::create(gfx::Rect frame)
{
    return base::makeRef<SliderTrackView>(frame);
}

SliderTrackView::SliderTrackView(gfx::Rect frame)
    : ui::View(frame)
    , m_gradient(ui::GradientLayer::create())
{
    m_gradient->setMasksToBounds(true);
    m_gradient->setAction("position", nullptr);
    m_gradient->setAction("bounds", nullptr);
    m_gradient->setAction("path", nullptr);
    // Both points lie at half height, so the gradient runs straight from left to right.
    m_gradient->setStartPoint({ 0, 0.5 });
    m_gradient->setEndPoint({ 1, 0.5 });
    m_gradient->setColors({ m_gradientValues.first, m_gradientValues.second });
    layer().addSublayer(m_gradient);
}

void SliderTrackView::setGradientValues(std::pair<gfx::Color, gfx::Color> values)
{
    m_gradientValues = values;
    m_gradient->setColors({ values.first, values.second });
}

void SliderTrackView::layoutSubviews()
{
    ui::View::layoutSubviews();
    // The gradient is a separate layer and follows neither the track's size nor its rounding by
    // itself, so both are copied on each layout.
    m_gradient->setFrame(layer().bounds());
    m_gradient->setCornerRadius(layer().cornerRadius());
}

Ref<WheelBrightnessSlider> WheelBrightnessSlider::create(gfx::Rect frame)
{
    return base::makeRef<WheelBrightnessSlider>(frame);
}

WheelBrightnessSlider::WheelBrightnessSlider(gfx::Rect frame)
    : ui::Control(frame)
    , WheelControlStylable(4.0)
    , m_handle(SliderHandleView::create())
    , m_track(SliderTrackView::create())
{
    setBackgroundColor(gfx::Color::clear());
    // Track and handle ignore touches so that the slider itself receives and tracks them.
    m_track->setUserInteractionEnabled(false);
    addSubview(m_track);
    m_handle->setUserInteractionEnabled(false);
    addSubview(m_handle);
    layoutTrack();
    updateTrack(m_trackColor);
}

// The track takes three quarters of the height, centred: a slider 40 points high gets a 30-point
// track at y 5.
void WheelBrightnessSlider::layoutTrack()
{
    auto size = bounds().size;
    double height = size.height * 0.75;
    m_track->setFrame({ 0, (size.height - height) / 2, size.width, height });
}

void WheelBrightnessSlider::relayout()
{
    setNeedsLayout();
    layoutIfNeeded();
}

// Moves the handle without sending a value change; only dragging sends one. The number is stored
// as given, and the limits are applied when the handle is drawn.
void WheelBrightnessSlider::setCurrentValue(double value)
{
    m_currentValue = value;
    updateHandle(value);
}

void WheelBrightnessSlider::setTrackColor(gfx::Color color)
{
    // Stored first because updateTrack leads to updateHandle, which takes hue and saturation from
    // this field.
    m_trackColor = color;
    updateTrack(color);
}

void WheelBrightnessSlider::connect(WheelColorPicker& picker)
{
    picker.connect(*this);
}

// Turns brightness into a slider value: 0.3 gives 0.7, above 1 gives 0 and below 0 gives 1.
double WheelBrightnessSlider::value(double brightness)
{
    return brightness > 1 ? 0 : 1 - std::max(brightness, 0.0);
}

void WheelBrightnessSlider::updateTrack(gfx::Color color)
{
    auto hsb = color.hsb();
    ui::Transaction::performWithoutActions([&] {
        m_track->setGradientValues({ gfx::Color::fromHSB(hsb.hue, hsb.saturation, 1, 1), gfx::Color::black() });
    });
    // The colour's own brightness sets the handle: a brightness of 0.25 puts it at 0.75.
    setCurrentValue(1 - hsb.brightness);
}

void WheelBrightnessSlider::updateHandle(double value)
{
    value = std::min(value, 1.0);
    auto hsb = m_trackColor.hsb();
    auto color = gfx::Color::fromHSB(hsb.hue, hsb.saturation, 1 - std::max(value, 0.0), 1);
    ui::Transaction::performWithoutActions([&] { m_handle->setHandleColor(color); });
    positionHandle(value);
}

double WheelBrightnessSlider::usableWidth() const
{
    return m_track->frame().size.width - m_track->layer().cornerRadius();
}

void WheelBrightnessSlider::positionHandle(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    double r = m_track->layer().cornerRadius();
    double width = std::max(usableWidth(), 0.0);
    double handleHeight = bounds().size.height;
    double handleWidth = handleHeight * 1.15;
    // For a slider 200 by 40, the radius is 15, the usable width 185 and the handle 46 wide. Value
    // 0.5 gives x 77, so the handle's centre is at 100, the middle of the track.
    m_handle->setFrame({ value * width + r / 2 - handleWidth / 2, 0, handleWidth, handleHeight });
}

gfx::Rect WheelBrightnessSlider::handleHitFrame() const
{
    double r = m_track->layer().cornerRadius();
    double handleWidth = bounds().size.height * 1.15;
    // The inset is negative when the handle is wider than the radius, so the area grows: by 15.5
    // points on each side for a 40-point height, which covers the handle at either end.
    return bounds().insetBy(r / 2 - handleWidth / 2, 0);
}

void WheelBrightnessSlider::updateShadowIfNeeded()
{
    gfx::Size offset { 0, bounds().size.height * 0.01 };
    for (ui::View* view : { static_cast<ui::View*>(m_handle.get()), static_cast<ui::View*>(m_track.get()) }) {
        if (showsShadow()) {
            // This turns off the track's own masking; the gradient stays rounded because it masks
            // itself with its own corner radius.
            UIViewExtensions::dropShadow(*view, gfx::Color::black(), 0.35, offset, 4);
        } else {
            view->layer().setShadowColor(std::nullopt);
            view->layer().setShadowOpacity(0);
        }
    }
}

// The order matters: the radius is half the new track height, and positionHandle reads both the
// track's width and its radius. The track is marked for layout so that its gradient picks up the
// new radius.
void WheelBrightnessSlider::layoutSubviews()
{
    ui::Control::layoutSubviews();
    layoutTrack();
    m_track->layer().setCornerRadius(m_track->frame().size.height / 2);
    m_track->layer().setBorderColor(borderColor());
    m_track->layer().setBorderWidth(borderWidth());
    m_track->setNeedsLayout();
    positionHandle(m_currentValue);
    updateShadowIfNeeded();
}

bool WheelBrightnessSlider::pointInside(gfx::Point point, const ui::Event* event) const
{
    // The handle overhangs the bounds at both ends, so touches there are accepted too.
    if (handleHitFrame().contains(point))
        return true;
    return ui::Control::pointInside(point, event);
}

bool WheelBrightnessSlider::beginTracking(const ui::Touch& touch, const ui::Event&)
{
    // The control itself sends touch-down and, at the end, touch-up-inside.
    return handleHitFrame().contains(touch.location(this));
}

bool WheelBrightnessSlider::continueTracking(const ui::Touch& touch, const ui::Event&)
{
    // With a usable width of 185, x 92.5 gives 0.5, a negative x gives 0 and anything past 185
    // gives 1, so a drag may leave the slider.
    double x = touch.location(this).x;
    double width = usableWidth();
    // A track narrower than its corner radius has nowhere to slide: the value stays at full brightness.
    m_currentValue = width > 0 ? std::max(std::min(x, width), 0.0) / width : 0;
    updateHandle(m_currentValue);
    sendActions(ui::ControlEvent::ValueChanged);
    return true;
}

bool WheelBrightnessSlider::isTouchUpInside(const ui::Touch& touch, bool endsTracking) const
{
    // A touch that ends tracking counts as inside wherever the finger lifts, so a drag finished
    // outside the slider still ends with touch-up-inside.
    return endsTracking || ui::Control::isTouchUpInside(touch, endsTracking);
}

} // namespace controls
