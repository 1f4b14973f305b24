/*
 * Provides two table rows, one for recent stickers and one for recent images, each a strip of
 * thumbnails with a way to the full list. loadItems() fills imageList from LMRecentManager and
 * reloads the strip, whose data and tap calls are then answered from that list. Taps go to a weak
 * delegate, which is the host screen, set each time the table asks for a row.
 * registerRecentItemRows() ties both classes to their cell kinds.
 */
#include "projects/screens/LMRecentItemsRows.h"

#include "controls/LMImageItemCell.h"
#include "controls/LMListRows.h"
#include "platform/base/DispatchQueue.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/NavigationController.h"
#include "projects/screens/LMRecentStickerListVC.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentImage.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentSticker.h"

namespace {
// Passed to the store as the limit for both rows, so a strip stays short however many records
// exist.
constexpr std::int64_t kRowLimit = 20;
}

LMRecentStickersCell::LMRecentStickersCell()
    : LMRecentRowCell("Recent", collectionHeight())
{
    if (auto strip = itemCollectionView.lock()) {
        if (auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&strip->collectionViewLayout())) {
            // An 80-point item with insets of 10 above and below takes up 100 points of height.
            flow->setItemSize({ 80, 80 });
            flow->setMinimumLineSpacing(10);
            flow->setSectionInset({ 10, 16, 10, 16 });
        }
    }
    // Called by hand at the end of construction, when the strip's layout is already set, with the
    // notification that concerns stickers.
    awakeFromNib(refreshRecentStickersNotification);
}

bool LMRecentStickersCell::hasRecentStickers()
{
    // The count converts to bool: 0 gives false, any other number true.
    return LMRecentManager::shared().stickersCount();
}

void LMRecentStickersCell::loadItems()
{
    // Loads are first asked for while the row is being made, before anything holds it: the token tells
    // whether the row is still there when the block runs.
    std::weak_ptr<int> alive = m_alive;
    // The block holds the row as a bare pointer, so nothing of the row may be touched before the
    // token check. Holding the token weakly keeps the block from prolonging its life.
    base::DispatchQueue::main().async([alive, row = this] {
        if (alive.expired())
            return;
        row->imageList = LMRecentManager::shared().getRecentStickers(kRowLimit);
        if (auto strip = row->itemCollectionView.lock())
            strip->reloadData();
    });
}

void LMRecentStickersCell::onSeeAll()
{
    if (auto* navigation = hostNavigationController())
        navigation->pushViewController(LMPhotoEditBaseVC::instantiate<LMRecentStickerListVC>(), true);
}

size_t LMRecentStickersCell::numberOfItems(ui::CollectionView&, size_t)
{
    return imageList.size();
}

Ref<ui::CollectionViewCell> LMRecentStickersCell::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(controls::LMImageItemCell::kReuseIdentifier, path);
    auto item = std::dynamic_pointer_cast<controls::LMImageItemCell>(cell);
    // The cell is returned in any case, since the strip needs one for each path it asks about. The
    // image is set only if the cell has the expected class and the path still lies within the
    // list.
    if (item && path.item < imageList.size()) {
        auto& sticker = *imageList[path.item];
        if (auto view = item->imageView.lock())
            view->setImage(LMRecentManager::shared().loadImage(sticker.fileName, sticker.imageType));
    }
    return cell;
}

void LMRecentStickersCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // Hands over the record itself, without loading the picture; the images row below loads it
    // first.
    if (auto target = delegate.lock(); target && path.item < imageList.size())
        target->selectGraphicItem(imageList[path.item]);
}

LMRecentImagesCell::LMRecentImagesCell()
    : LMRecentSizedItemsRowCell("Recent", collectionHeight())
{
    awakeFromNib(refreshRecentImagesNotification);
}

bool LMRecentImagesCell::hasRecentImages()
{
    return LMRecentManager::shared().imagesCount();
}

void LMRecentImagesCell::loadItems()
{
    // The list is replaced before the reload, because reloading makes the strip ask for the count
    // and the cells again.
    imageList = LMRecentManager::shared().getRecentImages(kRowLimit);
    if (auto strip = itemCollectionView.lock())
        strip->reloadData();
}

