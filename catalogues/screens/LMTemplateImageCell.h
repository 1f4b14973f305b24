#pragma once

#include "catalogues/screens/LMTemplateThumbnailCell.h"

// A template in a home row of template categories ("lmImageCell"): a thin border and rounded corners, both
// left out in the emoji and icon editions, whose thumbnails are shapes of their own.
class LMTemplateImageCell final : public LMTemplateThumbnailCell {
public:
    static constexpr const char* kReuseIdentifier = "lmImageCell";

    LMTemplateImageCell();

    double orgCornerRadius { 0 };

protected:
    double ordinaryCornerRadius() const override { return orgCornerRadius; }
};
