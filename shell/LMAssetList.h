#pragma once

#include <optional>
#include <vector>

#include "platform/base/Json.h"
#include "shell/LMAsset.h"

namespace shell {

// The assets of one search answer or one category, in the answer's order. Copies share the asset records.
struct LMAssetList {
    std::vector<Ref<LMAsset>> assets;

    // Nothing unless the value is an array of objects only; elements that make no asset are skipped.
    static std::optional<LMAssetList> initWithJSON(const base::Json* value);
};

} // namespace shell
