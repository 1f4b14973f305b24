#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace kit {
class ImageLoadToken;
}
namespace shell {
class LMAsset;
}
namespace ui {
class ActivityIndicator;
class ImageView;
}

// One sticker or graphic of a category strip ("lmImageCell"): its thumbnail, fitted, loaded through the image
// cache under a grey activity indicator. A reused cell calls off the load it no longer shows. Main thread.
class LMGraphicImageCell final : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "lmImageCell";

    LMGraphicImageCell();
    ~LMGraphicImageCell() override;

    WeakRef<ui::ImageView> imageView;

    void configure(const shell::LMAsset&);

    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void cancelLoad();

    Ref<ui::ImageView> m_imageView;
    Ref<ui::ActivityIndicator> m_indicator;
    Ref<kit::ImageLoadToken> m_load;
};
