#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/LMGiphyEngine.h"
#include "services/LMTenorEngine.h"
#include "services/screens/LMGifPickerBaseVC.h"

enum class LM_GIF_TYPE_TAB {
    none,
    tenor,
    giphy,
    stickers,
};

// One screen over both GIF services with three tabs (the second service's GIFs, the first service's GIFs
// and its stickers): trending lists until a search, whose text then applies to every tab. A pick travels as
// its MP4: from the start page into the editor or the meme style list, otherwise to the photo chooser below
// in the stack. A page without a next position or offset ends its tab's list. Main thread.
class LMSelectGIFVC final : public LMGifPickerBaseVC {
public:
    static constexpr std::string_view kClassName = "LMSelectGIFVC";

    void loadView() override;
    void viewDidLoad() override;

    // The tab buttons' actions.
    void onTabTenor();
    void onTabGiphy();
    void onTabStickers();

    void selectTab(LM_GIF_TYPE_TAB);
    void resetLists();
    // Fills the shown tab: a fresh load decides the mode from the search text and clears every tab first.
    void loadContent(bool loadMore);
    // What the search key runs, as on the other pickers.
    void loadGIFs(bool loadMore) override { loadContent(loadMore); }
    // A downloaded MP4 of a pick: from the start page into the editor or the meme style list, otherwise to the
    // photo chooser below in the stack.
    void openGifVideo(const base::Url& file);

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;

protected:
    void openGIFVideo(const base::Url& file) override { openGifVideo(file); }

private:
    // The screen's state at opening: no tab, trending mode, empty lists, then the second service's tab.
    void setupViews();
    Ref<ui::CollectionView> gridOf(LM_GIF_TYPE_TAB) const;
    LM_GIF_TYPE_TAB tabOf(const ui::CollectionView&) const;
    void searchTab(LM_GIF_TYPE_TAB, bool loadMore);
    void loadTrending(LM_GIF_TYPE_TAB, bool loadMore);
    void loadMore(LM_GIF_TYPE_TAB);
    void showLogo(LM_GIF_TYPE_TAB);
    // The first service's pages of a GIF or sticker tab.
    Pages<services::LMGiphyObject, std::int64_t>& giphyPages(LM_GIF_TYPE_TAB);
    size_t itemCount(LM_GIF_TYPE_TAB) const;

    LM_GIF_TYPE_TAB mSelectedTab { LM_GIF_TYPE_TAB::none };
    Pages<services::LMTenorObject, std::string> tenorPages;
    Pages<services::LMGiphyObject, std::int64_t> gifPages;
    Pages<services::LMGiphyObject, std::int64_t> stickerPages;

    WeakRef<ui::View> igvLogo;
    WeakRef<ui::CollectionView> tenorCollectionView;
    WeakRef<ui::CollectionView> gifCollectionView;
    WeakRef<ui::CollectionView> stickerCollectionView;
    WeakRef<ui::Button> btnTenor;
    WeakRef<ui::Button> btnGiphy;
    WeakRef<ui::Button> btnStickers;
};
