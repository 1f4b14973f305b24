#pragma once

#include <vector>

namespace gfx {

enum class LineCap {
    Butt,
    Round,
    Square,
};

enum class LineJoin {
    Miter,
    Round,
    Bevel,
};

// How a path's outline is drawn, in user-space units.
struct StrokeStyle {
    double lineWidth { 1 };
    LineCap cap { LineCap::Butt };
    LineJoin join { LineJoin::Miter };
    double miterLimit { 10 };
    // Alternating on and off lengths; empty draws a solid line.
    std::vector<double> dash;
    double dashPhase { 0 };

    bool operator==(const StrokeStyle&) const = default;
};

} // namespace gfx
