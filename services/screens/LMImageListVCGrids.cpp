#include "services/screens/LMImageListVC.h"

#include "controls/online/LMPhotoChooser.h"
#include "controls/online/LMTenorGIFCell.h"
#include "controls/online/LMWebPhotoCell.h"
#include "controls/online/OnlineMediaSupport.h"
#include "platform/gfx/Image.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "services/LMPixabayObject.h"
#include "services/LMTenorEngine.h"
#include "services/LMUnsplashAPI.h"
#include "services/LMUnsplashPhotoCell.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/UIKitExtensions.h"

// The four grids: their counts, cells, sizes and picks.

namespace {

std::optional<std::string> textOf(const std::optional<base::Url>& url)
{
    return url ? std::optional(url->absoluteString()) : std::nullopt;
}

} // namespace

size_t LMImageListVC::numberOfItems(ui::CollectionView& grid, size_t)
{
    size_t count = 0;
    switch (sourceOf(grid)) {
    case LM_PHOTO_SOURCE::LUMETTO:
        count = lumettoImageList.assets.size();
        break;
    case LM_PHOTO_SOURCE::PIXABAY:
        count = mPixabayImages.size();
        break;
    case LM_PHOTO_SOURCE::UNSPLASH:
        count = mUnsplashImages.size();
        break;
    case LM_PHOTO_SOURCE::TENOR_GIF:
        count = tenorGIFList.size();
        break;
    default:
        return 0;
    }
    if (count == 0)
        shell::setEmptyMessage(grid, kNoResultsMessage);
    else
        grid.setBackgroundView(nullptr);
    return count;
}

Ref<ui::CollectionViewCell> LMImageListVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    auto source = sourceOf(grid);
    if (source == LM_PHOTO_SOURCE::TENOR_GIF) {
        auto cell = grid.dequeueReusableCell(LMTenorGIFCell::kReuseIdentifier, path);
        cell->setHidden(true);
        if (auto* gif = dynamic_cast<LMTenorGIFCell*>(cell.get()); gif && path.item < tenorGIFList.size()) {
            cell->setHidden(false);
            gif->setGIF(*tenorGIFList[path.item]);
        }
        return cell;
    }
    auto cell = grid.dequeueReusableCell(LMWebPhotoCell::kReuseIdentifier, path);
    if (source == LM_PHOTO_SOURCE::UNSPLASH) {
        auto unsplash = std::dynamic_pointer_cast<services::LMUnsplashPhotoCell>(cell);
        if (!unsplash)
            return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
        unsplash->setUnsplashObject(path.item < mUnsplashImages.size() ? mUnsplashImages[path.item] : nullptr);
        return cell;
    }
    auto* photo = dynamic_cast<LMWebPhotoCell*>(cell.get());
    if (!photo)
        return cell;
    if (source == LM_PHOTO_SOURCE::PIXABAY) {
        photo->setShowsCredit(true);
        if (path.item >= mPixabayImages.size()) {
            photo->clear();
            photo->creditLabel().setText("");
            return cell;
        }
        auto& record = *mPixabayImages[path.item];
        photo->creditLabel().setText(record.creatorName.empty() ? "Pixabay" : record.creatorName + " / Pixabay");
        photo->setImage(textOf(record.thumbURL));
        return cell;
    }
    photo->setShowsCredit(false);
    if (path.item >= lumettoImageList.assets.size()) {
        photo->clear();
        return cell;
    }
    auto thumbnail = lumettoImageList.assets[path.item]->thumbnail.absoluteString();
    auto weakSelf = base::weakSelf(this);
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
    auto size = [](double width, double height) {
        return width != 0 && height != 0 ? gfx::Size { width, height } : gfx::Size { 1, 1 };
    };
    size_t item = path.item;
    switch (sourceOf(grid)) {
    case LM_PHOTO_SOURCE::LUMETTO:
        if (item < lumettoImageList.assets.size())
            return size(lumettoImageList.assets[item]->thumbnailWidth, lumettoImageList.assets[item]->thumbnailHeight);
        break;
    case LM_PHOTO_SOURCE::PIXABAY:
        if (item < mPixabayImages.size())
            return size(mPixabayImages[item]->width, mPixabayImages[item]->height);
        break;
    case LM_PHOTO_SOURCE::UNSPLASH:
        if (item < mUnsplashImages.size())
            return size(mUnsplashImages[item]->width, mUnsplashImages[item]->height);
        break;
    case LM_PHOTO_SOURCE::TENOR_GIF:
        if (item < tenorGIFList.size())
            return size(tenorGIFList[item]->width, tenorGIFList[item]->height);
        break;
    default:
        break;
    }
    return { 1, 1 };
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
    switch (sourceOf(grid)) {
    case LM_PHOTO_SOURCE::LUMETTO:
        if (item >= lumettoImageList.assets.size())
            return;
        downloadAndOpen(lumettoImageList.assets[item]->url);
        shell::logStockImage("lumetto", std::string("Search"));
        break;
    case LM_PHOTO_SOURCE::PIXABAY:
        if (item >= mPixabayImages.size())
            return;
        downloadAndOpen(mPixabayImages[item]->url);
        shell::logStockImage("pixabay", std::string());
        break;
    case LM_PHOTO_SOURCE::UNSPLASH:
        if (item >= mUnsplashImages.size())
            return;
        mUnsplashImages[item]->trackDownload();
        downloadAndOpen(mUnsplashImages[item]->url);
        shell::logStockImage("unsplash", std::string());
        break;
    case LM_PHOTO_SOURCE::TENOR_GIF:
        if (item >= tenorGIFList.size())
            return;
        selectTenorGIF(*tenorGIFList[item]);
        shell::logGIFSelection(false, false);
        break;
    default:
        break;
    }
}

void LMImageListVC::selectTenorGIF(const services::LMTenorObject& item)
{
    auto self = std::static_pointer_cast<LMImageListVC>(shared_from_this());
    if (!isFromStartPage) {
        if (!item.gifUrl) {
            onlinemedia::presentAlert(this, onlinemedia::gifLoadFailedAlert());
            return;
        }
        if (!onlinemedia::PickGate::begin())
            return;
        kit::ProgressHud::show();
        onlinemedia::fetch(
            item.gifUrl, onlinemedia::Payload::Gif, [self, url = item.gifUrl](std::optional<std::string> data) {
                onlinemedia::PickGate::end();
                kit::ProgressHud::dismiss();
                if (!data) {
                    onlinemedia::presentAlert(self.get(), onlinemedia::gifLoadFailedAlert());
                    return;
                }
                if (auto* chooser = onlinemedia::photoChooserIn(self->navigationController()))
                    chooser->didPickGIF(*data, url);
            });
        return;
    }
    if (!item.mp4Url || !onlinemedia::PickGate::begin())
        return;
    kit::ProgressHud::show();
    onlinemedia::downloadGifVideo(item.mp4Url, [self](std::optional<base::Url> file) {
        onlinemedia::PickGate::end();
        kit::ProgressHud::dismiss();
        if (!file) {
            onlinemedia::presentAlert(self.get(), onlinemedia::gifLoadFailedAlert());
            return;
        }
        shell::AppData::shared().openEditorWithVideo(
            file, self->editMode, self->navigationController(), shell::LM_EDIT_SOURCE_TYPE::_GIF);
    });
}
