/*
 * Presents the canvas formats as a grid and acts on the one picked. The catalogue is read once
 * when the view loads, before the grid is configured, and both cells and taps index into that
 * list. Fixed and custom sizes end up in openDesign, which checks the size and then branches on
 * fromEditMode: a design being edited gets a preview of the new size, otherwise the editor opens
 * on a new design. That flag also goes along when the chooser closes, so it has to be set before
 * the user can act.
 */
#include "catalogues/screens/LMDesignTemplateListVC.h"

#include <algorithm>
#include <cmath>

#include "catalogues/screens/CatalogueScreenSupport.h"
#include "catalogues/screens/LMDesignCatalogue.h"
#include "catalogues/screens/LMDesignPerviewVC.h"
#include "catalogues/screens/LMThumbnailCell.h"
#include "online/OnlineScreenViews.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/ModalPresentationStyle.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/CustomCanvasSize.h"

namespace {

// Used between columns and also as the inset at the top and sides, which is why cellSize subtracts
// it in two places.
constexpr double kSpacing = 10;
constexpr double kLineSpacing = 15;
constexpr double kTitleHeight = 30;

} // namespace

void LMDesignTemplateListVC::loadView()
{
    auto root = onlinemedia::makeRoot(false);
    auto bounds = root->bounds();
    onlinemedia::addBackButton(*root, false, [this] { onBack(); });
    root->addSubview(onlinemedia::makeTitleLabel("Canvas Size", false, bounds.width()));
    auto layout = base::makeRef<ui::CollectionViewFlowLayout>();
    auto grid = ui::CollectionView::create(
        { 0, onlinemedia::kHeaderHeight, bounds.width(), bounds.height() - onlinemedia::kHeaderHeight }, layout);
    grid->setAccessibilityIdentifier("designCollectionView");
    grid->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    grid->setBackgroundColor(gfx::Color::clear());
    // cellForItem dequeues by this identifier, so the registration has to come before the reload
    // in setupDesignGrid.
    grid->registerClass<LMThumbnailCell>(kCellIdentifier);
    root->addSubview(grid);
    // This member is a weak reference. The root view keeps the grid alive, and users of the member
    // must lock it first.
    designCollectionView = grid;
    setView(root);
}

void LMDesignTemplateListVC::viewDidLoad()
{
    // The list has to be filled first because setupDesignGrid finishes with a reload.
    loadDesignList();
    setupDesignGrid();
}

