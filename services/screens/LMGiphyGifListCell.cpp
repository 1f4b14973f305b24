#include "services/screens/LMGiphyGifListCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMGiphyEngine.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMSelectGiphyGifVC.h"
#include "services/screens/OnlineMediaSupport.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMGiphyGifListCell::LMGiphyGifListCell()
    : LMOnlineListCell("Trending Stickers")
{
    itemCollectionView->registerClass<LMGifItemCell>(LMGifItemCell::kReuseIdentifier);
}

Ref<LMGiphyGifListCell> LMGiphyGifListCell::create()
{
    auto row = base::makeRef<LMGiphyGifListCell>();
    row->finishLoading();
    return row;
}

void LMGiphyGifListCell::loadItems()
{
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    services::LMGiphyEngine::shared().getTrendingStickers(
        false, [weakSelf](const std::vector<Ref<services::LMGiphyObject>>& list) {
            if (auto self = std::static_pointer_cast<LMGiphyGifListCell>(weakSelf.lock())) {
                self->gifList = list;
                self->itemCollectionView->reloadData();
            }
        });
}

void LMGiphyGifListCell::onSeeAll()
{
    auto picker = controls::LMSelectPhotoBaseVC::instantiate<LMSelectGiphyGifVC>(LMSelectGiphyGifVC::kClassName);
    if (!picker)
        return;
    picker->isFromStartPage = isFromStartPage;
    picker->gifDelegate = std::dynamic_pointer_cast<LMSelectGIFDelegate>(shared_from_this());
    if (isMemeMode)
        picker->editMode = shell::LM_MODE::_MEME;
    pushOnHost(picker);
}

void LMGiphyGifListCell::didChooseGIF(const std::string& data, const std::optional<base::Url>& url)
{
    handleGIFData(data, url);
}

void LMGiphyGifListCell::handleGIFData(const std::string& data, const std::optional<base::Url>& url)
{
    if (!isFromStartPage)
        return;
    shell::AppData::shared().openGraphicEditor(
        url ? url->absoluteString() : "", false, data, hostNavigationController());
}

size_t LMGiphyGifListCell::numberOfItems(ui::CollectionView&, size_t)
{
    return std::min(gifList.size(), kMaxGIFCount);
}

Ref<ui::CollectionViewCell> LMGiphyGifListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMGifItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMGifItemCell*>(cell.get());
    if (!item)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    bool shown = path.item < gifList.size();
    item->setHidden(!shown);
    if (shown)
        item->configure(*gifList[path.item], path.item);
    return cell;
}

std::optional<gfx::Size> LMGiphyGifListCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    double height = collection.bounds().height();
    if (path.item >= gifList.size() || gifList[path.item]->width == 0 || gifList[path.item]->height == 0)
        return gfx::Size { 1, height };
    return gfx::Size { height * gifList[path.item]->width / gifList[path.item]->height, height };
}

void LMGiphyGifListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= gifList.size() || onlinemedia::PickGate::isBusy())
        return;
    // The row shows stickers, so its picks are logged as stickers.
    shell::logGIFSelection(true, true);
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    fetchGIF(gifList[path.item]->url, [weakSelf](const std::string& data, const std::optional<base::Url>& url) {
        if (auto self = std::static_pointer_cast<LMGiphyGifListCell>(weakSelf.lock()))
            self->handleGIFData(data, url);
    });
}
