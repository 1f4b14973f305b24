/*
 * Turns a subclass's GIF list into collection view items and routes picks back to that subclass.
 * Counts, cells, sizes and taps are all answered from gifCount() and the index hooks, with each
 * index checked first. Bytes fetched after a tap and bytes chosen in the opened picker both end in
 * handleGIFData().
 */
#include "services/screens/LMGifListCell.h"

#include "online/OnlineMediaSupport.h"
#include "platform/ui/lists/CollectionView.h"
#include "services/screens/LMGifItemCell.h"
#include "services/screens/LMGifPickerBaseVC.h"

LMGifListCell::LMGifListCell(const std::string& title)
    : LMOnlineListCell(title)
{
    itemCollectionView->registerClass<LMGifItemCell>(LMGifItemCell::kReuseIdentifier);
}

void LMGifListCell::didChooseGIF(const std::string& data, const std::optional<base::Url>& url)
{
    handleGIFData(data, url);
}

size_t LMGifListCell::numberOfItems(ui::CollectionView&, size_t)
{
    return std::min(gifCount(), kMaxGIFCount);
}

Ref<ui::CollectionViewCell> LMGifListCell::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell(LMGifItemCell::kReuseIdentifier, path);
    auto* item = dynamic_cast<LMGifItemCell*>(cell.get());
    if (!item)
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    // Cells are reused, so the hidden flag is written both ways; an index past the list gets a
    // blank cell.
    bool shown = path.item < gifCount();
    item->setHidden(!shown);
    if (shown)
        configureItem(*item, path.item);
    return cell;
}

std::optional<gfx::Size> LMGifListCell::collectionViewSizeForItem(
    ui::CollectionView& collection, ui::CollectionViewLayout&, ui::IndexPath path)
{
    double height = collection.bounds().height();
    if (path.item >= gifCount())
        return gfx::Size { 1, height };
    gfx::Size size = gifSize(path.item);
    if (size.width == 0 || size.height == 0)
        return gfx::Size { 1, height };
    // Fills the strip's height and keeps the aspect: a 480x240 GIF in a strip 100 high becomes 200
    // wide. The zero check above keeps the division valid.
    return gfx::Size { height * size.width / size.height, height };
}

void LMGifListCell::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item >= gifCount() || onlinemedia::PickGate::isBusy())
        return;
    selectGIF(path.item);
}

void LMGifListCell::fetchGIFData(const std::optional<base::Url>& address)
{
    auto weakSelf = base::weakSelf(this);
    fetchGIF(address, [weakSelf](const std::string& data, const std::optional<base::Url>& url) {
        if (auto self = weakSelf.lock())
            self->handleGIFData(data, url);
    });
}

void LMGifListCell::configurePicker(LMGifPickerBaseVC& picker)
{
    picker.isFromStartPage = isFromStartPage;
    // Held weakly by the picker, so a pick made after the row is gone is not delivered to it.
    picker.gifDelegate = std::dynamic_pointer_cast<LMSelectGIFDelegate>(shared_from_this());
    if (isMemeMode)
        picker.editMode = shell::LM_MODE::_MEME;
}