void LMDesignTemplateListVC::viewWillAppear(bool)
{
    // Runs on each appearance, so the bar is hidden again if a screen pushed on top had shown it.
    if (auto* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    shell::logScreenView(kClassName);
}

void LMDesignTemplateListVC::loadDesignList()
{
    const auto& assets = shell::AppData::shared().assetsJsonObj();
    // Without a loaded catalogue the list keeps what it had, and on a first load the grid is
    // simply empty.
    if (!assets)
        return;
    // A CDNPath that is not text leaves the earlier address in place, while the list below is
    // replaced even by an empty one.
    if (auto* cdn = base::member(*assets, "CDNPath"); cdn && cdn->is_string())
        baseURL = design_catalogue::baseURL(*assets);
    mCanvasList = design_catalogue::items(*assets);
}

gfx::Size LMDesignTemplateListVC::cellSize(double shorterSide, bool phone)
{
    double columns = phone ? 3 : 6;
    // Takes off the two side insets and the gaps between columns, then shares out the rest. A
    // phone 320 wide gives (320 - 20 - 20) / 3, rounded down to 93, so the cell is 93 by 123. A
    // width of 768 with six columns gives (768 - 20 - 50) / 6, rounded down to 116. Rounding up
    // could make a row too wide and push its last cell to the next line.
    double side = std::floor((shorterSide - 2 * kSpacing - (columns - 1) * kSpacing) / columns);
    return { side, side + kTitleHeight };
}

void LMDesignTemplateListVC::setupDesignGrid()
{
    auto grid = designCollectionView.lock();
    if (!grid)
        return;
    auto screen = ui::Screen::main().bounds().size;
    // The unchecked cast relies on loadView having created the grid with a flow layout; another
    // layout there would need a change here.
    auto* layout = static_cast<ui::CollectionViewFlowLayout*>(&grid->collectionViewLayout());
    // The shorter screen side gives the same cell size in both orientations, so a wider view fits
    // more columns instead of larger cells.
    layout->setItemSize(cellSize(std::min(screen.width, screen.height), shell::AppData::shared().iphoneFlag));
    layout->setMinimumInteritemSpacing(kSpacing);
    layout->setMinimumLineSpacing(kLineSpacing);
    layout->setSectionInset({ kSpacing, kSpacing, 0, kSpacing });
    // A short last row keeps the columns of the rows above rather than spreading across the width.
    layout->setLineAlignment(ui::FlowLineAlignment::Leading);
    // Data source and delegate are set before the reload, which asks them for the count and the
    // cells.
    grid->setDataSource(this);
    grid->setDelegate(this);
    grid->reloadData();
}

size_t LMDesignTemplateListVC::numberOfItems(ui::CollectionView&, size_t)
{
    return mCanvasList.size();
}

Ref<ui::CollectionViewCell> LMDesignTemplateListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto cell = grid.dequeueReusableCell(kCellIdentifier, path);
    // Not checked against the size, since the index comes from a grid that gets its count from
    // this same list.
    const auto& item = mCanvasList[path.item];
    auto name = base::stringOr(item, "Name");
    if (auto* thumbnail = dynamic_cast<LMThumbnailCell*>(cell.get()))
        thumbnail->show(design_catalogue::thumbnailURL(baseURL, item), name);
    cell->setAccessibilityIdentifier("designCell_" + name);
    return cell;
}

void LMDesignTemplateListVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    grid.deselectItem(path, true);
    selectDesign(path.item);
}

void LMDesignTemplateListVC::selectDesign(size_t row)
{
    // A row can also come from a direct call, so it is checked here and not left to the grid.
    if (row >= mCanvasList.size())
        return;
    const auto& item = mCanvasList[row];
    shell::logCanvas(base::stringOr(item, "Name"), std::nullopt);
    // The opener runs before openFormat returns, so capturing `this` is enough for it. The size
    // dialog answers later and holds this screen weakly.
    design_catalogue::openFormat(item, baseURL, this, base::weakSelf(this),
        [this](const base::Json& designItem, gfx::Size size) { openDesign(designItem, size); });
}

void LMDesignTemplateListVC::didSetCustomCanvasSize(gfx::Size size)
{
    // A custom size joins the path of a picked format here, with the same limits and the same
    // choice between preview and editor.
    design_catalogue::openCustomSize(
        size, [this](const base::Json& designItem, gfx::Size size) { openDesign(designItem, size); });
}

void LMDesignTemplateListVC::openDesign(const base::Json& designItem, gfx::Size size)
{
    // Without a navigation controller neither the preview nor the editor can be pushed, so this
    // returns before any refusal alert.
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // A format without a usable size opens nothing; one past the editor's limits opens shrunk to them.
    auto accepted = design_catalogue::acceptedOrRefused(size, this);
    if (!accepted)
        return;
    if (fromEditMode) {
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        auto preview = storyboard ? storyboard->instantiate<LMDesignPerviewVC>(LMDesignPerviewVC::kClassName) : nullptr;
        if (!preview)
            return;
        // Item and size are set before the push because the preview reads them when its view
        // loads.
        preview->designItem = designItem;
        // The preview gets the accepted size, not the requested one, so what Done applies is
        // already within the limits.
        preview->canvasSize = *accepted;
        navigation->pushViewController(preview, true);
        return;
    }
    design_catalogue::pushDesignEditor(*navigation, designItem, *accepted);
}

void LMDesignTemplateListVC::onBack()
{
    closeDesignChooser();
}

void LMDesignTemplateListVC::closeDesignChooser()
{
    catalogue_screens::closeChooser(*this, fromEditMode);
}
