#include "controls/UIViewExtensions.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/gestures/GestureRecognizer.h"
#include "platform/ui/screens/ViewController.h"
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

double cornerRadiusValue(double value)
{
    // Far beyond any view, and small enough that a hundredfold stays exact in an integer.
    constexpr double kLargestRadius = 1e12;
    if (!std::isfinite(value))
        return 0;
    value = std::clamp(value, -kLargestRadius, kLargestRadius);
    return std::abs(double(std::int64_t(value * 100)) / 100);
}

void setLayerCornerRadius(ui::View& view, double value)
{
    view.layer().setMasksToBounds(true);
    view.layer().setCornerRadius(cornerRadiusValue(value));
}

double layerCornerRadius(const ui::View& view)
{
    return view.layer().cornerRadius();
}

std::optional<gfx::Color> layerShadowColor(const ui::View& view)
{
    return view.layer().shadowColor();
}
void setLayerShadowColor(ui::View& view, std::optional<gfx::Color> color)
{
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
bool masksToBounds(const ui::View& view)
{
    return view.layer().masksToBounds();
}
void setMasksToBounds(ui::View& view, bool masks)
{
    view.layer().setMasksToBounds(masks);
}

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
        part(frame) = value;
        view.setFrame(frame);
    }

}

void setX(ui::View& view, double value)
{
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

void setSize(ui::View& view, gfx::Size size)
{
    setWidth(view, size.width);
    setHeight(view, size.height);
}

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
    auto context = gfx::BitmapContext::create(view.layer().frame().size, ui::Screen::main().scale());
    if (!context.hasValue())
        return nullptr;
    view.layer().renderInContext(context.value()->context());
    return context.value()->makeImage();
}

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

void addShadow(ui::View& view, gfx::Color color, double radius, gfx::Size offset, double opacity)
{
    auto& layer = view.layer();
    layer.setShadowColor(color);
    layer.setShadowOffset(offset);
    layer.setShadowRadius(radius);
    layer.setShadowOpacity(opacity);
    layer.setMasksToBounds(false);
}

void roundCorners(ui::View& view, gfx::RectCorner corners, double radius)
{
    auto mask = ui::ShapeLayer::create();
    mask->setPath(gfx::Path::roundedRect(view.bounds(), corners, { radius, radius }));
    view.layer().setMask(mask);
}

ui::View* firstResponder(ui::View& view)
{
    std::vector<ui::View*> queue { &view };
    for (size_t index = 0; index < queue.size(); ++index) {
        if (queue[index]->isFirstResponder())
            return queue[index];
        for (auto& subview : queue[index]->subviews())
            queue.push_back(subview.get());
    }
    return nullptr;
}

void addSubviews(ui::View& view, const std::vector<Ref<ui::View>>& subviews)
{
    for (auto& subview : subviews)
        view.addSubview(subview);
}

void removeAllSubviews(ui::View& view)
{
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        subview->removeFromSuperview();
}

void addGestureRecognizers(ui::View& view, const std::vector<Ref<ui::GestureRecognizer>>& recognizers)
{
    for (auto& recognizer : recognizers)
        view.addGestureRecognizer(recognizer);
}

void removeGestureRecognizers(ui::View& view, const std::vector<Ref<ui::GestureRecognizer>>& recognizers)
{
    for (auto& recognizer : recognizers)
        view.removeGestureRecognizer(*recognizer);
}

void removeAllGestureRecognizers(ui::View& view)
{
    auto recognizers = view.gestureRecognizers();
    for (auto& recognizer : recognizers)
        view.removeGestureRecognizer(*recognizer);
}

void fadeIn(ui::View& view, double duration, std::function<void(bool)> completion)
{
    if (view.isHidden())
        view.setHidden(false);
    auto target = view.shared_from_this();
    ui::View::animate(
        duration, [target] { target->setAlpha(1); }, std::move(completion));
}

void fadeOut(ui::View& view, double duration, std::function<void(bool)> completion)
{
    if (view.isHidden())
        view.setHidden(false);
    auto target = view.shared_from_this();
    ui::View::animate(
        duration, [target] { target->setAlpha(0); }, std::move(completion));
}

namespace {

    double radians(double angle, AngleUnit unit)
    {
        return unit == AngleUnit::degrees ? angle * std::numbers::pi / 180 : angle;
    }

} // namespace

void rotateByAngle(
    ui::View& view, double angle, AngleUnit unit, bool animated, double duration, std::function<void(bool)> completion)
{
    auto target = view.shared_from_this();
    double turn = radians(angle, unit);
    ui::View::animate(
        animated ? duration : 0, 0, ui::ViewAnimationCurve::Linear,
        [target, turn] { target->setTransform(target->transform().rotated(turn)); }, std::move(completion));
}

void appendRotation(
    ui::View& view, double angle, AngleUnit unit, bool animated, double duration, std::function<void(bool)> completion)
{
    auto target = view.shared_from_this();
    double turn = radians(angle, unit);
    ui::View::animate(
        animated ? duration : 0, 0, ui::ViewAnimationCurve::EaseInOut,
        [target, turn] {
            target->setTransform(target->transform().concatenating(gfx::AffineTransform::makeRotation(turn)));
        },
        std::move(completion));
}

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
    if (completion)
        ui::Transaction::setCompletionBlock(std::move(completion));
    animation->setDuration(duration);
    animation->setValues({ -20.0, 20.0, -20.0, 20.0, -10.0, 10.0, -5.0, 5.0, 0.0 });
    view.layer().addAnimation(animation, "shake");
    ui::Transaction::commit();
}

} // namespace controls::UIViewExtensions
