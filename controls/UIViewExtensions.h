#pragma once

#include <functional>
#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace ui {
class ViewController;
}

namespace controls {

enum class ShakeDirection {
    horizontal,
    vertical,
};

enum class ShakeAnimationType {
    linear,
    easeIn,
    easeOut,
    easeInOut,
};

// Operations every subsystem shares on views: layer properties by name, frame accessors, the parent
// screen, the first responder, a drop shadow and shaking. Stateless. Main thread only.
namespace UIViewExtensions {

    // Cut to hundredths toward zero and made non-negative; a value that is not finite counts as 0 and a
    // huge one is held at the largest radius a layer can use, so the cut never overflows.
    void setLayerCornerRadius(ui::View&, double);
    double layerCornerRadius(const ui::View&);
    double cornerRadiusValue(double);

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
    void dropShadow(ui::View&, gfx::Color, double opacity, gfx::Size offset, double radius);
    ui::View* firstResponder(ui::View&);
    void shake(ui::View&, ShakeDirection, double duration, ShakeAnimationType, std::function<void()> completion = {});

} // namespace UIViewExtensions

} // namespace controls
