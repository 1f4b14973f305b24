#pragma once

#include "online/GifThumbnailCell.h"

// A second-service GIF in the pickers' and the search screen's grids ("gifCollectionCell"): its animated
// thumbnail over the placeholder image. Main thread only.
class LMTenorGIFCell final : public GifThumbnailCell {
public:
    static constexpr const char* kReuseIdentifier = "gifCollectionCell";

    LMTenorGIFCell();

    void setGIF(const services::LMTenorObject& item);

private:
    WeakRef<kit::AnimatedImageView> gifImageView;
};
