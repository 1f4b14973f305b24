#pragma once

#include <optional>

#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace kit {
class ImageLoadToken;
}
namespace photoedit {
class ArtworkImageView;
}
namespace shell {
class LMAsset;
}
namespace ui {
class ActivityIndicator;
class ImageView;
}

// The thumbnail of one sticker or web image: an image view (tagged 100) that fits the whole picture in,
// loaded through the image cache under a grey activity indicator. The catalogue rows register it as
// "lmImageCell", the graphic list's grids as "graphicCell". Dark artwork gets a light outline in the dark
// appearance. A reused cell calls off the load it no longer shows. Main thread only.
class LMGraphicImageCell final : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "lmImageCell";
    static constexpr const char* kGraphicCellIdentifier = "graphicCell";
    static constexpr int kImageTag = 100;

    LMGraphicImageCell();
    ~LMGraphicImageCell() override;

    void configure(const shell::LMAsset&);
    // No address clears the picture.
    void setImageURL(const std::optional<base::Url>&);
    void clear();

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    WeakRef<ui::ImageView> imageView;

    Ref<photoedit::ArtworkImageView> m_imageView;
    Ref<ui::ActivityIndicator> m_indicator;
    Ref<kit::ImageLoadToken> m_load;
};
