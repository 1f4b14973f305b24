#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/AppEnumerations.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMTemplateCategory.h"
#include "shell/screens/LMListRows.h"

namespace gfx {
class Image;
}

namespace ui {
class Button;
class CollectionView;
class ImageView;
class Label;
class TableView;
} // namespace ui

namespace shell::screens {

class LMHomeBaseVC;

enum class LM_Home_TOOL_TYPE {
    _NONE = 0,
    _MAGIC_AI = 1,
    _EDIT_PHOTO_VIDEO = 2,
    _EDIT_PHOTO = 3,
    _BACKGROUND_ERASER = 4,
    _BLANK_CANVAS = 5,
    _COLLAGE = 6,
    _MEME = 7,
    _EMOJI = 8,
    _APP_ICON = 9,
    _COVER = 10,
    _STICKER = 11,
};
std::optional<LM_Home_TOOL_TYPE> homeToolType(int rawValue);

// One tool button of the home's strip.
class LMHomeToolItem {
public:
    LM_Home_TOOL_TYPE toolType { LM_Home_TOOL_TYPE::_NONE };
    std::string iconName;
    Ref<gfx::Image> icon;
    std::string title;
    bool isNew { false };

    static Ref<LMHomeToolItem> aiImageTool();
    static Ref<LMHomeToolItem> aiStickerTool();
    static Ref<LMHomeToolItem> editPhotoOrVideo();
    static Ref<LMHomeToolItem> startWithPhoto();
    static Ref<LMHomeToolItem> backgroundEraser();
    static Ref<LMHomeToolItem> blankCanvas();
    static Ref<LMHomeToolItem> collage();
    static Ref<LMHomeToolItem> memeTool();
    static Ref<LMHomeToolItem> emojiTool();
    static Ref<LMHomeToolItem> appIconTool();
    static Ref<LMHomeToolItem> coverTool();
    static Ref<LMHomeToolItem> stickerTool();
};

// The side of the square design "Blank Canvas" opens while the design chooser is not part of the app.
inline constexpr double kBlankDesignSide = 1800;

// The home's strip of large tool buttons; its tools follow AppData's edition when it is made.
class LMHomeToolListView final : public ui::View,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegate {
public:
    static constexpr double kToolWidth = 75;
    static constexpr double kHeight = 112;

    static Ref<LMHomeToolListView> create();
    LMHomeToolListView();

    Ref<ui::CollectionView> toolCollectionView;
    // The strip's width; count × 75 + 10.
    double toolCollectionWidth { 0 };
    WeakRef<ui::ViewController> homeBaseVC;
    std::vector<Ref<LMHomeToolItem>> toolList;

    void setupToolList();
    void buildToolList();
    void didSelectTool(ui::IndexPath);
    void openMagicAI();
    void openBackgroundEraser();

    void layoutSubviews() override;

    size_t numberOfItems(ui::CollectionView&, size_t) override { return toolList.size(); }
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path) override { didSelectTool(path); }
};

// What the home shows in its third section: a row kind or a remote category.
using HomeEntry = std::variant<LM_LIST_CELL_TYPE, shell::LMTemplateCategory, shell::LMAssetCategory>;

// The home screen: tool strip, rows and tag search. Made through the storyboard ("Main" for the home of the
// start screen, "EditSource" for a maker tool's source screen). Main thread only.
class LMHomeBaseVC : public ui::ViewController,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public ui::SearchBarDelegate {
public:
    // Delay between the last keystroke and the suggestion request.
    static constexpr double kSuggestionDelay = 0.25;

    LMHomeBaseVC();
    ~LMHomeBaseVC() override;

    shell::LM_APP_TARGET appTarget;
    Ref<ui::SearchBar> mSearchBar;
    Ref<ui::View> viewSearchResult;
    Ref<ui::TableView> tblSearchResult;
    Ref<ui::View> tableHeaderContentView;
    Ref<ui::TableView> tblHome;
    Ref<ui::Button> btnMenu;
    std::vector<std::variant<shell::LMTemplateCategory, shell::LMAssetCategory>> remoteCategoryList;
    std::vector<HomeEntry> homeCategoryList;
    std::vector<std::string> tagList;
    bool isGraphicListMode { false };
    bool isMemeMode { false };
    bool isMainHome { true };
    bool isFirstLoad { true };
    bool hasRecentProjects { false };
    bool hasCutouts { false };

    // The entries of homeCategoryList that have a registered row, in order: what section 2 shows.
    const std::vector<HomeEntry>& shownCategoryList() const { return m_shownCategoryList; }
    // Suggestion requests made so far (after the pause in typing; offline ones send nothing).
    std::uint64_t suggestionRequestCount() const { return m_sentSuggestions; }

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
    void setSearchResultsHidden(bool hidden);
    void applyDeepLinkSearch();
    void scheduleDeepLinkSearch();
    void refreshCutoutsRow();
    void refreshRecentProjectsRow();
    // The menu button: toggles the side menu of the container that holds the start screen.
    void onMenu();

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

private:
    void rebuildShownList();
    void sendSuggestionRequest(std::uint64_t sequence, const std::string& text);

    std::vector<HomeEntry> m_shownCategoryList;
    std::vector<base::ObserverId> m_observers;
    std::uint64_t m_suggestionSequence { 0 };
    std::uint64_t m_pendingSuggestion { 0 };
    std::uint64_t m_sentSuggestions { 0 };
    Ref<LMHomeToolListView> m_toolList;
};

// The home of this code base's editions.
class MNHomeVC final : public LMHomeBaseVC {
public:
    void viewWillAppear(bool animated) override;
};

// The emoji edition's home: three more ways to make an emoji (with AI, from a photo, on a blank canvas).
class MNEmojiHomeVC final : public LMHomeBaseVC {
public:
    static constexpr double kBlankEmojiSide = 1500;

    Ref<ui::View> viewEmojiButtons;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void onEmojiAI();
    void onEmojiPhoto();
    void onEmojiBlank();
};

// A maker tool's home of a sibling edition, pushed over the main home; never shows recent projects and never
// applies a deep-link word.
class LMHomeToolSourceVC final : public LMHomeBaseVC {
public:
    LMHomeToolSourceVC() { isMainHome = false; }
    static Ref<LMHomeToolSourceVC> instantiate();
    void viewDidLoad() override;
};

} // namespace shell::screens
