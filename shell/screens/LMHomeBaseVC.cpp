/*
 * Runs a home screen's list: it builds the bar, table and search panel, picks the order of rows by
 * the app's target and answers the table's questions. loadView makes the views; viewDidLoad then
 * fills the list, wires the table and asks for featured templates or graphics. A successful answer
 * replaces remoteCategoryList, and each rebuild goes from homeCategoryList to m_shownCategoryList
 * to a table reload. isMainHome separates the start page's home from a tool's own home and has to
 * be set before loadView, which already reads it.
 */
#include "shell/screens/LMHomeBaseVC.h"

#include <algorithm>

#include "controls/BundleImages.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "services/LMAPIHelper.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"
#include "shell/screens/HomeSupport.h"
#include "shell/screens/LMHomeAppIconToolsView.h"
#include "shell/screens/LMHomeToolListView.h"
#include "shell/screens/LMStartBaseVC.h"

namespace shell::screens {

namespace {

    // The top bar: the menu button at the left, the search bar filling the rest, both centred in its height.
    constexpr double kTopBarHeight = 56;
    constexpr double kBarMargin = 8;
    constexpr double kMenuButtonSide = 44;
    constexpr double kSearchBarGap = 4;
    // A bar of 56 leaves 4 above and below the search bar, and 6 above and below the menu button.
    constexpr double kSearchBarHeight = 48;

    constexpr double kRowHeight = 190;
    constexpr double kLoadingRowHeight = 60;

} // namespace

LMHomeBaseVC::LMHomeBaseVC()
    : appTarget(AppData::shared().appTarget)
{
}

// The tables were given this object as a plain pointer, so the links are cut here in case a view
// outlives the screen. The observers are removed by the ids collected in viewDidLoad. The null
// checks cover a screen destroyed before its view was loaded.
LMHomeBaseVC::~LMHomeBaseVC()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
    if (tblHome) {
        tblHome->setDataSource(nullptr);
        tblHome->setDelegate(nullptr);
    }
    if (tblSearchResult) {
        tblSearchResult->setDataSource(nullptr);
        tblSearchResult->setDelegate(nullptr);
    }
    if (mSearchBar)
        mSearchBar->setDelegate(nullptr);
}

void LMHomeBaseVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier(isMainHome ? "homeView" : "homeSourceView");
    ui::DynamicBackground::set(*root, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    setView(root);

    btnMenu = ui::Button::create(ui::ButtonType::Custom);
    btnMenu->setAccessibilityIdentifier("btnMenu");
    btnMenu->setImage(
        controls::symbolImage(isMainHome ? "line.3.horizontal" : "xmark", 24, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
    // The screen holds the button and the button holds its action, so a strong reference here
    // would form a cycle and the screen would never be freed.
    auto weakSelf = base::weakSelf(this);
    btnMenu->addAction(
        [weakSelf](ui::Control&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // The same button has two jobs: on the main home it opens the side menu, on a tool's
            // home it pops the screen.
            if (self->isMainHome)
                self->onMenu();
            else if (auto* navigation = self->navigationController())
                navigation->popViewController(true);
        },
        ui::ControlEvent::TouchUpInside);
    // A tool's own home closes with this cross, so Escape's too; the main home's menu button opens no way out.
    if (!isMainHome)
        setEscapeButton(btnMenu);
    root->addSubview(btnMenu);

    mSearchBar = ui::SearchBar::create();
    mSearchBar->setAccessibilityIdentifier("mSearchBar");
    root->addSubview(mSearchBar);

    tblHome = ui::TableView::create(root->bounds());
    tblHome->setAccessibilityIdentifier("tblHome");
    root->addSubview(tblHome);

    tableHeaderContentView = ui::View::create({ 0, 0, root->bounds().width(), LMHomeToolListView::kHeight });
    tableHeaderContentView->setAccessibilityIdentifier("tableHeaderContentView");
    // Only the main home shows a header. Elsewhere the content view is made but not attached, and
    // updateTableHeaderHeight returns early as long as the table has no header.
    if (isMainHome)
        tblHome->setTableHeaderView(tableHeaderContentView);

    // Added after the table and given the same frame in viewDidLayoutSubviews, so the panel covers
    // the list while it is visible.
    viewSearchResult = ui::View::create(root->bounds());
    viewSearchResult->setAccessibilityIdentifier("viewSearchResult");
    viewSearchResult->setBackgroundColor(gfx::Color::white());
    tblSearchResult = ui::TableView::create(root->bounds());
    tblSearchResult->setAccessibilityIdentifier("tblSearchResult");
    tblSearchResult->registerCell("itemCell", [] {
        auto cell = base::makeRef<ui::TableViewCell>();
        cell->textLabel().setTag(100);
        return cell;
    });
    viewSearchResult->addSubview(tblSearchResult);
    root->addSubview(viewSearchResult);
}

// Places everything by hand from the current bounds. At a width of 390 the search bar starts at 8
// + 44 + 4 = 56 and is 390 - 64 = 326 wide, which leaves the margin of 8 at the right. The list
// and the search panel both take what remains below the bar.
void LMHomeBaseVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    double top = 0;
    btnMenu->setFrame({ kBarMargin, top + (kTopBarHeight - kMenuButtonSide) / 2, kMenuButtonSide, kMenuButtonSide });
    double searchLeft = kBarMargin + kMenuButtonSide + kSearchBarGap;
    mSearchBar->setFrame({ searchLeft, top + (kTopBarHeight - kSearchBarHeight) / 2,
        bounds.width() - (searchLeft + kBarMargin), kSearchBarHeight });
    double listTop = top + kTopBarHeight;
    tblHome->setFrame({ 0, listTop, bounds.width(), bounds.height() - listTop });
    viewSearchResult->setFrame({ 0, listTop, bounds.width(), bounds.height() - listTop });
    tblSearchResult->setFrame(viewSearchResult->bounds());
    // There is no tool strip before setupHomeTable has run, nor on a tool's own home.
    if (m_toolList && tableHeaderContentView)
        m_toolList->setFrame({ 0, 0, bounds.width(), LMHomeToolListView::kHeight });
    // Comes after the table has its new frame, because the header takes its width from the table.
    updateTableHeaderHeight();
}

// The order matters: the mode flags are set first, since they decide which request is made and how
// rows look. The list is then filled with its loading row, the table gets its data source, and
// only then is the request sent, as its answer rebuilds the list.
void LMHomeBaseVC::viewDidLoad()
{
    auto raw = rawValue(appTarget);
    if (raw == "sticker")
        isGraphicListMode = true;
    if (raw == "meme")
        isMemeMode = true;
    // A first launch has no recent items to show and makes no store for them.
    if (isMainHome)
        hasRecentProjects = LMRecentManager::hasStoreFile() && LMRecentManager::shared().projectsCount();
    // The cut-out row belongs to the sticker edition only; its store arrives with the cut-out flow.
    reloadHomeList(true);
    setupHomeTable();

    // Requests and notifications can arrive after the screen is gone, so their callbacks hold it
    // weakly and do nothing when the lock fails.
    auto weakSelf = base::weakSelf(this);
    auto self = [weakSelf] { return weakSelf.lock(); };
    if (isGraphicListMode) {
        loadFeaturedGraphics();
    } else {
        services::LMAPIHelper::getFeaturedTemplates(std::string(raw),
            [self](bool success, const std::vector<shell::LMTemplateCategory>& list, const base::Json&) {
                // A failed request is passed on as no value, which keeps it apart from a
                // successful answer with an empty list.
                if (auto home = self())
                    home->didLoadFeaturedTemplates(success ? std::optional(list) : std::nullopt);
            });
    }

    // Each id is kept, because the destructor needs it to remove the observer.
    auto& center = base::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(didUpdateDeepLinkSearchNotification, [self](const base::Notification&) {
        if (auto home = self())
            home->scheduleDeepLinkSearch();
    }));
    m_observers.push_back(center.addObserver(refreshCutoutsNotification, [self](const base::Notification&) {
        if (auto home = self())
            home->refreshCutoutsRow();
    }));
    // A tool's own home shows no recent projects, so it does not listen for their changes.
    if (isMainHome) {
        m_observers.push_back(center.addObserver(refreshRecentProjectsNotification, [self](const base::Notification&) {
            if (auto home = self())
                home->refreshRecentProjectsRow();
        }));
    }
}

