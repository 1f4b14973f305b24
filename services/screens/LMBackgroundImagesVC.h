#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "online/LMImageListBaseVC.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMBackgroundImagesInputs.h"

namespace ui {
class CollectionView;
}

// A grid of backgrounds: every asset of one category, an asset list handed over, or the numbered meme
// pictures of the app's asset catalogue; the mode is chosen once, when the view loads. A tapped picture is
// downloaded and handed on through the image list base. Main thread.
class LMBackgroundImagesVC final : public LMImageListBaseVC,
                                   public ui::CollectionViewDataSource,
                                   public ui::CollectionViewDelegate,
                                   public kit::WaterfallLayoutDelegate,
                                   public shell::LMBackgroundImagesInputReceiver {
public:
    static constexpr std::string_view kClassName = shell::LMBackgroundImagesInputReceiver::kClassName;

    ~LMBackgroundImagesVC() override;

    std::optional<shell::LMAssetCategory> backgroundCategory;
    std::optional<shell::LMAssetList> backgroundImageList;
    std::optional<base::Json> backgroundInfo;
    std::int64_t mItemCount { 0 };
    bool isFeaturedBackground { false };

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onBack();
    void applyBackgroundImagesInputs(const shell::LMBackgroundImagesInputs&) override;

    // Reads the mode and count; the app's asset catalogue unless a test hands one in.
    void loadData();
    void loadData(const std::optional<base::Json>& assetCatalogue);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

private:
    // The grid answers to the screen and shows what loadData found.
    void setupCollectionView();

    WeakRef<ui::CollectionView> bgListCollectionView;

    bool m_dataLoaded { false };
};
