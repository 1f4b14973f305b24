/*
 * Shows the layouts of one collage category as a grid of thumbnails under a header bar. The
 * category has to be set before the view loads, because the title and then the item numbers are
 * read from it at that point. The item numbers drive the grid: their count is the number of cells,
 * and the number at a cell's position picks both its thumbnail and the collage a tap opens. Grid
 * creation, layout and cell filling are static and take what they need as arguments, so they can
 * serve another list screen too.
 */
#include "catalogues/screens/LMCollageListVC.h"

#include <algorithm>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMCollageCatalogue.h"
#include "catalogues/screens/LMCollageListParts.h"
#include "catalogues/screens/LMCollageThumbnailCell.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMCollageListVC::~LMCollageListVC()
{
    // The grid was handed this object as data source and delegate, so that link has to end before
    // the object does.
    catalogue_screens::detachList(collageListCollectionView);
}

Ref<ui::CollectionView> LMCollageListVC::makeGrid(const char* identifier)
{
    // The grid starts with an empty frame and gets its real one in viewDidLayoutSubviews.
    auto grid = ui::CollectionView::create({}, ui::CollectionViewFlowLayout::create());
    grid->setAccessibilityIdentifier(identifier);
    grid->setBackgroundColor(gfx::Color::clear());
    // gridCell dequeues by this same identifier, so the class must be registered before the first
    // reload.
    grid->registerClass<LMCollageThumbnailCell>(kCellReuseIdentifier);
    return grid;
}

void LMCollageListVC::loadView()
{
    auto root = collage_lists::makeScreenRoot();
    setView(root);
    collage_lists::addHeaderBar(
        *root, LMCollageCatalogue::categoryName(dicCollageCat ? &*dicCollageCat : nullptr), [this] { onBack(); });
    collageListCollectionView = makeGrid("collageListCollectionView");
    root->addSubview(collageListCollectionView);
}

void LMCollageListVC::viewDidLoad()
{
    LMCollageListBaseVC::viewDidLoad();
    // The numbers come first because setupCollectionView ends in a reload that counts them.
    loadItems();
    setupCollectionView();
}

void LMCollageListVC::viewWillAppear(bool animated)
{
    LMCollageListBaseVC::viewWillAppear(animated);
    shell::logScreenView(kClassName);
}

void LMCollageListVC::viewDidLayoutSubviews()
{
    LMCollageListBaseVC::viewDidLayoutSubviews();
    // The grid has no autoresizing mask, so its frame is worked out again on each layout pass to
    // follow a resized view.
    collageListCollectionView->setFrame(collage_lists::listFrame(view().bounds()));
}

void LMCollageListVC::loadItems()
{
    // Without a category the numbers already in itemIndexs stay as they are.
    if (!dicCollageCat)
        return;
    itemIndexs = LMCollageCatalogue::itemNumbers(&*dicCollageCat);
}

void LMCollageListVC::applyGridLayout(ui::CollectionView& grid)
{
    // A grid with some other kind of layout is left untouched.
    auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&grid.collectionViewLayout());
    if (!flow)
        return;
    // Passing the shorter side keeps the item size the same in portrait and landscape.
    auto screen = ui::Screen::main().bounds().size;
    flow->setItemSize(
        LMCollageCatalogue::gridItemSize(std::min(screen.width, screen.height), shell::AppData::shared().iphoneFlag));
    flow->setMinimumInteritemSpacing(10);
    flow->setMinimumLineSpacing(10);
    flow->setSectionInset({ 10, 10, 0, 10 });
}

void LMCollageListVC::setupCollectionView()
{
    applyGridLayout(*collageListCollectionView);
    collageListCollectionView->setDataSource(this);
    collageListCollectionView->setDelegate(this);
    collageListCollectionView->reloadData();
}

void LMCollageListVC::onBack()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(true);
}

Ref<ui::CollectionViewCell> LMCollageListVC::gridCell(ui::CollectionView& grid, ui::IndexPath path, int itemNumber,
    const base::Json* category, const std::optional<base::Url>& baseURL)
{
    auto cell = grid.dequeueReusableCell(kCellReuseIdentifier, path);
    // A cell of another class is returned as dequeued, without a picture.
    if (auto* thumbnail = dynamic_cast<LMCollageThumbnailCell*>(cell.get())) {
        if (auto* view = thumbnail->thumbnailView())
            view->setContentMode(ui::ContentMode::ScaleAspectFit);
        thumbnail->showThumbnail(collageThumbnailURL(itemNumber, category, baseURL), false);
    }
    return cell;
}

Ref<ui::CollectionViewCell> LMCollageListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    // A position past the end falls back to item number 0 instead of reading outside the vector.
    int number = path.item < itemIndexs.size() ? itemIndexs[path.item] : 0;
    return gridCell(grid, path, number, dicCollageCat ? &*dicCollageCat : nullptr, collageBaseURL);
}

void LMCollageListVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    grid.deselectItem(path, true);
    // Uses the same bounds check as cellForItem, but here a position past the end opens nothing.
    if (path.item < itemIndexs.size())
        openCollage(itemIndexs[path.item], dicCollageCat ? &*dicCollageCat : nullptr);
}