// The work here is for the first appearance only. Coming back from a pushed screen calls this
// again, and without the flag the deep link's search would be applied a second time.
void LMHomeBaseVC::viewWillAppear(bool)
{
    if (!isFirstLoad)
        return;
    isFirstLoad = false;
    if (isMainHome)
        applyDeepLinkSearch();
}

// Attaches the tool header on the main home, then prepares the table. Rows are registered before
// the data source is set, because cellForRow dequeues them by identifier.
void LMHomeBaseVC::setupHomeTable()
{
    if (isMainHome && tableHeaderContentView) {
        // The icon edition gets the three large buttons, every other edition the tool strip. Both
        // learn their home through a weak reference, so the header does not keep alive the screen
        // that owns it.
        if (rawValue(appTarget) == "icon") {
            auto header = LMHomeAppIconToolsView::create();
            header->containerVC = weak_from_this();
            m_toolList = header;
        } else {
            auto strip = LMHomeToolListView::create();
            strip->homeBaseVC = weak_from_this();
            m_toolList = strip;
        }
        tableHeaderContentView->addSubview(m_toolList);
    }
    updateTableHeaderHeight();
    controls::LMHomeRowRegistry::registerRows(*tblHome);
    tblHome->setDataSource(this);
    tblHome->setDelegate(this);
    tblHome->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    if (isGraphicListMode)
        ui::DynamicBackground::set(
            *tblHome, NamedColors::graphicBackground().value_or(ui::DynamicColor::systemBackground()));
    else
        tblHome->setBackgroundColor(gfx::Color::clear());
    // A footer that is already there is kept; otherwise an empty one is set.
    if (!tblHome->tableFooterView())
        tblHome->setTableFooterView(ui::View::create(gfx::Rect {}));
    setupSearchBar();
}

// Keeps the table's header as wide as the table and as high as its content. It is called from
// every layout pass, so it changes the header only when the width or height really differs;
// setting it each time would cause needless layout.
void LMHomeBaseVC::updateTableHeaderHeight()
{
    if (!tblHome || !tblHome->tableHeaderView() || !tableHeaderContentView)
        return;
    auto* header = tblHome->tableHeaderView();
    gfx::Rect frame = header->frame();
    // The header is either the content view itself or a view around it. In the second case the
    // content's offset counts too: content 100 high placed at 12 needs a header of 112.
    double height = tableHeaderContentView->bounds().height()
        + (header == tableHeaderContentView.get() ? 0 : tableHeaderContentView->frame().origin.y);
    if (frame.height() != height || frame.width() != tblHome->bounds().width()) {
        header->setFrame({ frame.origin.x, frame.origin.y, tblHome->bounds().width(), height });
        // The table takes a header's height when it is set.
        if (header == tableHeaderContentView.get())
            tblHome->setTableHeaderView(tableHeaderContentView);
    }
}

