#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogues/screens/LMTemplatesDesignSource.h"
#include "online/LMStockListsVC.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "shell/LMAssetList.h"
#include "shell/LMTemplateCategory.h"
#include "shell/LMTemplateList.h"

namespace ui {
class Button;
class CollectionView;
class TableView;
}

// Where a design starts: templates of the maker's service, its backgrounds and stickers, two stock-photo
// services and animated GIFs, one grid per source under a source picker, all searched for the text of one
// search bar. Each source is searched when first shown after a search; Unsplash and the GIFs page further
// from their footers. A picked item opens in the editor or the image wizard. Main thread.
class LMTemplatesVC final : public LMSourcePickerListVC<LM_DESIGN_SOURCE, LM_DESIGN_SOURCE::_NONE>,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public ui::SearchBarDelegate {
public:
    static constexpr std::string_view kStoryboardName = "Template";
    static constexpr std::string_view kClassName = "LMTemplatesVC";
    // Suggestions and searches start from this many characters.
    static constexpr std::size_t kShortestSearch = 2;

    // From the "Template" storyboard; null when it holds no chooser.
    static Ref<LMTemplatesVC> instantiate();

    LMTemplatesVC();
    ~LMTemplatesVC() override;

    // What the presenter sets before the screen is shown: a category opens on its templates, a search word is
    // searched in every source.
    struct Inputs {
        bool isMemeMode { false };
        std::optional<shell::LMTemplateCategory> templateCategory;
        std::optional<std::string> templateSearchWord;
    };
    void applyInputs(Inputs);
    // The template grid starts with a blank-canvas item of that natural size (none: no blank item), until the
    // next list of templates comes in. No opener asks for the item; its cells are tested through this.
    void setBlankTemplateForTesting(std::optional<gfx::Size> naturalSize);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // A new search of every source for `text`, starting with the one on show.
    void search(const std::string& text);
    void selectSource(LM_DESIGN_SOURCE) override;
    void clickOnBack();

    // The maker's own sources' loaders: nothing without search text.
    void searchTemplates();
    void loadBackgrounds(bool showProgress);
    void loadStickers(bool showProgress);

    // Answer handlers.
    void showTemplateList(const std::optional<shell::LMTemplateList>&);
    // None leaves the list as it was.
    void showBackgroundList(const std::optional<shell::LMAssetList>&);
    void showStickerList(const std::optional<shell::LMAssetList>&);
    void onBackgroundThumbnailLoaded(const Ref<gfx::Image>&, const std::string& address);
    void showTagSuggestions(const base::Json& tags);
    void setSuggestionsHidden(bool hidden);

    // Opening a picked item.
    void downloadAndOpenImage(const std::optional<base::Url>&);
    void downloadAndOpen(const std::optional<base::Url>&) override;
    void openImageInWizard(const Ref<gfx::Image>&, const std::optional<base::Url>&);
    void didSelectImage(const Ref<gfx::Image>&, const std::optional<base::Url>& url, bool isCutout) override;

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

    // The edit mode pictures and GIFs open in.
    shell::LM_MODE pickMode() const;

protected:
    std::optional<std::string> stockSearchText() const override;
    void selectTenorGIF(const services::LMTenorObject&) override;

private:
    void setupSearchViews();
    void loadInitialContent();
    void hideAllSourceViews();
    void loadSource(LM_DESIGN_SOURCE, bool showProgress);
    void sendSuggestionRequest(std::uint64_t sequence, const std::string& text);
    void selectTemplate(size_t item);

    bool isMemeMode { false };
    std::optional<shell::LMTemplateCategory> templateCategory;
    std::optional<std::string> templateSearchWord;
    LM_DESIGN_SOURCE mSelectedSource { LM_DESIGN_SOURCE::_NONE };
    std::optional<shell::LMTemplateList> templateList;
    bool hasBlankTemplate { false };
    gfx::Size blankTemplateSize { 1, 1 };
    shell::LMAssetList backgroundList;
    bool mIsSearchBackground { false };
    shell::LMAssetList stickerList;
    bool mIsSearchTemplate { false };
    bool isDesignBlank { false };
    bool mIsSearchSticker { false };
    std::vector<std::string> tagList;

    Ref<ui::SearchBar> mSearchBar;
    Ref<ui::View> viewSearchResult;
    Ref<ui::TableView> tblSearchResult;
    WeakRef<ui::View> viewTemplatesContainer;
    WeakRef<ui::CollectionView> mCollectionView;
    WeakRef<ui::View> viewUnsplashContainer;
    WeakRef<ui::CollectionView> backgroundImagesCollectionView;
    WeakRef<ui::CollectionView> stickersCollectionView;
    std::uint64_t m_suggestionSequence { 0 };
    Ref<ui::Button> m_backButton;
    WeakRef<ui::Button> m_unsplashLogo;
};
