/*
 * Shows the recent images in a grid and hands the chosen one to another screen in the navigation
 * stack. The grid member runs the screen and calls back the recentItemsGrid methods, which answer
 * from LMRecentManager. A choice goes through recentItemsGridDidChoose(), which loads the picture,
 * to didSelectImage(), which looks for the receiver.
 */
#include "projects/screens/LMRecentImageListVC.h"

#include "platform/base/Url.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"

LMRecentImageListVC::LMRecentImageListVC()
    : grid(*this, *this,
        {
            .refreshNotification = refreshRecentImagesNotification,
            .noun = "images",
            .waterfall = true,
        })
{
}

std::vector<Ref<LMRecentImage>> LMRecentImageListVC::recentItemsGridLoadRecords()
{
    // No limit is passed, unlike in the recent images row, which asks for 20.
    return LMRecentManager::shared().getRecentImages(std::nullopt);
}

Ref<gfx::Image> LMRecentImageListVC::recentItemsGridThumbnail(const LMRecentImage& image)
{
    return LMRecentManager::shared().loadImage(image.fileName, std::nullopt);
}

void LMRecentImageListVC::recentItemsGridDidChoose(const Ref<LMRecentImage>& record)
{
    auto image = LMRecentManager::shared().loadImage(record->fileName, std::nullopt);
    if (!image)
        return;
    // The address stays empty when the record has no url or the url cannot be parsed; the image is
    // handed on all the same.
    std::optional<std::string> address;
    if (record->url) {
        if (auto url = base::Url::parse(*record->url))
            address = url->absoluteString();
    }
    didSelectImage(image, address, false);
}

bool LMRecentImageListVC::recentItemsGridDeleteRecord(const LMRecentImage& image)
{
    return LMRecentManager::shared().deleteRecentImage(image, false);
}

gfx::Size LMRecentImageListVC::recentItemsGridItemSize(const LMRecentImage& image)
{
    // A record without a full thumbnail size is laid out as a square, which keeps a zero side out
    // of the waterfall's proportions.
    if (image.thumbWidth == 0 || image.thumbHeight == 0)
        return { 1, 1 };
    return { double(image.thumbWidth), double(image.thumbHeight) };
}

void LMRecentImageListVC::loadView()
{
    setView(grid.makeView("Recent Images"));
}

void LMRecentImageListVC::viewDidLoad()
{
    grid.viewDidLoad();
}

void LMRecentImageListVC::didSelectImage(
    const Ref<gfx::Image>& image, const std::optional<std::string>& sourceAddress, bool flag)
{
    if (flag || isFromStartPage)
        return;
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // The receiver is found by the interface it implements, not by its class. The first match gets
    // the image and ends the search, so at most one screen is told.
    for (auto& screen : navigation->viewControllers()) {
        if (auto* chooser = dynamic_cast<LMRecentImagesCellDelegate*>(screen.get())) {
            chooser->didPickImage(image, sourceAddress);
            return;
        }
    }
}
