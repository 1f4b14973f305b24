#include "platform/ui/View.h"

#include <algorithm>

#include "platform/ui/Layer.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

namespace {

    // Shares `delta` among the flexible parts of one axis in proportion to their lengths; equally when they
    // add up to nothing.
    void resizeAxis(double& origin, double& length, double oldSuperLength, double delta, bool flexibleStart,
        bool flexibleLength, bool flexibleEnd)
    {
        int flexibleCount = int(flexibleStart) + int(flexibleLength) + int(flexibleEnd);
        if (!flexibleCount || delta == 0)
            return;
        double startMargin = origin;
        double endMargin = oldSuperLength - origin - length;
        double total
            = (flexibleStart ? startMargin : 0) + (flexibleLength ? length : 0) + (flexibleEnd ? endMargin : 0);
        auto share = [&](double part) { return total != 0 ? delta * part / total : delta / flexibleCount; };
        double originShift = flexibleStart ? share(startMargin) : 0;
        double lengthChange = flexibleLength ? share(length) : 0;
        origin += originShift;
        // A superview shrinking past the margins leaves the view empty rather than inside out.
        length = std::max(0.0, length + lengthChange);
    }

} // namespace

void View::boundsSizeDidChange(gfx::Size oldSize)
{
    if (bounds().size == oldSize || !m_autoresizesSubviews)
        return;
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(gfx::Size oldSuperviewSize)
{
    if (!m_superview || m_autoresizingMask == AutoresizingMask::None)
        return;
    gfx::Size newSuperviewSize = m_superview->bounds().size;
    gfx::Rect frame = this->frame();
    auto mask = m_autoresizingMask;
    resizeAxis(frame.origin.x, frame.size.width, oldSuperviewSize.width,
        newSuperviewSize.width - oldSuperviewSize.width, hasFlag(mask, AutoresizingMask::FlexibleLeftMargin),
        hasFlag(mask, AutoresizingMask::FlexibleWidth), hasFlag(mask, AutoresizingMask::FlexibleRightMargin));
    resizeAxis(frame.origin.y, frame.size.height, oldSuperviewSize.height,
        newSuperviewSize.height - oldSuperviewSize.height, hasFlag(mask, AutoresizingMask::FlexibleTopMargin),
        hasFlag(mask, AutoresizingMask::FlexibleHeight), hasFlag(mask, AutoresizingMask::FlexibleBottomMargin));
    if (frame != this->frame())
        setFrame(frame);
}

void View::setNeedsLayout()
{
    m_layer->setNeedsLayout();
}

void View::layoutIfNeeded()
{
    m_layer->layoutIfNeeded();
}

void View::layoutSubviews()
{
}

void View::layoutSublayersOfLayer(Layer&)
{
    Ref<View> protect = shared_from_this();
    // The screen whose root view this is hears around each layout pass.
    auto controller = m_viewController.lock();
    if (controller)
        controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller)
        controller->viewDidLayoutSubviews();
}

gfx::Size View::intrinsicContentSize() const
{
    return { kNoIntrinsicMetric, kNoIntrinsicMetric };
}

void View::invalidateIntrinsicContentSize()
{
    // Whoever sizes this view from its content does so in its superview's layout.
    if (m_superview)
        m_superview->setNeedsLayout();
    setNeedsLayout();
}

gfx::Size View::sizeThatFits(gfx::Size) const
{
    return bounds().size;
}

void View::sizeToFit()
{
    gfx::Size size = sizeThatFits(bounds().size);
    // Without a transform the top-left corner stays in place; with one the centre does.
    if (transform().isIdentity())
        setFrame({ frame().origin, size });
    else
        setBounds({ bounds().origin, size });
}

} // namespace ui
