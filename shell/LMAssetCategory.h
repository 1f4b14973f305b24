#pragma once

#include <cstdint>
#include <string>

#include "shell/LMAssetList.h"

namespace shell {

// One graphic or background category of the web catalogue. A value type.
struct LMAssetCategory {
    std::int64_t id { 0 };
    std::string name;
    std::string tag;
    std::int64_t sequence { 0 };
    LMAssetList assetList;
};

} // namespace shell
