#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Path.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}
namespace ui {
class GestureRecognizer;
class ViewController;
}

namespace controls {

enum class ShakeDirection {
    horizontal,
    vertical,
};

enum class AngleUnit {
    degrees,
    radians,
};

enum class ShakeAnimationType {
    linear,
    easeIn,
    easeOut,
    easeInOut,
};

// Operations every subsystem shares on views: layer properties by name, frame accessors, the parent
// screen, rendering, shadows, rounding, fades, turns, scaling and shaking. Stateless. Main thread only.
namespace UIViewExtensions {

    std::optional<gfx::Color> layerBorderColor(const ui::View&);
    void setLayerBorderColor(ui::View&, std::optional<gfx::Color>);
    // Cut to hundredths toward zero and made non-negative; a value that is not finite counts as 0 and a
    // huge one is held at the largest radius a layer can use, so the cut never overflows.
    void setLayerCornerRadius(ui::View&, double);
    double layerCornerRadius(const ui::View&);
    double cornerRadiusValue(double);

    std::optional<gfx::Color> layerShadowColor(const ui::View&);
    void setLayerShadowColor(ui::View&, std::optional<gfx::Color>);
    gfx::Size layerShadowOffset(const ui::View&);
    void setLayerShadowOffset(ui::View&, gfx::Size);
    double layerShadowOpacity(const ui::View&);
    void setLayerShadowOpacity(ui::View&, double);
    double layerShadowRadius(const ui::View&);
    void setLayerShadowRadius(ui::View&, double);
    bool masksToBounds(const ui::View&);
    void setMasksToBounds(ui::View&, bool);

    double x(const ui::View&);
    void setX(ui::View&, double);
    double y(const ui::View&);
    void setY(ui::View&, double);
    double width(const ui::View&);
    void setWidth(ui::View&, double);
    double height(const ui::View&);
    void setHeight(ui::View&, double);
    void setSize(ui::View&, gfx::Size);

    ui::ViewController* parentViewController(const ui::View&);
    Ref<gfx::Image> renderLayerImage(ui::View&);
    void dropShadow(ui::View&, gfx::Color, double opacity, gfx::Size offset, double radius);
    void addShadow(ui::View&, gfx::Color, double radius, gfx::Size offset, double opacity);
    void roundCorners(ui::View&, gfx::RectCorner, double radius);
    ui::View* firstResponder(ui::View&);
    void addSubviews(ui::View&, const std::vector<Ref<ui::View>>&);
    void removeAllSubviews(ui::View&);
    void addGestureRecognizers(ui::View&, const std::vector<Ref<ui::GestureRecognizer>>&);
    void removeGestureRecognizers(ui::View&, const std::vector<Ref<ui::GestureRecognizer>>&);
    void removeAllGestureRecognizers(ui::View&);
    void fadeIn(ui::View&, double duration, std::function<void(bool)> completion = {});
    void fadeOut(ui::View&, double duration, std::function<void(bool)> completion = {});
    void rotateByAngle(
        ui::View&, double angle, AngleUnit, bool animated, double duration, std::function<void(bool)> completion = {});
    void appendRotation(
        ui::View&, double angle, AngleUnit, bool animated, double duration, std::function<void(bool)> completion = {});
    void scaleBy(
        ui::View&, double x, double y, bool animated, double duration, std::function<void(bool)> completion = {});
    void shake(ui::View&, ShakeDirection, double duration, ShakeAnimationType, std::function<void()> completion = {});

} // namespace UIViewExtensions

} // namespace controls
