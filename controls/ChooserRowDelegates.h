#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/Forward.h"

class LMRecentSticker;
namespace ui {
class NavigationController;
}

// What the rows the photo chooser and the sticker catalogue host (controls/LMListRows.h, hosted rows) call on
// the screen holding them. The rows live in other modules than the choosers; a row made for a host takes the
// host as its delegate where the host implements the row's interface below. Main thread.

// The photo chooser as the recent-images row and grid reach it: it takes a picked image and its source
// address. The grid finds it among the screens of its navigation stack.
class LMRecentImagesCellDelegate {
public:
    virtual ~LMRecentImagesCellDelegate() = default;
    virtual void didPickImage(const Ref<gfx::Image>&, const std::optional<std::string>& sourceAddress) = 0;
};

// The sticker catalogue as the recent-stickers row reaches it: it takes the chosen item (posts it to the
// canvas and closes itself).
class LMRecentStickersCellDelegate {
public:
    virtual ~LMRecentStickersCellDelegate() = default;
    virtual void selectGraphicItem(const Ref<LMRecentSticker>&) = 0;
};

// The photo chooser's side of the second GIF service row: a GIF picked in the row or its picker.
class LMTenorGifListCellDelegate {
public:
    virtual ~LMTenorGifListCellDelegate() = default;
    virtual void didPickGIF(const std::string& data, const std::optional<base::Url>& url) = 0;
};

// The sticker catalogue's side of the featured GIF row: a GIF picked in the row or its picker.
class LMFeaturedGifListCellDelegate {
public:
    virtual ~LMFeaturedGifListCellDelegate() = default;
    virtual void didSelectGIF(const std::string& data, const std::optional<base::Url>& url) = 0;
};

// Who holds a background category row. An image list screen does everything itself; any other holder (the
// photo chooser) says where "See all" pushes the category's grid and takes a picked background's address to
// download and hand on.
class LMBackgroundCategoryCellDelegate {
public:
    virtual ~LMBackgroundCategoryCellDelegate() = default;
    virtual ui::NavigationController* backgroundCategoryNavigation() { return nullptr; }
    virtual bool backgroundCategoryIsFromStartPage() const { return false; }
    virtual void backgroundCategoryDidPick(const base::Url&) { }
};
