#pragma once

#include <vector>

#include "controls/ChooserRowDelegates.h"
#include "services/screens/LMGifListCell.h"

namespace services {
class LMTenorObject;
}

// The row of the second GIF service's trending GIFs ("lmTenorGifListCell"); "See all" opens its picker. From
// the start page a tapped GIF opens the editor (or, in meme mode, the meme style list) as its MP4; elsewhere
// it goes to the delegate as GIF bytes. Main thread only.
class LMTenorGifListCell final : public LMGifItemListCell<services::LMTenorObject> {
public:
    static constexpr const char* kReuseIdentifier = "lmTenorGifListCell";

    // A row as its nib made it: built, then loaded once.
    static Ref<LMTenorGifListCell> create();
    LMTenorGifListCell();

    WeakRef<LMTenorGifListCellDelegate> delegate;

    void loadItems() override;
    void onSeeAll() override;

protected:
    gfx::Size gifSize(size_t index) const override;
    void configureItem(LMGifItemCell&, size_t index) override;
    void selectGIF(size_t index) override;
    void handleGIFData(const std::string& data, const std::optional<base::Url>& url) override;

private:
    void onTrendingLoaded(const std::vector<Ref<services::LMTenorObject>>&);
    void onGifVideoDownloaded(const base::Url& file);
};
