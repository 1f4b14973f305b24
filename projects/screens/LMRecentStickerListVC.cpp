#include "projects/screens/LMRecentStickerListVC.h"

#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "shell/LMGraphicSelection.h"

LMRecentStickerListVC::LMRecentStickerListVC()
    : grid(*this,
        {
            .load = [] { return LMRecentManager::shared().getRecentStickers(std::nullopt); },
            .thumbnail =
                [](const LMRecentSticker& sticker) {
                    return LMRecentManager::shared().loadImage(sticker.fileName, sticker.imageType);
                },
            .choose =
                [this](const Ref<LMRecentSticker>& sticker) {
                    shell::postSelectedRecentSticker(sticker);
                    if (auto* navigation = navigationController())
                        navigation->dismiss(true);
                },
            .deleteRecord =
                [](const LMRecentSticker& sticker) {
                    return LMRecentManager::shared().deleteRecentSticker(sticker, false);
                },
            .refreshNotification = refreshRecentStickersNotification,
            .noun = "stickers",
            .waterfall = false,
            .itemSize = {},
        })
{
}

void LMRecentStickerListVC::loadView()
{
    setView(grid.makeView("Recent Stickers"));
}

void LMRecentStickerListVC::viewDidLoad()
{
    grid.viewDidLoad();
}
