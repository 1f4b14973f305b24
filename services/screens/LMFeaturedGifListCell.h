#pragma once

#include "controls/ChooserRowDelegates.h"
#include "services/screens/LMGifListCell.h"
#include "shell/LMGifAsset.h"

// The row of the app's featured GIFs ("lmFeaturedGifListCell"); "See all" opens the first service's picker
// with them. A tapped GIF opens the editor with it as a graphic from the start page, else goes to the
// delegate as GIF bytes. Main thread only.
class LMFeaturedGifListCell final : public LMGifItemListCell<shell::LMGifAsset> {
public:
    static constexpr const char* kReuseIdentifier = "lmFeaturedGifListCell";

    // A row as its nib made it: built, then loaded once.
    static Ref<LMFeaturedGifListCell> create();
    LMFeaturedGifListCell();

    WeakRef<LMFeaturedGifListCellDelegate> delegate;

    void loadItems() override;
    void onSeeAll() override;

protected:
    gfx::Size gifSize(size_t index) const override;
    void configureItem(LMGifItemCell&, size_t index) override;
    void selectGIF(size_t index) override;
    void handleGIFData(const std::string& data, const std::optional<base::Url>& url) override;

private:
    // A GIF's picture came: its first known size gives its item its real proportions.
    void onFeaturedImageLoaded(shell::LMGifAsset&, gfx::Size);
};
