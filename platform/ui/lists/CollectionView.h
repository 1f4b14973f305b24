#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/CollectionViewLayoutAttributes.h"
#include "platform/ui/lists/ItemSelection.h"
#include "platform/ui/lists/ReusableCells.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

class CollectionViewCell;
class CollectionViewLayout;
class LongPressGestureRecognizer;
class MenuView;

// Where scrolling to an item puts it; one horizontal and one vertical position may be combined.
enum class CollectionViewScrollPosition : unsigned {
    None = 0,
    Top = 1 << 0,
    CenteredVertically = 1 << 1,
    Bottom = 1 << 2,
    Left = 1 << 3,
    CenteredHorizontally = 1 << 4,
    Right = 1 << 5,
};

constexpr CollectionViewScrollPosition operator|(CollectionViewScrollPosition a, CollectionViewScrollPosition b)
{
    return CollectionViewScrollPosition(unsigned(a) | unsigned(b));
}

// A scrolling grid of cells placed by a layout (the platform's collection view). Only the cells of items in
// the visible area exist as subviews: when items scroll out, their cells go back to a pool per reuse
// identifier and are handed out again by dequeueReusableCell. A tap selects an item (and tells the
// delegate); selecting from code does not. A long press asks the delegate for the item's context menu.
// Main thread only.
class CollectionView : public ScrollView, private ItemSelectionOwner {
public:
    using CellFactory = std::function<Ref<CollectionViewCell>()>;

    static Ref<CollectionView> create(gfx::Rect frame, Ref<CollectionViewLayout>);
    CollectionView(gfx::Rect frame, Ref<CollectionViewLayout>);
    ~CollectionView() override;

    CollectionViewLayout& collectionViewLayout() const { return *m_layout; }
    void setCollectionViewLayout(Ref<CollectionViewLayout>);

    // Both must outlive the view or clear themselves first; the delegate is the scroll view's delegate too.
    CollectionViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource*);
    CollectionViewDelegate* delegate() const { return m_collectionDelegate; }
    void setDelegate(CollectionViewDelegate*);

    void registerCell(std::string reuseIdentifier, CellFactory);
    template<typename Cell> void registerClass(std::string reuseIdentifier)
    {
        registerCell(std::move(reuseIdentifier), [] { return base::makeRef<Cell>(); });
    }
    // A pooled cell of that identifier (after prepareForReuse), or a new one. An unregistered identifier
    // is a programming error; it gives a plain cell.
    Ref<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath);

    // Forgets the counts, the layout, the selection and the shown cells; the next layout pass asks again.
    void reloadData();
    size_t numberOfSections() const;
    size_t numberOfItems(size_t section) const;

    // The cell shown for an item, if it is visible.
    CollectionViewCell* cellForItem(IndexPath) const;
    std::vector<CollectionViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell&) const;
    // The item under a point in content coordinates.
    std::optional<IndexPath> indexPathForItem(gfx::Point) const;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath) const;

    // Scrolls so the item sits as asked, kept within the scrollable range.
    void scrollToItem(IndexPath, CollectionViewScrollPosition, bool animated);
    // Changes the selection without asking or telling the delegate.
    void selectItem(std::optional<IndexPath>, bool animated, CollectionViewScrollPosition);
    void deselectItem(IndexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const
    {
        return { m_selection.selected().begin(), m_selection.selected().end() };
    }
    bool allowsSelection() const { return m_selection.allowsSelection(); }
    void setAllowsSelection(bool allows) { m_selection.setAllowsSelection(allows); }
    bool allowsMultipleSelection() const { return m_selection.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool allows) { m_selection.setAllowsMultipleSelection(allows); }

    // Fills the visible area behind the cells (an empty-list message, say).
    View* backgroundView() const { return m_backgroundView.get(); }
    void setBackgroundView(Ref<View>);

    // The size a self-sizing item wants: its cell is made and measured, then pooled.
    gfx::Size preferredSizeForItem(IndexPath, gfx::Size estimated);
    void layoutDidInvalidate(base::PassKey<CollectionViewLayout>);
    // The open context menu, if any.
    MenuView* contextMenuViewForTesting() const { return m_menuView.lock().get(); }

    void layoutSubviews() override;
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override;

private:
    void ensureCounts() const;
    void prepareLayoutIfNeeded();
    // Tells the delegate a cell left the screen.
    void didEndDisplaying(IndexPath, CollectionViewCell&);
    void handleLongPress();
    std::optional<IndexPath> selectableItemAt(gfx::Point point) const override { return indexPathForItem(point); }
    void showItemSelected(IndexPath, bool) override;
    void showItemHighlighted(IndexPath, bool) override;
    bool shouldSelectItem(IndexPath) override;
    void didSelectItem(IndexPath) override;
    void didDeselectItem(IndexPath) override;

    Ref<CollectionViewLayout> m_layout;
    CollectionViewDataSource* m_dataSource { nullptr };
    CollectionViewDelegate* m_collectionDelegate { nullptr };
    ReusableCells<CollectionViewCell, CollectionView> m_cells { base::PassKey<CollectionView> {} };
    ItemSelection m_selection { *this, *this };
    mutable std::vector<size_t> m_itemCounts;
    mutable bool m_countsValid { false };
    bool m_layoutValid { false };
    bool m_inLayout { false };
    Ref<View> m_backgroundView;
    Ref<LongPressGestureRecognizer> m_longPress;
    std::optional<Menu> m_pendingMenu;
    WeakRef<MenuView> m_menuView;
};

} // namespace ui