// Rebuilds the whole list from scratch in the order the app's target asks for, mixing fixed rows
// with the categories received so far. With showLoading true a loading row marks the place where
// remote categories will go; the answers call this with false, which removes it.
void LMHomeBaseVC::reloadHomeList(bool showLoading)
{
    using K = controls::LM_LIST_CELL_TYPE;
    using T = shell::LM_APP_TARGET;
    homeCategoryList.clear();
    auto& list = homeCategoryList;
    auto loading = [&] {
        if (showLoading)
            list.emplace_back(K::_loading);
    };
    // Adds the remote categories from `from` up to but not including `to`, cut off at the end of
    // the list. A range that starts past the end adds nothing, so callers need not check how many
    // have arrived.
    auto remote = [&](size_t from, size_t to) {
        for (size_t i = from; i < std::min(to, remoteCategoryList.size()); ++i)
            std::visit([&](auto& category) { list.emplace_back(category); }, remoteCategoryList[i]);
    };
    // The largest size_t, which the clamp in `remote` turns into "up to the end".
    constexpr size_t all = size_t(-1);
    switch (appTarget) {
    case T::_VANTOR:
    case T::_Pinwell:
    case T::_Lettrix:
        list.emplace_back(K::_canvas);
        loading();
        remote(0, all);
        break;
    case T::_NONE:
        break;
    case T::_LUMETTO:
        list.emplace_back(K::_canvas);
        list.emplace_back(K::_tenor_gif);
        loading();
        remote(0, all);
        list.emplace_back(K::_collage);
        list.emplace_back(K::_stock_image);
        break;
    case T::_Jestora:
        list.emplace_back(K::_meme_image);
        list.emplace_back(K::_stock_image);
        list.emplace_back(K::_tenor_gif);
        loading();
        // The categories are split around the two fixed rows: of five, the first three come before
        // the collage row and the last two after the canvas row. With two, both come before and
        // the second call adds none.
        remote(0, 3);
        list.emplace_back(K::_collage);
        list.emplace_back(K::_canvas);
        remote(3, all);
        break;
    case T::_Glyphor:
    case T::_Talewisp:
    case T::_Foliant:
    case T::_Facette:
        loading();
        remote(0, all);
        break;
    case T::_Decalio:
        list.emplace_back(K::_featured_gif);
        loading();
        remote(0, all);
        break;
    }
    // The shown list has to be rebuilt before the reload, because the table's row counts and cells
    // are read from it.
    rebuildShownList();
    if (tblHome)
        tblHome->reloadData();
}

// Keeps only entries that the row registry can draw, in unchanged order. Filtering here rather
// than in cellForRow keeps the row count and the cells in step, so an entry without a row type
// leaves no blank gap.
void LMHomeBaseVC::rebuildShownList()
{
    m_shownCategoryList.clear();
    for (auto& entry : homeCategoryList) {
        bool shown = false;
        if (auto* kind = std::get_if<controls::LM_LIST_CELL_TYPE>(&entry))
            shown = controls::LMHomeRowRegistry::hasRow(*kind);
        else if (std::holds_alternative<shell::LMTemplateCategory>(entry))
            shown = controls::LMHomeRowRegistry::hasTemplateCategoryRow();
        else
            shown = controls::LMHomeRowRegistry::hasGraphicCategoryRow();
        if (shown)
            m_shownCategoryList.push_back(entry);
    }
}

// Uses the shared category list when it is already filled, in which case the table is rebuilt
// before this returns. Otherwise it asks for the assets and rebuilds when they arrive.
void LMHomeBaseVC::loadFeaturedGraphics()
{
    auto& appData = AppData::shared();
    if (!appData.graphicCategoryList().empty()) {
        didLoadFeaturedGraphics(appData.graphicCategoryList());
        return;
    }
    auto raw = rawValue(appData.appTarget);
    // Only these five editions are asked for under their own name; any other one requests the
    // "Lumetto" assets.
    bool own = raw == "meme" || raw == "icon" || raw == "funny" || raw == "sticker" || raw == "emoji";
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::getFeaturedAssets(
        own ? std::string(raw) : "Lumetto", [weakSelf](const std::vector<shell::LMAssetCategory>& list) {
            if (auto home = weakSelf.lock())
                home->didLoadFeaturedGraphics(list);
        });
}

