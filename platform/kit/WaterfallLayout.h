#pragma once

#include <optional>
#include <vector>

#include "platform/gfx/EdgeInsets.h"
#include "platform/ui/lists/CollectionViewLayout.h"

namespace ui {
class CollectionView;
}

namespace kit {

// The two questions of the waterfall layout, answered by the screen that shows the grid.
class WaterfallLayoutDelegate {
public:
    virtual ~WaterfallLayoutDelegate() = default;
    // Only the proportion counts: the item is drawn at the column width with this aspect ratio.
    virtual gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) = 0;
    // Fewer than one column counts as one.
    virtual size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
    {
        return 2;
    }
};

// Columns of items of different heights (the waterfall collection layout). Each section is split into its
// column count of equal columns between its insets; each item, in order, goes into the shortest column
// (the leftmost of equal ones), as wide as the column and as high as its size's aspect ratio asks. The
// questions go to the delegate set here, else to the collection view's delegate when it answers them.
// A change of the collection view's width lays out again; several invalidations before the next layout
// pass make one. Main thread only.
class WaterfallLayout : public ui::CollectionViewLayout {
public:
    static Ref<WaterfallLayout> create();
    WaterfallLayout() = default;

    // Must outlive the layout or clear itself first.
    WaterfallLayoutDelegate* delegate() const { return m_delegate; }
    void setDelegate(WaterfallLayoutDelegate*);

    // Used when no delegate answers.
    size_t columnCount() const { return m_columnCount; }
    void setMinimumColumnSpacing(double);
    double minimumInteritemSpacing() const { return m_itemSpacing; }
    void setMinimumInteritemSpacing(double);
    gfx::EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(gfx::EdgeInsets);

    // The width of a column of `section` as last laid out (0 for an unknown section).
    double columnWidth(size_t section) const;

    void prepare() override;
    gfx::Size collectionViewContentSize() const override { return m_contentSize; }
    std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElements(gfx::Rect) const override;
    std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItem(ui::IndexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(gfx::Rect) const override;

private:
    struct Section {
        std::vector<ui::CollectionViewLayoutAttributes> items;
        gfx::Rect frame;
        double columnWidth { 0 };
    };

    WaterfallLayoutDelegate* activeDelegate() const;

    WaterfallLayoutDelegate* m_delegate { nullptr };
    size_t m_columnCount { 2 };
    double m_columnSpacing { 10 };
    double m_itemSpacing { 10 };
    gfx::EdgeInsets m_sectionInset;
    std::vector<Section> m_sections;
    gfx::Size m_contentSize;
    double m_preparedWidth { -1 };
};

} // namespace kit
