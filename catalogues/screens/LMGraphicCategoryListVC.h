#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "controls/ChooserRowDelegates.h"
#include "controls/LMListRows.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Timer.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMCameraOpener.h"
#include "shell/LMGraphicCategoryCellDelegate.h"

namespace ui {
class Button;
class CollectionView;
class TableView;
class View;
} // namespace ui

// The sticker catalogue, the root of the sticker navigation the editor presents: recent stickers, saved
// cut-outs, featured GIFs and one row per graphic category, a search field with tag suggestions, suggested words, and
// the camera, own photos and AI sticker buttons. Whatever is picked reaches the canvas as the graphic-selected
// notification, then the whole presented stack closes. The editor keeps the screen between showings, so its
// rows load once. Main thread only.
class LMGraphicCategoryListVC final : public LMPhotoEditBaseVC,
                                      public shell::LMGraphicCategoryCellDelegate,
                                      public LMRecentStickersCellDelegate,
                                      public LMFeaturedGifListCellDelegate,
                                      public shell::LMCutoutListCellDelegate,
                                      public shell::LMImageWizardVCDelegate,
                                      public shell::LMAIResultDelegate,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::CollectionViewDataSource,
                                      public ui::CollectionViewDelegateFlowLayout,
                                      public ui::SearchBarDelegate {
public:
    static constexpr const char* kClassName = "LMGraphicCategoryListVC";
    // The editor's storyboard, which holds the sticker navigation.
    static constexpr std::string_view kStoryboardName = LMPhotoEditBaseVC::kStoryboardName;
    // Typing pauses this long before the tag suggestions are asked for, so each word costs one request.
    static constexpr double kTagSearchDelay = 0.25;
    using Item = std::variant<controls::LM_LIST_CELL_TYPE, shell::LMAssetCategory>;

    LMGraphicCategoryListVC();
    ~LMGraphicCategoryListVC() override;

    // Shared by every catalogue; filled by the first answer with words, never cleared during the run.
    static std::vector<std::string>& suggestionCache();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The header actions.
    void onBack();
    void onCamera();
    void onYourImages();
    void onMagicAI();

    // Posts the pick (any of the four forms, or none) to the canvas, then closes.
    void selectGraphicItem(const Ref<LMRecentSticker>&) override;
    void selectGraphicImage(const Ref<gfx::Image>&);
    void selectGraphicDictionary(const std::string& url, bool isBasicShape);
    void didSelectGIF(const std::string& data, const std::optional<base::Url>& url) override;
    void onSeeAllGraphics(const shell::LMAssetList&, const std::optional<std::string>& name,
        const std::optional<std::string>& tag) override;
    void onSelectGraphic(const std::string& url, bool isColored) override;
    void openGraphicList(const std::optional<shell::LMAssetList>&, const std::string& searchTag,
        const std::optional<std::string>& categoryName);
    void goBack();

    void loadCategories();
    void setCategoryList(const std::vector<shell::LMAssetCategory>&);
    void setupSuggestionStrip();
    void closeSearchResult();
    void openImageWizard(const Ref<gfx::Image>&);
    void didRefreshCutouts();
    void didRefreshRecentStickers();

    // The term search: a picked tag, a picked suggestion or the typed text.
    void searchTerm(const std::string& term);
    void onSuggestionsLoaded(std::optional<std::vector<std::string>>);
    void onTagListLoaded(bool success, const base::Json& value);
    void onSearchLoaded(const std::optional<shell::LMAssetList>&, const std::string& term);

    void imageWizardDidFinish(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;
    void didSelectCutout(ui::View& row, const Ref<gfx::Image>&) override;
    void didCreateAIImage(const Ref<gfx::Image>&) override;

    size_t numberOfSections(ui::TableView&) override;
    size_t numberOfRows(ui::TableView&, size_t section) override;
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForHeader(ui::TableView&, size_t) override { return 0; }
    void tableViewDidSelectRow(ui::TableView&, ui::IndexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override;

private:
    // What the camera and the photo library hand back: a still, for the image wizard.
    std::shared_ptr<shell::LMCameraDelivery> stillDelivery();
    void requestTags();
    // Saved cut-outs are shown when there are some and the cut-out row is part of this program.
    static bool hasCutoutRow();
    // Every poster ends here: the notification is already out.
    void afterPost();
    WeakRef<LMGraphicCategoryListVC> weakSelf();

    bool hasRecentStickers { false };
    bool hasCutouts { false };
    std::vector<Item> categoryList;
    std::vector<std::string> tagList;

    Ref<ui::Button> btnBack;
    Ref<ui::SearchBar> searchBar;
    Ref<ui::TableView> tblCategories;
    Ref<ui::View> viewTableHeaderContent;
    Ref<ui::Button> btnCamera;
    Ref<ui::Button> btnYourImages;
    Ref<ui::Button> btnMagicAI;
    Ref<ui::View> viewSearchResult;
    Ref<ui::TableView> tblSearchResult;
    Ref<ui::CollectionView> suggestionCollectionView;

    base::Timer m_tagTimer;
    std::string m_tagQuery;
    std::vector<base::ObserverId> m_observers;
};
