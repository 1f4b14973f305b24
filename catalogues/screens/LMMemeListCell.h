#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/LMOnlineListCell.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"
#include "shell/LMAssetList.h"

namespace kit {
class ImageLoadToken;
}
namespace ui {
class ActivityIndicator;
class CollectionViewCell;
}

// The home row of pictures to turn into a meme ("lmMemeListCell"): the web catalogue's meme backgrounds
// (asked once a run, then shared), or, when that list cannot be had, the start-screen catalogue's numbered
// meme images in a random order. A tapped picture is downloaded and opens the meme style chooser. Main thread.
class LMMemeListCell final : public LMOnlineListCell {
public:
    static constexpr const char* kReuseIdentifier = "lmMemeListCell";
    static constexpr const char* kBackgroundSearchPath = "/apiv2/lumettoAsset/search/meme?type=Background";
    static constexpr size_t kMaximumWebItems = 15;

    static Ref<LMMemeListCell> create();
    LMMemeListCell();
    ~LMMemeListCell() override;

    std::optional<base::Url> memeBaseURL;
    base::Json memeInfo = base::Json::object();
    std::vector<std::int64_t> memeIndexList;
    std::string memePathPrefix;
    std::string memePathExt { "jpg" };
    std::int64_t memePathDigits { 0 };
    std::optional<shell::LMAssetList> memeBackgroundList;
    bool isLocalMemeBackground { false };

    void loadItems() override;
    void didLoadMemeBackgrounds(const std::optional<shell::LMAssetList>&);
    // Reads "MemeImages" of the start-screen catalogue (AppData's unless a test hands one in).
    void loadLocalMemeImages();
    void loadLocalMemeImages(const base::Json& catalogue);
    std::optional<base::Url> memeImageURL(std::int64_t number) const;
    void openMemeImage(const std::optional<base::Url>&);
    void didLoadThumbnail(const Ref<gfx::Image>&, const std::string& url);
    void onSeeAll() override;
    void showAllMemeImages();

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    void layoutSubviews() override;

private:
    Ref<ui::ActivityIndicator> indicatorView;

    void onMemeImageLoaded(const Ref<gfx::Image>&, const std::optional<base::Url>&);

    // Loads full pictures without showing them (the row's never-shown image view).
    Ref<kit::ImageLoadToken> m_tempLoad;
    // The thumbnail load each strip cell shows, so a reused cell calls off the one it no longer shows.
    std::map<const ui::CollectionViewCell*, Ref<kit::ImageLoadToken>> m_thumbnailLoads;
};
