/*
 * Places collection view items into columns and answers queries from the stored result. prepare
 * does the computing: it walks the sections from top to bottom, asks the delegate for column
 * counts and item sizes, and keeps the item frames, section frames and total size that the query
 * methods only read. Changing the delegate, spacing or insets invalidates the layout, and the
 * stored frames stay as they were until prepare runs again.
 */
#include "platform/kit/WaterfallLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/lists/CollectionView.h"

namespace kit {

Ref<WaterfallLayout> WaterfallLayout::create()
{
    return base::makeRef<WaterfallLayout>();
}

void WaterfallLayout::setDelegate(WaterfallLayoutDelegate* delegate)
{
    m_delegate = delegate;
    invalidateLayout();
}

void WaterfallLayout::setMinimumColumnSpacing(double spacing)
{
    m_columnSpacing = spacing;
    invalidateLayout();
}

void WaterfallLayout::setMinimumInteritemSpacing(double spacing)
{
    m_itemSpacing = spacing;
    invalidateLayout();
}

void WaterfallLayout::setSectionInset(gfx::EdgeInsets inset)
{
    m_sectionInset = inset;
    invalidateLayout();
}

WaterfallLayoutDelegate* WaterfallLayout::activeDelegate() const
{
    if (m_delegate)
        return m_delegate;
    // The cast gives null when the view's delegate does not implement this interface; prepare then
    // uses m_columnCount and gives the items no height.
    auto* view = collectionView();
    return view ? dynamic_cast<WaterfallLayoutDelegate*>(view->delegate()) : nullptr;
}

double WaterfallLayout::columnWidth(size_t section) const
{
    return section < m_sections.size() ? m_sections[section].columnWidth : 0;
}

void WaterfallLayout::prepare()
{
    // Cleared before the early return, so a layout without a view reports no items and an empty
    // content size.
    m_sections.clear();
    m_contentSize = {};
    auto* view = collectionView();
    if (!view)
        return;
    double width = view->bounds().width();
    m_preparedWidth = width;
    auto* delegate = activeDelegate();
    auto& self = *this;
    double top = 0;
    size_t sectionCount = view->numberOfSections();
    m_sections.resize(sectionCount);
    for (size_t section = 0; section < sectionCount; ++section) {
        Section& placed = m_sections[section];
        size_t columns = delegate ? delegate->collectionViewColumnCountForSection(*view, self, section) : m_columnCount;
        columns = std::max<size_t>(columns, 1);
        double available = width - m_sectionInset.left - m_sectionInset.right;
        // There is one gap fewer than there are columns: width 320 without insets, with 3 columns
        // and a spacing of 10, gives (320 - 20) / 3 = 100. Insets wider than the view give 0
        // rather than a negative width.
        double columnWidth = std::max(0.0, (available - m_columnSpacing * double(columns - 1)) / double(columns));
        placed.columnWidth = columnWidth;
        double sectionTop = top + m_sectionInset.top;
        // Each entry is the y in content coordinates where that column's next item goes, not a
        // height counted from zero.
        std::vector<double> heights(columns, sectionTop);
        size_t count = view->numberOfItems(section);
        placed.items.reserve(count);
        for (size_t item = 0; item < count; ++item) {
            ui::IndexPath indexPath { section, item };
            gfx::Size size = delegate ? delegate->collectionViewSizeForItem(*view, self, indexPath) : gfx::Size {};
            // A size of 200 x 300 in a column 100 wide becomes 150 high. A width of zero or less,
            // or a result that is negative or not finite, gives height 0, so one bad size cannot
            // upset the positions of later items.
            double height = size.width > 0 ? size.height * columnWidth / size.width : 0;
            if (!std::isfinite(height) || height < 0)
                height = 0;
            // The first of the shortest columns.
            size_t column = size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
            double x = m_sectionInset.left + double(column) * (columnWidth + m_columnSpacing);
            ui::CollectionViewLayoutAttributes attributes;
            attributes.indexPath = indexPath;
            attributes.frame = { x, heights[column], columnWidth, height };
            placed.items.push_back(attributes);
            heights[column] += height + m_itemSpacing;
        }
        // Starting from the section's top makes a section without items exactly as high as its two
        // vertical insets.
        double bottom = sectionTop;
        for (size_t column = 0; column < columns; ++column) {
            // A column's height counts the spacing after its last item, which is not part of the section.
            bool used = heights[column] > sectionTop;
            bottom = std::max(bottom, used ? heights[column] - m_itemSpacing : sectionTop);
        }
        placed.frame = { 0, top, width, bottom + m_sectionInset.bottom - top };
        top = bottom + m_sectionInset.bottom;
    }
    m_contentSize = { width, top };
}

std::vector<ui::CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForElements(gfx::Rect rect) const
{
    std::vector<ui::CollectionViewLayoutAttributes> result;
    for (auto& section : m_sections) {
        // Whole sections outside the rectangle are skipped here, without testing their items one
        // by one.
        if (section.frame.maxY() < rect.minY() || section.frame.minY() > rect.maxY())
            continue;
        for (auto& attributes : section.items) {
            if (attributes.frame.intersects(rect))
                result.push_back(attributes);
        }
    }
    return result;
}

std::optional<ui::CollectionViewLayoutAttributes> WaterfallLayout::layoutAttributesForItem(
    ui::IndexPath indexPath) const
{
    if (indexPath.section >= m_sections.size() || indexPath.item >= m_sections[indexPath.section].items.size())
        return std::nullopt;
    return m_sections[indexPath.section].items[indexPath.item];
}

bool WaterfallLayout::shouldInvalidateLayoutForBoundsChange(gfx::Rect newBounds) const
{
    // Scrolling changes only the origin of the bounds, so it keeps the prepared frames. The
    // initial width of -1 matches no real width.
    return newBounds.width() != m_preparedWidth;
}

} // namespace kit
