/*
 * Shows the sticker catalogue as one table under a search bar, with camera, photo and AI sticker
 * tiles and a suggestion strip in the table's header. The table has fixed sections for recent
 * stickers, cutouts and categories, whose rows come mostly from a registry; a second table, laid
 * over the first, lists tag suggestions. Whatever the source of a pick, it ends in one of the
 * selectGraphic methods or didSelectGIF, which post it for the canvas and then leave the screen.
 * Callbacks that can outlive the screen hold it weakly.
 */
#include "catalogues/screens/LMGraphicCategoryListVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMStickerCatalogue.h"
#include "controls/ActionTile.h"
#include "cutout/LMCutoutManager.h"
#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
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
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/LMCameraOpener.h"
#include "shell/LMGraphicListInputs.h"
#include "shell/LMGraphicSelection.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"

namespace {

// The first two add up to the table header's height, 88 + 44 = 132; the others are the heights of
// the GIF row and of a category row.
constexpr double kActionsHeight = 88;
constexpr double kSuggestionHeight = 44;
constexpr double kGifRowHeight = 150;
constexpr double kCategoryRowHeight = 190;

const char* const kPlainCell = "plainCell";

using Kind = controls::LM_LIST_CELL_TYPE;
using Registry = controls::LMHomeRowRegistry;

// The storyboard and scene of the AI sticker screen, opened through the factory.
constexpr const char* kMagicAIStoryboard = "MagicAI";
constexpr const char* kAICreateStickerScene = "LMAICreateStickerVC";

} // namespace

// One list for the whole process, created on first use and shared by every instance of this
// screen. The reference lets callers change it in place.
std::vector<std::string>& LMGraphicCategoryListVC::suggestionCache()
{
    static std::vector<std::string> cache;
    return cache;
}

LMGraphicCategoryListVC::LMGraphicCategoryListVC() = default;

// The tables and the search bar hold this screen as data source or delegate and may outlive it, so
// the ties are cut here. The search bar is missing if the view was never loaded.
LMGraphicCategoryListVC::~LMGraphicCategoryListVC()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
    catalogue_screens::detachList(tblCategories);
    catalogue_screens::detachList(tblSearchResult);
    catalogue_screens::detachList(suggestionCollectionView);
    if (searchBar)
        searchBar->setDelegate(nullptr);
}

// Works only while a shared pointer owns the screen, so it must not be called from the constructor
// or the destructor.
WeakRef<LMGraphicCategoryListVC> LMGraphicCategoryListVC::weakSelf()
{
    return std::static_pointer_cast<LMGraphicCategoryListVC>(shared_from_this());
}

// The order of the subviews matters: viewSearchResult is added last and shares the category
// table's area, so it covers the categories while it is visible.
void LMGraphicCategoryListVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("graphicCategoryListView");
    ui::DynamicBackground::set(
        *root, shell::NamedColors::graphicBackground().value_or(ui::DynamicColor::systemBackground()));
    setView(root);

    WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
    auto topBar = controls::makeChooserTopBar(*root, "Search stickers", [weak] {
        if (auto self = weak.lock())
            self->onBack();
    });
    btnBack = topBar.close;
    searchBar = topBar.search;

    tblCategories = ui::TableView::create(root->bounds());
    tblCategories->setAccessibilityIdentifier("tblCategories");
    tblCategories->setBackgroundColor(gfx::Color::clear());
    root->addSubview(tblCategories);

    viewTableHeaderContent = ui::View::create({ 0, 0, root->bounds().width(), kActionsHeight + kSuggestionHeight });
    viewTableHeaderContent->setAccessibilityIdentifier("viewTableHeaderContent");
    // The catalogue keeps its dark graphic background in both appearances, as its rows' white titles do.
    auto white = ui::DynamicColor(gfx::Color::white());
    auto& header = *viewTableHeaderContent;
    using Screen = LMGraphicCategoryListVC;
    btnCamera = controls::addActionTile(header, *this, &Screen::onCamera, "btnCamera", "Camera", "home_camera", white);
    btnYourImages = controls::addActionTile(
        header, *this, &Screen::onYourImages, "btnYourImages", "Photos", "home_photos", white);
    btnMagicAI = controls::addActionTile(
        header, *this, &Screen::onMagicAI, "btnMagicAI", "AI Sticker", "home_tool_magic_ai", white);

    suggestionCollectionView = controls::addSuggestionStripView(*viewTableHeaderContent);
    tblCategories->setTableHeaderView(viewTableHeaderContent);

    viewSearchResult = ui::View::create(root->bounds());
    viewSearchResult->setAccessibilityIdentifier("viewSearchResult");
    ui::DynamicBackground::set(
        *viewSearchResult, shell::NamedColors::graphicBackground().value_or(ui::DynamicColor::systemBackground()));
    tblSearchResult = catalogue_screens::makeTagSuggestionTable(root->bounds());
    viewSearchResult->addSubview(tblSearchResult);
    root->addSubview(viewSearchResult);
}

