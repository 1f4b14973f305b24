#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/Layer.h"

namespace controls {

class MidpointSlider;

// The marker of the middle of a midpoint slider's range: a pill (a circle in a square frame) inset by 9
// points, filled with the slider's thumb colour and ringed with its track colour. Draws nothing once the
// slider is gone. Main thread only.
class MidpointSliderPointLayer : public ui::Layer {
public:
    static Ref<MidpointSliderPointLayer> create() { return base::makeRef<MidpointSliderPointLayer>(); }

    WeakRef<MidpointSlider> midpointSlider;

    void draw(gfx::GraphicsContext&) override;
};

} // namespace controls
