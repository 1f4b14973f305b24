#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/screens/LMGifPickerBaseVC.h"

namespace services {
class LMTenorObject;
}

// The full-screen picker of the second GIF service: trending GIFs, search, further pages by the service's
// position token, and the pick handed on as GIF bytes or, from the start page, as its MP4 in the editor.
// An answer without a next position ends the list. Main thread.
class LMSelectTenorGifVC final : public LMGifPickerBaseVC {
public:
    static constexpr std::string_view kClassName = "LMSelectTenorGifVC";

    Pages<services::LMTenorObject, std::string> pages;

    void loadView() override;
    void viewDidLoad() override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

    void loadGIFs(bool loadMore) override;

private:
    WeakRef<ui::CollectionView> gifCollectionView;

    // A fresh screen opens on the trending GIFs.
    void setupViews();
    void searchGIFs(bool loadMore);
    void loadMoreGIFs();
};
