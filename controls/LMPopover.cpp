#include "controls/LMPopover.h"

#include <cmath>

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"

namespace controls {

std::optional<PopoverType> popoverTypeFromRawValue(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return PopoverType(raw);
}

Ref<LMPopover> LMPopover::create(std::vector<PopoverOption> options, Handler showHandler, Handler dismissHandler)
{
    return base::makeRef<LMPopover>(std::move(options), std::move(showHandler), std::move(dismissHandler));
}

LMPopover::LMPopover(std::vector<PopoverOption> options, Handler showHandler, Handler dismissHandler)
    : ui::View(gfx::Rect {})
    , blackOverlay(ui::Control::create())
{
    setBackgroundColor(gfx::Color::clear());
    blackOverlay->setAccessibilityIdentifier("blackOverlay");
    applyOptions(options);
    didShowHandler = std::move(showHandler);
    didDismissHandler = std::move(dismissHandler);
}

void LMPopover::applyOptions(const std::vector<PopoverOption>& options)
{
    for (auto& option : options) {
        using Kind = PopoverOption::Kind;
        auto number = [&] { return std::get<double>(option.value); };
        auto flag = [&] { return std::get<bool>(option.value); };
        auto color = [&] { return std::get<gfx::Color>(option.value); };
        switch (option.kind) {
        case Kind::arrowSize:
            arrowSize = std::get<gfx::Size>(option.value);
            break;
        case Kind::animationIn:
            animationIn = number();
            break;
        case Kind::animationOut:
            animationOut = number();
            break;
        case Kind::cornerRadius:
            cornerRadius = number();
            break;
        case Kind::sideEdge:
            sideEdge = number();
            break;
        case Kind::blackOverlayColor:
            blackOverlayColor = color();
            break;
        case Kind::overlayBlur:
            overlayBlur = std::get<ui::BlurStyle>(option.value);
            break;
        case Kind::type:
            popoverType = std::get<PopoverType>(option.value);
            break;
        case Kind::color:
            popoverColor = color();
            break;
        case Kind::dismissOnBlackOverlayTap:
            dismissOnBlackOverlayTap = flag();
            break;
        case Kind::showBlackOverlay:
            showBlackOverlay = flag();
            break;
        case Kind::springDamping:
            springDamping = number();
            break;
        case Kind::initialSpringVelocity:
            initialSpringVelocity = number();
            break;
        case Kind::sideOffset:
            sideOffset = number();
            break;
        case Kind::borderColor:
            borderColor = color();
            break;
        }
    }
}

void LMPopover::showAsDialog(Ref<ui::View> contentView)
{
    if (auto* window = ui::Application::shared().keyWindow())
        showAsDialog(std::move(contentView), *window);
}

void LMPopover::showAsDialog(Ref<ui::View> contentView, ui::View& inView)
{
    arrowSize = { 0, 0 };
    auto center = inView.center();
    if (!inView.superview())
        center = { inView.bounds().midX(), inView.bounds().midY() };
    gfx::Point point { center.x, center.y - contentView->frame().size.height / 2 };
    show(std::move(contentView), point, inView);
}

void LMPopover::show(Ref<ui::View> contentView, ui::View& fromView)
{
    if (auto* window = ui::Application::shared().keyWindow())
        show(std::move(contentView), fromView, *window);
}

void LMPopover::show(Ref<ui::View> contentView, ui::View& fromView, ui::View& inView)
{
    auto frame = fromView.frame();
    auto contentHeight = contentView->frame().size.height;
    auto* superview = fromView.superview();
    if (popoverType == PopoverType::automatic) {
        if (superview) {
            auto y = superview->convertPointToView(frame.origin, &inView).y;
            popoverType = y - arrowSize.height - contentHeight >= 0 ? PopoverType::up : PopoverType::down;
        } else {
            popoverType = PopoverType::up;
        }
    }
    gfx::Point point;
    switch (popoverType) {
    case PopoverType::up:
        point = { frame.midX(), frame.minY() + sideOffset };
        break;
    case PopoverType::down:
    case PopoverType::automatic:
        point = { frame.midX(), frame.maxY() - sideOffset };
        break;
    case PopoverType::left:
        point = { frame.minX() - sideOffset, frame.midY() };
        break;
    case PopoverType::right:
        point = { frame.maxX() + sideOffset, frame.midY() };
        break;
    }
    if (superview)
        point = superview->convertPointToView(point, &inView);
    if (popoverType == PopoverType::down || popoverType == PopoverType::automatic) {
        auto containerHeight = inView.frame().size.height;
        if (containerHeight < point.y + contentHeight + arrowSize.height)
            point.y = containerHeight - contentHeight - arrowSize.height - 10;
    }
    removeOverlayDecorations();
    if (highlightFromView)
        addHighlightLayer(fromView, inView);
    m_keepsHighlight = true;
    show(std::move(contentView), point, inView);
}

void LMPopover::show(Ref<ui::View> contentView, gfx::Point point)
{
    if (auto* window = ui::Application::shared().keyWindow())
        show(std::move(contentView), point, *window);
}

void LMPopover::removeOverlayDecorations()
{
    // A reused popover starts from a clean overlay, so it does not dim or blur more strongly each time.
    if (m_blurView) {
        m_blurView->removeFromSuperview();
        m_blurView = nullptr;
    }
    if (m_highlightLayer) {
        m_highlightLayer->removeFromSuperlayer();
        m_highlightLayer = nullptr;
    }
}

void LMPopover::addHighlightLayer(ui::View& view, ui::View& container)
{
    auto* superview = view.superview();
    auto rect = superview ? superview->convertRectToView(view.frame(), &container) : view.frame();
    gfx::Path path = gfx::Path::rect(container.bounds());
    path.addPath(gfx::Path::roundedRect(rect, highlightCornerRadius));
    m_highlightLayer = ui::ShapeLayer::create();
    m_highlightLayer->setPath(path);
    m_highlightLayer->setFillRule(gfx::FillRule::EvenOdd);
    m_highlightLayer->setFillColor(blackOverlayColor);
    blackOverlay->layer().addSublayer(m_highlightLayer);
}

void LMPopover::show(Ref<ui::View> contentView, gfx::Point point, ui::View& inView)
{
    m_dismissing = false;
    if (m_keepsHighlight) {
        if (m_blurView) {
            m_blurView->removeFromSuperview();
            m_blurView = nullptr;
        }
    } else {
        removeOverlayDecorations();
    }
    m_keepsHighlight = false;
    if (dismissOnBlackOverlayTap || showBlackOverlay) {
        blackOverlay->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        blackOverlay->setFrame(inView.bounds());
        blackOverlay->setBackgroundColor(gfx::Color::clear());
        inView.addSubview(blackOverlay);
        if (showBlackOverlay) {
            if (overlayBlur) {
                m_blurView = ui::VisualEffectView::create(*overlayBlur, blackOverlay->bounds());
                m_blurView->setUserInteractionEnabled(false);
                blackOverlay->addSubview(m_blurView);
            } else {
                // Shown from a view with its highlight, the highlight layer does the dimming.
                blackOverlay->setBackgroundColor(highlightFromView ? gfx::Color::clear() : blackOverlayColor);
                blackOverlay->setAlpha(0);
            }
        }
        blackOverlay->removeTarget(this);
        if (dismissOnBlackOverlayTap) {
            blackOverlay->addTarget(
                this, [this](ui::Control&) { dismiss(); }, ui::ControlEvent::TouchUpInside);
        }
    }
    m_containerView = inView.shared_from_this();
    m_contentView = std::move(contentView);
    m_contentView->setBackgroundColor(gfx::Color::clear());
    m_contentView->layer().setCornerRadius(cornerRadius);
    m_contentView->layer().setMasksToBounds(true);
    m_arrowShowPoint = point;
    presentAnimated();
}

void LMPopover::presentAnimated()
{
    setNeedsDisplay();
    auto frame = m_contentView->frame();
    frame.origin = { 0, 0 };
    switch (popoverType) {
    case PopoverType::up:
    case PopoverType::left:
        break;
    case PopoverType::down:
    case PopoverType::automatic:
        frame.origin.y = arrowSize.height;
        break;
    case PopoverType::right:
        frame.origin.x = arrowSize.height;
        break;
    }
    m_contentView->setFrame(frame);
    addSubview(m_contentView);
    if (auto container = m_containerView.lock())
        container->addSubview(shared_from_this());
    computeFrame();
    setTransform(gfx::AffineTransform::makeScale(0, 0));
    if (willShowHandler)
        willShowHandler();
    auto weakSelf = base::weakSelf(this);
    ui::View::animateWithSpring(
        animationIn, 0, springDamping, initialSpringVelocity, [this] { setTransform(gfx::AffineTransform()); },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (self && self->didShowHandler)
                self->didShowHandler();
        });
    auto overlay = blackOverlay;
    ui::View::animate(animationIn / 3, 0, ui::ViewAnimationCurve::Linear, [overlay] { overlay->setAlpha(1); });
}