// Both the category table and the search result take all the space below the top bar. The inner
// table starts at 0, 0 because its frame is relative to viewSearchResult. In the header the tiles
// fill 0 to 88 and the suggestion strip 88 to 132.
void LMGraphicCategoryListVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    double width = bounds.width();
    gfx::Rect below = controls::layoutChooserTopBar(bounds, *btnBack, *searchBar);
    tblCategories->setFrame(below);
    viewSearchResult->setFrame(below);
    tblSearchResult->setFrame({ 0, 0, below.width(), below.height() });

    controls::layoutActionTiles({ btnCamera.get(), btnYourImages.get(), btnMagicAI.get() }, width, kActionsHeight);
    suggestionCollectionView->setFrame({ 0, kActionsHeight, width, kSuggestionHeight });
    viewTableHeaderContent->setFrame({ 0, 0, width, kActionsHeight + kSuggestionHeight });
}

void LMGraphicCategoryListVC::viewDidLoad()
{
    catalogue_screens::connectTagSuggestions(*viewSearchResult, *tblSearchResult, this, this);

    catalogue_screens::setUpSearchBar(*searchBar, this);
    searchBar->searchTextField().setTextColor(ui::DynamicColor(gfx::Color::white()));
    auto hint = ui::DynamicColor(gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93));
    searchBar->searchTextField().setPlaceholderColor(hint);
    searchBar->setMagnifierColor(hint);

    // This plain cell is what cellForRow falls back on when no row class can supply the row.
    tblCategories->registerClass<ui::TableViewCell>(kPlainCell);
    tblCategories->setDataSource(this);
    tblCategories->setDelegate(this);
    tblCategories->setTableFooterView(ui::View::create({}));

    // Both flags have to be set before loadCategories, which may reload the table at once;
    // numberOfRows answers from them and does not ask the stores again.
    hasRecentStickers = LMRecentManager::shared().stickersCount();
    hasCutouts = hasCutoutRow();

    loadCategories();
    setupSuggestionStrip();

    WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
    auto& center = base::NotificationCenter::defaultCenter();
    // The observers catch a weak reference, so they do not keep the screen alive; their ids are
    // collected for the destructor.
    m_observers.push_back(center.addObserver(shell::refreshCutoutsNotification, [weak](auto&) {
        if (auto self = weak.lock())
            self->didRefreshCutouts();
    }));
    m_observers.push_back(center.addObserver(refreshRecentStickersNotification, [weak](auto&) {
        if (auto self = weak.lock())
            self->didRefreshRecentStickers();
    }));
}

