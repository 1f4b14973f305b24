#pragma once

#include <optional>
#include <vector>

#include "editor/collage/LMCollageListBaseVC.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
}

// Every layout of one collage category in a grid ("Collage" LMCollageListVC), reached through a category row's
// "See all"; a tap opens the layout. Main thread only.
class LMCollageListVC final : public LMCollageListBaseVC,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "LMCollageListVC";
    static constexpr const char* kCellReuseIdentifier = "CollageCollectionCell";

    ~LMCollageListVC() override;

    std::vector<int> itemIndexs;
    std::optional<base::Json> dicCollageCat;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void loadItems();
    void setupCollectionView();
    void onBack();

    size_t numberOfItems(ui::CollectionView&, size_t) override { return itemIndexs.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

    // The grid of the collage lists: item size by the screen and idiom, 10 points apart, inset 10 at the top
    // and sides; this screen and the meme collage list share it.
    static void applyGridLayout(ui::CollectionView&);
    // The grid cell of an item: its thumbnail without an activity indicator.
    static Ref<ui::CollectionViewCell> gridCell(ui::CollectionView&, ui::IndexPath, int itemNumber,
        const base::Json* category, const std::optional<base::Url>& baseURL);
    static Ref<ui::CollectionView> makeGrid(const char* identifier);

private:
    Ref<ui::CollectionView> collageListCollectionView;
};
