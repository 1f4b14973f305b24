/*
 * Implements free functions that read and change a view through its layer, frame, responder chain
 * and subview tree. Nothing is stored here: each call works on the view it is given, and the
 * lookup table is constant. Access by property name goes through that table to the same typed
 * getters and setters that direct callers use, so both routes apply the same rules. Fades and
 * turns hand a closure to the view animator, and the closure holds a reference to the view while
 * it waits. Several functions touch the layer's masking, so the order in which rounding and
 * shadows are applied to one view matters.
 */
#include "controls/UIViewExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/render/RenderTarget.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/LayoutDirection.h"
#include "platform/ui/window/Screen.h"

namespace controls::UIViewExtensions {

std::optional<gfx::Color> layerBorderColor(const ui::View& view)
{
    auto color = view.layer().borderColor();
    if (color == gfx::Color::clear())
        return std::nullopt;
    return color;
}

void setLayerBorderColor(ui::View& view, std::optional<gfx::Color> color)
{
    view.layer().setBorderColor(color.value_or(gfx::Color::clear()));
}

double layerBorderWidth(const ui::View& view)
{
    return view.layer().borderWidth();
}

void setLayerBorderWidth(ui::View& view, double width)
{
    view.layer().setBorderWidth(width);
}

std::optional<gfx::Color> layerShadowColor(const ui::View& view)
{
    return view.layer().shadowColor();
}

void setLayerShadowColor(ui::View& view, std::optional<gfx::Color> color)
{
    // Unlike the border colour, an absent shadow colour is passed to the layer as it is, so a
    // clear shadow colour is not turned into none.
    view.layer().setShadowColor(color);
}

gfx::Size layerShadowOffset(const ui::View& view)
{
    return view.layer().shadowOffset();
}

void setLayerShadowOffset(ui::View& view, gfx::Size offset)
{
    view.layer().setShadowOffset(offset);
}

double layerShadowOpacity(const ui::View& view)
{
    return view.layer().shadowOpacity();
}

void setLayerShadowOpacity(ui::View& view, double opacity)
{
    view.layer().setShadowOpacity(opacity);
}

double layerShadowRadius(const ui::View& view)
{
    return view.layer().shadowRadius();
}

void setLayerShadowRadius(ui::View& view, double radius)
{
    view.layer().setShadowRadius(radius);
}

// Multiplying by 100, dropping the fraction and dividing again cuts to hundredths: 3.149 becomes
// 314, then 3.14, and -2.567 becomes -256, then 2.56. The sign is removed last, so the cut is
// toward zero for both signs.
double cornerRadiusValue(double value)
{
    // Far beyond any view, and small enough that a hundredfold stays exact in an integer.
    constexpr double kLargestRadius = 1e12;
    // This test comes before the clamp because NaN would pass through the clamp, and converting it
    // to an integer is undefined.
    if (!std::isfinite(value))
        return 0;
    value = std::clamp(value, -kLargestRadius, kLargestRadius);
    return std::abs(double(std::int64_t(value * 100)) / 100);
}

void setLayerCornerRadius(ui::View& view, double value)
{
    // Rounding turns masking on even for a radius of 0. A shadow on the same layer would be
    // clipped by it, so apply the shadow afterwards: dropShadow and addShadow turn masking off
    // again.
    view.layer().setMasksToBounds(true);
    view.layer().setCornerRadius(cornerRadiusValue(value));
}

double layerCornerRadius(const ui::View& view)
{
    return view.layer().cornerRadius();
}

bool masksToBounds(const ui::View& view)
{
    return view.layer().masksToBounds();
}
void setMasksToBounds(ui::View& view, bool masks)
{
    view.layer().setMasksToBounds(masks);
}

namespace {

    // A named layer property: how to read it and how to write a value of its own type.
    struct NamedLayerProperty {
        std::string_view name;
        LayerPropertyValue (*get)(const ui::View&);
        bool (*set)(ui::View&, const LayerPropertyValue&);
    };

