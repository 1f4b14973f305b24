#pragma once

#include <optional>

#include "online/LMOnlineListCell.h"
#include "shell/LMAssetCategory.h"

// A row of one asset category: its name as the title and a strip of the first of its assets, as many as the
// row shows. Main thread only.
class LMAssetCategoryListCell : public LMOnlineListCell {
public:
    Ref<ui::Label>& lblCategory { lblTitle };
    std::optional<shell::LMAssetCategory> assetCategory;
    std::optional<shell::LMAssetList> itemList;
    size_t itemCount { 0 };

    void configure(const shell::LMAssetCategory&);

    size_t numberOfItems(ui::CollectionView&, size_t) final { return itemCount; }

protected:
    explicit LMAssetCategoryListCell(size_t maxItemCount);

private:
    size_t m_maxItemCount;
};
