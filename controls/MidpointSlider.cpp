/*
 * Maps a value range onto a horizontal track drawn by three stacked layers, and lets a drag on the
 * thumb change the value. The setters here store their argument and run setupLayers, which ends in
 * placeLayers; frame changes and layout go to placeLayers directly. That step positions the layers
 * through positionForValue and marks them for redraw, and they then read colours and values back
 * through a weak pointer to the slider.
 */
#include "controls/MidpointSlider.h"

#include <algorithm>

#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/touch/Touch.h"
#include "platform/ui/window/Screen.h"

namespace controls {

void MidpointSliderTrackLayer::draw(gfx::GraphicsContext& context)
{
    auto slider = midpointSlider.lock();
    if (!slider)
        return;
    auto rect = bounds();
    context.setFillColor(slider->trackBackgroundColor);
    context.fillPath(gfx::Path::roundedRect(rect, rect.size.height / 2));
    double mid = slider->positionForValue((slider->minimumValue() + slider->maximumValue()) / 2);
    double value = slider->positionForValue(slider->currentValue());
    context.setFillColor(slider->trackTintColor());
    // This layer starts at x 0 and spans the slider's width, so slider positions need no
    // conversion. The smaller x and the absolute distance cover both sides: at 200 by 30, value 7
    // fills from 100 to 159.5.
    context.fillRect({ std::min(mid, value), 0, std::abs(value - mid), rect.size.height });
}

void MidpointSliderThumbLayer::draw(gfx::GraphicsContext& context)
{
    auto slider = midpointSlider.lock();
    if (!slider)
        return;
    auto outer = bounds().insetBy(2, 2);
    auto inner = bounds().insetBy(7, 7);
    auto outerPath = gfx::Path::roundedRect(outer, outer.size.height / 2);
    context.setFillColor(slider->thumbTintColor());
    context.fillPath(outerPath);
    if (inner.size.width > 0 && inner.size.height > 0) {
        context.setFillColor(slider->trackTintColor());
        context.fillPath(gfx::Path::roundedRect(inner, inner.size.height / 2));
    }
    context.setStrokeColor(slider->trackTintColor());
    context.setLineWidth(1.5);
    context.strokePath(outerPath);
}

// Layer setup waits until after construction because setupLayers calls shared_from_this, which
// needs an owning Ref to exist already.
Ref<MidpointSlider> MidpointSlider::create(gfx::Rect frame)
{
    auto slider = base::makeRef<MidpointSlider>(frame);
    slider->setupLayers();
    slider->placeLayers();
    return slider;
}

MidpointSlider::MidpointSlider(gfx::Rect frame)
    : ui::Control(frame)
    , m_trackLayer(base::makeRef<MidpointSliderTrackLayer>())
    , m_trackMidpointLayer(MidpointSliderPointLayer::create())
    , m_thumbLayer(base::makeRef<MidpointSliderThumbLayer>())
{
}

// Leaves the current value as it is, even outside the new range; clamping happens during a drag.
void MidpointSlider::setMinimumValue(double value)
{
    m_minimumValue = value;
    setupLayers();
}

void MidpointSlider::setMaximumValue(double value)
{
    m_maximumValue = value;
    setupLayers();
}

void MidpointSlider::setCurrentValue(double value)
{
    m_currentValue = value;
    setupLayers();
}

void MidpointSlider::setTrackTintColorForTesting(gfx::Color color)
{
    m_trackTintColor = color;
    setupLayers();
}

// Values in range keep the thumb's centre half a height from either end, so the travel is width
// minus height. At 200 by 30 with range -10 to 10, value 7 gives 170 * 17 / 20 + 15 = 159.5.
double MidpointSlider::positionForValue(double value) const
{
    double width = bounds().size.width;
    double height = bounds().size.height;
    double range = m_maximumValue - m_minimumValue;
    if (!(range > 0) || !(width > height))
        return height / 2;
    return (width - height) * (value - m_minimumValue) / range + height / 2;
}

void MidpointSlider::setupLayers()
{
    auto self = std::static_pointer_cast<MidpointSlider>(shared_from_this());
    auto scale = ui::Screen::main().scale();
    m_trackLayer->midpointSlider = self;
    m_trackMidpointLayer->midpointSlider = self;
    m_thumbLayer->midpointSlider = self;
    // Removing and re-adding the layers in this order keeps the marker above the track and the
    // thumb on top.
    for (ui::Layer* sublayer : { static_cast<ui::Layer*>(m_trackLayer.get()),
             static_cast<ui::Layer*>(m_trackMidpointLayer.get()), static_cast<ui::Layer*>(m_thumbLayer.get()) }) {
        sublayer->setContentsScale(scale);
        sublayer->removeFromSuperlayer();
        layer().addSublayer(sublayer->shared_from_this());
    }
    m_layersReady = true;
    // A value set from code shows at once, not at the next layout.
    placeLayers();
}

void MidpointSlider::placeLayers()
{
    double width = bounds().size.width;
    double height = bounds().size.height;
    m_trackLayer->setFrame({ 0, (height - trackLineHeight) / 2, width, trackLineHeight });
    m_trackLayer->setNeedsDisplay();
    double mid = positionForValue((m_minimumValue + m_maximumValue) / 2);
    m_trackMidpointLayer->setFrame({ mid - height / 2, 0, height, height });
    m_trackMidpointLayer->setNeedsDisplay();
    m_thumbLayer->setFrame({ positionForValue(m_currentValue) - height / 2, 0, height, height });
    m_thumbLayer->setNeedsDisplay();
}

void MidpointSlider::setFrame(gfx::Rect frame)
{
    ui::Control::setFrame(frame);
    placeLayers();
}

// Caps the height at 30 points. The base setFrame is called directly because placeLayers runs
// below in either case.
void MidpointSlider::layoutSubviews()
{
    ui::Control::layoutSubviews();
    auto frame = this->frame();
    frame.size.height = std::min(frame.size.height, 30.0);
    if (frame != this->frame())
        ui::Control::setFrame(frame);
    placeLayers();
    setNeedsDisplay();
}

bool MidpointSlider::beginTracking(const ui::Touch& touch, const ui::Event&)
{
    previousLocation = touch.location(this);
    // A touch must land in the thumb's square frame to set the flag that continueTracking checks
    // before changing the value.
    if (m_thumbLayer->frame().contains(previousLocation))
        m_thumbLayer->highlighted = true;
    return m_thumbLayer->highlighted;
}

bool MidpointSlider::continueTracking(const ui::Touch& touch, const ui::Event&)
{
    auto location = touch.location(this);
    double usable = bounds().size.width - bounds().size.height;
    double range = m_maximumValue - m_minimumValue;
    // Inverts the scale of positionForValue: 17 points along a travel of 170 with a range of 20
    // add 2. Without travel the step is 0, which avoids dividing by zero.
    double delta = usable > 0 ? (location.x - previousLocation.x) * range / usable : 0;
    previousLocation = location;
    if (m_thumbLayer->highlighted) {
        setCurrentValue(m_currentValue + delta);
        // std::clamp requires its low bound not to exceed the high one, so the two limits are
        // ordered first.
        setCurrentValue(std::clamp(
            m_currentValue, std::min(m_minimumValue, m_maximumValue), std::max(m_minimumValue, m_maximumValue)));
    }
    ui::Transaction::performWithoutActions([this] { placeLayers(); });
    sendActions(ui::ControlEvent::ValueChanged);
    return true;
}

// Neither argument is read, so both may be null.
void MidpointSlider::endTracking(const ui::Touch*, const ui::Event*)
{
    m_thumbLayer->highlighted = false;
    m_thumbLayer->setNeedsDisplay();
}

} // namespace controls