    // Turns a missing colour into the empty alternative, the same form setColor accepts, so a
    // value read by name can be written back by name.
    LayerPropertyValue optionalColor(std::optional<gfx::Color> color)
    {
        if (color)
            return *color;
        return std::monostate {};
    }

    // Sets a colour property from a colour or from nothing; anything else is not a colour and changes nothing.
    bool setColor(ui::View& view, const LayerPropertyValue& value, void (*setter)(ui::View&, std::optional<gfx::Color>))
    {
        if (std::holds_alternative<std::monostate>(value)) {
            setter(view, std::nullopt);
            return true;
        }
        if (auto* color = std::get_if<gfx::Color>(&value)) {
            setter(view, *color);
            return true;
        }
        return false;
    }

    // The stored alternative must be exactly T, with no conversion: a bool is refused for a double
    // property. The setter runs only after the type matches.
    template<typename T> bool setAs(ui::View& view, const LayerPropertyValue& value, void (*setter)(ui::View&, T))
    {
        auto* typed = std::get_if<T>(&value);
        if (!typed)
            return false;
        setter(view, *typed);
        return true;
    }

    // One row for each property name. The lambdas capture nothing, so they convert to plain
    // function pointers and the table can be a compile-time constant. To expose another property,
    // add a row; the lookup needs no change.
    constexpr NamedLayerProperty kNamedLayerProperties[] = {
        { "layerBorderColor", [](const ui::View& v) { return optionalColor(layerBorderColor(v)); },
            [](ui::View& v, const LayerPropertyValue& value) { return setColor(v, value, setLayerBorderColor); } },
        { "layerBorderWidth", [](const ui::View& v) { return LayerPropertyValue(layerBorderWidth(v)); },
            [](ui::View& v, const LayerPropertyValue& value) { return setAs<double>(v, value, setLayerBorderWidth); } },
        { "layerCornerRadius", [](const ui::View& v) { return LayerPropertyValue(layerCornerRadius(v)); },
            [](ui::View& v, const LayerPropertyValue& value) {
                return setAs<double>(v, value, setLayerCornerRadius);
            } },
        { "layerShadowColor", [](const ui::View& v) { return optionalColor(layerShadowColor(v)); },
            [](ui::View& v, const LayerPropertyValue& value) { return setColor(v, value, setLayerShadowColor); } },
        { "layerShadowOffset", [](const ui::View& v) { return LayerPropertyValue(layerShadowOffset(v)); },
            [](ui::View& v, const LayerPropertyValue& value) {
                return setAs<gfx::Size>(v, value, setLayerShadowOffset);
            } },
        { "layerShadowOpacity", [](const ui::View& v) { return LayerPropertyValue(layerShadowOpacity(v)); },
            [](ui::View& v, const LayerPropertyValue& value) {
                return setAs<double>(v, value, setLayerShadowOpacity);
            } },
        { "layerShadowRadius", [](const ui::View& v) { return LayerPropertyValue(layerShadowRadius(v)); },
            [](ui::View& v, const LayerPropertyValue& value) {
                return setAs<double>(v, value, setLayerShadowRadius);
            } },
        { "masksToBounds", [](const ui::View& v) { return LayerPropertyValue(masksToBounds(v)); },
            [](ui::View& v, const LayerPropertyValue& value) { return setAs<bool>(v, value, setMasksToBounds); } },
    };

