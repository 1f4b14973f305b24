#pragma once

#include "online/GifThumbnailCell.h"

// The GIF cell of the home GIF rows ("lmGifItemCell"): either service's item, shown as the pickers' cells
// show it. Main thread only.
class LMGifItemCell final : public GifThumbnailCell {
public:
    static constexpr const char* kReuseIdentifier = "lmGifItemCell";

    LMGifItemCell();

    void configure(const services::LMGiphyObject& item, size_t index);
    void configure(const services::LMTenorObject& item);

private:
    WeakRef<kit::AnimatedImageView> imageView;
};
