#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "shell/LMAsset.h"

namespace gfx {
class Image;
}

namespace shell {

// The assets of one search answer or one category, in the answer's order. Copies share the asset records.
struct LMAssetList {
    std::vector<Ref<LMAsset>> assets;

    // Nothing unless the value is an array of objects only; elements that make no asset are skipped.
    static std::optional<LMAssetList> initWithJSON(const base::Json* value);

    // Records a loaded thumbnail's size on the assets it belongs to that have none yet; true when one changed,
    // so the grid showing them lays out again.
    bool recordThumbnailSize(const std::string& thumbnailAddress, const gfx::Image& thumbnail);
};

} // namespace shell
