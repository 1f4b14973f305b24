/*
 * Shows a content view in a bubble whose arrow points at a spot, or as a centred dialog without an
 * arrow, above an overlay that can dim, blur and catch taps. The show overloads narrow down to the
 * one taking a point in the container's coordinates, which prepares the overlay and hands over to
 * presentAnimated and computeFrame. The side, arrow size and arrow point are shared state:
 * placement, the scaling anchor and the drawn outline read the same values, so they must be set
 * before presenting. dismiss reverses the showing and leaves the object ready to be shown again.
 */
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
    // Keeps the cast below within 0 to 4; -1 and 5 both give none.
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
    , m_blackOverlay(ui::Control::create())
{
    setBackgroundColor(gfx::Color::clear());
    m_blackOverlay->setAccessibilityIdentifier("blackOverlay");
    applyOptions(options);
    m_didShowHandler = std::move(showHandler);
    m_didDismissHandler = std::move(dismissHandler);
}

// Applies the options in list order through the setters. Each kind must carry the value type its
// case reads, since std::get throws on a mismatch.
void LMPopover::applyOptions(const std::vector<PopoverOption>& options)
{
    for (auto& option : options) {
        using Kind = PopoverOption::Kind;
        // These readers run inside the matching case, so a value is not read as a type that its
        // kind does not hold.
        auto number = [&] { return std::get<double>(option.value); };
        auto flag = [&] { return std::get<bool>(option.value); };
        auto color = [&] { return std::get<gfx::Color>(option.value); };
        switch (option.kind) {
        case Kind::arrowSize:
            setArrowSize(std::get<gfx::Size>(option.value));
            break;
        case Kind::animationIn:
            setAnimationIn(number());
            break;
        case Kind::animationOut:
            setAnimationOut(number());
            break;
        case Kind::cornerRadius:
            setCornerRadius(number());
            break;
        case Kind::sideEdge:
            setSideEdge(number());
            break;
        case Kind::blackOverlayColor:
            setBlackOverlayColor(color());
            break;
        case Kind::overlayBlur:
            setOverlayBlur(std::get<ui::BlurStyle>(option.value));
            break;
        case Kind::type:
            setPopoverType(std::get<PopoverType>(option.value));
            break;
        case Kind::color:
            // This kind accepts two value types: a dynamic colour, tried first, or a plain one.
            if (auto* dynamic = std::get_if<ui::DynamicColor>(&option.value))
                setPopoverColor(*dynamic);
            else
                setPopoverColor(color());
            break;
        case Kind::dismissOnBlackOverlayTap:
            setDismissOnBlackOverlayTap(flag());
            break;
        case Kind::showBlackOverlay:
            setShowBlackOverlay(flag());
            break;
        case Kind::springDamping:
            setSpringDamping(number());
            break;
        case Kind::initialSpringVelocity:
            setInitialSpringVelocity(number());
            break;
        case Kind::sideOffset:
            setSideOffset(number());
            break;
        case Kind::borderColor:
            setBorderColor(color());
            break;
        }
    }
}

// Without a key window nothing is shown and no handler runs.
void LMPopover::showAsDialog(Ref<ui::View> contentView)
{
    if (auto* window = ui::Application::shared().keyWindow())
        showAsDialog(std::move(contentView), *window);
}

void LMPopover::showAsDialog(Ref<ui::View> contentView, ui::View& inView)
{
    // With no arrow, computeFrame scales the dialog from its centre. The size stays zero for later
    // showings until it is set again.
    m_arrowSize = { 0, 0 };
    auto center = inView.center();
    if (!inView.superview())
        center = { inView.bounds().midX(), inView.bounds().midY() };
    // The point is the middle of the content's top edge, as the down side expects: with a centre
    // at 400 and content 200 high it is 300, so the content spans 300 to 500.
    gfx::Point point { center.x, center.y - contentView->frame().size.height / 2 };
    show(std::move(contentView), point, inView);
}

void LMPopover::show(Ref<ui::View> contentView, ui::View& fromView)
{
    if (auto* window = ui::Application::shared().keyWindow())
        show(std::move(contentView), fromView, *window);
}

