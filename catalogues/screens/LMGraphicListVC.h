#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/LMEditToolItem.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "online/LMPhotoSource.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/LMAssetList.h"
#include "shell/LMGraphicListInputs.h"

namespace services {
class LMBingObject;
class LMGiphyObject;
}
namespace ui {
class Button;
class CollectionView;
class StackView;
}

// What one term finds for the canvas, in three tabs: the maker's own stickers, transparent web images and
// animated stickers. Each tab searches the term once, when first shown (items handed in count as the own
// tab's search). A pick goes to the canvas through the graphic-selected notification and closes the screen,
// or from the start page opens a new design with it. In an emoji part's mode the screen shows only the own
// stickers of that part's fixed tag, kept for the run per part. Main thread.
class LMGraphicListVC final : public LMPhotoEditBaseVC,
                              public shell::LMGraphicListInputReceiver,
                              public ui::SearchBarDelegate,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate,
                              public kit::WaterfallLayoutDelegate {
public:
    static constexpr std::string_view kClassName = "LMGraphicListVC";
    static constexpr std::int64_t kWebPerPage = 50;
    static constexpr const char* kBackgroundHex = "#FCD538";

    LMGraphicListVC();
    ~LMGraphicListVC() override;
    void applyGraphicListInputs(const shell::LMGraphicListInputs&) override;

    // The own-catalogue tag an emoji part searches ("" for none).
    static std::string emojiTag(LM_EMOJI_GRAPHIC_MODE);
    // The last non-empty list of each emoji part, shared by every screen for the run.
    static std::map<LM_EMOJI_GRAPHIC_MODE, shell::LMAssetList>& emojiGraphicCache();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void onBack();
    void onLumetto();
    void onWeb();
    void onGiphy();

    void selectTab(LM_PHOTO_SOURCE);
    void resetTabs();
    void search(const std::optional<std::string>& text);
    void searchOwnGraphics(bool showHud);
    void clearResults();
    void loadEmojiGraphics();
    void loadMoreStickers();
    void downloadGIFSticker(const services::LMGiphyObject&);

    void onGraphicsLoaded(bool success, const std::optional<shell::LMAssetList>&, bool showHud);
    void onEmojiGraphicsLoaded(bool success, const std::optional<shell::LMAssetList>&);
    void onGiphyStickersLoaded(const std::optional<std::vector<Ref<services::LMGiphyObject>>>& items,
        std::optional<std::int64_t> nextOffset, bool loadingMore);
    void onBingImagesLoaded(const std::optional<std::vector<Ref<services::LMBingObject>>>& items,
        std::optional<std::int64_t> nextOffset, bool hideHud);
    void onGIFDataLoaded(const std::optional<std::string>& data, const std::optional<base::Url>& url);

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

private:
    // False, once the user was told over this screen, when the device is offline.
    bool onlineOrAlert();
    void requestOwnGraphics(bool showHud);
    void requestStickers(bool loadingMore, bool showHud);
    void requestWebImages();
    LM_PHOTO_SOURCE sourceOf(const ui::CollectionView&) const;
    // Hands the pick on: a new design from the start page, else the canvas, then closes.
    void deliverGraphic(const std::string& url, bool isBasicShape);
    void closeAfterPick();
    void close();

    bool isFromStartPage { false };
    bool isOnlyAnimatedStickers { false };
    std::optional<std::string> graphicCategoryName;
    shell::LMAssetList graphicList;
    std::string searchTag;
    LM_EMOJI_GRAPHIC_MODE emojiGraphicMode { LM_EMOJI_GRAPHIC_MODE::_NONE };
    LM_PHOTO_SOURCE mPhotoSource { LM_PHOTO_SOURCE::NONE };
    bool isSearchedLumetto { false };
    bool isSearchedWeb { false };
    bool isSearchedGiphy { false };
    std::vector<Ref<services::LMBingObject>> webGraphicList;
    std::int64_t mWebOffset { 0 };
    std::int64_t mWebPerPage { kWebPerPage };
    std::optional<std::int64_t> stickerOffset;
    std::vector<Ref<services::LMGiphyObject>> stickerList;

    WeakRef<ui::SearchBar> searchBar;
    WeakRef<ui::View> viewTabContainer;
    WeakRef<ui::StackView> viewTabStackView;
    WeakRef<ui::Button> btnTabLumetto;
    WeakRef<ui::Button> btnTabWeb;
    WeakRef<ui::Button> btnTabGiphy;
    WeakRef<ui::CollectionView> graphicCollectionView;
    WeakRef<ui::CollectionView> webGraphicCollectionView;
    WeakRef<ui::View> viewGiphySection;
    WeakRef<ui::CollectionView> giphyStickerCollectionView;
    WeakRef<ui::Button> m_backButton;
    bool m_emojiLoadPending { false };
};
