/*
 * Packs a picked graphic and posts it through the default notification centre. All four forms go
 * out under one notification name, so a receiver tells them apart by the object itself: an image,
 * a recent sticker, or JSON, where "gifData" marks a GIF.
 */
#include "shell/LMGraphicSelection.h"

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "projects/store/LMRecentSticker.h"
#include "shell/NotificationNames.h"

namespace shell {

base::Json graphicSelectionItem(const std::string& absoluteURL, bool isBasicShape)
{
    return base::Json { { "url", absoluteURL }, { "isBasicShape", isBasicShape } };
}

base::Json gifSelectionItem(std::string gifData, const std::optional<std::string>& url)
{
    base::Json item = base::Json::object();
    // The bytes ride in a string: the item never leaves the process, and the canvas reads them as they are.
    item["gifData"] = std::move(gifData);
    // The key is present even without an address, so a reader finds null instead of a missing
    // member.
    item["url"] = url ? base::Json(*url) : base::Json(nullptr);
    return item;
}

void postSelectedImage(const Ref<gfx::Image>& image)
{
    // A null image posts nothing, so observers are not woken for an empty pick.
    if (image)
        base::NotificationCenter::defaultCenter().post(selectedGraphicItemNotification, image);
}

void postSelectedRecentSticker(const Ref<LMRecentSticker>& sticker)
{
    if (sticker)
        base::NotificationCenter::defaultCenter().post(selectedGraphicItemNotification, sticker);
}

void postSelectedGraphic(const std::string& absoluteURL, bool isBasicShape)
{
    base::NotificationCenter::defaultCenter().post(
        selectedGraphicItemNotification, graphicSelectionItem(absoluteURL, isBasicShape));
}

void postSelectedGIF(std::string gifData, const std::optional<std::string>& url)
{
    // The bytes are moved along, not copied, as a GIF can be large.
    base::NotificationCenter::defaultCenter().post(
        selectedGraphicItemNotification, gifSelectionItem(std::move(gifData), url));
}

} // namespace shell
