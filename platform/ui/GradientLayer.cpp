/*
 * Stores the gradient's settings in the layer state and paints them as a linear gradient clipped
 * to the bounds. Setters edit the state through changeProperty, and drawContent reads the state it
 * is handed rather than the model getters.
 */
#include "platform/ui/GradientLayer.h"

#include "platform/gfx/GraphicsContext.h"

namespace ui {

Ref<GradientLayer> GradientLayer::create()
{
    return base::makeRef<GradientLayer>();
}

void GradientLayer::setColors(std::vector<gfx::Color> colors)
{
    // The lambda moves from a parameter captured by reference, so it is good for one run, within
    // this call.
    changeProperty("colors", [&](LayerState& state) { state.colors = std::move(colors); });
}

void GradientLayer::setLocations(std::vector<double> locations)
{
    changeProperty("locations", [&](LayerState& state) { state.locations = std::move(locations); });
}

void GradientLayer::setStartPoint(gfx::Point point)
{
    changeProperty("startPoint", [&](LayerState& state) { state.startPoint = point; });
}

void GradientLayer::setEndPoint(gfx::Point point)
{
    changeProperty("endPoint", [&](LayerState& state) { state.endPoint = point; });
}

void GradientLayer::drawContent(gfx::GraphicsContext& context, const LayerState& state, gfx::ResampledCopiesAllowed)
{
    if (state.colors.empty())
        return;
    gfx::Rect bounds = state.bounds;
    // With bounds at (10, 20) sized 200x100, unit point (0.5, 1) becomes (110, 120).
    auto unitToBounds = [&](gfx::Point unit) {
        return gfx::Point(bounds.minX() + unit.x * bounds.width(), bounds.minY() + unit.y * bounds.height());
    };
    // Locations count only when there is one per colour; otherwise the list stays empty and the
    // colours spread evenly.
    std::vector<double> locations;
    if (state.locations.size() == state.colors.size())
        locations = state.locations;
    gfx::Gradient gradient(state.colors, locations);
    gfx::GraphicsStateSaver saver(context);
    // The gradient extends past both ends, so the clip is what confines it to the bounds.
    context.clipToRect(bounds);
    context.drawLinearGradient(
        gradient, unitToBounds(state.startPoint), unitToBounds(state.endPoint), gfx::GradientExtend::Both);
}

} // namespace ui
