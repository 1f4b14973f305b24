/*
 * Places the visible arranged views one after another along the axis, and reports the size they
 * need together. The arranged list is kept apart from the subviews: inserting also adds the view
 * as a subview, and a subview that leaves the hierarchy is dropped from the list. Layout and
 * intrinsic size both start from visibleArranged and naturalSize, so they agree on which views
 * count and how big they are. Changes only mark the layout as stale; layoutSubviews does the
 * placing.
 */
#include "platform/ui/controls/StackView.h"

#include <algorithm>

namespace ui {

Ref<StackView> StackView::create(std::vector<Ref<View>> arranged, gfx::Rect frame)
{
    auto stack = base::makeRef<StackView>(frame);
    for (auto& view : arranged)
        stack->addArrangedSubview(std::move(view));
    return stack;
}

StackView::StackView(gfx::Rect frame)
    : View(frame)
{
}

void StackView::addArrangedSubview(Ref<View> view)
{
    insertArrangedSubview(std::move(view), m_arranged.size());
}

void StackView::insertArrangedSubview(Ref<View> view, size_t index)
{
    if (!view)
        return;
    // A view already arranged is moved, so it is listed once. Taking it out shifts the later
    // places down, hence the decrement: in A, B, C, inserting A at 2 gives B, A, C, still ahead of
    // the view that was at 2.
    auto existing = std::find(m_arranged.begin(), m_arranged.end(), view);
    if (existing != m_arranged.end()) {
        size_t current = size_t(existing - m_arranged.begin());
        m_arranged.erase(existing);
        if (current < index)
            --index;
    }
    index = std::min(index, m_arranged.size());
    m_arranged.insert(m_arranged.begin() + long(index), view);
    // A view taken out by removeArrangedSubview is still a subview, and then only needs listing
    // again.
    if (view->superview() != this)
        addSubview(view);
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void StackView::removeArrangedSubview(const View& view)
{
    std::erase_if(m_arranged, [&](const Ref<View>& candidate) { return candidate.get() == &view; });
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void StackView::willRemoveSubview(View& view)
{
    View::willRemoveSubview(view);
    // A view taken out of the hierarchy is no longer arranged.
    std::erase_if(m_arranged, [&](const Ref<View>& candidate) { return candidate.get() == &view; });
    setNeedsLayout();
}

void StackView::setAxis(StackAxis axis)
{
    m_axis = axis;
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void StackView::setDistribution(StackDistribution distribution)
{
    m_distribution = distribution;
    // The intrinsic size does not depend on the distribution, so only the layout is stale.
    setNeedsLayout();
}

void StackView::setAlignment(StackAlignment alignment)
{
    m_alignment = alignment;
    setNeedsLayout();
}

void StackView::setSpacing(double spacing)
{
    m_spacing = spacing;
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

gfx::Size StackView::naturalSize(const View& view) const
{
    gfx::Size intrinsic = view.intrinsicContentSize();
    gfx::Size current = view.bounds().size;
    // Width and height are chosen separately. Zero is a real size; only a negative one counts as
    // none.
    return { intrinsic.width >= 0 ? intrinsic.width : current.width,
        intrinsic.height >= 0 ? intrinsic.height : current.height };
}

std::vector<View*> StackView::visibleArranged() const
{
    std::vector<View*> result;
    for (auto& view : m_arranged) {
        if (!view->isHidden())
            result.push_back(view.get());
    }
    return result;
}

void StackView::layoutSubviews()
{
    auto views = visibleArranged();
    if (views.empty())
        return;
    bool horizontal = m_axis == StackAxis::Horizontal;
    gfx::Rect b = bounds();
    double available = horizontal ? b.width() : b.height();
    double across = horizontal ? b.height() : b.width();
    size_t count = views.size();
    // The early return above guarantees a count of at least one, so the unsigned subtraction
    // cannot wrap.
    double gaps = m_spacing * double(count - 1);

    std::vector<double> lengths;
    double naturalTotal = 0;
    for (auto* view : views) {
        gfx::Size natural = naturalSize(*view);
        lengths.push_back(horizontal ? natural.width : natural.height);
        naturalTotal += lengths.back();
    }
    double spacing = m_spacing;
    switch (m_distribution) {
    case StackDistribution::Fill:
        // In 300 points with spacing 10, natural lengths 50, 60 and 70 leave the last view 70 +
        // 300 - 20 - 180 = 170. It shrinks to zero at the least, after which the row runs past the
        // bounds.
        lengths.back() = std::max(0.0, lengths.back() + available - gaps - naturalTotal);
        break;
    case StackDistribution::FillEqually:
        std::fill(lengths.begin(), lengths.end(), std::max(0.0, (available - gaps) / double(count)));
        break;
    case StackDistribution::FillProportionally:
        // With the same numbers the first view gets 50 * 280 / 180, about 78. When every natural
        // length is zero there is no proportion to keep, so the views share equally.
        for (auto& length : lengths)
            length = naturalTotal > 0 ? length * std::max(0.0, available - gaps) / naturalTotal
                                      : (available - gaps) / double(count);
        break;
    case StackDistribution::EqualSpacing:
        // The set spacing is a minimum: 300 points with 180 taken by three views gives gaps of 60.
        // A single view has no gap to divide by and keeps its natural length at the start.
        if (count > 1)
            spacing = std::max(m_spacing, (available - naturalTotal) / double(count - 1));
        break;
    }

    double position = horizontal ? b.minX() : b.minY();
    for (size_t i = 0; i < count; ++i) {
        View& view = *views[i];
        gfx::Size natural = naturalSize(view);
        double thickness = horizontal ? natural.height : natural.width;
        double start = horizontal ? b.minY() : b.minX();
        switch (m_alignment) {
        case StackAlignment::Fill:
            thickness = across;
            break;
        case StackAlignment::Leading:
            break;
        case StackAlignment::Center:
            // A view 40 thick in 100 across starts 30 in; one thicker than the stack sticks out
            // equally on both sides.
            start += (across - thickness) / 2;
            break;
        case StackAlignment::Trailing:
            start += across - thickness;
            break;
        }
        if (horizontal)
            view.setFrame({ position, start, lengths[i], thickness });
        else
            view.setFrame({ start, position, thickness, lengths[i] });
        position += lengths[i] + spacing;
    }
}

gfx::Size StackView::intrinsicContentSize() const
{
    auto views = visibleArranged();
    if (views.empty())
        return { 0, 0 };
    bool horizontal = m_axis == StackAxis::Horizontal;
    double along = m_spacing * double(views.size() - 1);
    double across = 0;
    for (auto* view : views) {
        gfx::Size natural = naturalSize(*view);
        along += horizontal ? natural.width : natural.height;
        across = std::max(across, horizontal ? natural.height : natural.width);
    }
    return horizontal ? gfx::Size { along, across } : gfx::Size { across, along };
}

} // namespace ui
