#pragma once

#include <optional>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewCell.h"

namespace ui {
class Button;
class CollectionView;
class Label;
} // namespace ui

// What a collage category row asks of the table that shows it.
class LMCollageCategoryCellDelegate {
public:
    virtual ~LMCollageCategoryCellDelegate() = default;
    virtual void seeAllCollages(const base::Json& categoryInfo) = 0;
    virtual void openCollage(int index, const base::Json& categoryInfo) = 0;
};

// A row of the collage category table ("CollageCategoryCell"): the category's name, "See all" and a strip of
// the thumbnails of its first layouts ("itemCell"). Main thread only.
class LMCollageCategoryCell final : public ui::TableViewCell,
                                    public ui::CollectionViewDataSource,
                                    public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kReuseIdentifier = "CollageCategoryCell";
    static constexpr const char* kItemReuseIdentifier = "itemCell";
    static constexpr double kRowHeight = 150;

    LMCollageCategoryCell();
    ~LMCollageCategoryCell() override;

    base::Json categoryInfo = base::Json::object();
    std::optional<base::Url> baseURL;
    std::vector<int> itemIndexs;
    WeakRef<LMCollageCategoryCellDelegate> delegate;

    void configure(const base::Json& category, const std::optional<base::Url>& baseURL);
    void onSeeAllCollage();

    void layoutSubviews() override;
    size_t numberOfItems(ui::CollectionView&, size_t) override { return itemIndexs.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

private:
    Ref<ui::Label> lblCategory;
    Ref<ui::Button> btnSeeAll;
    Ref<ui::CollectionView> itemCollectionView;
};
