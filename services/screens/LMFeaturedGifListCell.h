#pragma once

#include <vector>

#include "services/screens/LMOnlineListCell.h"
#include "services/screens/LMSelectGIFDelegate.h"
#include "shell/LMGifAsset.h"

// The sticker catalogue's side of the featured GIF row: a GIF picked in the row or its picker.
class LMFeaturedGifListCellDelegate {
public:
    virtual ~LMFeaturedGifListCellDelegate() = default;
    virtual void didSelectGIF(const std::string& data, const std::optional<base::Url>& url) = 0;
};

// The row of the app's featured GIFs ("lmFeaturedGifListCell"); "See all" opens the first service's picker
// with them. A tapped GIF opens the editor with it as a graphic from the start page, else goes to the
// delegate as GIF bytes. Main thread only.
class LMFeaturedGifListCell final : public LMOnlineListCell, public LMSelectGIFDelegate {
public:
    static constexpr const char* kReuseIdentifier = "lmFeaturedGifListCell";
    static constexpr size_t kMaxGIFCount = 15;

    // A row as its nib made it: built, then loaded once.
    static Ref<LMFeaturedGifListCell> create();
    LMFeaturedGifListCell();

    WeakRef<LMFeaturedGifListCellDelegate> delegate;
    std::vector<Ref<shell::LMGifAsset>> gifList;

    void loadItems() override;
    void onSeeAll() override;
    void didChooseGIF(const std::string& data, const std::optional<base::Url>& url) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

private:
    void handleGIFData(const std::string& data, const std::optional<base::Url>& url);
};
