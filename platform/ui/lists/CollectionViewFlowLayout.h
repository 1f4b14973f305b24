#pragma once

#include <optional>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/CollectionViewLayout.h"

namespace ui {

enum class ScrollDirection {
    Vertical,
    Horizontal,
};

// Where a flow layout puts the items of a line.
enum class FlowLineAlignment {
    // The platform's way: left-over space between the items, a lone item centred.
    Justified,
    // From the leading edge, at the spacing a full line of such items would have, so the items of a short
    // last line stand in the columns of the lines above and a lone item starts at the edge (grids).
    Leading,
};

// Items in lines (the platform's flow layout). Vertically scrolling, items fill rows left to right and rows
// stack downwards; horizontally, items fill columns top to bottom and columns go right. A line holds as
// many items as fit with the minimum inter-item spacing; the space left over is shared between them (a line
// of one item centres it) unless the line alignment is Leading, and items are centred across the line. Sizes, spacings
// and insets come from the collection view's delegate when it answers, else from the properties; with an estimated item
// size the cells size themselves. Main thread only.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    static Ref<CollectionViewFlowLayout> create();
    CollectionViewFlowLayout() = default;

    gfx::Size itemSize() const { return m_itemSize; }
    void setItemSize(gfx::Size);
    // Non-zero makes cells size themselves (their preferredLayoutSize), starting from this estimate.
    void setEstimatedItemSize(gfx::Size);
    double minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(double);
    double minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(double);
    gfx::EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(gfx::EdgeInsets);
    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollDirection);
    void setLineAlignment(FlowLineAlignment);

    void prepare() override;
    gfx::Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElements(gfx::Rect) const override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(gfx::Rect) const override;

private:
    CollectionViewDelegateFlowLayout* flowDelegate() const;
    gfx::Size sizeForItem(IndexPath) const;

    gfx::Size m_itemSize { 50, 50 };
    gfx::Size m_estimatedItemSize;
    double m_minimumLineSpacing { 10 };
    double m_minimumInteritemSpacing { 10 };
    gfx::EdgeInsets m_sectionInset;
    ScrollDirection m_scrollDirection { ScrollDirection::Vertical };
    FlowLineAlignment m_lineAlignment { FlowLineAlignment::Justified };

    std::vector<std::vector<CollectionViewLayoutAttributes>> m_sections;
    gfx::Size m_contentSize;
    gfx::Size m_preparedBoundsSize;
};

} // namespace ui
