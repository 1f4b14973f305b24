#pragma once

#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Path.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/StrokeStyle.h"
#include "platform/gfx/Transform3D.h"

namespace gfx {
class Image;
}

namespace ui {

// Where a layer's contents image goes inside its bounds.
enum class ContentsGravity {
    // Stretched to fill the bounds.
    Resize,
    // Scaled to fit inside, keeping its aspect ratio, centred.
    ResizeAspect,
    // Scaled to cover, keeping its aspect ratio, centred (the overflow is cut only by masksToBounds).
    ResizeAspectFill,
    // At its own size (pixels / contentsScale), placed as named.
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Every value that decides how one layer draws, as a plain copyable value. A layer keeps its model values in
// one; animations produce another (the presentation) for any moment without touching the model. Shape and
// gradient layers use the fields marked for them; other layers leave those at their defaults.
struct LayerState {
    // Geometry. The bounds' origin is the coordinate of the top-left corner in the layer's own space; the
    // anchor point is in unit coordinates of the bounds and is where `position` sits in the superlayer.
    gfx::Point position;
    gfx::Rect bounds;
    gfx::Point anchorPoint { 0.5, 0.5 };
    gfx::Transform3D transform;
    gfx::Transform3D sublayerTransform;

    double opacity { 1 };
    bool hidden { false };
    bool masksToBounds { false };
    bool isDoubleSided { true };
    std::optional<gfx::Color> backgroundColor;
    double cornerRadius { 0 };
    double borderWidth { 0 };
    gfx::Color borderColor { gfx::Color::black() };

    Ref<gfx::Image> contents;
    ContentsGravity contentsGravity { ContentsGravity::Resize };
    // Pixels per point of `contents` for the gravities that place it at its own size.
    double contentsScale { 1 };

    std::optional<gfx::Color> shadowColor { gfx::Color::black() };
    double shadowOpacity { 0 };
    gfx::Size shadowOffset { 0, -3 };
    double shadowRadius { 3 };

    // Shape layers.
    std::optional<gfx::Path> path;
    std::optional<gfx::Color> fillColor { gfx::Color::black() };
    std::optional<gfx::Color> strokeColor;
    double lineWidth { 1 };
    gfx::FillRule fillRule { gfx::FillRule::NonZero };
    gfx::LineCap lineCap { gfx::LineCap::Butt };
    gfx::LineJoin lineJoin { gfx::LineJoin::Miter };
    double miterLimit { 10 };
    std::vector<double> lineDashPattern;
    double lineDashPhase { 0 };

    // Gradient layers: colours with optional stop locations, along start..end in unit coordinates.
    std::vector<gfx::Color> colors;
    std::vector<double> locations;
    gfx::Point startPoint { 0.5, 0 };
    gfx::Point endPoint { 0.5, 1 };

    // The affine map from this layer's bounds space into its superlayer's space (ignoring the
    // superlayer's own sublayer transform). 3D transforms are projected flat.
    gfx::AffineTransform transformToSuperlayer() const;
    // The map a layer applies to its sublayers: its sublayer transform about the anchor point, and the
    // vertical flip when the geometry is flipped.
    gfx::AffineTransform sublayerMatrix() const;
    // The bounding box of the transformed bounds in the superlayer.
    gfx::Rect frame() const;

    bool operator==(const LayerState&) const = default;
};

} // namespace ui