void LMHomeBaseVC::didLoadFeaturedTemplates(const std::optional<std::vector<shell::LMTemplateCategory>>& answer)
{
    // After a failure the categories from before are kept, while a successful but empty answer
    // clears them. The list is rebuilt in both cases, so the loading row goes away even when
    // nothing came.
    if (answer) {
        remoteCategoryList.clear();
        for (auto& category : *answer)
            remoteCategoryList.emplace_back(category);
    }
    reloadHomeList(false);
}

// Has no failure case: whatever list arrives replaces the old one, and an empty one leaves just
// the fixed rows.
void LMHomeBaseVC::didLoadFeaturedGraphics(const std::vector<shell::LMAssetCategory>& list)
{
    remoteCategoryList.clear();
    for (auto& category : list)
        remoteCategoryList.emplace_back(category);
    reloadHomeList(false);
}

void LMHomeBaseVC::refreshCutoutsRow()
{
    // Only the sticker edition shows cut-outs; their store arrives with the cut-out flow.
}

void LMHomeBaseVC::refreshRecentProjectsRow()
{
    if (!isMainHome)
        return;
    bool has = LMRecentManager::hasStoreFile() && LMRecentManager::shared().projectsCount();
    // Only a change between none and some matters here, because the section has one row or no row.
    // Going from three projects to four does not reload the table, while going from zero to one
    // does.
    if (has == hasRecentProjects)
        return;
    hasRecentProjects = has;
    if (tblHome)
        tblHome->reloadData();
}

void LMHomeBaseVC::scrollToTop()
{
    if (tblHome)
        tblHome->setContentOffset({ 0, 0 }, true);
}

void LMHomeBaseVC::onMenu()
{
    // The side menu belongs to the start screen that contains this home. Under any other parent,
    // or none, the cast gives null and the tap does nothing.
    auto* start = dynamic_cast<LMStartBaseVC*>(parent());
    if (!start)
        return;
    start->toggleSideMenu();
}

// The home table has three sections: recent projects, cut-outs and the category list. Empty ones
// stay in place with zero rows, so the section numbers used in the other methods remain fixed.
size_t LMHomeBaseVC::numberOfSections(ui::TableView& table)
{
    return &table == tblHome.get() ? 3 : 1;
}

size_t LMHomeBaseVC::numberOfRows(ui::TableView& table, size_t section)
{
    // The search panel's table shares this data source, so each method has to tell the two apart
    // by address first.
    if (&table == tblSearchResult.get())
        return tagList.size();
    if (&table != tblHome.get())
        return 0;
    switch (section) {
    case 0:
        return hasRecentProjects && controls::LMHomeRowRegistry::hasRow(controls::LM_LIST_CELL_TYPE::_recent_project)
            ? 1
            : 0;
    case 1:
        return hasCutouts && controls::LMHomeRowRegistry::hasRow(controls::LM_LIST_CELL_TYPE::_cutout) ? 1 : 0;
    case 2:
        // Counts the filtered list, the same one that cellForRow and tableViewHeightForRow index.
        return m_shownCategoryList.size();
    }
    return 0;
}

