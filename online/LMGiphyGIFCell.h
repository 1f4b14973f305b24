#pragma once

#include "online/GifThumbnailCell.h"

// A first-service GIF in the pickers' grids ("gifCollectionCell"): its animated thumbnail on a placeholder
// colour that changes from item to item. Main thread only.
class LMGiphyGIFCell final : public GifThumbnailCell {
public:
    static constexpr const char* kReuseIdentifier = "gifCollectionCell";

    LMGiphyGIFCell();

    void configure(const services::LMGiphyObject& item, size_t index);

private:
    WeakRef<kit::AnimatedImageView> gifImageView;
};
