#pragma once

#include <optional>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/gfx/EdgeInsets.h"
#include "platform/gfx/Size.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ScrollViewDelegate.h"

namespace ui {

class CollectionView;
class CollectionViewCell;
class CollectionViewLayout;

// Where a collection view's items come from.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual size_t numberOfSections(CollectionView&) { return 1; }
    virtual size_t numberOfItems(CollectionView&, size_t section) = 0;
    // Must return a cell from dequeueReusableCell.
    virtual Ref<CollectionViewCell> cellForItem(CollectionView&, IndexPath) = 0;
};

// What a collection view tells its delegate, besides the scroll view's calls. The defaults allow
// selection and offer no menu.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool collectionViewShouldSelectItem(CollectionView&, IndexPath) { return true; }
    virtual void collectionViewDidSelectItem(CollectionView&, IndexPath) { }
    virtual void collectionViewDidDeselectItem(CollectionView&, IndexPath) { }
    virtual void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) { }
    virtual void collectionViewDidEndDisplayingCell(CollectionView&, CollectionViewCell&, IndexPath) { }
    // A long press on an item asks for its context menu (the list holds that one item); none shows no menu.
    virtual std::optional<Menu> collectionViewContextMenuForItems(
        CollectionView&, const std::vector<IndexPath>&, gfx::Point /*pointInContent*/)
    {
        return std::nullopt;
    }
};

// The flow layout's questions; no answer means the layout's own property.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<gfx::Size> collectionViewSizeForItem(CollectionView&, CollectionViewLayout&, IndexPath)
    {
        return std::nullopt;
    }
    virtual std::optional<gfx::EdgeInsets> collectionViewInsetForSection(CollectionView&, CollectionViewLayout&, size_t)
    {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewMinimumLineSpacingForSection(
        CollectionView&, CollectionViewLayout&, size_t)
    {
        return std::nullopt;
    }
    virtual std::optional<double> collectionViewMinimumInteritemSpacingForSection(
        CollectionView&, CollectionViewLayout&, size_t)
    {
        return std::nullopt;
    }
};

} // namespace ui
