#include "services/screens/LMFeaturedGifListCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewLayout.h"
#include "services/screens/FeaturedGifs.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "services/screens/OnlineMediaSupport.h"
#include "shell/AppData.h"

LMFeaturedGifListCell::LMFeaturedGifListCell()
    : LMOnlineListCell("Featured GIFs")
{
    itemCollectionView->registerClass<LMGifItemCell>(LMGifItemCell::kReuseIdentifier);
}

Ref<LMFeaturedGifListCell> LMFeaturedGifListCell::create()
{
    auto row = base::makeRef<LMFeaturedGifListCell>();
    row->finishLoading();
    return row;
}

void LMFeaturedGifListCell::loadItems()
{
    gifList = FeaturedGifs::shared();
    itemCollectionView->reloadData();
}

void LMFeaturedGifListCell::onSeeAll()
{
    auto picker = controls::LMSelectPhotoBaseVC::instantiate<LMSelectGiphyGifVC>(LMSelectGiphyGifVC::kClassName);
    if (!picker)
        return;
    picker->isFromStartPage = isFromStartPage;
    picker->gifDelegate = std::dynamic_pointer_cast<LMSelectGIFDelegate>(shared_from_this());
    if (isMemeMode)
        picker->editMode = shell::LM_MODE::_MEME;
    picker->featuredList = gifList;
    pushOnHost(picker);
}

void LMFeaturedGifListCell::didChooseGIF(const std::string& data, const std::optional<base::Url>& url)
{
    handleGIFData(data, url);
}

void LMFeaturedGifListCell::handleGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    if (!isFromStartPage) {
        if (auto target = delegate.lock())
            target->didSelectGIF(data, url);
        return;
    }
    shell::AppData::shared().openGraphicEditor(
        url ? url->absoluteString() : "", false, data, hostNavigationController());
}

size_t LMFeaturedGifListCell::numberOfItems(ui::CollectionView&, size_t)
{
    return std::min(gifList.size(), kMaxGIFCount);
}

Ref<ui::CollectionViewCell> LMFeaturedGifListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMGifItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMGifItemCell*>(cell.get());
    if (!item)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    bool shown = path.item < gifList.size();
    item->setHidden(!shown);
    if (!shown)
        return cell;
    auto asset = gifList[path.item];
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    item->showGif(asset->url, [weakSelf, asset](gfx::Size size) {
        auto self = std::static_pointer_cast<LMFeaturedGifListCell>(weakSelf.lock());
        if (FeaturedGifs::learnSize(*asset, size.width, size.height) && self)
            self->itemCollectionView->collectionViewLayout().invalidateLayout();
    });
    return cell;
}

std::optional<gfx::Size> LMFeaturedGifListCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    double height = collection.bounds().height();
    if (path.item >= gifList.size())
        return gfx::Size { 1, height };
    auto& asset = *gifList[path.item];
    double width = asset.width.value_or(0);
    double assetHeight = asset.height.value_or(0);
    if (width == 0 || assetHeight == 0)
        return gfx::Size { 1, height };
    return gfx::Size { height * width / assetHeight, height };
}

void LMFeaturedGifListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= gifList.size() || onlinemedia::PickGate::isBusy())
        return;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    fetchGIF(base::Url::parse(gifList[path.item]->url),
        [weakSelf](const std::string& data, const std::optional<base::Url>& url) {
            if (auto self = std::static_pointer_cast<LMFeaturedGifListCell>(weakSelf.lock()))
                self->handleGIFData(data, url);
        });
}
