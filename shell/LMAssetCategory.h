#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "shell/LMAssetList.h"

namespace shell {

// One graphic or background category of the featured catalogues. Copies share the asset records.
struct LMAssetCategory {
    std::int64_t id { 0 };
    std::string name;
    std::string tag;
    // The largest integer when the answer gave no number, so such categories sort last.
    std::int64_t sequence { std::numeric_limits<std::int64_t>::max() };
    LMAssetList assetList;

    // Nothing unless "lumettoAssets" is an array an asset list can be made of.
    static std::optional<LMAssetCategory> initWithJSON(const base::Json& object);
};

} // namespace shell
