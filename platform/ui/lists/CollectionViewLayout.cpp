/*
 * Passes a layout's invalidation on to its collection view, if it has one.
 */
#include "platform/ui/lists/CollectionViewLayout.h"

#include "platform/ui/lists/CollectionView.h"

namespace ui {

void CollectionViewLayout::invalidateLayout()
{
    if (m_collectionView)
        m_collectionView->layoutDidInvalidate({});
}

} // namespace ui
