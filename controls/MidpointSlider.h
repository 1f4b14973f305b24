#pragma once

#include "controls/MidpointSliderPointLayer.h"
#include "platform/ui/Control.h"

namespace controls {

class MidpointSlider;

class MidpointSliderTrackLayer : public ui::Layer {
public:
    WeakRef<MidpointSlider> midpointSlider;
    void draw(gfx::GraphicsContext&) override;
};

class MidpointSliderThumbLayer : public ui::Layer {
public:
    bool highlighted { false };
    WeakRef<MidpointSlider> midpointSlider;
    void draw(gfx::GraphicsContext&) override;
};

// A slider for a value on either side of a neutral middle: the track fills from the midpoint of the range
// to the thumb, and a marker shows the midpoint. Sends value-changed on every drag step. Main thread only.
class MidpointSlider : public ui::Control {
public:
    static Ref<MidpointSlider> create(gfx::Rect frame = {});
    explicit MidpointSlider(gfx::Rect frame = {});

    double minimumValue() const { return m_minimumValue; }
    void setMinimumValue(double);
    double maximumValue() const { return m_maximumValue; }
    void setMaximumValue(double);
    double currentValue() const { return m_currentValue; }
    void setCurrentValue(double);
    gfx::Color trackTintColor() const { return m_trackTintColor; }
    void setTrackTintColorForTesting(gfx::Color);
    gfx::Color trackBackgroundColor { gfx::Color::fromRGBA8(220, 220, 220) };
    double trackLineHeight { 2 };
    gfx::Color thumbTintColor() const { return m_thumbTintColor; }
    void setThumbTintColor(gfx::Color color) { m_thumbTintColor = color; }
    gfx::Point previousLocation;

    MidpointSliderTrackLayer& trackLayerForTesting() const { return *m_trackLayer; }
    MidpointSliderPointLayer& trackMidpointLayerForTesting() const { return *m_trackMidpointLayer; }
    MidpointSliderThumbLayer& thumbLayerForTesting() const { return *m_thumbLayer; }

    // The x of the thumb's centre for a value. An empty range or a control not wider than high has no
    // usable track, and every value sits at the start.
    double positionForValue(double) const;

    void setupLayers();
    void placeLayers();
    void setFrame(gfx::Rect);
    void layoutSubviews() override;
    bool beginTracking(const ui::Touch&, const ui::Event&) override;
    bool continueTracking(const ui::Touch&, const ui::Event&) override;
    void endTracking(const ui::Touch*, const ui::Event*) override;

private:
    double m_minimumValue { -10 };
    double m_maximumValue { 10 };
    double m_currentValue { 7 };
    gfx::Color m_trackTintColor { gfx::Color(0, 122.0 / 255, 1, 1) };
    gfx::Color m_thumbTintColor { gfx::Color::white() };
    Ref<MidpointSliderTrackLayer> m_trackLayer;
    Ref<MidpointSliderPointLayer> m_trackMidpointLayer;
    Ref<MidpointSliderThumbLayer> m_thumbLayer;
    bool m_layersReady { false };
};

} // namespace controls
