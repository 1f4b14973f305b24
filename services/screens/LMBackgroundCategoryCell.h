#pragma once

#include "controls/ChooserRowDelegates.h"
#include "online/LMAssetCategoryListCell.h"

class LMImageListBaseVC;
namespace ui {
class NavigationController;
}

// A table row of one featured background category: its name, at most 15 thumbnails and "See all" to the
// category's grid. Sizes learned from loaded thumbnails are written into the shared asset records. Main
// thread only.
class LMBackgroundCategoryCell final : public LMAssetCategoryListCell {
public:
    static constexpr const char* kReuseIdentifier = "LMBackgroundCategoryCell";
    static constexpr const char* kItemReuseIdentifier = "itemCell";
    static constexpr size_t kMaxItemCount = 15;

    static Ref<LMBackgroundCategoryCell> create();
    LMBackgroundCategoryCell();

    WeakRef<LMBackgroundCategoryCellDelegate> delegate;

    void onSeeAll() override;

    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    // The delegate as the image list screen it is; null without one.
    Ref<LMImageListBaseVC> host() const;
};
