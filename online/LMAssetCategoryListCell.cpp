/*
 * Fills the row from one category and reloads its strip, with the item count capped at the row's
 * limit.
 */
#include "online/LMAssetCategoryListCell.h"

#include <algorithm>

#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"

LMAssetCategoryListCell::LMAssetCategoryListCell(size_t maxItemCount)
    : LMOnlineListCell("")
    , m_maxItemCount(maxItemCount)
{
    lblTitle->setAccessibilityIdentifier("lblCategory");
}

void LMAssetCategoryListCell::configure(const shell::LMAssetCategory& category)
{
    assetCategory = category;
    lblTitle->setText(category.name);
    itemList = category.assetList;
    // A short list sets the count itself: 3 assets under a limit of 8 give 3.
    itemCount = std::min(category.assetList.assets.size(), m_maxItemCount);
    itemCollectionView->reloadData();
}
