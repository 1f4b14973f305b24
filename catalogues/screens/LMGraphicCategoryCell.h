#pragma once

#include "online/LMAssetCategoryListCell.h"
#include "shell/LMGraphicCategoryCellDelegate.h"

// A table row of one category of the maker's stickers and graphics ("lmGraphicCategoryCell"): its name, "See
// all" and a strip of at most 20 of its items. Main thread only.
class LMGraphicCategoryCell final : public LMAssetCategoryListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmGraphicCategoryCell";
    static constexpr size_t kMaxItemCount = 20;

    static Ref<LMGraphicCategoryCell> create();
    LMGraphicCategoryCell();

    WeakRef<shell::LMGraphicCategoryCellDelegate> delegate;
    // Keeps a delegate that acts for a screen which cannot be one itself (the home of a lower module).
    Ref<shell::LMGraphicCategoryCellDelegate> ownedDelegate;

    void onSeeAll() override;

    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};
