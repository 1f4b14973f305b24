/*
 * Shows the catalogue's categories in a table and leads on to a category's grid or straight to a
 * layout. loadView builds the table, viewDidLoad connects it and reads the catalogue held by
 * AppData, and the rows report taps back through the delegate interface. The base address and the
 * change-layout flag are passed on to the grid, so both levels load thumbnails and go back in the
 * same way.
 */
#include "catalogues/screens/LMCollageCategoryVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMCollageCatalogue.h"
#include "catalogues/screens/LMCollageListParts.h"
#include "catalogues/screens/LMCollageListVC.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMCollageCategoryVC::~LMCollageCategoryVC()
{
    // The table was given this screen as a plain pointer for its data source and delegate, so it
    // is detached before the screen is destroyed.
    catalogue_screens::detachList(tblCollageCategories);
}

void LMCollageCategoryVC::loadView()
{
    auto root = collage_lists::makeScreenRoot();
    setView(root);
    collage_lists::addHeaderBar(*root, "Collages", [this] { onBack(); });
    tblCollageCategories = ui::TableView::create();
    tblCollageCategories->setAccessibilityIdentifier("tblCollageCategories");
    tblCollageCategories->setBackgroundColor(gfx::Color::clear());
    tblCollageCategories->registerClass<LMCollageCategoryCell>(LMCollageCategoryCell::kReuseIdentifier);
    root->addSubview(tblCollageCategories);
}

void LMCollageCategoryVC::viewDidLoad()
{
    LMCollageListBaseVC::viewDidLoad();
    // A later layout change from the editor opens this chooser, not the meme collage list.
    shell::AppData::shared().setMemeCollage(false);
    // The table exists by now because loadView has run; it is connected before the load below,
    // which ends in a reload.
    tblCollageCategories->setDataSource(this);
    tblCollageCategories->setDelegate(this);
    tblCollageCategories->setTableFooterView(ui::View::create({}));
    loadCollageCategories();
}

void LMCollageCategoryVC::viewWillAppear(bool animated)
{
    LMCollageListBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMCollageCategoryVC::viewDidLayoutSubviews()
{
    LMCollageListBaseVC::viewDidLayoutSubviews();
    tblCollageCategories->setFrame(collage_lists::listFrame(view().bounds()));
}

void LMCollageCategoryVC::loadCollageCategories()
{
    const auto& assets = shell::AppData::shared().assetsJsonObj();
    // Without a loaded catalogue an empty object is passed, which the overload leaves at its first
    // missing key, keeping the current rows.
    loadCollageCategories(assets ? *assets : base::Json::object());
}

// Takes over what is usable and leaves the rest: without a well-formed "items" the earlier
// categories stay, and without a text "CDNPath" the earlier base address stays. A "CDNPath" that
// does not parse clears the address.
void LMCollageCategoryVC::loadCollageCategories(const base::Json& assets)
{
    if (!assets.is_object())
        return;
    // The key depends on the edition, so the cover edition reads "CoverCollages" from the same
    // assets.
    auto* catalogue = base::member(assets, LMCollageCatalogue::catalogueKey(shell::AppData::shared().appTarget));
    if (!catalogue || !catalogue->is_object())
        return;
    if (auto* cdn = base::member(assets, "CDNPath"); cdn && cdn->is_string()) {
        auto url = base::Url::parse(cdn->get<std::string>());
        auto* path = base::member(*catalogue, "Path");
        auto folder = path && path->is_string() ? path->get<std::string>() : std::string();
        // The category paths are joined to this address as text, so it ends in a separator.
        collageBaseURL = url ? std::optional(url->appendingPathComponent(folder, true)) : std::nullopt;
    }
    // The list is accepted only if it is an array of objects throughout; one entry of another kind
    // rejects it as a whole.
    if (auto* items = base::member(*catalogue, "items"); items && base::isArrayOfObjects(*items))
        arrayCollages.assign(items->begin(), items->end());
    // The table is null until loadView has run, so a catalogue can be read before the view exists.
    if (tblCollageCategories)
        tblCollageCategories->reloadData();
}

void LMCollageCategoryVC::onBack()
{
    catalogue_screens::closeChooser(*this, fromChangeLayoutFlag);
}

void LMCollageCategoryVC::seeAllCollages(const base::Json& categoryInfo)
{
    // The grid comes from the storyboard by class name, so its scene must be registered first; if
    // that fails, or there is no navigation to push on, the tap has no effect.
    auto list = LMCollageListBaseVC::instantiate<LMCollageListVC>(LMCollageListVC::kClassName);
    auto* navigation = navigationController();
    if (!list || !navigation)
        return;
    // The list receives its category, flag and address before it is pushed, so they are in place
    // when it appears.
    list->dicCollageCat = categoryInfo;
    list->fromChangeLayoutFlag = fromChangeLayoutFlag;
    list->collageBaseURL = collageBaseURL;
    navigation->pushViewController(list, true);
}

void LMCollageCategoryVC::openCollage(int index, const base::Json& categoryInfo)
{
    // Qualified because this override hides the base class's functions of the same name; the base
    // does the opening.
    LMCollageListBaseVC::openCollage(index, &categoryInfo);
}

Ref<ui::TableViewCell> LMCollageCategoryVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    auto cell = table.dequeueReusableCell(LMCollageCategoryCell::kReuseIdentifier, path);
    auto* row = dynamic_cast<LMCollageCategoryCell*>(cell.get());
    // A stale path or a cell of another class gets a blank cell, so arrayCollages is never read
    // past its end.
    if (!row || path.row() >= arrayCollages.size())
        return base::makeRef<ui::TableViewCell>();
    // The row stores this as a weak reference; a strong one would close a cycle from screen to
    // table to row and back. shared_from_this requires the screen to be owned by a shared pointer.
    row->delegate = std::static_pointer_cast<LMCollageCategoryVC>(shared_from_this());
    row->configure(arrayCollages[path.row()], collageBaseURL);
    return cell;
}

std::optional<double> LMCollageCategoryVC::tableViewHeightForRow(ui::TableView&, ui::IndexPath)
{
    return LMCollageCategoryCell::kRowHeight;
}
