#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"

namespace gfx {
class Image;
}
class LMRecentSticker;

// A picked graphic reaches the open canvas in one way only: the picking screen posts
// "LM_selectedGraphicItemNotification" with the pick as the object, then closes itself. These build the four
// forms the canvas takes and post them, once each, on the calling (main) thread; the canvas takes the pick
// inside the post, before any picking screen goes away.
namespace shell {

// {"url": absolute URL text, "isBasicShape": the asset's colour flag}.
base::Json graphicSelectionItem(const std::string& absoluteURL, bool isBasicShape);
// {"gifData": the file's bytes, "url": absolute URL text or null when the row gave none}.
base::Json gifSelectionItem(std::string gifData, const std::optional<std::string>& url);

void postSelectedImage(const Ref<gfx::Image>&);
void postSelectedRecentSticker(const Ref<LMRecentSticker>&);
void postSelectedGraphic(const std::string& absoluteURL, bool isBasicShape);
void postSelectedGIF(std::string gifData, const std::optional<std::string>& url);

} // namespace shell
