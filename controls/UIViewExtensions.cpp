#include "controls/UIViewExtensions.h"

#include <cmath>
#include <limits>

#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/animation/KeyframeAnimation.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Screen.h"

namespace controls::UIViewExtensions {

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
