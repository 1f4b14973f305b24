/*
 * Reads the catalogue's "MemeCollages" array into one segment per category and a grid of the
 * chosen category's layout numbers. The index ties the parts together: segmentTitles and
 * loadCategories read the same array in the same order, so a segment's position is also the
 * position in collageCategoryList. A change of segment goes through selectCategory, which
 * refreshes dicCollageCat and itemIndexs together, and the grid's cells and taps read just those
 * two. loadView has to build the views before viewDidLoad fills and connects them.
 */
#include "catalogues/screens/LMMemeCollageListVC.h"

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMCollageCatalogue.h"
#include "catalogues/screens/LMCollageListParts.h"
#include "catalogues/screens/LMCollageListVC.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

namespace {

constexpr double kSegmentRowHeight = 48;

// The segments name the catalogue's categories in its order; a category without a name keeps its place.
std::vector<std::string> segmentTitles()
{
    std::vector<std::string> titles;
    const auto& assets = shell::AppData::shared().assetsJsonObj();
    auto* list = assets && assets->is_object() ? base::member(*assets, "MemeCollages") : nullptr;
    if (!list || !list->is_array())
        return titles;
    for (const auto& category : *list) {
        auto name = LMCollageCatalogue::categoryName(&category);
        // The fallback title is the place counted from 1, so a nameless third category shows "3".
        // Skipping it instead would shift later segments against collageCategoryList and open the
        // wrong category.
        titles.push_back(name.empty() ? std::to_string(titles.size() + 1) : name);
    }
    return titles;
}

} // namespace

LMMemeCollageListVC::~LMMemeCollageListVC()
{
    // setupCollectionView made this screen the grid's data source and delegate, so the grid is
    // detached before the screen goes away.
    catalogue_screens::detachList(collectionView);
}

void LMMemeCollageListVC::loadView()
{
    // Every segmented control made from now on shows white titles, as the appearance set here says.
    text::TextAttributes white;
    white.foregroundColor = gfx::Color::white();
    ui::SegmentedControl::setDefaultTitleTextAttributes(white, ui::ControlState::Normal);
    ui::SegmentedControl::setDefaultTitleTextAttributes(white, ui::ControlState::Selected);

    auto root = collage_lists::makeScreenRoot();
    setView(root);
    collage_lists::addHeaderBar(*root, "Meme Collages", [this] { onBack(); });
    // The titles are read once, here. A later loadCategories replaces the categories but leaves
    // the segments as they are.
    segControl = ui::SegmentedControl::create(segmentTitles());
    segControl->setAccessibilityIdentifier("segControl");
    segControl->setSelectedSegmentTintColor(ui::DynamicColor(gfx::Color { 0.16, 0.5, 0.96, 1 }));
    segControl->setBackgroundColor(gfx::Color { 0.35, 0.35, 0.38, 1 });
    segControl->addAction([this](ui::Control&) { clickSegment(); }, ui::ControlEvent::ValueChanged);
    root->addSubview(segControl);
    collectionView = LMCollageListVC::makeGrid("collectionView");
    root->addSubview(collectionView);
}

void LMMemeCollageListVC::viewDidLoad()
{
    LMCollageListBaseVC::viewDidLoad();
    // A later layout change from the editor opens this list again.
    shell::AppData::shared().setMemeCollage(true);
    // This selects category 0 and so fills itemIndexs before the grid gets its data source. The
    // segment is set last, to match selectedCat.
    loadCategories();
    setupCollectionView();
    segControl->setSelectedSegmentIndex(selectedCat);
}

void LMMemeCollageListVC::viewWillAppear(bool animated)
{
    LMCollageListBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMMemeCollageListVC::viewDidLayoutSubviews()
{
    LMCollageListBaseVC::viewDidLayoutSubviews();
    auto bounds = view().bounds();
    double top = collage_lists::kHeaderHeight;
    // The control starts 8 below the header within a row of 48, and the grid begins where that row
    // ends. With a view 390 wide the control is 358 wide, 16 in from each side.
    segControl->setFrame({ 16, top + 8, bounds.width() - 32, ui::SegmentedControl::kHeight });
    top += kSegmentRowHeight;
    collectionView->setFrame(collage_lists::listFrame(bounds, top));
}

void LMMemeCollageListVC::loadCategories()
{
    const auto& assets = shell::AppData::shared().assetsJsonObj();
    // Without a catalogue an empty object goes in, which leaves the category list empty.
    loadCategories(assets ? *assets : base::Json::object());
}

void LMMemeCollageListVC::loadCategories(const base::Json& assets)
{
    collageCategoryList.clear();
    if (assets.is_object()) {
        if (auto* list = base::member(assets, "MemeCollages"); list && list->is_array())
            collageCategoryList.assign(list->begin(), list->end());
        // The meme collage folders lie directly below the content address.
        if (auto* cdn = base::member(assets, "CDNPath"); cdn && cdn->is_string())
            collageBaseURL = base::Url::parse(cdn->get<std::string>());
    }
    selectCategory(0);
}

void LMMemeCollageListVC::selectCategory(int index)
{
    selectedCat = index;
    // An index outside the list, such as 0 with no categories, is noted in selectedCat but neither
    // changes the layout numbers nor reloads the grid.
    if (index < 0 || size_t(index) >= collageCategoryList.size())
        return;
    const auto& entry = collageCategoryList[size_t(index)];
    // The entry is copied, so it stays valid when collageCategoryList is filled again. An entry
    // that is not an object counts as no category, and itemNumbers is then given null.
    dicCollageCat = entry.is_object() ? std::optional(entry) : std::nullopt;
    itemIndexs = LMCollageCatalogue::itemNumbers(dicCollageCat ? &*dicCollageCat : nullptr);
    // Categories can be loaded before loadView has made the grid; setupCollectionView reloads it
    // later in any case.
    if (collectionView)
        collectionView->reloadData();
}

void LMMemeCollageListVC::setupCollectionView()
{
    LMCollageListVC::applyGridLayout(*collectionView);
    collectionView->setDataSource(this);
    collectionView->setDelegate(this);
    collectionView->reloadData();
}

void LMMemeCollageListVC::clickSegment()
{
    int index = segControl->selectedSegmentIndex();
    // Choosing the category already shown does not reload the grid.
    if (index != selectedCat)
        selectCategory(index);
}

void LMMemeCollageListVC::onBack()
{
    // As the first screen of a new meme collage it closes the chooser it started.
    catalogue_screens::closeChooser(*this, fromChangeLayoutFlag);
}

Ref<ui::CollectionViewCell> LMMemeCollageListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    // A position past the end is passed on as number 0 instead of reading outside itemIndexs.
    int number = path.item < itemIndexs.size() ? itemIndexs[path.item] : 0;
    return LMCollageListVC::gridCell(grid, path, number, dicCollageCat ? &*dicCollageCat : nullptr, collageBaseURL);
}

void LMMemeCollageListVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    grid.deselectItem(path, true);
    if (path.item < itemIndexs.size())
        openCollage(itemIndexs[path.item], dicCollageCat ? &*dicCollageCat : nullptr);
}
