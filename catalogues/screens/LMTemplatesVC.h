#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/screens/LMTemplatesDesignSource.h"
#include "controls/WheelPickerView.h"
#include "controls/online/LMImageListBaseVC.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "shell/LMAssetList.h"
#include "shell/LMTemplateCategory.h"
#include "shell/LMTemplateList.h"

namespace services {
class LMPixabayObject;
class LMTenorObject;
class LMUnsplashObject;
}
namespace ui {
class Button;
class CollectionView;
class TableView;
}

// Where a design starts: templates of the maker's service, its backgrounds and stickers, two stock-photo
// services and animated GIFs, one grid per source under a source picker, all searched for the text of one
// search bar. Each source is searched when first shown after a search; Unsplash and the GIFs page further
// from their footers. A picked item opens in the editor or the image wizard. Main thread.
class LMTemplatesVC final : public LMImageListBaseVC,
                            public controls::WheelPickerViewDataSource,
                            public controls::WheelPickerViewDelegate,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate,
                            public kit::WaterfallLayoutDelegate,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::SearchBarDelegate {
public:
    static constexpr std::string_view kStoryboardName = "Template";
    static constexpr std::string_view kClassName = "LMTemplatesVC";
    static constexpr const char* kNoResultsMessage = "Sorry, No results found.\n\nRefine your search and try again.";
    // Suggestions and searches start from this many characters.
    static constexpr std::size_t kShortestSearch = 2;

    // From the "Template" storyboard; null when it holds no chooser.
    static Ref<LMTemplatesVC> instantiate();

    LMTemplatesVC();
    ~LMTemplatesVC() override;

    // Inputs, set before the screen is shown.
    bool isMemeMode { false };
    std::optional<shell::LMTemplateCategory> templateCategory;
    std::optional<std::string> templateSearchWord;

    std::vector<LM_DESIGN_SOURCE> mTools { LM_DESIGN_SOURCE::_TEMPLATE, LM_DESIGN_SOURCE::_BACKGROUND,
        LM_DESIGN_SOURCE::_PIXABAY, LM_DESIGN_SOURCE::_UNSPLASH, LM_DESIGN_SOURCE::_TENOR_GIF,
        LM_DESIGN_SOURCE::_STICKER };
    LM_DESIGN_SOURCE mSelectedSource { LM_DESIGN_SOURCE::_NONE };

    std::optional<shell::LMTemplateList> templateList;
    bool mIsSearchTemplate { false };
    // The template grid starts with a blank-canvas item of this natural size.
    bool hasBlankTemplate { false };
    gfx::Size blankTemplateSize { 1, 1 };
    bool isDesignBlank { false };
    std::vector<Ref<services::LMPixabayObject>> mPixabayImages;
    bool mIsSearchPixabay { false };
    std::vector<Ref<services::LMUnsplashObject>> mUnsplashImages;
    bool mIsSearchUnsplash { false };
    shell::LMAssetList backgroundList;
    bool mIsSearchBackground { false };
    std::vector<Ref<services::LMTenorObject>> tenorGIFList;
    bool mIsSearchTenor { false };
    shell::LMAssetList stickerList;
    bool mIsSearchSticker { false };
    std::int64_t mUnsplashPageNum { 1 };
    std::int64_t mUnsplashPerPage { 30 };
    std::optional<std::string> tenorPos;
    std::vector<std::string> tagList;
    bool mIsInitialLoad { true };

    Ref<ui::SearchBar> mSearchBar;
    Ref<ui::View> viewSearchResult;
    Ref<ui::TableView> tblSearchResult;
    WeakRef<controls::WheelPickerView> toolPickerView;
    WeakRef<ui::View> viewTemplatesContainer;
    WeakRef<ui::CollectionView> mCollectionView;
    WeakRef<ui::CollectionView> pixabayImagesCollectionView;
    WeakRef<ui::View> viewUnsplashContainer;
    WeakRef<ui::CollectionView> unsplashImagesCollectionView;
    WeakRef<ui::CollectionView> backgroundImagesCollectionView;
    WeakRef<ui::CollectionView> tenorGIFCollectionView;
    WeakRef<ui::CollectionView> stickersCollectionView;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // A new search of every source for `text`, starting with the one on show.
    void search(const std::string& text);
    void selectSource(LM_DESIGN_SOURCE);
    void clickOnBack();
    void onUnsplashLogo();

    // Source loaders: nothing without search text.
    void searchTemplates();
    void loadPixabayImages(bool showProgress);
    void loadUnsplashImages(bool showProgress);
    void loadTenorGIFs(bool showProgress);
    void loadBackgrounds(bool showProgress);
    void loadStickers(bool showProgress);
    // The next page, asked by the grids' footers.
    void loadMoreUnsplash();
    void loadMoreTenor();

    // Answer handlers.
    void showTemplateList(const std::optional<shell::LMTemplateList>&);
    void showBackgroundList();
    void onUnsplashImagesLoaded(
        std::optional<std::vector<Ref<services::LMUnsplashObject>>>, bool isLastPage, bool showProgress);
    void onTenorGIFsLoaded(std::optional<std::vector<Ref<services::LMTenorObject>>>,
        const std::optional<std::string>& next, bool showProgress);
    void onBackgroundThumbnailLoaded(const Ref<gfx::Image>&, const std::string& address);
    void showTagSuggestions(const base::Json& tags);
    void setSuggestionsHidden(bool hidden);

    // Opening a picked item.
    void downloadAndOpenImage(const std::optional<base::Url>&);
    void openImageInWizard(const Ref<gfx::Image>&, const std::optional<base::Url>&);
    void onGIFDownloaded(const std::optional<base::Url>& file);
    void didSelectImage(const Ref<gfx::Image>&, const std::optional<base::Url>& url, bool isCutout) override;

    size_t numberOfItemsInPickerView(controls::WheelPickerView&) override;
    std::optional<std::string> titleForItem(controls::WheelPickerView&, size_t) override;
    void pickerViewDidSelectItem(controls::WheelPickerView&, size_t) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

    size_t numberOfRows(ui::TableView&, size_t) override;
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    void tableViewDidSelectRow(ui::TableView&, ui::IndexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarTextDidChange(ui::SearchBar&, const std::string&) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;

    // False once a newer search has started: its answers are dropped.
    bool isCurrentSearch(std::uint64_t generation) const;
    // The edit mode pictures and GIFs open in.
    shell::LM_MODE pickMode() const;
    Ref<ui::CollectionView> gridOf(LM_DESIGN_SOURCE) const;
    LM_DESIGN_SOURCE sourceOf(const ui::CollectionView&) const;

private:
    void setupSearchViews();
    void setupSourcePicker();
    void setupSourceGrids();
    void loadInitialContent();
    void hideAllSourceViews();
    void selectPickerItem(std::string_view title);
    void loadSource(LM_DESIGN_SOURCE, bool showProgress);
    void sendSuggestionRequest(std::uint64_t sequence, const std::string& text);
    void selectTemplate(size_t item);
    void selectTenorGIF(const services::LMTenorObject&);

    // Answers are numbered by the search they belong to: one that arrives after a newer search is dropped.
    std::uint64_t m_searchGeneration { 0 };
    std::uint64_t m_suggestionSequence { 0 };
    // The GIF search has no further page.
    bool m_tenorEnded { false };
    Ref<ui::Button> m_backButton;
    WeakRef<ui::Button> m_unsplashLogo;
};
