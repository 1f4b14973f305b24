#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Path.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}
namespace ui {
class GestureRecognizer;
class Layer;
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

// A value handed to a layer property by its name, as a screen description gives it: nothing, a colour, a
// number, a size, a flag or text.
using LayerPropertyValue = std::variant<std::monostate, gfx::Color, double, gfx::Size, bool, std::string>;

// Operations every subsystem shares on views: layer properties, also by name, frame accessors, the parent
// screen, rendering, shadows, rounding, subviews and recognisers in bulk, fades, turns, scaling, shaking and
// ancestors. Stateless. Main thread only.
namespace UIViewExtensions {

    // The layer keeps a clear border colour for none, so a clear colour reads back as none.
    std::optional<gfx::Color> layerBorderColor(const ui::View&);
    void setLayerBorderColor(ui::View&, std::optional<gfx::Color>);
    double layerBorderWidth(const ui::View&);
    void setLayerBorderWidth(ui::View&, double);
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

    // The properties above by name ("layerBorderColor", "layerBorderWidth", "layerCornerRadius",
    // "layerShadowColor", "layerShadowOffset", "layerShadowOpacity", "layerShadowRadius", "masksToBounds"):
    // nullopt for another name. Setting goes through the property's setter and says whether it did: nothing
    // clears a colour; a value of another type than the property's (for a colour, anything that is not a
    // colour) and an unknown name leave the layer as it was.
    std::optional<LayerPropertyValue> layerPropertyForTesting(const ui::View&, std::string_view name);
    bool setLayerPropertyForTesting(ui::View&, std::string_view name, const LayerPropertyValue&);

    double x(const ui::View&);
    void setX(ui::View&, double);
    double y(const ui::View&);
    void setY(ui::View&, double);
    double width(const ui::View&);
    void setWidth(ui::View&, double);
    double height(const ui::View&);
    void setHeight(ui::View&, double);
    gfx::Size size(const ui::View&);
    // The width first, then the height: two frame changes.
    void setSize(ui::View&, gfx::Size);
    // Every view of ours lays out in the app's direction, so the view's is the app's.
    bool isRightToLeft(const ui::View&);

    ui::ViewController* parentViewController(const ui::View&);
    // The layer drawn into a clear picture of its frame's size at the main screen's scale; null when no
    // picture of that size can be made.
    Ref<gfx::Image> renderLayerImage(ui::View&);
    // The layer drawn as above, the area (in the layer's own space) filling the picture.
    Ref<gfx::Image> renderLayerImage(ui::Layer&, gfx::Rect area);
    // A rasterised soft shadow that the view's bounds do not clip.
    void dropShadow(ui::View&, gfx::Color, double opacity, gfx::Size offset, double radius);
    // A shadow the layer draws afresh each frame; the view's clipping is left alone.
    void addShadow(ui::View&, gfx::Color, double radius, gfx::Size offset, double opacity);
    // Masks the view to its current bounds with only the given corners rounded; a later bounds change keeps
    // the old mask.
    void roundCorners(ui::View&, gfx::RectCorner, double radius);
    // The view or its first descendant, level by level, that is first responder.
    ui::View* firstResponder(ui::View&);
    void addSubviews(ui::View&, const std::vector<Ref<ui::View>>&);
    void removeAllSubviews(ui::View&);
    void addGestureRecognizers(ui::View&, const std::vector<Ref<ui::GestureRecognizer>>&);
    void removeGestureRecognizers(ui::View&, const std::vector<Ref<ui::GestureRecognizer>>&);
    void removeAllGestureRecognizers(ui::View&);

    // Both show a hidden view first; fadeOut leaves it shown at alpha 0.
    void fadeIn(ui::View&, double duration, std::function<void(bool)> completion = {});
    void fadeOut(ui::View&, double duration, std::function<void(bool)> completion = {});
    // Turns by the angle before the current transform, on a linear curve (at once when not animated).
    void rotateByAngle(
        ui::View&, double angle, AngleUnit, bool animated, double duration, std::function<void(bool)> completion = {});
    // Turns by the angle after the current transform, on the default curve.
    void appendRotation(
        ui::View&, double angle, AngleUnit, bool animated, double duration, std::function<void(bool)> completion = {});
    // Scales before the current transform; not animated, the completion hears true at once.
    void scaleBy(
        ui::View&, double x, double y, bool animated, double duration, std::function<void(bool)> completion = {});
    void shake(ui::View&, ShakeDirection, double duration, ShakeAnimationType, std::function<void()> completion = {});

    // The nearest superview the test accepts; null when the chain ends first.
    ui::View* ancestorView(const ui::View&, const std::function<bool(ui::View*)>& test);
    template<typename T> T* ancestorViewOfType(const ui::View& view)
    {
        return static_cast<T*>(ancestorView(view, [](ui::View* candidate) { return dynamic_cast<T*>(candidate); }));
    }
    // Takes the superview's bounds and keeps them as the superview resizes; nothing without a superview.
    void fillToSuperview(ui::View&);

} // namespace UIViewExtensions

} // namespace controls
