#pragma once

#include "catalogues/screens/LMTemplateThumbnailCell.h"

// The template chooser's grid cell ("templateCell"): square corners unless the template is an app icon.
class LMTemplateCell final : public LMTemplateThumbnailCell {
public:
    static constexpr const char* kReuseIdentifier = "templateCell";

    LMTemplateCell();

protected:
    double ordinaryCornerRadius() const override { return 0; }
};