void LMGraphicCategoryListVC::viewWillAppear(bool animated)
{
    LMPhotoEditBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMGraphicCategoryListVC::onBack()
{
    goBack();
}

// The camera or the photo library owns the returned object and may keep it for as long as it
// needs. The object refers to the screen weakly, so a photo that arrives after the screen has gone
// is ignored.
std::shared_ptr<shell::LMCameraDelivery> LMGraphicCategoryListVC::stillDelivery()
{
    // A still goes through the image wizard; anything else is dropped.
    class StillDelivery final : public shell::LMCameraDelivery {
    public:
        explicit StillDelivery(WeakRef<LMGraphicCategoryListVC> screen)
            : m_screen(std::move(screen))
        {
        }
        void deliverPhoto(const Ref<gfx::Image>& image) override
        {
            if (auto screen = m_screen.lock())
                screen->openImageWizard(image);
        }

    private:
        WeakRef<LMGraphicCategoryListVC> m_screen;
    };
    return std::make_shared<StillDelivery>(weakSelf());
}

void LMGraphicCategoryListVC::onCamera()
{
    shell::openCamera(*this, false, stillDelivery());
}

// The photo library is reached through a hook that may be empty; then the tap leaves only a log
// entry. A photo from here takes the same way through the image wizard as one from the camera.
void LMGraphicCategoryListVC::onYourImages()
{
    if (auto& library = shell::libraryPhotoOpener())
        library(*this, stillDelivery());
    else
        base::log("LMGraphicCategoryListVC: the photo library is not part of this program; nothing was opened");
}

void LMGraphicCategoryListVC::onMagicAI()
{
    auto storyboard = ui::Storyboard::named(kMagicAIStoryboard);
    auto screen = storyboard ? storyboard->instantiateViewController(kAICreateStickerScene) : nullptr;
    // A missing storyboard and an unregistered scene both end here, and the current screen stays
    // as it was.
    if (!screen) {
        base::log("LMGraphicCategoryListVC: the AI sticker screen (", kAICreateStickerScene,
            ") is not registered; nothing was opened");
        return;
    }
    // The sticker it makes comes back here, to go to the canvas like any other pick.
    if (auto* receiver = dynamic_cast<shell::LMAICreateInputReceiver*>(screen.get())) {
        shell::LMAICreateInputs inputs;
        // Locking first gives a strong reference to this class, which converts to the delegate's
        // interface; the AI screen still gets only a weak one. Its result arrives in
        // didCreateAIImage.
        inputs.delegate = WeakRef<shell::LMAIResultDelegate>(weakSelf().lock());
        receiver->applyAICreateInputs(inputs);
    }
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}

// Takes the categories from the first source that applies: the list the app already holds, the
// pages in the bundle when there is no web service, or else the service itself. The first two fill
// the table before this returns, the last one later. Each path has to dismiss the progress display
// shown at the start.
void LMGraphicCategoryListVC::loadCategories()
{
    kit::ProgressHud::show();
    auto& app = services::WebServiceEnvironment::current().app();
    if (!app.graphicCategoryList().empty()) {
        setCategoryList(app.graphicCategoryList());
        kit::ProgressHud::dismiss();
        return;
    }
    // Without a web service nothing is asked of it: the bundle's own sticker pages are the catalogue.
    if (services::WebServiceEnvironment::current().usesBundledService(services::config::kApiBaseUrl)
        || services::LMAPIHelper::apiURL("/").empty()) {
        // Without the bundle's JSON the list is empty, which leaves the GIF row alone in the
        // category section.
        setCategoryList(app.assetsJsonObj() ? sticker_catalogue::bundleCategories(*app.assetsJsonObj())
                                            : std::vector<shell::LMAssetCategory> {});
        kit::ProgressHud::dismiss();
        return;
    }
    using T = shell::LM_APP_TARGET;
    // The default name stands unless the app's target is one of the five listed; then that
    // target's raw value is sent to the service instead.
    std::string edition = "Lumetto";
    for (auto target : { T::_Jestora, T::_Glyphor, T::_VANTOR, T::_Decalio, T::_Facette }) {
        if (app.appTarget == target)
            edition = std::string(shell::rawValue(target));
    }
    WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
    services::LMAPIHelper::getFeaturedAssets(edition, [weak](const std::vector<shell::LMAssetCategory>& list) {
        if (auto self = weak.lock())
            self->setCategoryList(list);
        // Kept outside the check on the screen: the progress display is shared by the program and
        // would stay up if the user left before the answer came.
        kit::ProgressHud::dismiss();
    });
}

// The GIF entry always takes row 0, so a category at index i lands in row i + 1: two categories
// make three rows, none makes one. Older entries are dropped first, so repeated calls do not pile
// up.
void LMGraphicCategoryListVC::setCategoryList(const std::vector<shell::LMAssetCategory>& categories)
{
    categoryList.clear();
    categoryList.emplace_back(controls::LM_LIST_CELL_TYPE::_featured_gif);
    for (auto& category : categories)
        categoryList.emplace_back(category);
    if (tblCategories)
        tblCategories->reloadData();
}

// Both conditions are needed: a registered row class to draw the row, and cutouts for it to show.
bool LMGraphicCategoryListVC::hasCutoutRow()
{
    return Registry::hasHostedRow(Kind::_cutout) && LMCutoutManager::shared().cutoutFileNames();
}

// Reloads the table only when the row has to appear or vanish. A change among the cutouts while
// the row stays does not reload it from here; didRefreshRecentStickers follows the same rule.
void LMGraphicCategoryListVC::didRefreshCutouts()
{
    bool has = hasCutoutRow();
    if (has != hasCutouts) {
        hasCutouts = has;
        tblCategories->reloadData();
    }
}

void LMGraphicCategoryListVC::didRefreshRecentStickers()
{
    bool has = LMRecentManager::shared().stickersCount();
    if (has != hasRecentStickers) {
        hasRecentStickers = has;
        tblCategories->reloadData();
    }
}

// Section 0 is recent stickers, 1 cutouts and 2 the categories. numberOfRows, cellForRow and
// tableViewHeightForRow rely on this numbering and have to change together.
size_t LMGraphicCategoryListVC::numberOfSections(ui::TableView& table)
{
    return &table == tblSearchResult.get() ? 1 : 3;
}

// An absent row empties its section but does not remove it, so the categories keep section number
// 2 whatever else is shown.
size_t LMGraphicCategoryListVC::numberOfRows(ui::TableView& table, size_t section)
{
    if (&table == tblSearchResult.get())
        return tagList.size();
    switch (section) {
    case 0:
        return hasRecentStickers ? 1 : 0;
    case 1:
        return hasCutouts ? 1 : 0;
    default:
        return categoryList.size();
    }
}

// Tries the row class that fits the section and entry. If it yields nothing, control falls through
// to the plain cell at the end, because the table needs a cell for every row it was promised.
Ref<ui::TableViewCell> LMGraphicCategoryListVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table == tblSearchResult.get()) {
        return catalogue_screens::tagSuggestionRow(table, path, tagList);
    }
    // The catalogue is dark in both appearances: its titles are white.
    controls::LMRowHost host { *this, false, true };
    if (path.section < 2) {
        if (auto row
            = Registry::makeHostedRow(path.section == 0 ? Kind::_recent_sticker : Kind::_cutout, table, path, host))
            return row;
    }
    if (path.section == 2 && path.row() < categoryList.size()) {
        auto& item = categoryList[path.row()];
        // An entry is either a row kind or a category. Of the kinds, only the GIF row is built in
        // this section; another kind would get the plain cell.
        if (auto* kind = std::get_if<Kind>(&item)) {
            if (auto row = *kind == Kind::_featured_gif ? Registry::makeHostedRow(*kind, table, path, host) : nullptr)
                return row;
        } else if (auto row
            = controls::LMHomeRowRegistry::makeCategoryRow(table, std::get<shell::LMAssetCategory>(item), *this)) {
            // The catalogue is dark in both appearances: its titles are white like the GIF row's.
            if (auto listRow = std::dynamic_pointer_cast<controls::LMBaseListCell>(row)) {
                listRow->isGraphicMode = true;
                listRow->updateTitleColor();
            }
            return row;
        }
    }
    return table.dequeueReusableCell(kPlainCell, path);
}

