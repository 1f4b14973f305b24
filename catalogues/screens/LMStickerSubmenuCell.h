#pragma once

#include <optional>

#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/gfx/IntSize.h"
#include "platform/gfx/Size.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableViewCell.h"

namespace kit {
class ImageLoadToken;
}
namespace ui {
class ActivityIndicator;
class CollectionView;
class CollectionViewDataSource;
class CollectionViewDelegate;
class ImageView;
class PageControl;
} // namespace ui

class LMStickerSubmenuCell;

// Who hears a part's page control move.
class LMStickerSubmenuCellDelegate {
public:
    virtual ~LMStickerSubmenuCellDelegate() = default;
    // The page control moved to another page.
    virtual void stickerSubmenuCellPageDidChange(LMStickerSubmenuCell&, ui::PageControl&) = 0;
};

// One part of a sticker set in the pack panel ("StickerPageTableCell"): a horizontally paged strip of
// thumbnails, five across and two down on each page, with its page control below. The panel is the strip's data
// source and delegate; the part's index is the tag of the strip and of the page control. Main thread only.
class LMStickerSubmenuCell final : public ui::TableViewCell {
public:
    LMStickerSubmenuCell();

    Ref<ui::CollectionView> collectionView;
    Ref<ui::PageControl> pageControl;
    // Must outlive the row, or be cleared first (the panel owns the table that owns its rows).
    void setPageDelegate(LMStickerSubmenuCellDelegate* delegate) { m_pageDelegate = delegate; }

    // Both must outlive the row (the panel owns the table that owns its rows).
    void configure(ui::CollectionViewDataSource&, ui::CollectionViewDelegate&, int part);
    void layoutSubviews() override;

private:
    LMStickerSubmenuCellDelegate* m_pageDelegate { nullptr };
};

// A thumbnail of the pack panel ("StickerThumbCell"): an image view tagged 100 under a grey activity indicator.
// A reused cell calls off the load it no longer shows.
class LMStickerThumbCell final : public ui::CollectionViewCell {
public:
    LMStickerThumbCell();

    // Loads the address (an SVG drawn at pixelSize) into the image view; no address clears it.
    void showImage(const std::optional<base::Url>&, gfx::IntSize pixelSize);
    gfx::Size imageSizeInPoints() const;

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    Ref<ui::ImageView> m_imageView;
    Ref<ui::ActivityIndicator> m_spinner;
    Ref<kit::ImageLoadToken> m_load;
};
