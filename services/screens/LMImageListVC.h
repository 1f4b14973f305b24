#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/LMPhotoSource.h"
#include "online/LMStockListsVC.h"
#include "shell/EditorInputs.h"
#include "shell/LMAssetList.h"

namespace ui {
class Button;
}

// What one search text finds in the maker's backgrounds, the two stock-photo services and (where GIFs are
// wanted) the second GIF service, one source at a time under a source picker. Each source is searched once,
// when first shown; Unsplash and the GIFs page further from their grids' footers until their last page. A
// picked picture goes through the image list base; a picked GIF as its bytes to the photo chooser, or from
// the start page as its MP4 into the editor. Main thread.
class LMImageListVC final : public LMSourcePickerListVC<LM_PHOTO_SOURCE, LM_PHOTO_SOURCE::NONE>,
                            public shell::LMImageListInputReceiver {
public:
    static constexpr std::string_view kClassName = "LMImageListVC";

    LMImageListVC();
    ~LMImageListVC() override;
    void applyImageListInputs(const shell::LMImageListInputs&) override;

    std::optional<std::string> searchText;
    bool isEnableGIF { false };
    LM_PHOTO_SOURCE mPhotoSource { LM_PHOTO_SOURCE::NONE };
    shell::LMAssetList lumettoImageList;
    bool mIsSearchLumetto { false };

    void loadView() override;
    void viewDidLoad() override;

    void onBack();
    void onPixabayLogo();
    void selectSource(LM_PHOTO_SOURCE) override;
    void searchBackgrounds(bool showProgress);
    // The stock sources' first pages for the search text; their grids' footers ask for the next.
    void searchPixabay(bool showProgress) { loadPixabayImages(showProgress); }
    void searchUnsplash(bool showProgress) { loadUnsplashImages(showProgress); }

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

protected:
    std::optional<std::string> stockSearchText() const override { return searchText; }
    void selectTenorGIF(const services::LMTenorObject&) override;

private:
    WeakRef<ui::CollectionView> lumettoImageCollectionView;
    WeakRef<ui::Button> btnPixabayLogo;
    WeakRef<ui::Button> btnUnsplashLogo;

    void hideAllLists();
    // Every grid answers to the screen; the Unsplash and GIF grids page from their footers.
    void setupCollectionViews();
    // A GIF's bytes fetched for the photo chooser below in the stack; the GIF alert without an address or bytes.
    void downloadGIFData(const std::optional<base::Url>&);
    // The bytes to the first photo chooser of the navigation stack; nothing without one.
    void handOverGIFData(const std::string& data, const std::optional<base::Url>& url);
    void didLoadBackgrounds(bool showProgress);
};
