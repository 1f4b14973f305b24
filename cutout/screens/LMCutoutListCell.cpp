/*
 * Shows the newest saved cut-outs as a strip inside a table row and hands a tapped one to a
 * receiver as a decoded picture. The names come from the cut-out store and are read again on each
 * refresh notification. Thumbnails and full pictures arrive later through callbacks, which hold
 * the row weakly and check it again before they touch it. Registration at the end makes the row
 * available both to plain lists and to hosts that pass their own settings.
 */
#include "cutout/screens/LMCutoutListCell.h"

#include "controls/LMImageItemCell.h"
#include "controls/UIViewExtensions.h"
#include "cutout/LMCutoutManager.h"
#include "cutout/LMCutoutThumbnails.h"
#include "cutout/screens/LMCutoutListVC.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/window/Screen.h"
#include "shell/NotificationNames.h"

Ref<LMCutoutListCell> LMCutoutListCell::create()
{
    auto row = base::makeRef<LMCutoutListCell>();
    row->finishLoading();
    // The row lives in a table; the observer goes with it.
    row->m_observer = base::NotificationCenter::defaultCenter().addObserver(
        shell::refreshCutoutsNotification, [row = row.get()](const base::Notification&) { row->refreshCutouts(); });
    return row;
}

LMCutoutListCell::LMCutoutListCell()
    : LMOnlineListCell("Cutouts")
{
}

LMCutoutListCell::~LMCutoutListCell()
{
    // The observer's callback holds a bare pointer to this row, so it must be gone before the row
    // is; a later notification would otherwise call a destroyed object.
    base::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void LMCutoutListCell::loadItems()
{
    // A store that returns no list gives an empty row.
    cutoutList = LMCutoutManager::shared().sortedCutoutFileNames().value_or(std::vector<std::string> {});
    // The list keeps every name and the count alone is capped: with 35 saved cut-outs, cutoutList
    // holds 35 names and the strip shows the first 20.
    itemCount = std::min(cutoutList.size(), kMaximumItems);
    if (itemCollectionView)
        itemCollectionView->reloadData();
}

void LMCutoutListCell::onSeeAll()
{
    auto* navigation = hostNavigationController();
    if (!hostScreen() || !navigation)
        return;
    auto grid = controls::LMSelectPhotoBaseVC::instantiate<LMCutoutListVC>(LMCutoutListVC::kClassName);
    if (!grid)
        return;
    // Set before the push, because the flag decides where the grid sends the chosen cut-out.
    grid->isFromGraphics = isFromGraphics;
    navigation->pushViewController(grid, true);
}

size_t LMCutoutListCell::numberOfItems(ui::CollectionView&, size_t)
{
    return itemCount;
}

Ref<ui::CollectionViewCell> LMCutoutListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(controls::LMImageItemCell::kReuseIdentifier, path);
    auto item = std::dynamic_pointer_cast<controls::LMImageItemCell>(cell);
    if (!item)
        return base::makeRef<ui::CollectionViewCell>();
    auto imageView = item->imageView.lock();
    auto& store = LMCutoutManager::shared();
    if (imageView && path.item < cutoutList.size() && store.baseURL()) {
        // Thumbnails are asked for in device pixels: 100 points at scale 3 make 300.
        int pixels = int(kItemSide * ui::Screen::main().scale());
        // Drawn off the main thread; the cell shows it when it comes, if it still shows that cut-out.
        std::string name = cutoutList[path.item];
        auto weakRow = base::weakSelf(this);
        std::weak_ptr<controls::LMImageItemCell> weakItem = item;
        // Whatever the call returns is shown at once, and the callback may replace it later.
        imageView->setImage(LMCutoutThumbnails::shared().thumbnail(
            *store.baseURL(), name, pixels, [weakRow, weakItem, name](Ref<gfx::Image> thumbnail) {
                auto row = weakRow.lock();
                auto item = weakItem.lock();
                auto view = item ? item->imageView.lock() : nullptr;
                if (!row || !view || !row->itemCollectionView)
                    return;
                // The cell's place is looked up again on arrival and the names are compared, not
                // the indexes: a refresh may have moved another cut-out to the same index, and the
                // cell may have been reused.
                auto shown = row->itemCollectionView->indexPathForCell(*item);
                if (shown && shown->item < row->cutoutList.size() && row->cutoutList[shown->item] == name)
                    view->setImage(thumbnail);
            }));
    }
    return item;
}

void LMCutoutListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // Guards against a tap on an item that a refresh has since taken off the list.
    if (path.item >= cutoutList.size())
        return;
    // Decoded off the main thread: a cut-out can be a large picture. It goes to whoever was the delegate when
    // it was chosen.
    auto weakRow = base::weakSelf(this);
    // The delegate is copied at the tap, since the row can be dequeued for another host and given
    // a new delegate while the picture is being decoded.
    LMCutoutManager::shared().loadCutoutImageInBackground(
        cutoutList[path.item], [weakRow, chooser = delegate](Ref<gfx::Image> image) {
            auto row = weakRow.lock();
            if (row && image)
                row->didLoadCutout(image, chooser);
        });
}

void LMCutoutListCell::didLoadCutout(const Ref<gfx::Image>& image, const WeakRef<LMCutoutListCellDelegate>& chooser)
{
    // The delegate taken at the tap comes first. If there was none, or it is gone, the view
    // controller that holds the row gets the picture, provided it implements the delegate
    // interface; otherwise the pick is dropped.
    if (auto receiver = chooser.lock()) {
        receiver->didSelectCutout(*this, image);
        return;
    }
    if (auto* holder = dynamic_cast<LMCutoutListCellDelegate*>(controls::UIViewExtensions::parentViewController(*this)))
        holder->didSelectCutout(*this, image);
}

std::optional<gfx::Size> LMCutoutListCell::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath)
{
    return gfx::Size { kItemSide, kItemSide };
}

void registerCutoutListRow()
{
    using Kind = controls::LM_LIST_CELL_TYPE;
    controls::LMHomeRowRegistry::registerRow(
        Kind::_cutout, [] { return std::static_pointer_cast<controls::LMBaseListCell>(LMCutoutListCell::create()); });
    // The sticker catalogue's row: a graphic-mode host is the catalogue, so its grid hands a pick to the canvas.
    controls::LMHomeRowRegistry::registerHostedRow(
        Kind::_cutout,
        [](ui::TableView& table, ui::IndexPath, const controls::LMRowHost& host) {
            // A dequeued row may have served another host, so the delegate and all three flags are
            // written again on every use.
            auto row = std::static_pointer_cast<LMCutoutListCell>(
                controls::dequeueHostedRow(table, LMCutoutListCell::kReuseIdentifier,
                    [] { return std::static_pointer_cast<ui::TableViewCell>(LMCutoutListCell::create()); }));
            // A host that doesn't implement the interface leaves the delegate null, and
            // didLoadCutout then turns to the parent view controller.
            row->delegate = std::dynamic_pointer_cast<LMCutoutListCellDelegate>(host.screen.shared_from_this());
            row->isFromGraphics = host.isGraphicMode;
            row->isFromStartPage = host.isFromStartPage;
            row->isGraphicMode = host.isGraphicMode;
            row->updateTitleColor();
            return std::static_pointer_cast<ui::TableViewCell>(row);
        },
        LMCutoutListCell::kRowHeight);
}
