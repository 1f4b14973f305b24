/*
 * Keeps a cell's content view and background filling its bounds and works out the size its content
 * would like. Selection and highlight are only recorded here; a subclass overrides the setters to
 * change its looks.
 */
#include "platform/ui/lists/CollectionViewCell.h"

#include <algorithm>

#include "platform/ui/HeldSubview.h"

namespace ui {

CollectionViewCell::CollectionViewCell(gfx::Rect frame)
    : View(frame)
    , m_contentView(View::create({ { 0, 0 }, frame.size }))
{
    m_contentView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    addSubview(m_contentView);
}

void CollectionViewCell::setBackgroundView(Ref<View> view)
{
    replaceHeldBackdrop(*this, m_backgroundView, std::move(view), 0);
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

gfx::Size CollectionViewCell::preferredLayoutSize(gfx::Size estimated) const
{
    const auto& subviews = m_contentView->subviews();
    if (subviews.empty())
        return estimated;
    // Starts as null, not as a zero rectangle at the origin, which could pull the minimum edges to
    // 0 and lose the margin.
    gfx::Rect content = gfx::Rect::null();
    for (auto& subview : subviews) {
        gfx::Size natural = subview->intrinsicContentSize();
        gfx::Size size = subview->frame().size;
        // A negative natural size means the view has none on that axis, so its frame's size is
        // used.
        if (natural.width >= 0)
            size.width = natural.width;
        if (natural.height >= 0)
            size.height = natural.height;
        content = content.unionWith({ subview->frame().origin, size });
    }
    // A subview at (10, 8) measuring 100 by 20 ends at (110, 28), giving 120 by 36. Negative
    // origins add no margin.
    return { content.maxX() + std::max(0.0, content.minX()), content.maxY() + std::max(0.0, content.minY()) };
}

void CollectionViewCell::layoutSubviews()
{
    gfx::Rect b { { 0, 0 }, bounds().size };
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
}

} // namespace ui