// Turns the source view into an arrow point on one of its edges, in the container's coordinates,
// then continues with the point overload.
void LMPopover::show(Ref<ui::View> contentView, ui::View& fromView, ui::View& inView)
{
    auto frame = fromView.frame();
    auto contentHeight = contentView->frame().size.height;
    auto* superview = fromView.superview();
    if (m_popoverType == PopoverType::automatic) {
        if (superview) {
            auto y = superview->convertPointToView(frame.origin, &inView).y;
            // Up wins when arrow and content fit above the view. With the view at 150, an arrow of
            // 10 and content of 120, 20 remains, so up; content of 160 gives -20, so down. The
            // choice is stored because placement, content offset and outline all read it.
            m_popoverType = y - m_arrowSize.height - contentHeight >= 0 ? PopoverType::up : PopoverType::down;
        } else {
            m_popoverType = PopoverType::up;
        }
    }
    gfx::Point point;
    switch (m_popoverType) {
    case PopoverType::up:
        // A positive side offset moves the point into the view for up and down, but away from the
        // view for left and right.
        point = { frame.midX(), frame.minY() + m_sideOffset };
        break;
    case PopoverType::down:
    case PopoverType::automatic:
        point = { frame.midX(), frame.maxY() - m_sideOffset };
        break;
    case PopoverType::left:
        point = { frame.minX() - m_sideOffset, frame.midY() };
        break;
    case PopoverType::right:
        point = { frame.maxX() + m_sideOffset, frame.midY() };
        break;
    }
    // The frame is in the superview's coordinates, so the point must be converted from there.
    if (superview)
        point = superview->convertPointToView(point, &inView);
    if (m_popoverType == PopoverType::down || m_popoverType == PopoverType::automatic) {
        auto containerHeight = inView.frame().size.height;
        // Pulls a popover that would pass the container's bottom back up, ending 10 above it. In a
        // container of 800, a point at 700 with content 150 and arrow 10 would reach 860, so the
        // point becomes 630 and the bottom 790.
        if (containerHeight < point.y + contentHeight + m_arrowSize.height)
            point.y = containerHeight - contentHeight - m_arrowSize.height - 10;
    }
    removeOverlayDecorations();
    if (m_highlightFromView)
        addHighlightLayer(fromView, inView);
    // Tells the point overload to spare the highlight layer just added; it clears the flag again,
    // so this holds for one showing.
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

// Dims the container except for a hole over the view. Under the even-odd rule, a point inside both
// the outer rectangle and the rounded one is enclosed twice and stays unfilled.
void LMPopover::addHighlightLayer(ui::View& view, ui::View& container)
{
    auto* superview = view.superview();
    auto rect = superview ? superview->convertRectToView(view.frame(), &container) : view.frame();
    gfx::Path path = gfx::Path::rect(container.bounds());
    path.addPath(gfx::Path::roundedRect(rect, m_highlightCornerRadius));
    m_highlightLayer = ui::ShapeLayer::create();
    m_highlightLayer->setPath(path);
    m_highlightLayer->setFillRule(gfx::FillRule::EvenOdd);
    m_highlightLayer->setFillColor(m_blackOverlayColor);
    m_blackOverlay->layer().addSublayer(m_highlightLayer);
}

void LMPopover::show(Ref<ui::View> contentView, gfx::Point point, ui::View& inView)
{
    // dismiss does nothing while this is set, so a new showing must clear it.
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
    // The overlay is also needed, fully clear, when it has to catch taps without dimming.
    if (m_dismissOnBlackOverlayTap || m_showBlackOverlay) {
        m_blackOverlay->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        m_blackOverlay->setFrame(inView.bounds());
        m_blackOverlay->setBackgroundColor(gfx::Color::clear());
        inView.addSubview(m_blackOverlay);
        if (m_showBlackOverlay) {
            if (m_overlayBlur) {
                m_blurView = ui::VisualEffectView::create(*m_overlayBlur, m_blackOverlay->bounds());
                // Lets taps through to the overlay control beneath, which handles dismissal.
                m_blurView->setUserInteractionEnabled(false);
                m_blackOverlay->addSubview(m_blurView);
            } else {
                // Shown from a view with its highlight, the highlight layer does the dimming.
                m_blackOverlay->setBackgroundColor(m_highlightFromView ? gfx::Color::clear() : m_blackOverlayColor);
                // Starting point of the fade to 1 in presentAnimated.
                m_blackOverlay->setAlpha(0);
            }
        }
        // The overlay is reused, so the earlier target goes first; otherwise handlers would pile
        // up, or remain after tap dismissal was turned off.
        m_blackOverlay->removeTarget(this);
        if (m_dismissOnBlackOverlayTap) {
            m_blackOverlay->addTarget(
                this, [this](ui::Control&) { dismiss(); }, ui::ControlEvent::TouchUpInside);
        }
    }
    // Held weakly, because the container owns the popover as its subview; users of it must lock
    // and check.
    m_containerView = inView.shared_from_this();
    m_contentView = std::move(contentView);
    // The body colour comes from draw, so the content must be clear for it to show through.
    m_contentView->setBackgroundColor(gfx::Color::clear());
    m_contentView->layer().setCornerRadius(m_cornerRadius);
    m_contentView->layer().setMasksToBounds(true);
    m_arrowShowPoint = point;
    presentAnimated();
}

// Places the content beside the arrow, positions the popover and springs it up from nothing. It
// must join the container before computeFrame, which converts points between the two.
void LMPopover::presentAnimated()
{
    setNeedsDisplay();
    auto frame = m_contentView->frame();
    frame.origin = { 0, 0 };
    switch (m_popoverType) {
    case PopoverType::up:
    case PopoverType::left:
        break;
    case PopoverType::down:
    case PopoverType::automatic:
        // Leaves room for an arrow on the top edge; for up and left the arrow lies past the
        // content, so the origin stays zero.
        frame.origin.y = m_arrowSize.height;
        break;
    case PopoverType::right:
        frame.origin.x = m_arrowSize.height;
        break;
    }
    m_contentView->setFrame(frame);
    addSubview(m_contentView);
    if (auto container = m_containerView.lock())
        container->addSubview(shared_from_this());
    computeFrame();
    setTransform(gfx::AffineTransform::makeScale(0, 0));
    if (m_willShowHandler)
        m_willShowHandler();
    // The completion does not keep the popover alive, and skips the handler if it has gone.
    auto weakSelf = base::weakSelf(this);
    ui::View::animateWithSpring(
        m_animationIn, 0, m_springDamping, m_initialSpringVelocity, [this] { setTransform(gfx::AffineTransform()); },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (self && self->m_didShowHandler)
                self->m_didShowHandler();
        });
    auto overlay = m_blackOverlay;
    // The overlay fades in over a third of the popover's time: 0.2 seconds for 0.6.
    ui::View::animate(m_animationIn / 3, 0, ui::ViewAnimationCurve::Linear, [overlay] { overlay->setAlpha(1); });
}

