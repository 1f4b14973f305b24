#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace gfx {
class Image;
}
namespace kit {
class AnimatedImageView;
}
namespace services {
class LMGiphyObject;
class LMTenorObject;
}
namespace ui {
class ActivityIndicator;
}

// The placeholder colours of first-service thumbnails, one per item in turn.
inline constexpr std::array<const char*, 5> kGIFPlaceholderColors { "#FFF35C", "#00FF99", "#9933FF", "#00CCFF",
    "#FF6666" };
// The picture second-service thumbnails load over: the bundle's "tenor_gif", loaded once at first use (null when
// the bundle has none).
const Ref<gfx::Image>& kTenorPlaceholderImage();

// What the three GIF thumbnail cells share: an animated image view filling the cell that loads one GIF
// through the image cache under a grey activity indicator and plays it. A new configuration calls off the
// load of the item shown before. Main thread only.
class GifThumbnailCell : public ui::CollectionViewCell {
public:
    GifThumbnailCell();
    ~GifThumbnailCell() override;

    kit::AnimatedImageView& animatedView() const { return *m_imageView; }

    // A first-service item on the placeholder colour of its index; the colour goes once the load ends.
    void showGiphy(const services::LMGiphyObject&, size_t index);
    // A second-service item over the placeholder image.
    void showTenor(const services::LMTenorObject&);
    // Any GIF; `loaded` gets its size once it shows (not after a failure).
    void showGif(const std::optional<std::string>& url, std::function<void(gfx::Size)> loaded);

    void prepareForReuse() override;
    void layoutSubviews() override;

    static gfx::Color placeholderColor(size_t index);

private:
    void load(const std::optional<std::string>& url, std::function<void(bool shown)> ended);

    Ref<kit::AnimatedImageView> m_imageView;
    Ref<ui::ActivityIndicator> m_indicator;
};
