#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "controls/ChooserRowDelegates.h"
#include "controls/LMListRows.h"
#include "media/screens/LMImagePickerController.h"
#include "online/LMImageListBaseVC.h"
#include "online/LMPhotoChooser.h"
#include "platform/base/Hook.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/lists/TableViewDelegate.h"
#include "shell/AppEnumerations.h"
#include "shell/CutoutInputs.h"
#include "shell/EditorInputs.h"
#include "shell/LMAssetCategory.h"

namespace controls {
class TagLinkLabel;
}
namespace ui {
class Button;
class CollectionView;
class TableView;
class TableViewCell;
class View;
} // namespace ui

class LMSelectPhotoVC;

// Heights of the rows the online screens make for the chooser's list.
struct LMSelectPhotoOnlineRows {
    static constexpr double kTrendingGifRowHeight = 150;
    static constexpr double kCategoryRowHeight = 190;
};

// The photo chooser: the library's photos and videos, the camera and AI creation at the top, then recent
// images, saved cut-outs, trending GIFs and background categories, and a search. A pick goes to the
// delegate (and the chooser closes) or, from the start page, into the editor. As an image list screen it
// downloads the background rows' picks, and records them as recent images, as the lists do. Main thread only.
class LMSelectPhotoVC final : public LMImageListBaseVC,
                              public shell::LMSelectPhotoInputReceiver,
                              public shell::LMImageWizardVCDelegate,
                              public shell::LMAIResultDelegate,
                              public LMImagePickerControllerDelegate,
                              public shell::LMVideoTrimVCDelegate,
                              public LMRecentImagesCellDelegate,
                              public LMPhotoChooser,
                              public LMTenorGifListCellDelegate,
                              public LMBackgroundCategoryCellDelegate,
                              public shell::LMCutoutListCellDelegate,
                              private ui::TableViewDataSource,
                              private ui::TableViewDelegate,
                              private ui::CollectionViewDataSource,
                              private ui::CollectionViewDelegateFlowLayout,
                              private ui::SearchBarDelegate {
public:
    static constexpr std::string_view kClassName = "LMSelectPhotoVC";
    static constexpr const char* kTagsText = "Popular images: #love #wallpaper #business #family #office #beach "
                                             "#coffee #dog #car #people #nature #money #birthday #pets #cats #sports";
    using Item = std::variant<controls::LM_LIST_CELL_TYPE, shell::LMAssetCategory>;

    LMSelectPhotoVC();
    ~LMSelectPhotoVC() override;

    // Shared by every chooser, loaded once per run.
    static std::vector<std::string>& suggestionTags();

    void applySelectPhotoInputs(const shell::LMSelectPhotoInputs&) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The header actions.
    void onBack();
    void onYourPhotos();
    void onYourVideos();
    void onCamera();
    void onMagicAI();

    void rebuildRows(bool isLoading, const std::vector<shell::LMAssetCategory>& items);
    void loadBackgroundCategories();
    void search(const std::optional<std::string>& text);
    void didRefreshCutouts();
    // The saved cut-outs row shows while the store holds any; a chosen cut-out goes on as a cut-out.
    static bool savedCutoutsShown();
    void didSelectCutout(ui::View& row, const Ref<gfx::Image>&) override;
    void didRefreshRecentImages();

    // What the rows and lists hand back.
    void didPickImage(const Ref<gfx::Image>&, const std::optional<std::string>& url) override;
    // An AI picture goes on like one back from the wizard.
    void didCreateAIImage(const Ref<gfx::Image>&) override;
    void didPickGIF(const std::string& data, const std::optional<base::Url>& url) override;
    void didPickVideo(const base::Url& file, bool ready) override;
    // The background rows: their grids go on this chooser's navigation; a picked background goes the image
    // list's way (downloadAndOpen), so it is recorded as a recent image and comes back through didPickImage.
    ui::NavigationController* backgroundCategoryNavigation() override { return navigationController(); }
    bool backgroundCategoryIsFromStartPage() const override { return isFromStartPage; }
    void backgroundCategoryDidPick(const base::Url&) override;
    void didPickImages(const std::vector<Ref<gfx::Image>>&);
    void handOnImage(const Ref<gfx::Image>&, const std::optional<std::string>& url, bool asCutout);
    void presentTrimScreen(const base::Url&);
    // A chosen movie: to the delegate below, or from the start page into the editor as `source`.
    void deliverVideo(const base::Url&, shell::LM_EDIT_SOURCE_TYPE source = shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
    void close();

    // The shared picker's results.
    void imagePickerDidPickImage(LMImagePickerController&, const Ref<gfx::Image>&) override;
    void imagePickerDidPickImages(LMImagePickerController&, const std::vector<Ref<gfx::Image>>&) override;
    void imagePickerDidPickVideo(LMImagePickerController&, const base::Url&, bool skipTrim) override;
    void imagePickerDidPickGIFVideo(LMImagePickerController&, const base::Url&) override;
    void imageWizardDidFinish(
        ui::ViewController&, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;
    // The trimmed video.
    void didFinishTrimmingVideo(const base::Url&) override;

    // The picker the header actions use; the shared one unless a test gives its own.
    LMImagePickerController* imagePicker { &LMImagePickerController::shared() };

private:
    size_t numberOfSections(ui::TableView&) override { return 3; }
    size_t numberOfRows(ui::TableView&, size_t section) override;
    Ref<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForRow(ui::TableView&, ui::IndexPath) override;
    std::optional<double> tableViewHeightForHeader(ui::TableView&, size_t) override { return 0; }
    void scrollViewDidScroll(ui::ScrollView&) override;

    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;

    bool searchBarShouldBeginEditing(ui::SearchBar&) override;
    void searchBarCancelButtonClicked(ui::SearchBar&) override;
    void searchBarSearchButtonClicked(ui::SearchBar&) override;

    void setupSuggestionBar();
    void openEditorWithVideo(const base::Url&, shell::LM_EDIT_SOURCE_TYPE);
    WeakRef<LMSelectPhotoVC> weakSelf();

    WeakRef<shell::LMSelectPhotoVCDelegate> delegate;
    bool multiSelection { false };
    int64_t multiSelectionCount { 0 };
    bool isEnableVideo { false };
    bool isEnableGIF { false };
    bool returnsStaticImageOnly { false };
    bool isEnableCropCutout { true };
    std::vector<Item> categoryList;
    bool hasRecentImages { false };
    bool hasCutouts { false };

    Ref<ui::SearchBar> searchBar;
    Ref<controls::TagLinkLabel> lblTags;
    Ref<ui::Button> btnBack;
    Ref<ui::View> viewPhotos;
    Ref<ui::View> viewVideos;
    Ref<ui::View> viewCamera;
    Ref<ui::View> viewMagicAI;
    Ref<ui::View> viewTableHeaderContent;
    Ref<ui::TableView> tblBGCategories;
    Ref<ui::CollectionView> suggestionCollectionView;

    std::vector<base::ObserverId> m_observers;
};