// Works in two passes: it frames the bare content to find where the arrow point falls along its
// width, then sets the final frame with the arrow's room added. Needs the arrow point set, and
// leaves the frame alone if the container is gone.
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
    bool vertical = m_popoverType == PopoverType::up || m_popoverType == PopoverType::down
        || m_popoverType == PopoverType::automatic;
    if (vertical)
        x = point.x - w / 2;
    else
        y = point.y - h / 2;
    // Content as wide as the container gets no margin. Otherwise, with width 200, point 350,
    // container 375 and side edge 20, x starts at 250, overflows by 75 and becomes 155, so the
    // right edge lies 20 inside. For left and right, x is replaced further down.
    double margin = w < container.frame().size.width ? m_sideEdge : 0;
    double overflow = x + w - container.bounds().size.width;
    if (overflow > 0)
        x -= margin + overflow;
    else if (x < 0)
        x += margin + std::abs(x);
    // A frame depends on transform and anchor, so both are reset before it is set.
    setTransform(gfx::AffineTransform());
    layer().setAnchorPoint({ 0.5, 0.5 });
    setFrame({ x, y, w, h });
    // Needs the frame just set. In the example above, 350 becomes 195 and the anchor 0.975, so
    // scaling grows out of the arrow tip.
    auto a = container.convertPointToView(point, this);
    // A content of no width has no horizontal arrow position to scale about; its centre stands in.
    double anchorX = w > 0 ? a.x / w : 0.5;
    gfx::Point anchor;
    switch (m_popoverType) {
    case PopoverType::up:
        y = point.y - h - m_arrowSize.height;
        anchor = { anchorX, 1 };
        break;
    case PopoverType::down:
    case PopoverType::automatic:
        y = point.y;
        anchor = { anchorX, 0 };
        break;
    case PopoverType::left:
        x = point.x - w - m_arrowSize.height;
        anchor = { 1, 0.5 };
        break;
    case PopoverType::right:
        x = point.x;
        anchor = { 0, 0.5 };
        break;
    }
    if (m_arrowSize.width == 0 && m_arrowSize.height == 0)
        anchor = { 0.5, 0.5 };
    layer().setAnchorPointKeepingPosition(anchor);
    // The arrow's height is how far it sticks out, so it widens left and right popovers too. For
    // up, a point at 400 with content 100 and arrow 10 gives y 290 and height 110, ending exactly
    // at the point.
    if (vertical)
        h += m_arrowSize.height;
    else
        w += m_arrowSize.height;
    setFrame({ x, y, w, h });
}

