/*
 * Paints the midpoint marker in colours read from the slider at draw time, so a changed colour
 * appears with the next redraw, which the slider's placeLayers requests.
 */
#include "controls/MidpointSliderPointLayer.h"

#include "controls/MidpointSlider.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Path.h"

namespace controls {

void MidpointSliderPointLayer::draw(gfx::GraphicsContext& context)
{
    auto slider = midpointSlider.lock();
    if (!slider)
        return;
    // In the slider's 30-point square frame this leaves a 12-point circle.
    auto rect = bounds().insetBy(9, 9);
    // A frame under 18 points leaves nothing to draw.
    if (rect.size.width <= 0 || rect.size.height <= 0)
        return;
    auto path = gfx::Path::roundedRect(rect, rect.size.height / 2);
    context.setFillColor(slider->thumbTintColor());
    context.fillPath(path);
    context.setStrokeColor(slider->trackTintColor());
    context.setLineWidth(1.5);
    context.strokePath(path);
}

} // namespace controls
