#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/LMGiphyEngine.h"
#include "services/screens/LMGifPickerBaseVC.h"
#include "shell/LMGifAsset.h"

// The full-screen picker of the first GIF service, on its sticker tab (the tab buttons stay hidden):
// trending stickers, or the featured GIFs its opener hands over, search, further pages by offset, and the
// pick handed on as GIF bytes or, for a GIF from the start page, as its MP4 in the editor. An answer without
// a next offset ends its list. Main thread.
class LMSelectGiphyGifVC final : public LMGifPickerBaseVC {
public:
    static constexpr std::string_view kClassName = "LMSelectGiphyGifVC";

    // The featured GIFs shown in place of the trending stickers (a row's See all hands its list on); set before
    // the screen loads.
    void setFeaturedList(std::vector<Ref<shell::LMGifAsset>> list) { featuredList = std::move(list); }

    void loadView() override;
    void viewDidLoad() override;

    // The tab buttons' actions (the buttons stay hidden, the GIF tab is still whole).
    void onTabGIFs();
    void onTabStickers();

    void loadGIFs(bool loadMore) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

private:
    using Kind = services::LMGiphyEngine::Kind;
    void selectTab(bool isStickers, bool force);

    std::vector<Ref<shell::LMGifAsset>> featuredList;
    bool isStickersMode { false };
    bool hasFeaturedGifs { false };
    Pages<services::LMGiphyObject, std::int64_t> gifPages;
    Pages<services::LMGiphyObject, std::int64_t> stickerPages;

    WeakRef<ui::View> viewTabContainer;
    WeakRef<ui::CollectionView> gifCollectionView;
    WeakRef<ui::CollectionView> stickerCollectionView;
    WeakRef<ui::Button> btnGIFs;
    WeakRef<ui::Button> btnStickers;

    struct Tab {
        Pages<services::LMGiphyObject, std::int64_t>& pages;
        Ref<ui::CollectionView> grid;
    };
    Tab tab(Kind);
    bool showsFeatured() const { return isTrendingMode && hasFeaturedGifs; }
    // Sticker tab, no forcing, then the first load; the featured GIFs, when handed over, replace the trending
    // stickers.
    void setupViews();
    // The search of the GIF and of the sticker tab share one body.
    void search(Kind, bool loadMore);
    void searchGIFs(bool loadMore) { search(Kind::gifs, loadMore); }
    void searchStickers(bool loadMore) { search(Kind::stickers, loadMore); }
    void loadTrending(Kind, bool loadMore);
    // The grids' footers.
    void loadMore(Kind);
    void loadMoreGIFs() { loadMore(Kind::gifs); }
    void loadMoreStickers() { loadMore(Kind::stickers); }
    // A featured GIF's picture came: its first known size gives its item its real proportions.
    void onFeaturedImageLoaded(shell::LMGifAsset&, gfx::Size);
    void selectGIF(const services::LMGiphyObject&, bool isSticker);
};