void LMRecentImagesCell::onSeeAll()
{
    auto* navigation = hostNavigationController();
    if (!navigation)
        return;
    // The screen is looked up by its class name and can come back null, so it is checked before
    // the push.
    auto grid = controls::LMSelectPhotoBaseVC::instantiate<LMRecentImageListVC>(LMRecentImageListVC::kClassName);
    if (grid)
        navigation->pushViewController(grid, true);
}

// Scales the thumbnail to the strip's height and keeps its proportions: a 300 by 200 thumbnail in
// a strip 100 high becomes 150 wide. A recorded height of 0 gives a width of 100 instead of a
// division by zero, and an item past the end of the list gets the same width.
gfx::Size LMRecentImagesCell::itemSize(size_t item) const
{
    auto strip = itemCollectionView.lock();
    double height = strip ? strip->bounds().height() : 0;
    if (item >= imageList.size())
        return { 100, height };
    auto& image = *imageList[item];
    double width = image.thumbHeight ? height * double(image.thumbWidth) / double(image.thumbHeight) : 100;
    return { width, height };
}

size_t LMRecentImagesCell::numberOfItems(ui::CollectionView&, size_t)
{
    return imageList.size();
}

Ref<ui::CollectionViewCell> LMRecentImagesCell::cellForItem(ui::CollectionView& collectionView, ui::IndexPath path)
{
    auto cell = collectionView.dequeueReusableCell(controls::LMImageItemCell::kReuseIdentifier, path);
    auto item = std::dynamic_pointer_cast<controls::LMImageItemCell>(cell);
    if (!item)
        return cell;
    // Rounded corners show only because the view also clips its content to its bounds.
    if (auto view = item->imageView.lock(); view && path.item < imageList.size()) {
        view->setImage(LMRecentManager::shared().loadImage(imageList[path.item]->fileName, std::nullopt));
        view->setClipsToBounds(true);
        view->layer().setCornerRadius(6);
    }
    return cell;
}

void LMRecentImagesCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= imageList.size())
        return;
    auto& record = *imageList[path.item];
    auto image = LMRecentManager::shared().loadImage(record.fileName, std::nullopt);
    // Both are needed: without a delegate, or when the picture cannot be loaded, the tap does
    // nothing. The url is passed on as it was stored.
    if (auto target = delegate.lock(); target && image)
        target->didPickImage(image, record.url);
}

namespace {

// Registers a row class for one cell kind, with a function that supplies a ready row and a height
// worked out once, at registration. Row must offer the static reuse identifier and height
// functions and the fields set here, and Delegate must be the type its delegate field accepts.
template<typename Row, typename Delegate> void registerRecentRow(controls::LM_LIST_CELL_TYPE kind)
{
    controls::LMHomeRowRegistry::registerHostedRow(
        kind,
        [](ui::TableView& table, ui::IndexPath, const controls::LMRowHost& host) {
            // The static cast relies on the reuse identifier belonging to this row class alone,
            // since the type is not checked at run time.
            auto row = std::static_pointer_cast<Row>(controls::dequeueHostedRow(table, Row::kReuseIdentifier,
                [] { return std::static_pointer_cast<ui::TableViewCell>(base::makeRef<Row>()); }));
            // A host screen that does not implement Delegate gives a null pointer here, and taps
            // in the row then go nowhere.
            row->delegate = std::dynamic_pointer_cast<Delegate>(host.screen.shared_from_this());
            // The host's values are written on every request, not just when a row is made, because
            // a reused row may still carry those of an earlier use. The title colour is updated
            // after them, so it can follow the new values.
            row->isFromStartPage = host.isFromStartPage;
            row->isGraphicMode = host.isGraphicMode;
            row->updateTitleColor();
            return std::static_pointer_cast<ui::TableViewCell>(row);
        },
        Row::rowHeight(Row::collectionHeight()));
}

} // namespace

// Each row class is paired with its own delegate interface, so a host screen may implement one of
// them and not the other.
void registerRecentItemRows()
{
    registerRecentRow<LMRecentImagesCell, LMRecentImagesCellDelegate>(controls::LM_LIST_CELL_TYPE::_recent_image);
    registerRecentRow<LMRecentStickersCell, LMRecentStickersCellDelegate>(controls::LM_LIST_CELL_TYPE::_recent_sticker);
}
