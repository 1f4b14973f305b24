#pragma once

#include <string>
#include <vector>

#include "online/LMImageListBaseVC.h"
#include "platform/gfx/Size.h"
#include "platform/ui/lists/CollectionViewDelegate.h"

namespace ui {
class Button;
class CollectionView;
}

// Every saved cut-out, newest first ("SelectPhoto" LMCutoutListVC, opened by the cut-out row's "See all").
// A cell's more button offers to delete that cut-out; choosing one hands it on: from the sticker catalogue
// to the canvas through the graphic-selected notification (the catalogue then closes), elsewhere through
// the image-list hand-off. Main thread only.
class LMCutoutListVC final : public LMImageListBaseVC,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
public:
    static constexpr const char* kClassName = "LMCutoutListVC";
    static constexpr const char* kCellIdentifier = "itemCell";
    static constexpr int kImageTag = 100;
    static constexpr int kMoreTag = 101;
    static void registerScene();

    ~LMCutoutListVC() override;

    std::vector<std::string> cutoutList;
    bool isFromGraphics { false };
    WeakRef<ui::CollectionView> itemCollectionView;

    // The grid's item size for a screen whose shorter side is `shorterSide` points: 3 columns on a phone,
    // 6 otherwise, 10 points apart and from the sides, four by three.
    static gfx::Size itemSize(double shorterSide, bool isPhone);

    void onBack();
    // The more button of the item at the button's tag.
    void didSelectMoreForCutout(ui::Button&);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    void deleteCutout(const std::string& fileName);
    void didLoadCutout(const Ref<gfx::Image>&);
    // Whether the cell shows the item of that cut-out now (it may have been reused while a picture loaded).
    bool showsCutout(const ui::CollectionViewCell&, const std::string& fileName) const;

    Ref<ui::CollectionView> m_collectionView;
};
