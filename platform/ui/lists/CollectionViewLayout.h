#pragma once

#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/Rect.h"
#include "platform/ui/lists/CollectionViewLayoutAttributes.h"

namespace ui {

class CollectionView;

// Places the items of a collection view (the platform's collection view layout). The collection view calls
// prepare() before it asks anything after the layout was invalidated (a reload, invalidateLayout(), or a
// bounds change the layout cares about), then asks for the content size and the attributes of the items in
// the visible rectangle. Subclasses are pure functions of the collection view's items and size, which keeps
// them testable. Owned by its collection view; main thread only.
class CollectionViewLayout : public std::enable_shared_from_this<CollectionViewLayout> {
public:
    virtual ~CollectionViewLayout() = default;

    // Null until the layout is given to a collection view.
    CollectionView* collectionView() const { return m_collectionView; }
    void setCollectionView(base::PassKey<CollectionView>, CollectionView* view) { m_collectionView = view; }

    virtual void prepare() { }
    virtual gfx::Size collectionViewContentSize() const = 0;
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElements(gfx::Rect) const = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(IndexPath) const = 0;
    // Whether a change of the collection view's bounds (scrolling or resizing) needs prepare() again.
    virtual bool shouldInvalidateLayoutForBoundsChange(gfx::Rect /*newBounds*/) const { return false; }

    // The next layout pass prepares again.
    void invalidateLayout();

protected:
    CollectionViewLayout() = default;

private:
    // The collection view owns this layout and clears the link before letting go.
    CollectionView* m_collectionView { nullptr };
};

} // namespace ui
