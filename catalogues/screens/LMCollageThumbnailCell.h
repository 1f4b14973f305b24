#pragma once

#include <optional>

#include "controls/SpinnerImageLoad.h"
#include "platform/base/Url.h"
#include "platform/ui/lists/CollectionViewCell.h"

// The thumbnail cell of the collage strips ("itemCell") and grids ("CollageCollectionCell"): the image view with
// tag 100, loaded through the image cache, optionally under a grey activity indicator. Main thread only.
class LMCollageThumbnailCell final : public ui::CollectionViewCell {
public:
    static constexpr int kImageTag = 100;

    explicit LMCollageThumbnailCell(gfx::Rect frame = {});
    ~LMCollageThumbnailCell() override;

    // The subview with tag 100.
    ui::ImageView* thumbnailView();
    // Loads the address into the image view (none clears it); a newer call replaces a load in flight.
    void showThumbnail(const std::optional<base::Url>&, bool withIndicator);
    void prepareForReuse() override;

private:
    Ref<ui::ImageView> m_imageView;
    controls::SpinnerImageSlot m_thumbnail;
};
