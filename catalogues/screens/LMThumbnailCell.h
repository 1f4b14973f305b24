#pragma once

#include <optional>
#include <string>

#include "platform/ui/lists/CollectionViewCell.h"

namespace gfx {
class Image;
}
namespace kit {
class ImageLoadToken;
}
namespace ui {
class ImageView;
class Label;
} // namespace ui

// A grid cell of a picture over a one-line title: the image view tagged 100 (aspect fit, clipped), the label
// tagged 101. The picture loads through the image cache; a reused cell drops its older load. Main thread.
class LMThumbnailCell : public ui::CollectionViewCell {
public:
    static constexpr int kImageTag = 100;
    static constexpr int kTitleTag = 101;
    static constexpr double kTitleHeight = 30;

    explicit LMThumbnailCell(gfx::Rect frame = {});

    // Loads the address (none clears the picture) and shows the title.
    void show(const std::optional<std::string>& url, const std::string& title);
    void showImage(const Ref<gfx::Image>&, const std::string& title);

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    Ref<ui::ImageView> imageView;
    Ref<ui::Label> lblTitle;

    Ref<kit::ImageLoadToken> m_token;
};