void LMPopover::computeFrame()
{
    auto content = m_contentView->frame();
    double x = content.origin.x;
    double y = content.origin.y;
    double w = content.size.width;
    double h = content.size.height;
    auto point = *m_arrowShowPoint;
    auto containerRef = m_containerView.lock();
    if (!containerRef)
        return;
    auto& container = *containerRef;
    bool vertical
        = popoverType == PopoverType::up || popoverType == PopoverType::down || popoverType == PopoverType::automatic;
    if (vertical)
        x = point.x - w / 2;
    else
        y = point.y - h / 2;
    double margin = w < container.frame().size.width ? sideEdge : 0;
    double overflow = x + w - container.bounds().size.width;
    if (overflow > 0)
        x -= margin + overflow;
    else if (x < 0)
        x += margin + std::abs(x);
    setTransform(gfx::AffineTransform());
    layer().setAnchorPoint({ 0.5, 0.5 });
    setFrame({ x, y, w, h });
    auto a = container.convertPointToView(point, this);
    // A content of no width has no horizontal arrow position to scale about; its centre stands in.
    double anchorX = w > 0 ? a.x / w : 0.5;
    gfx::Point anchor;
    switch (popoverType) {
    case PopoverType::up:
        y = point.y - h - arrowSize.height;
        anchor = { anchorX, 1 };
        break;
    case PopoverType::down:
    case PopoverType::automatic:
        y = point.y;
        anchor = { anchorX, 0 };
        break;
    case PopoverType::left:
        x = point.x - w - arrowSize.height;
        anchor = { 1, 0.5 };
        break;
    case PopoverType::right:
        x = point.x;
        anchor = { 0, 0.5 };
        break;
    }
    if (arrowSize.width == 0 && arrowSize.height == 0)
        anchor = { 0.5, 0.5 };
    layer().setAnchorPointKeepingPosition(anchor);
    if (vertical)
        h += arrowSize.height;
    else
        w += arrowSize.height;
    setFrame({ x, y, w, h });
}

