/*
 * Connects the shared items grid to the recent stickers: it answers the grid's requests for
 * records, thumbnails and deletion from LMRecentManager, and passes a chosen sticker on. The
 * screen's own loadView() and viewDidLoad() just hand over to the grid.
 */
#include "projects/screens/LMRecentStickerListVC.h"

#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "shell/LMGraphicSelection.h"

// The screen passes itself twice, as the grid's host screen and as its delegate.
LMRecentStickerListVC::LMRecentStickerListVC()
    : grid(*this, *this,
        {
            .refreshNotification = refreshRecentStickersNotification,
            .noun = "stickers",
            .waterfall = false,
        })
{
}

std::vector<Ref<LMRecentSticker>> LMRecentStickerListVC::recentItemsGridLoadRecords()
{
    return LMRecentManager::shared().getRecentStickers(std::nullopt);
}

Ref<gfx::Image> LMRecentStickerListVC::recentItemsGridThumbnail(const LMRecentSticker& sticker)
{
    return LMRecentManager::shared().loadImage(sticker.fileName, sticker.imageType);
}

void LMRecentStickerListVC::recentItemsGridDidChoose(const Ref<LMRecentSticker>& sticker)
{
    // The choice is posted first, then the navigation controller is dismissed, if there is one;
    // without one the choice still goes out.
    shell::postSelectedRecentSticker(sticker);
    if (auto* navigation = navigationController())
        navigation->dismiss(true);
}

bool LMRecentStickerListVC::recentItemsGridDeleteRecord(const LMRecentSticker& sticker)
{
    return LMRecentManager::shared().deleteRecentSticker(sticker, false);
}

void LMRecentStickerListVC::loadView()
{
    setView(grid.makeView("Recent Stickers"));
}

void LMRecentStickerListVC::viewDidLoad()
{
    grid.viewDidLoad();
}
