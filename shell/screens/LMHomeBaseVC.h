#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "controls/LMListRows.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/AppEnumerations.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMTemplateCategory.h"

namespace ui {
class Button;
class TableView;
class View;
} // namespace ui

namespace shell::screens {

// What the home shows in its third section: a row kind or a remote category.
using HomeEntry = std::variant<controls::LM_LIST_CELL_TYPE, shell::LMTemplateCategory, shell::LMAssetCategory>;

// The home screen: tool strip, rows and tag search. Made through the storyboard ("Main" for the home of the
// start screen, "EditSource" for a maker tool's source screen). Main thread only.
class LMHomeBaseVC : public ui::ViewController,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public ui::SearchBarDelegate,
                     public controls::LMHomeListModes {
public:
    // Delay between the last keystroke and the suggestion request.
    static constexpr double kSuggestionDelay = 0.25;
    // Fewer characters (as the user sees them: an emoji or an accented letter is one) ask for nothing.
    static constexpr size_t kShortestSearch = 2;

    LMHomeBaseVC();
    ~LMHomeBaseVC() override;

    // The edition whose rows and search hint the home shows; set before its view loads.
    void setAppTarget(shell::LM_APP_TARGET target) { appTarget = target; }
    // Scrolls the home's list back to its top, animated.
    void scrollToTop();

    bool listsGraphics() const override { return isGraphicListMode; }
    bool listsMemes() const override { return isMemeMode; }

    // The entries of homeCategoryList that have a registered row, in order: what section 2 shows.
    const std::vector<HomeEntry>& shownCategoryListForTesting() const { return m_shownCategoryList; }
    // Suggestion requests made so far (after the pause in typing; offline ones send nothing).
    std::uint64_t suggestionRequestCountForTesting() const { return m_sentSuggestions; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void setupHomeTable();
    void updateTableHeaderHeight();
    void setupSearchBar();
    void reloadHomeList(bool showLoading);
    void loadFeaturedGraphics();
    void didLoadFeaturedTemplates(const std::optional<std::vector<shell::LMTemplateCategory>>&);
    void didLoadFeaturedGraphics(const std::vector<shell::LMAssetCategory>&);
    void didLoadTagSuggestions(const std::optional<std::vector<std::string>>&);
    void openTemplatesSearch(const std::string& text);
    // Searches the own catalogue, then opens the graphic list with what it found.
    void openGraphicList(const std::string& text);
    void setSearchResultsHidden(bool hidden);
    void applyDeepLinkSearch();
    void scheduleDeepLinkSearch();
    void refreshCutoutsRow();
    void refreshRecentProjectsRow();
    // The menu button: toggles the side menu of the container that holds the start screen.
    void onMenu();
    // The photo chooser on the start page's road, videos allowed or not ("Edit Photo or Video", "Start with
    // Photo", "From Photo"); the platform's picker stands in while the chooser is not registered.
    static void presentPhotoChooser(ui::ViewController& host, bool isEnableVideo);

    // Table data source and delegate.
    size_t numberOfSections(ui::TableView&) override;
    size_t numberOfRows(ui::TableView&, size_t section) override;
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override;
    void tableViewDidSelectRow(ui::TableView&, ui::IndexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    // Search bar delegate.
    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;

    // The search hint of an edition ("meme classic" in this build).
    static std::string searchHint(shell::LM_APP_TARGET);

protected:
    Ref<ui::View> tableHeaderContentView;
    Ref<ui::TableView> tblHome;
    // False for a maker tool's source screen.
    bool isMainHome { true };

private:
    void rebuildShownList();
    void sendSuggestionRequest(std::uint64_t sequence, const std::string& text);

    shell::LM_APP_TARGET appTarget;
    Ref<ui::SearchBar> mSearchBar;
    Ref<ui::View> viewSearchResult;
    Ref<ui::TableView> tblSearchResult;
    Ref<ui::Button> btnMenu;
    std::vector<std::variant<shell::LMTemplateCategory, shell::LMAssetCategory>> remoteCategoryList;
    std::vector<HomeEntry> homeCategoryList;
    std::vector<std::string> tagList;
    bool isGraphicListMode { false };
    bool isMemeMode { false };
    bool isFirstLoad { true };
    bool hasRecentProjects { false };
    bool hasCutouts { false };
    std::vector<HomeEntry> m_shownCategoryList;
    std::vector<base::ObserverId> m_observers;
    std::uint64_t m_suggestionSequence { 0 };
    std::uint64_t m_pendingSuggestion { 0 };
    std::uint64_t m_sentSuggestions { 0 };
    // The tool strip, or the icon edition's three-button header.
    Ref<ui::View> m_toolList;
};

} // namespace shell::screens
