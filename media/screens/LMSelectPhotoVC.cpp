/*
 * Builds the chooser's screen in code and runs its list, suggestion strip and search. The opener's
 * inputs have to arrive before viewDidLoad, which reads them once to hide the video tile and to
 * add the GIF row. The table has three sections: recent images, saved cut-outs, and the rows in
 * categoryList. The first two hold one row or none, decided by two flags that the refresh
 * notifications keep current. Slow loads first show a placeholder or an empty strip, and their
 * callbacks hold the chooser weakly, so a late reply after it has closed is harmless to it.
 */
#include "media/screens/LMSelectPhotoVC.h"

#include "cutout/LMCutoutManager.h"

#include <algorithm>

#include "controls/ActionTile.h"
#include "controls/LMListRows.h"
#include "controls/ScreenBuilders.h"
#include "controls/TagLinkLabel.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "services/LMAPIHelper.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"

namespace {

// Stacked from the top these make a table header 96 + 64 + 40 = 200 points high: tiles at 0, tags
// at 96, the suggestion strip at 160. viewDidLayoutSubviews and loadView both add them up, so a
// new band has to be added in both.
constexpr double kActionsHeight = 96;
constexpr double kTagsHeight = 64;
constexpr double kSuggestionHeight = 40;
constexpr double kLoadingRowHeight = 60;

const char* const kLoadingCell = "homeLoadingCell";
const char* const kPlainCell = "plainCell";

using Kind = controls::LM_LIST_CELL_TYPE;
using Registry = controls::LMHomeRowRegistry;

} // namespace

// An empty list stands for "not loaded yet", which is what setupSuggestionBar tests before it asks
// the service. The vector is handed out by reference without a lock, so it is for the main thread
// only.
std::vector<std::string>& LMSelectPhotoVC::suggestionTags()
{
    static std::vector<std::string> tags;
    return tags;
}

LMSelectPhotoVC::LMSelectPhotoVC() = default;

// The lists, the search bar and the notification center were all given ways back to this object,
// so each is cut here before the members go. The search bar is null when the view was never
// loaded.
LMSelectPhotoVC::~LMSelectPhotoVC()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
    controls::detachList(tblBGCategories);
    controls::detachList(suggestionCollectionView);
    if (searchBar)
        searchBar->setDelegate(nullptr);
}

// Works only while a shared pointer owns the chooser, so it must not be called from the
// constructor or the destructor.
WeakRef<LMSelectPhotoVC> LMSelectPhotoVC::weakSelf()
{
    return std::static_pointer_cast<LMSelectPhotoVC>(shared_from_this());
}

void LMSelectPhotoVC::applySelectPhotoInputs(const shell::LMSelectPhotoInputs& inputs)
{
    // An absent edit mode keeps the one already set. The other inputs are overwritten on each
    // call, so a second call has to carry all of them again.
    if (inputs.editMode)
        editMode = *inputs.editMode;
    isFromStartPage = inputs.isFromStartPage;
    isEnableVideo = inputs.isEnableVideo;
    isEnableGIF = inputs.isEnableGIF;
    isEnableCropCutout = inputs.isEnableCropCutout;
    returnsStaticImageOnly = inputs.returnsStaticImageOnly;
    multiSelection = inputs.multiSelection;
    multiSelectionCount = inputs.multiSelectionCount;
    delegate = inputs.delegate;
}

void LMSelectPhotoVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("selectPhotoView");
    ui::DynamicBackground::set(
        *root, shell::NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    setView(root);

    // The button that keeps this closure belongs to the chooser's own view. A strong reference
    // here would close a cycle and the chooser would never be freed.
    WeakRef<LMSelectPhotoVC> weak = weakSelf();
    auto topBar = controls::makeChooserTopBar(*root, "Search images", [weak] {
        if (auto self = weak.lock())
            self->onBack();
    });
    btnBack = topBar.close;
    searchBar = topBar.search;

    tblBGCategories = ui::TableView::create(root->bounds());
    tblBGCategories->setAccessibilityIdentifier("tblBGCategories");
    root->addSubview(tblBGCategories);

    // The frame is provisional: the width follows the view's bounds on each layout pass.
    viewTableHeaderContent
        = ui::View::create({ 0, 0, root->bounds().width(), kActionsHeight + kTagsHeight + kSuggestionHeight });
    viewTableHeaderContent->setAccessibilityIdentifier("viewTableHeaderContent");
    auto titles = shell::NamedColors::textWhite().value_or(ui::DynamicColor::label());
    auto& header = *viewTableHeaderContent;
    using Screen = LMSelectPhotoVC;
    viewPhotos = controls::addActionTile(
        header, *this, &Screen::onYourPhotos, "viewPhotos", "Photos", "home_tool_edit_photo", titles);
    viewVideos = controls::addActionTile(
        header, *this, &Screen::onYourVideos, "viewVideos", "Videos", "photo.on.rectangle", titles);
    viewCamera = controls::addActionTile(
        header, *this, &Screen::onCamera, "viewCamera", "Camera", "circle.lefthalf.filled", titles);
    viewMagicAI = controls::addActionTile(
        header, *this, &Screen::onMagicAI, "viewMagicAI", "Magic AI", "home_tool_magic_ai", titles);

    lblTags = controls::TagLinkLabel::create();
    lblTags->setAccessibilityIdentifier("lblTags");
    lblTags->setFont(text::Font::systemFont(14));
    lblTags->setTextColor(shell::NamedColors::textLightWhite().value_or(ui::DynamicColor::secondaryLabel()));
    viewTableHeaderContent->addSubview(lblTags);

    suggestionCollectionView = controls::addSuggestionStripView(*viewTableHeaderContent);
    tblBGCategories->setTableHeaderView(viewTableHeaderContent);
}

void LMSelectPhotoVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    // The top bar helper places the close button and the search bar, and what it returns becomes
    // the table's frame.
    tblBGCategories->setFrame(controls::layoutChooserTopBar(bounds, *btnBack, *searchBar));

    // Hidden tiles are left out, so that only visible ones are given to the tile layout. With
    // videos off, three tiles are laid out instead of four.
    std::vector<ui::View*> actions;
    for (auto* action : { viewPhotos.get(), viewVideos.get(), viewCamera.get(), viewMagicAI.get() }) {
        if (!action->isHidden())
            actions.push_back(action);
    }
    double width = bounds.width();
    controls::layoutActionTiles(actions, width, kActionsHeight);
    lblTags->setFrame({ 16, kActionsHeight, width - 32, kTagsHeight });
    suggestionCollectionView->setFrame({ 0, kActionsHeight + kTagsHeight, width, kSuggestionHeight });
    viewTableHeaderContent->setFrame({ 0, 0, width, kActionsHeight + kTagsHeight + kSuggestionHeight });
}

void LMSelectPhotoVC::viewDidLoad()
{
    searchBar->setDelegate(this);
    searchBar->setBackgroundImage(std::optional<Ref<gfx::Image>>(Ref<gfx::Image>()));
    searchBar->searchTextField().setFont(text::Font::systemFont(17));

    lblTags->setUserInteractionEnabled(true);
    lblTags->setNumberOfLines(0);
    lblTags->setText(kTagsText);
    WeakRef<LMSelectPhotoVC> weak = weakSelf();
    // A tapped hashtag runs the same search as the search bar and the suggestion strip.
    lblTags->handleHashtagTap([weak](const std::string& hashtag) {
        if (auto self = weak.lock())
            self->search(hashtag);
    });

    viewVideos->setHidden(!isEnableVideo);
    viewMagicAI->setHidden(false);

    // Both flags are the row counts of sections 0 and 1, and the refresh handlers compare against
    // them, so they are set before the table first asks for rows.
    hasRecentImages = LMRecentManager::shared().imagesCount();
    hasCutouts = savedCutoutsShown();
    // Starts with the loading row in place; loadBackgroundCategories below takes it out at once
    // when the categories are already in memory, else when the reply comes.
    rebuildRows(true, {});

    // Cell kinds are registered before the data source is set, because cellForRow dequeues by
    // these identifiers as soon as the table asks for a row.
    tblBGCategories->registerCell(kLoadingCell, [] { return base::makeRef<controls::LMHomeLoadingCell>(); });
    tblBGCategories->registerClass<ui::TableViewCell>(kPlainCell);
    controls::LMHomeRowRegistry::registerRows(*tblBGCategories);
    tblBGCategories->setDelegate(this);
    tblBGCategories->setDataSource(this);
    tblBGCategories->setTableFooterView(ui::View::create({}));

    loadBackgroundCategories();
    setupSuggestionBar();

    auto& center = base::NotificationCenter::defaultCenter();
    // The returned ids are kept because the destructor needs them to unregister. The weak capture
    // covers the rest of the chooser's life.
    m_observers.push_back(center.addObserver(shell::refreshCutoutsNotification, [weak](auto&) {
        if (auto self = weak.lock())
            self->didRefreshCutouts();
    }));
    m_observers.push_back(center.addObserver(refreshRecentImagesNotification, [weak](auto&) {
        if (auto self = weak.lock())
            self->didRefreshRecentImages();
    }));
}

void LMSelectPhotoVC::viewWillAppear(bool)
{
    shell::logScreenView(kClassName);
}