// Has to agree with cellForRow: where the GIF or category row class is not registered the height
// is 0, so the plain cell standing in for it takes up no space.
std::optional<double> LMGraphicCategoryListVC::tableViewHeightForRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table == tblSearchResult.get())
        return 44;
    if (path.section < 2)
        return Registry::hostedRowHeight(path.section == 0 ? Kind::_recent_sticker : Kind::_cutout);
    if (path.section != 2 || path.row() >= categoryList.size())
        return 0;
    if (auto* kind = std::get_if<Kind>(&categoryList[path.row()]))
        return Registry::hasHostedRow(*kind) ? kGifRowHeight : 0;
    // A category without its row class (not built into this program) shows no empty row.
    return controls::LMHomeRowRegistry::hasGraphicCategoryRow() ? kCategoryRowHeight : 0;
}

// Only tag suggestions react here; the rows of the category table report their picks through their
// own delegates.
void LMGraphicCategoryListVC::tableViewDidSelectRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table != tblSearchResult.get() || path.row() >= tagList.size())
        return;
    // Copied rather than referenced, since starting the search or closing the result may change
    // tagList while the tag is still in use.
    std::string tag = tagList[path.row()];
    searchTerm(tag);
    closeSearchResult();
}

// Scrolling ends editing in the search bar, which puts the keyboard away and uncovers the list.
void LMGraphicCategoryListVC::scrollViewDidScroll(ui::ScrollView&)
{
    searchBar->endEditing(true);
}

// Like the other pick methods, this posts first and leaves afterwards, so the pick is already
// announced when the screen starts to close.
void LMGraphicCategoryListVC::selectGraphicItem(const Ref<LMRecentSticker>& sticker)
{
    shell::postSelectedRecentSticker(sticker);
    afterPost();
}

void LMGraphicCategoryListVC::selectGraphicImage(const Ref<gfx::Image>& image)
{
    shell::postSelectedImage(image);
    afterPost();
}

void LMGraphicCategoryListVC::selectGraphicDictionary(const std::string& url, bool isBasicShape)
{
    shell::postSelectedGraphic(url, isBasicShape);
    afterPost();
}