// Gives a cell for either table. The home's rows come from three sources: the fixed first two
// sections, fixed rows inside the list, and remote category rows made by the registry. Whatever
// cannot be made falls through to a plain empty cell at the end, so the table still gets a cell.
Ref<ui::TableViewCell> LMHomeBaseVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table == tblSearchResult.get()) {
        auto cell = table.dequeueReusableCell("itemCell", path);
        cell->contentView().setBackgroundColor(gfx::Color::white());
        auto& label = cell->textLabel();
        label.setTextColor(ui::DynamicColor(gfx::Color::black()));
        // A row past the end of the tags gets empty text instead of reading outside the list.
        label.setText(path.row() < tagList.size() ? tagList[path.row()] : std::string());
        return cell;
    }
    // Cells are reused, so the flags are written every time and not only on creation.
    // isGraphicMode goes in before updateTitleColor, so the colour can take account of it.
    auto configure = [&](controls::LMBaseListCell& row) {
        row.isFromStartPage = true;
        row.isGraphicMode = isGraphicListMode;
        row.updateTitleColor();
        row.isMemeMode = isMemeMode;
    };
    if (path.section == 0 || path.section == 1) {
        auto kind
            = path.section == 0 ? controls::LM_LIST_CELL_TYPE::_recent_project : controls::LM_LIST_CELL_TYPE::_cutout;
        // The identifier is dereferenced without a check, which relies on numberOfRows giving
        // these sections a row only when the registry has one for the kind.
        auto cell = table.dequeueReusableCell(*reuseIdentifier(kind), path);
        if (auto* row = dynamic_cast<controls::LMBaseListCell*>(cell.get()))
            configure(*row);
        return cell;
    }
    if (path.section == 2 && path.row() < m_shownCategoryList.size()) {
        auto& entry = m_shownCategoryList[path.row()];
        if (auto* kind = std::get_if<controls::LM_LIST_CELL_TYPE>(&entry)) {
            auto identifier = reuseIdentifier(*kind);
            // Here the identifier is checked, and the dequeue may also yield nothing; both cases
            // end in the empty cell below.
            auto cell = identifier ? table.dequeueReusableCell(*identifier) : nullptr;
            if (auto* row = dynamic_cast<controls::LMBaseListCell*>(cell.get())) {
                configure(*row);
                row->updateMode();
                return cell;
            }
        } else {
            // The list entry can hold one of three types, the registry's category one of two. The
            // fixed row kind was ruled out above, so the value is either a template or an asset
            // category and is converted accordingly.
            controls::LMHomeRowRegistry::RemoteCategory category
                = std::holds_alternative<shell::LMTemplateCategory>(entry)
                ? controls::LMHomeRowRegistry::RemoteCategory(std::get<shell::LMTemplateCategory>(entry))
                : controls::LMHomeRowRegistry::RemoteCategory(std::get<shell::LMAssetCategory>(entry));
            if (auto cell = controls::LMHomeRowRegistry::makeCategoryRow(table, category, *this))
                return cell;
        }
    }
    return base::makeRef<ui::TableViewCell>();
}

std::optional<double> LMHomeBaseVC::tableViewHeightForRow(ui::TableView& table, ui::IndexPath path)
{
    // The search results get no height from here; only the home table's rows have fixed ones.
    if (&table != tblHome.get())
        return std::nullopt;
    if (path.section == 2 && path.row() < m_shownCategoryList.size()) {
        // The loading row is the one exception, 60 high. Every other home row is 190, including
        // recent projects and cut-outs, which lie outside section 2 and skip this test.
        auto* kind = std::get_if<controls::LM_LIST_CELL_TYPE>(&m_shownCategoryList[path.row()]);
        if (kind && *kind == controls::LM_LIST_CELL_TYPE::_loading)
            return kLoadingRowHeight;
    }
    return kRowHeight;
}

// Presents the registered chooser when it exists and accepts inputs, and falls back to the
// platform's picker otherwise. The video setting is passed along on both paths, so the choice of
// picker does not change what the user may select.
void LMHomeBaseVC::presentPhotoChooser(ui::ViewController& host, bool isEnableVideo)
{
    auto chooser = homesupport::registeredScene("SelectPhoto", "LMPhotoPickerVC");
    auto* receiver = dynamic_cast<LMSelectPhotoInputReceiver*>(chooser.get());
    if (!receiver) {
        homesupport::presentStartPhotoPicker(host, isEnableVideo);
        return;
    }
    LMSelectPhotoInputs inputs;
    inputs.isFromStartPage = true;
    inputs.isEnableVideo = isEnableVideo;
    receiver->applySelectPhotoInputs(inputs);
    host.present(chooser, true);
}

} // namespace shell::screens