// Rebuilds section 2 from nothing, in a fixed order: GIF row, loading row, categories. With GIFs
// on and three categories loaded it holds four rows, the GIF row at 0 and the categories at 1 to
// 3. The table is tested because the list can be rebuilt before the view exists.
void LMSelectPhotoVC::rebuildRows(bool isLoading, const std::vector<shell::LMAssetCategory>& items)
{
    categoryList.clear();
    if (isEnableGIF)
        categoryList.emplace_back(controls::LM_LIST_CELL_TYPE::_tenor_gif);
    if (isLoading)
        categoryList.emplace_back(controls::LM_LIST_CELL_TYPE::_loading);
    for (auto& item : items)
        categoryList.emplace_back(item);
    if (tblBGCategories)
        tblBGCategories->reloadData();
}

// Uses the categories held in AppData when there are any, without a request. Otherwise it asks the
// service by app name: two targets send their own raw value and the rest share one default. The
// reply replaces the loading row even when it is empty, which leaves just the GIF row, if that is
// on.
void LMSelectPhotoVC::loadBackgroundCategories()
{
    auto& app = shell::AppData::shared();
    if (!app.backgroundCategoryList().empty()) {
        rebuildRows(false, app.backgroundCategoryList());
        return;
    }
    std::string value = "Lumetto";
    if (app.appTarget == shell::LM_APP_TARGET::_Jestora || app.appTarget == shell::LM_APP_TARGET::_VANTOR)
        value = std::string(shell::rawValue(app.appTarget));
    WeakRef<LMSelectPhotoVC> weak = weakSelf();
    services::LMAPIHelper::getFeaturedBackgrounds(value, [weak](const std::vector<shell::LMAssetCategory>& list) {
        if (auto self = weak.lock())
            self->rebuildRows(false, list);
    });
}

// False when the cut-out row is not registered, before the store is even asked, and also when the
// store gives no list or an empty one. cellForRow counts on the first test.
bool LMSelectPhotoVC::savedCutoutsShown()
{
    if (!controls::LMHomeRowRegistry::hasRow(controls::LM_LIST_CELL_TYPE::_cutout))
        return false;
    auto names = LMCutoutManager::shared().sortedCutoutFileNames();
    return names && !names->empty();
}

// A saved cut-out skips didPickImage, and so the wizard, since it needs no further cutting; the
// true flag lets handOnImage choose the cut-out editor.
void LMSelectPhotoVC::didSelectCutout(ui::View&, const Ref<gfx::Image>& cutout)
{
    if (cutout)
        handOnImage(cutout, std::nullopt, true);
}

// Reloads just when the row has to appear or vanish. Going from no cut-outs to one reloads the
// table; going from three to four does not.
void LMSelectPhotoVC::didRefreshCutouts()
{
    bool has = savedCutoutsShown();
    if (has != hasCutouts) {
        hasCutouts = has;
        tblBGCategories->reloadData();
    }
}

void LMSelectPhotoVC::didRefreshRecentImages()
{
    // As with the cut-outs, what counts is whether there are any, so another image in a store that
    // already holds some causes no reload here.
    bool has = LMRecentManager::shared().imagesCount();
    if (has != hasRecentImages) {
        hasRecentImages = has;
        tblBGCategories->reloadData();
    }
}

size_t LMSelectPhotoVC::numberOfRows(ui::TableView&, size_t section)
{
    switch (section) {
    case 0:
        return hasRecentImages ? 1 : 0;
    case 1:
        return hasCutouts ? 1 : 0;
    default:
        return categoryList.size();
    }
}

Ref<ui::TableViewCell> LMSelectPhotoVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    // Section 1 has a row only when savedCutoutsShown found the row kind registered, so the reuse
    // identifier can be taken without a test.
    if (path.section == 1) {
        // The saved cut-outs row hands a pick to this chooser, the screen holding it.
        auto cell = table.dequeueReusableCell(*controls::reuseIdentifier(controls::LM_LIST_CELL_TYPE::_cutout), path);
        // Set up at every dequeue, because a reused cell still carries the state of its last use.
        if (auto* row = dynamic_cast<controls::LMBaseListCell*>(cell.get())) {
            row->isFromStartPage = isFromStartPage;
            row->updateTitleColor();
            row->loadItems();
        }
        return cell;
    }
    controls::LMRowHost host { *this, isFromStartPage };
    if (path.section == 0) {
        if (auto row = Registry::makeHostedRow(Kind::_recent_image, table, path, host))
            return row;
    }
    // An item is either a row kind or a category. When get_if finds no kind the variant must hold
    // a category, so the std::get further down cannot throw.
    if (path.section == 2 && path.row() < categoryList.size()) {
        auto& item = categoryList[path.row()];
        if (auto* kind = std::get_if<Kind>(&item)) {
            if (*kind == Kind::_loading)
                return table.dequeueReusableCell(kLoadingCell, path);
            // Its picks come back through didPickGIF.
            if (auto row = *kind == Kind::_tenor_gif ? Registry::makeHostedRow(*kind, table, path, host) : nullptr)
                return row;
        } else if (auto row = Registry::makeBackgroundCategoryRow(std::get<shell::LMAssetCategory>(item), host)) {
            return row;
        }
    }
    // Reached when the registry makes no row for the item. The table must still be given a cell,
    // and in section 2 such a row gets height 0, so it does not show.
    return table.dequeueReusableCell(kPlainCell, path);
}