// Follows the same permission as an overlay tap, and returns true just when it has begun a
// dismissal.
bool LMPopover::accessibilityPerformEscape()
{
    if (!superview() || m_dismissing || !m_dismissOnBlackOverlayTap)
        return false;
    dismiss();
    return true;
}

void LMPopover::dismiss()
{
    if (!superview() || m_dismissing)
        return;
    m_dismissing = true;
    if (m_willDismissHandler)
        m_willDismissHandler();
    // The strong reference keeps the popover alive until the completion has run, even after the
    // container lets go of it.
    auto self = std::static_pointer_cast<LMPopover>(shared_from_this());
    ui::View::animate(
        m_animationOut, 0, ui::ViewAnimationCurve::EaseInOut,
        [self] {
            // Just above zero, so the matrix still has an inverse, yet 300 points shrink to 0.03.
            self->setTransform(gfx::AffineTransform::makeScale(0.0001, 0.0001));
            self->m_blackOverlay->setAlpha(0);
        },
        [self](bool) {
            if (self->m_contentView)
                self->m_contentView->removeFromSuperview();
            self->m_blackOverlay->removeFromSuperview();
            self->removeFromSuperview();
            self->setTransform(gfx::AffineTransform());
            self->m_dismissing = false;
            // Runs last, with the views removed and the state reset, so the handler may show this
            // popover again.
            if (self->m_didDismissHandler)
                self->m_didDismissHandler();
        });
}

std::vector<PopoverOutlineSegment> LMPopover::outline() const
{
    PopoverOutlineInput input;
    input.width = bounds().size.width;
    input.height = bounds().size.height;
    input.arrowWidth = m_arrowSize.width;
    input.arrowHeight = m_arrowSize.height;
    input.cornerRadius = m_cornerRadius;
    input.side = m_popoverType;
    // Without a container or a point, the arrow fields keep their defaults. arrowX is in the
    // popover's own coordinates, while pointX and frameX are in the container's.
    if (auto container = m_containerView.lock(); m_arrowShowPoint && container) {
        input.arrowX = container->convertPointToView(*m_arrowShowPoint, this).x;
        input.pointX = m_arrowShowPoint->x;
        input.frameX = frame().origin.x;
    }
    return popoverOutline(input);
}

void LMPopover::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    auto path = pathFromOutline(outline(), m_cornerRadius);
    // The colour is resolved at each drawing, so a dynamic colour can change with the next redraw.
    context.setFillColor(m_popoverColor.resolved());
    context.fillPath(path);
    // Stroked after the fill, which would otherwise cover the inner half of the line.
    if (m_borderColor) {
        context.setStrokeColor(*m_borderColor);
        context.setLineWidth(1);
        context.strokePath(path);
    }
}

} // namespace controls
