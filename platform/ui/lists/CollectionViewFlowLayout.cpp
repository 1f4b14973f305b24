/*
 * Computes the frames of a collection view's items by packing them greedily into lines, one
 * section after another. The setters store a value and invalidate; prepare() then does all the
 * work in one pass, leaving the attributes in m_sections, the total size in m_contentSize and the
 * bounds it worked with in m_preparedBoundsSize. The attribute queries read only m_sections, so
 * they answer as of the last prepare(). Both scroll directions share one code path, in which width
 * and height swap roles.
 */
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/lists/CollectionView.h"

namespace ui {

namespace {

    // An item waiting in the open line. Its frame can't be computed until the line is closed,
    // because the gap and the line's thickness depend on all the items in it.
    struct Placed {
        IndexPath indexPath;
        gfx::Size size;
    };

} // namespace

Ref<CollectionViewFlowLayout> CollectionViewFlowLayout::create()
{
    return base::makeRef<CollectionViewFlowLayout>();
}

void CollectionViewFlowLayout::setItemSize(gfx::Size size)
{
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setEstimatedItemSize(gfx::Size size)
{
    m_estimatedItemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing)
{
    m_minimumLineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing)
{
    m_minimumInteritemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(gfx::EdgeInsets inset)
{
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction)
{
    m_scrollDirection = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::setLineAlignment(FlowLineAlignment alignment)
{
    m_lineAlignment = alignment;
    invalidateLayout();
}

// Looked up on each call, so a change of delegate is noticed. The result is null without a view,
// and also when the delegate doesn't implement the flow layout interface, since dynamic_cast then
// yields null.
CollectionViewDelegateFlowLayout* CollectionViewFlowLayout::flowDelegate() const
{
    auto* view = collectionView();
    return view ? dynamic_cast<CollectionViewDelegateFlowLayout*>(view->delegate()) : nullptr;
}

// The first source that answers wins: the delegate, then the cell's own size if an estimate is
// set, then m_itemSize. It needs a collection view, which prepare() has checked for before it gets
// here.
gfx::Size CollectionViewFlowLayout::sizeForItem(IndexPath indexPath) const
{
    auto& view = *collectionView();
    if (auto* delegate = flowDelegate()) {
        if (auto size
            = delegate->collectionViewSizeForItem(view, const_cast<CollectionViewFlowLayout&>(*this), indexPath))
            return *size;
    }
    if (m_estimatedItemSize != gfx::Size {})
        return view.preferredSizeForItem(indexPath, m_estimatedItemSize);
    return m_itemSize;
}

void CollectionViewFlowLayout::prepare()
{
    // The old results go first, so a layout without a collection view reports no items instead of
    // stale ones.
    m_sections.clear();
    m_contentSize = {};
    auto* view = collectionView();
    if (!view)
        return;
    auto& self = *this;
    bool vertical = m_scrollDirection == ScrollDirection::Vertical;
    gfx::Size boundsSize = view->bounds().size;
    m_preparedBoundsSize = boundsSize;
    // Lengths along the lines ("across") and in the scrolling direction ("along").
    double crossExtent = vertical ? boundsSize.width : boundsSize.height;
    double along = 0;
    auto* delegate = flowDelegate();
    for (size_t section = 0; section < view->numberOfSections(); ++section) {
        gfx::EdgeInsets inset = m_sectionInset;
        double lineSpacing = m_minimumLineSpacing;
        double itemSpacing = m_minimumInteritemSpacing;
        if (delegate) {
            inset = delegate->collectionViewInsetForSection(*view, self, section).value_or(inset);
            lineSpacing
                = delegate->collectionViewMinimumLineSpacingForSection(*view, self, section).value_or(lineSpacing);
            itemSpacing
                = delegate->collectionViewMinimumInteritemSpacingForSection(*view, self, section).value_or(itemSpacing);
        }
        double crossStart = vertical ? inset.left : inset.top;
        double available = crossExtent - crossStart - (vertical ? inset.right : inset.bottom);
        along += vertical ? inset.top : inset.left;

        std::vector<CollectionViewLayoutAttributes> attributes;
        std::vector<Placed> line;
        double lineLength = 0;
        bool firstLine = true;
        // Closes the open line: places its items, moves along past it and empties it for the next
        // one. Line spacing is added before each line except a section's first, so none trails the
        // last line. A section without items takes up just its insets.
        auto flush = [&] {
            if (line.empty())
                return;
            if (!firstLine)
                along += lineSpacing;
            firstLine = false;
            double thickness = 0;
            double total = 0;
            for (auto& item : line) {
                thickness = std::max(thickness, vertical ? item.size.height : item.size.width);
                total += vertical ? item.size.width : item.size.height;
            }
            // Left-over space goes between the items; a lone item sits in the middle.
            double gap = line.size() > 1 ? std::max(itemSpacing, (available - total) / double(line.size() - 1)) : 0;
            // An item longer than the available length gets a negative shift and sticks out
            // equally at both ends: 340 in 320 starts 10 before crossStart.
            double cross = line.size() == 1 ? crossStart + (available - total) / 2 : crossStart;
            if (m_lineAlignment == FlowLineAlignment::Leading) {
                // The gap of a full line of items as long as the first, whether or not this line is full.
                double first = vertical ? line.front().size.width : line.front().size.height;
                // The largest n for which n items and n - 1 spacings fit. With 320 available,
                // items of 50 and spacing 10, fit is floor(330 / 60) = 5 and the gap (320 - 250) /
                // 4 = 17.5, which a last line of two items then uses as well. The lower bound of 1
                // covers a first item longer than the line, and testing fit > 1 avoids a division
                // by zero.
                double fit = std::max(1.0, std::floor((available + itemSpacing) / (first + itemSpacing)));
                gap = fit > 1 ? std::max(itemSpacing, (available - fit * first) / (fit - 1)) : itemSpacing;
                cross = crossStart;
            }
            for (auto& item : line) {
                double length = vertical ? item.size.width : item.size.height;
                double depth = vertical ? item.size.height : item.size.width;
                double offset = along + (thickness - depth) / 2;
                gfx::Rect frame = vertical ? gfx::Rect(cross, offset, item.size.width, item.size.height)
                                           : gfx::Rect(offset, cross, item.size.width, item.size.height);
                CollectionViewLayoutAttributes placed;
                placed.indexPath = item.indexPath;
                placed.frame = frame;
                attributes.push_back(placed);
                cross += length + gap;
            }
            along += thickness;
            line.clear();
            lineLength = 0;
        };
        size_t count = view->numberOfItems(section);
        for (size_t item = 0; item < count; ++item) {
            IndexPath indexPath { section, item };
            gfx::Size size = sizeForItem(indexPath);
            double length = vertical ? size.width : size.height;
            // The first item of a line is accepted whatever its length, so an oversized one gets
            // its own line. The small tolerance keeps rounding in the sums from breaking a line
            // whose items fit exactly.
            if (!line.empty() && lineLength + itemSpacing + length > available + 1e-9)
                flush();
            lineLength += (line.empty() ? 0 : itemSpacing) + length;
            line.push_back({ indexPath, size });
        }
        // The loop closes a line only when the next item doesn't fit, so the section's last line
        // is still open here.
        flush();
        along += vertical ? inset.bottom : inset.right;
        // Pushed for an empty section too, so that an index into m_sections is the section number,
        // as layoutAttributesForItem relies on.
        m_sections.push_back(std::move(attributes));
    }
    m_contentSize = vertical ? gfx::Size { boundsSize.width, along } : gfx::Size { along, boundsSize.height };
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElements(gfx::Rect rect) const
{
    std::vector<CollectionViewLayoutAttributes> result;
    for (auto& section : m_sections) {
        for (auto& attributes : section) {
            if (attributes.frame.intersects(rect))
                result.push_back(attributes);
        }
    }
    return result;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(
    IndexPath indexPath) const
{
    // Each section keeps its items in order.
    if (indexPath.section >= m_sections.size() || indexPath.item >= m_sections[indexPath.section].size())
        return std::nullopt;
    return m_sections[indexPath.section][indexPath.item];
}

// Scrolling moves only the origin of the bounds and needs no new pass. Neither does a new length
// in the scrolling direction, because prepare() breaks and spaces lines by the cross length alone.
bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(gfx::Rect newBounds) const
{
    if (m_scrollDirection == ScrollDirection::Vertical)
        return newBounds.width() != m_preparedBoundsSize.width;
    return newBounds.height() != m_preparedBoundsSize.height;
}

} // namespace ui
