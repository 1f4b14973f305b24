#pragma once

#include "platform/ui/Layer.h"

namespace ui {

// A layer filled with an axial gradient (the platform's gradient layer): colours at optional locations along
// start..end, given in unit coordinates of the bounds ((0, 0) top left, (1, 1) bottom right). Beyond the ends
// the end colours continue. Often used as a mask: its alpha then fades what it masks.
class GradientLayer final : public Layer {
public:
    static Ref<GradientLayer> create();

    const std::vector<gfx::Color>& colors() const { return model().colors; }
    void setColors(std::vector<gfx::Color>);
    // Empty spreads the colours evenly.
    const std::vector<double>& locations() const { return model().locations; }
    void setLocations(std::vector<double>);
    gfx::Point startPoint() const { return model().startPoint; }
    void setStartPoint(gfx::Point);
    gfx::Point endPoint() const { return model().endPoint; }
    void setEndPoint(gfx::Point);

    void drawContent(gfx::GraphicsContext&, const LayerState&, gfx::ResampledCopiesAllowed) override;
};

} // namespace ui
