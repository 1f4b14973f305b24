#include "services/screens/LMTenorGifListCell.h"

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/LMTenorEngine.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMSelectTenorGifVC.h"
#include "services/screens/OnlineMediaSupport.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

LMTenorGifListCell::LMTenorGifListCell()
    : LMOnlineListCell("Trending GIFs")
{
    itemCollectionView->registerClass<LMGifItemCell>(LMGifItemCell::kReuseIdentifier);
}

Ref<LMTenorGifListCell> LMTenorGifListCell::create()
{
    auto row = base::makeRef<LMTenorGifListCell>();
    row->finishLoading();
    return row;
}

void LMTenorGifListCell::loadItems()
{
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    services::LMTenorEngine::shared().getTrendingGIFs(
        false, [weakSelf](const std::vector<Ref<services::LMTenorObject>>& list) {
            if (auto self = std::static_pointer_cast<LMTenorGifListCell>(weakSelf.lock()))
                self->onTrendingLoaded(list);
        });
}

void LMTenorGifListCell::onTrendingLoaded(const std::vector<Ref<services::LMTenorObject>>& list)
{
    gifList = list;
    itemCollectionView->reloadData();
}

void LMTenorGifListCell::onSeeAll()
{
    auto picker = controls::LMSelectPhotoBaseVC::instantiate<LMSelectTenorGifVC>(LMSelectTenorGifVC::kClassName);
    if (!picker)
        return;
    picker->isFromStartPage = isFromStartPage;
    picker->gifDelegate = std::dynamic_pointer_cast<LMSelectGIFDelegate>(shared_from_this());
    if (isMemeMode)
        picker->editMode = shell::LM_MODE::_MEME;
    pushOnHost(picker);
}

void LMTenorGifListCell::didChooseGIF(const std::string& data, const std::optional<base::Url>& url)
{
    if (auto target = delegate.lock())
        target->didPickGIF(data, url);
}

size_t LMTenorGifListCell::numberOfItems(ui::CollectionView&, size_t)
{
    return std::min(gifList.size(), kMaxGIFCount);
}

Ref<ui::CollectionViewCell> LMTenorGifListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMGifItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMGifItemCell*>(cell.get());
    if (!item)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    bool shown = path.item < gifList.size();
    item->setHidden(!shown);
    if (shown) {
        item->animatedView().layer().setCornerRadius(8);
        item->configure(*gifList[path.item]);
    }
    return cell;
}

std::optional<gfx::Size> LMTenorGifListCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    double height = collection.bounds().height();
    if (path.item >= gifList.size() || gifList[path.item]->width == 0 || gifList[path.item]->height == 0)
        return gfx::Size { 1, height };
    return gfx::Size { height * gifList[path.item]->width / gifList[path.item]->height, height };
}

void LMTenorGifListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= gifList.size() || onlinemedia::PickGate::isBusy())
        return;
    auto& item = *gifList[path.item];
    shell::logGIFSelection(false, false);
    if (!isFromStartPage) {
        std::weak_ptr<ui::View> weakSelf = weak_from_this();
        fetchGIF(item.gifUrl, [weakSelf](const std::string& data, const std::optional<base::Url>& url) {
            auto self = std::static_pointer_cast<LMTenorGifListCell>(weakSelf.lock());
            if (auto target = self ? self->delegate.lock() : nullptr)
                target->didPickGIF(data, url);
        });
        return;
    }
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    fetchGIFVideo(item.mp4Url, [weakSelf](const base::Url& file) {
        if (auto self = std::static_pointer_cast<LMTenorGifListCell>(weakSelf.lock()))
            self->onGifVideoDownloaded(file);
    });
}

void LMTenorGifListCell::onGifVideoDownloaded(const base::Url& file)
{
    auto& app = shell::AppData::shared();
    if (isMemeMode)
        app.openMemeStyleListForURL(file, shell::LM_EDIT_SOURCE_TYPE::_GIF, hostNavigationController());
    else
        app.openEditorWithVideo(
            file, shell::LM_MODE::_DESIGN, hostNavigationController(), shell::LM_EDIT_SOURCE_TYPE::_GIF);
}
