#pragma once

#include <optional>
#include <string>

#include "controls/SpinnerImageLoad.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace controls {

// The image cell of the list rows ("lmImageItemCell"): one aspect-fit image, loaded from the web under a
// grey activity indicator when a URL is given. Main thread only.
class LMImageItemCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "lmImageItemCell";

    LMImageItemCell();
    ~LMImageItemCell() override;

    WeakRef<ui::ImageView> imageView;

    // Loads the URL into the image view; no URL loads nothing. A newer call replaces a load in flight.
    void setImage(const std::optional<std::string>& url);
    void prepareForReuse() override;

private:
    void awakeFromNib();
    Ref<ui::ImageView> m_imageView;
    SpinnerImageSlot m_picture;
};

} // namespace controls
