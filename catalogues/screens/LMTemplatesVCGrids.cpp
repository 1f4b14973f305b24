/*
 * Answers the counts, cells, sizes and taps of several grids from one controller. Those four calls
 * ask stockSourceOf first and hand a stock grid to the stock helpers; the other grids are told
 * apart by sourceOf and read templateList, backgroundList or stickerList. While hasBlankTemplate
 * is set, item 0 of the template grid is the blank tile, so all four calls have to shift the index
 * by one in the same way. A picked template or sticker goes straight to AppData, while a
 * background address goes through downloadAndOpen.
 */
#include "catalogues/screens/LMTemplatesVC.h"

#include "catalogues/screens/LMTemplateCell.h"
#include "online/LMTenorGIFCell.h"
#include "online/LMUnsplashPhotoCell.h"
#include "online/LMWebPhotoCell.h"
#include "online/OnlineMediaSupport.h"
#include "platform/base/Log.h"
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

// The six grids: their counts, cells and sizes, and what a picked item opens.

namespace {

// A missing address stays nullopt and does not become an empty string.
std::optional<std::string> textOf(const std::optional<base::Url>& url)
{
    return url ? std::optional(url->absoluteString()) : std::nullopt;
}

} // namespace

size_t LMTemplatesVC::numberOfItems(ui::CollectionView& grid, size_t)
{
    if (auto stock = stockSourceOf(grid))
        return withEmptyMessage(grid, stockCount(*stock));
    switch (sourceOf(grid)) {
    case LM_DESIGN_SOURCE::_TEMPLATE:
        // With 12 templates and the blank tile this gives 13; before a list arrives it gives 1,
        // the tile alone. The count skips withEmptyMessage because showTemplateList sets and
        // removes the message of this grid itself.
        return (templateList ? templateList->templates.size() : 0) + (hasBlankTemplate ? 1 : 0);
    case LM_DESIGN_SOURCE::_BACKGROUND:
        return withEmptyMessage(grid, backgroundList.assets.size());
    case LM_DESIGN_SOURCE::_STICKER:
        return withEmptyMessage(grid, stickerList.assets.size());
    default:
        return withEmptyMessage(grid, 0);
    }
}

// An item past the end of its list gets a hidden cell instead of reading out of range. The hidden
// flag is written in both directions, since a reused cell may still carry the state of its earlier
// item.
Ref<ui::CollectionViewCell> LMTemplatesVC::cellForItem(ui::CollectionView& grid, ui::IndexPath path)
{
    if (auto stock = stockSourceOf(grid))
        return stockCell(*stock, grid, path);
    size_t item = path.item;
    switch (sourceOf(grid)) {
    case LM_DESIGN_SOURCE::_TEMPLATE: {
        if (hasBlankTemplate && item == 0)
            return grid.dequeueReusableCell("blankCell", path);
        // Behind the blank tile, item 1 shows templates[0]. Item 0 has already returned above, so
        // the subtraction cannot wrap.
        size_t index = hasBlankTemplate ? item - 1 : item;
        auto cell = grid.dequeueReusableCell(LMTemplateCell::kReuseIdentifier, path);
        auto* templateCell = dynamic_cast<LMTemplateCell*>(cell.get());
        bool shown = templateCell && templateList && index < templateList->templates.size();
        cell->setHidden(!shown);
        if (shown)
            templateCell->configure(templateList->templates[index]);
        return cell;
    }
    case LM_DESIGN_SOURCE::_BACKGROUND:
    case LM_DESIGN_SOURCE::_STICKER: {
        bool backgrounds = sourceOf(grid) == LM_DESIGN_SOURCE::_BACKGROUND;
        auto& list = backgrounds ? backgroundList : stickerList;
        auto cell = grid.dequeueReusableCell(backgrounds ? LMWebPhotoCell::kReuseIdentifier : "stickerCell", path);
        auto* photo = dynamic_cast<LMWebPhotoCell*>(cell.get());
        if (!photo)
            return cell;
        photo->setShowsCredit(false);
        cell->setHidden(item >= list.assets.size());
        if (item >= list.assets.size()) {
            photo->clear();
            return cell;
        }
        auto thumbnail = list.assets[item]->thumbnail.absoluteString();
        if (!backgrounds) {
            photo->setImage(thumbnail);
            return cell;
        }
        // The load may outlast the screen, so the callback holds it weakly. It carries the
        // thumbnail address and not the item number, because a new search can put another asset at
        // the same position before the picture arrives.
        auto weakSelf = base::weakSelf(this);
        photo->setImage(thumbnail, [weakSelf, thumbnail](const Ref<gfx::Image>& image) {
            if (auto self = weakSelf.lock())
                self->onBackgroundThumbnailLoaded(image, thumbnail);
        });
        return cell;
    }
    default:
        return base::makeRef<ui::CollectionViewCell>(gfx::Rect {});
    }
}