    // Compares whole names, case included. The result points into the constant table, so it stays
    // valid for the life of the program.
    const NamedLayerProperty* namedLayerProperty(std::string_view name)
    {
        for (auto& property : kNamedLayerProperties) {
            if (property.name == name)
                return &property;
        }
        return nullptr;
    }

} // namespace

std::optional<LayerPropertyValue> layerPropertyForTesting(const ui::View& view, std::string_view name)
{
    auto* property = namedLayerProperty(name);
    if (!property)
        return std::nullopt;
    // A known colour property without a colour gives an optional that holds the empty alternative,
    // which differs from the nullopt of an unknown name.
    return property->get(view);
}

bool setLayerPropertyForTesting(ui::View& view, std::string_view name, const LayerPropertyValue& value)
{
    auto* property = namedLayerProperty(name);
    return property && property->set(view, value);
}

// This and the three getters below read the frame, which is in the superview's coordinates, not
// the bounds.
double x(const ui::View& view)
{
    return view.frame().origin.x;
}
double y(const ui::View& view)
{
    return view.frame().origin.y;
}
double width(const ui::View& view)
{
    return view.frame().size.width;
}
double height(const ui::View& view)
{
    return view.frame().size.height;
}

namespace {

    // One part of the view's frame replaced, the rest kept.
    template<typename Part> void setFramePart(ui::View& view, double value, Part part)
    {
        auto frame = view.frame();
        // The part function must return a reference into the frame it was handed; the assignment
        // then changes the local copy, and the view sees one frame change.
        part(frame) = value;
        view.setFrame(frame);
    }

}

void setX(ui::View& view, double value)
{
    // The explicit reference return type is needed: without it the lambda would return a copy of
    // the number, which cannot be assigned to.
    setFramePart(view, value, [](gfx::Rect& frame) -> double& { return frame.origin.x; });
}

void setY(ui::View& view, double value)
{
    setFramePart(view, value, [](gfx::Rect& frame) -> double& { return frame.origin.y; });
}

void setWidth(ui::View& view, double value)
{
    setFramePart(view, value, [](gfx::Rect& frame) -> double& { return frame.size.width; });
}

void setHeight(ui::View& view, double value)
{
    setFramePart(view, value, [](gfx::Rect& frame) -> double& { return frame.size.height; });
}

gfx::Size size(const ui::View& view)
{
    return view.frame().size;
}

void setSize(ui::View& view, gfx::Size size)
{
    setWidth(view, size.width);
    setHeight(view, size.height);
}

bool isRightToLeft(const ui::View&)
{
    return ui::LayoutDirection::current() == ui::UserInterfaceLayoutDirection::RightToLeft;
}

// Climbs the responder chain from the view's next responder and returns the first view controller
// it meets, which is the nearest one. Null means the chain ended without one.
ui::ViewController* parentViewController(const ui::View& view)
{
    for (auto* responder = view.nextResponder(); responder; responder = responder->nextResponder()) {
        if (auto* controller = dynamic_cast<ui::ViewController*>(responder))
            return controller;
    }
    return nullptr;
}

Ref<gfx::Image> renderLayerImage(ui::View& view)
{
    // The area starts at the origin of the layer's own space and only its size comes from the
    // frame, so the layer's position in its parent does not shift the picture.
    return renderLayerImage(view.layer(), { {}, view.layer().frame().size });
}

Ref<gfx::Image> renderLayerImage(ui::Layer& layer, gfx::Rect area)
{
    auto bitmap = gfx::BitmapContext::create(area.size, ui::Screen::main().scale(), gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    auto& context = bitmap.value()->context();
    context.save();
    // Moves the area's corner to the picture's corner: with an area starting at (10, 20), the
    // layer's point (10, 20) is drawn at (0, 0).
    context.translate(-area.origin.x, -area.origin.y);
    layer.renderInContext(context, ui::RenderTarget::Picture);
    context.restore();
    return bitmap.value()->makeImage();
}

// Clipping is switched off on both the view and its layer because the shadow lies outside the
// bounds. The layer is then cached as a bitmap, at the main screen's scale so that the cached
// picture matches the screen's resolution.
void dropShadow(ui::View& view, gfx::Color color, double opacity, gfx::Size offset, double radius)
{
    view.setClipsToBounds(false);
    auto& layer = view.layer();
    layer.setMasksToBounds(false);
    layer.setShadowColor(color);
    layer.setShadowOpacity(opacity);
    layer.setShadowOffset(offset);
    layer.setShadowRadius(radius);
    layer.setShouldRasterize(true);
    layer.setRasterizationScale(ui::Screen::main().scale());
}

// Takes radius, offset, opacity, while dropShadow takes opacity, offset, radius. Both numbers are
// doubles, so swapping them still compiles. No rasterisation is set here, and masking is turned
// off last.
void addShadow(ui::View& view, gfx::Color color, double radius, gfx::Size offset, double opacity)
{
    auto& layer = view.layer();
    layer.setShadowColor(color);
    layer.setShadowOffset(offset);
    layer.setShadowRadius(radius);
    layer.setShadowOpacity(opacity);
    layer.setMasksToBounds(false);
}

// The mask path is taken from the bounds at this moment, so call it once the view has its size,
// and again after a resize. Each call installs a new mask in place of the layer's previous one.
void roundCorners(ui::View& view, gfx::RectCorner corners, double radius)
{
    auto mask = ui::ShapeLayer::create();
    mask->setPath(gfx::Path::roundedRect(view.bounds(), corners, { radius, radius }));
    view.layer().setMask(mask);
}

ui::View* firstResponder(ui::View& view)
{
    std::vector<ui::View*> queue { &view };
    // The vector serves as a queue that grows while it is walked. An index is used because
    // push_back may move the elements and invalidate iterators. With children B and C under A, and
    // D under B, the order is A, B, C, D.
    for (size_t index = 0; index < queue.size(); ++index) {
        if (queue[index]->isFirstResponder())
            return queue[index];
        for (auto& subview : queue[index]->subviews())
            queue.push_back(subview.get());
    }
    return nullptr;
}

// Adds in list order, so the order of the vector becomes the order of the new subviews.
void addSubviews(ui::View& view, const std::vector<Ref<ui::View>>& subviews)
{
    for (auto& subview : subviews)
        view.addSubview(subview);
}

void removeAllSubviews(ui::View& view)
{
    // A copy: each removal shortens the view's own list.
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        subview->removeFromSuperview();
}

void addGestureRecognizers(ui::View& view, const std::vector<Ref<ui::GestureRecognizer>>& recognizers)
{
    for (auto& recognizer : recognizers)
        view.addGestureRecognizer(recognizer);
}

// Each entry is dereferenced, so the list must not contain null.
void removeGestureRecognizers(ui::View& view, const std::vector<Ref<ui::GestureRecognizer>>& recognizers)
{
    for (auto& recognizer : recognizers)
        view.removeGestureRecognizer(*recognizer);
}

void removeAllGestureRecognizers(ui::View& view)
{
    // Takes a copy of the list, so removing recognisers from the view does not disturb the loop.
    auto recognizers = view.gestureRecognizers();
    for (auto& recognizer : recognizers)
        view.removeGestureRecognizer(*recognizer);
}

namespace {

    // Shared by both fades. A hidden view is shown before the animation, since a fade on a hidden
    // view could not be seen. The alpha is not reset first, so the fade runs from its current
    // value: a hidden view left at alpha 1 appears at once on fadeIn.
    void fadeTo(ui::View& view, double alpha, double duration, std::function<void(bool)> completion)
    {
        if (view.isHidden())
            view.setHidden(false);
        // The closure keeps this reference, so the view outlives the call even if its owner lets
        // go. The view must already be held by a Ref.
        auto target = view.shared_from_this();
        ui::View::animate(
            duration, [target, alpha] { target->setAlpha(alpha); }, std::move(completion));
    }

    // Degrees are converted and radians pass through: 90 degrees gives about 1.571.
    double radians(double angle, AngleUnit unit)
    {
        return unit == AngleUnit::degrees ? angle * std::numbers::pi / 180 : angle;
    }

} // namespace

void fadeIn(ui::View& view, double duration, std::function<void(bool)> completion)
{
    fadeTo(view, 1, duration, std::move(completion));
}

void fadeOut(ui::View& view, double duration, std::function<void(bool)> completion)
{
    fadeTo(view, 0, duration, std::move(completion));
}

// The turn is applied before the existing transform, so an existing translation stays as it is: a
// view moved by (10, 0) and given a quarter turn spins in place at (10, 0). The transform is read
// inside the closure, so repeated calls add up.
void rotateByAngle(
    ui::View& view, double angle, AngleUnit unit, bool animated, double duration, std::function<void(bool)> completion)
{
    auto target = view.shared_from_this();
    double turn = radians(angle, unit);
    ui::View::animate(
        animated ? duration : 0, 0, ui::ViewAnimationCurve::Linear,
        [target, turn] { target->setTransform(target->transform().rotated(turn)); }, std::move(completion));
}

// The turn is applied after the existing transform, so it also turns an existing translation: a
// view moved by (10, 0) and given a quarter turn ends up at (0, 10).
void appendRotation(
    ui::View& view, double angle, AngleUnit unit, bool animated, double duration, std::function<void(bool)> completion)
{
    auto target = view.shared_from_this();
    double turn = radians(angle, unit);
    ui::View::animate(
        animated ? duration : 0,
        [target, turn] {
            target->setTransform(target->transform().concatenating(gfx::AffineTransform::makeRotation(turn)));
        },
        std::move(completion));
}

// Factors multiply with the scale already there: scaling by 2 twice gives 4. An existing
// translation is not scaled.
void scaleBy(ui::View& view, double x, double y, bool animated, double duration, std::function<void(bool)> completion)
{
    auto target = view.shared_from_this();
    if (animated) {
        ui::View::animate(
            duration, 0, ui::ViewAnimationCurve::Linear,
            [target, x, y] { target->setTransform(target->transform().scaled(x, y)); }, std::move(completion));
        return;
    }
    target->setTransform(target->transform().scaled(x, y));
    // Here the completion runs before scaleBy returns, so a caller must be ready for it at that
    // point. An empty one is skipped.
    if (completion)
        completion(true);
}

void shake(ui::View& view, ShakeDirection direction, double duration, ShakeAnimationType type,
    std::function<void()> completion)
{
    ui::Transaction::begin();
    auto animation = ui::KeyframeAnimation::create(
        direction == ShakeDirection::horizontal ? "transform.translation.x" : "transform.translation.y");
    switch (type) {
    case ShakeAnimationType::linear:
        animation->setTimingFunction(ui::TimingFunction::linear());
        break;
    case ShakeAnimationType::easeIn:
        animation->setTimingFunction(ui::TimingFunction::easeIn());
        break;
    case ShakeAnimationType::easeOut:
        animation->setTimingFunction(ui::TimingFunction::easeOut());
        break;
    case ShakeAnimationType::easeInOut:
        animation->setTimingFunction(ui::TimingFunction::easeInEaseOut());
        break;
    }
    // Set before the animation is added, because a transaction's completion block covers the
    // animations added after it.
    if (completion)
        ui::Transaction::setCompletionBlock(std::move(completion));
    animation->setDuration(duration);
    // Offsets in points along the chosen axis. The swings shrink from 20 to 5 and the last value
    // is 0, so the view ends where it started.
    animation->setValues({ -20.0, 20.0, -20.0, 20.0, -10.0, 10.0, -5.0, 5.0, 0.0 });
    view.layer().addAnimation(animation, "shake");
    ui::Transaction::commit();
}

ui::View* ancestorView(const ui::View& view, const std::function<bool(ui::View*)>& test)
{
    for (auto* superview = view.superview();; superview = superview->superview()) {
        if (test(superview) || !superview)
            return superview;
    }
}

void fillToSuperview(ui::View& view)
{
    auto* superview = view.superview();
    if (!superview)
        return;
    // The superview's bounds are used, not its frame, because a subview's frame is expressed in
    // the superview's own coordinates.
    view.setFrame(superview->bounds());
    view.setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
}

} // namespace controls::UIViewExtensions
