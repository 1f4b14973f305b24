/*
 * Fills the search screen's grids and acts on their taps. The count, cell, size and pick callbacks
 * first ask stockSourceOf about the grid and leave stock grids to the base's stock helpers; the
 * LUMETTO grid is served here from lumettoImageList. selectTenorGIF picks a GIF's route by
 * isFromStartPage: as a video towards the editor, or as bytes for the photo chooser. Picks share
 * PickGate, so a tap made while another pick is running is ignored.
 */
#include "services/screens/LMImageListVC.h"

#include "online/LMPhotoChooser.h"
#include "online/LMTenorGIFCell.h"
#include "online/LMUnsplashPhotoCell.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "services/LMPixabayObject.h"
#include "services/LMTenorEngine.h"
#include "services/LMUnsplashAPI.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/UIKitExtensions.h"

// The four grids: their counts, cells, sizes and picks.

size_t LMImageListVC::numberOfItems(ui::CollectionView& grid, size_t)
{
    if (auto stock = stockSourceOf(grid))
        return withEmptyMessage(grid, stockCount(*stock));
    if (sourceOf(grid) == LM_PHOTO_SOURCE::LUMETTO)
        return withEmptyMessage(grid, lumettoImageList.assets.size());
    return 0;
}

Ref<ui::CollectionViewCell> LMImageListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    if (auto stock = stockSourceOf(grid))
        return stockCell(*stock, grid, path);
    auto cell = grid.dequeueReusableCell(LMWebPhotoCell::kReuseIdentifier, path);
    auto* photo = dynamic_cast<LMWebPhotoCell*>(cell.get());
    if (!photo)
        return cell;
    photo->setShowsCredit(false);
    // The list may be shorter than the grid's last known count, and a reused cell can still hold
    // another picture, so it is cleared.
    if (path.item >= lumettoImageList.assets.size()) {
        photo->clear();
        return cell;
    }
    auto thumbnail = lumettoImageList.assets[path.item]->thumbnail.absoluteString();
    auto weakSelf = base::weakSelf(this);
    // The callback carries the thumbnail's address instead of the index, which could point to
    // another asset once the list changes. The weak reference lets the screen go away while a
    // picture is loading.
    photo->setImage(thumbnail, [weakSelf, thumbnail](const Ref<gfx::Image>& image) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        onlinemedia::keepThumbnailSize(
            self->lumettoImageList, thumbnail, *image, self->lumettoImageCollectionView.lock().get());
    });
    return cell;
}

gfx::Size LMImageListVC::collectionViewSizeForItem(
    ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath path)
{
    size_t item = path.item;
    if (auto stock = stockSourceOf(grid))
        return stockItemSize(*stock, item);
    // An unknown grid or an index past the list gets a 1 by 1 size, so the layout has a valid
    // shape without reading the list.
    if (sourceOf(grid) != LM_PHOTO_SOURCE::LUMETTO || item >= lumettoImageList.assets.size())
        return { 1, 1 };
    return naturalSize(lumettoImageList.assets[item]->thumbnailWidth, lumettoImageList.assets[item]->thumbnailHeight);
}

size_t LMImageListVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return onlinemedia::columnCount();
}

void LMImageListVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    if (onlinemedia::PickGate::isBusy())
        return;
    size_t item = path.item;
    if (auto stock = stockSourceOf(grid)) {
        pickStockItem(*stock, item, std::string());
        return;
    }
    if (sourceOf(grid) != LM_PHOTO_SOURCE::LUMETTO || item >= lumettoImageList.assets.size())
        return;
    downloadAndOpen(lumettoImageList.assets[item]->url);
    shell::logStockImage("lumetto", std::string("Search"));
}

void LMImageListVC::selectTenorGIF(const services::LMTenorObject& item)
{
    if (!isFromStartPage) {
        downloadGIFData(item.gifUrl);
        return;
    }
    openGIFVideo(item, editMode);
}

void LMImageListVC::downloadGIFData(const std::optional<base::Url>& url)
{
    // A missing address is reported before the gate is taken, so this path has nothing to release.
    if (!url) {
        onlinemedia::presentAlert(this, onlinemedia::gifLoadFailedAlert());
        return;
    }
    if (!onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    // The strong reference keeps the screen alive until the fetch answers, so the alert and the
    // hand-over need no check.
    auto self = std::static_pointer_cast<LMImageListVC>(shared_from_this());
    onlinemedia::fetch(url, onlinemedia::Payload::Gif, [self, url](std::optional<std::string> data) {
        // Gate and progress display are released before the result is examined, so a failed fetch
        // also leaves the screen ready for another pick.
        onlinemedia::PickGate::end();
        kit::ProgressHud::dismiss();
        if (!data) {
            onlinemedia::presentAlert(self.get(), onlinemedia::gifLoadFailedAlert());
            return;
        }
        self->handOverGIFData(*data, url);
    });
}

void LMImageListVC::handOverGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    // Without a photo chooser in the stack the bytes are dropped silently.
    if (auto* chooser = onlinemedia::photoChooserIn(navigationController()))
        chooser->didPickGIF(data, url);
}
