#pragma once

#include <vector>

#include "services/screens/LMOnlineListCell.h"
#include "services/screens/LMSelectGIFDelegate.h"

namespace services {
class LMGiphyObject;
}

// The row of the first GIF service's trending stickers ("lmGiphyGifListCell"), listed only from the start
// page: a tapped sticker opens the editor with it as a graphic; "See all" opens the first service's picker.
// Main thread only.
class LMGiphyGifListCell final : public LMOnlineListCell, public LMSelectGIFDelegate {
public:
    static constexpr const char* kReuseIdentifier = "lmGiphyGifListCell";
    static constexpr size_t kMaxGIFCount = 15;

    // A row as its nib made it: built, then loaded once.
    static Ref<LMGiphyGifListCell> create();
    LMGiphyGifListCell();

    std::vector<Ref<services::LMGiphyObject>> gifList;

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
