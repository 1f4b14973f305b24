/*
 * Draws the teardrop handle of the wheel and the triangular handle of the slider as shape layers
 * whose paths are rebuilt from the view's current bounds. Most setters store a value, mark the
 * view for layout and run that layout before they return, so layoutSubviews turns the fields into
 * frames, paths and strokes. The shared style setters reach the same pass through styleDidChange,
 * which each styled control implements for itself.
 */
#include "controls/WheelColorHandle.h"

#include <cmath>

#include "controls/UIViewExtensions.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/controls/ImageView.h"

namespace controls {

Ref<WheelColorHandle> WheelColorHandle::create(gfx::Rect frame)
{
    return base::makeRef<WheelColorHandle>(frame);
}

Ref<WheelColorHandle> WheelColorHandle::create(gfx::Color color)
{
    auto handle = create(gfx::Rect {});
    handle->setColor(color);
    return handle;
}

WheelColorHandle::WheelColorHandle(gfx::Rect frame)
    : ui::View(frame)
    , WheelControlStylable(3.0)
    , m_handleShape(ui::ShapeLayer::create())
{
    layer().addSublayer(m_handleShape);
}

void WheelColorHandle::relayout()
{
    // layoutIfNeeded acts only on a view already marked, so the mark has to come first.
    setNeedsLayout();
    layoutIfNeeded();
}

void WheelColorHandle::setColor(gfx::Color color)
{
    m_color = color;
    relayout();
}

void WheelColorHandle::setAccessoryView(Ref<ui::View> view)
{
    // Only the accessory's layer is hosted, inside the shape layer; the view never becomes a
    // subview, so m_accessoryView is the reference this handle keeps it by. The old layer must go
    // before that reference is overwritten. Null just clears the accessory.
    if (m_accessoryView)
        m_accessoryView->layer().removeFromSuperlayer();
    m_accessoryView = std::move(view);
    if (m_accessoryView)
        m_handleShape->addSublayer(m_accessoryView->layer().shared_from_this());
    relayout();
}

void WheelColorHandle::setAccessoryImageForTesting(Ref<gfx::Image> image)
{
    auto view = ui::ImageView::create(std::move(image));
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    setAccessoryView(view);
}

void WheelColorHandle::setAccessoryViewEdgeInsets(gfx::EdgeInsets insets)
{
    m_accessoryInsets = insets;
    relayout();
}

void WheelControlStylable::setBorderWidth(double width)
{
    m_borderWidth = width;
    styleDidChange();
}

void WheelControlStylable::setBorderColor(gfx::Color color)
{
    m_borderColor = color;
    styleDidChange();
}

void WheelControlStylable::setShowsShadowForTesting(bool shows)
{
    m_showsShadow = shows;
    styleDidChange();
}

// Uses only the size of the rect, not its origin. The tip is at the bottom middle and the head is
// widest at 0.4031 of the height: for 39 x 49 that is a tip at (19.5, 49) and the widest line at
// about y = 19.75.
gfx::Path WheelColorHandle::makeTeardropPath(gfx::Rect rect)
{
    double w = rect.size.width;
    double h = rect.size.height;
    gfx::Path path;
    path.moveTo({ 0.5 * w, h });
    path.curveTo({ 0.83333 * w, 0.80216 * h }, { w, 0.6032 * h }, { w, 0.4031 * h });
    path.curveTo({ w, 0.18047 * h }, { 0.77614 * w, 0 }, { 0.5 * w, 0 });
    path.curveTo({ 0.22386 * w, 0 }, { 0, 0.18047 * h }, { 0, 0.4031 * h });
    path.curveTo({ 0, 0.60837 * h }, { 0.16667 * w, 0.80733 * h }, { 0.5 * w, h });
    path.closeSubpath();
    return path;
}

void WheelColorHandle::layoutHandleShape()
{
    auto size = bounds().size;
    double b = borderWidth();
    // A stroke straddles its path, so the shape is inset by half the border on each side to keep
    // the outer edge within the bounds. A 42 x 52 handle with border 3 gets the frame (1.5, 1.5,
    // 39, 49).
    double w = size.width - b;
    double h = size.height - b;
    m_handleShape->setFrame({ (size.width - w) / 2, (size.height - h) / 2, w, h });
    m_handleShape->setFillColor(m_color);
    m_handleShape->setStrokeColor(borderColor());
    m_handleShape->setLineWidth(b);
    m_handleShape->setPath(makeTeardropPath({ 0, 0, w, h }));
}

void WheelColorHandle::layoutAccessoryView()
{
    if (!m_accessoryView)
        return;
    double b = borderWidth();
    // Both sides are measured from the width, so the accessory fits the round head above the tip.
    double W = bounds().size.width;
    auto& insets = m_accessoryInsets;
    double height = W - 2 * b - (insets.top + insets.bottom);
    // This frame is in the shape layer's space, which already starts half a border in, so another
    // half makes one full border. With width 42, border 3 and no insets, the accessory is 36 x 36
    // at 1.5, which is 3 from each side of the handle.
    m_accessoryView->layer().setFrame(
        { b / 2 + insets.left, b / 2 + insets.top, W - 2 * b - (insets.left + insets.right), height });
    m_accessoryView->layer().setCornerRadius(height / 2);
    m_accessoryView->layer().setMasksToBounds(true);
}

void WheelColorHandle::updateShadowIfNeeded()
{
    if (showsShadow()) {
        // The offset follows the height (52 gives 6.5), so the shadow is set again at each layout.
        UIViewExtensions::dropShadow(*this, gfx::Color::black(), 0.3, { 0, bounds().size.height * 0.125 }, 4);
    } else {
        layer().setShadowColor(std::nullopt);
        layer().setShadowOpacity(0);
    }
}

void WheelColorHandle::layoutSubviews()
{
    ui::View::layoutSubviews();
    layoutHandleShape();
    layoutAccessoryView();
    updateShadowIfNeeded();
    layer().setMasksToBounds(false);
}

Ref<SliderHandleView> SliderHandleView::create(gfx::Rect frame)
{
    return base::makeRef<SliderHandleView>(frame);
}

SliderHandleView::SliderHandleView(gfx::Rect frame)
    : ui::View(frame)
    , m_handleLayer(ui::ShapeLayer::create())
{
    // The fill is set here and in setHandleColor, because layoutSubviews leaves it alone.
    m_handleLayer->setFillColor(m_handleColor);
    layer().addSublayer(m_handleLayer);
}

void SliderHandleView::setHandleColor(gfx::Color color)
{
    m_handleColor = color;
    m_handleLayer->setFillColor(color);
}

void SliderHandleView::setBorderWidth(double width)
{
    m_borderWidth = width;
    setNeedsLayout();
    layoutIfNeeded();
}

void SliderHandleView::setBorderColor(gfx::Color color)
{
    m_borderColor = color;
    setNeedsLayout();
    layoutIfNeeded();
}

void SliderHandleView::layoutSubviews()
{
    ui::View::layoutSubviews();
    double W = bounds().size.width;
    double H = bounds().size.height;
    double r = H / 10;
    // A triangle pointing up, each corner rounded with radius r (tangent arcs between the edges).
    gfx::Point corners[3] = { { -W / 2, H / 2 }, { 0, -H / 2 }, { W / 2, H / 2 } };
    gfx::Path path;
    path.moveTo({ 0, H / 2 });
    for (int i = 0; i < 3; ++i) {
        auto corner = corners[i];
        auto next = corners[(i + 1) % 3];
        // The path starts in the middle of the base, which lies on the same edge as the last
        // corner, so the first corner is rounded like the others. For a 40 x 40 view r is 4: the
        // line stops at (-16, 20) and curves round (-20, 20) to about (-18.2, 16.4).
        auto previous = i == 0 ? gfx::Point { 0, H / 2 } : corners[i - 1];
        auto toward = [](gfx::Point from, gfx::Point to, double distance) {
            double dx = to.x - from.x;
            double dy = to.y - from.y;
            double length = std::hypot(dx, dy);
            // In an empty view the points coincide, and dividing by the length would give NaN.
            if (length == 0)
                return from;
            return gfx::Point { from.x + dx / length * distance, from.y + dy / length * distance };
        };
        path.lineTo(toward(corner, previous, r));
        path.quadCurveTo(corner, toward(corner, next, r));
    }
    path.closeSubpath();
    m_handleLayer->setPath(path);
    m_handleLayer->setStrokeColor(m_borderColor);
    m_handleLayer->setLineWidth(m_borderWidth);
    // The points are laid out around (0, 0), so an empty bounds rect makes the position the centre
    // of the drawing.
    m_handleLayer->setBounds({ 0, 0, 0, 0 });
    m_handleLayer->setPosition({ W / 2, H / 2 - r / 4 });
}

} // namespace controls
