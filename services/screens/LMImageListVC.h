#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/WheelPickerView.h"
#include "controls/online/LMImageListBaseVC.h"
#include "controls/online/LMPhotoSource.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/EditorInputs.h"
#include "shell/LMAssetList.h"

namespace services {
class LMPixabayObject;
class LMTenorObject;
class LMUnsplashObject;
}
namespace ui {
class Button;
class CollectionView;
}

// What one search text finds in the maker's backgrounds, the two stock-photo services and (where GIFs are
// wanted) the second GIF service, one source at a time under a source picker. Each source is searched once,
// when first shown; Unsplash and the GIFs page further from their grids' footers until their last page. A
// picked picture goes through the image list base; a picked GIF as its bytes to the photo chooser, or from
// the start page as its MP4 into the editor. Main thread.
class LMImageListVC final : public LMImageListBaseVC,
                            public controls::WheelPickerViewDataSource,
                            public controls::WheelPickerViewDelegate,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate,
                            public kit::WaterfallLayoutDelegate,
                            public shell::LMImageListInputReceiver {
public:
    static constexpr std::string_view kClassName = "LMImageListVC";
    static constexpr const char* kNoResultsMessage = "Sorry, No results found.\n\nRefine your search and try again.";

    LMImageListVC();
    ~LMImageListVC() override;
    void applyImageListInputs(const shell::LMImageListInputs&) override;

    std::optional<std::string> searchText;
    bool isEnableGIF { false };
    LM_PHOTO_SOURCE mPhotoSource { LM_PHOTO_SOURCE::NONE };
    std::vector<LM_PHOTO_SOURCE> mTools { LM_PHOTO_SOURCE::LUMETTO, LM_PHOTO_SOURCE::PIXABAY,
        LM_PHOTO_SOURCE::UNSPLASH };
    shell::LMAssetList lumettoImageList;
    bool mIsSearchLumetto { false };
    std::vector<Ref<services::LMPixabayObject>> mPixabayImages;
    bool mIsSearchPixabay { false };
    std::vector<Ref<services::LMUnsplashObject>> mUnsplashImages;
    std::int64_t mUnsplashPageNum { 1 };
    std::int64_t mUnsplashPerPage { 30 };
    bool mIsSearchUnsplash { false };
    std::vector<Ref<services::LMTenorObject>> tenorGIFList;
    std::optional<std::string> tenorPos;
    bool mIsSearchTenor { false };
    bool mIsInitialLoad { true };

    WeakRef<controls::WheelPickerView> toolPickerView;
    WeakRef<ui::Button> btnPixabayLogo;
    WeakRef<ui::Button> btnUnsplashLogo;
    WeakRef<ui::CollectionView> lumettoImageCollectionView;
    WeakRef<ui::CollectionView> pixabayImagesCollectionView;
    WeakRef<ui::CollectionView> unsplashImagesCollectionView;
    WeakRef<ui::CollectionView> tenorGIFCollectionView;

    void loadView() override;
    void viewDidLoad() override;

    void onBack();
    void onPixabayLogo();
    void onUnsplashLogo();
    void selectSource(LM_PHOTO_SOURCE);
    void searchBackgrounds(bool showProgress);
    void searchPixabay(bool showProgress);
    void searchUnsplash(bool showProgress);
    void searchTenor(bool showProgress);
    void loadMoreUnsplash();
    void loadMoreTenor();

    size_t numberOfItemsInPickerView(controls::WheelPickerView&) override;
    std::optional<std::string> titleForItem(controls::WheelPickerView&, size_t) override;
    void pickerViewDidSelectItem(controls::WheelPickerView&, size_t) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

private:
    void setupToolPicker();
    void hideAllLists();
    Ref<ui::CollectionView> gridOf(LM_PHOTO_SOURCE) const;
    LM_PHOTO_SOURCE sourceOf(const ui::CollectionView&) const;
    void didLoadBackgrounds(bool showProgress);
    void selectTenorGIF(const services::LMTenorObject&);
    // The GIF list has no further page.
    bool m_tenorEnded { false };
};