// Has to agree with cellForRow: a kind it cannot build is given 0 here. In section 2 the loading
// row is 60 points high, the GIF row 150 and a category 190.
std::optional<double> LMSelectPhotoVC::tableViewHeightForRow(ui::TableView&, ui::IndexPath path)
{
    if (path.section == 0)
        return Registry::hostedRowHeight(Kind::_recent_image);
    if (path.section == 1)
        return LMSelectPhotoOnlineRows::kCategoryRowHeight;
    if (path.section != 2 || path.row() >= categoryList.size())
        return 0;
    auto& item = categoryList[path.row()];
    if (auto* kind = std::get_if<controls::LM_LIST_CELL_TYPE>(&item)) {
        if (*kind == controls::LM_LIST_CELL_TYPE::_loading)
            return kLoadingRowHeight;
        if (*kind == controls::LM_LIST_CELL_TYPE::_tenor_gif && Registry::hasHostedRow(*kind))
            return LMSelectPhotoOnlineRows::kTrendingGifRowHeight;
        return 0;
    }
    // A category without its row class (not built into this program) shows no empty row.
    return Registry::hasBackgroundCategoryRow() ? LMSelectPhotoOnlineRows::kCategoryRowHeight : 0;
}

void LMSelectPhotoVC::scrollViewDidScroll(ui::ScrollView&)
{
    searchBar->endEditing(true);
}

void LMSelectPhotoVC::setupSuggestionBar()
{
    controls::configureSuggestionStrip(*suggestionCollectionView, this, this);
    // Words fetched by an earlier chooser are reused, with no second request.
    if (!suggestionTags().empty()) {
        suggestionCollectionView->reloadData();
        return;
    }
    WeakRef<LMSelectPhotoVC> weak = weakSelf();
    services::LMAPIHelper::getImageSuggestions([weak](std::optional<std::vector<std::string>> words) {
        // Stored before the weak check on purpose of sharing: the words are kept for the next
        // chooser even if this one has gone. A failed reply leaves the list empty, so the next
        // chooser asks again.
        if (words)
            suggestionTags() = std::move(*words);
        if (auto self = weak.lock())
            self->suggestionCollectionView->reloadData();
    });
}

size_t LMSelectPhotoVC::numberOfItems(ui::CollectionView& collection, size_t)
{
    return &collection == suggestionCollectionView.get() ? suggestionTags().size() : 0;
}

Ref<ui::CollectionViewCell> LMSelectPhotoVC::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    return controls::suggestionCell(collection, path, suggestionTags());
}

// The index is checked against the list as it is now, because the shared vector can be replaced
// after the cells were made.
void LMSelectPhotoVC::collectionViewDidSelectItem(ui::CollectionView& collection, ui::IndexPath path)
{
    if (&collection == suggestionCollectionView.get() && path.item < suggestionTags().size())
        search(suggestionTags()[path.item]);
}

bool LMSelectPhotoVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    return true;
}

// Cancelling just ends the editing: the typed text stays and no search starts.
void LMSelectPhotoVC::searchBarCancelButtonClicked(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(false, true);
    bar.endEditing(true);
}

// An empty field is sent on as no text at all, so the image list can tell "nothing typed" from a
// search word.
void LMSelectPhotoVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    bar.endEditing(true);
    search(bar.text().empty() ? std::nullopt : std::optional<std::string>(bar.text()));
}

// Every way to search ends here: search bar, hashtag and suggestion. The search is logged first,
// so it counts even when the list screen is missing.
void LMSelectPhotoVC::search(const std::optional<std::string>& text)
{
    shell::logContentSearch(text, "Background");
    auto screen = ui::Storyboard::named(kStoryboardName)
        ? ui::Storyboard::named(kStoryboardName)->instantiateViewController("LMImageListVC")
        : nullptr;
    // The cast gives null both for a missing screen and for one that takes no such inputs, so one
    // test covers both. Inputs go in before the push, so the screen has them when it appears.
    auto* receiver = dynamic_cast<shell::LMImageListInputReceiver*>(screen.get());
    if (!receiver) {
        base::log("LMSelectPhotoVC: the image search (LMImageListVC) is not registered");
        return;
    }
    receiver->applyImageListInputs({ text, isEnableGIF, isFromStartPage });
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}
