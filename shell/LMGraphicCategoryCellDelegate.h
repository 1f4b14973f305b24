#pragma once

#include <optional>
#include <string>

#include "shell/LMAssetList.h"

namespace shell {

// What a graphic category row ("lmGraphicCategoryCell") tells the screen that lists it: the home and the sticker
// catalogue implement it, and the row made for them through LMHomeRowRegistry::makeCategoryRow calls it.
class LMGraphicCategoryCellDelegate {
public:
    virtual ~LMGraphicCategoryCellDelegate() = default;
    // See-all: the row's whole asset list (not only the items shown), the category's name and tag (none when
    // the row has no category).
    virtual void onSeeAllGraphics(
        const LMAssetList&, const std::optional<std::string>& name, const std::optional<std::string>& tag)
        = 0;
    // One item picked: its address as text and its colour flag.
    virtual void onSelectGraphic(const std::string& url, bool isColored) = 0;
};

} // namespace shell
