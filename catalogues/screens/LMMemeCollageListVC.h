#pragma once

#include <optional>
#include <vector>

#include "editor/collage/LMCollageListBaseVC.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class CollectionView;
class SegmentedControl;
} // namespace ui

// The meme collage chooser ("Collage" LMMemeCollageListVC): a segment per category of the catalogue's
// "MemeCollages" and a grid of the selected category's layouts; a tap opens the layout. Showing it makes a later
// layout change from the editor come back here. Main thread only.
class LMMemeCollageListVC final : public LMCollageListBaseVC,
                                  public ui::CollectionViewDataSource,
                                  public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kClassName = "LMMemeCollageListVC";

    ~LMMemeCollageListVC() override;

    std::vector<base::Json> collageCategoryList;
    int selectedCat { 0 };
    std::optional<base::Json> dicCollageCat;
    std::vector<int> itemIndexs;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Reads "MemeCollages" of AppData's catalogue, or the catalogue a test hands in.
    void loadCategories();
    void loadCategories(const base::Json& assets);
    void selectCategory(int index);
    void setupCollectionView();
    void clickSegment();
    void onBack();

    size_t numberOfItems(ui::CollectionView&, size_t) override { return itemIndexs.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    Ref<ui::SegmentedControl> segControl;
    Ref<ui::CollectionView> collectionView;
};
