#pragma once

#include <optional>
#include <string>

#include "services/screens/LMOnlineListCell.h"
#include "shell/LMAssetCategory.h"

// What the screen that lists graphic category rows does with them; the row only reports.
class LMGraphicCategoryCellDelegate {
public:
    virtual ~LMGraphicCategoryCellDelegate() = default;
    // The whole category, not only the items the strip shows.
    virtual void onSeeAllGraphics(const shell::LMAssetList&, const std::optional<std::string>& categoryName,
        const std::optional<std::string>& tag)
        = 0;
    virtual void onSelectGraphic(const std::string& url, bool isColored) = 0;
};

// A table row of one category of the maker's stickers and graphics ("lmGraphicCategoryCell"): its name, "See
// all" and a strip of at most 20 of its items. Main thread only.
class LMGraphicCategoryCell final : public LMOnlineListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmGraphicCategoryCell";
    static constexpr size_t kMaxItemCount = 20;

    static Ref<LMGraphicCategoryCell> create();
    LMGraphicCategoryCell();

    Ref<ui::Label>& lblCategory { lblTitle };
    std::optional<shell::LMAssetCategory> categoryInfo;
    std::optional<shell::LMAssetList> itemList;
    size_t itemCount { 0 };
    WeakRef<LMGraphicCategoryCellDelegate> delegate;
    // Keeps a delegate that acts for a screen which cannot be one itself (the home of a lower module).
    Ref<LMGraphicCategoryCellDelegate> ownedDelegate;

    void configure(const shell::LMAssetCategory&);
    void onSeeAll() override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
};
