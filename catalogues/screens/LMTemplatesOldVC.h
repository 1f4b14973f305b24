#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/gfx/Size.h"
#include "platform/kit/WaterfallLayout.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/LMTemplateList.h"

namespace ui {
class CollectionView;
class Label;
class TableView;
class TextField;
}

// The older template browser ("Template"): one waterfall grid of the templates that carry a tag, a search bar
// with tag suggestions, an optional blank-canvas cell for a design size and an "Open New Template" dialog.
// Suggestions wait for a pause in typing, and an answer to text that is no longer in the bar is dropped, as
// is the answer of a template query that a newer one replaced. Main thread.
class LMTemplatesOldVC final : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate,
                               public kit::WaterfallLayoutDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public ui::SearchBarDelegate {
public:
    static constexpr std::string_view kStoryboardName = "Template";
    static constexpr std::string_view kClassName = "LMTemplatesOldVC";
    static constexpr double kSuggestionDelay = 0.25;
    static constexpr size_t kShortestSearch = 2;
    static void registerScene();

    ~LMTemplatesOldVC() override;

    // What the opener hands the screen; read when the view loads.
    struct Inputs {
        std::optional<base::Json> designItemInfo;
        std::optional<std::string> templateCategoryTag;
        std::optional<shell::LMTemplateList> templateCategoryDetails;
        std::optional<std::string> templateSearchWord;
    };
    void applyInputs(const Inputs&);

    void loadView() override;
    void viewDidLoad() override;
    void clickOnBack();
    void onNewTemplate();

    // Start, requests and showing a list.
    void start();
    void sendTagQuery(const std::string& tag, bool withBlank);
    void runTemplateSearch(const std::string& text);
    void showList(const shell::LMTemplateList&, bool withBlank);
    void selectBlankTemplate();
    void closeSuggestions();

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    gfx::Size collectionViewSizeForItem(ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    size_t collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    size_t numberOfRows(ui::TableView&, size_t) override;
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    void tableViewDidSelectRow(ui::TableView&, ui::IndexPath) override;

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;

private:
    void query(const std::string& tag, bool withBlank, bool clearDesignBlank);
    void sendSuggestionRequest(std::uint64_t sequence, const std::string& text);
    void showTag(const std::string& text, bool inSearchBar);

    Ref<ui::CollectionView> m_grid;
    std::uint64_t m_querySequence { 0 };
    std::uint64_t m_suggestionSequence { 0 };

    std::optional<base::Json> designItemInfo;
    std::optional<std::string> templateCategoryTag;
    std::optional<shell::LMTemplateList> templateCategoryDetails;
    std::optional<std::string> templateSearchWord;

    std::optional<shell::LMTemplateList> templateList;
    std::vector<std::string> tagList;
    bool hasBlankTemplate { false };
    bool isDesignBlank { false };
    gfx::Size blankTemplateSize;
    WeakRef<ui::TextField> txfProjectURL;

    Ref<ui::SearchBar> mSearchBar;
    Ref<ui::View> viewSearchResult;
    Ref<ui::TableView> tblSearchResult;
    WeakRef<ui::CollectionView> mCollectionView;
    WeakRef<ui::Label> lblTag;
    WeakRef<ui::View> viewNoResults;
};