bool LMPopover::accessibilityPerformEscape()
{
    if (!superview() || m_dismissing || !dismissOnBlackOverlayTap)
        return false;
    dismiss();
    return true;
}

void LMPopover::dismiss()
{
    if (!superview() || m_dismissing)
        return;
    m_dismissing = true;
    if (willDismissHandler)
        willDismissHandler();
    auto self = std::static_pointer_cast<LMPopover>(shared_from_this());
    ui::View::animate(
        animationOut, 0, ui::ViewAnimationCurve::EaseInOut,
        [self] {
            self->setTransform(gfx::AffineTransform::makeScale(0.0001, 0.0001));
            self->blackOverlay->setAlpha(0);
        },
        [self](bool) {
            if (self->m_contentView)
                self->m_contentView->removeFromSuperview();
            self->blackOverlay->removeFromSuperview();
            self->removeFromSuperview();
            self->setTransform(gfx::AffineTransform());
            self->m_dismissing = false;
            if (self->didDismissHandler)
                self->didDismissHandler();
        });
}

std::vector<PopoverOutlineSegment> LMPopover::outline() const
{
    PopoverOutlineInput input;
    input.width = bounds().size.width;
    input.height = bounds().size.height;
    input.arrowWidth = arrowSize.width;
    input.arrowHeight = arrowSize.height;
    input.cornerRadius = cornerRadius;
    input.side = popoverType;
    if (auto container = m_containerView.lock(); m_arrowShowPoint && container) {
        input.arrowX = container->convertPointToView(*m_arrowShowPoint, this).x;
        input.pointX = m_arrowShowPoint->x;
        input.frameX = frame().origin.x;
    }
    return popoverOutline(input);
}

void LMPopover::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    auto path = pathFromOutline(outline(), cornerRadius);
    context.setFillColor(popoverColor);
    context.fillPath(path);
    if (borderColor) {
        context.setStrokeColor(*borderColor);
        context.setLineWidth(1);
        context.strokePath(path);
    }
}

} // namespace controls
