#pragma once

#include "services/screens/LMGifListCell.h"

namespace services {
class LMGiphyObject;
}

// The row of the first GIF service's trending stickers ("lmGiphyGifListCell"), listed only from the start
// page: a tapped sticker opens the editor with it as a graphic; "See all" opens the first service's picker.
// Main thread only.
class LMGiphyGifListCell final : public LMGifItemListCell<services::LMGiphyObject> {
public:
    static constexpr const char* kReuseIdentifier = "lmGiphyGifListCell";

    // A row as its nib made it: built, then loaded once.
    static Ref<LMGiphyGifListCell> create();
    LMGiphyGifListCell();

    void loadItems() override;
    void onSeeAll() override;

protected:
    gfx::Size gifSize(size_t index) const override;
    void configureItem(LMGifItemCell&, size_t index) override;
    void selectGIF(size_t index) override;
    void handleGIFData(const std::string& data, const std::optional<base::Url>& url) override;

private:
    // The service's whole trending sticker list so far fills the strip.
    void onTrendingLoaded(const std::vector<Ref<services::LMGiphyObject>>&);
};