// Passes the loaded picture on so that its size can be kept for the asset with this address; a
// failed load or an empty address changes nothing. The grid is held weakly, so the pointer handed
// on is null once the grid is gone.
void LMTemplatesVC::onBackgroundThumbnailLoaded(const Ref<gfx::Image>& image, const std::string& address)
{
    if (!image || address.empty())
        return;
    onlinemedia::keepThumbnailSize(backgroundList, address, *image, backgroundImagesCollectionView.lock().get());
}

// Templates and backgrounds are sized from the thumbnail dimensions in their list. Stickers, and
// items past the end of a list, fall through to 1 by 1, a square.
gfx::Size LMTemplatesVC::collectionViewSizeForItem(
    ui::CollectionView& grid, ui::CollectionViewLayout&, ui::IndexPath path)
{
    size_t item = path.item;
    if (auto stock = stockSourceOf(grid))
        return stockItemSize(*stock, item);
    switch (sourceOf(grid)) {
    case LM_DESIGN_SOURCE::_TEMPLATE:
        if (hasBlankTemplate) {
            if (item == 0)
                return blankTemplateSize;
            // From here on the index counts templates only: item 3 becomes template 2. Item 0
            // returned above, so this cannot go below zero.
            --item;
        }
        if (templateList && item < templateList->templates.size())
            return naturalSize(
                templateList->templates[item].thumbnailWidth, templateList->templates[item].thumbnailHeight);
        break;
    case LM_DESIGN_SOURCE::_BACKGROUND:
        if (item < backgroundList.assets.size())
            return naturalSize(
                backgroundList.assets[item]->thumbnailWidth, backgroundList.assets[item]->thumbnailHeight);
        break;
    default:
        break;
    }
    return { 1, 1 };
}

size_t LMTemplatesVC::collectionViewColumnCountForSection(ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return onlinemedia::columnCount();
}

void LMTemplatesVC::collectionViewDidSelectItem(ui::CollectionView& grid, ui::IndexPath path)
{
    // One item travels at a time: a pick while the HUD is up would race the one on its way.
    if (onlinemedia::PickGate::isBusy() || kit::ProgressHud::isVisible())
        return;
    size_t item = path.item;
    if (auto stock = stockSourceOf(grid)) {
        pickStockItem(*stock, item, std::nullopt);
        return;
    }
    switch (sourceOf(grid)) {
    case LM_DESIGN_SOURCE::_TEMPLATE:
        selectTemplate(hasBlankTemplate ? item - 1 : item);
        break;
    case LM_DESIGN_SOURCE::_BACKGROUND:
        // The lists are emptied when a search starts, so the index is checked again at the time of
        // the tap.
        if (item >= backgroundList.assets.size())
            return;
        // The grid shows the asset's thumbnail; the pick uses its url, a separate field.
        downloadAndOpenImage(backgroundList.assets[item]->url);
        shell::logStockImage("lumetto", std::string("Search"));
        break;
    case LM_DESIGN_SOURCE::_STICKER: {
        if (item >= stickerList.assets.size())
            return;
        // Unlike a background, a sticker is handed to the editor as an address, together with its
        // isColored flag; nothing is downloaded here.
        auto& asset = *stickerList.assets[item];
        shell::AppData::shared().openGraphicEditor(
            asset.url.absoluteString(), asset.isColored, std::nullopt, navigationController());
        shell::logStickerSource("lumetto", std::string("Search"));
        break;
    }
    default:
        break;
    }
}

// Takes an index into the template list, with the blank tile already subtracted by the caller. The
// range check also turns away a 0 - 1 that wrapped to the largest size_t.
void LMTemplatesVC::selectTemplate(size_t item)
{
    if (!templateList || item >= templateList->templates.size())
        return;
    auto& chosen = templateList->templates[item];
    shell::AppData::shared().openTemplate(
        chosen, nullptr, std::nullopt, shell::LM_MODE::_DESIGN, navigationController());
    // search() resets templateCategory, so templates picked from search results are logged under
    // "Search" and those of a category under its name.
    shell::logTemplate(chosen, templateCategory ? templateCategory->name : std::string("Search"));
}

void LMTemplatesVC::downloadAndOpenImage(const std::optional<base::Url>& url)
{
    downloadAndOpen(url);
}

// Stops at a missing address and logs the others before the base class takes over.
// downloadAndOpenImage comes through here too, so background picks follow the same rule.
void LMTemplatesVC::downloadAndOpen(const std::optional<base::Url>& url)
{
    if (!url)
        return;
    base::log("Background Image url : ", url->absoluteString());
    LMSourcePickerListVC::downloadAndOpen(url);
}

void LMTemplatesVC::didSelectImage(const Ref<gfx::Image>& image, const std::optional<base::Url>& url, bool)
{
    openImageInWizard(image, url);
}

// The picture travels with its address as text, or with nullopt if it has none, and with the
// current pickMode.
void LMTemplatesVC::openImageInWizard(const Ref<gfx::Image>& image, const std::optional<base::Url>& url)
{
    shell::AppData::shared().openImageWizard(image, textOf(url), pickMode(), navigationController());
}

void LMTemplatesVC::selectTenorGIF(const services::LMTenorObject& item)
{
    openGIFVideo(item, pickMode());
}