// A GIF travels as its data; the address goes along as text only if there is one.
void LMGraphicCategoryListVC::didSelectGIF(const std::string& data, const std::optional<base::Url>& url)
{
    shell::postSelectedGIF(data, url ? std::optional(url->absoluteString()) : std::nullopt);
    afterPost();
}

// The one exit shared by all picks, so whatever must follow a pick belongs here.
void LMGraphicCategoryListVC::afterPost()
{
    goBack();
}

// Mind the order: name comes before tag here, but openGraphicList takes the tag first. A missing
// tag becomes an empty string.
void LMGraphicCategoryListVC::onSeeAllGraphics(
    const shell::LMAssetList& list, const std::optional<std::string>& name, const std::optional<std::string>& tag)
{
    openGraphicList(list, tag.value_or(""), name);
}

void LMGraphicCategoryListVC::onSelectGraphic(const std::string& url, bool isColored)
{
    base::log(url);
    selectGraphicDictionary(url, isColored);
}

// Opens the list screen for a ready list, a search tag or both, as the list may be absent. The
// inputs are applied before the push, so the screen has them before it is shown. If the scene is
// missing or does not accept these inputs, only a log entry is made.
void LMGraphicCategoryListVC::openGraphicList(const std::optional<shell::LMAssetList>& list,
    const std::string& searchTag, const std::optional<std::string>& categoryName)
{
    auto storyboard = ui::Storyboard::named(kStoryboardName);
    auto screen = storyboard ? storyboard->instantiateViewController("LMGraphicListVC") : nullptr;
    auto* receiver = dynamic_cast<shell::LMGraphicListInputReceiver*>(screen.get());
    if (!receiver) {
        base::log("LMGraphicCategoryListVC: the graphic list (LMGraphicListVC) is not registered; nothing was "
                  "opened for \"",
            searchTag, "\"");
        return;
    }
    shell::LMGraphicListInputs inputs;
    inputs.graphicList = list;
    inputs.graphicCategoryName = categoryName;
    inputs.searchTag = searchTag;
    receiver->applyGraphicListInputs(inputs);
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}

// Leaves in the way the screen was opened: a presented navigation stack is dismissed as a whole,
// while in any other stack the top screen is popped. Without a navigation controller nothing
// happens.
void LMGraphicCategoryListVC::goBack()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    if (navigation->presentingViewController()) {
        WeakRef<LMGraphicCategoryListVC> weak = weakSelf();
        // The stack is reset only after the dismissal has finished and without animation, so the
        // user does not see the catalogue flash by. The weak reference covers a screen released in
        // the meantime.
        navigation->dismiss(true, [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The editor presents the same stack again: it must start at the catalogue.
            if (auto* stack = self->navigationController())
                stack->popToRootViewController(false);
        });
        return;
    }
    navigation->popViewController(true);
}

// The photo is redrawn upright before it goes on, so the wizard need not deal with a rotated
// original. A missing photo, or one that cannot be redrawn, ends the step silently.
void LMGraphicCategoryListVC::openImageWizard(const Ref<gfx::Image>& picked)
{
    if (!picked)
        return;
    auto image = picked->redrawnUpright();
    if (!image)
        return;
    auto storyboard = ui::Storyboard::named("SelectPhoto");
    auto screen = storyboard ? storyboard->instantiateViewController("LMImageWizardVC") : nullptr;
    auto* receiver = dynamic_cast<shell::LMImageWizardInputReceiver*>(screen.get());
    if (!receiver) {
        base::log("LMGraphicCategoryListVC: the image wizard (LMImageWizardVC) is not registered; nothing was "
                  "opened");
        return;
    }
    shell::LMImageWizardInputs inputs;
    inputs.image = image;
    // A photo from the camera or the library is handed over as an image alone, without an address.
    inputs.imageUrl = std::nullopt;
    inputs.isFromStartPage = false;
    inputs.delegate = WeakRef<shell::LMImageWizardVCDelegate>(weakSelf().lock());
    receiver->applyImageWizardInputs(inputs);
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}

// The wizard's finished image, not the photo first picked, goes to the canvas. The address it may
// bring is not used.
void LMGraphicCategoryListVC::imageWizardDidFinish(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>&)
{
    selectGraphicImage(image);
}

// Cutouts and AI stickers are posted directly as images, without passing through the wizard.
void LMGraphicCategoryListVC::didSelectCutout(ui::View&, const Ref<gfx::Image>& image)
{
    selectGraphicImage(image);
}

void LMGraphicCategoryListVC::didCreateAIImage(const Ref<gfx::Image>& image)
{
    selectGraphicImage(image);
}
